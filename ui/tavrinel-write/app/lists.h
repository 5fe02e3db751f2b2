#pragma once
// The list, numbering, hyphenation and symbol commands the ribbon, the
// command table and the document's context menu share; App members
// (app.h), each one kernel call under the document's lock.
#include <cstdint>

namespace tavrinel_write::app::lists {

// What `App::list_kind_now` answers.
inline constexpr std::uint8_t NOT_IN_LIST = 0, BULLETED = 1, NUMBERED = 2;
// The symbol picker's width; it opens centred over the canvas.
inline constexpr float SYMBOLS_WIDTH = 300;

}  // namespace tavrinel_write::app::lists
