#pragma once
// The CLIPBOARD selection: serving our text to other clients (TARGETS, the
// UTF-8 targets, STRING and TEXT, INCR for large texts), reading another
// owner's text within time and size limits, and handing our text to a
// clipboard manager when the window closes.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_platform::x11 {

// Any client can own the clipboard: an answer past this is refused whole.
inline constexpr std::size_t max_selection_bytes = std::size_t{64} << 20;
// Owners that stall: at most this long for each reply or chunk ...
inline constexpr std::chrono::milliseconds selection_step{1000};
// ... and this long for the whole transfer.
inline constexpr std::chrono::milliseconds selection_total{5000};

// One scalar value as UTF-8.
void append_scalar(std::string& out, std::uint32_t c);
// Text as the programs hold it: invalid UTF-8 becomes U+FFFD, a NUL ends it.
std::string text_from_utf8(std::span<const std::uint8_t> bytes);
// STRING is Latin-1; a NUL ends it.
std::string text_from_latin1(std::span<const std::uint8_t> bytes);
// Latin-1 for STRING and TEXT; what Latin-1 lacks becomes "?".
std::string latin1_from_text(std::string_view text);

// The text of an INCR transfer, decoded chunk by chunk as it arrives (a
// sequence cut between chunks is joined), so that a flood never holds more
// than the limit nor a second copy of it.
class IncrText {
  public:
    enum class State : std::uint8_t { More, Done, TooLarge };
    explicit IncrText(bool latin1, std::size_t limit = max_selection_bytes) : latin1_(latin1), limit_(limit) {}
    // An empty chunk ends the transfer.
    State add(std::span<const std::uint8_t> chunk);
    std::string take() {
        // What the reserve left unused is given back, except for a text near it.
        if (text_.capacity() > 2 * text_.size()) text_.shrink_to_fit();
        return std::move(text_);
    }
    void reserve(std::size_t bytes);
    std::size_t size() const { return size_; }

  private:
    bool latin1_;
    std::size_t limit_;
    std::size_t size_ = 0;
    bool ended_ = false;  // a NUL was seen
    std::string text_;
    std::vector<std::uint8_t> join_;  // a cut sequence and the next chunk
};

struct XFreeData {
    void operator()(unsigned char* p) const {
        if (p != nullptr) XFree(p);
    }
};

// A property as read, in Xlib's own buffer, so that a chunk is copied once,
// into its assembly.
struct PropertyData {
    Atom type = None;
    int format = 0;
    std::unique_ptr<unsigned char, XFreeData> data;
    unsigned long count = 0;
    bool too_large = false;
    std::span<const std::uint8_t> bytes() const {
        if (format != 8 || data == nullptr) return {};
        return {data.get(), count};
    }
    long first_long() const { return format == 32 && count > 0 ? reinterpret_cast<const long*>(data.get())[0] : 0; }
};

// Reads and deletes a property whole in one round trip, refusing one above
// `limit` bytes (then deleted unread, `too_large` set); nothing when the
// property is absent.
std::optional<PropertyData> take_property(Display* d, ::Window w, Atom property, std::size_t limit);

class Clipboard {
  public:
    Clipboard(Display* display, ::Window window);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Takes the selection at `time` (the last event's; 0 asks the server).
    void set_text(std::string text, Time time);
    // Our own text while we own it; otherwise the owner's, or nothing.
    std::optional<std::string> text();
    // Selection requests and clears, and the property deletions an INCR
    // transfer advances on; true when the event was ours.
    bool handle(const XEvent& ev);
    // At close: a running clipboard manager takes a copy (at most a second).
    void hand_over();

  private:
    struct Atoms;
    struct Transfer;
    template <class Match>
    bool wait_for(XEvent& out, Match match, std::chrono::steady_clock::time_point deadline);
    void answer(const XSelectionRequestEvent& req);
    bool send(::Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> data);
    void advance(Transfer& t);
    void drop_stale_transfers();
    std::optional<std::string> convert(Atom target, std::chrono::steady_clock::time_point end, bool& refused);
    Time server_time();

    Display* display_;
    ::Window window_;
    std::unique_ptr<Atoms> atoms_;
    std::size_t chunk_bytes_;
    bool owned_ = false;
    Time owned_since_ = CurrentTime;
    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const std::string> latin1_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tavrinel_platform::x11
