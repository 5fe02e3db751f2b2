#pragma once
// The support package's session events: the closed set of typed hub events
// and the session's journal of them, the only history a package may carry.

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrinel_hub::diagnostics {

// Events a package keeps: the newest of a session, enough to show what the
// user did just before asking for help.
inline constexpr std::size_t MAX_EVENTS = 128;

enum class Event : std::uint8_t {
    SessionStarted = 0,
    LaunchAccepted = 1,
    LaunchFailed = 2,
    FocusAccepted = 3,
    FocusFailed = 4,
};

// None for a code above 4.
std::optional<Event> event_of(std::uint8_t code);
std::string_view name(Event event);

class Journal {
  public:
    // The session's start as its one event.
    Journal();
    void record(Event event);
    // Oldest first.
    std::vector<std::uint8_t> codes() const;
    std::uint64_t dropped_before_snapshot() const { return dropped_; }

  private:
    std::deque<Event> events_;
    std::uint64_t dropped_ = 0;
};

}  // namespace tavrinel_hub::diagnostics
