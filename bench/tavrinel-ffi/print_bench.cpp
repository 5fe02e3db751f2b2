// Printing sheets through the C interface: the PDF of a 100,000-row sheet
// beside LibreOffice Calc converting the same file headless (its start-up,
// measured on a one-cell book, taken off); paginating 1,000,000 rows beside
// Calc's getRendererCount through python3-uno (calc_print_pages.py); a
// preview page rastered at 1,240 × 1,754 pixels beside pdftoppm on that page
// of our PDF (its one-page run taken off), and the cached page's copy beside
// a memcpy of the same bytes.
//
//   bench-ffi-print [folder]
// The workbooks are made once by make_print_fixture.py (xlsxwriter) in the
// folder, "bench-ffi-print-files" by default. The program is its own worker.
// The machine is shared: the load average is printed before and after.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/median.h"
#include "common/shell.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROUNDS = 5;
// At four bytes a pixel, a page of this size fills 8,699,840 bytes.
constexpr uint32_t WIDTH = 1240, HEIGHT = 1754;

// Does not return, so callers go on without an else branch.
void fail(const std::string& what) {
    std::fprintf(stderr, "bench-ffi-print: %s\n", what.c_str());
    std::exit(1);
}

double ms(double seconds) {
    return seconds * 1e3;
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

// The caller owns the returned book and releases it with tavrinel_book_free.
TavrinelBook* open_book(const fs::path& path) {
    TavrinelBook* b = nullptr;
    if (tavrinel_book_open(path.c_str(), "en", &b) != 0) fail(path.string() + ": " + tavrinel_last_error());
    return b;
}

// Returns the median of whole soffice runs, start-up included; main takes the start-up off. An
// untimed run goes first, so that the profile exists before the clock starts and a failing command
// ends the program. Each run overwrites the same PDF, named after the workbook: sheet.xlsx gives
// sheet.pdf in the out folder.
double calc(const fs::path& file, const fs::path& out) {
    const fs::path profile = out / "profile";
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to pdf --outdir '" + out.string() + "' '" + file.string() +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) fail("soffice failed on " + file.string());
    return bench::median_seconds(ROUNDS, [&] { [[maybe_unused]] int r = std::system(command.c_str()); });
}

std::string pages_of(const fs::path& pdf) {
    // pdfinfo pads its label with several spaces; tr squeezes them into one, so that cut's second
    // field is the number. "Pages:   12" becomes "Pages: 12" and then "12". The line break is
    // trimmed because the count is printed in the middle of a row.
    std::string info = bench::shell("pdfinfo '" + pdf.string() + "' | grep Pages: | tr -s ' ' | cut -d' ' -f2");
    while (!info.empty() && info.back() == '\n') info.pop_back();
    return info;
}

// Times whole pdftoppm processes drawing page 1 alone, so starting up and opening the PDF are
// included. With -singlefile the image name carries no page number, and every round overwrites the
// same file.
double poppler(const fs::path& pdf, const fs::path& out) {
    const std::string command = "pdftoppm -f 1 -l 1 -scale-to-x " + std::to_string(WIDTH) + " -scale-to-y " +
                                std::to_string(HEIGHT) + " -singlefile -r 72 '" + pdf.string() + "' '" +
                                (out / "page").string() + "'";
    return bench::median_seconds(ROUNDS, [&] { [[maybe_unused]] int r = std::system(command.c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come first: the program is also started as its own worker, and that process must
    // serve here rather than go on to the fixtures and measurements.
    tavrinel_ffi::sandbox::init();
    // Rows show as they are measured, so a long run can be followed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-print-files");
    // Only sheet.xlsx is looked for, and one.xlsx is taken to be beside it. Deleting sheet.xlsx
    // makes the script run again.
    if (!fs::exists(folder / "sheet.xlsx")) {
        const fs::path script = fs::path(TAVRINEL_BENCH_DIR) / "tavrinel-ffi" / "make_print_fixture.py";
        const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "'";
        if (std::system(command.c_str()) != 0) fail("the fixture script failed");
    }
    // The process id keeps the output of two runs at the same time apart.
    const fs::path out = fs::temp_directory_path() / ("bench-ffi-print-" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::printf("load before: %s", load().c_str());

    TavrinelBook* book = open_book(folder / "sheet.xlsx");
    TavrinelBook* one = open_book(folder / "one.xlsx");
    const fs::path ours = out / "ours.pdf", ours_one = out / "ours-one.pdf";
    // The book is already open, so the clock covers the export alone, while Calc's runs also read
    // the workbook.
    const double export_time = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_book_export_pdf(book, 0, ours.c_str(), nullptr, 0, nullptr, 0) != 0) fail(tavrinel_last_error());
    });
    if (tavrinel_book_export_pdf(one, 0, ours_one.c_str(), nullptr, 0, nullptr, 0) != 0) fail(tavrinel_last_error());
    const fs::path theirs = out / "calc";
    fs::create_directories(theirs);
    const double calc_big = calc(folder / "sheet.xlsx", theirs);
    // The one-cell run stands for the start-up. If the large file took 9,000 ms and this one 1,500
    // ms, the row would show 7,500 ms for Calc, and the ratio is worked out from that difference.
    const double calc_one = calc(folder / "one.xlsx", theirs);
    std::printf(
        "PDF of 100,000 x 10     ours %9.1f ms (%s pages, %ju bytes)   Calc %9.1f ms (%s pages, %ju bytes, "
        "start-up %.1f ms off)   %.1fx\n",
        ms(export_time), pages_of(ours).c_str(), fs::file_size(ours), ms(calc_big - calc_one),
        pages_of(theirs / "sheet.pdf").c_str(), fs::file_size(theirs / "sheet.pdf"), ms(calc_one),
        (calc_big - calc_one) / export_time);

    TavrinelBook* tall = nullptr;
    if (tavrinel_book_new("en", &tall) != 0) fail(tavrinel_last_error());
    // Fills column 0 with the row numbers 0 to 999,999, outside the clock.
    for (uint32_t r = 0; r < 1'000'000; ++r)
        if (tavrinel_book_set_input_deferred(tall, 0, r, 0, std::to_string(r).c_str()) != 0)
            fail(tavrinel_last_error());
    uint32_t count = 0;
    const double paginate = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_book_print_page_count(tall, 0, nullptr, 0, nullptr, 0, &count) != 0) fail(tavrinel_last_error());
    });
    // Calc through the bridge, the bridge's empty call taken off.
    const fs::path profile = out / "uno";
    // The script gets the same row count and number of rounds as our side, and a profile folder of
    // its own.
    const std::string script = (fs::path(TAVRINEL_BENCH_DIR) / "tavrinel-ffi" / "calc_print_pages.py").string();
    const std::string lines =
        bench::shell("/usr/bin/python3 '" + script + "' '" + profile.string() + "' 1000000 " + std::to_string(ROUNDS));
    double empty = 0, calc_pages_time = 0;
    unsigned calc_pages = 0;
    // Both time labels are 11 characters long, so the number starts 11 past the match. A label
    // that is not found leaves its value at zero.
    if (const auto at = lines.find("empty-call "); at != std::string::npos) empty = std::atof(lines.c_str() + at + 11);
    if (const auto at = lines.find("pages-time "); at != std::string::npos)
        calc_pages_time = std::atof(lines.c_str() + at + 11);
    // The leading line break ties the match to the start of a line, which is why 7 characters are
    // skipped here. The count's line therefore cannot be the first of the output.
    if (const auto at = lines.find("\npages "); at != std::string::npos)
        calc_pages = static_cast<unsigned>(std::atol(lines.c_str() + at + 7));
    std::printf("paginate 1,000,000 rows ours %9.1f ms (%u pages)   Calc getRendererCount %9.1f ms (%u pages)\n",
                ms(paginate), count, ms(calc_pages_time - empty), calc_pages);

    std::vector<uint8_t> pixels(std::size_t{WIDTH} * HEIGHT * 4), copy(pixels.size());
    uint32_t page = 0;
    const double fresh = bench::median_seconds(ROUNDS, [&] {
        // A page not rendered before, so it is laid out.
        TavrinelPrintJob* job = nullptr;
        if (tavrinel_book_print_job_new(book, 0, nullptr, 0, &job) != 0) fail(tavrinel_last_error());
        // The page number goes up by one each round, so five rounds draw pages 0 to 4 and the
        // sheet must print on at least five pages. Making and freeing the job fall inside the
        // clock as well.
        if (tavrinel_print_job_render(job, page++, WIDTH, HEIGHT, pixels.data(), pixels.size()) != 0)
            fail(tavrinel_last_error());
        tavrinel_print_job_free(job);
    });
    TavrinelPrintJob* job = nullptr;
    if (tavrinel_book_print_job_new(book, 0, nullptr, 0, &job) != 0) fail(tavrinel_last_error());
    // Times making and freeing a job without drawing, to be subtracted from the fresh page's time.
    const double job_only = bench::median_seconds(ROUNDS, [&] {
        TavrinelPrintJob* j = nullptr;
        if (tavrinel_book_print_job_new(book, 0, nullptr, 0, &j) != 0) fail(tavrinel_last_error());
        tavrinel_print_job_free(j);
    });
    // This untimed render puts page 0 in the job's cache, so the rounds below measure only the
    // cached path. They must use the same job, page and size.
    if (tavrinel_print_job_render(job, 0, WIDTH, HEIGHT, pixels.data(), pixels.size()) != 0)
        fail(tavrinel_last_error());
    const double cached = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_print_job_render(job, 0, WIDTH, HEIGHT, pixels.data(), pixels.size()) != 0)
            fail(tavrinel_last_error());
    });
    const double memcpy_time = bench::median_seconds(ROUNDS, [&] {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        // The empty assembly claims to read memory through the pointer, so the compiler cannot
        // drop the memcpy as having no effect.
        asm volatile("" : : "r"(copy.data()) : "memory");
    });
    // Both PDFs were exported above and must still be in the out folder. The one-page run stands
    // for pdftoppm's fixed cost.
    const double pop = poppler(ours, out), pop_one = poppler(ours_one, out);
    std::printf(
        "preview page 1240x1754  ours %9.1f ms (job making %.1f ms off)   pdftoppm %9.1f ms (one-page run "
        "%.1f ms off)\n",
        ms(fresh - job_only), ms(job_only), ms(pop - pop_one), ms(pop_one));
    std::printf("cached page copy        ours %9.2f ms   memcpy of %zu bytes %9.2f ms   %.2fx\n", ms(cached),
                pixels.size(), ms(memcpy_time), cached / memcpy_time);
    // The job was made from the book, so it is freed first.
    tavrinel_print_job_free(job);
    tavrinel_book_free(tall);
    tavrinel_book_free(one);
    tavrinel_book_free(book);
    std::printf("load after: %s", load().c_str());
    // Takes away the PDFs, the page image and the office profiles; the workbooks stay in their own
    // folder for the next run.
    fs::remove_all(out);
    return 0;
}
