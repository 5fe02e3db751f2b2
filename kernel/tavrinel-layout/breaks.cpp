/*
 * Merges Unicode line-breaking opportunities with dictionary word starts, keeps those that the
 * characters on either side justify, and fills the stretches between kept breaks with hyphenation
 * points. Positions are byte offsets into UTF-8 text, so the helpers decode around them and step
 * over continuation bytes. The functions that take a Measurer edit a finished list in place: one
 * removes hyphen breaks, the other inserts emergency ones. The insertion walks neighbouring
 * entries as stretches, so it needs the list in increasing order.
 */
#include "tavrinel-layout/breaks.h"

#include <algorithm>

#include "tavrinel-hyph/hyph.h"
#include "tavrinel-layout/measure.h"
#include "tavrinel-segment/segment.h"
#include "tavrinel-unicode/linebreak.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::breaks {

namespace {

using tavrinel_unicode::linebreak::Break;
namespace utf = tavrinel_unicode::utf;

bool line_terminator(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// U+2011, the non-breaking hyphen, is left out of the range on purpose of its meaning: a line must
// not end after it.
bool breaking_dash(char32_t c) {
    return c == U'-' || c == 0x2010 || (c >= 0x2012 && c <= 0x2015);
}

bool without_spaces(char32_t c) {
    return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
           (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool word_letter(char32_t c) {
    // U+00AA is the first alphabetic character above ASCII, so anything lower is settled without a
    // property lookup.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && tavrinel_unicode::props::is_alphabetic(c);
}

// Needs pos of at least 1, since pos - 1 would wrap at 0; breakpoints skips offset 0 before
// calling.
char32_t char_before(std::string_view text, std::size_t pos) {
    std::size_t p = pos - 1;
    while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    return utf::next_utf8(text.substr(0, pos), p);
}

char32_t char_at(std::string_view text, std::size_t pos) {
    return pos < text.size() ? utf::next_utf8(text, pos) : 0;
}

// Both lists increase; a word start already among the opportunities is not
// added twice. One pass, so a long Thai paragraph stays linear.
std::vector<std::pair<std::size_t, Break>> candidates(std::string_view text) {
    const auto uax = tavrinel_unicode::linebreak::line_breaks(text);
    const auto words = tavrinel_segment::word_breaks(text);
    std::vector<std::pair<std::size_t, Break>> out;
    out.reserve(uax.size() + words.size());
    std::size_t i = 0, j = 0;
    while (i < uax.size() || j < words.size()) {
        // On a tie the Unicode entry is kept and the word start dropped, so a mandatory break is
        // not weakened to an allowed one. Opportunities 4, 9 and word starts 4, 6 give 4, 6, 9.
        if (j == words.size() || (i < uax.size() && uax[i].first <= words[j])) {
            if (j < words.size() && uax[i].first == words[j]) ++j;
            out.push_back(uax[i++]);
        } else {
            out.emplace_back(words[j++], Break::Allowed);
        }
    }
    return out;
}

void hyphenate_words(std::string_view text, const LangLookup& lang, std::size_t from, std::size_t to,
                     std::vector<Breakpoint>& out) {
    std::size_t word = to;  // start of the open word, `to` when none
    for (std::size_t p = from; p < to;) {
        const std::size_t at = p;
        const char32_t c = utf::next_utf8(text.substr(0, to), p);
        if (word_letter(c)) {
            if (word == to) word = at;
        } else if (word != to) {
            hyphenate_segment(text, lang, word, at, out);
            word = to;
        }
    }
    // A word that runs up to the end of the stretch meets no closing character in the loop.
    if (word != to) hyphenate_segment(text, lang, word, to, out);
}

std::size_t characters(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void hyphenate_segment(std::string_view text, const LangLookup& lang, std::size_t start, std::size_t end,
                       std::vector<Breakpoint>& out) {
    // The language at the word's first byte decides for the whole word; without one the word gets
    // no hyphenation points.
    const auto language = lang ? lang(start) : std::nullopt;
    if (!language) return;
    const std::string_view word = text.substr(start, end - start);
    const std::size_t n = characters(word);
    const tavrinel_hyph::Syllables pieces = tavrinel_hyph::hyphenate(word, *language);
    for (std::size_t k = 0; k + 1 < pieces.offsets.size(); ++k) {
        const std::size_t b = pieces.offsets[k];
        // An offset at either edge of the word would leave nothing on one side of the hyphen.
        if (b == 0 || b >= word.size()) continue;
        const std::size_t m = characters(word.substr(0, b));
        // Counts are in characters, not bytes, and stop at 255 to fit their type. A split after 2
        // of 7 letters stores 2 and 5.
        out.push_back({start + b, BreakKind::Hyphen, static_cast<std::uint8_t>(std::min<std::size_t>(m, 255)),
                       static_cast<std::uint8_t>(std::min<std::size_t>(n - m, 255))});
    }
}

std::vector<Breakpoint> breakpoints(std::string_view text, const LangLookup& lang) {
    std::vector<Breakpoint> out;
    std::size_t k = 0;
    for (const auto& [f, brk] : candidates(text)) {
        if (f == 0 || f < k || f > text.size()) continue;
        if (brk != Break::Mandatory && brk != Break::Allowed) continue;
        BreakKind kind;
        if (f == text.size()) {
            kind = BreakKind::Mandatory;
        } else {
            const char32_t p = char_before(text, f), q = char_at(text, f);
            // Terminators are tested first because a line feed is white space too and would
            // otherwise become a normal break.
            if (line_terminator(p))
                kind = BreakKind::Mandatory;
            else if (p == 0xAD)
                kind = BreakKind::Hyphen;
            else if (tavrinel_unicode::props::is_white_space(p) || breaking_dash(p) || without_spaces(p) ||
                     without_spaces(q))
                kind = BreakKind::Normal;
            else
                continue;
        }
        if (f == k) continue;  // one break per offset
        // Hyphen points lie before f, so they go in first to keep the list increasing. A rejected
        // opportunity leaves k alone, so this stretch can reach back across it.
        hyphenate_words(text, lang, k, f, out);
        out.push_back({f, kind, 5, 5});
        k = f;
    }
    // Empty text ends up here as well and gets a single mandatory break at 0.
    if (out.empty() || out.back().pos != text.size()) out.push_back({text.size(), BreakKind::Mandatory, 5, 5});
    return out;
}

void keep_cluster_starts(std::vector<Breakpoint>& list, const paragraph::Measurer& m) {
    const auto starts = m.boundaries();
    // Soft hyphens are of the Hyphen kind too and are dropped by the same test; other kinds stay
    // whatever the cluster map says.
    std::erase_if(list, [&](const Breakpoint& b) {
        return b.kind == BreakKind::Hyphen && (b.pos >= starts.size() || !starts[b.pos]);
    });
}

void add_emergency_points(std::vector<Breakpoint>& list, const paragraph::Measurer& m) {
    const std::int64_t narrowest = m.narrowest_line().emu;
    const auto starts = m.boundaries();
    const std::string_view text = m.text();
    std::vector<Breakpoint> out;
    out.reserve(list.size());
    std::size_t p = 0;
    for (const Breakpoint& b : list) {
        // The stretch is measured as a line of its own, from the previous listed break to this
        // one. A one-byte stretch has no inside to break.
        if (p + 1 < b.pos && m.fit(p, b.pos, {b.pos, BreakKind::Normal}).width.emu > narrowest)
            for (std::size_t i = p + 1; i < b.pos; ++i)
                if (starts[i] && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                    out.push_back({i, BreakKind::Emergency, 0, 0});
        out.push_back(b);
        p = b.pos;
    }
    list = std::move(out);
}

}  // namespace tavrinel_layout::breaks
