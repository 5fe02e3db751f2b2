#pragma once
// PNG files of pixmaps: straight RGBA8, the Sub filter on every row, one
// IDAT chunk compressed by the archive library's DEFLATE.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-raster/pixmap.h"

namespace tavrinel_raster::png {

std::vector<std::uint8_t> encode(const pixmap::Pixmap& pixmap);

// Appends length, type, data and the CRC-32 of type and data, big-endian.
void chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

// Premultiplied to straight alpha, as the file stores it.
pixmap::Rgba unpremultiply(const pixmap::Rgba& p);

}  // namespace tavrinel_raster::png
