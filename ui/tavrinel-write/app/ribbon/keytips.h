#pragma once
// Key tips over the ribbon: the levels, which controls are their targets
// and how a typed key chooses one; App members (app.h). The letters come
// from tavrinel-write/model/keytips.h.
#include <cstdint>

namespace tavrinel_write::app::keytip {

inline constexpr std::uint8_t TAB_LEVEL = 0, COMMAND_LEVEL = 1, HIDDEN = 2;

}  // namespace tavrinel_write::app::keytip
