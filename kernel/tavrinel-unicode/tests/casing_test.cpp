/*
 * Checks the case mappings at two levels: one scalar at a time through the append functions, and
 * whole UTF-8 or UTF-16 texts. The two helpers below wrap the append functions, and their results
 * serve as the expected values for the text functions on short scalars. The same helpers are then
 * compared with Python's mappings, so the per-scalar results rest on an outside source as well as
 * on literals.
 */
#include "tavrinel-unicode/casing.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "reference.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_unicode::casing;

// Returns a string because one scalar can map to several: U+FB03 gives the three letters FFI.
std::u32string upper(char32_t c) {
    std::u32string out;
    append_upper(out, c);
    return out;
}

std::u32string lower(char32_t c) {
    std::u32string out;
    append_lower(out, c);
    return out;
}

TEST(Casing, FullMappings) {
    EXPECT_EQ(upper(U'a'), U"A");
    EXPECT_EQ(upper(U'\u00DF'), U"SS");
    EXPECT_EQ(upper(U'\uFB03'), U"FFI");
    EXPECT_EQ(upper(U'\u0149'), U"\u02BCN");
    EXPECT_EQ(upper(U'\u0101'), U"\u0100");
    EXPECT_EQ(upper(U'\u0100'), U"\u0100");  // a stride-2 run must skip the capital
    EXPECT_EQ(lower(U'\u0130'), U"i\u0307");
    EXPECT_EQ(lower(U'\u0100'), U"\u0101");
    EXPECT_EQ(lower(U'\u03A3'), U"\u03C3");  // Final_Sigma is conditional: not applied
    EXPECT_EQ(upper(U'1'), U"1");
    EXPECT_EQ(upper(char32_t{0x10FFFF}), std::u32string(1, char32_t{0x10FFFF}));
}

TEST(Casing, Utf8AndUtf16Texts) {
    EXPECT_EQ(to_upper_utf8("stra\xC3\x9F"
                            "e \xD0\xB0\xD0\xB1"),
              "STRASSE \xD0\x90\xD0\x91");
    // The lone FF byte becomes U+FFFD. The literal is split because a hex escape would otherwise
    // take the following B and C as more digits.
    EXPECT_EQ(to_lower_utf8("\xC3\x84"
                            "BC\xFF"),
              "\xC3\xA4"
              "bc\xEF\xBF\xBD");
    // Unpaired surrogates stay as they are, while the pair D801 DC28 (U+10428) maps to D801 DC00
    // (U+10400).
    std::u16string in = {u'a', char16_t{0xDC00}, u'\u00DF', char16_t{0xD801}, char16_t{0xDC28}, char16_t{0xD800}};
    std::u16string want = {u'A', char16_t{0xDC00}, u'S', u'S', char16_t{0xD801}, char16_t{0xDC00}, char16_t{0xD800}};
    EXPECT_EQ(to_upper_utf16(in), want);
}

// One- and two-byte scalars take a table of their own: each must map as
// the general way does, and broken two-byte sequences still read as U+FFFD.
TEST(Casing, ShortScalarsMapAsTheTables) {
    // Two-byte UTF-8 ends at U+07FF, so the range also crosses into three-byte scalars.
    for (char32_t c = 0; c < 0x900; ++c) {
        if (c == 0) continue;
        std::string in;
        tavrinel_unicode::utf::append_utf8(in, c);
        std::string up, lo;
        for (char32_t m : upper(c)) tavrinel_unicode::utf::append_utf8(up, m);
        for (char32_t m : lower(c)) tavrinel_unicode::utf::append_utf8(lo, m);
        // The letters on both sides show that mapping carries on correctly after the scalar, and
        // keep U+03A3 from standing at a word's end.
        EXPECT_EQ(to_upper_utf8("x" + in + "y"), "X" + up + "Y") << std::hex << unsigned(c);
        EXPECT_EQ(to_lower_utf8("X" + in + "Y"), "x" + lo + "y") << std::hex << unsigned(c);
    }
    // A lead byte without its continuation yields one U+FFFD and the next byte is read afresh: in
    // D0 41 the A still becomes a.
    const struct {
        std::string_view in, lower;
    } broken[] = {
        {"\xC2", "\xEF\xBF\xBD"},
        {"\xD0\x41",
         "\xEF\xBF\xBD"
         "a"},
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xD0\x90\xD0", "\xD0\xB0\xEF\xBF\xBD"},
        {"\xD0\xC0", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& b : broken) EXPECT_EQ(to_lower_utf8(b.in), b.lower) << b.in;
}

// python3's str.upper/str.lower apply the same full mappings (Unicode 14.0);
// characters assigned then must map the same, except where the data changed
// since (listed below with the version that changed them).
TEST(Casing, AgreesWithPythonOnCharactersOf14) {
    // Prints only characters that change, as "df 53,53 df" for U+00DF.
    std::string out = tavrinel_unicode::testing::run_python(
        "import unicodedata as u\n"
        "for c in range(0x110000):\n"
        "    if 0xD800 <= c <= 0xDFFF or u.category(chr(c)) == 'Cn': continue\n"
        "    up, lo = chr(c).upper(), chr(c).lower()\n"
        "    if up != chr(c) or lo != chr(c):\n"
        "        print('%x' % c, ','.join('%x' % ord(x) for x in up), ','.join('%x' % ord(x) for x in lo))\n"
        "print('end')\n");
    auto parse = [](const std::string& list) {
        std::u32string s;
        std::istringstream in(list);
        std::string hex;
        while (std::getline(in, hex, ',')) {
            s.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        }
        return s;
    };
    std::istringstream lines(out);
    std::string cp, up, lo;
    int compared = 0;
    std::set<char32_t> mapped;
    while (lines >> cp && cp != "end" && lines >> up >> lo) {
        char32_t c = static_cast<char32_t>(std::stoul(cp, nullptr, 16));
        mapped.insert(c);
        EXPECT_EQ(upper(c), parse(up)) << std::hex << unsigned(c);
        EXPECT_EQ(lower(c), parse(lo)) << std::hex << unsigned(c);
        ++compared;
    }
    // Output cut short leaves something other than the marker here.
    EXPECT_EQ(cp, "end");
    EXPECT_GT(compared, 2500);
}

}  // namespace TAVRINEL_FILE_LOCAL
