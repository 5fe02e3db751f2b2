// A copy of a workbook shares its dependency graph until one side changes a
// formula or a line: every copy must keep the graph it was taken with,
// whatever either side does afterwards, and the live book's graph must end
// as one never copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"

using namespace engine_test;
using tavrinel_calc::graph::Area;
using tavrinel_calc::graph::CellKey;

namespace TAVRINEL_FILE_LOCAL {

constexpr std::uint32_t SPAN_ROWS = 2500;
constexpr std::uint32_t SPAN_COLS = 8;

std::string a1(std::uint32_t row, std::uint32_t col) {
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
}

std::string area_text(const Area& a) {
    return std::to_string(a.sheet) + "!" + std::to_string(a.row1) + "," + std::to_string(a.col1) + ":" +
           std::to_string(a.row2) + "," + std::to_string(a.col2);
}

// What the graph answers for every stored cell: its precedents when it holds
// a formula, its direct dependents (sorted: the order is the walk's), and
// the volatile cells.
std::string graph_dump(const Workbook& wb) {
    std::string out;
    std::vector<Area> areas;
    std::vector<CellKey> deps;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        wb.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
            out += std::to_string(s) + ":" + a1(r, c);
            areas.clear();
            if (wb.graph->precedent_areas({s, r, c}, areas)) {
                out += " <-";
                for (const Area& a : areas) out += " " + area_text(a);
            }
            deps.clear();
            wb.graph->direct_dependents({s, r, c}, deps);
            std::sort(deps.begin(), deps.end());
            if (!deps.empty()) out += " ->";
            for (const CellKey& k : deps) out += " " + std::to_string(k.sheet) + ":" + a1(k.row, k.col);
            out += "\n";
        });
    }
    for (const CellKey& k : wb.graph->volatile_cells)
        out += "volatile " + std::to_string(k.sheet) + ":" + a1(k.row, k.col) + "\n";
    return out;
}

struct Edit {
    int kind;
    std::uint32_t sheet, row, col, count;
};

Edit draw(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<std::uint32_t> row(0, SPAN_ROWS - 1), col(0, SPAN_COLS - 1), count(1, 30);
    return Edit{kind(rng), std::uint32_t(rng() % 3), row(rng), col(rng), count(rng)};
}

// Edits that change the graph each way: formulas entered, replaced and
// cleared, lines inserted and deleted (renumbered), sheets and names added
// (rebuilt), a volatile call.
void apply(Workbook& wb, const Edit& e) {
    const std::size_t s = e.sheet % wb.sheets.size();
    const int k = e.kind;
    const std::uint32_t near = e.row > 0 ? e.row - 1 : e.row + 1;
    if (k < 30) {
        (void)wb.set_input(s, e.row, e.col, "=" + a1(near, (e.col + 1) % SPAN_COLS) + "+1");
    } else if (k < 40) {
        const std::uint32_t last = std::min(e.row + e.count, SPAN_ROWS - 1);
        (void)wb.set_input(s, e.row, e.col, "=SUM(" + a1(e.row, 0) + ":" + a1(last, 2) + ")");
    } else if (k < 45) {
        (void)wb.set_input(s, e.row, e.col, "=SUM(A:A)+" + a1(near, 1));
    } else if (k < 48) {
        (void)wb.set_input(s, e.row, e.col, "=NOW()+" + a1(near, 3));
    } else if (k < 62) {
        wb.set_value(s, e.row, e.col, Value(double(e.count)));
    } else if (k < 70) {
        wb.set_value(s, e.row, e.col, Value());
    } else if (k < 76) {
        (void)wb.insert_rows(s, e.row, e.count);
    } else if (k < 82) {
        (void)wb.delete_rows(s, e.row, e.count);
    } else if (k < 86) {
        (void)wb.insert_cols(s, e.col, 1);
    } else if (k < 90) {
        (void)wb.delete_cols(s, e.col, 1);
    } else if (k < 94) {
        if (wb.sheets.size() < 3) wb.add_sheet("Лист" + std::to_string(e.row));
    } else if (k < 97) {
        if (wb.sheets.size() > 1) (void)wb.delete_sheet(s);
    } else {
        wb.recalc();
    }
}

Workbook seeded(unsigned seed) {
    std::mt19937 rng(seed);
    Workbook wb;
    wb.add_sheet("Данные");
    wb.add_sheet("Итоги");
    for (std::uint32_t r = 0; r < SPAN_ROWS; r += 1 + rng() % 4) {
        wb.set_value(rng() % 2, r, 0, Value(double(r)));
        (void)wb.set_input(rng() % 2, r, 1, "=A" + std::to_string(r + 1) + "*2");
    }
    (void)wb.set_input(1, 0, 6, "=SUM(Данные!B1:B2500)");
    wb.recalc();
    return wb;
}

Workbook replay(unsigned seed, const std::vector<Edit>& edits) {
    Workbook wb = seeded(seed);
    for (const Edit& e : edits) apply(wb, e);
    return wb;
}

struct Kept {
    Workbook copy;
    std::string when_taken;
    std::vector<Edit> edits;
};

TEST(SharedGraph, CopiesKeepTheirGraphAndEditAsDeepOnes) {
    for (const unsigned seed : {3u, 19u, 404u}) {
        std::mt19937 rng(seed * 17 + 1);
        Workbook live = seeded(seed);
        std::vector<Edit> edits;
        std::vector<Kept> kept;
        for (int step = 0; step < 300; ++step) {
            const Edit e = draw(rng);
            apply(live, e);
            edits.push_back(e);
            if (step % 20 == 0) kept.push_back({live, graph_dump(live), edits});
            if (step % 50 == 49) {
                // Undo and redo: the book takes a kept copy back.
                const Kept& back = kept[std::size_t(rng() % kept.size())];
                live = back.copy;
                edits = back.edits;
                ASSERT_EQ(graph_dump(live), back.when_taken) << "seed " << seed << " step " << step;
            }
            if (step % 70 == 69) {
                Kept& other = kept[std::size_t(rng() % kept.size())];
                const Edit o = draw(rng);
                apply(other.copy, o);
                other.edits.push_back(o);
                other.when_taken = graph_dump(other.copy);
            }
        }
        EXPECT_EQ(graph_dump(live), graph_dump(replay(seed, edits))) << "seed " << seed;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(graph_dump(kept[i].copy), kept[i].when_taken) << "seed " << seed << " copy " << i;
            EXPECT_EQ(graph_dump(kept[i].copy), graph_dump(replay(seed, kept[i].edits)))
                << "seed " << seed << " copy " << i;
        }
    }
}

TEST(SharedGraph, ACopyHoldsTheGraphUntilAFormulaChanges) {
    Workbook wb = seeded(5);
    Workbook copy = wb;
    EXPECT_TRUE(copy.graph.shares_with(wb.graph));
    // Values and a recalculation leave the graph as it is.
    wb.set_value(0, 0, 0, Value(7.0));
    wb.recalc();
    EXPECT_TRUE(copy.graph.shares_with(wb.graph));
    (void)wb.set_input(0, 3, 4, "=A1");
    EXPECT_FALSE(copy.graph.shares_with(wb.graph));
    std::vector<CellKey> deps;
    copy.graph->direct_dependents({0, 0, 0}, deps);
    EXPECT_EQ(std::count(deps.begin(), deps.end(), CellKey{0, 3, 4}), 0);
    deps.clear();
    wb.graph->direct_dependents({0, 0, 0}, deps);
    EXPECT_EQ(std::count(deps.begin(), deps.end(), CellKey{0, 3, 4}), 1);
}

// A worker walks a copy's graph while this thread keeps changing the book's
// formulas and lines, which grows and rehashes its tables: a change made in
// a graph the copy still holds shows as a changed walk there (and to the
// address checker as a read of freed memory).
TEST(SharedGraph, CopyWalkedOnAnotherThreadWhileTheBookIsWritten) {
    std::mt19937 rng(23);
    Workbook wb = seeded(23);
    for (int round = 0; round < 4; ++round) {
        auto copy = std::make_shared<const Workbook>(wb);
        const std::string taken = graph_dump(*copy);
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, mismatches{0};
        std::thread reader([&] {
            while (!stop.load() || reads.load() < 2) {
                if (graph_dump(*copy) != taken) mismatches.fetch_add(1);
                reads.fetch_add(1);
            }
        });
        for (int i = 0; i < 400; ++i) {
            const std::uint32_t r = std::uint32_t(rng() % SPAN_ROWS);
            (void)wb.set_input(0, r, 5, "=B" + std::to_string(r + 1) + "+C" + std::to_string(r + 2));
            if (i % 60 == 0) (void)wb.insert_rows(0, r, 2);
            if (i % 80 == 0) (void)wb.delete_rows(0, r, 3);
        }
        stop.store(true);
        reader.join();
        EXPECT_EQ(mismatches.load(), 0) << "round " << round;
        EXPECT_EQ(graph_dump(*copy), taken);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
