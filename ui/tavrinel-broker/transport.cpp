#include "tavrinel-broker/transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tavrinel-base/try.h"
#include "tavrinel-broker/paths.h"

namespace tavrinel_broker {

namespace fs = std::filesystem;

namespace {

// Many clients may knock at once when a session starts several programs.
constexpr int BACKLOG = 255;

Error broken_pipe() {
    return error(ErrorKind::BrokenPipe, "соединение закрыто / broken pipe");
}

std::expected<sockaddr_un, Error> socket_address(const fs::path& address) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& text = address.native();
    // The path and its terminating NUL must fit; an abstract name (a leading
    // NUL) is never made.
    if (text.empty() || text.size() >= sizeof addr.sun_path || text.find('\0') != std::string::npos)
        return std::unexpected(
            error(ErrorKind::InvalidInput, "адрес брокера длиннее " + std::to_string(sizeof addr.sun_path - 1) +
                                               " байт: " + text + " / the broker's address is longer than " +
                                               std::to_string(sizeof addr.sun_path - 1) + " bytes: " + text));
    std::memcpy(addr.sun_path, text.data(), text.size());
    return addr;
}

// Held for the broker's life: an open file description lock goes with the
// descriptor, so a killed broker frees it at once, and no thread of this
// process can drop it by closing another descriptor of the same file.
std::expected<int, Error> take_lock(const fs::path& lock_path) {
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(lock_path.c_str(), errno));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return std::unexpected(error(ErrorKind::AddressInUse, std::string(TEXT_RUNNING)));
        return std::unexpected(os_error(lock_path.c_str(), err));
    }
    return fd;
}

// Only a socket is a dead broker's leftover; anything else at the address is
// not ours to delete.
std::expected<void, Error> remove_stale_socket(const fs::path& address) {
    struct stat st;
    if (::lstat(address.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(os_error(address.c_str(), errno));
    }
    if (!S_ISSOCK(st.st_mode))
        return std::unexpected(
            error(ErrorKind::AlreadyExists, "по адресу брокера лежит не сокет: " + address.string() +
                                                " / not a socket at the broker's address: " + address.string()));
    if (::unlink(address.c_str()) != 0 && errno != ENOENT) return std::unexpected(os_error(address.c_str(), errno));
    return {};
}

}  // namespace

Handle::~Handle() {
    if (fd >= 0) ::close(fd);
}

std::expected<std::size_t, Error> Reader::receive(std::span<std::uint8_t> buffer) {
    for (;;) {
        if (handle_->closed.load(std::memory_order_acquire)) return 0;
        // Sleep in poll, not in recv: a sleeping recv is also woken each time
        // the peer takes in what we sent, and goes back to sleep for nothing,
        // while poll for input ignores that.
        pollfd ready{handle_->fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error("poll", errno));
        }
        ssize_t got = ::recv(handle_->fd, buffer.data(), buffer.size(), 0);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        if (errno == ECONNRESET) return 0;
        return std::unexpected(os_error("recv", errno));
    }
}

std::expected<std::size_t, Error> Reader::read(std::span<std::uint8_t> buffer) {
    // A closed connection reads as ended even with bytes still held.
    if (handle_->closed.load(std::memory_order_acquire)) return 0;
    if (buffer.empty()) return 0;
    if (begin_ == end_) {
        // A large read goes straight into the caller's buffer.
        if (buffer.size() >= AHEAD) return receive(buffer);
        if (!ahead_) ahead_ = std::make_unique_for_overwrite<std::uint8_t[]>(AHEAD);
        TAVRINEL_LET(got, receive({ahead_.get(), AHEAD}));
        begin_ = 0;
        end_ = got;
        if (got == 0) return 0;
    }
    std::size_t n = std::min(buffer.size(), end_ - begin_);
    std::memcpy(buffer.data(), ahead_.get() + begin_, n);
    begin_ += n;
    return n;
}

std::expected<std::size_t, Error> Writer::write(std::span<const std::uint8_t> bytes) {
    for (;;) {
        if (handle_->closed.load(std::memory_order_acquire)) {
            if (bytes.empty()) return 0;
            return std::unexpected(broken_pipe());
        }
        if (bytes.empty()) return 0;
        ssize_t put = ::send(handle_->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put > 0) return static_cast<std::size_t>(put);
        if (put == 0) return std::unexpected(broken_pipe());
        if (errno == EINTR) continue;
        if (errno == EPIPE || errno == ECONNRESET) return std::unexpected(broken_pipe());
        return std::unexpected(os_error("send", errno));
    }
}

std::expected<void, Error> Writer::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        TAVRINEL_LET(put, write(bytes));
        bytes = bytes.subspan(put);
    }
    return {};
}

void Closer::operator()() const {
    handle_->closed.store(true, std::memory_order_release);
    // Wakes a blocked recv with the end of stream and a blocked send with
    // EPIPE; the descriptor stays open until the last holder lets go.
    ::shutdown(handle_->fd, SHUT_RDWR);
}

Conn adopt_connection(int fd) {
    auto handle = std::make_shared<Handle>(fd);
    return Conn{Reader(handle), Writer(handle), Closer(handle)};
}

Listener::Listener(Listener&& other) noexcept
    : socket_fd_(std::exchange(other.socket_fd_, -1)), lock_fd_(std::exchange(other.lock_fd_, -1)) {}

Listener::~Listener() {
    if (socket_fd_ >= 0) ::close(socket_fd_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool peer_is_own_user(int fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    return cred.uid == ::geteuid();
}

std::expected<Conn, Error> Listener::accept() {
    for (;;) {
        int fd = ::accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // Another user's program gets nothing, not even a refusal.
            if (peer_is_own_user(fd)) return adopt_connection(fd);
            ::close(fd);
            continue;
        }
        // A client that gave up before we took it is no failure of ours.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return std::unexpected(os_error("accept", errno));
    }
}

std::expected<Conn, Error> connect(const fs::path& address) {
    TAVRINEL_LET(addr, socket_address(address));
    // A full backlog is worth a short wait; a missing socket is not.
    for (int attempt = 0;; ++attempt) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::unexpected(os_error("socket", errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            if (!peer_is_own_user(fd)) {
                ::close(fd);
                return std::unexpected(error(ErrorKind::PermissionDenied, std::string(TEXT_FOREIGN_BROKER)));
            }
            return adopt_connection(fd);
        }
        int err = errno;
        ::close(fd);
        if ((err != EAGAIN && err != EINTR) || attempt == 2) return std::unexpected(os_error(address.c_str(), err));
        if (err == EAGAIN) ::usleep(100 * 1000);
    }
}

std::expected<Listener, Error> listen(const fs::path& address) {
    TAVRINEL_LET(addr, socket_address(address));
    TAVRINEL_TRY(ensure_private_folder(address.parent_path()));
    fs::path lock_path = address;
    lock_path += ".lock";
    TAVRINEL_LET(lock_fd, take_lock(lock_path));
    Listener listener(-1, lock_fd);
    TAVRINEL_TRY(remove_stale_socket(address));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(os_error("socket", errno));
    listener.socket_fd_ = fd;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return std::unexpected(os_error(address.c_str(), errno));
    if (::listen(fd, BACKLOG) != 0) return std::unexpected(os_error("listen", errno));
    return listener;
}

}  // namespace tavrinel_broker
