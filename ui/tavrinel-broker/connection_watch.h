#pragma once
// Connections that announced a frame and stopped sending it. A silent client
// of the same user must not hold the broker's connection slots: one that has
// sent part of a frame and nothing more for FRAME_STALL is closed, and when
// the slots are full the longest stalled goes first to make room.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "tavrinel-broker/transport.h"
#include "tavrinel-broker/wire.h"

namespace tavrinel_broker {

// Every frame of ours arrives well within a second; ten leave room for a
// loaded machine and a slow client.
inline constexpr std::chrono::seconds FRAME_STALL{10};
// How often stalled connections are looked for.
inline constexpr std::chrono::milliseconds STALL_CHECK{250};

class StallWatch {
  public:
    using Clock = std::chrono::steady_clock;

    std::uint64_t add(Closer closer);
    void remove(std::uint64_t id);
    // An events subscriber is dropped to make room only when no other will do.
    void set_subscriber(std::uint64_t id);
    // Bytes of a frame arrived; the frame is then open until `frame_done`.
    void bytes_arrived(std::uint64_t id, Clock::time_point at);
    void frame_done(std::uint64_t id);
    // Closes every connection whose open frame got no byte since `now - FRAME_STALL`.
    void close_stalled(Clock::time_point now);
    // Closes the connection whose open frame has waited longest; false when none has one.
    bool close_longest_stalled();

  private:
    struct Entry {
        Closer closer;
        std::optional<Clock::time_point> since;  // the last byte of an open frame
        bool subscriber = false;
    };
    std::mutex mutex_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t next_ = 0;
};

// A connection's reader that tells the watch of each byte's arrival.
class WatchedReader final : public Readable {
  public:
    WatchedReader(Readable& inner, StallWatch& watch, std::uint64_t id) : inner_(inner), watch_(watch), id_(id) {}
    std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) override;

  private:
    Readable& inner_;
    StallWatch& watch_;
    std::uint64_t id_;
};

}  // namespace tavrinel_broker
