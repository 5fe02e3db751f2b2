#include "tavrinel-segment/segment.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "tavrinel-archive/inflate.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_segment {

extern const std::span<const std::uint8_t> STORED_LISTS[4];

namespace {

namespace utf = tavrinel_unicode::utf;
using tavrinel_unicode::props::GeneralCategory;

bool is_mark_by_category(char32_t c) {
    const auto gc = tavrinel_unicode::props::general_category(c);
    return gc == GeneralCategory::Mn || gc == GeneralCategory::Mc || gc == GeneralCategory::Me;
}

// Every run's characters but those of the two small Myanmar extensions lie
// in U+0E00 to U+19FF: their marks are looked up once, not per character.
constexpr char32_t TABLE_FIRST = 0x0E00, TABLE_END = 0x1A00;

bool is_mark(char32_t c) {
    static const auto table = [] {
        std::array<std::uint64_t, (TABLE_END - TABLE_FIRST) / 64> bits{};
        for (char32_t m = TABLE_FIRST; m < TABLE_END; ++m)
            if (is_mark_by_category(m)) bits[(m - TABLE_FIRST) / 64] |= std::uint64_t{1} << ((m - TABLE_FIRST) % 64);
        return bits;
    }();
    if (c < TABLE_FIRST || c >= TABLE_END) return is_mark_by_category(c);
    return (table[(c - TABLE_FIRST) / 64] >> ((c - TABLE_FIRST) % 64)) & 1;
}

// Viramas, coengs and leading vowels bind to what follows.
bool never_ends_word(char32_t c) {
    return c == 0x0E3A || (c >= 0x0E40 && c <= 0x0E44) || c == 0x0EBA || (c >= 0x0EC0 && c <= 0x0EC4) || c == 0x1039 ||
           c == 0x17D2;
}

// Following vowels and repetition marks bind to what precedes.
bool never_starts_word(char32_t c) {
    switch (c) {
        case 0x0E2F:
        case 0x0E30:
        case 0x0E32:
        case 0x0E33:
        case 0x0E45:
        case 0x0E46:
        case 0x0EB0:
        case 0x0EB2:
        case 0x0EB3:
        case 0x0EC6:
            return true;
        default:
            return false;
    }
}

enum class Kind : std::uint8_t { Unreached, Unknown, Word };

struct Node {
    std::size_t cost = 0, segments = 0, previous = 0;
    Kind kind = Kind::Unreached;
};

void offer(Node& node, const Node& value) {
    if (node.kind == Kind::Unreached || value.cost < node.cost ||
        (value.cost == node.cost && value.segments < node.segments))
        node = value;
}

}  // namespace

std::optional<Script> script_of(char32_t c) {
    if (c >= 0x0E00 && c <= 0x0E7F) return Script::Thai;
    if (c >= 0x0E80 && c <= 0x0EFF) return Script::Lao;
    if ((c >= 0x1780 && c <= 0x17FF) || (c >= 0x19E0 && c <= 0x19FF)) return Script::Khmer;
    if ((c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F))
        return Script::Myanmar;
    return std::nullopt;
}

Dict load(std::span<const std::uint8_t> stored) {
    Dict d;
    auto expanded = tavrinel_archive::inflate::inflate(stored, MAX_EXPANDED, stored.size() * 4);
    if (!expanded) return d;
    const std::string_view text(reinterpret_cast<const char*>(expanded->data()), expanded->size());
    if (!utf::valid_utf8(text)) return d;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) d.add(line);
        at = end + 1;
    }
    d.finish();
    return d;
}

void Dict::add(std::string_view word) {
    std::uint32_t node = tavrinel_base::CharTrie::ROOT;
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < word.size(); ++chars) node = trie.add(node, utf::next_utf8(word, pos));
    if (chars == 0) return;
    if (word_end.size() <= node) word_end.resize(trie.nodes() + 1);
    word_end[node] = true;
    max_len = std::max(max_len, chars);
    words.emplace(word);
}

void Dict::finish() {
    search = trie.compact();
    first_step.resize(TABLE_END - TABLE_FIRST);
    for (char32_t c = TABLE_FIRST; c < TABLE_END; ++c)
        first_step[c - TABLE_FIRST] = search.child(tavrinel_base::CharTrie::ROOT, c);
}

const Dict& dict(Script script) {
    struct Cell {
        std::once_flag once;
        std::unique_ptr<const Dict> dict;
    };
    // Never destroyed: other threads may still segment at exit.
    static auto* cells = new std::array<Cell, 4>();
    Cell& cell = (*cells)[static_cast<std::size_t>(script)];
    std::call_once(cell.once, [&] {
        cell.dict = std::make_unique<const Dict>(load(STORED_LISTS[static_cast<std::size_t>(script)]));
    });
    return *cell.dict;
}

std::vector<std::size_t> segment_run(std::u32string_view run, const Dict& dict) {
    const std::size_t n = run.size();
    std::vector<bool> allowed(n + 1, true);
    for (std::size_t i = 1; i < n; ++i)
        allowed[i] = !is_mark(run[i]) && !never_ends_word(run[i - 1]) && !never_starts_word(run[i]);
    std::vector<Node> nodes(n + 1);
    nodes[0].kind = Kind::Word;
    std::vector<std::size_t> ends;
    for (std::size_t p = 0; p < n; ++p) {
        if (nodes[p].kind == Kind::Unreached || !allowed[p]) continue;
        const Node& from = nodes[p];
        const std::size_t longest = std::min(n, p + dict.max_len);
        ends.clear();
        std::uint32_t node = tavrinel_base::CharTrie::ROOT;
        for (std::size_t e = p + 1; e <= longest; ++e) {
            const char32_t c = run[e - 1];
            node = e == p + 1 && c >= TABLE_FIRST && c < TABLE_END && !dict.first_step.empty()
                       ? dict.first_step[c - TABLE_FIRST]
                       : dict.search.child(node, c);
            if (node == tavrinel_base::CharTrie::NONE) break;
            if (node < dict.word_end.size() && dict.word_end[node] && allowed[e]) ends.push_back(e);
        }
        // Longest first: among equal offers the first one stays.
        for (std::size_t i = ends.size(); i-- > 0;)
            offer(nodes[ends[i]], {from.cost, from.segments + 1, p, Kind::Word});
        std::size_t e = p + 1;
        while (e < n && !allowed[e]) ++e;
        offer(nodes[e], {from.cost + (e - p), from.segments + 1, p, Kind::Unknown});
    }
    std::vector<std::pair<std::size_t, Kind>> segments;  // start, kind, last first
    for (std::size_t at = n; at > 0;) {
        const Node& node = nodes[at];
        segments.emplace_back(node.previous, node.kind);
        at = node.previous;
    }
    std::vector<std::size_t> out;
    for (std::size_t i = segments.size(); i-- > 0;) {
        if (i + 1 == segments.size()) continue;  // the first segment starts the run
        if (segments[i].second == Kind::Word || segments[i].second != segments[i + 1].second)
            out.push_back(segments[i].first);
    }
    return out;
}

std::vector<std::size_t> word_breaks(std::string_view text) {
    // The four scripts lie above U+0800, so each of their characters has a
    // UTF-8 lead byte of 0xE0 or more: text without one (most paragraphs)
    // has no run to break.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xE0; })) return {};
    std::u32string chars;
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0; pos < text.size();) {
        offsets.push_back(pos);
        chars.push_back(utf::next_utf8(text, pos));
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < chars.size();) {
        const auto script = script_of(chars[i]);
        std::size_t j = i + 1;
        while (j < chars.size() && script && script_of(chars[j]) == script) ++j;
        if (script && j - i >= 2)
            for (std::size_t p : segment_run(std::u32string_view(chars).substr(i, j - i), dict(*script)))
                out.push_back(offsets[i + p]);
        i = j;
    }
    return out;
}

}  // namespace tavrinel_segment
