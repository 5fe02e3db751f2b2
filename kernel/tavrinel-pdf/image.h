#pragma once
// Pictures into image XObjects (`Pdf::add_image`): grey and RGB JPEG files
// in their stored orientation go in unchanged, everything else as decoded
// 8-bit RGB with a separate soft mask when any pixel is not opaque.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrinel_pdf::image {

// A decoded picture goes into the file halved until it holds no more than
// this many pixels (4096 × 4096, more than a page printed at 300 dpi shows).
inline constexpr std::uint64_t MAX_PIXELS = std::uint64_t{4096} * 4096;

// The power of two (up to 64) that reduction takes a picture of this size
// to MAX_PIXELS or fewer.
std::uint32_t reduction_for(std::uint64_t width, std::uint64_t height);

// The colour space of a JPEG file that can be passed through: "/DeviceGray"
// or "/DeviceRGB" from the first frame header, found by walking the marker
// segments before the scan; nothing otherwise. Orientation is not looked at.
std::optional<std::string_view> jpeg_colour_space(std::span<const std::uint8_t> file);

}  // namespace tavrinel_pdf::image
