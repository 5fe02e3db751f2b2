#include "tavrinel-platform/wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace tavrinel_platform {

void Waker::wake() const {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    // A full counter (2^64 − 2 wakes unread) cannot happen in practice; a
    // failed write is ignored as a failed post would be.
    [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

WakeCounter::WakeCounter() : fd_(eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC)) {}

bool WakeCounter::take() {
    std::uint64_t one = 0;
    return fd_ >= 0 && ::read(fd_, &one, sizeof one) == sizeof one;
}

}  // namespace tavrinel_platform
