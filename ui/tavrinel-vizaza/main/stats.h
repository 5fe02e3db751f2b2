#pragma once
// Frame statistics of a measuring run: the samples' median and 95th
// percentile, and the JSON report the run leaves behind.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::stats {

// The first frames warm caches up and are not measured.
inline constexpr std::uint64_t WARMUP_FRAMES = 10;
inline constexpr double BUDGET_MS = 1000.0 / 60.0;
inline constexpr std::uint32_t USED_ROWS = 1'000'000;
inline constexpr char UNAVAILABLE[] = "unavailable";

struct Spread {
    double median = 0;
    double p95 = 0;
};

// Median (the upper middle for an even count) and nearest-rank p95 of a
// non-empty list; an empty one gives zeros.
Spread spread(std::span<const double> samples);

// Each with six decimals, joined by ",".
std::string sample_text(std::span<const double> samples);

// The shortest decimal that reads back as the same number: 1, 1.25.
std::string number_text(double value);

// The variable's text, or "unavailable" when unset or not UTF-8.
std::string source_text(const char* variable);

struct Report {
    std::string commit = UNAVAILABLE;
    std::string tree_sha256 = UNAVAILABLE;
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
    double scale = 1;
    std::vector<double> cpu_ms;
    std::vector<double> interval_ms;
};

std::string report_json(const Report& report);

// "frame stats: PATH (N frames, CPU p95 X ms, interval p95 Y ms)".
std::string summary_line(std::string_view path, const Report& report);

}  // namespace tavrinel_vizaza::stats
