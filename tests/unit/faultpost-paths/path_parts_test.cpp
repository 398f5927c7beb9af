// The parts of a path: one rule for every caller, '\\' and '/' alike, a
// drive without a separator, and dots in folders that are no extension.

#include "paths/path_parts.h"

#include "../faultpost-testing/scratch.h"

#include <gtest/gtest.h>

namespace {

struct SPartsCase {
    std::wstring strPath;
    std::wstring strFolder;
    std::wstring strName;
    std::wstring strExtension;
    std::wstring strStem;
};

TEST(PathParts, FolderNameExtensionAndStem) {
    const SPartsCase aCases[] = {
        {L"C:\\A\\CrashLog.txt", L"C:\\A\\", L"CrashLog.txt", L".txt", L"CrashLog"},
        {L"C:/x/y.b.txt", L"C:/x/", L"y.b.txt", L".txt", L"y.b"},
        {L"mixed/seps\\name.tar.zip", L"mixed/seps\\", L"name.tar.zip", L".zip", L"name.tar"},
        {L"C:name.log", L"C:", L"name.log", L".log", L"name"},
        {L"README", L"", L"README", L"", L"README"},
        {L"\\\\server\\share\\d.ir\\file", L"\\\\server\\share\\d.ir\\", L"file", L"", L"file"},
        {L"..\\bin\\Host.exe", L"..\\bin\\", L"Host.exe", L".exe", L"Host"},
        {L"C:\\folder\\", L"C:\\folder\\", L"", L"", L""},
        {L".profile", L"", L".profile", L".profile", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const SPartsCase& c : aCases) {
        const std::string strCase = fptest::Utf8(c.strPath);
        EXPECT_EQ(FolderOfPath(c.strPath), c.strFolder) << strCase;
        EXPECT_EQ(NameOfPath(c.strPath), c.strName) << strCase;
        EXPECT_EQ(ExtensionOfPath(c.strPath), c.strExtension) << strCase;
        EXPECT_EQ(StemOfPath(c.strPath), c.strStem) << strCase;
        // The folder and the name together are the path again.
        EXPECT_EQ(FolderOfPath(c.strPath) + NameOfPath(c.strPath), c.strPath) << strCase;
    }
}

} // namespace
