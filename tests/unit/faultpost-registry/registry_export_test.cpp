/*
 * Exports registry keys to text files and compares each file, character by character, with the
 * text it should hold. The first tests create real keys through CTestKey, export them into a
 * CScratchFolder and read the result back with FileText. The later ones call ExportTreeToFile with
 * an opener that wraps the real file in a sink with a byte budget, or with a tree of plain data
 * behind CScriptedKey, to make a write or a key fail at a chosen point. A failed export must
 * return false and leave no file at the target path, even where an older one stood.
 */
#include "registry/registry_export.h"

#include "registry/file_sink.h"
#include "registry/win32_registry_key.h"

#include "../faultpost-testing/scratch.h"
#include "../faultpost-testing/test_key.h"
#include "scripted_key.h"

#include <gtest/gtest.h>

using namespace fptest;

namespace {

// Copies unit by unit without decoding, which is right because wchar_t is 16 bits wide on Windows:
// a surrogate pair stays two units.
std::u16string U16(const std::wstring& strText) {
    return std::u16string(strText.begin(), strText.end());
}

// The whole file as text; fails the test when its length is odd.
std::u16string FileText(const std::wstring& strPath) {
    const std::string strBytes = ReadBytes(strPath);
    // DecodeUtf16 drops a last unpaired byte, so without this check a file one byte too long could
    // still compare equal.
    EXPECT_EQ(strBytes.size() % 2, 0u);
    return DecodeUtf16(std::vector<uint8_t>(strBytes.begin(), strBytes.end()));
}

// Lowest byte first, as the registry stores numbers: Le(10, 4) gives 0a 00 00 00. Keep nBytes at 8
// or less, because shifting a 64-bit value by 64 or more is undefined.
std::vector<uint8_t> Le(uint64_t nValue, size_t nBytes) {
    std::vector<uint8_t> vecBytes;
    for (size_t i = 0; i < nBytes; ++i)
        vecBytes.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
    return vecBytes;
}

// Counts up from 00, so a lost or swapped byte shows in the text; Sequence(40) ends in 27 hex.
// Beyond 256 bytes the pattern starts again.
std::vector<uint8_t> Sequence(size_t nCount) {
    std::vector<uint8_t> vecBytes;
    for (size_t i = 0; i < nCount; ++i)
        vecBytes.push_back(static_cast<uint8_t>(i));
    return vecBytes;
}

// --- real keys -------------------------------------------------------------

// Value names sort in the order they are made, so that every registry
// enumerates them alike.
TEST(ExportRegistryKey, WritesEveryValueTypeOfARealKey) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    key.Set(L"", L"", REG_SZ, Utf16Bytes(u"default"));
    key.Set(L"", L"a_sz", REG_SZ, Utf16Bytes(u"C:\\Tools \"quoted\""));
    key.Set(L"", L"b_bullet", REG_SZ, Utf16Bytes(u"\u2022 item"));
    key.Set(L"", L"c_expand", REG_EXPAND_SZ, Utf16Bytes(u"%TEMP%\\x"));
    // The length of 8 keeps the zeros inside the text; without it the string would stop after
    // "one". Utf16Bytes then adds the zero that ends the list, so the value has 9 units, the 18
    // bytes expected below.
    key.Set(L"", L"d_multi", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0two\0", 8)));
    key.Set(L"", L"e_dword", REG_DWORD, Le(10, 4));
    // Long enough to need a second line: the expected text breaks after 26 bytes (00 to 19 hex)
    // and continues with the other 14, indented by two spaces.
    key.Set(L"", L"f_binary", REG_BINARY, Sequence(40));
    key.Set(L"", L"g_qword", REG_QWORD, Le(0x0102030405060708ull, 8));
    key.Set(L"", L"h_none", REG_NONE, {0xab, 0xcd});
    key.Set(L"", L"i_empty_sz", REG_SZ, {0, 0});
    // No data at all, not even a terminator; it must read the same as the value above, which holds
    // only a terminator.
    key.Set(L"", L"j_zero_sz", REG_SZ, {});
    // Two bytes are too few for a number, so the expected text falls back to hex(4) with the bytes
    // as stored instead of a dword.
    key.Set(L"", L"k_short_dword", REG_DWORD, {0x0a, 0x00});
    key.Set(L"", L"l_quote\"and\\slash", REG_SZ, Utf16Bytes(u"n"));
    key.Set(L"Alpha", L"v", REG_SZ, Utf16Bytes(u"1"));
    // Inner lies below Alpha and Beta beside it, so the expected order shows that a key's whole
    // subtree is written before its next sibling.
    key.AddSubKey(L"Alpha\\Inner");
    key.AddSubKey(L"Beta");

    CScratchFolder folder;
    const std::wstring strFile = folder / L"Registry.txt";
    ASSERT_TRUE(ExportRegistryKey(L"HKCU\\" + key.Path(), strFile));

    // The closing bracket is left off so that subkey names can be appended before it.
    const std::u16string strKey = u"[HKEY_CURRENT_USER\\" + U16(key.Path());
    const std::u16string strExpected =
        u"REGEDIT4\r\n"
        u"\r\n" +
        strKey +
        u"]\r\n"
        u"\"\"=\"default\"\r\n"
        u"\"a_sz\"=\"C:\\\\Tools \\\"quoted\\\"\"\r\n"
        u"\"b_bullet\"=\"\u2022 item\"\r\n"
        u"\"c_expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00\r\n"
        u"\"d_multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
        u"\"e_dword\"=dword:0000000a\r\n"
        u"\"f_binary\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,"
        u"\\\r\n"
        u"  1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\r\n"
        u"\"g_qword\"=hex(b):08,07,06,05,04,03,02,01\r\n"
        u"\"h_none\"=hex(0):ab,cd\r\n"
        u"\"i_empty_sz\"=\"\"\r\n"
        u"\"j_zero_sz\"=\"\"\r\n"
        u"\"k_short_dword\"=hex(4):0a,00\r\n"
        u"\"l_quote\\\"and\\\\slash\"=\"n\"\r\n"
        u"\r\n" +
        strKey +
        u"\\Alpha]\r\n"
        u"\"v\"=\"1\"\r\n"
        u"\r\n" +
        strKey +
        u"\\Alpha\\Inner]\r\n"
        u"\r\n" +
        strKey +
        u"\\Beta]\r\n"
        u"\r\n";
    EXPECT_EQ(Printable(FileText(strFile)), Printable(strExpected));
    // Exactly two bytes for each unit: the file has neither a byte order mark in front nor a
    // terminator at the end.
    EXPECT_EQ(ReadBytes(strFile).size(), strExpected.size() * 2);
}

TEST(ExportRegistryKey, EmptyKeyAndTheNamesOfItsRoot) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    CScratchFolder folder;
    const std::u16string strExpected =
        u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + U16(key.Path()) + u"]\r\n\r\n";

    // Both spellings of the root must give the long name in the key line. The second round writes
    // over the file of the first.
    for (const wchar_t* pszRoot : {L"HKCU\\", L"HKEY_CURRENT_USER\\"}) {
        const std::wstring strFile = folder / L"empty.txt";
        ASSERT_TRUE(ExportRegistryKey(pszRoot + key.Path(), strFile)) << Utf8(pszRoot);
        EXPECT_EQ(Printable(FileText(strFile)), Printable(strExpected)) << Utf8(pszRoot);
    }
}

TEST(ExportRegistryKey, TrailingBackslashIsKeptInEveryKeyLine) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    key.AddSubKey(L"Sub");
    CScratchFolder folder;
    const std::wstring strFile = folder / L"r.txt";
    ASSERT_TRUE(ExportRegistryKey(L"HKCU\\" + key.Path() + L"\\", strFile));
    // The path's own backslash stays before the bracket, and the subkey's separator follows it, so
    // the second key line has two backslashes before Sub.
    const std::u16string strKey = u"[HKEY_CURRENT_USER\\" + U16(key.Path()) + u"\\";
    EXPECT_EQ(Printable(FileText(strFile)),
              Printable(u"REGEDIT4\r\n\r\n" + strKey + u"]\r\n\r\n" + strKey + u"\\Sub]\r\n\r\n"));
}

TEST(ExportRegistryKey, RejectedPathsLeaveNoFile) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    CScratchFolder folder;
    const std::wstring strFile = folder / L"none.txt";
    // In order: no root, a root without a backslash, a root with an empty key, a root in lower
    // case, an unknown root, an empty root, and a key that does not exist.
    const std::wstring aKeyPaths[] = {
        L"",
        L"HKCU",
        L"HKCU\\",
        L"hkcu\\" + key.Path(),
        L"HKXX\\" + key.Path(),
        L"\\" + key.Path(),
        L"HKCU\\" + key.Path() + L"\\Missing",
    };
    for (const std::wstring& strKeyPath : aKeyPaths) {
        EXPECT_FALSE(ExportRegistryKey(strKeyPath, strFile)) << Utf8(strKeyPath);
        EXPECT_FALSE(PathExists(strFile)) << Utf8(strKeyPath);
    }
    // The key is good from here on, so only the file path can make these two calls fail. The
    // second one must not create the folders on the way either.
    EXPECT_FALSE(ExportRegistryKey(L"HKCU\\" + key.Path(), L""));
    EXPECT_FALSE(ExportRegistryKey(L"HKCU\\" + key.Path(), folder / L"no\\such\\folder.txt"));
    EXPECT_FALSE(PathExists(folder / L"no"));
    // These calls skip the parsing of the root name and hand over a null root and an empty key
    // directly.
    EXPECT_FALSE(ExportKeyToFile(nullptr, key.Path(), strFile));
    EXPECT_FALSE(ExportKeyToFile(HKEY_CURRENT_USER, L"", strFile));
    EXPECT_FALSE(PathExists(strFile));
}

TEST(ExportRegistryKey, ReplacesAnEarlierFile) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    CScratchFolder folder;
    const std::wstring strFile = folder / L"Registry001.txt";
    // Much longer than the export of an empty key, so old content that was not cut off would show
    // up behind the new text.
    WriteBytes(strFile, std::string(5000, 'z'));
    ASSERT_TRUE(ExportRegistryKey(L"HKCU\\" + key.Path(), strFile));
    EXPECT_EQ(Printable(FileText(strFile)),
              Printable(u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + U16(key.Path()) + u"]\r\n\r\n"));
}

TEST(ExportRegistryKey, LocalMachineKeyLines) {
    CTestKey key(HKEY_LOCAL_MACHINE);
    // Writing below this root needs rights that an ordinary account lacks, so a key that could not
    // be made skips the test instead of failing it.
    if (!key.Made())
        GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE here";
    key.Set(L"", L"n", REG_DWORD, Le(0x12345678, 4));
    CScratchFolder folder;
    const std::wstring strFile = folder / L"lm.txt";
    ASSERT_TRUE(ExportRegistryKey(L"HKLM\\" + key.Path(), strFile));
    EXPECT_EQ(Printable(FileText(strFile)),
              Printable(u"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + U16(key.Path()) +
                        u"]\r\n\"n\"=dword:12345678\r\n\r\n"));
}

TEST(ExportKeyToFile, RootOutsideTheTableIsUnknown) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    key.AddSubKey(L"Leaf");
    HKEY hParent = nullptr;
    // An ordinary opened key serves as the root here. Its handle is none of the predefined ones,
    // so the key line has to say UNKNOWN.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.Path().c_str(), 0, KEY_READ, &hParent), ERROR_SUCCESS);
    CScratchFolder folder;
    const std::wstring strFile = folder / L"u.txt";
    const BOOL bOk = ExportKeyToFile(hParent, L"Leaf", strFile);
    // Closed before the result is checked, because a failed ASSERT leaves the test at once and
    // would leak the handle.
    RegCloseKey(hParent);
    ASSERT_TRUE(bOk);
    EXPECT_EQ(Printable(FileText(strFile)), Printable(u"REGEDIT4\r\n\r\n[UNKNOWN\\Leaf]\r\n\r\n"));
}

TEST(RootKeyFromName, LongAndShortNamesExactly) {
    // The last four entries are near misses: lower case, a trailing space, an empty name and a
    // name one letter short must all give null.
    const std::pair<const wchar_t*, HKEY> aCases[] = {
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCR", HKEY_CLASSES_ROOT},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKCU", HKEY_CURRENT_USER},
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKLM", HKEY_LOCAL_MACHINE},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {L"HKCC", HKEY_CURRENT_CONFIG},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKU", HKEY_USERS},
        {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {L"HKPD", HKEY_PERFORMANCE_DATA},
        {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
        {L"HKDD", HKEY_DYN_DATA},
        {L"hkcu", nullptr},
        {L"HKCU ", nullptr},
        {L"", nullptr},
        {L"HKEY_CURRENT_USE", nullptr},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(RootKeyFromName(c.first), c.second) << Utf8(c.first);
        // Round trip for the known roots: HKCU gives a handle, its long name is HKEY_CURRENT_USER,
        // and that must lead back to the same handle.
        if (c.second) {
            EXPECT_EQ(RootKeyFromName(RootLongName(c.second)), c.second) << Utf8(c.first);
        }
    }
}

// --- failed writes remove the file -----------------------------------------

// A real file behind a sink that refuses writes once its budget is spent.
class CLimitedFile : public IOutputSink {
  public:
    CLimitedFile(std::unique_ptr<CFileSink> file, size_t nBudget)
        : m_file(std::move(file)), m_limited(m_file.get(), nBudget) {}
    bool Write(const void* pData, size_t nSize) override { return m_limited.Write(pData, nSize); }

  private:
    // Must stay declared before m_limited, whose initializer takes the raw pointer from it;
    // members are built in the order of declaration.
    std::unique_ptr<CFileSink> m_file;
    CLimitedSink m_limited;
};

// The budget is captured by value, so each file opened starts with the full amount. The counter is
// captured as a pointer and has to outlive the export; null means nobody counts.
SinkOpener LimitedOpener(size_t nBudget, size_t* pnWrites = nullptr) {
    return [nBudget, pnWrites](const std::wstring& strPath) -> std::unique_ptr<IOutputSink> {
        // The real file is created before any write can be refused, so even a budget of 0 leaves
        // something on disk for the export to remove.
        std::unique_ptr<CFileSink> file = CFileSink::Create(strPath);
        if (!file)
            return nullptr;
        struct CCounting : CLimitedFile {
            CCounting(std::unique_ptr<CFileSink> f, size_t n, size_t* p)
                : CLimitedFile(std::move(f), n), m_p(p) {}
            bool Write(const void* pData, size_t nSize) override {
                // Counted before the budget is checked, so refused writes count too.
                if (m_p)
                    ++*m_p;
                return CLimitedFile::Write(pData, nSize);
            }
            size_t* m_p;
        };
        return std::unique_ptr<IOutputSink>(new CCounting(std::move(file), nBudget, pnWrites));
    };
}

TEST(ExportTreeToFile, RefusedWriteOfARealKeyRemovesTheFile) {
    CTestKey key;
    ASSERT_TRUE(key.Made());
    key.Set(L"", L"s", REG_SZ, Utf16Bytes(u"some text"));
    key.Set(L"Sub", L"b", REG_BINARY, Sequence(100));
    std::unique_ptr<CWin32RegistryKey> root = CWin32RegistryKey::ForRoot(HKEY_CURRENT_USER);
    CScratchFolder folder;
    const std::wstring strFile = folder / L"Registry.txt";

    // An export without a practical limit measures the full size, from which the budgets below are
    // derived.
    ASSERT_TRUE(ExportTreeToFile(*root, L"HKEY_CURRENT_USER", key.Path(), strFile, LimitedOpener(SIZE_MAX)));
    const size_t nTotal = ReadBytes(strFile).size();
    ASSERT_GT(nTotal, 0u);

    // From refusing the first byte to being a single byte short. CLimitedSink refuses a whole
    // write that exceeds what is left, so each of these budgets must fail somewhere. The first
    // round also starts with the complete file of the export above in place.
    for (size_t nBudget : {size_t(0), size_t(1), nTotal / 2, nTotal - 2, nTotal - 1}) {
        EXPECT_FALSE(
            ExportTreeToFile(*root, L"HKEY_CURRENT_USER", key.Path(), strFile, LimitedOpener(nBudget)))
            << nBudget;
        EXPECT_FALSE(PathExists(strFile)) << nBudget;
    }
    // A budget of exactly the full size is enough, which shows that the failures above came from
    // the limit alone.
    EXPECT_TRUE(ExportTreeToFile(*root, L"HKEY_CURRENT_USER", key.Path(), strFile, LimitedOpener(nTotal)));
    EXPECT_EQ(ReadBytes(strFile).size(), nTotal);
}

TEST(ExportTreeToFile, SinkThatCannotBeMadeFails) {
    SScriptKey tree;
    tree.Sub(u"K");
    CScriptedKey root(tree);
    CScratchFolder folder;
    EXPECT_FALSE(ExportTreeToFile(root, L"HKEY_CURRENT_USER", L"K", folder / L"x.txt",
                                  [](const std::wstring&) { return std::unique_ptr<IOutputSink>(); }));
    EXPECT_FALSE(PathExists(folder / L"x.txt"));
}

// A key that cannot be opened deep in the tree: the file made for the export goes.
TEST(ExportTreeToFile, UnreadableSubkeyRemovesTheFile) {
    SScriptKey tree;
    SScriptKey& key = tree.Sub(u"K");
    key.Value(u"a", eRegSz, Utf16Bytes(u"1"));
    // EnumSubKey still lists this name while OpenSubKey returns null, so the export only learns of
    // the trouble after it has reached the subkey.
    key.Sub(u"Locked").bOpenFails = true;
    CScriptedKey root(tree);
    CScratchFolder folder;
    const std::wstring strFile = folder / L"Registry.txt";
    // The earlier file is not brought back: after the failure the path must be empty.
    WriteBytes(strFile, "older export");
    EXPECT_FALSE(ExportTreeToFile(root, L"HKEY_CURRENT_USER", L"K", strFile));
    EXPECT_FALSE(PathExists(strFile));
}

// A large export reaches the file in few large writes; a write refused in the
// middle of the stream still removes the file.
TEST(ExportTreeToFile, LargeExportIsBufferedAndFailsWhole) {
    SScriptKey tree;
    SScriptKey& key = tree.Sub(u"Big");
    // Each byte takes about three characters of two bytes, so a value needs some 720 bytes and the
    // whole export more than two million.
    for (int i = 0; i < 3000; ++i)
        key.Value(u"value" + U16(std::to_wstring(i)), eRegBinary, Sequence(120));
    CScriptedKey root(tree);
    // The same tree written to memory gives the reference for both the size and the content of the
    // file.
    CMemorySink memory;
    ASSERT_TRUE(WriteRegistryExport(memory, u"HKEY_CURRENT_USER", root, u"Big"));
    const size_t nTotal = memory.Data().size();
    ASSERT_GT(nTotal, 1000000u);

    CScratchFolder folder;
    const std::wstring strFile = folder / L"big.txt";
    size_t nWrites = 0;
    ASSERT_TRUE(
        ExportTreeToFile(root, L"HKEY_CURRENT_USER", L"Big", strFile, LimitedOpener(SIZE_MAX, &nWrites)));
    const std::string strBytes = ReadBytes(strFile);
    // Passing both ends of both ranges compares the lengths as well, so a file that was cut short
    // cannot pass as a matching beginning.
    EXPECT_TRUE(std::equal(strBytes.begin(), strBytes.end(), memory.Data().begin(), memory.Data().end(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    // Allows one write for each full 64 KB and two to spare. An export of 2,200,000 bytes may take
    // 33 + 2 = 35 writes, far fewer than its 3000 values.
    EXPECT_LE(nWrites, nTotal / (64 * 1024) + 2);

    EXPECT_FALSE(ExportTreeToFile(root, L"HKEY_CURRENT_USER", L"Big", strFile, LimitedOpener(nTotal / 2)));
    EXPECT_FALSE(PathExists(strFile));
}

} // namespace
