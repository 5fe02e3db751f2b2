// The graph skips its table of cell dependants for columns no formula reads:
// over generated books and edits, every cell's dependants stay those whose
// precedents hold it, and the values those of a graph built afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/graph/graph.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::book::FormulaText;
using tavrinel_calc::graph::Area;
using tavrinel_calc::graph::CellKey;
using tavrinel_calc::graph::Graph;

constexpr int ROWS = 24;
constexpr int COLS = 10;
// Columns looked at: past the formulas, for ranges wider than the index.
constexpr std::uint32_t SEEN_COLS = 80;
// Rows looked at: past the formulas after rows were inserted.
constexpr std::uint32_t LOOKED_ROWS = ROWS + 30;
const char* const SHEETS[] = {"Sheet1", "Sheet2"};

std::string cell(int r, int c) {
    return tavrinel_calc::ast::col_name(c) + std::to_string(r + 1);
}

// A precedent of a formula in column `c` of `sheet`: on its own sheet a
// column before its own, on the first sheet anything of the second, so that
// no book closes a cycle and any order of computing gives the same values.
// `wide`: ranges wider than the column index may be drawn.
std::string ref(std::mt19937& rng, std::size_t sheet, int c, bool wide) {
    const int r = int(rng() % ROWS);
    const unsigned kind = rng() % 8;
    if (sheet == 0 && (c == 0 || kind < 3)) {
        const std::string other = "Sheet2!";
        if (wide && kind == 0) return "SUM(" + other + cell(r, 0) + ":" + cell(r, 69) + ")";
        if (wide && kind == 1)
            return "SUM(" + other + "A" + std::to_string(r + 1) + ":BZ" + std::to_string(r + 70) + ")";
        return other + cell(r, int(rng() % COLS));
    }
    if (c == 0) return std::to_string(kind);
    const int before = int(rng() % c);
    switch (kind) {
        case 3:
        case 4: {
            // Ranges overlapping others.
            const int last = before + int(rng() % (c - before));
            return "SUM(" + cell(r, before) + ":" + cell(r + int(rng() % 6), last) + ")";
        }
        case 5:
            return "SUM(" + tavrinel_calc::ast::col_name(before) + ":" + tavrinel_calc::ast::col_name(before) + ")";
        default:
            return cell(r, before);
    }
}

std::string input(std::mt19937& rng, std::size_t sheet, int c, bool wide) {
    if (rng() % 3 == 0) return std::to_string(int(rng() % 20));
    return "=" + ref(rng, sheet, c, wide) + "+" + ref(rng, sheet, c, wide);
}

// Every formula's precedent areas, as the graph keeps them.
std::vector<std::pair<CellKey, Area>> precedents(const Workbook& wb) {
    std::vector<std::pair<CellKey, Area>> out;
    std::vector<Area> areas;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        wb.sheets[s].cells.for_each_in(0, 0, LOOKED_ROWS, SEEN_COLS,
                                       [&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
                                           areas.clear();
                                           if (!wb.graph->precedent_areas({s, r, c}, areas)) return;
                                           for (const Area& a : areas) out.push_back({{s, r, c}, a});
                                       });
    return out;
}

std::set<CellKey> dependents(const Graph& g, const CellKey& k) {
    std::vector<CellKey> found;
    g.direct_dependents(k, found);
    return {found.begin(), found.end()};
}

std::vector<std::string> values(const Workbook& wb) {
    std::vector<std::string> out;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        for (std::uint32_t r = 0; r < LOOKED_ROWS; ++r)
            for (std::uint32_t c = 0; c < SEEN_COLS; ++c) out.push_back(show(wb.value(s, r, c)));
    return out;
}

void expect_sound(Workbook& wb, const std::string& where) {
    const std::vector<std::pair<CellKey, Area>> all = precedents(wb);
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        for (std::uint32_t c = 0; c < SEEN_COLS; ++c) {
            bool read = false;
            for (std::uint32_t r = 0; r < LOOKED_ROWS; ++r) {
                std::set<CellKey> want;
                for (const auto& [formula, area] : all)
                    if (area.contains(s, r, c)) want.insert(formula);
                read |= !want.empty();
                ASSERT_EQ(dependents(*wb.graph, {s, r, c}), want)
                    << where << ", sheet " << s << " " << cell(int(r), int(c));
            }
            if (read) EXPECT_TRUE(wb.graph->column_read(s, c)) << where << ", column " << c;
        }
    wb.recalc();
    Workbook fresh = wb;
    fresh.graph.assign(Graph::rebuild(fresh));
    fresh.mark_all_dirty();
    fresh.recalc();
    EXPECT_EQ(values(wb), values(fresh)) << where;
}

TEST(ColumnRead, DependentsStayThoseThePrecedentsName) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // Any such range makes every column one that may be read.
        const bool wide = seed % 3 == 0;
        Book b;
        b.wb.add_sheet(SHEETS[1]);
        // Half entered one by one, half as one block (the file reader's way).
        std::vector<std::string> texts;
        std::vector<FormulaText> block;
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) {
                if (rng() % 2) continue;
                const std::size_t sheet = r % 2 == 0 && rng() % 4 == 0 ? 1 : 0;
                const std::string text = input(rng, sheet, c, wide);
                if (r % 2 == 0) {
                    b.set(cell(r, c), text, sheet);
                } else if (text[0] == '=') {
                    texts.push_back(text.substr(1));
                    block.push_back({std::uint32_t(r), std::uint32_t(c), {}});
                }
            }
        for (std::size_t i = 0; i < block.size(); ++i) block[i].text = texts[i];
        ASSERT_TRUE(b.wb.set_formulas(0, block));
        const std::string name = "seed " + std::to_string(seed);
        expect_sound(b.wb, name + ", entered");
        std::vector<Workbook> undo, redo;
        for (int step = 0; step < 8; ++step) {
            const std::size_t s = rng() % 2;
            const std::uint32_t at = std::uint32_t(rng() % 12), count = 1 + std::uint32_t(rng() % 3);
            std::string did;
            Workbook before = b.wb;
            switch (rng() % 7) {
                case 0:
                    did = "rows inserted";
                    ASSERT_TRUE(b.wb.insert_rows(s, at, count));
                    break;
                case 1:
                    did = "rows deleted";
                    ASSERT_TRUE(b.wb.delete_rows(s, at, count));
                    break;
                case 2:
                    did = "columns inserted";
                    ASSERT_TRUE(b.wb.insert_cols(s, at, count));
                    break;
                case 3:
                    did = "columns deleted";
                    ASSERT_TRUE(b.wb.delete_cols(s, at, count));
                    break;
                case 4:
                    did = "sheet renamed";
                    ASSERT_TRUE(b.wb.rename_sheet(1, "Лист" + std::to_string(step)));
                    break;
                case 5:
                    if (undo.empty()) continue;
                    did = "undone";
                    redo.push_back(std::move(b.wb));
                    b.wb = std::move(undo.back());
                    undo.pop_back();
                    expect_sound(b.wb, name + ", step " + std::to_string(step) + ", " + did);
                    continue;
                default: {
                    const int r = int(rng() % ROWS), c = int(rng() % COLS);
                    did = "typed into " + cell(r, c);
                    b.set(cell(r, c), input(rng, s, c, wide), s);
                    break;
                }
            }
            undo.push_back(std::move(before));
            redo.clear();
            expect_sound(b.wb, name + ", step " + std::to_string(step) + ", " + did);
        }
        if (!redo.empty()) {
            b.wb = std::move(redo.back());
            expect_sound(b.wb, name + ", redone");
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
