// The REGEDIT4 writer on random registry trees: every value must come back
// from the text, through a reader written here, with its name, type and
// bytes; every key line in tree order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "registry/output_sink.h"
#include "registry/reg_text_writer.h"
#include "scripted_key.h"

using fptest::SScriptKey;

namespace {

// Aborting is what makes libFuzzer keep the input as a crash. The reader passes its position in
// the text as nAt, while the entry point passes a key index, a value index or a byte count.
[[noreturn]] void Fail(const char* pszWhat, size_t nAt) {
    std::fprintf(stderr, "regedit4 fuzz: %s (text unit %zu)\n", pszWhat, nAt);
    std::abort();
}

// Characters that make the writer's job hard, and any other unit at all.
char16_t PickChar(FuzzedDataProvider& data, bool bKeyName) {
    static const char16_t kHard[] = {u'"', u'\\', u'\r',  u'\n',  u'=',   u'[',   u']', u' ',
                                     u',', 0,     0xD800, 0xDFFF, 0xFEFF, 0xFFFF, u'a', 0x2022};
    // The range is inclusive, so 15 must stay the last index of kHard's 16 entries when characters
    // are added. The lone surrogates in the list reach names unpaired.
    char16_t ch = data.ConsumeBool() ? kHard[data.ConsumeIntegralInRange<size_t>(0, 15)]
                                     : data.ConsumeIntegral<char16_t>();
    // Registry key names hold no backslash; line breaks in them would make
    // the key line itself ambiguous, so they stay out too.
    if (bKeyName && (ch == u'\\' || ch == u'\r' || ch == u'\n' || ch == 0))
        ch = u'k';
    return ch;
}

// A key name has at least one unit, but a value name may be empty and is then expected in the text
// as "" before the equals sign. Once the input runs out every draw gives its lowest value, so a
// key name becomes the single unit k.
std::u16string PickName(FuzzedDataProvider& data, bool bKeyName) {
    std::u16string str;
    for (size_t n = data.ConsumeIntegralInRange<size_t>(bKeyName ? 1 : 0, 12); n > 0; --n)
        str += PickChar(data, bKeyName);
    return str;
}

// Values are added first, then up to three subkeys by recursion. The depth starts at 0 and stops
// at 4, so a tree has at most five levels below the root.
void BuildKey(FuzzedDataProvider& data, SScriptKey& key, int nDepth) {
    static const uint32_t kTypes[] = {eRegNone,           eRegSz,   eRegExpandSz, eRegBinary, eRegDword,
                                      eRegDwordBigEndian, eRegLink, eRegMultiSz,  eRegQword,  0x7fffffff};
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 5); n > 0; --n) {
        const uint32_t nType = data.ConsumeBool() ? kTypes[data.ConsumeIntegralInRange<size_t>(0, 9)]
                                                  : data.ConsumeIntegral<uint32_t>();
        // Sizes around the byte list's line length and odd string sizes.
        const size_t nSize = data.ConsumeIntegralInRange<size_t>(0, 80);
        // ConsumeBytes returns fewer bytes than asked for when the input runs short, so the
        // vector's own size counts from here on, not nSize.
        std::vector<uint8_t> bytes = data.ConsumeBytes<uint8_t>(nSize);
        key.Value(PickName(data, false), nType, std::move(bytes));
    }
    if (nDepth >= 4)
        return;
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 3); n > 0 && data.remaining_bytes() > 0; --n) {
        std::u16string strName = PickName(data, true);
        bool bTaken = false;
        // A sibling with the same name is skipped, so each path in the expected list stands for
        // one key. The comparison is exact, unit by unit.
        for (const auto& sub : key.vecSubKeys)
            bTaken = bTaken || sub.first == strName;
        if (!bTaken)
            BuildKey(data, key.Sub(strName), nDepth + 1);
    }
}

// What an import gives back for a value, by the writer's documented rules:
// string data as units without the terminating zero unit and without an odd
// final byte; everything else as its bytes.
struct SReadValue {
    std::u16string strName;
    uint32_t nType = 0;
    std::vector<uint8_t> bytes;
};
// Expect and CReader both produce lists of this type, and they are compared index by index, so the
// order of keys and of values matters as much as their content. The path is the full one, without
// the brackets.
struct SReadKey {
    std::u16string strPath;
    std::vector<SReadValue> values;
};

void Expect(const std::u16string& strPath, const SScriptKey& key, std::vector<SReadKey>& out) {
    SReadKey read;
    read.strPath = strPath;
    for (const auto& value : key.vecValues) {
        SReadValue v{value.strName, value.nType, value.vecData};
        if (value.nType == eRegSz) {
            // The division drops an odd final byte, and at most one zero unit is then taken off.
            // For the bytes 41 00 00 00 07, nUnits is 2, the second unit is zero, nUnits becomes 1
            // and 41 00 remains.
            size_t nUnits = v.bytes.size() / 2;
            if (nUnits && v.bytes[2 * nUnits - 2] == 0 && v.bytes[2 * nUnits - 1] == 0)
                --nUnits;
            // Only a string that fits one line loses its terminator; one
            // holding CR, LF or NUL comes back as all its bytes.
            bool bOneLine = true;
            // A second trailing zero unit counts as content: 41 00 00 00 00 00 goes from 3 units
            // to 2, the loop meets the zero in the second one, and all 6 bytes stay expected.
            for (size_t i = 0; i < nUnits; ++i) {
                const char16_t ch = static_cast<char16_t>(v.bytes[2 * i] | (v.bytes[2 * i + 1] << 8));
                bOneLine = bOneLine && ch != u'\r' && ch != u'\n' && ch != 0;
            }
            if (bOneLine)
                v.bytes.resize(2 * nUnits);
        }
        read.values.push_back(std::move(v));
    }
    // The key is stored before the recursion into its subkeys, which gives parents first and
    // siblings in their stored order, the order the key lines must have in the text.
    out.push_back(std::move(read));
    for (const auto& sub : key.vecSubKeys)
        Expect(strPath + u"\\" + sub.first, *sub.second, out);
}

// The reader: REGEDIT4 text in UTF-16 units back into keys and values.
class CReader {
  public:
    explicit CReader(const std::u16string& strText) : m_str(strText) {}

    // The only successful way out is the return inside the loop, after an empty line that ends the
    // text. If the loop condition ends it instead, the text stopped right after the header, a key
    // line or a value, and that is a failure.
    std::vector<SReadKey> Read() {
        Literal(u"REGEDIT4\r\n");
        std::vector<SReadKey> keys;
        while (m_nPos < m_str.size()) {
            Literal(u"\r\n");
            if (m_nPos == m_str.size())
                return keys; // the final empty line
            Literal(u"[");
            // A bracket inside a name does not end the line, since only a bracket followed by CR
            // LF matches. A path ending in k] is written with ]] and the match falls on the second
            // one. This relies on PickChar keeping line breaks out of key names.
            const size_t nEnd = m_str.find(u"]\r\n", m_nPos);
            if (nEnd == std::u16string::npos)
                Fail("key line without its end", m_nPos);
            SReadKey key;
            key.strPath = m_str.substr(m_nPos, nEnd - m_nPos);
            m_nPos = nEnd + 3;
            while (m_nPos < m_str.size() && m_str[m_nPos] == u'"')
                key.values.push_back(Value());
            keys.push_back(std::move(key));
        }
        Fail("no final empty line", m_nPos);
    }

  private:
    void Literal(const char16_t* psz) {
        const std::u16string str(psz);
        if (m_str.compare(m_nPos, str.size(), str) != 0)
            Fail("expected text missing", m_nPos);
        m_nPos += str.size();
    }
    // On a mismatch the position stays where it was, so Value can try one form after another at
    // the same place. Literal is for text that has no alternative.
    bool Accept(const char16_t* psz) {
        const std::u16string str(psz);
        if (m_str.compare(m_nPos, str.size(), str) != 0)
            return false;
        m_nPos += str.size();
        return true;
    }
    char16_t Next() {
        if (m_nPos >= m_str.size())
            Fail("text ends early", m_nPos);
        return m_str[m_nPos++];
    }
    // A quoted run after its opening quote: \" and \\ are escapes, any other
    // unit (line breaks included) stands for itself.
    std::u16string Quoted() {
        std::u16string str;
        for (;;) {
            char16_t ch = Next();
            if (ch == u'"')
                return str;
            // The unit after a backslash is consumed here, so it can't end the run: in a\\" the
            // second backslash is content and the quote closes the string, giving a\.
            if (ch == u'\\') {
                ch = Next();
                if (ch != u'"' && ch != u'\\')
                    Fail("unknown escape", m_nPos);
            }
            str += ch;
        }
    }
    int HexDigit() {
        const char16_t ch = Next();
        if (ch >= u'0' && ch <= u'9')
            return ch - u'0';
        if (ch >= u'a' && ch <= u'f')
            return ch - u'a' + 10;
        Fail("not a lowercase hex digit", m_nPos);
    }
    // The list consumes its own line end, so Value must not expect another one after it. A line
    // end straight away means a value without data.
    std::vector<uint8_t> ByteList() {
        std::vector<uint8_t> bytes;
        if (Accept(u"\r\n"))
            return bytes;
        for (;;) {
            // The high digit is read in its own statement because C++ does not fix the order in
            // which the operands of | are evaluated, and both calls move the position.
            const int nHigh = HexDigit();
            bytes.push_back(static_cast<uint8_t>(nHigh << 4 | HexDigit()));
            if (Accept(u"\r\n"))
                return bytes;
            Literal(u",");
            // The size counts bytes already read, so a break is due at sizes 26, 51 and 76, after
            // the bytes with zero-based index 25, 50 and 75. A value of exactly 26 bytes has no
            // break, because its line end is accepted before a comma is asked for.
            if (Accept(u"\\\r\n  ")) {
                // Continuations come after byte 25, 50, 75 ... only.
                if (bytes.size() < 26 || (bytes.size() - 26) % 25 != 0)
                    Fail("continuation at the wrong byte", m_nPos);
            } else if (bytes.size() >= 26 && (bytes.size() - 26) % 25 == 0) {
                Fail("missing continuation", m_nPos);
            }
        }
    }
    SReadValue Value() {
        Literal(u"\"");
        SReadValue v;
        v.strName = Quoted();
        Literal(u"=");
        if (Accept(u"\"")) {
            v.nType = eRegSz;
            // Units are split low byte first, as in the registry data, and no terminator is added,
            // which matches the trimmed bytes Expect produces.
            for (char16_t ch : Quoted()) {
                v.bytes.push_back(static_cast<uint8_t>(ch & 0xff));
                v.bytes.push_back(static_cast<uint8_t>(ch >> 8));
            }
            Literal(u"\r\n");
        } else if (Accept(u"dword:")) {
            v.nType = eRegDword;
            v.bytes.assign(4, 0);
            // The text has the most significant byte first and the data the least significant, so
            // the bytes are filled from the end: 0000002a becomes 2a 00 00 00.
            for (int i = 3; i >= 0; --i) {
                const int nHigh = HexDigit();
                v.bytes[i] = static_cast<uint8_t>(nHigh << 4 | HexDigit());
            }
            Literal(u"\r\n");
        } else if (Accept(u"hex:")) {
            v.nType = eRegBinary;
            v.bytes = ByteList();
        } else {
            Literal(u"hex(");
            uint64_t nType = 0;
            int nDigits = 0;
            while (m_nPos < m_str.size() && m_str[m_nPos] != u')') {
                nType = nType << 4 | static_cast<uint64_t>(HexDigit());
                ++nDigits;
            }
            // Eight digits are the most that fit the 32-bit type. The index points back at the
            // first digit, so 0 passes and 07 is refused.
            if (nDigits == 0 || nDigits > 8 || (nDigits > 1 && m_str[m_nPos - nDigits] == u'0'))
                Fail("type not in shortest hex", m_nPos);
            Literal(u"):");
            // A DWORD whose data is not four bytes long can't be given as eight digits, so its
            // type has to be let through in this form as well.
            v.nType = static_cast<uint32_t>(nType);
            // A string holding CR, LF or NUL is written as hex(1): one line.
            if (v.nType == eRegBinary)
                Fail("hex(n) for a type that has its own form", m_nPos);
            v.bytes = ByteList();
        }
        return v;
    }

    // Held by reference, so the text must outlive the reader.
    const std::u16string& m_str;
    size_t m_nPos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzedDataProvider data(pData, nSize);
    SScriptKey root;
    const std::u16string strSubKey = PickName(data, true);
    // This is the only subkey the root ever gets, which is why front() below finds the exported
    // tree.
    BuildKey(data, root.Sub(strSubKey), 0);

    fptest::CScriptedKey rootKey(root);
    CMemorySink sink;
    if (!WriteRegistryExport(sink, u"HKEY_CURRENT_USER", rootKey, strSubKey))
        Fail("export of a readable tree failed", 0);
    if (sink.Data().size() % 2 != 0)
        Fail("odd number of bytes", sink.Data().size());

    std::vector<SReadKey> expected;
    Expect(u"HKEY_CURRENT_USER\\" + strSubKey, *root.vecSubKeys.front().second, expected);
    const std::u16string strText = fptest::DecodeUtf16(sink.Data());
    const std::vector<SReadKey> read = CReader(strText).Read();
    // Equal counts are checked before the loops, which index both lists with the same number.
    if (read.size() != expected.size())
        Fail("key count differs", 0);
    for (size_t k = 0; k < read.size(); ++k) {
        if (read[k].strPath != expected[k].strPath)
            Fail("key path differs", k);
        if (read[k].values.size() != expected[k].values.size())
            Fail("value count differs", k);
        for (size_t i = 0; i < read[k].values.size(); ++i) {
            const SReadValue& a = read[k].values[i];
            const SReadValue& b = expected[k].values[i];
            if (a.strName != b.strName)
                Fail("value name differs", i);
            if (a.nType != b.nType)
                Fail("value type differs", i);
            if (a.bytes != b.bytes)
                Fail("value bytes differ", i);
        }
    }
    return 0;
}
