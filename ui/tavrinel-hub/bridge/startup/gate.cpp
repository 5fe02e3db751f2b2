/*
 * Holds the current route under a mutex and notifies after unlocking, so that a woken waiter need
 * not wait for the setter.
 */
#include "tavrinel-hub/bridge/startup/gate.h"

namespace tavrinel_hub::startup {

void Gate::set(Route route) {
    {
        std::lock_guard lock(mutex_);
        route_ = route;
    }
    changed_.notify_all();
}

Route Gate::route() const {
    std::lock_guard lock(mutex_);
    return route_;
}

Route Gate::wait(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit);
    return route_;
}

}  // namespace tavrinel_hub::startup
