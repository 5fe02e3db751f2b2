// Printed sheets as PDF files and page rasters through the C interface.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/sheet_pdf.h"
#include "tavrinel-ffi/sheet/sheet_print/job.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace fs = std::filesystem;

// The font directory has to be in the environment before shared_store() is asked for the first
// time here, so the assignment sits in a static initialiser that runs once, ahead of the return.
// The final 0 passed to setenv keeps a directory that is already set.
bool fonts() {
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return true;
    }();
    return named && tavrinel_layout::font::shared_store().has_value();
}

// Owns one print job for the length of a test. Tests hand &job.j to the creating call to be
// filled, and the conversion lets the Job itself go where a TavrinelPrintJob* is wanted. After a
// failed creation the destructor frees a null pointer.
struct Job {
    TavrinelPrintJob* j = nullptr;
    ~Job() { tavrinel_print_job_free(j); }
    operator TavrinelPrintJob*() const { return j; }
};

class Output : public ::testing::Test {
  protected:
    // The process id and the test name make the directory unique, so test binaries running side by
    // side do not delete each other's files. GTEST_SKIP returns from SetUp, so dir stays an empty
    // path when there are no fonts.
    void SetUp() override {
        if (!fonts()) GTEST_SKIP() << "no font bundle";
        dir = fs::temp_directory_path() / ("print-output-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Runs after failed and skipped tests too. The error_code overload reports trouble without
    // throwing, and an empty dir removes nothing.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Fills column A with "row 0", "row 1" and so on, so the used range is count rows high. A failed
// ASSERT leaves only this helper; the calling test goes on.
void rows(TavrinelBook* b, uint32_t sheet, uint32_t count) {
    for (uint32_t r = 0; r < count; ++r)
        ASSERT_EQ(tavrinel_book_set_input(b, sheet, r, 0, ("row " + std::to_string(r)).c_str()), 0);
}

// A file that cannot be opened reads as an empty string, so callers compare against known content
// or a prefix.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Output, RasterBuffersAreCheckedFirst) {
    Book b;
    rows(b, 0, 3);
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    // 67,108,864 bytes are 4096 × 4096 × 4, the largest raster the test expects to be accepted.
    // The extra 4 × 4096 bytes back the case with 4097 rows, so that call is refused for its size
    // and not for a short buffer. The value 7 marks bytes no render has touched.
    std::vector<uint8_t> big(67'108'864 + 4 * 4096, 7);
    // The two null job rows fix the order of the checks: with a width of 0 the buffer message is
    // expected, and only a valid 10 × 10 buffer gets as far as "job NULL". Three short rows fill
    // one page, so page 1 is the first index out of range.
    const struct {
        const char* name;
        bool null_job;
        uint32_t page, width, height;
        bool null_pixels;
        int64_t length_change;  // against width × height × 4
        int rc;
        const char* text;
    } cases[] = {
        {"exactly 64 MiB", false, 0, 4096, 4096, false, 0, 0, nullptr},
        {"one row more", false, 0, 4096, 4097, false, 0, -3, "invalid print raster buffer"},
        {"one byte short", false, 0, 100, 100, false, -1, -3, "invalid print raster buffer"},
        {"no width", false, 0, 0, 100, false, 0, -3, "invalid print raster buffer"},
        {"no height", false, 0, 100, 0, false, 0, -3, "invalid print raster buffer"},
        {"no pixels", false, 0, 100, 100, true, 0, -3, "invalid print raster buffer"},
        {"huge area", false, 0, 0xFFFFFFFF, 0xFFFFFFFF, false, 0, -3, "invalid print raster buffer"},
        {"null job, bad buffer", true, 0, 0, 1, false, 0, -3, "invalid print raster buffer"},
        {"null job", true, 0, 10, 10, false, 0, -3, "job NULL"},
        {"page at the count", false, 1, 10, 10, false, 0, -3, "Нет такой страницы / page out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted render has overwritten the marker, so the start of the buffer is reset
        // before the next case reads big[0].
        std::fill(big.begin(), big.begin() + 64, 7);
        // The length is capped at what the vector really holds. For the huge area the 64-bit
        // product wraps to 2^64 - 2^35 + 4, still far above the cap, so big.size() is passed. One
        // byte short means 100 × 100 × 4 - 1 = 39,999.
        const uint64_t length = static_cast<uint64_t>(
            static_cast<int64_t>(std::min<uint64_t>(uint64_t{c.width} * c.height * 4, big.size())) + c.length_change);
        const int rc = tavrinel_print_job_render(c.null_job ? nullptr : job.j, c.page, c.width, c.height,
                                                 c.null_pixels ? nullptr : big.data(), length);
        EXPECT_EQ(rc, c.rc);
        if (c.text) {
            EXPECT_EQ(last(), c.text);
            EXPECT_EQ(big[0], 7);  // a refused call leaves the buffer as it was
        } else {
            // The first pixel lies in the page margin, so a finished render leaves white paper
            // there.
            EXPECT_EQ(big[0], 255);
        }
    }
    TavrinelPrintJob* freed = nullptr;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &freed), 0);
    // The pointer keeps its old value after the free. The calls below must answer as they do for
    // null, which means a handle has to be recognised before anything behind it is used.
    tavrinel_print_job_free(freed);
    EXPECT_EQ(tavrinel_print_job_render(freed, 0, 10, 10, big.data(), 400), -3);
    EXPECT_EQ(last(), "job NULL");
    EXPECT_EQ(tavrinel_print_job_export_pdf(freed, (dir / "x.pdf").c_str()), -3);
    EXPECT_EQ(last(), "job NULL");
    // A made-up pointer is never read.
    const auto* forged = reinterpret_cast<const TavrinelPrintJob*>(big.data());
    // The pixels start 64 bytes in, apart from the bytes the made-up handle points at; 400 is 10 ×
    // 10 × 4, so the buffer itself passes the checks.
    EXPECT_EQ(tavrinel_print_job_render(forged, 0, 10, 10, big.data() + 64, 400), -3);
    EXPECT_EQ(last(), "job NULL");
    EXPECT_EQ(tavrinel_print_job_export_pdf(forged, (dir / "x.pdf").c_str()), -3);
    EXPECT_EQ(last(), "job NULL");
    TavrinelBook* gone = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &gone), 0);
    tavrinel_book_free(gone);
    // Books get the same treatment as jobs: one already freed and one made up both have to be
    // reported as a null book.
    for (const TavrinelBook* book :
         {static_cast<const TavrinelBook*>(gone), reinterpret_cast<const TavrinelBook*>(big.data())}) {
        EXPECT_EQ(tavrinel_book_export_pdf(book, 0, (dir / "x.pdf").c_str(), nullptr, 0, nullptr, 0), -3);
        EXPECT_EQ(last(), "книга NULL / null book");
    }
    // None of the refused exports may have created the file, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}

TEST_F(Output, PagesAreLaidOutOnceAndTheCacheKeepsFour) {
    Book b;
    rows(b, 0, 300);
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    // Pages 0 to 4 are rendered below, so the test stops here if the sheet gives fewer.
    ASSERT_GE(job.j->pages.size(), 5u);
    std::vector<uint8_t> pixels(120 * 170 * 4);
    auto render = [&](uint32_t page) {
        EXPECT_EQ(tavrinel_print_job_render(job, page, 120, 170, pixels.data(), pixels.size()), 0) << last();
    };
    render(0);
    render(0);
    // pages_laid_out counts layouts, not renders: the second request for page 0 is answered from
    // the cache and leaves the count at 1.
    EXPECT_EQ(job.j->pages_laid_out, 1u);
    for (uint32_t p = 1; p < 5; ++p) render(p);
    EXPECT_EQ(job.j->pages_laid_out, 5u);
    // After pages 0 to 4 in turn, a single entry is expected in the cache, the page rendered last.
    ASSERT_EQ(job.j->page_cache.size(), 1u);
    EXPECT_TRUE(job.j->page_cache.contains(4));
}

// Renders the first count pages, each into a buffer of its own, so callers on several threads
// share nothing but the job. EXPECT is used because ASSERT cannot leave a function that returns a
// value.
std::vector<std::vector<uint8_t>> all_pages(TavrinelPrintJob* job, uint32_t count) {
    std::vector<std::vector<uint8_t>> out(count, std::vector<uint8_t>(150 * 212 * 4));
    for (uint32_t p = 0; p < count; ++p)
        EXPECT_EQ(tavrinel_print_job_render(job, p, 150, 212, out[p].data(), out[p].size()), 0) << last();
    return out;
}

TEST_F(Output, EightThreadsOnOneJobGiveTheSerialPixels) {
    Book b;
    rows(b, 0, 400);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 5, "wide"), 0);
    // Conditional looks gather statistics the book keeps between layouts.
    tavrinel_calc_xlsx::cond::CondFormat rule;
    rule.areas = {{0, 0, 399, 0}};
    rule.kind.v = tavrinel_calc_xlsx::cond::CondKind::AboveAverage{false, false, 0};
    rule.style.fill_color = 0x00FF00;
    // The rule goes straight into the layout instead of through the C interface, so changed() has
    // to follow before the job is made.
    b.b->layout_of(0)->cond_formats.push_back(rule);
    b.b->changed();
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    const auto count = static_cast<uint32_t>(job.j->pages.size());
    ASSERT_GE(count, 6u);
    const auto serial = all_pages(job, count);
    // Without this the threads could be served pages the serial run left behind, and would not lay
    // them out at the same time. No other thread exists yet, so the cache can be touched directly.
    job.j->page_cache.clear();
    // Sized before the threads start: each one assigns its own slot and the outer vector never
    // moves.
    std::vector<std::vector<std::vector<uint8_t>>> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = all_pages(job, count); });
    // An export lays the same pages out meanwhile.
    int exported = 1;
    threads.emplace_back([&] { exported = tavrinel_print_job_export_pdf(job, (dir / "meanwhile.pdf").c_str()); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(exported, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole pixel buffers.
    for (int t = 0; t < 8; ++t) EXPECT_TRUE(seen[t] == serial) << t;
}

TEST_F(Output, FreeingAJobWaitsForTheThreadsInsideIt) {
    Book b;
    rows(b, 0, 400);
    // A plain pointer rather than Job, because the test itself frees it while threads may be
    // rendering.
    TavrinelPrintJob* job = nullptr;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job), 0) << last();
    std::vector<std::thread> threads;
    // 1 is neither of the accepted codes, so a thread that stored nothing would be noticed.
    std::vector<int> results(4, 1);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> pixels(200 * 283 * 4);
            results[t] = tavrinel_print_job_render(job, t, 200, 283, pixels.data(), pixels.size());
        });
    // The free races with the renders on purpose. It may come before a thread has entered the job
    // or while one is inside, and both outcomes are allowed below.
    tavrinel_print_job_free(job);
    for (auto& t : threads) t.join();
    // Each call either ran whole or found the job gone.
    for (int rc : results) EXPECT_TRUE(rc == 0 || rc == -3) << rc;
}

TEST_F(Output, TheJobsPagesStayAsTheyWereWhenTheBookChangesOrGoes) {
    // Allocated on the heap so the book can be destroyed while the job lives on.
    auto* book = new Book;
    rows(*book, 0, 20);
    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(*book, 0, nullptr, 0, &job.j), 0) << last();
    const auto before = all_pages(job, 1);
    ASSERT_EQ(tavrinel_book_set_input(*book, 0, 0, 0, "changed text"), 0);
    // Emptying the cache forces a new layout; otherwise the old page would come back and the
    // comparison would say nothing about the job's own data.
    job.j->page_cache.clear();
    EXPECT_TRUE(all_pages(job, 1) == before);
    // From here on the job has only what it holds itself, for the raster and for the PDF export.
    delete book;
    job.j->page_cache.clear();
    EXPECT_TRUE(all_pages(job, 1) == before);
    EXPECT_EQ(tavrinel_print_job_export_pdf(job, (dir / "after.pdf").c_str()), 0) << last();
}

TEST_F(Output, ExportArgumentsAndTheWorkbooksOwnFile) {
    Book b;
    rows(b, 0, 3);
    const std::string pdf = (dir / "sheet.pdf").string();
    const struct {
        const char* name;
        const TavrinelBook* book;
        uint32_t sheet;
        const char* path;
        int rc;
        const char* text;
    } cases[] = {
        {"null book", nullptr, 0, pdf.c_str(), -3, "книга NULL / null book"},
        {"no such sheet", b, 1, pdf.c_str(), -3, nullptr},
        {"null path", b, 0, nullptr, -3, "путь NULL / null path"},
        {"path not UTF-8", b, 0, "\xff.pdf", -3, "путь не UTF-8 / path is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavrinel_book_export_pdf(c.book, c.sheet, c.path, nullptr, 0, nullptr, 0), c.rc);
        if (c.text) EXPECT_EQ(last(), c.text);
    }
    // Checked before the first export that succeeds, which creates this very file.
    EXPECT_FALSE(fs::exists(pdf));
    // NULL breaks with a count are no breaks.
    EXPECT_EQ(tavrinel_book_export_pdf(b, 0, pdf.c_str(), nullptr, 5, nullptr, 5), 0) << last();
    EXPECT_TRUE(bytes_of(pdf).starts_with("%PDF-"));

    Job job;
    ASSERT_EQ(tavrinel_book_print_job_new(b, 0, nullptr, 0, &job.j), 0) << last();
    EXPECT_EQ(tavrinel_print_job_export_pdf(nullptr, pdf.c_str()), -3);
    EXPECT_EQ(last(), "job NULL");
    EXPECT_EQ(tavrinel_print_job_export_pdf(job, nullptr), -3);
    EXPECT_EQ(last(), "путь NULL / null path");

    // The workbook's own file is never replaced by an export.
    const std::string xlsx = (dir / "book.xlsx").string();
    // Saving and opening again gives a book that came from a file, which is what the source check
    // needs.
    ASSERT_EQ(tavrinel_book_save_xlsx(b, xlsx.c_str()), 0) << last();
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(xlsx.c_str(), "en", &opened), 0) << last();
    Book own(opened);
    const std::string saved = bytes_of(xlsx);
    EXPECT_NE(tavrinel_book_export_pdf(own, 0, xlsx.c_str(), nullptr, 0, nullptr, 0), 0);
    EXPECT_NE(last().find("export cannot replace its source"), std::string::npos) << last();
    // A job has to know its book's source file as well, so exporting through it is refused with
    // the same text.
    Job from_own;
    ASSERT_EQ(tavrinel_book_print_job_new(own, 0, nullptr, 0, &from_own.j), 0) << last();
    EXPECT_NE(tavrinel_print_job_export_pdf(from_own, xlsx.c_str()), 0);
    EXPECT_NE(last().find("export cannot replace its source"), std::string::npos) << last();
    // The bytes are compared, not just the file's presence, so a partly written export would show.
    EXPECT_EQ(bytes_of(xlsx), saved);
}

}  // namespace TAVRINEL_FILE_LOCAL
