// Reading 1,000,000 typed numbers beside python3's float over the same texts
// with the comma replaced (the floor of the work), and a 9,999-cell series
// from one cell beside LibreOffice Calc's fillSeries with the same end, in
// one run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace fill = tavrinel_vizaza::fill;

constexpr int ROUNDS = 7;
constexpr std::size_t TEXTS = 1'000'000;
constexpr unsigned SEED = 45205;

// Numbers as people type them: groups, a comma, a sign, now and then an exponent.
std::vector<std::string> typed_texts() {
    std::mt19937 rng(SEED);
    std::vector<std::string> out;
    out.reserve(TEXTS);
    for (std::size_t i = 0; i < TEXTS; ++i) {
        const std::uint64_t whole = rng() % 10'000'000;
        std::string s = rng() % 4 == 0 ? "-" : "";
        std::string digits = std::to_string(whole);
        for (std::size_t k = digits.size(); k > 3; k -= 3) digits.insert(k - 3, " ");
        s += digits;
        if (rng() % 2) s += "," + std::to_string(rng() % 1000);
        if (rng() % 16 == 0) s += "e" + std::to_string(rng() % 20);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

int main() {
    const auto texts = typed_texts();
    double sum = 0;
    const double s = bench::median_seconds(ROUNDS, [&] {
        for (const auto& t : texts) sum += fill::parse_number(t).value_or(0);
    });
    std::printf("fill::parse_number over %zu typed texts: %.1f ns a text (checksum %.3g)\n", TEXTS, s * 1e9 / TEXTS,
                sum);
    {
        const char* path = "/tmp/vizaza-typed-bench.txt";
        FILE* f = std::fopen(path, "w");
        for (const auto& t : texts) std::fprintf(f, "%s\n", t.c_str());
        std::fclose(f);
        const std::string cmd =
            "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/typed_peers.py' " + path + " " + std::to_string(ROUNDS);
        if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
    }
    auto made = app::App::make();
    if (!made) return 1;
    app::App a = std::move(*made);
    a.reset_view();
    if (auto failed = a.input_cell(0, 0, "1")) std::printf("input: %s\n", failed->c_str());
    a.anchor = a.cursor = {0, 0};
    app::SeriesDialog d;
    d.step.text = "1";
    d.stop.text = "10000";
    std::size_t written = 0;
    // Undo selects the cells it restored: the series starts from A1 again.
    const double series = bench::median_seconds(
        ROUNDS, [&] { written = a.apply_series(d).value_or(0); },
        [&] {
            a.undo_step();
            a.anchor = a.cursor = {0, 0};
        });
    std::printf("series of %zu cells from one cell, one step: %.1f ms\n", written, series * 1e3);
    const std::string cmd =
        "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/typed_peers.py' --series " + std::to_string(ROUNDS);
    if (std::system(cmd.c_str()) != 0) std::printf("peer run failed\n");
}
