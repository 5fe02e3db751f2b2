// Format recognition, header sizes without decoding, reduction clamping and
// the EXIF turns of the front.
#include "tavrinel-image/dispatch.h"

#include <gtest/gtest.h>

#include "builders.h"
#include "outcome.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
using Kind = ImageError::Kind;

// Tests info, decode_reduced, decode and orient, mostly through tables of small files built in
// memory. outcome turns a result into text, so picture size, orientation and error can be compared
// as one string. jpeg_frame supplies the JPEG cases: a start marker, any segments passed in, a
// frame of one component and an end marker, with no tables and no scan. The sizes expected for
// them therefore follow from the frame header, the EXIF turn and the reduction.
Bytes jpeg_frame(std::uint32_t w, std::uint32_t h, Bytes before = {}, std::uint8_t marker = 0xC0) {
    JpegWriter j;
    j.out.insert(j.out.end(), before.begin(), before.end());
    j.frame(marker, w, h, {{1, 0x11, 0}});
    j.eoi();
    return j.out;
}

TEST(Info, Table) {
    // Each row is a filter byte and 300 · 4 bytes of RGBA, 1201 in all.
    Bytes png = png_file({.width = 300, .height = 7, .colour = 6, .raw = Bytes(7 * 1201, 0)});
    Bytes png_zero = png;
    // The width occupies bytes 16 to 19, after the signature, the chunk length and the type. The
    // CRC stays as it was, and info is still expected to report the zero size.
    png_zero[16] = png_zero[17] = png_zero[18] = png_zero[19] = 0;
    Bytes png_other = png;
    png_other[12] = 'X';
    JpegWriter app;
    app.segment(0xE1, exif_orientation(8, false));
    // Drops the start marker, leaving the bare APP1 segment for jpeg_frame to place before its
    // frame.
    const Bytes exif(app.out.begin() + 2, app.out.end());
    // The sizes are little-endian: 0x10, 0x02 is 0x0210 = 528. These ten bytes are expected to be
    // enough for info.
    Bytes gif = {'G', 'I', 'F', '8', '7', 'a', 0x10, 0x02, 0x20, 0x00};
    // Two cut cases stop one byte short of the sizes: the PNG height ends after 24 bytes and 23
    // are kept, the GIF height after 10 and 9 are kept.
    struct Case {
        const char* what;
        Bytes data;
        std::string expected;
    } cases[] = {
        {"one byte", {0x89}, "Unrecognized"},
        {"GIF87 and nothing", {'G', 'I', 'F', '8', '7'}, "Unrecognized"},
        {"PNG signature alone", png_signature(), "Invalid(нет IHDR / no IHDR)"},
        {"PNG first chunk not IHDR", png_other, "Invalid(нет IHDR / no IHDR)"},
        {"PNG cut in IHDR", Bytes(png.begin(), png.begin() + 23), "Truncated"},
        {"PNG", png, "info 300x7 o1"},
        {"PNG of zero width", png_zero, "Invalid(нулевой размер / zero size)"},
        {"PNG of 2^32 - 1 width",
         [] {
             Bytes b = png_signature();
             png_chunk(b, "IHDR", ihdr(0xFFFFFFFF, 1, 8, 6));
             return b;
         }(),
         "info 4294967295x1 o1"},
        {"JPEG of five bytes", {0xFF, 0xD8, 0xFF, 0xC0, 0}, "Truncated"},
        {"JPEG", jpeg_frame(640, 480), "info 640x480 o1"},
        {"JPEG progressive with EXIF 8", jpeg_frame(5, 6, exif, 0xC2), "info 5x6 o8"},
        {"JPEG frame after fill bytes and a restart marker",
         [] {
             // Two fill bytes stand before the marker 0xD3, which has no length field, so the
             // frame follows it directly.
             Bytes b = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xD3};
             const Bytes f = jpeg_frame(9, 10);
             b.insert(b.end(), f.begin() + 2, f.end());
             return b;
         }(),
         "info 9x10 o1"},
        {"JPEG segment longer than the data", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0x00, 1, 2, 3}, "Truncated"},
        {"JPEG scan before a frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0}, "Truncated"},
        {"JPEG end before a frame", {0xFF, 0xD8, 0xFF, 0xD9, 0, 0}, "Truncated"},
        {"JPEG cut in the frame",
         [] {
             Bytes b = jpeg_frame(9, 10);
             // Counted from zero, the width fills bytes 9 and 10, so keeping ten bytes cuts it in
             // half.
             b.resize(10);
             return b;
         }(),
         "Truncated"},
        {"JPEG of zero height", jpeg_frame(9, 0), "Invalid(нулевой размер / zero size)"},
        {"GIF", gif, "info 528x32 o1"},
        {"GIF cut", Bytes(gif.begin(), gif.begin() + 9), "Truncated"},
        {"GIF of zero width", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0}, "Invalid(нулевой размер / zero size)"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(info(c.data)), c.expected) << c.what;
}

TEST(DecodeReduced, RecognitionAndClamping) {
    GifSpec g;
    g.screen_w = g.screen_h = g.w = g.h = 4;
    g.global = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    g.data = lzw_literals(2, Bytes(16, 2));
    const Bytes gif = gif_file(g);
    const Bytes png = png_file({.width = 130, .height = 1, .colour = 0, .raw = Bytes(131, 0)});
    // Sizes round up and a reduction above 64 counts as 64, so a width of 130 at 200 gives 3. For
    // JPEG, 9 acts as 8, and 1024 becomes 128.
    struct Case {
        const char* what;
        Bytes data;
        std::uint32_t reduction;
        std::string expected;
    } cases[] = {
        {"one byte", {0xFF}, 1, "Unrecognized"},
        {"GIF87 and nothing", {'G', 'I', 'F', '8', '7'}, 1, "Unrecognized"},
        {"random", {1, 2, 3, 4, 5, 6, 7}, 1, "Unrecognized"},
        {"0x89 PNG but a bad signature", {0x89, 'P', 'N', 'G', 1, 2, 3, 4}, 1, "Unrecognized"},
        {"PNG reduction 0 is 1", png, 0, "image 130x1"},
        {"PNG reduction 200 is 64", png, 200, "image 3x1"},
        {"GIF full size", gif, 1, "image 4x4"},
        {"GIF reduced after decoding", gif, 2, "image 2x2"},
        {"JPEG reduction 64: 8 in the decoder, 8 after", jpeg_frame(1024, 512), 64, "image 16x8"},
        {"JPEG reduction 16", jpeg_frame(1024, 512), 16, "image 64x32"},
        {"JPEG reduction 9 is 8 then 1", jpeg_frame(1024, 512), 9, "image 128x64"},
        {"JPEG reduction 200", jpeg_frame(1024, 512), 200, "image 16x8"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(decode_reduced(c.data, c.reduction)), c.expected) << c.what;
    EXPECT_EQ(decode(gif), decode_reduced(gif, 1));
}

TEST(Orient, EachOrientationMovesTheCorners) {
    // 3 × 2 with pixel values naming their stored position.
    Image img{{}, 3, 2};
    // The red channel carries the pixel's index, which is read back after the turn.
    for (std::uint8_t i = 0; i < 6; ++i) img.rgba.insert(img.rgba.end(), {i, 0, 0, 255});
    // Orientations 5 to 8 swap width and height. For 6, the stored rows 0 1 2 and 3 4 5 become 3
    // 0, 4 1 and 5 2, a quarter turn clockwise. The values 0 and 9 lie outside the EXIF range and
    // leave the picture as it was.
    struct Case {
        std::uint8_t orientation;
        std::uint32_t w, h;
        Bytes order;  // stored index at each output position
    } cases[] = {
        {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
        {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
        {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}}, {9, 3, 2, {0, 1, 2, 3, 4, 5}},
        {0, 3, 2, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        const Image out = orient(img, c.orientation);
        // The cast makes the orientation print as a number, where a uint8_t would print as a
        // character.
        ASSERT_EQ(out.width, c.w) << int(c.orientation);
        ASSERT_EQ(out.height, c.h) << int(c.orientation);
        Bytes got;
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) got.push_back(out.rgba[i]);
        EXPECT_EQ(got, c.order) << int(c.orientation);
    }
}

TEST(DecodeReduced, OrientationAppliesToJpegOnly) {
    // A PNG carries no EXIF turn even when its bytes hold an APP1-like run.
    const Bytes png = png_file({.width = 2, .height = 1, .colour = 6, .raw = {0, 1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_EQ(outcome(decode_reduced(png, 1)), "image 2x1");
    JpegWriter app;
    app.segment(0xE1, exif_orientation(5, true));
    const Bytes exif(app.out.begin() + 2, app.out.end());
    // Orientation 5 exchanges the axes, so 40 × 8 comes out as 8 × 40. This EXIF block is
    // big-endian, the one in the Info test little-endian.
    EXPECT_EQ(outcome(decode_reduced(jpeg_frame(40, 8, exif), 1)), "image 8x40");
}

}  // namespace TAVRINEL_FILE_LOCAL
