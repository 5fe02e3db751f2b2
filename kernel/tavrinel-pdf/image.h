#pragma once
// Pictures into image XObjects (`Pdf::add_image`): grey and RGB JPEG files
// in their stored orientation go in unchanged, everything else as decoded
// 8-bit RGB with a separate soft mask when any pixel is not opaque.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrinel_pdf::image {

// The colour space of a JPEG file that can be passed through: "/DeviceGray"
// or "/DeviceRGB" from the first frame header, found by walking the marker
// segments before the scan; nothing otherwise. Orientation is not looked at.
std::optional<std::string_view> jpeg_colour_space(std::span<const std::uint8_t> file);

}  // namespace tavrinel_pdf::image
