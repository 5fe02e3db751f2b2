// The JPEG decoder's refusals with their texts, and the choices it makes
// where data is short, odd or asks for reduction.
#include "tavrinel-image/jpeg.h"

#include <gtest/gtest.h>

#include "builders.h"
#include "outcome.h"
#include "tavrinel-image/dispatch.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
using Kind = ImageError::Kind;
namespace msg = jpeg::message;

using Components = std::vector<std::array<std::uint8_t, 3>>;
// A component is three bytes as the frame header stores them: its id, its sampling factors with
// horizontal in the high half and vertical in the low, and the number of its quantiser table. So
// 0x11 is one block per MCU and 0x22, used for 4:2:0 luma, is 2 × 2.
const Components GREY = {{1, 0x11, 0}};
const Components THREE = {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}};

// A flat-block greyscale or colour file: one DC difference per block in
// scan order, every component in the one scan.
Bytes flat_file(std::uint32_t w, std::uint32_t h, const Components& comps, const std::vector<std::int32_t>& diffs,
                Bytes before_frame = {}, bool eoi = true) {
    JpegWriter j;
    // JpegWriter has already written the start of image by now, so `before_frame` must come
    // without its own; callers cut the first two bytes off a writer's output before passing it
    // here.
    j.out.insert(j.out.end(), before_frame.begin(), before_frame.end());
    j.quant();
    j.frame(0xC0, w, h, comps);
    j.tables();
    std::vector<std::uint8_t> ids;
    for (auto& c : comps) ids.push_back(c[0]);
    j.scan_header(ids);
    // A difference adds to the last DC of the same component, not to the block before it in the
    // file. With three 0x11 components, {127, 0, 0} sets the first to 127 and leaves the other two
    // at 0. Subsampled files need one entry per block of the MCU, luma first.
    for (auto d : diffs) j.block(d);
    // Without the end marker the file stops in the entropy-coded data, so a test can shorten it
    // and be cutting into the scan itself.
    if (eoi) j.eoi();
    return j.out;
}

// The result is a start of image and this one segment, with its length correct and no end marker,
// so what is wrong with a case lies in `body`.
Bytes segment(std::uint8_t marker, Bytes body) {
    JpegWriter j;
    j.segment(marker, body);
    return j.out;
}

// The bytes follow unaltered, which lets a case state a segment length that is too small or runs
// past the data; JpegWriter::segment takes a body and leaves no room for that.
Bytes soi_then(std::initializer_list<std::uint8_t> rest) {
    Bytes b = {0xFF, 0xD8};
    b.insert(b.end(), rest);
    return b;
}

Bytes frame_only(std::uint8_t marker, std::uint32_t w, std::uint32_t h, const Components& comps,
                 Bytes precision = {8}) {
    // The frame header is put together by hand so that the marker and the sample precision can be
    // ones the decoder refuses. The format stores height before width, the reverse of the
    // parameters here.
    JpegWriter j;
    Bytes b = precision;
    put_be16(b, h);
    put_be16(b, w);
    b.push_back(static_cast<std::uint8_t>(comps.size()));
    for (auto& c : comps) b.insert(b.end(), c.begin(), c.end());
    j.segment(marker, b);
    j.eoi();
    return j.out;
}

// 8192 × 8192 progressive grey followed by `scans` empty AC scans.
Bytes many_scans(std::uint32_t scans, std::uint16_t side = 8192) {
    JpegWriter j;
    j.frame(0xC2, side, side, GREY);
    // The band 1 to 63 makes these AC scans, which only a progressive frame (0xC2) may have. With
    // no data after it, a scan costs ten bytes in the file, yet the frame size stands for the
    // blocks a decoder would visit for it.
    for (std::uint32_t i = 0; i < scans; ++i) j.scan_header({1}, 1, 63, 0);
    j.eoi();
    return j.out;
}

TEST(JpegDecode, ErrorTable) {
    JpegWriter short_huffman;
    // The first count byte promises five codes of length 1 and the other fifteen promise none, but
    // two values follow instead of five, so reading them would run past the segment.
    Bytes dht = {0x00, 5};
    for (int i = 1; i < 16; ++i) dht.push_back(0);
    dht.insert(dht.end(), {1, 2});
    short_huffman.segment(0xC4, dht);
    JpegWriter short_quant;
    // An 8-bit table needs its number and 64 entries, 65 bytes; 30 end it partway.
    short_quant.segment(0xDB, Bytes(30, 0));
    JpegWriter no_tables;
    no_tables.frame(0xC0, 8, 8, GREY);
    no_tables.scan_header({1});
    // Two bytes stand where coded data belongs, so the decoder has to look up a code though no
    // Huffman table was defined.
    no_tables.out.insert(no_tables.out.end(), {0x12, 0x34, 0xFF, 0xD9});
    JpegWriter multi_ac;
    multi_ac.frame(0xC2, 16, 16, THREE);
    // An AC band, here 1 to 5, may belong to a single component in a progressive file; naming two
    // is the error.
    multi_ac.scan_header({1, 2}, 1, 5, 0);
    multi_ac.eoi();
    JpegWriter empty_scan;
    empty_scan.frame(0xC0, 8, 8, GREY);
    empty_scan.segment(0xDA, {});
    JpegWriter zero_scan;
    zero_scan.frame(0xC0, 8, 8, GREY);
    zero_scan.segment(0xDA, {0, 0, 63, 0});
    JpegWriter short_scan;
    short_scan.frame(0xC0, 8, 8, GREY);
    // The header announces two components but has the id and tables of one. Two would take 1 + 2 ×
    // 2 + 3 = 8 bytes and there are 5.
    short_scan.segment(0xDA, {2, 1, 0, 0, 63});
    JpegWriter unknown_component;
    unknown_component.frame(0xC0, 8, 8, GREY);
    unknown_component.scan_header({7});

    // The size rows sit right at the limit: 8192 × 8192 is 67,108,864 pixels, and one more column
    // is refused. The scan rows keep two limits apart. 501 scans exceed the count, which is
    // reported even though the work is too much as well; 499 scans pass the count but are refused
    // for scans times pixels.
    struct Case {
        const char* what;
        Bytes data;
        ImageError error;
    } cases[] = {
        {"one byte", Bytes{0xFF}, {Kind::Unrecognized}},
        {"no start of image", Bytes{0xFF, 0xD9, 0xFF, 0xD8}, {Kind::Unrecognized}},
        {"marker without its length", soi_then({0xFF, 0xFE, 0x00}), {Kind::Truncated}},
        {"length below 2", soi_then({0xFF, 0xFE, 0x00, 0x01}), {Kind::Truncated}},
        {"segment past the data", soi_then({0xFF, 0xFE, 0x00, 0x10, 1, 2}), {Kind::Truncated}},
        {"Huffman values past the segment", short_huffman.out, {Kind::Truncated}},
        {"quantiser past the segment", short_quant.out, {Kind::Truncated}},
        {"lossless frame", frame_only(0xC3, 8, 8, GREY), {Kind::Unsupported, msg::MODE}},
        {"arithmetic frame", frame_only(0xC9, 8, 8, GREY), {Kind::Unsupported, msg::MODE}},
        {"hierarchical frame", frame_only(0xC5, 8, 8, GREY), {Kind::Unsupported, msg::MODE}},
        {"12-bit samples", frame_only(0xC1, 8, 8, GREY, {12}), {Kind::Unsupported, msg::PRECISION}},
        {"frame of 5 bytes", segment(0xC0, {8, 0, 8, 0, 8}), {Kind::Unsupported, msg::PRECISION}},
        {"zero width", frame_only(0xC0, 0, 8, GREY), {Kind::TooLarge}},
        {"zero height", frame_only(0xC0, 8, 0, GREY), {Kind::TooLarge}},
        {"8193 × 8192", frame_only(0xC0, 8193, 8192, GREY), {Kind::TooLarge}},
        {"two components",
         frame_only(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 0}}),
         {Kind::Unsupported, msg::COMPONENT_COUNT}},
        {"frame too short for its components",
         segment(0xC0, {8, 0, 8, 0, 8, 3, 1, 0x11, 0}),
         {Kind::Unsupported, msg::COMPONENT_COUNT}},
        {"scan before frame", segment(0xDA, {1, 1, 0, 0, 63, 0}), {Kind::Invalid, msg::SCAN_BEFORE_FRAME}},
        {"empty scan header", empty_scan.out, {Kind::Truncated}},
        {"scan of no components", zero_scan.out, {Kind::Invalid, msg::SCAN_HEADER}},
        {"scan header too short", short_scan.out, {Kind::Invalid, msg::SCAN_HEADER}},
        {"scan names an unknown component", unknown_component.out, {Kind::Invalid, msg::SCAN_COMPONENT}},
        {"skipped AC scan of two components", multi_ac.out, {Kind::Invalid, msg::MULTI_AC_SCAN}},
        {"no Huffman table", no_tables.out, {Kind::Invalid, msg::HUFFMAN_CODE}},
        {"no frame", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, {Kind::Invalid, msg::NO_FRAME}},
        {"start of image only", Bytes{0xFF, 0xD8}, {Kind::Invalid, msg::NO_FRAME}},
        {"501 scans", many_scans(501), {Kind::Invalid, msg::TOO_MANY_SCANS}},
        {"499 scans of 8000 × 8000", many_scans(499, 8000), {Kind::Invalid, msg::TOO_MUCH_SCAN_WORK}},
        {"65 scans of 8192 × 8192", many_scans(65), {Kind::Invalid, msg::TOO_MUCH_SCAN_WORK}},
    };
    for (const auto& c : cases) {
        // The multi-component AC scan is only skipped at scale 8, where every block is DC only.
        EXPECT_EQ(outcome(jpeg::decode_reduced(c.data, 8)), outcome(c.error)) << c.what;
    }
}

TEST(JpegDecode, ThousandsOfEmptyScansAreRefusedUpFront) {
    // A few kilobytes that would make every one of a million blocks be walked thousands of times.
    const Bytes bomb = many_scans(5000);
    // At ten bytes a scan, 5000 of them take 50,000 bytes and the headers little more, so a check
    // on file size would not catch this.
    EXPECT_LT(bomb.size(), 60000u);
    EXPECT_EQ(outcome(jpeg::decode_reduced(bomb, 1)), outcome(ImageError{Kind::Invalid, msg::TOO_MANY_SCANS}));
    // The accepted side of both limits: exactly 500 scans on a frame small enough for the work,
    // then 64 scans of 8192 × 8192, where 65 are refused in the table above. At 1/8 the sides are
    // 2048 / 8 = 256 and 8192 / 8 = 1024.
    EXPECT_EQ(outcome(jpeg::decode_reduced(many_scans(500, 2048), 8)), "image 256x256");
    EXPECT_EQ(outcome(jpeg::decode_reduced(many_scans(64), 8)), "image 1024x1024");
}

Bytes pixel(const Image& img, std::uint32_t x, std::uint32_t y) {
    // The row offset is computed in std::size_t so that it cannot wrap at 32 bits. Nothing checks
    // x and y, so they must lie inside the image.
    const std::size_t at = (std::size_t{y} * img.width + x) * 4;
    return Bytes(img.rgba.begin() + at, img.rgba.begin() + at + 4);
}

// Calls the JPEG decoder directly, so the picture comes back as stored; tavrinel_image::decode, by
// contrast, applies the Exif orientation. A failed decode is recorded as a test failure and yields
// an empty Image; the error text is read only in that case.
Image decode(const Bytes& d, std::uint32_t r = 1) {
    auto img = jpeg::decode_reduced(d, r);
    EXPECT_TRUE(img) << img.error();
    return img ? *img : Image{};
}

TEST(JpegDecode, FrameWithoutScanIsGrey) {
    // Nine pixels need two blocks across, so the loop below also reads the first column of the
    // second, partly used block.
    const Image img = decode(frame_only(0xC0, 9, 3, THREE));
    ASSERT_EQ(img.width, 9u);
    ASSERT_EQ(img.height, 3u);
    // 128 in every component, through the YCbCr transform.
    for (std::uint32_t x = 0; x < 9; ++x) EXPECT_EQ(pixel(img, x, 2), (Bytes{128, 128, 128, 255}));
    const Image grey = decode(frame_only(0xC0, 5, 5, GREY));
    EXPECT_EQ(pixel(grey, 4, 4), (Bytes{128, 128, 128, 255}));
}

TEST(JpegDecode, BlockLevelsFollowTheirDc) {
    // Two blocks: DC 127 gives 255, then a difference of -127 gives 128.
    const Image img = decode(flat_file(16, 8, GREY, {127, -127}));
    EXPECT_EQ(pixel(img, 0, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(img, 15, 7), (Bytes{128, 128, 128, 255}));
    // A flat block's level is 128 plus its DC, here 128 - 100 = 28, which checks the negative side
    // too.
    const Image dark = decode(flat_file(8, 8, GREY, {-100}));
    EXPECT_EQ(pixel(dark, 3, 3)[0], 28);
}

TEST(JpegDecode, CutInsideTheOnlyScanDecodesFullSize) {
    // 64 × 64 is 64 blocks, and a difference of 1 each makes the levels climb from 129 in the
    // first block. The cut loses blocks at the end, so the test looks at the first one and at the
    // size, which must stay that of the frame.
    Bytes whole = flat_file(64, 64, GREY, std::vector<std::int32_t>(64, 1), {}, false);
    whole.resize(whole.size() - 20);
    const Image img = decode(whole);
    EXPECT_EQ(img.width, 64u);
    EXPECT_EQ(img.height, 64u);
    EXPECT_EQ(pixel(img, 0, 0)[0], 129);
}

TEST(JpegDecode, MissingQuantiserLeavesGrey) {
    JpegWriter j;
    j.frame(0xC0, 8, 8, GREY);
    j.tables();
    j.scan_header({1});
    j.block(100);
    j.eoi();
    // The block codes a DC of 100, which would give 228 with the usual table. With no quantiser
    // defined it must add nothing, leaving the middle level.
    EXPECT_EQ(pixel(decode(j.out), 4, 4), (Bytes{128, 128, 128, 255}));
}

TEST(JpegDecode, RestartMarkersOutOfSequence) {
    JpegWriter j;
    j.quant();
    j.frame(0xC0, 24, 8, GREY);
    j.tables();
    // A restart interval of one MCU puts a marker after each 8-pixel block. The first two markers
    // should be numbered 0 and 1; the file has 5 and 2, and decoding must go on regardless.
    j.segment(0xDD, {0, 1});
    j.scan_header({1});
    j.block(50);
    j.restart(5);
    j.block(20);  // the predictor restarts at 0
    j.restart(2);
    j.block(-20);
    j.eoi();
    const Image img = decode(j.out);
    // The levels are 128 + 50, 128 + 20 and 128 - 20. Had the predictor carried over the markers,
    // the second and third blocks would be 198 and 178.
    EXPECT_EQ(pixel(img, 0, 0)[0], 178);
    EXPECT_EQ(pixel(img, 8, 0)[0], 148);
    EXPECT_EQ(pixel(img, 16, 0)[0], 108);
}

TEST(JpegDecode, ScaleIsThePowerOfTwoBelowTheReduction) {
    const Bytes file = frame_only(0xC0, 100, 60, GREY);
    // A reduction of 0 counts as 1, and one that is not a power of two falls to the next lower: 3
    // gives 1/2, 7 gives 1/4. Sides round up, so 100 / 8 = 12.5 becomes 13 and 60 / 8 = 7.5
    // becomes 8.
    struct Case {
        std::uint32_t reduction, w, h;
    } cases[] = {{0, 100, 60}, {1, 100, 60}, {2, 50, 30}, {3, 50, 30},
                 {4, 25, 15},  {5, 25, 15},  {7, 25, 15}, {8, 13, 8}};
    for (const auto& c : cases) {
        const Image img = decode(file, c.reduction);
        EXPECT_EQ(img.width, c.w) << c.reduction;
        EXPECT_EQ(img.height, c.h) << c.reduction;
    }
}

TEST(JpegDecode, WideFrameAtTheLimitIsAccepted) {
    // 65535 × 1024 is 67,107,840 pixels, just under the 67,108,864 of 8192 × 8192, so the limit is
    // on the area and not on one side. The width rounds up: 65535 / 8 becomes 8192.
    const Image img = decode(frame_only(0xC0, 65535, 1024, GREY), 8);
    EXPECT_EQ(img.width, 8192u);
    EXPECT_EQ(img.height, 128u);
}

TEST(JpegDecode, ColourTransforms) {
    // Samples 255 (DC 127) in Y or the first component, 128 elsewhere.
    const std::vector<std::int32_t> diffs = {127, 0, 0};
    JpegWriter adobe0, adobe2;
    // The last byte, index 11, is the colour transform: 0 for none, 2 for YCCK.
    Bytes body = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
    adobe0.segment(0xEE, body);
    body[11] = 2;
    adobe2.segment(0xEE, body);
    // Drops the start of image that each writer put first, as flat_file brings its own.
    const Bytes a0(adobe0.out.begin() + 2, adobe0.out.end()), a2(adobe2.out.begin() + 2, adobe2.out.end());
    // Without the Adobe segment: YCbCr of (255, 128, 128) is white.
    EXPECT_EQ(pixel(decode(flat_file(8, 8, THREE, diffs)), 0, 0), (Bytes{255, 255, 255, 255}));
    // Transform 0: the samples are RGB.
    EXPECT_EQ(pixel(decode(flat_file(8, 8, THREE, diffs, a0)), 0, 0), (Bytes{255, 128, 128, 255}));
    // Four components without Adobe: inverted CMYK, all 255 gives white; K 128 halves.
    const Components four = {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}};
    EXPECT_EQ(pixel(decode(flat_file(8, 8, four, {127, 127, 127, 127})), 0, 0), (Bytes{255, 255, 255, 255}));
    // The samples are 255, 128, 255 and K 128. A channel is its sample times K / 255: 255 gives
    // 128, and 128 × 128 / 255 gives 64.
    EXPECT_EQ(pixel(decode(flat_file(8, 8, four, {127, 0, 127, 0})), 0, 0), (Bytes{128, 64, 128, 255}));
    // YCCK: YCbCr (255, 128, 128) is white, so the inverted C, M, Y are 0: black whatever K.
    EXPECT_EQ(pixel(decode(flat_file(8, 8, four, {127, 0, 0, 127}, a2)), 0, 0), (Bytes{0, 0, 0, 255}));
    // YCbCr (128, 128, 128) gives 127 for each inverted channel, times K = 255 / 255.
    EXPECT_EQ(pixel(decode(flat_file(8, 8, four, {0, 0, 0, 127}, a2)), 0, 0), (Bytes{127, 127, 127, 255}));
}

TEST(JpegDecode, SubsampledChromaAtEachScale) {
    // 4:2:0: luma 2 × 2 blocks per MCU, one chroma block each.
    const Components sub = {{1, 0x22, 0}, {2, 0x11, 0}, {3, 0x11, 0}};
    // One MCU covers the whole 16 × 16 picture. Of the six differences four are luma, where 127
    // and three zeros hold all four blocks at 255, then one for each chroma component at 128.
    // White at each scale shows that the chroma still lines up with the luma as blocks shrink.
    const Bytes file = flat_file(16, 16, sub, {127, 0, 0, 0, 0, 0});
    for (std::uint32_t r : {1u, 2u, 4u, 8u}) {
        const Image img = decode(file, r);
        ASSERT_EQ(img.width, 16 / r) << r;
        EXPECT_EQ(pixel(img, 0, 0), (Bytes{255, 255, 255, 255})) << r;
    }
}

TEST(JpegOrientation, ExifTable) {
    // The payloads go in front of the frame in the order given; the later of two must be reachable
    // when the first is of no use.
    auto with_app1 = [](std::vector<Bytes> payloads) {
        JpegWriter j;
        for (auto& p : payloads) j.segment(0xE1, p);
        j.frame(0xC0, 8, 8, GREY);
        j.eoi();
        return j.out;
    };
    Bytes not_exif = exif_orientation(6, false);
    not_exif[0] = 'X';
    Bytes bad_ifd = exif_orientation(6, false);
    // Six bytes of Exif signature and four of TIFF byte order and magic come first, so index 10 is
    // the low byte of the little-endian offset.
    bad_ifd[10] = 200;  // IFD0 offset past the data
    // Valid orientations are 1 to 8. A 9 therefore counts as absent and the search goes on to the
    // next APP1 segment, which is why a later 3 is found. Damage gives no value rather than an
    // error.
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::uint8_t> expected;
    } cases[] = {
        {"little-endian 6", with_app1({exif_orientation(6, false)}), 6},
        {"big-endian 6", with_app1({exif_orientation(6, true)}), 6},
        {"orientation 9", with_app1({exif_orientation(9, true)}), std::nullopt},
        {"9 then a later 3", with_app1({exif_orientation(9, true), exif_orientation(3, false)}), 3},
        {"not Exif", with_app1({not_exif}), std::nullopt},
        {"IFD past the data", with_app1({bad_ifd}), std::nullopt},
        {"no APP1", with_app1({}), std::nullopt},
        {"five bytes", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(jpeg::orientation(c.data), c.expected) << c.what;
}

TEST(JpegOrientation, SixTurnsTheStoredBottomLeftToTheTopLeft) {
    // 64 × 32 of 8 × 4 flat blocks, each its own level.
    std::vector<std::int32_t> diffs;
    std::int32_t last = 0;
    for (int b = 0; b < 32; ++b) {
        // Block b should have DC 3b - 40, from -40 to 53, so the levels 88 to 181 are all
        // different and stay within range. The file stores differences, hence the subtraction of
        // the previous DC.
        diffs.push_back(b * 3 - 40 - last);
        last = b * 3 - 40;
    }
    JpegWriter app;
    app.segment(0xE1, exif_orientation(6, true));
    const Bytes exif(app.out.begin() + 2, app.out.end());
    const Bytes file = flat_file(64, 32, GREY, diffs, exif);
    const Image stored = decode(file);
    auto turned = tavrinel_image::decode(file);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width, 32u);
    EXPECT_EQ(turned->height, 64u);
    // Orientation 6 means a quarter turn clockwise for display, so the sides swap and the stored
    // bottom left lands at the top left. That corner is in block 24, level 128 + 32 = 160, against
    // 88 in block 0; the last check makes sure the two differ, or an unturned picture would pass.
    EXPECT_EQ(pixel(*turned, 0, 0), pixel(stored, 0, 31));
    EXPECT_NE(pixel(stored, 0, 31), pixel(stored, 0, 0));
}

}  // namespace TAVRINEL_FILE_LOCAL
