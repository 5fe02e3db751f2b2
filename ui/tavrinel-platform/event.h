#pragma once
// The one closed type the window hands to the program. Coordinates are
// logical client pixels: physical ones divided by the scale of the moment.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tavrinel-platform/keys.h"

namespace tavrinel_platform {

namespace event {
struct Paint {};
struct MouseMove {
    double x = 0, y = 0;
};
struct MouseLeave {};
struct MouseButton {
    bool down = false;
    double x = 0, y = 0;
};
// dy positive scrolls towards the end (down a page): X11's wheel down gives
// +40, up -40. A scroll offset adds it.
struct Wheel {
    double dx = 0, dy = 0;
};
struct Key {
    std::uint32_t key = key::Other;
    Mods mods;
    std::optional<std::string> text;
};
struct DroppedFile {
    std::string path;
};
struct ThemeChanged {
    bool dark = false;
};
struct CloseRequested {};
struct Activate {
    bool active = false;
};
struct Wake {};
struct AccessibilityPress {
    std::uint64_t id = 0;
};
// Empty text means no composition.
struct ImePreedit {
    std::string text;
};
struct ContextMenu {
    bool keyboard = false;
    double x = 0, y = 0;
};
// The held modifiers, sent before a button or wheel event; `Menu` is carried
// for the programs' own use and the window never produces it.
struct Modifiers {
    Mods mods;
};
struct Menu {
    std::uint32_t id = 0;
};
}  // namespace event

using Event =
    std::variant<event::Paint, event::MouseMove, event::MouseLeave, event::MouseButton, event::Wheel, event::Key,
                 event::DroppedFile, event::ThemeChanged, event::CloseRequested, event::Activate, event::Wake,
                 event::AccessibilityPress, event::ImePreedit, event::ContextMenu, event::Modifiers, event::Menu>;

}  // namespace tavrinel_platform
