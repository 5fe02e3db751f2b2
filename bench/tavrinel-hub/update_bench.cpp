// The update page's poll, timed once a frame would call it: over the
// demonstration source while it downloads (an event every poll) and idle.
#include <chrono>
#include <cstdio>
#include <vector>

#include "../common/median.h"
#include "tavrinel-hub/model/update_panel.h"

int main() {
    using Clock = std::chrono::steady_clock;
    namespace up = tavrinel_hub::updates;
    constexpr int POLLS = 20'000;
    auto u = up::Updater::demo();
    u.check(0);
    u.poll(1'000);
    u.download(1'000);
    std::vector<double> busy, idle;
    for (int i = 0; i < POLLS; ++i) {
        // Within the three simulated seconds: one progress event a poll.
        auto t = Clock::now();
        u.poll(1'000 + static_cast<std::uint64_t>(i) % 2'999);
        busy.push_back(bench::ms(Clock::now() - t) * 1000.0);
    }
    u.cancel();
    for (int i = 0; i < POLLS; ++i) {
        auto t = Clock::now();
        u.poll(10'000);
        idle.push_back(bench::ms(Clock::now() - t) * 1000.0);
    }
    std::printf("update panel poll: with an event median %.2f us, idle %.2f us (line 50 us) (load %s)\n",
                bench::median(busy), bench::median(idle), bench::load_average().c_str());
    return 0;
}
