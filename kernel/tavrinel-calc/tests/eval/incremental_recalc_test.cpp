// Incremental recalculation must equal a recalculation from scratch after any
// sequence of edits, and a cancellation at any moment must leave a workbook
// that recalculates to the same values.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

constexpr int ROWS = 12;
constexpr int COLS = 8;  // columns A..H; F writes arrays across F..H

std::string cell(int r, int c) {
    return tavrinel_calc::ast::col_name(c) + std::to_string(r + 1);
}

// A reference to a cell strictly before (r, c) in key order keeps formulas acyclic.
std::string earlier(std::mt19937& rng, int r, int c) {
    int idx = r * COLS + c;
    if (idx == 0) return "1";
    int k = int(rng() % idx);
    return cell(k / COLS, k % COLS);
}

std::string random_input(std::mt19937& rng, int r, int c) {
    if (c >= 6) return rng() % 3 ? "" : std::to_string(rng() % 9);  // G, H: rare blockers of F's arrays
    switch (rng() % 10) {
        case 0:
            return "";
        case 1:
            return std::to_string(int(rng() % 100) - 50);
        case 2:
            return "text" + std::to_string(rng() % 3);
        case 3:
            return "=" + earlier(rng, r, c) + "+" + earlier(rng, r, c);
        case 4:
            return "=IF(" + earlier(rng, r, c) + ">0," + earlier(rng, r, c) + ",-1)";
        case 5: {
            if (r == 0) return "=1";
            int r0 = int(rng() % r);
            return "=AND(A" + std::to_string(r0 + 1) + ":C" + std::to_string(r + 0) + ")";
        }
        case 6:
            if (c == 5) return "=IF(" + earlier(rng, r, c) + ">0,{1,2,3},{4,5})";
            return "=" + earlier(rng, r, c) + "&\"x\"";
        case 7:
            return "=LET(v," + earlier(rng, r, c) + ",v*2)";
        case 8:
            return "=IFERROR(1/" + earlier(rng, r, c) + ",0)";
        default:
            return "=" + earlier(rng, r, c) + "*2";
    }
}

std::map<std::string, std::string> snapshot(const Book& b) {
    std::map<std::string, std::string> out;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) out[cell(r, c)] = b.get(cell(r, c));
    return out;
}

Book replay(const std::map<std::string, std::string>& inputs) {
    Book fresh;
    for (const auto& [where, text] : inputs)
        if (!text.empty()) fresh.set(where, text);
    fresh.recalc();
    return fresh;
}

TEST(Differential, IncrementalEqualsFromScratch) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        std::map<std::string, std::string> inputs;
        for (int step = 0; step < 60; ++step) {
            int r = int(rng() % ROWS), c = int(rng() % COLS);
            // F cells spill right: keep G and H of arrays' rows as plain inputs.
            std::string text = random_input(rng, r, c);
            inputs[cell(r, c)] = text;
            b.set(cell(r, c), text);
            if (rng() % 3 == 0) b.recalc();
        }
        b.recalc();
        ASSERT_TRUE(b.wb.dirty.empty());
        Book fresh = replay(inputs);
        EXPECT_EQ(snapshot(b), snapshot(fresh)) << "seed " << seed;
        Book copy = Book();
        copy.wb = b.wb;
        copy.wb.mark_all_dirty();
        copy.recalc();
        EXPECT_EQ(snapshot(copy), snapshot(fresh)) << "seed " << seed;
    }
}

// Cancels at a different moment on every run, from another thread; whatever
// point the run had reached, the workbook is left pending and recalculates
// to the values of an uninterrupted run.
TEST(Differential, CancelAtAnyPoint) {
    Book reference;
    auto fill = [](Book& b) {
        for (int r = 1; r <= 3000; ++r) {
            std::string row = std::to_string(r);
            b.set("A" + row, "=INDIRECT(\"A" + std::to_string(r + 1) + "\")+1");
            b.set("B" + row, r == 1 ? "1" : "=B" + std::to_string(r - 1) + "+A" + row);
            b.set("C" + row, "=IF(B" + row + ">0,{1,2},0)");
        }
        b.set("A3001", "=1");
    };
    fill(reference);
    reference.recalc();
    auto want = reference.get("B3000") + reference.get("D2999");
    std::mt19937 rng(7);
    int cancelled = 0;
    for (int run = 0; run < 24; ++run) {
        Book b;
        fill(b);
        auto flag = std::make_shared<std::atomic<bool>>(false);
        int delay = int(rng() % 40000);
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            flag->store(true);
        });
        bool finished = b.wb.recalc_cancellable(flag);
        canceller.join();
        if (!finished) {
            ++cancelled;
            std::size_t formulas = 0;
            b.wb.sheets[0].cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& c) {
                if (c.formula) {
                    ++formulas;
                    EXPECT_EQ(c.formula->state, tavrinel_calc::book::FormulaState::Pending);
                }
            });
            EXPECT_EQ(b.wb.dirty.size(), formulas);
        }
        EXPECT_FALSE(b.wb.cancel);
        b.recalc();
        EXPECT_EQ(b.get("B3000") + b.get("D2999"), want) << "delay " << delay;
    }
    EXPECT_GT(cancelled, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
