/*
 * Answers the line breakers' questions about width from running totals built once in the
 * constructor. Advances, stretch, shrink and spaces are summed by byte of the UTF-8 text, so `fit`
 * measures a range by subtracting two entries instead of walking it. Tabs cannot be summed, since
 * their width depends on where the line starts; they count as zero in the totals and `tab_layout`
 * works them out for each candidate line.
 */
#include "tavrinel-layout/measure.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::paragraph {

namespace {

constexpr std::int64_t ONE_INCH = 914400;

// White space that does not count at a line's end. U+00A0 and U+202F are not listed, so they keep
// their width there.
bool trimmable(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Needs `pos` above 0. Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx.
std::size_t char_start_before(std::string_view text, std::size_t pos) {
    std::size_t p = pos - 1;
    while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    return p;
}

char32_t char_before(std::string_view text, std::size_t pos, std::size_t& at) {
    at = char_start_before(text, pos);
    std::size_t p = at;
    return tavrinel_unicode::utf::next_utf8(text.substr(0, pos), p);
}

bool on_boundary(std::string_view text, std::size_t pos) {
    return pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

}  // namespace

// For "ab  " from 0 to 4 this gives 2; a range of nothing but white space gives `start`.
std::size_t trimmed_end(std::string_view text, std::size_t start, std::size_t end) {
    end = std::min(end, text.size());
    while (end > start) {
        std::size_t at = 0;
        if (!trimmable(char_before(text, end, at))) break;
        end = std::max(at, start);
    }
    return end;
}

Measurer::Measurer(std::string_view text, std::span<const Segment> segments, std::span<const InlineObject> objects,
                   const ParagraphStyle& style)
    : tab_stops_(style.tab_stops), text_(text) {
    const std::size_t n = text.size();
    std::vector<std::int64_t> advance(n + 1, 0);
    boundaries_.assign(n + 1, 0);
    hyphen_widths_.assign(n + 1, Length{});
    boundaries_[n] = 1;
    for (const Segment& seg : segments) {
        // A cluster's whole advance sits on its first byte, summed over its glyphs, and its other
        // bytes stay at zero. A ligature over bytes 0 to 2 thus counts in full in a range that
        // ends at 1.
        for (const ShapedGlyph& g : seg.glyphs)
            if (g.cluster < n) {
                advance[g.cluster] += g.advance.emu;
                boundaries_[g.cluster] = 1;
            }
        const Length hyphen = seg.hyphen ? seg.hyphen->advance : Length{};
        for (std::size_t i = seg.start; i < std::min(seg.end, n); ++i) hyphen_widths_[i] = hyphen;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] == '\t') {
            advance[i] = 0;
            tabs_.push_back(i);
        }
    // Runs after the glyphs and assigns rather than adds, so an object's width replaces whatever
    // was shaped at its place.
    for (const InlineObject& obj : objects)
        if (on_boundary(text, obj.pos)) {
            advance[obj.pos] = obj.width.emu;
            boundaries_[obj.pos] = 1;
        }

    positions_.assign(n + 1, Length{});
    stretch_.assign(n + 1, Length{});
    shrink_.assign(n + 1, Length{});
    spaces_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // U+0020 or U+3000 (E3 80 80).
        const bool space = text[i] == ' ' || (static_cast<unsigned char>(text[i]) == 0xE3 && i + 2 < n &&
                                              static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                                              static_cast<unsigned char>(text[i + 2]) == 0x80);
        positions_[i + 1].emu = positions_[i].emu + advance[i];
        // A space of advance 300 can stretch by 150 and shrink by 100.
        stretch_[i + 1].emu = stretch_[i].emu + (space ? advance[i] / 2 : 0);
        shrink_[i + 1].emu = shrink_[i].emu + (space ? advance[i] / 3 : 0);
        spaces_[i + 1] = spaces_[i] + (space ? 1 : 0);
    }

    for (const LineInset& inset : style.line_insets)
        reductions_.push_back(std::max<std::int64_t>(inset.reduction.emu, 0));
    rest_width_ = style.width.emu - style.left_indent.emu - style.right_indent.emu;
    first_width_ = rest_width_ - style.first_indent.emu;
    left_indent_ = style.left_indent.emu;
    first_indent_ = style.first_indent.emu;
    // At least 1, because `tab_layout` divides by it.
    default_tab_ = std::max<std::int64_t>(style.default_tab.emu, 1);
}

// An inset never leaves less than an inch, unless the line was narrower already: 5,000,000 reduced
// by 4,500,000 gives 914,400, while 600,000 stays as it is.
std::int64_t Measurer::reduced(std::int64_t width, std::size_t line) const {
    if (line < reductions_.size() && reductions_[line] > 0)
        return std::max(width - reductions_[line], std::min(width, ONE_INCH));
    return width;
}

Length Measurer::available(std::uint32_t line) const {
    return Length{reduced(line == 0 ? first_width_ : rest_width_, line)};
}

Length Measurer::narrowest_line() const {
    std::int64_t w = std::min(reduced(first_width_, 0), rest_width_);
    for (std::size_t k = 1; k < reductions_.size(); ++k) w = std::min(w, reduced(rest_width_, k));
    return Length{std::max<std::int64_t>(w, 1)};
}

LineFit Measurer::fit(std::size_t start, std::size_t end, const breaks::Breakpoint& brk) const {
    // Width, stretch, shrink and spaces all stop at the trimmed end, so trailing spaces neither
    // overflow a line nor help to justify it.
    const std::size_t v = trimmed_end(start, end);
    LineFit out;
    std::int64_t width = positions_[v].emu - positions_[start].emu;
    if (!tabs_.empty()) {
        const TabLayout tl = tab_layout(start, v);
        const std::int64_t room = start == 0 ? reduced(first_width_, 0) : reduced(rest_width_, 1);
        // With room 1000, a width of 1100 and an overshoot of 150, the text needs 950, so the line
        // counts as 1000 and fits. With an overshoot of 50 it counts as 1050 and does not.
        const std::int64_t w = tl.width.emu, o = tl.overshoot.emu;
        // A stop past the line's end makes the line no longer than its text needs.
        width = w > room ? (w - o > room ? w - o : room) : w;
    }
    const bool hyphen = brk.kind == breaks::BreakKind::Hyphen;
    // The hyphen is as wide as in the segment of the last byte before the break.
    if (hyphen) width += hyphen_widths_[std::max(end == 0 ? 0 : end - 1, start)].emu;
    out.width.emu = width;
    out.stretch.emu = stretch_[v].emu - stretch_[start].emu;
    out.shrink.emu = shrink_[v].emu - shrink_[start].emu;
    out.spaces = spaces_[v] - spaces_[start];
    out.hyphenated = hyphen;
    // A line ending in a written hyphen or dash counts as hyphenated too, so `line_cost` charges
    // for two such lines in a row.
    if (!hyphen && v > start) {
        std::size_t at = 0;
        const char32_t c = char_before(text_, v, at);
        out.hyphenated = c == U'-' || c == U'\u2010' || c == U'\u2013' || c == U'\u2014';
    }
    return out;
}

// `m` is the pen, measured from the same origin as the tab stops; `h` is where the line starts on
// that scale, and is taken off again at the end. Stops are searched in list order, so they must be
// in ascending position.
TabLayout Measurer::tab_layout(std::size_t start, std::size_t end) const {
    TabLayout out;
    const std::int64_t h = left_indent_ + (start == 0 ? first_indent_ : 0);
    const auto first = std::lower_bound(tabs_.begin(), tabs_.end(), start);
    const auto last = std::lower_bound(first, tabs_.end(), end);
    if (first == last) {
        out.width.emu = positions_[end].emu - positions_[start].emu;
        return out;
    }
    // With a hanging indent the left indent acts as a stop of its own, ahead of any listed stop
    // beyond it.
    const bool hanging = start == 0 && first_indent_ < 0;
    const std::int64_t line_width = start == 0 ? first_width_ : rest_width_;
    const auto pos = [&](std::size_t i) { return positions_[i].emu; };
    std::int64_t m = h, overshoot = 0;
    std::size_t prev = start;
    for (auto it = first; it != last; ++it) {
        const std::size_t t = *it;
        const std::size_t next = it + 1 != last ? *(it + 1) : end;
        const std::size_t after = std::min(next, t + 1);
        m += pos(t) - pos(prev);

        std::int64_t target = 0;
        std::uint8_t align = TAB_LEFT;
        std::int32_t leader = -1;
        const auto stop =
            std::find_if(tab_stops_.begin(), tab_stops_.end(), [&](const TabStop& s) { return s.pos.emu > m; });
        if (stop != tab_stops_.end()) {
            if (hanging && m < left_indent_ && left_indent_ < stop->pos.emu) {
                target = left_indent_;
            } else {
                target = stop->pos.emu;
                align = stop->align;
                leader = stop->leader;
                // `h + line_width` is the line's right edge before insets. Only listed stops count
                // here; `fit` uses the largest excess.
                overshoot = std::max(overshoot, stop->pos.emu - (h + line_width));
            }
        } else if (hanging && m < left_indent_) {
            target = left_indent_;
        } else {
            const std::int64_t last_stop = tab_stops_.empty() ? 0 : tab_stops_.back().pos.emu;
            const std::int64_t base = std::max({last_stop, m, std::int64_t{0}});
            // The next multiple strictly past the base: with a default of 720, 1000 goes to 1440
            // and 1440 to 2160.
            target = (base / default_tab_ + 1) * default_tab_;
        }

        const std::int64_t following = pos(next) - pos(after);
        switch (align) {
            case TAB_LEFT:
                break;
            case TAB_CENTER:
                // A stop at 5000 with 1200 of text after the tab starts that text at 4400, but
                // never to the left of the pen.
                target = std::max(target - following / 2, m);
                break;
            case TAB_DECIMAL: {
                // Without a separator `d` stops at `next`, and the whole text ends at the stop.
                std::size_t d = after;
                while (d < next && text_[d] != '.' && text_[d] != ',') ++d;
                target = std::max(target - (pos(d) - pos(after)), m);
                break;
            }
            default:
                target = std::max(target - following, m);
                break;
        }
        const std::int64_t advance = std::max<std::int64_t>(target - m, 0);
        out.tabs.push_back({t, Length{advance}, leader});
        m += advance;
        prev = t;
    }
    // Adds the text after the last tab, which the loop has not counted yet.
    out.width.emu = m + pos(end) - pos(prev) - h;
    out.overshoot.emu = overshoot;
    return out;
}

}  // namespace tavrinel_layout::paragraph
