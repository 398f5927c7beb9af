// Reads the packed files from disk, one open file at a time.
#pragma once

#include "entry_source.h"

#include <string>
#include <vector>

namespace zipu {

class CFileSource : public IEntrySource {
  public:
    // Paths by entry index, as the walk listed them.
    explicit CFileSource(const std::vector<std::wstring>& arrPaths) : m_arrPaths(arrPaths) {}
    std::unique_ptr<IEntryReader> Open(size_t nEntry, uint64_t& nSize) override;

  private:
    const std::vector<std::wstring>& m_arrPaths;
};

} // namespace zipu
