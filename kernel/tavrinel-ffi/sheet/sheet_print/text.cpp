// Cell texts placed in boxes, printed column and row sizes, measured row heights.
#include "tavrinel-ffi/sheet/sheet_print/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/styles.h"
#include "tavrinel-layout/paragraph.h"

namespace tavrinel_ffi::sheet::print {

namespace {

namespace lp = tavrinel_layout::paragraph;
namespace ld = tavrinel_layout::document;
using tavrinel_core::units::Length;

// Unwrapped text is laid out this wide, so only explicit breaks break it.
constexpr std::int64_t UNWRAPPED_WIDTH = 12'700'000'000;
// Points between the box edge and its text. The literal 3 taken off the width of wrapped text, in
// place_text and in auto_heights, is this gap on both sides; change them together.
constexpr double PAD = 1.5;
// Lets a glyph that ends exactly on the clip edge survive the rounding of positions.
constexpr double CLIP_SLACK = 0.01;
constexpr double BELOW_SLACK = 0.5;
constexpr double DEFAULT_ROW = 15;

double pt(Length l) {
    return static_cast<double>(l.emu) / EMU_PER_POINT;
}

lp::ParagraphLayout lay_out(const FontStore& fonts, std::string_view text, double size, FontId font, bool wrap,
                            double line_width, std::uint8_t align) {
    lp::ParagraphStyle style;
    // The floor of one point keeps the width positive in narrow columns: a 2 point column less 3
    // of padding would give -1.
    style.width = Length{wrap ? emu(std::max(line_width, 1.0)) : UNWRAPPED_WIDTH};
    // Unwrapped text stays left-aligned here, because aligning it within the huge width would push
    // it far off the page; place_text aligns it from the measured line width instead.
    style.align = wrap ? align : lp::ALIGN_LEFT;
    const lp::TextRun run{std::nullopt, Length{emu(size)}, Length{0}, font, false, 0, text.size()};
    return lp::layout_paragraph_with_objects(fonts, text, std::span(&run, 1), {}, style);
}

}  // namespace

// Saturates instead of overflowing, since converting a double outside the range of the integer
// type is undefined in C++. NaN becomes 0 and must be caught first, as it fails both comparisons.
std::int64_t emu(double points) {
    const double v = points * EMU_PER_POINT;
    if (std::isnan(v)) return 0;
    // 2^63 is the first double past the range.
    constexpr double TOP = 9'223'372'036'854'775'808.0;
    if (v >= TOP) return std::numeric_limits<std::int64_t>::max();
    if (v <= -TOP) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::round(v));
}

void place_text(const FontStore& fonts, std::vector<PageItem>& items, const TextBox& box) {
    if (box.text.empty()) return;
    // The wrapping width leaves out the padding on both sides and the indent, so lines break where
    // the box will show them.
    const lp::ParagraphLayout laid =
        lay_out(fonts, box.text, box.size, box.font, box.wrap, box.width - 3 - box.indent, box.halign);
    const double h = pt(laid.height);
    double top;
    // Codes 2 to 4 centre, 0 sits at the bottom, the rest at the top. At the bottom the padding
    // shrinks with the free space: in a box 15 high, text of 12 keeps a gap of 1.5, text of 14.5
    // only 0.5, and text of 20 ends on the bottom edge and rises 5 above the box.
    if (box.valign >= 2 && box.valign <= 4)
        top = box.y + (box.height - h) * 0.5;
    else if (box.valign == 0)
        top = box.y + box.height - h - std::min(std::max(box.height - h, 0.0), PAD);
    else
        top = box.y + PAD;
    // The glyph items of this box share one copy of the text, which their byte ranges index;
    // shared ownership keeps it alive after the box is gone.
    auto shared = std::make_shared<const std::string>(box.text);
    const std::size_t length = box.text.size();
    // Held back until the glyphs are done: adding a rectangle to `items` earlier would put it
    // among the text items.
    std::vector<ld::Rect> decorations;
    for (const lp::Line& line : laid.lines) {
        const double baseline = top + pt(line.baseline);
        // A line is kept or dropped whole by its baseline: for a box from 100 to 115, baselines
        // from 100 to 115.5 are kept.
        if (baseline < box.y || baseline > box.y + box.height + BELOW_SLACK) continue;
        const double w = pt(line.width);
        // Where the line's last glyph ends: its visible end, which for an aligned
        // wrapped line lies past its content width by the alignment's offset.
        const double end = line.carets.empty() ? w : pt(line.carets.back().second);
        double start;
        if (box.wrap)
            start = box.x + PAD + (box.halign == 0 ? box.indent : 0);
        else if (box.halign == 2)
            start = box.x + box.width - PAD - box.indent - w;
        else if (box.halign == 1)
            start = box.x + (box.width - w) * 0.5;
        else
            start = box.x + PAD + box.indent;
        // Sorted by position because the right edge of a glyph is taken from the next one's x. The
        // stable sort keeps glyphs at the same x in layout order.
        std::vector<const lp::PositionedGlyph*> order;
        order.reserve(line.glyphs.size());
        for (const auto& g : line.glyphs) order.push_back(&g);
        std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->x.emu < b->x.emu; });
        // Cluster starts in text order, each once, tell where a glyph's source text ends whatever
        // its place on the line. Starts 0, 2, 2, 5 on a line ending at 7 give the ranges 0-2, 2-5,
        // 2-5 and 5-7.
        std::vector<std::size_t> clusters;
        clusters.reserve(order.size());
        for (auto* g : order) clusters.push_back(g->cluster);
        std::sort(clusters.begin(), clusters.end());
        clusters.erase(std::unique(clusters.begin(), clusters.end()), clusters.end());
        const std::size_t line_end = std::min(line.end, length);
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        // Points into `items`, whose elements may move when it grows, so it is taken anew after
        // each insertion and nothing else may be added while it is in use. It starts null on each
        // line, as a run has a single baseline.
        ld::Glyphs* run = nullptr;
        const std::int64_t baseline_emu = emu(baseline);
        for (std::size_t k = 0; k < order.size(); ++k) {
            const lp::PositionedGlyph& g = *order[k];
            const double left = start + pt(g.x);
            const double right = start + (k + 1 < order.size() ? pt(order[k + 1]->x) : end);
            // Glyphs are not cut: one that crosses either clip edge by more than the slack is left
            // out entirely.
            if (left < box.clip_left - CLIP_SLACK || right > box.clip_right + CLIP_SLACK) continue;
            lo = std::min(lo, left);
            hi = std::max(hi, right);
            const std::size_t from = std::min(g.cluster, length);
            auto next = std::upper_bound(clusters.begin(), clusters.end(), g.cluster);
            std::size_t to = next != clusters.end() ? *next : line_end;
            to = std::clamp(to, from, length);
            const ld::PageGlyph unit{{from, to}, Length{emu(left)}, Length{-g.y.emu}, g.glyph};
            // The text was laid out with one font and size, but a glyph carries its own, and an
            // item can hold only one of each.
            if (run == nullptr || run->font != g.font || run->size.emu != g.size.emu) {
                ld::Glyphs fresh;
                fresh.text = shared;
                fresh.size = g.size;
                fresh.baseline = Length{baseline_emu};
                fresh.font = g.font;
                fresh.color = box.color;
                items.emplace_back(std::move(fresh));
                run = &std::get<ld::Glyphs>(items.back());
            }
            run->glyphs.push_back(unit);
        }
        // With no glyph kept, `lo` and `hi` are still at opposite infinities, and this test also
        // skips the decorations of a line without width.
        if (!(hi > lo)) continue;
        // A twentieth of the font size, but at least half a point: 0.5 at size 8, 1 at size 20. At
        // size 20 the underline lies 2 points below the baseline and the strike 6 above, both
        // spanning just the kept glyphs.
        const double t = std::max(0.05 * box.size, 0.5);
        if (box.underline)
            decorations.push_back({Length{emu(lo)}, Length{emu(baseline + 0.1 * box.size)}, Length{emu(hi - lo)},
                                   Length{emu(t)}, box.color});
        if (box.strike)
            decorations.push_back({Length{emu(lo)}, Length{emu(baseline - 0.3 * box.size)}, Length{emu(hi - lo)},
                                   Length{emu(t)}, box.color});
    }
    for (ld::Rect& r : decorations) items.emplace_back(r);
}

// Measures the first line only, so text after an explicit break does not count. Padding and indent
// are not included.
double natural_width(const FontStore& fonts, std::string_view text, double size, FontId font) {
    if (text.empty()) return 0;
    const lp::ParagraphLayout laid = lay_out(fonts, text, size, font, false, 0, 0);
    return laid.lines.empty() ? 0 : pt(laid.lines.front().width);
}

double col_pt(const SheetLayout& layout, std::uint32_t col) {
    if (layout.hidden_cols.contains(col)) return 0;
    const double width = styles::col_width(&layout, col);
    // Width in characters becomes whole pixels, then points at 0.75 each: 8.43 gives 64 pixels and
    // 48 points. Below one character the scale is 12 pixels per unit, meeting the other formula at
    // 12 for a width of 1.
    double px = width < 1 ? std::round(12 * width) : std::round(7 * width + 5);
    // Written as a negation so that NaN, like a negative width, ends up as zero.
    if (!(px >= 0)) px = 0;
    px = std::min(px, 4'294'967'295.0);
    return px * 0.75;
}

double row_pt(const SheetLayout& layout, std::uint32_t row) {
    // The order sets the precedence: hidden, then a fixed height, then one from the file, then the
    // sheet's default.
    if (layout.hidden_rows.contains(row)) return 0;
    if (auto it = layout.custom_row_heights.find(row); it != layout.custom_row_heights.end()) return it->second;
    if (auto it = layout.row_heights.find(row); it != layout.row_heights.end()) return it->second;
    return layout.default_row_height.value_or(DEFAULT_ROW);
}

std::pair<std::string, std::uint32_t> default_font_of(const TavrinelBook& book) {
    if (book.default_font) return *book.default_font;
    return {DEFAULT_FONT_NAME, DEFAULT_FONT_SIZE};
}

std::optional<FontId> resolve_face(const FontStore& fonts, std::string_view family, bool bold, bool italic) {
    // Bold and italic are kept through the three attempts. The result is empty if the last face is
    // missing too, and auto_heights then counts a single line.
    if (auto id = fonts.find(family, bold, italic)) return id;
    if (auto id = fonts.find(tavrinel_layout::font::generic_family(family), bold, italic)) return id;
    return fonts.find(LAST_FACE, bold, italic);
}

std::unordered_map<std::uint32_t, double> auto_heights(const TavrinelBook& book, std::uint32_t sheet,
                                                       const SheetLayout& layout, const FontStore& fonts,
                                                       const std::pair<std::string, std::uint32_t>& font,
                                                       const Area& area) {
    // Gets an entry only for rows with a filled cell that are neither hidden nor fixed; for the
    // others the caller falls back on row_pt.
    std::unordered_map<std::uint32_t, double> out;
    const auto& cells = book.workbook.sheets.at(sheet).cells;
    const double base = layout.default_row_height.value_or(DEFAULT_ROW);
    auto in_merge = [&](std::uint32_t r, std::uint32_t c) {
        return std::any_of(layout.merges.begin(), layout.merges.end(), [&](const auto& m) { return m.contains(r, c); });
    };
    // A height the file gives without fixing it is where the row starts: it
    // grows to its largest font, as a typed row does, and never shrinks.
    auto start = [&](std::uint32_t r) {
        auto it = layout.row_heights.find(r);
        return it != layout.row_heights.end() ? it->second : base;
    };
    cells.for_each_in(
        area.first_row, area.first_col, area.last_row, area.last_col,
        [&](std::uint32_t r, std::uint32_t c, const auto&) {
            if (layout.custom_row_heights.find(r) != layout.custom_row_heights.end() || layout.hidden_rows.contains(r))
                return;
            if (book.workbook.value(sheet, r, c).is_empty()) return;
            auto st = book.cell_styles.find(CellKey{sheet, r, c});
            const CellStyle* style = st == book.cell_styles.end() ? nullptr : &st->second;
            const std::uint32_t s = style && style->font_size ? *style->font_size : font.second;
            // Font sizes are in hundredths of a point, and the line is rounded up to whole pixels
            // of 0.75 point. Size 1100 gives 19.25, so 20 pixels and 15 points. Size 800 gives
            // exactly 14, and the small subtraction keeps a floating-point excess from lifting it
            // to 15.
            const double line = std::ceil(s / 100.0 * 1.3125 / 0.75 - 0.000000001) * 0.75;
            double height = line;
            // A wrapped cell inside a merge counts as one line, since its text is not confined to
            // its own column. The merge list is searched last, for wrapped cells only.
            if (style && style->wrap && !in_merge(r, c)) {
                const std::string text = displayed(book, sheet, r, c);
                const std::string& family = style->font_name ? *style->font_name : font.first;
                if (auto face = resolve_face(fonts, family, style->bold, style->italic)) {
                    const auto laid = lay_out(fonts, text, s / 100.0, *face, true, col_pt(layout, c) - 3, 0);
                    // Uses the number of lines times the line height above, not the laid-out
                    // height: three lines at size 1100 make 45 points.
                    height = static_cast<double>(std::max<std::size_t>(laid.lines.size(), 1)) * line;
                }
            }
            // The first filled cell seeds the row with its starting height, and later ones can
            // only raise it.
            auto [it, fresh] = out.try_emplace(r, start(r));
            it->second = std::max(it->second, height);
        });
    return out;
}

std::vector<std::uint32_t> rows_values_move(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t input_row,
                                            std::span<const tavrinel_calc::graph::CellKey> formulas) {
    // The edited row is in the result whatever its style. A formula's row joins if its cell wraps,
    // because a new value can change the number of lines there.
    std::vector<std::uint32_t> out{input_row};
    // The sheet's wrapped cells, most often none, then those of them fed.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> wrapped;
    const auto& styles = book.cell_styles;
    // Styles are ordered by sheet, so the walk starts at the sheet's first key and stops at the
    // first key of another sheet.
    for (auto it = styles.lower_bound(CellKey{sheet, 0, 0}); it != styles.end() && std::get<0>(it->first) == sheet;
         ++it)
        if (it->second.wrap) wrapped.emplace_back(std::get<1>(it->first), std::get<2>(it->first));
    std::sort(wrapped.begin(), wrapped.end());
    if (!wrapped.empty())
        for (const auto& k : formulas)
            if (k.sheet == sheet && std::binary_search(wrapped.begin(), wrapped.end(), std::pair{k.row, k.col}))
                out.push_back(k.row);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace tavrinel_ffi::sheet::print

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
namespace sp = tavrinel_ffi::sheet::print;

extern "C" int tavrinel_book_auto_row_heights(const TavrinelBook* book, uint32_t sheet, uint32_t first_row,
                                              uint32_t last_row, double* heights, uint8_t* custom) noexcept {
    // The texts of whole rows.
    const ReadScope read({{sheet, first_row, 0, std::max(first_row, last_row), MAX_COLS - 1}, true});
    // The order of the rows is tested before the subtraction, which would wrap around otherwise.
    // Both ends are included, so a difference of MAX_HEIGHT_ROWS is already one row too many.
    if (heights == nullptr || last_row < first_row || std::uint64_t{last_row} - first_row >= sp::MAX_HEIGHT_ROWS) {
        render::fail("строки r1 ≤ r2, heights не NULL / rows r1 ≤ r2, non-null heights");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto& store = tavrinel_layout::font::shared_store();
        if (!store) {
            render::fail("шрифты не загружены / fonts unavailable");
            return render::IO_FAILED;
        }
        static const SheetLayout empty;
        const SheetLayout* own = b.layout_at(sheet);
        const SheetLayout& layout = own ? *own : empty;
        const auto measured = sp::auto_heights(b, sheet, layout, *store, sp::default_font_of(b),
                                               sp::Area{first_row, 0, last_row, MAX_COLS - 1});
        // A 64-bit counter, because a 32-bit one would wrap and never end if `last_row` were the
        // largest 32-bit value.
        for (std::uint64_t row = first_row; row <= last_row; ++row) {
            const std::size_t i = row - first_row;
            const auto r = static_cast<std::uint32_t>(row);
            auto it = measured.find(r);
            double h = it != measured.end() ? it->second : sp::row_pt(layout, r);
            if (layout.hidden_rows.contains(r)) h = 0;
            heights[i] = h;
            // `custom` is optional; it marks the rows whose height is fixed, which auto_heights
            // leaves unmeasured.
            if (custom) custom[i] = layout.custom_row_heights.find(r) != layout.custom_row_heights.end();
        }
        return render::OK;
    });
}
