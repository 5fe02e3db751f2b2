// Conditional formats over a painted frame at 1920 x 1080: a sheet of 100,000
// numbers carrying 10,000 rules (the eleven kinds, each over its own row, and
// ten colour scales and data bars over all of it). The first frame, which
// gathers the statistics; later frames with the statistics kept but the
// looks made again; later frames as the window draws them; and scrolling one
// screen per frame. numpy's percentile, mean and std over the same columns
// beside, as the floor of gathering, and the kernel's looks of the printed
// page over the block the first frame shows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_window.h"
#include "median.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-vizaza/model/cond_menu.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace cond = tavrinel_vizaza::cond;
namespace grid = tavrinel_vizaza::grid;

constexpr int ROUNDS = 5;
constexpr std::uint32_t ROWS = 10'000;
constexpr std::uint32_t COLS = 10;
constexpr std::uint32_t WHOLE_RULES = 10;
// The rows and columns a 1920 x 1080 window shows of this sheet.
constexpr tavrinel_ffi::sheet::Rect BLOCK{0, 0, 49, COLS - 1};

// The same numbers cond_peers.py builds.
double number(std::uint32_t r, std::uint32_t c) {
    return static_cast<double>((r * 7919u + c * 104'729u) % 100'003u) / 7.0;
}

cond::CondKind kind_of(std::uint32_t i) {
    switch (i % cond::KIND_COUNT) {
        case 0:
            return cond::CondKind::between(1'000, 9'000);
        case 1:
            return {cond::ContainsText{"1"}};
        case 2:
            return {cond::Duplicates{}};
        case 3:
            return {cond::Unique{}};
        case 4:
            return {cond::default_scale()};
        case 5:
            return {cond::DataBar{0x638EC6}};
        case 6:
            return {cond::Top10{false, true, 10}};
        case 7:
            return {cond::Average{0, false, false}};
        case 8:
            return {cond::Expression{"$A1>5000"}};
        case 9:
            return cond::CondKind::icons("3Arrows");
        default:
            return {cond::TimePeriod{0}};
    }
}

std::vector<cond::CondRule> rules() {
    std::vector<cond::CondRule> out;
    for (std::uint32_t i = 0; i < 10'000 - WHOLE_RULES; ++i) {
        cond::CondRule r;
        r.ranges = {grid::Range{i, 0, i, COLS - 1}};
        r.kind = kind_of(i);
        r.fill = 0xFFC7CE;
        out.push_back(std::move(r));
    }
    for (std::uint32_t i = 0; i < WHOLE_RULES; ++i) {
        cond::CondRule r;
        r.ranges = {grid::Range{0, 0, ROWS - 1, COLS - 1}};
        r.kind = i % 2 ? cond::CondKind{cond::DataBar{0x63BE7B}} : cond::CondKind{cond::default_scale()};
        out.push_back(std::move(r));
    }
    return out;
}

app::App filled() {
    app::App a = bench::make_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < ROWS; ++r)
            for (std::uint32_t c = 0; c < COLS; ++c) (void)a.book.set_input(0, r, c, std::to_string(number(r, c)));
    }
    a.store_conds(0, rules());
    a.reset_view();
    return a;
}

}  // namespace

int main() {
    bench::Window win(filled());
    const double first = bench::median_seconds(
        ROUNDS, [&] { win.frame(); }, [&] { win.state.cond_prep = {}; });
    win.frame();
    const double kept = bench::median_seconds(
        ROUNDS, [&] { win.frame(); }, [&] { win.state.cond_prep.painted.reset(); });
    win.frame();
    const double later = bench::median_seconds(ROUNDS, [&] { win.frame(); });
    const double scroll = bench::median_seconds(ROUNDS, [&] {
        win.ia.on_key(tavrinel_platform::key::PageDown, {});
        win.frame();
    });
    const TavrinelBook& handle = *win.state.book.handle();
    namespace looks = tavrinel_ffi::sheet_cond;
    handle.changed();
    const double page_first = bench::median_seconds(
        ROUNDS, [&] { (void)looks::cond_looks(handle, 0, BLOCK); }, [&] { handle.changed(); });
    (void)looks::cond_looks(handle, 0, BLOCK);
    const double page_kept = bench::median_seconds(ROUNDS, [&] { (void)looks::cond_looks(handle, 0, BLOCK); });
    std::printf("conditional formats: %u rules over %u cells at 1920 x 1080 (load %s)\n", 10'000u, ROWS * COLS,
                bench::load_average().c_str());
    std::printf("  first frame, gathering the statistics  %9.1f ms\n", first * 1e3);
    std::printf("  a frame with the statistics kept       %9.2f ms\n", kept * 1e3);
    std::printf("  a frame with the last looks kept       %9.2f ms\n", later * 1e3);
    std::printf("  one screen down per frame              %9.2f ms\n", scroll * 1e3);
    std::printf("  the kernel's page looks of the block, gathering %9.1f ms\n", page_first * 1e3);
    std::printf("  the kernel's page looks, statistics kept        %9.2f ms\n", page_kept * 1e3);
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/cond_peers.py' " + std::to_string(ROWS) +
                            " " + std::to_string(COLS) + " " + std::to_string(ROUNDS);
    std::fflush(stdout);  // the peer's line comes after ours
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}
