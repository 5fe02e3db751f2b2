// A request to stop, set on one thread and polled by long work on another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrinel_base {

// Copies share one flag: the caller keeps a copy, hands one to the work, and
// may set it at any time. A default token has no flag and is never set, so
// work that nobody may cancel costs one pointer test per poll.
class CancelToken {
  public:
    CancelToken() = default;
    static CancelToken make() { return CancelToken(std::make_shared<std::atomic<bool>>(false)); }

    void cancel() const noexcept {
        if (flag_) flag_->store(true, std::memory_order_relaxed);
    }
    bool cancelled() const noexcept { return flag_ && flag_->load(std::memory_order_relaxed); }

    // The shared flag itself, for state that must hold it (empty when none).
    const std::shared_ptr<std::atomic<bool>>& flag() const noexcept { return flag_; }

  private:
    explicit CancelToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> flag_;
};

// How far long work has come, written by the thread doing it and read by
// another while it runs: units done, and the units known so far (work may
// find more as it goes).
struct Progress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
};

}  // namespace tavrinel_base
