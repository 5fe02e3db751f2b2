#pragma once
// What each connection is doing and since when. A silent client of the same
// user must not hold the broker's connection slots: one stalled in a frame,
// one that never greets and one that greeted without taking events and then
// said nothing for long are closed, and when the slots are full the
// connection quiet longest (an events subscriber only when no other will do)
// is closed to make room for a newcomer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "tavrinel-broker/transport.h"
#include "tavrinel-broker/wire.h"

namespace tavrinel_broker {

// Every frame of ours arrives well within a second; ten leave room for a
// loaded machine and a slow client.
inline constexpr std::chrono::seconds FRAME_STALL{10};
// A client greets the moment it has connected; the same room as a frame.
inline constexpr std::chrono::seconds GREETING_WAIT{10};
// A client without events asks and goes: its calls come a few seconds apart
// at most, so a minute of silence means it is done or stuck. A subscriber
// (a window) waits for events for hours and is never closed for silence.
inline constexpr std::chrono::seconds IDLE_LIMIT{60};
// A connection whose frame is arriving, or whose last request was answered,
// within this long is in the middle of a conversation and is not closed to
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
    // Bytes of a frame arrived; the frame is then open until `frame_done`.
    void bytes_arrived(std::uint64_t id, Clock::time_point at);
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
        Clock::time_point last;  // connected, the frame's last byte, or the last answer
        bool turned_away = false;
        bool greeted = false;
        bool subscriber = false;
        bool in_frame = false;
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

// A connection's reader that tells the watch of each byte's arrival.
class WatchedReader final : public Readable {
  public:
    WatchedReader(Readable& inner, ConnectionWatch& watch, std::uint64_t id) : inner_(inner), watch_(watch), id_(id) {}
    std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) override;

  private:
    Readable& inner_;
    ConnectionWatch& watch_;
    std::uint64_t id_;
};

}  // namespace tavrinel_broker
