// Document rows and their menu, through the headless driver over the real
// window on the Recent page.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-platform/keys.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::ui::Id;

// In seconds, the unit of FIXED_CLOCK and of the `opened` times.
constexpr std::uint64_t HOUR = 3600, DAY = 86'400;

// `back` is how many seconds before FIXED_CLOCK the document was opened; a larger value makes an
// older entry.
recents::Recent doc(const char* path, std::uint64_t back, bool pinned = false, std::uint8_t kind = 0,
                    bool exists = true) {
    return recents::Recent{
        .path = path, .app = kind, .opened = FIXED_CLOCK - back, .size = 2048, .pinned = pinned, .exists = exists};
}

// A window on the Recent page with three entries, one for each group the tests expect: index 0 is
// pinned, 1 was opened two hours ago, 2 three days ago. The tests address rows, stars and menu
// buttons by these indexes.
struct Rows : Driven {
    Rows() : Driven(1440, 900, 1, [](app::App& a) { a.page = app::Page::Recent; }) {
        recents->rows = {doc("/d/Планы/report.docx", HOUR, true), doc("/d/Бюджеты/budget.xlsx", 2 * HOUR, false, 1),
                         doc("/d/notes.docx", 3 * DAY)};
        // The entries are replaced after the window is built, so a frame is needed before the
        // app's own list and the nodes show them.
        driver->frame();
    }
    std::optional<tavrinel_ui::geom::Rect> rect(Id id) const {
        for (const auto& n : driver->nodes())
            if (n.id == id) return n.rect;
        return std::nullopt;
    }
    // Clicks the middle of the node. A missing node fails the test, but the assertion returns from
    // this helper alone, and the calling test runs on.
    void click_id(Id id) {
        const auto r = rect(id);
        ASSERT_TRUE(r) << id.debug();
        driver->click(r->x + r->w / 2, r->y + r->h / 2);
    }
    // The menu is drawn last: its item is the last node of that name.
    std::optional<app::FrameOutput> choose(std::string_view name) {
        std::optional<tavrinel_ui::geom::Rect> r;
        // The loop must not stop at the first match: a row's star can bear the same name as a menu
        // item, as "Открепить" does for a pinned row, and the click would land on the star.
        for (const auto& n : driver->nodes())
            if (n.name == name) r = n.rect;
        if (!r) return std::nullopt;
        return driver->click(r->x + r->w / 2, r->y + r->h / 2);
    }
    // Passing no point stands for the keyboard's menu key, so the app has to choose the menu's
    // place itself.
    void menu_key() {
        driver->host().interaction().on_context_menu(std::nullopt);
        driver->frame();
    }
};

Id row(std::size_t i) {
    return Id::of("file").with(i);
}

TEST(DocumentRows, MenuItemsForEachState) {
    struct Row {
        std::uint8_t state;
        std::vector<std::string> labels;
    };
    // States 0 and 1 differ in the fourth item alone, pin against unpin. State 2 offers neither
    // pinning nor removal.
    const Row rows[] = {
        {0, {"Открыть", "Показать в папке", "Копировать путь", "Закрепить", "Убрать из списка"}},
        {1, {"Открыть", "Показать в папке", "Копировать путь", "Открепить", "Убрать из списка"}},
        {2, {"Открыть", "Показать в папке", "Копировать путь"}},
    };
    for (const Row& r : rows) {
        std::vector<std::string> got;
        for (const auto& item : app::row_menu_items(r.state)) {
            EXPECT_TRUE(item.enabled && !item.separator && item.shortcut.empty());
            got.push_back(item.label);
        }
        EXPECT_EQ(got, r.labels) << int(r.state);
    }
}

TEST(DocumentRows, RowsShowNameFolderTimeAndGroups) {
    Rows w;
    EXPECT_TRUE(w.has("report.docx"));
    EXPECT_TRUE(w.has("Группа: Закреплённые"));
    // Two hours back falls under today and three days back under the last seven days. Nothing
    // falls on yesterday, so that heading is not drawn at all.
    EXPECT_TRUE(w.has("Группа: Сегодня"));
    EXPECT_TRUE(w.has("Группа: Последние 7 дней"));
    EXPECT_FALSE(w.has("Группа: Вчера"));
    EXPECT_TRUE(w.has("Открепить"));  // the pinned row's star
    EXPECT_TRUE(w.has("Действия: budget.xlsx"));
    EXPECT_EQ(w.app().row_second_text(w.app().files[1]), "Бюджеты");
    // The change is made behind the app's back, and the next frame has to pick it up: the folder
    // gives way to the text for a missing file.
    w.recents->rows[2].exists = false;
    w.driver->frame();
    EXPECT_EQ(w.app().row_second_text(w.app().files[2]), "файл перемещён или удалён");
    // A search the folder matches keeps the folder in the second column.
    w.app().query = "бюдж";
    w.driver->frame();
    ASSERT_EQ(w.app().files.size(), 1u);
    EXPECT_EQ(w.app().row_second_text(w.app().files[0]), "Бюджеты");
}

TEST(DocumentRows, StarPinsAndUnpins) {
    Rows w;
    // Each star asks for the opposite of its row's state: index 1 is not pinned and gives true,
    // index 0 is pinned and gives false. The requests are recorded in click order.
    w.click_id(Id::of("doc-star").with(1));
    w.driver->frame();
    w.click_id(Id::of("doc-star").with(0));
    const std::vector<std::pair<fs::path, bool>> want = {{"/d/Бюджеты/budget.xlsx", true},
                                                         {"/d/Планы/report.docx", false}};
    EXPECT_EQ(w.recents->pins, want);
}

TEST(DocumentRows, ClickSelectsDoubleClickOpens) {
    Rows w;
    w.click_id(row(2));
    EXPECT_EQ(w.app().selected, 2u);
    EXPECT_TRUE(w.launcher->launches.empty());
    // Puts a second between the single click above and the pair below, so that the first click
    // cannot count towards the double click.
    w.driver->advance(1000);
    // The driver's click takes a second; a double click is two within 400 ms.
    const auto r = w.rect(row(1));
    ASSERT_TRUE(r);
    auto& in = w.driver->host().interaction();
    const float x = r->x + 50, y = r->y + 10;
    // The releases are stamped 100 and 200 ms after the driver's clock, and a frame follows each
    // press and each release so that the app sees them one by one.
    for (std::uint64_t t : {100, 200}) {
        in.pointer = tavrinel_ui::ui::Point{x, y};
        in.on_press(x, y);
        w.driver->frame();
        in.on_release(x, y, w.driver->now() + t);
        w.driver->frame();
    }
    ASSERT_EQ(w.launcher->launches.size(), 1u);
    EXPECT_EQ(w.launcher->launches[0].kind, 1);
    EXPECT_EQ(w.launcher->launches[0].path, fs::path("/d/Бюджеты/budget.xlsx"));
}

TEST(DocumentRows, MoreButtonOpensTheMenuAtItsPlace) {
    Rows w;
    // Taken before the click, because the menu's place is checked against where the button stood:
    // 22 right of and 24 below its corner.
    const auto more = w.rect(Id::of("doc-more").with(2));
    ASSERT_TRUE(more);
    w.click_id(Id::of("doc-more").with(2));
    ASSERT_TRUE(w.app().row_menu);
    EXPECT_EQ(w.app().selected, 2u);
    EXPECT_EQ(w.app().row_menu->path, fs::path("/d/notes.docx"));
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.x, more->x + 22);
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.y, more->y + 24);
    // Opened with the mouse, the menu has no item highlighted; the menu key highlights the first.
    EXPECT_FALSE(w.app().row_menu->menu.highlight);
}

TEST(DocumentRows, RightClickSelectsAndOpensAtThePointer) {
    Rows w;
    const auto r = w.rect(row(1));
    ASSERT_TRUE(r);
    w.driver->right_click(r->x + 100, r->y + 7);
    EXPECT_EQ(w.app().selected, 1u);
    ASSERT_TRUE(w.app().row_menu);
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.x, r->x + 100);
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.y, r->y + 7);
    EXPECT_TRUE(w.has("Закрепить"));
}

TEST(DocumentRows, MenuKeyOpensUnderTheSelectionWithOpenHighlighted) {
    Rows w;
    w.app().selected = 2;
    w.driver->frame();
    const auto r = w.rect(row(2));
    ASSERT_TRUE(r);
    w.menu_key();
    ASSERT_TRUE(w.app().row_menu);
    EXPECT_EQ(w.app().row_menu->path, fs::path("/d/notes.docx"));
    // With no pointer to go by, the menu hangs from the selected row: 40 in from its left edge and
    // level with its bottom.
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.x, r->x + 40);
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.y, r->y + r->h);
    EXPECT_EQ(w.app().row_menu->menu.highlight, 0u);
}

TEST(DocumentRows, MenuKeyWithoutARowDrawnUsesTheFallbackPlace) {
    Rows w;
    // The home page lists a PDF but draws no row for it.
    w.recents->rows = {doc("/d/a.pdf", HOUR, false, 5)};
    w.app().page = app::Page::Home;
    w.driver->frame();
    w.driver->frame();
    w.menu_key();
    ASSERT_TRUE(w.app().row_menu);
    // No row rectangle exists to hang the menu from, so it opens at the fixed point 300, 204
    // instead of not opening.
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.x, 300);
    EXPECT_FLOAT_EQ(w.app().row_menu->menu.y, 204);
}

TEST(DocumentRows, MenuActions) {
    struct Row {
        const char* item;
        // The outer optional says whether the row sets the launcher's answer. The inner one is the
        // answer: empty for success, a text for an error. Hence the typed empty optional below,
        // where a plain nullopt would mean "not set".
        std::optional<std::optional<std::string>> reveal;
        std::optional<std::string> notice;
        std::optional<std::string> clipboard;
        std::vector<std::pair<fs::path, bool>> pins;
        bool removed;
        std::size_t launches;
    };
    const Row rows[] = {
        {"Открыть", std::nullopt, "Открывается: budget.xlsx", std::nullopt, {}, false, 1},
        {"Показать в папке", std::optional<std::string>(), "Папка: /d/Бюджеты", std::nullopt, {}, false, 0},
        {"Показать в папке",
         std::optional<std::string>("нет файлового менеджера"),
         "Не удалось открыть папку: нет файлового менеджера",
         std::nullopt,
         {},
         false,
         0},
        {"Копировать путь", std::nullopt, "Путь скопирован", "/d/Бюджеты/budget.xlsx", {}, false, 0},
        {"Закрепить", std::nullopt, std::nullopt, std::nullopt, {{"/d/Бюджеты/budget.xlsx", true}}, false, 0},
        {"Убрать из списка", std::nullopt, std::nullopt, std::nullopt, {}, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        Rows w;
        w.launcher->reveal_answer = r.reveal;
        // Rows that do not care get the success answer, so the launcher has one ready in each
        // case.
        if (!r.reveal) w.launcher->reveal_answer = std::optional<std::string>();
        w.click_id(Id::of("doc-more").with(1));
        ASSERT_TRUE(w.app().row_menu);
        auto chosen = w.choose(r.item);
        ASSERT_TRUE(chosen);
        // Read right after the choice, because a removed entry is kept until 8000 ms past that
        // moment and later frames could move the clock.
        const std::uint64_t at = w.driver->now();
        EXPECT_FALSE(w.app().row_menu);
        EXPECT_EQ(w.app().notice, r.notice);
        EXPECT_EQ(chosen->clipboard, r.clipboard);
        EXPECT_EQ(w.recents->pins, r.pins);
        EXPECT_EQ(w.launcher->launches.size(), r.launches);
        if (r.removed) {
            ASSERT_TRUE(w.app().removed);
            EXPECT_EQ(w.app().removed->first.path, fs::path("/d/Бюджеты/budget.xlsx"));
            EXPECT_EQ(w.app().removed->second, at + 8000);
            EXPECT_EQ(w.recents->removed, std::vector<fs::path>{"/d/Бюджеты/budget.xlsx"});
        } else {
            EXPECT_FALSE(w.app().removed);
        }
    }
}

TEST(DocumentRows, MenuWhoseEntryVanishedClosesWithoutActing) {
    Rows w;
    w.launcher->reveal_answer = std::optional<std::string>();
    w.click_id(Id::of("doc-more").with(1));
    ASSERT_TRUE(w.app().row_menu);
    // Removes the very entry the menu was opened for. The next frame has to close the menu, with
    // nothing revealed and no notice given.
    w.recents->rows.erase(w.recents->rows.begin() + 1);
    w.driver->frame();
    EXPECT_FALSE(w.app().row_menu);
    EXPECT_TRUE(w.launcher->reveals.empty());
    EXPECT_FALSE(w.app().notice);
}

TEST(DocumentRows, HostileNamesAndManyLongRows) {
    Rows w;
    std::vector<recents::Recent> many;
    for (int i = 0; i < 200; ++i) {
        // The folder name is 65'536 letters long, and the file name begins with a byte that is
        // invalid in UTF-8, a control character and a right-to-left override. None of them is a
        // zero byte, so c_str() passes the path on whole.
        std::string path = "/d/" + std::string(65'536, 'a' + i % 26) + "/\xff\x01\u202E-" + std::to_string(i);
        many.push_back(doc(path.c_str(), static_cast<std::uint64_t>(i) * HOUR));
    }
    w.recents->rows = many;
    // At 100'000 letters the query is longer than any of the paths, so it matches nothing, not
    // even the folders made wholly of "q". Clearing it has to bring all 200 rows back.
    w.app().query = std::string(100'000, 'q');
    w.driver->frame();
    EXPECT_TRUE(w.app().files.empty());
    w.app().query.clear();
    w.driver->frame();
    EXPECT_EQ(w.app().files.size(), 200u);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
