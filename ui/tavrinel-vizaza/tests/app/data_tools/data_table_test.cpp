// The data table and goal seek on a window's workbook.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/model/data_tools.h"
#include "tavrinel-vizaza/model/goal_seek.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    // The text goes straight into the book and not through the app, so it leaves no undo step. The
    // tests below rely on that when they expect the undo list to be empty or to hold exactly one
    // step.
    ASSERT_TRUE(a.book.set_input(0, row, col, text)) << text;
}

double number(const App& a, std::uint32_t row, std::uint32_t col) {
    const auto v = a.book.value(0, row, col);
    const double* x = std::get_if<double>(&v);
    // A text, an error or an empty cell yields -1e300, a value no expectation here comes near, so
    // a missing number fails the comparison instead of passing as 0.
    return x ? *x : -1e300;
}

grid::Range range(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    return {r1, c1, r2, c2};
}

TEST(DataTable, OpeningNeedsTwoByTwo) {
    // A table needs a top row and a left column for its formulas and inputs, plus at least one
    // cell to fill. One column, one row or one cell is therefore refused, and A1:B2 is the
    // smallest that opens.
    const std::pair<grid::Range, bool> cases[] = {
        {range(0, 0, 4, 0), false}, {range(0, 0, 0, 4), false}, {range(0, 0, 0, 0), false}, {range(0, 0, 1, 1), true}};
    for (const auto& [r, opens] : cases) {
        App a = blank_app();
        select(a, r.first_row, r.first_col, r.last_row, r.last_col);
        const auto said = a.open_data_table();
        EXPECT_EQ(a.data_table_dialog.has_value(), opens) << r.a1();
        // The refusal is the returned message; the dialog is not created at all.
        if (!opens) EXPECT_EQ(said, std::string(data_table::SIZE_ERROR)) << r.a1();
    }
}

TEST(DataTable, Refusals) {
    App a = blank_app();
    put(a, 0, 1, "2");
    // B4 is the formula that the first four cases have on the table's edge. The last case starts
    // one row lower and so loses it.
    put(a, 3, 1, "=B1*10");
    struct Case {
        grid::Range table;
        const char* row;
        const char* col;
        const char* error;
    } cases[] = {
        {range(3, 0, 6, 1), "", " ", "Укажите ячейку ввода по строкам, по столбцам или обе"},
        {range(3, 0, 6, 1), "что-то", "B1", "«по строкам» — не адрес ячейки"},
        {range(3, 0, 6, 1), "", "z", "«по столбцам» — не адрес ячейки"},
        {range(3, 0, 6, 1), "", "B5", "Ячейка ввода должна быть вне таблицы данных"},
        {range(4, 0, 6, 1), "", "B1", "На краю таблицы нет формул: в первой строке, первом столбце или углу"},
    };
    for (const Case& c : cases) {
        // The second argument is the input cell for the top row's values, the third the one for
        // the left column's. A lone space counts as blank, as the first case shows, and B5 is
        // refused because it lies in the table itself.
        const auto got = a.run_data_table(c.table, c.row, c.col);
        ASSERT_FALSE(got) << c.error;
        EXPECT_EQ(got.error(), c.error);
    }
    EXPECT_TRUE(a.undo.empty());
}

TEST(DataTable, OneVariableByColumn) {
    App a = blank_app();
    put(a, 0, 1, "7");          // B1, the input cell
    put(a, 3, 1, "=B1*10");     // B4
    put(a, 3, 2, "раз");        // C4: no formula, its column is left alone
    put(a, 3, 3, "=B1&\"5\"");  // D4: a digit text stored as a number
    put(a, 4, 0, "1");
    put(a, 5, 0, "2");
    put(a, 6, 0, "3");
    put(a, 4, 2, "keep");
    // Only the column input is given, so A5, A6 and A7 are put into B1 in turn. The address may
    // have spaces, dollar signs and small letters.
    const auto done = a.run_data_table(range(3, 0, 6, 3), "", " $b$1 ");
    ASSERT_TRUE(done) << done.error();
    // Two formula columns by three rows. C4 has no formula, so its column is neither computed nor
    // counted.
    EXPECT_EQ(*done, 6u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(number(a, 4 + i, 1), 10.0 * (i + 1));
        // The input 1 makes B1*10 equal to 10 and B1&"5" the text 15, which is stored as the
        // number 15.
        EXPECT_EQ(number(a, 4 + i, 3), (i + 1) * 10 + 5);
        EXPECT_EQ(a.book.input(0, 4 + i, 1), std::to_string(10 * (i + 1)));  // a constant
    }
    EXPECT_EQ(a.book.input(0, 4, 2), "keep");
    // The input cell has its own value again, although every row of the table was worked out
    // through it.
    EXPECT_EQ(a.book.input(0, 0, 1), "7");
    EXPECT_EQ(a.undo.size(), 1u);
    // The whole table is one undo step, and undoing it does not touch the input cell.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 4, 1), "");
    EXPECT_EQ(a.book.input(0, 0, 1), "7");
}

TEST(DataTable, TwoVariables) {
    App a = blank_app();
    put(a, 0, 0, "1");
    put(a, 0, 1, "1");
    put(a, 2, 0, "=A1*B1+0,5");  // corner
    put(a, 2, 1, "1");
    put(a, 2, 2, "2");
    put(a, 2, 3, "3");
    put(a, 3, 0, "10");
    put(a, 4, 0, "20");
    // The top row's 1, 2, 3 go into A1 and the left column's 10, 20 into B1. D5, for example, is 3
    // * 20 + 0.5 = 60.5.
    const auto done = a.run_data_table(range(2, 0, 4, 3), "A1", "B1");
    ASSERT_TRUE(done) << done.error();
    // Two rows by three columns; the edges and the corner formula are not counted.
    EXPECT_EQ(*done, 6u);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(number(a, 3 + i, 1 + k), (k + 1) * 10.0 * (i + 1) + 0.5);
    EXPECT_EQ(number(a, 0, 0), 1);
    EXPECT_EQ(number(a, 0, 1), 1);
}

TEST(DataTable, ProtectedSheetLeavesItAsBefore) {
    App a = blank_app();
    put(a, 0, 1, "7");
    put(a, 3, 1, "=B1*10");
    put(a, 4, 0, "1");
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    const auto done = a.run_data_table(range(3, 0, 4, 1), "", "B1");
    ASSERT_FALSE(done);
    // Trying values must not leave the input cell changed when the results cannot be written, nor
    // may a partial table or an undo step remain.
    EXPECT_EQ(a.book.input(0, 0, 1), "7");
    EXPECT_EQ(a.book.input(0, 4, 1), "");
    EXPECT_TRUE(a.undo.empty());
}

TEST(GoalSeek, OpensOnTheActiveCell) {
    App a = blank_app();
    select(a, 3, 2, 3, 2);
    a.open_goal_seek();
    ASSERT_TRUE(a.goal_seek_dialog);
    // The formula field starts with the selected cell, zero-based row 3 and column 2, while the
    // target is left for the user to type.
    EXPECT_EQ(a.goal_seek_dialog->formula.text, "C4");
    EXPECT_EQ(a.goal_seek_dialog->focus, 1u);
    EXPECT_TRUE(a.goal_seek_dialog->target.text.empty());
}

TEST(GoalSeek, Refusals) {
    App a = blank_app();
    put(a, 0, 0, "=B1*2");
    put(a, 0, 1, "3");
    put(a, 0, 2, "текст");
    put(a, 0, 3, "=1");
    // Each case holds the formula cell, the target, the cell to change, and the message. The last
    // three swap roles on purpose: B1 is a plain number used as the goal, D1 a formula used as the
    // input, and C1 a text used as the input.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"A", "1", "B1", "«Установить в ячейке» — не адрес ячейки"},
        {"A1", "1", "B1:B2", "«Изменяя значение ячейки» — не адрес ячейки"},
        {"A1", "x", "B1", "«Значение» должно быть числом"},
        {"B1", "1", "A1", "Ячейка цели должна содержать формулу"},
        {"A1", "1", "D1", "Изменяемая ячейка должна содержать значение, а не формулу"},
        {"A1", "1", "C1", "Изменяемая ячейка должна содержать число"},
    };
    for (const auto& [f, t, i, e] : cases) {
        const auto got = a.run_goal_seek(f, t, i);
        ASSERT_FALSE(got) << e;
        EXPECT_EQ(got.error(), e);
    }
    EXPECT_TRUE(a.undo.empty());
    // Refusals come before the first try, or at least leave no trace of one: the input still holds
    // 3.
    EXPECT_EQ(a.book.input(0, 0, 1), "3");
}

TEST(GoalSeek, Runs) {
    struct Case {
        const char* formula;
        const char* start;
        const char* target;
        bool found;
        double want;
    } cases[] = {
        {"=B1*3+1", "2", "10", true, 3},
        {"=B1*B1", "", "2", true, std::sqrt(2.0)},
        {"=B1*B1", "100", "1 000 000", true, 1000},
        {"=B1*B1+1", "3", "0", false, 0},
        {"=B1^3-B1", "2", "24", true, 3},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.formula);
        // An empty start leaves B1 untouched, so the undo below has to bring back an empty cell
        // and not a 0.
        if (*c.start) put(a, 0, 1, c.start);
        const auto got = a.run_goal_seek(" a1 ", c.target, "$b$1");
        ASSERT_TRUE(got) << c.formula << ": " << got.error();
        EXPECT_EQ(got->found, c.found) << c.formula;
        if (c.found) {
            // The formula cell is checked, not the input: its value on the sheet must lie within
            // 0.001 of the target.
            EXPECT_LT(std::fabs(number(a, 0, 0) - *tavrinel_vizaza::fill::parse_number(c.target)), 0.001) << c.formula;
        } else {
            EXPECT_LT(std::fabs(got->value), 0.1) << c.formula;
        }
        // One undo step is recorded whether or not the goal was reached, because the input is
        // changed in both cases.
        EXPECT_EQ(a.undo.size(), 1u);
        ASSERT_TRUE(a.undo_step());
        EXPECT_EQ(a.book.input(0, 0, 1), c.start) << c.formula;
    }
}

TEST(GoalSeek, ErrorEverywhereEndsAtTheStart) {
    App a = blank_app();
    put(a, 0, 0, "=1/0+B1");
    const auto got = a.run_goal_seek("A1", "1", "B1");
    // Finding no solution is an ordinary result with found false. The error is kept for arguments
    // that cannot be used.
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->found);
    EXPECT_EQ(number(a, 0, 1), 0);  // an empty start holds 0
}

TEST(GoalSeek, AlreadyThereStillOneStep) {
    App a = blank_app();
    put(a, 0, 0, "=B1*2");
    put(a, 0, 1, "5");
    // B1*2 is already 10, only 0.0005 away from the target, which is close enough to keep the
    // input at 5. The run is still recorded as a step.
    const auto got = a.run_goal_seek("A1", "10,0005", "B1");
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->found);
    EXPECT_EQ(got->value, 5);
    EXPECT_EQ(a.undo.size(), 1u);
}

// Each try typed into the input and the whole book recalculated: the
// search as it ran before its tries computed the chain alone.
struct Typed {
    tavrinel_vizaza::goal_seek::Found found;
    std::string shown;
};
Typed seek_typing_every_try(App& a, std::uint32_t formula_row, double target) {
    // The residual is the formula's value minus the target, zero at the goal. A formula that shows
    // no number gives NaN, so the search can tell a failed try from a distant one.
    const auto residual = [&](double x) {
        EXPECT_TRUE(a.book.set_input(0, 0, 1, tavrinel_vizaza::fill::number_input(x)));
        const auto v = a.book.value(0, formula_row, 0);
        const double* d = std::get_if<double>(&v);
        return d ? *d - target : std::nan("");
    };
    // The start is read from B1 before the search runs, since each call of residual overwrites
    // that cell. Afterwards the answer is typed once more, because the last try need not be the
    // best one and the text is read from the sheet.
    const auto found = tavrinel_vizaza::goal_seek::search(number(a, 0, 1), residual);
    (void)residual(found.x);
    return {found, a.book.text(0, formula_row, 0)};
}

std::vector<std::string> texts(const App& a, std::uint32_t rows) {
    std::vector<std::string> out;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) out.push_back(a.book.text(0, r, c));
    return out;
}

// B1 the input; column A a chain over it and earlier rows, with branches,
// ranges and rows that do not read it; columns C and D read the chain but
// feed no target.
TEST(GoalSeek, SameAsTypingEveryTry) {
    constexpr std::uint32_t ROWS = 30;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // Both books get the same cells: one is searched by the app, the other by typing, and they
        // must end alike.
        App seek = blank_app(), typed = blank_app();
        const auto both = [&](std::uint32_t r, std::uint32_t c, const std::string& text) {
            put(seek, r, c, text);
            put(typed, r, c, text);
        };
        both(0, 1, std::to_string(1 + rng() % 5));
        for (std::uint32_t r = 0; r < ROWS; ++r) {
            // Row r refers only to A1 to A(r), which lie above it, so no circular reference can
            // arise. The first row has none above it and takes B1, which also avoids a remainder
            // by zero.
            const std::string p = r == 0 ? "B1" : "A" + std::to_string(1 + rng() % r);
            const std::string q = r == 0 ? "B1" : "A" + std::to_string(1 + rng() % r);
            const std::string formulas[] = {
                "=" + p + "*2+" + q,
                "=" + p + "*" + p + "/(1+ABS(" + q + "))+B1",
                "=IF(" + p + ">10;" + q + "-1;" + p + "*3)",
                r == 0 ? "=B1+1" : "=SUM(A1:A" + std::to_string(r) + ")/5+" + p,
                "=" + p + "+7",
                "=B2*3",
            };
            // The last formula reads B2 and not the input, so some chains hold cells that do not
            // depend on B1 at all, and a target may be out of reach.
            both(r, 0, formulas[rng() % 6]);
            if (rng() % 3 == 0) both(r, 2, "=A" + std::to_string(r + 1) + "-B1");
            if (rng() % 4 == 0) both(r, 3, "=C" + std::to_string(r + 1) + "&\"!\"");
        }
        both(1, 1, "4");
        // The target lies in the lower half, zero-based rows 16 to 27 for these seeds, so it can
        // have a long chain above it.
        const std::uint32_t target_row = ROWS / 2 + seed % (ROWS / 2);
        const double target = static_cast<double>(rng() % 2000) - 500;
        const std::vector<std::string> before = texts(seek, ROWS);
        // The target is a whole number, so the six decimals of std::to_string lose nothing and
        // both searches aim at the same value.
        const auto got = seek.run_goal_seek("A" + std::to_string(target_row + 1), std::to_string(target), "B1");
        const Typed want = seek_typing_every_try(typed, target_row, target);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->found, want.found.found) << "seed " << seed;
        // The comparison is exact: the two ways must make the same tries with the same results,
        // not merely land close together.
        EXPECT_EQ(got->value, want.found.x) << "seed " << seed;
        EXPECT_EQ(got->shown, want.shown) << "seed " << seed;
        const std::vector<std::string> after = texts(typed, ROWS);
        // All four columns are compared, so cells in C and D that the search had no need to
        // compute must still be up to date afterwards.
        EXPECT_EQ(texts(seek, ROWS), after) << "seed " << seed;
        ASSERT_TRUE(seek.undo_step());
        EXPECT_EQ(texts(seek, ROWS), before) << "seed " << seed;
        // Redo also puts the first answer back into B1, so that both books start the second search
        // from the same value.
        ASSERT_TRUE(seek.redo_step());
        EXPECT_EQ(texts(seek, ROWS), after) << "seed " << seed;
        // Again after a formula of the chain changed: the tries walk the
        // chain as it is now, not as the last search left it.
        both(target_row, 0, "=B1*3+A" + std::to_string(1 + rng() % target_row));
        // Row target_row / 2 is at least 8, so A1 lies above it and the new formula adds no
        // circle.
        both(target_row / 2, 0, "=B1-A1");
        const auto again = seek.run_goal_seek("A" + std::to_string(target_row + 1), std::to_string(target), "B1");
        const Typed want_again = seek_typing_every_try(typed, target_row, target);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->value, want_again.found.x) << "seed " << seed << ", second search";
        EXPECT_EQ(again->shown, want_again.shown) << "seed " << seed << ", second search";
        EXPECT_EQ(texts(seek, ROWS), texts(typed, ROWS)) << "seed " << seed << ", second search";
    }
}

// The rows measured again after a search are the ones a whole reload of the
// sheet's layout would change: B1 the input, A1 = B1*3+1 to reach 10, A3 a
// wrapped formula whose lines follow B1, A5 a plain one.
TEST(GoalSeek, RowHeightsAsAWholeReload) {
    struct Case {
        const char* name;
        const char* start;         // B1
        bool wrap;                 // A3
        std::uint32_t input_size;  // B1's font, hundredths of a point; 0 the default
    } cases[] = {
        {"nothing wrapped", "1", false, 0},
        {"a wrapped formula that grows", "1", true, 0},
        {"a wrapped formula that shrinks", "9", true, 0},
        {"an empty input in a large font", "", false, 2400},
        {"a large input", "1", false, 2400},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // Column A is made narrow so that the repeated text in A3 breaks into several lines when
        // it is wrapped. The goal is B1 = 3: from 1 the text grows to three repeats, from 9 it
        // shrinks to three.
        ASSERT_TRUE(book::set_col_width(a.book, 0, 0, 4));
        put(a, 0, 0, "=B1*3+1");
        if (*c.start) put(a, 0, 1, c.start);
        put(a, 2, 0, "=REPT(\"ab \";B1)");
        put(a, 4, 0, "=B1*2");
        if (c.wrap) {
            book::CellStyle wrapped;
            wrapped.wrap = true;
            ASSERT_TRUE(a.book.set_style(0, 2, 0, 2, 0, wrapped));
        }
        if (c.input_size) {
            book::CellStyle big;
            // 2400 hundredths are 24 points. The font is on B1 alone, so row 1 can grow when an
            // empty B1 receives a number.
            big.size = c.input_size;
            ASSERT_TRUE(a.book.set_style(0, 0, 1, 0, 1, big));
        }
        // The heights have to be loaded before the search, so that there is something for it to
        // correct.
        a.load_layout(0);
        const auto before = a.row_axes[0].sizes;
        (void)a.row_axes[0].pos(6);  // the positions' index, built before the search
        const auto got = a.run_goal_seek("A1", "10", "B1");
        ASSERT_TRUE(got && got->found) << c.name;
        // Sizes and positions are copied here because the reload below replaces them; the copies
        // are what the search itself left.
        const auto measured = a.row_axes[0].sizes;
        std::vector<float> at;
        for (std::uint32_t r = 0; r <= 6; ++r) at.push_back(a.row_axes[0].pos(r));
        a.load_layout(0);
        EXPECT_EQ(measured, a.row_axes[0].sizes) << c.name;
        // In these cases the heights must really have changed, otherwise the equality above would
        // hold even if nothing were measured again. A large input that was not empty already had
        // its tall row, so it is left out.
        if (c.wrap || (c.input_size && !*c.start))
            EXPECT_NE(measured, before) << c.name << ": the case shows no change";
        // Positions are compared as well as sizes, since an index built before the search would
        // give old positions if it were not renewed.
        for (std::uint32_t r = 0; r <= 6; ++r) EXPECT_EQ(at[r], a.row_axes[0].pos(r)) << c.name << ", row " << r;
    }
}

TEST(GoalSeek, ResultPlaces) {
    // The places are 11 less the digits before the decimal point, and never below 0: 123456 has
    // six digits and gets 5, while 1e10 has eleven and gets 0. The sign does not count, and NaN is
    // treated like a small number.
    const std::pair<double, std::uint16_t> cases[] = {
        {0, 10}, {9.99, 10}, {-9.5, 10}, {10, 9}, {123456, 5}, {9'999'999'999.0, 1}, {1e10, 0}, {1e15, 0}, {NAN, 10},
    };
    for (auto [v, places] : cases) EXPECT_EQ(app::goal_seek_places(v), places) << v;
}

}  // namespace TAVRINEL_FILE_LOCAL
