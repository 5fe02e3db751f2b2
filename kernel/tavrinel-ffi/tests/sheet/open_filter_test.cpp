// Opening workbook files, a worker's reply checked whole, and the autofilter row test.
#include <gtest/gtest.h>

#include <vector>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/open.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace xf = tavrinel_calc_xlsx::filter;
namespace sb = tavrinel_ffi::sandbox;

TEST(BookOpen, FailuresNameThePathAndLeaveOutNull) {
    ffi_test::TempDir dir;
    // A non-null starting value, never dereferenced, shows that the failing call itself writes
    // null to out. Left at null from the start, the check below would prove nothing.
    TavrinelBook* out = reinterpret_cast<TavrinelBook*>(1);
    EXPECT_EQ(tavrinel_book_open(dir.path().c_str(), "en", &out), -1);
    EXPECT_EQ(out, nullptr);
    const std::string folder = last();
    EXPECT_EQ(folder.rfind(dir.path().string() + ": ", 0), 0u) << folder;
    EXPECT_TRUE(folder.ends_with("Not a regular file")) << folder;

    // Both the path and the locale text are bad here, and the message is about the path, so the
    // path is checked first. Bad arguments give -3, whereas the folder above gave -1 and the
    // unreadable contents below give -2.
    EXPECT_EQ(tavrinel_book_open(nullptr, "\xff", &out), -3);
    EXPECT_EQ(last(), "путь NULL / null path");
    EXPECT_EQ(tavrinel_book_open("x.xlsx", "en", nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");

    struct Case {
        const char* name;
        std::string bytes;
    };
    // These files exist and can be read, but none holds a workbook: one is empty, one is plain
    // text, and one ends just after the signature that opens a ZIP entry. The failure must still
    // name the path.
    const Case cases[] = {{"empty.xlsx", ""}, {"text.xlsx", "not a package"}, {"cut.xlsx", "PK\x03\x04\x14\x00"}};
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        ffi_test::write_file(path, c.bytes);
        out = reinterpret_cast<TavrinelBook*>(1);
        EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), -2) << c.name;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(last().rfind(path + ": ", 0), 0u) << last();
    }
}

// A saved book of numbers under an autofilter letting 1 and 3 through, rows
// with 2 and 4 hidden by it and the row of 3 hidden by hand.
std::string filtered_book(const ffi_test::TempDir& dir) {
    // The checks in this function are EXPECT_EQ because it returns a string, and the ASSERT macros
    // can be used only in functions returning void.
    Book b;
    const char* column[] = {"n", "1", "2", "3", "4"};
    for (uint32_t r = 0; r < 5; ++r) EXPECT_EQ(tavrinel_book_set_input(b, 0, r, 0, column[r]), 0);
    // SUBTOTAL 109 leaves out hidden rows of both kinds, while 9 leaves out those the filter hides
    // and counts those hidden by hand. The pair therefore shows whether the two kinds are told
    // apart.
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SUBTOTAL(109,A2:A5)"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 1, 2, "=SUBTOTAL(9,A2:A5)"), 0);
    auto& layout = *b.b->layout_of(0);
    tavrinel_calc_xlsx::sheet_layout::AutoFilter filter;
    filter.area = {0, 0, 4, 0};
    filter.values[0] = {"1", "3"};
    layout.autofilter = filter;
    // Zero-based rows 2, 3 and 4 hold the values 2, 3 and 4. The list does not say why a row is
    // hidden. After opening, row 3 has to be recognised as hidden by hand because its value passes
    // the filter.
    layout.hidden_rows = {2, 3, 4};
    const std::string path = (dir / "filtered.xlsx").string();
    EXPECT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
    return path;
}

TEST(BookOpen, FilteredRowsAreKnownAtOnce) {
    ffi_test::TempDir dir;
    const std::string path = filtered_book(dir);
    TavrinelBook* out = nullptr;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
    Book b(out);
    // With rows 2, 3 and 4 hidden, 109 adds up just the 1. The 9 below it also counts the 3 hidden
    // by hand, which gives 4.
    EXPECT_EQ(text(b, 0, 0, 2), "1");  // every hidden row left out
    EXPECT_EQ(text(b, 0, 1, 2), "4");  // only the filtered ones left out
    // Answers for the filter alone: row 3 counts as visible although it is hidden by hand. The
    // header row and row 5, below the range, are not subject to the filter and give 1.
    const uint8_t expected[] = {1, 1, 0, 1, 0, 1};
    for (uint32_t r = 0; r < 6; ++r) EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, r), expected[r]) << r;
}

// A table whose own filter hides the rows it does not let through
// (make_saved_books.py): SUBTOTAL 1 to 11 leave them out as rows the sheet's
// filter hides, at once and after a save; openpyxl finds the filter kept.
TEST(BookOpen, RowsATablesFilterHidesAreFiltered) {
    ffi_test::TempDir dir;
    const auto book =
        std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books/table-filter.xlsx";
    const std::string saved = (dir / "saved.xlsx").string();
    // The order matters: saved.xlsx does not exist until the first pass has written it at its end.
    // The second pass then asks the saved copy for the same four results.
    for (const std::string& path : {book.string(), saved}) {
        TavrinelBook* out = nullptr;
        ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
        Book b(out);
        // The gap between 2890 and 1980 is the 910 in the row hidden by hand. AGGREGATE with
        // option 5 leaves out hidden rows as 109 does. Option 4 leaves out nothing, so its 289090
        // also includes the 286200 in the rows the filter hides.
        EXPECT_EQ(text(b, 0, 0, 3), "2890") << path;    // SUBTOTAL(9): the row hidden by hand counts
        EXPECT_EQ(text(b, 0, 1, 3), "1980") << path;    // SUBTOTAL(109)
        EXPECT_EQ(text(b, 0, 4, 3), "1980") << path;    // AGGREGATE(9,5)
        EXPECT_EQ(text(b, 0, 5, 3), "289090") << path;  // AGGREGATE(9,4)
        if (path != saved) ASSERT_EQ(tavrinel_book_save_xlsx(b, saved.c_str()), 0) << last();
    }
    // Skipping comes after the checks that need no Python, so those still run on a machine without
    // it.
    if (!ffi_test::have_python()) GTEST_SKIP() << "no python3";
    // Reads the saved file with a separate library, so an error that our own writer and reader
    // share would still show. colId counts from the table's first column, starting at 0.
    const std::string read = ffi_test::python(
        "import sys, openpyxl\n"
        "t = openpyxl.load_workbook(sys.argv[1])['Sales'].tables['Table1']\n"
        "print(t.ref, [(c.colId, c.filters.filter) for c in t.autoFilter.filterColumn])\n",
        {saved}, dir);
    EXPECT_EQ(read, "A1:B9 [(0, ['East'])]\n");
}

// The second sheet of filter-buttons.xlsx (make_saved_books.py) hides the
// Age button of its autofilter over A1:C4: the button stays hidden when the
// filter's range changes, a value list is set on its column and the book is
// saved and opened again.
TEST(BookOpen, HiddenFilterButtonsStayHidden) {
    ffi_test::TempDir dir;
    const auto book =
        std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books/filter-buttons.xlsx";
    const std::string saved = (dir / "saved.xlsx").string();
    {
        TavrinelBook* out = nullptr;
        ASSERT_EQ(tavrinel_book_open(book.string().c_str(), "en", &out), 0) << last();
        Book b(out);
        // The filter covers columns 0 to 2, so column 3 also tests a column outside it, which must
        // answer 0. Just column 1, Age, has its button hidden.
        for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, c), c == 1) << c;
        EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 0, 0), 0);  // the table's buttons are its own
        // Shrinks the range to B1:C4, so Age becomes its first column. The file format stores
        // filter columns as offsets from the start of the range, which changes Age from 1 to 0.
        // The queries use sheet columns, so the hidden button must still be found at 1 here and
        // after the save.
        EXPECT_EQ(tavrinel_book_set_autofilter(b, 1, 1, 0, 1, 3, 2), 0) << last();
        EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, 1), 1);
        EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, 2), 0);
        const char* const values[] = {"31"};
        EXPECT_EQ(tavrinel_book_set_filter_values(b, 1, 1, values, 1), 0) << last();
        EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, 1), 1);
        ASSERT_EQ(tavrinel_book_save_xlsx(b, saved.c_str()), 0) << last();
    }
    TavrinelBook* out = nullptr;
    ASSERT_EQ(tavrinel_book_open(saved.c_str(), "en", &out), 0) << last();
    Book b(out);
    EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, 0), 0);
    EXPECT_EQ(tavrinel_book_filter_button_hidden(b, 1, 1), 1);
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 1, 1), 1);  // Ann, 31
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 1, 2), 0);
}

// Opens `path` once with the worker's reply standing in (the in-process
// decoding sent through the wire and back, then checked) and once in-process.
void same_both_ways(const std::string& path) {
    const auto bytes = ffi_test::read_file(path);
    auto here = sb::decode_book(ffi_test::bytes(bytes));
    // A refusal by the reader ends the comparison without a failure, so a test book that stops
    // being readable would pass here unnoticed.
    if (!here) return;  // a file the reader refuses is refused both ways alike
    auto reply = tavrinel_wire::decode<sb::Reply>(tavrinel_wire::encode(sb::Reply{sb::reply::Book{*here}}));
    ASSERT_TRUE(reply);
    // The hook ignores what it is given and answers with the reply prepared above. That reply has
    // been encoded and decoded once, so a field lost on the wire shows up as a difference between
    // the two books.
    tavrinel_ffi::sheet::testing::set_reply_hook([&](auto) { return std::optional<sb::Reply>(*reply); });
    TavrinelBook* out = nullptr;
    const int rc = tavrinel_book_open(path.c_str(), "en", &out);
    // The hook must go before the ASSERT below, which can leave the function: it refers to the
    // local reply and would outlive it. It must also be gone before the second open, or that one
    // would take the prepared reply too.
    tavrinel_ffi::sheet::testing::set_reply_hook(nullptr);
    ASSERT_EQ(rc, 0) << path << ": " << last();
    Book worker(out);
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
    Book local(out);
    EXPECT_EQ(worker.b->cell_formats, local.b->cell_formats) << path;
    EXPECT_EQ(worker.b->cell_styles, local.b->cell_styles) << path;
    EXPECT_EQ(worker.b->layouts, local.b->layouts) << path;
    // Sheet counts are compared first because the loop uses the local book's count to index both.
    // An ASSERT stops here if they differ.
    ASSERT_EQ(tavrinel_book_sheet_count(worker), tavrinel_book_sheet_count(local));
    for (int32_t s = 0; s < tavrinel_book_sheet_count(local); ++s) {
        int32_t rows = 0, cols = 0;
        ASSERT_EQ(tavrinel_book_used_range(local, s, &rows, &cols), 0);
        // Shown texts are compared for at most the first 200 rows and 30 columns of a sheet, which
        // keeps large books from slowing the test. The maps and side models above are compared
        // whole.
        for (int32_t r = 0; r < std::min(rows, 200); ++r)
            for (int32_t c = 0; c < std::min(cols, 30); ++c)
                EXPECT_EQ(text(worker, s, r, c), text(local, s, r, c)) << path << " " << s << "," << r << "," << c;
    }
}

TEST(BookOpen, WorkerAndInProcessGiveTheSameBook) {
    ffi_test::TempDir dir;
    same_both_ways(filtered_book(dir));
    const auto books = std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books";
    // Takes the .xlsx files directly in this folder and does not go into subfolders. A book added
    // there is compared from then on without a change to this test.
    for (const auto& item : std::filesystem::directory_iterator(books))
        if (item.path().extension() == ".xlsx") same_both_ways(item.path().string());
}

TEST(BookOpen, AForgedWorkerBookIsRefused) {
    ffi_test::TempDir dir;
    const std::string path = filtered_book(dir);
    const auto bytes = ffi_test::read_file(path);
    auto good = sb::decode_book(ffi_test::bytes(bytes));
    ASSERT_TRUE(good);
    // The untouched book must pass the check. Otherwise the forged ones below could be refused for
    // a fault they all share, and the cases would show nothing.
    ASSERT_FALSE(sb::book_fault(*good));
    using Forge = std::function<void(sb::DecodedBook&)>;
    // Each function spoils one thing in an otherwise good book. Row 1,048,576 and column 16,384
    // are the first indexes past the grid, so these two cases also test the exact limit.
    const std::pair<const char*, Forge> cases[] = {
        {"style on a sheet not there",
         [](sb::DecodedBook& d) {
             d.styles[{5, 0, 0}] = {};
         }},
        {"format past the grid",
         [](sb::DecodedBook& d) {
             d.formats[{0, 1048576, 0}] = "0";
         }},
        {"two side models for one sheet", [](sb::DecodedBook& d) { d.layouts.push_back({}); }},
        {"merge corners swapped",
         [](sb::DecodedBook& d) {
             d.layouts[0].merges.push_back({3, 0, 1, 0});
         }},
        {"filter past the grid", [](sb::DecodedBook& d) { d.layouts[0].autofilter->area.last_col = 16384; }},
        {"validation past the grid",
         [](sb::DecodedBook& d) {
             tavrinel_calc_xlsx::validation::Validation v;
             v.areas.push_back({0, 0, 2000000, 0});
             d.layouts[0].validations.push_back(v);
         }},
    };
    for (const auto& [what, forge] : cases) {
        // Works on a new copy, so faults do not pile up from case to case. The hook refers to this
        // copy, which lives until the end of the round; the next round, or the image reply after
        // the loop, replaces the hook before another book is opened.
        sb::DecodedBook forged = *good;
        forge(forged);
        tavrinel_ffi::sheet::testing::set_reply_hook(
            [&](auto) { return std::optional<sb::Reply>(sb::Reply{sb::reply::Book{forged}}); });
        TavrinelBook* out = reinterpret_cast<TavrinelBook*>(1);
        EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), -2) << what;
        EXPECT_EQ(out, nullptr);
        // Compares the message up to the reason, which differs from case to case.
        EXPECT_EQ(last().rfind(path + ": снимок книги не принят / workbook snapshot rejected: ", 0), 0u) << last();
    }
    // This reply is well formed but of the wrong kind, an image where a book was asked for. It has
    // its own message, separate from the one for a rejected book.
    tavrinel_ffi::sheet::testing::set_reply_hook(
        [&](auto) { return std::optional<sb::Reply>(sb::Reply{sb::reply::Image{true}}); });
    TavrinelBook* out = nullptr;
    EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), -2);
    EXPECT_EQ(last(), path + ": ответ разборщика: не книга / not a workbook");
    // The hook outlives the test, so leaving it set would hand the image reply to later tests that
    // open a book.
    tavrinel_ffi::sheet::testing::set_reply_hook(nullptr);
}

// One column A of values under a filter over A1:A{n}, the filter on column 0.
struct FilterCase {
    const char* what;
    std::vector<const char*> cells;  // A2 downwards
    std::function<void(tavrinel_calc_xlsx::sheet_layout::AutoFilter&)> filter;
    // Runs parallel to cells: the test reads both with the same index, so a shorter list would be
    // read past its end.
    std::vector<uint8_t> visible;  // per data row
};

TEST(BookFilter, RowTestsOfEachKind) {
    using AF = tavrinel_calc_xlsx::sheet_layout::AutoFilter;
    // A list holding the empty text lets empty cells through, while a list with nothing in it lets
    // no row through. The average of 1, 2, 3 and 10 is 16 / 4 = 4, so 10 alone is above it, and
    // the word neither counts nor passes. A quarter of four values is one, the lowest, which is 1.
    const FilterCase cases[] = {
        {"values ignore case, whole texts",
         {"APPLE", "apple", "apple ", "Apples", ""},
         [](AF& f) { f.values[0] = {"Apple"}; },
         {1, 1, 0, 0, 0}},
        {"only the empty text", {"x", ""}, [](AF& f) { f.values[0] = {""}; }, {0, 1}},
        {"nothing selected", {"x", ""}, [](AF& f) { f.values[0] = {}; }, {0, 0}},
        {"above average",
         {"1", "2", "3", "10", "word"},
         [](AF& f) { f.conditions[0].v = xf::DynamicCond{xf::DynKind{16}}; },
         {0, 0, 0, 1, 0}},
        {"top three",
         {"5", "9", "1", "7"},
         [](AF& f) {
             f.conditions[0].v = xf::Top10Cond{true, false, 3};
         },
         {1, 1, 0, 1}},
        {"bottom quarter",
         {"5", "9", "1", "7"},
         [](AF& f) {
             f.conditions[0].v = xf::Top10Cond{false, true, 25};
         },
         {0, 0, 1, 0}},
        {"custom greater than",
         {"5", "9", "x"},
         [](AF& f) {
             f.conditions[0].v = xf::CustomCond{false, {{xf::FilterOp::GreaterThan, "6"}}};
         },
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "head"), 0);
        for (uint32_t i = 0; i < c.cells.size(); ++i) ASSERT_EQ(tavrinel_book_set_input(b, 0, i + 1, 0, c.cells[i]), 0);
        AF f;
        // The header is row 0 and the data start at row 1, so the number of cells is also the
        // index of the last row.
        f.area = {0, 0, static_cast<uint32_t>(c.cells.size()), 0};
        c.filter(f);
        b.b->layout_of(0)->autofilter = f;
        // The filter was written straight into the side model, so the book is told of the change
        // here.
        b.b->changed();
        EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 0), 1) << c.what << ": the header row";
        for (uint32_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, i + 1), c.visible[i]) << c.what << " row " << i + 1;
        // The first row under the range holds nothing and must still be visible, even in the case
        // where the filter lets no data row through.
        EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, c.cells.size() + 1), 1) << c.what << ": below the range";
    }
}

TEST(BookFilter, ColourWithoutAColourKeepsUnfilledCells) {
    Book b;
    for (uint32_t r = 0; r < 3; ++r) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, "x"), 0);
    tavrinel_calc_xlsx::style::CellStyle filled;
    filled.fill = 0x00FF00;
    // Fills the cell in row 2 and leaves row 1 without a style entry. The condition asks about
    // cell colour without naming one, so it keeps the row with no entry and drops the filled one.
    b.b->cell_styles[{0, 2, 0}] = filled;
    tavrinel_calc_xlsx::sheet_layout::AutoFilter f;
    f.area = {0, 0, 2, 0};
    xf::ColorCond no_colour;
    no_colour.cell_color = true;
    f.conditions[0].v = no_colour;
    b.b->layout_of(0)->autofilter = f;
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 1), 1);
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 2), 0);
}

TEST(BookFilter, AnEditDropsTheCachedFilter) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "head"), 0);
    for (uint32_t r = 1; r <= 4; ++r) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, std::to_string(r).c_str()), 0);
    tavrinel_calc_xlsx::sheet_layout::AutoFilter f;
    f.area = {0, 0, 4, 0};
    f.conditions[0].v = xf::Top10Cond{true, false, 1};
    b.b->layout_of(0)->autofilter = f;
    // This query comes before the edit on purpose, so that a filter result exists to go stale. The
    // highest of 1 to 4 is in row 4. After row 1 becomes 100 the single top place is there, and an
    // old result would still show row 4.
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 4), 1);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "100"), 0);
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 4), 0);
    EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, 1), 1);
}

// Rows the autofilter hides are saved hidden, as every spreadsheet program
// writes them, and open again as rows hidden by the filter: SUBTOTAL(3)
// leaves them out while counting rows hidden by hand.
TEST(BookSave, RowsTheFilterHidesAreSavedHidden) {
    struct Case {
        const char* what;
        bool filter;                   // an autofilter over A1:A6
        bool values;                   // letting "a" through
        bool cleared;                  // the condition cleared before the save
        int hand_hidden;               // a row hidden by hand, or -1
        std::vector<uint32_t> hidden;  // 0-based rows of A1:A8 saved hidden
        const char* counted;           // SUBTOTAL(3,A2:A6) after opening again
    };
    // Among A2:A6 the "a" cells are in zero-based rows 1, 3 and 5, so the filter hides rows 2 and
    // 4 and the count is 3. Hiding row 1 by hand adds it to the hidden rows but leaves the count
    // at 3. Row 7 lies below both the filter and the counted range.
    const Case cases[] = {
        {"a filter hiding rows 3 and 5", true, true, false, -1, {2, 4}, "3"},
        {"a filter cleared before the save", true, true, true, -1, {}, "5"},
        {"a row hidden by hand below the range", true, true, false, 7, {2, 4, 7}, "3"},
        {"a row hidden by hand inside, passing the filter", true, true, false, 1, {1, 2, 4}, "3"},
        {"a filter without condition", true, false, false, -1, {}, "5"},
        {"a sheet without filter", false, false, false, 3, {3}, "5"},
    };
    for (const auto& c : cases) {
        ffi_test::TempDir dir;
        const std::string path = (dir / "saved.xlsx").string();
        {
            Book b;
            const char* column[] = {"head", "a", "b", "a", "c", "a", "", "z"};
            for (uint32_t r = 0; r < 8; ++r)
                if (*column[r]) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, column[r]), 0) << last();
            ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SUBTOTAL(3,A2:A6)"), 0) << last();
            if (c.filter) ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 5, 0), 0) << last();
            if (c.values) {
                const char* let[] = {"a"};
                ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, let, 1), 0) << last();
            }
            if (c.cleared) {
                // A zeroed condition clears what the column had, including the list of values set
                // just before. The filter itself stays, so rows 2 and 4 must not be saved as
                // hidden.
                TavrinelFilterCond none{};
                ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &none), 0) << last();
            }
            if (c.hand_hidden >= 0)
                ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, uint32_t(c.hand_hidden), uint32_t(c.hand_hidden), 1), 0)
                    << last();
            ASSERT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
        }
        TavrinelBook* out = nullptr;
        ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
        Book b(out);
        std::vector<uint32_t> hidden;
        // Goes through all eight rows, past the filter's end, so a row hidden by mistake below the
        // range would also be found.
        for (uint32_t r = 0; r < 8; ++r) {
            uint8_t is = 0;
            ASSERT_EQ(tavrinel_book_is_hidden(b, 0, 1, r, &is), 0) << last();
            if (is) hidden.push_back(r);
        }
        EXPECT_EQ(hidden, c.hidden) << c.what;
        EXPECT_EQ(text(b, 0, 0, 2), c.counted) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
