/*
 * Moves one length-prefixed frame over a descriptor, blocking or not. read_frame and write_frame
 * rest on helpers that retry after EINTR and carry on after short transfers. When an end
 * descriptor is given, they sleep in poll after EAGAIN until the pipe is ready or the EndSignal is
 * raised. System failures keep their errno, while broken framing gets one of the fixed texts.
 */
#include "tavrinel-hub/bridge/workers/process/pipes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"

namespace tavrinel_hub::worker_process::pipes {

namespace {

Error os(int code) {
    return Error{ErrorKind::Io, std::strerror(code), code};
}

// Waits until `fd` is ready for `events` or `end` is raised.
std::expected<void, Error> wait_ready(int fd, short events, int end) {
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {end, POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::unexpected(os(errno));
        // The end signal is looked at first, so it wins when both descriptors are ready. An error
        // or hang-up on fd counts as ready, and the read or write that follows then reports it.
        if (p[1].revents != 0) return std::unexpected(error(ErrorKind::Other, TEXT_EXCHANGE_ENDED));
        return {};
    }
}

// Some bytes, or 0 at the end of the stream.
std::expected<std::size_t, Error> read_some(int fd, std::span<std::uint8_t> into, int end) {
    for (;;) {
        ssize_t n = ::read(fd, into.data(), into.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // Only an empty pipe leads to a wait, so a raised end goes unnoticed while bytes keep
        // arriving. Without an end descriptor, EAGAIN is returned as an error.
        if (errno == EAGAIN && end >= 0) {
            TAVRINEL_TRY(wait_ready(fd, POLLIN, end));
            continue;
        }
        return std::unexpected(os(errno));
    }
}

std::expected<void, Error> read_exact(int fd, std::span<std::uint8_t> into, int end) {
    while (!into.empty()) {
        TAVRINEL_LET(n, read_some(fd, into, end));
        if (n == 0) return std::unexpected(error(ErrorKind::InvalidData, TEXT_STREAM_ENDED));
        into = into.subspan(n);
    }
    return {};
}

std::expected<void, Error> write_all(int fd, std::span<const std::uint8_t> bytes, int end) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        // Zero progress becomes EIO, because looping on it could spin forever.
        if (n == 0) return std::unexpected(os(EIO));
        if (errno == EINTR) continue;
        if (errno == EAGAIN && end >= 0) {
            TAVRINEL_TRY(wait_ready(fd, POLLOUT, end));
            continue;
        }
        return std::unexpected(os(errno));
    }
    return {};
}

}  // namespace

std::expected<EndSignal, Error> EndSignal::make() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return std::unexpected(os(errno));
    return EndSignal(tavrinel_sandbox::Fd(fd));
}

void EndSignal::raise() const {
    std::uint64_t one = 1;
    // wait_ready polls the descriptor without reading it, so one raise stays visible to later
    // waits.
    [[maybe_unused]] ssize_t ignored = ::write(fd_.get(), &one, sizeof one);
}

std::expected<std::vector<std::uint8_t>, Error> read_frame(int fd, std::uint32_t limit, int end) {
    std::uint8_t head[4];
    TAVRINEL_TRY(read_exact(fd, head, end));
    std::uint32_t length = tavrinel_base::load_le32(head);
    if (length > limit) return std::unexpected(error(ErrorKind::Limit, TEXT_FRAME_LIMIT));
    std::vector<std::uint8_t> payload;
    std::size_t have = 0;
    while (have < length) {
        // A length of 150000 is read in steps of 65536, 65536 and 18928, each filled before the
        // buffer grows again.
        std::size_t step = std::min<std::size_t>(length - have, GROW_STEP);
        payload.resize(have + step);
        TAVRINEL_TRY(read_exact(fd, std::span(payload).subspan(have, step), end));
        have += step;
    }
    std::uint8_t extra = 0;
    // A read of 0 is the wanted outcome here. The frame is accepted only once the stream has
    // ended, so this waits until the writing side is closed.
    TAVRINEL_LET(more, read_some(fd, std::span(&extra, 1), end));
    if (more != 0) return std::unexpected(error(ErrorKind::InvalidData, TEXT_TRAILING_FRAME));
    return payload;
}

std::expected<void, Error> write_frame(int fd, std::span<const std::uint8_t> payload, int end) {
    std::uint8_t head[4];
    tavrinel_base::store_le32(head, static_cast<std::uint32_t>(payload.size()));
    TAVRINEL_TRY(write_all(fd, head, end));
    return write_all(fd, payload, end);
}

}  // namespace tavrinel_hub::worker_process::pipes
