/*
 * Checks the text export of registry keys at three levels: single value lines, whole key trees,
 * and the buffer that gathers writes in front of a sink. Value cases write to a memory sink,
 * decode the bytes as UTF-16 and compare them with the exact expected line. Export cases build a
 * tree of SScriptKey nodes, wrap its root in CScriptedKey, and compare the whole text or break one
 * node and expect failure. The refusal tests first run a complete export to learn its size or
 * number of writes, then repeat it with a refusal at each position.
 */
#include "registry/reg_text_writer.h"

#include "scripted_key.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace fptest;

namespace {

// Takes ints so that the cases can list byte values without casts; a value above 255 would keep
// just its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> vecBytes;
    for (int n : list)
        vecBytes.push_back(static_cast<uint8_t>(n));
    return vecBytes;
}

// Counts up from 0, so a lost, repeated or swapped byte shows in the expected hex text. The values
// start again at 0 after 255.
std::vector<uint8_t> Sequence(size_t nCount) {
    std::vector<uint8_t> vecBytes(nCount);
    std::iota(vecBytes.begin(), vecBytes.end(), uint8_t(0));
    return vecBytes;
}

std::u16string WrittenValue(const std::u16string& strName, uint32_t nType,
                            const std::vector<uint8_t>& vecData) {
    CMemorySink sink;
    // An EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns one. After a failure the text written so far is still returned and compared.
    EXPECT_TRUE(WriteValue(sink, strName, nType, vecData.data(), vecData.size()));
    return DecodeUtf16(sink.Data());
}

// --- value lines ------------------------------------------------------------

struct SValueCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char* pszName;
    std::u16string strName;
    uint32_t nType;
    std::vector<uint8_t> vecData;
    // The complete output, with the closing line break and any continuation lines.
    std::u16string strLine;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name;
// without it a failure would dump the raw bytes of the struct.
void PrintTo(const SValueCase& c, std::ostream* os) {
    *os << c.pszName;
}

class WriteValueTest : public ::testing::TestWithParam<SValueCase> {};

TEST_P(WriteValueTest, WritesTheLineOfItsType) {
    const SValueCase& vc = GetParam();
    EXPECT_EQ(Printable(WrittenValue(vc.strName, vc.nType, vc.vecData)), Printable(vc.strLine));
}

// A string drops one final zero and an odd last byte, so 41 00 00 00 42 gives "A". With a line
// break or a further zero inside, it becomes hex(1) with all its bytes, the odd one too. A dword
// needs exactly four bytes, lowest first: 78 56 34 f2 gives f2345678, while two bytes fall back to
// hex(4). Lists under the name B break after 26 bytes, then after 25 more: 77 bytes make lines of
// 26, 25, 25 and 1, and 51 end at a break without a trailing comma or backslash.
INSTANTIATE_TEST_SUITE_P(
    Types, WriteValueTest,
    ::testing::Values(
        SValueCase{"StringEscapesBackslashAndQuote", u"Path", eRegSz, Utf16Bytes(u"C:\\Tools \"new\""),
                   u"\"Path\"=\"C:\\\\Tools \\\"new\\\"\"\r\n"},
        SValueCase{"StringKeepsOtherCharacters", u"Mark", eRegSz, Utf16Bytes(u"\u2022 \u00e9='x'"),
                   u"\"Mark\"=\"\u2022 \u00e9='x'\"\r\n"},
        SValueCase{"NameIsEscapedLikeStrings", u"a\"b\\c", eRegDword, Bytes({1, 0, 0, 0}),
                   u"\"a\\\"b\\\\c\"=dword:00000001\r\n"},
        SValueCase{"DefaultValueHasAnEmptyName", u"", eRegSz, Utf16Bytes(u"d"), u"\"\"=\"d\"\r\n"},
        SValueCase{"StringOfJustTheTerminator", u"E", eRegSz, Bytes({0, 0}), u"\"E\"=\"\"\r\n"},
        SValueCase{"StringWithoutData", u"E", eRegSz, Bytes({}), u"\"E\"=\"\"\r\n"},
        SValueCase{"StringOfOneByte", u"E", eRegSz, Bytes({0x41}), u"\"E\"=\"\"\r\n"},
        SValueCase{"StringOddByteIgnored", u"S", eRegSz, Bytes({0x41, 0, 0, 0, 0x42}), u"\"S\"=\"A\"\r\n"},
        SValueCase{"StringWithoutTerminatorKeepsLastCharacter", u"S", eRegSz, Utf16Bytes(u"AB", false),
                   u"\"S\"=\"AB\"\r\n"},
        // A line break or a zero inside the data would end the line early
        // for a reader: such a string keeps its type and every byte instead.
        SValueCase{"StringWithLineBreakAsTypedBytes", u"L", eRegSz, Utf16Bytes(u"a\r\nb"),
                   u"\"L\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"},
        SValueCase{"StringWithCarriageReturnAsTypedBytes", u"L", eRegSz, Utf16Bytes(u"a\r"),
                   u"\"L\"=hex(1):61,00,0d,00,00,00\r\n"},
        SValueCase{"StringWithLineFeedWithoutTerminator", u"L", eRegSz, Utf16Bytes(u"\n", false),
                   u"\"L\"=hex(1):0a,00\r\n"},
        SValueCase{"StringWithInnerZeroAsTypedBytes", u"Z", eRegSz, Utf16Bytes(std::u16string(u"a\0b", 3)),
                   u"\"Z\"=hex(1):61,00,00,00,62,00,00,00\r\n"},
        SValueCase{"StringWithLineBreakKeepsAnOddByte", u"L", eRegSz, Bytes({0x0a, 0, 0x41}),
                   u"\"L\"=hex(1):0a,00,41\r\n"},
        SValueCase{"StringWithTwoTerminatorsAsTypedBytes", u"S", eRegSz, Bytes({0x41, 0, 0, 0, 0, 0}),
                   u"\"S\"=hex(1):41,00,00,00,00,00\r\n"},
        SValueCase{"ExpandStringWithLineBreakStaysBytes", u"X", eRegExpandSz, Utf16Bytes(u"%A%\r\n"),
                   u"\"X\"=hex(2):25,00,41,00,25,00,0d,00,0a,00,00,00\r\n"},
        SValueCase{"ExpandStringAsItsBytes", u"X", eRegExpandSz, Utf16Bytes(u"%A%\\"),
                   u"\"X\"=hex(2):25,00,41,00,25,00,5c,00,00,00\r\n"},
        SValueCase{"DwordMostSignificantFirst", u"Count", eRegDword, Bytes({10, 0, 0, 0}),
                   u"\"Count\"=dword:0000000a\r\n"},
        SValueCase{"DwordAllDigits", u"D", eRegDword, Bytes({0x78, 0x56, 0x34, 0xf2}),
                   u"\"D\"=dword:f2345678\r\n"},
        SValueCase{"DwordOfWrongSizeAsBytes", u"D", eRegDword, Bytes({10, 0}), u"\"D\"=hex(4):0a,00\r\n"},
        SValueCase{"QwordInStoredOrder", u"Q", eRegQword, Bytes({8, 7, 6, 5, 4, 3, 2, 1}),
                   u"\"Q\"=hex(b):08,07,06,05,04,03,02,01\r\n"},
        SValueCase{"MultiString", u"M", eRegMultiSz, Utf16Bytes(std::u16string(u"a\0b\0", 4)),
                   u"\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"},
        SValueCase{"NoneType", u"N", eRegNone, Bytes({0xab, 0xcd}), u"\"N\"=hex(0):ab,cd\r\n"},
        SValueCase{"LargeTypeNumber", u"T", 0x12345abu, Bytes({1}), u"\"T\"=hex(12345ab):01\r\n"},
        SValueCase{"EmptyBinary", u"B", eRegBinary, Bytes({}), u"\"B\"=hex:\r\n"},
        SValueCase{
            "BinaryOf26BytesOnOneLine", u"B", eRegBinary, Sequence(26),
            u"\"B\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19\r\n"},
        SValueCase{
            "BinaryOf27BytesContinues", u"B", eRegBinary, Sequence(27),
            u"\"B\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
            u"  1a\r\n"},
        SValueCase{
            "BinaryOf77BytesOnFourLines", u"B", eRegBinary, Sequence(77),
            u"\"B\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
            u"  1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,\\\r\n"
            u"  33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,48,49,4a,4b,\\\r\n"
            u"  4c\r\n"},
        SValueCase{
            "BinaryOf51BytesEndsAtTheBreak", u"B", eRegBinary, Sequence(51),
            u"\"B\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
            u"  1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32\r\n"}),
    [](const ::testing::TestParamInfo<SValueCase>& info) { return std::string(info.param.pszName); });

TEST(WriteValue, NullDataIsEmptyData) {
    CMemorySink sink;
    // The size of 5 must not be believed when the pointer is null, or the writer would read from
    // address zero.
    EXPECT_TRUE(WriteValue(sink, u"B", eRegBinary, nullptr, 5));
    EXPECT_EQ(Printable(DecodeUtf16(sink.Data())), Printable(u"\"B\"=hex:\r\n"));
}

TEST(WriteText, WritesLittleEndianWithoutByteOrderMark) {
    CMemorySink sink;
    ASSERT_TRUE(WriteText(sink, u"A\u20ac"));
    // The letter is 0x0041 and the euro sign 0x20ac, both low byte first. A byte order mark would
    // add two bytes in front and fail the comparison.
    EXPECT_EQ(sink.Data(), Bytes({0x41, 0x00, 0xac, 0x20}));
}

// --- whole exports over scripted keys ----------------------------------------

// The tree of the usual example: a string value and a subkey with a count.
SScriptKey ExampleTree() {
    SScriptKey root;
    SScriptKey& key = root.Sub(u"Software\\Holmvik\\Brenvar");
    key.Value(u"Path", eRegSz, Utf16Bytes(u"C:\\Tools"));
    // The stored bytes 0a 00 00 00 come out as dword:0000000a in the expected text.
    key.Sub(u"Recent").Value(u"Count", eRegDword, Bytes({10, 0, 0, 0}));
    return root;
}

// A blank line stands before each key line and one more closes the text. The spacing is part of
// what is compared, so a change to the writer's line breaks must be made here as well.
const char16_t kExampleText[] = u"REGEDIT4\r\n"
                                u"\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Holmvik\\Brenvar]\r\n"
                                u"\"Path\"=\"C:\\\\Tools\"\r\n"
                                u"\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Holmvik\\Brenvar\\Recent]\r\n"
                                u"\"Count\"=dword:0000000a\r\n"
                                u"\r\n";

bool Export(SScriptKey& root, const std::u16string& strSubKey, std::u16string& strText) {
    CMemorySink sink;
    CScriptedKey rootKey(root);
    const bool bOk = WriteRegistryExport(sink, u"HKEY_CURRENT_USER", rootKey, strSubKey);
    // Filled in on failure too, so a test can check how much was written before the export gave
    // up.
    strText = DecodeUtf16(sink.Data());
    return bOk;
}

TEST(WriteRegistryExport, WritesTheUsualExampleLineForLine) {
    SScriptKey root = ExampleTree();
    std::u16string strText;
    ASSERT_TRUE(Export(root, u"Software\\Holmvik\\Brenvar", strText));
    EXPECT_EQ(Printable(strText), Printable(kExampleText));
}

TEST(WriteRegistryExport, WalksDepthFirstAndKeepsATrailingBackslash) {
    SScriptKey root;
    // The name ends in a backslash, and the export is asked for exactly that name, so the writer
    // must not trim it.
    SScriptKey& top = root.Sub(u"App\\");
    top.Value(u"v", eRegSz, Utf16Bytes(u"top"));
    SScriptKey& first = top.Sub(u"First");
    // Deep is added before the value f, yet f is expected first: a key writes its own values
    // before it descends into subkeys.
    first.Sub(u"Deep").Value(u"d", eRegDword, Bytes({1, 0, 0, 0}));
    first.Value(u"f", eRegSz, Utf16Bytes(u"1"));
    top.Sub(u"Second");

    std::u16string strText;
    ASSERT_TRUE(Export(root, u"App\\", strText));
    // A separator is added even after a name that ends in one, so First appears behind two
    // backslashes. Deep follows First with a single one, because First has none of its own.
    EXPECT_EQ(Printable(strText), Printable(u"REGEDIT4\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\App\\]\r\n"
                                            u"\"v\"=\"top\"\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\App\\\\First]\r\n"
                                            u"\"f\"=\"1\"\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\App\\\\First\\Deep]\r\n"
                                            u"\"d\"=dword:00000001\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\App\\\\Second]\r\n"
                                            u"\r\n"));
}

TEST(WriteRegistryExport, EmptyKey) {
    SScriptKey root;
    // With no values and no subkeys, the key line must still appear, followed by the closing blank
    // line.
    root.Sub(u"Empty");
    std::u16string strText;
    ASSERT_TRUE(Export(root, u"Empty", strText));
    EXPECT_EQ(Printable(strText), Printable(u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Empty]\r\n\r\n"));
}

// Changes that the registry may show between the query and the enumeration
// skip the one value or subkey; the export goes on.
TEST(WriteRegistryExport, SkipsWhatChangedMeanwhile) {
    SScriptKey root;
    SScriptKey& key = root.Sub(u"K");
    key.Value(u"a", eRegSz, Utf16Bytes(u"1"));
    key.Value(u"grown", eRegBinary, Sequence(40));
    // The value holds 40 bytes but reports 8 when asked for sizes, as if it had grown in between.
    // back() is the value just added, so this line must directly follow it.
    key.vecValues.back().nSizeAtQuery = 8;
    key.Value(u"gone", eRegSz, Utf16Bytes(u"x"));
    key.vecValues.back().bGone = true;
    // Comes after both the grown and the vanished value; its line in the expected text proves that
    // the loop went on past them.
    key.Value(u"b", eRegSz, Utf16Bytes(u"2"));
    key.Sub(u"S1");
    key.Sub(u"S2").Value(u"c", eRegSz, Utf16Bytes(u"3"));
    key.Sub(u"S3");
    // Index 0 is S1. S2 and S3 are still expected, so a failed index must not be taken for the end
    // of the list.
    key.setSubKeyIndexGone.insert(0);

    std::u16string strText;
    ASSERT_TRUE(Export(root, u"K", strText));
    EXPECT_EQ(Printable(strText), Printable(u"REGEDIT4\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\K]\r\n"
                                            u"\"a\"=\"1\"\r\n"
                                            u"\"b\"=\"2\"\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\K\\S2]\r\n"
                                            u"\"c\"=\"3\"\r\n"
                                            u"\r\n[HKEY_CURRENT_USER\\K\\S3]\r\n"
                                            u"\r\n"));
}

struct SFailureCase {
    const char* pszName;
    // A plain function pointer is enough because the lambdas capture nothing. It receives the
    // exported key K, not the root above it.
    void (*pfnBreak)(SScriptKey& key);
};

void PrintTo(const SFailureCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ExportFailureTest : public ::testing::TestWithParam<SFailureCase> {};

TEST_P(ExportFailureTest, FailsTheWholeExport) {
    SScriptKey root;
    SScriptKey& key = root.Sub(u"K");
    key.Value(u"a", eRegSz, Utf16Bytes(u"1"));
    SScriptKey& sub = key.Sub(u"Sub");
    sub.Value(u"b", eRegSz, Utf16Bytes(u"2"));
    sub.Sub(u"Deep");
    key.Sub(u"Later");
    // Runs last, because the breaking functions reach nodes by position and those nodes must exist
    // by then.
    GetParam().pfnBreak(key);

    std::u16string strText;
    EXPECT_FALSE(Export(root, u"K", strText));
}

// Under K, vecSubKeys[0] is Sub and vecSubKeys[1] is Later; the first subkey of Sub is Deep.
// Reordering the tree in the test body would make these cases break other nodes. Unlike a value or
// subkey that vanished, a key that cannot be opened or read ends the export with failure, and an
// exception from a value must come back as false instead of reaching the test.
INSTANTIATE_TEST_SUITE_P(
    Breaks, ExportFailureTest,
    ::testing::Values(
        SFailureCase{"KeyCannotBeOpened", [](SScriptKey& k) { k.bOpenFails = true; }},
        SFailureCase{"KeyCannotBeRead", [](SScriptKey& k) { k.bQueryFails = true; }},
        SFailureCase{"DeepSubkeyCannotBeOpened",
                     [](SScriptKey& k) { k.vecSubKeys[0].second->vecSubKeys[0].second->bOpenFails = true; }},
        SFailureCase{"SubkeyCannotBeRead", [](SScriptKey& k) { k.vecSubKeys[1].second->bQueryFails = true; }},
        SFailureCase{"ExceptionFromBelow",
                     [](SScriptKey& k) { k.vecSubKeys[0].second->vecValues[0].bThrows = true; }}),
    [](const ::testing::TestParamInfo<SFailureCase>& info) { return std::string(info.param.pszName); });

TEST(WriteRegistryExport, MissingSubkeyFailsBeforeWritingItsLine) {
    SScriptKey root;
    std::u16string strText;
    EXPECT_FALSE(Export(root, u"Nowhere", strText));
    // The header goes out before the key is opened, so it is all that remains; a key line here
    // would name a key that does not exist.
    EXPECT_EQ(Printable(strText), Printable(u"REGEDIT4\r\n"));
}

// Whichever write is refused, the export answers failure.
TEST(WriteRegistryExport, EveryRefusedWriteFailsTheExport) {
    SScriptKey root = ExampleTree();
    SScriptKey& key = *root.vecSubKeys[0].second;
    // The added values bring in the hex forms. Thirty bytes exceed the 26 that fit on the first
    // line for a one-letter name, so the refusals also fall within a continuation line.
    key.Value(u"Bin", eRegBinary, Sequence(30));
    key.Value(u"Exp", eRegExpandSz, Utf16Bytes(u"%X%"));
    key.Value(u"Q", eRegQword, Sequence(8));

    CMemorySink full;
    CScriptedKey rootKey(root);
    ASSERT_TRUE(WriteRegistryExport(full, u"HKEY_CURRENT_USER", rootKey, u"Software\\Holmvik\\Brenvar"));
    const size_t nTotal = full.Data().size();

    // Covers each size short of the full one; at nTotal - 1 just the last byte is refused, and
    // that must fail as well.
    for (size_t nBudget = 0; nBudget < nTotal; ++nBudget) {
        CLimitedSink limited(nullptr, nBudget);
        EXPECT_FALSE(
            WriteRegistryExport(limited, u"HKEY_CURRENT_USER", rootKey, u"Software\\Holmvik\\Brenvar"))
            << "budget " << nBudget << " of " << nTotal;
    }
    // The counterpart to the loop: with exactly nTotal bytes allowed the export succeeds, so the
    // failures above come from the budget alone.
    CLimitedSink enough(nullptr, nTotal);
    EXPECT_TRUE(WriteRegistryExport(enough, u"HKEY_CURRENT_USER", rootKey, u"Software\\Holmvik\\Brenvar"));
}

// A single refused write, even when the writes after it go through again,
// fails the export: no write result is left unchecked.
TEST(WriteRegistryExport, ASingleRefusedWriteFailsTheExport) {
    SScriptKey root = ExampleTree();
    SScriptKey& key = *root.vecSubKeys[0].second;
    key.Value(u"Bin", eRegBinary, Sequence(30));
    key.Value(u"Exp", eRegExpandSz, Utf16Bytes(u"%X%"));
    // The backslash and the quote both need escaping, which exercises the escape path in the
    // middle of a string.
    key.Value(u"Esc", eRegSz, Utf16Bytes(u"a\\b\"c"));
    key.Sub(u"Empty");
    CScriptedKey rootKey(root);

    // No export reaches write number SIZE_MAX, so this sink refuses nothing and serves to count
    // the writes.
    CFailOnceSink never(SIZE_MAX);
    ASSERT_TRUE(WriteRegistryExport(never, u"HKEY_CURRENT_USER", rootKey, u"Software\\Holmvik\\Brenvar"));
    const size_t nWrites = never.Writes();
    // Guards the loop below, which would pass without testing anything if the count were zero.
    ASSERT_GT(nWrites, 10u);
    // The count from the first run is valid for these runs because the tree is not changed in
    // between.
    for (size_t nFailAt = 0; nFailAt < nWrites; ++nFailAt) {
        CFailOnceSink once(nFailAt);
        EXPECT_FALSE(WriteRegistryExport(once, u"HKEY_CURRENT_USER", rootKey, u"Software\\Holmvik\\Brenvar"))
            << "write " << nFailAt << " of " << nWrites;
    }
}

// --- the buffer in front of the file ------------------------------------------

TEST(BufferedSink, GathersSmallWritesIntoFewLargeOnes) {
    CMemorySink memory;
    // Counts the blocks on their way to memory; a budget of SIZE_MAX is never used up here.
    CLimitedSink counting(&memory, SIZE_MAX);
    {
        CBufferedSink buffered(counting, 1024);
        for (int i = 0; i < 10000; ++i) {
            // Each pair spells its own index, low byte first. The indexes stay below 65536, so no
            // two pairs are alike and a lost or swapped block is noticed.
            const uint8_t ab[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
            ASSERT_TRUE(buffered.Write(ab, 2));
        }
        // Hands on the last, partly filled block, and its result is checked here while the buffer
        // still exists.
        ASSERT_TRUE(buffered.Flush());
    }
    // 20000 bytes make 19 full blocks of 1024, which is 19456, and a rest of 544: at most 20
    // writes.
    EXPECT_LE(counting.Writes(), 20000u / 1024u + 1u);
    ASSERT_EQ(memory.Data().size(), 20000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(memory.Data()[2 * i], static_cast<uint8_t>(i));
        ASSERT_EQ(memory.Data()[2 * i + 1], static_cast<uint8_t>(i >> 8));
    }
}

TEST(BufferedSink, KeepsOrderAroundWritesLargerThanTheBuffer) {
    CMemorySink memory;
    CBufferedSink buffered(memory, 8);
    // Twenty bytes cannot fit in the buffer of 8, so the waiting "ab" has to go out ahead of them
    // to keep the order.
    const std::vector<uint8_t> vecLarge = Sequence(20);
    ASSERT_TRUE(buffered.Write("ab", 2));
    ASSERT_TRUE(buffered.Write(vecLarge.data(), vecLarge.size()));
    ASSERT_TRUE(buffered.Write("cd", 2));
    ASSERT_TRUE(buffered.Flush());
    std::vector<uint8_t> vecExpected = {'a', 'b'};
    vecExpected.insert(vecExpected.end(), vecLarge.begin(), vecLarge.end());
    vecExpected.push_back('c');
    vecExpected.push_back('d');
    EXPECT_EQ(memory.Data(), vecExpected);
}

TEST(BufferedSink, ARefusedBlockFailsEverythingAfter) {
    // The budget of 10 admits one block of 8 but not a second, which would bring the total to 16.
    CLimitedSink limited(nullptr, 10);
    CBufferedSink buffered(limited, 8);
    // Fills the buffer exactly. The full block stays there until the next write needs the room.
    EXPECT_TRUE(buffered.Write("12345678", 8));
    EXPECT_TRUE(buffered.Write("abcdefgh", 8)); // hands on the first block
    EXPECT_FALSE(buffered.Failed());
    // The refusal shows one write late: the call that filled the second block had already answered
    // true.
    EXPECT_FALSE(buffered.Write("9", 1)); // the second block exceeds the budget
    EXPECT_TRUE(buffered.Failed());
    // The failure is lasting: even a single byte, which would fit in the buffer, is refused from
    // now on.
    EXPECT_FALSE(buffered.Write("x", 1));
    EXPECT_FALSE(buffered.Flush());
}

TEST(BufferedSink, FlushReportsARefusalOfTheLastBlock) {
    CLimitedSink limited(nullptr, 3);
    CBufferedSink buffered(limited, 64);
    // Succeeds because four bytes merely wait in the buffer of 64. The budget of 3 is first met in
    // Flush, so a caller that ignores the result of Flush would miss the loss.
    EXPECT_TRUE(buffered.Write("abcd", 4));
    EXPECT_FALSE(buffered.Flush());
}

} // namespace
