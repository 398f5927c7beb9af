// The separator line: the platform's etched line while visual styles are off,
// the style's group-box edge, one pixel high, while they are on. The style is
// chosen per process at start-up, so each case runs in a child process
// started while the prefix's setting says what the case needs.

#include "controls/theme_handle.h"
#include "handles/unique_handle.h"
#include "test_dialog.h"

#include <gtest/gtest.h>
#include <uxtheme.h>

#include <string>
#include <vector>

namespace {
using CRows = std::vector<std::vector<COLORREF>>;

struct SLinePixels {
    CRows arrOurs;  // rows of the bound line, whole window
    CRows arrPlain; // rows of an untouched etched static
};

CRows Rows(HWND hWnd) {
    CPixels pixels(hWnd, true);
    CRows arrRows;
    for (int y = 0; y < pixels.Height(); ++y) {
        std::vector<COLORREF> row;
        for (int x = 0; x < pixels.Width(); ++x)
            row.push_back(pixels.At(x, y));
        arrRows.push_back(row);
    }
    return arrRows;
}

SLinePixels PaintLines() {
    SLinePixels result;
    CTestDialog dlg;
    dlg.m_fnInit = [](CTestDialog& d) { ::PostMessageW(d.m_hWnd, WM_TEST_STEP, 0, 0); };
    dlg.m_fnStep = [&](CTestDialog& d) {
        d.Pump(100);
        HWND hPlain = ::GetDlgItem(d.m_hWnd, IDC_TEST_PLAIN_LINE);
        // Repaint both, frame included, the way the system does when uncovered.
        for (HWND hLine : {d.m_line.m_hWnd, hPlain})
            ::RedrawWindow(hLine, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
        result.arrOurs = Rows(d.m_line.m_hWnd);
        result.arrPlain = Rows(hPlain);
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    return result;
}

// The longest run of one colour in a row.
size_t LongestRun(const std::vector<COLORREF>& row, COLORREF cr) {
    size_t nBest = 0, nRun = 0;
    for (COLORREF c : row) {
        nRun = c == cr ? nRun + 1 : 0;
        nBest = std::max(nBest, nRun);
    }
    return nBest;
}

COLORREF GroupBoxEdgeColour() {
    HWND hProbe =
        ::CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HTHEME hTheme = ::OpenThemeData(hProbe, L"BUTTON");
    COLORREF crEdge = CLR_INVALID;
    if (hTheme) {
        HDC hdcScreen = ::GetDC(nullptr);
        HDC hdc = ::CreateCompatibleDC(hdcScreen);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hdcScreen, 100, 100);
        HGDIOBJ hOld = ::SelectObject(hdc, hBitmap);
        RECT rcAll = {0, 0, 100, 100};
        ::FillRect(hdc, &rcAll, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::DrawThemeBackground(hTheme, hdc, 4 /* BP_GROUPBOX */, 1 /* GBS_NORMAL */, &rcAll, nullptr);
        crEdge = ::GetPixel(hdc, 50, 0);
        ::SelectObject(hdc, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hdc);
        ::ReleaseDC(nullptr, hdcScreen);
        ::CloseThemeData(hTheme);
    }
    ::DestroyWindow(hProbe);
    return crEdge;
}
} // namespace

// The two cases below run only as children of the StaticLine tests.
TEST(StaticLineChild, DISABLED_ClassicLine) {
    ASSERT_FALSE(VisualStyle::IsAppThemed());
    SLinePixels lines = PaintLines();
    ASSERT_EQ(lines.arrOurs.size(), 2u);
    EXPECT_EQ(lines.arrOurs, lines.arrPlain);
    const size_t nWidth = lines.arrOurs[0].size();
    // The etched edge: shadow over highlight (the last column belongs to the highlight).
    EXPECT_EQ(LongestRun(lines.arrOurs[0], ::GetSysColor(COLOR_BTNSHADOW)), nWidth - 1);
    EXPECT_EQ(LongestRun(lines.arrOurs[1], ::GetSysColor(COLOR_BTNHIGHLIGHT)), nWidth);
}

TEST(StaticLineChild, DISABLED_ThemedLine) {
    ASSERT_TRUE(VisualStyle::IsAppThemed());
    const COLORREF crEdge = GroupBoxEdgeColour();
    ASSERT_NE(crEdge, CLR_INVALID);
    ASSERT_NE(crEdge, ::GetSysColor(COLOR_BTNSHADOW))
        << "the style's edge cannot be told from the classic line";

    SLinePixels lines = PaintLines();
    ASSERT_EQ(lines.arrOurs.size(), 2u);
    const size_t nWidth = lines.arrOurs[0].size();
    // Exactly one pixel high, as wide as the control.
    EXPECT_EQ(LongestRun(lines.arrOurs[0], crEdge), nWidth);
    EXPECT_EQ(LongestRun(lines.arrOurs[1], crEdge), 0u);
    EXPECT_NE(lines.arrOurs, lines.arrPlain);
}

namespace {
const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";

std::wstring StyleFile() {
    wchar_t szWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(szWindows, MAX_PATH);
    return std::wstring(szWindows) + L"\\resources\\themes\\light\\light.msstyles";
}

// Sets the prefix's visual style for processes started meanwhile and puts
// the previous values back when it goes.
class CThemeSwitch {
  public:
    explicit CThemeSwitch(bool bOn) {
        HKEY hKey = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey,
                          nullptr);
        m_hKey.reset(hKey);
        Save(L"ThemeActive");
        Save(L"DllName");
        Set(L"ThemeActive", bOn ? L"1" : L"0");
        if (bOn)
            Set(L"DllName", StyleFile());
    }
    ~CThemeSwitch() {
        for (const SSaved& saved : m_arrSaved) {
            if (saved.bFound)
                Set(saved.pszName, saved.strValue);
            else
                ::RegDeleteValueW(m_hKey.get(), saved.pszName);
        }
    }
    CThemeSwitch(const CThemeSwitch&) = delete;
    CThemeSwitch& operator=(const CThemeSwitch&) = delete;

  private:
    void Save(const wchar_t* pszName) {
        wchar_t szValue[MAX_PATH] = {};
        DWORD nSize = sizeof(szValue) - sizeof(wchar_t);
        bool bFound = ::RegQueryValueExW(m_hKey.get(), pszName, nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(szValue), &nSize) == ERROR_SUCCESS;
        m_arrSaved.push_back({pszName, bFound, szValue});
    }
    void Set(const wchar_t* pszName, const std::wstring& strValue) {
        ::RegSetValueExW(m_hKey.get(), pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                         static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
    }
    struct SSaved {
        const wchar_t* pszName;
        bool bFound;
        std::wstring strValue;
    };
    UniqueRegKey m_hKey;
    std::vector<SSaved> m_arrSaved;
};

// Runs one child case of this program with the style set as asked; its exit code.
DWORD RunChildCase(bool bThemed, const wchar_t* pszCase) {
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring strCommand = std::wstring(L"\"") + szSelf +
                              L"\" --gtest_also_run_disabled_tests --gtest_filter=StaticLineChild." + pszCase;
    std::vector<wchar_t> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back(L'\0');

    CThemeSwitch style(bThemed);
    STARTUPINFOW startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo = {};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startupInfo, &processInfo))
        return ::GetLastError();
    UniqueKernelHandle hProcess(processInfo.hProcess);
    UniqueKernelHandle hThread(processInfo.hThread);
    if (::WaitForSingleObject(hProcess.get(), 120000) != WAIT_OBJECT_0) {
        ::TerminateProcess(hProcess.get(), 3);
        return WAIT_TIMEOUT;
    }
    DWORD nExitCode = 1;
    ::GetExitCodeProcess(hProcess.get(), &nExitCode);
    return nExitCode;
}
} // namespace

TEST(StaticLine, WithVisualStylesOffLooksLikeThePlatformsEtchedLine) {
    EXPECT_EQ(RunChildCase(false, L"DISABLED_ClassicLine"), 0u) << "the child's output is above";
}

TEST(StaticLine, WithVisualStylesOnIsOnePixelOfTheStylesGroupBoxEdge) {
    if (::GetFileAttributesW(StyleFile().c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no visual style in this prefix";
    EXPECT_EQ(RunChildCase(true, L"DISABLED_ThemedLine"), 0u) << "the child's output is above";
}

// The visual-style library is loaded at most once, and a missing library or
// missing functions in it leave the platform's plain line. A counting loader
// stands in for the platform's, handing out libraries short of functions.
namespace {
int g_nLoads = 0;
const wchar_t* g_pszStyleLibrary = nullptr; // beside the test program; null: none there

HMODULE CountingLoader() {
    ++g_nLoads;
    if (!g_pszStyleLibrary)
        return nullptr;
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring strPath = szSelf;
    strPath = strPath.substr(0, strPath.rfind(L'\\') + 1) + g_pszStyleLibrary;
    return ::LoadLibraryW(strPath.c_str());
}

class VisualStyleLibrary : public ::testing::Test {
  protected:
    void TearDown() override { VisualStyle::SetLibraryLoader(nullptr); }
};
} // namespace

TEST_F(VisualStyleLibrary, MissingLibraryOrFunctionsLeaveThePlainLineAndOneLoad) {
    const struct {
        const char* pszName;
        const wchar_t* pszLibrary;
        bool bThemed;
    } cases[] = {
        {"no library", nullptr, false},
        {"none of the functions", L"fp_style_empty.dll", false},
        {"themed, nothing to draw with", L"fp_style_themed_only.dll", true},
        {"themed with theme data, no drawing", L"fp_style_no_draw.dll", true},
    };
    for (const auto& c : cases) {
        g_pszStyleLibrary = c.pszLibrary;
        if (c.pszLibrary) {
            // The stand-in itself must be there, or the case tests nothing.
            UniqueModule hCheck(CountingLoader());
            ASSERT_TRUE(hCheck) << c.pszName;
        }
        g_nLoads = 0;
        VisualStyle::SetLibraryLoader(&CountingLoader);

        EXPECT_EQ(VisualStyle::IsAppThemed(), c.bThemed) << c.pszName;
        // Two dialogs, each painting both lines more than once.
        for (int nRun = 0; nRun < 2; ++nRun) {
            SLinePixels lines = PaintLines();
            ASSERT_EQ(lines.arrOurs.size(), 2u) << c.pszName;
            EXPECT_EQ(lines.arrOurs, lines.arrPlain) << c.pszName << ", run " << nRun;
        }
        CThemeHandle theme(nullptr, L"BUTTON");
        EXPECT_EQ(theme.DrawBackground(nullptr, 4, 1, nullptr, nullptr), E_FAIL) << c.pszName;
        EXPECT_EQ(g_nLoads, 1) << c.pszName;
    }
}
