#pragma once
// What each connection is doing and since when. A silent or slow client of
// the same user must not hold the broker's connection slots: one whose frame
// is not whole in time, one whose greeting is not whole in time and one that
// greeted without taking events and then said nothing for long are closed,
// and when the slots are full the connection quiet longest (an events
// subscriber only when no other will do) is closed to make room for a
// newcomer. Each bound counts from the start of what it waits for, never
// from the last byte, so a client sending a byte now and then gains nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "tavrinel-broker/transport.h"
#include "tavrinel-broker/wire.h"

namespace tavrinel_broker {

// A frame, from its first byte, must be whole within FRAME_STALL plus its
// length at MIN_FRAME_RATE. Every frame of ours arrives well within a
// second over a local socket; this leaves room for a loaded machine, and
// the largest frame (16 MiB) gets more than eight minutes.
inline constexpr std::chrono::seconds FRAME_STALL{5};
inline constexpr std::uint32_t MIN_FRAME_RATE = 32 * 1024;  // bytes a second
// A client greets the moment it has connected: its greeting must be whole
// this long after the connection, however it arrives.
inline constexpr std::chrono::seconds GREETING_WAIT{10};
// A client without events asks and goes: its calls come a few seconds apart
// at most, so a minute of silence means it is done or stuck. A subscriber
// (a window) waits for events for hours and is never closed for silence.
inline constexpr std::chrono::seconds IDLE_LIMIT{60};
// A connection whose frame began arriving, or whose last request was
// answered, within this long is in the middle of a conversation and is not closed to
// make room: a client's next request follows its reply within milliseconds,
// and a second covers a loaded machine's scheduling.
inline constexpr std::chrono::milliseconds EVICT_GRACE{1000};
// How often the bounds above are looked at.
inline constexpr std::chrono::milliseconds WATCH_CHECK{250};

class ConnectionWatch {
  public:
    using Clock = std::chrono::steady_clock;
    using Close = std::function<void()>;

    // A connection not yet greeted. One that is only being turned away never
    // makes room for another.
    std::uint64_t add(Close close, Clock::time_point now, bool turned_away = false);
    std::uint64_t add(const Closer& closer, Clock::time_point now, bool turned_away = false);
    void remove(std::uint64_t id);
    // A frame's first byte arrived; the frame is open until `frame_done`.
    void frame_began(std::uint64_t id, Clock::time_point at);
    // The open frame's length prefix is in.
    void frame_announced(std::uint64_t id, std::uint32_t length);
    // A whole frame came (or the read ended): its request is being handled.
    void frame_done(std::uint64_t id);
    void greeted(std::uint64_t id, bool subscriber, Clock::time_point now);
    void request_done(std::uint64_t id, Clock::time_point now);
    // Closes every connection past one of the bounds; how many were closed.
    std::size_t close_overdue(Clock::time_point now);
    // Closes the connection quiet longest that may go; false when none may.
    bool make_room(Clock::time_point now);

  private:
    struct Entry {
        Close close;
        Clock::time_point connected;
        Clock::time_point last;                        // connected, greeted, or the last answer
        std::optional<Clock::time_point> frame_start;  // the open frame's first byte
        std::uint32_t frame_length = 0;                // once its prefix is in
        bool turned_away = false;
        bool greeted = false;
        bool subscriber = false;
        bool handling = false;
        bool answered = false;  // a request after the greeting was answered at `last`
        bool closed = false;
    };
    bool overdue(const Entry& entry, Clock::time_point now) const;
    void close(Entry& entry);

    std::mutex mutex_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t next_ = 0;
};

// How long a frame of this length may take from its first byte.
ConnectionWatch::Clock::duration frame_allowance(std::uint32_t length);

// A connection's reader that tells the watch where each frame begins and how
// long it says it is.
class WatchedReader final : public Readable {
  public:
    WatchedReader(Readable& inner, ConnectionWatch& watch, std::uint64_t id) : inner_(inner), watch_(watch), id_(id) {}
    std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) override;

  private:
    Readable& inner_;
    ConnectionWatch& watch_;
    std::uint64_t id_;
    std::uint8_t prefix_[4] = {};
    std::uint64_t taken_ = 0;  // bytes of the frame under way
};

}  // namespace tavrinel_broker
