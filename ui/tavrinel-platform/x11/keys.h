#pragma once
// From X key presses to the window's key events: named keys by keysym,
// shortcut letters by the key's Latin keysym or US position, the text rules
// and the Alt-tap, F10 and context-menu keys. No display needed: the window
// looks the keysyms up and hands them here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tavrinel-platform/event.h"

namespace tavrinel_platform::x11 {

// Core X modifier bits as the event state carries them.
inline constexpr unsigned shift_mask = 1u << 0;
inline constexpr unsigned control_mask = 1u << 2;
inline constexpr unsigned mod1_mask = 1u << 3;
inline constexpr unsigned mod4_mask = 1u << 6;

Mods mods_from_state(unsigned state);

// The named key of a keysym, or key::Other.
std::uint32_t named_key(std::uint32_t keysym);

// 'a'..'z', '0'..'9', '=', '-' for a keysym that is one of them (capitals
// lowered), else 0.
std::uint32_t shortcut_char(std::uint32_t keysym);

// Whether a keysym is a Latin one (ASCII or Latin-1), which decides that a
// group's symbol stands for the key rather than the key's US position.
bool is_latin(std::uint32_t keysym);

// The shortcut character at this evdev keycode on a US keyboard, else 0.
std::uint32_t us_position(unsigned keycode);

// The key's code from its level-0 keysyms over the groups, group 0 first:
// the first Latin one decides; with none, the US position does.
std::uint32_t shortcut_code(const std::vector<std::uint32_t>& group_keysyms, unsigned keycode);

struct KeyInput {
    std::uint32_t keysym = 0;    // under the event's state (Shift+Tab is ISO_Left_Tab)
    std::uint32_t shortcut = 0;  // shortcut_code of the key, 0 when none
    unsigned state = 0;
    bool repeat = false;
    std::string text;  // what the lookup typed, UTF-8
};

// What a press or release gives, keeping the Alt-tap flag between them.
class KeyRules {
  public:
    void press(const KeyInput& press, std::vector<Event>& out);
    void release(std::uint32_t keysym, std::vector<Event>& out);
    // A left button going down or up ends an Alt tap.
    void button() { alt_down_ = false; }

  private:
    bool alt_down_ = false;
};

// Whether typed text is dropped: a C0 or C1 control, or invalid UTF-8.
bool is_control_text(const std::string& text);

// Splits UTF-8 text into one string per scalar; invalid bytes are skipped.
std::vector<std::string> split_scalars(const std::string& text);

}  // namespace tavrinel_platform::x11
