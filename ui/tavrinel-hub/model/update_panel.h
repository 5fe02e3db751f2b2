#pragma once
// The update page's state machine: the user's actions become calls on the
// page's update source, the source's events become the page's state and a
// log of Russian lines. Everything runs on the window thread; nothing waits.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-hub/model/updates.h"

namespace tavrinel_hub::updates {

inline constexpr const char* DEMO_VARIABLE = "QUOBRIX_UPDATE_DEMO";
inline constexpr const char* CHANNEL_VARIABLE = "QUOBRIX_UPDATE_CHANNEL";

namespace state {
struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Checking {
    bool operator==(const Checking&) const = default;
};
struct UpToDate {
    bool operator==(const UpToDate&) const = default;
};
struct Available {
    Release release;
    bool operator==(const Available&) const = default;
};
struct Downloading {
    Release release;
    std::uint64_t done = 0, total = 0;
    bool operator==(const Downloading&) const = default;
};
struct Ready {
    Release release;
    bool install_on_exit = false;
    bool operator==(const Ready&) const = default;
};
struct Busy {
    std::string text;
    std::uint8_t percent = 0;
    bool operator==(const Busy&) const = default;
};
struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
};
// A build without updates said so.
struct Unavailable {
    std::string text;
    bool operator==(const Unavailable&) const = default;
};
}  // namespace state

using State = std::variant<state::Idle, state::Checking, state::UpToDate, state::Available, state::Downloading,
                           state::Ready, state::Busy, state::Failed, state::Unavailable>;

// A variable's value, none when unset.
using Lookup = std::function<std::optional<std::string>(const char* name)>;

// "stable" and "development" exactly; anything else, or nothing, is Beta.
Channel channel_from(const Lookup& lookup);

class Updater {
  public:
    // A build without updates: the offline source.
    Updater();
    explicit Updater(std::unique_ptr<UpdateSource> source);
    static Updater demo();
    // The demonstration when "QUOBRIX_UPDATE_DEMO" is set at all; otherwise
    // `fallback`'s source and the channel of "QUOBRIX_UPDATE_CHANNEL".
    static Updater standard(const Lookup& lookup, std::unique_ptr<UpdateSource> fallback);

    void set_waker(Waker waker) { source->set_waker(std::move(waker)); }
    void check(std::uint64_t now);
    void download(std::uint64_t now);
    void cancel();
    void set_install_on_exit(bool on);
    void restart(std::uint64_t now);
    void ask_rollback(std::string version) { confirm_rollback = std::move(version); }
    void answer_rollback(bool yes, bool skip, std::uint64_t now);
    // True when the source had events.
    bool poll(std::uint64_t now);

    std::vector<std::string> log;
    std::optional<std::string> confirm_rollback;
    std::optional<std::string> skipped;
    std::optional<std::string> notice;
    State state = state::Idle{};
    std::optional<State> before;
    std::unique_ptr<UpdateSource> source;
    bool show_notes = false;
    bool exit_requested = false;
    Channel channel = Channel::Beta;

  private:
    void apply(UpdateEvent event);
};

}  // namespace tavrinel_hub::updates
