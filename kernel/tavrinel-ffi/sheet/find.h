#pragma once
// Finding the next cell of a sheet whose text holds a search text.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet::find {

inline constexpr std::int32_t MATCH_CASE = 1, ENTIRE_CELL = 2, IN_FORMULAS = 4;
inline constexpr char EMPTY_SEARCH_TEXT[] = "пустой текст поиска / empty search text";

// The text a cell is searched by under `options`.
std::string cell_text(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                      std::int32_t options);

// The first match after (row, col) in row-major order, wrapping around to
// the start cell itself; `needle` is lower-cased already unless case counts.
std::optional<std::pair<std::uint32_t, std::uint32_t>> next_match(const TavrinelBook& book, std::uint32_t sheet,
                                                                  std::string_view needle, std::int32_t options,
                                                                  std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_ffi::sheet::find
