#pragma once
// The front of the picture library: recognises PNG, JPEG, GIF and Windows
// metafiles (drawn by the bitmap they carry) by their signatures, decodes
// reduced, turns JPEG pictures by their EXIF orientation, and reads a
// picture's size from its header alone.
#include <cstdint>
#include <span>

#include "tavrinel-image/image.h"

namespace tavrinel_image {

namespace message {
inline constexpr std::string_view NO_IHDR = "нет IHDR / no IHDR";
inline constexpr std::string_view ZERO_SIZE = "нулевой размер / zero size";
}  // namespace message

// Reduction 0 counts as 1 and values above 64 as 64.
Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction);
Result<Image> decode(std::span<const std::uint8_t> data);
// Whether decode_reduced(data, reduction) gives a picture; a PNG file is
// checked without making its pixels.
bool decodes_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction);
// Headers only; never allocates and imposes no upper limit (the decoders do).
Result<Info> info(std::span<const std::uint8_t> data);

// The picture turned as EXIF orientation 2 to 8 asks; others leave it as it is.
Image orient(Image image, std::uint8_t orientation);

}  // namespace tavrinel_image
