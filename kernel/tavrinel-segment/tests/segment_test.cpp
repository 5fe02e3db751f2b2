#include "tavrinel-segment/segment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tavrinel-archive/deflate.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_segment;
using Breaks = std::vector<std::size_t>;

TEST(WordBreaks, ExamplesInTheFourScripts) {
    struct Case {
        const char* text;
        Breaks want;
    } cases[] = {
        {"สวัสดีครับ", {18}},
        {"ภาษาไทยง่ายนิดเดียว", {12, 21, 33, 42}},
        {"abc ภาษาไทย xyz", {16}},
        {"ខ្ញុំស្រលាញ់អ្នក", {15, 36}},
        {"မြန်မာစာ", {18}},
        {"abc ก xyz", {}},  // a run of one character
        {"", {}},
        {"plain Latin text", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(word_breaks(c.text), c.want) << c.text;
}

// Runs are found without decoding every character: whatever stands between
// ภาษาไทย (a break at 12) and ง่ายนิดเดียว (12 and 21 past its start) must
// end the first run and start the second just where decoding would.
TEST(WordBreaks, RunsEndWhereDecodingEndsThem) {
    struct Case {
        const char* what;
        std::string between;
    } cases[] = {
        {"nothing", ""},
        {"a stray continuation byte", "\x80"},
        {"a cut three-byte sequence", "\xE0\xB8"},
        {"an overlong form", "\xE0\x80\x80"},
        {"a surrogate", "\xED\xA0\x80"},
        {"a cut four-byte sequence", "\xF0\x9F"},
        {"a four-byte character", "\xF0\x9F\x98\x80"},
        {"a two-byte character", "é"},
        {"a character of another script", "ក"},
        {"a three-byte character of no script", "中"},
        {"invalid lead bytes", "\xC0\xFF"},
    };
    for (const Case& c : cases) {
        const std::string text = "ภาษาไทย" + c.between + "ง่ายนิดเดียว";
        const std::size_t second = 21 + c.between.size();
        const Breaks want = c.between.empty() ? Breaks{12, 21, 33, 42} : Breaks{12, second + 12, second + 21};
        EXPECT_EQ(word_breaks(text), want) << c.what;
    }
    const struct {
        std::string text;
        Breaks want;
    } edges[] = {
        {"\xB8ภาษาไทย", {13}},
        {"ภาษาไทย\xE0\xB8", {12}},
        {"ภาษาไทย\xE0", {12}},
        {"\xE0\xB8\xA0\xE0\xB8", {}},  // one Thai character, then a cut one
    };
    for (const auto& e : edges) EXPECT_EQ(word_breaks(e.text), e.want) << e.text;
}

// The four lists as stored: words, longest word, expanded size.
TEST(Dict, StoredListsHaveTheirCounts) {
    struct Case {
        Script script;
        std::size_t words, longest;
    } cases[] = {
        {Script::Thai, 26383, 20},
        {Script::Lao, 30550, 32},
        {Script::Khmer, 81028, 19},
        {Script::Myanmar, 41120, 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dict(c.script).words.size(), c.words);
        EXPECT_EQ(dict(c.script).max_len, c.longest);
    }
}

TEST(Dict, UnreadableListsAreEmpty) {
    const std::uint8_t junk[] = {0xFF, 0xFF, 0xFF};
    const std::string bad_utf8 = "\xE0\xB8\n\xFF";
    const std::vector<std::span<const std::uint8_t>> inputs = {{}, junk};
    for (auto in : inputs) {
        const Dict d = load(in);
        EXPECT_TRUE(d.words.empty());
        EXPECT_EQ(d.max_len, 1u);
    }
    const auto stored =
        tavrinel_archive::deflate::deflate({reinterpret_cast<const std::uint8_t*>(bad_utf8.data()), bad_utf8.size()});
    EXPECT_TRUE(load(stored).words.empty());
    const std::string good = "กา\r\n\nขาว\nค";
    const Dict d =
        load(tavrinel_archive::deflate::deflate({reinterpret_cast<const std::uint8_t*>(good.data()), good.size()}));
    EXPECT_EQ(d.words, (decltype(d.words){"กา", "ขาว", "ค"}));
    EXPECT_EQ(d.max_len, 3u);
}

TEST(SegmentRun, SearchAndBoundaryRules) {
    Dict d;
    for (const char* w : {"กา", "ขาว", "เก", "ก"}) d.add(w);
    d.finish();
    EXPECT_EQ(d.max_len, 3u);
    struct Case {
        const char* what;
        std::u32string run;
        Breaks want;
    } cases[] = {
        {"words back to back", U"กาขาว", {2}},
        {"unknown spans merge", U"ฮฮฮ", {}},
        {"a break around a word inside unknown text", U"ฮฮกาฮฮ", {2, 4}},
        // เก would end at the leading vowel's gap otherwise: a leading vowel never ends a word.
        {"no break after a leading vowel", U"กเก", {1}},
        {"no break before a combining mark", U"กา\u0E48ขาว", {3}},
        {"no word starts with a following vowel", U"กาะขาว", {3}},
    };
    for (const Case& c : cases) EXPECT_EQ(segment_run(c.run, d), c.want) << c.what;
}

TEST(Dict, BuiltOnceWhenThreadsAsk) {
    const Dict* seen[8] = {};
    std::vector<std::thread> pool;
    for (int t = 0; t < 8; ++t) pool.emplace_back([&seen, t] { seen[t] = &dict(Script::Lao); });
    for (auto& th : pool) th.join();
    for (auto* s : seen) EXPECT_EQ(s, seen[0]);
}

std::vector<std::size_t> numbers(const std::string& field) {
    std::vector<std::size_t> out;
    std::istringstream in(field);
    for (std::string n; std::getline(in, n, ',');) out.push_back(std::stoul(n));
    return out;
}

// Phrases of the Universal Declaration, texts of the iso-codes catalogues
// and random runs of dictionary words, with ICU's breaks where its two
// editions here agree (tools/segment/icu_reference.py). Where the fewest-uncovered search parts
// from ICU's heuristics for unknown words the row says so, and both sides
// are held to it.
TEST(WordBreaks, AgreeWithIcuWhereListed) {
    std::ifstream in(TAVRINEL_TEST_DATA "/icu_breaks.tsv");
    ASSERT_TRUE(in) << "icu_breaks.tsv";
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line);) {
        const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        const std::string text = line.substr(0, tab1);
        const auto icu = numbers(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const bool differs = line.substr(tab2 + 1) == "differs";
        if (differs)
            EXPECT_NE(word_breaks(text), icu) << text;
        else
            EXPECT_EQ(word_breaks(text), icu) << text;
        ++rows;
    }
    EXPECT_GT(rows, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
