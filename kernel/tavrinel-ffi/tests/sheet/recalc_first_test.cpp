// A recalculation that computes the cells on screen first: every call that
// reads a cell still waiting, or anything else, gets the computed value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// With 600 rows, B21 to B600 and H401 lie outside the areas in FIRST, so they still wait after a
// first pass. B600 is row index 599 and H401 is row 400, column 7.
constexpr std::uint32_t ROWS = 600;
// Rows 1 to 20, columns A to E, and A1 typed into.
const TavrinelCellArea FIRST[] = {{0, 0, 0, 19, 4}, {0, 0, 0, 0, 0}};

// A1 and B1:B600 = A1 * row; C1 reads the last of them off the view.
void fill(TavrinelBook* b) {
    // With A1 at 1, B600 shows 600 and H401 shows 601. The tests then type other values into A1,
    // so a reader handed an old result gives a number that differs from the expected one.
    ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 0, 0, "1"), 0) << last();
    for (std::uint32_t r = 0; r < ROWS; ++r)
        ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, r, 1, ("=A1*" + std::to_string(r + 1)).c_str()), 0);
    ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 400, 7, "=B600+1"), 0);
    // Everything is computed once here, so what waits later comes from the test's own input. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(tavrinel_book_recalculate(b), 0) << last();
}

// Every cell's shown text.
std::string texts(const TavrinelBook* b) {
    std::string out;
    for (std::uint32_t r = 0; r < ROWS; ++r) out += text(b, 0, r, 1) + " ";
    return out + text(b, 0, 400, 7);
}

struct Reader {
    const char* name;
    // What the reader gives, which must be the value computed.
    std::function<std::string(TavrinelBook*, const ffi_test::TempDir&)> read;
    std::string expected;
    // Whether the rest still waits after it.
    bool still_waits;
};

// Except where a reader types its own input, the expected strings follow from A1 = 7: row r of
// column B is 7 * r, so B600 is 4200 and H401 is 4201. The lambdas capture nothing and get the
// book and a temporary folder from the test.
std::vector<Reader> readers() {
    return {
        {"the text of a cell off the view (its tooltip)",
         [](TavrinelBook* b, const ffi_test::TempDir&) { return text(b, 0, ROWS - 1, 1); }, "4200", false},
        {"the input of a cell off the view (the formula bar)",
         [](TavrinelBook* b, const ffi_test::TempDir&) { return input(b, 0, ROWS - 1, 1) + " " + text(b, 0, 400, 7); },
         "=A1*600 4201", false},
        {"the value of a cell off the view (the status bar's sum)",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             int32_t kind = 0;
             double number = 0;
             EXPECT_EQ(tavrinel_book_cell_value(b, 0, 400, 7, &kind, &number), 0);
             // The cast drops the decimals std::to_string would print for a double: "4201" rather
             // than "4201.000000".
             return std::to_string(static_cast<long>(number));
         },
         "4201", false},
        {"a copy of a block crossing the view's edge",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // Rows 0 to 99 of column B are read in one call. The first 20 are in FIRST and the
             // other 80 still wait, so numbers[0] = 7 checks the computed side and numbers[99] =
             // 700 the waiting one.
             constexpr std::uint32_t N = 100;
             std::vector<int32_t> kinds(N);
             std::vector<double> numbers(N);
             std::vector<uint64_t> lengths(3 * N);
             std::vector<char> bytes(1 << 16);
             uint64_t used = 0;
             EXPECT_EQ(tavrinel_book_range_cells(b, 0, 0, 1, N - 1, 1, kinds.data(), numbers.data(), lengths.data(), N,
                                                 bytes.data(), bytes.size(), &used),
                       0)
                 << last();
             return std::to_string(static_cast<long>(numbers[0])) + " " +
                    std::to_string(static_cast<long>(numbers[N - 1]));
         },
         "7 700", false},
        {"a save",
         [](TavrinelBook* b, const ffi_test::TempDir& dir) {
             const std::string path = (dir.path() / "saved.xlsx").string();
             EXPECT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
             // With data_only=True openpyxl returns the results stored in the file instead of the
             // formulas, so this fails if the save writes values from before the rest was
             // computed. The empty end keeps a newline out of the compared text.
             return ffi_test::python(
                 "import sys, openpyxl\n"
                 "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                 "print(ws['B600'].value, ws['H401'].value, end='')\n",
                 {path}, dir);
         },
         "4200 4201", false},
        {"a copy of the book (undo, a background job)",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // The value is read from the copy, but the test checks the waiting flag on the
             // original book, so taking the snapshot has to finish the original too.
             Book copy(tavrinel_book_snapshot(b));
             return text(copy, 0, ROWS - 1, 1);
         },
         "4200", false},
        {"another input",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // The new input arrives while results for 7 still wait. H401 must follow the newer
             // value: 2 * 600 + 1 = 1201.
             EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "2"), 0);
             return text(b, 0, 400, 7);
         },
         "1201", false},
        {"the viewed cells, their formats and the used range",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // None of these reads needs a waiting value: B5 (7 * 5 = 35) and B20 are in FIRST,
             // and the used range and a style are not results. So this is the one reader after
             // which the rest must still wait. The range is 600 rows by 8 columns, because H401 is
             // in the eighth.
             std::string out = text(b, 0, 4, 1) + " " + input(b, 0, 19, 1) + " ";
             int32_t rows = 0, cols = 0;
             EXPECT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
             TavrinelCellStyle style{};
             EXPECT_EQ(tavrinel_book_cell_style(b, 0, ROWS - 1, 1, &style), 0);
             return out + std::to_string(rows) + "x" + std::to_string(cols);
         },
         "35 =A1*20 600x8", true},
    };
}

TEST(RecalcFirst, EveryReaderBeforeTheRestGetsTheComputedValue) {
    // Each reader gets a new book, since most of them finish the waiting cells and would leave
    // nothing for the next one to prove.
    for (const Reader& r : readers()) {
        ffi_test::TempDir dir;
        Book b;
        fill(b);
        ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 0, 0, "7"), 0);
        ASSERT_EQ(tavrinel_book_recalculate_first(b, FIRST, 2), 0) << last();
        // Checked before the read: if nothing waited here, the reader would pass without having
        // had to compute anything.
        ASSERT_EQ(tavrinel_book_recalculation_waits(b), 1) << r.name;
        EXPECT_EQ(r.read(b, dir), r.expected) << r.name;
        EXPECT_EQ(tavrinel_book_recalculation_waits(b), r.still_waits ? 1 : 0) << r.name;
    }
}

TEST(RecalcFirst, TheRestEqualsOneRecalculationInTurn) {
    Book first, in_turn;
    // The two settings differ on purpose and are made before fill, so they already hold for its
    // first recalculation. The texts must not depend on them.
    in_turn.b->workbook.recalc_threads = 1;
    first.b->workbook.parallel_from = 1;
    fill(first);
    fill(in_turn);
    // The books are kept between values, so each round starts from the results of the last. B20
    // goes 140, -40, 10.
    for (const char* typed : {"7", "-2", "0.5"}) {
        ASSERT_EQ(tavrinel_book_set_input(in_turn, 0, 0, 0, typed), 0);
        ASSERT_EQ(tavrinel_book_set_input_deferred(first, 0, 0, 0, typed), 0);
        ASSERT_EQ(tavrinel_book_recalculate_first(first, FIRST, 2), 0);
        EXPECT_EQ(tavrinel_book_recalculation_waits(first), 1) << typed;
        EXPECT_EQ(text(first, 0, 19, 1), text(in_turn, 0, 19, 1)) << typed;
        // A plain recalculation finishes what waits. The flag is checked before texts() is called,
        // because reading B600 would finish the rest by itself and hide a recalculation that did
        // not.
        ASSERT_EQ(tavrinel_book_recalculate(first), 0);
        EXPECT_EQ(tavrinel_book_recalculation_waits(first), 0) << typed;
        EXPECT_EQ(texts(first), texts(in_turn)) << typed;
    }
}

TEST(RecalcFirst, AreasOutsideTheBookAreRefused) {
    Book b;
    fill(b);
    // The area names sheet 3 of a book to which no sheet was added. A null list is refused with a
    // count of 1 but accepted with a count of 0, and a null book answers -1, apart from the 0 and
    // 1 of a real one.
    const TavrinelCellArea beyond[] = {{3, 0, 0, 1, 1}};
    EXPECT_NE(tavrinel_book_recalculate_first(b, beyond, 1), 0);
    EXPECT_NE(tavrinel_book_recalculate_first(b, nullptr, 1), 0);
    EXPECT_EQ(tavrinel_book_recalculate_first(b, nullptr, 0), 0);
    EXPECT_EQ(tavrinel_book_recalculation_waits(nullptr), -1);
}

}  // namespace TAVRINEL_FILE_LOCAL
