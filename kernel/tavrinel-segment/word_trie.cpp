#include "tavrinel-segment/word_trie.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_segment {

namespace {

namespace utf = tavrinel_unicode::utf;

// The words' characters in one array, a word being a range of it.
struct Encoded {
    std::vector<std::uint32_t> codes;
    std::vector<std::size_t> starts;  // per word, then one past the last

    std::size_t size(std::size_t word) const { return starts[word + 1] - starts[word]; }
    std::uint32_t at(std::size_t word, std::size_t depth) const { return codes[starts[word] + depth]; }
};

}  // namespace

std::uint32_t WordTrie::code_elsewhere(char32_t c) const {
    const auto at =
        std::lower_bound(others_.begin(), others_.end(), c,
                         [](const std::pair<char32_t, std::uint32_t>& e, char32_t v) { return e.first < v; });
    return at != others_.end() && at->first == c ? at->second : ABSENT;
}

WordTrie WordTrie::build(const std::vector<std::string_view>& words) {
    WordTrie trie;

    // Codes follow the characters' order, so words sorted as bytes (UTF-8
    // keeps code point order) are sorted as codes too.
    std::vector<bool> in_table(TABLE_END - TABLE_FIRST);
    std::vector<char32_t> elsewhere;
    for (std::string_view w : words)
        for (std::size_t pos = 0; pos < w.size();) {
            const char32_t c = utf::next_utf8(w, pos);
            if (c >= TABLE_FIRST && c < TABLE_END)
                in_table[c - TABLE_FIRST] = true;
            else
                elsewhere.push_back(c);
        }
    std::sort(elsewhere.begin(), elsewhere.end());
    elsewhere.erase(std::unique(elsewhere.begin(), elsewhere.end()), elsewhere.end());
    trie.table_.assign(TABLE_END - TABLE_FIRST, ABSENT);
    std::uint32_t next_code = 1;
    auto other = elsewhere.begin();
    for (char32_t c = TABLE_FIRST; c < TABLE_END; ++c) {
        if (!in_table[c - TABLE_FIRST]) continue;
        for (; other != elsewhere.end() && *other < c; ++other) trie.others_.emplace_back(*other, next_code++);
        trie.table_[c - TABLE_FIRST] = next_code++;
    }
    for (; other != elsewhere.end(); ++other) trie.others_.emplace_back(*other, next_code++);

    std::vector<std::string_view> sorted = words;
    if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    Encoded enc;
    enc.starts.reserve(sorted.size() + 1);
    for (std::string_view w : sorted) {
        enc.starts.push_back(enc.codes.size());
        for (std::size_t pos = 0; pos < w.size();) enc.codes.push_back(trie.code(utf::next_utf8(w, pos)));
    }
    enc.starts.push_back(enc.codes.size());

    // Depth first, so a word's nodes are placed close together in time and
    // so, by the first-fit placement, mostly close together in memory.
    struct Pending {
        std::uint32_t node;
        std::size_t first, last, depth;  // the words [first, last) share the node's prefix of `depth` characters
    };
    std::vector<Pending> stack;
    if (!sorted.empty()) stack.push_back({ROOT, 0, sorted.size(), 0});
    std::vector<std::pair<std::uint32_t, std::size_t>> children;  // code, first word
    std::size_t first_free = 2;  // cells 0 (the root) and 1 (below every base plus code) are never children
    auto is_free = [&](std::size_t at) { return at >= trie.cells_.size() || trie.cells_[at].parent == 0; };
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        // Sorted, a word comes before every longer word it starts.
        if (enc.size(p.first) == p.depth) {
            trie.cells_[p.node].word = 1;
            ++p.first;
        }
        if (p.first == p.last) continue;
        children.clear();
        for (std::size_t w = p.first; w < p.last; ++w)
            if (children.empty() || children.back().first != enc.at(w, p.depth))
                children.emplace_back(enc.at(w, p.depth), w);

        while (!is_free(first_free)) ++first_free;
        std::size_t base = 0;
        for (std::size_t at = first_free;; ++at) {
            if (!is_free(at) || at <= children.front().first) continue;
            base = at - children.front().first;
            if (std::all_of(children.begin() + 1, children.end(),
                            [&](const auto& c) { return is_free(base + c.first); }))
                break;
        }
        const std::size_t top = base + children.back().first;
        if (top >= trie.cells_.size()) trie.cells_.resize(top + 1);
        trie.cells_[p.node].base = static_cast<std::uint32_t>(base);
        for (const auto& c : children) trie.cells_[base + c.first].parent = p.node + 1;
        for (std::size_t i = children.size(); i-- > 0;) {
            const std::size_t last = i + 1 < children.size() ? children[i + 1].second : p.last;
            stack.push_back(
                {static_cast<std::uint32_t>(base + children[i].first), children[i].second, last, p.depth + 1});
        }
    }
    return trie;
}

}  // namespace tavrinel_segment
