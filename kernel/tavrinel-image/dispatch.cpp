/*
 * Picks a decoder or header reader from the first bytes of the data and gives back pixels or a
 * size. decode and decodes_reduced go through decode_reduced, except that a PNG is only checked by
 * the latter; info takes a separate path that reads headers alone. JPEG pictures are turned after
 * they are reduced, so a decoded picture is already upright, while info reports the stored size
 * together with the orientation. No state is kept between calls.
 */
#include "tavrinel-image/dispatch.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-image/gif.h"
#include "tavrinel-image/jpeg.h"
#include "tavrinel-image/metafile.h"
#include "tavrinel-image/png.h"

namespace tavrinel_image {

namespace {

using Kind = ImageError::Kind;

bool is_png(std::span<const std::uint8_t> d) {
    return d.size() >= 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G';
}
bool is_jpeg(std::span<const std::uint8_t> d) {
    return d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8;
}
bool is_gif(std::span<const std::uint8_t> d) {
    return d.size() >= 6 && (std::memcmp(d.data(), "GIF87a", 6) == 0 || std::memcmp(d.data(), "GIF89a", 6) == 0);
}

Result<Info> checked(Info i) {
    if (i.width == 0 || i.height == 0) return invalid(message::ZERO_SIZE);
    return i;
}

// Walks the marker segments from just after the two-byte start marker to the first frame header.
// Running out of data, or meeting the scan or the end marker first, gives Truncated.
Result<Info> jpeg_info(std::span<const std::uint8_t> d) {
    if (d.size() < 6) return fail(Kind::Truncated);
    std::size_t pos = 2;
    // A segment length may point anywhere past the end.
    while (pos < d.size() && d.size() - pos >= 4) {
        // Bytes that start no marker are stepped over one at a time until the next 0xFF.
        if (d[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const std::uint8_t m = d[pos + 1];
        // A run of 0xFF is padding; moving one byte lets the last of them start the marker.
        if (m == 0xFF) {
            ++pos;
            continue;
        }
        // These markers stand alone without a length field, so reading one would take unrelated
        // bytes for a length.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return fail(Kind::Truncated);
        // 0xC4, 0xC8 and 0xCC lie in the frame range but don't start a frame.
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // From pos: marker 2 bytes, length 2, precision 1, height 2 at +5, width 2 at +7,
            // which makes 9.
            if (d.size() < pos + 9) return fail(Kind::Truncated);
            return checked({tavrinel_base::load_be16(d.data() + pos + 7), tavrinel_base::load_be16(d.data() + pos + 5),
                            jpeg::orientation(d).value_or(1)});
        }
        // The length counts its own two bytes but not the marker's. Even a length of 0 moves pos
        // by 2, so the walk ends.
        pos += std::size_t{tavrinel_base::load_be16(d.data() + pos + 2)} + 2;
    }
    return fail(Kind::Truncated);
}

}  // namespace

// Goes over the output and fetches the source pixel for each place, so every output pixel is
// written once. Orientations 5 to 8 exchange width and height. For 6 on a 3 × 2 picture the output
// is 2 × 3 and its (0, 0) comes from source (0, 1), the bottom left: a quarter turn clockwise.
Image orient(Image image, std::uint8_t orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const std::uint64_t w = image.width, h = image.height;
    const bool swap = orientation >= 5;
    const std::uint64_t ow = swap ? h : w, oh = swap ? w : h;
    std::vector<std::uint8_t> out(image.rgba.size());
    for (std::uint64_t y = 0; y < oh; ++y) {
        for (std::uint64_t x = 0; x < ow; ++x) {
            std::uint64_t sx = 0, sy = 0;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x, sy = y;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sx = x, sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                default:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            std::memcpy(out.data() + (y * ow + x) * 4, image.rgba.data() + (sy * w + sx) * 4, 4);
        }
    }
    return Image{std::move(out), static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh)};
}

Result<Image> decode_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction) {
    const std::uint32_t r = std::clamp<std::uint32_t>(reduction, 1, 64);
    if (is_png(data)) return png::decode_reduced(data, r);
    if (is_jpeg(data)) {
        // The JPEG decoder is asked for at most 8 and downscale does the rest: 32 becomes 8, then
        // 4.
        auto image = jpeg::decode_reduced(data, std::min<std::uint32_t>(r, 8));
        if (!image) return image;
        Image out = std::move(*image);
        if (r >= 9) out = downscale(out, r / 8);
        return orient(std::move(out), jpeg::orientation(data).value_or(1));
    }
    if (is_gif(data)) {
        auto image = gif::decode(data);
        if (!image || r < 2) return image;
        return downscale(*image, r);
    }
    if (metafile::is_metafile(data)) {
        auto image = metafile::decode(data);
        if (!image || r < 2) return image;
        return downscale(*image, r);
    }
    return fail(Kind::Unrecognized);
}

Result<Image> decode(std::span<const std::uint8_t> data) {
    return decode_reduced(data, 1);
}

// For formats other than PNG this costs a whole decode, whose picture is dropped.
bool decodes_reduced(std::span<const std::uint8_t> data, std::uint32_t reduction) {
    if (is_png(data)) return png::check(data).has_value();
    return decode_reduced(data, reduction).has_value();
}

Result<Info> info(std::span<const std::uint8_t> d) {
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (d.size() >= 8 && std::memcmp(d.data(), SIGNATURE, 8) == 0) {
        // The first chunk's type follows the 8-byte signature and a 4-byte length; width and
        // height come next, at 16 and 20.
        if (d.size() < 16 || std::memcmp(d.data() + 12, "IHDR", 4) != 0) return invalid(message::NO_IHDR);
        if (d.size() < 24) return fail(Kind::Truncated);
        return checked({tavrinel_base::load_be32(d.data() + 16), tavrinel_base::load_be32(d.data() + 20), 1});
    }
    if (is_jpeg(d)) return jpeg_info(d);
    if (is_gif(d)) {
        if (d.size() < 10) return fail(Kind::Truncated);
        return checked({tavrinel_base::load_le16(d.data() + 6), tavrinel_base::load_le16(d.data() + 8), 1});
    }
    if (metafile::is_metafile(d)) return metafile::info(d);
    return fail(Kind::Unrecognized);
}

}  // namespace tavrinel_image
