/*
 * Checks the character property lookups against three kinds of evidence: fixed sample values,
 * python's unicodedata, and the other property tables. The python tests run a short script that
 * prints a hex code point and a decimal number per line, then compare each line with the lookup.
 * The consistency tests walk the whole code point range and derive one property from others, so a
 * change to the category or word-break data can fail a casing test. Hangul composition, one-step
 * decomposition and white space trimming are tested by example.
 */
#include "tavrinel-unicode/props.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_unicode::props;

// Builds the string from the code's range, so the comparison does not depend on a terminating
// zero.
std::string script_of(char32_t c) {
    auto code = script(c);
    return std::string(code.begin(), code.end());
}

struct CategoryCase {
    char32_t c;
    GeneralCategory category;
};

// Prints the code point in hex when a case fails, since the parameter has no name of its own.
void PrintTo(const CategoryCase& c, std::ostream* os) {
    *os << std::hex << "U+" << unsigned(c.c);
}

class Category : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(Category, IsTheTabledValueOrCn) {
    EXPECT_EQ(general_category(GetParam().c), GetParam().category);
}

// The samples include the edges of the range: a surrogate is Cs, the noncharacters U+FDD0 and
// U+10FFFF are Cn, and 0x110000, one past the last code point, must also give Cn rather than read
// beyond the tables.
INSTANTIATE_TEST_SUITE_P(
    Table, Category,
    ::testing::Values(CategoryCase{0x0378, GeneralCategory::Cn}, CategoryCase{0x20C1, GeneralCategory::Sc},
                      CategoryCase{0xD800, GeneralCategory::Cs}, CategoryCase{0x0041, GeneralCategory::Lu},
                      CategoryCase{0x0000, GeneralCategory::Cc}, CategoryCase{0xFDD0, GeneralCategory::Cn},
                      CategoryCase{0x10FFFD, GeneralCategory::Co}, CategoryCase{0x10FFFF, GeneralCategory::Cn},
                      CategoryCase{0x110000, GeneralCategory::Cn}));

// Code points without a script of their own still get a code: Zinh for a mark that inherits its
// script, Zyyy for a character shared between scripts, such as U+30FC, and Zzzz for an unassigned
// one.
TEST(Script, GivesFourLetterCodes) {
    EXPECT_EQ(script_of(0x0041), "Latn");
    EXPECT_EQ(script_of(0x0300), "Zinh");
    EXPECT_EQ(script_of(0x30FC), "Zyyy");
    EXPECT_EQ(script_of(0x0378), "Zzzz");
    EXPECT_EQ(script_of(0x10940), "Sidt");
}

// Characters with no explicit joining type get T if they are nonspacing marks or format
// characters, as U+0610 and U+00AD show, and U otherwise. The two joiners are explicit exceptions:
// both are format characters, yet U+200D is C and U+200C is U.
TEST(JoiningType, DerivedValues) {
    EXPECT_EQ(joining_type(0x0628), JoiningType::D);
    EXPECT_EQ(joining_type(0x0627), JoiningType::R);
    EXPECT_EQ(joining_type(0x0640), JoiningType::C);
    EXPECT_EQ(joining_type(0x200D), JoiningType::C);
    EXPECT_EQ(joining_type(0xA872), JoiningType::L);
    EXPECT_EQ(joining_type(0x0610), JoiningType::T);
    EXPECT_EQ(joining_type(0x0041), JoiningType::U);
    EXPECT_EQ(joining_type(0x00AD), JoiningType::T);
    EXPECT_EQ(joining_type(0x200C), JoiningType::U);
}

// value_or turns a missing group into a readable mismatch instead of reading an empty optional,
// and EXPECT_STREQ compares the characters rather than the pointers.
TEST(JoiningGroup, NamesAndNothing) {
    EXPECT_STREQ(joining_group(0x062A).value_or("none"), "BEH");
    EXPECT_STREQ(joining_group(0x0710).value_or("none"), "ALAPH");
    EXPECT_STREQ(joining_group(0x10EC6).value_or("none"), "THIN_NOON");  // new in 17.0
    EXPECT_STREQ(joining_group(0x06C1).value_or("none"), "HEH_GOAL");
    EXPECT_EQ(joining_group(0x0041), std::nullopt);
}

// Zero is the answer for an ordinary letter and for an unassigned code point alike, so it does not
// tell the two apart.
TEST(CombiningClass, ValuesAndZeroDefault) {
    EXPECT_EQ(combining_class(0x0041), 0);
    EXPECT_EQ(combining_class(0x0300), 230);
    EXPECT_EQ(combining_class(0x0316), 220);
    EXPECT_EQ(combining_class(0x093C), 7);
    EXPECT_EQ(combining_class(0x094D), 9);
    EXPECT_EQ(combining_class(0x05B0), 10);
    EXPECT_EQ(combining_class(0x0F71), 129);
    EXPECT_EQ(combining_class(0x10FFFF), 0);
}

// Every character python3 (14.0) knows keeps its class in 17.0: classes never
// change once assigned.
TEST(CombiningClass, AgreesWithPython) {
    std::string out = tavrinel_unicode::testing::run_python(
        "import unicodedata as u\n"
        "for c in range(0x110000):\n"
        "    if u.combining(chr(c)): print('%x %d' % (c, u.combining(chr(c))))\n");
    std::istringstream lines(out);
    std::string hex;
    int value = 0;
    int seen = 0;
    // Indexed directly by code point, hence the size of 0x110000. It remembers which characters
    // python listed, so that the second loop can look at the rest.
    std::vector<bool> nonzero(0x110000);
    // The code point is read as a string and parsed in base 16 because the stream would read it as
    // decimal; the class after it is decimal.
    while (lines >> hex >> value) {
        char32_t c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
        nonzero[c] = true;
        EXPECT_EQ(combining_class(c), value) << std::hex << unsigned(c);
        ++seen;
    }
    // Guards against a script that printed little or nothing, which would leave the loop above
    // with nothing to compare.
    EXPECT_GT(seen, 900);
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (!nonzero[c] && combining_class(c) != 0) {
            // only characters python does not know may add a class
            EXPECT_NE(general_category(c), GeneralCategory::Cn);
        }
    }
}

// The two Hangul samples differ by one code point. A syllable is LV when its distance from U+AC00
// is a multiple of 28, so distance 0 gives LV and distance 1 gives LVT.
TEST(SegmentProperties, SampleValues) {
    EXPECT_EQ(grapheme_break(0x000D), GraphemeBreak::CR);
    EXPECT_EQ(grapheme_break(0x0300), GraphemeBreak::Extend);
    EXPECT_EQ(grapheme_break(0x200D), GraphemeBreak::ZWJ);
    EXPECT_EQ(grapheme_break(0x1F1E6), GraphemeBreak::RegionalIndicator);
    EXPECT_EQ(grapheme_break(0xAC00), GraphemeBreak::LV);
    EXPECT_EQ(grapheme_break(0xAC01), GraphemeBreak::LVT);
    EXPECT_EQ(grapheme_break(0x0041), GraphemeBreak::Other);
    EXPECT_EQ(word_break(0x0041), WordBreak::ALetter);
    EXPECT_EQ(word_break(0x0027), WordBreak::SingleQuote);
    EXPECT_EQ(word_break(0x0022), WordBreak::DoubleQuote);
    EXPECT_EQ(word_break(0x05D0), WordBreak::HebrewLetter);
    EXPECT_EQ(word_break(0x30A2), WordBreak::Katakana);
    EXPECT_EQ(word_break(0x005F), WordBreak::ExtendNumLet);
    EXPECT_EQ(word_break(0x002E), WordBreak::MidNumLet);
    EXPECT_EQ(word_break(0x0031), WordBreak::Numeric);
    EXPECT_EQ(word_break(0x0020), WordBreak::WSegSpace);
    EXPECT_EQ(word_break(0x4E00), WordBreak::Other);
    EXPECT_EQ(indic_conjunct_break(0x094D), IndicConjunctBreak::Linker);
    EXPECT_EQ(indic_conjunct_break(0x0915), IndicConjunctBreak::Consonant);
    EXPECT_EQ(indic_conjunct_break(0x0041), IndicConjunctBreak::None);
}

TEST(Mirroring, PairsAndNothing) {
    EXPECT_EQ(mirroring(0x0028), char32_t{0x0029});
    EXPECT_EQ(mirroring(0x00AB), char32_t{0x00BB});
    EXPECT_EQ(mirroring(0x0041), std::nullopt);
}

// A trailing consonant is added as its distance from U+11A7: 0xAC00 + (0x11A8 - 0x11A7) = 0xAC01.
// U+11A7 itself would add 0 and swallow a character, so it must not compose, and a syllable that
// already has a trailing consonant takes no second one. The last pair is the decomposition of
// U+0958, which Unicode excludes from composition.
TEST(Compose, HangulAndTable) {
    EXPECT_EQ(compose(0x1100, 0x1161), char32_t{0xAC00});
    EXPECT_EQ(compose(0xAC00, 0x11A8), char32_t{0xAC01});
    EXPECT_EQ(compose(0xAC00, 0x11A7), std::nullopt);
    EXPECT_EQ(compose(0xAC01, 0x11A8), std::nullopt);
    EXPECT_EQ(compose(0x0041, 0x0300), char32_t{0x00C0});
    EXPECT_EQ(compose(0x0915, 0x093C), std::nullopt);
}

// Decomposition goes one step at a time: U+AC01 gives the syllable U+AC00 and a trailing
// consonant, not three jamo. A singleton such as U+2126 has a first character and no second, which
// differs from having no decomposition at all.
TEST(Decompose, HangulAndTable) {
    auto d = decompose(0xAC01);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, char32_t{0xAC00});
    EXPECT_EQ(d->second, char32_t{0x11A8});
    d = decompose(0xAC00);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, char32_t{0x1100});
    EXPECT_EQ(d->second, char32_t{0x1161});
    d = decompose(0x2126);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, char32_t{0x03A9});
    EXPECT_EQ(d->second, std::nullopt);
    EXPECT_EQ(decompose(0x0041), std::nullopt);
}

// White_Space is stable across versions and python's str.isspace() is
// White_Space minus the four separators U+001C..U+001F it adds; Alphabetic
// has no python counterpart, so check the letters and digits it must hold.
TEST(BinaryProperties, AgreeWithPythonWhereTheyCan) {
    // Each line carries a sum of bits: 1 white space, 2 letter or letter number, 4 numeric. U+0041
    // comes out as "41 2" and the Roman numeral U+2167, category Nl, as "2167 6". Characters with
    // no bit set are not printed and so not compared.
    std::string out = tavrinel_unicode::testing::run_python(
        "import unicodedata as u\n"
        "for c in range(0x110000):\n"
        "    ch = chr(c)\n"
        "    cat = u.category(ch)\n"
        "    if cat == 'Cn': continue\n"
        "    flags = (1 if ch.isspace() and c not in (0x1C,0x1D,0x1E,0x1F) else 0) | (2 if cat[0] == 'L' or cat == "
        "'Nl' else 0) | (4 if cat in ('Nd','Nl','No') else 0)\n"
        "    if flags: print('%x %d' % (c, flags))\n");
    std::istringstream lines(out);
    std::string hex;
    int flags = 0;
    int seen = 0;
    while (lines >> hex >> flags) {
        char32_t c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
        ++seen;
        EXPECT_EQ(is_white_space(c), (flags & 1) != 0) << std::hex << unsigned(c);
        // Tested in one direction only, because Alphabetic also holds characters outside these
        // categories, such as the mark U+0345.
        if (flags & 2) {
            EXPECT_TRUE(is_alphabetic(c)) << std::hex << unsigned(c);
        }
        EXPECT_EQ(is_numeric(c), (flags & 4) != 0) << std::hex << unsigned(c);
    }
    EXPECT_GT(seen, 100000);
}

// Case_Ignorable is defined from the general category and the word-break
// class, and every upper, lower and title-case letter is Cased: the
// final-sigma tables must agree with the other tables on both.
TEST(BinaryProperties, CasingContextAgreesWithItsDefinition) {
    using G = GeneralCategory;
    for (char32_t c = 0; c < 0x110000; ++c) {
        G gc = general_category(c);
        WordBreak wb = word_break(c);
        // The word-break terms catch punctuation that the categories miss: U+0027 is Po, yet
        // ignorable as SingleQuote.
        bool ignorable = gc == G::Mn || gc == G::Me || gc == G::Cf || gc == G::Lm || gc == G::Sk ||
                         wb == WordBreak::MidLetter || wb == WordBreak::MidNumLet || wb == WordBreak::SingleQuote;
        // ASSERT ends the test at the first mismatch, so a bad table does not print a failure for
        // thousands of characters.
        ASSERT_EQ(is_case_ignorable(c), ignorable) << std::hex << unsigned(c);
        if (gc == G::Lu || gc == G::Ll || gc == G::Lt) ASSERT_TRUE(is_cased(c)) << std::hex << unsigned(c);
    }
    // These samples are not Lu, Ll or Lt, so the loop's cased check does not reach them.
    EXPECT_TRUE(is_cased(0x00AA));   // Other_Lowercase
    EXPECT_TRUE(is_cased(0x24B6));   // circled capital A, Other_Uppercase
    EXPECT_FALSE(is_cased(0x05D0));  // Hebrew alef has no case
}

// Uppercase is Lu plus Other_Uppercase; title-case letters are not in it.
TEST(BinaryProperties, UppercaseIsCapitalLettersPlusOtherUppercase) {
    using G = GeneralCategory;
    for (char32_t c = 0; c < 0x110000; ++c) {
        // Together the two checks pin a chain: Lu lies within Uppercase, and Uppercase within
        // Cased. Neither is an equality, since U+2160 is uppercase with category Nl.
        if (general_category(c) == G::Lu) ASSERT_TRUE(is_uppercase(c)) << std::hex << unsigned(c);
        if (is_uppercase(c)) ASSERT_TRUE(is_cased(c)) << std::hex << unsigned(c);
    }
    struct Case {
        char32_t c;
        bool upper;
    };
    for (auto [c, upper] : std::initializer_list<Case>{{U'A', true},
                                                       {U'a', false},
                                                       {U'\u0401', true},
                                                       {U'\u0451', false},
                                                       {U'\u01C5', false},  // Dž, title case
                                                       {U'\u2160', true},   // Roman numeral one, Other_Uppercase
                                                       {U'\u24B6', true},   // circled capital A, Other_Uppercase
                                                       {U'\u24D0', false},  // circled small a
                                                       {U'1', false},
                                                       {U'\u05D0', false}}) {
        EXPECT_EQ(is_uppercase(c), upper) << std::hex << unsigned(c);
    }
}

// Inside ASCII, Nd is the only numeric category, so comparing with it alone is enough; beyond
// ASCII, Nl and No count too, as two of the samples show.
TEST(BinaryProperties, AsciiFastPathsMatchTables) {
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(is_alphabetic(c), is_alphabetic_slow(c)) << unsigned(c);
        EXPECT_EQ(is_white_space(c), is_white_space_slow(c)) << unsigned(c);
        auto gc = general_category(c);
        EXPECT_EQ(is_numeric(c), gc == GeneralCategory::Nd) << unsigned(c);
    }
    EXPECT_TRUE(is_alphabetic(0x00AA));
    EXPECT_TRUE(is_alphabetic(0x0345));  // a mark that is Other_Alphabetic
    EXPECT_FALSE(is_alphabetic(0x0300));
    EXPECT_TRUE(is_white_space(0x3000));
    EXPECT_FALSE(is_white_space(0x200B));
    EXPECT_TRUE(is_numeric(0x2167));  // Nl
    EXPECT_TRUE(is_numeric(0x00BD));  // No
}

// Spaces of two and three bytes must be removed whole, and malformed bytes must stop the trimming.
// In "a \x80" the stray byte ends the text, so the space before it is interior and stays. In
// "\xe3\x80 " only the final space goes, and the two bytes that begin U+3000 but do not complete
// it are kept.
TEST(BinaryProperties, TrimWhiteSpace) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"", ""},
        {"  a b  ", "a b"},
        {"\u00A0\u3000отчёт\u2029\t", "отчёт"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is not White_Space
        {" \x80", "\x80"},
        {"a \x80", "a \x80"},  // a stray continuation byte is not part of the space before it
        {"\xe3\x80 ", "\xe3\x80"},
        {" \r\n ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

}  // namespace TAVRINEL_FILE_LOCAL
