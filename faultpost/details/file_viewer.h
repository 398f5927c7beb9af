// The viewer's decoding of a file's first bytes into text.
#pragma once

#include <windows.h>

#include <string>

// At most this many bytes of a file are read for the viewer.
constexpr DWORD kViewerReadLimit = 0x20000;

// The text view of the bytes: UTF-16 little-endian when the platform's test
// takes them for UTF-16 text, else the system's ANSI code page up to the
// first zero byte; empty when the conversion fails.
std::wstring DecodeViewText(const BYTE* pBytes, DWORD nCount);

// The hexadecimal view of the bytes, the whole text.
std::wstring HexViewText(const BYTE* pBytes, DWORD nCount);
