#pragma once
// The input method: the locale's method (or Xlib's own Compose handling
// when none runs) through one input context that follows the window's focus.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace tavrinel_platform::x11 {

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

  private:
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
};

}  // namespace tavrinel_platform::x11
