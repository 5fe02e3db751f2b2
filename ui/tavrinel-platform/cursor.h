#pragma once
// The pointer shapes a hit region can ask for; the window maps each value to
// the system's cursor, so the byte values are shared with it.
#include <cstdint>

namespace tavrinel_platform {

enum class Cursor : std::uint8_t {
    Arrow = 0,
    Hand = 1,
    Text = 2,
    ResizeHorizontal = 3,
    ResizeVertical = 4,
};

}  // namespace tavrinel_platform
