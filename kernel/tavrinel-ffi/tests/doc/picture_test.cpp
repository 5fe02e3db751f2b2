// Pictures through the C functions: the refusals before anything changes,
// picking the picture painted on top at a point (edges included, header
// pictures only while a header is edited), reading the selected one and the
// anchor each wrapping code gives.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace ts = tm::styles;
using I = tm::Inline;

// A macro rather than a function, so the check expands in the body of each test, where a gtest
// macro that returns can end that test.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Without an anchor the picture stands in the line of text. The media name is only stored here, so
// it must be one that with_pictures puts into the document.
I::Picture picture(std::string media, std::int64_t w, std::int64_t h, std::optional<tm::Anchor> anchor = {}) {
    I::Picture p;
    p.media = std::move(media);
    p.width = tm::Length{w};
    p.height = tm::Length{h};
    p.anchor = std::move(anchor);
    return p;
}

// Both offsets count from the page corner, which puts pictures built with the default arguments at
// the same place.
tm::Anchor floating(tm::Wrap wrap, std::int64_t x = INCH, std::int64_t y = INCH) {
    tm::Anchor a;
    a.rel_x = ts::AnchorRel::Page;
    a.rel_y = ts::AnchorRel::Page;
    a.x = tm::Length{x};
    a.y = tm::Length{y};
    // The alignment is set besides the x offset so that WrappingCodesGiveTheirAnchors can tell an
    // anchor that kept it from one that lost it.
    a.align_x = ts::Alignment::Center;
    a.wrap = wrap;
    return a;
}

// A body paragraph "text" followed by the pictures; the header holds one more.
Doc with_pictures(std::vector<I::Picture> pictures, bool header_picture = false) {
    // The five characters take offsets 0 to 4, so the first picture sits at offset 5. The wrapping
    // test selects it by that number; a change of this text must change the number too.
    tm::Paragraph p = para("text ");
    for (auto& pic : pictures) p.inlines.push_back(std::move(pic));
    tm::Document d = document_of({tm::Block(std::move(p))});
    // All three media are stored even when no picture refers to them, so a test can use the names
    // without registering anything.
    for (const char* name : {"word/media/a.png", "word/media/b.png", "word/media/h.png"})
        d.media[name] = tm::Media{"image/png", png(8, 8, 0x336699)};
    if (header_picture) {
        tm::Paragraph h;
        h.inlines.push_back(picture("word/media/h.png", INCH, INCH / 2));
        d.sections[0].headers.default_page = std::vector<tm::Block>{tm::Block(std::move(h))};
    }
    return make(std::move(d));
}

// The image items of page 0 in painting order.
std::vector<tavrinel_layout::document::Image> images(TavrinelDoc* d) {
    // The images are copied out, so what a test holds does not depend on the page list after later
    // calls that change the document.
    std::vector<tavrinel_layout::document::Image> out;
    for (const auto& item : d->pages().at(0).items)
        if (const auto* image = std::get_if<tavrinel_layout::document::Image>(&item)) out.push_back(*image);
    return out;
}

// Each refusal in the table is asked for with a null handle. The message then shows which check
// runs first: a bad argument has to be named before the missing document, except where the table
// expects the document message.
TEST(DocPicture, RefusalsComeFirst) {
    REQUIRE_FONTS();
    const std::vector<std::uint8_t> bytes = png(4, 4, 0);
    struct Case {
        const char* what;
        std::function<int(TavrinelDoc*)> call;
        const char* message;  // with a NULL handle
    };
    const Case cases[] = {
        {"no bytes", [&](TavrinelDoc* d) { return tavrinel_doc_insert_picture(d, nullptr, 4, "image/png", 1, 1, 0); },
         "пустой или слишком большой рисунок / bad picture bytes"},
        {"0 bytes",
         [&](TavrinelDoc* d) { return tavrinel_doc_insert_picture(d, bytes.data(), 0, "image/png", 1, 1, 0); },
         "пустой или слишком большой рисунок / bad picture bytes"},
        {"64 MiB + 1",
         [&](TavrinelDoc* d) {
             // The stated size is 64 · 1024 · 1024 + 1, far more than the buffer holds. The call
             // must refuse on the number alone, since reading that many bytes would run past the
             // end of the vector.
             return tavrinel_doc_insert_picture(d, bytes.data(), 67108865, "image/png", 1, 1, nullptr);
         },
         "пустой или слишком большой рисунок / bad picture bytes"},
        // 64 MiB passes the size check; the bytes are not read before the handle.
        {"64 MiB",
         [&](TavrinelDoc* d) {
             return tavrinel_doc_insert_picture(d, bytes.data(), 67108864, "image/png", 1, 1, nullptr);
         },
         "документ NULL / null document"},
        {"type NULL",
         [&](TavrinelDoc* d) { return tavrinel_doc_insert_picture(d, bytes.data(), bytes.size(), nullptr, 1, 1, 0); },
         "путь NULL / null path"},
        {"type not UTF-8",
         [&](TavrinelDoc* d) { return tavrinel_doc_insert_picture(d, bytes.data(), bytes.size(), "\xfe", 1, 1, 0); },
         "путь не UTF-8 / path is not UTF-8"},
        {"description not UTF-8",
         [&](TavrinelDoc* d) {
             // A lone 0xC0 byte is never valid UTF-8. The description shares its message with the
             // type string, so the message alone does not tell which of the two was refused.
             return tavrinel_doc_insert_picture(d, bytes.data(), bytes.size(), "image/png", 1, 1, "\xc0");
         },
         "путь не UTF-8 / path is not UTF-8"},
        {"picture at", [](TavrinelDoc* d) { return tavrinel_doc_picture_at(d, 0, 0, 0, nullptr); },
         "документ NULL / null document"},
        {"selected NULL", [](TavrinelDoc* d) { return tavrinel_doc_selected_picture(d, nullptr); },
         "документ NULL / null document"},
        {"set NULL", [](TavrinelDoc* d) { return tavrinel_doc_set_picture(d, nullptr); },
         "указатель NULL / null pointer"},
    };
    for (const Case& c : cases) {
        // The code is the same for all these refusals; only the message tells them apart.
        EXPECT_EQ(c.call(nullptr), -3) << c.what;
        EXPECT_EQ(last_error(), c.message) << c.what;
    }
    // The size limit is tested from both sides, again with a null handle. 40233601 is refused as a
    // size, while 40233600 passes that check and gets as far as the null document.
    TavrinelPicture wide{};
    wide.width = 40233601;
    wide.height = 1;
    EXPECT_EQ(tavrinel_doc_set_picture(nullptr, &wide), -3);
    EXPECT_EQ(last_error(), "неверный размер рисунка / invalid picture size");
    wide.width = 40233600;
    EXPECT_EQ(tavrinel_doc_set_picture(nullptr, &wide), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");

    // From here on the handle is real, so the refusals come from the document's own checks:
    // picture type, empty size, missing selection and page number.
    Doc d = blank();
    EXPECT_EQ(tavrinel_doc_insert_picture(d.get(), bytes.data(), bytes.size(), "image/tiff", INCH, INCH, nullptr), -3);
    EXPECT_EQ(last_error(), "операция неприменима: неподдержанный тип рисунка / unsupported picture");
    EXPECT_EQ(tavrinel_doc_insert_picture(d.get(), bytes.data(), bytes.size(), "image/png", 0, INCH, nullptr), -3);
    EXPECT_EQ(last_error(), "операция неприменима: пустой рисунок / empty picture");
    // The width still holds the largest accepted value, so the size check passes and the missing
    // selection is what gets reported.
    EXPECT_EQ(tavrinel_doc_set_picture(d.get(), &wide), -3);
    EXPECT_EQ(last_error(), "рисунок не выделен / no picture selected");
    TavrinelPicture out{};
    EXPECT_EQ(tavrinel_doc_selected_picture(d.get(), &out), -3);
    EXPECT_EQ(last_error(), "рисунок не выделен / no picture selected");
    // Nothing is selected here either, yet the null pointer is reported, so the pointer is checked
    // before the selection. In the table above the null document came before the null pointer.
    EXPECT_EQ(tavrinel_doc_selected_picture(d.get(), nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    // Pages count from 0, so page 1 is the first one a one-page document lacks. It has a code of
    // its own, -4 instead of -3.
    EXPECT_EQ(tavrinel_doc_picture_at(d.get(), 1, 0, 0, nullptr), -4);
    EXPECT_EQ(last_error(), "нет страницы 1 / no page 1");
    // Revision 0 and an empty undo history show that none of the refused calls on this document
    // left a change behind.
    EXPECT_EQ(tavrinel_doc_revision(d.get()), 0u);
    EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));
}

TEST(DocPicture, InsertedThenPickedAndRead) {
    REQUIRE_FONTS();
    Doc d = blank();
    const std::vector<std::uint8_t> bytes = png(6, 3, 0xFF0000);
    ASSERT_EQ(tavrinel_doc_insert_picture(d.get(), bytes.data(), bytes.size(), "image/png", 2 * INCH, INCH, "red"), 0)
        << last_error();
    EXPECT_EQ(undo_label(d.get()), "вставку объекта");
    const auto& media = d->editor.doc.media;
    // The name given to the stored media is not checked, only that there is one entry and that its
    // bytes are those passed in.
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media.begin()->second.data, bytes);
    const auto shown = images(d.get());
    ASSERT_EQ(shown.size(), 1u);
    const auto& box = shown[0];
    struct Case {
        std::int64_t x, y;
        std::uint8_t hit;
    };
    // Positions are taken from the laid out box, not from fixed numbers. The edge at x + width
    // still hits and one EMU further misses; one EMU above the top misses as well.
    const Case cases[] = {
        {box.x.emu + 10, box.y.emu + 10, 1},
        {box.x.emu + box.width.emu, box.y.emu + box.height.emu, 1},  // right and bottom edges
        {box.x.emu + box.width.emu + 1, box.y.emu + 10, 0},
        {box.x.emu + 10, box.y.emu - 1, 0},
    };
    for (const Case& c : cases) {
        // Every round starts from the body with everything selected. A hit in an earlier round
        // would otherwise leave the picture selected, and a miss that wrongly changed the
        // selection could go unnoticed.
        ASSERT_EQ(tavrinel_doc_set_story(d.get(), 0), 0);
        tavrinel_doc_select_all(d.get());
        const auto before = d->editor.selection;
        // 9 is neither answer, so the comparison fails if the call returns 0 without writing the
        // result.
        std::uint8_t hit = 9;
        ASSERT_EQ(tavrinel_doc_picture_at(d.get(), 0, c.x, c.y, &hit), 0) << last_error();
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        if (!c.hit) EXPECT_EQ(d->editor.selection, before);
    }
    // The last case was a miss, so the picture has to be picked again before it can be read. The
    // result pointer may be null; the selection is made all the same.
    ASSERT_EQ(tavrinel_doc_picture_at(d.get(), 0, box.x.emu + 1, box.y.emu + 1, nullptr), 0);
    TavrinelPicture got{};
    ASSERT_EQ(tavrinel_doc_selected_picture(d.get(), &got), 0);
    // Width and height are the size asked for at insertion, while the page position and the shown
    // size must equal the box the layout produced.
    EXPECT_EQ(got.width, 2 * INCH);
    EXPECT_EQ(got.height, INCH);
    EXPECT_EQ(got.floating, 0);
    EXPECT_EQ(got.wrap, 0u);
    EXPECT_EQ(got.page, 0u);
    EXPECT_EQ(got.page_x, box.x.emu);
    EXPECT_EQ(got.page_y, box.y.emu);
    EXPECT_EQ(got.shown_width, box.width.emu);
    EXPECT_EQ(got.shown_height, box.height.emu);
}

// Both pictures have the same size and anchor, so they cover each other, and a point one inch
// inside the 2 × 2 inch box lies in both. The pick must be the last one in painting order.
TEST(DocPicture, TheOnePaintedOnTopIsPicked) {
    REQUIRE_FONTS();
    Doc d = with_pictures({picture("word/media/a.png", 2 * INCH, 2 * INCH, floating(tm::Wrap::None)),
                           picture("word/media/b.png", 2 * INCH, 2 * INCH, floating(tm::Wrap::None))});
    ASSERT_TRUE(d.get());
    const auto shown = images(d.get());
    ASSERT_EQ(shown.size(), 2u);
    std::uint8_t hit = 0;
    ASSERT_EQ(tavrinel_doc_picture_at(d.get(), 0, shown[0].x.emu + INCH, shown[0].y.emu + INCH, &hit), 0);
    ASSERT_EQ(hit, 1);
    const auto picked = d->editor.selected_picture();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->src, shown.back().media);
}

TEST(DocPicture, HeaderPicturesOnlyWhileEditingAHeader) {
    REQUIRE_FONTS();
    Doc d = with_pictures({}, true);
    ASSERT_TRUE(d.get());
    const auto shown = images(d.get());
    // The body has no picture, so the single image found on the page is the one from the header.
    // It is painted in both halves of the test, but can be picked only in the second.
    ASSERT_EQ(shown.size(), 1u);
    const std::int64_t x = shown[0].x.emu + 5, y = shown[0].y.emu + 5;
    std::uint8_t hit = 9;
    ASSERT_EQ(tavrinel_doc_picture_at(d.get(), 0, x, y, &hit), 0);
    EXPECT_EQ(hit, 0);
    // Story 1 switches to editing the header. The same point that missed before must now hit, so
    // only the story decides.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 1), 0);
    ASSERT_EQ(tavrinel_doc_picture_at(d.get(), 0, x, y, &hit), 0);
    EXPECT_EQ(hit, 1);
}

// Each case starts from one anchor, applies a wrapping code with offsets, and compares both the
// stored anchor and the code read back. Codes do not map one to one to wrap kinds: 1 is read for
// Tight and for Square.
TEST(DocPicture, WrappingCodesGiveTheirAnchors) {
    REQUIRE_FONTS();
    struct Case {
        const char* what;
        std::optional<tm::Anchor> before;
        std::uint32_t wrap;
        std::int64_t x, y;
        std::optional<tm::Anchor> want;
        std::uint32_t reads;
    };
    tm::Anchor tight = floating(tm::Wrap::Tight);
    // Code 1 on a Tight picture must not turn it into Square, and with unchanged offsets the
    // centre alignment stays too.
    tm::Anchor tight_kept = tight;
    tm::Anchor square_moved = floating(tm::Wrap::Square, 2 * INCH, INCH);
    square_moved.align_x.reset();  // the offset changed along x only
    // A picture that was in line has no anchor to keep. The expected new one measures x from the
    // margin and y from the paragraph, with the given offsets and no alignment.
    tm::Anchor behind;
    behind.rel_x = ts::AnchorRel::Margin;
    behind.rel_y = ts::AnchorRel::Paragraph;
    behind.x = tm::Length{PT};
    behind.y = tm::Length{2 * PT};
    behind.behind = true;
    behind.wrap = tm::Wrap::None;
    tm::Anchor front = behind;
    front.behind = false;
    // Only the wrap kind changes here. The offsets given are the old ones, so the alignment is
    // expected to stay.
    tm::Anchor top_bottom = tight;
    top_bottom.wrap = tm::Wrap::TopBottom;
    const Case cases[] = {
        {"tight stays tight", tight, 1, INCH, INCH, tight_kept, 1},
        {"7 acts as 1", floating(tm::Wrap::None), 7, 2 * INCH, INCH, square_moved, 1},
        {"inline floated behind", std::nullopt, 3, PT, 2 * PT, behind, 3},
        {"inline floated in front", std::nullopt, 4, PT, 2 * PT, front, 4},
        {"top and bottom", tight, 2, INCH, INCH, top_bottom, 2},
        {"back in line", tight, 0, 0, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Doc d = with_pictures({picture("word/media/a.png", INCH, INCH, c.before)});
        ASSERT_TRUE(d.get());
        ASSERT_TRUE(d->editor.select_picture(path::ParaPath{path::ContainerPath{path::Body{0}, {}}, 0}.at(5)));
        TavrinelPicture set{};
        // The size changes in every case, so even "tight stays tight" is a real edit with an undo
        // entry.
        set.width = 3 * INCH;
        set.height = INCH / 2;
        set.wrap = c.wrap;
        set.offset_x = c.x;
        set.offset_y = c.y;
        ASSERT_EQ(tavrinel_doc_set_picture(d.get(), &set), 0) << c.what << ": " << last_error();
        const auto now = d->editor.selected_picture();
        ASSERT_TRUE(now) << c.what;
        EXPECT_EQ(now->anchor, c.want) << c.what;
        EXPECT_EQ(now->width, tm::Length{3 * INCH});
        TavrinelPicture got{};
        ASSERT_EQ(tavrinel_doc_selected_picture(d.get(), &got), 0);
        EXPECT_EQ(got.wrap, c.reads) << c.what;
        // Floating must agree with the presence of an anchor, and only code 3 reads as behind the
        // text.
        EXPECT_EQ(got.floating, c.want ? 1 : 0) << c.what;
        EXPECT_EQ(got.behind, c.reads == 3 ? 1 : 0) << c.what;
        EXPECT_EQ(undo_label(d.get()), "вставку объекта");
    }
}

// The CRC that PNG chunks use, worked out bit by bit without a table. It starts from all ones and
// is inverted at the end, so empty input gives 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header claims 100,000 × 100,000 pixels, its checksum right.
std::vector<std::uint8_t> huge_png() {
    std::vector<std::uint8_t> b = png(1, 1, 0);
    // The width starts at byte 16, after the 8-byte signature, the chunk length and the chunk
    // type; the height follows at 20. Both are big-endian: 100000 is 0x000186A0, written as 00 01
    // 86 A0.
    for (const std::size_t at : {16u, 20u}) {
        const std::uint32_t v = 100000;
        b[at] = v >> 24, b[at + 1] = (v >> 16) & 0xFF, b[at + 2] = (v >> 8) & 0xFF, b[at + 3] = v & 0xFF;
    }
    // A PNG checksum covers the chunk type and data but not the length, hence the start at 12. It
    // is stored right after them, at 12 + 17 = 29. With a stale checksum a decoder could refuse
    // the file before it ever looked at the size.
    const std::uint32_t crc = crc32(b.data() + 12, 17);  // "IHDR" and its 13 bytes
    b[29] = crc >> 24, b[30] = (crc >> 16) & 0xFF, b[31] = (crc >> 8) & 0xFF, b[32] = crc & 0xFF;
    return b;
}

// One 1 × 1 image whose LZW code size (12) no decoder accepts.
std::vector<std::uint8_t> bad_gif() {
    // Going through a string leaves out the literal's closing zero byte, which would shift
    // everything after the signature.
    const std::string head = "GIF89a";
    std::vector<std::uint8_t> b(head.begin(), head.end());
    const std::uint8_t rest[] = {1, 0, 1, 0, 0x80, 0, 0, 0, 0,  0, 255,  255,  255, 0x2C, 0,
                                 0, 0, 0, 1, 0,    1, 0, 0, 12, 2, 0x4C, 0x01, 0,   0x3B};
    b.insert(b.end(), std::begin(rest), std::end(rest));
    return b;
}

// Insertion accepts bytes that cannot be decoded. Rendering must still return 0, and saving and
// opening again must give back exactly the same bytes.
TEST(DocPicture, HostileBytesDrawNothingAndSurviveASave) {
    REQUIRE_FONTS();
    std::vector<std::uint8_t> cut = png(16, 16, 0x00FF00);
    cut.resize(cut.size() / 2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* type;
    };
    const Case cases[] = {{"cut PNG", cut, "image/png"},
                          {"GIF with a bad code size", bad_gif(), "image/gif"},
                          {"100,000 × 100,000 header", huge_png(), "image/png"},
                          {"SVG the decoder cannot read", {'<', 's', 'v', 'g', '/', '>'}, "image/svg+xml"}};
    ffi_test::TempDir dir;
    for (const Case& c : cases) {
        Doc d = blank();
        // The typed text becomes the first inline of the paragraph, which is why the picture is
        // looked for at index 1 after reopening.
        ASSERT_EQ(type(d.get(), "before "), 0);
        ASSERT_EQ(tavrinel_doc_insert_picture(d.get(), c.bytes.data(), c.bytes.size(), c.type, INCH, INCH, nullptr), 0)
            << c.what << ": " << last_error();
        // Four bytes for each of 100 × 130 pixels; the row length passed below, 100 * 4, has to
        // match this buffer.
        std::vector<std::uint8_t> pixels(100 * 130 * 4);
        EXPECT_EQ(tavrinel_doc_render_page(d.get(), 0, 0.2f, pixels.data(), 100 * 4, 100, 130), 0)
            << c.what << ": " << last_error();
        const std::string path = (dir.path() / "hostile.kzx").string();
        ASSERT_EQ(tavrinel_doc_save_kzx(d.get(), path.c_str(), nullptr), 0) << c.what << ": " << last_error();
        TavrinelDoc* reopened = nullptr;
        ASSERT_EQ(tavrinel_doc_open(path.c_str(), &reopened), 0) << c.what << ": " << last_error();
        // The raw handle goes into a Doc at once, so an ASSERT that leaves the test early does not
        // leak it.
        Doc again(reopened);
        ASSERT_EQ(again->editor.doc.media.size(), 1u) << c.what;
        EXPECT_EQ(again->editor.doc.media.begin()->second.data, c.bytes) << c.what;
        // The package names its media itself; the picture still refers to the same bytes.
        const auto& inlines = again->editor.doc.sections[0].blocks.at(0).paragraph()->inlines;
        ASSERT_EQ(inlines.size(), 2u) << c.what;
        const auto* pic = inlines[1].as<I::Picture>();
        ASSERT_TRUE(pic) << c.what;
        EXPECT_EQ(pic->width, tm::Length{INCH});
        EXPECT_EQ(again->editor.doc.media.at(pic->media).data, c.bytes) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
