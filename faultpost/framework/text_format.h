// Texts of the string table and the two insert styles they use: positional
// inserts (%1 to %9) and printf-style text inserts (%s). Inserts are copied as
// they stand and never read as format text themselves.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// The string of the program's string table with that id; empty when missing.
std::wstring LoadStringResource(UINT nId);

// Replaces %1 to %9 by the inserts; a number without insert and every other
// character are copied unchanged.
std::wstring FormatInserts(const std::wstring& strFormat, std::initializer_list<std::wstring> inserts);

// Replaces each %s in turn by the next insert (empty when they run out) and %%
// by one percent sign; every other character is copied unchanged.
std::wstring FormatTextInserts(const std::wstring& strFormat, std::initializer_list<std::wstring> inserts);
