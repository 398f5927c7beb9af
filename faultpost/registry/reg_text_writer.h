// Writes registry keys as REGEDIT4 text: UTF-16 little-endian, no byte-order
// mark, CR LF line ends. Every failed write fails the whole export.
#pragma once

#include "registry/output_sink.h"
#include "registry/registry_source.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the text's characters, two bytes each, low byte first.
bool WriteText(IOutputSink& file, const char16_t* pszText, size_t nLength);
bool WriteText(IOutputSink& file, const std::u16string& strText);

// Writes one value line: "name"=data in the form of its type.
bool WriteValue(IOutputSink& file, const std::u16string& strName, uint32_t nType, const uint8_t* pData,
                size_t nCount);

// Opens strSubKey below parentKey and writes its key line, its values and,
// depth first, its subkeys. False when a key cannot be opened or read, or a
// write fails; the export stops there.
bool WriteKey(const std::u16string& strParentPath, IRegistryKey& parentKey, const std::u16string& strSubKey,
              IOutputSink& file);

// The whole export of one key below a root: "REGEDIT4", the tree, the final
// empty line. Any exception counts as failure.
bool WriteRegistryExport(IOutputSink& file, const std::u16string& strRootName, IRegistryKey& root,
                         const std::u16string& strSubKey);
