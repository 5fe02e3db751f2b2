// The file dialog's folder listing beside GNU find reading the same names,
// types, sizes and times, in one run; and frames of the open dialog over a
// 40-entry and a 100,000-entry folder (only the visible rows cost), and of
// the version history dialog with 20 entries at scale 2, beside writing
// that window's pixels once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench_fonts.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/dialogs/history.h"
#include "tavrinel-ui/widgets.h"

namespace {

namespace fd = tavrinel_ui::filedialog;
namespace widgets = tavrinel_ui::widgets;
namespace ui = tavrinel_ui::ui;
namespace paint = tavrinel_ui::paint;

// Made once per run under /tmp, removed at exit.
const std::filesystem::path& folder_of(std::size_t files) {
    static std::filesystem::path root = [] {
        // A writable array because mkdtemp replaces the X characters in place; the path returned
        // below is built from the changed text.
        char pattern[] = "/tmp/bench-filedialog-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return std::filesystem::path(pattern);
    }();
    // Keyed by file count, so the benchmarks that ask for 100,000 entries share one folder. A
    // std::map never moves its elements, so references handed out earlier stay valid as more
    // folders are added.
    static std::map<std::size_t, std::filesystem::path> made;
    if (auto it = made.find(files); it != made.end()) return it->second;
    const auto dir = root / std::to_string(files);
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < files; ++i) {
        // Multiplying by 7919 shuffles the numbers so names aren't created in sorted order. It is
        // prime and divides none of the counts used here, so no number repeats: with 40 files, i =
        // 1 gives 39 and i = 2 gives 38. A count divisible by 7919 would produce duplicates.
        const std::string name =
            (i % 10 == 0 ? "Папка " : "Файл ") + std::to_string(i * 7919 % files) + (i % 3 == 0 ? ".pdf" : ".docx");
        // Every tenth entry is a folder, so a listing holds both types.
        if (i % 10 == 0) {
            std::filesystem::create_directory(dir / name);
            continue;
        }
        const int f = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (f < 0) std::abort();
        // Sets a size without writing data: entry 4 becomes 148 bytes long. The files not picked
        // here stay empty, so the sizes vary.
        if (i % 4 == 0 && ::ftruncate(f, static_cast<off_t>(i * 37)) != 0) std::abort();
        ::close(f);
    }
    // Written out before timing, so the listing does not race the journal.
    ::sync();
    return made.emplace(files, dir).first->second;
}

void BM_read_dir(benchmark::State& state) {
    // Fetched before the loop, so creating the files is not timed.
    const auto& dir = folder_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto listed = fd::read_dir(dir);
        if (!listed) state.SkipWithError("read_dir failed");
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_find(benchmark::State& state) {
    const auto& dir = folder_of(static_cast<std::size_t>(state.range(0)));
    // Prints type, size, modification time and name. Each iteration also pays for starting a shell
    // and find itself, and the output includes one line for the folder.
    const std::string cmd = "find '" + dir.native() + "' -maxdepth 1 -printf '%y %s %T@ %f\\n' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("find failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Holds what a frame needs for as long as a benchmark runs, so each frame is handed the same
// canvas, interaction state, icons and mask cache.
struct Screen {
    // w and h are logical units, and only the canvas is scaled: 1280 by 800 at scale 2 makes 2560
    // by 1600 pixels, while area stays 1280 by 800. In the initialisers scale means the parameter,
    // so canvas can use it before the member is set.
    Screen(float w, float h, float scale)
        : canvas(*tavrinel_raster::pixmap::Pixmap::create(static_cast<std::uint32_t>(w * scale),
                                                          static_cast<std::uint32_t>(h * scale))),
          scale(scale),
          area{0, 0, w, h} {}
    template <typename Draw>
    void frame(Draw&& draw) {
        // begin and end must enclose the drawing of each frame, as both act on the one Interaction
        // the widgets use.
        ia.begin();
        widgets::Ui u{
            {{}, canvas, ui_bench::fonts(), icons, masks, scale}, ia, widgets::THEMES[0], widgets::Look::Light};
        draw(u);
        ia.end();
    }
    tavrinel_raster::pixmap::Pixmap canvas;
    float scale;
    tavrinel_ui::geom::Rect area;
    ui::Interaction ia;
    paint::Icons icons;
    paint::MaskCache masks;
};

void BM_open_dialog_frame(benchmark::State& state) {
    const auto& dir = folder_of(static_cast<std::size_t>(state.range(0)));
    // Constructed once outside the loop, so only drawing is measured.
    fd::FileDialog d(fd::Options::open("Открыть", "W", fd::Filter::make("PDF (.pdf)", {"pdf"})), dir, {});
    // Selects the middle of the listing, not its start.
    d.selection = d.entries.size() / 2;
    Screen s(1280, 800, 1);
    s.ia.pointer = ui::Point{600, 400};
    for (auto _ : state) s.frame([&](widgets::Ui& u) { benchmark::DoNotOptimize(d.frame(u, s.area)); });
}

void BM_history_frame(benchmark::State& state) {
    tavrinel_ui::history::HistoryDialog d{"Отчёт.docx", {}, {}, 5};
    // Each label steps back 3600 from the one before, so the list runs newest first, with sizes
    // growing from 40000 to 59000.
    for (int i = 0; i < 20; ++i)
        d.entries.push_back(fd::date_text(1715000000u - 3600u * static_cast<unsigned>(i)) + ":07 UTC · " +
                            fd::size_text(40000u + 1000u * static_cast<unsigned>(i)));
    Screen s(1280, 800, 2);
    for (auto _ : state) s.frame([&](widgets::Ui& u) { benchmark::DoNotOptimize(d.frame(u, s.area)); });
}

// The floor of any frame that paints the whole history window: writing its
// 2560 × 1600 pixels once.
void BM_memset_history_canvas(benchmark::State& state) {
    // Must match the canvas that the history benchmark gets from 1280 by 800 at scale 2, or the
    // two timings stop being comparable.
    auto canvas = *tavrinel_raster::pixmap::Pixmap::create(2560, 1600);
    auto bytes = canvas.data_mut();
    int value = 0;
    for (auto _ : state) {
        // The fill byte changes on every iteration, and ClobberMemory makes the compiler treat the
        // writes as observed, so none can be left out.
        std::memset(bytes.data(), ++value & 0xff, bytes.size());
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Wall-clock time is needed because find runs in a child process, whose work this process's CPU
// time doesn't show; read_dir uses it too so the two compare.
BENCHMARK(BM_find)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_read_dir)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The two sizes show whether the cost of a frame depends on the number of entries.
BENCHMARK(BM_open_dialog_frame)->Arg(40)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_history_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_memset_history_canvas)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
