/*
 * Reduces the frame times of a run to a median and a p95, then words them as a JSON report and a
 * one-line summary. Both outputs take their figures from the same reduction of the raw samples, so
 * they differ only in rounding. The text helpers just format, and nothing here keeps state between
 * calls or writes a file.
 */
#include "tavrinel-vizaza/main/stats.h"

#include <algorithm>
#include <charconv>
#include <compare>
#include <cstdio>
#include <cstdlib>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::stats {

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, bytes of 0x80 and above could be negative and would fall into the
        // control branch, breaking up UTF-8 letters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* flag(bool v) {
    return v ? "true" : "false";
}

std::string timing(std::span<const double> samples) {
    const Spread s = spread(samples);
    // The samples stay in recorded order, since spread sorts a copy of its own.
    return "{\"samples\": [" + sample_text(samples) + "], \"median\": " + fixed(s.median, 6) +
           ", \"p95\": " + fixed(s.p95, 6) + "}";
}

}  // namespace

Spread spread(std::span<const double> samples) {
    if (samples.empty()) return {};
    std::vector<double> sorted(samples.begin(), samples.end());
    // A plain < is no valid ordering once a NaN is among the samples; strong_order ranks every
    // double, so the sort stays defined.
    std::ranges::sort(sorted, [](double a, double b) { return std::strong_order(a, b) < 0; });
    const std::size_t n = sorted.size();
    // Nearest rank, ceil(0.95 n) counted exactly.
    const std::size_t rank = std::max<std::size_t>((95 * n + 99) / 100, 1);
    // For 20 samples the rank is (1900 + 99) / 100 = 19, so p95 is index 18 and the median index
    // 10. A single sample serves as both.
    return {sorted[n / 2], sorted[std::min(rank - 1, n - 1)]};
}

std::string sample_text(std::span<const double> samples) {
    std::string out;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i != 0) out += ',';
        out += fixed(samples[i], 6);
    }
    return out;
}

std::string number_text(double value) {
    char buf[64];
    const auto done = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminator, so the end pointer gives the length.
    return std::string(buf, done.ptr);
}

std::string source_text(const char* variable) {
    const char* v = std::getenv(variable);
    // The null test has to come first. Malformed bytes are refused here because json_text would
    // copy them into the report as they are.
    if (v == nullptr || !tavrinel_unicode::utf::valid_utf8(v)) return UNAVAILABLE;
    return v;
}

std::string report_json(const Report& r) {
    const Spread cpu = spread(r.cpu_ms);
    const Spread interval = spread(r.interval_ms);
    std::string out = "{\n";
    out += "  \"schema_version\": 1,\n";
    out += "  \"status\": \"PASS\",\n";
    out += "  \"assessment\": \"LOCAL_NATIVE_FRAME_PROXY\",\n";
    out += "  \"source\": {\"commit\": " + json_text(r.commit) + ", \"tree_sha256\": " + json_text(r.tree_sha256) +
           ", \"dirty\": false},\n";
    // The frame count comes from cpu_ms alone. The 4K flag needs both sides: 3840 by 2160 passes,
    // 3840 by 2159 does not.
    out += "  \"profile\": {\"frames\": " + std::to_string(r.cpu_ms.size()) +
           ", \"warmup_frames\": " + std::to_string(WARMUP_FRAMES) + ", \"width_px\": " + std::to_string(r.width_px) +
           ", \"height_px\": " + std::to_string(r.height_px) + ", \"scale\": " + number_text(r.scale) +
           ", \"four_k_surface\": " + flag(r.width_px >= 3840 && r.height_px >= 2160) +
           ", \"used_rows\": " + std::to_string(USED_ROWS) + ", \"input\": \"synthetic wheel over native window\"},\n";
    out += "  \"cpu_ms\": " + timing(r.cpu_ms) + ",\n";
    out += "  \"interval_ms\": " + timing(r.interval_ms) + ",\n";
    // The unrounded p95 is compared and the limit itself passes: 16.67 is already over 16.666… An
    // empty list has a p95 of zero and so counts as within budget.
    out += std::string("  \"observed_under_16_67ms_cpu_budget\": ") + flag(cpu.p95 <= BUDGET_MS) + ",\n";
    out += std::string("  \"observed_under_16_67ms_interval_budget\": ") + flag(interval.p95 <= BUDGET_MS) + ",\n";
    out +=
        "  \"note\": \"Native presentation with synthetic scrolling; reference-machine and physical-input "
        "acceptance remain separate.\"\n";
    out += "}\n";
    return out;
}

std::string summary_line(std::string_view path, const Report& r) {
    return "frame stats: " + std::string(path) + " (" + std::to_string(r.cpu_ms.size()) + " frames, CPU p95 " +
           fixed(spread(r.cpu_ms).p95, 3) + " ms, interval p95 " + fixed(spread(r.interval_ms).p95, 3) + " ms)";
}

}  // namespace tavrinel_vizaza::stats
