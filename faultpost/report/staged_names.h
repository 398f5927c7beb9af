// Names of the copies staged for the report archive. The first file of a name
// keeps it; later ones get "(n)" before their extension. The counter tells
// names apart by letter case, as the list does; a name that is taken anyway
// (the work folder ignores case) moves on to the next free number, so no copy
// replaces another.
#pragma once

#include <functional>
#include <map>
#include <string>

class CStagedNames {
  public:
    using TakenTest = std::function<bool(const std::wstring& strName)>;

    // The staged name for a file name (no folder). isTaken, when given, says
    // whether a candidate name is already in use. Empty when no free name
    // turns up.
    std::wstring Take(const std::wstring& strFileName, const TakenTest& isTaken = TakenTest());

    void Clear() { m_mapUses.clear(); }

    // "name(n).ext"; the extension starts at the name's last dot.
    static std::wstring Numbered(const std::wstring& strFileName, int n);

  private:
    std::map<std::wstring, int> m_mapUses;
};
