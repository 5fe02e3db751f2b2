// Every workbook function handed NULL, freed and made-up handles, and
// hostile packages that must be refused whole.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

using Call = std::function<int(TavrinelBook*)>;

// The status functions, each with otherwise good arguments.
const std::pair<const char*, Call> STATUS_CALLS[] = {
    {"restore", [](TavrinelBook* b) { return tavrinel_book_restore(b, b); }},
    {"retained_bytes",
     [](TavrinelBook* b) {
         // Left unset on purpose of the table: both tests that run it expect a refusal, and no
         // output is read afterwards. The same holds for the other bare outputs below.
         uint64_t n;
         return tavrinel_book_retained_bytes(b, &n);
     }},
    {"retained_apart",
     [](TavrinelBook* b) {
         // The handle fills both book arguments, so a bad handle is bad in either place.
         uint64_t n;
         return tavrinel_book_retained_apart(b, b, &n);
     }},
    {"set_input", [](TavrinelBook* b) { return tavrinel_book_set_input(b, 0, 0, 0, "1"); }},
    {"set_input_deferred", [](TavrinelBook* b) { return tavrinel_book_set_input_deferred(b, 0, 0, 0, "1"); }},
    {"cell_input",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_cell_input(b, 0, 0, 0, nullptr, 0, &n);
     }},
    {"cell_text",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_cell_text(b, 0, 0, 0, nullptr, 0, &n);
     }},
    {"cell_value",
     [](TavrinelBook* b) {
         int32_t k;
         double x;
         return tavrinel_book_cell_value(b, 0, 0, 0, &k, &x);
     }},
    {"cell_date",
     [](TavrinelBook* b) {
         int32_t y, m, d;
         return tavrinel_book_cell_date(b, 0, 0, 0, &y, &m, &d);
     }},
    {"cell_format",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_cell_format(b, 0, 0, 0, nullptr, 0, &n);
     }},
    {"range_cells",
     [](TavrinelBook* b) {
         // The range covers rows 0 to 1 and columns 0 to 1, four cells: one kind and one number
         // for each, and three length slots for each, hence 12.
         int32_t k[4];
         double x[4];
         uint64_t l[12], n;
         return tavrinel_book_range_cells(b, 0, 0, 0, 1, 1, k, x, l, 4, nullptr, 0, &n);
     }},
    {"range_values",
     [](TavrinelBook* b) {
         int32_t k[4];
         double x[4];
         return tavrinel_book_range_values(b, 0, 0, 0, 1, 1, k, x, 4);
     }},
    {"column_texts",
     [](TavrinelBook* b) {
         // One length for each of the rows 0 and 1.
         uint64_t l[2], n;
         return tavrinel_book_column_texts(b, 0, 0, 0, 1, l, 2, nullptr, 0, &n);
     }},
    {"used_range",
     [](TavrinelBook* b) {
         int32_t r, c;
         return tavrinel_book_used_range(b, 0, &r, &c);
     }},
    {"sheet_name",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_sheet_name(b, 0, nullptr, 0, &n);
     }},
    {"recalculate", [](TavrinelBook* b) { return tavrinel_book_recalculate(b); }},
    {"recalculate_cancellable",
     [](TavrinelBook* b) {
         // The token is a real one, so the book is the argument at fault. The result is kept in
         // `rc` so that the token can be freed whether or not the call is refused.
         TavrinelCancelToken* t = tavrinel_cancel_new();
         const int rc = tavrinel_book_recalculate_cancellable(b, t);
         tavrinel_cancel_free(t);
         return rc;
     }},
    {"save_as", [](TavrinelBook* b) { return tavrinel_book_save_as(b, "/nonexistent/x.xlsx", 0); }},
    {"save_xlsx", [](TavrinelBook* b) { return tavrinel_book_save_xlsx(b, "/nonexistent/x.xlsx"); }},
    {"save_recovery_xlsx", [](TavrinelBook* b) { return tavrinel_book_save_recovery_xlsx(b, "/nonexistent/x.xlsx"); }},
    {"notice",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_notice(b, 0, nullptr, nullptr, 0, &n);
     }},
    {"protect_sheet", [](TavrinelBook* b) { return tavrinel_book_protect_sheet(b, 0, 0, nullptr, 0); }},
    {"protect_workbook", [](TavrinelBook* b) { return tavrinel_book_protect_workbook(b, 0, nullptr); }},
    {"sheet_protection",
     [](TavrinelBook* b) { return tavrinel_book_sheet_protection(b, 0, nullptr, nullptr, nullptr); }},
    {"workbook_protection", [](TavrinelBook* b) { return tavrinel_book_workbook_protection(b, nullptr, nullptr); }},
    {"cell_protection", [](TavrinelBook* b) { return tavrinel_book_cell_protection(b, 0, 0, 0, nullptr, nullptr); }},
    {"set_cell_protection", [](TavrinelBook* b) { return tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 1, 0); }},
    {"add_protected_range",
     [](TavrinelBook* b) { return tavrinel_book_add_protected_range(b, 0, "n", "A1", nullptr); }},
    {"protected_range",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_protected_range(b, 0, 0, 0, nullptr, 0, &n, nullptr, nullptr);
     }},
    {"remove_protected_range", [](TavrinelBook* b) { return tavrinel_book_remove_protected_range(b, 0, 0); }},
    {"unlock_protected_range",
     [](TavrinelBook* b) { return tavrinel_book_unlock_protected_range(b, 0, 0, 0, nullptr); }},
    {"cell_style",
     [](TavrinelBook* b) {
         // The position of this entry matters: the two-thread test skips everything above it and
         // runs everything from here to the end of the table. A new entry placed above is tested
         // with bad handles but not against a busy book.
         TavrinelCellStyle s;
         return tavrinel_book_cell_style(b, 0, 0, 0, &s);
     }},
    {"range_styles",
     [](TavrinelBook* b) {
         // Four styles for the two by two range, matching the capacity passed.
         TavrinelCellStyle s[4];
         return tavrinel_book_range_styles(b, 0, 0, 0, 1, 1, s, 4);
     }},
    {"set_cell_style", [](TavrinelBook* b) { return tavrinel_book_set_cell_style(b, 0, 0, 0, 1, 1, nullptr); }},
    {"range_style_runs",
     [](TavrinelBook* b) {
         // Null buffers of capacity 0 make this a pure size query: the two counts are the outputs.
         uint64_t runs, styles;
         return tavrinel_book_range_style_runs(b, 0, 0, 0, 1, 1, nullptr, 0, &runs, nullptr, 0, &styles);
     }},
    {"write_style_runs",
     [](TavrinelBook* b) {
         // One run of length 4 spans all four cells of the range, and a run that keeps what is
         // there needs no style list, hence the null list of length 0.
         const TavrinelStyleRun run{TAVRINEL_STYLE_RUN_KEEP, 4};
         return tavrinel_book_write_style_runs(b, 0, 0, 0, 1, 1, &run, 1, nullptr, 0, nullptr);
     }},
    {"range_code_runs",
     [](TavrinelBook* b) {
         // Three outputs of varying size, the runs, the codes and their bytes, each with its own
         // buffer, capacity and count.
         uint64_t runs, codes, bytes;
         return tavrinel_book_range_code_runs(b, 0, 0, 0, 1, 1, nullptr, 0, &runs, nullptr, 0, &codes, nullptr, 0,
                                              &bytes);
     }},
    {"write_code_runs",
     [](TavrinelBook* b) {
         const TavrinelStyleRun run{TAVRINEL_STYLE_RUN_KEEP, 4};
         return tavrinel_book_write_code_runs(b, 0, 0, 0, 1, 1, &run, 1, nullptr, 0, nullptr, 0, nullptr);
     }},
    {"set_format", [](TavrinelBook* b) { return tavrinel_book_set_format(b, 0, 0, 0, "0%"); }},
    {"col_width",
     [](TavrinelBook* b) {
         double w;
         return tavrinel_book_col_width(b, 0, 0, &w);
     }},
    {"row_height",
     [](TavrinelBook* b) {
         double h;
         return tavrinel_book_row_height(b, 0, 0, &h);
     }},
    {"set_col_width", [](TavrinelBook* b) { return tavrinel_book_set_col_width(b, 0, 0, 0, 9); }},
    {"set_row_height", [](TavrinelBook* b) { return tavrinel_book_set_row_height(b, 0, 0, 0, 9); }},
    {"col_widths",
     [](TavrinelBook* b) {
         double other;
         uint64_t n;
         return tavrinel_book_col_widths(b, 0, &other, nullptr, nullptr, 0, &n);
     }},
    {"hidden_lines",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_hidden_lines(b, 0, 1, 0, 9, nullptr, 0, &n);
     }},
    {"set_hidden_rows",
     [](TavrinelBook* b) {
         // The one row listed, 2, lies inside the window 0 to 9 that the call covers.
         const uint32_t row = 2;
         return tavrinel_book_set_hidden_rows(b, 0, 0, 9, &row, 1);
     }},
    {"filter_rows",
     [](TavrinelBook* b) {
         // One verdict for each of the rows 0 to 9; the array and the capacity must both be 10.
         uint8_t verdicts[10];
         return tavrinel_book_filter_rows(b, 0, 0, 9, nullptr, 0, verdicts, 10);
     }},
    {"set_filter_rows",
     [](TavrinelBook* b) {
         // The entries not written out are zero, so of the ten rows row 2 alone has the verdict 1.
         const uint8_t verdicts[10] = {0, 0, 1};
         return tavrinel_book_set_filter_rows(b, 0, 0, 9, verdicts, 10);
     }},
    {"freeze",
     [](TavrinelBook* b) {
         uint32_t r, c;
         return tavrinel_book_freeze(b, 0, &r, &c);
     }},
    {"set_freeze", [](TavrinelBook* b) { return tavrinel_book_set_freeze(b, 0, 1, 1); }},
    {"gridlines",
     [](TavrinelBook* b) {
         uint8_t shown;
         return tavrinel_book_gridlines(b, 0, &shown);
     }},
    {"set_gridlines", [](TavrinelBook* b) { return tavrinel_book_set_gridlines(b, 0, 0); }},
    {"table_style_element",
     [](TavrinelBook* b) {
         TavrinelTableStyleElement e;
         return tavrinel_book_table_style_element(b, "Style", "headerRow", &e);
     }},
    {"add_sheet", [](TavrinelBook* b) { return tavrinel_book_add_sheet(b, "New", nullptr); }},
    {"delete_sheet", [](TavrinelBook* b) { return tavrinel_book_delete_sheet(b, 0); }},
    {"move_sheet", [](TavrinelBook* b) { return tavrinel_book_move_sheet(b, 0, 0); }},
    {"rename_sheet", [](TavrinelBook* b) { return tavrinel_book_rename_sheet(b, 0, "Other"); }},
    {"set_sheet_hidden", [](TavrinelBook* b) { return tavrinel_book_set_sheet_hidden(b, 0, 0); }},
    {"sheet_hidden",
     [](TavrinelBook* b) {
         uint8_t h;
         return tavrinel_book_sheet_hidden(b, 0, &h);
     }},
    {"page_setup",
     [](TavrinelBook* b) {
         TavrinelPageSetup s;
         return tavrinel_book_page_setup(b, 0, &s);
     }},
    {"set_page_setup",
     [](TavrinelBook* b) {
         // Zeroed because this struct is an input; an unset one would hand the call indeterminate
         // values.
         TavrinelPageSetup s{};
         return tavrinel_book_set_page_setup(b, 0, &s);
     }},
    {"header_footer",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_header_footer(b, 0, 0, nullptr, 0, &n);
     }},
    {"set_header_footer", [](TavrinelBook* b) { return tavrinel_book_set_header_footer(b, 0, 0, "&P"); }},
    {"page_breaks",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_page_breaks(b, 0, 1, nullptr, 0, &n);
     }},
    {"set_page_breaks",
     [](TavrinelBook* b) {
         const uint32_t v = 3;
         return tavrinel_book_set_page_breaks(b, 0, 1, &v, 1);
     }},
    {"print_ranges",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_print_ranges(b, 0, 0, nullptr, 0, &n);
     }},
    {"set_print_ranges", [](TavrinelBook* b) { return tavrinel_book_set_print_ranges(b, 0, "A1:B2", ""); }},
    {"replace_print_area", [](TavrinelBook* b) { return tavrinel_book_replace_print_area(b, 0, nullptr); }},
    {"auto_row_heights",
     [](TavrinelBook* b) {
         // One height for each of the rows 0 and 1.
         double h[2];
         return tavrinel_book_auto_row_heights(b, 0, 0, 1, h, nullptr);
     }},
    {"print_job_new",
     [](TavrinelBook* b) {
         // Starts null so that a refused call which leaves it alone passes null, not a stray
         // address, to the free below.
         TavrinelPrintJob* job = nullptr;
         const int rc = tavrinel_book_print_job_new(b, 0, nullptr, 0, &job);
         tavrinel_print_job_free(job);
         return rc;
     }},
    {"print_page_count",
     [](TavrinelBook* b) {
         uint32_t n;
         return tavrinel_book_print_page_count(b, 0, nullptr, 0, nullptr, 0, &n);
     }},
    {"insert_rows", [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 0, 0, 1); }},
    {"insert_rows_before",
     [](TavrinelBook* b) {
         const uint32_t rows[] = {1};
         return tavrinel_book_insert_rows_before(b, 0, rows, 1);
     }},
    {"insert_cols", [](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 0, 1); }},
    {"delete_rows", [](TavrinelBook* b) { return tavrinel_book_delete_rows(b, 0, 0, 1); }},
    {"delete_cols", [](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 0, 1); }},
    {"shift_cells", [](TavrinelBook* b) { return tavrinel_book_shift_cells(b, 0, 0, 0, 0, 0, 1, 1); }},
    {"move_range", [](TavrinelBook* b) { return tavrinel_book_move_range(b, 0, 0, 0, 0, 0, 0, 1, 1); }},
    {"copy_cell", [](TavrinelBook* b) { return tavrinel_book_copy_cell(b, 0, 0, 0, 1, 1); }},
    {"carry_rows",
     [](TavrinelBook* b) {
         // Two entries for the two rows of the range, given in swapped order.
         const uint32_t rows[] = {1, 0};
         return tavrinel_book_carry_rows(b, 0, 0, 0, 1, 1, rows, 2, 0, nullptr, 0, nullptr);
     }},
    {"find",
     [](TavrinelBook* b) {
         uint8_t f;
         int32_t r, c;
         return tavrinel_book_find(b, 0, "x", 0, 0, 0, &f, &r, &c);
     }},
    {"merge", [](TavrinelBook* b) { return tavrinel_book_merge(b, 0, 0, 0, 1, 1); }},
    {"merge_at",
     [](TavrinelBook* b) {
         uint32_t r1, c1, r2, c2;
         return tavrinel_book_merge_at(b, 0, 0, &r1, &c1, &r2, &c2);
     }},
    {"unmerge", [](TavrinelBook* b) { return tavrinel_book_unmerge(b, 0, 0, 0); }},
    {"comment_at",
     [](TavrinelBook* b) {
         uint32_t r, c;
         return tavrinel_book_comment_at(b, 0, 0, &r, &c);
     }},
    {"comment",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_comment(b, 0, 0, 0, 0, nullptr, 0, &n);
     }},
    {"set_comment", [](TavrinelBook* b) { return tavrinel_book_set_comment(b, 0, 0, 0, "t", "a"); }},
    {"hyperlink",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_hyperlink(b, 0, 0, 0, 0, nullptr, 0, &n);
     }},
    {"set_hyperlink", [](TavrinelBook* b) { return tavrinel_book_set_hyperlink(b, 0, 0, 0, "https://x", 0, 0); }},
    {"add_table", [](TavrinelBook* b) { return tavrinel_book_add_table(b, 0, 0, 0, 2, 2, 1, nullptr, nullptr); }},
    {"remove_table", [](TavrinelBook* b) { return tavrinel_book_remove_table(b, 0); }},
    {"table_at",
     [](TavrinelBook* b) {
         TavrinelTableInfo t;
         return tavrinel_book_table_at(b, 0, &t);
     }},
    {"set_table_style", [](TavrinelBook* b) { return tavrinel_book_set_table_style(b, 0, "x", 0, 0, 1, 0); }},
    {"set_table_totals", [](TavrinelBook* b) { return tavrinel_book_set_table_totals(b, 0, 1); }},
    {"set_table_total_fn", [](TavrinelBook* b) { return tavrinel_book_set_table_total_fn(b, 0, 0, 1); }},
    {"table_total_fn",
     [](TavrinelBook* b) {
         int32_t f;
         return tavrinel_book_table_total_fn(b, 0, 0, &f);
     }},
    {"add_validation",
     [](TavrinelBook* b) {
         // An input, so it is zeroed; the text "1" is the one string supplied and the remaining
         // ones are null.
         const TavrinelValidation v{};
         return tavrinel_book_add_validation(b, 0, &v, "1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
     }},
    {"remove_validation", [](TavrinelBook* b) { return tavrinel_book_remove_validation(b, 0, 0); }},
    {"validation_at",
     [](TavrinelBook* b) {
         TavrinelValidation v;
         return tavrinel_book_validation_at(b, 0, 0, &v);
     }},
    {"validation_text",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_validation_text(b, 0, 0, 0, nullptr, 0, &n);
     }},
    {"validation_find",
     [](TavrinelBook* b) {
         int32_t i;
         return tavrinel_book_validation_find(b, 0, 0, 0, &i);
     }},
    {"validation_list_items",
     [](TavrinelBook* b) {
         uint64_t n;
         return tavrinel_book_validation_list_items(b, 0, 0, 0, nullptr, 0, &n);
     }},
    {"validate_input",
     [](TavrinelBook* b) {
         uint8_t ok;
         uint64_t n;
         return tavrinel_book_validate_input(b, 0, 0, 0, "x", &ok, nullptr, 0, &n);
     }},
};

// Runs the whole table with three kinds of handle that are no live book. All of them must get the
// same status and one of the same few messages, so a caller cannot tell a stale handle from a null
// one.
TEST(BookMisuse, NullFreedAndMadeUpHandles) {
    TavrinelBook* freed = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &freed), 0);
    // `freed` keeps its old address after this, a non-null handle that no longer names a book.
    tavrinel_book_free(freed);
    // Real, zeroed memory that never was a book. Being owned by the test, it can be examined at
    // the end for stray writes.
    long storage[64] = {};
    auto* made_up = reinterpret_cast<TavrinelBook*>(storage);
    // The name is used in failure messages here, since the lambdas cannot be told apart otherwise.
    for (const auto& [name, call] : STATUS_CALLS) {
        for (TavrinelBook* h : {static_cast<TavrinelBook*>(nullptr), freed, made_up}) {
            EXPECT_EQ(call(h), -3) << name;
            // Taken as a copy before the comparisons, so that all of them, and the failure text,
            // see the message of this one call.
            const std::string message = last();
            // Three wordings are accepted because functions that take a second handle or a token
            // name it as well.
            EXPECT_TRUE(message == "книга NULL / null book" ||
                        message == "книга или снимок NULL / null book or snapshot" ||
                        message == "книга/token NULL / null book/token")
                << name << ": " << message;
        }
    }
    // The count functions are not in the table because they return no status: a handle that is no
    // book has 0 of everything.
    for (TavrinelBook* h : {static_cast<TavrinelBook*>(nullptr), freed, made_up}) {
        EXPECT_EQ(tavrinel_book_protected_range_count(h, 0), 0u);
        EXPECT_EQ(tavrinel_book_sheet_count(h), 0);
        EXPECT_EQ(tavrinel_book_merge_count(h, 0), 0);
        EXPECT_EQ(tavrinel_book_comment_count(h, 0), 0);
        EXPECT_EQ(tavrinel_book_table_count(h), 0);
        EXPECT_EQ(tavrinel_book_validation_count(h, 0), 0);
    }
    // Compares all 64 words with zero. This shows that nothing was written through the handle; a
    // read would leave no trace here.
    EXPECT_EQ(std::vector<long>(storage, storage + 64), std::vector<long>(64, 0))
        << "a made-up handle is never written";
}

// Holds the book inside a recalculation on one thread and calls it from another. The second caller
// must be turned away at once with its own status, not wait and not run.
TEST(BookMisuse, ASecondThreadIsTurnedAwayFromTheStyleAndSheetFunctions) {
    Book b;
    // Steps of the handshake: 0 nobody is inside yet, 1 the other thread is inside its call and
    // waits there, 2 it may leave. It is atomic because both threads read and write it without a
    // lock.
    std::atomic<int> stage{0};
    // The hook runs inside a book call and keeps it from finishing until the stage becomes 2. The
    // first line lets any later run of the hook return at once; without it a second run would set
    // the stage back to 1 and wait again.
    tavrinel_ffi::sheet::testing::set_call_hook([&] {
        if (stage.load() != 0) return;
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
    });
    // Its result is dropped: the call is there to occupy the book, and the checks concern the
    // calls made meanwhile. The wait that follows ends once the hook has set the stage to 1, so no
    // call below can come too early.
    std::thread inside([&] { (void)tavrinel_book_recalculate(b); });
    while (stage.load() != 1) std::this_thread::yield();
    bool from_here = false;
    for (const auto& [name, call] : STATUS_CALLS) {
        // Turns true at the entry "cell_style" and stays true, so the loop checks that entry and
        // all that follow it in the table.
        from_here = from_here || std::string_view(name) == "cell_style";
        if (!from_here) continue;
        // An expectation, not an assertion: an assertion would return from the test while the
        // thread is still running, and destroying a thread that has not been joined ends the whole
        // program. The status -5 also sets a busy book apart from the -3 of a bad handle.
        EXPECT_EQ(call(b), -5) << name;
        EXPECT_NE(last().find("another thread"), std::string::npos) << name;
    }
    // Must come before the join. The other thread spins until it sees 2, so joining first would
    // wait forever.
    stage = 2;
    inside.join();
    // Removed after the join, when the other thread can no longer be inside the hook. It must go
    // before the test ends, because the hook refers to `stage`, a local variable here.
    tavrinel_ffi::sheet::testing::set_call_hook(nullptr);
    // If the entry "cell_style" were renamed or dropped, the loop would skip everything and check
    // nothing; this line makes that a failure.
    EXPECT_TRUE(from_here);
    // The table adds and deletes sheets from the busy book. One sheet at the end shows that those
    // refusals left no change, and that the book answers again once the other thread is done.
    EXPECT_EQ(tavrinel_book_sheet_count(b), 1);
}

// The text readers share one contract for buffer, capacity and length. The same four lambda
// arguments' worth of checks is run on three of them, with the book held by reference.
TEST(BookMisuse, NullBuffersAndLengths) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "text"), 0);
    using Reader = std::function<int(char*, uint64_t, uint64_t*)>;
    // Each reader must have more than 2 bytes to return, or the short buffer below would be large
    // enough. The cell holds "text", which is 4 bytes.
    const std::pair<const char*, Reader> readers[] = {
        {"cell_input", [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_input(b, 0, 0, 0, d, c, l); }},
        {"cell_text", [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_text(b, 0, 0, 0, d, c, l); }},
        {"sheet_name", [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_sheet_name(b, 0, d, c, l); }},
    };
    for (const auto& [name, read] : readers) {
        // The length pointer is required even when no text is asked for, since the needed size is
        // reported through it.
        EXPECT_EQ(read(nullptr, 0, nullptr), -3) << name;
        EXPECT_EQ(last(), "указатель NULL / null pointer") << name;
        uint64_t length = 0;
        // A null buffer is accepted with capacity 0, as a size query; claiming 2 bytes behind it
        // is refused.
        EXPECT_EQ(read(nullptr, 2, &length), -3) << name;
        char two[2];
        // Reset so that the length checked next must come from the call with the short buffer, not
        // from the one before.
        length = 0;
        EXPECT_EQ(read(two, 2, &length), -3) << name;
        EXPECT_GT(length, 2u) << name;
        // The message repeats the capacity given and the length reported. For the cell holding
        // "text" it names 2 and 4: the length counts the bytes of the text without a terminator.
        EXPECT_EQ(last(), "буфер 2 байт, нужно " + std::to_string(length) + " / buffer too small") << name;
    }
}

// Three packages, each broken in a different way, must fail to open with a reason and without
// leaving a half-built book behind.
TEST(BookMisuse, HostilePackagesAreRefusedWhole) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3");
    ffi_test::TempDir dir;
    // Writes the three files into the folder. The first declares 17,000 sheets but holds a part
    // for the first alone. The second has 1100 << 20 spaces, 1,153,433,600 bytes, in one sheet,
    // which deflate packs very small. The third is the first third of the first file, so the zip
    // directory, which stands at the end of an archive, is cut off.
    ffi_test::python(R"(
import sys, os, zipfile
folder = sys.argv[1]
ct = '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' \
     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' \
     '<Default Extension="xml" ContentType="application/xml"/>' \
     '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>'
rels = '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' \
       '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'
def book(name, sheets, sheet_xml):
    with zipfile.ZipFile(os.path.join(folder, name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', ct)
        z.writestr('_rels/.rels', rels)
        z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
                   ''.join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i, i + 1, i + 1) for i in range(sheets)) +
                   '</sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
                   ''.join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
                           'Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(sheets)) + '</Relationships>')
        for i in range(min(sheets, 1)):
            z.writestr('xl/worksheets/sheet%d.xml' % (i + 1), sheet_xml)
small = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>'
book('sheets.xlsx', 17000, small)
# A small file that inflates past any sane size.
book('bomb.xlsx', 1, '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' +
     ' ' * (1100 << 20) + '</sheetData></worksheet>')
data = open(os.path.join(folder, 'sheets.xlsx'), 'rb').read()
open(os.path.join(folder, 'truncated.xlsx'), 'wb').write(data[:len(data) // 3])
)",
                     {dir.path().string()}, dir);
    for (const char* name : {"sheets.xlsx", "bomb.xlsx", "truncated.xlsx"}) {
        const std::string path = (dir / name).string();
        // The script's output is not examined, so this is where a script that failed shows up.
        // Without it a missing file could be refused too and pass for a refusal of its contents.
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        // A value that is not null, so that the null found below must have been written by the
        // failing call. It is never used as a book.
        TavrinelBook* out = reinterpret_cast<TavrinelBook*>(1);
        // A file that cannot be opened as a workbook gives -2, apart from the -3 used for bad
        // arguments and handles.
        EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), -2) << name << ": " << last();
        EXPECT_EQ(out, nullptr) << name;
        // The message begins with the path, a colon and a space, so a user can see which file was
        // refused.
        EXPECT_EQ(last().rfind(path + ": ", 0), 0u) << last();
        // The 2 counts the colon and the space after the path; anything longer means that some
        // text follows them.
        EXPECT_GT(last().size(), path.size() + 2) << "a reason is given";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
