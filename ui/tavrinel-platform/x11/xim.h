#pragma once
// The input method: the locale's method (or Xlib's own Compose handling
// when none runs) through one input context that follows the window's focus.
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Composition text is untrusted: a method may send anything; past this
// many characters the rest is dropped.
inline constexpr std::size_t max_composition_chars = 4096;

// The composition as the preedit-draw callback edits it: characters
// [first, first + length) become `text`, clamped to what exists and capped.
void apply_preedit_change(std::u32string& composition, long first, long length, std::u32string_view text);
std::string utf8_of(std::u32string_view text);
// The characters of a draw callback's text, as wide or multibyte
// characters, at most the text's length and the cap.
std::u32string preedit_text(const XIMText* text);
// Invalid sequences become U+FFFD.
std::u32string utf32_of(std::string_view utf8);

enum class ImeString : std::uint8_t { Composition, Result };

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
    // The compositions the method drew since the last call, in order (the
    // empty text when one ended); a method that went away ends its own.
    std::vector<std::string> take_preedits();
    // A composition started since the last call: its windows want placing.
    bool take_started();
    // Remembers a commit for `ime_string`.
    void committed(std::string text);
    // The composition the callbacks keep or the last commit; nothing
    // without an input context.
    std::optional<std::string> ime_string(ImeString which) const;
    XIMStyle style() const { return style_; }

  private:
    struct Callbacks;
    void open();
    void create_context();
    void lost();
    void close();
    void changed();

    Display* display_;
    ::Window window_;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    XIMStyle style_ = 0;
    XFontSet fontset_ = nullptr;
    bool focused_ = false;
    bool waiting_ = false;  // an instantiate callback is registered
    bool started_ = false;
    bool closing_ = false;
    std::u32string composition_;
    std::string result_;
    std::vector<std::string> preedits_;
    std::unique_ptr<Callbacks> callbacks_;
};

}  // namespace tavrinel_platform::x11
