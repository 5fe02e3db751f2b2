#include "tavrinel-platform/x11/xim.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavrinel_platform::x11 {

namespace {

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

ImeRect ime_rect(const Rect& area, double scale) {
    return {device(area.x * scale), device(area.y * scale), device((area.x + area.width) * scale),
            device((area.y + area.height) * scale)};
}

std::optional<XPoint> ImeArea::update(const Rect& area, double scale) {
    // NaN never equals itself: compare the bits' meaning the way a caller means them.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (same(area.x, area_.x) && same(area.y, area_.y) && same(area.width, area_.width) &&
        same(area.height, area_.height))
        return std::nullopt;
    area_ = area;
    return spot(scale);
}

XPoint ImeArea::spot(double scale) const {
    const ImeRect r = ime_rect(area_, scale);
    return XPoint{short_of(r.left), short_of(r.bottom)};
}

void InputMethod::prepare_locale() {
    const char* locale = std::setlocale(LC_CTYPE, "");
    // Xutf8LookupString needs a UTF-8 locale to hand out text at all.
    if (locale == nullptr || (std::strstr(locale, "UTF-8") == nullptr && std::strstr(locale, "utf8") == nullptr))
        std::setlocale(LC_CTYPE, "C.UTF-8");
    XSetLocaleModifiers("");
}

InputMethod::InputMethod(Display* display, ::Window window) {
    im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    if (im_ == nullptr) {
        // With no method for XMODIFIERS, Xlib's built-in one still composes.
        XSetLocaleModifiers("@im=none");
        im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    if (im_ == nullptr) return;
    style_ = XIMPreeditNothing | XIMStatusNothing;
    ic_ = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, window, XNFocusWindow, window, nullptr);
}

void InputMethod::place(XPoint spot) {
    if (ic_ == nullptr || (style_ & (XIMPreeditPosition | XIMPreeditCallbacks)) == 0) return;
    XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(ic_, XNPreeditAttributes, list, nullptr);
    XFree(list);
}

InputMethod::~InputMethod() {
    if (ic_ != nullptr) XDestroyIC(ic_);
    if (im_ != nullptr) XCloseIM(im_);
}

bool InputMethod::filter(XEvent& ev) {
    return XFilterEvent(&ev, None) == True;
}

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
                out += static_cast<char>(0xc0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return out;
    }
    std::vector<char> buf(64);
    Status status = 0;
    int n = Xutf8LookupString(ic_, &ev, buf.data(), static_cast<int>(buf.size()), &sym, &status);
    if (status == XBufferOverflow) {
        buf.resize(static_cast<std::size_t>(n) + 1);
        n = Xutf8LookupString(ic_, &ev, buf.data(), static_cast<int>(buf.size()), &sym, &status);
    }
    keysym = (status == XLookupKeySym || status == XLookupBoth) ? static_cast<std::uint32_t>(sym) : 0;
    if (status != XLookupChars && status != XLookupBoth) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

void InputMethod::focus(bool in) {
    if (ic_ == nullptr) return;
    if (in)
        XSetICFocus(ic_);
    else
        XUnsetICFocus(ic_);
}

}  // namespace tavrinel_platform::x11
