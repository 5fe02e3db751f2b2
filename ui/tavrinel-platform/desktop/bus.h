#pragma once
// A connection to the user's session bus: the address from
// DBUS_SESSION_BUS_ADDRESS (a path or an abstract socket), SASL EXTERNAL,
// Hello, then method calls out and whole messages in, each step bounded by
// the caller's deadline.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-platform/desktop/bus_message.h"

namespace tavrinel_platform::desktop {

using BusClock = std::chrono::steady_clock;

struct BusSocket {
    bool abstract = false;
    std::string name;
    friend bool operator==(const BusSocket&, const BusSocket&) = default;
};
// The Unix sockets an address names, in order; other transports are skipped.
std::vector<BusSocket> parse_bus_address(std::string_view address);

class BusConnection {
  public:
    static std::expected<std::unique_ptr<BusConnection>, BusError> open_session(BusClock::time_point deadline);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    int fd() const { return fd_; }
    // Sends a call and returns its serial.
    std::expected<std::uint32_t, BusError> call(const MethodCall& call, BusClock::time_point deadline);
    // The whole messages that have arrived, without waiting.
    std::expected<std::vector<BusMessage>, BusError> receive();
    // Whether something arrived before the deadline.
    bool wait(BusClock::time_point deadline) const;

  private:
    explicit BusConnection(int fd) : fd_(fd) {}
    std::expected<void, BusError> write_all(std::span<const std::uint8_t> bytes, BusClock::time_point deadline);

    int fd_;
    std::uint32_t serial_ = 0;
    std::vector<std::uint8_t> in_;
};

}  // namespace tavrinel_platform::desktop
