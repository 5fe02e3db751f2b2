#include "tavrinel-segment/word_trie.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tavrinel-segment/segment.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_segment::WordTrie;

// The node `text` leads to, or NONE.
std::uint32_t walk(const WordTrie& trie, std::u32string_view text) {
    std::uint32_t node = WordTrie::ROOT;
    for (char32_t c : text)
        if ((node = trie.child(node, trie.code(c))) == WordTrie::NONE) break;
    return node;
}

bool finds(const WordTrie& trie, std::u32string_view text) {
    const std::uint32_t node = walk(trie, text);
    return node != WordTrie::NONE && trie.is_word(node);
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

WordTrie build(const std::vector<std::u32string>& words) {
    std::vector<std::string> bytes;
    for (const auto& w : words) bytes.push_back(utf8(w));
    return WordTrie::build({bytes.begin(), bytes.end()});
}

TEST(WordTrie, FindsExactlyTheWords) {
    // Unsorted, with a repeat, prefixes of one another, and characters
    // outside the table's blocks (joiners, a Myanmar extension, Latin, an
    // emoji, a two-byte letter).
    const WordTrie trie = build({U"ขาว", U"กา", U"ก", U"กา", U"ก\u200Dา", U"\uA9E5\u1000", U"a\U0001F600", U"é",
                                 U"ฮกขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอ"});
    struct Case {
        std::u32string text;
        bool word;
    } cases[] = {
        {U"ก", true},
        {U"กา", true},
        {U"ขาว", true},
        {U"ขา", false},  // a prefix only
        {U"กาว", false},
        {U"ก\u200Dา", true},
        {U"ก\u200Cา", false},  // a character no word holds
        {U"\uA9E5\u1000", true},
        {U"\uA9E5", false},
        {U"a\U0001F600", true},
        {U"\U0001F600", false},
        {U"é", true},
        {U"ฮกขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอ", true},
        {U"ฮกขคฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬ", false},
        {U"", false},  // the root is no word
    };
    for (const Case& c : cases) EXPECT_EQ(finds(trie, c.text), c.word) << utf8(c.text);
}

TEST(WordTrie, EmptyListFindsNothing) {
    const WordTrie built = WordTrie::build({});
    const WordTrie unbuilt;
    for (const WordTrie* trie : {&built, &unbuilt}) {
        EXPECT_EQ(trie->code(U'ก'), WordTrie::ABSENT);
        EXPECT_EQ(trie->child(WordTrie::ROOT, trie->code(U'ก')), WordTrie::NONE);
        EXPECT_EQ(trie->child(WordTrie::ROOT, 1), WordTrie::NONE);
    }
}

// Nodes share cells by their bases: a step from one node must never land on
// another node's child. Many random words over a small alphabet pack the
// cells densely and fan out at every depth.
TEST(WordTrie, DensePackingKeepsNodesApart) {
    const std::u32string alphabet = U"กขคงจาิีเแ่้\u200D\uAA70aé\U0001F600";
    std::mt19937 rng(3);
    auto random_text = [&](std::size_t longest) {
        std::u32string t;
        for (std::size_t n = 1 + rng() % longest; n > 0; --n) t += alphabet[rng() % alphabet.size()];
        return t;
    };
    std::set<std::u32string> words;
    while (words.size() < 3000) words.insert(random_text(6));
    const WordTrie trie = build({words.begin(), words.end()});
    for (int i = 0; i < 20000; ++i) {
        const std::u32string t = random_text(7);
        EXPECT_EQ(finds(trie, t), words.contains(t)) << utf8(t);
    }
    for (const auto& w : words)
        for (std::size_t n = 1; n <= w.size(); ++n)
            EXPECT_EQ(finds(trie, w.substr(0, n)), words.contains(w.substr(0, n))) << utf8(w.substr(0, n));
}

// The stored lists: every word is found, and a proper prefix of a word only
// when it is a word itself.
TEST(WordTrie, StoredListsFindEveryWord) {
    using tavrinel_segment::Script;
    for (Script s : {Script::Thai, Script::Lao, Script::Khmer, Script::Myanmar}) {
        const auto& d = tavrinel_segment::dict(s);
        std::size_t missing = 0, wrong_prefixes = 0;
        for (const std::string& w : d.words) {
            std::uint32_t node = WordTrie::ROOT;
            for (std::size_t pos = 0; pos < w.size() && node != WordTrie::NONE;) {
                node = d.trie.child(node, d.trie.code(tavrinel_unicode::utf::next_utf8(w, pos)));
                if (node != WordTrie::NONE && pos < w.size() &&
                    d.trie.is_word(node) != d.words.contains(std::string_view(w).substr(0, pos)))
                    ++wrong_prefixes;
            }
            if (node == WordTrie::NONE || !d.trie.is_word(node)) ++missing;
        }
        EXPECT_EQ(missing, 0u) << static_cast<int>(s);
        EXPECT_EQ(wrong_prefixes, 0u) << static_cast<int>(s);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
