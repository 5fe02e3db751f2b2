// Border presets over the style targets, the drawing tool's presets, and the
// presets' icons.
#include "tavrinel-vizaza/app/styling/borders.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace format {

namespace {

// Positions in CellStyle::borders; `set` relies on this order.
constexpr std::size_t LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3;
constexpr float GLYPH_GRID_ALPHA = 0.55f;
// The workbook's line-style codes the presets write.
constexpr std::uint8_t THIN = 1, THICK = 3, DOUBLE = 6;

// Replaces the edge's colour as well as its line, so a coloured border turns to colour 0 when a
// preset touches it.
void set(book::CellStyle& s, std::size_t edge, std::uint8_t line) {
    s.borders[edge] = {0, line};
}

}  // namespace

// Judges a cell by its place in `area`. For the thin outline on rows 2..4 and columns 1..3, cell
// (2, 1) gets left and top lines and cell (3, 2) gets none. The style is taken by value, so the
// caller can compare the result with its original.
book::CellStyle with_preset(book::CellStyle s, std::uint8_t preset, const grid::Range& area, std::uint32_t row,
                            std::uint32_t col) {
    const bool first_col = col == area.first_col, last_col = col == area.last_col;
    const bool first_row = row == area.first_row, last_row = row == area.last_row;
    switch (preset) {
        // All four edges are set on each cell, wherever it lies, which also draws the inner lines.
        case 0:
            for (std::size_t e = 0; e < 4; ++e) set(s, e, THIN);
            break;
        case 3:
            if (last_row) set(s, BOTTOM, THIN);
            break;
        case 4:
            if (last_row) set(s, BOTTOM, DOUBLE);
            break;
        case 5:
            if (first_row) set(s, TOP, THIN);
            break;
        case 6:
            if (first_col) set(s, LEFT, THIN);
            break;
        case 7:
            if (last_col) set(s, RIGHT, THIN);
            break;
        case 8:
            s.borders = {};
            break;
        // The tests are independent, not alternatives: a corner gets two lines, and an area of one
        // cell gets all four.
        default: {
            const std::uint8_t line = preset == 1 ? THIN : THICK;
            if (first_col) set(s, LEFT, line);
            if (last_col) set(s, RIGHT, line);
            if (first_row) set(s, TOP, line);
            if (last_row) set(s, BOTTOM, line);
        }
    }
    return s;
}

void border_glyph(tavrinel_ui::paint::Painter& painter, float cx, float cy, std::uint8_t preset,
                  tavrinel_ui::color::Color line, tavrinel_ui::color::Color grid) {
    // The square runs from offset 0 to 13, so the last row and column below are at 13.
    const float x = cx - 7, y = cy - 7;
    tavrinel_ui::color::Color dots = grid;
    // A grid alpha of 200 becomes 110; the clamp keeps the rounded value within a byte.
    dots.a = static_cast<std::uint8_t>(std::clamp(std::lround(grid.a * GLYPH_GRID_ALPHA), 0L, 255L));
    for (int i = 0; i <= 14; i += 2)
        for (const int across : {0, 7, 13}) {
            painter.fill_rect({x + static_cast<float>(i), y + static_cast<float>(across), 1, 1}, dots);
            painter.fill_rect({x + static_cast<float>(across), y + static_cast<float>(i), 1, 1}, dots);
        }
    const auto row = [&](int at) { painter.fill_rect({x, y + static_cast<float>(at), 14, 1}, line); };
    const auto column = [&](int at) { painter.fill_rect({x + static_cast<float>(at), y, 1, 14}, line); };
    // Inset 0 draws lines at 0 and 13, inset 1 at 1 and 12. Together they make the two-pixel
    // outline of preset 2.
    const auto edges = [&](int inset) {
        row(inset);
        row(13 - inset);
        column(inset);
        column(13 - inset);
    };
    switch (preset) {
        case 1:
            edges(0);
            break;
        case 2:
            edges(0);
            edges(1);
            break;
        case 3:
            row(13);
            break;
        // Lines at 13 and 11 leave a one-pixel gap between them, which reads as a double line.
        case 4:
            row(13);
            row(11);
            break;
        case 5:
            row(0);
            break;
        case 6:
            column(0);
            break;
        case 7:
            column(13);
            break;
        // Only the dotted grid remains, to show that no borders are set.
        case 8:
            break;
        // Preset 0 comes here: the outline plus a middle row and column.
        default:
            edges(0);
            row(7);
            column(7);
    }
}

}  // namespace format

// Collects the edits for all target areas before applying any, so every style read here is the one
// from before the command.
std::optional<std::string> App::borders(std::uint8_t preset) {
    auto targets = style_targets();
    if (!targets) return targets.error();
    const std::vector<grid::Range>& areas = *targets;
    std::vector<Edit> edits;
    const auto holds = [](const grid::Range& a, std::uint32_t row, std::uint32_t col) {
        return row >= a.first_row && row <= a.last_row && col >= a.first_col && col <= a.last_col;
    };
    for (std::size_t k = 0; k < areas.size(); ++k) {
        const grid::Range& r = areas[k];
        // A cell of overlapping areas is judged by the first that holds it;
        // only the earlier areas that meet this one can.
        std::vector<const grid::Range*> earlier;
        for (std::size_t j = 0; j < k; ++j) {
            const grid::Range& o = areas[j];
            if (o.first_row <= r.last_row && o.last_row >= r.first_row && o.first_col <= r.last_col &&
                o.last_col >= r.first_col)
                earlier.push_back(&o);
        }
        const auto styles = book.range_styles(active_sheet, r.first_row, r.first_col, r.last_row, r.last_col);
        const std::uint32_t width = r.last_col - r.first_col + 1;
        for (std::size_t i = 0; i < styles.size(); ++i) {
            // Styles are taken as running row by row. In an area starting at column 2 and three
            // columns wide, i = 5 is the second row and column 4.
            const std::uint32_t row = r.first_row + static_cast<std::uint32_t>(i / width);
            const std::uint32_t col = r.first_col + static_cast<std::uint32_t>(i % width);
            // A shared cell is visited once for each area that holds it, but gets the same holder
            // and starting style each time, so its edits agree.
            const grid::Range* holder = &r;
            for (const grid::Range* o : earlier)
                if (holds(*o, row, col)) {
                    holder = o;
                    break;
                }
            CellStyle s = format::with_preset(styles[i], preset, *holder, row, col);
            // Cells the preset leaves as they were, such as the inside of an outline, make no
            // edit. If none changes, the command ends without calling apply.
            if (s.borders == styles[i].borders) continue;
            edits.push_back(Edit{.style = std::move(s), .sheet = active_sheet, .row = row, .col = col});
        }
    }
    if (edits.empty()) return {};
    return apply(std::move(edits));
}

}  // namespace tavrinel_vizaza::app
