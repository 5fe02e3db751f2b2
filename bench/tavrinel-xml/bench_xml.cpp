// Parsing a 50 MB worksheet part into the element tree, side by side with
// expat building the same tree in its callbacks.
#include "tavrinel-xml/parser.h"

#include "expat_tree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr std::string_view MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string column_name(int c) {
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

// A sheet of numbers, shared-string references, formulas and inline strings,
// written as spreadsheet programs write them.
const std::string& worksheet() {
    static const std::string sheet = [] {
        constexpr std::size_t TARGET = 50u << 20;
        std::mt19937 rng(1);
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<dimension ref=\"A1:L999999\"/><sheetData>";
        for (int row = 1; s.size() < TARGET; ++row) {
            s += "<row r=\"" + std::to_string(row) + "\" spans=\"1:12\">";
            for (int c = 0; c < 12; ++c) {
                std::string ref = column_name(c) + std::to_string(row);
                switch (c % 4) {
                case 0: s += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + "</v></c>"; break;
                case 1: s += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c>"; break;
                case 2: s += "<c r=\"" + ref + "\"><f>SUM(A" + std::to_string(row) + ":B" + std::to_string(row) + ")</f><v>" + std::to_string(rng() % 1000) + "</v></c>"; break;
                default: s += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Товар &amp; услуга " + std::to_string(rng() % 100) + "</t></is></c>"; break;
                }
            }
            s += "</row>";
        }
        s += "</sheetData></worksheet>";
        return s;
    }();
    return sheet;
}

std::optional<std::string_view> spreadsheet_prefix(std::string_view uri) {
    if (uri == MAIN) return "x";
    return std::nullopt;
}

// Against the parser's cap of 4,000,000 start tags per document.
double start_tags() {
    const std::string& s = worksheet();
    double n = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '<' && s[i + 1] != '/' && s[i + 1] != '?') ++n;
    return n;
}

void report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * worksheet().size()));
    static const double tags = start_tags();
    state.counters["start_tags"] = tags;
    state.counters["MB"] = static_cast<double>(worksheet().size()) / (1 << 20);
}

void BM_complete_mapped(benchmark::State& state) {
    for (auto _ : state) {
        auto r = tavrinel_xml::parse_complete(worksheet(), spreadsheet_prefix);
        if (!r) state.SkipWithError(r.error().display().c_str());
        benchmark::DoNotOptimize(r);
    }
    report(state);
}

void BM_plain_mapped(benchmark::State& state) {
    for (auto _ : state) {
        auto r = tavrinel_xml::parse(worksheet(), spreadsheet_prefix);
        if (!r) state.SkipWithError(r.error().display().c_str());
        benchmark::DoNotOptimize(r);
    }
    report(state);
}

// Same names as expat's: "{uri}local".
void BM_complete_clark(benchmark::State& state) {
    for (auto _ : state) {
        auto r = tavrinel_xml::parse_complete(worksheet());
        if (!r) state.SkipWithError(r.error().display().c_str());
        benchmark::DoNotOptimize(r);
    }
    report(state);
}

void BM_expat_tree(benchmark::State& state) {
    for (auto _ : state) {
        auto r = tavrinel_xml::reference::ExpatTree::parse(worksheet());
        if (!r) state.SkipWithError("expat failed");
        benchmark::DoNotOptimize(r);
    }
    report(state);
}

BENCHMARK(BM_expat_tree)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_complete_clark)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_complete_mapped)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_plain_mapped)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
