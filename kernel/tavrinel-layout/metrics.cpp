/*
 * Turns the segments and inline objects on one line into an ascent, a descent and a text height,
 * and turns those into the line's height and baseline by the paragraph's spacing rule.
 * line_spacing takes what line_metrics returns: the text height is carried beside ascent + descent
 * so that extra spacing on a line with objects can be reckoned from the text alone. An empty
 * paragraph skips the segments and takes its metrics from its first run's face. Nothing is kept
 * between calls.
 */
#include "tavrinel-layout/metrics.h"

#include <algorithm>
#include <cstdlib>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::paragraph {

namespace {

// EMU in a twip: 914400 to the inch over 1440 to the inch.
constexpr std::int64_t TWIP = 635;

// Halves away from zero, as every division of a length in layout.
std::int64_t round_div(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    const std::int64_t half = b / 2;
    // For a positive b, half of it is added on the side of a's sign before the truncating
    // division: 7 / 2 gives 8 / 2 = 4 and -7 / 2 gives -8 / 2 = -4.
    return (a + (a < 0 ? -half : half)) / b;
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool all_line_separators(std::string_view s) {
    // U+2028 takes three bytes in UTF-8. Empty text is no separator, so an empty segment is not
    // passed over as one.
    if (s.empty() || s.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < s.size(); i += 3)
        if (s.substr(i, 3) != "\u2028") return false;
    return true;
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

LineMetrics line_metrics(const LineMetricsInput& in, const ParagraphStyle& style) {
    // Separators normally add nothing to the line's height, but on a line of nothing else they are
    // counted like text.
    const bool only_separators = all_line_separators(in.text.substr(in.start, in.end - in.start));
    std::int64_t ac = 0, dc = 0, ab = 0, db = 0;
    bool counted = false;
    std::vector<std::pair<std::size_t, std::size_t>> parts;  // of the counted segments' index and overlap
    for (const Segment& seg : in.segments) {
        const bool touches = seg.start < in.end && seg.end > in.start;
        // An empty segment at the line's start fails the overlap test, as its end is not past
        // in.start; one at in.end is left out.
        const bool empty_inside = seg.start == seg.end && seg.start >= in.start && seg.start < in.end;
        if (!touches && !empty_inside) continue;
        const std::size_t s = std::max(seg.start, in.start), e = std::min(seg.end, in.end);
        const std::string_view part = in.text.substr(s, e > s ? e - s : 0);
        if (all_line_separators(part) && !only_separators) continue;
        // A rise moves extent from below the baseline to above it: ascent 100, descent 30 and rise
        // 20 give 120 and 10.
        const std::int64_t a = seg.ascent.emu + seg.rise.emu, d = seg.descent.emu - seg.rise.emu;
        // Blank parts are kept aside and used only if nothing else counts. An empty part is blank
        // too, since all_of holds for an empty range.
        if (style.skip_blank_runs && blank(part)) {
            ab = std::max(ab, a);
            db = std::max(db, d);
            continue;
        }
        ac = std::max(ac, a);
        dc = std::max(dc, d);
        counted = true;
    }
    if (!counted && style.skip_blank_runs) {
        if (in.last_line && in.mark) {
            ac = in.mark->ascent.emu;
            dc = in.mark->descent.emu;
        } else {
            ac = ab;
            dc = db;
        }
    }

    LineMetrics out;
    std::int64_t a = ac;
    for (const InlineObject& obj : in.objects)
        if (obj.pos >= in.start && obj.pos < in.visible_end) {
            a = std::max(a, obj.height.emu);
            out.objects = true;
        }
    std::int64_t d = dc;
    // Taken from the text's own ascent, before the objects raised it.
    const std::int64_t ht = ac + dc;
    const bool widen = style.spacing_rule == PERCENT || style.spacing_rule == AT_LEAST ||
                       (style.spacing_rule == PROPORTIONAL && style.spacing_factor >= 1000);
    if (out.objects && widen) {
        // An object stands wholly above the baseline, so its height first uses up the text height:
        // with ascent 80, descent 20 and an object of 90, the descent becomes 10. A segment with
        // real text then brings back its own descent of 20.
        d = std::max<std::int64_t>(0, ht - a);
        for (const Segment& seg : in.segments) {
            if (!(seg.start < in.end && seg.end > in.start)) continue;
            const std::size_t s = std::max(seg.start, in.start), e = std::min(seg.end, in.end);
            bool text_bearing = false;
            for (std::size_t p = s; p < e && !text_bearing;) {
                const std::size_t at = p;
                // The view starts at 0 so that p stays an offset into the whole text, as the
                // objects' pos is, and ends at e so that decoding stops at the segment's part.
                const char32_t c = tavrinel_unicode::utf::next_utf8(in.text.substr(0, e), p);
                if (is_control(c)) continue;
                text_bearing = std::none_of(in.objects.begin(), in.objects.end(),
                                            [&](const InlineObject& o) { return o.pos == at; });
            }
            if (text_bearing) d = std::max(d, seg.descent.emu - seg.rise.emu);
        }
    }
    out.ascent.emu = a;
    out.descent.emu = d;
    out.text_height.emu = ht;
    return out;
}

LineSpacing line_spacing(const ParagraphStyle& style, const LineMetrics& m, bool first_line) {
    const std::int64_t a = m.ascent.emu, d = m.descent.emu, ht = m.text_height.emu;
    std::int64_t h = 0, b = 0;
    switch (style.spacing_rule) {
        case PERCENT: {
            // A factor of 0 means 100; any other below 50 is raised to 50.
            const std::int64_t p = style.spacing_factor == 0 ? 100 : std::max<std::int64_t>(style.spacing_factor, 50);
            const std::int64_t c = round_div(a + d, TWIP);
            std::int64_t t = 0;
            if (first_line && p < 100) {
                t = std::max<std::int64_t>(c * p / 100, 1);
            } else {
                const std::int64_t c2 = m.objects ? round_div(ht, TWIP) : c;
                // Heights here are whole twips, at least 1. Only the text's share is scaled: a
                // line of 400 with text of 240 at 150 percent gives 400 + 120 = 520.
                t = std::max<std::int64_t>(c + c2 * (p - 100) / 100, 1);
            }
            h = t * TWIP;
            // From 100 percent up the extra room falls below the baseline; under that the baseline
            // sits at four fifths of the height.
            b = p >= 100 ? a : (4 * t / 5) * TWIP;
            break;
        }
        case EXACT:
            h = style.spacing_value.emu;
            b = round_div(4 * h, 5);
            break;
        case AT_LEAST:
            h = std::max(a + d, style.spacing_value.emu);
            // The extra room goes above the text: ascent 80, descent 20 and a least height of 130
            // put the baseline at 110.
            b = h - d;
            break;
        default: {
            // Proportional, and any rule this version does not know.
            const std::int64_t f = style.spacing_factor;
            if (m.objects && f >= 1000) {
                h = a + d + round_div(ht * (f - 1000), 1000);
                b = a;
            } else {
                h = round_div(f * (a + d), 1000);
                // The inner min keeps the baseline from going negative when the height is less
                // than the descent. Ascent 80 and descent 20 at 500 give height 50, baseline 30;
                // at 1500 they give 150 and 80.
                b = std::min(h - std::min(h, d), a);
            }
            break;
        }
    }
    return {Length{h}, Length{b}};
}

MarkMetrics run_metrics(const font::FontStore& store, const TextRun& run) {
    MarkMetrics out;
    // An unknown face, or one with zero units per em, leaves both metrics at zero and avoids a
    // division by zero.
    if (const font::FontFace* face = store.face(run.font); face && face->units_per_em) {
        const std::int64_t above = std::max<std::int64_t>(std::int64_t{face->ascent} + face->line_gap, 0);
        const std::int64_t total = std::int64_t{face->ascent} + face->line_gap + face->descent;
        out.ascent = run.size.mul_div(above, face->units_per_em);
        out.descent = run.size.mul_div(total - above, face->units_per_em);
    }
    return out;
}

ParagraphLayout empty_paragraph(const font::FontStore& store, std::span<const TextRun> runs,
                                const ParagraphStyle& style, bool first_line) {
    const MarkMetrics mm = runs.empty() ? MarkMetrics{} : run_metrics(store, runs.front());
    const LineMetrics m{mm.ascent, mm.descent, Length{mm.ascent.emu + mm.descent.emu}, false};
    const LineSpacing sp = line_spacing(style, m, first_line);
    Line line;
    line.baseline = sp.baseline;
    line.height = sp.height;
    line.ascent = m.ascent;
    line.descent = m.descent;
    line.break_kind = breaks::BreakKind::Mandatory;
    // The caret goes where text would begin under the paragraph's alignment: the left edge, the
    // middle between the indents, or the right edge.
    std::int64_t x = style.left_indent.emu + style.first_indent.emu;
    if (style.align == ALIGN_CENTER)
        x = round_div(style.left_indent.emu + style.first_indent.emu + style.width.emu - style.right_indent.emu, 2);
    else if (style.align == ALIGN_RIGHT)
        x = style.width.emu - style.right_indent.emu;
    line.carets.emplace_back(0, Length{x});
    ParagraphLayout out;
    out.lines.push_back(std::move(line));
    out.height = sp.height;
    return out;
}

}  // namespace tavrinel_layout::paragraph
