#pragma once
// The input method: the locale's method (or Xlib's own Compose handling
// when none runs) through one input context that follows the window's focus.
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-platform/window.h"

namespace tavrinel_platform::x11 {

// The input-method area in device pixels: truncated, saturated to 32 bits,
// not-a-number as 0.
struct ImeRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const ImeRect&, const ImeRect&) = default;
};
ImeRect ime_rect(const Rect& area, double scale);

// The area the window keeps in logical pixels; the method is told only
// when it changes (and when a composition starts).
class ImeArea {
  public:
    // The spot (left, bottom) to hand on, or nothing when the area is the same.
    std::optional<XPoint> update(const Rect& area, double scale);
    XPoint spot(double scale) const;

  private:
    Rect area_;
};

class InputMethod {
  public:
    // Sets the locale's character type and the modifiers from XMODIFIERS;
    // call before the display opens.
    static void prepare_locale();

    InputMethod(Display* display, ::Window window);
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // Whether the method took the event (XFilterEvent).
    bool filter(XEvent& ev);
    // The text and keysym a press types, whole whatever its length.
    std::string lookup(XKeyEvent& ev, std::uint32_t& keysym);
    void focus(bool in);
    // The spot where the method's own windows go, for a style that takes one.
    void place(XPoint spot);

  private:
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    XIMStyle style_ = 0;
};

}  // namespace tavrinel_platform::x11
