#include "tavrinel-platform/x11/cursors.h"

#include <X11/cursorfont.h>

namespace tavrinel_platform::x11 {

namespace {

constexpr unsigned shapes[Cursors::count] = {XC_left_ptr,          XC_hand2,   XC_xterm, XC_sb_h_double_arrow,
                                             XC_sb_v_double_arrow, XC_top_side};

}  // namespace

Cursors::Cursors(Display* display, ::Window window) : display_(display), window_(window) {
    for (std::size_t i = 0; i < count; ++i) cursors_[i] = XCreateFontCursor(display, shapes[i]);
    show(0);
}

Cursors::~Cursors() {
    for (::Cursor c : cursors_)
        if (c != 0) XFreeCursor(display_, c);
}

void Cursors::show(std::size_t index) {
    if (index >= count || index == shown_) return;
    shown_ = index;
    XDefineCursor(display_, window_, cursors_[index]);
    // Rare enough to send at once rather than with the next frame.
    XFlush(display_);
}

}  // namespace tavrinel_platform::x11
