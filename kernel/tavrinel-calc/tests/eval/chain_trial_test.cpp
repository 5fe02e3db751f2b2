// A trial of one input on the formulas between it and a target must give
// the target a recalculation gives, and refuse where it could not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/chain.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

constexpr int ROWS = 40;

std::string cell(char col, int row) {
    return std::string(1, col) + std::to_string(row + 1);
}

// A1 the input; column B formulas over A1 and earlier B cells (single
// cells, ranges, branches), column C formulas that read B but feed nothing.
void random_book(Book& b, unsigned seed) {
    std::mt19937 rng(seed);
    b.set("A1", "2");
    b.set("A2", "7");
    for (int r = 0; r < ROWS; ++r) {
        const std::string p = r == 0 ? "A1" : cell('B', int(rng() % r));
        const std::string q = r < 2 ? "A2" : cell('B', int(rng() % r));
        switch (rng() % 6) {
            case 0:
                b.set(cell('B', r), "=" + p + "+" + q);
                break;
            case 1:
                b.set(cell('B', r), r == 0 ? std::string("=A1/7") : "=SUM(B1:" + cell('B', r - 1) + ")/7+A1");
                break;
            case 2:
                b.set(cell('B', r), "=IF(" + p + ">10," + q + "*2," + p + "-1)");
                break;
            case 3:
                b.set(cell('B', r), "=A2*3");  // does not read the input
                break;
            case 4:
                b.set(cell('B', r), "=" + p + "*" + p + "/(1+ABS(" + q + "))");
                break;
            default:
                b.set(cell('B', r), "=MAX(" + p + ",A1)-" + q);
                break;
        }
        if (rng() % 3 == 0) b.set(cell('C', r), "=" + cell('B', r) + "*10");
    }
    b.recalc();
}

TEST(ChainTrial, TargetIsWhatARecalculationGives) {
    const double tries[] = {0, 1.5, -3, 12.25, 1e6};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        Book trial;
        random_book(trial, seed);
        const int target = int(seed % ROWS);
        // Each try after the first reuses the chain the one before walked.
        std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
        for (double x : tries) {
            Book typed;
            typed.wb = trial.wb;
            typed.wb.set_value(0, 0, 0, Value(x));
            typed.wb.recalc();
            const auto got = tavrinel_calc::eval::chain_trial(trial.wb, 0, 0, 0, x, std::uint32_t(target), 1, kept);
            const std::string want = typed.get(cell('B', target));
            if (got) {
                EXPECT_EQ(show(*got), want) << "seed " << seed << " x " << x;
                EXPECT_EQ(trial.get(cell('B', target)), want) << "seed " << seed;
            } else {
                // Refused only where the target does not read the input.
                trial.wb.set_value(0, 0, 0, Value(x));
                trial.wb.recalc();
                kept.reset();
                EXPECT_EQ(trial.get(cell('B', target)), want) << "seed " << seed;
                Book plain;
                plain.wb = trial.wb;
                plain.wb.set_value(0, 0, 0, Value(x + 1));
                plain.wb.recalc();
                EXPECT_EQ(plain.get(cell('B', target)), want) << "seed " << seed << ": refused a fed target";
            }
        }
        // Typing the input last brings every formula it feeds up to date.
        trial.set("A1", "5");
        trial.recalc();
        Book fresh;
        fresh.wb = trial.wb;
        fresh.wb.mark_all_dirty();
        fresh.wb.recalc();
        for (int r = 0; r < ROWS; ++r)
            for (char col : {'B', 'C'}) EXPECT_EQ(trial.get(cell(col, r)), fresh.get(cell(col, r))) << "seed " << seed;
    }
}

TEST(ChainTrial, RefusesWhatOnlyARecalculationDecides) {
    struct Case {
        const char* name;
        const char* input;   // A1
        const char* target;  // B1
        const char* other;   // C1
        bool wait;           // an input left without its recalculation
        bool refused = true;
    } cases[] = {
        {"nothing in the way", "1", "=A1+1", "=B1*2", false, false},
        {"a volatile formula", "1", "=A1+1", "=RAND()", false},
        {"a target the input does not feed", "1", "=C1+1", "4", false},
        {"an input that is a formula", "=2", "=A1+1", "", false},
        {"an empty input", "", "=A1+1", "", false},
        {"an input that is a text", "x", "=LEN(A1)", "", false},
        {"a waiting formula", "1", "=A1+1", "=A1*2", true},
        {"a spill", "1", "=A1+1", "={1;2}", false},
        {"a target that holds an array", "1", "=A1*{1;2}", "", false},
    };
    for (const Case& c : cases) {
        Book b;
        if (*c.input) b.set("A1", c.input);
        b.set("B1", c.target);
        if (*c.other) b.set("C1", c.other);
        b.recalc();
        if (c.wait) b.set("D1", "=A1");  // stored, not recalculated
        const std::string before = b.get("A1");
        std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
        const auto got = tavrinel_calc::eval::chain_trial(b.wb, 0, 0, 0, 9, 0, 1, kept);
        EXPECT_EQ(!got, c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(b.get("A1"), before) << c.name;
        } else {
            EXPECT_EQ(show(*got), "10") << c.name;
            EXPECT_EQ(b.get("C1"), "4") << c.name << ": a formula past the target is left as it was";
        }
    }
}

// A try of the number the chain was last computed from reads the target as
// it stands; any other try computes it. The target is overwritten by hand
// after the first try to tell the two apart.
TEST(ChainTrial, OnlyATryOfTheLastComputedNumberComputesNothing) {
    struct Case {
        const char* name;
        std::optional<double> last;
        double x;
        bool computed;
    } cases[] = {
        {"the number last computed", 4.5, 4.5, false}, {"that try bounded or not known", std::nullopt, 4.5, true},
        {"another number last", 3, 4.5, true},         {"another number now", 4.5, 6, true},
        {"minus zero after zero", 0.0, -0.0, true},
    };
    for (const Case& c : cases) {
        Book b;
        b.set("A1", "2");
        b.set("B1", "=A1*10");
        b.recalc();
        std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
        const double first = c.last.value_or(4.5);
        ASSERT_TRUE(tavrinel_calc::eval::chain_trial(b.wb, 0, 0, 0, first, 0, 1, kept)) << c.name;
        b.wb.sheets[0].cells.find(0, 1)->value = Value(-1.0);
        const auto got = tavrinel_calc::eval::chain_trial(b.wb, 0, 0, 0, c.x, 0, 1, kept, c.last);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(show(*got), c.computed ? show(Value(c.x * 10)) : "-1") << c.name;
    }
    // A chain walked afresh starts from the number the cell holds.
    Book b;
    b.set("A1", "2");
    b.set("B1", "=A1*10");
    b.recalc();
    std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
    const auto held = tavrinel_calc::eval::chain_trial(b.wb, 0, 0, 0, 2, 0, 1, kept);
    ASSERT_TRUE(held);
    EXPECT_EQ(show(*held), "20");
}

// A kept chain serves only the book whose graph walked it: a copy whose
// formulas changed, another target, or a formula of the chain that came to
// hold an array walks again or refuses.
TEST(ChainTrial, AKeptChainIsOnlyReusedWhereItStillHolds) {
    struct Case {
        const char* name;
        std::function<void(Book&)> change;  // on a copy of the book that walked
        std::uint32_t target_row;
        std::optional<std::string> want;  // B-column target after A1 = 9; nothing: refused
    } cases[] = {
        {"nothing changed", [](Book&) {}, 2, "30"},
        {"a formula of the chain changed", [](Book& b) { b.set("B2", "=B1*10"); }, 2, "110"},
        {"a new formula in the chain",
         [](Book& b) {
             b.set("C1", "=A1*100");
             b.set("B3", "=B2+C1");
         },
         2, "920"},
        {"a formula put in its way", [](Book& b) { b.set("B2", "=A1*0"); }, 2, "10"},
        {"another target", [](Book&) {}, 1, "20"},
        {"a formula of the chain that holds an array", [](Book& b) { b.set("B2", "={1;2}*B1"); }, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        Book walked;
        walked.set("A1", "1");
        walked.set("B1", "=A1+1");
        walked.set("B2", "=B1*2");
        walked.set("B3", "=B2+B1");
        walked.recalc();
        std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
        ASSERT_TRUE(tavrinel_calc::eval::chain_trial(walked.wb, 0, 0, 0, 3, 2, 1, kept)) << c.name;
        Book copy;
        copy.wb = walked.wb;
        c.change(copy);
        copy.set("A1", "1");
        copy.recalc();
        const auto got = tavrinel_calc::eval::chain_trial(copy.wb, 0, 0, 0, 9, c.target_row, 1, kept);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) EXPECT_EQ(show(*got), *c.want) << c.name;
    }
}

// The search's final typed write of its last try keeps that try's values:
// only what the input feeds past the chain waits, and the book then reads
// as a whole recalculation. Another number keeps none.
TEST(ChainTrial, StoringTheLastTryAgainKeepsItsValues) {
    struct Case {
        const char* name;
        double stored;  // A1 typed after the try of 4.5
        bool kept;
    } cases[] = {
        {"the same number", 4.5, true},
        {"another number", 5.5, false},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            Book b;
            random_book(b, seed);
            const auto target = std::uint32_t(seed % ROWS);
            std::shared_ptr<const tavrinel_calc::eval::TrialChain> kept;
            if (!tavrinel_calc::eval::chain_trial(b.wb, 0, 0, 0, 4.5, target, 1, kept)) continue;
            ASSERT_TRUE(b.wb.dirty.empty());
            const bool done = tavrinel_calc::eval::store_tried(b.wb, *kept, 4.5, 0, 0, 0, c.stored);
            EXPECT_EQ(done, c.kept) << c.name << ", seed " << seed;
            const tavrinel_calc::graph::CellKey t{0, target, 1};
            EXPECT_EQ(b.wb.dirty.contains(t), !c.kept) << c.name << ", seed " << seed;
            b.recalc();
            Book fresh;
            fresh.wb = b.wb;
            fresh.wb.mark_all_dirty();
            fresh.wb.recalc();
            for (int r = 0; r < ROWS; ++r)
                for (char col : {'B', 'C'})
                    EXPECT_EQ(b.get(cell(col, r)), fresh.get(cell(col, r))) << c.name << ", seed " << seed;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
