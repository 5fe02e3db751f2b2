// The bitmap a metafile carries: which record it is read from, the DIB
// forms, the largest that decodes, and damaged or hostile records.
#include "tavrinel-image/metafile.h"

#include <gtest/gtest.h>

#include "builders.h"
#include "tavrinel-image/dispatch.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
using Kind = ImageError::Kind;

void put_le32(Bytes& out, std::uint32_t v) {
    // Low byte first, as metafiles and DIBs store numbers: 88 becomes 88, 0, 0, 0.
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The defaults describe a 2 × 2 uncompressed 24-bit bitmap, so a test names just what differs.
// Designated initialisers must follow the order of declaration, so moving a member breaks the
// specs below that name several.
struct DibSpec {
    std::int32_t width = 2, height = 2;  // negative height: rows top to bottom
    std::uint16_t bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette{};  // 0xRRGGBB
    std::vector<std::uint32_t> masks{};    // after a 40-byte header
    Bytes bits{};                          // rows as stored, padded to 4 bytes
    std::uint32_t header_size = 40;
};

// Header and colour table; the pixels are given apart.
Bytes dib_header(const DibSpec& s) {
    Bytes b;
    put_le32(b, s.header_size);
    put_le32(b, static_cast<std::uint32_t>(s.width));
    put_le32(b, static_cast<std::uint32_t>(s.height));
    put_le16(b, 1);
    put_le16(b, s.bpp);
    put_le32(b, s.compression);
    // The stated size is that of `bits` as it stands, so a spec with shortened pixels has a header
    // that agrees with them; the shortage shows only against width, height and depth.
    put_le32(b, static_cast<std::uint32_t>(s.bits.size()));
    put_le32(b, 2835);
    put_le32(b, 2835);
    // The number of colours in the table. A count of 3 makes an 8-bit table three entries long,
    // where 0 would mean the full 256.
    put_le32(b, static_cast<std::uint32_t>(s.palette.size()));
    put_le32(b, 0);
    // Zeros fill a header longer than the forty bytes written so far; masks and colours then
    // follow it directly.
    b.resize(s.header_size, 0);
    for (const std::uint32_t m : s.masks) put_le32(b, m);
    // Table entries are stored blue, green, red and a zero byte, so 0xRRGGBB goes out from its low
    // end.
    for (const std::uint32_t c : s.palette) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        b.push_back(0);
    }
    return b;
}

// Bottom row first: red green / blue white as seen.
DibSpec rgb24() {
    // A row is two pixels of blue, green, red, six bytes in all, and two bytes of padding. The
    // first eight bytes are blue and white, the next eight red and green.
    return {.bits = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};
}

// The same picture as decoded: RGBA, top row first, opaque.
const Bytes RED_GREEN_BLUE_WHITE = {0xFF, 0, 0, 255, 0, 0xFF, 0, 255, 0, 0, 0xFF, 255, 0xFF, 0xFF, 0xFF, 255};

// Records: function and its parameters (after size and function).
struct WmfRecord {
    std::uint16_t function;
    Bytes params;
};

// Builds a whole WMF file: an optional placeable header of 22 bytes, the standard one of 18, the
// records and an end record. The first record thus starts at offset 40, or at 18 when bare, which
// the damage tests rely on.
Bytes wmf(const std::vector<WmfRecord>& records, bool placeable = true) {
    Bytes body;
    for (const auto& r : records) {
        // The size is in 16-bit words and includes itself and the function, three words together.
        // Parameters must have an even length, or the half word would be lost in the division; the
        // DIB builders pad for that.
        put_le32(body, static_cast<std::uint32_t>(3 + r.params.size() / 2));
        put_le16(body, r.function);
        body.insert(body.end(), r.params.begin(), r.params.end());
    }
    put_le32(body, 3);
    put_le16(body, 0);
    Bytes out;
    if (placeable) {
        put_le32(out, 0x9AC6CDD7);
        // The rest of the placeable header, with its box and checksum, stays 0, and the files are
        // expected to decode all the same.
        out.resize(22, 0);
    }
    put_le16(out, 1);
    put_le16(out, 9);
    put_le16(out, 0x0300);
    put_le32(out, static_cast<std::uint32_t>((18 + body.size()) / 2));
    put_le16(out, 0);
    put_le32(out, 0);
    put_le16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes stretch_dib(const DibSpec& s, std::uint16_t usage = 0) {
    Bytes p;
    // The DIB starts 22 bytes into the parameters: four of raster operation, two of colour usage
    // and sixteen of coordinates. The usage field sets this record apart from the two DIB blits,
    // and a value of 1 says that the colour table holds palette indices instead of colours.
    put_le32(p, 0x00CC0020);
    put_le16(p, usage);
    for (int i = 0; i < 8; ++i) put_le16(p, 2);
    Bytes h = dib_header(s);
    p.insert(p.end(), h.begin(), h.end());
    p.insert(p.end(), s.bits.begin(), s.bits.end());
    if (p.size() % 2) p.push_back(0);
    return p;
}

// DIBBITBLT has six coordinates before its DIB, DIBSTRETCHBLT eight.
Bytes dib_blt(const DibSpec& s, int coordinates) {
    Bytes p;
    put_le32(p, 0x00CC0020);
    // With no usage field, the DIB starts at 4 + 12 = 16 bytes for six coordinates and 4 + 16 = 20
    // for eight, so a reader must choose the offset by the function.
    for (int i = 0; i < coordinates; ++i) put_le16(p, 2);
    Bytes h = dib_header(s);
    p.insert(p.end(), h.begin(), h.end());
    p.insert(p.end(), s.bits.begin(), s.bits.end());
    if (p.size() % 2) p.push_back(0);
    return p;
}
Bytes dib_bitblt(const DibSpec& s) {
    return dib_blt(s, 6);
}
Bytes dib_stretchblt(const DibSpec& s) {
    return dib_blt(s, 8);
}

// A drawing record with no bitmap, to be stepped over on the way to one that has it, or to make up
// a file of vectors alone.
const WmfRecord LINE_TO{0x0213, {10, 0, 10, 0}};

struct EmfRecord {
    std::uint32_t type;
    Bytes body;  // after type and size
};

Bytes emf(const std::vector<EmfRecord>& records) {
    Bytes out;
    // The header is itself a record, type 1 and 88 bytes long, with the signature at offset 40.
    // The resizes fill the fields between with zeros. The first record after it starts at 88.
    put_le32(out, 1);
    put_le32(out, 88);
    out.resize(40, 0);
    put_le32(out, 0x464D4520);
    out.resize(88, 0);
    // Taken by copy, so padding the body to a multiple of four leaves the caller's record as it
    // was.
    for (auto r : records) {
        while (r.body.size() % 4) r.body.push_back(0);
        put_le32(out, r.type);
        // Unlike in a WMF, the size is in bytes; it counts the eight of type and size.
        put_le32(out, static_cast<std::uint32_t>(8 + r.body.size()));
        out.insert(out.end(), r.body.begin(), r.body.end());
    }
    put_le32(out, 14);
    put_le32(out, 20);
    out.resize(out.size() + 12, 0);
    return out;
}

// An EMR_STRETCHDIBITS with header and pixels placed after the fixed part.
EmfRecord stretch_dibits(const DibSpec& s, std::uint32_t usage = 0, std::int64_t bits_offset_shift = 0) {
    const Bytes h = dib_header(s);
    Bytes b(40, 0);  // bounds and the six coordinates, from offset 8
    // Offsets count from the start of the record: 8 bytes of type and size, 40 of bounds and
    // coordinates and eight 32-bit fields of 32 bytes make 80, where the header goes. The pixels
    // follow it.
    const std::uint32_t off_bmi = 80, off_bits = 80 + static_cast<std::uint32_t>(h.size());
    put_le32(b, off_bmi);
    put_le32(b, static_cast<std::uint32_t>(h.size()));
    // The shift changes just the stated offset and leaves the pixels in place. For rgb24 a shift
    // of 4000 states 4120 in a record of 136 bytes.
    put_le32(b, static_cast<std::uint32_t>(off_bits + bits_offset_shift));
    put_le32(b, static_cast<std::uint32_t>(s.bits.size()));
    put_le32(b, usage);
    put_le32(b, 0x00CC0020);
    put_le32(b, 2);
    put_le32(b, 2);
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), s.bits.begin(), s.bits.end());
    return {81, b};
}

const EmfRecord EMF_LINE{54, {1, 0, 0, 0, 1, 0, 0, 0}};

// "WxH", or the error's kind and message.
std::string outcome(const Result<Image>& r) {
    if (!r) {
        // The names are indexed by the value of the kind, so their order must be that of
        // ImageError::Kind. The space is added even when the message is empty, which is why the
        // tables expect "Truncated " and "TooLarge " with one at the end.
        const char* kinds[] = {"Unrecognized", "Truncated", "Invalid", "Unsupported", "TooLarge", "OverBudget"};
        return std::string(kinds[static_cast<int>(r.error().kind)]) + " " + std::string(r.error().message);
    }
    return std::to_string(r->width) + "x" + std::to_string(r->height);
}

std::string unsupported(std::string_view m) {
    return "Unsupported " + std::string(m);
}

TEST(Metafile, BitmapRecordsTable) {
    DibSpec top_down = rgb24();
    // The same bytes with a negative height: the blue and white row, stored first, is now the top
    // one.
    top_down.height = -2;
    DibSpec grey8{.bpp = 8, .palette = {0x000000, 0x808080, 0xFFFFFF}, .bits = {2, 1, 0, 0, 0, 2, 0, 0}};
    // 0xAA is 10101010, so the pixels alternate from white, highest bit first. The ninth takes the
    // top bit of the second byte.
    DibSpec mono{.width = 9, .height = 1, .bpp = 1, .palette = {0x000000, 0xFFFFFF}, .bits = {0xAA, 0x80, 0, 0}};
    // The bytes make 0x7C00, the five red bits set, and 31 of 31 must widen to 255.
    DibSpec x555{.width = 1, .height = 1, .bpp = 16, .bits = {0x00, 0x7C, 0, 0}};
    // Compression 3 has the masks say where the channels are. Here red is the lowest byte, the
    // reverse of the plain 32-bit order, so ignoring the masks would swap red and blue.
    DibSpec fields32{.width = 1,
                     .height = 1,
                     .bpp = 32,
                     .compression = 3,
                     .masks = {0xFF, 0xFF00, 0xFF0000},
                     .bits = {0x10, 0x20, 0x30, 0}};
    // The table's single colour is white, so the expected black cannot come from falling back to
    // an entry.
    DibSpec index_out{.width = 1, .height = 1, .bpp = 8, .palette = {0xFFFFFF}, .bits = {5, 0, 0, 0}};
    DibSpec short_bits = rgb24();
    short_bits.bits.resize(9);
    DibSpec rle{.width = 2, .height = 2, .bpp = 8, .compression = 1, .palette = {0}, .bits = {2, 0, 0, 1}};
    // 0x10000 × 0x10000 is 2^32, which wraps to 0 in 32 bits. The size must be refused before the
    // four bytes of pixels are compared with it.
    DibSpec huge{.width = 0x10000, .height = 0x10000, .bits = {0, 0, 0, 0}};
    DibSpec zero{.width = 0, .height = 2, .bits = {0, 0, 0, 0}};

    struct Case {
        const char* what;
        Bytes file;
        std::string expected;
        Bytes first_pixels{};
    } cases[] = {
        {"placeable WMF, STRETCHDIB 24-bit", wmf({LINE_TO, {0x0F43, stretch_dib(rgb24())}}), "2x2",
         RED_GREEN_BLUE_WHITE},
        {"bare WMF, DIBBITBLT", wmf({{0x0940, dib_bitblt(rgb24())}}, false), "2x2", RED_GREEN_BLUE_WHITE},
        {"DIBSTRETCHBLT", wmf({{0x0B41, dib_stretchblt(rgb24())}}), "2x2", RED_GREEN_BLUE_WHITE},
        {"EMF STRETCHDIBITS, rows top down",
         emf({EMF_LINE, stretch_dibits(top_down)}),
         "2x2",
         {0, 0, 0xFF, 255, 0xFF, 0xFF, 0xFF, 255}},
        {"palette of three, 8-bit",
         emf({stretch_dibits(grey8)}),
         "2x2",
         {0, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255, 0xFF, 0xFF, 0xFF, 255, 0x80, 0x80, 0x80, 255}},
        {"1-bit, nine wide",
         emf({stretch_dibits(mono)}),
         "9x1",
         {0xFF, 0xFF, 0xFF, 255, 0, 0, 0, 255, 0xFF, 0xFF, 0xFF, 255}},
        {"16-bit 5-5-5 red", emf({stretch_dibits(x555)}), "1x1", {0xFF, 0, 0, 255}},
        {"32-bit bit fields", emf({stretch_dibits(fields32)}), "1x1", {0x10, 0x20, 0x30, 255}},
        {"index past the table is black", emf({stretch_dibits(index_out)}), "1x1", {0, 0, 0, 255}},
        {"vector only WMF", wmf({LINE_TO}), unsupported(metafile::message::NO_BITMAP)},
        {"vector only EMF", emf({EMF_LINE}), unsupported(metafile::message::NO_BITMAP)},
        {"logical-palette colours", wmf({{0x0F43, stretch_dib(grey8, 1)}}), unsupported(metafile::message::NO_BITMAP)},
        {"pixels shorter than the rows", emf({stretch_dibits(short_bits)}), "Truncated "},
        {"run-length pixels", emf({stretch_dibits(rle)}), unsupported(metafile::message::DIB_KIND)},
        {"2^32 pixels", emf({stretch_dibits(huge)}), "TooLarge "},
        {"zero width", emf({stretch_dibits(zero)}), unsupported(metafile::message::NO_BITMAP)},
        {"pixels placed outside the record", emf({stretch_dibits(rgb24(), 0, 4000)}),
         unsupported(metafile::message::NO_BITMAP)},
    };
    for (const auto& c : cases) {
        const auto image = decode(c.file);
        EXPECT_EQ(outcome(image), c.expected) << c.what;
        // Compares as many bytes as the case gives, so a row may list just the leading pixels: the
        // 1-bit one names three of its nine.
        if (image && !c.first_pixels.empty()) {
            ASSERT_GE(image->rgba.size(), c.first_pixels.size()) << c.what;
            EXPECT_EQ(Bytes(image->rgba.begin(), image->rgba.begin() + c.first_pixels.size()), c.first_pixels)
                << c.what;
            // Reading the header must settle on the same bitmap as decoding does.
            const auto header = info(c.file);
            ASSERT_TRUE(header) << c.what;
            EXPECT_EQ(header->width, image->width) << c.what;
            EXPECT_EQ(header->height, image->height) << c.what;
        }
    }
}

TEST(Metafile, TheLargestBitmapThatDecodesIsTaken) {
    DibSpec small = rgb24();
    // Four 24-bit pixels make rows of 12 bytes with no padding, so two rows need 24. The damaged
    // copy keeps 20.
    DibSpec large{.width = 4, .height = 2, .bits = Bytes(24, 0x40)};
    DibSpec large_damaged = large;
    large_damaged.bits.resize(20);
    // The width tells which bitmap was chosen. Having the larger one last and then first rules out
    // a choice by position, and the damaged one must give way to the smaller instead of failing
    // the file.
    struct Case {
        const char* what;
        Bytes file;
        std::uint32_t width;
    } cases[] = {
        {"larger after", emf({stretch_dibits(small), stretch_dibits(large)}), 4},
        {"larger before", emf({stretch_dibits(large), stretch_dibits(small)}), 4},
        {"larger damaged", emf({stretch_dibits(large_damaged), stretch_dibits(small)}), 2},
    };
    for (const auto& c : cases) {
        const auto image = decode(c.file);
        ASSERT_TRUE(image) << c.what << ": " << image.error().display();
        EXPECT_EQ(image->width, c.width) << c.what;
    }
}

TEST(Metafile, DamagedRecordsTable) {
    Bytes long_record = wmf({{0x0F43, stretch_dib(rgb24())}});
    // Offset 40 is the first record, whose size of 42 words becomes 65535, or 131,070 bytes. The
    // bitmap inside is intact, but a record that overruns the file must not be read.
    long_record[22 + 18] = 0xFF;  // the record's size in words
    long_record[22 + 19] = 0xFF;
    Bytes emf_odd = emf({EMF_LINE});
    // The size field is four bytes into the record at 88, and it was 16.
    emf_odd[88 + 4] = 13;
    Bytes emf_small = emf({EMF_LINE});
    emf_small[88 + 4] = 4;
    // A bitmap record of only its head, last in the file: its usage field
    // would lie past the file's end.
    auto head_only = [](std::uint16_t function) {
        Bytes file = wmf({{function, {}}}, false);
        // Takes off the six bytes of the end record, so the 24-byte file stops right after the
        // function.
        file.resize(file.size() - 6);  // no end record
        return file;
    };
    Bytes bitmap_then_damage = emf({stretch_dibits(rgb24()), EMF_LINE});
    // Counts back over the end record of 20 bytes and the line of 16 to that line's size field. It
    // becomes 255 with 36 bytes left in the file, while the bitmap before it stays whole.
    bitmap_then_damage[bitmap_then_damage.size() - 20 - 16 + 4] = 0xFF;
    struct Case {
        const char* what;
        Bytes file;
        bool decodes;
    } cases[] = {
        {"record longer than the file", long_record, false},
        {"EMF record size not a multiple of 4", emf_odd, false},
        {"EMF record smaller than its own head", emf_small, false},
        {"cut inside the header", Bytes(long_record.begin(), long_record.begin() + 30), false},
        {"a bitmap before the damage still serves", bitmap_then_damage, true},
        {"STRETCHDIB of only its head", head_only(0x0F43), false},
        {"SETDIBTODEV of only its head", head_only(0x0D33), false},
    };
    for (const auto& c : cases) {
        // Decoding and header reading must agree on each file; otherwise a caller could be given a
        // size for a picture that then fails.
        EXPECT_EQ(decode(c.file).has_value(), c.decodes) << c.what;
        EXPECT_EQ(info(c.file).has_value(), c.decodes) << c.what;
    }
}

TEST(Metafile, TheFrontRecognisesAndReducesThem) {
    // Rows of 4 × 3 = 12 bytes need no padding, so four rows are the 48 bytes given. Reduced by 2,
    // the sides come to 2.
    DibSpec four{.width = 4, .height = 4, .bits = Bytes(48, 0x80)};
    const Bytes file = emf({stretch_dibits(four)});
    const auto header = tavrinel_image::info(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 4u);
    const auto half = tavrinel_image::decode_reduced(file, 2);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 2u);
    EXPECT_EQ(half->height, 2u);
    EXPECT_FALSE(tavrinel_image::info(emf({EMF_LINE})));
    EXPECT_FALSE(metafile::is_metafile(Bytes{'P', 'I', 'C', 'T'}));
}

}  // namespace TAVRINEL_FILE_LOCAL
