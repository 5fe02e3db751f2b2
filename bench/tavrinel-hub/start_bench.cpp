// The start centre's start beside the reference start centre's under one
// Xvfb (start_reference.sh): "--quit-after 0" to its "window id" line and a
// screenshot of the plain scene, each against soffice to its start centre
// mapped; and an untouched window, which draws no frame in 10 s. Then each
// program to its first settled frame beside soffice's start centre and
// writer to their windows. "--office DIR" runs a windowed office from its
// program folder in place of the installed one.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"

namespace {

constexpr int ROUNDS = 5;

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::vector<double> all_of(const std::string& out, const std::string& name) {
    std::vector<double> v;
    std::istringstream in(out);
    for (std::string key; in >> key;) {
        double x = 0;
        in >> x;
        if (key == name) v.push_back(x);
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::string office_dir;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--office") office_dir = argv[i + 1];
    const std::string out =
        bench::shell(std::string(TAVRINEL_BENCH_DIR) + "/start_reference.sh '" + TAVRINEL_HUB_PROGRAM + "' '" +
                     TAVRINEL_FONTS_BUILD_DIR + "' " + std::to_string(ROUNDS) + " '" + TAVRINEL_WRITE_PROGRAM + "' '" +
                     office_dir + "' 2>/dev/null");
    const auto start = all_of(out, "hub-start"), shot = all_of(out, "hub-shot"), office = all_of(out, "office-start");
    if (start.empty() || shot.empty()) {
        std::printf("the start centre did not start under Xvfb\n");
        return 1;
    }
    const double s = bench::median(start), p = bench::median(shot);
    std::printf("--quit-after 0 to the window id line: %.1f ms\n", s * 1e3);
    std::printf("--screenshot, plain scene, 1440x900 scale 2: %.1f ms\n", p * 1e3);
    if (office.empty()) {
        std::printf("reference start centre: no window measured (soffice, Xvfb, xdotool)\n");
    } else {
        const double o = bench::median(office);
        std::printf(
            "soffice --norestore to its start centre mapped: %.1f ms (start %.1f times, screenshot %.1f times)\n",
            o * 1e3, o / s, o / p);
    }
    const auto hub = all_of(out, "hub-settled"), write = all_of(out, "write-settled");
    const auto writer = all_of(out, "office-writer");
    const auto row = [](const char* name, const std::vector<double>& ours, const std::vector<double>& peer,
                        const char* peer_name) {
        if (ours.empty()) return;
        const double o = bench::median(ours);
        if (peer.empty())
            std::printf("%s to its first settled frame: %.1f ms (%s: no window measured)\n", name, o * 1e3, peer_name);
        else
            std::printf("%s to its first settled frame: %.1f ms, %s to its window %.1f ms (%.2f ×)\n", name, o * 1e3,
                        peer_name, bench::median(peer) * 1e3, o / bench::median(peer));
    };
    row("start centre", hub, office, "soffice's start centre");
    row("word processor", write, writer, "soffice --writer");
    std::printf("frames of an untouched window: %.0f after 0.5 s, %.0f after 10 s\n",
                bench::figure(out, "hub-frames-500"), bench::figure(out, "hub-frames-10000"));
    std::printf("medians of %zu and %zu; load average %s\n", start.size(), office.size(), load().c_str());
    return 0;
}
