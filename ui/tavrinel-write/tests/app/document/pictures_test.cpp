// Picture files: the type and size from the header bytes, the inserted
// size, dropped files, the form's millimetres, handles and drags.
#include "tavrinel-write/app/document/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace pic = tavrinel_write::app::pictures;
using Bytes = std::vector<std::uint8_t>;
using tavrinel_ui::geom::Rect;

// The start of a PNG: signature, IHDR chunk head, then width and height with the high byte first,
// 24 bytes in all. The final resize cuts or pads with zeros: 23 loses the last byte of the height,
// 64 adds 40 zeros. No checksum or pixel data is written, so this serves for reading the size and
// not for drawing.
Bytes png_header(std::uint32_t w, std::uint32_t h, std::size_t size = 24) {
    Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(w >> s));
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(h >> s));
    b.resize(size);
    return b;
}

// The first 26 bytes of a BMP, which end with the height. Both sizes are stored low byte first, at
// 18 and 22. The cast to unsigned keeps the bit pattern of a negative height: -600 becomes
// FFFFFDA8 and is stored as A8 FD FF FF.
Bytes bmp_header(std::int32_t w, std::int32_t h) {
    Bytes b(26, 0);
    b[0] = 'B';
    b[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i));
        b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
    }
    return b;
}

// SOI, then segments as (marker, body length), then a frame header.
Bytes jpeg(std::vector<std::pair<std::uint8_t, std::uint16_t>> before, std::uint8_t sof, std::uint16_t w,
           std::uint16_t h) {
    Bytes b{0xFF, 0xD8};
    for (const auto& [marker, len] : before) {
        // A segment's length field counts its own two bytes but not the marker, hence len + 2: a
        // body of 14 is written as 00 10.
        b.insert(b.end(),
                 {0xFF, marker, static_cast<std::uint8_t>((len + 2) >> 8), static_cast<std::uint8_t>(len + 2)});
        b.resize(b.size() + len, 0);
    }
    // The frame header holds the height before the width, the reverse of the argument order.
    b.insert(b.end(), {0xFF, sof, 0, 17, 8, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
                       static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), 3});
    b.resize(b.size() + 8, 0);
    return b;
}

TEST(Pictures, Sniff) {
    struct Case {
        const char* what;
        Bytes bytes;
        // An empty value means the bytes are not recognised as a picture.
        std::optional<pic::Sniffed> want;
    };
    // Ten bytes, the least that is accepted: after the six-byte signature come width and height,
    // low byte first, 0x0140 = 320 and 0x00F0 = 240. Dropping the last byte cuts the height in
    // half.
    Bytes gif{'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00};
    Bytes gif87 = gif;
    gif87[4] = '7';
    Bytes gif_short(gif.begin(), gif.end() - 1);
    Bytes gif_bad = gif;
    gif_bad[4] = '8';
    Bytes jpeg_cut = jpeg({{0xE0, 14}}, 0xC0, 640, 480);
    // The nine bytes kept of the frame header run just to the end of the width. The case still
    // expects a refusal, so having both sizes is not enough; the row of 11 bytes below checks the
    // same without a segment in front.
    jpeg_cut.resize(2 + 4 + 14 + 9);  // the frame header's last bytes missing
    Bytes bmp_short = bmp_header(1, 1);
    bmp_short.pop_back();
    Bytes jpeg_long_cut = jpeg({{0xE0, 14}}, 0xC0, 640, 480);
    // Offset 4 is the high byte of the first segment's length, after two bytes of SOI and two of
    // marker. The walk has to stop at the end of the data and not follow the length.
    jpeg_long_cut[2 + 2] = 0xFF;  // APP0 claims 65,280 bytes and more
    Bytes jpeg_not_ff = jpeg({{0xE0, 14}}, 0xC0, 640, 480);
    // The walk must find 0xFF where a segment begins; here the first one has lost it.
    jpeg_not_ff[2] = 0x00;
    // Sizes are reported as the header claims them, with no upper limit, and a negative BMP height
    // comes back positive. The markers C4, C8 and CC lie among the frame header markers without
    // being ones: taking them for frames would read a size out of the zeros in their bodies.
    const Case cases[] = {
        {"PNG of 24 bytes", png_header(1600, 1200), pic::Sniffed{"image/png", 1600, 1200}},
        {"PNG of 23 bytes", png_header(1600, 1200, 23), std::nullopt},
        {"PNG claiming 100,000 square", png_header(100000, 100000), pic::Sniffed{"image/png", 100000, 100000}},
        {"GIF89a", gif, pic::Sniffed{"image/gif", 320, 240}},
        {"GIF87a", gif87, pic::Sniffed{"image/gif", 320, 240}},
        {"GIF of 9 bytes", gif_short, std::nullopt},
        {"GIF88a", gif_bad, std::nullopt},
        {"BMP top-down", bmp_header(800, -600), pic::Sniffed{"image/bmp", 800, 600}},
        {"BMP bottom-up", bmp_header(800, 600), pic::Sniffed{"image/bmp", 800, 600}},
        {"BMP of 25 bytes", bmp_short, std::nullopt},
        {"JPEG APP0 then SOF0", jpeg({{0xE0, 14}}, 0xC0, 640, 480), pic::Sniffed{"image/jpeg", 640, 480}},
        {"JPEG APP0, DHT then SOF2", jpeg({{0xE0, 14}, {0xC4, 30}}, 0xC2, 1024, 768),
         pic::Sniffed{"image/jpeg", 1024, 768}},
        {"JPEG DHT, DAC, JPG markers skipped", jpeg({{0xC4, 3}, {0xCC, 2}, {0xC8, 1}}, 0xC1, 7, 9),
         pic::Sniffed{"image/jpeg", 7, 9}},
        {"JPEG headers past the end", jpeg_cut, std::nullopt},
        {"JPEG after a long segment", jpeg({{0xE0, 60000}}, 0xC0, 1, 1), pic::Sniffed{"image/jpeg", 1, 1}},
        {"JPEG segment length past the end", jpeg_long_cut, std::nullopt},
        {"JPEG without a marker byte", jpeg_not_ff, std::nullopt},
        {"JPEG of 11 bytes", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 1}, std::nullopt},
        {"text named like an image", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'},
         std::nullopt},
        {"nothing", Bytes{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pic::sniff(c.bytes), c.want) << c.what;
}

TEST(Pictures, InsertSize) {
    tavrinel_write::kernel::SectionSetup one;
    // The column is the page less its side margins: 7560000 - 1080000 - 540000 = 5940000. At 9525
    // units to the pixel, 1600 pixels are 15240000, so the picture is brought down to the column
    // and its height to 5940000 * 1200 / 1600 = 4455000.
    one.page_width = 7560000;
    one.margin_left = 1080000;
    one.margin_right = 540000;
    one.columns = 1;
    auto two = one;
    // Each column gets half the text width, 2970000; no gap between the columns is taken off.
    two.columns = 2;
    auto zero = one;
    zero.columns = 0;
    auto tiny = one;
    // 1000000 less the margins is below zero, so the width is raised to 360000, and the height
    // follows: 360000 * 1201 / 1600 = 270225.
    tiny.page_width = 1000000;  // narrower than its margins: the column is 1 cm
    struct Case {
        const char* what;
        std::uint32_t w, h;
        std::optional<tavrinel_write::kernel::SectionSetup> section;
        pic::Size want;
    };
    // A picture narrower than the column is not enlarged: 100 x 50 pixels stay 952500 x 476250.
    // Without a section there is no column to fit, and the full size is kept.
    const Case cases[] = {
        {"1600 x 1200 in one column", 1600, 1200, one, {5940000, 4455000}},
        {"no section", 1600, 1200, std::nullopt, {15240000, 11430000}},
        {"narrow picture keeps its size", 100, 50, one, {952500, 476250}},
        {"two columns", 1600, 1200, two, {2970000, 2227500}},
        {"zero columns count as one", 1600, 1200, zero, {5940000, 4455000}},
        {"column raised to 1 cm", 1600, 1201, tiny, {360000, 270225}},
    };
    for (const auto& c : cases) EXPECT_EQ(pic::insert_size(c.w, c.h, c.section), c.want) << c.what;
}

TEST(Pictures, NamesAndExtensions) {
    struct Case {
        const char* path;
        const char* stem;
        const char* ext;
    };
    // The last dot divides the name, but a dot in first place belongs to the stem, so ".hidden"
    // has no extension. A path ending in a slash has neither part. The extension comes back in
    // lower case, the stem as written.
    const Case cases[] = {
        {"/tmp/photo.JPG", "photo", "jpg"},
        {"a/b.tar.gz", "b.tar", "gz"},
        {".hidden", ".hidden", ""},
        {"..", "..", ""},
        {"noext", "noext", ""},
        {"/tmp/", "", ""},
        {"x.Png", "x", "png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pic::stem_of(c.path), c.stem) << c.path;
        EXPECT_EQ(pic::extension_of(c.path), c.ext) << c.path;
    }
    for (const char* e : {"png", "jpg", "jpeg", "gif", "bmp"}) EXPECT_TRUE(pic::is_picture_extension(e));
    // The check itself is case-sensitive, and "JPG" fails it. Callers have to pass what
    // extension_of returns, which is in lower case already.
    for (const char* e : {"docx", "JPG", "tif", ""}) EXPECT_FALSE(pic::is_picture_extension(e));
}

TEST(Pictures, Millimetres) {
    // Lengths are rounded to a tenth of a millimetre, 3600 units, with halves going away from
    // zero: 1800 shows as "0,1", 1799 as "0" and -1800 as "-0,1". A whole number has no decimal
    // part.
    const std::pair<std::int64_t, const char*> shown[] = {
        {432000, "12"}, {450000, "12,5"}, {0, "0"}, {1800, "0,1"}, {1799, "0"}, {-450000, "-12,5"}, {-1800, "-0,1"}};
    for (const auto& [emu, text] : shown) EXPECT_EQ(pic::show_mm(emu), text) << emu;
    struct Parse {
        const char* text;
        // The limits are in millimetres and both belong to the range.
        double lo, hi;
        std::optional<std::int64_t> want;
    };
    // Comma and point both work, and blanks around the number are ignored: "10,5" is 10.5 * 36000
    // = 378000. Exponents, "inf" and "nan" are refused, though the standard number parsers would
    // take them.
    const Parse parses[] = {
        {"10,5", 1, 2000, 378000},
        {"10.5", 1, 2000, 378000},
        {" 12 ", 1, 2000, 432000},
        {"0", 1, 2000, std::nullopt},
        {"2001", 1, 2000, std::nullopt},
        {"2000", 1, 2000, 72000000},
        {"1", 1, 2000, 36000},
        {"abc", 1, 2000, std::nullopt},
        {"", 1, 2000, std::nullopt},
        {"1e3", 1, 2000, std::nullopt},
        {"inf", 1, 2000, std::nullopt},
        {"nan", 1, 2000, std::nullopt},
        {"1,2,3", 1, 2000, std::nullopt},
        {"-2000", -2000, 2000, -72000000},
        {"-2000,1", -2000, 2000, std::nullopt},
    };
    for (const auto& p : parses) EXPECT_EQ(pic::parse_mm(p.text, p.lo, p.hi), p.want) << p.text;
}

TEST(Pictures, Handles) {
    const Rect f{100, 100, 100, 50};
    struct Case {
        float x, y;
        std::optional<pic::Handle> want;
    };
    // Kind 0 is a corner and kind 1 an edge, both counted clockwise, from the top left and from
    // the top; kind 2 is the inside. A handle reaches 6 pixels each way: (206, 94) still takes the
    // corner at (200, 100), while 207 is one too far from the right edge.
    const Case cases[] = {
        {100, 100, pic::Handle{0, 0}}, {206, 94, pic::Handle{0, 1}},  {200, 150, pic::Handle{0, 2}},
        {100, 150, pic::Handle{0, 3}}, {150, 100, pic::Handle{1, 0}}, {200, 125, pic::Handle{1, 1}},
        {150, 150, pic::Handle{1, 2}}, {100, 125, pic::Handle{1, 3}}, {130, 120, pic::Handle{2, 0}},
        {207, 125, std::nullopt},      {50, 50, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pic::handle_at(f, c.x, c.y), c.want) << c.x << "," << c.y;
    // Corners win over edges on a small picture.
    EXPECT_EQ(pic::handle_at({0, 0, 10, 10}, 5, 0), (pic::Handle{0, 0}));
}

TEST(Pictures, Drags) {
    const float s = 1;  // the zoom
    // Starts a drag on a frame of 100 x 50 pixels. The starting size in document units has to
    // agree with that frame at zoom 1, or the widths checked at the end would not follow from the
    // pixels.
    const auto drag = [&](std::uint8_t kind, std::uint8_t handle, bool floating) {
        pic::PictureDrag d;
        d.kind = kind;
        d.handle = handle;
        d.from = d.live = {100, 100, 100, 50};
        d.start.width = 952500;  // 100 px
        d.start.height = 476250;
        d.start.floating = floating;
        return d;
    };
    struct Case {
        const char* what;
        std::uint8_t kind, handle;
        bool floating;
        float dx, dy;
        // The frame as it should be shown during the drag, in pixels.
        Rect live;
        bool moved;
    };
    // Corners follow the horizontal movement and keep the proportions: 30 right gives 130 x 65,
    // though 40 down alone would ask for a height of 90. The opposite corner or edge stays put, so
    // the top-left drag ends at x 70, y 85. Widths stop at 8 pixels, and the left edge then stands
    // at 200 - 8 = 192. An inline picture's frame stays where it is, yet the drag counts as moved.
    // A shift of 2 pixels already changes the live frame without counting as a move.
    const Case cases[] = {
        {"bottom-right corner 30 right", 0, 2, false, 30, 40, {100, 100, 130, 65}, true},
        {"top-left corner 30 left", 0, 0, false, -30, 0, {70, 85, 130, 65}, true},
        {"top-right corner keeps bottom-left", 0, 1, false, 30, 0, {100, 85, 130, 65}, true},
        {"bottom-left corner", 0, 3, false, -30, 0, {70, 100, 130, 65}, true},
        {"left edge past the width", 1, 3, false, 150, 0, {192, 100, 8, 50}, true},
        {"top edge", 1, 0, false, 0, 20, {100, 120, 100, 30}, true},
        {"bottom edge", 1, 2, false, 0, 20, {100, 100, 100, 70}, true},
        {"right edge", 1, 1, false, -95, 0, {100, 100, 8, 50}, true},
        {"inline move", 2, 0, false, 30, 30, {100, 100, 100, 50}, true},
        {"floating move", 2, 0, true, 30, 30, {130, 130, 100, 50}, true},
        {"2 px is no move", 0, 2, false, 2, -2, {100, 100, 102, 51}, false},
    };
    for (const auto& c : cases) {
        auto d = drag(c.kind, c.handle, c.floating);
        pic::drag_to(d, c.dx, c.dy, s);
        EXPECT_EQ(d.moved, c.moved) << c.what;
        EXPECT_NEAR(d.live.x, c.live.x, 1e-3) << c.what;
        EXPECT_NEAR(d.live.y, c.live.y, 1e-3) << c.what;
        EXPECT_NEAR(d.live.w, c.live.w, 1e-3) << c.what;
        EXPECT_NEAR(d.live.h, c.live.h, 1e-3) << c.what;
    }
    auto corner = drag(0, 2, false);
    // Besides the live frame, the drag keeps the result in document units: 130 * 9525 = 1238250
    // and 65 * 9525 = 619125.
    pic::drag_to(corner, 30, 0, s);
    EXPECT_EQ(corner.width, 1238250);  // 130 px
    EXPECT_EQ(corner.height, 619125);
    auto moved = drag(2, 0, true);
    pic::drag_to(moved, 30, -15, s);
    // A floating picture takes the shift as offsets, 30 * 9525 and -15 * 9525, so up is negative.
    EXPECT_EQ(moved.offset_x, 285750);
    EXPECT_EQ(moved.offset_y, -142875);
    auto tiny = drag(1, 1, false);
    pic::drag_to(tiny, -95, 0, s);
    EXPECT_EQ(tiny.width, 76200);  // 8 px, above the 1 mm floor
    auto inline_move = drag(2, 0, false);
    pic::drag_to(inline_move, 30, 30, s);
    // An inline picture has no position of its own, so moving it must leave the offset at zero.
    EXPECT_EQ(inline_move.offset_x, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace pic = tavrinel_write::app::pictures;

// Writes the bytes under the scratch directory and returns the path. The stream is a temporary
// that closes at the end of its statement, so the file is complete before a caller reads it. A
// file of the same name is replaced.
std::filesystem::path write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = std::filesystem::path(scratch_dir()) / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A whole PNG with pixels in one colour, for cases where the picture has to decode; png_header
// gives the size fields alone.
std::vector<std::uint8_t> real_png(std::uint32_t w, std::uint32_t h) {
    auto p = tavrinel_raster::pixmap::Pixmap::create(w, h);
    p->fill({200, 40, 40, 255});
    return p->encode_png();
}

// The picture widths and heights python-docx reads from a saved DOCX.
std::string inline_shapes(App& app, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        // The lock is held for the saving and released with the block, before the other program
        // starts. EXPECT is used because ASSERT cannot return from a function with a string
        // result.
        auto guard = app.docs.at(0).document->lock();
        EXPECT_TRUE(guard && (*guard)->save_docx(path));
    }
    // The script leaves its answer in a file of its own, so the exit status can be checked
    // separately from the text.
    const std::string out = path.string() + ".txt";
    const std::string cmd =
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
        "open(sys.argv[2],'w').write(' '.join('%d,%d' % (s.width, s.height) for s in "
        "d.inline_shapes))\" '" +
        path.string() + "' '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureFiles, InsertAndRefuse) {
    Window w;
    w.app.new_doc();
    w.frame();
    const auto section = w.app.section_now();
    ASSERT_TRUE(section);
    const auto small = write_file("small.png", real_png(40, 30));
    ASSERT_TRUE(w.app.insert_picture_file(small));
    EXPECT_EQ(w.app.ribbon_tab, pic::PICTURE_RIBBON_TAB);
    // A header alone: the kernel keeps it and draws nothing; the size is the header's.
    const auto wide = write_file("wide.png", png_header(1600, 1200, 64));
    ASSERT_TRUE(w.app.insert_picture_file(wide));
    const auto want = pic::insert_size(1600, 1200, section);
    // Makes sure the picture really is wider than the column, 1600 * 9525 = 15240000; otherwise
    // the size comparison below would not exercise the scaling.
    EXPECT_LT(want.width, 1600 * 9525);

    struct Refusal {
        const char* what;
        std::filesystem::path path;
        // The error has to begin with this text; what follows it is left open.
        std::string starts;
    };
    const auto big = std::filesystem::path(scratch_dir()) / "big.png";
    {
        // A valid header in a file stretched to one byte past the limit, so the length is the
        // reason for the refusal and not the contents.
        std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(png_header(10, 10).data()), 24);
        std::filesystem::resize_file(big, pic::MAX_FILE_BYTES + 1);
    }
    const Refusal refusals[] = {
        {"zero bytes", write_file("empty.png", {}), std::string(pic::NOT_RECOGNISED)},
        {"text named like an image", write_file("text.png", {'h', 'e', 'l', 'l', 'o'}),
         std::string(pic::NOT_RECOGNISED)},
        {"cut PNG header", write_file("cut.png", png_header(10, 10, 23)), std::string(pic::NOT_RECOGNISED)},
        {"zero width", write_file("zero.png", png_header(0, 10)), std::string(pic::NOT_RECOGNISED)},
        {"missing", std::filesystem::path(scratch_dir()) / "missing.png",
         (std::filesystem::path(scratch_dir()) / "missing.png").string() + ": No such file"},
        {"67,108,865 bytes", big, big.string() + ": "},
    };
    for (const auto& r : refusals) {
        // A refusal comes back as the call's result and must not also be set as the editor's last
        // error.
        const auto got = w.app.insert_picture_file(r.path);
        ASSERT_FALSE(got) << r.what;
        EXPECT_TRUE(got.error().starts_with(r.starts)) << r.what << ": " << got.error();
        EXPECT_FALSE(w.app.edit.last_error) << r.what;
    }
    const std::string shapes = inline_shapes(w.app, "inserted");
    // Exactly the two accepted pictures, in order of insertion, which also shows that no refused
    // file got into the document. The first is 40 x 30 pixels at 9525 each.
    EXPECT_EQ(shapes, "381000,285750 " + std::to_string(want.width) + "," + std::to_string(want.height));
    // A header claiming 100,000 pixels square inserts at the column's width
    // and draws as nothing; the document still saves and opens again.
    const auto huge = write_file("huge.png", png_header(100000, 100000, 33));
    ASSERT_TRUE(w.app.insert_picture_file(huge));
    w.frame();
    const auto path = std::filesystem::path(scratch_dir()) / "huge.docx";
    {
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE((*guard)->save_docx(path));
    }
    EXPECT_TRUE(kernel::KernelDoc::open(path));
}

TEST(PictureFiles, Drops) {
    // The result of drop_path tells whether the drop was used as a picture. With no document open
    // it gives false even for a picture file and creates no document itself.
    Window none;
    const auto jpg = write_file("photo.JPG", real_png(4, 4));  // sniffed by content, routed by name
    EXPECT_FALSE(none.app.drop_path(jpg));                     // no document: opened as one
    EXPECT_TRUE(none.app.docs.empty());
    Window w;
    w.app.new_doc();
    w.frame();
    ASSERT_TRUE(w.app.drop_path(jpg));
    EXPECT_EQ(w.app.ribbon_tab, pic::PICTURE_RIBBON_TAB);
    // Two bytes are no real document, but the name is enough for drop_path to leave it to the
    // opening code.
    const auto doc = write_file("letter.docx", {'P', 'K'});
    EXPECT_FALSE(w.app.drop_path(doc));  // a document goes to opening
    // 4 pixels * 9525 = 38100 each way. One picture in the list also shows that the second drop
    // inserted nothing.
    EXPECT_EQ(inline_shapes(w.app, "dropped"), "38100,38100");
}

TEST(PictureFiles, FormWithoutPicture) {
    Window w;
    w.app.new_doc();
    w.frame();
    // The form's submit is called directly with valid sizes, so the missing selection is what has
    // to refuse it.
    const auto got = w.app.picture_form_submit({"10", "10", "да", "", ""});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), pic::NOT_SELECTED);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// A document holding one 100 x 50 mm picture, selected.
struct WithPicture : Window {
    WithPicture() : Window(1000, 700) {
        app.new_doc();
        frame();
        auto png = tavrinel_raster::pixmap::Pixmap::create(20, 10);
        png->fill({1, 2, 3, 255});
        const auto bytes = png->encode_png();
        // The size is given in document units, so the 20 x 10 pixels set neither the width nor the
        // height; their 2:1 shape matches the 100 x 50 mm.
        app.apply([&](kernel::KernelDoc& d) { return d.insert_picture(bytes, "image/png", 3600000, 1800000, "p"); }, 0);
        frame();
        // Looks for the picture on the drawn page in steps of 8 pixels. picture_at selects what it
        // hits, and picture_now then ends both loops. The lock ends with each pass, before the
        // condition asks again. If the search finds nothing the constructor says so to nobody, so
        // tests check for the selection or the frame first.
        const Rect page = app.page_rect(0, 0);
        for (float y = page.y + 40; y < page.y + 300 && !app.picture_now(); y += 8)
            for (float x = page.x + 40; x < page.x + 300 && !app.picture_now(); x += 8) {
                const auto at = app.hit_page(0, x, y);
                auto guard = app.docs[0].document->lock();
                (void)(*guard)->picture_at(at->page, at->x_emu, at->y_emu);
            }
    }
};

TEST(PictureFiles, FormSubmit) {
    struct Case {
        const char* what;
        std::vector<std::string> fields;
        std::optional<std::string> error;
        // The picture's size afterwards; for a refusal that is the size it had before.
        std::int64_t width, height;
    };
    // The picture starts at 100 x 50 mm, and a field counts as changed when it differs from that.
    // With the proportions kept, one changed side sets the other: width 50 with height still 50
    // gives 50 x 25 mm, or 1800000 x 900000. An empty answer counts as yes; "Нет" and "н" count as
    // no. Offsets of an inline picture are not even parsed, so words there do no harm.
    const Case cases[] = {
        {"width alone keeps the proportions", {"50", "50", "да"}, std::nullopt, 1800000, 900000},
        {"height alone", {"100", "25", ""}, std::nullopt, 1800000, 900000},
        {"both changed stay as typed", {"60", "60", "да"}, std::nullopt, 2160000, 2160000},
        {"proportions off", {"50", "50", "Нет"}, std::nullopt, 1800000, 1800000},
        {"a comma and a point alike", {"10,5", "10.5", "н"}, std::nullopt, 378000, 378000},
        {"zero refused", {"0", "50"}, "Ширина: введите число миллиметров", 3600000, 1800000},
        {"2001 refused", {"50", "2001"}, "Высота: введите число миллиметров", 3600000, 1800000},
        {"offsets ignored inline", {"100", "50", "да", "текст", "x"}, std::nullopt, 3600000, 1800000},
        {"missing fields", {}, "Ширина: введите число миллиметров", 3600000, 1800000},
    };
    for (const auto& c : cases) {
        WithPicture w;
        ASSERT_TRUE(w.app.picture_now()) << c.what;
        const auto got = w.app.picture_form_submit(c.fields);
        if (c.error) {
            ASSERT_FALSE(got) << c.what;
            EXPECT_EQ(got.error(), *c.error) << c.what;
        } else {
            EXPECT_TRUE(got) << c.what << ": " << (got ? "" : got.error());
        }
        const auto p = w.app.picture_now();
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->width, c.width) << c.what;
        EXPECT_EQ(p->height, c.height) << c.what;
        EXPECT_FALSE(w.app.edit.last_error) << c.what;
    }
}

// Sizes and offsets of every picture of a saved DOCX, read by python-docx
// and its lxml tree: "inline w,h" or "anchor w,h x,y", in EMU.
std::string drawn_pictures(App& app, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        auto guard = app.docs.at(0).document->lock();
        EXPECT_TRUE(guard && (*guard)->save_docx(path));
    }
    const std::string out = path.string() + ".txt";
    // Walks the whole body in document order, so floating pictures are listed too, which
    // inline_shapes leaves out. The {*} in the searches matches the element in whatever namespace
    // it is.
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1]); r=[]\n"
        "for e in d.element.body.iter():\n"
        "  t=e.tag.split('}')[-1]\n"
        "  if t not in ('inline','anchor'): continue\n"
        "  x=e.find('{*}extent'); s='%s %s,%s' % (t,x.get('cx'),x.get('cy'))\n"
        "  if t=='anchor': s+=' %s,%s' % (e.find('{*}positionH/{*}posOffset').text,"
        " e.find('{*}positionV/{*}posOffset').text)\n"
        "  r.append(s)\n"
        "open(sys.argv[2],'w').write('; '.join(r))\n";
    const auto script_path = std::filesystem::path(scratch_dir()) / "drawn_pictures.py";
    // Kept in a file because the script uses both line breaks and single quotes, which would clash
    // with the quoting of the shell command.
    std::ofstream(script_path) << script;
    const std::string cmd = "/usr/bin/python3 '" + script_path.string() + "' '" + path.string() + "' '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The picture made floating (square wrapping) at these offsets.
void float_at(App& app, std::int64_t x, std::int64_t y) {
    // Works on a copy of the selected picture and hands it back through set_picture. A failed
    // ASSERT leaves this helper alone, and the calling test goes on.
    auto p = app.picture_now();
    ASSERT_TRUE(p);
    p->floating = true;
    // Floating goes together with a wrap mode other than 0, as in the wrapping menu's test.
    p->wrap = 1;
    p->offset_x = x;
    p->offset_y = y;
    app.set_picture(*p);
    ASSERT_FALSE(app.edit.last_error) << *app.edit.last_error;
    // The selection has to survive the change, since the form opens on the selected picture.
    ASSERT_TRUE(app.picture_now());
    ASSERT_TRUE(app.picture_now()->floating);
}

// The field texts of the open form in order. With no form the list is empty, so a comparison fails
// plainly instead of reading through an empty optional.
std::vector<std::string> values_of(const App& app) {
    std::vector<std::string> out;
    if (app.form)
        for (const auto& f : app.form->second.fields) out.push_back(f.value);
    return out;
}

TEST(PictureForm, OpensOnTheSelectedPictureInMillimetres) {
    using Tag = tavrinel_write::app::review::FormKind::Tag;
    {
        Window none;
        // Without a document or a selected picture the request is simply dropped: no form and, in
        // the second case, no notice either.
        none.app.open_picture_form();
        EXPECT_FALSE(none.app.form) << "no tab";
        Window text;
        text.app.new_doc();
        text.frame();
        text.app.open_picture_form();
        EXPECT_FALSE(text.app.form) << "no picture selected";
        EXPECT_TRUE(text.app.notices.empty());
    }
    struct Case {
        const char* what;
        std::int64_t width, height;
        std::optional<std::pair<std::int64_t, std::int64_t>> floating;
        std::vector<std::string> fields;
    };
    // The fields show the document's lengths in tenths of a millimetre: 450000 / 36000 is "12,5",
    // and 1800, half a tenth, rounds up to "0,1".
    const Case cases[] = {
        {"inline, whole millimetres", 3600000, 1800000, std::nullopt, {"100", "50", "да", "0", "0"}},
        {"tenths with a comma", 450000, 1800, std::nullopt, {"12,5", "0,1", "да", "0", "0"}},
        {"floating, offsets either side",
         3600000,
         1800000,
         std::pair{450000, -1800},
         {"100", "50", "да", "12,5", "-0,1"}},
    };
    for (const auto& c : cases) {
        WithPicture w;
        auto p = w.app.picture_now();
        ASSERT_TRUE(p) << c.what;
        p->width = c.width;
        p->height = c.height;
        // The size is set before float_at, which reads the picture again and so carries the new
        // size along.
        w.app.set_picture(*p);
        if (c.floating) float_at(w.app, c.floating->first, c.floating->second);
        // The picture tab's "size" button opens it as the form's own entry does.
        w.app.act(tavrinel_write::app::Action::PictureForm);
        ASSERT_TRUE(w.app.form) << c.what;
        const auto& [kind, f] = *w.app.form;
        EXPECT_EQ(kind.tag, Tag::Picture) << c.what;
        // The form remembers the document by its serial number and not by its place among the
        // tabs, which changes when a tab is closed.
        EXPECT_EQ(f.document, w.app.docs[0].serial) << c.what;
        EXPECT_EQ(f.title, "Размер и положение рисунка");
        EXPECT_EQ(values_of(w.app), c.fields) << c.what;
        std::vector<std::string_view> labels;
        for (const auto& field : f.fields) labels.push_back(field.label);
        EXPECT_EQ(labels, (std::vector<std::string_view>{"Ширина, мм", "Высота, мм", "Сохранять пропорции (да/нет)",
                                                         "От левого поля, мм", "От абзаца сверху, мм"}));
        EXPECT_EQ(f.buttons, std::vector<std::string_view>{"Применить"});
        w.frame();
        EXPECT_TRUE(w.has_node("Размер и положение рисунка")) << c.what;
        EXPECT_TRUE(w.has_node("Применить")) << c.what;
        EXPECT_TRUE(w.app.notices.empty()) << c.what << ": " << w.app.notices.front();
    }
}

// Typed into the open form and submitted with Enter, as a user does; the
// saved file has the new size, a refusal keeps the form and its entries.
TEST(PictureForm, SubmittedSizeReachesTheSavedFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, std::string>> typed;  // field, its new text
        std::optional<std::string> error;
        std::string saved;
    };
    // Field 0 is the width, 1 the height and 2 the proportions. In the "100,05" row the width
    // counts as untouched, so height 20 sets it to 40 mm: 1440000 x 720000. 1117.6 mm is 40233600,
    // accepted as the largest. 2000 mm passes the form's own range and is turned down by the
    // kernel, whose message then has to appear in the form.
    const Case cases[] = {
        {"width alone, the height follows", {{0, "50"}}, std::nullopt, "inline 1800000,900000"},
        {"height alone, the width follows", {{1, "10"}}, std::nullopt, "inline 720000,360000"},
        {"both typed stay as typed", {{0, "20"}, {1, "30"}}, std::nullopt, "inline 720000,1080000"},
        {"proportions off", {{0, "50"}, {2, "НЕТ"}}, std::nullopt, "inline 1800000,1800000"},
        {"a tenth with a comma", {{0, "12,5"}, {2, "нет"}}, std::nullopt, "inline 450000,1800000"},
        {"a change under 0.1 mm is none", {{0, "100,05"}, {1, "20"}}, std::nullopt, "inline 1440000,720000"},
        {"the kernel's largest, 44 inches", {{0, "1117,6"}, {2, "н"}}, std::nullopt, "inline 40233600,1800000"},
        {"2000 mm is the form's, past the kernel's",
         {{0, "2000"}, {2, "н"}},
         "неверный размер рисунка / invalid picture size",
         "inline 3600000,1800000"},
        {"width 0", {{0, "0"}}, "Ширина: введите число миллиметров", "inline 3600000,1800000"},
        {"height past 2000", {{1, "2000,1"}}, "Высота: введите число миллиметров", "inline 3600000,1800000"},
        {"width in words", {{0, "десять"}}, "Ширина: введите число миллиметров", "inline 3600000,1800000"},
        {"width emptied", {{0, ""}}, "Ширина: введите число миллиметров", "inline 3600000,1800000"},
    };
    for (const auto& c : cases) {
        WithPicture w;
        w.app.open_picture_form();
        ASSERT_TRUE(w.app.form) << c.what;
        w.frame();
        std::vector<std::string> want = values_of(w.app);
        for (const auto& [field, text] : c.typed) {
            auto& value = w.app.form->second.fields.at(field).value;
            // Focus the field by Tab, clear it with Backspace, type the text.
            while (w.app.form->second.focus != field) {
                w.h.key(tavrinel_platform::key::Tab);
                w.frame();
            }
            // The size is in bytes, and "да" takes four for its two letters, so there are more
            // Backspaces than needed; the extra ones fall on an empty field. The count is taken
            // once, before the text shrinks.
            for (std::size_t n = value.size(); n > 0; --n) w.h.key(tavrinel_platform::key::Backspace);
            // A frame's typed text lands before its keys.
            w.frame();
            w.h.type(text);
            w.frame();
            ASSERT_EQ(w.app.form->second.fields.at(field).value, text) << c.what;
            want.at(field) = text;
        }
        w.h.key(tavrinel_platform::key::Enter);
        w.frame();
        if (c.error) {
            ASSERT_TRUE(w.app.form) << c.what;
            EXPECT_EQ(w.app.form->second.error, c.error) << c.what;
            EXPECT_EQ(values_of(w.app), want) << c.what;
            // One more frame, so that the message set by the submit has been drawn before its node
            // is looked up.
            w.frame();
            EXPECT_TRUE(w.has_node(*c.error)) << c.what;
        } else {
            EXPECT_FALSE(w.app.form) << c.what << ": " << w.app.form->second.error.value_or("");
            EXPECT_TRUE(w.app.docs[0].modified) << c.what;
        }
        EXPECT_FALSE(w.app.edit.last_error) << c.what;
        // Read from the saved file after refusals too, where the picture must still have its first
        // size.
        EXPECT_EQ(drawn_pictures(w.app, "form"), c.saved) << c.what;
    }
}

TEST(PictureForm, OffsetsOfAFloatingPicture) {
    struct Case {
        const char* what;
        std::string x, y;
        std::optional<std::string> error;
        std::string saved;
    };
    // The range runs from -2000 to 2000 mm with both ends allowed, 2000 * 36000 = 72000000, and
    // -0.1 mm is stored as -3600. The refused rows keep 360000,360000: one bad offset stops the
    // valid one beside it from being applied as well.
    const Case cases[] = {
        {"both ends of the range", "-2000", "2000", std::nullopt, "anchor 3600000,1800000 -72000000,72000000"},
        {"tenths with a comma", "12,5", "-0,1", std::nullopt, "anchor 3600000,1800000 450000,-3600"},
        {"left past the range", "-2000,1", "0", "От левого поля: введите число миллиметров",
         "anchor 3600000,1800000 360000,360000"},
        {"top in words", "0", "сверху", "От абзаца сверху: введите число миллиметров",
         "anchor 3600000,1800000 360000,360000"},
        {"top empty", "0", "", "От абзаца сверху: введите число миллиметров", "anchor 3600000,1800000 360000,360000"},
    };
    for (const auto& c : cases) {
        WithPicture w;
        float_at(w.app, 360000, 360000);
        w.app.open_picture_form();
        ASSERT_TRUE(w.app.form) << c.what;
        // Fields 3 and 4 are the offsets. They are set directly, as typing is covered by the test
        // above; the size fields keep their opening values, so the size must not change.
        w.app.form->second.fields.at(3).value = c.x;
        w.app.form->second.fields.at(4).value = c.y;
        w.frame();
        w.h.key(tavrinel_platform::key::Enter);
        w.frame();
        if (c.error) {
            ASSERT_TRUE(w.app.form) << c.what;
            EXPECT_EQ(w.app.form->second.error, c.error) << c.what;
        } else {
            EXPECT_FALSE(w.app.form) << c.what << ": " << w.app.form->second.error.value_or("");
        }
        EXPECT_EQ(drawn_pictures(w.app, "floating"), c.saved) << c.what;
    }
}

// The picture was unselected while the form stood open: the form says so
// and stays; a closed document's form says that instead.
TEST(PictureForm, SubmitAfterTheSelectionOrTheDocumentWent) {
    WithPicture w;
    w.app.open_picture_form();
    ASSERT_TRUE(w.app.form);
    {
        auto guard = w.app.docs[0].document->lock();
        // Moving the caret without extending the selection is what unselects the picture; the form
        // itself is not told.
        ASSERT_TRUE((*guard)->move(1, false));
    }
    ASSERT_FALSE(w.app.picture_now());
    w.frame();
    w.h.key(tavrinel_platform::key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.form);
    EXPECT_EQ(w.app.form->second.error, std::string(pic::NOT_SELECTED));
    // A new document is opened before the old one is closed, so there is an active document when
    // Enter comes. The form must still report its own as closed and not turn to the new one.
    w.app.new_doc();
    w.app.close_doc(0, w.renderer);
    w.frame();
    w.h.key(tavrinel_platform::key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.form);
    EXPECT_EQ(w.app.form->second.error, std::string(tavrinel_write::app::form::CLOSED_TEXT));
}

TEST(PictureFiles, HandleDragResizes) {
    WithPicture w;
    const auto f = w.app.picture_frame();
    ASSERT_TRUE(f);
    // The bottom-right handle dragged 30 px right: proportions kept.
    w.h.move(f->x + f->w, f->y + f->h);
    // Press, move and release are each followed by a frame, so the drag goes through all its
    // stages one by one.
    w.h.press(f->x + f->w, f->y + f->h);
    w.frame();
    ASSERT_TRUE(w.app.picture_drag);
    w.h.move(f->x + f->w + 30, f->y + f->h + 5);
    w.frame();
    w.h.release(f->x + f->w + 30, f->y + f->h + 5);
    w.frame();
    EXPECT_FALSE(w.app.picture_drag);
    const auto p = w.app.picture_now();
    ASSERT_TRUE(p);
    const std::int64_t want_w = static_cast<std::int64_t>((f->w + 30) * 9525);
    // One pixel, 9525 units, is allowed for rounding in the width. The height must be half of it
    // almost exactly, so the 5 pixels downward have no say.
    EXPECT_NEAR(static_cast<double>(p->width), static_cast<double>(want_w), 9525);
    EXPECT_NEAR(static_cast<double>(p->height), static_cast<double>(p->width) / 2, 2);
}

// A quick drag: the pointer is already on its way when the press's frame
// comes, and the drag still counts from where the button went down.
TEST(PictureFiles, AQuickHandleDragCountsFromThePress) {
    WithPicture w;
    const auto f = w.app.picture_frame();
    ASSERT_TRUE(f);
    w.h.move(f->x + f->w, f->y + f->h);
    // The frame before the press lets the pointer's place over the handle be taken in; press and
    // move then arrive together in the next one.
    w.frame();
    w.h.press(f->x + f->w, f->y + f->h);
    w.h.move(f->x + f->w + 10, f->y + f->h + 2);
    w.frame();
    ASSERT_TRUE(w.app.picture_drag);
    // The button is let go 30 pixels further on without a move event, so the release position
    // itself has to count. Measuring from the first frame's pointer would give 30 pixels instead
    // of 40, well outside the one pixel allowed.
    w.h.release(f->x + f->w + 40, f->y + f->h + 5);
    w.frame();
    const auto p = w.app.picture_now();
    ASSERT_TRUE(p);
    EXPECT_NEAR(static_cast<double>(p->width), (f->w + 40) * 9525, 9525);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
