#pragma once
// Where the window, the connector and the launcher threads meet at start-up:
// the gate that says how documents open, the slot through which the
// connector wakes the window, and the numbering of connection attempts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::startup {

enum class Route : std::uint8_t {
    Undecided = 0,  // a connection attempt is outstanding
    Broker = 1,     // documents open through the broker
    Process = 2,    // documents open by starting the editor
    Stopped = 3,    // no route will come
};

class Gate {
  public:
    // Stores the route and wakes every waiter, also when it is unchanged.
    void set(Route route);
    Route route() const;
    // One wait on the gate of at most `limit`; the route then.
    Route wait(std::chrono::milliseconds limit) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Route route_ = Route::Undecided;
};

// The connector's slot for the window's waker, once the window has given one.
using tavrinel_hub::notify;
using tavrinel_hub::WakerSlot;

inline constexpr std::uint64_t FIRST_ATTEMPT = 1;

// The id after `previous`; 0 is never an id.
constexpr std::uint64_t next_attempt(std::uint64_t previous) {
    std::uint64_t next = previous + 1;
    return next == 0 ? FIRST_ATTEMPT : next;
}

}  // namespace tavrinel_hub::startup
