// How the items of the side model follow their cells on row and column edits.
#include <algorithm>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace tavrinel_calc_xlsx::sheet_layout {

namespace {

using validation::LAST_COL;
using validation::LAST_ROW;
using validation::move_area;
using validation::move_point;

bool single_cell(const Merge& m) {
    return m.first_row == m.last_row && m.first_col == m.last_col;
}

// Within the cross band: the area's span on the other axis lies inside it.
bool within(const Merge& m, bool rows, std::uint32_t lo, std::uint32_t hi) {
    return rows ? lo <= m.first_col && m.last_col <= hi : lo <= m.first_row && m.last_row <= hi;
}

// Re-keys the comments; of two that land on one cell the one from the later
// cell stays, since the map is walked in ascending order. The nodes move
// over as they are.
void move_comments(std::map<Cell, comments::Comment>& comments, bool rows, std::uint32_t at, std::int64_t count,
                   std::optional<std::pair<std::uint32_t, std::uint32_t>> band) {
    std::map<Cell, comments::Comment> moved;
    for (auto it = comments.begin(); it != comments.end();) {
        auto node = comments.extract(it++);
        Cell& to = node.key();
        std::uint32_t other = rows ? to.second : to.first;
        if (!band || (band->first <= other && other <= band->second)) {
            auto& axis = rows ? to.first : to.second;
            auto p = move_point(axis, at, count, rows ? LAST_ROW : LAST_COL);
            if (!p) continue;
            axis = *p;
        }
        // Whole-row and whole-column edits keep the order, so each goes in at
        // the end; a band shift may not, and the hint is then only a hint.
        auto pos = moved.insert(moved.end(), std::move(node));
        if (node) pos->second = std::move(node.mapped());
    }
    comments = std::move(moved);
}

// In place: an edit runs this over every rule and merge of the sheet.
void move_areas(std::vector<Merge>& areas, bool rows, std::uint32_t at, std::int64_t count, std::uint32_t lo,
                std::uint32_t hi) {
    std::size_t out = 0;
    for (const auto& a : areas) {
        if (!within(a, rows, lo, hi)) {
            areas[out++] = a;
        } else if (auto m = move_area(a, rows, at, count)) {
            areas[out++] = *m;
        }
    }
    areas.resize(out);
}

template <class V>
void rekey(std::map<std::uint32_t, V>& entries, std::uint32_t old_first, std::uint32_t new_first, std::uint32_t at,
           std::int64_t count) {
    std::map<std::uint32_t, V> moved;
    for (auto& [key, value] : entries) {
        std::uint64_t column = std::uint64_t(key) + old_first;
        if (column > 0xFFFFFFFF) continue;
        auto p = move_point(std::uint32_t(column), at, count, LAST_COL);
        if (!p || *p < new_first) continue;
        moved.insert_or_assign(*p - new_first, std::move(value));
    }
    entries = std::move(moved);
}

template <class T>
std::uint32_t key_of(const std::pair<const std::uint32_t, T>& entry) {
    return entry.first;
}
std::uint32_t key_of(std::uint32_t key) {
    return key;
}

// Rebuilds an ordered map or set with every key through the point rule. The
// rule keeps the order, so the new keys arrive sorted and each goes in at
// the end; of keys squeezed together the later one wins.
template <class Map>
void remap(Map& entries, std::uint32_t at, std::int64_t count, std::uint32_t last_valid) {
    // The nodes move over as they are: no allocation per entry.
    Map moved;
    for (auto it = entries.begin(); it != entries.end();) {
        auto node = entries.extract(it++);
        std::uint32_t key;
        if constexpr (requires { node.key(); }) {
            key = node.key();
        } else {
            key = node.value();
        }
        auto p = move_point(key, at, count, last_valid);
        if (!p) continue;
        if constexpr (requires { node.key(); }) {
            node.key() = *p;
        } else {
            node.value() = *p;
        }
        if (!moved.empty()) {
            auto last = std::prev(moved.end());
            if (key_of(*last) == *p) moved.erase(last);
        }
        moved.insert(moved.end(), std::move(node));
    }
    entries = std::move(moved);
}

void remap(IndexMap<double>& entries, std::uint32_t at, std::int64_t count, std::uint32_t last_valid) {
    entries.rekey([&](std::uint32_t key) { return move_point(key, at, count, last_valid); });
}

// The count of frozen rows or columns: it grows when the edit falls inside
// the frozen part and shrinks by what of it is deleted.
std::uint32_t move_frozen(std::uint32_t frozen, std::uint32_t at, std::int64_t count, std::uint32_t last_valid) {
    if (frozen == 0) return 0;
    std::uint32_t last = frozen - 1;
    if (last < at) return frozen;
    // At most every row but the last: the pane's first unfrozen cell must
    // still lie on the sheet.
    if (count >= 0) return std::uint32_t(std::min<std::uint64_t>(last + std::uint64_t(count), last_valid - 1)) + 1;
    std::uint64_t end = std::uint64_t(at) - count;
    if (last < end) return at;
    return std::uint32_t(frozen + count);
}

void rewrite_formulas(cond::CondFormat& c, validation::FormulaMover& move) {
    auto fix = [&](std::string& f) { f = move(f); };
    if (auto* cell = std::get_if<cond::CondKind::CellIs>(&c.kind.v)) {
        fix(cell->formula1);
        if (cell->formula2) fix(*cell->formula2);
    } else if (auto* e = std::get_if<cond::CondKind::Expression>(&c.kind.v)) {
        fix(e->formula);
    }
}

bool inside(const Merge& a, const Merge& block) {
    return block.first_row <= a.first_row && a.last_row <= block.last_row && block.first_col <= a.first_col &&
           a.last_col <= block.last_col;
}

Merge shifted(Merge m, std::int64_t dr, std::int64_t dc) {
    m.first_row = std::uint32_t(m.first_row + dr);
    m.last_row = std::uint32_t(m.last_row + dr);
    m.first_col = std::uint32_t(m.first_col + dc);
    m.last_col = std::uint32_t(m.last_col + dc);
    return m;
}

// Moves the items whose test holds from `items` to `out`, keeping the order
// on both sides.
template <class T, class Test>
void split(std::vector<T>& items, std::vector<T>& out, Test test) {
    std::vector<T> kept;
    for (auto& item : items) (test(item) ? out : kept).push_back(std::move(item));
    items = std::move(kept);
}

template <class T, class Areas>
bool all_inside(const T& item, Areas areas, const Merge& block) {
    const auto& list = areas(item);
    return !list.empty() && std::ranges::all_of(list, [&](const Merge& a) { return inside(a, block); });
}

}  // namespace

void SheetLayout::restructure(bool rows, std::uint32_t at, std::int64_t count, std::string_view sheet) {
    std::uint32_t last_valid = rows ? LAST_ROW : LAST_COL;
    remap(rows ? custom_row_heights : col_widths, at, count, last_valid);
    move_comments(comments, rows, at, count, std::nullopt);
    if (rows) remap(row_heights, at, count, last_valid);
    remap(rows ? hidden_rows : hidden_cols, at, count, last_valid);
    remap(rows ? row_levels : col_levels, at, count, last_valid);
    remap(rows ? collapsed_rows : collapsed_cols, at, count, last_valid);
    auto& breaks = rows ? row_breaks : col_breaks;
    remap(breaks, at, count, last_valid);
    breaks.erase(0);
    auto& frozen_count = rows ? frozen.first : frozen.second;
    frozen_count = move_frozen(frozen_count, at, count, last_valid);
    if (autofilter) {
        auto moved = move_area(autofilter->area, rows, at, count);
        if (!moved) {
            autofilter.reset();
        } else {
            std::uint32_t old_first = autofilter->area.first_col;
            autofilter->area = *moved;
            if (!rows) {
                rekey(autofilter->values, old_first, moved->first_col, at, count);
                rekey(autofilter->dates, old_first, moved->first_col, at, count);
                rekey(autofilter->conditions, old_first, moved->first_col, at, count);
                rekey(autofilter->extras, old_first, moved->first_col, at, count);
            }
        }
    }
    validation::restructure(validations, hyperlinks, sheet, rows, at, count);
    // Conditional formats follow their cells too, or an inserted row would
    // leave the highlighting on the cells it pushed down.
    // Their formulas are rewritten like those of validations, so that a rule
    // on $B$2 keeps testing the cell it tested; kept rule XML stays as read.
    validation::FormulaMover move_formula(sheet, rows, at, count);
    for (auto& c : cond_formats) {
        move_areas(c.areas, rows, at, count, 0, 0xFFFFFFFF);
        rewrite_formulas(c, move_formula);
    }
    std::erase_if(cond_formats, [](const cond::CondFormat& c) { return c.areas.empty(); });
    for (auto& c : raw.conds) move_areas(c.sqref, rows, at, count, 0, 0xFFFFFFFF);
    std::erase_if(raw.conds, [](const raw::RawCond& c) { return c.sqref.empty(); });
    if (page_setup.print_area) page_setup.print_area = move_area(*page_setup.print_area, rows, at, count);
    std::size_t kept = 0;
    for (const auto& m : merges) {
        auto moved = move_area(m, rows, at, count);
        if (moved && !single_cell(*moved)) merges[kept++] = *moved;
    }
    merges.resize(kept);
    for (auto& p : protected_ranges) move_areas(p.areas, rows, at, count, 0, 0xFFFFFFFF);
    std::erase_if(protected_ranges, [](const protect::ProtectedRange& p) { return p.areas.empty(); });
}

void SheetLayout::shift_band(bool rows, std::uint32_t at, std::int64_t count, std::uint32_t lo, std::uint32_t hi) {
    move_comments(comments, rows, at, count, std::pair{lo, hi});
    move_areas(merges, rows, at, count, lo, hi);
    std::erase_if(merges, single_cell);
    for (auto& v : validations) move_areas(v.areas, rows, at, count, lo, hi);
    std::erase_if(validations, [](const validation::Validation& v) { return v.areas.empty(); });
    for (auto& c : cond_formats) move_areas(c.areas, rows, at, count, lo, hi);
    std::erase_if(cond_formats, [](const cond::CondFormat& c) { return c.areas.empty(); });
    for (auto& c : raw.conds) move_areas(c.sqref, rows, at, count, lo, hi);
    std::erase_if(raw.conds, [](const raw::RawCond& c) { return c.sqref.empty(); });
    std::vector<validation::Hyperlink> links;
    for (auto& h : hyperlinks) {
        if (within(h.area, rows, lo, hi)) {
            auto m = move_area(h.area, rows, at, count);
            if (!m) continue;
            h.area = *m;
        }
        links.push_back(std::move(h));
    }
    hyperlinks = std::move(links);
}

Block SheetLayout::take_block(const Merge& from) {
    Block block;
    std::map<Cell, comments::Comment> kept;
    for (auto& [cell, comment] : comments) {
        if (from.contains(cell.first, cell.second))
            block.comments.emplace_back(cell, std::move(comment));
        else
            kept.emplace_hint(kept.end(), cell, std::move(comment));
    }
    comments = std::move(kept);
    split(merges, block.merges, [&](const Merge& m) { return inside(m, from); });
    split(hyperlinks, block.hyperlinks, [&](const validation::Hyperlink& h) { return inside(h.area, from); });
    split(validations, block.validations, [&](const validation::Validation& v) {
        return all_inside(
            v, [](auto& x) -> auto& { return x.areas; }, from);
    });
    split(cond_formats, block.cond_formats, [&](const cond::CondFormat& c) {
        return all_inside(
            c, [](auto& x) -> auto& { return x.areas; }, from);
    });
    split(raw.conds, block.conds, [&](const raw::RawCond& c) {
        return all_inside(
            c, [](auto& x) -> auto& { return x.sqref; }, from);
    });
    return block;
}

void SheetLayout::clear_block(const Merge& target) {
    std::erase_if(comments, [&](const auto& entry) { return target.contains(entry.first.first, entry.first.second); });
    std::erase_if(merges, [&](const Merge& m) { return inside(m, target); });
    std::erase_if(hyperlinks, [&](const validation::Hyperlink& h) { return inside(h.area, target); });
}

void SheetLayout::put_block(Block block, std::int64_t dr, std::int64_t dc) {
    for (auto& [cell, comment] : block.comments)
        comments.insert_or_assign(Cell{std::uint32_t(cell.first + dr), std::uint32_t(cell.second + dc)},
                                  std::move(comment));
    for (const auto& m : block.merges) merges.push_back(shifted(m, dr, dc));
    for (auto& h : block.hyperlinks) {
        h.area = shifted(h.area, dr, dc);
        hyperlinks.push_back(std::move(h));
    }
    for (auto& v : block.validations) {
        for (auto& a : v.areas) a = shifted(a, dr, dc);
        validations.push_back(std::move(v));
    }
    for (auto& c : block.cond_formats) {
        for (auto& a : c.areas) a = shifted(a, dr, dc);
        cond_formats.push_back(std::move(c));
    }
    for (auto& c : block.conds) {
        for (auto& a : c.sqref) a = shifted(a, dr, dc);
        raw.conds.push_back(std::move(c));
    }
}

std::optional<std::uint32_t> SheetLayout::last_content(bool rows) const {
    std::optional<std::uint32_t> last;
    auto see = [&](std::uint32_t i) { last = std::max(last.value_or(0), i); };
    for (const auto& [cell, _] : comments) see(rows ? cell.first : cell.second);
    for (const auto& m : merges) see(rows ? m.last_row : m.last_col);
    return last;
}

}  // namespace tavrinel_calc_xlsx::sheet_layout
