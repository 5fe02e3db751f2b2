#pragma once
// What a drop brings: the text/uri-list a drag source hands over, turned
// into local file paths. Any X client can be a source, so the list is
// untrusted and capped.
#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_platform::x11 {

// A source that says nothing this long after the drop or its last chunk
// has gone; a loaded machine can stretch a lively INCR transfer past it.
inline constexpr std::chrono::milliseconds max_drop_silence{5000};
// However lively, a source gets this long from its drop to the list's end.
inline constexpr std::chrono::milliseconds max_drop_read{60000};
// A longer list is refused whole rather than read in part.
inline constexpr std::size_t max_uri_list_bytes = std::size_t{16} << 20;
// More files than anyone drops by hand; the rest of a list is ignored.
inline constexpr std::size_t max_dropped_files = 4096;

// The paths of the list's file:// URIs whose host is empty, "localhost" or
// own_host, percent-decoded, in list order; other URIs, comments and
// malformed entries are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view list, std::string_view own_host);

// The target side of the drag-and-drop exchange (version 5): it takes
// text/uri-list with the copy action and reads the list without blocking the
// loop, INCR transfers included. Messages from anything but the source of
// the drag under way are ignored.
class DropTarget {
  public:
    DropTarget(Display* display, ::Window window);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // The exchange's messages, the list's arrival and its INCR chunks; true
    // when the event was ours. A finished drop appends its paths.
    bool handle(const XEvent& ev, std::vector<std::string>& dropped);
    // When the read under way must end.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;
    // Ends a read past its deadline with nothing dropped.
    void expire();

  private:
    struct Atoms;
    void client_message(const XClientMessageEvent& ev);
    void enter(const XClientMessageEvent& ev);
    void send(Atom type, long l1, long l2, long l3, long l4);
    void finish(bool ok, std::vector<std::string>* dropped);
    void reset();

    Display* display_;
    ::Window window_;
    std::unique_ptr<Atoms> atoms_;
    std::string host_;
    ::Window source_ = 0;
    long version_ = 0;
    bool offered_ = false;  // the source offers text/uri-list
    bool reading_ = false;
    bool incr_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point heard_;  // the drop, the INCR start or the last chunk
    std::string list_;
};

}  // namespace tavrinel_platform::x11
