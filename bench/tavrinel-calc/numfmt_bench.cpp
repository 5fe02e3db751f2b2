// Rendering 1,000,000 (value, code) pairs drawn from 50 common codes, side by
// side with ssf (npm) under node on the same pairs. Prints the throughput of
// each, the median of five runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc/format/render.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace numfmt = tavrinel_calc::numfmt;

enum class Kind { Amount, Small, Serial, Time, Fraction };

struct Common {
    const char* code;
    Kind kind;
};

const Common kCodes[] = {
    {"General", Kind::Amount},
    {"0", Kind::Amount},
    {"0.00", Kind::Amount},
    {"#,##0", Kind::Amount},
    {"#,##0.00", Kind::Amount},
    {"#,##0_);(#,##0)", Kind::Amount},
    {"#,##0_);[Red](#,##0)", Kind::Amount},
    {"#,##0.00_);(#,##0.00)", Kind::Amount},
    {"#,##0.00_);[Red](#,##0.00)", Kind::Amount},
    {"$#,##0_);($#,##0)", Kind::Amount},
    {"$#,##0.00_);[Red]($#,##0.00)", Kind::Amount},
    {"0%", Kind::Small},
    {"0.00%", Kind::Small},
    {"0.00E+00", Kind::Amount},
    {"##0.0E+0", Kind::Amount},
    {"# ?/?", Kind::Fraction},
    {"# ??/??", Kind::Fraction},
    {"m/d/yyyy", Kind::Serial},
    {"d-mmm-yy", Kind::Serial},
    {"d-mmm", Kind::Serial},
    {"mmm-yy", Kind::Serial},
    {"h:mm AM/PM", Kind::Time},
    {"h:mm:ss AM/PM", Kind::Time},
    {"h:mm", Kind::Time},
    {"h:mm:ss", Kind::Time},
    {"m/d/yyyy h:mm", Kind::Serial},
    {"mm:ss", Kind::Time},
    {"[h]:mm:ss", Kind::Time},
    {"mm:ss.0", Kind::Time},
    {"##0.0", Kind::Amount},
    {"@", Kind::Amount},
    {"yyyy-mm-dd", Kind::Serial},
    {"yyyy-mm-dd hh:mm:ss", Kind::Serial},
    {"dddd, mmmm d, yyyy", Kind::Serial},
    {"mmmm yyyy", Kind::Serial},
    {"#,##0.000", Kind::Amount},
    {"0.0", Kind::Amount},
    {"0.000", Kind::Amount},
    {"#,##0 \"kg\"", Kind::Amount},
    {"\"Total: \"#,##0.00", Kind::Amount},
    {"[Blue]#,##0;[Red]-#,##0", Kind::Amount},
    {"#,##0.00;(#,##0.00);\"-\"", Kind::Amount},
    {"[>=1000]#,##0,\"K\";0", Kind::Amount},
    {"0.0%", Kind::Small},
    {"#,##0,,\"M\"", Kind::Amount},
    {"00000", Kind::Amount},
    {"[$€-407]#,##0.00", Kind::Amount},
    {"0.00E+00;-0.00E+00", Kind::Amount},
    {"[h]:mm", Kind::Time},
    {"mm/dd/yy", Kind::Serial},
};
static_assert(std::size(kCodes) == 50);

constexpr std::size_t kPairs = 1'000'000;

struct Pair {
    std::uint32_t code;
    double value;
};

std::vector<Pair> pairs() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Pair> out;
    out.reserve(kPairs);
    for (std::size_t i = 0; i < kPairs; ++i) {
        std::uint32_t c = std::uint32_t(rng() % std::size(kCodes));
        double v = 0;
        switch (kCodes[c].kind) {
            case Kind::Amount:
                v = (unit(rng) - 0.3) * std::pow(10, unit(rng) * 8);
                break;
            case Kind::Small:
                v = unit(rng) * 2 - 0.5;
                break;
            case Kind::Serial:
                v = 30000 + unit(rng) * 20000;
                break;
            case Kind::Time:
                v = unit(rng) * 1.5;
                break;
            case Kind::Fraction:
                v = unit(rng) * 100;
                break;
        }
        out.push_back({c, v});
    }
    return out;
}

double ours_ms(const std::vector<Pair>& ps, std::size_t& bytes) {
    std::vector<std::string> codes;
    for (const Common& c : kCodes) codes.emplace_back(c.code);
    auto t0 = Clock::now();
    bytes = 0;
    for (const Pair& p : ps)
        bytes +=
            numfmt::format_number_in(p.value, codes[p.code], numfmt::ENGLISH, tavrinel_calc::date::DateSystem::Date1900)
                .size();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

// "ours" as the argument skips the ssf run.
int main(int argc, char** argv) {
    const std::vector<Pair> ps = pairs();
    std::vector<double> runs;
    std::size_t bytes = 0;
    for (int k = 0; k < 5; ++k) runs.push_back(ours_ms(ps, bytes));
    std::sort(runs.begin(), runs.end());
    double ms = runs[2];
    std::printf("tavrinel  %zu pairs, 50 codes: %8.1f ms  %6.2f M pairs/s  (%zu bytes of text)\n", kPairs, ms,
                double(kPairs) / ms / 1000, bytes);
    std::fflush(stdout);

    if (argc > 1 && std::string(argv[1]) == "ours") return 0;
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/ssf/package.json";
    if (!std::ifstream(module)) {
        std::printf("ssf not installed (tools/setup)\n");
        return 0;
    }
    std::string path = "/tmp/bench-numfmt-pairs.tsv";
    {
        std::ofstream f(path);
        for (const Common& c : kCodes) f << c.code << '\n';
        f << "--\n";
        char buf[40];
        for (const Pair& p : ps) {
            std::snprintf(buf, sizeof buf, "%u\t%.17g\n", p.code, p.value);
            f << buf;
        }
    }
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + SSF_SCRIPT + "' '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::printf("ssf run failed\n");
    std::remove(path.c_str());
}
