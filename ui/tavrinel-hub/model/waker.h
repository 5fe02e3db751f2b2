#pragma once
// The window's waker: a shared callback any thread may call when it has news
// for the window's next poll.

#include <functional>
#include <memory>
#include <mutex>

namespace tavrinel_hub {

using Waker = std::shared_ptr<const std::function<void()>>;

inline Waker make_waker(std::function<void()> call) {
    return std::make_shared<const std::function<void()>>(std::move(call));
}

// A waker a back-end gets later than it starts, behind its own lock.
struct WakerSlot {
    std::mutex mutex;
    Waker waker;
};

// Calls the slot's waker, if any, outside the slot's lock, so a waker that
// posts to the window never runs while the slot is held.
inline void notify(WakerSlot& slot) {
    Waker waker;
    {
        std::lock_guard lock(slot.mutex);
        waker = slot.waker;
    }
    if (waker && *waker) (*waker)();
}

}  // namespace tavrinel_hub
