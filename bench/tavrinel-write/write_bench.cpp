/*
 * Times settings loading, ribbon layout with key tips, and template lookup under Google Benchmark.
 * The two settings benchmarks share one temporary file, written on the first call to settings_file
 * and reused after that, so the plain read gives a floor for the load time on identical bytes.
 * Inputs are prepared before each timing loop, and results go through DoNotOptimize so the
 * compiler can't drop the work.
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavrinel-write/model/keytips.h"
#include "tavrinel-write/model/ribbon.h"
#include "tavrinel-write/model/settings.h"
#include "tavrinel-write/model/templates.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrinel_write;

// 768 entries filling the 262,144-byte cap, Cyrillic values included.
const fs::path& settings_file() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / ("bench-write-settings-" + std::to_string(::getpid()) + ".tsv");
        std::string text;
        const std::string value(300, 'v');
        for (int i = 0; text.size() < 262144 - 400; ++i)
            text += "key" + std::to_string(i) + "\t" + (i % 2 ? value : std::string("значение ") + value) + "\n";
        // The longest entry is 325 bytes, so the loop ends below 262,144 - 400 + 325; resize
        // therefore grows the text with zero bytes and never cuts a Cyrillic letter in half.
        text.resize(262144 - 1);
        text += "\n";
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

bool valid_utf8(const std::vector<unsigned char>& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // The lead byte gives the length: 0xD0 >> 5 is 6, so two bytes. A stray continuation byte
        // such as 0x80 matches no case and gives 0, which is refused.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void SettingsLoad(benchmark::State& state) {
    const fs::path& p = settings_file();
    for (auto _ : state) benchmark::DoNotOptimize(settings::Settings::load(p));
}
BENCHMARK(SettingsLoad);

// The reference: one read of the file and a UTF-8 check.
void SettingsPlainRead(benchmark::State& state) {
    const fs::path& p = settings_file();
    std::vector<unsigned char> buffer(262145);
    for (auto _ : state) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        // A read that returns -1 becomes an empty range instead of an iterator before begin().
        std::vector<unsigned char> bytes(buffer.begin(), buffer.begin() + (n > 0 ? n : 0));
        benchmark::DoNotOptimize(valid_utf8(bytes));
    }
}
BENCHMARK(SettingsPlainRead);

// What a frame in key-tip mode does: lay out the widest tab, tip 200 targets.
void RibbonRelayoutAndKeyTips(benchmark::State& state) {
    std::vector<ribbon::GroupSize> sizes;
    std::vector<std::string> labels;
    for (std::size_t t = 0; t < ribbon::TAB_COUNT; ++t)
        for (const auto& g : ribbon::tab(t)) labels.emplace_back(g.label);
    for (const auto& g : ribbon::INSERT) sizes.push_back({180, 60, g.priority, 0});
    std::vector<keytips::Target> targets;
    // With fewer than 200 labels the modulo wraps, so several targets carry the same text.
    for (int i = 0; i < 200; ++i)
        targets.push_back({tavrinel_ui::ui::Id::of("t").with(i), labels[static_cast<std::size_t>(i) % labels.size()]});
    for (auto _ : state) {
        benchmark::DoNotOptimize(ribbon::relayout(900, sizes));
        benchmark::DoNotOptimize(keytips::assign(targets));
    }
}
BENCHMARK(RibbonRelayoutAndKeyTips);

void TemplateBytes(benchmark::State& state) {
    const std::string ids[] = {"business-letter", "reconciliation-act-a4", "meeting-notes", "memo", "Memo-a4"};
    std::size_t i = 0;
    // The divisor must match the length of ids.
    for (auto _ : state) benchmark::DoNotOptimize(templates::bytes(ids[i++ % 5]));
}
BENCHMARK(TemplateBytes);

}  // namespace

BENCHMARK_MAIN();
