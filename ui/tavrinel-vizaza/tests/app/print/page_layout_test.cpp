// The page-layout view through whole frames: the page count, the scale
// bounds, scrolling by keys and wheel, the zones and leaving the view.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/print/page_layout.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace pl = tavrinel_vizaza::app::page_layout;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::geom::Rect;

// Nodes come back in the order access_nodes() lists them, as the view drew them in its last frame,
// so a test runs frame() before asking. The result is empty when no page is on show, and front()
// or back() then has nothing to refer to.
std::vector<tavrinel_ui::ui::AccessNode> pages(const Window& w) {
    std::vector<tavrinel_ui::ui::AccessNode> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.name.starts_with("Страница ")) out.push_back(n);
    return out;
}

TEST(PageLayout, PaperByKindAndOrientation) {
    struct Row {
        std::uint32_t kind;
        bool landscape;
        double w, h;
    } rows[] = {{9, false, 210, 297}, {0, false, 210, 297}, {1, false, 215.9, 279.4},
                {8, false, 297, 420}, {5, false, 297, 420}, {9, true, 297, 210}};
    // Kind 0 gives the same sheet as 9, and 5 the same as 8. Landscape swaps the sides: 210 x 297
    // becomes 297 x 210.
    for (const Row& r : rows) {
        TavrinelPageSetup s{};
        s.paper_size = r.kind;
        s.landscape = r.landscape;
        // Pair equality compares the doubles exactly, so a size that picks up rounding error on
        // the way fails here.
        EXPECT_EQ(pl::paper_mm(s), (std::pair<double, double>{r.w, r.h})) << r.kind;
    }
}

TEST(PageLayout, ScaleNeverAboveFitNorBelowAFifth) {
    const double a4 = 210 * pl::PX_PER_MM;
    struct Row {
        float zoom, view;
        float scale;
    } rows[] = {
        {1, 2000, 1},
        {2, 2000, 1},                                   // above 100 %: no larger than its fit
        {2, 500, static_cast<float>((500 - 80) / a4)},  // the fit to width
        {1, 100, 0.2f},                                 // a narrow window: a fifth of the paper
        {0.5f, 2000, 0.5f},
    };
    // The fit is the view width less 80 pixels, over the page width. At a view of 100 that leaves
    // 20 pixels, far under a fifth of the paper, and the lower bound of 0.2 wins over the fit.
    for (const Row& r : rows) EXPECT_NEAR(pl::page_scale(r.zoom, r.view, a4), r.scale, 1e-5) << r.zoom << " " << r.view;
}

TEST(PageLayout, ASheetPrintingNothingShowsOnePage) {
    Window w(blank_app(), 1000, 800);
    w.app.page_layout_view = true;
    w.frame();
    const auto p = pages(w);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().name, "Страница 1 из 1");
}

TEST(PageLayout, KeysScrollByAPageAndStayInRange) {
    Window w(app_over("overlay.xlsx"), 1000, 700);
    w.app.page_layout_view = true;
    w.frame();
    const auto setup = w.app.book.page_setup(0);
    const double page_h = pl::paper_mm(setup).second * pl::PX_PER_MM;
    const float s = pl::page_scale(w.app.zoom, 1000, pl::paper_mm(setup).first * pl::PX_PER_MM);
    // The gap between pages is added after scaling, so it keeps its pixel size at any zoom.
    const float pitch = static_cast<float>(page_h * s + pl::GAP);
    const auto count = pages(w).front().name;
    EXPECT_EQ(count, "Страница 1 из 3");  // the area A1:F60 with breaks before rows 21 and 41
    struct Row {
        std::uint32_t key;
        float scroll;
    } rows[] = {{key::PageUp, 0}, {key::PageDown, pitch}, {key::Home, 0}};
    // The rows share one window, so each key starts from the scroll the last one left: PageUp at
    // the top stays at 0, PageDown goes one pitch down, Home comes back.
    for (const Row& r : rows) {
        w.key(r.key);
        w.frame();
        EXPECT_NEAR(w.app.page_layout_scroll, r.scroll, 0.01) << r.key;
    }
    w.key(key::End);
    w.frame();
    const float band_h = w.app.cells_rect.height;  // unchanged while the grid is away
    (void)band_h;
    // The subtracted parts sum to 244, leaving 456 of the 700 pixels for the pages. End stops
    // where the last of the content meets that height, or at 0 when everything fits.
    const double most = pl::content_height(3, page_h, s) - (700 - 36 - 126 - 30 - 28 - 24);
    EXPECT_NEAR(w.app.page_layout_scroll, std::max(most, 0.0), 0.5);
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.page_layout_view);
}

TEST(PageLayout, WheelScrollsAndOtherKeysAreDropped) {
    Window w(app_over("overlay.xlsx"), 1000, 700);
    w.app.page_layout_view = true;
    w.frame();
    w.move(500, 400);
    w.wheel(120);  // towards the user: down the pages
    w.key('x');
    w.frame();
    EXPECT_FLOAT_EQ(w.app.page_layout_scroll, 120);
    // The letter is swallowed by the view: it does not stay in the queue, and the first cell still
    // reads "1", so no typing began in the hidden grid.
    EXPECT_TRUE(w.ia.keys.empty());
    EXPECT_EQ(w.app.book.input(0, 0, 0), "1");
}

TEST(PageLayout, ADoubleClickOnThePageBodyGoesToItsFirstCell) {
    Window w(app_over("overlay.xlsx"), 1000, 700);
    w.app.page_layout_view = true;
    w.frame();
    w.key(key::PageDown);
    w.frame();
    Rect second{};
    for (const auto& n : pages(w))
        if (n.name == "Страница 2 из 3") second = n.rect;
    // The rectangle keeps zero height if page 2 was not found, which stops the test before it
    // clicks at a meaningless point.
    ASSERT_GT(second.h, 0);
    const float x = second.x + second.w / 2, y = second.y + second.h / 2;
    w.click(x, y);
    w.frame();
    w.click(x, y);
    w.frame();
    EXPECT_FALSE(w.app.page_layout_view);
    // Page 2 starts after the break before row 21, which is row 20 counted from zero.
    EXPECT_EQ(w.app.anchor, (vz::Cell{20, 0}));
    EXPECT_EQ(w.app.cursor, (vz::Cell{20, 0}));
}

TEST(PageLayout, HeaderZoneOffersItsTextAndADoubleClickOpensItsEditor) {
    Window w(app_over("overlay.xlsx"), 1000, 700);
    w.app.page_layout_view = true;
    w.frame();
    const Rect first = pages(w).front().rect;
    // Three pixels under the top edge of the page lies in the header zone. Unlike a double click
    // on the body, one here leaves the view open beneath the dialog.
    w.move(first.x + first.w / 2, first.y + 3);
    w.frame();
    w.click(first.x + first.w / 2, first.y + 3);
    w.frame();
    w.click(first.x + first.w / 2, first.y + 3);
    w.frame();
    ASSERT_TRUE(w.app.hf_dialog);
    EXPECT_EQ(w.app.hf_dialog->kind, 0);
    EXPECT_TRUE(w.app.page_layout_view);
}

TEST(PageLayout, AThousandPagesAtAQuarterTouchOnlyWhatShows) {
    App a = blank_app();
    std::vector<std::uint32_t> breaks;
    // The breaks run 4, 8, ... 3996: 999 of them, cutting 1000 pages of four rows. The text in row
    // 3999 lies on the last page, so the printed range reaches that far.
    for (std::uint32_t r = 1; r < 1000; ++r) breaks.push_back(r * 4);
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "начало"));
    ASSERT_TRUE(a.book.set_input(0, 3999, 0, "конец"));
    ASSERT_TRUE(a.book.set_page_breaks(0, 1, breaks));
    a.zoom = 0.25f;
    a.page_layout_view = true;
    Window w(std::move(a), 1000, 700);
    w.frame();
    EXPECT_EQ(pages(w).front().name, "Страница 1 из 1000");
    for (int i = 0; i < 5; ++i) {
        w.key(key::PageDown);
        w.frame();
    }
    w.key(key::End);
    w.frame();
    EXPECT_EQ(pages(w).back().name, "Страница 1000 из 1000");
    // Nodes exist for the pages near the scroll position, not for all 1000, which keeps the cost
    // of a frame apart from the length of the sheet.
    EXPECT_LT(pages(w).size(), 20u);
}

}  // namespace TAVRINEL_FILE_LOCAL
