// A copy of a workbook shares its cells until one side writes: every copy
// must keep reading as the book was when it was taken, whatever either side
// does afterwards, and the live book must end as one never copied.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/memory.h"

using namespace engine_test;
namespace memory = tavrinel_calc::memory;

namespace TAVRINEL_FILE_LOCAL {

// Every sheet's name and every cell's value and formula, in key order.
std::string dump(const Workbook& wb) {
    std::string out;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        out += "[" + wb.sheets[s].name + "]\n";
        wb.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
            out += std::to_string(r) + "," + std::to_string(c) + "=" + show(wb.value(s, r, c));
            if (auto f = wb.formula(s, r, c)) out += " " + *f;
            out += "\n";
        });
    }
    return out;
}

// Rows spread over several of the map's pages, so that edits meet pages
// shared, pages owned and pages not made yet.
constexpr std::uint32_t SPAN_ROWS = 3000;
constexpr std::uint32_t SPAN_COLS = 12;

// One random edit, the same on every book given the same draw.
struct Edit {
    int kind;
    std::uint32_t sheet, row, col, count;
    double number;
};

Edit draw(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<std::uint32_t> row(0, SPAN_ROWS - 1), col(0, SPAN_COLS - 1), count(1, 40);
    return Edit{kind(rng), std::uint32_t(rng() % 4), row(rng), col(rng), count(rng), double(rng() % 1000) / 4};
}

std::string a1(std::uint32_t row, std::uint32_t col) {
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
}

void apply(Workbook& wb, const Edit& e) {
    const std::size_t s = e.sheet % wb.sheets.size();
    const int k = e.kind;
    if (k < 35) {
        wb.set_value(s, e.row, e.col, Value(e.number));
    } else if (k < 45) {
        (void)wb.set_input(s, e.row, e.col, "текст " + std::to_string(int(e.number)));
    } else if (k < 60) {
        const std::uint32_t r = e.row > 0 ? e.row - 1 : e.row + 1;
        (void)wb.set_input(s, e.row, e.col, "=" + a1(r, (e.col + 1) % SPAN_COLS) + "*2+1");
    } else if (k < 65) {
        const std::uint32_t last = std::min(e.row + e.count, SPAN_ROWS - 1);
        (void)wb.set_input(s, e.row, e.col, "=SUM(" + a1(e.row, 0) + ":" + a1(last, 3) + ")");
    } else if (k < 72) {
        wb.set_value(s, e.row, e.col, Value());
    } else if (k < 77) {
        (void)wb.insert_rows(s, e.row, e.count);
    } else if (k < 82) {
        (void)wb.delete_rows(s, e.row, e.count);
    } else if (k < 86) {
        (void)wb.insert_cols(s, e.col, 1 + e.count % 3);
    } else if (k < 90) {
        (void)wb.delete_cols(s, e.col, 1 + e.count % 3);
    } else if (k < 94) {
        if (wb.sheets.size() < 4) wb.add_sheet("Лист" + std::to_string(e.row));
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
    for (std::uint32_t r = 0; r < SPAN_ROWS; r += 1 + rng() % 3)
        for (std::uint32_t c = 0; c < 6; ++c) wb.set_value(rng() % 2, r, c, Value(double(r * 10 + c)));
    (void)wb.set_input(1, 0, 8, "=SUM(Данные!A1:F3000)");
    wb.recalc();
    return wb;
}

// The deep path: a book made afresh and given the same edits, never copied.
Workbook replay(unsigned seed, const std::vector<Edit>& edits) {
    Workbook wb = seeded(seed);
    for (const Edit& e : edits) apply(wb, e);
    wb.recalc();
    return wb;
}

struct Kept {
    Workbook copy;
    std::string when_taken;
    std::vector<Edit> edits;  // what made it, from the seeded book
};

const Edit RECALC{99, 0, 0, 0, 0, 0};

TEST(SharedCells, CopiesReadAsTakenAndEditAsDeepOnes) {
    for (const unsigned seed : {1u, 7u, 42u, 2027u}) {
        std::mt19937 rng(seed * 31 + 5);
        Workbook live = seeded(seed);
        std::vector<Edit> edits;
        std::vector<Kept> kept;
        for (int step = 0; step < 400; ++step) {
            const Edit e = draw(rng);
            apply(live, e);
            edits.push_back(e);
            if (step % 25 == 0) {
                apply(live, RECALC);
                edits.push_back(RECALC);
                kept.push_back({live, dump(live), edits});
            }
            if (step % 60 == 59) {
                // Undo and redo: the book takes a kept copy back.
                const Kept& back = kept[std::size_t(rng() % kept.size())];
                live = back.copy;
                edits = back.edits;
                ASSERT_EQ(dump(live), back.when_taken) << "seed " << seed << " step " << step;
            }
            if (step % 90 == 89) {
                // A copy edited on its own leaves the book and the others alone.
                Kept& other = kept[std::size_t(rng() % kept.size())];
                const Edit o = draw(rng);
                apply(other.copy, o);
                other.edits.push_back(o);
                other.when_taken = dump(other.copy);
            }
        }
        apply(live, RECALC);
        EXPECT_EQ(dump(live), dump(replay(seed, edits))) << "seed " << seed;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(dump(kept[i].copy), kept[i].when_taken) << "seed " << seed << " copy " << i;
            kept[i].copy.recalc();
            EXPECT_EQ(dump(kept[i].copy), dump(replay(seed, kept[i].edits))) << "seed " << seed << " copy " << i;
        }
    }
}

memory::Counter weigh(std::initializer_list<const Workbook*> books) {
    memory::Counter c;
    for (const Workbook* wb : books) memory::heap(wb->sheets.front().cells, c);
    return c;
}

TEST(SharedCells, CopyHoldsTheCellsOnceUntilWritten) {
    Workbook wb;
    wb.add_sheet("Лист1");
    for (std::uint32_t r = 0; r < 20'000; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) wb.set_value(0, r, c, Value(double(r + c)));
    const std::uint64_t one = weigh({&wb}).total;
    Workbook copy = wb;
    // The copy's own: its list of pages.
    EXPECT_LT(weigh({&wb, &copy}).total - one, one / 100);
    // One cell written: one page of rows more, not the sheet again.
    wb.set_value(0, 5000, 1, Value(-1.0));
    const std::uint64_t both = weigh({&wb, &copy}).total;
    EXPECT_GT(both, one);
    EXPECT_LT(both - one, one / 4);
    EXPECT_EQ(show(copy.value(0, 5000, 1)), "5001");
    EXPECT_EQ(show(wb.value(0, 5000, 1)), "-1");
}

// A worker reads a copy while this thread keeps writing the book: rows of
// pages the copy holds grow, shrink and move, which frees and replaces their
// storage; a write into a page the copy still holds shows as a changed read
// there (and to the address checker as a read of freed memory).
TEST(SharedCells, CopyReadOnAnotherThreadWhileTheBookIsWritten) {
    std::mt19937 rng(11);
    Workbook wb = seeded(11);
    for (int round = 0; round < 6; ++round) {
        auto copy = std::make_shared<const Workbook>(wb);
        const std::string taken = dump(*copy);
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, mismatches{0};
        std::thread reader([&] {
            while (!stop.load() || reads.load() < 2) {
                if (dump(*copy) != taken) mismatches.fetch_add(1);
                reads.fetch_add(1);
            }
        });
        for (int i = 0; i < 300; ++i) {
            const std::uint32_t r = std::uint32_t(rng() % SPAN_ROWS);
            wb.set_value(0, r, SPAN_COLS + std::uint32_t(rng() % 4), Value(double(i)));
            if (i % 50 == 0) (void)wb.insert_rows(0, r, 3);
            if (i % 70 == 0) (void)wb.delete_rows(1, r, 5);
            if (i % 90 == 0) (void)wb.insert_cols(0, 2, 1);
        }
        stop.store(true);
        reader.join();
        EXPECT_EQ(mismatches.load(), 0) << "round " << round;
        EXPECT_EQ(dump(*copy), taken);
        // The copy dropped here, the book's next writes own its pages alone.
    }
}

// The pool's workers read the cells a formula names: with a snapshot of the
// book held, a read must copy no page, or two workers copy the same page at
// once and one frees what the other still reads.
TEST(SharedCells, PooledRecalculationReadsSharedPagesWithoutCopyingThem) {
    // Enough formulas for the pool; each reads a value on one of many pages
    // of values far below them.
    constexpr std::uint32_t FAR = 10'000, VALUES = 20'000, FORMULAS = 400;
    Workbook values;
    values.add_sheet("Лист1");
    for (std::uint32_t r = 0; r < VALUES; ++r) values.set_value(0, FAR + r, 0, Value(double(r)));
    const std::uint64_t far_weight = weigh({&values}).total;
    Workbook wb = values;
    ASSERT_TRUE(wb.set_input(0, 0, 0, "1"));
    const std::uint32_t step = VALUES / FORMULAS;
    for (std::uint32_t r = 0; r < FORMULAS; ++r)
        ASSERT_TRUE(wb.set_input(0, r, 1, "=A1+A" + std::to_string(FAR + r * step + 1)));
    wb.recalc();
    const Workbook copy = wb;
    const std::uint64_t shared = weigh({&wb, &copy}).total;
    ASSERT_TRUE(wb.set_input(0, 0, 0, "5"));
    wb.recalc();
    for (std::uint32_t r : {0u, 123u, FORMULAS - 1})
        EXPECT_EQ(show(wb.value(0, r, 1)), std::to_string(5 + r * step)) << "row " << r;
    EXPECT_EQ(show(copy.value(0, 0, 1)), "1");
    // The formulas' one page was written; the pages of values read are
    // still held once.
    EXPECT_LT(weigh({&wb, &copy}).total - shared, far_weight / 4);
}

}  // namespace TAVRINEL_FILE_LOCAL
