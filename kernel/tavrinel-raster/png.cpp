/*
 * Turns a premultiplied pixmap into a complete PNG file in memory. Each row is converted to
 * straight alpha and filtered, then all rows are compressed together into one zlib stream. chunk
 * frames the header, that stream and the end marker in the order PNG requires, and
 * Pixmap::encode_png simply forwards here.
 */
#include "tavrinel-raster/png.h"

#include <algorithm>
#include <array>

#include "tavrinel-archive/adler32.h"
#include "tavrinel-archive/crc32.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-base/byte_order.h"

namespace tavrinel_raster::png {

namespace {

constexpr std::array<std::uint8_t, 8> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// DEFLATE with a 32 KiB window, fastest-class level field, no dictionary.
constexpr std::uint8_t zlib_cmf = 0x78, zlib_flg = 0x01;
constexpr std::uint8_t filter_sub = 1;

}  // namespace

pixmap::Rgba unpremultiply(const pixmap::Rgba& p) {
    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A colour
    // byte above its alpha would pass 255, hence the cap; alpha 0 returns early to avoid dividing
    // by zero.
    const std::uint32_t a = p[3];
    if (a == 0) return {0, 0, 0, 0};
    pixmap::Rgba out{};
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p[k] * 255u + a / 2) / a));
    out[3] = p[3];
    return out;
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    tavrinel_base::append_be<std::uint32_t>(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, so the CRC leaves the length out.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The archive library's CRC-32 is the PNG chunk CRC: same reflected
    // polynomial, initial value and final complement.
    const std::uint32_t crc = tavrinel_archive::crc32::crc32(std::span<const std::uint8_t>(out).subspan(start));
    tavrinel_base::append_be<std::uint32_t>(out, crc);
}

std::vector<std::uint8_t> encode(const pixmap::Pixmap& pixmap) {
    const std::size_t w = pixmap.width(), h = pixmap.height();
    const std::size_t stride = 1 + 4 * w;
    std::vector<std::uint8_t> raw(h * stride);
    std::vector<std::uint8_t> straight(4 * w);
    const std::span<const std::uint8_t> src = pixmap.data();
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = src.data() + (y * w + x) * 4;
            const pixmap::Rgba s = unpremultiply({p[0], p[1], p[2], p[3]});
            std::copy(s.begin(), s.end(), straight.begin() + 4 * x);
        }
        std::uint8_t* row = raw.data() + y * stride;
        row[0] = filter_sub;
        // Differences wrap modulo 256, so 10 after 250 stores 16. They are taken from `straight`,
        // since `row` already holds differences; the first pixel has no left neighbour and is
        // stored as is.
        for (std::size_t i = 0; i < 4 * w; ++i)
            row[1 + i] = static_cast<std::uint8_t>(straight[i] - (i >= 4 ? straight[i - 4] : 0));
    }

    // Read big-endian, the two header bytes must be a multiple of 31: 0x7801 is 31 · 991.
    std::vector<std::uint8_t> zlib = {zlib_cmf, zlib_flg};
    const std::vector<std::uint8_t> deflated = tavrinel_archive::deflate::deflate(raw);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    // The checksum covers the filtered bytes before compression.
    tavrinel_base::append_be<std::uint32_t>(zlib, tavrinel_archive::adler32::adler32(raw));

    std::vector<std::uint8_t> ihdr;
    tavrinel_base::append_be<std::uint32_t>(ihdr, pixmap.width());
    tavrinel_base::append_be<std::uint32_t>(ihdr, pixmap.height());
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace

    std::vector<std::uint8_t> out(signature.begin(), signature.end());
    // IHDR takes 12 framing bytes plus 13 of data; IDAT and IEND add 12 each.
    out.reserve(out.size() + 25 + zlib.size() + 12 + 12);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", zlib);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace tavrinel_raster::png

namespace tavrinel_raster::pixmap {

std::vector<std::uint8_t> Pixmap::encode_png() const {
    return png::encode(*this);
}

}  // namespace tavrinel_raster::pixmap
