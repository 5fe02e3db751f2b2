// Subtotal rows per run of keys with a grand total, replacing or keeping
// earlier ones, and their removal; one step each.
#include <gtest/gtest.h>

#include "app/app_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// A1:B(n+1): "Ключ", "Сумма" and the keys with 1, 2, 3, …
App keyed(const std::vector<std::string>& keys) {
    App a = blank_app();
    put(a, 0, 0, "Ключ");
    put(a, 0, 1, "Сумма");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        put(a, std::uint32_t(i + 1), 0, keys[i]);
        put(a, std::uint32_t(i + 1), 1, std::to_string(i + 1));
    }
    a.anchor = a.cursor = {1, 0};
    return a;
}

std::vector<std::string> column(const App& a, std::uint32_t col, std::uint32_t rows, bool inputs = false) {
    std::vector<std::string> out;
    for (std::uint32_t r = 0; r < rows; ++r) out.push_back(inputs ? a.book.input(0, r, col) : a.book.text(0, r, col));
    return out;
}

TEST(Subtotals, OpeningReadsTheRegion) {
    struct Case {
        const char* what;
        std::function<void(App&)> fill;
        std::string error;
        std::vector<bool> checks;
    } cases[] = {
        {"a table",
         [](App& a) {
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
        if (!c.error.empty()) {
            ASSERT_TRUE(e) << c.what;
            EXPECT_TRUE(e->starts_with(c.error)) << c.what << ": " << *e;
            EXPECT_FALSE(a.subtotals_dialog) << c.what;
            continue;
        }
        ASSERT_FALSE(e) << c.what;
        EXPECT_EQ(a.subtotals_dialog->checks, c.checks) << c.what;
        EXPECT_EQ(a.subtotals_dialog->function, 0u) << c.what;
        EXPECT_TRUE(a.subtotals_dialog->replace) << c.what;
    }
}

TEST(Subtotals, RunsOfKeysGetRowsAndAGrandTotal) {
    App a = keyed({"A", "A", "B", "A"});
    ASSERT_FALSE(a.open_subtotals());
    const auto groups = a.apply_subtotals(*a.subtotals_dialog, false);
    ASSERT_TRUE(groups) << groups.error();
    EXPECT_EQ(*groups, 3u);
    EXPECT_EQ(column(a, 0, 9),
              (std::vector<std::string>{"Ключ", "A", "A", "A Итог", "B", "B Итог", "A", "A Итог", "Общий итог"}));
    EXPECT_EQ(column(a, 1, 9, true),
              (std::vector<std::string>{"Сумма", "1", "2", "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B2:B3)", "3",
                                        "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B5:B5)", "4", "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B7:B7)",
                                        "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;B2:B8)"}));
    EXPECT_EQ(a.book.text(0, 8, 1), "10");
    EXPECT_TRUE(book::cell_style(a.book, 0, 3, 0).bold);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(column(a, 0, 6), (std::vector<std::string>{"Ключ", "A", "A", "B", "A", ""}));
}

TEST(Subtotals, ReplacingOrKeepingEarlierRows) {
    struct Case {
        const char* what;
        bool replace;
        std::uint32_t rows;  // of the block after the second run
    } cases[] = {
        {"replace on", true, 7},
        {"replace off", false, 13},
    };
    for (const Case& c : cases) {
        App a = keyed({"A", "A", "B"});
        ASSERT_FALSE(a.open_subtotals());
        ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, false));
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
    put(a, 3, 0, "итог");
    put(a, 3, 1, "=промежуточные.итоги(9;B2:B3)");
    ASSERT_FALSE(a.open_subtotals());
    const std::size_t steps = a.undo.size();
    ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, true));
    EXPECT_EQ(a.book.used_range(0).first, 3u);
    EXPECT_EQ(a.undo.size(), steps + 1);
    // A block without subtotal rows: a step all the same.
    ASSERT_FALSE(a.open_subtotals());
    const auto done = a.apply_subtotals(*a.subtotals_dialog, true);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, 0u);
    EXPECT_EQ(a.undo.size(), steps + 2);
}

TEST(Subtotals, NoColumnMarked) {
    App a = keyed({"A"});
    ASSERT_FALSE(a.open_subtotals());
    a.subtotals_dialog->checks.assign(2, false);
    const auto done = a.apply_subtotals(*a.subtotals_dialog, false);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().starts_with("Отметьте столбцы, по которым считать итоги"));
}

TEST(Subtotals, FifteenColumnsTotalTheThirteenth) {
    App a = blank_app();
    for (std::uint32_t c = 0; c < 15; ++c) {
        put(a, 0, c, "Ст" + std::to_string(c + 1));
        put(a, 1, c, c == 0 ? "к" : std::to_string(c));
    }
    a.anchor = a.cursor = {1, 0};
    ASSERT_FALSE(a.open_subtotals());
    ASSERT_EQ(a.subtotals_dialog->checks.size(), 15u);
    EXPECT_TRUE(a.subtotals_dialog->checks[12]);
    a.subtotals_dialog->function = 3;
    ASSERT_TRUE(a.apply_subtotals(*a.subtotals_dialog, false));
    EXPECT_EQ(a.book.input(0, 2, 12), "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(4;M2:M2)");
}

}  // namespace TAVRINEL_FILE_LOCAL
