// Page setup, breaks, print ranges and the print-job caches of the adapter.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "book_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Pagination measures cell texts with the bundled fonts.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The variable exists for the side effect of its initialiser. The 0 passed to setenv means a
    // directory already set in the environment wins over the build one.
    return true;
}();

// Runs the command through the shell and returns its standard output. A command that cannot be
// started gives an empty string, and the exit status is not looked at, so callers assert on the
// text itself.
std::string command_output(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    // A short read is still appended with its own length; only a read of zero bytes, at the end or
    // on an error, stops the loop.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// Thirty filled rows on the first sheet, a second sheet with one cell.
Book printable() {
    // Row r holds the number r + 1, so the last filled row is index 29 with "строка 30". The
    // pagination and PDF tests count on exactly these rows in column 0.
    Book b = fresh();
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that has a result.
    for (std::uint32_t r = 0; r < 30; ++r) EXPECT_TRUE(b.set_input(0, r, 0, "строка " + std::to_string(r + 1)));
    EXPECT_TRUE(b.add_sheet("Второй"));
    EXPECT_TRUE(b.set_input(1, 0, 0, "второй лист"));
    return b;
}

// The base setup that the tests vary one or a few fields at a time. Everything not assigned stays
// zero, including the scale: 0 is accepted and read back as it is, while 5 is refused below.
TavrinelPageSetup a4() {
    TavrinelPageSetup s{};
    s.paper_size = 9;
    s.fit_width = s.fit_height = 1;  // what the kernel keeps when fitting is off
    s.margin_left_mm = s.margin_right_mm = 17.8;
    s.margin_top_mm = s.margin_bottom_mm = 19.1;
    s.margin_header_mm = s.margin_footer_mm = 7.6;
    return s;
}

// Each case gets its own book, so a value left by an earlier case cannot make a later comparison
// pass.
TEST(BookPageSetup, ReadsBackWhatWasSet) {
    struct Case {
        const char* name;
        TavrinelPageSetup setup;
    };
    TavrinelPageSetup landscape = a4();
    landscape.landscape = 1;
    landscape.grid_lines = 1;
    landscape.headings = 1;
    landscape.scale = 75;
    TavrinelPageSetup fit = a4();
    fit.fit_to_page = 1;
    fit.fit_width = 1;
    fit.fit_height = 2;
    fit.center_horizontally = 1;
    fit.center_vertically = 1;
    const Case cases[] = {{"plain", a4()}, {"landscape", landscape}, {"fit", fit}};
    for (const auto& c : cases) {
        Book b = printable();
        // Taken after the book is filled, because filling it is a series of edits too; the
        // difference then belongs to the one call being tested.
        const std::uint64_t g = b.generation();
        ASSERT_TRUE(b.set_page_setup(0, c.setup)) << c.name << ": " << last_error();
        EXPECT_EQ(b.generation(), g + 1) << c.name;
        EXPECT_TRUE(same_setup(b.page_setup(0), c.setup)) << c.name;
    }
    Book b = printable();
    TavrinelPageSetup bad = a4();
    bad.scale = 5;
    const std::uint64_t g = b.generation();
    EXPECT_FALSE(b.set_page_setup(0, bad).error().empty());
    EXPECT_EQ(b.generation(), g + 1) << "a refused change drops the caches too";
    // The book has only sheets 0 and 1, so 9 stands for a missing sheet here and in the tests
    // below.
    EXPECT_TRUE(same_setup(b.page_setup(9), TavrinelPageSetup{})) << "a failed read is all zero";
}

TEST(BookPageSetup, HeadersAndFooters) {
    Book b = printable();
    struct Case {
        std::uint32_t which;
        std::string text;
    };
    // The first argument picks the text, 0 for the header and 1 for the footer. The last case sits
    // exactly on the length limit and replaces the header written by the first.
    const Case cases[] = {{0, "&CОтчёт за &D"}, {1, "Страница &P из &N"}, {0, std::string(255, 'h')}};
    for (const auto& c : cases) {
        ASSERT_TRUE(b.set_header_footer(0, c.which, c.text)) << c.text;
        EXPECT_EQ(b.header_footer(0, c.which), c.text);
    }
    EXPECT_EQ(b.set_header_footer(0, 0, std::string(256, 'h')).error(), "до 255 знаков, как в Excel / up to 255 chars");
    // The explicit length 3 matters: built from the literal alone, the string would end before the
    // NUL and the refusal would not be reached.
    EXPECT_EQ(b.set_header_footer(0, 1, std::string("a\0b", 3)).error(), NUL_TEXT);
    EXPECT_EQ(b.header_footer(9, 0), "");
    // An empty text is a valid value that clears the footer left by the loop, not an error.
    ASSERT_TRUE(b.set_header_footer(0, 1, ""));
    EXPECT_EQ(b.header_footer(0, 1), "");
}

int break_calls = 0;
int counting_page_breaks(const TavrinelBook* book, uint32_t sheet, uint8_t rows, uint32_t* out, uint64_t capacity,
                         uint64_t* count) noexcept {
    ++break_calls;
    return tavrinel_book_page_breaks(book, sheet, rows, out, capacity, count);
}

// Reports one break more on the second call, as a list growing under the read would.
int over_reporting_breaks(const TavrinelBook* book, uint32_t sheet, uint8_t rows, uint32_t* out, uint64_t capacity,
                          uint64_t* count) noexcept {
    // A null buffer marks the sizing call, whose count is left true. Only the filling call claims
    // one entry more than the kernel wrote.
    const int status = tavrinel_book_page_breaks(book, sheet, rows, out, capacity, count);
    if (out != nullptr) *count += 1;
    return status;
}

// Reading a list takes a sizing call and then a filling call. The test covers the empty list,
// which needs only the first, a count that changes between the two, and the upper limit.
TEST(BookPageBreaks, ListsWrittenAndRead) {
    KernelGuard guard;
    kernel().page_breaks = &counting_page_breaks;
    Book b = printable();
    // Reset after the book is built, so that only the read on the next line is counted.
    break_calls = 0;
    EXPECT_TRUE(b.page_breaks(0, 1).empty());
    EXPECT_EQ(break_calls, 1) << "no breaks: one call";

    // Rows and columns get different lists, so a mix-up of the flag (1 for rows, 0 for columns)
    // would show in the reads.
    const std::vector<std::uint32_t> rows{10, 20}, cols{3};
    ASSERT_TRUE(b.set_page_breaks(0, 1, rows)) << last_error();
    ASSERT_TRUE(b.set_page_breaks(0, 0, cols)) << last_error();
    EXPECT_EQ(b.page_breaks(0, 1), rows);
    EXPECT_EQ(b.page_breaks(0, 0), cols);

    kernel().page_breaks = &over_reporting_breaks;
    EXPECT_EQ(b.page_breaks(0, 1), rows) << "never more than was allocated";
    kernel().page_breaks = &tavrinel_book_page_breaks;

    // One entry over the limit, with the values 1 to 1027, all distinct. Dropping the last one
    // gives 1026, the largest list accepted.
    std::vector<std::uint32_t> many(1027);
    for (std::uint32_t i = 0; i < many.size(); ++i) many[i] = i + 1;
    EXPECT_EQ(b.set_page_breaks(0, 1, many).error(), "не больше 1026 разрывов, как в Excel / at most 1026 breaks");
    many.pop_back();
    EXPECT_TRUE(b.set_page_breaks(0, 1, many));
    EXPECT_EQ(b.page_breaks(0, 1).size(), 1026u);
    EXPECT_TRUE(b.page_breaks(9, 1).empty());
}

// A sheet without ranges reads as a success holding two empty strings, which is different from the
// failure a missing sheet gives.
TEST(BookPrintRanges, WrittenReadAndRefused) {
    Book b = printable();
    auto none = b.print_ranges(0);
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, (std::pair<std::string, std::string>{"", ""}));
    ASSERT_TRUE(b.set_print_ranges(0, "A1:B20", "$1:$1")) << last_error();
    auto set = b.print_ranges(0);
    ASSERT_TRUE(set) << set.error();
    // Only a part of the text is searched for, so whatever stands before the column letter, such
    // as a dollar sign or a sheet name, does not matter.
    EXPECT_NE(set->first.find("A$1:$B$20"), std::string::npos) << set->first;
    EXPECT_NE(set->second.find("$1:$1"), std::string::npos) << set->second;
    EXPECT_FALSE(b.print_ranges(9));
    // Two empty strings remove both ranges, and the sheet reads again as it did at the start of
    // the test.
    ASSERT_TRUE(b.set_print_ranges(0, "", ""));
    EXPECT_EQ(*b.print_ranges(0), (std::pair<std::string, std::string>{"", ""}));
}

// Shared by the single-sheet and the workbook wrapper below. Both count before forwarding, so
// failed preparations are counted as well.
int job_calls = 0;
int counting_job_new(const TavrinelBook* book, uint32_t sheet, const TavrinelPageSetup* setup, uint8_t ignore,
                     TavrinelPrintJob** out) noexcept {
    ++job_calls;
    return tavrinel_book_print_job_new(book, sheet, setup, ignore, out);
}
int counting_job_new_vizaza(const TavrinelBook* book, const uint32_t* sheets, uint32_t count,
                            TavrinelPrintJob** out) noexcept {
    ++job_calls;
    return tavrinel_book_print_job_new_vizaza(book, sheets, count, out);
}

// The key is made of the sheet, the whole setup and the ignore flag. Changing any one of them has
// to give another job through exactly one kernel call.
TEST(BookPrintJob, TheSameKeyGivesTheSameJob) {
    KernelGuard guard;
    kernel().print_job_new = &counting_job_new;
    Book b = printable();
    job_calls = 0;
    auto first = b.print_job(0, a4(), false);
    ASSERT_TRUE(first) << first.error();
    auto again = b.print_job(0, a4(), false);
    ASSERT_TRUE(again);
    // The same pointer proves that the job was shared, not merely prepared again with equal
    // content.
    EXPECT_EQ(first->get(), again->get());
    EXPECT_EQ(job_calls, 1);

    struct Case {
        const char* name;
        std::uint32_t sheet;
        TavrinelPageSetup setup;
        bool ignore;
    };
    TavrinelPageSetup moved = a4();
    // 17.8 becomes 17.81, so a key that rounded margins to a tenth of a millimetre would wrongly
    // hand back the old job.
    moved.margin_left_mm += 0.01;
    TavrinelPageSetup turned = a4();
    turned.landscape = 1;
    const Case cases[] = {
        {"margin by 0.01 mm", 0, moved, false},
        {"landscape", 0, turned, false},
        {"print areas ignored", 0, a4(), true},
        {"other sheet", 1, a4(), false},
    };
    for (const auto& c : cases) {
        // Asked for again in each round, since the previous case may have taken its place in the
        // cache. The counter is reset only afterwards, so a call made for the base is not counted.
        auto base = b.print_job(0, a4(), false);
        ASSERT_TRUE(base);
        job_calls = 0;
        auto other = b.print_job(c.sheet, c.setup, c.ignore);
        ASSERT_TRUE(other) << c.name << ": " << other.error();
        // The base is still held at this point, so its address cannot be reused and different
        // pointers do mean different jobs.
        EXPECT_NE(other->get(), base->get()) << c.name;
        EXPECT_EQ(job_calls, 1) << c.name;
    }
    // The job outlives the cache that held it.
    auto held = b.print_job(0, a4(), false);
    ASSERT_TRUE(held);
    // The edit drops the cached jobs, but the reference in held keeps this one alive and its pages
    // readable.
    ASSERT_TRUE(b.set_input(0, 40, 0, "ещё"));
    EXPECT_FALSE((*held)->pages().empty());
    job_calls = 0;
    auto after = b.print_job(0, a4(), false);
    ASSERT_TRUE(after);
    EXPECT_NE(after->get(), held->get());
    EXPECT_EQ(job_calls, 1) << "a change asks again";
}

// Sheet 5 does not exist, so preparation fails. The failure is cached like a job: the second
// request returns the same text without asking the kernel.
TEST(BookPrintJob, AFailureIsKeptUntilAChange) {
    KernelGuard guard;
    kernel().print_job_new = &counting_job_new;
    Book b = printable();
    job_calls = 0;
    auto failed = b.print_job(5, a4(), false);
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    auto again = b.print_job(5, a4(), false);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), failed.error());
    EXPECT_EQ(job_calls, 1);
    // The edit is on sheet 0, not on the sheet that failed, and still makes the kernel be asked
    // again: a change anywhere in the book drops the kept failure.
    ASSERT_TRUE(b.set_input(0, 0, 1, "x"));
    EXPECT_FALSE(b.print_job(5, a4(), false));
    EXPECT_EQ(job_calls, 2);
}

TEST(BookPrintJob, PagesAndTheirSheets) {
    Book b = printable();
    // A break is the zero-based row that starts a new page: 10 and 20 split rows 0 to 29 into 0 to
    // 9, 10 to 19 and 20 to 29. The last row of a page is inclusive.
    ASSERT_TRUE(b.set_page_breaks(0, 1, std::vector<std::uint32_t>{10, 20}));
    auto job = b.print_job(0, a4(), false);
    ASSERT_TRUE(job) << job.error();
    const auto& pages = (*job)->pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].row_first, 0u);
    EXPECT_EQ(pages[1].row_first, 10u);
    EXPECT_EQ(pages[2].row_last, 29u);
    for (const auto& p : pages) {
        EXPECT_GT(p.page_width, 0);
        EXPECT_GT(p.page_height, p.page_width) << "portrait A4";
    }
    // There is one entry per page, in page order, holding the sheet index and its name.
    ASSERT_EQ((*job)->page_sheets().size(), 3u);
    EXPECT_EQ((*job)->page_sheets()[0], (std::pair<std::uint32_t, std::string>{0, "Лист1"}));

    // The three pages of the first sheet are followed by the single page of the second, four in
    // all. No setup is passed here, unlike in a single-sheet request.
    auto both = b.workbook_print_job(std::vector<std::uint32_t>{0, 1});
    ASSERT_TRUE(both) << both.error();
    ASSERT_EQ((*both)->page_sheets().size(), 4u);
    EXPECT_EQ((*both)->page_sheets().back(), (std::pair<std::uint32_t, std::string>{1, "Второй"}));
}

// The counter goes 1 for the forward order, 2 for the backward one, stays at 2 when the backward
// failure is repeated, and reaches 3 when forward is asked for again.
TEST(BookPrintJob, WorkbookJobsAreKeyedByTheSheetsInOrder) {
    KernelGuard guard;
    kernel().print_job_new_vizaza = &counting_job_new_vizaza;
    Book b = printable();
    job_calls = 0;
    const std::vector<std::uint32_t> forward{0, 1}, backward{1, 0};
    auto f = b.workbook_print_job(forward);
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(b.workbook_print_job(forward)->get(), f->get());
    EXPECT_EQ(job_calls, 1);
    auto r = b.workbook_print_job(backward);
    EXPECT_EQ(job_calls, 2) << "another order is another key";
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("Choose distinct visible sheets in workbook order"), std::string::npos) << r.error();
    EXPECT_FALSE(b.workbook_print_job(backward));
    EXPECT_EQ(job_calls, 2);
    // The first forward job is still alive through f, but the refused backward request took its
    // place in the cache, so it has to be prepared anew.
    auto f2 = b.workbook_print_job(forward);
    ASSERT_TRUE(f2);
    EXPECT_EQ(job_calls, 3) << "only the last preparation is kept";
}

// Here a refusal leaves the generation and the cached job alone, unlike a refused page setup,
// which advances the generation.
TEST(BookPrintJob, NulInPrintRangesKeepsTheCaches) {
    Book b = printable();
    auto job = b.print_job(0, a4(), false);
    ASSERT_TRUE(job);
    const std::uint64_t g = b.generation();
    // Six characters are given by count so that the NUL in the middle and the text after it reach
    // the check.
    EXPECT_EQ(b.set_print_ranges(0, "A1:B2", std::string("$1\0:$1", 6)).error(), "NUL in print titles");
    EXPECT_EQ(b.set_print_ranges(0, std::string("A1\0", 3), "").error(), "NUL in print areas");
    EXPECT_EQ(b.generation(), g);
    EXPECT_EQ(b.print_job(0, a4(), false)->get(), job->get());
    // A kernel refusal keeps them too; a success drops them.
    EXPECT_FALSE(b.set_print_ranges(9, "A1:B2", ""));
    EXPECT_EQ(b.print_job(0, a4(), false)->get(), job->get());
    ASSERT_TRUE(b.set_print_ranges(0, "A1:A5", ""));
    // One step in total since g was taken, which also shows that the three refusals above added
    // nothing.
    EXPECT_EQ(b.generation(), g + 1);
    EXPECT_NE(b.print_job(0, a4(), false)->get(), job->get());
}

// Fails without touching its output, so that the job is created by the kernel but its page list
// cannot be completed.
int page_sheet_fails(const TavrinelPrintJob*, uint32_t, uint32_t*) noexcept {
    return -2;
}
int freed_jobs = 0;
// Forwards to the real function after counting, so the jobs are really released.
void counting_job_free(TavrinelPrintJob* job) noexcept {
    ++freed_jobs;
    tavrinel_print_job_free(job);
}

// A job handle that was already created must be released exactly once when reading it fails, and
// otherwise when the last reference goes.
TEST(BookPrintJob, AJobThatCannotBeReadIsFreed) {
    KernelGuard guard;
    kernel().print_job_page_sheet = &page_sheet_fails;
    kernel().print_job_free = &counting_job_free;
    Book b = printable();
    freed_jobs = 0;
    EXPECT_FALSE(b.print_job(0, a4(), false));
    EXPECT_EQ(freed_jobs, 1);
    kernel().print_job_page_sheet = &tavrinel_print_job_page_sheet;
    {
        // Another sheet makes another key, so a failure kept for sheet 0 cannot be the answer
        // here.
        auto job = b.print_job(1, a4(), false);
        ASSERT_TRUE(job);
        // This drops only the cache's own reference. The local one ends with the inner block, and
        // only then may the count reach 2.
        b.invalidate();
        EXPECT_EQ(freed_jobs, 1) << "still held here";
    }
    EXPECT_EQ(freed_jobs, 2) << "freed with its last holder";
}

// Makes each page as high as it is wide, so the requested width is also the image height. The
// smaller of capacity and count keeps the loop inside the buffer.
int squared_pages(const TavrinelPrintJob* job, TavrinelPrintPage* out, uint32_t capacity, uint32_t* count) noexcept {
    const int status = tavrinel_print_job_pages(job, out, capacity, count);
    if (out != nullptr)
        for (std::uint32_t i = 0; i < std::min(capacity, *count); ++i) out[i].page_height = out[i].page_width;
    return status;
}
int renders = 0;
int counting_render(const TavrinelPrintJob* job, uint32_t page, uint32_t width, uint32_t height, uint8_t* pixels,
                    uint64_t length) noexcept {
    ++renders;
    return tavrinel_print_job_render(job, page, width, height, pixels, length);
}

// The three-page job of the first sheet: breaks after rows 10 and 20.
PrintJobRef three_pages(Book& b) {
    EXPECT_TRUE(b.set_page_breaks(0, 1, std::vector<std::uint32_t>{10, 20}));
    auto job = b.print_job(0, a4(), false);
    EXPECT_TRUE(job) << job.error();
    EXPECT_EQ((*job)->pages().size(), 3u);
    // The caller gets a reference of its own, so the job stays valid when a later edit drops the
    // cache.
    return *job;
}

TEST(BookPageImages, SizesAndTheirLimits) {
    KernelGuard guard;
    Book b = printable();
    const PrintJobRef job = three_pages(b);
    auto image = job->image(0, 600);
    ASSERT_TRUE(image) << image.error();
    const auto& page = job->pages()[0];
    EXPECT_EQ((*image)->width(), 600u);
    // The height follows the page's proportions and is rounded up so that no part row is lost: a
    // page of 210 by 297 at width 600 needs 848.57 rows and gets 849.
    EXPECT_EQ((*image)->height(), static_cast<std::uint32_t>(std::ceil(600 * page.page_height / page.page_width)));
    const auto& px = (*image)->data();
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](std::uint8_t v) { return v != 0; })) << "something was drawn";

    // The pages are 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(job->image(3, 600).error(), "Нет страницы / missing page");
    EXPECT_EQ(job->image(0, 0).error(), "Не удалось создать растр / raster allocation failed");

    kernel().print_job_pages = &squared_pages;
    // The edit is needed for the replaced function to take effect: without it the cached job, with
    // its pages already read, would be returned.
    ASSERT_TRUE(b.set_input(0, 0, 1, "x"));
    auto square = b.print_job(0, a4(), false);
    ASSERT_TRUE(square);
    // On square pages this is a raster of 4096 by 4096, the largest accepted; one pixel more is
    // refused.
    auto largest = (*square)->image(1, 4096);
    ASSERT_TRUE(largest) << largest.error();
    EXPECT_EQ((*largest)->height(), 4096u);
    EXPECT_EQ((*square)->image(1, 4097).error(), "Слишком большой растр печати / print raster limit exceeded");
}

// Images are cached inside the job under page and width. Holding the first image keeps its address
// taken, so the pointer comparisons below are reliable.
TEST(BookPageImages, RenderedOncePerPageAndWidthWhileKept) {
    KernelGuard guard;
    kernel().print_job_render = &counting_render;
    Book b = printable();
    const PrintJobRef job = three_pages(b);
    renders = 0;
    const auto first = job->image(0, 200);
    ASSERT_TRUE(first);
    EXPECT_EQ(job->image(0, 200)->get(), first->get());
    EXPECT_EQ(renders, 1);
    // Eight pairs fill the cache; the ninth empties it before going in.
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{0, 201}, {0, 202}, {1, 200}, {1, 201},
                                                             {1, 202}, {2, 200}, {2, 201}};
    // Seven new pairs join (0, 200) to make eight. None repeats an earlier one, as a repeat would
    // be a hit and leave the count short.
    for (auto [page, width] : pairs) ASSERT_TRUE(job->image(page, width));
    EXPECT_EQ(renders, 8);
    EXPECT_EQ(job->image(0, 200)->get(), first->get()) << "eight are kept";
    EXPECT_EQ(renders, 8);
    ASSERT_TRUE(job->image(2, 202));
    EXPECT_EQ(renders, 9);
    // This request is itself a miss, the tenth render, and its image joins the ninth in the
    // emptied cache.
    EXPECT_NE(job->image(0, 200)->get(), first->get()) << "the ninth emptied the cache";
    EXPECT_EQ(renders, 10);
    EXPECT_TRUE(job->image(2, 202));
    EXPECT_EQ(renders, 10) << "the ninth itself was kept";
}

TEST(BookPageImages, LargeImagesKeepTheCacheUnder64MiB) {
    KernelGuard guard;
    kernel().print_job_render = &counting_render;
    Book b = printable();
    const PrintJobRef job = three_pages(b);
    renders = 0;
    // About 31 MiB each at this width on A4: a third would pass 64 MiB.
    ASSERT_TRUE(job->image(0, 2400));
    ASSERT_TRUE(job->image(1, 2400));
    ASSERT_TRUE(job->image(2, 2400));
    EXPECT_EQ(renders, 3);
    ASSERT_TRUE(job->image(2, 2400));
    // Page 2 above was a hit and page 0 is a miss, so only one render is added to the three.
    ASSERT_TRUE(job->image(0, 2400));
    EXPECT_EQ(renders, 4) << "the first two went when the third came";
}

TEST(BookPageImages, PdfHasTheJobsPagesAndTexts) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("pdfinfo -v >/dev/null 2>&1") == 0, "poppler-utils (pdfinfo, pdftotext)");
    Book b = printable();
    const PrintJobRef job = three_pages(b);
    TempDir dir;
    const auto path = dir / "job.pdf";
    ASSERT_TRUE(job->export_pdf(path.string()));
    const std::string info = command_output("pdfinfo '" + path.string() + "'");
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // The offset 6 skips "Pages:"; stoi passes over the blanks that follow and stops at the end of
    // the number.
    EXPECT_EQ(std::stoi(info.substr(at + 6)), 3) << info;
    // The dash as output name sends the text to standard output, where the pipe can read it.
    const std::string text = command_output("pdftotext '" + path.string() + "' -");
    // The newline is part of the search, otherwise "строка 1" would also be found inside "строка
    // 10".
    for (int r = 1; r <= 30; ++r) EXPECT_NE(text.find("строка " + std::to_string(r) + "\n"), std::string::npos) << r;
    EXPECT_FALSE(job->export_pdf(std::string("a\0b", 3)));
    EXPECT_FALSE(job->export_pdf((dir / "no such folder" / "job.pdf").string()).error().empty());
}

// The two sheets take the two ways of sizing, a fixed scale on the first and fitting to pages on
// the second, so both forms are checked in one file.
TEST(BookPageSetup, SavedSetupReadsTheSameInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    Book b = printable();
    TavrinelPageSetup setup = a4();
    setup.landscape = 1;
    setup.scale = 80;
    setup.grid_lines = 1;
    setup.center_horizontally = 1;
    setup.margin_left_mm = 25.4;
    setup.margin_top_mm = 12.7;
    ASSERT_TRUE(b.set_page_setup(0, setup));
    TavrinelPageSetup fit = a4();
    fit.fit_to_page = 1;
    fit.fit_width = 1;
    // Zero leaves the number of pages in height open, while the width is held to one page.
    fit.fit_height = 0;
    fit.headings = 1;
    fit.center_vertically = 1;
    ASSERT_TRUE(b.set_page_setup(1, fit));
    ASSERT_TRUE(b.set_header_footer(0, 0, "&CОтчёт"));
    ASSERT_TRUE(b.set_header_footer(0, 1, "&RСтраница &P"));
    // The numbers stay 10 and 20 in the file: the zero-based row below a break equals the
    // one-based number of the row above it.
    ASSERT_TRUE(b.set_page_breaks(0, 1, std::vector<std::uint32_t>{10, 20}));
    ASSERT_TRUE(b.set_print_ranges(0, "A1:A25", "$1:$2"));
    TempDir dir;
    const auto path = dir / "setup.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    const auto lines = vizaza_test::run_reference("bridge/saved_page_setup.py", read_file(path));
    // A dash stands for a value that is not set. Options run grid lines, headings, horizontal and
    // vertical centring; margins run left, right, top, bottom, header, footer. The section codes
    // &C and &R are gone from the texts, while the field &P stays.
    const std::vector<std::string> expected{
        "Лист1 setup landscape 9 80 - - 0",
        "Лист1 options 1 0 1 0",
        "Лист1 margins 25.40 17.80 12.70 19.10 7.60 7.60",
        "Лист1 header Отчёт",
        "Лист1 footer Страница &P",
        "Лист1 row breaks 10 20",
        "Лист1 area $A$1:$A$25",
        "Лист1 titles $1:$2",
        "Второй setup - 9 - 1 0 1",
        "Второй options 0 1 0 1",
        "Второй margins 17.80 17.80 19.10 19.10 7.60 7.60",
        "Второй header -",
        "Второй footer -",
        "Второй row breaks",
        "Второй area -",
        "Второй titles -",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
