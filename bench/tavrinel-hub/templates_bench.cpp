// The template gallery's work, timed: a catalogue scan of two roots of
// 4,096 files each from job to checked reply beside `find -maxdepth 1` of
// the same roots (and the worker's start alone, a job with no roots), the
// SHA-256 of a 20 MiB template beside sha256sum, and the card list rebuilt
// with 256 catalogue cards; and a frame of the templates page at 1920 x 1080,
// scale 1, through the headless driver. The program is its own worker
// ("--bench-catalog-worker").
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"
#include "tavrinel-hub/main/headless.h"
#include "tavrinel-hub/model/template_gallery.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace hub = tavrinel_hub;
namespace tc = tavrinel_hub::template_catalog_worker;

constexpr int ROUNDS = 15;
constexpr int FILES_PER_ROOT = 4'096;
// 20,971,520 bytes. The file is written in whole 1 MiB blocks, so a size that is not a multiple of
// 1 MiB would be rounded up to the next block.
constexpr std::size_t TEMPLATE_BYTES = 20u << 20;
constexpr int LIST_ROUNDS = 200;
constexpr int FRAME_ROUNDS = 60;

// Holds no state: queries answer empty or false and changes are dropped, so the timed page depends
// on no recent documents of the machine it runs on.
class NoRecents final : public hub::recents::Recents {
  public:
    std::vector<hub::recents::Recent> list() const override { return {}; }
    void add(const fs::path&) override {}
    void pin(const fs::path&, bool) override {}
    void remove(const fs::path&) override {}
    bool poll() override { return false; }
    bool is_busy() const override { return false; }
    std::optional<std::string> error() const override { return std::nullopt; }
    void retry() override {}
};

// The templates page's frame, each drawn whole (the page asked to draw again).
double page_frame_ms() {
    ::setenv(tavrinel_ui::host::FRAMES_VARIABLE, "full", 1);
    // The frames variable is set before the app and the driver are made, so code that reads it
    // during their creation already sees it.
    auto made = hub::headless::Headless::create(
        hub::app::App::create(std::make_unique<NoRecents>(), std::make_unique<hub::app::ProfileLauncher>(
                                                                 hub::app::ProfileLauncher::for_profile("/tmp"))),
        1920, 1080, 1);
    if (!made) {
        // A driver that cannot be made does not end the bench: the reason is printed and the
        // frame's row then shows 0.000 ms.
        std::printf("driver: %s\n", made.error().c_str());
        return 0;
    }
    // made holds an owning pointer, hence the two dereferences. The reference is good only while
    // made lives.
    auto& d = **made;
    d.app().page = hub::app::Page::Templates;
    // Five untimed frames let the change of page and first-use work pass before measuring starts.
    for (int i = 0; i < 5; ++i) d.frame();
    std::vector<double> times;
    for (int i = 0; i < FRAME_ROUNDS; ++i) {
        // Asked for again in every round, so that each timed call has a frame to draw even though
        // nothing on the page has changed.
        d.app().redraw = true;
        const std::uint64_t before = d.frames();
        const auto start = Clock::now();
        d.frame();
        const double took = bench::ms(Clock::now() - start);
        const std::uint64_t drawn = d.frames() - before;
        // One call to frame() may draw several frames or none. The time is shared among those
        // drawn, so 9 ms for 3 frames is stored as 3 ms, and a call that drew nothing is left out,
        // which also avoids dividing by zero.
        if (drawn > 0) times.push_back(took / static_cast<double>(drawn));
    }
    return times.empty() ? 0 : bench::median(times);
}

hub::content_worker::WorkerCommand self() {
    // The link is resolved to this program's own path, so the worker runs the same build as the
    // bench.
    return {fs::read_symlink("/proc/self/exe"), {"--bench-catalog-worker"}, std::chrono::seconds(30)};
}

// The time includes starting the shell that runs the command. A failing command is reported, but
// its time is still returned and enters the median.
double shell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::printf("reference failed: %s\n", command.c_str());
    return bench::ms(Clock::now() - start);
}

// Encoding, the worker's start and the exchange are inside the clock, while the check of the reply
// comes after it stops. A bad reply prints a line and its time still counts, so look for that line
// before trusting the medians.
double timed_scan(const tc::Job& job) {
    const auto start = Clock::now();
    auto got = hub::worker_process::exchange(self(), tc::encode_job(job).value(), hub::CATALOG_FRAME_LIMIT, {}, {});
    const double took = bench::ms(Clock::now() - start);
    if (!got || !tc::Kind::check(job, *got)) std::printf("scan failed\n");
    return took;
}

// SHA-256 of a file read 64 KiB at a time, as a request's digest is made.
double hash_file(const fs::path& p) {
    const auto start = Clock::now();
    std::ifstream in(p, std::ios::binary);
    tavrinel_cipher::sha256::Sha256 h;
    std::vector<char> buffer(1 << 16);
    // A last short block makes read() fail yet leaves its bytes in the buffer, and gcount() keeps
    // the loop going for them. A file of 100,000 bytes gives 65,536, then 34,464, then 0, which
    // ends it.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        h.update(
            std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(in.gcount())));
    // Storing a byte in a volatile keeps the result in use, so the compiler cannot drop the
    // hashing being timed.
    volatile auto digest = h.finish()[0];
    (void)digest;
    return bench::ms(Clock::now() - start);
}

// The ratio is a over b, and a reference of 0 prints 0.00 instead of dividing by zero.
void row(const char* what, double a, const char* reference, double b) {
    std::printf("%-44s %8.3f ms   %-28s %8.3f ms   ratio %.2f\n", what, a, reference, b, b > 0 ? a / b : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come first: timed_scan() starts this program again with the switch, and that process
    // must serve one worker run instead of running the bench.
    if (argc == 2 && std::string_view(argv[1]) == "--bench-catalog-worker") return tc::worker_main() ? 0 : 1;
    const fs::path root = fs::temp_directory_path() / ("bench-hub-templates-" + std::to_string(::getpid()));
    for (const char* r : {"a", "b"}) {
        fs::create_directories(root / r);
        // Both roots get the same names, so the scan meets 8,192 files of one byte under 4,096
        // distinct names.
        for (int i = 0; i < FILES_PER_ROOT; ++i) std::ofstream(root / r / ("n" + std::to_string(i) + ".txt")) << "x";
    }
    {
        // The inner scope closes the stream, so the whole template is written out before anything
        // hashes it. It lies beside the two roots, outside what the scan and find are given.
        std::ofstream big(root / "big.dotx", std::ios::binary);
        std::string block(1 << 20, 'k');
        for (std::size_t done = 0; done < TEMPLATE_BYTES; done += block.size()) big << block;
    }
    std::printf("load average before: %s\n", bench::load_average().c_str());
    const tc::Job two{{{root / "a", 1}, {root / "b", 2}}, {}, 1};
    // A job without roots still pays for the worker's start and the exchange, which gives the
    // amount taken off the scan's median below.
    const tc::Job none{{}, {}, 1};
    std::vector<double> scans, starts, finds, hashes, sums;
    for (int i = 0; i < ROUNDS; ++i) {
        // The five measures take turns within each round, so a change in the machine's load falls
        // on all of them and not on one series.
        scans.push_back(timed_scan(two));
        starts.push_back(timed_scan(none));
        finds.push_back(
            shell("find '" + (root / "a").native() + "' '" + (root / "b").native() + "' -maxdepth 1 >/dev/null"));
        hashes.push_back(hash_file(root / "big.dotx"));
        sums.push_back(shell("sha256sum '" + (root / "big.dotx").native() + "' >/dev/null"));
    }
    const double scan_ms = bench::median(scans), start_ms = bench::median(starts);
    row("catalogue scan, 2 roots x 4,096 files", scan_ms, "find -maxdepth 1", bench::median(finds));
    row("  less the worker's start (a job of no roots)", scan_ms - start_ms, "find -maxdepth 1", bench::median(finds));
    row("SHA-256 of a 20 MiB template", bench::median(hashes), "sha256sum", bench::median(sums));

    hub::template_catalog::Snapshot snap;
    for (int i = 0; i < 256; ++i) {
        hub::template_catalog::Entry e;
        e.root = {"/srv/t", 2};
        e.path = "/srv/t/Шаблон " + std::to_string(i) + ".dotx";
        e.format = 1;
        // Titles run against the order of insertion, so the entries do not arrive already sorted
        // by title, and the remainder spreads them over seven categories. Entry 8 gets title
        // number 247 and category 1.
        e.texts = {"Шаблон " + std::to_string(255 - i), "Категория " + std::to_string(i % 7), "ru-RU", "Автор", "", ""};
        e.modified = static_cast<std::uint64_t>(i);
        snap.entries.push_back(std::move(e));
    }
    std::vector<double> lists;
    hub::template_gallery::Filter filter;
    for (int i = 0; i < LIST_ROUNDS; ++i) {
        const auto start = Clock::now();
        const auto list = hub::template_gallery::cards(snap, filter, false, {});
        lists.push_back(bench::ms(Clock::now() - start));
        // The snapshot supplies 256 cards and cards() adds the other 62 itself, 318 in all under
        // the default filter. If that built-in set changes, this sum and the label below change
        // with it.
        if (list.size() != 62 + 256) std::printf("card list failed\n");
    }
    std::printf("%-44s %8.3f ms   (line: 0.200 ms)\n", "card list, 62 + 256 cards", bench::median(lists));
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // The fonts directory is set just before because the driver is created inside page_frame_ms().
    // The final 0 in that call keeps a value already present in the environment.
    std::printf("%-44s %8.3f ms   (line: 4 ms)\n", "templates page frame, 1920 x 1080", page_frame_ms());
    std::printf("load average after: %s\n", bench::load_average().c_str());
    fs::remove_all(root);
    return 0;
}
