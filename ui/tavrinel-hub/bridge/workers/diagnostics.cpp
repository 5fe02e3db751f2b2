/*
 * Turns raw event codes into typed events and fixed names, and keeps a session journal of at most
 * 128 events, oldest first.
 */
#include "tavrinel-hub/bridge/workers/diagnostics.h"

#include <limits>

namespace tavrinel_hub::diagnostics {

std::optional<Event> event_of(std::uint8_t code) {
    if (code > static_cast<std::uint8_t>(Event::FocusFailed)) return std::nullopt;
    return static_cast<Event>(code);
}

std::string_view name(Event event) {
    switch (event) {
        case Event::SessionStarted:
            return "HUB_SESSION_STARTED";
        case Event::LaunchAccepted:
            return "HUB_LAUNCH_ACCEPTED";
        case Event::LaunchFailed:
            return "HUB_LAUNCH_FAILED";
        case Event::FocusAccepted:
            return "HUB_FOCUS_ACCEPTED";
        case Event::FocusFailed:
            return "HUB_FOCUS_FAILED";
    }
    return {};
}

Journal::Journal() : events_{Event::SessionStarted} {}

void Journal::record(Event event) {
    // The cap is checked before the push, so the size never passes 128: the 129th event drops the
    // first and brings dropped_ to 1. The counter stops at its maximum instead of wrapping to 0,
    // which would read as nothing lost.
    if (events_.size() == MAX_EVENTS) {
        events_.pop_front();
        if (dropped_ != std::numeric_limits<std::uint64_t>::max()) ++dropped_;
    }
    events_.push_back(event);
}

std::vector<std::uint8_t> Journal::codes() const {
    std::vector<std::uint8_t> out;
    out.reserve(events_.size());
    for (Event e : events_) out.push_back(static_cast<std::uint8_t>(e));
    return out;
}

}  // namespace tavrinel_hub::diagnostics
