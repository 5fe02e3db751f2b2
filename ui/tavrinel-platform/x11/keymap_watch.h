#pragma once
// The keyboard map as it was when each key was sent. Tools that type
// characters the keyboard lacks (xdotool, on-screen keyboards) bind each one
// to a spare key just before pressing it and unbind it after; a window busy
// drawing reads the press later, after the binding is gone, and Xlib would
// then fetch the map of that later moment. A connection of its own, on a
// thread of its own, copies each changed row the moment the change is
// announced, with the server time of the announcement; a key is read against
// the copy of its row in force at the key's own time.
#include <X11/Xlib.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavrinel_platform::x11 {

// A change of more keys than this is a new layout, not a typed character:
// those keys go back to Xlib's own map (groups, locks, keypad, dead keys).
inline constexpr unsigned MAX_COPIED_KEYS = 4;
// How long a key waits for the watcher to have read what the server said
// before it; a round trip, so only a stalled server takes longer.
inline constexpr int CATCH_UP_WAIT_MS = 200;
// Copies kept per key: far more than the presses a window can lag behind.
inline constexpr std::size_t MAX_ROWS_PER_KEY = 256;

// Rows of keys by the server time they took effect. A row with no keysyms
// gives the key back to Xlib's map.
class KeyHistory {
  public:
    void record(unsigned keycode, Time time, std::vector<std::uint32_t> row);
    // The row in force at `time` (the last one recorded at or before it);
    // none when the key was never copied by then.
    std::optional<std::vector<std::uint32_t>> row_at(unsigned keycode, Time time) const;

  private:
    struct Entry {
        Time time;
        std::vector<std::uint32_t> row;
    };
    std::array<std::deque<Entry>, 256> keys_{};
};

class KeymapWatch {
  public:
    // Its own connection to the window's display; none without XKB.
    static std::unique_ptr<KeymapWatch> start(const char* display_name);
    ~KeymapWatch();
    KeymapWatch(const KeymapWatch&) = delete;
    KeymapWatch& operator=(const KeymapWatch&) = delete;

    // Returns once the watcher has read every announcement the server made
    // before now (or after CATCH_UP_WAIT_MS).
    void catch_up();
    std::optional<std::vector<std::uint32_t>> row_at(unsigned keycode, Time time) const;

  private:
    KeymapWatch() = default;
    void run();
    void read_events();

    Display* display_ = nullptr;
    int xkb_event_ = 0;
    int wake_fd_ = -1;
    bool stopping_ = false;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable caught_up_;
    std::uint64_t asked_ = 0, answered_ = 0;
    KeyHistory history_;
};

}  // namespace tavrinel_platform::x11
