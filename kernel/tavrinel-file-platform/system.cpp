/*
 * Reads the wall clock, a 16-byte random key and the process id straight from the system, keeping
 * no state between calls.
 */
#include "tavrinel-file-platform/system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tavrinel_file_platform::system {

unsigned __int128 now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0) return 0;
    // Widened to 128 bits before multiplying, so the product cannot overflow; 2 s and 5 ns give
    // 2000000005.
    return static_cast<unsigned __int128>(ts.tv_sec) * 1'000'000'000u + static_cast<unsigned>(ts.tv_nsec);
}

std::array<std::uint8_t, 16> random_key() {
    std::array<std::uint8_t, 16> key{};
    std::size_t got = 0;
    while (got < key.size()) {
        // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what it has; another error leaves the rest to the device below.
        ssize_t n = getrandom(key.data() + got, key.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got < key.size()) {
        // Kernels without getrandom: the device gives the same bytes.
        int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            while (got < key.size()) {
                ssize_t n = read(fd, key.data() + got, key.size() - got);
                if (n > 0) {
                    got += static_cast<std::size_t>(n);
                } else if (n == 0 || errno != EINTR) {
                    break;
                }
            }
            close(fd);
        }
    }
    return key;
}

std::uint32_t process_id() {
    return static_cast<std::uint32_t>(getpid());
}

}  // namespace tavrinel_file_platform::system
