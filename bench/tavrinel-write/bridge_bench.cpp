// The kernel bridge and the page renderer on a 500-page DOCX: one text page
// rendered 1240 pixels wide through KernelDoc::render beside the kernel's own
// call (and pdftoppm -r 96 drawing the same page of our PDF), a cache hit, a
// frame's start with 48 cached pages and 4 results, and thirty pages asked at
// once of four workers beside thirty single renders. The machine is shared:
// the load average is printed first.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "median.h"
#include "shell.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-write/bridge/renderer.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;

constexpr std::uint32_t PAGE = 249;
constexpr std::uint32_t WIDTH = 1240;
constexpr int ROUNDS = 9;

struct Wakes {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t count = 0;
    kernel::Renderer::Wake callback() {
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
            changed.notify_all();
        };
    }
    void wait_for(std::uint64_t wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return count >= wanted; });
    }
};

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-bridge-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) {
        std::printf("no document: %s\n", opened.error().text.c_str());
        return 1;
    }
    kernel::KernelDoc& doc = *opened;
    const auto size = doc.page_size(PAGE);
    if (!size) {
        std::printf("%u pages: no page %u\n", doc.page_count(), PAGE + 1);
        return 1;
    }
    const float zoom = float(WIDTH) / (float(size->first) / 12700.0f);
    const auto height = std::uint32_t(float(size->second) / 12700.0f * zoom);
    std::printf("%u pages; page %u at %ux%u, zoom %.3f\n", doc.page_count(), PAGE + 1, WIDTH, height, zoom);

    // The kernel's call beside the bridge's, one after the other in each round.
    TavrinelDoc* raw = nullptr;
    if (tavrinel_doc_open(docx.c_str(), &raw) != 0) return 1;
    std::vector<std::uint8_t> pixels(std::size_t(WIDTH) * height * 4);
    const double direct = bench::median_seconds(ROUNDS, [&] {
        std::fill(pixels.begin(), pixels.end(), 0);
        (void)tavrinel_doc_render_page(raw, PAGE, zoom, pixels.data(), WIDTH * 4, WIDTH, height);
    });
    const double bridged = bench::median_seconds(ROUNDS, [&] { (void)doc.render(PAGE, zoom, WIDTH, height); });
    tavrinel_doc_free(raw);
    std::printf("render page %u: kernel %8.3f ms, bridge %8.3f ms (%+.1f %%)\n", PAGE + 1, direct * 1e3, bridged * 1e3,
                (bridged / direct - 1) * 100);
    const fs::path pdf = dir / "long.pdf";
    if (doc.export_pdf(pdf)) {
        const std::string page = std::to_string(PAGE + 1);
        const double ppm = bench::median_seconds(5, [&] {
            (void)bench::shell("pdftoppm -r 96 -f " + page + " -l " + page + " -png '" + pdf.string() + "' '" +
                               (dir / "ppm").string() + "' 2>/dev/null");
        });
        std::printf("pdftoppm -r 96, the same page of our PDF: %8.3f ms (its start-up included)\n", ppm * 1e3);
    }

    auto shared = kernel::LockedDoc::make(std::move(doc));
    const std::uint64_t revision = *shared->with([](kernel::KernelDoc& d) { return d.revision(); });
    {
        kernel::Renderer sync(0);
        (void)sync.page(1, shared, 0, 200, 283, 200 / 595.0f, revision);
        constexpr int HITS = 1000000;
        const auto start = std::chrono::steady_clock::now();
        std::size_t found = 0;
        for (int i = 0; i < HITS; ++i) found += sync.page(1, shared, 0, 200, 283, 200 / 595.0f, revision) ? 1 : 0;
        const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / HITS;
        std::printf("cache hit: %.1f ns (%zu hits)\n", each * 1e9, found);
    }
    {
        Wakes wakes;
        kernel::Renderer pool(4, wakes.callback());
        std::uint64_t asked = 0, round = 0;
        std::vector<double> times;
        for (int r = 0; r < 20; ++r) {
            // 48 cached small pages, then 4 results waiting.
            for (std::uint32_t p = 0; p < 52; ++p) {
                (void)pool.page(100 + round, shared, p, 64, 90, 64 / 595.0f, revision);
                ++asked;
                if (p == 47) {
                    wakes.wait_for(asked);
                    pool.begin_frame();
                }
            }
            wakes.wait_for(asked);
            const auto start = std::chrono::steady_clock::now();
            pool.begin_frame();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            pool.forget(100 + round);
            ++round;
        }
        std::printf("begin_frame, 48 cached and 4 results: %.1f us\n", bench::median(times) * 1e6);
    }
    {
        const double one = bench::median_seconds(
            5, [&] { (void)shared->with([&](kernel::KernelDoc& d) { return d.render(PAGE, zoom, WIDTH, height); }); });
        // A page the handle has never drawn costs far more than drawing one again.
        std::uint32_t fresh_page = PAGE + 40;
        const double first = bench::median_seconds(5, [&] {
            (void)shared->with([&](kernel::KernelDoc& d) { return d.render(fresh_page++, zoom, WIDTH, height); });
        });
        std::printf("a page drawn for the first time %8.3f ms, drawn again %8.3f ms\n", first * 1e3, one * 1e3);
        // Each document renders one page at a time under its lock, so the
        // thirty pages come from thirty documents of the same file.
        std::vector<kernel::SharedDoc> docs;
        for (int i = 0; i < 30; ++i) {
            docs.push_back(kernel::LockedDoc::make(std::move(*kernel::KernelDoc::open(docx))));
            // Warm, as the one-page figure is: the first render of a page fills its caches.
            (void)docs.back()->with([&](kernel::KernelDoc& d) { return d.render(PAGE - 15 + i, zoom, WIDTH, height); });
        }
        Wakes wakes;
        kernel::Renderer pool(4, wakes.callback());
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < 30; ++i)
            (void)pool.page(i, docs[i], PAGE - 15 + i, WIDTH, height, zoom, revision);
        wakes.wait_for(30);
        const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pool.begin_frame();
        std::printf(
            "thirty pages (each drawn before), 4 workers: %8.3f ms; one page %8.3f ms, line 1.5 x 30 / 4 x one = %8.3f "
            "ms\n",
            all * 1e3, one * 1e3, 1.5 * 30 / 4 * one * 1e3);
        // One document: its lock lets one render run at a time, so thirty of
        // its pages take thirty renders whatever the number of workers.
        for (std::uint32_t i = 0; i < 30; ++i)
            (void)shared->with([&](kernel::KernelDoc& d) { return d.render(PAGE - 15 + i, zoom, WIDTH, height); });
        Wakes same;
        kernel::Renderer serial(4, same.callback());
        const auto begun = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < 30; ++i)
            (void)serial.page(0, shared, PAGE - 15 + i, WIDTH, height, zoom, revision);
        same.wait_for(30);
        std::printf("thirty pages of one document (each drawn before), 4 workers: %8.3f ms\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() * 1e3);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
