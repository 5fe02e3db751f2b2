#pragma once
// What an accessible element is, shared by the toolkit and the window's
// accessibility tree; the byte values are the toolkit's role codes.
#include <cstdint>

namespace tavrinel_platform {

enum class Role : std::uint8_t {
    Button = 0,
    TabItem = 1,
    ListItem = 2,
    Text = 3,
    Edit = 4,
    DataGrid = 5,
    DataItem = 6,
    MenuItem = 7,
};

}  // namespace tavrinel_platform
