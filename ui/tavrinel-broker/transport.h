#pragma once
// The broker's side of its per-user Unix socket: the first-instance lock,
// accepting connections, and a connection's reading and writing halves with
// a closer any thread may call.

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "tavrinel-broker/error.h"
#include "tavrinel-broker/wire.h"

namespace tavrinel_broker {

inline constexpr std::string_view TEXT_RUNNING = "брокер уже запущен / a broker is already running";

// The descriptor shared by a connection's reader, writer and closer; closed
// when the last of them lets go, so its number is never reused while another
// thread may still be blocked on it.
struct Handle {
    int fd = -1;
    std::atomic<bool> closed{false};

    explicit Handle(int fd) : fd(fd) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();
};

// Reads ahead into a small buffer of its own, so a frame's length and a
// short body cost one receive, not two.
class Reader final : public Readable {
  public:
    explicit Reader(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
    // 0 at the end of the stream, after the closer ran, or when the peer left.
    std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) override;

  private:
    static constexpr std::size_t AHEAD = 4096;
    std::expected<std::size_t, Error> receive(std::span<std::uint8_t> buffer);

    std::shared_ptr<Handle> handle_;
    std::unique_ptr<std::uint8_t[]> ahead_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

class Writer final : public Writable {
  public:
    explicit Writer(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
    // One send; the broken-pipe error after the closer ran or when the peer left.
    std::expected<std::size_t, Error> write(std::span<const std::uint8_t> bytes);
    std::expected<void, Error> write_all(std::span<const std::uint8_t> bytes) override;

  private:
    std::shared_ptr<Handle> handle_;
};

class Closer {
  public:
    explicit Closer(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
    // Ends a blocked read with the end of stream and makes writes fail.
    void operator()() const;

  private:
    std::shared_ptr<Handle> handle_;
};

struct Conn {
    Reader reader;
    Writer writer;
    Closer closer;
};

// A connection over an already connected stream socket (the client's side,
// and tests).
Conn adopt_connection(int fd);

inline constexpr std::string_view TEXT_FOREIGN_BROKER =
    "брокер принадлежит другому пользователю / broker belongs to another user";

// The client's side: connects to the broker's socket and accepts it only when
// the process behind it runs as this user, before anything is read or sent.
std::expected<Conn, Error> connect(const std::filesystem::path& address);

// The connected peer runs as this process's user (SO_PEERCRED).
bool peer_is_own_user(int fd);

class Listener {
  public:
    Listener(Listener&& other) noexcept;
    Listener& operator=(Listener&&) = delete;
    ~Listener();

    // Waits for the next client.
    std::expected<Conn, Error> accept();

  private:
    friend std::expected<Listener, Error> listen(const std::filesystem::path& address);
    Listener(int socket_fd, int lock_fd) : socket_fd_(socket_fd), lock_fd_(lock_fd) {}

    int socket_fd_;
    int lock_fd_;
};

// Takes "<address>.lock" without waiting and holds it for the listener's
// life (a busy lock is the already-running error), removes a socket a dead
// broker left, and binds and listens. The folder must be private to the user.
std::expected<Listener, Error> listen(const std::filesystem::path& address);

}  // namespace tavrinel_broker
