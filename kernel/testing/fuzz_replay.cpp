// The replays of fuzz targets: the inputs of a target run one by one, a
// failing input aborting through the sanitizers, naming the file. An input
// that runs longer than the time limit fails too: a saved timeout must stay
// fixed, not merely finish. TAVRINEL_FUZZ_REPLAY_SECONDS sets the limit.
#include "testing/fuzz_replay.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Under the sanitizers; the fuzzers' own runs flag an input after much less
// work, and none of our saved inputs needs more than a second or two.
constexpr int DEFAULT_LIMIT_SECONDS = 10;

std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file()) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

int limit_seconds() {
    const char* text = std::getenv("TAVRINEL_FUZZ_REPLAY_SECONDS");
    int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : DEFAULT_LIMIT_SECONDS;
}

// Ends the process when one input runs past the limit; an input caught in a
// loop would otherwise hold the replay until CTest's own timeout, which
// names no file.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void start(const std::filesystem::path& file) {
        std::lock_guard lock(mutex_);
        current_ = file;
        deadline_ = std::chrono::steady_clock::now() + limit_;
        ++generation_;
        wake_.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        current_.clear();
        ++generation_;
    }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (current_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto generation = generation_;
            if (!wake_.wait_until(lock, deadline_, [&] { return done_ || generation_ != generation; })) {
                std::fprintf(stderr, "time limit of %lld s exceeded by %s\n", static_cast<long long>(limit_.count()),
                             current_.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::filesystem::path current_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t generation_ = 0;
    bool done_ = false;
    std::thread thread_;
};

void replay(tavrinel_testing::FuzzEntry entry, const std::filesystem::path& file, Watchdog& watchdog) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    // A fresh copy, so that a read past the end lands in a redzone.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    auto began = std::chrono::steady_clock::now();
    watchdog.start(file);
    entry(exact.data(), exact.size());
    watchdog.stop();
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (took >= 1.0) std::fprintf(stderr, "  took %.1f s\n", took);
}

std::map<std::string, tavrinel_testing::FuzzEntry>& entries() {
    static std::map<std::string, tavrinel_testing::FuzzEntry> all;
    return all;
}

}  // namespace

namespace tavrinel_testing {

bool register_fuzz_entry(const char* name, FuzzEntry entry) {
    return entries().emplace(name, entry).second;
}

int replay_fuzz_inputs(FuzzEntry entry, int count, char** folders) {
    auto corpus = files_in(folders[0]);
    if (corpus.empty()) {
        std::fprintf(stderr, "no seed inputs in %s: every fuzz target keeps a small corpus\n", folders[0]);
        return 1;
    }
    Watchdog watchdog{std::chrono::seconds(limit_seconds())};
    std::size_t replayed = 0;
    for (int i = 0; i < count; ++i) {
        for (const auto& file : i == 0 ? corpus : files_in(folders[i])) {
            replay(entry, file, watchdog);
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    return 0;
}

bool fuzz_replay_asked(int argc, char** argv, int& status) {
    if (argc < 2 || std::string_view(argv[1]) != "--fuzz-replay") return false;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s --fuzz-replay NAME CORPUS_DIR [REGRESSIONS_DIR]\n", argv[0]);
        status = 2;
        return true;
    }
    auto found = entries().find(argv[2]);
    if (found == entries().end()) {
        std::fprintf(stderr, "no fuzz target named %s in this program\n", argv[2]);
        status = 2;
        return true;
    }
    status = replay_fuzz_inputs(found->second, argc - 3, argv + 3);
    return true;
}

}  // namespace tavrinel_testing
