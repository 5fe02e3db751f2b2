/*
 * Connects to the session bus over a Unix socket and moves whole messages across it. open_session
 * tries the sockets that parse_bus_address finds until one connects, logs in with one AUTH line,
 * then sends BEGIN and Hello before the caller gets the connection. The descriptor is
 * non-blocking, so a step that can't go on waits in wait_fd, against one absolute deadline for the
 * whole opening. write_all sends a call in full, while receive gathers bytes in in_ and cuts
 * messages off its front, keeping a partial one for the next call.
 */
#include "tavrinel-platform/desktop/bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tavrinel-base/ascii.h"

namespace tavrinel_platform::desktop {

namespace {

// The answer to AUTH is one short line.
constexpr std::size_t max_auth_line = 512;

BusError error(BusError::Kind kind, const char* text) {
    return {kind, text};
}

// The wait to give poll. It must not be negative, which poll takes as waiting forever; a passed
// deadline gives 0, so poll still looks once and finds what is already there.
int left_ms(BusClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BusClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

bool wait_fd(int fd, short events, BusClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, left_ms(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        // A signal only restarts the poll, and the time left is worked out afresh, so repeated
        // signals can't stretch the deadline.
        if (errno != EINTR) return false;
    }
}

// Decodes %XX escapes, so "a%2Fb" becomes "a/b". One cut-off or non-hex escape spoils the whole
// value and gives nullopt.
std::optional<std::string> unescape(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '%') {
            out += v[i];
            continue;
        }
        if (i + 2 >= v.size()) return std::nullopt;
        const int hi = tavrinel_base::ascii::hex_digit(v[i + 1]), lo = tavrinel_base::ascii::hex_digit(v[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int connect_socket(const BusSocket& s, BusClock::time_point deadline) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t offset = s.abstract ? 1 : 0;
    // At least one byte of sun_path must stay free, for a path's closing NUL or an abstract name's
    // leading one.
    if (s.name.empty() || s.name.size() + offset >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path + offset, s.name.data(), s.name.size());
    // In an abstract name every counted byte is part of the name, so the length must stop at its
    // last one. "/bus" counts 5 bytes either way: a leading NUL and 4, or 4 and the closing NUL
    // that the zeroed addr supplies.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + s.name.size() + (s.abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) return fd;
    if (errno == EINPROGRESS || errno == EAGAIN) {
        int err = 0;
        socklen_t len = sizeof err;
        // A connect in progress that fails also wakes the poll, so SO_ERROR has to tell success
        // from failure.
        if (wait_fd(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

// "unix:path=/run/bus,guid=ab;tcp:host=x" gives one socket, the path /run/bus: the guid pair and
// the tcp entry are passed over.
std::vector<BusSocket> parse_bus_address(std::string_view address) {
    std::vector<BusSocket> out;
    while (!address.empty()) {
        const std::size_t semi = address.find(';');
        std::string_view entry = address.substr(0, semi);
        address = semi == std::string_view::npos ? std::string_view{} : address.substr(semi + 1);
        if (!entry.starts_with("unix:")) continue;
        entry.remove_prefix(5);
        std::optional<BusSocket> socket;
        while (!entry.empty()) {
            const std::size_t comma = entry.find(',');
            const std::string_view pair = entry.substr(0, comma);
            entry = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma + 1);
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = pair.substr(0, eq);
            if (key != "path" && key != "abstract") continue;
            const std::optional<std::string> value = unescape(pair.substr(eq + 1));
            if (!value || value->empty()) continue;
            // A later usable path or abstract replaces an earlier one, so an entry yields at most
            // one socket.
            socket = BusSocket{key == "abstract", *value};
        }
        if (socket) out.push_back(std::move(*socket));
    }
    return out;
}

std::expected<std::unique_ptr<BusConnection>, BusError> BusConnection::open_session(BusClock::time_point deadline) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) return std::unexpected(error(BusError::Kind::Address, "нет адреса шины / no bus address"));
    int fd = -1;
    for (const BusSocket& s : parse_bus_address(address))
        if ((fd = connect_socket(s, deadline)) >= 0) break;
    if (fd < 0) return std::unexpected(error(BusError::Kind::Connect, "шина недоступна / bus unreachable"));
    // From here c owns fd, so the early returns below close it.
    std::unique_ptr<BusConnection> c(new BusConnection(fd));

    // The uid in hex of its decimal digits, as EXTERNAL wants it.
    std::string auth(1, '\0');
    // The protocol wants a single NUL byte ahead of the first command, which is why auth starts
    // with one.
    auth += "AUTH EXTERNAL ";
    // Each digit becomes the two hex digits of its character code: uid 1000 is sent as 31303030.
    for (char d : std::to_string(getuid())) {
        static constexpr char hex[] = "0123456789abcdef";
        auth += hex[static_cast<unsigned char>(d) >> 4];
        auth += hex[static_cast<unsigned char>(d) & 15];
    }
    auth += "\r\n";
    if (auto w = c->write_all({reinterpret_cast<const std::uint8_t*>(auth.data()), auth.size()}, deadline); !w)
        return std::unexpected(w.error());
    std::string line;
    while (!line.ends_with("\r\n")) {
        // Checked before each read, so line can't grow past 512 + 128 bytes however much the peer
        // sends.
        if (line.size() > max_auth_line || !wait_fd(fd, POLLIN, deadline))
            return std::unexpected(error(BusError::Kind::Auth, "шина не приняла вход / bus refused authentication"));
        char buf[128];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) return std::unexpected(error(BusError::Kind::Closed, "шина закрыта / bus closed"));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return std::unexpected(error(BusError::Kind::Closed, "шина закрыта / bus closed"));
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    // The answer must be exactly one line. The bus has nothing to say before BEGIN, so bytes after
    // the line end count as a refusal.
    if (!line.starts_with("OK ") || line.size() != line.find("\r\n") + 2)
        return std::unexpected(error(BusError::Kind::Auth, "шина не приняла вход / bus refused authentication"));
    static constexpr char begin[] = "BEGIN\r\n";
    // The array's closing NUL is left out, because the bytes right after BEGIN's line end are
    // already read as messages.
    if (auto w = c->write_all({reinterpret_cast<const std::uint8_t*>(begin), sizeof begin - 1}, deadline); !w)
        return std::unexpected(w.error());
    // The bus expects Hello before any other message. It is only sent here; its reply, to serial
    // 1, comes out of a later receive().
    if (auto hello =
            c->call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}}, deadline);
        !hello)
        return std::unexpected(hello.error());
    return c;
}

BusConnection::~BusConnection() {
    if (fd_ >= 0) close(fd_);
}

std::expected<void, BusError> BusConnection::write_all(std::span<const std::uint8_t> bytes,
                                                       BusClock::time_point deadline) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that could end the process.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && wait_fd(fd_, POLLOUT, deadline)) continue;
        return std::unexpected(error(n < 0 && errno == EAGAIN ? BusError::Kind::Timeout : BusError::Kind::Closed,
                                     "шина не принимает / bus not accepting"));
    }
    return {};
}

std::expected<std::uint32_t, BusError> BusConnection::call(const MethodCall& call, BusClock::time_point deadline) {
    // Counting up first makes 1 the first serial; 0 is not a valid one in D-Bus.
    const std::uint32_t serial = ++serial_;
    const std::vector<std::uint8_t> bytes = encode_method_call(call, serial);
    if (auto w = write_all(bytes, deadline); !w) return std::unexpected(w.error());
    return serial;
}

bool BusConnection::wait(BusClock::time_point deadline) const {
    return wait_fd(fd_, POLLIN, deadline);
}

// Reads until the socket runs dry, then parses. An empty vector is no failure: it means that no
// message is complete yet.
std::expected<std::vector<BusMessage>, BusError> BusConnection::receive() {
    for (;;) {
        std::uint8_t buf[16384];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            in_.insert(in_.end(), buf, buf + n);
            // Whatever comes must be whole messages within the limit.
            if (in_.size() > 2 * max_bus_message) break;
            continue;
        }
        if (n == 0) return std::unexpected(error(BusError::Kind::Closed, "шина закрыта / bus closed"));
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        return std::unexpected(error(BusError::Kind::Closed, "шина закрыта / bus closed"));
    }
    std::vector<BusMessage> out;
    std::size_t used = 0;
    for (;;) {
        const std::span<const std::uint8_t> rest(in_.data() + used, in_.size() - used);
        auto length = bus_message_length(rest);
        if (!length) return std::unexpected(length.error());
        // Length 0 means the fixed header is still incomplete, and a length past rest means the
        // body or fields are; both wait for more bytes.
        if (*length == 0 || *length > rest.size()) break;
        auto m = parse_bus_message(rest.first(*length));
        if (!m) return std::unexpected(m.error());
        out.push_back(std::move(*m));
        used += *length;
    }
    // Drops only what was parsed: with 300 bytes holding messages of 120 and 150, used is 270 and
    // the last 30 stay for next time.
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(used));
    return out;
}

}  // namespace tavrinel_platform::desktop
