// Inserting and deleting rows, columns and blocks of cells.
#include "tavrinel-ffi/sheet/restructure.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/sheets.h"

namespace tavrinel_ffi::sheet {

namespace {

// Sheet protection bits for the four band edits.
constexpr std::uint32_t INSERT_COLUMNS = 0x20, INSERT_ROWS = 0x40, DELETE_COLUMNS = 0x100, DELETE_ROWS = 0x200;

// The rows above the first one a rule moves keep their pages, shared with
// the old map; the rest of the sheet is laid out anew.
template <class Map>
Map moved(const Map& map, std::uint64_t sheet, bool columns, std::uint32_t at, std::int64_t count, Cross cross) {
    const std::uint32_t limit = columns ? MAX_COLS : MAX_ROWS;
    // A column edit touches entries in every row of its lanes, so the rebuild starts at the first
    // lane, or at row 0 without lanes. A row edit changes nothing above `at`.
    const std::uint32_t first = columns ? (cross ? cross->first : 0) : at;
    // The rule keeps the order along the axis and never sends two entries
    // to one key, so only the change of order across a block needs a sort.
    std::vector<std::pair<CellKey, typename Map::mapped_type>> sheet_entries;
    for (auto it = map.lower_bound(CellKey{sheet, first, 0}), hi = map.lower_bound(end_key(sheet)); it != hi; ++it) {
        auto [s, r, c] = it->first;
        const std::uint32_t row = std::uint32_t(r), col = std::uint32_t(c);
        const std::uint32_t across = columns ? row : col;
        if (!cross || (across >= cross->first && across <= cross->second)) {
            // No target means the entry was deleted or pushed off the sheet, and it is left out of
            // the new map.
            auto to = band_point(columns ? col : row, at, count, limit);
            if (!to) continue;
            sheet_entries.emplace_back(columns ? CellKey{s, row, *to} : CellKey{s, *to, col}, it->second);
        } else {
            // Entries outside the lanes keep their key but must still be collected, because
            // everything from `first` down is replaced below.
            sheet_entries.emplace_back(it->first, it->second);
        }
    }
    // Lanes can break the key order. Inserting one row at 2 within column 0 sends (2, 0) to (3, 0)
    // while (2, 1) stays, so the collected list has (3, 0) before (2, 1).
    if (cross)
        std::stable_sort(sheet_entries.begin(), sheet_entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    Map out = map;
    out.replace_rows_from(sheet, first, std::move(sheet_entries));
    return out;
}

// The map with the entries of `sheet` moved down by one row for every listed
// row (ascending, not empty) at or above theirs; those pushed off the sheet
// dropped.
template <class Map>
Map spread(const Map& map, std::uint64_t sheet, std::span<const std::uint32_t> before) {
    const std::uint32_t first = before.front();
    // The rule keeps the order of the entries.
    std::vector<std::pair<CellKey, typename Map::mapped_type>> sheet_entries;
    for (auto it = map.lower_bound(CellKey{sheet, first, 0}), hi = map.lower_bound(end_key(sheet)); it != hi; ++it) {
        auto [s, r, c] = it->first;
        // Counts the listed rows at or above this one, repeats included. With 2, 2, 5 listed, row
        // 2 goes to 4, row 4 to 6 and row 5 to 8.
        const auto below = std::upper_bound(before.begin(), before.end(), std::uint32_t(r)) - before.begin();
        const std::uint64_t to = std::uint64_t(r) + std::uint64_t(below);
        if (to >= MAX_ROWS) continue;
        sheet_entries.emplace_back(CellKey{s, std::uint32_t(to), c}, it->second);
    }
    Map out = map;
    out.replace_rows_from(sheet, first, std::move(sheet_entries));
    return out;
}

// The engine moves a table's area with its columns but keeps its list of
// column names: the names follow their columns, a deleted column's name
// goes and an inserted column inside the table gets a generated one.
void follow_columns(Workbook& wb, const std::vector<tavrinel_calc::tables::Table>& before, std::uint32_t sheet,
                    std::uint32_t at, std::int64_t count, const std::string& stem) {
    bool renamed = false;
    for (auto& t : wb.tables) {
        if (t.sheet != sheet) continue;
        // Tables are paired with their earlier state by name. One with no earlier state, or whose
        // columns did not move, keeps its names as they are.
        auto old = std::find_if(before.begin(), before.end(), [&](const auto& o) { return o.name == t.name; });
        if (old == before.end() || (old->area.col1 == t.area.col1 && old->area.col2 == t.area.col2)) continue;
        // One slot for each column of the new area; slots no old column lands in stay empty for
        // name_new_columns. If columns 2 to 4 are named A, B, C and one column is inserted at 3,
        // making the area 2 to 5, the slots are A, empty, B, C, and the empty one is first offered
        // the stem with 2.
        std::vector<std::string> names(std::size_t(t.area.col2 - t.area.col1) + 1);
        for (std::size_t i = 0; i < old->columns.size(); ++i) {
            auto to = band_point(old->area.col1 + std::uint32_t(i), at, count, MAX_COLS);
            // A surviving column can land outside the new area, so the bounds are tested before
            // the index is formed.
            if (to && *to >= t.area.col1 && *to <= t.area.col2) names[*to - t.area.col1] = old->columns[i];
        }
        name_new_columns(names, stem);
        // The comparison has to come before the move below. A table that merely slid sideways
        // keeps equal names and does not ask for a graph rebuild.
        renamed = renamed || names != t.columns;
        t.columns = std::move(names);
    }
    // Structured references find their columns by name.
    if (renamed) {
        // Done once after the loop, however many tables were renamed.
        wb.graph = tavrinel_calc::graph::Graph::rebuild(wb);
        wb.mark_all_dirty();
    }
}

// Expects arguments its callers have already checked. The first lambda builds the moved formats,
// styles and layouts from the book it is given; the second edits the workbook and returns an error
// text when the engine refuses. Both must apply the same `at`, `count` and `cross`, or formats and
// merges would part from their cells.
int band_edit(TavrinelBook& b, std::uint32_t sheet, bool columns, std::uint32_t at, std::int64_t count, Cross cross) {
    const std::string name = b.workbook.sheets[sheet].name;
    const std::string stem = b.russian() ? "Столбец" : "Column";
    return transact(
        b,
        [&](const TavrinelBook& from) {
            Stores s{band_moved(from.cell_formats, sheet, columns, at, count, cross),
                     band_moved(from.cell_styles, sheet, columns, at, count, cross), from.layouts};
            // The list of layouts may be shorter than the list of sheets; a sheet without a layout
            // has nothing to move here.
            if (sheet < s.layouts.size()) {
                if (cross)
                    s.layouts[sheet].shift_band(!columns, at, count, cross->first, cross->second);
                else
                    s.layouts[sheet].restructure(!columns, at, count, name);
            }
            return s;
        },
        [&](Workbook& wb) -> std::optional<std::string> {
            // Copied before the engine runs, because follow_columns needs the old areas and names.
            // Mind the flags: shift_cells and both layout calls take true for rows,
            // restructure_band takes true for columns.
            const auto before = wb.tables;
            auto ok = cross ? wb.shift_cells(sheet, !columns, at, count, cross->first, cross->second)
                            : wb.restructure_band(sheet, columns, at, count, std::nullopt);
            if (!ok) return ok.error();
            if (columns) follow_columns(wb, before, sheet, at, count, stem);
            return std::nullopt;
        },
        true);
}

int band_call(TavrinelBook* book, std::uint32_t sheet, bool columns, std::uint32_t at, std::uint32_t count,
              bool insert) {
    return book_call(book, [&](TavrinelBook& b) {
        const std::uint32_t bit =
            columns ? (insert ? INSERT_COLUMNS : DELETE_COLUMNS) : (insert ? INSERT_ROWS : DELETE_ROWS);
        // Protection is asked before any range check, so a refused caller gets that answer even
        // with a bad position. The count becomes signed only afterwards, and any 32-bit count can
        // be negated in 64 bits without loss.
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::allowed(bit)); rc != render::OK) return rc;
        return restructure(b, sheet, columns, at, insert ? std::int64_t(count) : -std::int64_t(count));
    });
}

}  // namespace

// Works in two passes, so that a given name further along is never taken by an earlier gap. With
// the stem Column, the list empty, Column1, empty becomes Column2, Column1, Column3.
void name_new_columns(std::vector<std::string>& names, const std::string& stem) {
    // Names compare folded, and folding goes character by character, so the
    // folded stem followed by the digits is the candidate's folded form.
    std::unordered_set<std::string> taken;
    taken.reserve(names.size());
    for (const auto& n : names)
        if (!n.empty()) taken.insert(tavrinel_calc::casefold::fold(n));
    const std::string folded_stem = tavrinel_calc::casefold::fold(stem);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        for (std::uint64_t n = i + 1;; ++n) {
            const std::string digits = std::to_string(n);
            // The insertion both tests the candidate and reserves it, so two gaps cannot get the
            // same name. The search ends because the set of taken names is finite.
            if (taken.insert(folded_stem + digits).second) {
                names[i] = stem + digits;
                break;
            }
        }
    }
}

// Inserting 2 at 5 leaves 4 alone and sends 5 to 7; with a limit of 10, position 8 would reach 10
// and gives none. Deleting 2 at 5 gives none for 5 and 6 and sends 7 to 5.
std::optional<std::uint32_t> band_point(std::uint32_t p, std::uint32_t at, std::int64_t count, std::uint32_t limit) {
    if (p < at) return p;
    if (count >= 0) {
        const std::uint64_t to = std::uint64_t(p) + std::uint64_t(count);
        if (to >= limit) return std::nullopt;
        return std::uint32_t(to);
    }
    const std::uint64_t n = std::uint64_t(-count);
    // The sum is made in 64 bits and then capped, so a large count cannot wrap the end of the band
    // round to a small number.
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(at) + n, std::numeric_limits<std::uint32_t>::max());
    if (p < end) return std::nullopt;
    return std::uint32_t(p - n);
}

FormatMap band_moved(const FormatMap& map, std::uint64_t sheet, bool columns, std::uint32_t at, std::int64_t count,
                     Cross cross) {
    return moved(map, sheet, columns, at, count, cross);
}

StyleMap band_moved(const StyleMap& map, std::uint64_t sheet, bool columns, std::uint32_t at, std::int64_t count,
                    Cross cross) {
    return moved(map, sheet, columns, at, count, cross);
}

// Does not ask for sheet protection itself; band_call does so before coming here, and another
// caller has to do the same.
int restructure(TavrinelBook& b, std::uint32_t sheet, bool columns, std::uint32_t at, std::int64_t count) {
    if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
    const std::uint32_t limit = columns ? MAX_COLS : MAX_ROWS;
    const std::uint64_t magnitude = count < 0 ? std::uint64_t(-count) : std::uint64_t(count);
    // Position and size are tested separately, so a band that starts on the sheet but runs past
    // its edge gets through these checks.
    if (at >= limit || count == 0 || magnitude > limit) {
        render::fail(BAND_RANGE_TEXT);
        return render::BAD_ARGUMENT;
    }
    return band_edit(b, sheet, columns, at, count, std::nullopt);
}

int insert_rows_before(TavrinelBook& b, std::uint32_t sheet, std::span<const std::uint32_t> before) {
    if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
    // The test for empty must come first, since back() needs an element. Once the list is sorted,
    // its last row alone decides whether all are on the sheet. Repeats pass.
    if (before.empty() || before.size() > MAX_ROWS || !std::ranges::is_sorted(before) || before.back() >= MAX_ROWS) {
        render::fail(BAND_RANGE_TEXT);
        return render::BAD_ARGUMENT;
    }
    // The bands from the last up, so that each one's row is still where it was.
    std::vector<std::pair<std::uint32_t, std::int64_t>> bands;
    // Equal rows are adjacent, so they merge into one band: 2, 2, 5 becomes one row at 5, then two
    // rows at 2.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        if (!bands.empty() && bands.back().first == *it)
            ++bands.back().second;
        else
            bands.emplace_back(*it, 1);
    const std::string name = b.workbook.sheets[sheet].name;
    return transact(
        b,
        [&](const TavrinelBook& from) {
            // The maps take all insertions in one pass while layouts and workbook go band by band,
            // and the results must agree. With 2, 2, 5 listed, row 5 goes to 6 and then to 8, the
            // same 8 that spread gives.
            Stores s{spread(from.cell_formats, sheet, before), spread(from.cell_styles, sheet, before), from.layouts};
            if (sheet < s.layouts.size())
                for (const auto& [at, count] : bands) s.layouts[sheet].restructure(true, at, count, name);
            return s;
        },
        [&](Workbook& wb) -> std::optional<std::string> {
            // The first band the engine refuses ends the loop, and its error becomes the result of
            // the edit.
            for (const auto& [at, count] : bands)
                if (auto ok = wb.restructure_band(sheet, false, at, count, std::nullopt); !ok) return ok.error();
            return std::nullopt;
        },
        true);
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

extern "C" int tavrinel_book_insert_rows(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) noexcept {
    return band_call(book, sheet, false, at, count, true);
}

extern "C" int tavrinel_book_insert_rows_before(TavrinelBook* book, uint32_t sheet, const uint32_t* rows,
                                                uint32_t count) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::allowed(INSERT_ROWS)); rc != render::OK)
            return rc;
        // A null list with a count of zero passes here and is refused as empty by
        // insert_rows_before, with the same text.
        if (!rows && count > 0) {
            render::fail(BAND_RANGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        return insert_rows_before(b, sheet, std::span(rows, count));
    });
}

extern "C" int tavrinel_book_insert_cols(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) noexcept {
    return band_call(book, sheet, true, at, count, true);
}

extern "C" int tavrinel_book_delete_rows(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) noexcept {
    return band_call(book, sheet, false, at, count, false);
}

extern "C" int tavrinel_book_delete_cols(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) noexcept {
    return band_call(book, sheet, true, at, count, false);
}

extern "C" int tavrinel_book_shift_cells(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                         uint32_t row2, uint32_t col2, int32_t insert, int32_t vertical) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        // Shifting a block asks for a sheet change as a whole, not for one of the four row and
        // column bits.
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::sheet_change()); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // Reversed corners are refused here, which the unsigned subtractions for the length below
        // rely on.
        if (row2 < row1 || col2 >= MAX_COLS || row2 >= MAX_ROWS || col2 < col1) {
            render::fail(BLOCK_RANGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        const bool down = vertical != 0;
        if (const SheetLayout* layout = b.layout_at(sheet)) {
            // The region whose cells move: from the block to the sheet's edge.
            const Rect region = down ? Rect{row1, col1, MAX_ROWS - 1, col2} : Rect{row1, col1, row2, MAX_COLS - 1};
            // A merge wholly inside the region moves with it and one wholly outside stays; only
            // one crossing the border stops the edit. Shifting columns 1 to 2 down from row 1
            // allows a merge over columns 1 to 2 in row 5, but not one over columns 2 to 3.
            for (const auto& m : layout->merges) {
                const bool meets = m.first_row <= region.r2 && region.r1 <= m.last_row && m.first_col <= region.c2 &&
                                   region.c1 <= m.last_col;
                const bool inside = m.first_row >= region.r1 && m.last_row <= region.r2 && m.first_col >= region.c1 &&
                                    m.last_col <= region.c2;
                if (meets && !inside) {
                    render::fail(MERGE_PART_TEXT);
                    return render::BAD_ARGUMENT;
                }
            }
        }
        // The block becomes a band along the moving axis plus lanes across it. Deleting rows 3 to
        // 5 of columns 1 to 2 with cells moving up gives `at` 3, a count of -3 and lanes 1 to 2.
        const std::uint32_t at = down ? row1 : col1;
        const std::int64_t n = down ? std::int64_t(row2 - row1) + 1 : std::int64_t(col2 - col1) + 1;
        const Cross cross = down ? std::pair{col1, col2} : std::pair{row1, row2};
        // Calls band_edit directly, since restructure has no lanes to pass on; the checks above
        // stand in for its own.
        return band_edit(b, sheet, !down, at, insert != 0 ? n : -n, cross);
    });
}
