// The worker's input stream: arbitrary words through the merge driver over
// the scripted transport, with the real engine behind it. The answer must be
// well-formed (result blocks that decode, the closing 0 last and nothing
// after), and an input the protocol calls invalid gets the closing 0 alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "corvane.h"
#include "merge_driver.h"
#include "one_core.h"
#include "protocol_words.h"
#include "scripted_platform.h"

// Blocks of any announced size are part of the protocol: a size the process
// cannot hold must take the driver's own failure path, not end the fuzzer.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

// The sanitizer's own operator new ends the process when an allocation
// fails, whatever the options say; the worker's throws std::bad_alloc (or
// gives null), and that is the path the engine's large lists must take too.
// So new and delete go through malloc and free here.
void* operator new(size_t nBytes) {
    if (void* p = std::malloc(nBytes ? nBytes : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t nBytes) {
    return operator new(nBytes);
}
void* operator new(size_t nBytes, const std::nothrow_t&) noexcept {
    return std::malloc(nBytes ? nBytes : 1);
}
void* operator new[](size_t nBytes, const std::nothrow_t&) noexcept {
    return std::malloc(nBytes ? nBytes : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

[[noreturn]] void Fail(const char* pszWhat, size_t nAt) {
    std::fprintf(stderr, "worker stream fuzz: %s (word %zu)\n", pszWhat, nAt);
    std::abort();
}

// Whether words [p, p + n) are a polygon encoding: x0 y0, then x y arc for
// each later vertex and a centre after a non-zero arc; at least 3 vertices.
bool IsPolygonEncoding(const int32_t* p, size_t n, bool bArcsAllowed) {
    if (n < 2)
        return false;
    size_t i = 2, nVertices = 1;
    while (i < n) {
        if (n - i < 3)
            return false;
        const int32_t nArc = p[i + 2];
        i += 3;
        if (nArc != 0) {
            if (!bArcsAllowed || (nArc != 1 && nArc != -1) || n - i < 2)
                return false;
            i += 2;
        }
        ++nVertices;
    }
    return nVertices >= 3;
}

// The host's view of the stream, read as the protocol describes it: whether
// it reaches a closing command, which one, and whether every block is valid.
struct SInputView {
    bool bClosed = false;
    int32_t nClosing = 0;
    bool bInvalidBlock = false;
};

SInputView ViewInput(const std::vector<int32_t>& words) {
    SInputView view;
    size_t i = 0;
    while (i < words.size()) {
        const int32_t nCommand = words[i++];
        if (IsClosingCommand(nCommand)) {
            view.bClosed = true;
            view.nClosing = nCommand;
            return view;
        }
        const size_t n = WordsAfterCommand(nCommand);
        if (nCommand > 0) {
            if (words.size() - i < n)
                return view;
            const int32_t nSet = words[i];
            if ((nSet & ~3) != 0 || !IsPolygonEncoding(&words[i + 1], n - 1, true))
                view.bInvalidBlock = true;
        }
        i += n;
    }
    return view;
}

void CheckAnswer(const std::vector<int32_t>& answer) {
    if (answer.empty() || answer.back() != 0)
        Fail("answer without the closing 0 last", answer.size());
    size_t i = 0;
    while (i + 1 < answer.size()) {
        const int32_t nSize = answer[i];
        if (nSize <= 0)
            Fail("size word not positive before the end", i);
        if (answer.size() - 1 - (i + 1) < static_cast<size_t>(nSize))
            Fail("result block runs past the closing 0", i);
        // Result arcs are flattened: every arc word is 0.
        if (!IsPolygonEncoding(&answer[i + 1], static_cast<size_t>(nSize), false))
            Fail("result block does not decode", i);
        i += 1 + static_cast<size_t>(nSize);
    }
    if (i != answer.size() - 1)
        Fail("words after the closing 0", i);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KeepToOneCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::vector<int32_t> words(nSize / 4);
    if (!words.empty())
        std::memcpy(words.data(), pData, words.size() * 4);

    CScriptedPlatform platform;
    Corvane transport(platform);
    platform.SendWords(words);
    bool bWaiting = false;
    try {
        CMergeDriver driver("\\\\.\\pipe\\fuzz", transport);
        if (driver.Run() != 0)
            Fail("exit code not 0", 0);
    } catch (const CWouldBlock&) {
        // The stream ends before its closing command: a real worker waits.
        bWaiting = true;
    } catch (const CProcessEnded&) {
        Fail("the process ended on a stream that reads without errors", 0);
    }
    const std::vector<int32_t> answer = platform.WrittenWords();

    const SInputView view = ViewInput(words);
    if (bWaiting) {
        if (view.bClosed)
            Fail("waited for more words after the closing command", 0);
        if (!answer.empty())
            Fail("answered before the closing command", 0);
        return 0;
    }
    if (!view.bClosed)
        Fail("finished without a closing command", 0);
    CheckAnswer(answer);
    if ((view.nClosing == kCommandNoMerge || view.bInvalidBlock) && answer.size() != 1)
        Fail("no merge or an invalid block, yet result blocks came", 0);
    return 0;
}
