/*
 * Feeds small affix and word-list texts to the dictionary loader and checks which words the result
 * accepts, which flags its entries keep and which length limits it works out. Refused input is
 * tested on from_bytes, whose result carries the error; other dictionaries come from the fixture's
 * load. The tests run from loading, through the acceptance rules of check, to the letter-case
 * helpers and the filter for suggestions. Dictionaries are built in memory, so an answer depends
 * only on the text given in the test.
 */
#include "tavrinel-spell/dictionary.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell;
using spell_test::load;
using spell_test::u32;

// Copies the flag sets stored for exactly this spelling, one per homonym, so that they compare by
// value. An empty result means the word is absent, while one empty set means it is present without
// flags. It reads the table directly, so none of check's case or letter folding applies.
std::vector<std::vector<Flag>> sets_of(const Dictionary& d, std::string_view word) {
    auto h = d.word_table().find(u32(word));
    std::vector<std::vector<Flag>> out;
    for (std::size_t i = 0; i < h.size(); ++i) out.emplace_back(h[i].begin(), h[i].end());
    return out;
}

TEST(Loading, SizeLimitIsInclusive) {
    // Comment lines of 1 KiB, so the parser meets ordinary line lengths.
    std::string line = "#" + std::string(1022, 'x') + "\n";
    // Each line is 1 + 1022 + 1 = 1024 bytes, so the text lands exactly on the limit only while
    // the limit is a multiple of 1024. The assertion below catches a limit that is not.
    std::string at_limit;
    at_limit.reserve(Dictionary::INPUT_LIMIT + 1);
    while (at_limit.size() < Dictionary::INPUT_LIMIT) at_limit += line;
    ASSERT_EQ(at_limit.size(), Dictionary::INPUT_LIMIT);
    std::string over = at_limit + " ";
    // Both texts together exceed the limit here and still load, so each input is measured on its
    // own.
    EXPECT_TRUE(Dictionary::from_bytes(at_limit, "1\nword\n").has_value());
    EXPECT_EQ(Dictionary::from_bytes(over, "1\nword\n").error(), LoadError::TooLarge);
    EXPECT_EQ(Dictionary::from_bytes("", over).error(), LoadError::TooLarge);
}

TEST(Loading, WordListsWithoutWords) {
    // The count line is never taken as proof of words: 146269 with nothing after it fails too. The
    // last row fails because its only word stands where the count belongs.
    for (const char* dic : {"", "1\n", "146269\n", "3\n# comment\n\n   \n\t/po:x\n", "word\n"}) {
        auto d = Dictionary::from_bytes("", dic);
        ASSERT_FALSE(d.has_value()) << dic;
        EXPECT_EQ(d.error(), LoadError::NoWords) << dic;
    }
    EXPECT_EQ(describe(LoadError::NoWords), "в словаре нет слов / dictionary has no words");
}

TEST(Loading, FirstLineIsLostWhateverItHolds) {
    // The first line is dropped without a check that it is a number, so a list lacking its count
    // loses a word.
    Dictionary d = load("", "apple\npear\n");
    EXPECT_FALSE(d.check("apple"));
    EXPECT_TRUE(d.check("pear"));
}

TEST(Loading, EntryLines) {
    // The count of 9 does not match the entries below and does no harm. Flags come out sorted and
    // without repeats, so BAB gives A, B. An escaped slash belongs to the word, as does a slash at
    // the very start, and a backslash before anything else stays as written. Repeated entries are
    // kept: lead has three sets, two of them equal.
    Dictionary d = load("",
                        "9\ncolour/AB\ncolor/BAB\na\\/b/X\n/usr\nслово/A\tpo:noun\nword/A ts:x\n"
                        "back\\slash\nend\\\n  trimmed/Q  \nlead/A\nlead/B\nlead/B\n#hidden\n");
    struct Case {
        const char* word;
        std::vector<std::vector<Flag>> sets;
    };
    for (const auto& [word, sets] : std::initializer_list<Case>{
             {"colour", {{'A', 'B'}}},
             {"color", {{'A', 'B'}}},
             {"a/b", {{'X'}}},
             {"/usr", {{}}},
             {"слово", {{'A'}}},
             {"word", {{'A'}}},
             {"back\\slash", {{}}},
             {"end\\", {{}}},
             {"trimmed", {{'Q'}}},
             {"lead", {{'A'}, {'B'}, {'B'}}},
             {"#hidden", {}},
         }) {
        EXPECT_EQ(sets_of(d, word), sets) << word;
    }
    EXPECT_EQ(d.max_word_chars(), 10u);  // back\slash
}

TEST(Loading, HomonymsAreSeparateFlagSets) {
    // Only the second entry carries B, the flag of the suffix rule, so leads is accepted only if
    // the flag sets of all homonyms are tried.
    Dictionary d = load("SFX B Y 1\nSFX B 0 s .\n", "2\nlead/A\nlead/B\n");
    EXPECT_TRUE(d.check("leads"));
}

TEST(Loading, RussianRulesAndGrowth) {
    struct Case {
        const char* aff;
        bool russian;
    };
    // Either sign is enough: a LANG value of lower-case ru, with or without a country, or a TRY
    // line containing ы. Other Cyrillic letters in TRY do not suffice.
    for (auto [aff, russian] : std::initializer_list<Case>{
             {"LANG ru_RU\n", true},
             {"LANG ru\n", true},
             {"LANG RU\n", false},
             {"LANG en_US\n", false},
             {"TRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\n", true},
             {"TRY ы\n", true},
             {"TRY абв\n", false},
             {"", false},
         }) {
        EXPECT_EQ(load(aff, "1\nx\n").russian(), russian) << aff;
    }
    // A word can take a prefix and a suffix, or two suffixes, so the bound is the larger of
    // longest prefix plus longest suffix and twice the longest suffix.
    Dictionary g = load("PFX P Y 1\nPFX P 0 abcd .\nSFX S Y 2\nSFX S 0 xy .\nSFX S 0 z .\n", "1\nx\n");
    EXPECT_EQ(g.max_affix_growth(), 6u);  // max(4 + 2, 2 * 2)
    Dictionary s = load("PFX P Y 1\nPFX P 0 a .\nSFX S Y 1\nSFX S 0 xyz .\n", "1\nx\n");
    EXPECT_EQ(s.max_affix_growth(), 6u);  // 2 * 3 wins over 1 + 3
}

TEST(Loading, EightBitWordListUsesTheAffixEncoding) {
    // The word list has no encoding mark of its own. Read as UTF-8, these bytes would be
    // ill-formed and the word could not be found.
    Dictionary d = load("SET KOI8-R\nTRY \xC1\n", "1\n\xD3\xCC\xCF\xD7\xCF\n");  // слово
    EXPECT_TRUE(d.check("слово"));
    EXPECT_TRUE(d.check("Слово"));
}

// The Part's rows; the small dictionary holds every word a row needs.
TEST(Check, PartRows) {
    // The TRY line contains ы, which turns on the Russian rules that the ё rows need. The word
    // paris is listed twice, once forbidden, and the forbidden entry wins over the plain one.
    Dictionary d = load(
        "TRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\nKEEPCASE K\nFORBIDDENWORD F\nNEEDAFFIX N\n"
        "SFX A Y 1\nSFX A 0 s .\nSFX W Y 1\nSFX W 0 s .\n",
        "12\nелка\ndon't\nМосква\niPod/K\nparis/F\nparis\nwork/NA\netc\nсеверо\nзапад\nslow\n");
    struct Case {
        const char* word;
        bool want;
    };
    // Text without letters, or with a digit, passes without lookup. One final full stop is ignored
    // but not two. Hyphenated words are judged by their parts, and an empty part fails the whole.
    // A lower-case entry also accepts title and upper case, while Москва refuses москва and an
    // entry with flag K accepts only its own spelling.
    for (auto [word, want] : std::initializer_list<Case>{
             {"", true},
             {"  ", true},
             {"123", true},
             {"12:30", true},
             {"—", true},
             {"abc1", true},
             {"елка", true},
             {"ёлка", true},
             {"Ёлка", true},
             {"ЁЛКА", true},
             {"don't", true},
             {"don’t", true},
             {"Москва", true},
             {"МОСКВА", true},
             {"москва", false},
             {"мОСКВА", false},
             {"iPod", true},
             {"IPOD", false},
             {"Ipod", false},
             {"ipod", false},
             {"paris", false},
             {"Paris", false},
             {"work", false},
             {"works", true},
             {"Works", true},
             {"etc", true},
             {"etc.", true},
             {"etc..", false},
             {".", true},
             {"северо-запад", true},
             {"Северо-запад", true},
             {"северо-", false},
             {"-запад", false},
             {"северо--запад", false},
             {" slow\t", true},
             {"sl\u00ADow", true},
             {"slо\u0301w", false},  // Cyrillic о: not the same word
             {"slo\u0301w", true},
             {"SLOW", true},
             {"Slow", true},
             {"sLow", false},
             {"wrk", false},
         }) {
        EXPECT_EQ(d.check(word), want) << word;
    }
}

TEST(Check, YoFoldingNeedsRussian) {
    // With neither LANG nor TRY the dictionary is not Russian, so ё and е stay different letters.
    Dictionary plain = load("", "1\nелка\n");
    EXPECT_FALSE(plain.check("ёлка"));
    EXPECT_FALSE(plain.check("Ёлка"));
    EXPECT_TRUE(plain.check("елка"));
}

TEST(Check, ForbiddenWordBeatsHomonymsAndAffixes) {
    Dictionary d = load("FORBIDDENWORD F\nSFX A Y 1\nSFX A 0 s .\n", "3\npari/A\nparis/F\nwalk/AF\n");
    EXPECT_FALSE(d.check("paris"));  // pari + s would accept it
    EXPECT_FALSE(d.check("walks"));  // a forbidden root takes no affix
}

TEST(Check, Affixes) {
    struct Case {
        const char* name;
        const char* aff;
        const char* dic;
        const char* word;
        bool want;
    };
    // The /B after er is a continuation flag: it lets rule B attach to the result of rule A, so
    // work + er + s is accepted. The second text has the same rules without it, and there only one
    // suffix fits.
    const char* twofold = "SFX A Y 1\nSFX A 0 er/B .\nSFX B Y 1\nSFX B 0 s .\n";
    const char* single = "SFX A Y 1\nSFX A 0 er .\nSFX B Y 1\nSFX B 0 s .\n";
    // Conditions are tested on the root before stripping: try ends in a consonant and y, so it
    // loses y and gains ies, while day has a vowel there and is refused. A prefix and a suffix
    // combine only if both rules say Y. In the last row a later KEEPCASE line without an argument
    // cancels the flag.
    for (auto [name, aff, dic, word, want] : std::initializer_list<Case>{
             {"twofold suffix", twofold, "1\nwork/A\n", "workers", true},
             {"twofold, inner", twofold, "1\nwork/A\n", "worker", true},
             {"no continuation", single, "1\nwork/A\n", "workers", false},
             {"cross product", "PFX P Y 1\nPFX P 0 re .\nSFX S Y 1\nSFX S 0 s .\n", "1\ndo/PS\n", "redos", true},
             {"prefix alone", "PFX P Y 1\nPFX P 0 re .\nSFX S Y 1\nSFX S 0 s .\n", "1\ndo/PS\n", "redo", true},
             {"prefix not crossing", "PFX P N 1\nPFX P 0 re .\nSFX S Y 1\nSFX S 0 s .\n", "1\ndo/PS\n", "redos", false},
             {"suffix not crossing", "PFX P Y 1\nPFX P 0 re .\nSFX S N 1\nSFX S 0 s .\n", "1\ndo/PS\n", "redos", false},
             {"strip and condition", "SFX Y Y 1\nSFX Y y ies [^aeiou]y\n", "1\ntry/Y\n", "tries", true},
             {"condition refuses", "SFX Y Y 1\nSFX Y y ies [^aeiou]y\n", "1\nday/Y\n", "daies", false},
             {"condition longer than root", "SFX A Y 1\nSFX A 0 s ..\n", "1\na/A\n", "as", false},
             {"prefix strip", "PFX U Y 1\nPFX U a un a\n", "1\nable/U\n", "unble", true},
             {"prefix condition", "PFX U Y 1\nPFX U 0 un [^b]\n", "1\nbad/U\n", "unbad", false},
             {"needaffix with suffix", "NEEDAFFIX N\nSFX A Y 1\nSFX A 0 s .\n", "1\nwork/NA\n", "works", true},
             {"needaffix bare", "NEEDAFFIX N\nSFX A Y 1\nSFX A 0 s .\n", "1\nwork/NA\n", "work", false},
             {"pseudoroot", "PSEUDOROOT N\nSFX A Y 1\nSFX A 0 s .\n", "1\nwork/NA\n", "work", false},
             {"keepcase through an affix", "KEEPCASE K\nSFX A Y 1\nSFX A 0 s .\n", "1\niPod/KA\n", "iPods", true},
             {"keepcase refuses upper", "KEEPCASE K\nSFX A Y 1\nSFX A 0 s .\n", "1\nipod/KA\n", "IPODS", false},
             {"no keepcase flag argument", "KEEPCASE K\nKEEPCASE\n", "1\nipod/K\n", "IPOD", true},
         }) {
        EXPECT_EQ(load(aff, dic).check(word), want) << name;
    }
}

TEST(Check, LengthBoundComesBeforeLookupAndAfterDigits) {
    Dictionary d = load("SFX A Y 1\nSFX A 0 s .\n", "1\nabc/A\n");
    // The longest word has 3 characters and two suffixes of one character add 2, giving 5.
    EXPECT_EQ(d.length_bound(), 3u + 2u);
    EXPECT_TRUE(d.check("abcs"));
    EXPECT_FALSE(d.derives(U"abcdef", AcceptAll{}));
    // A root of six characters would match, but the bound refuses it first.
    int calls = 0;
    auto counting = [&](std::span<const Flag>) { return ++calls, true; };
    EXPECT_FALSE(d.derives(U"aaaaaa", counting));
    EXPECT_EQ(calls, 0);
    // Nine characters exceed the bound of 5, yet the word passes because the digit rule is applied
    // first.
    EXPECT_TRUE(d.check("abcdefgh1"));
    EXPECT_FALSE(d.check(std::string(100000, 'a')));
}

TEST(CaseClasses, ByFirstLetterAndTheRest) {
    struct Case {
        const char* text;
        CaseKind want;
    };
    // Only letters count, so a leading digit or an apostrophe changes nothing. Text without any
    // upper-case letter is Lower, even when empty, and a lone capital is Title rather than Upper.
    for (auto [text, want] : std::initializer_list<Case>{
             {"", CaseKind::Lower},
             {"123", CaseKind::Lower},
             {"word", CaseKind::Lower},
             {"Word", CaseKind::Title},
             {"W", CaseKind::Title},
             {"WORD", CaseKind::Upper},
             {"WoRD", CaseKind::Mixed},
             {"iPod", CaseKind::Mixed},
             {"1Word", CaseKind::Title},
             {"O'NEIL", CaseKind::Upper},
             {"Ⅻword", CaseKind::Title},  // Roman numeral: Alphabetic and Other_Uppercase
             {"ǅemal", CaseKind::Lower},  // title-case letter is not Uppercase
             {"МОСКВА", CaseKind::Upper},
         }) {
        EXPECT_EQ(case_of(std::string_view(text)), want) << text;
    }
}

TEST(CaseClasses, TitleForm) {
    struct Case {
        const char* in;
        const char* want;
    };
    // Only the very first character is raised and all others are lowered, so after a leading digit
    // no capital remains. The result can be longer than the input, as ß becomes SS.
    for (auto [in, want] : std::initializer_list<Case>{
             {"", ""},
             {"hello", "Hello"},
             {"HELLO", "Hello"},
             {"ßtraße", "SStraße"},
             {"ǆemal", "Ǆemal"},  // full upper mapping of the first
             {"1ABC", "1abc"},
             {"ΟΔΟΣ", "Οδοσ"},  // character by character: no final sigma
         }) {
        EXPECT_EQ(title(in), want) << in;
    }
}

TEST(CaseClasses, LowerFormUsesFinalSigma) {
    // The entry ends in ς. Lowering ΟΔΟΣ one character at a time would end in σ and miss it, so
    // check needs a lower form that looks at the letter's position.
    Dictionary d = load("", "1\nοδος\n");
    EXPECT_TRUE(d.check("ΟΔΟΣ"));
    EXPECT_TRUE(d.check("Οδος"));
}

TEST(Suggestible, RefusesNoSuggestSets) {
    Dictionary d = load("NOSUGGEST !\n", "1\nx\n");
    auto s = d.suggestible();
    Flag with[] = {'!', 'A'}, without[] = {'A'};
    EXPECT_FALSE(s(with));
    EXPECT_TRUE(s(without));
    EXPECT_TRUE(s({}));
    // Without a NOSUGGEST line no flag is special, so the same set is accepted. The temporary
    // dictionary lives until the end of the full expression, so it still exists while the
    // predicate runs.
    EXPECT_TRUE(load("", "1\nx\n").suggestible()(with));
}

}  // namespace TAVRINEL_FILE_LOCAL
