// Cell texts on printed pages.
#include "tavrinel-ffi/sheet/sheet_print/cell_text.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-ffi/sheet/cells.h"

namespace tavrinel_ffi::sheet::print {

namespace {

// Turns one cell of a page run into at most one placed text. cell_text takes the displayed text,
// combines the cell's own style with its conditional look, and asks Run::cell_box for the
// rectangle. Unwrapped text is then measured against that room, which decides between full size, a
// slight shrink, a row of "#" and spilling sideways; the spill asks Run::covering about each
// neighbour it wants to cross. The result goes to place_text, which gets the page's item list.
// Nothing is kept between calls: all input comes from the Run, whose owner, xs and ys must match
// its row and column bounds.
constexpr double SHRINK_SLACK = 1.08;
constexpr double CELL_PAD = 3;
constexpr double INDENT_STEP = 7.5;
constexpr double MIN_HASH = 0.1;

using tavrinel_calc_xlsx::style::HAlign;
using tavrinel_calc_xlsx::style::Underline;

// Default alignment when the style says General or is absent: numbers right (2), booleans and
// errors centred (1), everything else left (0). The style switch in cell_text uses the same codes
// and adds 3 for justified.
std::uint8_t by_value(const tavrinel_calc::value::Value& v) {
    if (v.is_number()) return 2;
    if (v.is_bool() || v.is_error()) return 1;
    return 0;
}

}  // namespace

const Merge* Run::covering(std::uint32_t row, std::uint32_t col) const {
    if (row < first_row || row > last_row || col < first_col || col > last_col) return nullptr;
    const std::size_t width = std::size_t{last_col} - first_col + 1;
    // owner is indexed relative to the run, not the sheet. In a run starting at row 10 and
    // spanning columns 2 to 5 the width is 4, so cell (11, 3) reads entry 1 * 4 + 1 = 5.
    const std::int32_t i = owner[(std::size_t{row} - first_row) * width + (col - first_col)];
    return i < 0 ? nullptr : &layout.merges[static_cast<std::size_t>(i)];
}

Box Run::cell_box(std::uint32_t row, std::uint32_t col) const {
    std::uint32_t r1 = row, c1 = col, r2 = row, c2 = col;
    // Only the top-left cell of a merge is a key here, so any other cell gets a box of its own
    // size. A merge over rows 3 to 8 in a run that ends at row 5 is cut to rows 3 to 5.
    if (auto it = merges.find(cell_key(row, col)); it != merges.end()) {
        r2 = it->second.last_row;
        c2 = it->second.last_col;
    }
    r1 = std::max(r1, first_row);
    c1 = std::max(c1, first_col);
    r2 = std::min(r2, last_row);
    c2 = std::min(c2, last_col);
    // A range that misses the run (another range with the same top-left
    // cell replaced it) has no box here.
    if (r1 > r2 || c1 > c2) return {};
    // The far edge is the start of the next column or row, so xs and ys need one entry more than
    // the run has columns and rows.
    const double left = x(c1), top = y(r1);
    return {left, top, x(c2 + 1) - left, y(r2 + 1) - top};
}

void cell_text(const Run& run, std::vector<PageItem>& items, std::uint32_t row, std::uint32_t col) {
    const TavrinelBook& book = run.book;
    const auto value = book.workbook.value(run.sheet, row, col);
    if (value.is_empty()) return;
    std::string text = displayed(book, run.sheet, row, col);
    if (text.empty()) return;
    auto st = book.cell_styles.find(CellKey{run.sheet, row, col});
    const CellStyle* style = st == book.cell_styles.end() ? nullptr : &st->second;
    auto lk = run.looks.find(sheet_cond::Cell{row, col});
    const sheet_cond::CondLook* look = lk == run.looks.end() ? nullptr : &lk->second;

    const std::string& family = style && style->font_name ? *style->font_name : run.font_name;
    const bool bold = (look && look->bold) || (style && style->bold);
    const bool italic = (look && look->italic) || (style && style->italic);
    const auto face = resolve_face(run.fonts, family, bold, italic);
    if (!face) return;
    const double s = run.scale;
    // The style's size is in hundredths of a point while the run's is in points: 1050 at scale 0.8
    // gives 8.4.
    double size = (style && style->font_size ? *style->font_size / 100.0 : run.font_size) * s;

    std::uint8_t halign = by_value(value);
    bool wrap = false;
    std::uint8_t valign = 0;
    double indent = 0;
    bool underline = false, strike = false;
    if (style) {
        switch (style->halign) {
            case HAlign::General:
                break;
            case HAlign::Left:
            case HAlign::Fill:
                halign = 0;
                break;
            case HAlign::Center:
            case HAlign::CenterContinuous:
                halign = 1;
                break;
            case HAlign::Right:
                halign = 2;
                break;
            case HAlign::Justify:
            case HAlign::Distributed:
                halign = 3;
                break;
        }
        // Justified and distributed text wraps even without the wrap flag, so it skips the width
        // fitting below.
        wrap = style->wrap || style->halign == HAlign::Justify || style->halign == HAlign::Distributed;
        valign = static_cast<std::uint8_t>(style->valign);
        indent = style->indent * INDENT_STEP * s;
        underline = style->underline != Underline::None;
        strike = style->strike;
    }
    std::uint32_t color = 0x000000;
    if (look && look->font_color)
        color = *look->font_color;
    else if (style && style->font_color)
        color = *style->font_color;

    const Box box = run.cell_box(row, col);
    // A hidden column or row prints nothing, not even spilled over its neighbours.
    if (!(box.width > 0) || !(box.height > 0)) return;
    double clip_left = box.x, clip_right = box.x + box.width;
    if (!wrap) {
        const double w = natural_width(run.fonts, text, size, *face);
        // The indent was scaled with the page but the padding is a fixed 3 points. The room can
        // turn out negative in a narrow cell.
        const double a = box.width - CELL_PAD - indent;
        const bool merged = run.merges.contains(cell_key(row, col));
        if (w <= a) {
        } else if (w <= SHRINK_SLACK * a && (value.is_number() || merged)) {
            // Since w is above a and at most 1.08 * a, both are positive here and the division
            // holds. With room for 50, a width of 52 shrinks the size by 50/52, while 55 is past
            // the limit of 54.
            size *= a / w;
        } else if (value.is_number()) {
            const double g = std::max(natural_width(run.fonts, "#", size, *face), MIN_HASH);
            // A number is never cut, as a cut one would read as another value. A box 43 wide with
            // "#" 5 wide gets floor(40 / 5) = 8 signs, and even the narrowest box gets one.
            const double n = std::max(std::floor((box.width - CELL_PAD) / g), 1.0);
            text.assign(static_cast<std::size_t>(n), '#');
        } else if (!merged) {
            const double excess = w - a;
            // Text overflows away from the side it is aligned to. With an excess of 60,
            // left-aligned text needs 60 on the right, right-aligned 60 on the left, and centred
            // 30 on each side.
            double right = excess, left = 0;
            if (halign == 1)
                right = left = excess / 2;
            else if (halign == 2)
                std::swap(right, left);
            auto open = [&](std::uint32_t c) {
                return book.workbook.value(run.sheet, row, c).is_empty() && run.covering(row, c) == nullptr;
            };
            bool moved = false;
            // Each empty neighbour gives its whole width, and the clip moves to that column's far
            // edge. An excess of 60 over columns 48 wide takes two: 12 remain after the first,
            // none after the second. A filled or merged cell, or the end of the run, stops it.
            for (std::uint32_t c = col; right > 0 && c < run.last_col && open(c + 1); ++c) {
                clip_right = run.x(c + 2);
                right -= s * col_pt(run.layout, c + 1);
                moved = true;
            }
            // The test against first_col comes before c - 1 is formed, so the unsigned column
            // cannot wrap below zero.
            for (std::uint32_t c = col; left > 0 && c > run.first_col && open(c - 1); --c) {
                clip_left = run.x(c - 1);
                left -= s * col_pt(run.layout, c - 1);
                moved = true;
            }
            // Plain text prefers spilling at full size; a near miss is shrunk only when neither
            // side gave way. Anything wider stays cut at the box.
            if (!moved && w <= SHRINK_SLACK * a) size *= a / w;
        }
    }
    TextBox request;
    request.x = box.x;
    request.y = box.y;
    request.width = box.width;
    request.height = box.height;
    // Only the clip grows with a spill. The box stays the cell's own, so alignment is still
    // measured against the cell.
    request.clip_left = clip_left;
    request.clip_right = clip_right;
    request.text = text;
    request.size = size;
    request.indent = indent;
    request.font = *face;
    request.color = color;
    request.valign = valign;
    request.halign = halign;
    request.underline = underline;
    request.strike = strike;
    request.wrap = wrap;
    place_text(run.fonts, items, request);
}

}  // namespace tavrinel_ffi::sheet::print
