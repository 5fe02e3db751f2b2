// Typing into cells and reading them back through the C interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Writes straight into the handle's format store for sheet 0, with no check of the cell or the
// code, so tests can put a format on empty cells too.
void set_format(TavrinelBook* b, uint32_t row, uint32_t col, std::string code) {
    b->cell_formats[{0, row, col}] = std::move(code);
}

TEST(BookCells, DatesOfSerials) {
    struct Case {
        const char* input;
        const char* format;
        bool date1904;
        // 0 when the cell has a date, 1 when it has none; having none is an answer, not one of the
        // negative refusals.
        int rc;
        int y, m, d;
    };
    // Serial 60 is 29 February 1900, a day the calendar lacks but the 1900 date system counts.
    // Serial 2958465 is the last day of 9999, so 2958465.9 is still that day and 2958466 has no
    // date. A number also needs a date format: 45000 shown as 0.00 gives none.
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
        // No date gives -1, so an output left alone can be told from one that was written.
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
        // 0 is an empty cell, 1 a number, 2 a text, 3 a truth value and 4 an error.
        int32_t kind;
        // Truth values give 1 or 0 and errors give their code, 2 for #DIV/0! and 7 for #N/A. Texts
        // and empty cells give 0.
        double number;
        const char* shown;
    };
    // A leading apostrophe makes the rest a text and is not shown, so '123 has kind 2 rather than
    // 1. In the Russian locale the semicolon parts arguments and the comma is the decimal sign, so
    // СУММ(1;2,5) adds 1 and 2.5.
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
        // Row and column differ, so a call that swapped them on one side only would miss the cell.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 3, c.typed), 0) << c.typed << ": " << last();
        int32_t kind = -1;
        double number = -1;
        ASSERT_EQ(tavrinel_book_cell_value(b, 0, 2, 3, &kind, &number), 0);
        EXPECT_EQ(kind, c.kind) << c.typed;
        // Exact comparison is fine: every number in the table has an exact binary form.
        EXPECT_EQ(number, c.number) << c.typed;
        EXPECT_EQ(text(b, 0, 2, 3), c.shown) << c.typed;
    }
}

TEST(BookCells, FormulaThatDoesNotParseLeavesTheCell) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "5"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=1+"), -2);
    // Characters are counted from 1 with the equals sign included, so the place just past the
    // three characters of =1+ is 4.
    EXPECT_EQ(last(), "ошибка в формуле: ожидалось значение (знак 4) / formula error: expected a value (character 4)");
    EXPECT_EQ(text(b, 0, 0, 0), "5");
    // The shown text and the edit text are both checked, since a refused formula could replace one
    // and leave the other.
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
    // The new 2 is stored but B1 still shows 1*10; only the recalculation below makes it 20.
    EXPECT_EQ(text(b, 0, 0, 1), "10");
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    EXPECT_EQ(text(b, 0, 0, 1), "20");
}

TEST(BookCells, ArgumentChecksInOrder) {
    Book b;
    // Sheets count from 0, so a new book with its one sheet has no sheet 1.
    EXPECT_EQ(tavrinel_book_set_input(b, 1, 0, 0, "1"), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    // Rows run to 1048575 and columns to 16383, so these calls ask for the first row and the first
    // column outside the grid.
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 1048576, 0, "1"), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 16384, "1"), -3);
    // The byte C3 opens a two-byte UTF-8 sequence, and the string ends before the second byte.
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "\xc3"), -3);
    EXPECT_EQ(last(), "ввод / input не UTF-8 / ввод / input is not UTF-8");
    int32_t kind;
    double number;
    // Two arguments are wrong at once, and the message shows which is looked at first: the outputs
    // come before the book. The date and used range calls below keep the same order.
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
    // Starts at 9 so that the 0 expected below must have been written by the call.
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
    // The range is given as counts, one past the furthest cell, so a fill at row 10, column 3
    // makes 11 rows and 4 columns without any value there.
    b.b->cell_styles[{0, 10, 3}] = filled;
    b.b->cell_styles[{1, 50, 50}] = filled;  // another sheet's entry does not count
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 11);
    EXPECT_EQ(cols, 4);
    // Rows and columns grow apart from each other: this cell takes the rows to 21, while the
    // styled cell still sets the 4 columns.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 20, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 21);
    EXPECT_EQ(cols, 4);
}

TEST(BookCells, InputDropsTheRowsAutomaticHeight) {
    Book b;
    // Row 4 gets an entry in both height maps, so the test can see that input clears the one and
    // leaves the other.
    b.b->layouts[0].row_heights[4] = 30.0;
    b.b->layouts[0].custom_row_heights[4] = 40.0;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 0, "x"), 0);
    EXPECT_FALSE(b.b->layouts[0].row_heights.contains(4));
    EXPECT_TRUE(b.b->layouts[0].custom_row_heights.contains(4));
}

TEST(BookCells, SpilledCellHasAValueButNoEditText) {
    Book b;
    // The formula in A1 fills A1 to A3 with 1, 2 and 3. A2 therefore reads as the number 2, but
    // its edit text is empty because the formula belongs to A1, and the used range has three rows
    // though one cell was typed.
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
    // Each cell adds 1 to the one above: names count rows from 1, so row index r refers to A
    // followed by r. With 1 in A1, row index 2999 must end at 3000. Deferred input leaves the
    // whole chain uncalculated for the cancelled run.
    for (uint32_t r = 1; r < 3000; ++r)
        ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, r, 0, ("=A" + std::to_string(r) + "+1").c_str()), 0);
    TavrinelCancelToken* token = tavrinel_cancel_new();
    // Requested before the recalculation starts, so the cancelled status is certain here, unlike
    // in the threaded run below.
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
    // The thread reads the token variable by reference, so it must have ended before the token is
    // freed.
    stopper.join();
    tavrinel_cancel_free(token);
    // Both results are right: the recalculation may finish before the request comes or is noticed.
    EXPECT_TRUE(rc == -8 || rc == 0) << rc;
    // Whichever way the last run ended, a plain recalculation must finish the chain. Cells
    // forgotten by a cancelled run would leave the last one short of 3000.
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    EXPECT_EQ(text(b, 0, 2999, 0), "3000");
}

namespace range_read {

// All that can be read of one cell, so the range read and the single reads can be compared whole.
// Numbers are compared exactly.
struct Cell {
    int32_t kind = -1;
    double number = 0;
    std::string text, input, format;
    bool operator==(const Cell&) const = default;
};

Cell single(const TavrinelBook* b, uint32_t row, uint32_t col) {
    Cell c;
    EXPECT_EQ(tavrinel_book_cell_value(b, 0, row, col, &c.kind, &c.number), 0) << last();
    c.text = text(b, 0, row, col);
    c.input = input(b, 0, row, col);
    c.format = read_text(
        [&](char* d, uint64_t cap, uint64_t* l) { return tavrinel_book_cell_format(b, 0, row, col, d, cap, l); });
    return c;
}

// The range call with a byte buffer of `guess` bytes, read again at the given size when short.
std::vector<Cell> ranged(const TavrinelBook* b, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2, uint64_t guess) {
    // Corners may come in either order and both ends count: rows 5 to 0 and columns 3 to 0 make 6
    // times 4, or 24 cells. The product is taken in 64 bits, since a whole sheet has more cells
    // than 32 bits can count.
    const uint64_t n = (uint64_t(std::max(r1, r2) - std::min(r1, r2)) + 1) * (std::max(c1, c2) - std::min(c1, c2) + 1);
    std::vector<int32_t> kinds(n, -1);
    std::vector<double> numbers(n);
    // Three lengths a cell, in the order shown text, edit text, format code.
    std::vector<uint64_t> lengths(3 * n);
    std::string bytes(guess, '\x7f');
    uint64_t needed = 0;
    // A short buffer is not an error: the status is still 0, and only the needed size tells that
    // the bytes were not given.
    EXPECT_EQ(tavrinel_book_range_cells(b, 0, r1, c1, r2, c2, kinds.data(), numbers.data(), lengths.data(), n,
                                        bytes.data(), bytes.size(), &needed),
              0)
        << last();
    if (needed > bytes.size()) {
        // Nothing is written to a buffer that does not hold it all.
        EXPECT_EQ(bytes, std::string(guess, '\x7f'));
        bytes.assign(needed, '\0');
        EXPECT_EQ(tavrinel_book_range_cells(b, 0, r1, c1, r2, c2, kinds.data(), numbers.data(), lengths.data(), n,
                                            bytes.data(), bytes.size(), &needed),
                  0)
            << last();
    }
    std::vector<Cell> out(n);
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        out[k].kind = kinds[k];
        out[k].number = numbers[k];
        // The bytes hold the texts end to end with nothing between them, so the pieces must be cut
        // in the order of the lengths, cell after cell. One wrong length would shift every text
        // after it.
        for (std::string* s : {&out[k].text, &out[k].input, &out[k].format}) {
            const uint64_t len = lengths[3 * k + (s == &out[k].text ? 0 : s == &out[k].input ? 1 : 2)];
            *s = bytes.substr(at, len);
            at += len;
        }
    }
    // The lengths must add up to the size the call reported, with no bytes left over.
    EXPECT_EQ(at, needed);
    return out;
}

// One column's shown texts with a byte buffer of `guess` bytes, read again
// at the given size when short; the status of the last call.
std::pair<int, std::vector<std::string>> column_texts(const TavrinelBook* b, uint32_t col, uint32_t r1, uint32_t r2,
                                                      uint64_t guess) {
    // Here r1 must not be past r2: the subtraction is unsigned and would wrap, unlike in ranged,
    // which takes corners in either order.
    const uint64_t n = uint64_t(r2) - r1 + 1;
    std::vector<uint64_t> lengths(n);
    std::string bytes(guess, '\x7f');
    uint64_t needed = 0;
    int rc = tavrinel_book_column_texts(b, 0, col, r1, r2, lengths.data(), n, bytes.data(), bytes.size(), &needed);
    if (rc == 0 && needed > bytes.size()) {
        EXPECT_EQ(bytes, std::string(guess, '\x7f'));
        bytes.assign(needed, '\0');
        rc = tavrinel_book_column_texts(b, 0, col, r1, r2, lengths.data(), n, bytes.data(), bytes.size(), &needed);
    }
    std::vector<std::string> out;
    // The refusal is handed back rather than failed here, because a column with a waiting formula
    // is expected to be refused.
    if (rc != 0) return {rc, out};
    std::size_t at = 0;
    for (uint64_t len : lengths) {
        out.push_back(bytes.substr(at, len));
        at += len;
    }
    EXPECT_EQ(at, needed);
    return {rc, out};
}

}  // namespace range_read

TEST(BookCells, RangeReadGivesWhatTheSingleReadsGive) {
    using namespace range_read;
    Book b;
    const std::pair<std::pair<uint32_t, uint32_t>, const char*> inputs[] = {
        {{0, 0}, "1.5"},
        {{0, 1}, "text"},
        {{0, 2}, "=A1*2"},
        {{0, 3}, "=1/0"},
        {{1, 0}, "=SEQUENCE(3)"},
        {{1, 1}, "TRUE"},
        {{1, 2}, "'=not"},
        {{1, 3}, "45000"},
        {{4, 1}, "=\"a\"&\"b\""},
        {{4, 2}, "=B1"},
        {{4, 3}, "long text that does not fit a short guess"},
        {{5, 3}, "=B6"},
        {{6, 0}, "0.25"},
        {{6, 1}, "0.25"},
        {{6, 2}, "45000.5"},
        {{6, 3}, "12"},
        {{7, 0}, "0.5"},
        {{7, 1}, "0.5"},
        {{7, 2}, "45001"},
        {{7, 3}, "1e3"},
        // One text typed, given by formulas and spilled over cells of their
        // own: a text's edit text kept for the next cell must not reach these.
        {{8, 0}, "'12"},
        {{8, 1}, "=\"12\""},
        {{8, 2}, "'12"},
        {{8, 3}, "=A9"},
        {{9, 0}, "={\"12\";\"12\"}"},
        {{9, 1}, "'12"},
    };
    for (const auto& [at, in] : inputs) ASSERT_EQ(tavrinel_book_set_input(b, 0, at.first, at.second, in), 0) << in;
    // Rows 7 and 8: codes that alternate from cell to cell and recur, so a
    // code made ready once and handed to the wrong cell shows.
    for (uint32_t row : {6u, 7u}) {
        set_format(b, row, 0, "0%");
        set_format(b, row, 1, "0.00");
        set_format(b, row, 2, "dd.mm.yyyy h:mm");
        set_format(b, row, 3, row == 6 ? "@" : "0%");
    }
    set_format(b, 1, 3, "dd.mm.yyyy");
    set_format(b, 3, 3, "0.00");  // a format on an empty cell
    TavrinelCellStyle bold{};
    bold.flags = 1;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 1, 0, 1, &bold), 0) << last();
    // A value in the grid's last cell lets a block ending on the sheet's edge be read with
    // something in it.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1'048'575, 16'383, "7"), 0) << last();
    // A hidden formula of a protected sheet stays hidden.
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 4, 2, 4, 2, 1, 1), 0) << last();
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0) << last();

    struct Case {
        const char* name;
        uint32_t r1, c1, r2, c2;
        // Size of the first byte buffer. The 8 is too short for the filled block and forces the
        // second call; the 0 goes with a block of empty cells without formats, which needs no
        // bytes.
        uint64_t guess;
    };
    const Case cases[] = {
        {"the filled block", 0, 0, 5, 3, 4096},
        {"cells of several codes, each code on several", 6, 0, 7, 3, 4096},
        {"the block into a short buffer", 0, 0, 5, 3, 8},
        {"reversed corners", 5, 3, 0, 0, 4096},
        {"one spilled cell", 2, 0, 2, 0, 64},
        {"past the used area", 6, 4, 9, 7, 0},
        {"one text typed, from formulas and spilled", 8, 0, 10, 1, 4096},
        {"the sheet's last row and column", 1'048'574, 16'382, 1'048'575, 16'383, 64},
    };
    for (const auto& c : cases) {
        const auto got = ranged(b, c.r1, c.c1, c.r2, c.c2, c.guess);
        // Cells come row by row from the top left corner, even when the corners were given
        // reversed, so one running index follows both loops.
        std::size_t k = 0;
        for (uint32_t row = std::min(c.r1, c.r2); row <= std::max(c.r1, c.r2); ++row)
            for (uint32_t col = std::min(c.c1, c.c2); col <= std::max(c.c1, c.c2); ++col, ++k)
                EXPECT_EQ(got[k], single(b, row, col)) << c.name << " at " << row << "," << col;
        // The values alone: the same kinds and numbers, no text made.
        std::vector<int32_t> kinds(got.size(), -1);
        // Preset to -1, so an empty cell's 0 has to be written and not merely left there.
        std::vector<double> numbers(got.size(), -1);
        ASSERT_EQ(tavrinel_book_range_values(b, 0, c.r1, c.c1, c.r2, c.c2, kinds.data(), numbers.data(), got.size()), 0)
            << last();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(kinds[i], got[i].kind) << c.name << " cell " << i;
            EXPECT_EQ(numbers[i], got[i].number) << c.name << " cell " << i;
        }
    }
    // The table above covers every kind: a slip that reads one cell for another shows here.
    const auto block = ranged(b, 0, 0, 5, 3, 4096);
    // The block is 4 columns wide, so a cell lies at row times 4 plus column: C1 at 2, A3 at 8.
    EXPECT_EQ(block[2].input, "=A1*2");
    EXPECT_EQ(block[3].kind, 4);
    EXPECT_EQ(block[2 * 4].number, 2);      // A3, inside the spill
    EXPECT_EQ(block[4 * 4 + 2].input, "");  // the hidden formula
    EXPECT_EQ(block[1 * 4 + 3].format, "dd.mm.yyyy");
}

TEST(BookCells, RangeReadEqualsTheSingleReadsOnSeededSheets) {
    using namespace range_read;
    // Codes on filled and empty cells, in runs and alone, so a row's codes
    // taken for the next row's, or one cell's for its neighbour's, show.
    const std::vector<std::string> inputs = {
        "1.5",
        "-0.000123",
        "123456789012345",
        "1e300",
        "ж",
        "Съешь ещё этих булок",
        "日本語",
        "😀 и 🙂",
        "'=x",
        "a\tb",
        "=A1*2",
        "=1/0",
        "=NA()",
        "TRUE",
        "=SEQUENCE(2,2)",
        "=B2&\"ё\"",
        "45000.5",
        "12%",
        "",
        "",
        "",
        "",
        "",
    };
    // The empty code is stored as an entry of its own, which is not the same as a cell without an
    // entry; both turn up in the sheets.
    const std::vector<std::string> codes = {"0.00", "0%", "dd.mm.yyyy", "@", "#,##0.0 \"₽\"", "General", ""};
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        const std::uint32_t rows = 3 + rng() % 10, cols = 2 + rng() % 8;
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c) {
                const std::string& in = inputs[rng() % inputs.size()];
                // The status is not looked at. A formula may even refer to its own cell, as =A1*2
                // typed into A1 does; whatever the cell ends up holding, both ways of reading must
                // agree on it.
                if (!in.empty()) tavrinel_book_set_input(b, 0, r, c, in.c_str());
                if (rng() % 4 == 0) set_format(b, r, c, codes[rng() % codes.size()]);
            }
        const std::uint32_t mr = rng() % rows, mc = rng() % cols;
        // The far corner is clipped to the filled rows and columns, so at the last row and column
        // the area shrinks to one cell.
        tavrinel_book_merge(b, 0, mr, mc, std::min(mr + 1, rows - 1), std::min(mc + 2, cols - 1));
        if (seed % 4 == 0) {
            // Held, with formulas waiting.
            ASSERT_EQ(tavrinel_book_hold_recalculation(b, 1), 0) << last();
            tavrinel_book_set_input_deferred(b, 0, rng() % rows, rng() % cols, "=A1+1");
        }
        // The start may lie one past the filled cells and the end two past them: with 5 rows, r1
        // is at most 5 and r2 at most 6. The divisor for the second corner is never below 2, and
        // the corners are always in order, as column_texts needs.
        const std::uint32_t r1 = rng() % (rows + 1), c1 = rng() % (cols + 1);
        const std::uint32_t r2 = r1 + rng() % (rows - r1 + 2), c2 = c1 + rng() % (cols - c1 + 2);
        const auto got = ranged(b, r1, c1, r2, c2, rng() % 2 ? 4096 : 8);
        std::size_t k = 0;
        for (uint32_t row = r1; row <= r2; ++row)
            for (uint32_t col = c1; col <= c2; ++col, ++k) {
                // The expectation is altered below only where the range read gave kind 5 and the
                // edit text is a formula. Kind 5 on any other cell is held against the single read
                // unchanged.
                Cell want = single(b, row, col);
                // A waiting formula: no value or shown text, its input and code as ever.
                if (got[k].kind == 5 && want.input.starts_with('=')) want.kind = 5, want.number = 0, want.text.clear();
                EXPECT_EQ(got[k], want) << "seed " << seed << " at " << row << "," << col;
            }
        // A column's shown texts in one call are the single reads' texts; a
        // held book refuses while a formula in the column waits.
        const std::size_t width = c2 - c1 + 1;
        for (uint32_t col = c1; col <= c2; ++col) {
            bool waits = false;
            // Only the rows asked for are looked at: a formula waiting elsewhere in the column
            // must not make the call refuse.
            for (uint32_t row = r1; row <= r2; ++row) waits = waits || got[(row - r1) * width + (col - c1)].kind == 5;
            const auto [rc, texts] = column_texts(b, col, r1, r2, rng() % 2 ? 4096 : 4);
            // One waiting cell refuses the whole column with -2, so there are no texts to compare.
            if (waits) {
                EXPECT_EQ(rc, -2) << "seed " << seed << " column " << col;
                continue;
            }
            ASSERT_EQ(rc, 0) << "seed " << seed << " column " << col << ": " << last();
            for (uint32_t row = r1; row <= r2; ++row)
                EXPECT_EQ(texts[row - r1], text(b, 0, row, col)) << "seed " << seed << " at " << row << "," << col;
        }
    }
}

TEST(BookCells, RangeReadRefusals) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    // Room for the 2 by 2 block used below: four cells with three lengths each.
    int32_t kinds[4];
    double numbers[4];
    uint64_t lengths[12];
    char bytes[16];
    uint64_t needed = 0;
    struct Case {
        const char* name;
        std::function<int()> call;
        // Left empty where only the status is checked and not the message.
        std::string error;
    };
    const Case cases[] = {
        {"no count",
         [&] { return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, kinds, numbers, lengths, 4, bytes, 16, nullptr); },
         "указатель NULL / null pointer"},
        {"no kinds",
         [&] { return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, nullptr, numbers, lengths, 4, bytes, 16, &needed); },
         "указатель NULL / null pointer"},
        {"no lengths",
         [&] { return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, kinds, numbers, nullptr, 4, bytes, 16, &needed); },
         "указатель NULL / null pointer"},
        {"no bytes with a capacity",
         [&] { return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, kinds, numbers, lengths, 4, nullptr, 16, &needed); },
         "указатель NULL / null pointer"},
        {"too few cells",
         [&] { return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, kinds, numbers, lengths, 3, bytes, 16, &needed); },
         "буфер 3 ячеек, нужно 4 / buffer too small"},
        {"no such sheet",
         [&] { return tavrinel_book_range_cells(b, 1, 0, 0, 1, 1, kinds, numbers, lengths, 4, bytes, 16, &needed); },
         ""},
        {"past the last row",
         [&] {
             // Two cells fit the four offered, so the refusal must come from the row past the grid
             // and not from the buffer.
             return tavrinel_book_range_cells(b, 0, 1'048'575, 0, 1'048'576, 0, kinds, numbers, lengths, 4, bytes, 16,
                                              &needed);
         },
         ""},
        {"more than 4 million cells",
         [&] {
             // 1048576 rows by 4 columns are 4194304 cells. The capacity claims room for any
             // number, so the refusal has to come from the limit on the range, and before anything
             // is written to arrays that hold only four cells.
             return tavrinel_book_range_cells(b, 0, 0, 0, 1'048'575, 3, kinds, numbers, lengths, UINT64_MAX, bytes, 16,
                                              &needed);
         },
         "область больше 4 млн ячеек / range too large"},
        {"texts: no count", [&] { return tavrinel_book_column_texts(b, 0, 0, 0, 1, lengths, 2, bytes, 16, nullptr); },
         "указатель NULL / null pointer"},
        {"texts: no lengths", [&] { return tavrinel_book_column_texts(b, 0, 0, 0, 1, nullptr, 2, bytes, 16, &needed); },
         "указатель NULL / null pointer"},
        {"texts: no bytes with a capacity",
         [&] { return tavrinel_book_column_texts(b, 0, 0, 0, 1, lengths, 2, nullptr, 16, &needed); },
         "указатель NULL / null pointer"},
        {"texts: too few rows",
         [&] { return tavrinel_book_column_texts(b, 0, 0, 0, 1, lengths, 1, bytes, 16, &needed); },
         "буфер 1 ячеек, нужно 2 / buffer too small"},
        {"texts: no such sheet",
         [&] { return tavrinel_book_column_texts(b, 1, 0, 0, 1, lengths, 2, bytes, 16, &needed); }, ""},
        {"texts: past the last column",
         [&] { return tavrinel_book_column_texts(b, 0, 16'384, 0, 1, lengths, 2, bytes, 16, &needed); }, ""},
        {"values: no numbers", [&] { return tavrinel_book_range_values(b, 0, 0, 0, 1, 1, kinds, nullptr, 4); },
         "указатель NULL / null pointer"},
        {"values: too few cells", [&] { return tavrinel_book_range_values(b, 0, 0, 0, 1, 1, kinds, numbers, 3); },
         "буфер 3 ячеек, нужно 4 / buffer too small"},
        {"values: no such sheet", [&] { return tavrinel_book_range_values(b, 1, 0, 0, 1, 1, kinds, numbers, 4); }, ""},
        {"values: past the last row",
         [&] { return tavrinel_book_range_values(b, 0, 1'048'575, 0, 1'048'576, 0, kinds, numbers, 4); }, ""},
        {"values: more than 4 million cells",
         [&] { return tavrinel_book_range_values(b, 0, 0, 0, 1'048'575, 3, kinds, numbers, UINT64_MAX); },
         "область больше 4 млн ячеек / range too large"},
    };
    for (const auto& c : cases) {
        // The calls share one set of buffers, which does no harm since no refused call's output is
        // read.
        EXPECT_EQ(c.call(), -3) << c.name;
        if (!c.error.empty()) EXPECT_EQ(last(), c.error) << c.name;
    }
    // No byte buffer at all still gives the count.
    ASSERT_EQ(tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, kinds, numbers, lengths, 4, nullptr, 0, &needed), 0);
    EXPECT_EQ(needed, 2u);  // "1" shown and "1" typed
}

}  // namespace TAVRINEL_FILE_LOCAL
