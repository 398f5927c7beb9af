// The deterministic payloads of the zip tests, free of the platform so the
// native build shares them.
#include "test_support.h"

#include <string>

namespace {

uint32_t Next(uint32_t& nState) {
    // xorshift32: reproducible and independent of the C library.
    nState ^= nState << 13;
    nState ^= nState >> 17;
    nState ^= nState << 5;
    return nState;
}

} // namespace

std::vector<uint8_t> RandomBytes(size_t nSize, uint32_t nSeed) {
    uint32_t nState = nSeed ? nSeed : 1;
    std::vector<uint8_t> arr(nSize);
    for (uint8_t& b : arr)
        b = static_cast<uint8_t>(Next(nState) >> 24);
    return arr;
}

std::vector<uint8_t> TextBytes(size_t nSize, uint32_t nSeed) {
    static const char* const kWords[] = {"error",  "module", "loaded", "thread", "0x7ffe", "report",
                                         "access", "layer",  "board",  "drill",  "copper", "net"};
    uint32_t nState = nSeed ? nSeed : 1;
    std::string str;
    while (str.size() < nSize) {
        str += "[" + std::to_string(Next(nState) % 100000) + "] ";
        int nWords = 3 + Next(nState) % 8;
        for (int i = 0; i < nWords; ++i) {
            str += kWords[Next(nState) % 12];
            str += ' ';
        }
        str += "\r\n";
    }
    str.resize(nSize);
    return std::vector<uint8_t>(str.begin(), str.end());
}
