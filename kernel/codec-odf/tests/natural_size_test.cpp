// Picture sizes from headers built byte by byte: the examples, the density
// rules and the headers that give no size.
#include "codec-odf/pictures/image_crop.h"
#include "picture_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace picture_bytes;
using codec_odf::image_crop::natural_size;
using codec_odf::image_crop::Size;

// Takes a const reference, so the tests can hand it temporaries such as a prefix copied from a
// longer picture.
std::optional<Size> measure(const Bytes& b) {
    return natural_size(b);
}

// The sizes are points: pixels × 72 / dpi. The ASSERT leaves this helper before the empty optional
// is dereferenced, but the calling test goes on with its next line.
void expect_size(const Bytes& b, double w, double h, const std::string& what) {
    auto s = measure(b);
    ASSERT_TRUE(s.has_value()) << what;
    EXPECT_DOUBLE_EQ(s->width, w) << what;
    EXPECT_DOUBLE_EQ(s->height, h) << what;
}

// Without phys_data there is no pHYs chunk at all. With it, phys_after_idat picks the side of IDAT
// it is written on, which decides whether the density counts.
Bytes png(std::uint32_t w, std::uint32_t h, std::optional<Bytes> phys_data, bool phys_after_idat = false) {
    Bytes b = png_signature_and_ihdr(w, h);
    if (phys_data && !phys_after_idat) png_chunk(b, "pHYs", *phys_data);
    // Three arbitrary bytes stand as image data: the size must come from the chunk headers, with
    // no pixel decoded.
    png_chunk(b, "IDAT", {1, 2, 3});
    if (phys_data && phys_after_idat) png_chunk(b, "pHYs", *phys_data);
    png_chunk(b, "IEND", {});
    return b;
}

TEST(NaturalSizeTest, PngDensities) {
    // No density means 96 dpi: 100 × 72 / 96 = 75 and 50 × 72 / 96 = 37.5.
    expect_size(png(100, 50, std::nullopt), 75, 37.5, "no pHYs");
    // 3780 per metre × 0.0254 is 96.012 dpi, not 96, so the width is about 74.99 and can be told
    // from the 75 of the default.
    expect_size(png(100, 50, phys(3780, 3780, 1)), 100 * 72 / 96.012, 50 * 72 / 96.012, "3780 per metre");
    expect_size(png(100, 50, phys(3780, 3780, 1), true), 75, 37.5, "pHYs after IDAT");
    expect_size(png(100, 50, phys(3780, 3780, 0)), 75, 37.5, "unit 0");
    // A zero on one axis drops the density of both: the width is 75 as well, although its own 3780
    // is usable.
    expect_size(png(100, 50, phys(3780, 0, 1)), 75, 37.5, "one density zero");
    // Each axis keeps its own density: about 300 dpi across gives 24 points, about 72 dpi down
    // gives 50.
    expect_size(png(100, 50, phys(11811, 2835, 1)), 100 * 72 / (11811 * 0.0254), 50 * 72 / (2835 * 0.0254),
                "differing densities");
    // pHYs data is nine bytes. With a tenth the chunk is passed over and 96 dpi applies; the
    // picture is not refused.
    Bytes long_phys = phys(3780, 3780, 1);
    long_phys.push_back(0);
    expect_size(png(100, 50, long_phys), 75, 37.5, "pHYs of length 10");
    // A later pHYs before IDAT replaces an earlier one.
    Bytes twice = png_signature_and_ihdr(72, 72);
    png_chunk(twice, "pHYs", phys(3780, 3780, 1));
    png_chunk(twice, "pHYs", phys(11811, 11811, 1));
    png_chunk(twice, "IDAT", {});
    expect_size(twice, 72 * 72 / (11811 * 0.0254), 72 * 72 / (11811 * 0.0254), "second pHYs");
    // The walk may end with the bytes, before any IDAT.
    expect_size(png_signature_and_ihdr(96, 48), 72, 36, "IHDR alone");
}

TEST(NaturalSizeTest, PngHeadersThatGiveNoSize) {
    Bytes ok = png(100, 50, std::nullopt);
    // Byte 11 is the low byte of IHDR's big-endian length, after the 8 bytes of signature, so 13
    // becomes 14. Byte 12 is the first letter of the chunk type.
    Bytes bad_length = ok;
    bad_length[11] = 14;
    Bytes bad_type = ok;
    bad_type[12] = 'i';
    Bytes zero_width = png(0, 50, std::nullopt);
    Bytes zero_height = png(100, 0, std::nullopt);
    // A chunk claiming more data than there is.
    Bytes overrun = png_signature_and_ihdr(100, 50);
    be32(overrun, 1000);
    append(overrun, "tEXt");
    overrun.insert(overrun.end(), 10, 'x');
    Bytes huge = png_signature_and_ihdr(100, 50);
    // The largest 32-bit length: added to an offset in 32 bits it would wrap round and seem to
    // fit.
    be32(huge, 0xFFFFFFFF);
    append(huge, "zTXt");
    for (const Bytes* b : {&bad_length, &bad_type, &zero_width, &zero_height, &overrun, &huge}) {
        EXPECT_FALSE(measure(*b).has_value());
    }
    // The walk reads IHDR as a chunk too: its 13 bytes of data must be there,
    // its CRC need not.
    EXPECT_FALSE(measure(Bytes(ok.begin(), ok.begin() + 24)).has_value());
    // Signature 8, length 4, type 4 and data 13 make 29. The cut at 24 already holds width and
    // height and still gives no size; 28 lacks the last data byte.
    EXPECT_FALSE(measure(Bytes(ok.begin(), ok.begin() + 28)).has_value());
    EXPECT_TRUE(measure(Bytes(ok.begin(), ok.begin() + 29)).has_value());
}

// The 0xDB segment of filler puts something to step over between APP0 and the frame. The frame
// marker is a parameter, so that the same layout also serves markers that are not frames.
Bytes jpeg(std::optional<Bytes> app0, std::uint16_t w, std::uint16_t h, std::uint8_t frame = 0xC0) {
    Bytes b = {0xFF, 0xD8};
    if (app0) jpeg_segment(b, 0xE0, *app0);
    jpeg_segment(b, 0xDB, Bytes(65, 1));
    jpeg_segment(b, frame, sof(w, h));
    jpeg_scan(b);
    return b;
}

TEST(NaturalSizeTest, JpegDensities) {
    expect_size(jpeg(jfif(1, 72, 72), 720, 360), 720, 360, "72 dpi");
    expect_size(jpeg(jfif(0, 72, 72), 720, 360), 540, 270, "unit 0");
    // Per centimetre × 2.54: 100 is 254 dpi and 50 is 127 dpi, so both sides come to about 204.09
    // points.
    expect_size(jpeg(jfif(2, 100, 50), 720, 360), 720 * 72 / 254.0, 360 * 72 / 127.0, "per centimetre");
    expect_size(jpeg(jfif(3, 72, 72), 720, 360), 540, 270, "unknown unit");
    // As with pHYs, one zero drops both axes: the height is 270, where its own 72 dpi would give
    // 360.
    expect_size(jpeg(jfif(1, 0, 72), 720, 360), 540, 270, "a zero density");
    expect_size(jpeg(std::nullopt, 720, 360), 540, 270, "no JFIF");
    expect_size(jpeg(jfif(1, 300, 300), 720, 360, 0xC2), 172.8, 86.4, "progressive");
    // With C0 and C2 above, these are the frame markers of the range C0 to CF. 288 pixels at 144
    // dpi are 144 points.
    for (std::uint8_t frame : {0xC1, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
        expect_size(jpeg(jfif(1, 144, 144), 288, 144, frame), 144, 72, "frame marker " + std::to_string(frame));
    }
    // C4 (Huffman tables), C8 and CC are not frames.
    for (std::uint8_t other : {0xC4, 0xC8, 0xCC}) EXPECT_FALSE(measure(jpeg(jfif(1, 72, 72), 720, 360, other)));

    Bytes exif_first = {0xFF, 0xD8};
    Bytes exif(2000, 'E');
    jpeg_segment(exif_first, 0xE1, exif);
    // Segments of 2000 and 3000 bytes need both bytes of the length field to be read, and JFIF
    // need not be the first segment.
    jpeg_segment(exif_first, 0xE2, Bytes(3000, 'I'));
    jpeg_segment(exif_first, 0xE0, jfif(1, 96, 96));
    jpeg_segment(exif_first, 0xC0, sof(96, 48));
    jpeg_scan(exif_first);
    expect_size(exif_first, 72, 36, "JFIF after EXIF and ICC");

    // A later JFIF segment replaces the density; one of unit 0 leaves it.
    Bytes two = {0xFF, 0xD8};
    // 144 pixels tell the cases apart: 72 points at the second density, 144 at the first, 108 if
    // unit 0 reset it to 96 dpi.
    jpeg_segment(two, 0xE0, jfif(1, 72, 72));
    jpeg_segment(two, 0xE0, jfif(1, 144, 144));
    jpeg_segment(two, 0xE0, jfif(0, 1, 1));
    jpeg_segment(two, 0xC0, sof(144, 144));
    jpeg_scan(two);
    expect_size(two, 72, 72, "later JFIF");

    // Fill bytes, stand-alone markers, a later frame replacing an earlier one.
    Bytes fill = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xD0};
    // Markers 01 and D0 carry no length field; taking the next bytes for one would lose the walk.
    // The first frame would give 7.5 by 7.5, the second 96 × 0.75 by 192 × 0.75.
    jpeg_segment(fill, 0xC0, sof(10, 10));
    jpeg_segment(fill, 0xC2, sof(96, 192));
    jpeg_scan(fill);
    expect_size(fill, 72, 144, "fill bytes and a second frame");
}

TEST(NaturalSizeTest, JpegHeadersThatGiveNoSize) {
    Bytes frame_after_scan = {0xFF, 0xD8};
    jpeg_segment(frame_after_scan, 0xE0, jfif(1, 72, 72));
    jpeg_scan(frame_after_scan);
    jpeg_segment(frame_after_scan, 0xC0, sof(720, 360));
    EXPECT_FALSE(measure(frame_after_scan)) << "frame after the start of scan";

    // A segment's length counts its own two bytes, so 1 is impossible. The next header claims 256
    // bytes where only a few follow.
    Bytes short_length = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0, 0, 0};
    Bytes past_end = {0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x00, 0, 0, 0};
    Bytes short_frame = {0xFF, 0xD8};
    // Precision, a height of 10 and only the first byte of the width: the frame ends inside the
    // field it is read for.
    jpeg_segment(short_frame, 0xC0, {8, 0, 10, 0});
    jpeg_scan(short_frame);
    Bytes only_fill = {0xFF, 0xD8, 0xFF, 0xFF};
    Bytes no_marker = {0xFF, 0xD8, 0x00, 0xFF, 0xC0};
    Bytes eoi = {0xFF, 0xD8, 0xFF, 0xD9};
    Bytes zero = jpeg(jfif(1, 72, 72), 0, 360);
    Bytes marker_only = {0xFF, 0xD8, 0xFF};
    Bytes two_bytes = {0xFF, 0xD8};
    for (const Bytes* b :
         {&short_length, &past_end, &short_frame, &only_fill, &no_marker, &eoi, &zero, &marker_only, &two_bytes}) {
        EXPECT_FALSE(measure(*b).has_value()) << b->size();
    }
    // A frame segment that ends with the bytes still counts; one byte less does not.
    Bytes ends_with_frame = {0xFF, 0xD8};
    jpeg_segment(ends_with_frame, 0xC0, sof(10, 10));
    expect_size(ends_with_frame, 7.5, 7.5, "frame segment last");
    ends_with_frame.pop_back();
    EXPECT_FALSE(measure(ends_with_frame));
}

TEST(NaturalSizeTest, GifAndOtherBytes) {
    expect_size(gif("GIF87a", 96, 48), 72, 36, "87a");
    expect_size(gif("GIF89a", 640, 480), 480, 360, "89a");
    Bytes g = gif("GIF89a", 640, 480);
    // Signature 6 and screen descriptor 7 make 13 bytes. Width and height end at byte 10, yet the
    // whole descriptor must be there.
    EXPECT_FALSE(measure(Bytes(g.begin(), g.begin() + 12)));
    EXPECT_TRUE(measure(Bytes(g.begin(), g.begin() + 13)));
    EXPECT_FALSE(measure(gif("GIF88a", 10, 10)));
    EXPECT_FALSE(measure(gif("GIF89a", 0, 10)));
    for (const Bytes& b : {Bytes{}, Bytes{0xFF}, Bytes{'B', 'M', 0, 0, 0, 0}, Bytes{0x89, 'P', 'N', 'G'}}) {
        EXPECT_FALSE(measure(b));
    }
}

TEST(NaturalSizeTest, PixelCap) {
    // The cap is 8192 × 8192 = 67,108,864 pixels, itself allowed. It holds for the product, not
    // for a side, as the single long row shows.
    expect_size(png(8192, 8192, std::nullopt), 6144, 6144, "8,192 squared");
    EXPECT_FALSE(measure(png(8193, 8193, std::nullopt)));
    expect_size(png(67'108'864, 1, std::nullopt), 50'331'648, 0.75, "one long row");
    EXPECT_FALSE(measure(png(67'108'865, 1, std::nullopt)));
    // The product needs 64 bits: in 32 it would wrap to 1 and pass the cap.
    EXPECT_FALSE(measure(png(0xFFFFFFFF, 0xFFFFFFFF, std::nullopt)));
    // 65,535 × 1,024 is 67,107,840, just under the cap; one more row makes 67,173,375.
    expect_size(gif("GIF89a", 65535, 1024), 65535 * 0.75, 768, "wide GIF");
    EXPECT_FALSE(measure(gif("GIF89a", 65535, 1025)));
    EXPECT_FALSE(measure(jpeg(jfif(1, 72, 72), 65535, 65535)));
}

// Every prefix of a header gives no size, or the full picture's pixels at
// the full density or at 96 dpi; none shorter than the fields it needs.
void check_cuts(const Bytes& full, std::size_t needed, const std::string& what) {
    // The uncut picture must have a size, as each prefix is compared with it.
    auto whole = measure(full);
    ASSERT_TRUE(whole.has_value()) << what;
    for (std::size_t n = 0; n < full.size(); ++n) {
        auto got = measure(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
        // Below needed a size is an error. From there on no size is accepted too, since a cut may
        // fall inside a later chunk.
        if (n < needed) {
            EXPECT_FALSE(got.has_value()) << what << " cut at " << n;
        } else if (got) {
            bool full_density = got->width == whole->width && got->height == whole->height;
            // At 96 dpi the points are 3/4 of the pixels; recover the pixels.
            bool default_density = got->width / 0.75 == std::round(got->width / 0.75) &&
                                   got->width * whole->height == got->height * whole->width;
            // The default-density test compares proportions with the whole picture, so callers
            // must pass headers with the same density on both axes.
            EXPECT_TRUE(full_density || default_density) << what << " cut at " << n;
        }
    }
}

TEST(NaturalSizeTest, HeadersCutShortAtEachByte) {
    // 29 is the signature and IHDR without its CRC. Cuts from there up to the end of pHYs may give
    // 75 by 37.5 instead of about 24 by 12.
    check_cuts(png(100, 50, phys(11811, 11811, 1)), 29, "PNG");
    Bytes j = {0xFF, 0xD8};
    jpeg_segment(j, 0xE1, Bytes(100, 'E'));
    jpeg_segment(j, 0xE0, jfif(2, 100, 100));
    // 100 per centimetre is 254 dpi, so 254 by 127 pixels are 72 by 36 points.
    jpeg_segment(j, 0xC0, sof(254, 127));
    jpeg_scan(j);
    // The frame segment ends the 2 + 104 + 18 + 19 bytes.
    check_cuts(j, 2 + 104 + 18 + 19, "JPEG");
    check_cuts(gif("GIF87a", 3, 4), 13, "GIF");
}

}  // namespace TAVRINEL_FILE_LOCAL
