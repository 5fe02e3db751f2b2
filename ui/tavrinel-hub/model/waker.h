#pragma once
// The window's waker: a shared callback any thread may call when it has news
// for the window's next poll.

#include <functional>
#include <memory>

namespace tavrinel_hub {

using Waker = std::shared_ptr<const std::function<void()>>;

inline Waker make_waker(std::function<void()> call) {
    return std::make_shared<const std::function<void()>>(std::move(call));
}

}  // namespace tavrinel_hub
