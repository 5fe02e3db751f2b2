// The help page through the headless driver.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-hub/model/help_articles.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace event = tavrinel_platform::event;

struct Help {
    Driven d;
    explicit Help(double w = 1440, double h = 900, std::size_t article = 0)
        : d(w, h, 1, [&](app::App& a) {
              a.page = app::Page::Help;
              a.help_article = article;
          }) {
        d.driver->frame();
        d.driver->frame();
    }
    void wheel(double x, double y, double dy) {
        d.driver->host().post(event::MouseMove{x, y});
        d.driver->host().post(event::Wheel{0, dy});
        d.driver->host().pump();
    }
};

TEST(HelpPage, ListRowsAndTheShownArticle) {
    Help h(1440, 900, 7);
    for (const auto& a : help::ARTICLES) EXPECT_TRUE(h.d.has("Статья справки: " + std::string(a.title))) << a.title;
    // The list's title, not the body's own heading.
    EXPECT_TRUE(h.d.has("Справка: Сортировка и отмена в Vizaza"));
    EXPECT_FALSE(h.d.has("Справка: Фильтр, сортировка и отмена в Vizaza"));
    const auto row = h.d.rect_of("Статья справки: Открытие файла через Vav");
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, (tavrinel_ui::geom::Rect{232, 110, 0.34f * 1100 - 24, 40}));
    Help past(1440, 900, 42);
    EXPECT_TRUE(past.d.has("Справка: Клавиатура и доступность"));
}

TEST(HelpPage, ListWidthByContentWidth) {
    struct Row {
        double window;
        float list;
    };
    // W is the window less the 220 of the rail: under 620 the list keeps 0.34 × 620.
    for (const Row r :
         {Row{700, 0.34f * 620}, Row{839, 0.34f * 620}, Row{1000, 0.34f * 780}, Row{1920, 0.34f * 1100}}) {
        SCOPED_TRACE(r.window);
        Help h(r.window, 900);
        const auto text = h.d.rect_of("Справка: Открытие файла через Vav");
        ASSERT_TRUE(text);
        EXPECT_FLOAT_EQ(text->x, 220 + r.list);
    }
}

TEST(HelpPage, ScrollStaysInBoundsAndResetsOnAnotherArticle) {
    // A short window, so the article is taller than its area.
    Help h(1000, 400, 7);
    auto& a = h.d.app();
    ASSERT_GT(a.help_extent, 400 - 26 - 44);
    const float most = a.help_extent - (400 - 26 - 44);
    h.wheel(800, 200, -3);
    EXPECT_EQ(a.help_scroll, 0) << "no scrolling above the top";
    for (int i = 0; i < 200 && a.help_scroll < most; ++i) h.wheel(800, 200, 3);
    EXPECT_FLOAT_EQ(a.help_scroll, most);
    h.wheel(800, 200, 3);
    EXPECT_FLOAT_EQ(a.help_scroll, most) << "no scrolling past the bottom";
    // Over the list the wheel leaves the article alone.
    h.wheel(300, 200, -3);
    EXPECT_FLOAT_EQ(a.help_scroll, most);
    ASSERT_TRUE(h.d.driver->click_named("Статья справки: Формулы в Vizaza"));
    EXPECT_EQ(a.help_article, 6u);
    EXPECT_EQ(a.help_scroll, 0);
    EXPECT_TRUE(h.d.has("Справка: Формулы в Vizaza"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
