// Letting go of a large value on a thread of its own, so that freeing it
// (a map of several hundred entries, each a few blocks) stays off the
// caller's thread, the window's, whose frames it would stall.
#pragma once

#if defined(__linux__)
#include <pthread.h>
#endif

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavrinel_base {

namespace detail {

class Dropper {
  public:
    // False when no thread could start: the caller frees the value itself.
    bool take(std::shared_ptr<const void>& held) {
        std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            try {
                std::thread([this] { run(); }).detach();
                running_ = true;
            } catch (const std::system_error&) {}
        }
        if (!running_) return false;
        queue_.push_back(std::move(held));
        wake_.notify_one();
        return true;
    }

  private:
    void run() {
#if defined(__linux__)
        // Named apart from the thread that started it, whose name it would carry.
        pthread_setname_np(pthread_self(), "drop-elsewhere");
#endif
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::vector<std::shared_ptr<const void>> batch;
            batch.swap(queue_);
            lock.unlock();
            batch.clear();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<const void>> queue_;
    bool started_ = false;
    bool running_ = false;
};

// Never destroyed: its thread waits on it through the process's exit.
inline Dropper& dropper() {
    static Dropper* one = new Dropper;
    return *one;
}

}  // namespace detail

// Drops `held`; when it is the last holder, the value is freed on the
// dropping thread soon after, and here only when that thread cannot start.
// Another holder left means dropping is a count, done here.
inline void drop_elsewhere(std::shared_ptr<const void> held) {
    if (!held || held.use_count() != 1) return;
    detail::dropper().take(held);
}

}  // namespace tavrinel_base
