/*
 * The constructor cuts a pattern into pieces at its "*" runs, and the searches then place those
 * pieces from left to right. A whole match pins the first and last pieces to the ends of the text
 * and places the rest between them, while find lets the first piece float and leaves the end open.
 * Work is drawn from the evaluation budget, and when that runs out the answer reads as no match.
 */
#include "tavrinel-calc/functions/wildcard.h"

#include "tavrinel-calc/eval/budget.h"

namespace tavrinel_calc::functions::wildcard {

Matcher::Matcher(std::u32string_view pattern) {
    pieces_.emplace_back();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i];
        if (c == U'*') {
            // A run of "*" makes one cut, so "a**b" gives "a" and "b"; a leading "*" still cuts,
            // leaving an empty first piece.
            if (!pieces_.back().items.empty() || pieces_.size() == 1) pieces_.emplace_back();
            continue;
        }
        Item it;
        if (c == U'?') {
            it.any = true;
        } else {
            if (c == U'~' && i + 1 < pattern.size()) c = pattern[++i];
            it.c = c;
        }
        pieces_.back().items.push_back(it);
    }
    for (Piece& p : pieces_) {
        for (const Item& it : p.items) {
            p.has_any = p.has_any || it.any;
            p.plain.push_back(it.c);
        }
        if (!p.has_any) p.fail = failure_table(std::u32string_view(p.plain));
    }
}

// `at` is the place of item `skip`, not of item 0; `skip` must not exceed the piece's length, or
// the unsigned subtraction wraps.
bool Matcher::piece_at(const Piece& p, std::u32string_view text, std::size_t at, std::size_t skip) const {
    if (at + p.items.size() - skip > text.size()) return false;
    for (std::size_t k = skip; k < p.items.size(); ++k)
        if (!p.items[k].any && p.items[k].c != text[at + k - skip]) return false;
    return true;
}

std::optional<std::size_t> Matcher::piece_find(const Piece& p, std::u32string_view text, std::size_t from,
                                               std::size_t end) const {
    std::size_t n = p.items.size();
    if (from > end || end - from < n) return std::nullopt;
    if (!p.has_any) {
        // Cutting only the tail of the text keeps matches from passing `end` while positions still
        // count from the start of `text`.
        auto at = find_plain(text.substr(0, end), std::u32string_view(p.plain), p.fail, from);
        return at;
    }
    // A piece with "?" tries each place: its length times the text at worst,
    // drawn from the recalculation's work.
    for (std::size_t at = from; at + n <= end; ++at) {
        if (!eval::spend(n)) return std::nullopt;
        if (piece_at(p, text, at)) return at;
    }
    return std::nullopt;
}

bool Matcher::place(std::size_t first, std::size_t last, std::u32string_view text, std::size_t from,
                    std::size_t end) const {
    for (std::size_t i = first; i < last; ++i) {
        auto at = piece_find(pieces_[i], text, from, end);
        if (!at) return false;
        // The next piece starts past this one, so pieces never share characters; an empty last
        // piece, from a trailing "*", fits at once.
        from = *at + pieces_[i].items.size();
    }
    return true;
}

bool Matcher::matches(std::u32string_view text) const {
    if (!eval::spend(text.size() + 1)) return false;
    const Piece& head = pieces_.front();
    if (pieces_.size() == 1) return head.items.size() == text.size() && piece_at(head, text, 0);
    const Piece& tail = pieces_.back();
    // The two ends may not overlap: "ab*ba" needs four characters, so "aba" fails here, and the
    // subtraction below cannot wrap.
    if (head.items.size() + tail.items.size() > text.size()) return false;
    std::size_t end = text.size() - tail.items.size();
    if (!piece_at(head, text, 0) || !piece_at(tail, text, end)) return false;
    return place(1, pieces_.size() - 1, text, head.items.size(), end);
}

std::optional<std::size_t> Matcher::find(std::u32string_view text) const {
    if (!eval::spend(text.size() + 1)) return std::nullopt;
    const Piece& head = pieces_.front();
    auto at = piece_find(head, text, 0, text.size());
    if (!at) return std::nullopt;
    // Any later start leaves less text for the other pieces.
    if (!place(1, pieces_.size(), text, *at + head.items.size(), text.size())) return std::nullopt;
    return at;
}

bool Matcher::first_accepts(char32_t c) const {
    const Piece& head = pieces_.front();
    return !head.items.empty() && (head.items[0].any || head.items[0].c == c);
}

// `at` is the place just after the character already taken, hence the skip of 1 and the "- 1"
// below; the first piece must not be empty.
bool Matcher::matches_after_first(std::u32string_view text, std::size_t at) const {
    const Piece& head = pieces_.front();
    if (!piece_at(head, text, at, 1)) return false;
    return place(1, pieces_.size(), text, at + head.items.size() - 1, text.size());
}

}  // namespace tavrinel_calc::functions::wildcard
