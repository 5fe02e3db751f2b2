/*
 * Fills a trie with words, packs it, and checks that both forms lead to the same node for each
 * stored word and to NONE for absent ones.
 */
#include "tavrinel-base/char_trie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_base::CharTrie;

// Stops at the first missing child, so NONE is never used as a parent; an empty string gives ROOT.
std::uint32_t walk(const auto& trie, std::u32string_view s) {
    std::uint32_t node = CharTrie::ROOT;
    for (char32_t c : s)
        if ((node = trie.child(node, c)) == CharTrie::NONE) break;
    return node;
}

// Past many growths, and with a root that fans out widely, the compact form
// answers every walk as the table does.
TEST(CharTrie, CompactAnswersAsTheTable) {
    CharTrie trie;
    std::vector<std::u32string> words;
    // 46 first characters with four followers each make 184 words; the followers include zero and
    // a code point above 16 bits.
    for (char32_t a = 0x0E01; a < 0x0E2F; ++a)
        for (char32_t b : {U'a', U'\u0E32', U'\U0001F600', U'\0'}) words.push_back({a, b, a});
    words.push_back(U"x");
    std::vector<std::uint32_t> ends;
    for (const auto& w : words) {
        std::uint32_t node = CharTrie::ROOT;
        for (char32_t c : w) node = trie.add(node, c);
        ends.push_back(node);
    }
    const auto compact = trie.compact();
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(walk(trie, words[i]), ends[i]);
        EXPECT_EQ(walk(compact, words[i]), ends[i]);
    }
    // These miss at the first, second or third step; "xx" runs on past the end of a stored word.
    const std::u32string missing[] = {U"y", U"\u0E01b", U"\u0E2F", U"xx", U"\u0E01a\u0E02"};
    for (const auto& m : missing) {
        EXPECT_EQ(walk(trie, m), CharTrie::NONE);
        EXPECT_EQ(walk(compact, m), CharTrie::NONE);
    }
    EXPECT_EQ(CharTrie().child(CharTrie::ROOT, U'a'), CharTrie::NONE);
    EXPECT_EQ(CharTrie().compact().child(CharTrie::ROOT, U'a'), CharTrie::NONE);
    // A node number beyond the last one must also answer NONE.
    EXPECT_EQ(compact.child(trie.nodes() + 5, U'a'), CharTrie::NONE);
}

}  // namespace TAVRINEL_FILE_LOCAL
