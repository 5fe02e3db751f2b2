#pragma once
// What the start centre shows of a document in view: the first page as an
// image, the corner of the first visible sheet as texts, or a message.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tavrinel-raster/pixmap.h"

namespace tavrinel_hub::preview {

inline constexpr std::uint32_t MAX_WIDTH = 480;
inline constexpr std::uint32_t MAX_HEIGHT = 640;
inline constexpr std::size_t GRID_ROWS = 12;
inline constexpr std::size_t GRID_COLUMNS = 5;

struct Page {
    tavrinel_raster::pixmap::Pixmap pixmap;
    std::uint32_t pages = 0;
};

struct Grid {
    std::string sheet;
    std::array<std::array<std::string, GRID_COLUMNS>, GRID_ROWS> cells;
    bool operator==(const Grid&) const = default;
};

struct Message {
    std::string text;
    bool operator==(const Message&) const = default;
};

using Preview = std::variant<Page, Grid, Message>;

// What a preview weighs in the cache: pixels, or the bytes of its texts.
std::size_t weight(const Preview& preview);

// A cell text that reads as a number or an amount: a digit, and nothing but
// digits, spaces, separators, signs and currency marks.
bool looks_numeric(std::string_view text);
// The rows a grid shows: up to its last row with any text.
std::size_t shown_rows(const Grid& grid);

}  // namespace tavrinel_hub::preview
