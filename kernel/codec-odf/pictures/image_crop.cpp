/*
 * Works out a picture's size in points from its header bytes alone. The leading signature chooses
 * one of three parsers, which yields pixel dimensions and a density that stays at DEFAULT_DPI
 * unless the header gives a usable one. The last step refuses empty or oversized dimensions and
 * turns pixels into points. The small load helpers do not check bounds, so a parser has to test
 * the length before it reads.
 */
#include "codec-odf/pictures/image_crop.h"

#include <cstring>

#include "tavrinel-base/byte_order.h"

namespace codec_odf::image_crop {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Pixels are held in 64 bits so that the product of two 32-bit PNG dimensions cannot wrap before
// it is compared with MAX_PIXELS.
struct Header {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double dpi_x = DEFAULT_DPI;
    double dpi_y = DEFAULT_DPI;
};

bool starts_with(Bytes b, const char* magic, std::size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

std::uint32_t be32(Bytes b, std::size_t at) {
    return tavrinel_base::load_be32(b.data() + at);
}
std::uint16_t be16(Bytes b, std::size_t at) {
    return tavrinel_base::load_be16(b.data() + at);
}

std::optional<Header> png(Bytes b) {
    // 24 bytes reach from the signature through the IHDR length and type to the end of the height.
    if (b.size() < 24 || be32(b, 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    Header h{be32(b, 16), be32(b, 20)};
    std::uint64_t o = 8;
    const std::uint64_t n = b.size();
    while (o + 8 <= n) {
        std::uint64_t length = be32(b, o);
        // The length covers the data only; the four checksum bytes after it are not required here,
        // only stepped over below.
        if (o + 8 + length > n) return std::nullopt;
        const std::uint8_t* type = b.data() + o + 4;
        const std::uint8_t* data = b.data() + o + 8;
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && data[8] == 1) {
            std::uint32_t x = tavrinel_base::load_be32(data), y = tavrinel_base::load_be32(data + 4);
            if (x != 0 && y != 0) {
                // Unit 1 means pixels per metre: 3780 becomes 3780 * 0.0254 = 96.012 dpi.
                h.dpi_x = x * 0.0254;
                h.dpi_y = y * 0.0254;
            }
        }
        // PNG puts pHYs ahead of the image data, so nothing useful follows the first IDAT.
        if (std::memcmp(type, "IEND", 4) == 0 || std::memcmp(type, "IDAT", 4) == 0) break;
        // Offsets stay below 2^33 + the size of the bytes, so 64 bits cannot wrap.
        o += 12 + length;
    }
    return h;
}

bool frame_marker(std::uint8_t m) {
    // C4, C8 and CC lie in the same range but do not start a frame, so they are left out.
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

std::optional<Header> jpeg(Bytes b) {
    if (b.size() < 3) return std::nullopt;
    Header h;
    bool frame = false;
    const std::size_t n = b.size();
    std::size_t pos = 2;
    while (pos < n && b[pos] == 0xFF) {
        while (pos < n && b[pos] == 0xFF) ++pos;
        if (pos >= n) return std::nullopt;
        std::uint8_t marker = b[pos];
        if (marker == 0xD9 || marker == 0xDA) break;
        // These markers stand alone; reading a length after them would misplace every later
        // segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++pos;
            continue;
        }
        if (pos + 2 >= n) return std::nullopt;
        std::size_t length = be16(b, pos + 1);
        // The length counts its own two bytes, so less than 2 is damage.
        if (length < 2 || pos + length >= n) return std::nullopt;
        std::size_t payload = pos + 3, size = length - 2;
        if (frame_marker(marker)) {
            if (size < 5) return std::nullopt;
            // Byte 0 of the payload is the sample precision; height comes before width.
            h.height = be16(b, payload + 1);
            h.width = be16(b, payload + 3);
            frame = true;
        } else if (marker == 0xE0 && size >= 12 && std::memcmp(b.data() + payload, "JFIF\0", 5) == 0) {
            std::uint16_t x = be16(b, payload + 8), y = be16(b, payload + 10);
            std::uint8_t units = b[payload + 7];
            if (x != 0 && y != 0) {
                if (units == 1) {
                    h.dpi_x = x;
                    h.dpi_y = y;
                } else if (units == 2) {
                    h.dpi_x = x * 2.54;
                    h.dpi_y = y * 2.54;
                }
            }
        }
        pos += 1 + length;
    }
    if (!frame) return std::nullopt;
    return h;
}

std::optional<Header> gif(Bytes b) {
    if (b.size() < 13) return std::nullopt;
    return Header{tavrinel_base::load_le16(b.data() + 6), tavrinel_base::load_le16(b.data() + 8)};
}

}  // namespace

std::optional<Size> natural_size(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return std::nullopt;
    std::optional<Header> h;
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        h = png(bytes);
    } else if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
        h = jpeg(bytes);
    } else if (starts_with(bytes, "GIF87a", 6) || starts_with(bytes, "GIF89a", 6)) {
        h = gif(bytes);
    }
    if (!h || h->width == 0 || h->height == 0 || h->width * h->height > MAX_PIXELS) return std::nullopt;
    // 300 pixels at 96 dpi give 300 * 72 / 96 = 225 points.
    return Size{static_cast<double>(h->width) * 72.0 / h->dpi_x, static_cast<double>(h->height) * 72.0 / h->dpi_y};
}

}  // namespace codec_odf::image_crop
