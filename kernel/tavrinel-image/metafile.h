#pragma once
// The bitmap a Windows metafile (WMF, placeable or not, and EMF) carries in
// its bitmap records: the vector drawing itself is not drawn, but many files
// hold a raster copy of it, which stands in for the picture. The largest
// bitmap that decodes is the one taken.
#include <cstdint>
#include <span>
#include <string_view>

#include "tavrinel-image/image.h"

namespace tavrinel_image::metafile {

namespace message {
inline constexpr std::string_view NO_BITMAP = "в метафайле нет растра / the metafile holds no bitmap";
inline constexpr std::string_view BAD_RECORD = "испорченная запись метафайла / damaged metafile record";
inline constexpr std::string_view BAD_DIB = "испорченный растр метафайла / damaged metafile bitmap";
inline constexpr std::string_view DIB_KIND = "вид растра метафайла не поддержан / metafile bitmap kind not supported";
}  // namespace message

// Records walked in one file: a file of tiny records cannot keep a reader
// busy for long (a million records is several times what real drawings use).
inline constexpr std::uint32_t MAX_RECORDS = 1'000'000;
// Bitmap records tried in one file, largest first: each try is one decode
// under the pixel cap, so a file of many damaged bitmaps stays bounded.
inline constexpr std::uint32_t MAX_TRIES = 8;

bool is_wmf(std::span<const std::uint8_t> data);
bool is_emf(std::span<const std::uint8_t> data);
inline bool is_metafile(std::span<const std::uint8_t> data) {
    return is_wmf(data) || is_emf(data);
}

// The size of the largest bitmap record, from its header alone; NO_BITMAP
// when the file has none.
Result<Info> info(std::span<const std::uint8_t> data);
// That bitmap at full size; the next largest when it does not decode.
Result<Image> decode(std::span<const std::uint8_t> data);

// One device-independent bitmap: its header (core or info form, any later
// version), colour table and pixels. `bits` is the pixel data when it is
// apart from the header (EMF), or empty when it follows the colour table.
Result<Image> decode_dib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits);
Result<Info> dib_info(std::span<const std::uint8_t> header);

}  // namespace tavrinel_image::metafile
