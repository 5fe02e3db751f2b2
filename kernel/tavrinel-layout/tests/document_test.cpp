/*
 * Checks how page items and region ranges respond to clipping, moving, copying and joining. An
 * item travels as a PageItem variant that clip_inline_image and translate change in place, so each
 * result is read back from the object passed in. Clipping can even replace the alternative held,
 * turning an Image into a Drawing. A Page pairs its item vector with half-open index ranges, and
 * append, prepend and clone have to keep the two in step.
 */
#include "tavrinel-layout/document.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;

Length L(std::int64_t v) {
    return Length{v};
}

// x and width stay fixed at 100 and 400, so a case varies only the vertical placement that
// clipping looks at.
Image image(std::int64_t y, std::int64_t h) {
    return Image{"image1.png", L(100), L(y), L(400), L(h)};
}

// The four crop values, the set flag and the nonzero b and c terms give every part of the drawing
// something to lose, so a clip or move that resets one of them shows up.
Drawing picture_drawing(std::int64_t clip_y, std::int64_t clip_h) {
    return Drawing{Picture{"p.png", {1, 2, 3, 4}, true}, Affine{L(400), L(5), L(6), L(300), L(100), L(50)},
                   Clip{L(100), L(clip_y), L(400), L(clip_h)}};
}

// An image is dropped when its bottom edge is at or above top, and kept as it is when its top edge
// is at or below it. Only a real cut converts it: y 600 and height 1000 end at 1600, so with top
// 1000 the clip starts at 1000 and is 600 high.
TEST(ClipInlineImage, ImagesAtBothEdges) {
    struct Case {
        const char* what;
        std::int64_t y, height, top;
        bool keeps;
        bool becomes_drawing;
        std::int64_t clip_y, clip_h;
    } cases[] = {
        {"bottom edge on top", 0, 1000, 1000, false, false, 0, 0}, {"wholly above", 0, 1000, 5000, false, false, 0, 0},
        {"top edge on top", 1000, 500, 1000, true, false, 0, 0},   {"wholly below", 2000, 500, 1000, true, false, 0, 0},
        {"cut across", 600, 1000, 1000, true, true, 1000, 600},    {"one EMU left", 0, 1001, 1000, true, true, 1000, 1},
    };
    for (const Case& c : cases) {
        PageItem item = image(c.y, c.height);
        EXPECT_EQ(clip_inline_image(item, L(c.top)), c.keeps) << c.what;
        // A false return tells the caller to discard the item, so what is left in it is not
        // examined.
        if (!c.keeps) continue;
        if (!c.becomes_drawing) {
            ASSERT_TRUE(std::holds_alternative<Image>(item)) << c.what;
            EXPECT_EQ(std::get<Image>(item).y, L(c.y)) << c.what;
            continue;
        }
        // ASSERT rather than EXPECT, because the std::get calls below would throw on another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<Drawing>(item)) << c.what;
        const Drawing& d = std::get<Drawing>(item);
        const Picture& p = std::get<Picture>(d.kind);
        EXPECT_EQ(p.media, "image1.png");
        EXPECT_EQ(p.crop, (std::array<std::int32_t, 4>{}));
        EXPECT_FALSE(p.required);
        // Not squashed: the whole picture keeps its map, only the clip shrinks.
        EXPECT_EQ(d.transform.a, L(400));
        // With b and c zero the map only scales and shifts: a and d hold the full width and
        // height, e and f the original corner. That corner stays at y even when it lies above top.
        EXPECT_EQ(d.transform.b, L(0));
        EXPECT_EQ(d.transform.c, L(0));
        EXPECT_EQ(d.transform.d, L(c.height));
        EXPECT_EQ(d.transform.e, L(100));
        EXPECT_EQ(d.transform.f, L(c.y));
        EXPECT_EQ(d.clip.x, L(100));
        EXPECT_EQ(d.clip.y, L(c.clip_y)) << c.what;
        EXPECT_EQ(d.clip.width, L(400));
        EXPECT_EQ(d.clip.height, L(c.clip_h)) << c.what;
    }
}

// A picture that is already a Drawing is judged by its clip, not by its transform. A clip from 500
// to 900 cut at 700 keeps 700 to 900, hence height 200, while a clip ending exactly on 700 leaves
// nothing.
TEST(ClipInlineImage, PictureDrawingsShrinkTheirClipOnly) {
    struct Case {
        const char* what;
        std::int64_t clip_y, clip_h, top;
        bool keeps;
        std::int64_t want_y, want_h;
    } cases[] = {
        {"clip bottom on top", 0, 700, 700, false, 0, 0},
        {"clip starts on top", 700, 300, 700, true, 700, 300},
        {"cut across", 500, 400, 700, true, 700, 200},
    };
    for (const Case& c : cases) {
        PageItem item = picture_drawing(c.clip_y, c.clip_h);
        EXPECT_EQ(clip_inline_image(item, L(c.top)), c.keeps) << c.what;
        if (!c.keeps) continue;
        const Drawing& d = std::get<Drawing>(item);
        EXPECT_EQ(d.clip.y, L(c.want_y)) << c.what;
        EXPECT_EQ(d.clip.height, L(c.want_h)) << c.what;
        EXPECT_EQ(d.transform.f, L(50)) << c.what;
        EXPECT_EQ(std::get<Picture>(d.kind).crop, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
        EXPECT_TRUE(std::get<Picture>(d.kind).required);
    }
}

// Kinds other than pictures are kept even when they lie wholly above top, as these do with bottoms
// at 10 or less against 1000.
TEST(ClipInlineImage, OtherItemsAreLeftAlone) {
    std::vector<PageItem> items = {
        Rect{L(0), L(0), L(10), L(10), 0xFF0000},
        Ellipse{std::nullopt, 0x00FF00, L(0), L(0), L(10), L(10)},
        Drawing{Shape{std::nullopt, 0x0000FF, true}, Affine{L(10), {}, {}, L(10), {}, {}},
                Clip{L(0), L(0), L(10), L(10)}},
        TextMap{},
        Glyphs{},
    };
    for (PageItem& item : items) {
        const std::size_t kind = item.index();
        EXPECT_TRUE(clip_inline_image(item, L(1000))) << kind;
        EXPECT_EQ(item.index(), kind);
    }
    // The index check above cannot see a changed clip inside a Drawing, so the shape is clipped
    // once more and its clip read. It would have moved to 1000 if shapes were treated like
    // pictures.
    PageItem shape = items[2];
    clip_inline_image(shape, L(1000));
    EXPECT_EQ(std::get<Drawing>(shape).clip.y, L(0));
}

// The two shifts differ in size and sign, so swapped axes or a dropped minus cannot pass.
TEST(Translate, EveryVariantMovesItsPlacingFields) {
    const Length dx = L(7), dy = L(-3);
    auto text = std::make_shared<const std::string>("ab");
    PageItem glyphs =
        Glyphs{{{{0, 1}, L(10), L(5), 3}, {{1, 2}, L(20), L(-2), 4}}, text, L(12700), L(100), 1, 0, false};
    translate(glyphs, dx, dy);
    const Glyphs& g = std::get<Glyphs>(glyphs);
    EXPECT_EQ(g.glyphs[0].x, L(17));
    EXPECT_EQ(g.glyphs[1].x, L(27));
    // dy is an offset from the baseline, so it must stay put: moving it along with the baseline
    // would shift the glyph vertically twice.
    EXPECT_EQ(g.glyphs[0].dy, L(5));
    EXPECT_EQ(g.glyphs[1].dy, L(-2));
    EXPECT_EQ(g.baseline, L(97));
    EXPECT_EQ(g.size, L(12700));

    auto moved_box = [&](PageItem item) {
        translate(item, dx, dy);
        return std::visit(
            [](const auto& v) -> std::pair<Length, Length> {
                using T = std::decay_t<decltype(v)>;
                // Glyphs and Drawing are placed by other fields and are checked separately. The
                // branch must be if constexpr, since std::visit instantiates the lambda for every
                // alternative and v.x has to compile only where it exists.
                if constexpr (std::is_same_v<T, Glyphs> || std::is_same_v<T, Drawing>)
                    return {};
                else
                    return {v.x, v.y};
            },
            item);
    };
    const std::pair<const char*, PageItem> boxed[] = {
        {"image", Image{"m", L(1), L(2), L(3), L(4)}},
        {"rect", Rect{L(1), L(2), L(3), L(4), 0}},
        {"ellipse", Ellipse{std::nullopt, std::nullopt, L(1), L(2), L(3), L(4)}},
        {"text map", TextMap{nullptr, nullptr, L(1), L(2), L(3), L(4), L(5), L(6), {0, 0}}},
    };
    // The boxes start at (1, 2), so the move by (7, -3) has to land on (8, -1).
    for (const auto& [what, item] : boxed) EXPECT_EQ(moved_box(item), std::make_pair(L(8), L(-1))) << what;

    // Transform and clip have to move together, or the picture would slide behind its own window.
    // Only e and f change in the transform; a and b are scale and skew terms.
    PageItem drawing = picture_drawing(50, 100);
    translate(drawing, dx, dy);
    const Drawing& d = std::get<Drawing>(drawing);
    EXPECT_EQ(d.transform.e, L(107));
    EXPECT_EQ(d.transform.f, L(47));
    EXPECT_EQ(d.transform.a, L(400));
    EXPECT_EQ(d.transform.b, L(5));
    EXPECT_EQ(d.clip.x, L(107));
    EXPECT_EQ(d.clip.y, L(47));
    EXPECT_EQ(d.clip.width, L(400));
    EXPECT_EQ(d.clip.height, L(100));

    PageItem sized = Rect{L(1), L(2), L(3), L(4), 0};
    translate(sized, dx, dy);
    EXPECT_EQ(std::get<Rect>(sized).width, L(3));
    EXPECT_EQ(std::get<Rect>(sized).height, L(4));
}

// Comparing shared_ptr values compares addresses, so these checks demand the very same text,
// source and stops objects, not equal copies. The glyph and region vectors must be separate, so
// that editing the clone leaves the page alone.
TEST(PageClone, SharesTheSharedAndCopiesTheOwned) {
    auto text = std::make_shared<const std::string>("hello");
    auto source = std::make_shared<const TextSource>(TextSource{{}, text, 42, 0, std::nullopt});
    auto stops = std::make_shared<const std::vector<CaretStop>>(std::vector<CaretStop>{{0, L(0)}, {5, L(100)}});
    Page page;
    page.items = {Glyphs{{{{0, 5}, L(1), L(0), 9}}, text, L(1), L(1), 0, 0, false},
                  TextMap{source, stops, L(0), L(0), L(0), L(0), L(0), L(0), {0, 5}}};
    page.regions = {{0, 1, RegionKind::Header}};
    Page copy = page.clone();
    EXPECT_EQ(std::get<Glyphs>(copy.items[0]).text, text);
    EXPECT_EQ(std::get<TextMap>(copy.items[1]).source, source);
    EXPECT_EQ(std::get<TextMap>(copy.items[1]).stops, stops);
    std::get<Glyphs>(copy.items[0]).glyphs[0].glyph = 1;
    EXPECT_EQ(std::get<Glyphs>(page.items[0]).glyphs[0].glyph, 9);
    copy.regions.clear();
    EXPECT_EQ(page.regions.size(), 1u);
}

// Ranges are half-open item indexes, and items outside every range are body content.
TEST(PageRegions, AppendJoinsAndPrependShifts) {
    auto rects = [](std::size_t n) { return std::vector<PageItem>(n, Rect{}); };
    Page page;
    EXPECT_TRUE(page.items.empty());
    EXPECT_TRUE(page.regions.empty());

    page.append(rects(2), RegionKind::Footnotes);
    page.append(rects(1), RegionKind::Footnotes);  // joins: same kind, adjacent
    page.append({}, RegionKind::Endnotes);         // nothing added, nothing noted
    page.items.push_back(Rect{});                  // body content in between
    page.append(rects(1), RegionKind::Footnotes);  // not adjacent: a new entry
    page.append(rects(2), RegionKind::Endnotes);
    // Items 0 to 2 come from two joined appends, item 3 is the body rectangle no range covers,
    // item 4 starts a new range because 3 lies between, and 5 and 6 are the endnotes.
    EXPECT_EQ(page.regions,
              (std::vector<Region>{
                  {0, 3, RegionKind::Footnotes}, {4, 5, RegionKind::Footnotes}, {5, 7, RegionKind::Endnotes}}));

    // Two items in front push every existing range up by two, so {4, 5} becomes {6, 7}. The empty
    // Footer prepend must leave no zero-length range behind.
    page.prepend(rects(2), RegionKind::Header);
    page.prepend({}, RegionKind::Footer);
    EXPECT_EQ(page.items.size(), 9u);
    EXPECT_EQ(page.regions, (std::vector<Region>{{0, 2, RegionKind::Header},
                                                 {2, 5, RegionKind::Footnotes},
                                                 {6, 7, RegionKind::Footnotes},
                                                 {7, 9, RegionKind::Endnotes}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
