// The GIF decoder's refusals with their texts, and the first image placed on
// the logical screen.
#include "tavrinel-image/gif.h"

#include <gtest/gtest.h>

#include "builders.h"
#include "outcome.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
using Kind = ImageError::Kind;
namespace msg = gif::message;

// Builds small GIF files in memory from a GifSpec and checks what gif::decode makes of them,
// either the exact error or the RGBA bytes. Most specs start from a valid 2 × 2 picture, and a
// test changes the fields it is about before gif_file turns the spec into bytes. Pixel data comes
// from lzw_literals where the indices matter, and from hand-picked code lists where the code
// stream itself is under test. The palette gives each entry its own tens digit, so a wrong index
// shows at once in the decoded colour.
const Bytes PALETTE4 = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};

// The valid base picture: its four pixels use indices 0 to 3 once each, so every palette entry
// appears in the output.
GifSpec two_by_two() {
    GifSpec s;
    s.global = PALETTE4;
    s.data = lzw_literals(2, Bytes{0, 1, 2, 3});
    return s;
}

// The change edits the spec before encoding, so the rest of the file is still written around the
// altered field.
Bytes file_with(auto change) {
    GifSpec s = two_by_two();
    change(s);
    return gif_file(s);
}

// With a minimum code size of 2, code 4 is clear, 5 is end and 6 is the first free dictionary
// entry; the lists below read on that basis. Passing false for the terminator leaves the sub-block
// chain open.
Bytes codes(std::initializer_list<std::uint32_t> list, std::uint32_t min = 2, bool terminator = true) {
    LzwWriter w(min);
    for (auto c : list) w.code(c);
    return w.blocks(terminator);
}

TEST(GifDecode, ErrorTable) {
    const Bytes good = gif_file(two_by_two());
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor; byte 10 of them holds
    // the flag for a global table.
    Bytes header_only(good.begin(), good.begin() + 13);
    header_only[10] = 0;  // no global table: the blocks start at 13
    // 25 = 13 header bytes + 4 palette entries of 3 bytes. The control block then announces 4
    // bytes and supplies one.
    Bytes control_cut(good.begin(), good.begin() + 25);
    control_cut.insert(control_cut.end(), {0x21, 0xF9, 4, 0});
    struct Case {
        const char* what;
        Bytes data;
        ImageError error;
    } cases[] = {
        {"5 bytes", Bytes{'G', 'I', 'F', '8', '9'}, {Kind::Truncated}},
        {"bad signature", Bytes{'G', 'I', 'F', '8', '8', 'a', 0, 0, 0, 0}, {Kind::Unrecognized}},
        {"9 bytes", Bytes(good.begin(), good.begin() + 9), {Kind::Truncated}},
        {"zero screen width", file_with([](GifSpec& s) { s.screen_w = 0; }), {Kind::Invalid, msg::ZERO_SCREEN}},
        {"zero screen height", file_with([](GifSpec& s) { s.screen_h = 0; }), {Kind::Invalid, msg::ZERO_SCREEN}},
        {"screen above 2^26 pixels", file_with([](GifSpec& s) { s.screen_w = s.screen_h = 65535; }), {Kind::TooLarge}},
        {"12 bytes", Bytes(good.begin(), good.begin() + 12), {Kind::Truncated}},
        {"short global table", Bytes(good.begin(), good.begin() + 20), {Kind::Truncated}},
        {"nothing after the header", header_only, {Kind::Truncated}},
        {"graphic control of size 5",
         file_with([](GifSpec& s) { s.before_image = {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}; }),
         {Kind::Invalid, msg::CONTROL_SIZE}},
        {"graphic control cut", control_cut, {Kind::Truncated}},
        {"graphic control terminator",
         file_with([](GifSpec& s) { s.before_image = {0x21, 0xF9, 4, 0, 0, 0, 0, 1}; }),
         {Kind::Invalid, msg::CONTROL_TERMINATOR}},
        {"plain text",
         file_with([](GifSpec& s) {
             // Plain text is refused as unsupported, not skipped, when it stands before the image.
             s.before_image = {0x21, 0x01, 0};
         }),
         {Kind::Unsupported, msg::PLAIN_TEXT}},
        {"comment past the data",
         file_with([](GifSpec& s) {
             // The comment claims 200 bytes, and with the data and tail emptied the rest of the
             // file is shorter than that.
             s.before_image = {0x21, 0xFE, 200, 'x'};
             s.data.clear();
             s.after.clear();
             s.w = 2;
         }),
         {Kind::Truncated}},
        {"trailer first", file_with([](GifSpec& s) { s.before_image = {0x3B}; }), {Kind::Invalid, msg::NO_IMAGE}},
        {"unknown introducer",
         file_with([](GifSpec& s) { s.before_image = {0x22}; }),
         {Kind::Invalid, msg::BLOCK_INTRODUCER}},
        {"zero image width", file_with([](GifSpec& s) { s.w = 0; }), {Kind::Invalid, msg::RECTANGLE}},
        {"image off the screen", file_with([](GifSpec& s) { s.left = 1; }), {Kind::Invalid, msg::RECTANGLE}},
        {"no colour table",
         file_with([](GifSpec& s) { s.global.clear(); }),
         {Kind::Unsupported, msg::EXTERNAL_PALETTE}},
        {"short local table",
         Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2},
         {Kind::Truncated}},
        {"minimum code size 1",
         file_with([](GifSpec& s) { s.min_code_size = 1; }),
         {Kind::Invalid, msg::MIN_CODE_SIZE}},
        {"minimum code size 9",
         file_with([](GifSpec& s) { s.min_code_size = 9; }),
         {Kind::Invalid, msg::MIN_CODE_SIZE}},
        {"end code early",
         file_with([](GifSpec& s) {
             // Two literals, then the end code, where 2 × 2 needs four pixels.
             s.data = codes({4, 0, 1, 5});
         }),
         {Kind::Invalid, msg::PIXEL_COUNT}},
        {"next code first",
         file_with([](GifSpec& s) {
             // The first code after a clear has no predecessor to extend, so it must be a literal;
             // 6 cannot stand for anything yet.
             s.data = codes({4, 6});
         }),
         {Kind::Invalid, msg::INITIAL_CODE}},
        {"code above next",
         file_with([](GifSpec& s) {
             // After the literal 0 the entry being made is 6, the highest code allowed here, so 7
             // refers to nothing.
             s.data = codes({4, 0, 7});
         }),
         {Kind::Invalid, msg::DICTIONARY_CODE}},
        {"too many pixels",
         file_with([](GifSpec& s) {
             // Codes 0, 1, 2 give three pixels, and 6 is the string (0, 1) made on the way; that
             // makes five pixels for four places.
             s.data = codes({4, 0, 1, 2, 6});
         }),
         {Kind::Invalid, msg::EXCESS_PIXELS}},
        {"index past a 2-entry table",
         file_with([](GifSpec& s) {
             // Six bytes are two entries, so index 2 is a legal LZW literal but has no colour.
             s.global = {1, 2, 3, 4, 5, 6};
             s.data = lzw_literals(2, Bytes{0, 1, 2, 0});
         }),
         {Kind::Invalid, msg::PALETTE_INDEX}},
        {"data ends before the end code",
         file_with([](GifSpec& s) {
             // Neither a terminator nor a trailer follows, so the bytes simply run out while a
             // code is still wanted.
             s.data = codes({4, 0, 1}, 2, false);
             s.after.clear();
         }),
         {Kind::Truncated}},
        {"terminator before the end code",
         file_with([](GifSpec& s) {
             s.data = codes({4, 0});
         }),
         {Kind::Truncated}},
        {"sub-block past the data",
         file_with([](GifSpec& s) {
             // The size byte promises 9 bytes and one is present.
             s.data = {9, 0x44};
             s.after.clear();
         }),
         {Kind::Truncated}},
        {"after-image blocks past the data",
         file_with([](GifSpec& s) {
             LzwWriter w(2);
             // All four pixels and the end code are there, yet the file is still refused: the
             // remaining sub-blocks have to be walked to their terminator.
             for (auto c : {4u, 0u, 1u, 2u, 3u, 5u}) w.code(c);
             s.data = w.blocks(false);
             s.data.push_back(7);  // a sub-block of 7 bytes that is not there
             s.after.clear();
         }),
         {Kind::Truncated}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(gif::decode(c.data)), outcome(c.error)) << c.what;
    }
}

// EXPECT is used because ASSERT needs a void function. The error is read only when the check
// fails, and the caller then gets an empty Image.
Image decode(const Bytes& d) {
    auto img = gif::decode(d);
    EXPECT_TRUE(img) << img.error();
    return img ? *img : Image{};
}

Bytes px(std::initializer_list<std::array<std::uint8_t, 4>> list) {
    Bytes out;
    for (auto& p : list) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(GifDecode, SmallImageOnALargerScreen) {
    // A 10 × 10 image at (5, 5) on 20 × 20, background index 2.
    GifSpec s;
    s.screen_w = s.screen_h = 20;
    s.global = PALETTE4;
    s.background = 2;
    s.left = s.top = 5;
    s.w = s.h = 10;
    s.data = lzw_literals(2, Bytes(100, 1));
    const Image img = decode(gif_file(s));
    ASSERT_EQ(img.width, 20u);
    ASSERT_EQ(img.height, 20u);
    auto at = [&](int x, int y) {
        // Four bytes per pixel in rows of 20: (5, 5) starts at (5 · 20 + 5) · 4 = 420.
        return Bytes(img.rgba.begin() + (y * 20 + x) * 4, img.rgba.begin() + (y * 20 + x) * 4 + 4);
    };
    EXPECT_EQ(at(0, 0), (Bytes{30, 31, 32, 255}));
    EXPECT_EQ(at(4, 5), (Bytes{30, 31, 32, 255}));
    EXPECT_EQ(at(5, 5), (Bytes{20, 21, 22, 255}));
    // The image covers 5 to 14 on both axes, so (14, 14) is its last pixel and (15, 14) is
    // background again.
    EXPECT_EQ(at(14, 14), (Bytes{20, 21, 22, 255}));
    EXPECT_EQ(at(15, 14), (Bytes{30, 31, 32, 255}));
    // With transparency declared the background is clear; without a global entry it is black.
    s.before_image = graphic_control(true, 3);
    const Image clear = decode(gif_file(s));
    // Index 3 is neither the background nor used by the image: declaring any transparent index
    // clears the background's alpha, while its colour bytes stay.
    EXPECT_EQ(Bytes(clear.rgba.begin(), clear.rgba.begin() + 4), (Bytes{30, 31, 32, 0}));
    s.before_image.clear();
    // The table has four entries, so 9 names none; with the control block gone, the black is
    // opaque.
    s.background = 9;
    const Image black = decode(gif_file(s));
    EXPECT_EQ(Bytes(black.rgba.begin(), black.rgba.begin() + 4), (Bytes{0, 0, 0, 255}));
}

TEST(GifDecode, TransparentIndexKeepsItsColour) {
    GifSpec s = two_by_two();
    s.before_image = graphic_control(true, 1);
    EXPECT_EQ(decode(gif_file(s)).rgba, px({{10, 11, 12, 255}, {20, 21, 22, 0}, {30, 31, 32, 255}, {40, 41, 42, 255}}));
    // A later graphic control replaces the earlier one.
    Bytes both = graphic_control(true, 1);
    // This control declares no transparency. If the two were merged, pixel 1 would keep the alpha
    // of 0 from the first.
    const Bytes second = graphic_control(false, 0);
    both.insert(both.end(), second.begin(), second.end());
    s.before_image = both;
    EXPECT_EQ(decode(gif_file(s)).rgba,
              px({{10, 11, 12, 255}, {20, 21, 22, 255}, {30, 31, 32, 255}, {40, 41, 42, 255}}));
}

TEST(GifDecode, LocalTableReplacesGlobal) {
    GifSpec s = two_by_two();
    s.local = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    EXPECT_EQ(decode(gif_file(s)).rgba, px({{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}}));
}

// The passes take rows 0 and 8 (every 8th), then 4, then 2 and 6, then the odd rows. Nine rows are
// the fewest that give the first pass a second row.
TEST(GifDecode, InterlacedRowsTakeTheFourPasses) {
    // 1 × 9: stream row i carries index i; palette entry i is grey i·10.
    GifSpec s;
    s.screen_w = 1;
    s.screen_h = 9;
    s.w = 1;
    s.h = 9;
    s.interlaced = true;
    s.min_code_size = 4;
    for (int i = 0; i < 16; ++i) s.global.insert(s.global.end(), {std::uint8_t(i * 10), 0, 0});
    s.data = lzw_literals(4, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8});
    const Image img = decode(gif_file(s));
    const int order[9] = {0, 8, 4, 2, 6, 1, 3, 5, 7};  // image row of stream row i
    // The image is one pixel wide, so a row number times 4 is the offset of its red byte.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(img.rgba[order[i] * 4], i * 10) << "stream row " << i;
}

TEST(GifDecode, OnlyTheFirstFrame) {
    GifSpec s = two_by_two();
    // A second frame and a plain-text block after the first image are never read.
    s.after = {0x21, 0x01, 0x2C, 0xFF, 0x3B};
    // Reading on would meet 0x21 0x01, the plain-text block that ErrorTable shows being refused,
    // so success proves that decoding stopped after the first image.
    EXPECT_EQ(decode(gif_file(s)).rgba,
              px({{10, 11, 12, 255}, {20, 21, 22, 255}, {30, 31, 32, 255}, {40, 41, 42, 255}}));
}

TEST(GifDecode, DictionaryStringsAndTheKwKwKCase) {
    // 0, then code 6 while it is the entry being made (0 0), then 6 again: five zeros on 5 × 1.
    GifSpec s = two_by_two();
    s.screen_w = 5;
    s.screen_h = 1;
    s.w = 5;
    s.h = 1;
    // The first 6 arrives before its entry is complete and means the previous string plus its own
    // first index, (0, 0). The pixels add up to 1 + 2 + 2 = 5.
    s.data = codes({4, 0, 6, 6, 5});
    const Image img = decode(gif_file(s));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(img.rgba[i * 4], 10) << i;
}

TEST(GifDecode, EndCodeCutByTheTerminatorBeforeTheTrailer) {
    // 1 × 1: a clear and one literal at width 3 fill six bits; the byte's last
    // two bits are the end code's low bits (5 = 101), and the stream stops.
    auto file = [](std::uint32_t partial, Bytes after) {
        GifSpec s = two_by_two();
        s.screen_w = s.screen_h = s.w = s.h = 1;
        LzwWriter w(2);
        w.code(w.clear());
        w.code(2);
        w.put(partial, 2);
        s.data = w.blocks();
        s.after = after;
        return gif_file(s);
    };
    // The cut end code is accepted here because both conditions hold: the leftover bits 01 match
    // the low bits of 101, and a trailer follows. Each of the next two checks breaks one condition
    // and expects Truncated.
    EXPECT_EQ(decode(file(0b01, {0x3B})).rgba, (Bytes{30, 31, 32, 255}));
    EXPECT_EQ(gif::decode(file(0b01, {0x00})), std::unexpected(ImageError{Kind::Truncated}));
    EXPECT_EQ(gif::decode(file(0b10, {0x3B})), std::unexpected(ImageError{Kind::Truncated}));
}

TEST(GifDecode, FullDictionaryWaitsForAClear) {
    // 5000 literals without a clear: the writer follows the decoder, which
    // stops adding codes at 4096 and keeps reading 12-bit codes.
    const std::uint32_t n = 5000;
    GifSpec s;
    s.screen_w = n;
    s.screen_h = 1;
    s.w = n;
    s.h = 1;
    s.min_code_size = 8;
    for (int i = 0; i < 256; ++i) s.global.insert(s.global.end(), {std::uint8_t(i), std::uint8_t(255 - i), 7});
    LzwWriter w(8);
    w.code(w.clear());
    Bytes indices;
    for (std::uint32_t i = 0; i < n; ++i) {
        // 7 is odd, so the products modulo 256 run through all 256 indices before repeating.
        indices.push_back(static_cast<std::uint8_t>(i * 7));
        w.code(indices.back());
    }
    // These two checks confirm the premise. Entries start at 258 and each literal after the first
    // adds one, so literal 3839 fills the table and the last 1161 are written against a full one.
    EXPECT_EQ(w.width(), 12u);
    EXPECT_EQ(w.next(), 4096u);
    w.code(w.end());
    s.data = w.blocks();
    const Image img = decode(gif_file(s));
    ASSERT_EQ(img.width, n);
    // Palette entry i has red i, so the red byte is the index itself.
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(img.rgba[i * 4], indices[i]) << i;
}

TEST(GifLzw, HandsIndicesToTheSink) {
    const Bytes data = lzw_literals(2, Bytes{3, 2, 1});
    gif::Reader reader(data);
    Bytes got;
    // The sink appends, so the test holds however the indices are split between calls.
    ASSERT_TRUE(gif::lzw(reader, 2, 3, [&](std::span<const std::uint8_t> s) -> Result<void> {
        got.insert(got.end(), s.begin(), s.end());
        return {};
    }));
    EXPECT_EQ(got, (Bytes{3, 2, 1}));
    // Nothing is left over: lzw also consumes the sub-block framing, which leaves the reader just
    // past the image data.
    EXPECT_EQ(reader.remaining(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
