// The command line that restarts the host.

#include "shell/restart_host.h"

#include <gtest/gtest.h>

TEST(RestartCommandLine, FolderOfArgumentZeroThenTheHostQuoted) {
    struct {
        const wchar_t* pszArg0;
        const wchar_t* pszHost;
        const wchar_t* pszExpected;
    } cases[] = {
        {L"C:\\Tools\\Faultpost.exe", L"Host.exe", L"\"C:\\Tools\\Host.exe\""},
        // Started by bare name: the host alone, found by the platform's search.
        {L"Faultpost.exe", L"Host.exe", L"\"Host.exe\""},
        // Blanks in the folder: the quotes keep the platform from trying C:\Program.exe.
        {L"C:\\Program Files\\Brenvar\\Faultpost.exe", L"Brenvar.exe",
         L"\"C:\\Program Files\\Brenvar\\Brenvar.exe\""},
        {L"..\\bin\\Faultpost.exe", L"Host.exe", L"\"..\\bin\\Host.exe\""},
        // The platform's other separator, and a drive without one.
        {L"C:/Tools/Faultpost.exe", L"Host.exe", L"\"C:/Tools/Host.exe\""},
        {L"C:Faultpost.exe", L"Host.exe", L"\"C:Host.exe\""},
        // An absolute host path names no existing file; it is still only prefixed.
        {L"C:\\Tools\\Faultpost.exe", L"D:\\Other\\Host.exe", L"\"C:\\Tools\\D:\\Other\\Host.exe\""},
    };
    for (const auto& c : cases) {
        std::wstring strCommandLine;
        ASSERT_TRUE(BuildRestartCommandLine(c.pszArg0, c.pszHost, strCommandLine)) << c.pszArg0;
        EXPECT_EQ(strCommandLine, c.pszExpected);
    }
}

TEST(RestartCommandLine, RefusesWhatDoesNotFitAPathBuffer) {
    const std::wstring strFolder = L"C:\\" + std::wstring(246, L'f') + L"\\"; // 250 characters
    struct {
        std::wstring strArg0;
        std::wstring strHost;
        bool bFits;
    } cases[] = {
        {strFolder + L"Faultpost.exe", L"Host1.exe", true},   // 259 characters
        {strFolder + L"Faultpost.exe", L"Host12.exe", false}, // 260
        {L"Faultpost.exe", std::wstring(259, L'h'), true},
        {L"Faultpost.exe", std::wstring(260, L'h'), false},
        {L"Faultpost.exe", L"", false},
        {L"C:\\Tools\\Faultpost.exe", L"Ho\"st.exe", false},
    };
    for (const auto& c : cases) {
        std::wstring strCommandLine = L"unchanged";
        EXPECT_EQ(BuildRestartCommandLine(c.strArg0, c.strHost, strCommandLine), c.bFits)
            << c.strArg0.size() << " + " << c.strHost.size();
        if (c.bFits) {
            EXPECT_EQ(strCommandLine.size(), 259u + 2u);
        } else {
            EXPECT_EQ(strCommandLine, L"unchanged");
        }
    }
}
