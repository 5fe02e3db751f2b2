// Moving blocks of cells and copying cells with their formats and styles.
#include "tavrinel-ffi/sheet/move.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-ffi/sheet/restructure.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/sheets.h"
#include "tavrinel-ffi/sheet/styles.h"

namespace tavrinel_ffi::sheet {

namespace {

using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::sheet_layout::Merge;

// Runs of this type are kept in key order; merged() depends on it, and so do the calls that hand
// its result to replace_rows.
template <class Map>
using Entries = std::vector<std::pair<CellKey, typename Map::mapped_type>>;

// Both corners belong to the rectangle, so a one-cell block has r1 == r2 and c1 == c2.
bool inside(const Rect& r, std::uint32_t row, std::uint32_t col) {
    return row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;
}

// The entries of rows first..last of `sheet`, in key order, but those in
// either rectangle.
template <class Map>
Entries<Map> rows_but(const Map& map, std::uint64_t sheet, std::uint32_t first, std::uint32_t last, const Rect& a,
                      const Rect& b) {
    Entries<Map> out;
    // The end key is the first possible cell of the row after `last`, so the walk takes in every
    // column of `last` without naming the highest one.
    const CellKey end{sheet, last + 1, 0};
    for (auto it = map.lower_bound(CellKey{sheet, first, 0}); it != map.end() && it->first < end; ++it) {
        const auto [s, row, col] = it->first;
        // A caller with only one rectangle to leave out passes it twice.
        if (!inside(a, row, col) && !inside(b, row, col)) out.emplace_back(*it);
    }
    return out;
}

// Two runs in key order with no key in both, as one.
template <class Map>
Entries<Map> merged(Entries<Map> a, Entries<Map> b) {
    Entries<Map> out;
    out.reserve(a.size() + b.size());
    // Neither run is sorted here: both must arrive in key order. Callers ensure that no key is in
    // both by taking the first run from rows_but, which has already left out the rectangle the
    // second run fills.
    std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()), std::make_move_iterator(b.begin()),
               std::make_move_iterator(b.end()), std::back_inserter(out),
               [](const auto& x, const auto& y) { return x.first < y.first; });
    return out;
}

// The rows both rectangles span are laid out anew: the pages wholly inside
// them are made afresh, not copied, and every other page stays shared.
template <class Map>
Map carry(const Map& map, std::uint64_t from_sheet, Rect from, std::uint64_t to_sheet, Rect to) {
    // Signed 64-bit shifts, because a block may move up or left. From row 10 to row 3 gives dr =
    // -7, and an entry at row 12 lands on row 5.
    const std::int64_t dr = std::int64_t(to.r1) - from.r1, dc = std::int64_t(to.c1) - from.c1;
    // A shift of the whole block keeps its key order.
    Entries<Map> moved;
    // Each row is sought afresh at its first column and left after its last, so entries beside the
    // block are not walked. A row with nothing in the block costs one search.
    for (std::uint32_t row = from.r1; row <= from.r2; ++row) {
        const CellKey end{from_sheet, row, from.c2 + 1};
        for (auto it = map.lower_bound(CellKey{from_sheet, row, from.c1}); it != map.end() && it->first < end; ++it) {
            const auto [s, r, c] = it->first;
            moved.emplace_back(CellKey{to_sheet, std::uint32_t(r + dr), std::uint32_t(c + dc)}, it->second);
        }
    }
    Map out = map;
    // On one sheet the two rectangles may overlap, so all rows from the upper edge of one to the
    // lower edge of the other are replaced in a single step, built from the untouched `map`.
    // Moving rows 2–4 to rows 3–5 replaces rows 2–5: what neither rectangle holds stays, and the
    // moved entries are merged in.
    if (from_sheet == to_sheet) {
        const std::uint32_t first = std::min(from.r1, to.r1), last = std::max(from.r2, to.r2);
        out.replace_rows(from_sheet, first, last,
                         merged<Map>(rows_but(map, from_sheet, first, last, from, to), std::move(moved)));
        return out;
    }
    // Between two sheets the row ranges are independent. The source rows lose the block, then the
    // target rows lose what the target rectangle held and gain the moved entries.
    out.replace_rows(from_sheet, from.r1, from.r2, rows_but(map, from_sheet, from.r1, from.r2, from, from));
    out.replace_rows(to_sheet, to.r1, to.r2,
                     merged<Map>(rows_but(map, to_sheet, to.r1, to.r2, to, to), std::move(moved)));
    return out;
}

// A merge of the sheet's side model that the rectangle cuts through.
bool splits_merge(const TavrinelBook& b, std::uint32_t sheet, Rect r) {
    const SheetLayout* layout = b.layout_at(sheet);
    if (layout == nullptr) return false;
    for (const Merge& m : layout->merges) {
        // Two ranges meet when each begins no later than the other ends, on rows and on columns
        // alike. A merge over rows 2–3 and a block over rows 3–5 in the same columns meet at row
        // 3, but row 2 lies outside the block, so the merge is split. A merge wholly inside the
        // block is no obstacle, as it can go along with it.
        const bool meets = m.first_row <= r.r2 && r.r1 <= m.last_row && m.first_col <= r.c2 && r.c1 <= m.last_col;
        const bool inside = m.first_row >= r.r1 && m.last_row <= r.r2 && m.first_col >= r.c1 && m.last_col <= r.c2;
        if (meets && !inside) return true;
    }
    return false;
}

// The braces fill Merge by position, row before column and first corner before last, so this
// depends on the order of its fields.
Merge merge_of(Rect r) {
    return Merge{r.r1, r.c1, r.r2, r.c2};
}

template <class Map>
void copy_entry(Map& map, CellKey from, CellKey to) {
    // A source without an entry clears the target's, so the target ends up with the default too
    // and keeps nothing of its own. The value is copied out before the map is written, so the
    // insertion does not work from a reference into the map it is changing.
    auto it = map.find(from);
    if (it == map.end())
        map.erase(to);
    else
        map.insert_or_assign(to, typename Map::mapped_type(it->second));
}

}  // namespace

FormatMap carried(const FormatMap& map, std::uint64_t from_sheet, Rect from, std::uint64_t to_sheet, Rect to) {
    return carry(map, from_sheet, from, to_sheet, to);
}

StyleMap carried(const StyleMap& map, std::uint64_t from_sheet, Rect from, std::uint64_t to_sheet, Rect to) {
    return carry(map, from_sheet, from, to_sheet, to);
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;

// Moves a block in two halves under transact: the first callback builds new formats, styles and
// layouts from the old book, the second moves the cells in the workbook and returns an error text
// if that fails. Arguments, protection and merges are all checked before transact is called.
extern "C" int tavrinel_book_move_range(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                        uint32_t col2, uint32_t to_sheet, uint32_t to_row, uint32_t to_col) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        // A move changes the target sheet as well, so its protection must allow the change too. On
        // a single sheet the first check already covers it.
        if (to_sheet != sheet)
            if (int rc = sheet_protect::guard(b, to_sheet, Action::sheet_change()); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet) || !sheet_ok(b, to_sheet)) return render::BAD_ARGUMENT;
        if (row2 < row1 || col2 >= MAX_COLS || row2 >= MAX_ROWS || col2 < col1) {
            render::fail(BLOCK_RANGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        // Added in 64 bits, because the target corner has not been checked yet. With to_row =
        // 4294967295 and a block of two rows, a 32-bit sum would wrap to 0 and pass the limit
        // below; here it is 4294967296 and is refused.
        const std::uint64_t last_row = std::uint64_t(to_row) + (row2 - row1);
        const std::uint64_t last_col = std::uint64_t(to_col) + (col2 - col1);
        if (last_row >= MAX_ROWS || last_col >= MAX_COLS) {
            render::fail(BLOCK_DOES_NOT_FIT_TEXT);
            return render::BAD_ARGUMENT;
        }
        const Rect from{row1, col1, row2, col2};
        const Rect to{to_row, to_col, std::uint32_t(last_row), std::uint32_t(last_col)};
        // The target is tested as well as the source: a merge half covered by the arriving block
        // would be cut just as one half taken away would.
        if (splits_merge(b, sheet, from) || splits_merge(b, to_sheet, to)) {
            render::fail(MERGE_PART_TEXT);
            return render::BAD_ARGUMENT;
        }
        // Onto itself: nothing moves.
        if (sheet == to_sheet && row1 == to_row && col1 == to_col) return render::OK;
        return transact(
            b,
            [&](const TavrinelBook& old) {
                Stores s{carried(old.cell_formats, sheet, from, to_sheet, to),
                         carried(old.cell_styles, sheet, from, to_sheet, to), full_layouts(old)};
                // The block is taken out before the target is cleared. When the two overlap on one
                // sheet, clearing first would also wipe the part of the block that lies in the
                // target.
                auto block = s.layouts[sheet].take_block(merge_of(from));
                s.layouts[to_sheet].clear_block(merge_of(to));
                s.layouts[to_sheet].put_block(std::move(block), std::int64_t(to_row) - row1,
                                              std::int64_t(to_col) - col1);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                tavrinel_calc::graph::Area area{sheet, row1, col1, row2, col2};
                if (auto ok = wb.move_range(sheet, area, to_sheet, to_row, to_col); !ok) return ok.error();
                return std::nullopt;
            },
            true);
    });
}

namespace {

// Reported by tavrinel_book_carry_rows when a source row lies outside the block or is listed
// twice.
constexpr char ROWS_TEXT[] = "неверные строки блока / bad rows of the block";

// The entries of rows first..last inside columns c1..c2, by row.
template <class Map>
std::vector<std::vector<std::pair<std::uint32_t, typename Map::mapped_type>>> rows_of(const Map& map,
                                                                                      std::uint64_t sheet, Rect r) {
    // Slot 0 stands for row r1, and each row of the block has a slot, empty if the row holds no
    // entries. Callers can therefore index with row - r1 without a search.
    std::vector<std::vector<std::pair<std::uint32_t, typename Map::mapped_type>>> out(std::size_t(r.r2 - r.r1) + 1);
    const Map& read = map;
    auto it = read.lower_bound(CellKey{sheet, r.r1, r.c1});
    const CellKey end{sheet, std::uint64_t(r.r2) + 1, 0};
    // Entries outside the columns are jumped over, not stepped through. With columns 3–5, an entry
    // at row 4, column 9 sends the iterator to row 5, column 3; one at row 5, column 1 sends it to
    // row 5, column 3. Each jump goes to a greater key, so the loop ends.
    while (it != read.end() && it->first < end) {
        const auto [s, row, col] = it->first;
        if (col < r.c1) {
            it = read.lower_bound(CellKey{s, row, r.c1});
        } else if (col > r.c2) {
            it = read.lower_bound(CellKey{s, row + 1, r.c1});
        } else {
            out[row - r.r1].emplace_back(std::uint32_t(col), it->second);
            ++it;
        }
    }
    return out;
}

FormatMap codes_carried(const FormatMap& map, std::uint64_t sheet, Rect r, std::span<const std::uint32_t> sources) {
    // With no entry in these rows at any column there is nothing to carry or clear, and the map is
    // returned as it is.
    if (map.lower_bound(CellKey{sheet, r.r1, 0}) == map.upper_bound(CellKey{sheet, r.r2, MAX_COLS})) return map;
    const auto by_row = rows_of(map, sheet, r);
    // Row r1 + k takes the codes of row sources[k]. For rows 10–12 and sources {12, 10}, row 10
    // gets the codes of row 12, row 11 those of row 10, and row 12 is left without any. General
    // codes get no entry. Rows are visited upwards and columns rise within each, which gives the
    // key order merged() needs.
    Entries<FormatMap> block;
    for (std::size_t k = 0; k < sources.size(); ++k)
        for (const auto& [col, code] : by_row[sources[k] - r.r1])
            if (!styles::general(code)) block.emplace_back(CellKey{sheet, r.r1 + k, col}, code);
    FormatMap out = map;
    out.replace_rows(sheet, r.r1, r.r2, merged<FormatMap>(rows_but(map, sheet, r.r1, r.r2, r, r), std::move(block)));
    return out;
}

// A cell keeps its own protection flags under the look it takes, as a style write leaves them.
StyleMap styles_carried(const StyleMap& map, std::uint64_t sheet, Rect r, std::span<const std::uint32_t> sources) {
    if (map.lower_bound(CellKey{sheet, r.r1, 0}) == map.upper_bound(CellKey{sheet, r.r2, MAX_COLS})) return map;
    const auto by_row = rows_of(map, sheet, r);
    Entries<StyleMap> block;
    // Unlike the formats, this goes through every row of the block, also those past the end of
    // `sources`. Such a row takes no look, but its cells still have protection flags to keep.
    for (std::uint32_t k = 0; k < by_row.size(); ++k) {
        const auto& held = by_row[k];
        static const std::vector<std::pair<std::uint32_t, CellStyle>> none;
        const auto& came = k < sources.size() ? by_row[sources[k] - r.r1] : none;
        std::size_t h = 0, c = 0;
        // Walks two column-sorted lists together: `held`, what the row has now, and `came`, what
        // its source row has. If held has column 2 and came has 2 and 4, column 2 takes the new
        // look with its old flags, and column 4 takes the new look with both flags off.
        while (h < held.size() || c < came.size()) {
            // MAX_COLS stands for a list that has run out. It is greater than any real column, so
            // the other list supplies the minimum.
            const std::uint32_t col =
                std::min(h < held.size() ? held[h].first : MAX_COLS, c < came.size() ? came[c].first : MAX_COLS);
            CellStyle next = c < came.size() && came[c].first == col ? came[c++].second : CellStyle{};
            const bool kept = h < held.size() && held[h].first == col;
            next.unlocked = kept && held[h].second.unlocked;
            next.hidden = kept && held[h].second.hidden;
            if (kept) ++h;
            // A cell found only in `held` reaches this point as a default style plus its own
            // flags. It is stored only if a flag is set; otherwise the entry disappears.
            if (!next.is_default()) block.emplace_back(CellKey{sheet, std::uint64_t(r.r1) + k, col}, std::move(next));
        }
    }
    StyleMap out = map;
    out.replace_rows(sheet, r.r1, r.r2, merged<StyleMap>(rows_but(map, sheet, r.r1, r.r2, r, r), std::move(block)));
    return out;
}

}  // namespace

extern "C" int tavrinel_book_carry_rows(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                        uint32_t col2, const uint32_t* sources, uint32_t count, uint32_t flags,
                                        uint32_t* formulas, uint64_t capacity, uint64_t* formula_count) noexcept {
    // Stores what it carries; its recalculation waits while held.
    const HeldScope held;
    if ((sources == nullptr && count > 0) || (formulas == nullptr && capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (formula_count != nullptr) *formula_count = 0;
    return book_call(book, [&](TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // Fewer sources than rows are allowed, and the rows left over take nothing. Only bit 0 of
        // `flags` is accepted.
        if (row2 < row1 || col2 < col1 || row2 >= MAX_ROWS || col2 >= MAX_COLS || count > row2 - row1 + 1 ||
            (flags & ~1u) != 0) {
            render::fail(BLOCK_RANGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (int rc = sheet_protect::guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        const Rect r{row1, col1, row2, col2};
        const std::span<const std::uint32_t> rows(sources, count);
        // Each source must lie in the block and be listed once. The range test also guards later
        // code: codes_carried and styles_carried index their rows with sources[k] - r.r1
        // unchecked.
        std::vector<bool> listed(std::size_t(row2 - row1) + 1, false);
        for (std::uint32_t row : rows) {
            if (row < row1 || row > row2 || listed[row - row1]) {
                render::fail(ROWS_TEXT);
                return render::BAD_ARGUMENT;
            }
            listed[row - row1] = true;
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> given;
        const int rc = transact(
            b,
            [&](const TavrinelBook& old) {
                // The layouts are copied as they stand and may be shorter than the list of sheets,
                // hence the size test before a height is erased. For rows 10–12 with sources {10,
                // 12}, row 10 keeps its height, while 11 and 12 lose theirs.
                Stores s{codes_carried(old.cell_formats, sheet, r, rows),
                         styles_carried(old.cell_styles, sheet, r, rows), old.layouts};
                // A row that took other cells is measured again.
                if (sheet < s.layouts.size())
                    for (std::uint32_t row = row1; row <= row2; ++row)
                        if (row - row1 >= count || rows[row - row1] != row) s.layouts[sheet].row_heights.erase(row);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                // This call takes both rows before both columns, unlike Rect and Area, which go
                // corner by corner. It fills `given`, which is read only once transact has
                // succeeded.
                if (auto ok = wb.carry_rows(sheet, row1, row2, col1, col2, rows, &given); !ok) return ok.error();
                return std::nullopt;
            },
            (flags & 1u) != 0);
        if (rc != render::OK) return rc;
        // The count is the full number of pairs, even when `capacity` is smaller, so a caller can
        // see that it missed some. Capacity is counted in pairs: `formulas` needs room for 2 *
        // capacity numbers.
        if (formula_count != nullptr) *formula_count = given.size();
        for (std::uint64_t k = 0; k < given.size() && k < capacity; ++k) {
            formulas[2 * k] = given[k].first;
            formulas[2 * k + 1] = given[k].second;
        }
        return render::OK;
    });
}

extern "C" int tavrinel_book_copy_cell(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, uint32_t to_row,
                                       uint32_t to_col) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        // Only the target cell is checked against protection, since the source is merely read.
        if (int rc = sheet_protect::guard(b, sheet, Action::cells_of({to_row, to_col, to_row, to_col}));
            rc != render::OK)
            return rc;
        if (!sheet_ok(b, sheet) || !cell_ok(row, col) || !cell_ok(to_row, to_col)) return render::BAD_ARGUMENT;
        const CellKey from{sheet, row, col}, to{sheet, to_row, to_col};
        return transact(
            b,
            [&](const TavrinelBook& old) {
                Stores s{old.cell_formats, old.cell_styles, old.layouts};
                copy_entry(s.formats, from, to);
                copy_entry(s.styles, from, to);
                // The row's height is measured again from what it now holds.
                if (sheet < s.layouts.size()) s.layouts[sheet].row_heights.erase(to_row);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                // A formula is copied with its references shifted by the distance between the
                // cells: from row 0, column 0 to row 2, column 1 the shift is 2 rows and 1 column.
                // A cell without a formula passes on its value instead.
                if (auto expr = wb.formula_expr(sheet, row, col)) {
                    const std::int64_t dr = std::int64_t(to_row) - row, dc = std::int64_t(to_col) - col;
                    wb.set_formula_expr(
                        sheet, to_row, to_col,
                        std::make_shared<const tavrinel_calc::ast::Expr>(tavrinel_calc::ast::shift(*expr, dr, dc)));
                } else {
                    Value v = wb.value(sheet, row, col);
                    wb.set_value(sheet, to_row, to_col, std::move(v));
                }
                return std::nullopt;
            },
            true);
    });
}
