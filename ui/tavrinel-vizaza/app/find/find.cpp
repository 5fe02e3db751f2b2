// Finding: the matches of one sheet, the scope of a search, stepping from
// match to match across sheets and selecting every match of the sheet.
#include <algorithm>
#include <tuple>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

// Tests single bytes. Bytes of a multi-byte UTF-8 character are never in this set, so trimming
// cannot cut one in half.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Filled by position, so the order here must follow the fields of book::FindOptions.
book::FindOptions options_of(FindFlags f) {
    return {f.match_case, f.whole_cell, f.in_formulas};
}

// Only these six properties are compared; cells that differ in anything else still match.
bool style_matches(const CellStyle& cell, const CellStyle& wanted) {
    return cell.fill == wanted.fill && cell.color == wanted.color && cell.bold == wanted.bold &&
           cell.italic == wanted.italic && cell.underline == wanted.underline && cell.strike == wanted.strike;
}

// Rows of adjoining cells, then runs of rows with the same columns, as
// rectangles; the cells come in row-major order.
std::vector<grid::Range> cells_to_areas(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& cells) {
    // Cells (0,0), (0,1), (1,0), (1,1) and (1,3) first become the runs 0-1 in row 0, 0-1 in row 1
    // and 3 in row 1, then two areas: rows 0-1 by columns 0-1, and the single cell (1,3).
    std::vector<grid::Range> runs;
    for (const auto& [r, c] : cells) {
        if (!runs.empty() && runs.back().first_row == r && runs.back().last_col + 1 == c)
            runs.back().last_col = c;
        else
            runs.push_back({r, c, r, c});
    }
    std::vector<grid::Range> out;
    std::vector<std::size_t> above, here;  // areas ending on the row above and on this row
    std::uint32_t row = NONE;
    for (const grid::Range& run : runs) {
        if (run.first_row != row) {
            // Areas may grow only from the row directly above. After a gap the list is emptied,
            // otherwise a rectangle would cover rows without matches.
            if (row != NONE && run.first_row == row + 1)
                above = std::move(here);
            else
                above.clear();
            here.clear();
            row = run.first_row;
        }
        const auto same = std::find_if(above.begin(), above.end(), [&](std::size_t i) {
            return out[i].first_col == run.first_col && out[i].last_col == run.last_col;
        });
        // Areas are kept as indices because out may reallocate as it grows. One that has been
        // extended moves from above to here, ready for the next row.
        if (same != above.end()) {
            out[*same].last_row = row;
            here.push_back(*same);
            above.erase(same);
        } else {
            out.push_back(run);
            here.push_back(out.size() - 1);
        }
    }
    return out;
}

}  // namespace

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

namespace {

// The workbook's search rule for one cell: the displayed text, or the
// formula's text in formulas, without case unless asked, whole or within.
bool cell_matches(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                  std::string_view needle, FindFlags flags) {
    // The needle must already be lower-cased unless match_case is set, as only the cell's text is
    // folded here. Index 0 of the value stands for an empty cell.
    const book::CellValue v = book.value(sheet, row, col);
    std::string text;
    if (flags.in_formulas) {
        text = book.input(sheet, row, col);
        // In formula mode a cell without a leading "=" falls back to its displayed text, so
        // constants are found by what they show and formulas by what was entered.
        if (text.empty() || text.front() != '=') text = v.index() == 0 ? std::string() : book.text(sheet, row, col);
    } else {
        if (v.index() == 0) return false;
        text = book.text(sheet, row, col);
    }
    if (!flags.match_case) text = tavrinel_unicode::casing::to_lower_utf8(text);
    return flags.whole_cell ? text == needle : text.find(needle) != std::string::npos;
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> App::find_all_on_text(std::uint32_t sheet, std::string_view query,
                                                                           FindFlags flags,
                                                                           std::size_t per_sheet) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // An empty needle would be found inside every text and return each cell that has one.
    if (query.empty()) return out;
    // The workbook's search rebuilds its list of the sheet's cells on every
    // call, so repeating it from match to match is quadratic in the cells;
    // one pass over the used range with the same rule gives the same list.
    const auto [rows, cols] = book.used_range(sheet);
    // Widened to 64 bits before multiplying: 1,048,576 rows by 16,384 columns would overflow 32.
    if (std::uint64_t{rows} * cols <= SCAN_CELLS) {
        const std::string needle =
            flags.match_case ? std::string(query) : tavrinel_unicode::casing::to_lower_utf8(query);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c)
                if (cell_matches(book, sheet, r, c, needle, flags)) {
                    out.emplace_back(r, c);
                    if (out.size() >= per_sheet) return out;
                }
        return out;
    }
    // Each call goes on from the cell it is given and wraps at the end, so starting from the last
    // cell makes the first hit the topmost one.
    auto found = book.find(sheet, query, options_of(flags), LAST_ROW, LAST_COL);
    while (found && out.size() < per_sheet) {
        // Hits must keep ascending. One at or before the last kept means the search came round; a
        // sheet with a single match finds that cell again and stops here.
        if (!out.empty() && *found <= out.back()) break;  // wrapped round
        out.push_back(*found);
        found = book.find(sheet, query, options_of(flags), found->first, found->second);
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> App::find_all_on(std::uint32_t sheet, std::string_view query,
                                                                      FindFlags flags, std::size_t per_sheet) const {
    if (!find_format) return find_all_on_text(sheet, query, flags, per_sheet);
    // Reads the style of one cell at a time; an empty answer counts as the default style.
    const auto matches = [&](std::uint32_t r, std::uint32_t c) {
        const auto styles = book.range_styles(sheet, r, c, r, c);
        return style_matches(styles.empty() ? CellStyle{} : styles[0], *find_format);
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    if (!trimmed(query).empty()) {
        for (const auto& cell : find_all_on_text(sheet, query, flags, per_sheet))
            if (matches(cell.first, cell.second)) out.push_back(cell);
        return out;
    }
    // With no text to look for, the format alone decides, so empty cells in the used range can
    // match too. MAX_CELLS bounds the cells looked at and per_sheet the matches kept.
    const auto [rows, cols] = book.used_range(sheet);
    std::uint64_t seen = 0;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            if (++seen > MAX_CELLS || out.size() >= per_sheet) return out;
            if (matches(r, c)) out.emplace_back(r, c);
        }
    return out;
}

// Matches come sheet by sheet in the order of visible_vizaza, row by row within each; find_step
// relies on this. The limit applies to each sheet, not to the total.
std::vector<SheetCell> App::find_scope(std::string_view query, FindFlags flags, std::size_t per_sheet) const {
    const std::vector<std::uint32_t> sheets =
        find_in_book ? visible_vizaza() : std::vector<std::uint32_t>{active_sheet};
    std::vector<SheetCell> out;
    for (std::uint32_t s : sheets)
        for (const auto& [r, c] : find_all_on(s, query, flags, per_sheet)) out.push_back({s, r, c});
    return out;
}

// Moves to the nearest match after or before the active cell and returns how many there are in the
// scope. With nothing to look for or nothing found it returns 0 and leaves the selection as it
// was.
std::uint32_t App::find_step(std::string_view query, FindFlags flags, bool forward) {
    const std::string q = trimmed(query);
    if (q.empty() && !find_format) return 0;
    const std::vector<std::uint32_t> visible = visible_vizaza();
    const std::vector<SheetCell> matches = find_scope(q, flags);
    if (matches.empty()) return 0;
    // Sheets are compared by their place among the visible ones, the order the matches are listed
    // in, not by their own index.
    const auto rank = [&](std::uint32_t sheet) {
        const auto at = std::find(visible.begin(), visible.end(), sheet);
        return at == visible.end() ? std::size_t{0} : static_cast<std::size_t>(at - visible.begin());
    };
    const Cell from = active_cell();
    const auto here = std::make_tuple(rank(active_sheet), from.row, from.col);
    const auto place = [&](const SheetCell& m) { return std::make_tuple(rank(m.sheet), m.row, m.col); };
    const SheetCell* chosen = nullptr;
    // The list ascends, so the first match past the active cell is the nearest. From rank 0, cell
    // (4,2), with matches at (0,4,2), (0,7,0) and (1,0,0), a forward step takes (0,7,0): the
    // strict comparison skips the current cell. From (1,0,0) nothing follows, so it wraps to the
    // first.
    if (forward) {
        for (const SheetCell& m : matches)
            if (place(m) > here) {
                chosen = &m;
                break;
            }
        if (!chosen) chosen = &matches.front();
    } else {
        for (auto m = matches.rbegin(); m != matches.rend(); ++m)
            if (place(*m) < here) {
                chosen = &*m;
                break;
            }
        if (!chosen) chosen = &matches.back();
    }
    const SheetCell to = *chosen;
    // The sheet changes before the cursor is set, so the new position belongs to the match's
    // sheet; reveal comes last, when the cursor is in place.
    if (to.sheet != active_sheet) switch_sheet(to.sheet);
    extra_areas.clear();
    walk.reset();
    anchor = cursor = {to.row, to.col};
    reveal();
    return static_cast<std::uint32_t>(matches.size());
}

// Searches the active sheet alone, even when find_in_book is set. The result counts cells, not
// areas: a block of two by two gives 4.
book::Result<std::uint32_t> App::select_all_matches(std::string_view query, FindFlags flags) {
    const std::string q = trimmed(query);
    if (q.empty() && !find_format) return std::unexpected(std::string(ENTER_QUERY_TEXT));
    const auto cells = find_all_on(active_sheet, q, flags);
    if (cells.empty()) return std::unexpected("«" + q + "» на этом листе не найдено");
    walk.reset();
    // find_all_on lists cells row by row, the order cells_to_areas needs to join them.
    select_areas(cells_to_areas(cells));
    reveal();
    return static_cast<std::uint32_t>(cells.size());
}

// Trims the query as the searches do, so the message quotes the text that was looked for.
std::string App::not_found(bool whole_book, std::string_view query) const {
    return "«" + trimmed(query) + "» " + (whole_book ? "в книге" : "на листе") + " не найдено";
}

}  // namespace tavrinel_vizaza::app
