// Key presses and releases in any order, under any state: every AltTap
// comes from an Alt release or an unshifted F10, at most one per release.
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-platform/x11/keys.h"

namespace tp = tavrinel_platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint32_t keysyms[] = {
        XK_Alt_L,    XK_Alt_R,  XK_F10,         XK_F4, XK_Menu,   'a', 'C', XK_Shift_L, XK_Tab, XK_ISO_Level3_Shift,
        XK_KP_Enter, 0x101f600, XK_Cyrillic_es, 0,     XK_Escape, '='};
    static const char* texts[] = {"", "a", "\x01", "\xc2\x85", "\xf0\x9f\x98\x80", "\xff", "@", "\x7f"};
    // The rules object lives across all steps, so what an earlier press, release or button left
    // behind can affect later ones.
    tp::x11::KeyRules rules;
    std::vector<tp::Event> out;
    // Each step takes three bytes: operation, keysym index and modifier state. One or two bytes
    // left at the end are ignored.
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::uint8_t op = data[i];
        const std::uint32_t keysym = keysyms[data[i + 1] % std::size(keysyms)];
        const unsigned state = data[i + 2];
        out.clear();
        // The low two bits pick the step: 3 is a mouse button, 1 a release, 0 or 2 a press. For a
        // press, bit 2 marks a repeat and the bits above choose the text, so 0x0C is a repeated
        // press with text "a".
        if ((op & 3) == 3) {
            rules.button();
            continue;
        }
        if (op & 1) {
            rules.release(keysym, out);
            if (out.size() > 1) std::abort();
            const bool alt = keysym == XK_Alt_L || keysym == XK_Alt_R;
            if (!out.empty() && (!alt || std::get<tp::event::Key>(out[0]).key != tp::key::AltTap)) std::abort();
            continue;
        }
        rules.press({.keysym = keysym,
                     .shortcut = tp::x11::shortcut_char(keysym),
                     .state = state,
                     .repeat = (op & 4) != 0,
                     .text = texts[(op >> 3) % std::size(texts)]},
                    out);
        for (const tp::Event& e : out) {
            const auto* k = std::get_if<tp::event::Key>(&e);
            if (k == nullptr) continue;
            // From a press, AltTap may come only from F10 without Shift, and then as the sole
            // event.
            if (k->key == tp::key::AltTap &&
                (keysym != XK_F10 || (state & tp::x11::shift_mask) != 0 || out.size() != 1))
                std::abort();
            // Typed text must be neither control text nor paired with Ctrl.
            if (k->text && (tp::x11::is_control_text(*k->text) || k->mods.ctrl)) std::abort();
        }
    }
    return 0;
}
