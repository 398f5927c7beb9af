// The program's resources as the linker put them into the executable: the
// report dialog's template, the string table, the icon, the hand cursor, the
// manifest and the version resource.

#include "resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {
// One control as stored in the template. Positions and sizes are in dialog units, which scale with
// the font, not in pixels.
struct SDialogItem {
    DWORD nStyle = 0;
    DWORD nExStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    // The extended format stores a control's id in 32 bits, the older one in 16.
    DWORD nId = 0;
    std::wstring strClass; // in capitals
    // Can also be an ordinal in the form "#n", when the control's text refers to a resource by
    // number.
    std::wstring strText;
};

// The dialog's header and its controls, kept in template order, which is also the tab order. Point
// size and font stay 0 and empty if the template has no font block.
struct SDialogTemplate {
    DWORD nStyle = 0;
    DWORD nExStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring strCaption;
    WORD nPointSize = 0;
    std::wstring strFont;
    std::vector<SDialogItem> arrItems;
};

// Reads the extended dialog template format.
class CTemplateReader {
  public:
    // Borrows the bytes without copying them, so they must outlive the reader; resource data stays
    // in place while its module is loaded.
    CTemplateReader(const BYTE* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    // Takes the next value and moves on, even past the end, where it yields zero. Callers can
    // therefore read a whole template without checking each step and ask Overrun once at the end.
    template <class T> T Read() {
        T value{};
        // Copied bytewise because strings and single bytes can leave later fields on odd offsets.
        if (m_nOffset + sizeof(T) <= m_nSize)
            memcpy(&value, m_pData + m_nOffset, sizeof(T));
        // Advances even when nothing was copied; this is what makes a short read visible to
        // Overrun.
        m_nOffset += sizeof(T);
        return value;
    }
    std::wstring ReadString() {
        std::wstring str;
        // The closing zero is consumed but not stored. Past the end Read gives zero, so an
        // unterminated string stops as well.
        for (WORD ch; (ch = Read<WORD>()) != 0 && m_nOffset <= m_nSize;)
            str += static_cast<wchar_t>(ch);
        return str;
    }
    // A text, an ordinal (shown as "#n") or nothing.
    std::wstring ReadNameOrOrdinal() {
        // The first word decides the form: 0 stands for nothing and has no more data, 0xFFFF is
        // followed by one word with the number, and anything else is already text. The words
        // 0xFFFF, 0x0080 thus become "#128".
        WORD first = Read<WORD>();
        if (first == 0)
            return std::wstring();
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Read<WORD>());
        // Steps back, because the word just read is the string's first character.
        m_nOffset -= sizeof(WORD);
        return ReadString();
    }
    // Rounds up to a multiple of 4, counted from the start of the resource: 18 becomes 21 and then
    // 20, while 20 stays 20.
    void AlignDword() { m_nOffset = (m_nOffset + 3) & ~static_cast<size_t>(3); }
    // An offset equal to the size is no overrun: the template was read exactly to its last byte.
    bool Overrun() const { return m_nOffset > m_nSize; }

  private:
    const BYTE* m_pData;
    size_t m_nSize;
    size_t m_nOffset = 0;
};

// The class of a control, by name in capitals whether the template holds it
// as text or as one of the predefined ordinals.
std::wstring ClassName(const std::wstring& strClass) {
    // The predefined ordinals 0x80, 0x81 and 0x82 appear here in decimal, as ReadNameOrOrdinal
    // writes them. Any other ordinal falls through and keeps its "#n" form.
    if (strClass == L"#128")
        return L"BUTTON";
    if (strClass == L"#129")
        return L"EDIT";
    if (strClass == L"#130")
        return L"STATIC";
    // Windows ignores case in class names, so capitals give the tests one spelling to compare.
    std::wstring strUpper = strClass;
    for (wchar_t& ch : strUpper)
        ch = static_cast<wchar_t>(::towupper(ch));
    return strUpper;
}

// Reads the fields in the order in which the format stores them; one read left out or of the wrong
// width would shift everything after it. Returns false for a missing resource, another format or
// data that ends too early, and dlg may then be partly filled.
bool LoadTemplate(UINT nId, SDialogTemplate& dlg) {
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HRSRC hInfo = ::FindResourceW(hModule, MAKEINTRESOURCEW(nId), RT_DIALOG);
    if (!hInfo)
        return false;
    // The pointer leads into the loaded module, so there is nothing to free.
    const BYTE* pData = static_cast<const BYTE*>(::LockResource(::LoadResource(hModule, hInfo)));
    CTemplateReader reader(pData, ::SizeofResource(hModule, hInfo));
    // The order of the operands matters: || evaluates from the left, so the version word 1 is read
    // before the signature 0xFFFF.
    if (reader.Read<WORD>() != 1 || reader.Read<WORD>() != 0xFFFF)
        return false;     // not an extended template
    reader.Read<DWORD>(); // help id
    // The extended format puts the extended style before the style, the reverse of the older one.
    dlg.nExStyle = reader.Read<DWORD>();
    dlg.nStyle = reader.Read<DWORD>();
    WORD nItems = reader.Read<WORD>();
    dlg.x = reader.Read<short>();
    dlg.y = reader.Read<short>();
    dlg.cx = reader.Read<short>();
    dlg.cy = reader.Read<short>();
    // Menu and class vary in length, so they must be parsed even though their values are dropped.
    reader.ReadNameOrOrdinal(); // menu
    reader.ReadNameOrOrdinal(); // class
    dlg.strCaption = reader.ReadString();
    // The font block exists only with this style bit; reading it regardless would eat into the
    // first control.
    if (dlg.nStyle & DS_SETFONT) {
        dlg.nPointSize = reader.Read<WORD>();
        reader.Read<WORD>(); // weight
        reader.Read<BYTE>(); // italic
        reader.Read<BYTE>(); // character set
        dlg.strFont = reader.ReadString();
    }
    for (WORD i = 0; i < nItems; ++i) {
        // Each control starts on a 4-byte boundary, while the header or the control before it can
        // end anywhere.
        reader.AlignDword();
        SDialogItem item;
        reader.Read<DWORD>(); // help id
        item.nExStyle = reader.Read<DWORD>();
        item.nStyle = reader.Read<DWORD>();
        item.x = reader.Read<short>();
        item.y = reader.Read<short>();
        item.cx = reader.Read<short>();
        item.cy = reader.Read<short>();
        item.nId = reader.Read<DWORD>();
        item.strClass = ClassName(reader.ReadNameOrOrdinal());
        item.strText = reader.ReadNameOrOrdinal();
        // Creation data follows as this many bytes and must be skipped for the next control to be
        // found.
        WORD nExtra = reader.Read<WORD>();
        for (WORD j = 0; j < nExtra; ++j)
            reader.Read<BYTE>();
        dlg.arrItems.push_back(item);
    }
    // Reads past the end gave zeros, so a truncated template is recognised only here.
    return !reader.Overrun();
}

// Returns the raw bytes of a resource, or an empty string if there is none.
std::string ResourceText(const wchar_t* pszType, UINT nId) {
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HRSRC hInfo = ::FindResourceW(hModule, MAKEINTRESOURCEW(nId), pszType);
    if (!hInfo)
        return std::string();
    const char* pData = static_cast<const char*>(::LockResource(::LoadResource(hModule, hInfo)));
    // The size is passed explicitly because a resource need not end in zero and, like the cursor
    // group, may contain zeros.
    return std::string(pData, ::SizeofResource(hModule, hInfo));
}

// Spelled in capitals to match what ClassName returns.
const wchar_t kButton[] = L"BUTTON";
const wchar_t kEdit[] = L"EDIT";
const wchar_t kStatic[] = L"STATIC";
} // namespace

TEST(ReportDialogTemplate, FrameMatchesTheLayout) {
    SDialogTemplate dlg;
    ASSERT_TRUE(LoadTemplate(IDD_FAULTPOST_DIALOG, dlg));
    EXPECT_EQ(dlg.strCaption, L"Crash Report");
    EXPECT_EQ(dlg.strFont, L"MS Shell Dlg");
    EXPECT_EQ(dlg.nPointSize, 8);
    EXPECT_EQ(dlg.cx, 292);
    EXPECT_EQ(dlg.cy, 244);
    // Only these bits are demanded; the frame may carry other styles without failing the test.
    const DWORD nRequired = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    EXPECT_EQ(dlg.nStyle & nRequired, nRequired);
    // No system menu, so no close box either.
    EXPECT_EQ(dlg.nStyle & WS_SYSMENU, 0u);
    EXPECT_EQ(dlg.nExStyle & WS_EX_APPWINDOW, static_cast<DWORD>(WS_EX_APPWINDOW));
}

TEST(ReportDialogTemplate, ControlsInTabOrderWithTextsPositionsAndStyles) {
    struct {
        DWORD nId;
        const wchar_t* pszClass;
        const wchar_t* pszText;
        short x, y, cx, cy;
        // A bit in the mask but not in nStyle must be clear: 1004 must not be a tab stop, while
        // 1011 must be one. Masks with SS_TYPEMASK also give SS_LEFT a meaning, since its value is
        // 0 and could not be tested as a bit.
        DWORD nStyleMask; // style bits compared
        // Must stay within nStyleMask, or the comparison can never succeed.
        DWORD nStyle;     // their expected values
    } expected[] = {
        {1004, kStatic,
         L"%1 has encountered a problem and needs to close. We are sorry for the inconvenience.", 0, 0, 236,
         36, SS_TYPEMASK | WS_TABSTOP, SS_LEFT},
        {1005, kStatic, L"IDC_MAIN_APPICON", 236, 0, 56, 36, SS_TYPEMASK | SS_NOTIFY, SS_LEFT | SS_NOTIFY},
        {1023, kStatic, L"", 0, 36, 310, 1, SS_TYPEMASK, SS_ETCHEDHORZ},
        {1006, kStatic, L"Please tell us about this error.", 7, 44, 277, 8, SS_TYPEMASK | WS_TABSTOP,
         SS_LEFT},
        {1007, kStatic, L"All not saved data may be lost. For attempt to restore the data - restart %1.", 7,
         56, 277, 16, SS_TYPEMASK | WS_TABSTOP, SS_LEFT},
        {1003, kButton, L"&Restart %1 and try to restore my work.", 7, 76, 277, 8, BS_TYPEMASK | WS_TABSTOP,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {1008, kStatic,
         L"To help us diagnose the cause of this error and improve this software, please describe what you "
         L"were "
         L"doing when this error occurred, attach any relevant files and send this report to us.",
         7, 88, 277, 24, SS_TYPEMASK | WS_TABSTOP, SS_LEFT},
        {1009, kStatic, L"Describe what you were doing when the error occurred  (optional):", 7, 116, 277, 8,
         SS_TYPEMASK | WS_TABSTOP, SS_LEFT},
        {1002, kEdit, L"", 7, 127, 277, 72,
         ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
         ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {1010, kStatic, L"To view the crash report and add attachments,", 7, 204, 148, 8,
         SS_TYPEMASK | WS_TABSTOP, SS_LEFT},
        {1011, kStatic, L"click here.", 158, 204, 36, 8, SS_TYPEMASK | WS_TABSTOP, SS_LEFT | WS_TABSTOP},
        {1022, kStatic, L"", 7, 220, 277, 1, SS_TYPEMASK, SS_ETCHEDHORZ},
        {1000, kButton, L"Send Report", 181, 226, 50, 14, BS_TYPEMASK | WS_TABSTOP,
         BS_DEFPUSHBUTTON | WS_TABSTOP},
        {1001, kButton, L"Don't Send", 235, 226, 50, 14, BS_TYPEMASK | WS_TABSTOP,
         BS_PUSHBUTTON | WS_TABSTOP},
        {1012, kButton, L"Save Report", 127, 226, 50, 14, BS_TYPEMASK | WS_TABSTOP,
         BS_PUSHBUTTON | WS_TABSTOP},
    };
    SDialogTemplate dlg;
    ASSERT_TRUE(LoadTemplate(IDD_FAULTPOST_DIALOG, dlg));
    // Stops the test on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(dlg.arrItems.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < dlg.arrItems.size(); ++i) {
        const SDialogItem& item = dlg.arrItems[i];
        const auto& want = expected[i];
        SCOPED_TRACE(testing::Message() << "tab position " << i << ", id " << want.nId);
        EXPECT_EQ(item.nId, want.nId);
        EXPECT_EQ(item.strClass, want.pszClass);
        EXPECT_EQ(item.strText, want.pszText);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.nStyle & want.nStyleMask, want.nStyle);
        // Tested apart from the masks because every control must be visible.
        EXPECT_NE(item.nStyle & WS_VISIBLE, 0u);
    }
}

TEST(StringTable, HoldsEveryNumberedTextExactly) {
    struct {
        UINT nId;
        const wchar_t* pszText;
    } expected[] = {
        {113, L"File"},
        {114, L"Size"},
        {120, L"Error report for %s %s"},
        {121, L"The error report was not sent."},
        {122, L"The error report was not sent. Please send the file\n'%1'\nto %2."},
        {123, L"Please select a file to send, or enter\r\na message describing the problem."},
        {124, L"Failed to load library : %1"},
        {125, L"Invalid %1, cannot find %2."},
    };
    for (const auto& want : expected) {
        // With a buffer size of 0, LoadStringW copies nothing and stores a pointer to the resource
        // text in place of the buffer, hence the cast of this variable's address.
        const wchar_t* pText = nullptr;
        int nLength =
            ::LoadStringW(::GetModuleHandleW(nullptr), want.nId, reinterpret_cast<LPWSTR>(&pText), 0);
        // 0 means that the text is missing; pText may then still be null, so the test must stop
        // before building a string from it.
        ASSERT_GT(nLength, 0) << want.nId;
        // The text in the resource is not zero-terminated, so the returned length has to bound it.
        EXPECT_EQ(std::wstring(pText, static_cast<size_t>(nLength)), want.pszText) << want.nId;
    }
}

TEST(Images, HandCursorIsATwoColourImageWithItsHotSpotOnTheFingertip) {
    // Zero width and height with LR_DEFAULTSIZE ask for the system's cursor size, so the checks of
    // 32 and 64 below count on that being 32.
    HCURSOR hCursor = static_cast<HCURSOR>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(hCursor, nullptr);
    ICONINFO info = {};
    // GetIconInfo creates new bitmaps that belong to the caller, which is why they are deleted
    // separately from the cursor.
    ASSERT_TRUE(::GetIconInfo(hCursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 7u);
    EXPECT_EQ(info.yHotspot, 0u);
    // Monochrome: no colour bitmap, and a mask twice the height (AND over XOR).
    EXPECT_EQ(info.hbmColor, nullptr);
    BITMAP mask = {};
    ASSERT_TRUE(::GetObjectW(info.hbmMask, sizeof(mask), &mask));
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    ::DeleteObject(info.hbmMask);
    // Normally null; the check above does not stop the test, so an unexpected colour bitmap still
    // has to be freed.
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    ::DestroyCursor(hCursor);

    // The group holds exactly one image.
    std::string strGroup = ResourceText(MAKEINTRESOURCEW(12) /* RT_GROUP_CURSOR */, IDC_HAND_CURSOR);
    // The group begins with three 16-bit words, and the last is the number of images. Bytes 4 and
    // 5 hold it low byte first, so 1 and 0 mean one image.
    ASSERT_GE(strGroup.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(strGroup[4]), 1u);
    EXPECT_EQ(static_cast<unsigned char>(strGroup[5]), 0u);
}

TEST(Images, ProgramIconHasLargeAndSmallImages) {
    for (int nSize : {32, 16}) {
        // Without LR_SHARED each call yields an icon of its own, which the loop must destroy.
        HICON hIcon = static_cast<HICON>(::LoadImageW(
            ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, nSize, nSize, 0));
        ASSERT_NE(hIcon, nullptr) << nSize;
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(hIcon, &info));
        // Measured on the colour bitmap, whose height is that of the icon itself.
        BITMAP colour = {};
        ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof(colour), &colour));
        EXPECT_EQ(colour.bmWidth, nSize);
        EXPECT_EQ(colour.bmHeight, nSize);
        ::DeleteObject(info.hbmMask);
        ::DeleteObject(info.hbmColor);
        ::DestroyIcon(hIcon);
    }
}

TEST(Manifest, AsksForTheUsersRightsDpiAwarenessAndVisualStyles) {
    // 1 is the id under which Windows looks for the manifest of an executable.
    std::string strManifest = ResourceText(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1);
    ASSERT_FALSE(strManifest.empty());
    EXPECT_NE(strManifest.find("level=\"asInvoker\""), std::string::npos);
    // Sought in two pieces, because the opening tag may carry a namespace attribute between its
    // name and the value.
    EXPECT_NE(strManifest.find("<dpiAware"), std::string::npos);
    EXPECT_NE(strManifest.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(strManifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
}

TEST(VersionResource, DescribesTheProgram) {
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    DWORD nHandle = 0;
    // A size of 0 means that the program has no version resource.
    DWORD nSize = ::GetFileVersionInfoSizeW(szPath, &nHandle);
    ASSERT_GT(nSize, 0u);
    std::vector<BYTE> data(nSize);
    ASSERT_TRUE(::GetFileVersionInfoW(szPath, 0, nSize, data.data()));
    // Will point into data, so it is valid only as long as that buffer.
    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT nLength = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&pFixed), &nLength));
    // MAKELONG takes the low word first: (0, 1) is 0x00010000, which is version 1.0.
    EXPECT_EQ(pFixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(pFixed->dwFileType, static_cast<DWORD>(VFT_APP));
    const wchar_t* pszName = nullptr;
    // The middle part of the path names a language and code page in hexadecimal and must match the
    // block in the resource, or the query fails.
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\OriginalFilename",
                                 reinterpret_cast<void**>(const_cast<wchar_t**>(&pszName)), &nLength));
    EXPECT_STREQ(pszName, L"Faultpost.exe");
}
