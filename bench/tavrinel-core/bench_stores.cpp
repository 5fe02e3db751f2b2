// The shared stores beside their floors: a settings write beside a plain
// atomic replacement of the same bytes, a journaled word addition beside a
// python3 durable replace of the same list and beside the office suite's own
// user dictionary, and a read of the custom list beside a plain read with
// UTF-8 validation.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-core/settings_store.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace fs = std::filesystem;
namespace settings = tavrinel_core::settings_store;
namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;

// On the disk, where flushes cost what they cost a user; BENCH_DIR moves it.
const fs::path& work() {
    // The static is initialised once, on the first call, so the directory is created then and each
    // later call returns the same path. The process id keeps runs that overlap in time apart.
    static const fs::path dir = [] {
        const char* base = std::getenv("BENCH_DIR");
        fs::path d = fs::path(base ? base : "/var/tmp") / ("tavrinel-bench-core-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The temporary stream truncates any existing file and closes at the end of the statement, so the
// bytes can be read back at once. It asks for no flush to the disk, so it serves only for untimed
// set-up.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// 512 favourites and 256 other keys filling 262,144 bytes exactly.
settings::Values full_settings() {
    settings::Values v;
    for (int i = 0; i < 512; ++i) {
        char hex[65];
        // Zero padding makes each name exactly 64 hex digits, and the counter keeps them distinct.
        // The 65th byte of the buffer holds the terminating null.
        std::snprintf(hex, sizeof hex, "%064x", i);
        v.emplace(std::string(settings::FAVOURITE_PREFIX) + hex, "1");
    }
    // Each favourite counts as an 82-byte key, a 1-byte value and 2 bytes of separators: 512 * 85
    // = 43,520 bytes.
    const std::size_t favourites = 512 * (82 + 1 + 2);
    // With the limit at 262,144 bytes, 218,624 remain, or 854 for each of the 256 other keys.
    // Their names, key1000 to key1255, are all 7 bytes long, so each value gets 854 - 7 - 2 = 845
    // bytes.
    const std::size_t each = (settings::MAX_SERIALISED_BYTES - favourites) / 256;
    for (int i = 0; i < 256; ++i) {
        std::string key = "key" + std::to_string(1000 + i);
        v.emplace(key, std::string(each - key.size() - 2, 'v'));
    }
    // Recounts what was really stored and pads the last value with whatever the division left
    // over. The subtraction is unsigned, so the total must not exceed the limit; with the figures
    // above the padding is empty.
    std::size_t total = 0;
    for (const auto& [k, val] : v) total += k.size() + val.size() + 2;
    v.rbegin()->second += std::string(settings::MAX_SERIALISED_BYTES - total, 'v');
    return v;
}

void BM_SettingsPersist(benchmark::State& state) {
    const fs::path path = work() / "settings.tsv";
    const auto values = full_settings();
    write(path, settings::serialise(values));
    // Its low bit picks the byte appended to the value after the first byte is dropped: 'a' for 0,
    // 'b' for 1, then 'a' again. Each round thus stores a value that differs from the one before,
    // at an unchanged length.
    int i = 0;
    for (auto _ : state) {
        // Same size each round: the value of one key flips.
        auto done = settings::persist(path, {{"key1000", values.at("key1000").substr(1) + char('a' + (i++ & 1))}});
        if (!done) state.SkipWithError(done.error().english.c_str());
    }
    state.SetBytesProcessed(state.iterations() * settings::MAX_SERIALISED_BYTES);
}

// The floor for BM_SettingsPersist: the bytes are serialised once, before timing, so only the
// replacement of the file is measured.
void BM_WriteAtomicSameBytes(benchmark::State& state) {
    const fs::path path = work() / "atomic.tsv";
    const std::string bytes = settings::serialise(full_settings());
    write(path, bytes);
    for (auto _ : state)
        if (!tavrinel_core::atomic_file::write_atomic(path.string(), std::string_view(bytes)))
            state.SkipWithError("write_atomic failed");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

std::string list_of(int words) {
    std::string out;
    for (int i = 0; i < words; ++i) out += "word" + std::to_string(i) + "\n";
    return out;
}

void BM_JournaledAddition(benchmark::State& state) {
    const fs::path folder = work() / "dictionaries";
    // The library may call this function several times, for calibration and for each repetition.
    // Clearing the folder gives each call the same start, with nothing left from the call before.
    fs::remove_all(folder);
    fs::create_directories(folder);
    write(folder / "custom.dic", list_of(4095));
    // Read once, untimed, and handed to each prepare step below. It needs the read of the list
    // just written to succeed.
    const auto stamp = *store::read_custom(folder)->source.folder;
    int i = 0;
    for (auto _ : state) {
        const std::string word = "added" + std::to_string(i++);
        // Three steps are timed together as one addition: prepare the intent, apply it, then
        // dismiss it against its own snapshot. A failure in any of them ends the benchmark with an
        // error. The counter in the word never goes back during a call, so no round adds a word
        // that an earlier one used.
        auto intent = journal::prepare_add_id(folder, stamp, *journal::new_id(), word);
        if (!intent) return state.SkipWithError(intent.error().text.c_str());
        if (!intent->apply_inner(folder, std::nullopt)) return state.SkipWithError("apply failed");
        if (!journal::Recovery{*intent}.dismiss_matching(folder, intent->snapshot()))
            return state.SkipWithError("finish failed");
        // The reset below is a plain write with a cost of its own, so the clock stops for it.
        state.PauseTiming();
        // Back to 4,095 words so each round adds the 4,096th.
        write(folder / "custom.dic", list_of(4095));
        state.ResumeTiming();
    }
}

// A floor measured by a python3 script that prints its median seconds.
void python_floor(benchmark::State& state, const std::string& script, const std::string& args) {
    const std::string command = "/usr/bin/python3 " + std::string(TAVRINEL_BENCH_DIR) + "/" + script + " " + args;
    // The script runs once, before the loop, and its own median becomes the reported time;
    // starting python3 is not part of the figure.
    FILE* pipe = popen(command.c_str(), "r");
    char line[128] = {};
    // Only the first line is read, and a failed popen skips the read. A missing or non-numeric
    // line gives 0 seconds, which the loop reports as an error and not as a very fast result.
    const bool got = pipe && fgets(line, sizeof line, pipe);
    if (pipe) pclose(pipe);
    const double seconds = got ? std::atof(line) : 0;
    for (auto _ : state) {
        if (seconds <= 0) {
            state.SkipWithError("the floor could not be measured");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PythonDurableReplace(benchmark::State& state) {
    const fs::path path = work() / "floor.dic";
    // 4,096 words, the size the journaled list reaches after its addition, so both replace lists
    // of about the same length.
    write(path, list_of(4096));
    python_floor(state, "durable_replace.py", path.string() + " 51");
}

void BM_OfficeUserDictionaryAdd(benchmark::State& state) {
    python_floor(state, "office_dictionary.py", (work() / "office-profile").string() + " 21");
}

// Besides its own timing, this leaves read/custom.dic behind for the three benchmarks after it.
// They open that file without creating it, so this one has to run first in the same process.
void BM_ReadCustom(benchmark::State& state) {
    const fs::path folder = work() / "read";
    fs::create_directories(folder);
    // 256 words of 1,023 bytes and their line feeds: 262,144 bytes.
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        // The number in front makes each word distinct: "7" is followed by 1,022 fillers, "255" by
        // 1,020.
        std::string w = std::to_string(i);
        bytes += w + std::string(1023 - w.size(), 'x') + "\n";
    }
    write(folder / "custom.dic", bytes);
    for (auto _ : state) {
        auto custom = store::read_custom(folder);
        benchmark::DoNotOptimize(custom);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_PlainReadWithUtf8Check(benchmark::State& state) {
    const fs::path path = work() / "read" / "custom.dic";
    // As read_custom reads: one byte past the largest file it takes.
    std::string buffer(store::MAX_FILE_BYTES + 1, '\0');
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        // A failed read returns -1, which becomes an empty view and not a huge length. The buffer
        // is allocated once, before the loop, so unlike the next benchmark this one does not time
        // an allocation.
        benchmark::DoNotOptimize(tavrinel_unicode::utf::valid_utf8(std::string_view(buffer.data(), n > 0 ? n : 0)));
    }
    state.SetBytesProcessed(state.iterations() * store::MAX_FILE_BYTES);
}

// read_custom's two parts: the read into a buffer of its own, as the
// words keep it, and the check and split of the bytes into words.
void BM_PlainReadIntoItsOwnBuffer(benchmark::State& state) {
    const fs::path path = work() / "read" / "custom.dic";
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::string buffer;
        // Lets read fill the new storage directly, without zeroing it first as resize would. The
        // returned count becomes the string's length, so a failed read leaves it empty. The string
        // is made anew each round, which puts its allocation inside the timing.
        buffer.resize_and_overwrite(size, [&](char* p, std::size_t n) {
            const ssize_t got = ::read(fd, p, n);
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        });
        ::close(fd);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ParseCustomWords(benchmark::State& state) {
    std::string bytes;
    {
        // The inner scope closes the file before timing starts, so the loop below measures parsing
        // alone.
        std::ifstream in(work() / "read" / "custom.dic", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (auto _ : state) benchmark::DoNotOptimize(store::parse_views(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_SettingsPersist)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteAtomicSameBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JournaledAddition)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// One iteration is enough, because the script has already taken the median and each iteration
// would only report the same number again.
BENCHMARK(BM_PythonDurableReplace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OfficeUserDictionaryAdd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
// Benchmarks run in the order registered here, so this line must stay ahead of the three that
// reuse its file.
BENCHMARK(BM_ReadCustom)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainReadWithUtf8Check)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainReadIntoItsOwnBuffer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseCustomWords)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // With an error code, a failed clean-up does not throw and the results already printed stand.
    std::error_code ec;
    fs::remove_all(work(), ec);
    return 0;
}
