// A recent list and a launcher that record what the window asks of them.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/launcher.h"
#include "tavrinel-hub/model/recents.h"

namespace hub_test {

namespace fs = std::filesystem;
using namespace tavrinel_hub;

// The retries of every owner, in the order they were called.
inline std::vector<std::string> retry_calls;

// The test and the fake hold this through one shared_ptr: the test sets rows, error and
// retry_label, and the fake appends to added, pins and removed. The log therefore stays readable
// after the window that owns the fake is gone.
struct RecentsLog {
    std::vector<fs::path> added;
    // Returned by list() and edited by pin() and remove(), but not by add(): an added path shows
    // up in added alone.
    std::vector<recents::Recent> rows;
    std::optional<std::string> error;
    std::optional<std::string> retry_label;
    std::vector<std::pair<fs::path, bool>> pins;
    std::vector<fs::path> removed;
    // Set: the next poll reports a change of the list.
    bool changed = false;
};

class FakeRecents final : public recents::Recents {
  public:
    explicit FakeRecents(std::shared_ptr<RecentsLog> log) : log_(std::move(log)) {}
    std::vector<recents::Recent> list() const override { return log_->rows; }
    void add(const fs::path& path) override { log_->added.push_back(path); }
    // Applied at once, as the stores show queued changes in their list.
    void pin(const fs::path& path, bool pinned) override {
        log_->pins.emplace_back(path, pinned);
        // No early exit, so rows that share a path all take the new state; a path without a row is
        // recorded in pins and changes nothing else.
        for (auto& r : log_->rows)
            if (r.path == path) r.pinned = pinned;
    }
    void remove(const fs::path& path) override {
        log_->removed.push_back(path);
        std::erase_if(log_->rows, [&](const recents::Recent& r) { return r.path == path; });
    }
    // Reading clears the flag, so setting it once yields one reported change and then false.
    bool poll() override { return std::exchange(log_->changed, false); }
    bool is_busy() const override { return false; }
    std::optional<std::string> error() const override { return log_->error; }
    void retry() override { retry_calls.push_back("recents"); }
    std::optional<std::string> retry_label() const override { return log_->retry_label; }

  private:
    std::shared_ptr<RecentsLog> log_;
};

struct Launch {
    std::uint8_t kind = 0;
    std::optional<fs::path> path;
    std::optional<std::string> request;
    bool operator==(const Launch&) const = default;
};

struct LauncherLog {
    bool async = false;
    // Set: launch() fails with this text and records nothing in launches.
    std::optional<std::string> refuse;
    std::optional<std::string> error;
    std::vector<Launch> launches;
    std::deque<app::LauncherEvent> events;
    std::vector<app::LiveDocument> live;
    std::size_t live_reads = 0;
    // Set: reveals are recorded and answer with this (empty: success).
    std::optional<std::optional<std::string>> reveal_answer;
    std::vector<fs::path> reveals;
    // Set: every focus request fails with this.
    std::optional<std::string> focus_error;
    std::vector<std::string> focused;
};

class FakeLauncher final : public app::Launcher {
  public:
    explicit FakeLauncher(std::shared_ptr<LauncherLog> log) : log_(std::move(log)) {}
    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<fs::path>& path,
                                            const std::optional<std::string>& request) override {
        if (log_->refuse) return std::unexpected(*log_->refuse);
        log_->launches.push_back({kind, path, request});
        return {};
    }
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override {
        ++log_->live_reads;
        return log_->live;
    }
    std::expected<void, std::string> focus_live_document(std::string_view id) override {
        // Recorded before the failure check, so focused also holds the requests that focus_error
        // turned down.
        log_->focused.emplace_back(id);
        if (log_->focus_error) return std::unexpected(*log_->focus_error);
        return {};
    }
    std::expected<void, std::string> reveal(const fs::path& path) override {
        // Unset hands the call to the base class, which a test needs when it wants the real
        // outcome of a reveal.
        if (!log_->reveal_answer) return app::Launcher::reveal(path);
        log_->reveals.push_back(path);
        // The outer optional says whether to answer at all, the inner one whether the answer is a
        // failure. Assigning std::nullopt clears the outer one, so a recorded success needs
        // reveal_answer.emplace().
        if (*log_->reveal_answer) return std::unexpected(**log_->reveal_answer);
        return {};
    }
    bool is_async() const override { return log_->async; }
    std::optional<std::string> error() const override { return log_->error; }
    void retry() override { retry_calls.push_back("launcher"); }
    std::vector<app::LauncherEvent> poll() override {
        // Copied before the clear, so each event is handed out once and in queue order.
        std::vector<app::LauncherEvent> out(log_->events.begin(), log_->events.end());
        log_->events.clear();
        return out;
    }

  private:
    std::shared_ptr<LauncherLog> log_;
};

// Members are built in declaration order, and app is given copies of both pointers, so the logs
// have to stay declared above it.
struct Window {
    std::shared_ptr<RecentsLog> recents = std::make_shared<RecentsLog>();
    std::shared_ptr<LauncherLog> launcher = std::make_shared<LauncherLog>();
    app::App app = app::App::create_for(std::make_unique<FakeRecents>(recents),
                                        std::make_unique<FakeLauncher>(launcher), TAVRINEL_HUB_PROGRAM, 0);
};

}  // namespace hub_test
