// The PNG encoder's bytes: straight alpha, the Sub filter, the zlib wrapper
// and the chunks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

#include "support.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-raster/png.h"

using namespace raster_test;
namespace png = tavrinel_raster::png;

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;

// Pins the encoder's output byte by byte. The chunk splitter cuts a file into pairs of type and
// data, and raw_data inflates the second of them with zlib, so most expectations are written as
// filtered rows and do not depend on how the data was compressed. The one-pixel test alone pins
// the compressed stream as well. This helper builds a pixmap from literal premultiplied bytes,
// which must number w·h·4.
Pixmap pixels(std::uint32_t w, std::uint32_t h, const Bytes& bytes) {
    return *Pixmap::from_vec(bytes, w, h);
}

// The chunks of a file, after the signature.
std::vector<std::pair<std::string, Bytes>> chunks(const Bytes& file) {
    std::vector<std::pair<std::string, Bytes>> out;
    std::size_t at = 8;
    // Twelve bytes is the smallest chunk: length, type and CRC of four each. The CRC is stepped
    // over, not checked. With IHDR's 13 data bytes the second chunk starts at 8 + 12 + 13 = 33.
    while (at + 12 <= file.size()) {
        const std::uint32_t len = tavrinel_base::load_be32(file.data() + at);
        out.emplace_back(std::string(file.begin() + at + 4, file.begin() + at + 8),
                         Bytes(file.begin() + at + 8, file.begin() + at + 8 + len));
        at += 12 + len;
    }
    return out;
}

// Relies on IDAT being the second chunk and holding the whole zlib stream. Inflated data is
// limited to the 1 MiB buffer; on any zlib error the result is empty, which matches no expectation
// because each of them has at least a filter byte.
Bytes raw_data(const Bytes& file) {
    const Bytes zlib = chunks(file).at(1).second;
    Bytes raw(1 << 20);
    // Goes in as the buffer's capacity and comes back as the inflated length.
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, zlib.data(), zlib.size()) != Z_OK) return {};
    raw.resize(size);
    return raw;
}

TEST(Png, OnePixelFileIsExact) {
    const Bytes file = png::encode(blank(1, 1));
    const Bytes expected_start = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,  // signature
        0,    0,    0,    13,   'I',  'H',  'D',  'R',  0,    0,    0,    1,   0,
        0,    0,    1,    8,    6,    0,    0,    0,    0x1F, 0x15, 0xC4, 0x89};  // the CRC of that IHDR
    // Guards the slices below, which take the file's start and its last 12 bytes.
    ASSERT_GE(file.size(), expected_start.size() + 12);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + expected_start.size()), expected_start);
    EXPECT_EQ(raw_data(file), (Bytes{1, 0, 0, 0, 0}));
    const Bytes iend = {0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(Bytes(file.end() - 12, file.end()), iend);
    const auto c = chunks(file);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].first, "IDAT");
    const Bytes& zlib = c[1].second;
    // The two header bytes read as one big-endian number must be a multiple of 31: 0x7801 = 30721
    // = 31 · 991.
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0x01);
    // The low sum starts at 1 and becomes 2 after the filter byte; the high sum is 2 then, and
    // grows by 2 for each of the four zeros to 10.
    EXPECT_EQ(tavrinel_base::load_be32(zlib.data() + zlib.size() - 4), 0x000A0002u);  // Adler-32 of 01 00 00 00 00
    // The whole file, byte for byte.
    Bytes whole = expected_start;
    // Rebuilding IDAT with the public chunk function ties its length and CRC to those that encode
    // wrote.
    png::chunk(whole, "IDAT", zlib);
    whole.insert(whole.end(), iend.begin(), iend.end());
    EXPECT_EQ(file, whole);
    // Pinned: the archive library's DEFLATE output is fixed (a fixed-Huffman
    // block: literal 01, literal 00, then three more 00 at distance 1), and
    // python's binascii.crc32 gives 0x5814B01B for the IDAT type and data.
    const Bytes pinned = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                          0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                          0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78,
                          0x01, 0x63, 0x64, 0x00, 0x02, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x58, 0x14, 0xB0, 0x1B,
                          0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(file, pinned);
}

TEST(Png, StraightAlphaAndSubFilter) {
    struct Case {
        const char* name;
        std::uint32_t w;
        Bytes premultiplied;
        Bytes raw_row;  // after the filter byte
    };
    // Division rounds to nearest with halves up: for alpha 4, 1·255/4 = 63.75 gives 64, 2·255/4 =
    // 127.5 gives 128 and 3·255/4 = 191.25 gives 191. Sub differences wrap modulo 256, so 25 − 30
    // is stored as 251.
    const Case cases[] = {
        {"half red", 1, {128, 0, 0, 128}, {255, 0, 0, 128}},
        {"rounded division", 1, {1, 2, 3, 4}, {64, 128, 191, 4}},
        {"a colour above its alpha is clamped", 1, {200, 0, 0, 100}, {255, 0, 0, 100}},
        {"transparent becomes zero", 1, {9, 9, 9, 0}, {0, 0, 0, 0}},
        {"Sub takes the byte four back", 2, {10, 20, 30, 255, 15, 20, 25, 255}, {10, 20, 30, 255, 5, 0, 251, 0}},
        {"the filter works on straight bytes", 2, {128, 0, 0, 128, 255, 0, 0, 255}, {255, 0, 0, 128, 0, 0, 0, 127}},
    };
    for (const Case& c : cases) {
        const Bytes file = png::encode(pixels(c.w, 1, c.premultiplied));
        Bytes expected = {1};
        expected.insert(expected.end(), c.raw_row.begin(), c.raw_row.end());
        EXPECT_EQ(raw_data(file), expected) << c.name;
    }
    // Every row starts with its own filter byte and its own first pixel.
    const Bytes two_rows = raw_data(png::encode(pixels(1, 2, {10, 10, 10, 255, 20, 20, 20, 255})));
    // The second row keeps 20 and not 10, its difference from the row above.
    EXPECT_EQ(two_rows, (Bytes{1, 10, 10, 10, 255, 1, 20, 20, 20, 255}));
}

TEST(Png, ChunkAppendsLengthTypeDataAndCrc) {
    // The byte already there moves each field by one: length at 1, type at 5, data at 9 and CRC at
    // 11.
    Bytes out = {7};
    png::chunk(out, "tEXt", Bytes{'a', 'b'});
    ASSERT_EQ(out.size(), 1u + 4 + 4 + 2 + 4);
    EXPECT_EQ(Bytes(out.begin() + 1, out.begin() + 11), (Bytes{0, 0, 0, 2, 't', 'E', 'X', 't', 'a', 'b'}));
    // The CRC covers type and data but not the length.
    const Bytes typed = {'t', 'E', 'X', 't', 'a', 'b'};
    EXPECT_EQ(tavrinel_base::load_be32(out.data() + 11), crc32(0, typed.data(), typed.size()));
}

TEST(Png, EncodePngOfAPixmapIsEncode) {
    Pixmap p = blank(3, 2);
    // The half-pixel left edge leaves translucent pixels, so the conversion to straight alpha
    // takes part in the comparison.
    p.fill_path(rect(0.5f, 0, 2, 2), red, FillRule::NonZero, {});
    EXPECT_EQ(p.encode_png(), png::encode(p));
}

}  // namespace TAVRINEL_FILE_LOCAL
