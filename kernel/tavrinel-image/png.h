#pragma once
// PNG files into straight RGBA8, reduced by an integer factor while the rows
// come out of the unfilter step, so a large picture placed small never exists
// at full size.
#include <cstdint>
#include <span>

#include "tavrinel-image/image.h"

namespace tavrinel_image::png {

namespace message {
inline constexpr std::string_view NO_IHDR = "нет IHDR / no IHDR";
inline constexpr std::string_view CHUNK_CRC = "CRC фрагмента / chunk CRC";
inline constexpr std::string_view COLOUR_TYPE = "тип цвета или глубина / colour type or depth";
inline constexpr std::string_view ZLIB_HEADER = "заголовок zlib / zlib header";
inline constexpr std::string_view IDAT_DATA = "данные IDAT / IDAT data";
inline constexpr std::string_view FILTER_TYPE = "тип фильтра / filter type";
inline constexpr std::string_view SHORT_ROW = "строка короче / short row";
}  // namespace message

// Reduction 0 counts as 1.
Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction);
// What decode_reduced would refuse the file for, found without undoing the
// filters or making a pixel: whether the picture decodes, at any reduction.
Result<void> check(std::span<const std::uint8_t> data);

// Undoes the row filters of one pass in place: `rows` rows of a filter byte
// and ceil(width · bits_per_pixel / 8) bytes each; `left` is the distance to
// the byte of the pixel on the left, ceil(bits_per_pixel / 8).
Result<void> unfilter(std::span<std::uint8_t> rows, std::uint64_t row_count, std::uint64_t width,
                      std::uint32_t bits_per_pixel, std::uint32_t left);

}  // namespace tavrinel_image::png
