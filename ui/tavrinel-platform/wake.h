#pragma once
// How other threads reach a window's thread: a counter in the kernel that
// each `wake` adds one to and the window's loop takes from one at a time,
// so every wake is delivered once, from any thread, without a lock.
#include <cstdint>

namespace tavrinel_platform {

class WakeCounter;

// Copyable and safe to use from any thread; each `wake` gives one `Wake`.
class Waker {
  public:
    Waker() = default;
    void wake() const;

  private:
    friend class WakeCounter;
    explicit Waker(int fd) : fd_(fd) {}
    int fd_ = -1;
};

class WakeCounter {
  public:
    // An eventfd in semaphore mode; without one (out of descriptors) wakes
    // are lost, as a failed post would be.
    WakeCounter();
    WakeCounter(const WakeCounter&) = delete;
    WakeCounter& operator=(const WakeCounter&) = delete;

    Waker waker() const { return Waker(fd_); }
    // One wake, if any is waiting; never blocks.
    bool take();
    // For polling: readable while a wake waits.
    int fd() const { return fd_; }

  private:
    // Never closed: wakers on other threads may outlive the counter, and a
    // closed number could be reused by a file they would then write to.
    int fd_ = -1;
};

}  // namespace tavrinel_platform
