// The settings workers of the test program: one that stops itself at a
// named step of its write, so a test can kill it there, and a writer that
// keeps changing its own keys through a store for a while.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tavrinel-file-platform/platform.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"

namespace hub_test {

// The step ("lock", "read", "temporary", "write", "flush", "rename",
// "folder") after which the worker stops itself, once: only while the arm
// file exists, which it removes first.
inline constexpr const char* STOP_STEP_VARIABLE = "HUB_TEST_STOP_STEP";
inline constexpr const char* STOP_ARM_VARIABLE = "HUB_TEST_STOP_ARM";

class StoppingPlatform final : public tavrinel_file_platform::Platform {
  public:
    using File = tavrinel_file_platform::File;
    using IoError = tavrinel_file_platform::IoError;

    std::expected<File, IoError> open_or_create(const std::string& path, bool must_be_new) const override {
        auto r = Platform::open_or_create(path, must_be_new);
        if (path.ends_with("tsv.tmp")) at("temporary");
        return r;
    }
    std::expected<void, IoError> lock_whole(const File& file) const override {
        auto r = Platform::lock_whole(file);
        if (r) at("lock");
        return r;
    }
    std::expected<std::string, IoError> read_head(const File& file, std::size_t max_bytes) const override {
        auto r = Platform::read_head(file, max_bytes);
        at("read");
        return r;
    }
    std::expected<void, IoError> write_all(const File& file, std::string_view data) const override {
        auto r = Platform::write_all(file, data);
        at("write");
        return r;
    }
    std::expected<void, IoError> flush(const File& file) const override {
        auto r = Platform::flush(file);
        at("flush");
        return r;
    }
    std::expected<void, IoError> rename_replace(const std::string& from, const std::string& to) const override {
        auto r = Platform::rename_replace(from, to);
        at("rename");
        return r;
    }
    std::expected<void, IoError> flush_folder(const std::string& path) const override {
        auto r = Platform::flush_folder(path);
        at("folder");
        return r;
    }

  private:
    static void at(const char* step) {
        const char* wanted = std::getenv(STOP_STEP_VARIABLE);
        const char* arm = std::getenv(STOP_ARM_VARIABLE);
        if (!wanted || !arm || std::string(wanted) != step) return;
        if (::unlink(arm) != 0) return;
        ::raise(SIGSTOP);
    }
};

inline constexpr const char* WRITER_FILE_VARIABLE = "HUB_TEST_SETTINGS";
inline constexpr const char* WRITER_NAME_VARIABLE = "HUB_TEST_WRITER";
inline constexpr const char* WRITER_SECONDS_VARIABLE = "HUB_TEST_WRITER_SECONDS";
inline constexpr int WRITER_KEYS = 16;

// Sets "<name>.<k>" to a rising count for the given time, then waits for
// the store to confirm and notes each key's last value.
inline int settings_writer() {
    const char* file = std::getenv(WRITER_FILE_VARIABLE);
    const char* name = std::getenv(WRITER_NAME_VARIABLE);
    const char* seconds = std::getenv(WRITER_SECONDS_VARIABLE);
    if (!file || !name || !seconds) return 2;
    tavrinel_hub::settings_worker::Store store(
        file, tavrinel_hub::content_worker::WorkerCommand{
                  TAVRINEL_HUB_PROGRAM, {"--settings-worker"}, std::chrono::seconds(20)});
    std::map<std::string, std::string> last;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    std::uint64_t seen = 0;
    for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
        std::string key = std::string(name) + "." + std::to_string(n % WRITER_KEYS);
        if (store.set(key, std::to_string(n))) last[key] = std::to_string(n);
        if (auto snap = store.snapshot(seen)) seen = snap->revision;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((store.has_pending() || store.is_busy()) && std::chrono::steady_clock::now() < give_up) {
        if (auto snap = store.snapshot(seen)) {
            seen = snap->revision;
            if (snap->error) store.retry();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (store.has_pending()) return 3;
    std::ofstream out(std::string(file) + "." + name + ".expected");
    for (const auto& [k, v] : last) out << k << "\t" << v << "\n";
    return 0;
}

// The editors' way: the shared writer called directly, waiting a bounded
// time for the lock, one change a call.
inline int settings_editor() {
    namespace store = tavrinel_core::settings_store;
    const char* file = std::getenv(WRITER_FILE_VARIABLE);
    const char* name = std::getenv(WRITER_NAME_VARIABLE);
    const char* seconds = std::getenv(WRITER_SECONDS_VARIABLE);
    if (!file || !name || !seconds) return 2;
    std::map<std::string, std::string> last;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
        std::string key = std::string(name) + "." + std::to_string(n % WRITER_KEYS);
        if (store::persist(file, {{key, std::to_string(n)}}, store::EDITOR_WAIT)) last[key] = std::to_string(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ofstream out(std::string(file) + "." + name + ".expected");
    for (const auto& [k, v] : last) out << k << "\t" << v << "\n";
    return 0;
}

}  // namespace hub_test
