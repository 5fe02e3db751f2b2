// Typing into cells and reading them back through the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace {

using namespace book_test;

void set_format(TavrinelBook* b, uint32_t row, uint32_t col, std::string code) {
    b->cell_formats[{0, row, col}] = std::move(code);
}

TEST(BookCells, DatesOfSerials) {
    struct Case {
        const char* input;
        const char* format;
        bool date1904;
        int rc;
        int y, m, d;
    };
    const Case cases[] = {
        {"45000", "dd.mm.yyyy", false, 0, 2023, 3, 15},
        {"45000", "0.00", false, 1, 0, 0, 0},
        {"60", "dd.mm.yyyy", false, 0, 1900, 2, 29},
        {"0", "dd.mm.yyyy", true, 0, 1904, 1, 1},
        {"-1", "dd.mm.yyyy", false, 1, 0, 0, 0},
        {"2958466", "dd.mm.yyyy", false, 1, 0, 0, 0},
        {"2958465.9", "dd.mm.yyyy", false, 0, 9999, 12, 31},
        {"text", "dd.mm.yyyy", false, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Book b;
        if (c.date1904) b.b->workbook.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, c.input), 0) << last();
        set_format(b, 0, 0, c.format);
        int32_t y = -1, m = -1, d = -1;
        EXPECT_EQ(tavrinel_book_cell_date(b, 0, 0, 0, &y, &m, &d), c.rc) << c.input;
        if (c.rc == 0) {
            EXPECT_EQ(y, c.y) << c.input;
            EXPECT_EQ(m, c.m) << c.input;
            EXPECT_EQ(d, c.d) << c.input;
        } else {
            EXPECT_EQ(y, -1) << "nothing written for " << c.input;
        }
    }
}

TEST(BookCells, TypedValuesInBothLocales) {
    struct Case {
        const char* locale;
        const char* typed;
        int32_t kind;
        double number;
        const char* shown;
    };
    const Case cases[] = {
        {"ru", "1,5", 1, 1.5, "1,5"},
        {"en", "1.5", 1, 1.5, "1.5"},
        {"ru", "ИСТИНА", 3, 1, "ИСТИНА"},
        {"ru", "ЛОЖЬ", 3, 0, "ЛОЖЬ"},
        {"en", "true", 3, 1, "TRUE"},
        {"en", "#DIV/0!", 4, 2, "#DIV/0!"},
        {"en", "#N/A", 4, 7, "#N/A"},
        {"en", "'123", 2, 0, "123"},
        {"ru", "'ИСТИНА", 2, 0, "ИСТИНА"},
        {"en", "=1/0", 4, 2, "#DIV/0!"},
        {"ru", "=СУММ(1;2,5)", 1, 3.5, "3,5"},
        {"en", "plain words", 2, 0, "plain words"},
        {"en", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 3, c.typed), 0) << c.typed << ": " << last();
        int32_t kind = -1;
        double number = -1;
        ASSERT_EQ(tavrinel_book_cell_value(b, 0, 2, 3, &kind, &number), 0);
        EXPECT_EQ(kind, c.kind) << c.typed;
        EXPECT_EQ(number, c.number) << c.typed;
        EXPECT_EQ(text(b, 0, 2, 3), c.shown) << c.typed;
    }
}

TEST(BookCells, FormulaThatDoesNotParseLeavesTheCell) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "5"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=1+"), -2);
    EXPECT_EQ(last().rfind("ошибка в формуле / formula error: ParseError { pos: ", 0), 0u) << last();
    EXPECT_EQ(text(b, 0, 0, 0), "5");
    EXPECT_EQ(input(b, 0, 0, 0), "5");
}

TEST(BookCells, EditTextShowsTheFormulaInTheLocale) {
    Book b("ru");
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=СУММ(1;2)"), 0) << last();
    EXPECT_EQ(input(b, 0, 0, 0), "=СУММ(1;2)");
    EXPECT_EQ(text(b, 0, 0, 0), "3");
}

TEST(BookCells, DeferredInputWaitsForRecalculation) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "=A1*10"), 0);
    ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 0, 0, "2"), 0);
    EXPECT_EQ(text(b, 0, 0, 1), "10");
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    EXPECT_EQ(text(b, 0, 0, 1), "20");
}

TEST(BookCells, ArgumentChecksInOrder) {
    Book b;
    EXPECT_EQ(tavrinel_book_set_input(b, 1, 0, 0, "1"), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 1048576, 0, "1"), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 16384, "1"), -3);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "\xc3"), -3);
    EXPECT_EQ(last(), "ввод / input не UTF-8 / ввод / input is not UTF-8");
    int32_t kind;
    double number;
    EXPECT_EQ(tavrinel_book_cell_value(nullptr, 0, 0, 0, nullptr, &number), -3);
    EXPECT_EQ(last(), "kind/number NULL / null kind/number");
    EXPECT_EQ(tavrinel_book_cell_value(nullptr, 0, 0, 0, &kind, &number), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    int32_t y, m;
    EXPECT_EQ(tavrinel_book_cell_date(nullptr, 0, 0, 0, &y, &m, nullptr), -3);
    EXPECT_EQ(last(), "y/m/d NULL / null output");
    EXPECT_EQ(tavrinel_book_used_range(nullptr, 0, &y, nullptr), -3);
    EXPECT_EQ(last(), "rows/cols NULL / null rows/cols");
    EXPECT_EQ(tavrinel_book_recalculate_cancellable(b, nullptr), -3);
    EXPECT_EQ(last(), "книга/token NULL / null book/token");
    // Dates do not test the cell against the grid: past it there is no date.
    EXPECT_EQ(tavrinel_book_cell_date(b, 0, 2000000, 0, &y, &m, &y), 1);
}

TEST(BookCells, FormatCodeIsEmptyWithoutOne) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "0.5"), 0);
    uint64_t length = 9;
    EXPECT_EQ(tavrinel_book_cell_format(b, 0, 0, 0, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(text(b, 0, 0, 0), "0.5");
    set_format(b, 0, 0, "0%");
    EXPECT_EQ(text(b, 0, 0, 0), "50%");
}

TEST(BookCells, UsedRangeCountsStyledCells) {
    Book b;
    int32_t rows = -1, cols = -1;
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    tavrinel_calc_xlsx::style::CellStyle filled;
    filled.fill = 0xFF0000;
    b.b->cell_styles[{0, 10, 3}] = filled;
    b.b->cell_styles[{1, 50, 50}] = filled;  // another sheet's entry does not count
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 11);
    EXPECT_EQ(cols, 4);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 20, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 21);
    EXPECT_EQ(cols, 4);
}

TEST(BookCells, InputDropsTheRowsAutomaticHeight) {
    Book b;
    b.b->layouts[0].row_heights[4] = 30.0;
    b.b->layouts[0].custom_row_heights[4] = 40.0;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 0, "x"), 0);
    EXPECT_FALSE(b.b->layouts[0].row_heights.contains(4));
    EXPECT_TRUE(b.b->layouts[0].custom_row_heights.contains(4));
}

TEST(BookCells, SpilledCellHasAValueButNoEditText) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=SEQUENCE(3)"), 0) << last();
    int32_t kind = -1;
    double number = 0;
    ASSERT_EQ(tavrinel_book_cell_value(b, 0, 1, 0, &kind, &number), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(input(b, 0, 1, 0), "");
    int32_t rows = 0, cols = 0;
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 3);
}

TEST(BookCells, CancelledRecalculationLeavesWorkForTheNextOne) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    for (uint32_t r = 1; r < 3000; ++r)
        ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, r, 0, ("=A" + std::to_string(r) + "+1").c_str()), 0);
    TavrinelCancelToken* token = tavrinel_cancel_new();
    tavrinel_cancel_request(token);
    EXPECT_EQ(tavrinel_book_recalculate_cancellable(b, token), -8);
    EXPECT_EQ(last(), "Операция отменена / operation cancelled");
    tavrinel_cancel_free(token);

    // Set from another thread while a long recalculation runs.
    token = tavrinel_cancel_new();
    ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 0, 1, "=SUMPRODUCT(SEQUENCE(3000000))"), 0);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tavrinel_cancel_request(token);
    });
    const int rc = tavrinel_book_recalculate_cancellable(b, token);
    stopper.join();
    tavrinel_cancel_free(token);
    EXPECT_TRUE(rc == -8 || rc == 0) << rc;
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    EXPECT_EQ(text(b, 0, 2999, 0), "3000");
}

}  // namespace
