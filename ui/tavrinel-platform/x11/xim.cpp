#include "tavrinel-platform/x11/xim.h"

#include <X11/Xutil.h>

#include <clocale>
#include <cstring>
#include <vector>

namespace tavrinel_platform::x11 {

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
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window, XNFocusWindow,
                    window, nullptr);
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
