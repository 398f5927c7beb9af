// A stand-in worker for testing the host tool's side of the pipes: it
// connects the way the real worker does (command line = pipe base name) and
// then misbehaves as FAKE_WORKER_MODE asks.
//   record      read up to the closing command, save the words read to
//               FAKE_WORKER_RECORD (with the command line first), answer 0
//   exit-code   answer 0, then end with exit code 7
//   cut-block   answer a size word 10 followed by 3 words, then end
//   no-closing  answer one whole block and no closing 0
//   trailing    answer 0 and then one more word
//   bad-block   answer a block of size 4 (a cut vertex) and 0
//   silent      open both pipes and wait without reading
//   no-connect  end at once with exit code 5

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "protocol_words.h"

namespace {

HANDLE Open(const std::string& strName, DWORD nAccess) {
    return ::CreateFileA(strName.c_str(), nAccess, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Buffered: a pipe call per word would make large inputs crawl.
bool ReadWord(HANDLE h, int32_t& nWord) {
    static std::vector<uint8_t> s_arrBuffer(0x100000);
    static DWORD s_nHave = 0;
    static DWORD s_nAt = 0;
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        if (s_nAt == s_nHave) {
            s_nAt = 0;
            if (!::ReadFile(h, s_arrBuffer.data(), static_cast<DWORD>(s_arrBuffer.size()), &s_nHave,
                            nullptr) ||
                s_nHave == 0)
                return false;
        }
        b[i] = s_arrBuffer[s_nAt++];
    }
    nWord = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

void Write(HANDLE h, const std::vector<int32_t>& arrWords) {
    std::vector<uint8_t> arrBytes;
    for (int32_t n : arrWords)
        for (int k = 0; k < 4; ++k)
            arrBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k)));
    DWORD nWritten = 0;
    ::WriteFile(h, arrBytes.data(), static_cast<DWORD>(arrBytes.size()), &nWritten, nullptr);
    ::FlushFileBuffers(h);
}

// Reads commands as the worker does, up to and with the closing command.
std::vector<int32_t> ReadInput(HANDLE h) {
    std::vector<int32_t> arrWords;
    int32_t nWord = 0;
    while (ReadWord(h, nWord)) {
        arrWords.push_back(nWord);
        if (IsClosingCommand(nWord))
            break;
        uint32_t nFollow = WordsAfterCommand(nWord);
        for (; nFollow > 0 && ReadWord(h, nWord); --nFollow)
            arrWords.push_back(nWord);
    }
    return arrWords;
}

} // namespace

int main() {
    const char* pszMode = std::getenv("FAKE_WORKER_MODE");
    const std::string strMode = pszMode ? pszMode : "";
    if (strMode == "no-connect")
        return 5;
    const std::string strBase = ::GetCommandLineA();
    const HANDLE hIn = Open(strBase + "_forward", GENERIC_READ);
    const HANDLE hOut = Open(strBase + "_backward", GENERIC_WRITE);
    if (hIn == INVALID_HANDLE_VALUE || hOut == INVALID_HANDLE_VALUE)
        return 9;
    int nExit = 0;
    if (strMode == "silent") {
        ::Sleep(INFINITE);
    } else if (strMode == "record") {
        const std::vector<int32_t> arrWords = ReadInput(hIn);
        std::ofstream out(std::getenv("FAKE_WORKER_RECORD"), std::ios::binary);
        out << strBase << "\n";
        for (int32_t n : arrWords)
            out << n << "\n";
        out.close();
        Write(hOut, {0});
    } else {
        ReadInput(hIn);
        if (strMode == "exit-code") {
            Write(hOut, {0});
            nExit = 7;
        } else if (strMode == "cut-block") {
            Write(hOut, {10, 1, 2, 3});
        } else if (strMode == "no-closing") {
            Write(hOut, {2, 1, 2});
        } else if (strMode == "trailing") {
            Write(hOut, {2, 1, 2, 0, 5});
        } else if (strMode == "bad-block") {
            Write(hOut, {4, 0, 0, 1, 1, 0});
        }
    }
    ::CloseHandle(hIn);
    ::CloseHandle(hOut);
    return nExit;
}
