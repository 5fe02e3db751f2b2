// Print jobs over one sheet or several through the C interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/sheet_print/job.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Opens print jobs on small books through the C interface, reads their pages back and checks the
// page ranges, the return codes and the message that last() gives after a refusal. A test fills a
// book, creates a job for one sheet or for a list of sheets, and asks that job for its pages; a
// successful call returns 0 and a refused one -3. Laying out pages needs fonts, so the fixture
// asks this function first and skips the test when no font store can be opened.
bool fonts() {
    // The static makes this run once per process, before the font store is asked for below. The
    // last argument of setenv is 0, so a directory already set in the environment is kept.
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return true;
    }();
    return named && tavrinel_layout::font::shared_store().has_value();
}

// Owns a job handle: tests pass &job.j as the output argument and the destructor frees it. Freeing
// must accept null, because j stays null when creation is refused.
struct Job {
    TavrinelPrintJob* j = nullptr;
    ~Job() { tavrinel_print_job_free(j); }
    operator TavrinelPrintJob*() const { return j; }
};

// Calls twice: a null buffer with capacity 0 asks just for the count, and the second call fills a
// vector of that size.
std::vector<TavrinelPrintPage> pages(const TavrinelPrintJob* job) {
    uint32_t n = 0;
    EXPECT_EQ(tavrinel_print_job_pages(job, nullptr, 0, &n), 0) << last();
    std::vector<TavrinelPrintPage> out(n);
    EXPECT_EQ(tavrinel_print_job_pages(job, out.data(), n, &n), 0) << last();
    return out;
}

class PrintJob : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fonts()) GTEST_SKIP() << "no font bundle";
    }
};

// Writes one cell per row in column A, so the number of rows alone decides how many pages the
// sheet takes.
void fill(TavrinelBook* b, uint32_t sheet, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) ASSERT_EQ(tavrinel_book_set_input(b, sheet, r, 0, "x"), 0);
}

TEST_F(PrintJob, OneSheetWithItsStoredOrAGivenSetup) {
    Book b;
    Job empty;
    // An empty sheet printed by itself still gives one page, holding just A1. The job over several
    // sheets refuses empty sheets instead.
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &empty.j), 0) << last();
    const auto one = pages(empty);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].row_last, 0u);
    EXPECT_EQ(one[0].col_last, 0u);
    fill(b, 0, 30);
    // Two breaks cut the 30 rows into three pages, although they would fit on one.
    const uint32_t breaks[] = {10, 20};
    ASSERT_EQ(tavrinel_book_set_page_breaks(b, 0, 1, breaks, 2), 0);
    Job stored;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &stored.j), 0) << last();
    EXPECT_EQ(pages(stored).size(), 3u);
    TavrinelPageSetup s;
    ASSERT_EQ(tavrinel_book_page_setup(b, 0, &s), 0);
    s.scale = 5;
    // Starts as a pointer that is not null, so the check below proves that a refused call resets
    // the output.
    TavrinelPrintJob* refused = reinterpret_cast<TavrinelPrintJob*>(&s);
    EXPECT_EQ(tavrinel_book_print_job_new(b, 0, &s, 0, &refused), -3);
    EXPECT_EQ(last(), "scale 10–400 или 0 / scale 10–400 or 0");
    EXPECT_EQ(refused, nullptr);
    // A given area with the names ignored prints exactly that block.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:A30", "$1:$1"), 0) << last();
    // The scale goes back to 0 because 5 would be refused again. Rows 4 to 6 replace the stored
    // A1:A30, and the flag 1 in the call also drops the stored repeated row, hence repeat_rows is
    // 0.
    s.scale = 0, s.has_print_area = 1, s.area_first_row = 4, s.area_last_row = 6;
    Job block;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, &s, 1, &block.j), 0) << last();
    const auto got = pages(block);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].row_first, 4u);
    EXPECT_EQ(got[0].row_last, 6u);
    EXPECT_EQ(got[0].repeat_rows, 0);
}

TEST_F(PrintJob, SeveralSheetsVisibleAndInOrder) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "B", nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_sheet(b, "C", nullptr), 0);
    fill(b, 0, 90);  // 2 pages of 45 rows on Letter with the default margins
    fill(b, 1, 10);
    fill(b, 2, 60);
    ASSERT_EQ(tavrinel_book_set_sheet_hidden(b, 1, 1), 0);
    Job all;
    // A null list with count 0 means all visible sheets. The first gives 2 pages, hidden B none,
    // and the 60 rows of C give 45 + 15, so 2 more.
    ASSERT_EQ(tavrinel_book_print_job_new_vizaza(b, nullptr, 0, &all.j), 0) << last();
    const auto got = pages(all);
    ASSERT_EQ(got.size(), 4u);
    std::vector<uint32_t> sheets;
    for (uint32_t p = 0; p < got.size(); ++p) {
        uint32_t s = 99;
        ASSERT_EQ(tavrinel_print_job_page_sheet(all, p, &s), 0) << last();
        sheets.push_back(s);
    }
    EXPECT_EQ(sheets, (std::vector<uint32_t>{0, 0, 2, 2}));
    uint32_t s = 0;
    EXPECT_EQ(tavrinel_print_job_page_sheet(all, 4, &s), -3);
    EXPECT_EQ(last(), "Нет такой страницы / page out of range");
    // Page 0 belongs to the first sheet's plan and page 3 to the plan in more_plans. Both carry
    // the total of the whole job and the same time, so the sheets agree with each other.
    for (const uint32_t p : {0u, 3u}) {
        const auto* plan = p == 0 ? &all.j->first_plan : &all.j->more_plans.at(0).second;
        EXPECT_EQ(plan->total_pages, 4u);
        EXPECT_EQ(plan->print_time, all.j->first_plan.print_time);
    }
    // Counted over the whole job: the first sheet takes pages 0 and 1, so C starts at 2.
    EXPECT_EQ(all.j->more_plans.at(0).second.first_page, 2u);
    // In turn: wrong order, a duplicate, a hidden sheet and an index past the end. The last list
    // has more entries than the book has sheets and gets a different message.
    const struct {
        std::vector<uint32_t> list;
        uint32_t count;
        const char* text;
    } refusals[] = {
        {{2, 0}, 2, "Choose distinct visible sheets in workbook order"},
        {{0, 0}, 2, "Choose distinct visible sheets in workbook order"},
        {{0, 1}, 2, "Choose distinct visible sheets in workbook order"},
        {{0, 7}, 2, "Choose distinct visible sheets in workbook order"},
        {{0, 1, 2, 2}, 4, "invalid sheet list"},
    };
    for (const auto& r : refusals) {
        Job job;
        EXPECT_EQ(tavrinel_book_print_job_new_vizaza(b, r.list.data(), r.count, &job.j), -3);
        EXPECT_EQ(last(), r.text);
        EXPECT_EQ(job.j, nullptr);
    }
    Job none;
    // A null list is accepted just with count 0.
    EXPECT_EQ(tavrinel_book_print_job_new_vizaza(b, nullptr, 1, &none.j), -3);
    EXPECT_EQ(last(), "invalid sheet list");
    EXPECT_EQ(tavrinel_book_print_job_new_vizaza(nullptr, nullptr, 0, &none.j), -3);
    EXPECT_EQ(last(), "book NULL");
    EXPECT_EQ(tavrinel_book_print_job_new_vizaza(b, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL");
}

TEST_F(PrintJob, EmptySheetsLeaveNothingToPrint) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "B", nullptr), 0);
    Job job;
    EXPECT_EQ(tavrinel_book_print_job_new_vizaza(b, nullptr, 0, &job.j), -3);
    EXPECT_EQ(last(), "Нет печатаемых страниц или превышен общий лимит / invalid workbook page count");
    const uint32_t list[] = {1};
    // A stored print range makes the sheet printable without any values, so the same kind of call
    // now gives one page.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 1, "A1:B2", ""), 0);
    EXPECT_EQ(tavrinel_book_print_job_new_vizaza(b, list, 1, &job.j), 0) << last();
    EXPECT_EQ(pages(job).size(), 1u);
}

TEST_F(PrintJob, PageCountsWithTheCallersBreaks) {
    Book b;
    fill(b, 0, 30);
    uint32_t n = 0;
    // Unsorted and with a duplicate: the two distinct breaks give three pages. The null column
    // list with count 5 is treated as no breaks, as is the null row list further down.
    const uint32_t breaks[] = {20, 10, 10};
    ASSERT_EQ(tavrinel_book_print_page_count(b, 0, breaks, 3, nullptr, 5, &n), 0) << last();
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(tavrinel_book_print_page_count(b, 0, nullptr, 3, nullptr, 0, &n), 0) << last();
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(tavrinel_book_print_page_count(b, 0, nullptr, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "count NULL / null count");
    EXPECT_EQ(tavrinel_book_print_page_count(b, 1, nullptr, 0, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

TEST_F(PrintJob, PageBuffersAndMisuse) {
    Book b;
    fill(b, 0, 120);
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    uint32_t n = 0;
    ASSERT_EQ(tavrinel_print_job_pages(job, nullptr, 0, &n), 0);
    ASSERT_EQ(n, 3u);
    std::vector<TavrinelPrintPage> two(2);
    // A known pattern in the buffer shows whether a refused call wrote anything into it.
    std::memset(two.data(), 0x5A, sizeof(TavrinelPrintPage) * 2);
    EXPECT_EQ(tavrinel_print_job_pages(job, two.data(), 2, &n), -3);
    EXPECT_EQ(last(), "page buffer too small");
    EXPECT_EQ(two[0].row_first, 0x5A5A5A5Au) << "nothing is copied";
    EXPECT_EQ(tavrinel_print_job_pages(job, nullptr, 2, &n), -3);
    EXPECT_EQ(last(), "invalid output buffer");
    EXPECT_EQ(tavrinel_print_job_pages(job, two.data(), 2, nullptr), -3);
    EXPECT_EQ(last(), "invalid output buffer");
    TavrinelPrintJob* freed = nullptr;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &freed), 0);
    tavrinel_print_job_free(freed);
    long storage[64] = {};
    auto* made_up = reinterpret_cast<TavrinelPrintJob*>(storage);
    uint32_t s = 0;
    // A freed handle and memory that never was a job must be refused just like null. For the freed
    // one the answer cannot come from reading the job itself, as its memory is gone.
    for (TavrinelPrintJob* j : {static_cast<TavrinelPrintJob*>(nullptr), freed, made_up}) {
        EXPECT_EQ(tavrinel_print_job_pages(j, nullptr, 0, &n), -3);
        EXPECT_EQ(last(), "job NULL");
        EXPECT_EQ(tavrinel_print_job_page_sheet(j, 0, &s), -3);
        EXPECT_EQ(last(), "job or sheet NULL");
    }
    tavrinel_print_job_free(nullptr);
    // Freeing a handle a second time, or one that never was a job, must do nothing.
    tavrinel_print_job_free(freed);
    tavrinel_print_job_free(made_up);
    EXPECT_EQ(tavrinel_print_job_page_sheet(job, 0, nullptr), -3);
    EXPECT_EQ(last(), "job or sheet NULL");
    EXPECT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL");
    TavrinelPrintJob* out = nullptr;
    EXPECT_EQ(tavrinel_book_print_job_new(nullptr, 0, nullptr, 0, &out), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_print_job_new(b, 3, nullptr, 0, &out), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
}

TEST_F(PrintJob, TheJobOutlivesChangesToTheBook) {
    // A raw handle, because the test frees the book itself while the job is still in use.
    TavrinelBook* b = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &b), 0);
    fill(b, 0, 120);
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    const auto before = pages(job);
    fill(b, 0, 500);
    tavrinel_book_free(b);
    const auto after = pages(job);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), sizeof(TavrinelPrintPage) * after.size()), 0);
    // The job keeps its own copy of the workbook from the moment it was created: 120 cells, not
    // the 500 written later.
    EXPECT_EQ(job.j->book->workbook.sheets.at(0).cells.size(), 120u);
}

}  // namespace TAVRINEL_FILE_LOCAL
