/*
 * Lays out small header and footer stories and checks where their items land on an A4 page. A
 * story passes through chrome_items, which sorts the result into items behind and in front of the
 * text, and place_headers_footers then merges both lists into a Page whose items and regions
 * already exist. Expected positions are worked out from the section's page size, margins and
 * distances.
 */
#include "tavrinel-layout/context/flat_blocks.h"
#include "tavrinel-layout/pages/chrome.h"

#include <gtest/gtest.h>

#include "model_builder.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using namespace tavrinel_layout::document;

// At 36000 EMU to the millimetre the page is 210 by 297 mm. Top, bottom, header and footer
// distances all differ, so a position taken from the wrong one misses its expected value.
tm::SectionProps a4() {
    tm::SectionProps p;
    p.page_width = Length{7560000};
    p.page_height = Length{10692000};
    p.margin_left = p.margin_right = Length{2 * CM};
    p.margin_top = Length{2 * CM};
    p.margin_bottom = Length{5 * CM};
    p.footer_distance = Length{125 * CM / 100};
    p.header_distance = Length{CM};
    return p;
}

tm::Inline anchored_picture(std::int64_t w, std::int64_t h, tm::Anchor anchor) {
    return tm::Inline::Picture{"logo.png", Length{w}, Length{h}, {}, "", font_props(), anchor};
}

TEST(FlatBlocks, EmptyListHasNothing) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    const FlatBlocks f = flat_blocks(laid.ctx, {}, Length{INCH});
    EXPECT_TRUE(f.items.empty());
    EXPECT_EQ(f.height.emu, 0);
}

TEST(ChromeItems, FooterRestsOnTheFooterDistance) {
    REQUIRE_BUNDLE();
    // An exact line height makes the footer 2 cm tall whatever the font's own metrics are, which
    // lets the test compute its top.
    tm::ParaProps exact;
    exact.line = tm::styles::LineRule::exact(Length{2 * CM});
    const std::vector<tm::Block> footer = {para({text("footer")}, exact)};
    Laid laid(doc_with());
    const ChromeItems c = chrome_items(laid.ctx, footer, a4(), true);
    ASSERT_FALSE(c.front.empty());
    const auto& map = std::get<TextMap>(c.front[0]);
    // The story is placed upwards from the page's bottom edge: 1.25 cm of footer distance plus the
    // 2 cm line give 3.25 cm. The 5 cm bottom margin plays no part.
    EXPECT_EQ(map.y.emu, 10692000 - 325 * CM / 100);
    EXPECT_EQ(map.x.emu, 2 * CM);
    EXPECT_TRUE(c.behind.empty());
}

TEST(ChromeItems, FloatPositions) {
    REQUIRE_BUNDLE();
    using tm::styles::Alignment;
    using tm::styles::AnchorRel;
    // Width and height differ so that an alignment using the wrong one is caught.
    const std::int64_t W = INCH, H = 2 * INCH;
    struct Case {
        const char* what;
        bool footer;
        tm::Anchor anchor;
        std::int64_t x, y;  // expected, page coordinates; y relative to the story's top when paragraph-relative
        // The anchors below list the horizontal reference, offset and alignment, then the same
        // three for the vertical. Alignment::Right on the vertical axis means the bottom edge.
        bool paragraph_y;
    } cases[] = {
        {"paragraph-relative centred sits half its height above",
         false,
         {AnchorRel::Page, Length{5}, std::nullopt, AnchorRel::Paragraph, {}, Alignment::Center},
         5,
         -INCH,
         true},
        {"margin-relative right-aligned in a footer",
         true,
         {AnchorRel::Margin, {}, Alignment::Right, AnchorRel::Page, Length{7}, std::nullopt},
         7560000 - 2 * CM - W,
         7,
         false},
        {"page-centred on the page",
         false,
         {AnchorRel::Page, {}, Alignment::Center, AnchorRel::Page, {}, Alignment::Center},
         (7560000 - W) / 2,
         (10692000 - H) / 2,
         false},
        {"margin-relative bottom",
         false,
         {AnchorRel::Column, Length{3}, std::nullopt, AnchorRel::Margin, {}, Alignment::Right},
         2 * CM + 3,
         10692000 - 5 * CM - H,
         false},
    };
    for (const Case& c : cases) {
        const std::vector<tm::Block> story = {para({text("x"), anchored_picture(W, H, c.anchor)})};
        Laid laid(doc_with());
        const ChromeItems items = chrome_items(laid.ctx, story, a4(), c.footer);
        const Image* img = nullptr;
        for (const PageItem& i : items.front)
            if (const auto* p = std::get_if<Image>(&i)) img = p;
        ASSERT_TRUE(img) << c.what;
        EXPECT_EQ(img->x.emu, c.x) << c.what;
        // A paragraph-relative y depends on where the story begins, so it is measured from the
        // first text line instead of being fixed. Centring a picture 2 inches high there puts its
        // top 1 inch above that line.
        const std::int64_t story_top = std::get<TextMap>(items.front[0]).y.emu;
        EXPECT_EQ(img->y.emu, c.y + (c.paragraph_y ? story_top : 0)) << c.what;
    }
}

TEST(PlaceHeadersFooters, BehindTextHeaderPictureGoesFirst) {
    REQUIRE_BUNDLE();
    tm::Anchor behind{tm::styles::AnchorRel::Page, {}, std::nullopt, tm::styles::AnchorRel::Page, {}, std::nullopt};
    behind.behind = true;
    const std::vector<tm::Block> header = {para({anchored_picture(INCH, INCH, behind), text("head")})};
    Laid laid(doc_with());
    ChromeItems items = chrome_items(laid.ctx, header, a4(), false);
    ASSERT_EQ(items.behind.size(), 1u);
    // The sizes are taken before the vectors are moved from below, because their contents cannot
    // be relied on afterwards.
    const std::size_t n = items.behind.size(), front = items.front.size();
    Page page;
    page.items = {Rect{}, Rect{}, Rect{}};
    page.regions = {{1, 3, RegionKind::Footnotes}};
    place_headers_footers(page, std::move(items.behind), std::move(items.front), RegionKind::Header);
    EXPECT_TRUE(std::holds_alternative<Image>(page.items[0]));
    // One behind item goes in at index 0, so the footnotes shift from {1, 3} to {2, 4}, and the
    // front items follow from 4. The header thus owns two separate ranges around the page's
    // earlier content.
    const std::vector<Region> want = {
        {0, n, RegionKind::Header}, {1 + n, 3 + n, RegionKind::Footnotes}, {3 + n, 3 + n + front, RegionKind::Header}};
    EXPECT_EQ(page.regions, want);
}

// With no items to add, neither a new Header range nor a shift of the existing Footer range may
// appear.
TEST(PlaceHeadersFooters, EmptyStoryAddsNothing) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    ChromeItems items = chrome_items(laid.ctx, {}, a4(), false);
    Page page;
    page.items = {Rect{}};
    page.regions = {{0, 1, RegionKind::Footer}};
    place_headers_footers(page, std::move(items.behind), std::move(items.front), RegionKind::Header);
    EXPECT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.regions, (std::vector<Region>{{0, 1, RegionKind::Footer}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
