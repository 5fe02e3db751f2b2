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
// cell stays, since the map is walked in ascending order.
void move_comments(std::map<Cell, comments::Comment>& comments, bool rows, std::uint32_t at, std::int64_t count,
                   std::optional<std::pair<std::uint32_t, std::uint32_t>> band) {
    std::map<Cell, comments::Comment> moved;
    for (auto& [cell, comment] : comments) {
        Cell to = cell;
        std::uint32_t other = rows ? cell.second : cell.first;
        if (!band || (band->first <= other && other <= band->second)) {
            auto& axis = rows ? to.first : to.second;
            auto p = move_point(axis, at, count, rows ? LAST_ROW : LAST_COL);
            if (!p) continue;
            axis = *p;
        }
        moved.insert_or_assign(to, std::move(comment));
    }
    comments = std::move(moved);
}

void move_areas(std::vector<Merge>& areas, bool rows, std::uint32_t at, std::int64_t count, std::uint32_t lo,
                std::uint32_t hi) {
    std::vector<Merge> kept;
    for (const auto& a : areas) {
        if (!within(a, rows, lo, hi)) {
            kept.push_back(a);
        } else if (auto m = move_area(a, rows, at, count)) {
            kept.push_back(*m);
        }
    }
    areas = std::move(kept);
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

}  // namespace

void SheetLayout::restructure(bool rows, std::uint32_t at, std::int64_t count, std::string_view sheet) {
    std::vector<Merge> kept;
    for (const auto& m : merges) {
        auto moved = move_area(m, rows, at, count);
        if (moved && !single_cell(*moved)) kept.push_back(*moved);
    }
    merges = std::move(kept);
    move_comments(comments, rows, at, count, std::nullopt);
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
            }
        }
    }
    validation::restructure(validations, hyperlinks, sheet, rows, at, count);
    // Conditional formats follow their cells too, or an inserted row would
    // leave the highlighting on the cells it pushed down.
    for (auto& c : cond_formats) move_areas(c.areas, rows, at, count, 0, 0xFFFFFFFF);
    std::erase_if(cond_formats, [](const cond::CondFormat& c) { return c.areas.empty(); });
    for (auto& c : raw.conds) move_areas(c.sqref, rows, at, count, 0, 0xFFFFFFFF);
    std::erase_if(raw.conds, [](const raw::RawCond& c) { return c.sqref.empty(); });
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

}  // namespace tavrinel_calc_xlsx::sheet_layout
