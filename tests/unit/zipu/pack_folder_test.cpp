// PackFolder against a recording stand-in of ZIPu: the calls, their order
// and arguments, and how the result of PZ_Add is reported.
#include "report/pack_folder.h"

#include "zipu_recorder.h"

#include "zipu/zipu.h"

#include <gtest/gtest.h>

// The recorder logs each call as one line of text, so a single string comparison pins the calls,
// their arguments and their order together.
TEST(PackFolder, CallsZipuInItsOrderWithUtf8Texts) {
    // Each case pairs the wide paths passed in with the UTF-8 bytes expected in the log: U+03A4
    // has to arrive as CE A4 and U+65E5 as E6 97 A5.
    struct Case {
        std::wstring strArchive;
        std::wstring strFolder;
        std::string strArchive8;
        std::string strFolder8;
    };
    const Case cases[] = {
        {L"C:\\Temp\\Editor v2.0.1.7.zip", L"C:\\Temp\\0123456789ABCDEF0123456789ABCDEF",
         "C:\\Temp\\Editor v2.0.1.7.zip", "C:\\Temp\\0123456789ABCDEF0123456789ABCDEF"},
        {L"C:\\\u03a4\u03b5\u03bc\u03c0\\\u65e5\u672c v1.0.0.0.zip", L"C:\\\u03a4\u03b5\u03bc\u03c0\\W",
         "C:\\\xce\xa4\xce\xb5\xce\xbc\xcf\x80\\\xe6\x97\xa5\xe6\x9c\xac v1.0.0.0.zip",
         "C:\\\xce\xa4\xce\xb5\xce\xbc\xcf\x80\\W"},
        {L"", L"", "", ""},
    };
    for (const Case& c : cases) {
        // The expected text holds the calls of one run, so the log has to start afresh for each
        // case.
        ZipuRecorderReset(PZ_OK);
        EXPECT_TRUE(PackFolder(c.strArchive, c.strFolder));
        // The quotes belong to the logged text, so the case with two empty paths still expects
        // both setter calls, each with "" as its argument.
        EXPECT_EQ(std::string(ZipuRecorderLog()), "PZ_SetZipFileName(\"" + c.strArchive8 +
                                                      "\")\n"
                                                      "PZ_SetCompressionLevel(9)\n"
                                                      "PZ_SetRecurseSubDirectories(1)\n"
                                                      "PZ_SetIncludeDirectoryEntries(1)\n"
                                                      "PZ_SetStorePaths(1)\n"
                                                      "PZ_AddFilesToProcess(\"*\")\n"
                                                      "PZ_SetSourceDirectory(\"" +
                                                      c.strFolder8 +
                                                      "\")\n"
                                                      "PZ_Add()\n");
    }
}

TEST(PackFolder, TrueOnlyWhenPzAddReportsSuccess) {
    // PZ_OK is the one result that maps to true; the bare -1 shows that a negative result counts
    // as failure too.
    const std::pair<int, bool> cases[] = {
        {PZ_OK, true}, {PZ_ERR_PACK, false}, {PZ_ERR_SETTINGS, false}, {-1, false}};
    for (const auto& c : cases) {
        ZipuRecorderReset(c.first);
        EXPECT_EQ(PackFolder(L"C:\\a.zip", L"C:\\w"), c.second) << c.first;
    }
}
