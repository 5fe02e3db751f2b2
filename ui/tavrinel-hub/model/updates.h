#pragma once
// What the update panel and its sources say to each other: the releases a
// source offers, the events it reports, the interface every source has, and
// the source that stands in when there are no updates to be had.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-base/release.h"
#include "tavrinel-hub/model/waker.h"
#include "tavrinel-net/manifest.h"

namespace tavrinel_hub::updates {

using tavrinel_net::manifest::Channel;

// The running version: the suite's release.
inline std::string current_version() {
    return tavrinel_base::release::version();
}
inline constexpr const char* TEXT_INSTALLED = "установлена";

struct Release {
    std::string version;
    std::vector<std::string> notes;
    std::uint64_t size = 0;
    bool operator==(const Release&) const = default;
};

namespace event {
struct CheckResult {
    std::optional<Release> release;
    bool operator==(const CheckResult&) const = default;
};
struct DownloadProgress {
    std::uint64_t done = 0, total = 0;
    bool operator==(const DownloadProgress&) const = default;
};
struct Downloaded {
    bool operator==(const Downloaded&) const = default;
};
struct Status {
    std::string text;
    std::uint8_t percent = 0;
    bool operator==(const Status&) const = default;
};
struct Installed {
    std::string version;
    bool operator==(const Installed&) const = default;
};
struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
};
struct Refused {
    std::string text;
    bool operator==(const Refused&) const = default;
};
struct Log {
    std::string text;
    bool operator==(const Log&) const = default;
};
struct PendingFound {
    std::string version;
    bool operator==(const PendingFound&) const = default;
};
struct CloseRequested {
    bool operator==(const CloseRequested&) const = default;
};
// A check in a build that has no updates to check: no failure, only what
// the build is.
struct Unavailable {
    std::string text;
    bool operator==(const Unavailable&) const = default;
};
}  // namespace event

using UpdateEvent = std::variant<event::CheckResult, event::DownloadProgress, event::Downloaded, event::Status,
                                 event::Installed, event::Failed, event::Refused, event::Log, event::PendingFound,
                                 event::CloseRequested, event::Unavailable>;

// A version on disk and what it is to the user.
using KeptVersion = std::pair<std::string, std::string>;

// Called on the window thread only; `now` is the window clock in
// milliseconds. A source working on a thread of its own queues its events
// for `poll` and calls the waker from there.
class UpdateSource {
  public:
    virtual ~UpdateSource() = default;
    virtual void set_waker(Waker waker) = 0;
    virtual std::string current() const = 0;
    virtual std::vector<KeptVersion> kept_versions() const = 0;
    virtual void start_check(Channel channel, std::uint64_t now) = 0;
    virtual void start_download(const Release& release, std::uint64_t now) = 0;
    virtual void cancel_download() = 0;
    virtual void install_on_exit(bool on) = 0;
    virtual void restart_now(std::uint64_t now) = 0;
    virtual void rollback(const std::string& version, std::uint64_t now) = 0;
    virtual std::vector<UpdateEvent> poll(std::uint64_t now) = 0;
    virtual bool busy() const = 0;
    virtual std::string origin(Channel channel) const = 0;
};

// `text` with each "{}" in turn replaced by the next value.
std::string filled(std::string text, std::initializer_list<std::string> values);

// The notice of a build without updates: where a new version can be had
// (only that updates are missing when the build names no host).
std::string no_updates_notice(const std::string& feed_host);

// No updates: every check fails with the notice (or, `calm`, answers that
// this build has none), everything else does nothing.
class Offline : public UpdateSource {
  public:
    Offline(std::string notice, std::string feed_host, bool calm = false)
        : notice_(std::move(notice)), feed_host_(std::move(feed_host)), calm_(calm) {}

    void set_waker(Waker) override {}
    std::string current() const override { return current_version(); }
    std::vector<KeptVersion> kept_versions() const override { return {{current_version(), TEXT_INSTALLED}}; }
    void start_check(Channel, std::uint64_t) override {
        if (calm_) {
            queued_.push_back(event::Unavailable{notice_});
        } else {
            queued_.push_back(event::Failed{notice_});
        }
    }
    void start_download(const Release&, std::uint64_t) override {}
    void cancel_download() override {}
    void install_on_exit(bool) override {}
    void restart_now(std::uint64_t) override {}
    void rollback(const std::string&, std::uint64_t) override {}
    std::vector<UpdateEvent> poll(std::uint64_t now) override;
    bool busy() const override { return false; }
    std::string origin(Channel channel) const override;

  private:
    std::string notice_;
    std::string feed_host_;
    bool calm_ = false;
    std::deque<UpdateEvent> queued_;
};

// The release the demonstration offers on every channel but Stable.
Release demo_release();

// A demonstration: a check, a download and an install with fixed data and
// timings, all from the clock it is polled with; no thread, no timer.
class Demo : public UpdateSource {
  public:
    // A check answers this long after it began.
    static constexpr std::uint64_t CHECK_MS = 900;
    static constexpr std::uint64_t DOWNLOAD_MS = 3'000;
    static constexpr std::uint64_t INSTALL_MS = 2'000;

    explicit Demo(std::string feed_host);

    void set_waker(Waker) override {}
    std::string current() const override { return current_; }
    std::vector<KeptVersion> kept_versions() const override { return kept_; }
    void start_check(Channel channel, std::uint64_t now) override;
    void start_download(const Release& release, std::uint64_t now) override;
    void cancel_download() override { phase_ = Idle{}; }
    void install_on_exit(bool) override {}
    void restart_now(std::uint64_t now) override;
    void rollback(const std::string& version, std::uint64_t now) override;
    std::vector<UpdateEvent> poll(std::uint64_t now) override;
    bool busy() const override { return !std::holds_alternative<Idle>(phase_); }
    std::string origin(Channel channel) const override;

  private:
    struct Idle {};
    struct Checking {
        std::uint64_t due = 0;
        Channel channel = Channel::Stable;
    };
    struct Downloading {
        std::uint64_t start = 0, size = 0;
    };
    struct Installing {
        std::string version;
        std::uint64_t start = 0;
    };

    std::string feed_host_;
    std::string current_ = "0.9.0";
    std::vector<KeptVersion> kept_ = {{"0.9.0", "установлена 7 дек · 74 МБ"}, {"0.8.7", "сохранена на диске · 71 МБ"}};
    std::deque<UpdateEvent> queued_;
    std::variant<Idle, Checking, Downloading, Installing> phase_;
};

}  // namespace tavrinel_hub::updates
