// The laid-out pages as the interface shows them: the buffer and scale
// rules of rendering, page and line indices, paragraph numbers across pages,
// line kinds and stories, the outline, formatting marks, line spans, and
// pages whose pictures cannot be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "doc/documents.h"
#include "support.h"
#include "tavrinel-archive/crc32.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;

// Each test in this file opens with this line, before it makes a document, since line boxes, page
// breaks and the pixels checked below all depend on the fonts the text is laid out with.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// The closing space matters: repeat() joins copies end to end, and without it the last word of one
// copy would run into the first of the next. One copy is 159 characters, so the six-fold
// paragraphs of sample() are 954 each.
constexpr char LONG_TEXT[] =
    "Paragraphs of plain words run on over the page so that one of them is cut by the page break and goes on "
    "at the top of the next page, keeping its number there. ";

// OutlineEntries relies on the style names given here: "Heading1" and "Heading2" are expected back
// as outline levels 1 and 2.
tm::Paragraph styled(std::string text, const char* style) {
    tm::Paragraph p = para(std::move(text));
    p.style = std::string(style);
    return p;
}

// Puts nothing between the copies, so any separator has to be part of the text; n of zero or less
// gives an empty string.
std::string repeat(std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// Headings, a note, a table, a picture, a header and a footer, and a
// paragraph long enough to go over a page.
tm::Document sample() {
    // Several tests depend on this order: both headings and the table come ahead of the long
    // paragraphs so that they land on page 0, and the long paragraphs come last so that the page
    // break cuts one of them.
    std::vector<tm::Block> blocks;
    blocks.push_back(styled("Chapter one", "Heading1"));
    tm::Paragraph noted = para("A sentence with a note");
    // The reference "1" has to be the key used in d.footnotes below; LineKindsAndStoriesAtAPoint
    // looks for that note's text at the foot of page 0.
    noted.inlines.push_back(tm::Inline::NoteRef{std::string("1"), face()});
    blocks.push_back(std::move(noted));
    tm::Table table;
    table.grid = {tavrinel_core::units::Length{2 * INCH}, tavrinel_core::units::Length{2 * INCH}};
    for (int r = 0; r < 2; ++r) {
        tm::TableRow row;
        for (int c = 0; c < 2; ++c) {
            tm::TableCell cell;
            // The text is the row number and then the column number, "cell 00" to "cell 11", so a
            // line can be traced to its cell; "cell 00" is looked up by name in a later test.
            cell.blocks.push_back(tm::Block(para("cell " + std::to_string(r) + std::to_string(c))));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    blocks.push_back(tm::Block(std::move(table)));
    tm::Paragraph pictured = para("Before ");
    // The name is the key into d.media, filled in further down. One inch by half an inch has the
    // same 2:1 shape as the 20 by 10 image stored there.
    pictured.inlines.push_back(tm::Inline::Picture{"media/a.png",
                                                   tavrinel_core::units::Length{INCH},
                                                   tavrinel_core::units::Length{INCH / 2},
                                                   {},
                                                   "a",
                                                   face(),
                                                   {}});
    pictured.inlines.push_back(tm::Inline::Text{" after", face()});
    blocks.push_back(std::move(pictured));
    blocks.push_back(styled("Part two", "Heading2"));
    // Six paragraphs of 954 characters carry the body over to a second page, which
    // PageAndLineIndices requires and AParagraphKeepsItsNumberOverAPageBreak reads.
    for (int i = 0; i < 6; ++i) blocks.push_back(para(repeat(LONG_TEXT, 6)));
    tm::Document d = document_of(std::move(blocks));
    d.media["media/a.png"] = tm::Media{"image/png", png(20, 10, 0x2050C0)};
    // The header and footer are stories of their own beside the body blocks, so their lines are
    // reported with kinds other than the body's.
    d.sections[0].headers.default_page = std::vector<tm::Block>{tm::Block(para("Running head"))};
    d.sections[0].footers.default_page = std::vector<tm::Block>{tm::Block(para("Page foot"))};
    d.footnotes["1"] = {tm::Block(para("The note text."))};
    return d;
}

// One line as tavrinel_doc_line reports it. Numbering starts at 0, so the initial -1 cannot be
// mistaken for the first paragraph.
struct Line {
    std::int32_t paragraph = -1;
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

// read_text supplies the buffer, its room and the length for the text, while the number and the
// box are written straight into l through the captured reference. However often the lambda is run,
// l ends up with what the last run wrote.
Line line_of(TavrinelDoc* d, std::uint32_t page, std::uint32_t index) {
    Line l;
    l.text = read_text([&](char* b, std::size_t c, std::size_t* n) {
        return tavrinel_doc_line(d, page, index, &l.paragraph, &l.x, &l.y, &l.width, &l.height, b, c, n);
    });
    return l;
}

// Keeps the interface's order, so position i in the result is line index i for calls such as
// tavrinel_doc_line_kind. A page that does not exist has a line count of 0 and gives an empty
// vector.
std::vector<Line> lines_of(TavrinelDoc* d, std::uint32_t page) {
    std::vector<Line> out;
    for (std::uint32_t i = 0; i < tavrinel_doc_line_count(d, page); ++i) out.push_back(line_of(d, page, i));
    return out;
}

TEST(DocPages, RenderRefusesBadBuffersAndScales) {
    REQUIRE_FONTS();
    Doc d = blank();
    // The accepted cases draw 16 by 16 pixels at a stride of 64 bytes, 1024 bytes in all, so this
    // buffer has room to spare.
    std::vector<std::uint8_t> buffer(64 * 64 * 4 + 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const char* bad_buffer = "буфер: NULL, нулевой размер или stride < w×4 / bad buffer";
    struct Case {
        const char* name;
        float zoom;
        // False passes a null pointer in place of the buffer.
        bool pixels;
        std::uint32_t stride, width, height;
        int status;
        // Null for the cases that succeed: the error text is compared only after a refusal.
        const char* message;
    };
    // The scale range is open at 0 and closed at 100, hence 100 accepted beside 100.5 refused. NaN
    // has a row of its own because every ordered comparison with it is false, so a test of the
    // form "zoom <= 0 or zoom > 100" would let it through. For the stride, 16 pixels need 64
    // bytes: 64 passes and 63 does not.
    const Case cases[] = {
        {"zoom 0", 0.0f, true, 64, 16, 16, -3, "масштаб 0 вне (0, 100] / bad scale"},
        {"negative zoom", -1.0f, true, 64, 16, 16, -3, "масштаб -1 вне (0, 100] / bad scale"},
        {"NaN", nan, true, 64, 16, 16, -3, "масштаб NaN вне (0, 100] / bad scale"},
        {"above 100", 100.5f, true, 64, 16, 16, -3, "масштаб 100.5 вне (0, 100] / bad scale"},
        {"infinite", std::numeric_limits<float>::infinity(), true, 64, 16, 16, -3,
         "масштаб inf вне (0, 100] / bad scale"},
        {"100", 100.0f, true, 64, 16, 16, 0, nullptr},
        {"small", 0.01f, true, 64, 16, 16, 0, nullptr},
        {"NULL buffer", 1.0f, false, 64, 16, 16, -3, bad_buffer},
        {"zero width", 1.0f, true, 64, 0, 16, -3, bad_buffer},
        {"zero height", 1.0f, true, 64, 16, 0, -3, bad_buffer},
        {"stride short by one", 1.0f, true, 63, 16, 16, -3, bad_buffer},
        // 2^30 pixels of 4 bytes need 2^32 bytes a row: no 32-bit stride holds that.
        {"wide beyond any stride", 1.0f, true, 0xFFFFFFFF, 1u << 30, 1, -3, bad_buffer},
        // The buffer check comes before the scale's.
        {"both bad", nan, false, 64, 16, 16, -3, bad_buffer},
    };
    for (const Case& c : cases) {
        const int status = tavrinel_doc_render_page(d.get(), 0, c.zoom, c.pixels ? buffer.data() : nullptr, c.stride,
                                                    c.width, c.height);
        EXPECT_EQ(status, c.status) << c.name;
        if (c.message) EXPECT_EQ(last_error(), c.message) << c.name;
    }
    // Two statuses are kept apart: -3 for an argument that is wrong in itself, such as a null
    // handle, and -4 for a page index past the end. A blank document has one page, so index 1 is
    // the first one refused.
    EXPECT_EQ(tavrinel_doc_render_page(nullptr, 0, 1.0f, buffer.data(), 64, 16, 16), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    EXPECT_EQ(tavrinel_doc_render_page(d.get(), 1, 1.0f, buffer.data(), 64, 16, 16), -4);
    EXPECT_EQ(last_error(), "нет страницы 1 из 1 / page out of range");
}

TEST(DocPages, AWiderStrideLeavesTheRowEndsAlone) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "Some text on the page"), 0);
    // A row of pixels takes 800 bytes and the stride is 816, which leaves 16 bytes at each row's
    // end that the renderer must not touch.
    constexpr std::uint32_t W = 200, H = 60, STRIDE = W * 4 + 16;
    // The two fills differ on purpose: a pixel the renderer failed to write would stay 0x11 in one
    // buffer and 0xAB in the other, and the row comparison would catch it.
    std::vector<std::uint8_t> packed(W * 4 * H, 0x11), padded(STRIDE * H, 0xAB);
    ASSERT_EQ(tavrinel_doc_render_page(d.get(), 0, 1.0f, packed.data(), W * 4, W, H), 0);
    ASSERT_EQ(tavrinel_doc_render_page(d.get(), 0, 1.0f, padded.data(), STRIDE, W, H), 0);
    for (std::uint32_t y = 0; y < H; ++y) {
        EXPECT_EQ(std::memcmp(padded.data() + y * STRIDE, packed.data() + y * W * 4, W * 4), 0) << "row " << y;
        // ASSERT rather than EXPECT, so that an overrun stops the test at the first bad byte
        // instead of reporting each one.
        for (std::uint32_t i = W * 4; i < STRIDE; ++i) ASSERT_EQ(padded[y * STRIDE + i], 0xAB) << "row " << y;
    }
}

// The bands of a page laid one under the other are the page's picture, at a
// height that is no multiple of the band and with a stride wider than a row.
TEST(DocPages, BandsMakeUpThePage) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    ASSERT_TRUE(d.get()) << last_error();
    // The sizes are the 612 by 792 page times the zoom: 1.5 gives 918 by 1188 and 0.25 gives 153
    // by 198. The middle case adds 12 bytes, three pixels' worth, to each row of its bands.
    struct Case {
        float zoom;
        std::uint32_t width, height, stride;
    } cases[] = {{1.0f, 612, 792, 612 * 4}, {1.5f, 918, 1188, 918 * 4 + 12}, {0.25f, 153, 198, 153 * 4}};
    for (const Case& c : cases) {
        // Widening the first factor to size_t makes the whole product a size_t instead of a 32-bit
        // one.
        std::vector<std::uint8_t> whole(std::size_t{c.width} * c.height * 4);
        ASSERT_EQ(tavrinel_doc_render_page(d.get(), 0, c.zoom, whole.data(), c.width * 4, c.width, c.height), 0);
        std::size_t count = 0;
        // A null array with room 0 asks for the number of bands alone.
        ASSERT_EQ(tavrinel_doc_band_prints(d.get(), 0, c.zoom, c.width, c.height, nullptr, 0, &count), 0);
        // Division rounded up, so a partial band at the foot counts. With bands of 256 rows, the
        // size BandArguments pins down, 792 rows make 4 bands, 1188 make 5 and 198 make 1.
        EXPECT_EQ(count, (c.height + TAVRINEL_BAND_ROWS - 1) / TAVRINEL_BAND_ROWS) << c.zoom;
        for (std::uint32_t b = 0; b < count; ++b) {
            const std::uint32_t top = b * TAVRINEL_BAND_ROWS;
            // The last band holds only what is left: at 792 rows, band 3 starts at row 768 and has
            // 24 rows.
            const std::uint32_t rows = std::min(TAVRINEL_BAND_ROWS, c.height - top);
            std::vector<std::uint8_t> band(std::size_t{c.stride} * rows, 0xAB);
            ASSERT_EQ(tavrinel_doc_render_band(d.get(), 0, c.zoom, c.width, c.height, b, band.data(), c.stride), 0)
                << last_error();
            for (std::uint32_t y = 0; y < rows; ++y) {
                // Each side steps by its own row length: the band by its stride, the page by the
                // packed width. Row 0 of band 1 at zoom 1 is page row 256, which starts at byte
                // 256 * 612 * 4 = 626688 of the whole picture.
                ASSERT_EQ(std::memcmp(band.data() + std::size_t{y} * c.stride,
                                      whole.data() + (std::size_t{top} + y) * c.width * 4, c.width * 4),
                          0)
                    << "zoom " << c.zoom << " band " << b << " row " << y;
                for (std::uint32_t i = c.width * 4; i < c.stride; ++i)
                    ASSERT_EQ(band[std::size_t{y} * c.stride + i], 0xAB) << "row end " << y;
            }
        }
    }
}

// Any run of rows drawn alone is those rows of the page's picture: runs that
// start and end inside a band or cross one, at zooms with a fraction.
TEST(DocPages, RowsDrawnAloneAreThoseOfThePage) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    ASSERT_TRUE(d.get()) << last_error();
    struct Case {
        float zoom;
        std::uint32_t width, height, stride;
    } cases[] = {{1.0f, 612, 792, 612 * 4}, {1.5f, 918, 1188, 918 * 4 + 12}, {2.0f, 1224, 1584, 1224 * 4}};
    // A fixed seed gives the same generator sequence on every run, so a failure can be repeated.
    // The distributions may map it to other rows under another standard library, which is why the
    // message below prints the run.
    std::mt19937 random(11);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> whole(std::size_t{c.width} * c.height * 4);
        ASSERT_EQ(tavrinel_doc_render_page(d.get(), 0, c.zoom, whole.data(), c.width * 4, c.width, c.height), 0);
        for (int i = 0; i < 12; ++i) {
            // Stopping at height - 1 leaves at least one row below top, so the next distribution
            // never gets an upper bound under its lower bound of 1.
            const std::uint32_t top = std::uniform_int_distribution<std::uint32_t>(0, c.height - 1)(random);
            // Up to 300 rows is more than one band of 256, so a run can cover a whole band and
            // parts of both neighbours; near the foot the limit shrinks, to a single row when top
            // is the last one.
            const std::uint32_t rows =
                std::uniform_int_distribution<std::uint32_t>(1, std::min(300u, c.height - top))(random);
            std::vector<std::uint8_t> part(std::size_t{c.stride} * rows, 0xAB);
            ASSERT_EQ(tavrinel_doc_render_rows(d.get(), 0, c.zoom, c.width, c.height, top, rows, part.data(), c.stride),
                      0)
                << last_error();
            for (std::uint32_t y = 0; y < rows; ++y) {
                // Row y of the part is row top + y of the page: the run is written from the start
                // of its buffer, not at its place on the page.
                ASSERT_EQ(std::memcmp(part.data() + std::size_t{y} * c.stride,
                                      whole.data() + (std::size_t{top} + y) * c.width * 4, c.width * 4),
                          0)
                    << "zoom " << c.zoom << " rows " << top << "+" << rows << " row " << y;
                for (std::uint32_t x = c.width * 4; x < c.stride; ++x)
                    ASSERT_EQ(part[std::size_t{y} * c.stride + x], 0xAB) << "row end " << y;
            }
        }
    }
}

// Strip prints of page 0, fetched in two calls: the first only counts, the second fills an array
// of that size. The checks are EXPECT because a gtest ASSERT returns without a value and cannot
// stand in a function that returns one.
std::vector<std::uint64_t> strips(TavrinelDoc* d, float zoom, std::uint32_t width, std::uint32_t height) {
    std::size_t count = 0;
    EXPECT_EQ(tavrinel_doc_strip_prints(d, 0, zoom, width, height, nullptr, 0, &count), 0);
    std::vector<std::uint64_t> out(count);
    EXPECT_EQ(tavrinel_doc_strip_prints(d, 0, zoom, width, height, out.data(), out.size(), &count), 0);
    return out;
}

// A letter typed on a line changes the strips under that line alone, and the
// strips it left keep their pixels.
TEST(DocPages, StripPrintsFollowWhatAnEditChanged) {
    REQUIRE_FONTS();
    Doc d = blank();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(type(d.get(), "Line of words\n"), 0);
    ASSERT_EQ(type(d.get(), "Last"), 0);
    // A height of 790 instead of the page's 792 leaves a remainder, so the rounding up of the
    // strip count and the shorter last strip are both exercised.
    constexpr std::uint32_t W = 612, H = 790;  // the last strip shorter
    // Renders packed, with no bytes between rows, so that a strip's rows are one unbroken run of
    // memory and a single memcmp covers them.
    const auto picture = [&] {
        std::vector<std::uint8_t> p(std::size_t{W} * H * 4);
        EXPECT_EQ(tavrinel_doc_render_page(d.get(), 0, 1.0f, p.data(), W * 4, W, H), 0);
        return p;
    };
    const auto before = strips(d.get(), 1.0f, W, H);
    ASSERT_EQ(before.size(), (H + TAVRINEL_STRIP_ROWS - 1) / TAVRINEL_STRIP_ROWS);
    const auto old_pixels = picture();
    // Typing goes on where the last call left off, so the letter lands after "Last" and touches
    // only the lowest line of text.
    ASSERT_EQ(type(d.get(), "x"), 0);
    const auto after = strips(d.get(), 1.0f, W, H);
    const auto new_pixels = picture();
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t s = 0; s < after.size(); ++s) {
        // The promise runs one way: an equal print must mean equal pixels, since a caller may then
        // keep what it has drawn. A changed print is only counted, and its pixels are not
        // compared.
        if (after[s] != before[s]) {
            ++changed;
            continue;
        }
        const std::size_t top = s * TAVRINEL_STRIP_ROWS;
        // The last strip is cut to the rows that remain; a full strip there would read past the
        // end of both pictures.
        const std::size_t rows = std::min<std::size_t>(TAVRINEL_STRIP_ROWS, H - top);
        EXPECT_EQ(std::memcmp(old_pixels.data() + top * W * 4, new_pixels.data() + top * W * 4, W * 4 * rows), 0)
            << "strip " << s << " kept its print, not its pixels";
    }
    EXPECT_GE(changed, 1u);
    // More than one strip may change, because a line of text can be taller than a strip or lie
    // across a strip edge.
    EXPECT_LE(changed, 5u) << "one line's strips";
    // Shows that the edit was visible at all; otherwise the strip comparisons above would have
    // nothing to tell apart.
    EXPECT_NE(old_pixels, new_pixels);
    // This key takes the typed "x" away again. The prints must then equal the first ones, so they
    // depend on what the page shows and not on how many edits led there.
    ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0);
    EXPECT_EQ(strips(d.get(), 1.0f, W, H), before);
}

// The same count-then-fill pair of calls as strips(), for bands and for a page of the caller's
// choice.
std::vector<std::uint64_t> prints(TavrinelDoc* d, std::uint32_t page, float zoom, std::uint32_t width,
                                  std::uint32_t height) {
    std::size_t count = 0;
    EXPECT_EQ(tavrinel_doc_band_prints(d, page, zoom, width, height, nullptr, 0, &count), 0);
    std::vector<std::uint64_t> out(count);
    EXPECT_EQ(tavrinel_doc_band_prints(d, page, zoom, width, height, out.data(), out.size(), &count), 0);
    return out;
}

// A letter typed on a line changes the prints of the bands under that line
// alone; another zoom or width is another picture in every band.
TEST(DocPages, BandPrintsFollowWhatAnEditChanged) {
    REQUIRE_FONTS();
    Doc d = blank();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(type(d.get(), "Line of words\n"), 0);
    // The bands of page 0 alone are compared, so the typed lines must all fit there; on a second
    // page the last line would change none of them.
    ASSERT_EQ(tavrinel_doc_page_count(d.get()), 1u);
    constexpr std::uint32_t W = 1224, H = 1584;  // zoom 2: a few lines a band
    const auto before = prints(d.get(), 0, 2.0f, W, H);
    // 1584 rows in bands of 256 are six full bands, 1536 rows, and a seventh of 48.
    ASSERT_EQ(before.size(), 7u);
    ASSERT_EQ(type(d.get(), "x"), 0);  // on the last line, well down the page
    const auto after = prints(d.get(), 0, 2.0f, W, H);
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    // Each comparison adds 0 or 1, so this counts the bands whose print differs.
    for (std::size_t b = 0; b < after.size(); ++b) changed += after[b] != before[b];
    EXPECT_GE(changed, 1u);
    // Two are allowed because the edited line may lie across the edge between two bands.
    EXPECT_LE(changed, 2u);
    EXPECT_EQ(after[0], before[0]) << "the top band holds none of the last line";
    // Typing the letter away again gives the first prints back.
    ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0);
    EXPECT_EQ(prints(d.get(), 0, 2.0f, W, H), before);
    // One pixel more in width, or a zoom of 2.001 instead of 2, must change each band's print, the
    // blank ones too: a print stands for the picture at one exact size and scale.
    const auto wider = prints(d.get(), 0, 2.0f, W + 1, H);
    const auto zoomed = prints(d.get(), 0, 2.001f, W, H);
    for (std::size_t b = 0; b < before.size(); ++b) {
        EXPECT_NE(wider[b], before[b]) << b;
        EXPECT_NE(zoomed[b], before[b]) << b;
    }
    // Blank bands of one picture are told apart by their place.
    EXPECT_NE(before[5], before[6]);
}

TEST(DocPages, BandArguments) {
    REQUIRE_FONTS();
    Doc d = blank();
    TavrinelDoc* doc = d.get();
    // Exactly one full band: 64 pixels of 4 bytes make a stride of 256, times 256 rows. None of
    // the calls that are meant to succeed draws more than that.
    std::vector<std::uint8_t> pixels(64 * 256 * 4);
    std::uint8_t* px = pixels.data();
    std::uint64_t one = 0;
    std::size_t count = 99;
    const char* bad_buffer = "буфер: NULL, нулевой размер или stride < w×4 / bad buffer";
    const char* null_pointer = "указатель NULL / null pointer";
    // The calls differ in function and arguments, so each row holds a lambda. It captures by
    // reference and runs only in the loop below, where last_error() is read straight after it,
    // before the next call can replace the message.
    struct Case {
        const char* name;
        std::function<int()> call;
        int status;
        const char* message;
    };
    // Several rows pair up at a limit. A height of 256 has one band, so band 1 is refused; at 257
    // band 1 exists and holds a single row. Rows 60+4 end exactly at 64 and are drawn, while 60+5
    // would reach 65. An empty run, 3+0, is refused with -4 too and is not treated as a draw of
    // nothing.
    const Case cases[] = {
        {"prints, NULL count", [&] { return tavrinel_doc_band_prints(doc, 0, 1.0f, 64, 64, &one, 1, nullptr); }, -3,
         null_pointer},
        {"prints, NULL room", [&] { return tavrinel_doc_band_prints(doc, 0, 1.0f, 64, 64, nullptr, 1, &count); }, -3,
         null_pointer},
        {"prints, zero width", [&] { return tavrinel_doc_band_prints(doc, 0, 1.0f, 0, 64, &one, 1, &count); }, -3,
         bad_buffer},
        {"prints, bad zoom", [&] { return tavrinel_doc_band_prints(doc, 0, 0.0f, 64, 64, &one, 1, &count); }, -3,
         "масштаб 0 вне (0, 100] / bad scale"},
        {"prints, page", [&] { return tavrinel_doc_band_prints(doc, 1, 1.0f, 64, 64, &one, 1, &count); }, -4,
         "нет страницы 1 из 1 / page out of range"},
        {"prints, NULL document", [&] { return tavrinel_doc_band_prints(nullptr, 0, 1.0f, 64, 64, &one, 1, &count); },
         -3, "документ NULL / null document"},
        {"band, NULL pixels", [&] { return tavrinel_doc_render_band(doc, 0, 1.0f, 64, 64, 0, nullptr, 256); }, -3,
         bad_buffer},
        {"band, short stride", [&] { return tavrinel_doc_render_band(doc, 0, 1.0f, 64, 64, 0, px, 255); }, -3,
         bad_buffer},
        {"band, zero height", [&] { return tavrinel_doc_render_band(doc, 0, 1.0f, 64, 0, 0, px, 256); }, -3,
         bad_buffer},
        {"band past the last", [&] { return tavrinel_doc_render_band(doc, 0, 1.0f, 64, 256, 1, px, 256); }, -4,
         "нет полосы 1 из 1 / band out of range"},
        {"band, page", [&] { return tavrinel_doc_render_band(doc, 2, 1.0f, 64, 64, 0, px, 256); }, -4,
         "нет страницы 2 из 1 / page out of range"},
        {"last band", [&] { return tavrinel_doc_render_band(doc, 0, 1.0f, 64, 257, 1, px, 256); }, 0, nullptr},
        {"strips, NULL count", [&] { return tavrinel_doc_strip_prints(doc, 0, 1.0f, 64, 64, &one, 1, nullptr); }, -3,
         null_pointer},
        {"strips, zero height", [&] { return tavrinel_doc_strip_prints(doc, 0, 1.0f, 64, 0, &one, 1, &count); }, -3,
         bad_buffer},
        {"strips, page", [&] { return tavrinel_doc_strip_prints(doc, 1, 1.0f, 64, 64, &one, 1, &count); }, -4,
         "нет страницы 1 из 1 / page out of range"},
        {"rows, NULL pixels", [&] { return tavrinel_doc_render_rows(doc, 0, 1.0f, 64, 64, 0, 1, nullptr, 256); }, -3,
         bad_buffer},
        {"rows, none", [&] { return tavrinel_doc_render_rows(doc, 0, 1.0f, 64, 64, 3, 0, px, 256); }, -4,
         "нет строк 3+0 из 64 / rows out of range"},
        {"rows past the picture", [&] { return tavrinel_doc_render_rows(doc, 0, 1.0f, 64, 64, 60, 5, px, 256); }, -4,
         "нет строк 60+5 из 64 / rows out of range"},
        {"rows, bad zoom", [&] { return tavrinel_doc_render_rows(doc, 0, -1.0f, 64, 64, 0, 1, px, 256); }, -3,
         "масштаб -1 вне (0, 100] / bad scale"},
        {"last rows", [&] { return tavrinel_doc_render_rows(doc, 0, 1.0f, 64, 64, 60, 4, px, 256); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.status) << c.name;
        if (c.message) EXPECT_EQ(last_error(), c.message) << c.name;
    }
    // Too little room: the count is written, the prints are not.
    one = 7;
    // 600 rows make three bands, 256 + 256 + 88, but there is room for one print. The call still
    // returns 0, so a caller has to compare the count with its room to know whether the array was
    // filled.
    ASSERT_EQ(tavrinel_doc_band_prints(doc, 0, 1.0f, 64, 600, &one, 1, &count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(one, 7u);
}

TEST(DocPages, PageAndLineIndices) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    ASSERT_TRUE(d.get()) << last_error();
    const std::uint32_t pages = tavrinel_doc_page_count(d.get());
    ASSERT_GE(pages, 2u);
    std::int64_t w = 0, h = 0;
    EXPECT_EQ(tavrinel_doc_page_size(d.get(), 0, &w, &h), 0);
    // 7772400 by 10058400 is 8.5 by 11 inches at 914400 units to the inch, which gives the 612 by
    // 792 pixels used at zoom 1 in the tests above.
    EXPECT_EQ(w, 7772400);
    EXPECT_EQ(h, 10058400);
    // Indices start at 0, so the page count itself is the first index out of range.
    EXPECT_EQ(tavrinel_doc_page_size(d.get(), pages, &w, &h), -4);
    EXPECT_EQ(last_error(),
              "нет страницы " + std::to_string(pages) + " из " + std::to_string(pages) + " / page out of range");
    // Both the handle and a result pointer are null here, so the message shows which check runs
    // first.
    EXPECT_EQ(tavrinel_doc_page_size(nullptr, 0, nullptr, &h), -3);
    EXPECT_EQ(last_error(), "w/h NULL / null w/h") << "the result pointers come before the handle";
    // This call returns a count and has no status to give, so a missing page reads as a page
    // without lines.
    EXPECT_EQ(tavrinel_doc_line_count(d.get(), pages), 0u);
    const std::uint32_t lines = tavrinel_doc_line_count(d.get(), 0);
    ASSERT_GT(lines, 0u);
    std::int32_t n = 0;
    std::int64_t x = 0, y = 0;
    std::size_t length = 0;
    // A line index past the end gives -3, unlike a page index past the end, which gives -4.
    EXPECT_EQ(tavrinel_doc_line(d.get(), 0, lines, &n, &x, &y, &w, &h, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "нет строки " + std::to_string(lines) + " / no line " + std::to_string(lines));
    EXPECT_EQ(tavrinel_doc_line(nullptr, 0, 0, nullptr, &x, &y, &w, &h, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    // 0 means there is no such line; the kinds of real lines seen in these tests run from 1 to 4.
    EXPECT_EQ(tavrinel_doc_line_kind(d.get(), 0, lines), 0);
    EXPECT_FALSE(tavrinel_doc_line_repeated(d.get(), pages, 0));
}

// Numbers follow first appearance over all pages; a paragraph cut by the
// page break has one number on both pages.
TEST(DocPages, AParagraphKeepsItsNumberOverAPageBreak) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    std::vector<std::int32_t> seen;
    std::int32_t last_body_of_page0 = -1, first_body_of_page1 = -1;
    for (std::uint32_t p = 0; p < 2; ++p)
        for (std::uint32_t i = 0; i < tavrinel_doc_line_count(d.get(), p); ++i) {
            const Line l = line_of(d.get(), p, i);
            // The numbers met so far are 0 to seen.size() - 1, so a new one has to equal the size:
            // after paragraphs 0, 1 and 2 the next unseen number must be 3. Further lines of a
            // known paragraph are passed over.
            if (std::find(seen.begin(), seen.end(), l.paragraph) == seen.end()) {
                EXPECT_EQ(l.paragraph, static_cast<std::int32_t>(seen.size())) << "numbered as they first appear";
                seen.push_back(l.paragraph);
            }
            // Only body lines, kind 1, take part in the page break check. Otherwise the footer or
            // a note would count as the last line of page 0 and the header as the first of page 1.
            if (tavrinel_doc_line_kind(d.get(), p, i) != 1) continue;
            // Overwritten by each body line, so it ends as the last on page 0; the next line keeps
            // only the first on page 1.
            if (p == 0) last_body_of_page0 = l.paragraph;
            if (p == 1 && first_body_of_page1 < 0) first_body_of_page1 = l.paragraph;
        }
    // Without this check, two values still at -1 would compare equal and the test would pass with
    // no body line seen.
    ASSERT_GE(last_body_of_page0, 0);
    EXPECT_EQ(first_body_of_page1, last_body_of_page0);
}

TEST(DocPages, LineKindsAndStoriesAtAPoint) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    // Each line is checked by two routes that must agree: its kind by index, and the story found
    // at a point inside its box. In both, 1 is the body, 2 the header, 3 the footer and 4 a note.
    struct Case {
        const char* starts;
        int kind;   // tavrinel_doc_line_kind
        int story;  // tavrinel_doc_kind_at
    };
    const Case cases[] = {
        {"Running head", 2, 2}, {"Page foot", 3, 3}, {"Chapter one", 1, 1}, {"The note text.", 4, 4}, {"cell 00", 1, 1},
    };
    const auto lines = lines_of(d.get(), 0);
    for (const Case& c : cases) {
        // Makes a line that is missing from page 0 a failure; without it the loop would check
        // nothing for that case and pass.
        bool found = false;
        for (std::uint32_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].text.starts_with(c.starts)) continue;
            found = true;
            EXPECT_EQ(tavrinel_doc_line_kind(d.get(), 0, i), c.kind) << c.starts;
            const Line& l = lines[i];
            // The middle of the box is used because it stays clear of the edges, where a
            // neighbouring line or the margin could be hit instead.
            EXPECT_EQ(tavrinel_doc_kind_at(d.get(), 0, l.x + l.width / 2, l.y + l.height / 2), c.story) << c.starts;
        }
        EXPECT_TRUE(found) << c.starts;
    }
    // As with line kinds, a missing page or a null document gives 0 and not a negative status.
    EXPECT_EQ(tavrinel_doc_kind_at(d.get(), 99, 0, 0), 0);
    EXPECT_EQ(tavrinel_doc_kind_at(nullptr, 0, 0, 0), 0);
}

TEST(DocPages, OutlineEntries) {
    REQUIRE_FONTS();
    Doc d = make(sample());
    ASSERT_EQ(tavrinel_doc_outline_count(d.get()), 2u);
    struct Want {
        std::int32_t level, page;
        const char* text;
    };
    // Levels count from 1 and pages from 0. Both headings stand ahead of the long paragraphs, so
    // both are on page 0.
    const Want want[] = {{1, 0, "Chapter one"}, {2, 0, "Part two"}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The starting values match no expected entry, so a result the call failed to write shows
        // up as a mismatch.
        std::int32_t level = 0, page = -1;
        const std::string text = read_text([&](char* b, std::size_t c, std::size_t* n) {
            return tavrinel_doc_outline_item(d.get(), i, &level, &page, b, c, n);
        });
        EXPECT_EQ(text, want[i].text);
        EXPECT_EQ(level, want[i].level);
        EXPECT_EQ(page, want[i].page);
    }
    std::int32_t level = 0, page = 0;
    std::size_t length = 0;
    EXPECT_EQ(tavrinel_doc_outline_item(d.get(), 2, &level, &page, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "нет пункта 2 из 2 / outline index out of range");
}

// Asks for the number of marks first, then fetches them into an array of that size, as strips()
// and prints() do.
std::vector<TavrinelFormatMark> marks_of(TavrinelDoc* d, std::uint32_t page) {
    std::size_t count = 0;
    EXPECT_EQ(tavrinel_doc_format_marks(d, page, nullptr, 0, &count), 0);
    std::vector<TavrinelFormatMark> marks(count);
    EXPECT_EQ(tavrinel_doc_format_marks(d, page, marks.data(), marks.size(), &count), 0);
    return marks;
}

TEST(DocPages, FormattingMarks) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "a b\tc\u00A0d"), 0);
    // Key 3 appears with three different last arguments: 0 ends the paragraph, 1 breaks the line
    // inside it, and 2 puts in the page break.
    ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 0), 0);
    ASSERT_EQ(type(d.get(), "line"), 0);
    ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 1), 0);  // ends the paragraph in a line break
    ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 2), 0);
    const auto marks = marks_of(d.get(), 0);
    std::vector<std::uint32_t> kinds;
    for (const auto& m : marks) kinds.push_back(m.kind);
    // space, tab, no-break space, the end; the line break, then the end
    // marked with the page break after it (on the empty line after the break).
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 1, 0, 2, 3, 4}));
    // A width of 0 is allowed, since a mark may stand at a point instead of over a glyph, but each
    // mark needs a height to be drawn at.
    for (const auto& m : marks) {
        EXPECT_GE(m.width, 0);
        EXPECT_GT(m.height, 0);
    }
    // The comparison of kinds above is an EXPECT and lets the test go on, so the size has to be
    // made certain before marks 3 to 5 are indexed.
    ASSERT_GE(marks.size(), 6u);
    EXPECT_EQ(marks[3].width, 0);
    EXPECT_GT(marks[5].y, marks[4].y) << "the end mark sits on the line after the break";
    std::size_t count = 0;
    TavrinelFormatMark one;
    // With room for one mark the call still succeeds and reports the full count, so the count and
    // not the status tells a caller that its array was too small.
    EXPECT_EQ(tavrinel_doc_format_marks(d.get(), 0, &one, 1, &count), 0) << "a short array is no error";
    EXPECT_EQ(count, marks.size());
    // A null array is accepted only together with room 0, the form marks_of() uses to ask for the
    // count.
    EXPECT_EQ(tavrinel_doc_format_marks(d.get(), 0, nullptr, 1, &count), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_doc_format_marks(d.get(), 5, nullptr, 0, &count), -4);
    EXPECT_EQ(last_error(), "нет страницы 5 / no page 5");
}

TEST(DocPages, LineSpans) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "span of words"), 0);
    const Line l = line_of(d.get(), 0, 0);
    // The offsets below index into this very text: "span" is 0 to 4, "of" is 5 to 7 and "words" is
    // 8 to 13, the end not included.
    ASSERT_EQ(l.text, "span of words");
    std::int64_t x = 0, w = 0;
    ASSERT_EQ(tavrinel_doc_line_span(d.get(), 0, 0, 8, 13, &x, &w), 0);
    EXPECT_EQ(x + w, l.x + l.width) << "a range at the end reaches the line's right edge";
    std::int64_t x0 = 0, w0 = 0;
    ASSERT_EQ(tavrinel_doc_line_span(d.get(), 0, 0, 0, 4, &x0, &w0), 0);
    EXPECT_EQ(x0, l.x);
    // "span" must end left of where "words" begins, since " of " lies between them.
    EXPECT_LT(x0 + w0, x);
    // An empty range is refused instead of giving a span of width 0, so a caller has to handle a
    // bare caret position by itself.
    EXPECT_EQ(tavrinel_doc_line_span(d.get(), 0, 0, 4, 4, &x, &w), -3);
    EXPECT_EQ(last_error(), "нет глифов в 4..4 / no glyphs in the range");
    EXPECT_EQ(tavrinel_doc_line_span(d.get(), 0, 0, 0, 4, nullptr, &w), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
}

// Builds only the start of a PNG, its signature and header chunk, 33 bytes in all. It can
// therefore claim any size without pixel data behind it.
tm::Bytes png_header(std::uint32_t width, std::uint32_t height) {
    tm::Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    // Marks where the chunk's type begins, just after the length field. The checksum covers the
    // type and the data but not the length, so it is taken from here.
    const std::size_t chunk = out.size();
    for (const char c : {'I', 'H', 'D', 'R'}) out.push_back(static_cast<std::uint8_t>(c));
    // PNG numbers are stored with the highest byte first, hence the shifts from 24 down to 0: a
    // width of 5 becomes 0, 0, 0, 5.
    for (const std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    for (const std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
    // Must come after the last data byte is in place: it covers 17 bytes, 4 of type and 13 of
    // data, and is then appended after them.
    const std::uint32_t crc = tavrinel_archive::crc32::crc32({out.data() + chunk, out.size() - chunk});
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
    return out;
}

// A cut picture and one of 67,108,865 pixels: the page is drawn with a frame in their place.
TEST(DocPages, PicturesThatCannotBeDrawnLeaveThePage) {
    REQUIRE_FONTS();
    tm::Paragraph p = para("Text beside ");
    // Both pictures share a paragraph with text, so neither may take the words or the rest of the
    // page down with it.
    for (const char* name : {"media/cut.png", "media/huge.png"})
        p.inlines.push_back(tm::Inline::Picture{
            name, tavrinel_core::units::Length{INCH}, tavrinel_core::units::Length{INCH}, {}, "", face(), {}});
    tm::Document document = document_of({tm::Block(std::move(p))});
    tm::Bytes whole = png(40, 40, 0x000000);
    // The first 33 bytes are the signature and the header chunk, so the picture still states its
    // size of 40 by 40 but breaks off in what follows.
    document.media["media/cut.png"] = tm::Media{"image/png", tm::Bytes(whole.begin(), whole.begin() + 60)};
    // 5 times 13421773 is 67108865, one more than 2 to the power 26, and there are no pixels
    // behind the claim.
    document.media["media/huge.png"] = tm::Media{"image/png", png_header(5, 13421773)};
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get()) << last_error();
    constexpr std::uint32_t W = 612, H = 300;
    // Starts as zeros, so a pixel the renderer left alone would count as dark and not as white,
    // and a page whose background was not painted would fail the check on white below.
    std::vector<std::uint8_t> pixels(W * H * 4, 0);
    ASSERT_EQ(tavrinel_doc_render_page(d.get(), 0, 1.0f, pixels.data(), W * 4, W, H), 0);
    std::size_t dark = 0, white = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The first channel alone decides what is dark. Grey pixels at the edges of letters may
        // fall into neither count.
        if (pixels[i] < 128) ++dark;
        if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) ++white;
    }
    EXPECT_GT(dark, 0u) << "the text is drawn";
    // More than nine tenths of the 612 * 300 = 183600 pixels have to be pure white, that is more
    // than 165240.
    EXPECT_GT(white, pixels.size() / 4 * 9 / 10) << "and no picture: a drawn one would be 72 by 72 of black";
}

// Every pixel that is not white lies within a pixel of a reported line box;
// zoom 2 scaled down to zoom 1's size matches zoom 1 within a bound.
TEST(DocPages, PixelsLieInTheReportedBoxes) {
    REQUIRE_FONTS();
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3 with PIL (python3-pil)");
    tm::Document document = sample();
    // Text only: rules of tables and pictures are no line's.
    auto& blocks = document.sections[0].blocks;
    // Removes the table, for which paragraph() gives null, and the paragraphs with a picture or a
    // note reference. The null test has to come first, as the lambda goes on to read p->inlines.
    // The two headings and the six long paragraphs remain, along with the header and footer.
    std::erase_if(blocks, [](const tm::Block& b) {
        const tm::Paragraph* p = b.paragraph();
        return !p || std::any_of(p->inlines.begin(), p->inlines.end(), [](const tm::Inline& i) {
            return i.as<tm::Inline::Picture>() || i.as<tm::Inline::NoteRef>();
        });
    });
    Doc d = make(std::move(document));
    // Declared ahead of the streams that write into it, so it is destroyed after them.
    ffi_test::TempDir dir;
    std::ofstream boxes(dir / "boxes.txt");
    for (std::uint32_t page = 0; page < tavrinel_doc_page_count(d.get()); ++page) {
        std::int64_t w = 0, h = 0;
        ASSERT_EQ(tavrinel_doc_page_size(d.get(), page, &w, &h), 0);
        for (const float zoom : {1.0f, 2.0f}) {
            // Page units become pixels at 72 to the inch times the zoom, rounded up so that a part
            // of a pixel at the edge still gets a column: 7772400 units give 612 at zoom 1 and
            // 1224 at zoom 2.
            const auto width = static_cast<std::uint32_t>(std::ceil(w * 72.0 * zoom / INCH));
            const auto height = static_cast<std::uint32_t>(std::ceil(h * 72.0 * zoom / INCH));
            std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
            ASSERT_EQ(tavrinel_doc_render_page(d.get(), page, zoom, rgba.data(), width * 4, width, height), 0);
            // The zoom is cut to a whole number for names such as "page0-2.rgba". This works for 1
            // and 2, but a zoom of 1.5 would overwrite the file of zoom 1.
            std::ofstream out(dir / ("page" + std::to_string(page) + "-" + std::to_string(int(zoom)) + ".rgba"),
                              std::ios::binary);
            // A short text line gives the size and the raw pixels follow it. Binary mode keeps
            // bytes that happen to equal a newline from being translated.
            out << width << ' ' << height << '\n';
            out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        }
        // Boxes are in page units and do not depend on the zoom, so each page writes its lines
        // once, outside the zoom loop.
        for (const Line& l : lines_of(d.get(), page))
            boxes << page << ' ' << l.x << ' ' << l.y << ' ' << l.width << ' ' << l.height << '\n';
    }
    // The picture files close at the end of each pass, but this stream lives on to the end of the
    // test. It is closed here so that its buffered lines are on disk before the script reads them.
    boxes.close();
    const std::string script =
        ffi_test::read_file(std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-ffi/tests/doc/pixels_in_boxes.py");
    const std::string out = ffi_test::python(script, {dir.path().string()}, dir);
    // The script does the pixel comparison, and its whole output has to be this one line; anything
    // else it prints appears in the failure message.
    EXPECT_EQ(out, "ok\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
