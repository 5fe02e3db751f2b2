#pragma once
// The cells a find works on: the active sheet, or every visible sheet when
// the find bar searches the whole book; by text, by format, or both.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/src/app/steps.h"
#include "tavrinel-vizaza/src/book/core.h"

namespace tavrinel_vizaza::app {

struct App;

// At most this many matches a sheet: a find over a huge sheet stays quick.
inline constexpr std::size_t FIND_MATCH_LIMIT = 2000;
// A find by format alone looks at this many cells of a sheet, no more.
inline constexpr std::uint64_t FIND_FORMAT_CELLS = 200'000;

// Every visible sheet in order when `app.find_in_book`, else the active one.
std::vector<SheetCell> find_scope(const App& app, std::string_view text, book::FindOptions flags);
// One sheet's matches in search order from its first cell.
std::vector<std::pair<std::uint32_t, std::uint32_t>> find_all_on(const App& app, std::uint32_t sheet,
                                                                 std::string_view text, book::FindOptions flags);
// The workbook's own search repeated until it wraps.
std::vector<std::pair<std::uint32_t, std::uint32_t>> find_all_on_text(const App& app, std::uint32_t sheet,
                                                                      std::string_view text, book::FindOptions flags);
// Fill, colour, bold, italic, underline and strike; nothing else.
bool style_matches(const book::CellStyle& cell, const book::CellStyle& wanted);

}  // namespace tavrinel_vizaza::app
