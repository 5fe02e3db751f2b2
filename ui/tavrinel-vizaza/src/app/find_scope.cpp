/*
 * Collects the cells a search matches, one sheet after another, as sheet, row and column. A text
 * search steps the workbook's own find from hit to hit. When a format is set, those hits are
 * filtered by style, and with blank text the used range is scanned for the style alone. The app is
 * only read.
 */
#include "tavrinel-vizaza/src/app/find_scope.h"

#include <set>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/src/app.h"
#include "tavrinel-vizaza/src/book/edits.h"

namespace tavrinel_vizaza::app {

using Found = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

bool style_matches(const book::CellStyle& cell, const book::CellStyle& wanted) {
    return cell.fill == wanted.fill && cell.color == wanted.color && cell.bold == wanted.bold &&
           cell.italic == wanted.italic && cell.underline == wanted.underline && cell.strike == wanted.strike;
}

Found find_all_on_text(const App& app, std::uint32_t sheet, std::string_view text, book::FindOptions flags) {
    Found out;
    // The search wraps, so a cell met twice means the sheet is covered. With matches in A1 and C3
    // the hits run A1, C3, A1, and the third ends the loop.
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    // From the sheet's very end, so the first match is the first cell's.
    std::uint32_t row = LAST_ROW, col = LAST_COL;
    while (out.size() < FIND_MATCH_LIMIT) {
        auto hit = app.book.find(sheet, text, flags, row, col);
        if (!hit || !seen.insert(*hit).second) break;
        out.push_back(*hit);
        std::tie(row, col) = *hit;
    }
    return out;
}

Found find_all_on(const App& app, std::uint32_t sheet, std::string_view text, book::FindOptions flags) {
    if (!app.find_format) return find_all_on_text(app, sheet, text, flags);
    const book::CellStyle& wanted = *app.find_format;
    // White space alone counts as no text, which leaves the format to be searched by itself.
    if (!tavrinel_unicode::props::trim_white_space(text).empty()) {
        Found out;
        // The match limit is spent on text hits, before the style is checked.
        for (const auto& at : find_all_on_text(app, sheet, text, flags))
            if (style_matches(book::cell_style(app.book, sheet, at.first, at.second), wanted)) out.push_back(at);
        return out;
    }
    Found out;
    const auto [rows, cols] = app.book.used_range(sheet);
    std::uint64_t looked = 0;
    for (std::uint32_t r = 0; r < rows && looked < FIND_FORMAT_CELLS && out.size() < FIND_MATCH_LIMIT; ++r) {
        // The last row is cut to what is left of the budget. At 16,384 columns, twelve rows take
        // 196,608 cells and the thirteenth is read only 3,392 wide. Inside the loop the budget is
        // never used up, so a zero width means no used columns.
        const std::uint32_t width =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(cols, FIND_FORMAT_CELLS - looked));
        if (width == 0) break;
        // One read a row: a cell at a time would be one kernel call each.
        const auto styles = app.book.range_styles(sheet, r, 0, r, width - 1);
        for (std::uint32_t c = 0; c < width && out.size() < FIND_MATCH_LIMIT; ++c, ++looked) {
            // Cells past the end of a short answer count as default style, so they can still match
            // a plain format.
            const book::CellStyle s = c < styles.size() ? styles[c] : book::CellStyle{};
            if (style_matches(s, wanted)) out.emplace_back(r, c);
        }
    }
    return out;
}

std::vector<SheetCell> find_scope(const App& app, std::string_view text, book::FindOptions flags) {
    std::vector<std::uint32_t> sheets;
    if (app.find_in_book)
        sheets = app.visible_vizaza();
    else
        sheets.push_back(app.active_sheet);
    std::vector<SheetCell> out;
    for (std::uint32_t s : sheets)
        for (const auto& [r, c] : find_all_on(app, s, text, flags)) out.push_back({s, r, c});
    return out;
}

}  // namespace tavrinel_vizaza::app
