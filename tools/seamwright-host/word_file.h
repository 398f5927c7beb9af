// Word files (32-bit little-endian words, as on the pipes) and text files,
// read and written whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Word files hold 32-bit words as little-endian bytes, as on the pipes.
std::vector<uint8_t> WordsToBytes(const int32_t* pWords, size_t nCount);
// False when the byte count is not a multiple of four.
bool BytesToWords(const uint8_t* pBytes, size_t nBytes, std::vector<int32_t>& arrWords);

bool ReadWordFile(const std::string& strPath, std::vector<int32_t>& arrWords, std::string& strError);
bool WriteWordFile(const std::string& strPath, const std::vector<int32_t>& arrWords, std::string& strError);

bool ReadTextFile(const std::string& strPath, std::string& strText, std::string& strError);
bool WriteTextFile(const std::string& strPath, const std::string& strText, std::string& strError);
