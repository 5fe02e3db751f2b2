/*
 * Turns an X key, already looked up, into the window's key events. The free functions reduce a
 * modifier state, a keysym or a keycode to the window's own codes, and a caller passes the results
 * in KeyInput to KeyRules::press. One press may give several events: the key itself, then a
 * context menu, a close request or the typed text. The Alt-tap flag is the one state kept between
 * calls, so presses, releases and buttons must be handed over in the order they happened.
 */
#include "tavrinel-platform/x11/keys.h"

#include <X11/keysym.h>

#include <utility>

namespace tavrinel_platform::x11 {

namespace {

struct Named {
    std::uint32_t keysym;
    std::uint32_t code;
};

// Keypad forms map with their main keys; ISO_Left_Tab is what Shift+Tab
// looks up as.
constexpr Named named_keys[] = {
    {XK_Return, key::Enter},
    {XK_KP_Enter, key::Enter},
    {XK_Escape, key::Escape},
    {XK_BackSpace, key::Backspace},
    {XK_Delete, key::Delete},
    {XK_KP_Delete, key::Delete},
    {XK_Tab, key::Tab},
    {XK_ISO_Left_Tab, key::Tab},
    {XK_KP_Tab, key::Tab},
    {XK_Up, key::Up},
    {XK_KP_Up, key::Up},
    {XK_Down, key::Down},
    {XK_KP_Down, key::Down},
    {XK_Left, key::Left},
    {XK_KP_Left, key::Left},
    {XK_Right, key::Right},
    {XK_KP_Right, key::Right},
    {XK_Prior, key::PageUp},
    {XK_KP_Prior, key::PageUp},
    {XK_Next, key::PageDown},
    {XK_KP_Next, key::PageDown},
    {XK_Home, key::Home},
    {XK_KP_Home, key::Home},
    {XK_End, key::End},
    {XK_KP_End, key::End},
    {XK_KP_F1, key::function_key(1)},
    {XK_KP_F2, key::function_key(2)},
    {XK_KP_F3, key::function_key(3)},
    {XK_KP_F4, key::function_key(4)},
};

// evdev keycodes (X keycode = evdev + 8) of the US main block and the space
// bar, which every layout keeps.
constexpr std::pair<unsigned, char> us_keys[] = {
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, '-'}, {21, '='}, {24, 'q'}, {25, 'w'}, {26, 'e'}, {27, 'r'}, {28, 't'}, {29, 'y'}, {30, 'u'}, {31, 'i'},
    {32, 'o'}, {33, 'p'}, {38, 'a'}, {39, 's'}, {40, 'd'}, {41, 'f'}, {42, 'g'}, {43, 'h'}, {44, 'j'}, {45, 'k'},
    {46, 'l'}, {52, 'z'}, {53, 'x'}, {54, 'c'}, {55, 'v'}, {56, 'b'}, {57, 'n'}, {58, 'm'}, {65, ' '},
};

// Only these two keysyms arm a tap; the Alt bit in a state is tested separately, through
// mods_from_state.
bool is_alt(std::uint32_t keysym) {
    return keysym == XK_Alt_L || keysym == XK_Alt_R;
}

// Decodes one scalar at text[i]; returns its length, 0 when invalid.
std::size_t decode(const std::string& text, std::size_t i, std::uint32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    // The lead byte's high bits give the length; a stray continuation byte such as 0xA9 matches
    // none and gives 0.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return 0;
    // The mask keeps the lead's payload bits. For C3 A9 the length is 2, the mask 0x1f and cp 3;
    // the next byte makes it 3 << 6 | 0x29 = 0xE9. A single byte skips the mask, which would cut
    // off its bit 6.
    cp = len == 1 ? lead : lead & (0x7f >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3f);
    }
    // Smallest code point that needs each length: C0 80 decodes to 0, below 0x80, and is refused
    // as overlong. Surrogates are refused as well.
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

}  // namespace

// Other bits, such as Caps Lock, are ignored: state 0x5 gives shift and ctrl.
Mods mods_from_state(unsigned state) {
    return Mods{.shift = (state & shift_mask) != 0,
                .ctrl = (state & control_mask) != 0,
                .alt = (state & mod1_mask) != 0,
                .logo = (state & mod4_mask) != 0};
}

std::uint32_t named_key(std::uint32_t keysym) {
    // F1 to F12 are consecutive keysyms, so XK_F10 gives function_key(10).
    if (keysym >= XK_F1 && keysym <= XK_F12) return key::function_key(keysym - XK_F1 + 1);
    for (const Named& n : named_keys)
        if (n.keysym == keysym) return n.code;
    return key::Other;
}

std::uint32_t shortcut_char(std::uint32_t keysym) {
    if (keysym >= 'a' && keysym <= 'z') return keysym;
    if (keysym >= 'A' && keysym <= 'Z') return keysym + ('a' - 'A');
    // Space is a shortcut's key too: Shift+Space and Ctrl+Space.
    if ((keysym >= '0' && keysym <= '9') || keysym == '=' || keysym == '-' || keysym == ' ') return keysym;
    return 0;
}

bool is_latin(std::uint32_t keysym) {
    return (keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff);
}

std::uint32_t us_position(unsigned keycode) {
    for (const auto& [code, c] : us_keys)
        if (code == keycode) return static_cast<unsigned char>(c);
    return 0;
}

std::uint32_t shortcut_code(const std::vector<std::uint32_t>& group_keysyms, unsigned keycode) {
    // The first Latin keysym ends the search even when shortcut_char gives 0 for it: a key typing
    // é has no shortcut and does not fall back to its US position. Keycode 24 gives 'a' on a
    // French layout, but 'q' when its groups hold only Cyrillic.
    for (std::uint32_t sym : group_keysyms)
        if (is_latin(sym)) return shortcut_char(sym);
    return us_position(keycode);
}

bool is_control_text(const std::string& text) {
    std::uint32_t cp = 0;
    // Empty text counts as control text, so a key that types nothing gives no text event. Only the
    // first scalar is judged.
    if (text.empty() || decode(text, 0, cp) == 0) return true;
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

std::vector<std::string> split_scalars(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = decode(text, i, cp);
        if (len == 0) {
            // Stepping a single byte finds the next valid scalar again: 61 FF 62 gives "a" and
            // "b".
            ++i;
            continue;
        }
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

void KeyRules::press(const KeyInput& p, std::vector<Event>& out) {
    const Mods mods = mods_from_state(p.state);
    if (is_alt(p.keysym)) {
        // Alt's own auto-repeat neither arms nor ends a tap.
        if (!p.repeat) alt_down_ = true;
        return;
    }
    // Any other key ends the tap, so releasing Alt after Alt+Tab gives no AltTap.
    alt_down_ = false;
    // Plain F10 acts as an Alt tap and sends no key of its own; Shift+F10 goes on to the context
    // menu below.
    if (p.keysym == XK_F10 && !mods.shift) {
        out.push_back(event::Key{key::AltTap, {}, {}});
        return;
    }
    std::uint32_t code = named_key(p.keysym);
    // A named key wins over the shortcut character, which is used only when there is no name.
    if (code == key::Other && p.shortcut != 0) code = p.shortcut;
    out.push_back(event::Key{code, mods, {}});
    if (p.keysym == XK_F10 || p.keysym == XK_Menu) {
        out.push_back(event::ContextMenu{.keyboard = true});
        return;
    }
    if (p.keysym == XK_F4 && mods.alt && !mods.ctrl && !mods.shift) {
        // No window manager took Alt+F4, so it closes as it would have.
        out.push_back(event::CloseRequested{});
        return;
    }
    // Text follows as a second event: 'a' gives a Key with code 'a' and no text, then a Key with
    // code Other and the text "a". With Ctrl or Alt held only the first is sent.
    if (mods.ctrl || mods.alt || is_control_text(p.text)) return;
    Mods text_mods = mods;
    text_mods.ctrl = false;
    out.push_back(event::Key{key::Other, text_mods, p.text});
}

void KeyRules::release(std::uint32_t keysym, std::vector<Event>& out) {
    if (!is_alt(keysym)) return;
    // With both Alt keys held, the first release gives the tap and clears the flag, so the second
    // gives nothing.
    if (alt_down_) out.push_back(event::Key{key::AltTap, {}, {}});
    alt_down_ = false;
}

}  // namespace tavrinel_platform::x11
