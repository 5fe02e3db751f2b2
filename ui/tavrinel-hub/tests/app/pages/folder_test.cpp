// The folder page through the headless driver, over the real folder view and
// its worker (the program's "--folder-worker") on small folders made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "main/hub_window.h"
#include "tavrinel-platform/keys.h"
#include "testing/temp_dir.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;

// HOME and USERPROFILE for one test, put back after.
class Home {
  public:
    // Clears both variables, then sets HOME alone, so the folder depends on nothing from the
    // machine that runs the test. With no value given neither variable exists, which is a case of
    // its own. The environment belongs to the whole process: create this before the app that reads
    // it, and let it live longer.
    explicit Home(const std::optional<fs::path>& home) {
        for (const char* name : {"HOME", "USERPROFILE"}) {
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // need not stay valid after the environment changes. A variable that was not set is
            // not saved, and so stays unset afterwards.
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            ::unsetenv(name);
        }
        if (home) ::setenv("HOME", home->c_str(), 1);
    }
    // HOME is removed first because it may not have existed before the test, and then nothing in
    // saved_ would overwrite it. USERPROFILE needs no such step, as the constructor never sets it.
    ~Home() {
        ::unsetenv("HOME");
        for (const auto& [name, v] : saved_) ::setenv(name.c_str(), v.c_str(), 1);
    }

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The folder must already exist: a stream that cannot open its file reports nothing here, and the
// missing row would only show up later in the test.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// A window on the folder page with its first listing already finished. The worker reads folders in
// the background, so a test that enters another folder must call listed() again before it looks at
// the rows.
struct FolderPage {
    Driven d;
    explicit FolderPage(const fs::path& folder, double h = 900)
        : d(1440, h, 1, [&](app::App& a) {
              a.page = app::Page::Folder;
              a.folder_path = folder;
          }) {
        listed();
    }
    // Waits until the view exists, has no request running, and holds either entries or an error.
    // An error counts as finished, because a missing folder is a valid case and would otherwise
    // wait until the timeout. The last frame draws what arrived.
    void listed() {
        auto done = d.driver->wait_for([](const app::App& a) {
            return a.folder_view && !a.folder_view->in_flight() && (a.folder_view->loaded() || a.folder_view->error());
        });
        ASSERT_TRUE(done) << done.error();
        d.driver->frame();
    }
    // Two presses within 400 ms: the driver's own click takes a second.
    void double_click(const tavrinel_ui::geom::Rect& r) {
        // Moves the clock well past any earlier click, so that click cannot pair with the first
        // press here and make a double click too early.
        d.driver->advance(1000);
        auto& in = d.driver->host().interaction();
        const float x = r.x + 60, y = r.y + 10;
        // The releases are stamped 100 and 200 ms ahead of the driver's clock, close enough to
        // count as one double click. A frame runs after each press and each release, so the app
        // handles them one by one.
        for (std::uint64_t t : {100, 200}) {
            in.pointer = tavrinel_ui::ui::Point{x, y};
            in.on_press(x, y);
            d.driver->frame();
            in.on_release(x, y, d.driver->now() + t);
            d.driver->frame();
        }
    }
    // Takes both the left edge and the height to tell a row from other nodes. The names come in
    // node order, so comparing the whole list also checks the sorting.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& n : d.driver->nodes())
            if (n.rect.x == 244 && n.rect.h == 38) out.push_back(n.name);
        return out;
    }
};

TEST(FolderPage, ShownFolderFromChoiceSettingAndHome) {
    tavrinel_testing::TempDir home("hub-folder-home");
    struct Row {
        std::optional<fs::path> chosen;
        std::optional<std::string> docs_dir;
        std::optional<fs::path> home;
        fs::path shown;
    };
    // The order of preference, one step per row: the folder chosen in the window, then the
    // docs_dir setting, then Documents under the home folder, and last the current directory when
    // there is no home at all.
    const Row rows[] = {
        {fs::path("/srv/a"), "/srv/b", home.path(), "/srv/a"},
        {std::nullopt, "/srv/b", home.path(), "/srv/b"},
        {std::nullopt, std::nullopt, home.path(), home.path() / "Documents"},
        {std::nullopt, std::nullopt, std::nullopt, "."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown.native());
        // Made before the window, so the window never sees the real home folder, and put back only
        // after the window is gone.
        Home h(r.home);
        Window w;
        w.app.folder_path = r.chosen;
        if (r.docs_dir) w.app.settings.set("docs_dir", *r.docs_dir);
        EXPECT_EQ(w.app.folder(), r.shown);
    }
}

TEST(FolderPage, UsualFolderButtonsEnterTheirFolder) {
    tavrinel_testing::TempDir home("hub-folder-home");
    fs::create_directory(home / "Downloads");
    touch(home / "Downloads" / "счёт.xlsx");
    Home h(home.path());
    // Starts in a Documents folder that was never created, which gives the error state. Only
    // Downloads exists under this home.
    FolderPage f(home / "Documents");
    for (const char* label : {"Документы", "Загрузки", "Рабочий стол"}) EXPECT_TRUE(f.d.has(label)) << label;
    // Documents does not exist: the error line, no empty text.
    EXPECT_TRUE(f.d.has("Не удалось прочитать папку; повторите загрузку")) << f.d.names();
    // The reload button changes its name with the state: it offers to repeat after an error, and
    // to refresh once a listing has succeeded, as checked further down.
    EXPECT_TRUE(f.d.has("Повторить загрузку папки"));
    EXPECT_FALSE(f.d.has("В этой папке нет папок и файлов офисных форматов"));
    ASSERT_TRUE(f.d.driver->click_named("Загрузки"));
    EXPECT_EQ(f.d.app().folder(), home / "Downloads");
    // The folder changes at once with the click, but its rows come from the worker, so they can be
    // compared only after this wait.
    f.listed();
    EXPECT_EQ(f.rows(), std::vector<std::string>{"счёт.xlsx"});
    EXPECT_TRUE(f.d.has("Обновить папку"));
    EXPECT_TRUE(f.d.has("Файлов и папок: 1"));
}

TEST(FolderPage, UpAndBackspace) {
    tavrinel_testing::TempDir dir("hub-folder-up");
    fs::create_directory(dir / "inner");
    struct Row {
        fs::path start;
        bool search_focused;
        fs::path after_up, after_backspace;
    };
    // Up and Backspace are two steps in a row: from inner, Up gives the test folder and Backspace
    // its parent. The root is its own parent, so both leave it in place.
    const Row rows[] = {
        {dir / "inner", false, dir.path(), dir.path().parent_path()},
        {"/", false, "/", "/"},
        // Backspace belongs to the search field while it has the keyboard.
        {dir / "inner", true, dir.path(), dir.path()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start.native());
        FolderPage f(r.start);
        ASSERT_TRUE(f.d.driver->click_named("Вверх"));
        EXPECT_EQ(f.d.app().folder(), r.after_up);
        if (r.search_focused) {
            // Ctrl+F gives the keyboard to the search field, and the typed text proves that it
            // arrived there. Backspace then edits the query and must not leave the folder.
            f.d.driver->key('f', tavrinel_platform::Mods{.ctrl = true});
            f.d.driver->type("ab");
            EXPECT_EQ(f.d.app().query, "ab");
        }
        f.d.driver->key(key::Backspace);
        EXPECT_EQ(f.d.app().folder(), r.after_backspace);
    }
}

TEST(FolderPage, SearchFiltersByNameAndANewFolderEmptiesIt) {
    tavrinel_testing::TempDir dir("hub-folder-search");
    fs::create_directory(dir / "Архив");
    touch(dir / "Бюджет.xlsx");
    touch(dir / "План.docx");
    touch(dir / "notes.bin");  // no application claims it
    // The file with an unclaimed extension must be missing from the rows, or the first comparison
    // fails.
    FolderPage f(dir.path());
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"Архив", "Бюджет.xlsx", "План.docx"}));
    struct Row {
        std::string query;
        std::vector<std::string> rows;
        bool nothing_found;
    };
    // The same trimming and ignoring of case as on the other pages: "  ПЛАН  " finds "План.docx".
    // A query of spaces alone counts as no query, so all rows come back and the text about nothing
    // found stays away.
    const Row rows[] = {
        {"бюдж", {"Бюджет.xlsx"}, false},
        {"  ПЛАН  ", {"План.docx"}, false},
        {"zzz", {}, true},
        {"   ", {"Архив", "Бюджет.xlsx", "План.docx"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        f.d.app().query = r.query;
        f.d.driver->frame();
        EXPECT_EQ(f.rows(), r.rows);
        EXPECT_EQ(f.d.has("По имени ничего не найдено"), r.nothing_found);
    }
    f.d.app().query = "арх";
    f.d.driver->frame();
    // Enter acts on the one row the filter left, the folder, and enters it. The query has to be
    // emptied with that, or it would go on hiding the contents of the new folder.
    f.d.driver->key(key::Enter);
    EXPECT_EQ(f.d.app().folder(), dir / "Архив");
    EXPECT_EQ(f.d.app().query, "");
    f.listed();
    EXPECT_TRUE(f.d.has("В этой папке нет папок и файлов офисных форматов"));
    // No entries: the keys keep the selection at 0, Enter opens nothing.
    for (auto k : {key::Down, key::Up, key::Enter}) f.d.driver->key(k);
    EXPECT_EQ(f.d.app().folder_selected, 0u);
    EXPECT_TRUE(f.d.launcher->launches.empty());
}

TEST(FolderPage, SelectionStaysTheLastVisibleRow) {
    tavrinel_testing::TempDir dir("hub-folder-many");
    // The zero in f01 to f09 makes the order by name the same as the order by number, on which the
    // expected rows rely.
    for (int i = 1; i <= 40; ++i) touch(dir / ((i < 10 ? "f0" : "f") + std::to_string(i) + ".docx"));
    struct Row {
        double height;
        std::size_t selected;
        std::string first, last;
    };
    // The selection counts from 0. With 12 rows visible, selection 29 is f30.docx and must be the
    // last one shown, so the first is 29 - 11 = 18, which is f19.docx. Selection 5 already fits,
    // and the list stays at its top. With one row visible, that row is the selected one.
    const Row rows[] = {
        // A page bottom of 714 fits 12 rows below 192.
        {740, 29, "f19.docx", "f30.docx"},
        {740, 5, "f01.docx", "f12.docx"},
        // Lower than one row: one row all the same.
        {240, 0, "f01.docx", "f01.docx"},
        {240, 39, "f40.docx", "f40.docx"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first + " " + std::to_string(r.height));
        FolderPage f(dir.path(), r.height);
        f.d.app().folder_selected = r.selected;
        f.d.driver->frame();
        const auto shown = f.rows();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), r.first);
        EXPECT_EQ(shown.back(), r.last);
    }
}

TEST(FolderPage, RowPointerActions) {
    tavrinel_testing::TempDir dir("hub-folder-rows");
    fs::create_directory(dir / "Папка");
    touch(dir / "Доклад.pptx");
    touch(dir / "Отчёт.docx");
    FolderPage f(dir.path());
    // The row's node, not the rail item of the same name.
    const auto row = [&](std::string_view name) {
        // The left edge decides here, since the name alone could match an item outside the list.
        for (const auto& n : f.d.driver->nodes())
            if (n.name == name && n.rect.x == 244) return n.rect;
        // The lambda returns a value, so a fatal assertion is not possible in it. The failure is
        // recorded and an empty rectangle goes back, so the later clicks may fail too.
        ADD_FAILURE() << "no row " << name;
        return tavrinel_ui::geom::Rect{};
    };
    // A click selects.
    auto r = row("Отчёт.docx");
    // The folder comes first although its name would sort after both files, which puts "Папка" at
    // 0, "Доклад.pptx" at 1 and "Отчёт.docx" at 2.
    f.d.driver->click(r.x + 60, r.y + 10);
    EXPECT_EQ(f.d.app().folder_selected, 2u);
    // A double click on a file opens it with its kind.
    f.double_click(r);
    ASSERT_EQ(f.d.launcher->launches.size(), 1u);
    EXPECT_EQ(f.d.launcher->launches[0], (Launch{0, dir / "Отчёт.docx", std::nullopt}));
    // A kind the launcher refuses ends with its message.
    f.d.launcher->refuse = "Quobrix Slides пока не открывает файлы";
    f.double_click(row("Доклад.pptx"));
    EXPECT_EQ(f.d.app().notice, "Quobrix Slides пока не открывает файлы");
    // A right click selects and opens the three-item menu at the pointer.
    f.d.driver->advance(1000);
    r = row("Папка");
    f.d.driver->right_click(r.x + 70, r.y + 12);
    EXPECT_EQ(f.d.app().folder_selected, 0u);
    // Fatal because the next line looks inside the optional menu.
    ASSERT_TRUE(f.d.app().row_menu);
    EXPECT_EQ(f.d.app().row_menu->menu.x, r.x + 70);
    for (const char* item : {"Открыть", "Показать в папке", "Копировать путь"}) EXPECT_TRUE(f.d.has(item)) << item;
    // Pinning and removing from the list make no sense for an entry that is simply on disk, so
    // this menu must not offer them.
    EXPECT_FALSE(f.d.has("Закрепить"));
    EXPECT_FALSE(f.d.has("Убрать из списка"));
    auto out = f.d.driver->click_named("Копировать путь");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->clipboard, (dir / "Папка").native());
    // A double click on a folder row enters it.
    f.double_click(row("Папка"));
    EXPECT_EQ(f.d.app().folder(), dir / "Папка");
}

TEST(FolderPage, NamesThatAreNotTextOrCarryControls) {
    tavrinel_testing::TempDir dir("hub-folder-names");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. Each is shown as one replacement
    // character, so the expected name has two of them, while the path itself keeps its bytes.
    touch(dir / "\xff\xfe.docx");
    touch(dir / "a\x01b\u202e.xlsx");
    FolderPage f(dir.path());
    const auto rows = f.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "\uFFFD\uFFFD.docx"), rows.end()) << f.d.names();
    // Opening hands the exact bytes on.
    f.d.app().folder_selected = 0;
    f.d.driver->key(key::Enter);
    ASSERT_EQ(f.d.launcher->launches.size(), 1u);
    const auto& opened = *f.d.launcher->launches[0].path;
    // The test does not fix how the two names are sorted, so row 0 may be either file. What
    // matters is that the path matches one of them byte for byte.
    EXPECT_TRUE(opened == dir / "\xff\xfe.docx" || opened == dir / "a\x01b\u202e.xlsx") << opened;
}

TEST(FolderPage, AFolderAtTheViewsLimitAndAKeyboardMenu) {
    tavrinel_testing::TempDir dir("hub-folder-full");
    // Adding 10000 gives every name five digits, so the order by name follows the number and index
    // 4095 is d14095.docx.
    for (int i = 0; i < 4096; ++i) touch(dir / ("d" + std::to_string(10000 + i) + ".docx"));
    FolderPage f(dir.path());
    EXPECT_TRUE(f.d.has("Файлов и папок: 4096")) << f.d.names();
    f.d.app().folder_selected = 4095;
    f.d.driver->frame();
    EXPECT_EQ(f.rows().back(), "d14095.docx");
    // The menu key on the focused row: below it at x 284, "Открыть" highlighted.
    auto& in = f.d.driver->host().interaction();
    // The id must be put together just as the page does it, from the same word and the index as a
    // std::size_t, or rect_of finds no such row.
    const auto focused = tavrinel_ui::ui::Id::of("folder-row").with(std::size_t{4095});
    in.focus = focused;
    in.focus_visible = true;
    const auto rect = in.rect_of(focused);
    ASSERT_TRUE(rect);
    // No position means the menu was asked for from the keyboard, so it is placed by the focused
    // row: 40 to the right of the row's edge at 244, and directly under its bottom. The first item
    // is highlighted so that the keys can go on from there.
    in.on_context_menu(std::nullopt);
    f.d.driver->frame();
    ASSERT_TRUE(f.d.app().row_menu);
    EXPECT_EQ(f.d.app().row_menu->menu.x, 284);
    EXPECT_EQ(f.d.app().row_menu->menu.y, rect->y + rect->h);
    EXPECT_EQ(f.d.app().row_menu->menu.highlight, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
