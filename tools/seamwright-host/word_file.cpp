/*
 * Moves whole files between disk and memory, as words or as text. The four public file functions
 * share ReadBytes and WriteBytes, which open in binary mode, so line ends in text files are not
 * translated either way. The word functions add the conversion between words and bytes, done by
 * shifts and therefore independent of the machine's byte order.
 */
#include "word_file.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> WordsToBytes(const int32_t* pWords, size_t nCount) {
    std::vector<uint8_t> arrBytes(nCount * 4);
    for (size_t i = 0; i < nCount; ++i) {
        const uint32_t u = static_cast<uint32_t>(pWords[i]);
        arrBytes[4 * i] = static_cast<uint8_t>(u);
        arrBytes[4 * i + 1] = static_cast<uint8_t>(u >> 8);
        arrBytes[4 * i + 2] = static_cast<uint8_t>(u >> 16);
        arrBytes[4 * i + 3] = static_cast<uint8_t>(u >> 24);
    }
    return arrBytes;
}

// The output is cleared first, so a length that is not a multiple of four leaves it empty.
bool BytesToWords(const uint8_t* pBytes, size_t nBytes, std::vector<int32_t>& arrWords) {
    arrWords.clear();
    if (nBytes % 4 != 0)
        return false;
    arrWords.resize(nBytes / 4);
    for (size_t i = 0; i < arrWords.size(); ++i) {
        // Bytes 2A 01 00 00 give 0x12A, which is 298. Each byte is widened to uint32_t before its
        // shift, since a shift by 24 in plain int could reach the sign bit.
        const uint8_t* p = pBytes + 4 * i;
        arrWords[i] =
            static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
    return true;
}

namespace {
bool ReadBytes(const std::string& strPath, std::string& strBytes, std::string& strError) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strError = "cannot open " + strPath;
        return false;
    }
    strBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        strError = "cannot read " + strPath;
        return false;
    }
    return true;
}

// Opening truncates the file, so its former contents are gone even when the writing then fails.
bool WriteBytes(const std::string& strPath, const char* pBytes, size_t nBytes, std::string& strError) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(pBytes, static_cast<std::streamsize>(nBytes));
    // Closing flushes what is still buffered, so a write error may show only here; the stream is
    // therefore tested again afterwards.
    if (out)
        out.close();
    if (!out) {
        strError = "cannot write " + strPath;
        return false;
    }
    return true;
}
} // namespace

// When the file cannot be read arrWords keeps its old contents; when only the length is wrong it
// comes back empty.
bool ReadWordFile(const std::string& strPath, std::vector<int32_t>& arrWords, std::string& strError) {
    std::string strBytes;
    if (!ReadBytes(strPath, strBytes, strError))
        return false;
    if (!BytesToWords(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), arrWords)) {
        strError =
            strPath + " holds " + std::to_string(strBytes.size()) + " bytes, not a whole number of words";
        return false;
    }
    return true;
}

bool WriteWordFile(const std::string& strPath, const std::vector<int32_t>& arrWords, std::string& strError) {
    const std::vector<uint8_t> arrBytes = WordsToBytes(arrWords.data(), arrWords.size());
    return WriteBytes(strPath, reinterpret_cast<const char*>(arrBytes.data()), arrBytes.size(), strError);
}

bool ReadTextFile(const std::string& strPath, std::string& strText, std::string& strError) {
    return ReadBytes(strPath, strText, strError);
}

bool WriteTextFile(const std::string& strPath, const std::string& strText, std::string& strError) {
    return WriteBytes(strPath, strText.data(), strText.size(), strError);
}
