#pragma once
// The support package's journal of the window's events: the last codes,
// oldest dropped first, with a count of what was dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>

namespace tavrinel_hub::diagnostics {

enum class EventCode : std::uint8_t {
    SessionStarted = 0,
    LaunchAccepted = 1,
    LaunchFailed = 2,
    FocusAccepted = 3,
    FocusFailed = 4,
};

// Enough for the support package to show the recent history of one session.
inline constexpr std::size_t JOURNAL_CAPACITY = 128;

struct Journal {
    std::deque<EventCode> codes;
    std::uint64_t dropped = 0;

    void record(EventCode code) {
        if (codes.size() == JOURNAL_CAPACITY) {
            codes.pop_front();
            if (dropped != std::numeric_limits<std::uint64_t>::max()) ++dropped;
        }
        codes.push_back(code);
    }
};

}  // namespace tavrinel_hub::diagnostics
