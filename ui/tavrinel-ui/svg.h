#pragma once
// The SVG subset of the interface icons: path, rect and circle elements with
// a fill flag, and full path data with arcs. Icons are authored on a 20 by 20
// grid; no view box, transform or style besides fill is read, so coordinates
// pass through unchanged.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-raster/path.h"

namespace tavrinel_ui::svg {

struct IconShape {
    tavrinel_raster::path::Path path;
    bool fill = false;  // filled; otherwise stroked
};

std::expected<std::vector<IconShape>, std::string> parse_icon(std::string_view source);
std::expected<tavrinel_raster::path::Path, std::string> parse_path(std::string_view data);
// Circular corners as cubic quarter arcs; none for an empty rectangle.
std::optional<tavrinel_raster::path::Path> rounded_rect(float x, float y, float width, float height, float radius);
// The value of name="…" where the name starts the text or follows white space.
std::optional<std::string_view> attr(std::string_view attributes, std::string_view name);

// A cursor over path data.
struct Lexer {
    std::string_view text;
    std::size_t pos = 0;

    std::expected<float, std::string> number();
    void skip_separators();
    std::expected<bool, std::string> flag();
};

}  // namespace tavrinel_ui::svg
