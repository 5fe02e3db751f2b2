/*
 * Checks the text that numbers and strings turn into under a format code. Most tests are tables
 * passed to check, which formats each value with one locale and the 1900 date system and compares
 * the result exactly, so padding spaces count. The others call the functions directly, for codes
 * of extreme length, text values, the rounding helpers and the cache of parsed codes.
 */
#include "tavrinel-calc/format/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

using date::DateSystem;

// Decimal comma and no-break space between groups, so the tests can tell a separator taken from
// the locale from one copied out of the code.
const NumberLocale RUSSIAN{U',', U'\u00A0', true};

// The code uses "." and "," whatever the locale; only the wanted text carries the locale's own
// separators.
struct Row {
    const char* code;
    double x;
    const char* want;
};

// A failed row doesn't stop the loop, so one run lists every mismatch with its code and value.
void check(const NumberLocale& loc, std::initializer_list<Row> rows) {
    for (const Row& r : rows)
        EXPECT_EQ(format_number_in(r.x, r.code, loc, DateSystem::Date1900), r.want) << r.code << " of " << r.x;
}

// Rounding goes by the decimal digits, halves away from zero: the double nearest 2.675 lies
// slightly below it, yet two places give 2.68. Only 15 significant digits are kept, so
// 1.2345678901234567e20 ends in 6000000. A value that rounds to zero loses its minus, as -0.4 does
// under "0".
TEST(NumberRendering, Plain) {
    // A comma between digits groups, while each one after the last digit divides by 1000: 1234567
    // under "#,##0," becomes 1234.567 and shows 1,235. Each percent sign multiplies by 100, so
    // 0.01 under "0.0%%" is 100.0, and 1e308 under "0%" overflows to #NUM!. Digits fill
    // placeholders from the right around the literals, which splits 1234 into 12-34 under "00-00".
    // The minus goes before leading literals: -$5.
    check(ENGLISH, {
                       {"#,##0.00", 1234.567, "1,234.57"},
                       {"0.0%", 0.1234, "12.3%"},
                       {"#,##0,", 1234567, "1,235"},
                       {"0.00,,", 123456789, "123.46"},
                       {"#,##0.00,,\"M\"", 123456789, "123.46M"},
                       {"#.##", 0.5, ".5"},
                       {"#.##", 5, "5."},
                       {"0.0#", 2.5, "2.5"},
                       {"0.00", 2.675, "2.68"},
                       {"0.00", 1.005, "1.01"},
                       {"0", -0.4, "0"},
                       {"0", -5, "-5"},
                       {"0", 2.5, "3"},
                       {"0", -2.5, "-3"},
                       {".00", 12.5, "12.50"},
                       // Changed: grouping runs through the zeros that pad, as the
                       // saving program's cached texts show (was "0005").
                       {"0,000", 5, "0,005"},
                       {"0,000", 12345, "12,345"},
                       {"#,##0", 1234567, "1,234,567"},
                       {"#,##0", 123, "123"},
                       // A comma before every digit placeholder stands as written.
                       {",#", 1234567, ",1234567"},
                       {",0", 5, ",5"},
                       {",##0", 1234567, ",1234567"},
                       {",#,##0", 1234567, ",1,234,567"},
                       {"\"x\",0", 12, "x,12"},
                       {"#,###", 0, ""},
                       {"000", 7, "007"},
                       {"00-00", 1234, "12-34"},
                       {"???.??", 1.5, "  1.5 "},
                       {"0.000", 0.1, "0.100"},
                       {"0.0%%", 0.01, "100.0%%"},
                       {"$0", -5, "-$5"},
                       {"шт", 5, "шт"},
                       {"шт", -5, "-шт"},
                       // A number under a text format shows as General,
                       // without the section's literals.
                       {"@", 5, "5"},
                       {"@", -1234.5678, "-1234.5678"},
                       {"@", 1e-7, "0.0000001"},
                       {"@", 1e15, "1E+15"},
                       {"@\" шт\"", 5, "5"},
                       {"[Red]@", -2.5, "-2.5"},
                       {"@;@", -2.5, "-2.5"},
                       {"0;@", -5, "-5"},
                       {"0 General", 2.5, "3 "},
                       {"0.000000000000000000000", 0.1, "0.100000000000000000000"},
                       {"0", 1.2345678901234567e20, "123456789012346000000"},
                       {"0", 1e22, "10000000000000000000000"},
                       {"0.0", -0.04, "0.0"},
                       {"0%", 1e308, "#NUM!"},
                   });
}

TEST(NumberRendering, Exponent) {
    // "E+" signs every exponent, "E-" only a negative one. The exponent's digits are spread over
    // its placeholders like those of a whole number: 12 under "0\"!\"0" gives 1!2, and 4 under
    // "0|0" gives 0|4. In "0E- 00" the sign waits for the first digit, so the blank comes before
    // it.
    check(ENGLISH, {
                       {"0.00E+00", 12345, "1.23E+04"},
                       {"0.00E+00", 0.000123, "1.23E-04"},
                       {"0.00E-00", 12345, "1.23E04"},
                       {"0.00E+00", 0, "0.00E+00"},
                       {"0.00E+00", -0.00123, "-1.23E-03"},
                       {"0.0E+0", 9.96, "1.0E+1"},
                       {"0.0E+0", 99999, "1.0E+5"},
                       {"0E+0", 0.5, "5E-1"},
                       {"0.00E+00", 1e300, "1.00E+300"},
                       {"0.00E+00", 5e-324, "4.94E-324"},
                       // The exponent is a multiple of the integer placeholders.
                       {"##0.0E+0", 12345, "12.3E+3"},
                       {"##0.0E+0", 1234567, "1.2E+6"},
                       {"##0.0E+0", 0.00012345, "123.5E-6"},
                       {"##0.0E+0", 999.96, "1.0E+3"},
                       {"#0.0E+0", 12345, "1.2E+4"},
                       {"0.0E+0 \"m\"", 1500, "1.5E+3 m"},
                       // A lower-case letter stays lower case.
                       {"0.00e+00", 1234.5, "1.23e+03"},
                       {"0.00e+00", -5, "-5.00e+00"},
                       {"0.00e+00", 0.00012, "1.20e-04"},
                       {"0.0e-0", 1234.5, "1.2e3"},
                       {"0.0e-0", 0.00012, "1.2e-4"},
                       {"##0.0e+0", 0.00012, "120.0e-6"},
                       {"##0.0e+0", 1234.5, "1.2e+3"},
                       // With no sign written, only a negative exponent is signed.
                       {"0E0", 1234.5, "1E3"},
                       {"0E0", -5, "-5E0"},
                       {"0E0", 0.00012, "1E-4"},
                       {"0e0", 1234.5, "1e3"},
                       {"0e0", -5, "-5e0"},
                       {"0e0", 0.00012, "1e-4"},
                       {"0.0E00", 0.00012, "1.2E-04"},
                       {"0.0E00", -5, "-5.0E00"},
                       // Literals among the exponent's placeholders stay there, its
                       // sign before its first digit.
                       {"0E+0|0", 12345, "1E+0|4"},
                       {"0E-0|0", 0.00012345, "1E-0|4"},
                       {"0E- 00", 0.00012345, "1E -04"},
                       {"0.0E+0\"!\"0", 1.5e12, "1.5E+1!2"},
                       // A percent sign beside an exponent does not scale.
                       {"0.0%E+0", 0.05, "5.0%E-2"},
                       // A zero under "#," shows its zero.
                       {"#,E+0", 0, "0E+0"},
                   });
}

// Elsewhere "#" shows nothing for zero, but a mantissa without a digit would leave a bare
// exponent. The last integer placeholder therefore prints the 0 and those before it pad as usual:
// "?#E+0" gives a space and then 0E+0. With no integer placeholder, as in ".0E+0", the 0 is put
// before the point.
TEST(NumberRendering, ExponentPlaceholdersAndSigns) {
    // Exponent 142 in four "?" leaves one spare place, a space between the sign and the digits: "+
    // 142"; five "#" leave nothing. In the last row the leading minus is the second section's own
    // literal, and the value is shown without its sign.
    check(ENGLISH, {
                       // A percent sign after the exponent's digits is shown, and scales nothing.
                       {"|#e-#%|", 123456.789, "|1e5%|"},
                       {"#e-#%", -123456.789, "-1e5%"},
                       {"0.0E+00%", 0.05, "5.0E-02%"},
                       {"#e-#%;(#e-#%)", -123456.789, "(1e5%)"},
                       // A zero keeps the mantissa's one digit.
                       {"|#e-#,|", 0, "|0e0|"},
                       {"#e-#", 0, "0e0"},
                       {"|?.?|e-|?|", 0, "|0. |e|0|"},
                       {"#.##E+00", 0, "0.E+00"},
                       {"?#E+0", 0, " 0E+0"},
                       {"#?E+0", 0, "0E+0"},
                       {".0E+0", 0, "0.0E+0"},
                       {"0;0;#E+#", 0, "0E+0"},
                       // "#" and "?" exponent placeholders pad with nothing and
                       // spaces; the sign goes before the first placeholder.
                       {"|#.#|e+|#####|", 1.2345678e142, "|1.2|e|+142|"},
                       {"|#.#|e+|????|", 1.2345678e142, "|1.2|e|+ 142|"},
                       {"0.0E+??", 1.5e3, "1.5E+ 3"},
                       {"0.0E-???", 1.5e-5, "1.5E-  5"},
                       {"#.#E+###", -1.5e-7, "-1.5E-7"},
                       {"0E+#", 1e100, "1E+100"},
                       {"0E+?0", 5, "5E+ 0"},
                       {"0E+0#", 5e3, "5E+03"},
                       {"0E+00", 5, "5E+00"},
                       {"0E+??;-0E+??", -5e-3, "-5E- 3"},
                   });
}

// Without conditions the sections serve positive, negative and zero values in that order. The
// choice uses the value before rounding: -0.3 takes the second section of "0;(0)" and shows (0),
// not 0. A number section chosen for negatives drops the sign, since its literals are expected to
// show it, but a text section such as the one in "0;@" keeps it.
TEST(NumberRendering, Sections) {
    // With conditions, the first section that fits is used. The minus is dropped where the
    // condition admits only negatives, as "[<-1]" does, and kept for -5 under "[<1]", which
    // numbers from 0 up to 1 can also meet. A value that fits no condition is still shown: 5 under
    // "[>10]0;[<-10]0" gives 5.
    check(ENGLISH, {
                       {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
                       {"0;-0;-", 0, "-"},
                       {"0;@", -3, "-3"},
                       {"0;0;\"zero\"", 0, "zero"},
                       {"0;(0)", -0.3, "(0)"},
                       {"0;0;0;@", -2, "2"},
                       {"[>=1000]#,##0;0.00", 500, "500.00"},
                       {"[>=1000]#,##0;0.00", 1500, "1,500"},
                       {"[>100]0;0", -500, "500"},
                       {"[<0]-0;[>0]+0;0", -5, "-5"},
                       {"[<0]-0;[>0]+0;0", 5, "+5"},
                       {"[<0]-0;[>0]+0;0", 0, "0"},
                       {"[<-1]0;0", -5, "5"},
                       {"[<1]0;0", -5, "-5"},
                       {"[>10]0;[<-10]0", 5, "5"},
                       {"[>10]0;[<-10]0", -50, "50"},
                       {"[<>5]0;\"five\"", 5, "five"},
                       {"[Red][<=100]0;[Blue][>100]0", 500, "500"},
                       {"[=1]\"one\";0", 1, "one"},
                       // An empty section of several shows nothing.
                       {";;;", 5, ""},
                       {";;;", -5, ""},
                       {";;;", 0, ""},
                       {"0;", -5, ""},
                       {"0;", 5, "5"},
                       {"0;-0;;@", 0, ""},
                       {"0;-0;;@", -2, "-2"},
                   });
}

// Eleven digits fit and twelve switch to an exponent, with the choice made before rounding:
// 99999999999.7 stays in plain form although it rounds to the twelve digits of 100000000000.
TEST(NumberRendering, General) {
    // Decimals are cut to the same room and trailing zeros go: 0.000012345678901 becomes
    // 0.000012346, eleven characters. Literals beside General are kept, unlike those beside "@".
    // An empty code is not General; it shows a rounded whole number, so 2.5 gives 3.
    check(ENGLISH, {
                       {"General", 1234.5, "1234.5"},
                       {"General", 0.1 + 0.2, "0.3"},
                       {"General", 123456789012, "1.23457E+11"},
                       {"General", 12345678901, "12345678901"},
                       {"General", 1e-10, "1E-10"},
                       {"General", 1e100, "1E+100"},
                       {"General", -0.5, "-0.5"},
                       {"General", 0.000012345678901, "0.000012346"},
                       {"General", 1234567.89012345, "1234567.89"},
                       {"General", 99999999999.7, "100000000000"},
                       {"General", 0, "0"},
                       {"General кг", 2.5, "2.5 кг"},
                       {"", 2.5, "3"},
                   });
    // The same codes as in the English rows, so only the separators may differ.
    check(RUSSIAN, {
                       {"General", 1.5, "1,5"},
                       {"#,##0.00", 1234.567, "1\u00A0234,57"},
                       {"#,##0", -1234567, "-1\u00A0234\u00A0567"},
                   });
}

TEST(NumberRendering, Fractions) {
    // A whole value under "# ?/?" is followed by four spaces, one each for the blank, the
    // numerator, the slash and the denominator. Numerators are padded on the left and denominators
    // on the right, so 0.75 under two "?" each gives a space, 3/4 and a space. The escaped
    // question marks keep two of them and a slash from forming a trigraph, which older C++ reads
    // as a backslash.
    check(ENGLISH, {
                       {"# ?/?", 1.25, "1 1/4"},
                       {"# ?/?", 0.5, " 1/2"},
                       // A whole value keeps its fraction's room as spaces.
                       {"# ?/?", 3, "3    "},
                       {"# ?/?", 0, "0    "},
                       {"# ?/?", -1.25, "-1 1/4"},
                       {"# ?/?", 0.95, "1    "},
                       {"# ?/?", 1.96, "2    "},
                       {"# ?/?", 0.35, " 1/3"},
                       {"?/?", 1.25, "5/4"},
                       {"?/?", 0, "0/1"},
                       {"?/?", 0.5, "1/2"},
                       {"# ?\?/?\?", 0.75, "  3/4 "},
                       {"# ?\?/?\?", 2.0 / 3, "  2/3 "},
                       {"# ?\?/?\?", 0.999, "1      "},
                       {"?/?\?", 0.3333, "1/3 "},
                       {"# ?/8", 1.25, "1 2/8"},
                       {"# ?/8", 1.3, "1 2/8"},
                       {"?/10", 0.35, "4/10"},
                       {"# ?/10", 0.3, " 3/10"},
                       {"# ?\?/100", 1.2205, "1 22/100"},
                       {"?/20", 0.5, "10/20"},
                       {"?/0?", 0.35, "7/20"},
                       {"# ?/?", -0.01, "0    "},
                       {"?/?", -0.01, "0/1"},
                       {"# ?/4", -0.1, "0   "},
                       {"# ?/16", 0.5, " 8/16"},
                       {"# ?/?", 1e-5, "0    "},
                       {"# ?\?\?/?\?\?", 0.1234567, "  10/81 "},
                       {"#/#", 0.5, "1/2"},
                       // Literals stand where they are written: before the whole
                       // part, between it and the numerator, around the slash and
                       // after the denominator; a whole part that shows no digit
                       // leaves spaces in the room of the literals after it.
                       {"\"$\"# ?/?", 1.25, "$1 1/4"},
                       {"# ?/? \"kg\"", 1.25, "1 1/4 kg"},
                       {"# ?/8\" kg\"", 1.25, "1 2/8 kg"},
                       {"?/10\"th\"", 0.35, "4/10th"},
                       {"#\\-?/?", 0.5, " 1/2"},
                       {"0\\-?/?", 0.5, "0-1/2"},
                       {"(?/?)", 0.5, "(1/2)"},
                       {"(# ?/?)", -1.25, "-(1 1/4)"},
                       {"?\\:?0=/=#", 2.75, "2: 3=/=4"},
                       {"<# ?/?>", 3, "<3    >"},
                   });
}

// One "?" in the fraction is enough to hold the room of all its parts: 1 under "#\\:#=/=?" leaves
// six spaces, for the colon, the numerator, both equals signs, the slash and the denominator. With
// "#" alone, the same parts vanish.
TEST(NumberRendering, FractionRoomAndZeros) {
    // In the row for 23.75 the whole part puts 2 and 3 on either side of the colon. The numerator
    // 3 fills "?0#" as a space, 0 and 3, and the denominator 4 fills "000" as 004. A "?" in the
    // denominator turns its zero padding off: 1/2 under "?0/0?" ends in 2 and a space, not 02.
    check(ENGLISH, {
                       // No whole part: the literal after it is left out, or
                       // kept as spaces by a "?" in the fraction.
                       {"|#\\:#/#|", 0.75, "|3/4|"},
                       {"#\\:#/#", -0.75, "-3/4"},
                       {"# #/#", 0.75, "3/4"},
                       {"#\\:?/#", 0.75, " 3/4"},
                       {"0\\:#/#", 0.75, "0:3/4"},
                       {"#\\:#/#;(#\\:#/#)", -0.75, "(3/4)"},
                       // A whole value: the fraction and the literal before it are
                       // left out, or become spaces when it has a "?".
                       {"|#\\:#/#|", 1, "|1|"},
                       {"|#\\:#=/=?|", 1, "|1      |"},
                       {"#\\:#/#", 0, "0"},
                       {"#\\:#/#", -2, "-2"},
                       {"#\\:#/#", 1.999, "2"},
                       {"\"$\"# #/# \"kg\"", 2, "$2 kg"},
                       {"\"$\"# ?/? \"kg\"", 2, "$2     kg"},
                       {"# ?/8", 3, "3   "},
                       {"# #/8", 3, "3"},
                       {"# ?/100", -5, "-5   "},
                       {"#;#;# #/#", 0, "0"},
                       // Under a "0" numerator a whole value shows 0/1.
                       {"|#\\:0=/=#|", 1, "|1:0=/=1|"},
                       {"# 0/#", 0, "0 0/1"},
                       {"# 0/#", -3, "-3 0/1"},
                       {"# 0/?", 0.99, "1 0/1"},
                       {"# 0/8", 2.01, "2 0/8"},
                       // "0" placeholders pad the numerator and the denominator with zeros.
                       {"|#\\:? ?0#/000", 23.75, "|2:3  03/004"},
                       {"# 00/00", 1.5, "1 01/02"},
                       {"?0/0?", 0.5, " 1/2 "},
                       {"000/000", 0.75, "003/004"},
                       {"000/000", -0.75, "-003/004"},
                       {"# 0?/??", 2.5, "2 01/2 "},
                   });
}

// Codes from a file must not freeze the grid: a denominator with many
// placeholders searches at most five digits, and padding stays bounded.
TEST(NumberRendering, HugeCodesStayBounded) {
    std::string five = format_number_in(0.1234567, "# ?/?????", ENGLISH, DateSystem::Date1900);
    std::string got = format_number_in(0.1234567, "# ?/" + std::string(12, '?'), ENGLISH, DateSystem::Date1900);
    // Twelve placeholders less the five in use leave seven spaces, all after the denominator
    // because it is aligned left.
    EXPECT_EQ(got, five + std::string(7, ' '));
    std::string zeros(100000, '0');
    got = format_number_in(1.5, "0." + zeros, ENGLISH, DateSystem::Date1900);
    // Decimals are not cut at MAX_WIDTH: all 100000 places are there, the 5 and 99999 zeros.
    EXPECT_EQ(got, "1.5" + std::string(zeros.size() - 1, '0'));
    got = format_number_in(1.5, "0.00E+" + zeros, ENGLISH, DateSystem::Date1900);
    // The exponent is 0, so all its digits are padding, and that padding stops at MAX_WIDTH.
    EXPECT_EQ(got, "1.50E+" + std::string(MAX_WIDTH, '0'));
    // 64 KiB of padded grouping and of room inside a numerator.
    const std::string wide = "?," + std::string(65'536, '?');
    // One character per placeholder and a separator per three would come to about 87,000 bytes,
    // well under the limit of twice the code's length. Padding that grew faster than the code
    // would break it.
    got = format_number_in(1234567, wide, ENGLISH, DateSystem::Date1900);
    EXPECT_LE(got.size(), 2 * wide.size());
    EXPECT_TRUE(got.ends_with("1,234,567")) << got.substr(got.size() - 20);
    std::string room = "#";
    while (room.size() < 65'536) room += "_#";
    // Each "_#" is a one-space literal and not a placeholder, so the code has a single "#" and
    // 32768 spaces before its slash. Those spaces must be copied once, not once per digit.
    got = format_number_in(3.75, room + "/#", ENGLISH, DateSystem::Date1900);
    EXPECT_LE(got.size(), 2 * room.size());
    EXPECT_TRUE(got.ends_with("/4")) << got.substr(got.size() - 20);
}

// Text takes the fourth section, and an empty one hides it. With three number sections the text
// passes unchanged, while a shorter code may end in a text section, as "0;@@" does, where each "@"
// repeats the text. A fifth section is not used: "0;0;0;0;@" shows nothing.
TEST(NumberRendering, Texts) {
    struct TextRow {
        const char* code;
        const char* text;
        const char* want;
    } rows[] = {
        {"@ шт", "abc", "abc шт"},         {"0;0;0", "abc", "abc"}, {"0;0;0;x", "abc", "x"},  {"0;0;0;", "abc", ""},
        {"\"Имя: \"@", "abc", "Имя: abc"}, {"0;@@", "ab", "abab"},  {"0;0;0;0;@", "abc", ""},
    };
    // format_text takes the text first and the code second, the reverse of the row's order.
    for (const TextRow& r : rows) EXPECT_EQ(format_text(r.text, r.code), r.want) << r.code;
}

TEST(NumberRendering, Helpers) {
    EXPECT_EQ(round_to(2.675, 2), 2.68);
    EXPECT_EQ(round_to(-2.5, 0), -3);
    // Negative places round to the left of the point, here to hundreds.
    EXPECT_EQ(round_to(1234.5, -2), 1200);
    // 10 to the 400th is beyond a double, so scaling by it would give infinity or NaN. So many
    // places must leave the value as it is, and as many negative ones must give 0.
    EXPECT_EQ(round_to(1.5, 400), 1.5);
    EXPECT_EQ(round_to(1.5, -400), 0);
    // The mantissa keeps six significant digits, 1.23457, and sheds trailing zeros, so 1e100 has
    // no point.
    EXPECT_EQ(sci(123456789012), "1.23457E+11");
    EXPECT_EQ(sci(1e-10), "1E-10");
    EXPECT_EQ(sci(1e100), "1E+100");
    EXPECT_EQ(general(-1e-10), "-1E-10");
    // NaN and infinity have no digits to lay out, so both show the error text.
    EXPECT_EQ(general(NAN), "#NUM!");
    EXPECT_EQ(format_number_in(INFINITY, "0.00", ENGLISH, DateSystem::Date1900), "#NUM!");
}

TEST(NumberRendering, CachedCodeIsShared) {
    auto a = code_for("#,##0.00");
    auto b = code_for("#,##0.00");
    // Compares addresses, not contents: two equal but separately parsed codes would fail. Both
    // handles are still held here, so the second can't merely have reused the first one's memory.
    EXPECT_EQ(a.get(), b.get());
    // The parsed code is used without its string, and with a single section it still puts the
    // minus on a negative value.
    EXPECT_EQ(a->format_number(-1, ENGLISH, DateSystem::Date1900), "-1.00");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
