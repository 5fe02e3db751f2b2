// The PNG decoder's refusals, row by row with their texts, and the cases
// where it decides what the standard leaves open.
#include "tavrinel-image/png.h"

#include <gtest/gtest.h>

#include "builders.h"
#include "outcome.h"
#include "tavrinel-image/dispatch.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
using Kind = ImageError::Kind;
namespace msg = png::message;

// One RGBA pixel behind filter byte 0. The signature takes 8 bytes and the IHDR chunk 25, so IHDR
// starts at offset 8 and IDAT at 33, offsets that the error table relies on.
Bytes rgba_pixel_png() {
    return png_file({.width = 1, .height = 1, .depth = 8, .colour = 6, .raw = {0, 10, 20, 30, 40}});
}

// Replaces the chunk at `offset`'s CRC with a wrong one.
Bytes with_bad_crc(Bytes file, std::size_t chunk_offset) {
    // Chunk lengths are big-endian and count only the data, not the type or the CRC.
    const std::uint32_t length = (file[chunk_offset] << 24) | (file[chunk_offset + 1] << 16) |
                                 (file[chunk_offset + 2] << 8) | file[chunk_offset + 3];
    // Skips 8 bytes of length and type, then the data, to reach the last CRC byte. For IHDR at
    // offset 8 that is 8 + 8 + 13 + 3 = 32. XOR with a nonzero value is certain to change the
    // byte.
    file[chunk_offset + 8 + length + 3] ^= 0x55;
    return file;
}

// Each row is given to both the decoder and the check, which must refuse it with the same kind and
// message.
TEST(PngDecode, ErrorTable) {
    const Bytes good = rgba_pixel_png();
    Bytes no_ihdr = png_signature();
    png_chunk(no_ihdr, "tEXt", Bytes(8, 'a'));
    png_chunk(no_ihdr, "IEND", {});
    Bytes short_ihdr = png_signature();
    png_chunk(short_ihdr, "IHDR", Bytes(12, 0));  // under 13 bytes: ignored
    png_chunk(short_ihdr, "IDAT", zlib(Bytes{0, 1, 2, 3, 4}));
    Bytes runs_past = good;
    // Leaves 15 bytes of the IDAT chunk: its length and type, and 7 bytes where data and CRC
    // should follow. That is past the 12-byte minimum for a chunk, so the scan reads the length
    // and finds it too large.
    runs_past.resize(8 + 12 + 13 + 12 + 3);  // into the IDAT chunk
    Bytes past_length = png_signature();
    // 1000 bytes are announced and 8 follow the type. The 16 bytes after the signature are enough
    // for a chunk to be read, so this counts as truncated and not as a quiet end.
    put_be32(past_length, 1000);
    past_length.insert(past_length.end(), {'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0});
    auto file = [](PngSpec s) { return png_file(s); };
    Bytes bad_zlib = png_signature();
    png_chunk(bad_zlib, "IHDR", ihdr(1, 1, 8, 6));
    // The low four bits of the first zlib byte name the method; 0x79 gives 9, where DEFLATE is 8.
    png_chunk(bad_zlib, "IDAT", Bytes{0x79, 0x9C, 0x63, 0x00});
    Bytes one_byte_idat = png_signature();
    png_chunk(one_byte_idat, "IHDR", ihdr(1, 1, 8, 6));
    png_chunk(one_byte_idat, "IDAT", Bytes{0x78});
    Bytes bad_deflate = png_signature();
    png_chunk(bad_deflate, "IHDR", ihdr(1, 1, 8, 6));
    // The zlib header is valid here, so the failure comes from the DEFLATE data: the low bits of
    // 0xFF announce a final block of the reserved type 3.
    png_chunk(bad_deflate, "IDAT", Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF});
    // One RGBA pixel needs 5 bytes, a filter byte and four samples; this stream inflates to 2005.
    Bytes too_much = png_file({.width = 1, .height = 1, .colour = 6, .raw = Bytes(5 + 2000, 0)});
    Bytes unsupported_methods[2];
    for (int i = 0; i < 2; ++i) {
        unsupported_methods[i] = png_signature();
        // The first file sets only the compression method to 1, the second only the filter method,
        // so each is refused for a single reason.
        png_chunk(unsupported_methods[i], "IHDR", ihdr(1, 1, 8, 6, 0, i == 0 ? 1 : 0, i == 1 ? 1 : 0));
    }

    // Rows about size and colour type carry a single raw byte, so the expected error also shows
    // that the header is judged before missing pixel data. 8193 × 8192 is one column more than the
    // size EightThousandSquareIsAccepted takes. The 19-byte row has 11 bytes after the signature,
    // fewer than a chunk needs, hence no IHDR instead of truncation.
    struct Case {
        const char* what;
        Bytes data;
        ImageError error;
    } cases[] = {
        {"no signature", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0}, {Kind::Unrecognized}},
        {"signature only", png_signature(), {Kind::Invalid, msg::NO_IHDR}},
        {"19 bytes", Bytes(good.begin(), good.begin() + 19), {Kind::Invalid, msg::NO_IHDR}},
        {"no IHDR chunk", no_ihdr, {Kind::Invalid, msg::NO_IHDR}},
        {"IHDR under 13 bytes", short_ihdr, {Kind::Invalid, msg::NO_IHDR}},
        {"chunk runs past the data", runs_past, {Kind::Truncated}},
        {"length past the data", past_length, {Kind::Truncated}},
        {"bad IHDR CRC", with_bad_crc(good, 8), {Kind::Invalid, msg::CHUNK_CRC}},
        {"bad IDAT CRC", with_bad_crc(good, 33), {Kind::Invalid, msg::CHUNK_CRC}},
        {"zero width", file({.width = 0, .raw = {0}}), {Kind::TooLarge}},
        {"zero height", file({.height = 0, .raw = {0}}), {Kind::TooLarge}},
        {"8193 × 8192", file({.width = 8193, .height = 8192, .raw = {0}}), {Kind::TooLarge}},
        {"colour type 1", file({.colour = 1, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"colour type 5", file({.colour = 5, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"colour type 7", file({.colour = 7, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"truecolour of 4 bits", file({.depth = 4, .colour = 2, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"indexed of 16 bits", file({.depth = 16, .colour = 3, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"grey of 3 bits", file({.depth = 3, .colour = 0, .raw = {0}}), {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"compression method 1", unsupported_methods[0], {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"filter method 1", unsupported_methods[1], {Kind::Unsupported, msg::COLOUR_TYPE}},
        {"zlib method 9", bad_zlib, {Kind::Invalid, msg::ZLIB_HEADER}},
        {"one IDAT byte", one_byte_idat, {Kind::Invalid, msg::ZLIB_HEADER}},
        {"broken DEFLATE", bad_deflate, {Kind::Invalid, msg::IDAT_DATA}},
        {"more output than announced", too_much, {Kind::Invalid, msg::IDAT_DATA}},
        {"rows past the data", file({.width = 1, .height = 2, .colour = 6, .raw = {0, 1, 2, 3, 4}}), {Kind::Truncated}},
        {"filter type 5", file({.colour = 6, .raw = {5, 1, 2, 3, 4}}), {Kind::Invalid, msg::FILTER_TYPE}},
    };
    // Comparing text instead of the error objects lets a failing row show which error came back.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(png::decode_reduced(c.data, 1)), outcome(c.error)) << c.what;
        EXPECT_EQ(outcome(png::check(c.data)), outcome(c.error)) << "check: " << c.what;
    }
}

// The check makes no pixels, yet must accept and refuse as decoding does,
// pass by pass in an interlaced file.
TEST(PngCheck, AgreesWithDecodingAcrossPasses) {
    // 3 × 3 grey, interlaced: passes 1, 4, 5, 6 and 7, as in Adam7PlacesEachPass.
    const Bytes adam7 = {0, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7, 8, 9};
    // Overwrites one raw byte, here a filter byte: index 0 opens the first pass and index 11 the
    // last one, after rows of 2, 2, 3, 2 and 2 bytes.
    auto with = [&](std::size_t at, std::uint8_t v) {
        Bytes raw = adam7;
        raw[at] = v;
        return png_file({.width = 3, .height = 3, .depth = 8, .colour = 0, .interlace = 1, .raw = raw});
    };
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"one pixel", rgba_pixel_png()},
        {"interlaced", with(0, 0)},
        {"Paeth in the first pass", with(0, 4)},
        {"filter 5 in the first pass", with(0, 5)},
        {"filter 7 in the last pass", with(11, 7)},
        {"last pass cut",
         png_file(
             {.width = 3, .height = 3, .colour = 0, .interlace = 1, .raw = Bytes(adam7.begin(), adam7.end() - 1)})},
        {"two rows, the second filtered 9",
         png_file({.width = 1, .height = 2, .colour = 6, .raw = {1, 1, 2, 3, 4, 9, 5, 6, 7, 8}})},
        {"sixteen-bit rows", png_file({.width = 1, .height = 2, .depth = 16, .colour = 0, .raw = {2, 1, 2, 3, 3, 4}})},
    };
    for (const auto& c : cases) {
        // Reducing must not change the verdict: a bad filter in any pass is refused at 1/8 just as
        // at full size.
        for (std::uint32_t r : {1u, 2u, 8u}) {
            auto decoded = png::decode_reduced(c.data, r);
            auto checked = png::check(c.data);
            EXPECT_EQ(checked.has_value(), decoded.has_value()) << c.what << " at 1/" << r;
            // Texts are compared only on failure, since a successful decode prints its dimensions
            // and a successful check need not.
            if (!decoded) EXPECT_EQ(outcome(checked), outcome(decoded.error())) << c.what;
            EXPECT_EQ(decodes_reduced(c.data, r), decoded.has_value()) << c.what;
        }
    }
}

TEST(PngUnfilter, RowsShorterThanAnnounced) {
    // A filter byte and three samples. One 32-bit pixel needs 1 + 4 = 5 bytes and is refused; one
    // 24-bit pixel needs exactly these 4.
    Bytes rows = {0, 1, 2, 3};
    EXPECT_EQ(png::unfilter(rows, 1, 1, 32, 4), std::unexpected(ImageError{Kind::Invalid, msg::SHORT_ROW}));
    EXPECT_TRUE(png::unfilter(rows, 1, 1, 24, 3));
}

TEST(PngUnfilter, EachFilterAgainstTheRowAbove) {
    // Two rows of two grey 8-bit pixels; the row above is 100, 200.
    struct Case {
        std::uint8_t filter;
        std::array<std::uint8_t, 2> expected;
    } cases[] = {
        {0, {5, 6}},     {1, {5, 11}}, {2, {105, 206}}, {3, {55, 133}},  // 5 + (0 + 100) / 2, 6 + (55 + 200) / 2
        {4, {105, 206}},                                                 // up is nearest both times
    };
    for (const auto& c : cases) {
        // Unfiltering works in place and leaves the filter bytes where they are, so the second
        // row's samples stay at indices 4 and 5. For filter 1 they become 5 and 6 + 5 = 11.
        Bytes rows = {0, 100, 200, c.filter, 5, 6};
        ASSERT_TRUE(png::unfilter(rows, 2, 2, 8, 1));
        EXPECT_EQ(rows[4], c.expected[0]) << int(c.filter);
        EXPECT_EQ(rows[5], c.expected[1]) << int(c.filter);
    }
    // The first row has a zero row above it.
    Bytes first = {2, 7, 8};
    ASSERT_TRUE(png::unfilter(first, 1, 2, 8, 1));
    EXPECT_EQ(first, (Bytes{2, 7, 8}));
}

// With three bytes per pixel the left neighbour is three bytes back, not one. In the average row
// the second pixel's red is 1 + (55 + 100) / 2 = 78, with the division rounding down.
TEST(PngUnfilter, WholeRgbPixels) {
    // Row above: (100, 50, 100), (100, 20, 80); the second pixel's channels
    // pick left, up and upper-left in turn under Paeth.
    struct Case {
        const char* what;
        Bytes rows;
        std::uint64_t count;
        Bytes expected;  // the last row's samples
    } cases[] = {
        {"Paeth", {0, 100, 50, 100, 100, 20, 80, 4, 5, 6, 20, 1, 2, 3}, 2, {105, 56, 120, 106, 22, 103}},
        {"average", {0, 100, 50, 100, 100, 20, 80, 3, 5, 6, 20, 1, 2, 3}, 2, {55, 31, 70, 78, 27, 78}},
        {"Paeth on the first row is the left byte", {4, 5, 6, 20, 1, 2, 3}, 1, {5, 6, 20, 6, 8, 23}},
        {"average on the first row halves the left byte", {3, 5, 6, 20, 1, 2, 3}, 1, {5, 6, 20, 3, 5, 13}},
    };
    // The cases are taken by mutable reference because unfilter rewrites their rows. The last six
    // bytes are the final row without its filter byte.
    for (auto& c : cases) {
        ASSERT_TRUE(png::unfilter(c.rows, c.count, 2, 24, 3)) << c.what;
        EXPECT_EQ(Bytes(c.rows.end() - 6, c.rows.end()), c.expected) << c.what;
    }
}

TEST(PngUnfilter, PaethTieBreaks) {
    // Second pixel: left 15, up 0, upper-left 10: up and upper-left tie at 5, up wins.
    Bytes up_first = {0, 10, 0, 4, 5, 0};
    ASSERT_TRUE(png::unfilter(up_first, 2, 2, 8, 1));
    EXPECT_EQ(up_first[4], 15);
    EXPECT_EQ(up_first[5], 0);
    // Second pixel: left 0, up 15, upper-left 10: left and upper-left tie at 5, left wins.
    Bytes left_first = {0, 10, 15, 4, 246, 0};
    ASSERT_TRUE(png::unfilter(left_first, 2, 2, 8, 1));
    EXPECT_EQ(left_first[4], 0);
    EXPECT_EQ(left_first[5], 0);
}

// A failed decode is reported here and yields an empty image, so the caller's comparison fails too
// instead of reading a value that is not there.
Image decode(const Bytes& d, std::uint32_t r = 1) {
    auto img = png::decode_reduced(d, r);
    EXPECT_TRUE(img) << img.error();
    return img ? *img : Image{};
}

TEST(PngDecode, AncillaryChunksAreNotChecked) {
    // A text chunk with a wrong CRC is skipped, a tRNS chunk with one is applied.
    Bytes file = png_signature();
    png_chunk(file, "IHDR", ihdr(2, 1, 8, 2));
    png_chunk(file, "tEXt", Bytes{'a', 0, 'b'}, false);
    // A truecolour key is three 16-bit samples even at depth 8. The first pixel equals 1, 2, 3 and
    // gets alpha 0 but keeps its colour bytes; the second stays opaque.
    Bytes trns;
    put_be16(trns, 1);
    put_be16(trns, 2);
    put_be16(trns, 3);
    png_chunk(file, "tRNS", trns, false);
    png_chunk(file, "IDAT", zlib(Bytes{0, 1, 2, 3, 4, 5, 6}));
    png_chunk(file, "IEND", {});
    EXPECT_EQ(decode(file).rgba, (Bytes{1, 2, 3, 0, 4, 5, 6, 255}));
}

TEST(PngDecode, MissingIendAndTrailingBytes) {
    PngSpec s{.width = 1, .height = 1, .colour = 6, .raw = {0, 1, 2, 3, 4}, .iend = false};
    EXPECT_EQ(decode(png_file(s)).rgba, (Bytes{1, 2, 3, 4}));
    Bytes trailing = png_file({.width = 1, .height = 1, .colour = 6, .raw = {0, 1, 2, 3, 4}});
    // Read as a chunk, these 18 bytes would announce a length far past the end and count as
    // truncated. Decoding succeeds because the scan stops at IEND.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(decode(trailing).rgba, (Bytes{1, 2, 3, 4}));
    // Fewer than 12 bytes after a chunk end the scan quietly.
    Bytes tail = png_file(s);
    tail.insert(tail.end(), {1, 2, 3});
    EXPECT_EQ(decode(tail).rgba, (Bytes{1, 2, 3, 4}));
}

TEST(PngDecode, SplitIdatChunks) {
    const Bytes z = zlib(Bytes{0, 1, 2, 3, 4, 0, 5, 6, 7, 8});
    Bytes file = png_signature();
    png_chunk(file, "IHDR", ihdr(1, 2, 8, 6));
    // Cuts the zlib stream every three bytes, with no regard for its header, blocks or checksum,
    // so the decoder has to treat the IDAT chunks as one stream. The last piece may be shorter.
    for (std::size_t i = 0; i < z.size(); i += 3) {
        png_chunk(file, "IDAT", std::span(z).subspan(i, std::min<std::size_t>(3, z.size() - i)));
    }
    EXPECT_EQ(decode(file).rgba, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PngDecode, ShortPaletteGivesOpaqueBlack) {
    // Indexed 2-bit, palette of 3, indices 0 1 2 3 in one byte.
    const Bytes plte = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    const Bytes trns = {100, 0, 50, 7, 7};  // extra bytes ignored
    const Image img = decode(
        png_file({.width = 4, .height = 1, .depth = 2, .colour = 3, .raw = {0, 0x1B}, .plte = plte, .trns = trns}));
    EXPECT_EQ(img.rgba, (Bytes{10, 11, 12, 100, 20, 21, 22, 0, 30, 31, 32, 50, 0, 0, 0, 255}));
}

TEST(PngDecode, SixteenBitTransparencyComparesAllSixteenBits) {
    Bytes trns;
    for (std::uint32_t v : {0x1234u, 0x0000u, 0xFFFFu}) put_be16(trns, v);
    // The key itself, then (0x12 0x35, 0x00 0x00, 0xFF 0xFF): the same output bytes, opaque.
    Bytes raw = {0, 0x12, 0x34, 0x00, 0x00, 0xFF, 0xFF, 0x12, 0x35, 0x00, 0x00, 0xFF, 0xFF};
    const Image img = decode(png_file({.width = 2, .height = 1, .depth = 16, .colour = 2, .raw = raw, .trns = trns}));
    EXPECT_EQ(img.rgba, (Bytes{0x12, 0x00, 0xFF, 0, 0x12, 0x00, 0xFF, 255}));
}

TEST(PngDecode, GreyDepthsScaleAndKeyAtTheirOwnDepth) {
    struct Case {
        std::uint8_t depth;
        Bytes raw;
        std::uint16_t key;
        Bytes grey, alpha;
    } cases[] = {
        {1, {0, 0b10000000}, 1, {255, 0}, {0, 255}},
        {2, {0, 0b11100100}, 2, {255, 170}, {255, 0}},
        {4, {0, 0x5F}, 5, {85, 255}, {0, 255}},
        {8, {0, 7, 9}, 9, {7, 9}, {255, 0}},
        {16, {0, 0xAB, 0xCD, 0x01, 0x02}, 0x0102, {0xAB, 0x01}, {255, 0}},
    };
    // The key is matched against the raw sample and the output is scaled afterwards. At depth 2
    // the bits 11 10 are 3 and 2: they scale by 85 to 255 and 170, and key 2 clears only the
    // second. At depth 4, 5 scales by 17 to 85.
    for (const auto& c : cases) {
        Bytes trns;
        put_be16(trns, c.key);
        const Image img =
            decode(png_file({.width = 2, .height = 1, .depth = c.depth, .colour = 0, .raw = c.raw, .trns = trns}));
        ASSERT_EQ(img.rgba.size(), 8u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(img.rgba[i * 4], c.grey[i]) << int(c.depth);
            EXPECT_EQ(img.rgba[i * 4 + 2], c.grey[i]) << int(c.depth);
            EXPECT_EQ(img.rgba[i * 4 + 3], c.alpha[i]) << int(c.depth);
        }
    }
}

TEST(PngDecode, InterlaceByteOtherThanOneIsPlain) {
    // Only the value 1 selects Adam7. With 2, the data is read as two ordinary rows of five bytes
    // each.
    PngSpec s{.width = 1, .height = 2, .colour = 6, .interlace = 2, .raw = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}};
    EXPECT_EQ(decode(png_file(s)).rgba, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PngDecode, OneByOneAdam7UsesOnlyTheFirstPass) {
    // Only pass 1's row; the data would be too short for any other pass.
    PngSpec s{.width = 1, .height = 1, .colour = 6, .interlace = 1, .raw = {0, 9, 8, 7, 6}};
    EXPECT_EQ(decode(png_file(s)).rgba, (Bytes{9, 8, 7, 6}));
}

TEST(PngDecode, Adam7PlacesEachPass) {
    // 3 × 3 grey: pass 1 (0,0); pass 4 (2,0); pass 5 (0,2),(2,2); pass 6 (1,0),(1,2); pass 7 rows 1: 3 pixels.
    Bytes raw = {0, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7, 8, 9};
    const Image img = decode(png_file({.width = 3, .height = 3, .depth = 8, .colour = 0, .interlace = 1, .raw = raw}));
    // Samples are numbered in the order they arrive, so this row-by-row list shows where each
    // landed: the top row takes 1 from pass 1, 5 from pass 6 and 2 from pass 4.
    const Bytes expected = {1, 5, 2, 7, 8, 9, 3, 6, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(img.rgba[i * 4], expected[i]) << i;
}

TEST(PngDecode, EightThousandSquareIsAccepted) {
    // 8192 × 8192 grey of one bit, all rows zero; reduced by 64 so little memory is used.
    const std::size_t row = 8192 / 8 + 1;
    PngSpec s{.width = 8192, .height = 8192, .depth = 1, .colour = 0, .raw = Bytes(row * 8192, 0)};
    const Image img = decode(png_file(s), 64);
    EXPECT_EQ(img.width, 128u);
    EXPECT_EQ(img.height, 128u);
}

TEST(PngDecode, ReducedEqualsDownscaleOfFull) {
    // 13 × 11 truecolour with alpha, made of varied bytes and all five filters.
    const std::uint32_t w = 13, h = 11;
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Filter types cycle from 0 to 4, so eleven rows use each at least twice, and rows depend
        // on the ones above them.
        raw.push_back(static_cast<std::uint8_t>(y % 5));
        for (std::uint32_t i = 0; i < w * 4; ++i)
            raw.push_back(static_cast<std::uint8_t>((y * 131 + i * 29) ^ (i * i)));
    }
    for (std::uint8_t interlace : {0, 1}) {
        const Bytes file = png_file({.width = w, .height = h, .colour = 6, .interlace = interlace, .raw = raw});
        if (interlace) continue;  // the raw rows above are laid out for one pass only
        const Image full = decode(file);
        // 13 × 11 is not divisible by these factors, so partial blocks at the edges are covered,
        // and 64 is larger than both sides.
        for (std::uint32_t r : {2u, 3u, 4u, 7u, 64u}) EXPECT_EQ(decode(file, r), downscale(full, r)) << r;
        // A factor of 0 must act like 1 and give the full image.
        EXPECT_EQ(decode(file, 0), full);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
