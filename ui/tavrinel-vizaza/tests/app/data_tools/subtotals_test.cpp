// Subtotal rows per run of keys with a grand total, replacing or keeping
// earlier ones, and their removal; one step each.
#include <gtest/gtest.h>

#include <random>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/subtotals.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// A failed ASSERT_FALSE leaves only this function, so the calling test runs on with the cell
// unset; the streamed text names the input that was refused. The macro needs a void function,
// which is why keyed(), which returns an App, types its cells through here.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// A1:B(n+1): "Ключ", "Сумма" and the keys with 1, 2, 3, …
App keyed(const std::vector<std::string>& keys) {
    App a = blank_app();
    put(a, 0, 0, "Ключ");
    put(a, 0, 1, "Сумма");
    // Row 0 holds the headers, so key i goes to sheet row i + 1 with the number i + 1 beside it.
    // Keys A, A, B, A fill A2:B5 with 1, 2, 3, 4, which sum to 10.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        put(a, std::uint32_t(i + 1), 0, keys[i]);
        put(a, std::uint32_t(i + 1), 1, std::to_string(i + 1));
    }
    // One cell inside the data is selected rather than the whole table, so open_subtotals() has to
    // find the region around A2 by itself.
    a.anchor = a.cursor = {1, 0};
    return a;
}

// With inputs false the cells come back as displayed, with inputs true as entered, so formulas can
// be compared literally. Asking for more rows than the block has is useful too: the extra entries
// must be empty strings.
std::vector<std::string> column(const App& a, std::uint32_t col, std::uint32_t rows, bool inputs = false) {
    std::vector<std::string> out;
    for (std::uint32_t r = 0; r < rows; ++r) out.push_back(inputs ? a.book.input(0, r, col) : a.book.text(0, r, col));
    return out;
}

TEST(Subtotals, OpeningReadsTheRegion) {
    // An empty error means that opening must succeed, and only then is checks compared. A
    // non-empty error is matched as a prefix, so the message may go on after it.
    struct Case {
        const char* what;
        std::function<void(App&)> fill;
        std::string error;
        std::vector<bool> checks;
    } cases[] = {
        {"a table",
         [](App& a) {
             // The key column holds a number as well, yet the expected flags are false, true,
             // false: neither the first column nor the text column is proposed for totalling.
             put(a, 0, 0, "К");
             put(a, 0, 1, "Ч");
             put(a, 0, 2, "Т");
             put(a, 1, 0, "1");
             put(a, 1, 1, "2");
             put(a, 1, 2, "т");
         },
         "",
         {false, true, false}},
        {"no data", [](App&) {}, "Выделите таблицу с заголовками", {}},
        {"one row",
         [](App& a) {
             put(a, 0, 0, "К");
             put(a, 0, 1, "Ч");
         },
         "Нужны заголовки и хотя бы одна строка данных",
         {}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        c.fill(a);
        a.anchor = a.cursor = {0, 0};
        const auto e = a.open_subtotals();
        // A refused opening must leave no dialog behind. The continue is needed because the checks
        // further down dereference the dialog.
        if (!c.error.empty()) {
            ASSERT_TRUE(e) << c.what;
            EXPECT_TRUE(e->starts_with(c.error)) << c.what << ": " << *e;
            EXPECT_FALSE(a.subtotals_dialog) << c.what;
            continue;
        }
        ASSERT_FALSE(e) << c.what;
        EXPECT_EQ(a.subtotals_dialog->checks, c.checks) << c.what;
        // function is an index into the list of functions, not the code written to the formula:
        // index 0 yields code 9 in the formulas of the next test.
        EXPECT_EQ(a.subtotals_dialog->function, 0u) << c.what;
        EXPECT_TRUE(a.subtotals_dialog->replace) << c.what;
    }
}

TEST(Subtotals, RunsOfKeysGetRowsAndAGrandTotal) {
    App a = keyed({"A", "A", "B", "A"});
    ASSERT_FALSE(a.open_subtotals());
    const auto groups = a.apply_subtotals(*a.subtotals_dialog, false);
    ASSERT_TRUE(groups) << groups.error();
    // Groups are runs of neighbouring equal keys, not distinct keys: A A, B and A make three,
    // though there are only two different keys. The grand total is not counted.
    EXPECT_EQ(*groups, 3u);
    // One header, four data rows, three run totals and the grand total make nine rows.
    EXPECT_EQ(column(a, 0, 9),
              (std::vector<std::string>{"Ключ", "A", "A", "A Итог", "B", "B Итог", "A", "A Итог", "Общий итог"}));
    // The ranges are those after all insertions: the second run began in row 4 and stands in row 5
    // once the first total is above it. The grand total spans B2:B8, the run totals included.
    EXPECT_EQ(column(a, 1, 9, true),
              (std::vector<std::string>{"Сумма", "1", "2", "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B2:B3)", "3",
                                        "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B5:B5)", "4", "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B7:B7)",
                                        "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B2:B8)"}));
    // The function skips cells that hold subtotals themselves. Otherwise the run totals 3, 3 and 4
    // would be added again and give 20.
    EXPECT_EQ(a.book.text(0, 8, 1), "10");
    EXPECT_TRUE(book::cell_style(a.book, 0, 3, 0).bold);
    // A single undo must take out all four inserted rows. The sixth entry read below is empty only
    // if nothing is left under the data.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(column(a, 0, 6), (std::vector<std::string>{"Ключ", "A", "A", "B", "A", ""}));
}

TEST(Subtotals, ReplacingOrKeepingEarlierRows) {
    struct Case {
        const char* what;
        bool replace;
        // Both cases start from the 7 rows of the first run: header, three data rows, two run
        // totals, grand total. Replacing gives 7 again. Keeping treats the old total rows as data,
        // so the keys form five runs, and 7 + 5 + 1 = 13.
        std::uint32_t rows;  // of the block after the second run
    } cases[] = {
        {"replace on", true, 7},
        {"replace off", false, 13},
    };
    for (const Case& c : cases) {
        App a = keyed({"A", "A", "B"});
        ASSERT_FALSE(a.open_subtotals());
        ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, false));
        // The second opening starts from A2 again and so does not depend on the selection left by
        // the first.
        a.anchor = a.cursor = {1, 0};
        ASSERT_FALSE(a.open_subtotals());
        a.subtotals_dialog->replace = c.replace;
        ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, false)) << c.what;
        EXPECT_EQ(a.book.used_range(0).first, c.rows) << c.what;
        EXPECT_EQ(a.book.text(0, c.rows - 1, 0), "Общий итог") << c.what;
    }
}

TEST(Subtotals, RemoveAllFindsLowerCaseFormulasAndStillRecordsAStep) {
    App a = keyed({"A", "B"});
    // A total row typed by hand, with label and function name in lower case. Removal has to
    // recognise it although apply_subtotals() did not write it, leaving the header and two data
    // rows.
    put(a, 3, 0, "итог");
    put(a, 3, 1, "=промежуточные.итоги(9;B2:B3)");
    ASSERT_FALSE(a.open_subtotals());
    // Taken after the typing, so that the differences below count the removals alone.
    const std::size_t steps = a.undo.size();
    ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, true));
    EXPECT_EQ(a.book.used_range(0).first, 3u);
    EXPECT_EQ(a.undo.size(), steps + 1);
    // A block without subtotal rows: a step all the same.
    ASSERT_FALSE(a.open_subtotals());
    const auto done = a.apply_subtotals(*a.subtotals_dialog, true);
    ASSERT_TRUE(done);
    // Zero is a successful result here, the number of groups, and not an error; the step is
    // recorded nonetheless.
    EXPECT_EQ(*done, 0u);
    EXPECT_EQ(a.undo.size(), steps + 2);
}

TEST(Subtotals, NoColumnMarked) {
    App a = keyed({"A"});
    ASSERT_FALSE(a.open_subtotals());
    // The table has two columns, so two cleared flags keep the vector at the region's width while
    // marking nothing.
    a.subtotals_dialog->checks.assign(2, false);
    const auto done = a.apply_subtotals(*a.subtotals_dialog, false);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("Отметьте столбцы, по которым считать итоги"));
}

TEST(Subtotals, FifteenColumnsTotalTheThirteenth) {
    App a = blank_app();
    for (std::uint32_t c = 0; c < 15; ++c) {
        put(a, 0, c, "Ст" + std::to_string(c + 1));
        // The first column gets a text key, the others their own index, so column M holds 12.
        put(a, 1, c, c == 0 ? "к" : std::to_string(c));
    }
    a.anchor = a.cursor = {1, 0};
    ASSERT_FALSE(a.open_subtotals());
    ASSERT_EQ(a.subtotals_dialog->checks.size(), 15u);
    EXPECT_TRUE(a.subtotals_dialog->checks[12]);
    // Index 3 stands for code 4 in the formula expected below. The only data row is row 2, hence
    // the range M2:M2 in the total row under it.
    a.subtotals_dialog->function = 3;
    ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, false));
    EXPECT_EQ(a.book.input(0, 2, 12), "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(4;M2:M2)");
}

// The total rows as single insertions from the last run up, each typed and
// made bold at once: what one insertion of them all must give.
void one_by_one(App& a, const app::SubtotalsDialog& d) {
    const grid::Range& region = d.region;
    // The key and the flags in the dialog are offsets from the region's first column, not sheet
    // columns, so both are shifted before use.
    const std::uint32_t key_col = region.first_col + d.key;
    const std::uint32_t code = app::SUBTOTAL_CODES[d.function];
    std::vector<std::uint32_t> columns;
    for (std::size_t i = 0; i < d.checks.size(); ++i)
        if (d.checks[i]) columns.push_back(region.first_col + std::uint32_t(i));
    // Both rows are zero-based sheet rows and inclusive, as they were before any insertion.
    struct Run {
        std::uint32_t first, last;
        std::string text;
    };
    std::vector<Run> runs;
    for (std::uint32_t row = region.first_row + 1; row <= region.last_row; ++row) {
        // Keys are compared by displayed text and exactly, so "север" and "Север" are different
        // runs and a formula key counts by its result.
        std::string text = a.book.text(0, row, key_col);
        if (!runs.empty() && runs.back().text == text)
            runs.back().last = row;
        else
            runs.push_back({row, row, std::move(text)});
    }
    const auto total = [&](std::uint32_t row, const std::string& label, std::uint32_t first, std::uint32_t last) {
        ASSERT_TRUE(book::insert_lines(a.book, 0, true, row, 1));
        ASSERT_TRUE(a.book.set_input(0, row, key_col, label));
        for (std::uint32_t col : columns) {
            const std::string c = grid::col_name(col);
            // Rows are zero-based here and one-based in the formula, hence the + 1. No bracket is
            // added after the function name because the constant already ends with it.
            ASSERT_TRUE(a.book.set_input(0, row, col,
                                         "=" + std::string(app::SUBTOTAL_FUNCTION) + std::to_string(code) + ";" + c +
                                             std::to_string(first + 1) + ":" + c + std::to_string(last + 1) + ")"));
        }
        ASSERT_TRUE(subtotals::bold_row(a.book, 0, row, region.first_col, region.last_col));
    };
    // Going from the bottom up keeps the stored rows of the runs above valid. Formulas already
    // written further down are shifted by the later insertions: with runs in rows 2-3, 4 and 5,
    // the last one is written as B5:B5 and ends as B7:B7.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        total(run->last + 1, run->text + " Итог", run->first, run->last);
    // Every run has added one row by now. With last_row 4 and three runs the grand total goes to
    // index 8, which is row 9, and covers B2:B8.
    const std::uint32_t grand = region.last_row + std::uint32_t(runs.size()) + 1;
    total(grand, "Общий итог", region.first_row + 1, grand - 1);
}

// Seeded blocks of runs of keys, with formulas inside and beside the block
// reading across the runs, styled cells and a table below, totalled by the
// dialog's one insertion and by single insertions; the step undone and redone.
TEST(Subtotals, SameAsInsertingEachTotalRowAlone) {
    constexpr std::uint32_t ROWS = 240, COLS = 4;
    // The keys differ in awkward ways: by case only, a number, an empty cell and a formula giving
    // an error.
    const std::vector<std::string> keys = {"север", "Север", "юг", "1", "", "=1/0", "восток"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        const auto fill = [&](App& a) {
            // Each call seeds its own generator, so both books get identical contents. Sharing rng
            // would give the second book different data.
            std::mt19937 r(seed);
            auto batch = a.book.batch();
            (void)a.book.set_input(0, 0, 0, "Ключ");
            (void)a.book.set_input(0, 0, 1, "Сумма");
            (void)a.book.set_input(0, 0, 2, "Цена");
            (void)a.book.set_input(0, 0, 3, "Доля");
            std::string key = keys[0];
            for (std::uint32_t row = 1; row <= ROWS; ++row) {
                // A new key is drawn for about one row in five and may equal the old one, which
                // simply lengthens the run.
                if (r() % 5 == 0) key = keys[r() % keys.size()];
                (void)a.book.set_input(0, row, 0, key);
                (void)a.book.set_input(0, row, 1, std::to_string(int(r() % 2000) - 500));
                (void)a.book.set_input(0, row, 2, std::to_string(r() % 90) + ",5");
                // Formula rows run from 2 to 241, the data rows in one-based terms. The smaller
                // one is written first, so ranges may cross many runs upwards or downwards.
                const std::uint32_t other = 2 + r() % ROWS;
                (void)a.book.set_input(0, row, 3,
                                       "=B" + std::to_string(row + 1) + "/СУММ(B" +
                                           std::to_string(std::min(row + 1, other)) + ":B" +
                                           std::to_string(std::max(row + 1, other)) + ")");
            }
            // Beside the block and below it, reading into it.
            for (std::uint32_t row = 0; row < 40; ++row) {
                const std::uint32_t a1 = 2 + r() % ROWS, a2 = 2 + r() % ROWS;
                (void)a.book.set_input(0, row, 5,
                                       "=СУММ(C" + std::to_string(std::min(a1, a2)) + ":C" +
                                           std::to_string(std::max(a1, a2)) + ")+B" + std::to_string(a1));
            }
            (void)a.book.set_input(0, ROWS + 3, 0, "=СЧЁТ(B2:B" + std::to_string(ROWS + 1) + ")");
            (void)a.book.set_input(0, ROWS + 4, 1, "ниже");
        };
        App old_way = blank_app(), new_way = blank_app();
        fill(old_way);
        fill(new_way);
        book::CellStyle styled;
        styled.fill = 0x00FF00;
        styled.italic = true;
        // The positions are drawn once and applied to both books. They reach past the block, so
        // styles below it must move with their rows too.
        for (std::uint32_t row = 1; row <= ROWS + 4; row += 1 + rng() % 37) {
            const std::uint32_t col = rng() % 2;
            for (App* a : {&old_way, &new_way}) ASSERT_TRUE(a->book.set_style(0, row, col, row, 2, styled));
        }
        app::SubtotalsDialog d;
        d.region = {0, 0, ROWS, COLS - 1};
        // Seed 3 groups by the price column, which that seed does not total; the other seeds group
        // by the first column.
        d.key = seed == 3 ? 2 : 0;
        d.function = seed % app::SUBTOTAL_CODES.size();
        d.checks = {false, true, seed % 2 == 0, seed == 4};
        d.replace = false;
        const auto sheet_now = [&](const App& a) {
            std::vector<std::string> out;
            for (std::uint32_t row = 0; row < 2 * ROWS; ++row)
                for (std::uint32_t col = 0; col < 6; ++col) {
                    const book::CellStyle st = book::cell_style(a.book, 0, row, col);
                    // Input, displayed text and style are joined into one string per cell, so a
                    // wrong reference, a wrong result and a misplaced style all show up as a
                    // difference.
                    out.push_back(a.book.input(0, row, col) + " | " + a.book.text(0, row, col) + " | " +
                                  (st.bold ? "b" : "") + (st.italic ? "i" : "") + std::to_string(st.fill.value_or(0)));
                }
            return out;
        };
        const auto before = sheet_now(new_way);
        one_by_one(old_way, d);
        const auto groups = new_way.apply_subtotals(d, false);
        ASSERT_TRUE(groups) << groups.error();
        const auto want = sheet_now(old_way), after = sheet_now(new_way);
        // Six entries make a sheet row, so i / 6 + 1 is the row as displayed and i % 6 the
        // zero-based column.
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(after[i], want[i]) << "seed " << seed << " row " << i / 6 + 1 << " column " << i % 6;
        ASSERT_TRUE(new_way.undo_step());
        EXPECT_EQ(sheet_now(new_way), before) << "seed " << seed;
        ASSERT_TRUE(new_way.redo_step());
        EXPECT_EQ(sheet_now(new_way), after) << "seed " << seed;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
