// The writer's frame after a key, through the toolkit's host loop on a
// 500-page DOCX at 1920 × 1080, scale 1 and 2: a typed letter in the middle
// of page 1 and of page 250, and Enter at the same places. Each time runs
// from the key reaching the loop to the frame's pixels ready to present (the
// frame the key draws; the one the loop draws after it is timed apart), with
// the device area that frame presents. Each key is taken back by Backspace
// between rounds, untimed, so every round meets the same document. Headless:
// the present is the copy of the damaged boxes, counted and not sent. The
// machine is shared: the load average is printed before and after.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_doc.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-write/main/headless.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
namespace key = tavrinel_platform::key;
using tavrinel_write::headless::Headless;

constexpr int ROUNDS = 31;

struct Figures {
    std::vector<double> key_ms, next_ms;
    std::uint64_t area = 0;
};

std::uint64_t presented(const Headless& h) {
    std::uint64_t a = 0;
    for (const auto& b : h.surface().presented)
        a += static_cast<std::uint64_t>((b.right - b.left) * (b.bottom - b.top));
    return a;
}

double p95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(v.size() - 1) + 0.5))];
}

// One round: the key's frame timed, the frame it asks for after it timed
// apart, then Backspace and its frames untimed.
Figures rounds(Headless& h, bool enter) {
    Figures f;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (enter)
            h.interaction().on_key(key::Enter, {});
        else
            h.interaction().text += "ж";
        h.frame_once();
        const auto drawn = std::chrono::steady_clock::now();
        f.area = presented(h);
        h.frame_once();
        const auto after = std::chrono::steady_clock::now();
        f.key_ms.push_back(bench::ms(drawn - start));
        f.next_ms.push_back(bench::ms(after - drawn));
        h.key(key::Backspace);
        h.wait(50);
    }
    return f;
}

void run(const fs::path& docx, float scale) {
    const auto made = bench_write::headless_with(docx, scale);
    Headless& h = *made;
    const auto* canvas = h.canvas();
    const std::uint64_t whole = static_cast<std::uint64_t>(canvas->width()) * canvas->height();
    for (const std::uint32_t page : {0u, 249u}) {
        h.app().apply([&](kernel::KernelDoc& d) { return d.click(page, 3'000'000, 2'500'000, 1, false); }, 0);
        h.settle();
        for (const bool enter : {false, true}) {
            const Figures f = rounds(h, enter);
            std::printf(
                "%ux%u scale %.0f, %-6s on page %3u: key to frame median %7.3f ms, p95 %7.3f ms; "
                "next frame %7.3f ms; presents %llu px of %llu\n",
                canvas->width(), canvas->height(), scale, enter ? "Enter" : "letter", page + 1, bench::median(f.key_ms),
                p95(f.key_ms), bench::median(f.next_ms), static_cast<unsigned long long>(f.area),
                static_cast<unsigned long long>(whole));
        }
    }
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s\n", bench::load_average().c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    for (float scale : {1.0f, 2.0f}) run(docx, scale);
    std::printf("load average %s\n", bench::load_average().c_str());
    fs::remove_all(dir);
    return 0;
}
