#pragma once
// The pointer shapes from the server's cursor font, made once per window,
// and the one shown: X keeps a window's cursor, so it is set on a change only.
#include <X11/Xlib.h>

#include <cstddef>

#include "tavrinel-platform/cursor.h"

namespace tavrinel_platform::x11 {

class Cursors {
  public:
    // The shapes of `Cursor` in order, then the top edge's resize arrow.
    static constexpr std::size_t top_side = 5;
    static constexpr std::size_t count = 6;

    Cursors(Display* display, ::Window window);
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    static constexpr std::size_t index(Cursor c) { return static_cast<std::size_t>(c); }
    void show(std::size_t index);
    std::size_t shown() const { return shown_; }

  private:
    Display* display_;
    ::Window window_;
    ::Cursor cursors_[count] = {};
    std::size_t shown_ = count;
};

}  // namespace tavrinel_platform::x11
