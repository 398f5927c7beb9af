// Shared helpers of the zip tests: payloads, temporary folders, thread counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Deterministic payloads: noise that does not compress, and log-like text that does.
std::vector<uint8_t> RandomBytes(size_t nSize, uint32_t nSeed);
std::vector<uint8_t> TextBytes(size_t nSize, uint32_t nSeed);

// Threads of this process right now, as the system lists them.
int CountProcessThreads();

// The thread count once it is down to nExpected, else after a second: the
// system may still list a thread for a moment after it has been joined.
inline int ThreadsSettledAt(int nExpected) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int nCount = CountProcessThreads();
    while (nCount > nExpected && std::chrono::steady_clock::now() < tEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        nCount = CountProcessThreads();
    }
    return nCount;
}

// A fresh folder below the temporary folder, removed with its content at the end.
class CTempFolder {
  public:
    explicit CTempFolder(const std::wstring& strTag);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    std::wstring operator/(const std::wstring& strName) const { return m_strPath + L"\\" + strName; }

  private:
    std::wstring m_strPath;
};

// Reads a whole file (by UTF-16 path, for Windows).
bool ReadWholeFile(const std::wstring& strPath, std::vector<uint8_t>& arrBytes);
bool WriteBytes(const std::wstring& strPath, const std::vector<uint8_t>& arrBytes);
bool WriteText(const std::wstring& strPath, const std::string& strText);
bool MakeFolder(const std::wstring& strPath);
bool PathExists(const std::wstring& strPath);
// Names in a folder (files and subfolders), sorted, without "." and "..".
std::vector<std::wstring> ListFolder(const std::wstring& strPath);
void RemoveTree(const std::wstring& strPath);

std::string ToUtf8(const std::wstring& str);
