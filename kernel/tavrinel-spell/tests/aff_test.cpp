/*
 * Feeds short affix-file texts to the aff parser and checks the plain data that comes out. The
 * early tests call the flag and condition parsers directly; the later ones go through
 * `Aff::parse`, which settles the flag mode before it reads any flag, so a `FLAG` line counts
 * wherever it stands. Most cases are malformed on purpose: they pin down what bad input yields,
 * which is a default, a skipped item or a shortened block. Each test builds its own input and
 * shares no state with the others.
 */
#include "tavrinel-spell/aff.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell::aff;
using spell_test::u32;

// Packs a two-letter flag with the first letter in the high 16 bits, so `Ab` is 0x410062. A lone
// letter keeps the high place with zeros below it, and so can't equal the same letter's Char-mode
// value.
constexpr Flag L(char a, char b) {
    return static_cast<Flag>(a) << 16 | static_cast<Flag>(b);
}

TEST(Flags, ParsedByMode) {
    struct Case {
        FlagMode mode;
        const char* text;
        std::vector<Flag> want;
    };
    // Order and duplicates survive, as `BAB` shows, and an odd last letter in Long mode still
    // makes a flag. In Num mode a leading space or plus is accepted, while empty items, a bare
    // plus, negatives and non-numbers are dropped one by one. 4294967295 is the largest value
    // kept; 4294967296 is dropped, not wrapped to 0.
    for (const auto& [mode, text, want] : std::initializer_list<Case>{
             {FlagMode::Char, "AB", {'A', 'B'}},
             {FlagMode::Char, "BAB", {'B', 'A', 'B'}},
             {FlagMode::Utf8, "Аб", {0x410, 0x431}},
             {FlagMode::Char, "Аб", {0x410, 0x431}},
             {FlagMode::Long, "AbCd", {L('A', 'b'), L('C', 'd')}},
             {FlagMode::Long, "AbC", {L('A', 'b'), static_cast<Flag>('C') << 16}},
             {FlagMode::Num, "12,x, 7", {12, 7}},
             {FlagMode::Num, "+5,,+,-3,4294967295,4294967296", {5, 4294967295u}},
             {FlagMode::Num, "", {}},
             {FlagMode::Long, "", {}},
         }) {
        EXPECT_EQ(parse_flags(mode, u32(text)), want) << text;
    }
}

TEST(Flags, LastFlagLineWinsAndAByteOrderMarkHidesIt) {
    struct Case {
        const char* aff;
        FlagMode want;
    };
    // The last line wins even when its value is unknown: `bogus` after `long` gives Char again.
    // `utf-8` is accepted in lower case, but `Long` isn't taken for `long`. The byte order mark's
    // literal is split because `\xBF` followed directly by the F of `FLAG` would be read as one
    // longer hex escape.
    for (auto [aff, want] : std::initializer_list<Case>{
             {"", FlagMode::Char},
             {"FLAG long\n", FlagMode::Long},
             {"FLAG num\nFLAG UTF-8\n", FlagMode::Utf8},
             {"FLAG num\n", FlagMode::Num},
             {"FLAG utf-8\n", FlagMode::Utf8},
             {"FLAG Long\n", FlagMode::Char},
             {"FLAG\n", FlagMode::Char},
             {"FLAG long\nFLAG bogus\n", FlagMode::Char},
             {"\xEF\xBB\xBF"
              "FLAG long\n",
              FlagMode::Char},
         }) {
        EXPECT_EQ(Aff::parse(aff).flag_mode, want) << aff;
    }
}

TEST(Conditions, Parsed) {
    using K = CondPart::Kind;
    auto any = CondPart{K::Any};
    auto ch = [](char32_t c) { return CondPart{K::Char, c}; };
    auto set = [](std::u32string m, bool neg) { return CondPart{K::Set, 0, m, neg}; };
    struct Case {
        const char* text;
        std::vector<CondPart> want;
    };
    // A lone dot means no condition, whereas two dots demand two characters. An unclosed bracket
    // takes the rest of the text as its set. Ranges aren't expanded: `[a-c]` holds the three
    // characters a, hyphen and c.
    for (const auto& [text, want] : std::initializer_list<Case>{
             {".", {}},
             {"", {}},
             {"..", {any, any}},
             {"[", {set(U"", false)}},
             {"[]", {set(U"", false)}},
             {"[^]", {set(U"", true)}},
             {"[^aeiou]y", {set(U"aeiou", true), ch(U'y')}},
             {"[a-c]", {set(U"a-c", false)}},
             {"[ab", {set(U"ab", false)}},
             {"a.[^b]", {ch(U'a'), any, set(U"b", true)}},
         }) {
        EXPECT_EQ(Condition::parse(u32(text)).parts, want) << text;
    }
}

TEST(Conditions, Matching) {
    struct Case {
        const char* cond;
        const char* root;
        bool prefix, suffix;
    };
    // Prefix matching lines the parts up with the start of the root, suffix matching with its end.
    // For `[^aeiou]y` on `try`, the suffix side compares r and y and passes; the prefix side
    // compares t and r and fails, since r isn't y. An empty set matches nothing, and its negation
    // matches any character but still needs one.
    for (auto [cond, root, prefix, suffix] : std::initializer_list<Case>{
             {".", "", true, true},
             {"..", "a", false, false},
             {"..", "ab", true, true},
             {"[", "a", false, false},
             {"[]", "a", false, false},
             {"[^]", "a", true, true},
             {"[^]", "", false, false},
             {"[^aeiou]y", "day", false, false},
             {"[^aeiou]y", "try", false, true},
             {"t[^aeiou]", "try", true, false},
         }) {
        auto c = Condition::parse(u32(cond));
        EXPECT_EQ(c.matches_prefix(u32(root)), prefix) << cond << " " << root;
        EXPECT_EQ(c.matches_suffix(u32(root)), suffix) << cond << " " << root;
    }
}

TEST(AffixBlocks, EntriesAndTheirFields) {
    Aff a = Aff::parse("SFX A Y 2\nSFX A 0 s/BC .\nSFX A y 0 [^aeiou]y\n");
    ASSERT_EQ(a.suffixes.size(), 2u);
    EXPECT_EQ(a.suffixes[0].strip, U"");
    EXPECT_EQ(a.suffixes[0].add, U"s");
    EXPECT_EQ(a.suffixes[0].continuation, (std::vector<Flag>{'B', 'C'}));
    EXPECT_TRUE(a.suffixes[0].condition.parts.empty());
    EXPECT_EQ(a.suffixes[0].flag, Flag{'A'});
    EXPECT_TRUE(a.suffixes[0].cross_product);
    EXPECT_EQ(a.suffixes[1].strip, U"y");
    EXPECT_EQ(a.suffixes[1].add, U"");
    EXPECT_EQ(a.suffixes[1].condition.parts.size(), 2u);
    EXPECT_TRUE(a.suffixes[1].condition.parts[0].negated);
    // The index maps the added text to positions in `suffixes`, so an entry that only strips is
    // found under the empty string.
    EXPECT_EQ(a.suffix_index.at(U"s"), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(a.suffix_index.at(U""), (std::vector<std::uint32_t>{1}));
}

TEST(AffixBlocks, HeaderAndEntryRules) {
    struct Case {
        const char* name;
        const char* aff;
        std::size_t prefixes, suffixes;
    };
    // Lines left over after a refused header or a stopped block add nothing: read as headers,
    // they'd have `s` or `x` where the count belongs. The count is an upper limit, so a file that
    // ends early keeps the entries it had.
    for (auto [name, aff, prefixes, suffixes] : std::initializer_list<Case>{
             {"foreign line stops the block and is read again", "SFX A Y 2\nSFX A 0 s .\nPFX B Y 1\nPFX B 0 re .\n", 1,
              1},
             {"a header of the same tag is an entry", "SFX A Y 3\nSFX B Y 1\nSFX A 0 s .\nSFX A 0 x .\n", 0, 3},
             {"unreadable count", "SFX A N -1\nSFX A 0 s .\nSFX A 0 x .\n", 0, 0},
             {"count zero", "SFX A Y 0\nSFX A 0 s .\n", 0, 0},
             {"count with plus", "SFX A Y +1\nSFX A 0 s .\n", 0, 1},
             {"count over 64 bits", "SFX A Y 99999999999999999999\nSFX A 0 s .\n", 0, 0},
             {"count letters", "SFX A Y x\nSFX A 0 s .\n", 0, 0},
             {"header of three tokens", "SFX A Y\nSFX A 0 s .\n", 0, 0},
             {"short entry line stops", "SFX A Y 2\nSFX A 0\nSFX A 0 s .\n", 0, 0},
             {"block cut at the count", "SFX A Y 1\nSFX A 0 s .\nSFX A 0 x .\n", 0, 1},
             {"end of file", "PFX A Y 5\nPFX A 0 re .", 1, 0},
             {"comment between entries stops", "SFX A Y 2\nSFX A 0 s .\n# no\nSFX A 0 x .\n", 0, 1},
             {"entry with morphology", "SFX A Y 1\nSFX A 0 s . po:noun\n", 0, 1},
         }) {
        Aff a = Aff::parse(aff);
        EXPECT_EQ(a.prefixes.size(), prefixes) << name;
        EXPECT_EQ(a.suffixes.size(), suffixes) << name;
    }
}

TEST(AffixBlocks, SameTagHeaderTakenAsEntryOfBlockA) {
    Aff a = Aff::parse("SFX A Y 3\nSFX B Y 1\nSFX A 0 s .\nSFX A 0 x .\n");
    ASSERT_EQ(a.suffixes.size(), 3u);
    EXPECT_EQ(a.suffixes[0].flag, Flag{'A'});
    // Fields are taken by position: in `SFX B Y 1` the Y becomes the strip text and 1 the added
    // text. The flag comes from the block's header, not from the B on the line.
    EXPECT_EQ(a.suffixes[0].strip, U"Y");
    EXPECT_EQ(a.suffixes[0].add, U"1");
    EXPECT_TRUE(a.suffixes[0].condition.parts.empty());
}

TEST(AffixBlocks, LongFlagHeaderAndNoFlag) {
    Aff a = Aff::parse("FLAG long\nSFX AbCd Y 1\nSFX AbCd 0 s .\nSFX A N 1\nSFX A 0 x .\n");
    ASSERT_EQ(a.suffixes.size(), 2u);
    EXPECT_EQ(a.suffixes[0].flag, L('A', 'b'));
    EXPECT_EQ(a.suffixes[1].flag, Flag{'A'} << 16);
    EXPECT_FALSE(a.suffixes[1].cross_product);
    // In Num mode `x` yields no flag, yet the block is kept, with flag 0.
    Aff n = Aff::parse("FLAG num\nSFX x Y 1\nSFX x 0 s .\n");
    ASSERT_EQ(n.suffixes.size(), 1u);
    EXPECT_EQ(n.suffixes[0].flag, 0u);
}

TEST(AffixBlocks, EntryCapOfOneHundredThousand) {
    std::string aff = "SFX A Y 200000\n";
    // The header promises 200,000 entries and 100,005 lines follow, so only the cap can end the
    // block, not the count or the end of the file.
    for (int i = 0; i < 100005; ++i) aff += "SFX A 0 s .\n";
    EXPECT_EQ(Aff::parse(aff).suffixes.size(), MAX_BLOCK_ENTRIES);
}

TEST(Directives, SpellingAidsAndFlags) {
    Aff a = Aff::parse(
        "TRY xyz\nTRY abc\nKEY qwe|asd||z\nREP 5\nREP a_b c\nREP ^пере при\nLANG ru_RU\nIGNORE \u0301x\n"
        "WORDCHARS 0123\nNEEDAFFIX X\nPSEUDOROOT Y\nKEEPCASE K\nKEEPCASE\nNOSUGGEST !\nFORBIDDENWORD F\n"
        "try lower\n");
    // A repeated `TRY` replaces the earlier one, and tags are case-sensitive, so `try lower`
    // changes nothing.
    EXPECT_EQ(a.try_chars, U"abc");
    EXPECT_EQ(a.key_groups, (std::vector<std::u32string>{U"qwe", U"asd", U"", U"z"}));
    // `REP 5` is the table's count line and makes no pair. An underscore stands for a space, and
    // the caret stays in the stored text.
    EXPECT_EQ(a.replacements, (std::vector<std::pair<std::string, std::string>>{{"a b", "c"}, {"^пере", "при"}}));
    EXPECT_EQ(a.lang, "ru_RU");
    EXPECT_EQ(a.ignore, U"\u0301x");
    EXPECT_EQ(a.word_chars, U"0123");
    // `NEEDAFFIX` and `PSEUDOROOT` set the same field, so the later line decides. `KEEPCASE`
    // without a value clears the K set just before it.
    EXPECT_EQ(a.need_affix_flag, Flag{'Y'});
    EXPECT_EQ(a.keep_case_flag, std::nullopt);
    EXPECT_EQ(a.no_suggest_flag, Flag{'!'});
    EXPECT_EQ(a.forbidden_flag, Flag{'F'});
}

TEST(Directives, ByteOrderMarkBeforeTry) {
    // Unlike the search for `FLAG`, directive reading skips leading byte order marks, even two in
    // a row. The carriage return of a CRLF ending must not end up in the value.
    EXPECT_EQ(Aff::parse("\xEF\xBB\xBFTRY abc\n").try_chars, U"abc");
    EXPECT_EQ(Aff::parse("\xEF\xBB\xBF\xEF\xBB\xBFTRY abc\r\n").try_chars, U"abc");
}

TEST(Directives, FlagsReadInTheFileMode) {
    Aff a = Aff::parse("FLAG num\nFORBIDDENWORD 101,3\nKEEPCASE x\n");
    // A directive that holds one flag takes the first of a list, and a value that yields none
    // leaves it unset, not 0.
    EXPECT_EQ(a.forbidden_flag, Flag{101});
    EXPECT_EQ(a.keep_case_flag, std::nullopt);
    Aff l = Aff::parse("NOSUGGEST Zz\nFLAG long\n");  // pass one sees FLAG first
    EXPECT_EQ(l.no_suggest_flag, L('Z', 'z'));
}

TEST(Directives, DefaultsWithoutDirectives) {
    Aff a = Aff::parse("# only a comment\n\n   \nCOMPOUNDRULE 2\nUNKNOWN x\n");
    EXPECT_TRUE(a.try_chars.empty());
    EXPECT_TRUE(a.prefixes.empty());
    EXPECT_TRUE(a.suffix_index.empty());
    EXPECT_FALSE(a.forbidden_flag);
    EXPECT_EQ(a.flag_mode, FlagMode::Char);
    EXPECT_EQ(a.lang, "");
}

}  // namespace TAVRINEL_FILE_LOCAL
