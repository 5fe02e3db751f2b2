/*
 * Checks hyphenation from the parser up to whole words. Small pattern texts written inline pin
 * down parsing and the minima, while the embedded languages are tested through known words, a
 * manifest of sizes and digests, and a table of sample words with expected breaks. The manifest
 * and the samples are read from disk through paths set by macros, so those two tests depend on the
 * source and test data directories.
 */
#include "tavrinel-hyph/hyph.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tavrinel-cipher/hashes/sha256.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hyph;
using Pieces = std::vector<std::string_view>;

// The returned views point into the word passed in, not into the temporary Syllables, so they stay
// valid after it is gone.
Pieces pieces(std::string_view word, Lang lang) {
    return hyphenate(word, lang).pieces();
}

// The upper-case rows show that folding affects only the lookup, since pieces keep the original
// letters. An empty word still gives one empty piece, because its length, 0, is always stored as
// the last offset.
TEST(Hyphenate, EnglishPatternsExceptionsAndMinima) {
    struct Case {
        const char* word;
        Pieces want;
    } cases[] = {
        {"hyphenation", {"hy", "phen", "ation"}},
        {"HYPHENATION", {"HY", "PHEN", "ATION"}},
        {"associate", {"as", "so", "ciate"}},
        {"Associates", {"As", "so", "ciates"}},
        {"present", {"present"}},
        {"project", {"project"}},
        {"ship", {"ship"}},  // 2 + 3 > 4
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(pieces(c.word, Lang::English), c.want) << c.word;
}

TEST(Hyphenate, OtherLanguagesAndOffsets) {
    EXPECT_EQ(pieces("дорога", Lang::Russian), (Pieces{"до", "ро", "га"}));
    // Offsets count bytes: each Cyrillic letter takes two, so breaks after 2 and 4 characters lie
    // at 4 and 8, and 12 is the word's length.
    EXPECT_EQ(hyphenate("дорога", Lang::Russian).offsets, (std::vector<std::size_t>{4, 8, 12}));
    EXPECT_EQ(pieces("antwerpen", Lang::Norwegian), (Pieces{"ant", "wer", "pen"}));
    EXPECT_EQ(pieces("ANTWERPEN", Lang::Norwegian), (Pieces{"ANT", "WER", "PEN"}));
    // Two German texts apart: the whole word joins back however it breaks.
    std::string joined;
    for (auto p : pieces("Silbentrennungsalgorithmus", Lang::German)) joined += p;
    EXPECT_EQ(joined, "Silbentrennungsalgorithmus");
    // The join above would also succeed for a word left whole, so this requires that breaks were
    // really found.
    EXPECT_GT(pieces("Silbentrennungsalgorithmus", Lang::German).size(), 3u);
}

// A break at 0 would make the first piece empty; the last offset is the length of "hyphenation",
// 11.
TEST(HyphenateBounded, ZeroMinimaActAsOne) {
    const auto zero = hyphenate_bounded("hyphenation", Lang::English, 0, 0).offsets;
    const auto one = hyphenate_bounded("hyphenation", Lang::English, 1, 1).offsets;
    EXPECT_EQ(zero, one);
    EXPECT_NE(zero.front(), 0u);
    EXPECT_EQ(zero.back(), 11u);
}

// Matching is by exact bytes, so upper case, a lone letter and a three-letter code all miss, as do
// two bytes that form one character or no valid UTF-8.
TEST(FromIso, CodesAreExact) {
    struct Case {
        std::string_view code;
        std::optional<Lang> want;
    } cases[] = {
        {"en", Lang::English}, {"no", Lang::Norwegian},    {"nb", Lang::Norwegian},    {"nn", Lang::Norwegian},
        {"sr", Lang::Serbian}, {"EN", std::nullopt},       {"e", std::nullopt},        {"eng", std::nullopt},
        {"xx", std::nullopt},  {"\xc3\xa9", std::nullopt}, {"\xff\xfe", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(langs::from_iso(c.code), c.want) << c.code;
}

TEST(PatternsParse, TokensBodiesAndComments) {
    // The text mixes a keyword inside a comment, an unrelated command with braces, a comment cut
    // off before CR LF, repeated entries and a last body that is never closed.
    const auto p = engine::Patterns::parse(
        "% header \\patterns{ 9zz }\n\\message{x}\n\\patterns{1ba .ach4 % 1no\r\n 22 a1b2 ba}\n"
        "\\hyphenation{as-so-ciate Ant-wer-pen pre-sent present --}\n\\patterns{x1y");
    EXPECT_EQ(p.patterns.at("ba"), (std::vector<std::uint8_t>{0, 0, 0}));  // the later entry replaces 1ba
    EXPECT_EQ(p.patterns.at(".ach"), (std::vector<std::uint8_t>{0, 0, 0, 0, 4}));
    EXPECT_EQ(p.patterns.at("ab"), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(p.patterns.at("xy"), (std::vector<std::uint8_t>{0, 1, 0}));  // no "}" runs to the end
    EXPECT_FALSE(p.patterns.contains("zz"));                               // inside a comment
    EXPECT_FALSE(p.patterns.contains("no"));
    EXPECT_EQ(p.patterns.size(), 4u);  // "22" has no letters
    // The longest letter string is ".ach"; the edge dot counts as a character.
    EXPECT_EQ(p.max_len, 4u);
    EXPECT_EQ(p.exceptions.at("associate"), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(p.exceptions.at("antwerpen"), (std::vector<std::size_t>{3, 6}));
    // "present" comes after "pre-sent" and replaces it, leaving an empty list that forbids breaks.
    EXPECT_EQ(p.exceptions.at("present"), (std::vector<std::size_t>{}));
    // "--" has no letters and adds no entry.
    EXPECT_EQ(p.exceptions.size(), 3u);
}

TEST(PatternsBreaks, ExceptionPositionsOutsideTheMinimaAreDropped) {
    const auto p = engine::Patterns::parse("\\hyphenation{a-bc-de-f}");
    // The listed breaks are 1, 3 and 5. With six characters and minima of 2, only positions 2 to 4
    // are allowed, so 3 remains.
    EXPECT_EQ(p.breaks("abcdef", 2, 2), (std::vector<std::size_t>{3}));
    EXPECT_EQ(p.breaks("ABCDEF", 1, 1), (std::vector<std::size_t>{1, 3, 5}));
    EXPECT_EQ(engine::Patterns::parse("").breaks("abcdef", 1, 1), (std::vector<std::size_t>{}));
}

TEST(Fold, SingleCharacterLowerCasesOnly) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'},           {U'z', U'z'},           {U'\u00C9', U'\u00E9'},
        {U'\u0414', U'\u0434'}, {U'\u00B5', U'\u00B5'},  // below U+00C0 only A–Z fold
        {U'\u0130', U'\u0130'},                          // lower-cases to two characters
        {U'1', U'1'},
    };
    for (auto [in, want] : cases) EXPECT_EQ(engine::fold(in), want) << std::hex << std::uint32_t(in);
}

// Eight threads ask at once and must all see the same object. Each writes its own slot, and the
// slots are read only after the joins, so the array needs no lock.
TEST(PatternsCells, ParsedOnceWhenThreadsAsk) {
    const engine::Patterns* seen[8] = {};
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; ++t) pool.emplace_back([&seen, t] { seen[t] = &patterns(Lang::Dutch); });
    for (auto& th : pool) th.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_GT(seen[0]->patterns.size(), 1000u);
}

// Writes the high half of each byte first, as the manifest's lower-case digests are compared as
// text.
std::string hex(const tavrinel_cipher::sha256::Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d) out += digits[b >> 4], out += digits[b & 15];
    return out;
}

// Every embedded text is the committed file its manifest row describes, and
// the Debian editions are of the sizes that identify them.
TEST(PatternTexts, MatchTheManifestAndTheEditionSizes) {
    // Must follow the order of Lang, since the loop below uses one index for both.
    const std::pair<const char*, std::size_t> editions[] = {
        {"af", 80741}, {"sq", 3939},  {"as", 3156},   {"be", 36788},  {"bn", 3152},  {"bg", 106100}, {"ca", 8991},
        {"hr", 10761}, {"cs", 51467}, {"da", 8454},   {"nl", 87546},  {"en", 34128}, {"et", 25785},  {"fi", 2456},
        {"fr", 30353}, {"gl", 22794}, {"ka", 26863},  {"de", 274609}, {"el", 8327},  {"gu", 3078},   {"hi", 3088},
        {"is", 27097}, {"it", 5011},  {"kn", 3117},   {"ku", 2635},   {"la", 9443},  {"lt", 11601},  {"ml", 3257},
        {"mr", 3112},  {"mn", 16059}, {"no", 196495}, {"or", 3054},   {"pa", 3062},  {"pl", 34118},  {"pt", 5487},
        {"ru", 68421}, {"sa", 10621}, {"sr", 32824},  {"sl", 9070},   {"es", 42602}, {"sv", 31706},  {"ta", 3201},
        {"te", 3112},  {"tr", 5744},  {"tk", 15831},  {"uk", 43691},
    };
    std::ifstream in(TAVRINEL_SOURCE_DIR "/kernel/tavrinel-hyph/patterns/MANIFEST");
    std::map<std::string, std::tuple<std::string, std::size_t, std::string>> rows;  // from, size, digest
    // If the manifest cannot be opened this loop reads nothing, and the row count assertion then
    // fails.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string code, source, from, size, digest;
        std::getline(fields, code, '\t');
        // The second column is read only to reach the ones after it.
        std::getline(fields, source, '\t');
        std::getline(fields, from, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, digest, '\t');
        rows[code] = {from, std::stoul(size), digest};
    }
    ASSERT_EQ(rows.size(), langs::COUNT);
    std::size_t debian = 0;
    for (std::size_t i = 0; i < langs::COUNT; ++i) {
        const auto [code, edition] = editions[i];
        const Lang lang = static_cast<Lang>(i);
        // Catches a row out of place in the language table before its text is compared with the
        // wrong entry.
        ASSERT_EQ(langs::info(lang).codes[0], code);
        const std::string_view text = langs::pattern_text(lang);
        const auto& [from, size, digest] = rows.at(code);
        EXPECT_EQ(text.size(), size) << code;
        EXPECT_EQ(
            hex(tavrinel_cipher::sha256::sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})),
            digest)
            << code;
        // Three codes are exempt from the edition size but still had their manifest size and
        // digest checked above.
        if (from.starts_with("Debian") && std::string_view(code) != "ca" && std::string_view(code) != "cs" &&
            std::string_view(code) != "gl") {
            EXPECT_EQ(text.size(), edition) << code;
            ++debian;
        }
    }
    // Of the 43 languages not exempt, exactly 40 must name Debian as their origin; without this
    // count, changed origin names would quietly skip the size check.
    EXPECT_EQ(debian, 40u);
}

// Words drawn from Debian's word lists with npm hyphen's breaks, filtered to
// our minima, for every language whose pattern text parses as npm's edition
// does (tools/hyph/sample_words.py).
TEST(Hyphenate, AgreesWithNpmHyphenOnWordListSamples) {
    std::ifstream in(TAVRINEL_TEST_DATA "/words.tsv");
    ASSERT_TRUE(in) << "words.tsv";
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line);) {
        // Columns are the language code, the word and a comma-separated list of breaks in
        // characters. An empty list yields no numbers, which means the word must stay whole.
        const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        const auto lang = langs::from_iso(line.substr(0, tab1));
        ASSERT_TRUE(lang.has_value()) << line;
        const std::string word = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::vector<std::size_t> want;
        std::istringstream breaks(line.substr(tab2 + 1));
        for (std::string n; std::getline(breaks, n, ',');) want.push_back(std::stoul(n));
        const auto s = hyphenate(word, *lang);
        std::vector<std::size_t> got;  // characters before each break
        // The last offset is the word's length and not a break, so it is skipped.
        for (std::size_t i = 0; i + 1 < s.offsets.size(); ++i) {
            std::size_t chars = 0;
            // Counts the bytes that are not UTF-8 continuation bytes, turning a byte offset back
            // into characters: the four bytes of "до" count as 2.
            for (std::size_t b = 0; b < s.offsets[i]; ++b)
                chars += (static_cast<unsigned char>(word[b]) & 0xC0) != 0x80;
            got.push_back(chars);
        }
        EXPECT_EQ(got, want) << line;
        ++rows;
    }
    // Keeps an empty sample file from passing.
    EXPECT_GT(rows, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
