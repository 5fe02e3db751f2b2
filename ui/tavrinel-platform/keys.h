#pragma once
// Key codes and modifier flags as every window program receives them. A key
// code is a Unicode scalar for a text key, or a named key from 0x110000 up
// (above every scalar, so the two never meet). Nothing here needs a display.
#include <cstdint>

namespace tavrinel_platform {

namespace key {
inline constexpr std::uint32_t Enter = 0x110000;
inline constexpr std::uint32_t Escape = 0x110001;
inline constexpr std::uint32_t Backspace = 0x110002;
inline constexpr std::uint32_t Delete = 0x110003;
inline constexpr std::uint32_t Tab = 0x110004;
inline constexpr std::uint32_t Up = 0x110005;
inline constexpr std::uint32_t Down = 0x110006;
inline constexpr std::uint32_t Left = 0x110007;
inline constexpr std::uint32_t Right = 0x110008;
inline constexpr std::uint32_t F1 = 0x110009;  // F1 + n − 1 is Fn, up to F12
inline constexpr std::uint32_t F12 = 0x110014;
inline constexpr std::uint32_t PageUp = 0x110015;
inline constexpr std::uint32_t PageDown = 0x110016;
inline constexpr std::uint32_t Home = 0x110017;
inline constexpr std::uint32_t End = 0x110018;
// Alt pressed and released alone, or F10 without Shift.
inline constexpr std::uint32_t AltTap = 0x110019;
// Any other key, and the key of every event that carries typed text.
inline constexpr std::uint32_t Other = 0x11001A;

constexpr std::uint32_t function_key(unsigned n) {
    return F1 + n - 1;
}
}  // namespace key

struct Mods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool logo = false;
    bool any() const { return shift || ctrl || alt || logo; }
    friend bool operator==(const Mods&, const Mods&) = default;
};

}  // namespace tavrinel_platform
