/*
 * Checks how pictures get into a PDF: which are stored as they came, which are decoded and written
 * anew, and which are refused. Most tests pass a file to Pdf::add_image(), read the written
 * objects back through stream_of(), and compare the dictionary text and, once inflated, the
 * pixels. Re-encoded pictures are measured against stored pixel dumps, and large ones are built in
 * memory. A fresh Pdf already holds one object, so the expected object numbers start at 2. The
 * last test calls the JPEG marker walk directly, without a Pdf.
 */
#include "tavrinel-pdf/image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-pdf/pdf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
using tavrinel_pdf::Pdf;

// PIL's decoding beside each re-encoded fixture: width, height, then RGBA.
struct Expected {
    std::uint32_t width = 0, height = 0;
    Bytes rgb, alpha;
};

// Reads "<name>.rgba" and splits it into colour and alpha planes, because the PDF keeps them in
// two separate streams. The two big-endian sizes fill bytes 0 to 7, so the file must have at least
// 8 bytes and pixels start at 8. The loop condition leaves out a last pixel of fewer than four
// bytes.
Expected expected_pixels(const std::string& name) {
    const Bytes raw = fixture(name + ".rgba");
    Expected e;
    e.width = tavrinel_base::load_be32(raw.data());
    e.height = tavrinel_base::load_be32(raw.data() + 4);
    for (std::size_t i = 8; i + 4 <= raw.size(); i += 4) {
        e.rgb.insert(e.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(i),
                     raw.begin() + static_cast<std::ptrdiff_t>(i + 3));
        e.alpha.push_back(raw[i + 3]);
    }
    return e;
}

// The start of an image dictionary as it is written. The tests compare text, not parsed entries,
// so key order and spacing count: a reordered key fails them.
std::string dict(std::uint32_t w, std::uint32_t h, const std::string& space) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace " + space + " /BitsPerComponent 8";
}

int largest_difference(const Bytes& a, const Bytes& b) {
    // Two bytes differ by at most 255, so 256 for unequal lengths is over any bound a caller sets.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// Grey and RGB JPEG files in their stored orientation go in byte for byte.
TEST(AddImage, JpegPassThrough) {
    const struct {
        const char* file;
        std::uint32_t w, h;
        const char* space;
    } cases[] = {
        {"grey.jpg", 8, 8, "/DeviceGray"},
        {"rgb.jpg", 16, 8, "/DeviceRGB"},
        {"upright1.jpg", 8, 8, "/DeviceGray"},
    };
    for (const auto& c : cases) {
        const Bytes file = fixture(c.file);
        Pdf pdf;
        const auto ref = pdf.add_image(file);
        // An empty optional is not equal to 0, so this also stops the test when the picture was
        // refused, before images[0] is read.
        ASSERT_EQ(ref, 0u) << c.file;
        EXPECT_EQ(pdf.images[0].object, 2u);
        EXPECT_FALSE(pdf.images[0].alpha);
        EXPECT_EQ(pdf.objects.size(), 2u);
        const Stream s = stream_of(*pdf.objects.body(2));
        // The stored data is the file itself, so /Length has to be the file size.
        EXPECT_EQ(s.dict, dict(c.w, c.h, c.space) + " /Filter /DCTDecode /Length " + std::to_string(file.size()))
            << c.file;
        EXPECT_EQ(s.data, file) << c.file;
    }
}

// Everything else is decoded: the pixels PIL decodes, with a soft mask one
// number below the image when any pixel is not opaque.
TEST(AddImage, ReencodedPixelsAndSoftMask) {
    const struct {
        const char* file;
        bool alpha;
        int bound;  // per channel, against PIL's decoder
    } cases[] = {
        {"opaque.png", false, 0},
        {"alpha.png", true, 0},
        {"transparent.gif", true, 0},
        // JPEG decoders may differ by a step or two of their inverse transform and colour conversion.
        {"rotated6.jpg", false, 3},
        {"cmyk.jpg", false, 3},
    };
    for (const auto& c : cases) {
        const Expected want = expected_pixels(c.file);
        Pdf pdf;
        ASSERT_EQ(pdf.add_image(fixture(c.file)), 0u) << c.file;
        // The soft mask is written before the image that refers to it: with alpha the mask is
        // object 2 and the image 3, without it the image is 2. In both cases the image is the last
        // object, so its number is also the object count.
        const std::uint64_t image = c.alpha ? 3 : 2;
        EXPECT_EQ(pdf.images[0].object, image) << c.file;
        EXPECT_EQ(pdf.images[0].alpha, c.alpha) << c.file;
        EXPECT_EQ(pdf.objects.size(), image);

        const Stream s = stream_of(*pdf.objects.body(image));
        const Bytes rgb = inflated(s.data);
        const std::string mask = c.alpha ? " /SMask 2 0 R" : "";
        EXPECT_EQ(s.dict, dict(want.width, want.height, "/DeviceRGB") + mask + " /Filter /FlateDecode /Length " +
                              std::to_string(s.data.size()))
            << c.file;
        EXPECT_LE(largest_difference(rgb, want.rgb), c.bound) << c.file;
        if (c.alpha) {
            const Stream m = stream_of(*pdf.objects.body(2));
            EXPECT_EQ(m.dict, dict(want.width, want.height, "/DeviceGray") + " /Filter /FlateDecode /Length " +
                                  std::to_string(m.data.size()));
            // Alpha has no tolerance, unlike colour: it must match byte for byte.
            EXPECT_EQ(inflated(m.data), want.alpha) << c.file;
        }
    }
}

TEST(AddImage, RotatedJpegTakesTheTurnedSize) {
    Pdf pdf;
    ASSERT_TRUE(pdf.add_image(fixture("rotated6.jpg")));
    // Fifty characters reach exactly to the end of "/Height 16", so this compares the type and
    // both sizes and leaves out what follows.
    EXPECT_EQ(stream_of(*pdf.objects.body(2)).dict.substr(0, 50), dict(8, 16, "/DeviceRGB").substr(0, 50));
}

TEST(AddImage, WhatDoesNotDecodeWritesNothing) {
    const Bytes jpeg = fixture("rgb.jpg");
    // In order: no bytes at all, plain text, a JPEG cut off after 40 bytes, and a PNG signature
    // with no chunks behind it.
    const Bytes cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        Bytes(jpeg.begin(), jpeg.begin() + 40),
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
    };
    for (const Bytes& file : cases) {
        Pdf pdf;
        EXPECT_FALSE(pdf.add_image(file));
        EXPECT_TRUE(pdf.images.empty());
        // The one object is what a new Pdf starts with; a refused picture must not use up an
        // object number.
        EXPECT_EQ(pdf.objects.size(), 1u);
    }
}

// A grey PNG of one bit a pixel, all black: a few kilobytes for any size.
Bytes black_png(std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // A PNG chunk is length, type, body, checksum. The length counts the body alone, but the CRC
    // covers type and body, which is why start is taken after the length has been written.
    const auto chunk = [&](Bytes& out, std::string_view type, const Bytes& body) {
        be32(out, static_cast<std::uint32_t>(body.size()));
        const std::size_t start = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, static_cast<std::uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
    };
    Bytes header;
    be32(header, width);
    be32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});
    // Each row is one filter byte plus its pixels packed eight to a byte. For 300 x 200 that is 1
    // + 38 = 39 bytes a row and 7,800 in all. Widening height first keeps the product out of
    // 32-bit arithmetic.
    const Bytes raw(std::size_t{height} * (1 + (width + 7) / 8), 0);
    // compress2 reads size as the room available and overwrites it with the length used, so the
    // buffer is cut down afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

TEST(AddImage, LargePicturesGoInReduced) {
    // The cases fit a limit on area, 4096 x 4096 or 2^24 pixels, with sides rounded up when
    // divided. 65536 x 1024 is long but needs only 2, giving 32768 x 512. A 1 x 2^26 strip needs
    // 4, because its width cannot go below 1 and halving the height still leaves 2^25.
    struct Case {
        std::uint64_t width, height;
        std::uint32_t reduction;
    } reductions[] = {
        {4096, 4096, 1}, {4097, 4096, 2}, {8192, 8192, 2}, {65536, 1024, 2}, {1, 1u << 26, 4}, {0, 0, 1},
    };
    for (const auto& c : reductions)
        EXPECT_EQ(tavrinel_pdf::image::reduction_for(c.width, c.height), c.reduction) << c.width << "x" << c.height;

    struct Picture {
        std::uint32_t width, height, out_width, out_height;
    } pictures[] = {{8192, 8192, 4096, 4096}, {300, 200, 300, 200}};
    for (const auto& p : pictures) {
        const Bytes file = black_png(p.width, p.height);
        Pdf pdf;
        ASSERT_EQ(pdf.add_image(file), 0u) << p.width;
        const Stream s = stream_of(*pdf.objects.body(2));
        // Only the start is compared, since the compressed length is not known here. The grey
        // source is expected as /DeviceRGB, like other decoded pictures.
        EXPECT_TRUE(s.dict.starts_with(dict(p.out_width, p.out_height, "/DeviceRGB"))) << s.dict;
    }
}

TEST(AddImage, IndicesFollowTheImageList) {
    Pdf pdf;
    EXPECT_EQ(pdf.add_image(fixture("grey.jpg")), 0u);
    // A refused picture takes neither an index nor an object number. The grey JPEG is object 2, so
    // the next picture gets index 1, with its mask as object 3 and itself as 4.
    EXPECT_FALSE(pdf.add_image(Bytes{1, 2, 3}));
    EXPECT_EQ(pdf.add_image(fixture("alpha.png")), 1u);
    ASSERT_EQ(pdf.images.size(), 2u);
    EXPECT_EQ(pdf.images[1].object, 4u);
}

// Marker walks in front of the frame header, written byte by byte.
TEST(JpegColourSpace, MarkerWalk) {
    // A baseline frame header. Its length of 11 counts its own two bytes and has room for one
    // component entry, whatever count is passed in, so the cases differ by the count byte alone.
    auto frame = [](std::uint8_t components) {
        return Bytes{0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, components, 0x01, 0x11, 0x00};
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Bytes soi = {0xFF, 0xD8};
    // A segment length includes its two length bytes: 4 here leaves two bytes of body, and 2 in
    // the next segments leaves none.
    const Bytes app0 = {0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB};
    // C4 lies in the same marker range as the frame headers C0 and C2, so a walk that took the
    // whole range as frames would stop here.
    const Bytes dht = {0xFF, 0xC4, 0x00, 0x02};
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x02};
    const struct {
        const char* what;
        Bytes file;
        const char* space;  // nullptr: no pass-through
    } cases[] = {
        {"grey frame", join({soi, frame(1)}), "/DeviceGray"},
        {"RGB frame after a segment", join({soi, app0, frame(3)}), "/DeviceRGB"},
        {"fill bytes", join({soi, {0xFF, 0xFF}, app0, frame(3)}), "/DeviceRGB"},
        {"progressive frame", join({soi, {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0, 0}}),
         "/DeviceGray"},
        {"DHT is no frame", join({soi, dht, frame(1)}), "/DeviceGray"},
        {"four components", join({soi, frame(4)}), nullptr},
        {"scan before frame", join({soi, sos, frame(3)}), nullptr},
        {"no FF after SOI", join({soi, {0x00}, frame(3)}), nullptr},
        {"segment runs past the end", join({soi, {0xFF, 0xE0, 0x40, 0x00}, frame(3)}), nullptr},
        {"component count beyond the data", join({soi, {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00}}), nullptr},
        {"not a JPEG", join({{0xFF, 0xD9}, frame(3)}), nullptr},
    };
    for (const auto& c : cases) {
        const auto space = tavrinel_pdf::image::jpeg_colour_space(c.file);
        if (c.space) {
            ASSERT_TRUE(space) << c.what;
            EXPECT_EQ(*space, c.space) << c.what;
        } else {
            EXPECT_FALSE(space) << c.what;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
