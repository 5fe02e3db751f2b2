/*
 * Runs the template gallery page, its details pane and the enlarged preview in a test harness,
 * finding nodes by name, clicking them and reading the page state afterwards. Fixture draws the
 * gallery, Pane the details, and Zoomed adds a cached preview and the overlay. A click is handled
 * by the next drawn frame, so the order of click and frame calls matters. Tests with real folders
 * also need polling: the catalogue view must load before its cards can be found, and pictures
 * arrive through alternating polls and frames.
 */
#include "tavrinel-hub/app/pages/templates/gallery.h"

#include <gtest/gtest.h>

#include "documents.h"
#include "harness.h"
#include "tavrinel-hub/app/pages/templates/grid.h"
#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"
#include "testing/temp_dir.h"
#include "workers.h"

#include <fstream>

#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using namespace tavrinel_hub::template_gallery;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::AccessNode;
using tavrinel_ui::ui::Id;

// Matches the full name and returns the first hit, or nothing. The node is a copy, so a rectangle
// found here can still be clicked after later frames.
std::optional<AccessNode> node(const ui_test::Harness& h, std::string_view name) {
    for (const auto& n : h.nodes())
        if (n.name == name) return n;
    return std::nullopt;
}

void click(ui_test::Harness& h, const AccessNode& n) {
    h.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
}

// The gallery over the whole window, with settings kept in memory. frame() returns a card only
// when that very frame asked to create one, since made starts empty each time.
struct Fixture {
    explicit Fixture(float w = 1000, float h = 700) : harness(w, h), page_rect{0, 0, w, h} {}
    std::optional<Card> frame() {
        std::optional<Card> made;
        harness.frame([&](auto& ui) { made = page.draw(ui, page_rect, settings); });
        return made;
    }
    ui_test::Harness harness;
    Rect page_rect;
    Page page;
    settings::Settings settings = settings::Settings::memory();
};

TEST(TemplatePage, Geometry) {
    EXPECT_EQ(filter_width(499), 106);
    EXPECT_EQ(filter_width(500), 150);
    struct Case {
        float available;
        std::size_t columns;
        float width;
    };
    // A card is at least 176 wide with gaps of 12, so two columns need 2 × 176 + 12 = 364 and
    // three need 552. Spare width is shared: 2000 takes ten columns of (2000 − 9 × 12) / 10 =
    // 189.2. Below one least width there is still one column, as wide as the space.
    const Case cases[] = {{100, 1, 100}, {363, 1, 363}, {364, 2, 176}, {552, 3, 176}, {2000, 10, 189.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        const auto s = grid_shape(c.available);
        EXPECT_EQ(s.columns, c.columns);
        EXPECT_FLOAT_EQ(s.card_width, c.width);
    }
    for (const float w : {499.0f, 500.0f}) {
        Fixture f(w, 600);
        f.frame();
        f.frame();
        const auto row = node(f.harness, "Приложение: Все приложения");
        ASSERT_TRUE(row);
        EXPECT_FLOAT_EQ(row->rect.w, w < 500 ? 106 : 150);
        const auto sort = node(f.harness, "Сортировка: По имени");
        ASSERT_TRUE(sort);
        EXPECT_FLOAT_EQ(sort->rect.w, w - 156);
    }
    // 200 − 156 leaves 44, so the sort button falls back to its least width of 100.
    Fixture narrow(200, 600);
    narrow.frame();
    narrow.frame();
    const auto sort = node(narrow.harness, "Сортировка: По имени");
    ASSERT_TRUE(sort);
    EXPECT_FLOAT_EQ(sort->rect.w, 100) << "the sort button keeps its least width";
    // One column of the least width, its left edge past the narrow filter column.
    const auto card = node(narrow.harness, "Шаблон: Акт оказанных услуг");
    ASSERT_TRUE(card);
    // Page margin 20, filter column 106, gap 16.
    EXPECT_FLOAT_EQ(card->rect.x, 20 + 106 + 16);
}

TEST(TemplatePage, ScrollStaysInsideTheContent) {
    Fixture f(1000, 700);
    f.frame();
    const float content = f.page.state.content_height;
    EXPECT_GT(content, 598) << "62 cards are taller than the body";
    // The furthest scroll puts the content's end at the bottom of the body, which is the window
    // without the header.
    const float most = content - (700 - HEADER_HEIGHT);
    f.harness.move(500, 50);
    f.harness.wheel(0, 100);
    f.frame();
    EXPECT_EQ(f.page.state.scroll, 0) << "the wheel over the header does nothing";
    // Cleared by hand so the 100 meant for the header cannot act on the cards in the next frame.
    f.harness.ia.wheel_dy = 0;
    f.harness.move(500, 400);
    f.harness.wheel(0, 1e6f);  // towards the user: down the cards
    f.frame();
    EXPECT_FLOAT_EQ(f.page.state.scroll, most);
    f.harness.wheel(0, -1e6f);
    f.frame();
    EXPECT_EQ(f.page.state.scroll, 0);
    f.harness.wheel(0, 50);
    f.frame();
    EXPECT_FLOAT_EQ(f.page.state.scroll, 50);
    EXPECT_EQ(f.harness.ia.wheel_dy, 0) << "the page took the wheel";
}

// Choosing an application keeps the chosen category even if that application has no card in it.
// The two filters then meet in nothing, and the category is missing from the rows while still in
// force.
TEST(TemplatePage, ACategoryTheApplicationLacksLeavesNoCards) {
    Fixture f;
    f.frame();
    f.frame();
    auto letters = node(f.harness, "Категория: Переписка");
    ASSERT_TRUE(letters);
    click(f.harness, *letters);
    f.frame();
    EXPECT_EQ(f.page.state.filter.category, "Переписка");
    auto sheets = node(f.harness, "Приложение: Vizaza");
    ASSERT_TRUE(sheets);
    click(f.harness, *sheets);
    f.frame();
    f.frame();
    EXPECT_EQ(f.page.state.filter.category, "Переписка");
    EXPECT_EQ(f.page.state.filter.app, APP_SHEETS);
    EXPECT_TRUE(node(f.harness, std::string(TEXT_NO_CARDS)));
    EXPECT_FALSE(node(f.harness, "Категория: Переписка")) << "the rows offer only the spreadsheet's categories";
    EXPECT_TRUE(node(f.harness, "Категория: Финансы"));
}

TEST(TemplatePage, CategoryCountsAreTheRowsValues) {
    struct Row {
        std::string name, value;
    };
    // No catalogue is attached, so 62 is the number of built-in cards.
    Fixture f;
    // The counts ignore the query; the application filter narrows them.
    f.page.state.filter.query = "письмо";
    f.frame();
    f.frame();
    for (const Row& r : {Row{"Категория: Все", "62"}, Row{"Категория: Бизнес", "14"}, Row{"Категория: Договоры", "6"},
                         Row{"Категория: Переписка", "5"}}) {
        const auto n = node(f.harness, r.name);
        ASSERT_TRUE(n) << r.name;
        EXPECT_EQ(n->value, r.value) << r.name;
    }
}

TEST(TemplatePage, StatusLine) {
    using template_catalog::Root;
    Fixture running;
    running.page.view = template_catalog_worker::CatalogView(hub_test::worker("catalog-late"));
    // The view is active and its answer has not been collected, which is the state that shows the
    // loading line.
    running.page.view.activate(std::vector<Root>{{"/h/t", 1}});
    running.frame();
    running.frame();
    EXPECT_TRUE(node(running.harness, std::string(TEXT_LOADING)));
    // Roots that cannot be sent: the message, and no loading line.
    Fixture refused;
    refused.page.view = template_catalog_worker::CatalogView(hub_test::worker("catalog-late"));
    // A relative root is refused at activation, so the view ends with a message and does not wait
    // for an answer.
    refused.page.view.activate(std::vector<Root>{{"relative", 1}});
    refused.frame();
    refused.frame();
    EXPECT_FALSE(node(refused.harness, std::string(TEXT_LOADING)));
    EXPECT_TRUE(node(refused.harness, template_catalog_worker::TEXT_BAD_ROOTS));
    Fixture idle;
    idle.frame();
    idle.frame();
    EXPECT_FALSE(node(idle.harness, std::string(TEXT_LOADING))) << "an inactive view shows no status";
}

TEST(TemplatePage, CatalogueEntriesBecomeCards) {
    Fixture f;
    f.page.view = template_catalog_worker::CatalogView(hub_test::worker("catalog-entries"));
    f.page.view.activate(std::vector<template_catalog::Root>{{"/h/t", 1}});
    // Polls for at least 20 seconds (10000 × 2 ms) before giving up, so a silent worker fails the
    // assertion below and does not hang the run.
    for (int i = 0; i < 10000 && !f.page.view.loaded(); ++i) {
        f.page.view.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(f.page.view.loaded());
    f.page.state.filter.source = Source::User;
    f.frame();
    f.frame();
    // The title ends in the view's request number, which ties the card to the answer of this very
    // activation.
    const auto card = node(f.harness, "Шаблон: Шаблон " + std::to_string(f.page.view.request()));
    ASSERT_TRUE(card);
    EXPECT_TRUE(node(f.harness, "Мои шаблоны"));
    click(f.harness, *card);
    f.frame();
    ASSERT_TRUE(f.page.state.selected && f.page.state.selected->entry);
    const auto request = f.page.state.selected->request();
    // request() is nested: the outer value must hold before the text inside it can be tested.
    ASSERT_TRUE(request && *request);
    EXPECT_TRUE(request->value().starts_with("quobrix-template-v1:"));
    EXPECT_TRUE(request->value().ends_with(":/h/t/a.dotx"));
}

// Runs the hub program itself as catalogue worker and as preview worker over two real folders.
// Supported files become cards under their root's source, a subfolder is passed over in silence,
// and a file above the size limit yields a status line. A supported extension is enough for a
// card: the damaged Письмо.dotx is found out only when its picture is prepared.
TEST(TemplatePage, TheFoldersTemplatesAreCardsUnderTheirSourceAndOnlyProblemsAreLines) {
    tavrinel_testing::TempDir mine("hub-template-page"), org("hub-template-page");
    std::ofstream(mine / "Письмо.dotx") << "x";
    std::ofstream(mine / "Заметки.txt") << "x";
    std::filesystem::create_directory(mine / "Архив");
    std::ofstream(org / "Бюджет.XLTX") << "x";
    std::filesystem::copy_file(hub_test::documents().folder / "letter.docx", mine / "Настоящее.docx");
    std::filesystem::resize_file(
        [&] {
            // resize_file needs an existing file, so the lambda creates it first; the unnamed
            // stream is closed before the path is returned. One byte over the limit is enough to
            // be refused.
            std::ofstream(org / "Большой.docx") << "x";
            return org / "Большой.docx";
        }(),
        template_catalog_worker::MAX_FILE_BYTES + 1);
    // The window is 2000 high because pictures are asked for only by cards in view.
    Fixture f(1000, 2000);
    f.page.view = template_catalog_worker::CatalogView(
        content_worker::WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--template-catalog-worker"}, hub_test::TEST_DEADLINE});
    f.page.view.activate(std::vector<template_catalog::Root>{{mine.path(), 1}, {org.path(), 2}});
    for (int i = 0; i < 10000 && !f.page.view.loaded(); ++i) {
        f.page.view.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(f.page.view.loaded());
    f.frame();
    f.frame();
    EXPECT_TRUE(node(f.harness, "Большой.docx: Превышен допустимый размер каталога или файла"));
    EXPECT_FALSE(node(f.harness, "Архив: Формат не поддерживается"));
    EXPECT_FALSE(node(f.harness, "Письмо.dotx: Формат не поддерживается"));
    EXPECT_FALSE(node(f.harness, std::string(TEXT_LOADING)));
    // Each file card's picture comes from the preview worker; a damaged
    // file's says it cannot be shown.
    f.page.pictures = std::make_unique<preview::Shelf>(
        content_worker::WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--preview-worker"}, hub_test::TEST_DEADLINE});
    const std::string real = "Настоящее.docx: Первая страница шаблона";
    const std::string damaged = "Письмо.dotx: " + std::string(preview::status_message(1));
    f.frame();
    EXPECT_TRUE(node(f.harness, "Настоящее.docx: " + std::string(preview::TEXT_PREPARING))) << "a placeholder first";
    // Polling moves the worker's results on, and the frame shows them and lets cards ask for more,
    // so both belong in the loop. It gives up after at least 10 seconds (400 × 25 ms).
    for (int i = 0; i < 400 && !(node(f.harness, real) && node(f.harness, damaged)); ++i) {
        f.page.pictures->poll();
        f.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(node(f.harness, real));
    EXPECT_TRUE(node(f.harness, damaged));
    EXPECT_TRUE(node(f.harness, "Бюджет.XLTX: " + std::string(preview::status_message(1))));
    struct Row {
        const char* filter;
        bool letter, budget, builtin;
    };
    // Roots of kind 1 go under the user's templates and kind 2 under the corporate ones; letter
    // covers both cards from the first folder.
    const Row rows[] = {
        {"Источник: Мои шаблоны", true, false, false},
        {"Источник: Корпоративные", false, true, false},
        {"Источник: Встроенные", false, false, true},
        {"Источник: Все источники", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter);
        const auto button = node(f.harness, row.filter);
        ASSERT_TRUE(button);
        click(f.harness, *button);
        f.frame();
        f.frame();
        EXPECT_EQ(node(f.harness, "Шаблон: Письмо.dotx").has_value(), row.letter);
        EXPECT_EQ(node(f.harness, "Шаблон: Настоящее.docx").has_value(), row.letter);
        EXPECT_EQ(node(f.harness, "Шаблон: Бюджет.XLTX").has_value(), row.budget);
        EXPECT_EQ(node(f.harness, "Шаблон: Деловое письмо").has_value(), row.builtin);
    }
}

TEST(TemplatePage, OnlyTheCardsInViewAskForTheirPictures) {
    tavrinel_testing::TempDir dir("hub-template-page");
    // Names run from a10 to a39; two digits keep the order by name equal to the order by number.
    for (int i = 0; i < 30; ++i) std::ofstream(dir / ("a" + std::to_string(10 + i) + ".docx")) << "x";
    Fixture f(1000, 500);
    f.page.view = template_catalog_worker::CatalogView(
        content_worker::WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--template-catalog-worker"}, hub_test::TEST_DEADLINE});
    f.page.view.activate(std::vector<template_catalog::Root>{{dir.path(), 1}});
    for (int i = 0; i < 10000 && !f.page.view.loaded(); ++i) {
        f.page.view.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(f.page.view.snapshot().entries.size(), 30u);
    f.page.pictures = std::make_unique<preview::Shelf>(
        content_worker::WorkerCommand{TAVRINEL_HUB_PROGRAM, {"--preview-worker"}, hub_test::TEST_DEADLINE});
    // Two rows of four in view: eight pictures, asked one after another.
    for (int i = 0; i < 400 && f.page.pictures->size() < 8; ++i) {
        f.page.pictures->poll();
        f.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Twenty more rounds, about half a second, give a ninth card the chance to ask. Reaching eight
    // in the loop above would not show that the count stays there.
    for (int i = 0; i < 20; ++i) {
        f.page.pictures->poll();
        f.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(f.page.pictures->size(), 8u);
    EXPECT_FALSE(f.page.pictures->pending());
    // a10 to a17 fill the eight places in view; a18 is the first one below them.
    EXPECT_TRUE(node(f.harness, "a17.docx: " + std::string(preview::status_message(1))));
    EXPECT_FALSE(node(f.harness, "a18.docx: " + std::string(preview::status_message(1))));
}

// Timing, set by the harness's wait calls, tells the two gestures apart. A created card is the
// return value of the frame that handles the second click.
TEST(TemplatePage, ClicksSelectAndDoubleClicksCreate) {
    Fixture f;
    f.frame();
    f.frame();
    const auto letter = node(f.harness, "Шаблон: Деловое письмо");
    const auto budget = node(f.harness, "Шаблон: Бюджет семьи");
    ASSERT_TRUE(letter && budget);
    click(f.harness, *letter);
    EXPECT_FALSE(f.frame().has_value()) << "a single click only selects";
    ASSERT_TRUE(f.page.state.selected);
    EXPECT_EQ(f.page.state.selected->id, "builtin:write:business-letter");
    // A long pause, so the click on the letter cannot count as the first half of a double click.
    f.harness.wait(1000);
    click(f.harness, *budget);
    f.frame();
    f.harness.wait(100);
    click(f.harness, *budget);
    const auto made = f.frame();
    ASSERT_TRUE(made.has_value()) << "a double click creates";
    EXPECT_EQ(made->id, "builtin:sheets:budget");
    // The request is the last part of the id alone: builtin:sheets:budget gives budget.
    const auto request = made->request();
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, std::optional<std::string>("budget"));
}

TEST(TemplatePage, SortToggles) {
    Fixture f;
    f.frame();
    f.frame();
    // Set off zero so that the reset by the sort button is visible.
    f.page.state.scroll = 30;
    const auto sort = node(f.harness, "Сортировка: По имени");
    ASSERT_TRUE(sort);
    click(f.harness, *sort);
    f.frame();
    f.frame();
    EXPECT_TRUE(f.page.state.filter.newest_first);
    EXPECT_EQ(f.page.state.scroll, 0);
    EXPECT_TRUE(node(f.harness, "Сортировка: Новые"));
}

// The details pane at the right 360 of a 1000 wide window. It holds its own preview cache, passed
// into each draw, and keeps the height because the overlay of Zoomed covers the whole window.
struct Pane {
    explicit Pane(float h = 700) : harness(1000, h), rect{640, 0, 360, h}, height(h) {}
    std::optional<Card> frame() {
        std::optional<Card> made;
        harness.frame([&](auto& ui) { made = page.details(ui, rect, cache, settings); });
        return made;
    }
    ui_test::Harness harness;
    Rect rect;
    float height;
    Page page;
    preview::Cache cache;
    settings::Settings settings = settings::Settings::memory();
};

TEST(TemplateDetails, TheBoxGrowsWithThePane) {
    // The box takes the pane's height less 300, held between 80 and 320: 420 gives 120, 300 would
    // give 0 and gets 80, 900 would give 600 and gets 320.
    const std::pair<float, float> cases[] = {{420, 120}, {380, 80}, {300, 80}, {620, 320}, {900, 320}};
    for (const auto& [h, box] : cases) {
        SCOPED_TRACE(h);
        Pane p(h);
        p.page.state.selected = all_cards({})[0];
        p.frame();
        p.frame();
        const auto n = node(p.harness, "Встроенный шаблон");
        ASSERT_TRUE(n);
        EXPECT_FLOAT_EQ(n->rect.h, box);
    }
}

TEST(TemplateDetails, Facts) {
    struct Case {
        std::size_t card;
        // Shown names must match in full; hidden ones are prefixes, so a fact is caught whatever
        // value follows it.
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {0, {"Приложение: Duver", "Формат: Встроенный", "Источник: Встроенные"}, {"Язык: ", "Автор: ", "Дата: "}},
        {2, {"Приложение: Duver", "Формат: Встроенный", "Язык: ru-RU"}, {"Автор: "}},
    };
    for (const auto& c : cases) {
        Pane p;
        p.page.state.selected = all_cards({})[c.card];
        SCOPED_TRACE(p.page.state.selected->title);
        p.frame();
        p.frame();
        for (const auto& s : c.shown) EXPECT_TRUE(node(p.harness, s)) << s;
        for (const auto& name : c.hidden)
            for (const auto& n : p.harness.nodes()) EXPECT_FALSE(n.name.starts_with(name)) << n.name;
        // The blank card has no picture to enlarge; a built-in one has its own.
        EXPECT_EQ(node(p.harness, "Увеличить предпросмотр").has_value(), c.card != 0);
        EXPECT_TRUE(node(p.harness, "Создать документ"));
    }
}

TEST(TemplateDetails, FavouriteTwiceIsTheFirstState) {
    Pane p;
    p.page.state.selected = all_cards({})[0];
    const std::string key = favorite_key("blank:write");
    p.frame();
    p.frame();
    // The button is named after what a click will do. The setting changes in the frame that
    // handles the click, while the new name is looked for one frame later.
    for (const bool want : {true, false}) {
        const auto button = node(p.harness, want ? "В избранное" : "Убрать из избранного");
        ASSERT_TRUE(button);
        click(p.harness, *button);
        p.frame();
        EXPECT_EQ(p.settings.template_favorite(key), want);
        p.frame();
        EXPECT_TRUE(node(p.harness, want ? "Убрать из избранного" : "В избранное"));
    }
}

TEST(TemplateDetails, NothingSelected) {
    Pane p;
    p.frame();
    p.frame();
    EXPECT_TRUE(node(p.harness, "Выберите шаблон"));
    EXPECT_FALSE(node(p.harness, "Создать документ"));
}

// A catalogue card whose preview the cache already holds.
struct Zoomed : Pane {
    explicit Zoomed(preview::Preview shown, float h = 700) : Pane(h) {
        template_catalog::Entry e;
        e.root = {"/h/t", 1};
        e.path = "/h/t/a.xlsx";
        e.format = static_cast<std::uint8_t>(template_catalog::Format::Xlsx);
        e.texts[0] = "Таблица";
        e.modified = 5;
        e.size = 9;
        page.state.selected = all_cards({{e}, {}}).back();
        frame();
        // Path, application, modified time and size have to agree with the entry above, as the
        // pane looks the preview up for that card.
        cache.cache({e.path, APP_SHEETS, e.modified, e.size}, std::nullopt, std::move(shown), 0, 1);
        frame();
    }
    // Draws the overlay alone over the whole window. The pane and the overlay are drawn in
    // separate frames, so a click on a pane button is followed by frame() and one on an overlay
    // button by over().
    bool over() {
        bool again = false;
        harness.frame([&](auto& ui) { again = page.preview_frame(ui, {0, 0, 1000, height}, cache); });
        return again;
    }
};

preview::Grid tall_sheet() {
    preview::Grid g{"Итоги", {}};
    for (std::size_t r = 0; r < preview::GRID_ROWS; ++r) g.cells[r][0] = "r" + std::to_string(r);
    return g;
}

TEST(TemplateZoom, FitActualWheelAndClose) {
    Zoomed z(tall_sheet());
    const auto enlarge = node(z.harness, "Увеличить предпросмотр");
    ASSERT_TRUE(enlarge);
    EXPECT_FALSE(z.over()) << "closed: nothing drawn";
    // The pane is drawn again because the frame before held only the overlay, and the button has
    // to be there for the click.
    z.frame();
    click(z.harness, *enlarge);
    z.frame();
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Fit);
    z.over();
    z.over();
    const auto view = node(z.harness, "Область увеличенного предпросмотра");
    ASSERT_TRUE(view);
    // Fit: 760 × 336 scaled to the viewport's 916 × 520 by its width.
    const auto cell = node(z.harness, "r0");
    ASSERT_TRUE(cell);
    // 916 / 760 ≈ 1.21 is less than 520 / 336 ≈ 1.55, so the width decides and the sheet fills it.
    // A column is then 916 / 5 = 183.2 and the text loses 4 on each side, unscaled: 175.2.
    EXPECT_FLOAT_EQ(cell->rect.w, view->rect.w / 5 - 8);
    // Actual size: 336 high fits the viewport, so the wheel moves nothing.
    click(z.harness, *node(z.harness, "Масштаб 100 %"));
    z.over();
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Actual);
    z.harness.move(view->rect.x + 10, view->rect.y + 10);
    z.harness.wheel(0, 100);
    z.over();
    EXPECT_EQ(z.page.state.zoom.y, 0);
    EXPECT_EQ(z.harness.ia.wheel_dy, 0) << "the overlay takes the wheel";
    // Close, then enlarge again: fit mode from the corner.
    z.over();
    click(z.harness, *node(z.harness, "Закрыть предпросмотр"));
    z.over();
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Closed);
    z.frame();
    click(z.harness, *node(z.harness, "Увеличить предпросмотр"));
    z.frame();
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Fit);
    EXPECT_EQ(z.page.state.zoom.x, 0);
    EXPECT_EQ(z.page.state.zoom.y, 0);
}

TEST(TemplateZoom, ATallSheetScrollsToItsLastRowAndNoFurther) {
    Zoomed z(tall_sheet(), 400);
    // Opened through the state, without the button, with both offsets at zero.
    z.page.state.zoom = {0, 0, ZoomMode::Actual};
    z.over();
    // The viewport is 400 − 48 − 132 = 220 high; the sheet 12 × 28 = 336.
    const auto view = node(z.harness, "Область увеличенного предпросмотра");
    ASSERT_TRUE(view);
    EXPECT_FLOAT_EQ(view->rect.h, 220);
    z.harness.move(view->rect.x + 10, view->rect.y + 10);
    // 50 stays within the range of 116; 50 + 1000 runs past it and stops at 336 − 220 = 116.
    for (const float dy : {50.0f, 1000.0f}) {
        z.harness.wheel(0, dy);
        z.over();
    }
    EXPECT_FLOAT_EQ(z.page.state.zoom.y, 336 - 220);
    z.harness.wheel(0, -5000);
    z.over();
    EXPECT_EQ(z.page.state.zoom.y, 0);
}

TEST(TemplateZoom, EscapeClosesAndIsSeenByNothingElse) {
    Zoomed z(tall_sheet());
    z.page.state.zoom = {0, 0, ZoomMode::Fit};
    // Two keys wait at once: Escape closes the overlay, and Down behind it must not be left over
    // for the page.
    z.harness.key(tavrinel_platform::key::Escape);
    z.harness.key(tavrinel_platform::key::Down);
    // The frame that closes the overlay returns true.
    EXPECT_TRUE(z.over());
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Closed);
    EXPECT_TRUE(z.harness.ia.keys.empty());
    // Open, the overlay empties the queue: the arrows reach nothing beneath.
    z.page.state.zoom = {0, 0, ZoomMode::Fit};
    z.harness.key(tavrinel_platform::key::Down);
    z.over();
    EXPECT_TRUE(z.harness.ia.keys.empty());
    EXPECT_EQ(z.page.state.zoom.mode, ZoomMode::Fit);
}

}  // namespace TAVRINEL_FILE_LOCAL
