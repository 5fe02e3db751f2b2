/*
 * Connects a window to the user's X input method, turning key events into text and tracking the
 * composition being typed. Events go through filter first; the callbacks Xlib runs meanwhile
 * change composition_ and queue a copy of it, which take_preedits hands over. Keys the method
 * leaves alone go to lookup. open, create_context, lost and close manage the method and its
 * context, falling back to Xlib's built-in method and switching when another one appears. The free
 * functions convert text between encodings and map the caret area to device pixels. prepare_locale
 * has to run before an InputMethod is built, because XOpenIM goes by the current locale.
 */
#include "tavrinel-platform/x11/xim.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tavrinel-platform/x11/selection.h"

namespace tavrinel_platform::x11 {

namespace {

// Converts to an integer toward zero, with NaN as 0 and large values held at the limits. The tests
// come first because casting a double outside the range is undefined.
std::int32_t device(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// XPoint is 16-bit.
short short_of(std::int32_t v) {
    return static_cast<short>(std::clamp<std::int32_t>(v, -32768, 32767));
}

}  // namespace

// Scales the edges rather than the size: x 10, y 20, width 2 and height 16 at scale 1.5 give 15,
// 30, 18 and 54.
ImeRect ime_rect(const Rect& area, double scale) {
    return {device(area.x * scale), device(area.y * scale), device((area.x + area.width) * scale),
            device((area.y + area.height) * scale)};
}

// Stores a changed area and returns its spot, or nothing if the area is as before. Only the area
// is compared, so a new scale alone returns nothing; spot gives the point for any scale.
std::optional<XPoint> ImeArea::update(const Rect& area, double scale) {
    // NaN never equals itself: compare the bits' meaning the way a caller means them.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (same(area.x, area_.x) && same(area.y, area_.y) && same(area.width, area_.width) &&
        same(area.height, area_.height))
        return std::nullopt;
    area_ = area;
    return spot(scale);
}

// The lower left corner of the area, where the method's text starts. With edges 15, 30, 18 and 54
// it is (15, 54).
XPoint ImeArea::spot(double scale) const {
    const ImeRect r = ime_rect(area_, scale);
    return XPoint{short_of(r.left), short_of(r.bottom)};
}

// Replaces length characters from first with text: "abcd" with first 1, length 2 and "X" becomes
// "aXd". Both numbers come from the input method, so they are held inside the string; a first past
// the end appends, and a negative one counts as 0.
void apply_preedit_change(std::u32string& composition, long first, long length, std::u32string_view text) {
    const std::size_t size = composition.size();
    const std::size_t at = first <= 0 ? 0 : std::min(static_cast<std::size_t>(first), size);
    const std::size_t n = length <= 0 ? 0 : std::min(static_cast<std::size_t>(length), size - at);
    composition.replace(at, n, text.substr(0, max_composition_chars));
    // Text put in the middle can push the whole over the limit even when each part fits; the tail
    // is then cut.
    if (composition.size() > max_composition_chars) composition.resize(max_composition_chars);
}

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        // Surrogates and values above 0x10ffff have no UTF-8 form, so U+FFFD takes their place.
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
        append_scalar(out, c);
    }
    return out;
}

std::u32string utf32_of(std::string_view utf8) {
    // Made well-formed first, so the decoding below needs no checks.
    const std::string text = text_from_utf8({reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()});
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte gives the sequence length, and each later byte adds six bits. For E3 81
        // 82, n is 3 and v goes from 0x3 to 0xC1 to 0x3042.
        const std::size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        char32_t v = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
        for (std::size_t k = 1; k < n; ++k) v = v << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        out += v;
        i += n;
    }
    return out;
}

// Reads either form of an XIMText. Null or empty text gives an empty string, which draw then
// applies as a plain deletion.
std::u32string preedit_text(const XIMText* text) {
    std::u32string out;
    if (text == nullptr || text->length == 0) return out;
    const std::size_t length = std::min<std::size_t>(text->length, max_composition_chars);
    if (text->encoding_is_wchar) {
        // glibc's wchar_t holds a code point.
        if (text->string.wide_char != nullptr)
            for (std::size_t i = 0; i < length && text->string.wide_char[i] != 0; ++i)
                out += static_cast<char32_t>(text->string.wide_char[i]);
    } else if (text->string.multi_byte != nullptr) {
        // In the locale's encoding, which prepare_locale makes UTF-8; the
        // length counts characters, the bytes end with a NUL.
        out = utf32_of(text->string.multi_byte);
        if (out.size() > length) out.resize(length);
    }
    return out;
}

// Xlib calls these with the context's client data; they only record, and
// the window hands the result on after the filter returns.
struct InputMethod::Callbacks {
    // Begins a composition. The returned number tells the method how many characters the
    // composition may hold.
    static int start(XIC, XPointer self, XPointer) {
        auto* m = reinterpret_cast<InputMethod*>(self);
        m->composition_.clear();
        m->started_ = true;
        return static_cast<int>(max_composition_chars);
    }
    // Queues an empty composition, so whoever draws it learns that it is gone.
    static void done(XIC, XPointer self, XPointer) {
        auto* m = reinterpret_cast<InputMethod*>(self);
        m->composition_.clear();
        m->changed();
    }
    static void draw(XIC, XPointer self, XPointer data) {
        auto* m = reinterpret_cast<InputMethod*>(self);
        const auto* d = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(data);
        if (d == nullptr) return;
        apply_preedit_change(m->composition_, d->chg_first, d->chg_length, preedit_text(d->text));
        m->changed();
    }
    static void caret(XIC, XPointer, XPointer) {}
    static void status(XIC, XPointer, XPointer) {}
    // The method has ended on its own side, or is being closed by us; lost tells the two apart.
    static void destroyed(XIM, XPointer self, XPointer) { reinterpret_cast<InputMethod*>(self)->lost(); }
    static void instantiated(Display*, XPointer self, XPointer) {
        auto* m = reinterpret_cast<InputMethod*>(self);
        // Back to the user's method: the built-in one may have replaced it.
        XSetLocaleModifiers("");
        // Xlib finds the registration by its arguments, so they must equal those used to register.
        // waiting_ is dropped before open, which can then register again if the method fails to
        // open after all.
        XUnregisterIMInstantiateCallback(m->display_, nullptr, nullptr, nullptr, &Callbacks::instantiated, self);
        m->waiting_ = false;
        m->open();
    }
};

// Takes the user's locale and moves only the character type to C.UTF-8 if its name shows no UTF-8.
// The empty modifiers make Xlib read XMODIFIERS.
void InputMethod::prepare_locale() {
    const char* locale = std::setlocale(LC_CTYPE, "");
    // Xutf8LookupString needs a UTF-8 locale to hand out text at all.
    if (locale == nullptr || (std::strstr(locale, "UTF-8") == nullptr && std::strstr(locale, "utf8") == nullptr))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    XSetLocaleModifiers("");
}

InputMethod::InputMethod(Display* display, ::Window window) : display_(display), window_(window) {
    open();
}

// Runs at construction and again when a method appears. If the user's method is absent, it
// registers to be told of one and opens the built-in one meanwhile. When the user's method opens
// later, it replaces the built-in one.
void InputMethod::open() {
    XIM im = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (im == nullptr && !waiting_) {
        // A method started later is found through this.
        waiting_ = XRegisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &Callbacks::instantiated,
                                                  reinterpret_cast<XPointer>(this)) == True;
    }
    if (im == nullptr) {
        if (im_ != nullptr) return;  // keep the built-in one
        // With no method for XMODIFIERS, Xlib's built-in one still composes.
        XSetLocaleModifiers("@im=none");
        im = XOpenIM(display_, nullptr, nullptr, nullptr);
        // Puts the user's choice back at once, so that later calls look for that method and not
        // the built-in one.
        XSetLocaleModifiers("");
        if (im == nullptr) return;
    } else {
        // The old context and method must go before im_ is overwritten, or their handles would be
        // lost. On the first call there is nothing to close.
        close();
    }
    im_ = im;
    XIMCallback destroy{reinterpret_cast<XPointer>(this), reinterpret_cast<XIMProc>(&Callbacks::destroyed)};
    XSetIMValues(im_, XNDestroyCallback, &destroy, nullptr);
    create_context();
}

// Tries the wanted styles in order and keeps the first that gives a context. If none does, ic_
// stays null and lookup works without a method.
void InputMethod::create_context() {
    XIMStyles* styles = nullptr;
    // XGetIMValues returns null on success and otherwise the name of the argument that failed.
    if (XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) != nullptr) styles = nullptr;
    // The program draws the composition where it can; else the method does
    // at the spot; else it keeps it to itself.
    const XIMStyle wanted[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusCallbacks,
                               XIMPreeditPosition | XIMStatusNothing, XIMPreeditNothing | XIMStatusNothing};
    std::vector<XIMStyle> offered;
    if (styles != nullptr) {
        offered.assign(styles->supported_styles, styles->supported_styles + styles->count_styles);
        XFree(styles);
    }
    for (XIMStyle style : wanted) {
        // Skips what the method does not offer, except the plainest style, which is tried even if
        // the style query failed.
        if (std::find(offered.begin(), offered.end(), style) == offered.end() &&
            style != (XIMPreeditNothing | XIMStatusNothing))
            continue;
        XIC ic = nullptr;
        XPoint spot{0, 0};
        const auto self = reinterpret_cast<XPointer>(this);
        XIMCallback start{self, reinterpret_cast<XIMProc>(&Callbacks::start)};
        XIMCallback done{self, reinterpret_cast<XIMProc>(&Callbacks::done)};
        XIMCallback draw{self, reinterpret_cast<XIMProc>(&Callbacks::draw)};
        XIMCallback caret{self, reinterpret_cast<XIMProc>(&Callbacks::caret)};
        XIMCallback status{self, reinterpret_cast<XIMProc>(&Callbacks::status)};
        if (style & XIMPreeditCallbacks) {
            XVaNestedList preedit =
                XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                    XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
            XVaNestedList st = XVaCreateNestedList(0, XNStatusStartCallback, &status, XNStatusDoneCallback, &status,
                                                   XNStatusDrawCallback, &status, nullptr);
            // The status callbacks are passed only with the style that calls for them.
            if (style & XIMStatusCallbacks)
                ic = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_,
                               XNPreeditAttributes, preedit, XNStatusAttributes, st, nullptr);
            else
                ic = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_,
                               XNPreeditAttributes, preedit, nullptr);
            // A nested list belongs to the caller, whether or not the context was created.
            XFree(preedit);
            XFree(st);
        } else if (style & XIMPreeditPosition) {
            // The method draws in a window of its own and needs a font for it.
            if (fontset_ == nullptr) {
                char** missing = nullptr;
                int count = 0;
                char* fallback = nullptr;
                fontset_ =
                    XCreateFontSet(display_, "-*-*-medium-r-normal--*-140-*-*-*-*-*-*,*", &missing, &count, &fallback);
                if (missing != nullptr) XFreeStringList(missing);
            }
            if (fontset_ == nullptr) continue;
            XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fontset_, nullptr);
            ic = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_,
                           XNPreeditAttributes, preedit, nullptr);
            XFree(preedit);
        } else {
            ic = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_, nullptr);
        }
        // A method can offer a style and still refuse the context, so the next style gets its
        // turn.
        if (ic == nullptr) continue;
        ic_ = ic;
        style_ = style;
        // The method's own events (its protocol, its key forwarding) must reach the window.
        long mask = 0;
        if (XGetICValues(ic_, XNFilterEvents, &mask, nullptr) == nullptr && mask != 0) {
            XWindowAttributes attrs{};
            // XSelectInput replaces the whole mask, so the method's bits are added to those the
            // window already has.
            if (XGetWindowAttributes(display_, window_, &attrs))
                XSelectInput(display_, window_, attrs.your_event_mask | mask);
        }
        // A context made while the window has the focus gets no focus call of its own, so the
        // remembered state is applied here.
        if (focused_) XSetICFocus(ic_);
        return;
    }
}

// Forgets a method that went away, queues an empty composition so that no stale one stays on
// screen, and registers for the next method. Until one arrives, lookup goes on without a context.
void InputMethod::lost() {
    if (closing_) return;  // our own close, not the method's end
    // Xlib frees the context with the method; neither may be touched now.
    ic_ = nullptr;
    im_ = nullptr;
    style_ = 0;
    composition_.clear();
    changed();
    if (!waiting_)
        waiting_ = XRegisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &Callbacks::instantiated,
                                                  reinterpret_cast<XPointer>(this)) == True;
}

// Queues the full composition rather than the difference. Two changes within one filter call leave
// two entries, in order.
void InputMethod::changed() {
    preedits_.push_back(utf8_of(composition_));
}

// Keeps the text for ime_string; it stays until the next commit replaces it.
void InputMethod::committed(std::string text) {
    result_ = std::move(text);
}

// Hands over the queue and leaves it empty, so each change is seen once.
std::vector<std::string> InputMethod::take_preedits() {
    return std::exchange(preedits_, {});
}

// Reports a start once: the flag falls as it is read.
bool InputMethod::take_started() {
    return std::exchange(started_, false);
}

// Nothing without a context, which differs from an empty string: that one means a context with no
// text at present.
std::optional<std::string> InputMethod::ime_string(ImeString which) const {
    if (ic_ == nullptr) return std::nullopt;
    return which == ImeString::Composition ? utf8_of(composition_) : result_;
}

// Moves the spot the method places its windows by. The plainest style has no spot, so it is left
// out.
void InputMethod::place(XPoint spot) {
    if (ic_ == nullptr || (style_ & (XIMPreeditPosition | XIMPreeditCallbacks)) == 0) return;
    XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(ic_, XNPreeditAttributes, list, nullptr);
    XFree(list);
}

// The registration goes first, since it holds a pointer to this object and could fire after its
// end. The font set goes last, because a context may be using it until close.
InputMethod::~InputMethod() {
    if (waiting_)
        XUnregisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &Callbacks::instantiated,
                                         reinterpret_cast<XPointer>(this));
    close();
    if (fontset_ != nullptr) XFreeFontSet(display_, fontset_);
}

// Destroys the context before the method it belongs to. closing_ is up meanwhile, so a destroy
// callback raised by the close ends early in lost and registers nothing.
void InputMethod::close() {
    closing_ = true;
    if (ic_ != nullptr) XDestroyIC(ic_);
    if (im_ != nullptr) XCloseIM(im_);
    ic_ = nullptr;
    im_ = nullptr;
    closing_ = false;
}

// True means the method took the event, and the caller must not handle it as a key of its own.
bool InputMethod::filter(XEvent& ev) {
    return XFilterEvent(&ev, None) == True;
}

// Returns the key's text as UTF-8 and sets keysym, with 0 for none when a context is in use. Xlib
// defines Xutf8LookupString for key presses only.
std::string InputMethod::lookup(XKeyEvent& ev, std::uint32_t& keysym) {
    KeySym sym = NoSymbol;
    if (ic_ == nullptr) {
        char buf[64];
        const int n = XLookupString(&ev, buf, sizeof buf, &sym, nullptr);
        keysym = static_cast<std::uint32_t>(sym);
        // Latin-1 without a method; the bytes above ASCII become UTF-8.
        std::string out;
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(buf[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // Two bytes cover all of Latin-1: 0xE9 becomes 0xC3 0xA9.
                out += static_cast<char>(0xc0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return out;
    }
    std::vector<char> buf(64);
    Status status = 0;
    int n = Xutf8LookupString(ic_, &ev, buf.data(), static_cast<int>(buf.size()), &sym, &status);
    // On overflow n is the size needed and the text was not delivered, so the same event is looked
    // up again in a larger buffer.
    if (status == XBufferOverflow) {
        buf.resize(static_cast<std::size_t>(n) + 1);
        n = Xutf8LookupString(ic_, &ev, buf.data(), static_cast<int>(buf.size()), &sym, &status);
    }
    keysym = (status == XLookupKeySym || status == XLookupBoth) ? static_cast<std::uint32_t>(sym) : 0;
    // With any other status the buffer holds no text for this key, so n must not be used.
    if (status != XLookupChars && status != XLookupBoth) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Remembers the state even without a context, so that one created later can start with the right
// focus.
void InputMethod::focus(bool in) {
    focused_ = in;
    if (ic_ == nullptr) return;
    if (in)
        XSetICFocus(ic_);
    else
        XUnsetICFocus(ic_);
}

}  // namespace tavrinel_platform::x11
