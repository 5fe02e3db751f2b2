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

enum Rule : std::uint8_t { MARK = 1, NEVER_ENDS = 2, NEVER_STARTS = 4 };

std::uint8_t rule_of(char32_t c) {
    return (is_mark_by_category(c) ? MARK : 0) | (never_ends_word(c) ? NEVER_ENDS : 0) |
           (never_starts_word(c) ? NEVER_STARTS : 0);
}

// Every run's characters but those of the two small Myanmar extensions lie
// in the trie's table range: their rules are worked out once, not per
// character.
std::uint8_t rule(char32_t c) {
    constexpr char32_t FIRST = WordTrie::TABLE_FIRST, END = WordTrie::TABLE_END;
    static const auto table = [] {
        std::array<std::uint8_t, END - FIRST> t{};
        for (char32_t m = FIRST; m < END; ++m) t[m - FIRST] = rule_of(m);
        return t;
    }();
    return c >= FIRST && c < END ? table[c - FIRST] : rule_of(c);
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

// One call's buffers, reused from run to run.
struct Workspace {
    std::u32string chars;
    std::vector<std::uint32_t> codes;   // per character, in the run's dictionary
    std::vector<std::uint8_t> allowed;  // per position
    std::vector<Node> nodes;            // per position
    std::vector<std::size_t> starts;    // word starts, last first
};

// Word starts inside `run`, in increasing order, into `out` (cleared first).
void segment_into(std::u32string_view run, const Dict& dict, Workspace& w, std::vector<std::size_t>& out) {
    out.clear();
    const std::size_t n = run.size();
    w.codes.resize(n);
    w.allowed.assign(n + 1, 1);
    std::uint8_t before = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t r = rule(run[i]);
        w.codes[i] = dict.trie.code(run[i]);
        if (i > 0 && ((r & (MARK | NEVER_STARTS)) || (before & NEVER_ENDS))) w.allowed[i] = 0;
        before = r;
    }

    // Offers from one position go to later ones only, and at most one word
    // from it ends at each, so offering while walking gives what offering
    // longest first gives.
    w.nodes.assign(n + 1, Node{});
    w.nodes[0].kind = Kind::Word;
    for (std::size_t p = 0; p < n; ++p) {
        if (w.nodes[p].kind == Kind::Unreached || !w.allowed[p]) continue;
        const Node from = w.nodes[p];
        const std::size_t longest = std::min(n, p + dict.max_len);
        std::uint32_t node = WordTrie::ROOT;
        for (std::size_t e = p + 1; e <= longest; ++e) {
            node = dict.trie.child(node, w.codes[e - 1]);
            if (node == WordTrie::NONE) break;
            if (dict.trie.is_word(node) && w.allowed[e])
                offer(w.nodes[e], {from.cost, from.segments + 1, p, Kind::Word});
        }
        std::size_t e = p + 1;
        while (e < n && !w.allowed[e]) ++e;
        offer(w.nodes[e], {from.cost + (e - p), from.segments + 1, p, Kind::Unknown});
    }

    // Back from the end: a segment starting after the first is a start when
    // it is a word or when its kind differs from the segment before it.
    w.starts.clear();
    for (std::size_t at = n; at > 0;) {
        const Node& node = w.nodes[at];
        const std::size_t start = node.previous;
        if (start > 0 && (node.kind == Kind::Word || node.kind != w.nodes[start].kind)) w.starts.push_back(start);
        at = start;
    }
    out.assign(w.starts.rbegin(), w.starts.rend());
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
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            d.add(line);
            lines.push_back(line);
        }
        at = end + 1;
    }
    // The lines come sorted, which the set's order is not.
    d.trie = WordTrie::build(lines);
    return d;
}

void Dict::add(std::string_view word) {
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < word.size(); ++chars) utf::next_utf8(word, pos);
    if (chars == 0) return;
    max_len = std::max(max_len, chars);
    words.emplace(word);
}

void Dict::finish() {
    std::vector<std::string_view> list(words.begin(), words.end());
    trie = WordTrie::build(list);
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
    Workspace w;
    std::vector<std::size_t> out;
    segment_into(run, dict, w, out);
    return out;
}

std::vector<std::size_t> word_breaks(std::string_view text) {
    // The four scripts lie above U+0800, so each of their characters has a
    // UTF-8 lead byte of 0xE0 or more: text without one (most paragraphs)
    // has no run to break.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xE0; })) return {};
    // A run is a stretch of characters of one script; every character of
    // the four scripts is three bytes long, so positions follow from counts.
    std::vector<std::size_t> out, starts;
    Workspace w;
    Script script{};
    std::size_t run_start = 0;  // of the characters in w.chars, which are all of one script
    auto end_run = [&] {
        if (w.chars.size() >= 2) {
            segment_into(w.chars, dict(script), w, starts);
            for (std::size_t p : starts) out.push_back(run_start + 3 * p);
        }
        w.chars.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(text, pos);
        const auto s = script_of(c);
        if (!s) {
            end_run();
            continue;
        }
        if (w.chars.empty() || *s != script) {
            end_run();
            script = *s;
            run_start = at;
        }
        w.chars.push_back(c);
    }
    end_run();
    return out;
}

}  // namespace tavrinel_segment
