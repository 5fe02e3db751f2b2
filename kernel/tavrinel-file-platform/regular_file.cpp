/*
 * Opens a path and confirms on the resulting descriptor that it is a regular file, then reads it
 * whole under a byte limit. Both public readers share one template and differ only in the
 * container they return. The limit is checked against the measured size and again against the
 * bytes actually read.
 */
#include "tavrinel-file-platform/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrinel_file_platform {

namespace {

// With a limit of 100 and a measured size of 40, the buffer starts at 41 bytes: 40 are read, and
// the spare byte lets the next read report the end. If the file grows, the buffer goes to 82 and
// then 101; filling it ends the loop, and 101 > 100 gives TooLarge.
template <class Bytes>
std::expected<Bytes, RegularError> read_into(const std::string& path, std::size_t max_bytes,
                                             const std::function<bool()>& stop) {
    struct ::stat st {};
    auto file = open_regular(path, &st);
    if (!file) return std::unexpected(file.error());
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return std::unexpected(RegularError{RegularFault::TooLarge});
    // One byte past the limit tells a file that grew after it was measured.
    const std::size_t want = max_bytes + 1;
    Bytes bytes;
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, want));
    std::size_t have = 0;
    for (;;) {
        if (stop && stop()) return std::unexpected(RegularError{RegularFault::Cancelled});
        if (have == bytes.size()) {
            if (bytes.size() >= want) break;
            bytes.resize(std::min<std::size_t>(want, bytes.size() * 2));
        }
        const std::size_t room = std::min(bytes.size() - have, REGULAR_READ_PIECE_BYTES);
        const ssize_t n = ::read(file->fd(), bytes.data() + have, room);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; the retry asks `stop` again
            // first.
            if (errno == EINTR) continue;
            return std::unexpected(RegularError{RegularFault::Io, errno});
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > max_bytes) return std::unexpected(RegularError{RegularFault::TooLarge});
    bytes.resize(have);
    return bytes;
}

}  // namespace

std::expected<File, RegularError> open_regular(const std::string& path, struct ::stat* status) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so the type check below gets
    // its turn.
    File file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (!file.is_open()) {
        const int code = errno;
        if (code == ENOENT) return std::unexpected(RegularError{RegularFault::Missing, code});
        if (code == ELOOP) return std::unexpected(RegularError{RegularFault::Link, code});
        return std::unexpected(RegularError{RegularFault::Io, code});
    }
    struct ::stat st {};
    // Asks the descriptor, not the path, so the file checked is the file opened even if the name
    // is replaced meanwhile.
    if (::fstat(file.fd(), &st) != 0) return std::unexpected(RegularError{RegularFault::Io, errno});
    if (!S_ISREG(st.st_mode)) return std::unexpected(RegularError{RegularFault::NotRegular});
    // Written only on success; after an error the caller's structure is unchanged.
    if (status != nullptr) *status = st;
    return file;
}

std::expected<std::string, RegularError> read_regular(const std::string& path, std::size_t max_bytes,
                                                      const std::function<bool()>& stop) {
    return read_into<std::string>(path, max_bytes, stop);
}

std::expected<std::vector<std::uint8_t>, RegularError> read_regular_bytes(const std::string& path,
                                                                          std::size_t max_bytes,
                                                                          const std::function<bool()>& stop) {
    return read_into<std::vector<std::uint8_t>>(path, max_bytes, stop);
}

}  // namespace tavrinel_file_platform
