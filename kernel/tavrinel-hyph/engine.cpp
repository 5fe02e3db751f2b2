/*
 * Turns TeX pattern text into lookup tables and scores the gaps of a word against them. Parsing
 * strips comments, gathers the two kinds of brace body into hash maps, then lays the finished
 * pattern map out as a trie with a flat pool of levels. A break query folds the word, looks in the
 * exceptions first and walks the trie only if that misses. Exception words are folded when parsed,
 * but pattern letters are stored as written, so they match only if already in folded form.
 */
#include "tavrinel-hyph/engine.h"

#include <algorithm>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hyph::engine {

namespace utf = tavrinel_unicode::utf;

namespace {

// Comments cut at "%", lines joined again with line feeds.
std::string without_comments(std::string_view text) {
    // The inclusive loop bound gives a text that ends in a line feed one more, empty line, which
    // keeps that final feed in the output.
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = line.substr(0, line.find('%'));
        if (at) out += '\n';
        out += line;
        if (last) break;
        at = end + 1;
    }
    return out;
}

// The keyword must include its opening brace. A body ends at the first "}", so nested braces are
// not balanced. Tokens are views into the text and live no longer than it does.
template <typename Token>
void for_each_body(std::string_view text, std::string_view keyword, Token&& token) {
    std::size_t at = 0;
    while ((at = text.find(keyword, at)) != std::string_view::npos) {
        const std::size_t start = at + keyword.size();
        std::size_t end = text.find('}', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view body = text.substr(start, end - start);
        std::size_t pos = 0, token_start = 0;
        bool in_token = false;
        while (pos < body.size()) {
            const std::size_t here = pos;
            const char32_t c = utf::next_utf8(body, pos);
            if (tavrinel_unicode::props::is_white_space(c)) {
                if (in_token) token(body.substr(token_start, here - token_start));
                in_token = false;
            } else if (!in_token) {
                in_token = true;
                // Decoding has already moved pos past the character, so the token starts at the
                // saved index.
                token_start = here;
            }
        }
        if (in_token) token(body.substr(token_start));
        // For an unclosed body this is the text's length, where the next search finds nothing and
        // the loop ends.
        at = end;
    }
}

// Exception keys must go through the same fold as the word in breaks, or the lookup there would
// miss.
std::string folded(std::string_view word) {
    std::string out;
    for (std::size_t pos = 0; pos < word.size();) utf::append_utf8(out, fold(utf::next_utf8(word, pos)));
    return out;
}

}  // namespace

// Maps one character to exactly one, so positions counted in folded text also hold in the original
// word. U+0130 lower-cases to two characters and is therefore returned unchanged.
char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    thread_local std::u32string lower;
    lower.clear();
    tavrinel_unicode::casing::append_lower(lower, c);
    return lower.size() == 1 ? lower[0] : c;
}

Patterns Patterns::parse(std::string_view text) {
    Patterns p;
    const std::string clean = without_comments(text);
    for_each_body(clean, "\\patterns{", [&](std::string_view token) {
        std::string letters;
        // One level stands before the first letter and each letter adds one after it; a digit
        // overwrites the latest. So "a1b2" goes {0}, {0,0}, {0,1}, {0,1,0}, {0,1,2}, and of two
        // digits in a row the second wins.
        std::vector<std::uint8_t> levels{0};
        std::size_t chars = 0;
        for (std::size_t pos = 0; pos < token.size();) {
            const std::size_t here = pos;
            const char32_t c = utf::next_utf8(token, pos);
            if (c >= '0' && c <= '9') {
                levels.back() = static_cast<std::uint8_t>(c - '0');
            } else {
                letters.append(token.substr(here, pos - here));
                levels.push_back(0);
                ++chars;
            }
        }
        if (letters.empty()) return;
        p.max_len = std::max(p.max_len, chars);
        p.patterns.insert_or_assign(std::move(letters), std::move(levels));
    });
    for_each_body(clean, "\\hyphenation{", [&](std::string_view token) {
        std::string word;
        std::vector<std::size_t> positions;
        std::size_t chars = 0;
        for (std::size_t pos = 0; pos < token.size();) {
            const std::size_t here = pos;
            const char32_t c = utf::next_utf8(token, pos);
            if (c == '-') {
                // The count so far is the break: "as-so-ciate" records 2 and 4.
                positions.push_back(chars);
            } else {
                word.append(token.substr(here, pos - here));
                ++chars;
            }
        }
        if (word.empty()) return;
        p.exceptions.insert_or_assign(folded(word), std::move(positions));
    });
    // Built from the finished map rather than during parsing, so a pattern given twice leaves only
    // its last levels in the pool.
    tavrinel_base::CharTrie trie;
    for (const auto& [letters, levels] : p.patterns) {
        std::uint32_t node = tavrinel_base::CharTrie::ROOT;
        for (std::size_t pos = 0; pos < letters.size();) node = trie.add(node, utf::next_utf8(letters, pos));
        // Nodes that merely lead to longer patterns keep NONE. The index is the number add
        // returned, while breaks indexes with nodes of the compact trie, so compacting has to
        // preserve numbering.
        if (p.node_levels.size() <= node) p.node_levels.resize(trie.nodes() + 1, tavrinel_base::CharTrie::NONE);
        p.node_levels[node] = static_cast<std::uint32_t>(p.level_pool.size());
        p.level_pool.insert(p.level_pool.end(), levels.begin(), levels.end());
    }
    p.trie = trie.compact();
    return p;
}

std::vector<std::size_t> Patterns::breaks(std::string_view word, std::size_t left_min, std::size_t right_min) const {
    std::u32string chars;
    for (std::size_t pos = 0; pos < word.size();) chars.push_back(fold(utf::next_utf8(word, pos)));
    const std::size_t n = chars.size();
    // Raising the minima to 1 keeps breaks off both ends of the word, where a piece would be
    // empty.
    const std::size_t left = std::max<std::size_t>(left_min, 1), right = std::max<std::size_t>(right_min, 1);
    std::vector<std::size_t> out;
    if (n < left + right) return out;
    if (!exceptions.empty()) {
        std::string key;
        for (char32_t c : chars) utf::append_utf8(key, c);
        if (auto hit = exceptions.find(key); hit != exceptions.end()) {
            // Listed without hyphens, a word is never hyphenated.
            for (std::size_t p : hit->second)
                if (p >= left && p <= n - right) out.push_back(p);
            return out;
        }
    }
    std::u32string seq = U".";
    seq += chars;
    seq += U'.';
    // The dotted word has n + 2 characters and so n + 3 gaps, both ends included.
    std::vector<std::uint8_t> level(n + 3, 0);
    if (max_len > 0) {
        for (std::size_t s = 0; s <= n + 1; ++s) {
            std::uint32_t node = tavrinel_base::CharTrie::ROOT;
            for (std::size_t k = 1; k <= max_len && s + k <= n + 2; ++k) {
                node = trie.child(node, seq[s + k - 1]);
                if (node == tavrinel_base::CharTrie::NONE) break;
                // This node is only a prefix of some pattern, so a longer match from the same
                // start is still possible.
                if (node >= node_levels.size() || node_levels[node] == tavrinel_base::CharTrie::NONE) continue;
                // A string of k characters has k + 1 levels.
                const std::uint8_t* levels = &level_pool[node_levels[node]];
                // Overlapping patterns compete for each gap and the highest level wins, whatever
                // order they match in.
                for (std::size_t i = 0; i <= k; ++i) level[s + i] = std::max(level[s + i], levels[i]);
            }
        }
    }
    // The leading dot shifts gaps by one, and an odd level allows a break. With the pattern "a1b"
    // and the word "cab", the match starts at s = 2 and sets level[3] to 1, which gives the break
    // i = 2, "ca" and "b".
    for (std::size_t i = left; i + right <= n && i <= n - 1; ++i)
        if (level[i + 1] & 1) out.push_back(i);
    return out;
}

}  // namespace tavrinel_hyph::engine
