/*
 * Reads formulas as text for the auditing tools and finds cycles in a graph of cells. References
 * come from refs::split_refs, and the text just before each one tells whether a sheet was written
 * and which. The same backward scans over quoted and plain names serve both the sheet lookup and
 * the choice of the next piece to compute. Positions are byte offsets into UTF-8 text, so steps
 * over names go by whole characters. The cycle search is separate and works on node numbers only.
 */
#include "tavrinel-vizaza/model/auditing.h"

#include <algorithm>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza {

namespace {

namespace utf = tavrinel_unicode::utf;

// The start of the character that ends just before `pos`.
std::size_t previous_start(std::string_view s, std::size_t pos) {
    // `pos` must be above 0. Continuation bytes have the form 10xxxxxx, so from the end of a
    // two-byte letter the loop steps back twice.
    std::size_t p = pos - 1;
    while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) --p;
    return p;
}

char32_t char_at(std::string_view s, std::size_t pos) {
    // next_utf8 advances this function's own copy of `pos`; the caller's position stays put.
    return utf::next_utf8(s, pos);
}

// Where the opening apostrophe of a quoted name stands, given the place of
// its closing one; doubled apostrophes inside belong to the name.
std::optional<std::size_t> opening_quote(std::string_view piece, std::size_t closing) {
    // Scans right to left. In 'a''b' with the closing mark at 5, the pair at 3 and 2 is passed
    // over and the mark at 0 is returned.
    std::size_t p = closing;
    while (p > 0) {
        --p;
        if (piece[p] != '\'') continue;
        if (p > 0 && piece[p - 1] == '\'') {
            --p;  // an escaped apostrophe, passed over as a pair
            continue;
        }
        return p;
    }
    return std::nullopt;
}

// The start of the run of name characters that ends at `end`.
std::size_t name_run_start(std::string_view s, std::size_t end) {
    // Returns `end` itself when no name character stands before it, which callers take as "no
    // name".
    std::size_t start = end;
    while (start > 0) {
        const std::size_t p = previous_start(s, start);
        if (!circular::is_name_char(char_at(s, p))) break;
        start = p;
    }
    return start;
}

// Each parsed reference of a formula with the plain piece just before it
// (empty for none); nothing unless the text begins with "=".
template <typename Visit>
void each_ref(std::string_view text, Visit&& visit) {
    if (text.empty() || text.front() != '=') return;
    // The text is split whole, "=" included, so the piece before a first reference may begin with
    // "=" and the prefix scan has to stop there by itself.
    const auto pieces = refs::split_refs(text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].is_ref) continue;
        if (const auto range = refs::parse_range(pieces[i].text))
            visit(*range, i > 0 ? pieces[i - 1].text : std::string_view());
    }
}

bool one_string_literal(std::string_view s) {
    // The length test keeps a lone quote from counting as both ends.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    const std::string_view inner = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '"') continue;
        if (i + 1 < inner.size() && inner[i + 1] == '"') {
            ++i;
            continue;
        }
        // A single quote inside ends the literal early: "a""b" is one literal, while "a"&"b" is
        // two joined and fails here.
        return false;
    }
    return true;
}

}  // namespace

namespace trace {

std::vector<RefItem> formula_refs(std::string_view text) {
    std::vector<RefItem> out;
    each_ref(text, [&](const grid::Range& range, std::string_view before) {
        out.push_back({range, !before.empty() && before.back() == '!'});
    });
    return out;
}

}  // namespace trace

namespace circular {

bool is_name_char(char32_t c) {
    return c == '_' || c == '.' || tavrinel_unicode::props::is_alphabetic(c) || tavrinel_unicode::props::is_numeric(c);
}

std::optional<std::string> sheet_prefix(std::string_view piece) {
    // The shortest prefix is one character and "!", which also makes the look at bang - 1 valid.
    if (piece.size() < 2 || piece.back() != '!') return std::nullopt;
    const std::size_t bang = piece.size() - 1;
    if (piece[bang - 1] == '\'') {
        const std::size_t closing = bang - 1;
        const auto opening = opening_quote(piece, closing);
        if (!opening) return std::nullopt;
        std::string name;
        // An empty quoted name gives an empty string, which is not the same as having no prefix.
        const std::string_view inner = piece.substr(*opening + 1, closing - *opening - 1);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            name += inner[i];
            // The first apostrophe of a pair has just been copied, so the second is skipped.
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
        }
        return name;
    }
    // For "=Лист2!" the run stops at "=", which is no name character, and leaves "Лист2".
    const std::size_t start = name_run_start(piece, bang);
    if (start == bang) return std::nullopt;
    return std::string(piece.substr(start, bang - start));
}

std::vector<SheetRef> refs_with_sheets(std::string_view text) {
    std::vector<SheetRef> out;
    each_ref(text, [&](const grid::Range& range, std::string_view before) {
        out.push_back({before.empty() ? std::nullopt : sheet_prefix(before), range});
    });
    return out;
}

// Tarjan's strongly connected components with an explicit stack. With edges 0→1→2→0 and 3→2, the
// edge back to 0 lowers `low` of 2, then of 1, to 0, so nodes 0, 1 and 2 close as one component.
// Node 3 meets 2 when it is already off the stack, closes alone and is left out.
std::vector<std::uint32_t> cyclic_nodes(const std::vector<std::vector<std::uint32_t>>& edges) {
    // Marks a node without an index, so the number of nodes must stay below this value.
    constexpr std::uint32_t UNSEEN = ~std::uint32_t{0};
    const std::size_t n = edges.size();
    std::vector<std::uint32_t> index(n, UNSEEN), low(n, 0);
    std::vector<bool> on_stack(n, false);
    std::vector<std::uint32_t> component;
    struct Frame {
        std::uint32_t node;
        // The next edge to follow, so a node resumes where it left off once a child is finished.
        std::size_t next = 0;
    };
    std::vector<Frame> walk;
    std::vector<std::uint32_t> out;
    std::uint32_t counter = 0;
    for (std::uint32_t root = 0; root < n; ++root) {
        if (index[root] != UNSEEN) continue;
        const auto visit = [&](std::uint32_t v) {
            index[v] = low[v] = counter++;
            component.push_back(v);
            on_stack[v] = true;
            walk.push_back({v});
        };
        visit(root);
        while (!walk.empty()) {
            Frame& top = walk.back();
            // Copied out because visit pushes onto `walk` and may move its storage, leaving `top`
            // dangling. The edge counter is advanced before that push for the same reason.
            const std::uint32_t v = top.node;
            if (top.next < edges[v].size()) {
                const std::uint32_t w = edges[v][top.next++];
                // Edges to numbers outside the graph are ignored.
                if (w >= n) continue;
                if (index[w] == UNSEEN) {
                    visit(w);
                } else if (on_stack[w]) {
                    // Only nodes still on the stack count; one in a closed component cannot lead
                    // back here.
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            walk.pop_back();
            // Does what the return from a recursive call would do: the finished child hands its
            // lowest reachable index to its parent.
            if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[v]);
            if (low[v] != index[v]) continue;
            // base() points one past the element found, hence the step back. `v` is still in
            // `component`, so the search succeeds.
            const auto root_at = std::find(component.rbegin(), component.rend(), v).base() - 1;
            const std::size_t size = static_cast<std::size_t>(component.end() - root_at);
            // A component of one node is a cycle only if the node has an edge to itself.
            const bool circular = size >= 2 || std::find(edges[v].begin(), edges[v].end(), v) != edges[v].end();
            for (auto it = root_at; it != component.end(); ++it) {
                on_stack[*it] = false;
                if (circular) out.push_back(*it);
            }
            component.erase(root_at, component.end());
        }
    }
    // Components close in search order, so the ascending order has to be made here. Each node
    // closes once, which rules out duplicates.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace circular

namespace eval_formula {

std::string_view trim_space(std::string_view s) {
    // Tab to carriage return covers the five ASCII control spaces. A no-break space is not
    // trimmed.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::pair<std::size_t, std::size_t>> next_step(std::string_view text) {
    // Single cells first, with the sheet written before them.
    const auto pieces = refs::split_refs(text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        // Ranges are left for the bracket around them, since they do not stand for one value.
        if (!piece.is_ref || piece.text.find(':') != std::string_view::npos) continue;
        if (!refs::parse_range(piece.text)) continue;
        std::size_t start = piece.start;
        const std::size_t end = piece.start + piece.text.size();
        if (i > 0 && !pieces[i - 1].text.empty() && pieces[i - 1].text.back() == '!') {
            // The previous piece ends with "!", so that mark is the byte just before this
            // reference.
            const std::size_t bang = piece.start - 1;
            if (bang == 0) {
                start = 0;
            } else if (text[bang - 1] == '\'') {
                // For "Лист2!A1+1" the plain branch below applies and gives bytes 0 to 12, as each
                // Cyrillic letter takes two. A quoted name without an opening mark falls back to
                // the start of the text.
                start = opening_quote(text.substr(0, bang), bang - 1).value_or(0);
            } else {
                const std::size_t run = name_run_start(text, bang);
                start = run;  // no name character before "!": the "!" itself
            }
        }
        return std::pair{start, end};
    }
    // The innermost bracket: the last "(" before the first ")".
    bool in_literal = false;
    std::optional<std::size_t> open;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '"') {
            // A doubled quote flips this twice and so stays inside the literal; brackets in
            // literals are not counted.
            in_literal = !in_literal;
        } else if (in_literal) {
            continue;
        } else if (c == '(') {
            open = p;
        } else if (c == ')') {
            if (!open) return std::nullopt;
            // In "SUM(1,ABS(-2))" the last "(" before the first ")" is at 9 and the name run
            // starts at 6, giving "ABS(-2)", bytes 6 to 13.
            return std::pair{name_run_start(text, *open), p + 1};
        }
    }
    // Trimmed for the tests only: the range returned below covers the untrimmed text. An unclosed
    // "(" also ends up here.
    const std::string_view whole = trim_space(text);
    if (whole.empty() || fill::parse_number(whole) || whole == "ИСТИНА" || whole == "ЛОЖЬ" || whole.starts_with('#') ||
        one_string_literal(whole))
        return std::nullopt;
    return std::pair{std::size_t{0}, text.size()};
}

}  // namespace eval_formula

}  // namespace tavrinel_vizaza
