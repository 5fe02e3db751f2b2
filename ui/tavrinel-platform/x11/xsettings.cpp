/*
 * Decodes the binary settings property into a map from name to value, reduces that map to the
 * dark-theme and reduced-motion preferences, and tracks which X window publishes the property.
 * handle() only refreshes the owner and reports a change; it fetches nothing, so new values come
 * from a later read(), which runs the raw bytes through parse_xsettings and then
 * preferences_from_xsettings. Both depend on owner_, where 0 means that nobody publishes settings.
 */
#include "tavrinel-platform/x11/xsettings.h"

#include <string_view>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/byte_order.h"

namespace tavrinel_platform::x11 {

namespace {

// A forward cursor over the property in the byte order its first byte names. Apart from skip_pad,
// the reading methods check no bounds: the caller must have have(n) succeed for the bytes it is
// about to take.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> b, bool big) : b_(b), big_(big) {}
    // Compares with what remains instead of adding n to pos_, so a huge length from the data
    // cannot wrap the sum. This relies on pos_ never passing the end.
    bool have(std::size_t n) const { return n <= b_.size() - pos_; }
    std::uint8_t u8() { return b_[pos_++]; }
    std::uint16_t u16() {
        const std::uint16_t v = big_ ? tavrinel_base::load_be16(&b_[pos_]) : tavrinel_base::load_le16(&b_[pos_]);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        const std::uint32_t v = big_ ? tavrinel_base::load_be32(&b_[pos_]) : tavrinel_base::load_le32(&b_[pos_]);
        pos_ += 4;
        return v;
    }
    std::string text(std::size_t n) {
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), n);
        pos_ += n;
        return s;
    }
    // Strings are padded to four bytes.
    bool skip_pad(std::size_t n) {
        // The outer remainder turns a pad of 4 into 0 for lengths that are already aligned: 13
        // bytes need 3 more, 12 need none.
        const std::size_t pad = (4 - n % 4) % 4;
        if (!have(pad)) return false;
        pos_ += pad;
        return true;
    }

  private:
    std::span<const std::uint8_t> b_;
    bool big_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::map<std::string, XSetting>> parse_xsettings(std::span<const std::uint8_t> bytes) {
    // Twelve bytes cover the three header words read below without further checks. The first byte
    // gives the byte order, 0 little-endian and 1 big-endian.
    if (bytes.size() < 12 || bytes.size() > max_xsettings_bytes || bytes[0] > 1) return std::nullopt;
    Reader r(bytes, bytes[0] == 1);
    r.u32();  // order and padding
    r.u32();  // serial
    const std::uint32_t count = r.u32();
    std::map<std::string, XSetting> out;
    // count comes from the data and is not used to reserve memory. An entry takes at least 12
    // bytes, so an inflated count soon fails a have() check, and one bad entry discards the whole
    // map.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.have(4)) return std::nullopt;
        const std::uint8_t type = r.u8();
        r.u8();
        const std::uint16_t name_length = r.u16();
        if (!r.have(name_length)) return std::nullopt;
        std::string name = r.text(name_length);
        if (!r.skip_pad(name_length) || !r.have(4)) return std::nullopt;
        r.u32();  // last-change serial
        XSetting value;
        if (type == 0) {
            if (!r.have(4)) return std::nullopt;
            value = static_cast<std::int32_t>(r.u32());
        } else if (type == 1) {
            if (!r.have(4)) return std::nullopt;
            const std::uint32_t length = r.u32();
            if (!r.have(length)) return std::nullopt;
            value = r.text(length);
            if (!r.skip_pad(length)) return std::nullopt;
        } else if (type == 2) {
            if (!r.have(8)) return std::nullopt;
            XColor16 c;
            c.red = r.u16();
            c.green = r.u16();
            c.blue = r.u16();
            c.alpha = r.u16();
            value = c;
        } else {
            return std::nullopt;
        }
        // A repeated name keeps its last value.
        out.insert_or_assign(std::move(name), std::move(value));
    }
    return out;
}

desktop::Preferences preferences_from_xsettings(const std::map<std::string, XSetting>& settings) {
    desktop::Preferences p;
    if (auto it = settings.find("Net/ThemeName"); it != settings.end())
        if (const auto* name = std::get_if<std::string>(&it->second)) {
            constexpr std::string_view suffix = "-dark";
            p.dark =
                name->size() >= suffix.size() &&
                tavrinel_base::ascii::equal_fold(std::string_view(*name).substr(name->size() - suffix.size()), suffix);
        }
    if (auto it = settings.find("Gtk/EnableAnimations"); it != settings.end())
        if (const auto* on = std::get_if<std::int32_t>(&it->second)) p.reduced_motion = *on == 0;
    return p;
}

XSettingsWatch::XSettingsWatch(Display* display, int screen) : display_(display), root_(RootWindow(display, screen)) {
    const std::string name = "_XSETTINGS_S" + std::to_string(screen);
    selection_ = XInternAtom(display, name.c_str(), False);
    property_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    manager_ = XInternAtom(display, "MANAGER", False);
    find_owner();
}

void XSettingsWatch::find_owner() {
    // Grabbed so the owner cannot vanish between asking and watching it.
    XGrabServer(display_);
    // Selecting input on the owner is what makes the server send the PropertyNotify and
    // DestroyNotify events that handle() waits for.
    owner_ = XGetSelectionOwner(display_, selection_);
    if (owner_ != 0) XSelectInput(display_, owner_, PropertyChangeMask | StructureNotifyMask);
    XUngrabServer(display_);
    // The ungrab request is only buffered until now; without the flush the server could stay
    // grabbed for other clients.
    XFlush(display_);
}

desktop::Preferences XSettingsWatch::read() {
    if (owner_ == 0) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    desktop::Preferences p;
    // The length is counted in 32-bit units, hence the division by 4. A property over the limit
    // leaves after non-zero and is ignored rather than parsed in part.
    if (XGetWindowProperty(display_, owner_, property_, 0, max_xsettings_bytes / 4, False, property_, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == property_ && format == 8 && after == 0)
            if (auto settings = parse_xsettings({data, count})) p = preferences_from_xsettings(*settings);
        XFree(data);
    }
    return p;
}

bool XSettingsWatch::handle(const XEvent& ev) {
    // A new manager announces itself on the root window with the selection atom in the second data
    // word, so announcements for other selections are passed over.
    if (ev.type == ClientMessage && ev.xclient.window == root_ && ev.xclient.message_type == manager_ &&
        ev.xclient.format == 32 && static_cast<Atom>(ev.xclient.data.l[1]) == selection_) {
        find_owner();
        return true;
    }
    if (owner_ == 0) return false;
    if (ev.type == PropertyNotify && ev.xproperty.window == owner_ && ev.xproperty.atom == property_) return true;
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == owner_) {
        find_owner();
        return true;
    }
    return false;
}

}  // namespace tavrinel_platform::x11
