/*
 * Drives the file view through a test window: a test sets the view's flags or clicks a named node,
 * draws a frame, then reads the access nodes, the app's state and the requests that the frame
 * returned. One flag in the app opens the view and three more choose its page; with none of the
 * three set, the page that lists files to open is shown. Pure layout and listing functions are
 * checked from tables of cases. The listing tests point HOME at a folder of their own, which has
 * to be filled before the window draws its first frame.
 */
#include "tavrinel-vizaza/app/files/file_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "../bars/bars_support.h"
#include "tavrinel-vizaza/app/files/open_page.h"
#include "tavrinel-vizaza/app/modal.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace fv = tavrinel_vizaza::app::file_view;
namespace op = tavrinel_vizaza::app::open_page;
namespace cmd = tavrinel_vizaza::app::cmd;

// HOME at a folder of the test's own for the life of the fixture.
class HomeFolder {
  public:
    // HOME belongs to the whole process, so declare this before any Window that reads it; the
    // folder and variable then outlive the window.
    HomeFolder() : root(scratch("-home")) {
        fs::create_directories(root);
        // The value is copied because setenv may invalidate the pointer that getenv returned. An
        // empty optional remembers that HOME was not set at all, which the destructor restores as
        // unset and not as an empty string.
        if (const char* old = std::getenv("HOME")) saved = old;
        ::setenv("HOME", root.c_str(), 1);
    }
    ~HomeFolder() {
        if (saved)
            ::setenv("HOME", saved->c_str(), 1);
        else
            ::unsetenv("HOME");
        // With an error code remove_all reports a failure without throwing a filesystem error,
        // which must not leave a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A file under HOME with this last-write second.
    fs::path file(const std::string& relative, std::int64_t seconds, const std::string& bytes = "x") {
        const fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        write_all(p, bytes);
        // Access time first, then modification time. They are set after the write, since writing
        // would stamp the file with the current time and spoil the order that the listing tests
        // expect.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
        return p;
    }
    fs::path root;
    std::optional<std::string> saved;
};

// The flag is set directly, with no command run. The one frame is needed before returning, because
// lookups by name search the nodes of the last frame drawn.
Window open_view(App a, float width = 1200, float height = 800) {
    Window w(std::move(a), width, height);
    w.app.file_view = true;
    w.frame();
    return w;
}

TEST(FileViewLayout, SidebarWidthAndGalleryGrid) {
    // The sidebar takes 240 or the whole window, whichever is less.
    struct Case {
        float window, sidebar;
    } sides[] = {{1200, 240}, {240, 240}, {200, 200}, {0, 0}};
    for (const Case& c : sides) EXPECT_EQ(fv::sidebar_width(c.window), c.sidebar) << c.window;

    // The widths sit on the edges where a column is added: 416 gives two and 632 gives three, so
    // each further column needs 216. Below the first edge one column remains. The rows are 31
    // tiles divided by the columns and rounded up: 31 / 4 gives 8.
    struct Grid {
        float width;
        std::size_t columns, rows;
    } grids[] = {{150, 1, 31}, {199, 1, 31}, {416, 2, 16}, {631, 2, 16}, {632, 3, 11}, {1000, 4, 8}, {7000, 32, 1}};
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.width);
        const auto layout = fv::gallery_layout({0, 64, g.width, 700});
        EXPECT_EQ(layout.columns, g.columns);
        EXPECT_EQ(layout.rows, g.rows);
        // Rows are 212 apart in a band of 652. Eight rows give 8 × 212 - 652 = 1044, while a
        // single row fits and the limit stays at 0, never negative.
        EXPECT_EQ(layout.max_offset, std::max(0.f, static_cast<float>(g.rows) * 212 - 652));
    }
}

TEST(FileView, NarrowWindowGivesTheSidebarItsWholeWidth) {
    for (const auto [width, want] : {std::pair{200.f, 200.f}, std::pair{900.f, 240.f}}) {
        Window w = open_view(bars_app(), width, 700);
        const auto entry = rect_of(w, "Сведения");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->w, want);
        // The height at which the entry starts does not depend on the window's width.
        EXPECT_EQ(entry->y, 106);
    }
}

TEST(FileView, TheElevenEntriesInOrder) {
    Window w = open_view(bars_app());
    std::vector<std::string> names;
    // The nodes are the outer loop, so the names come out in the order the window holds them and
    // not in that of the entries table; an entry present twice would also show up twice.
    for (const auto& n : w.ia.access_nodes())
        for (const auto& e : fv::entries())
            if (n.name == e.label) names.push_back(n.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Сведения", "Создать", "Открыть…", "Сохранить", "Сохранить как…",
                                               "Сохранить как CSV", "Печать", "Экспорт в PDF…", "Параметры",
                                               "Закрыть панель", "История версий"}));
    // The way back is looked up separately, as it is not one of the entries.
    EXPECT_TRUE(node_named(w, "Назад"));
}

TEST(FileView, PagesReplaceEachOther) {
    Window w = open_view(bars_app());
    // The print page's own command belongs to the print view: its state is set here.
    w.app.file_view_print = true;
    w.frame();
    ASSERT_TRUE(click_named(w, "Сведения"));
    EXPECT_TRUE(w.app.file_view);
    EXPECT_TRUE(w.app.file_view_info);
    EXPECT_FALSE(w.app.file_view_print);
    EXPECT_TRUE(w.app.file_info_panel);
    EXPECT_TRUE(node_named(w, "Сведения")) << "the title";
    bool rows = false;
    for (const auto& n : w.ia.access_nodes()) rows = rows || n.name.starts_with("Файл: ");
    EXPECT_TRUE(rows) << "the information rows read as one text";

    // Now both the information and the print flags are set, so the click has to clear two pages
    // and not just the last one.
    w.app.file_view_print = true;
    ASSERT_TRUE(click_named(w, "Создать"));
    EXPECT_TRUE(w.app.file_view);
    EXPECT_TRUE(w.app.file_view_create);
    EXPECT_FALSE(w.app.file_view_info);
    EXPECT_FALSE(w.app.file_view_print);
    EXPECT_FALSE(w.app.file_info_panel) << "the information page's counts go with it";
    EXPECT_TRUE(node_named(w, "Шаблон: Пустая книга"));
}

TEST(FileView, TheFileInformationLivesOnlyOnItsPage) {
    struct Case {
        std::string name;
        std::function<void(App&)> leave;
    } cases[] = {
        {"a save as over the view", [](App& a) { a.save_as_dialog(); }},
        {"the version history over the view", [](App& a) { a.show_history(); }},
        {"the view closed", [](App& a) { a.file_view = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view starts closed here, unlike in the tests that use open_view.
        Window w(bars_app());
        w.app.saved_path = scratch(".xlsx").string();
        w.frame();
        // Opened from outside the view, it opens the view at its page.
        w.app.open_file_info();
        EXPECT_TRUE(w.app.file_view);
        EXPECT_TRUE(w.app.file_view_info);
        w.frame();
        EXPECT_TRUE(node_named(w, "Сведения"));
        c.leave(w.app);
        // The panel is checked only after a frame. In the last case leaving is a bare assignment
        // to file_view, so it is the frame that has to notice the change and drop the panel.
        w.frame();
        EXPECT_FALSE(w.app.file_info_panel);
        // The first two cases leave a dialog open. With both dialogs gone, nothing modal may
        // remain from the information page.
        w.app.file_dialog.reset();
        w.app.history_dialog.reset();
        w.frame();
        EXPECT_FALSE(w.app.modal_open());
    }
}

TEST(FileView, EntriesThatCloseTheViewAndOnesThatKeepIt) {
    struct Case {
        std::string entry;
        bool open_after;
    } cases[] = {{"Сохранить как…", false}, {"Открыть…", false}, {"Создать", true},
                 {"Закрыть панель", false}, {"Назад", false},    {"Сведения", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Window w = open_view(bars_app());
        ASSERT_TRUE(click_named(w, c.entry));
        EXPECT_EQ(w.app.file_view, c.open_after);
        // Closing must also clear the page flags, or the next opening would start on the old page.
        if (!c.open_after) {
            EXPECT_FALSE(w.app.file_view_create || w.app.file_view_info || w.app.file_view_print);
        }
        if (c.entry == "Сохранить как…") {
            ASSERT_TRUE(w.app.file_dialog);
            EXPECT_TRUE(w.app.file_dialog->options.save);
        }
    }
}

// Escape goes back to the sheet from every page, and the keys before it
// reach no cell; an open header menu of the print page takes it first.
TEST(FileView, EscapeGoesBackAndLeavesTheGridUntouched) {
    // The empty name sets no page flag and so covers the page that lists files.
    for (const char* page : {"", "info", "create", "print"}) {
        Window w = open_view(bars_app());
        // The string_view makes this a comparison of text; two char pointers would be compared by
        // address.
        w.app.file_view_info = std::string_view(page) == "info";
        w.app.file_view_create = std::string_view(page) == "create";
        w.app.file_view_print = std::string_view(page) == "print";
        w.frame();
        const std::string before = w.app.book.input(w.app.active_sheet, 0, 0);
        // On the grid these keys would enter a 7. The input read before them is compared after
        // Escape, when the view is gone and no editor may have been left open.
        w.type("7");
        w.key(key::Enter);
        w.frame();
        EXPECT_TRUE(w.app.file_view) << page;
        w.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.file_view) << page;
        EXPECT_FALSE(w.app.print_view) << page;
        EXPECT_FALSE(w.app.cell_editor) << page;
        EXPECT_EQ(w.app.book.input(w.app.active_sheet, 0, 0), before) << page;
    }
    Window w = open_view(bars_app());
    w.app.file_view_print = true;
    w.frame();
    // The click opens the header menu, and hf_menu then holds it. The first Escape may close only
    // that menu, so print_view must still exist afterwards.
    ASSERT_TRUE(click_named(w, "Верхний колонтитул: Нет"));
    ASSERT_TRUE(w.app.print_view && w.app.print_view->hf_menu);
    w.key(key::Escape);
    w.frame();
    EXPECT_TRUE(w.app.file_view) << "the menu closed, the page stays";
    EXPECT_FALSE(w.app.print_view->hf_menu);
}

// The print page's settings column scrolls with the wheel over it, towards
// the end for a positive dy, and its scroll bar shows the rest.
TEST(FileView, PrintColumnScrollsDownTheWheel) {
    Window w = open_view(bars_app(), 1280, 600);
    w.app.file_view_print = true;
    w.frame();
    w.frame();
    const auto first = node_named(w, "Печать…");
    ASSERT_TRUE(w.app.print_view && w.app.print_view->column.scrollable());
    // The button may have no node while it lies below the window. The huge value then stands in
    // for its position, and the check after scrolling passes wherever it appears.
    const float before = first ? first->rect.y : 1e9f;
    w.move(fv::page_area({0, 0, 1280, 600}).x + 100, 300);
    w.wheel(400);
    w.frame();
    EXPECT_GT(w.app.print_view->column.offset, 0);
    const auto after = node_named(w, "Печать…");
    ASSERT_TRUE(after);
    EXPECT_LT(after->rect.y, before);
    EXPECT_LE(after->rect.y + after->rect.h, 600);
    // Far more than was scrolled down, so the offset has to stop at 0.
    w.wheel(-10000);
    w.frame();
    EXPECT_EQ(w.app.print_view->column.offset, 0);
}

TEST(FileView, GalleryScrollsNoFurtherThanTheLastRow) {
    // A 440-wide window leaves a page under 200 px: one column of 31 tiles.
    Window w = open_view(bars_app(), 440, 700);
    w.app.file_view_create = true;
    w.frame();
    const auto c = fv::page_area({0, 0, 440, 700});
    const auto layout = fv::gallery_layout(c);
    ASSERT_EQ(layout.columns, 1u);
    ASSERT_EQ(layout.rows, 31u);
    // A tile outside the band has no node, which is why its absence here and its presence after
    // scrolling show that the gallery moved.
    EXPECT_FALSE(node_named(w, "Шаблон: Учёт подписок"));
    w.move(c.x + 50, 300);
    // Much more than the 31 rows need, so the offset is held at max_offset.
    w.wheel(100000);
    w.frame();
    EXPECT_EQ(w.app.gallery_scroll, layout.max_offset);
    w.frame();
    const auto last = rect_of(w, "Шаблон: Учёт подписок");
    ASSERT_TRUE(last);
    // The tile's height plus a gap of 16 makes up one row's pitch.
    EXPECT_FLOAT_EQ(last->y + last->h + 16, 112 + layout.band_height)
        << "the last row's pitch ends at the band's bottom";
    w.wheel(-100000);
    w.frame();
    EXPECT_EQ(w.app.gallery_scroll, 0);
    // Kept across openings.
    w.wheel(300);
    w.frame();
    ASSERT_TRUE(click_named(w, "Назад"));
    // Going back cleared the page flag, so both flags are set again; the offset of 300 has to
    // survive that.
    w.app.file_view = w.app.file_view_create = true;
    w.frame();
    EXPECT_EQ(w.app.gallery_scroll, 300);
}

TEST(FileView, TheBlankTileMakesAnEmptyBook) {
    Window w(blank_app(), 1200, 800);
    w.app.file_view = w.app.file_view_create = true;
    w.frame();
    // An untouched window is the precondition: the new book may then take its place, and neither
    // request for another window is made.
    ASSERT_TRUE(w.app.is_blank());
    auto r = rect_of(w, "Шаблон: Пустая книга");
    ASSERT_TRUE(r);
    w.click(r->x + 20, r->y + 20);
    // Requests are returned by the frame that handles the click, so this result must be kept.
    const auto req = w.frame();
    EXPECT_FALSE(w.app.file_view);
    EXPECT_FALSE(w.app.file_view_create);
    EXPECT_FALSE(req.new_window);
    EXPECT_FALSE(req.template_window);
    EXPECT_EQ(w.app.book.sheet_count(), 1u);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "");
    EXPECT_FALSE(w.app.saved_path);
}

TEST(FileView, ATemplateTileFillsAnUntouchedWindow) {
    struct Case {
        const char* tile;
        const char* a1;
        const char* name;
    } cases[] = {
        {"Шаблон: Бюджет семьи", "Статья", "Бюджет семьи"},
        {"Шаблон: Расчёт кредита", "Сумма кредита", "Расчёт кредита"},
        {"Шаблон: Отчёт о продажах", "Месяц", "Отчёт о продажах"},
    };
    for (const auto& c : cases) {
        Window w(blank_app(), 1200, 800);
        w.app.file_view = w.app.file_view_create = true;
        w.frame();
        auto r = rect_of(w, c.tile);
        ASSERT_TRUE(r) << c.tile;
        w.click(r->x + 20, r->y + 20);
        const auto req = w.frame();
        EXPECT_FALSE(w.app.file_view) << c.tile;
        EXPECT_FALSE(req.template_window) << c.tile;
        EXPECT_EQ(w.app.book.input(0, 0, 0), c.a1) << c.tile;
        EXPECT_EQ(w.app.doc_name(), c.name) << c.tile;
        // A filled template takes its name from the tile but counts as neither changed nor saved:
        // there is no path yet, so it has no file of its own.
        EXPECT_FALSE(w.app.dirty) << c.tile;
        EXPECT_FALSE(w.app.saved_path) << c.tile;
        EXPECT_EQ(w.app.cursor, (tavrinel_vizaza::app::Cell{1, 1})) << c.tile;
    }
}

TEST(FileView, AChangedWindowOpensTheTemplateInANewOne) {
    Window w = open_view(bars_app());
    w.app.file_view_create = true;
    w.frame();
    auto r = rect_of(w, "Шаблон: Счёт на оплату");
    ASSERT_TRUE(r);
    w.click(r->x + 20, r->y + 20);
    const auto req = w.frame();
    // The request carries the template's id and not the label on the tile.
    EXPECT_EQ(req.template_window, std::optional<std::string>("invoice"));
    EXPECT_FALSE(w.app.file_view);
}

// The open page's list from folders given as tables.
TEST(OpenPageList, RecentsFirstThenNewestAccepted) {
    using Folder = std::vector<op::Found>;
    const auto at = [](std::string p, std::uint64_t t) { return op::Found{fs::path(p), t}; };
    // Recents keep the order given, and a folder's copy of a recent file is dropped even if the
    // path is spelled differently; the recent's spelling stays. The rest sort by time, newest
    // first, and equal times keep the read order: three files at second 7 come out as Documents,
    // Desktop, Загрузки. A name such as ".csv" is all stem to the filesystem library, so it has no
    // extension to accept.
    struct Case {
        std::string name;
        std::vector<std::string> recents;
        std::optional<std::string> home;
        std::map<std::string, Folder> folders;
        std::vector<std::string> want;
    } cases[] = {
        {"no home: recents only",
         {"/r/b.xlsx", "/r/a.xlsx"},
         std::nullopt,
         {{"/h/Documents", {at("/h/Documents/x.xlsx", 5)}}},
         {"/r/b.xlsx", "/r/a.xlsx"}},
        {"no home, no recents", {}, std::nullopt, {}, {}},
        {"a recent in Documents is listed once, as recent",
         {"/h/Documents/x.xlsx"},
         "/h",
         {{"/h/Documents", {at("/h/Documents/y.xlsx", 9), at("/h/Documents/x.xlsx", 10)}}},
         {"/h/Documents/x.xlsx", "/h/Documents/y.xlsx"}},
        {"the same file by another spelling of its path",
         {"/h//Documents/x.xlsx"},
         "/h",
         {{"/h/Documents", {at("/h/Documents/x.xlsx", 10)}}},
         {"/h//Documents/x.xlsx"}},
        {"extensions in any case; .xlsm, .tsv and none left out",
         {},
         "/h",
         {{"/h/Downloads",
           {at("/h/Downloads/A.XLSX", 3), at("/h/Downloads/b.Csv", 2), at("/h/Downloads/c.xlsm", 9),
            at("/h/Downloads/d.tsv", 9), at("/h/Downloads/xlsx", 9), at("/h/Downloads/.csv", 9)}}},
         {"/h/Downloads/A.XLSX", "/h/Downloads/b.Csv"}},
        {"newest first, equal seconds in read order across folders",
         {},
         "/h",
         {{"/h/Documents", {at("/h/Documents/old.xlsx", 1), at("/h/Documents/same1.csv", 7)}},
          {"/h/Desktop", {at("/h/Desktop/same2.xlsx", 7), at("/h/Desktop/new.xlsx", 8)}},
          {"/h/Загрузки", {at("/h/Загрузки/same3.xlsx", 7)}}},
         {"/h/Desktop/new.xlsx", "/h/Documents/same1.csv", "/h/Desktop/same2.xlsx", "/h/Загрузки/same3.xlsx",
          "/h/Documents/old.xlsx"}},
        {"no time counts as 1970",
         {},
         "/h",
         {{"/h/Documents", {{fs::path("/h/Documents/t.xlsx"), std::nullopt}, at("/h/Documents/u.xlsx", 1)}}},
         {"/h/Documents/u.xlsx", "/h/Documents/t.xlsx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        // Stands in for the disk and notes each folder asked for. A folder missing from the table
        // gives nullopt, as one that can't be read, and the others must still be asked for in the
        // fixed order.
        const auto read = [&](const fs::path& folder) -> std::optional<Folder> {
            asked.push_back(folder.string());
            const auto it = c.folders.find(folder.string());
            if (it == c.folders.end()) return std::nullopt;
            return it->second;
        };
        std::vector<std::string> got;
        for (const auto& cand : op::candidates(c.recents, c.home, read)) got.push_back(cand.path.string());
        EXPECT_EQ(got, c.want);
        // Without a home the reader must not be called at all.
        if (c.home)
            EXPECT_EQ(asked, (std::vector<std::string>{"/h/Documents", "/h/Downloads", "/h/Desktop", "/h/Документы",
                                                       "/h/Загрузки"}));
        else
            EXPECT_TRUE(asked.empty());
    }
}

// The second row fits from 142 and the third from 178, 36 more. The count stays between 1 and 14,
// so heights of zero or below still give one row.
TEST(OpenPageRows, ByPageHeight) {
    struct Case {
        float page_height;
        std::size_t rows;
    } cases[] = {{-500, 1}, {0, 1}, {105, 1}, {106, 1}, {141, 1}, {142, 2}, {178, 3}, {5000, 14}};
    for (const Case& c : cases) EXPECT_EQ(op::visible_rows(c.page_height), c.rows) << c.page_height;
}

// File rows are recognised by geometry alone, starting at 134 or lower and exactly 34 high. Change
// these numbers together with the page's layout, or the rows are no longer found and the list
// comes back empty.
std::vector<std::string> listed(const Window& w, std::size_t limit = 100) {
    std::vector<std::string> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.rect.y >= 134 && n.rect.h == 34 && out.size() < limit) out.push_back(n.name);
    return out;
}

// Whether anything but the page's background is drawn in the rectangle.
bool inked(const Window& w, const tavrinel_ui::geom::Rect& r) {
    // The background is sampled 200 to the right of the rectangle at its top edge, so that point
    // must be inside the window and blank.
    const auto bg = w.pixel(r.x + r.w + 200, r.y);
    for (float y = r.y; y < r.y + r.h; ++y)
        for (float x = r.x; x < r.x + r.w; ++x)
            if (w.pixel(x, y) != bg) return true;
    return false;
}

TEST(OpenPage, HomeFoldersRecentsAndTheEmptyText) {
    HomeFolder home;
    {
        // This window lives in its own block and sees a home with no folders; the one made after
        // the files exist reads them on its first frame.
        Window w = open_view(blank_app());
        EXPECT_TRUE(listed(w).empty());
        const auto c = fv::page_area({0, 0, 1200, 800});
        EXPECT_TRUE(inked(w, {c.x, op::ROW_TOP - 10, 300, 30})) << "the empty text";
    }
    home.file("Documents/old.xlsx", 1'000'000);
    home.file("Documents/new.CSV", 2'000'000);
    home.file("Documents/macro.xlsm", 3'000'000);
    home.file("Загрузки/свод.xlsx", 1'500'000);
    // The oldest file of all, yet it comes first because it is a recent one. The others follow by
    // time, and macro.xlsm is left out although it is the newest.
    const fs::path recent = home.file("Desktop/recent.xlsx", 10);
    App a = blank_app();
    a.recent_files.push_back({recent.string(), false});
    Window w = open_view(std::move(a));
    EXPECT_EQ(listed(w), (std::vector<std::string>{"recent.xlsx", "new.CSV", "свод.xlsx", "old.xlsx"}));
    ::unsetenv("HOME");
    Window bare = open_view(blank_app());
    EXPECT_TRUE(listed(bare).empty()) << "no HOME: no folder is read";
}

TEST(OpenPage, RowsFitTheWindowOneAtLeastFourteenAtMost) {
    HomeFolder home;
    // Twenty files are more than the limit of fourteen. Each is a second newer than the one
    // before, so f119.xlsx leads at every height.
    for (int i = 0; i < 20; ++i) home.file("Documents/f" + std::to_string(100 + i) + ".xlsx", 1000 + i);
    for (const auto [height, want] : {std::pair{150.f, 1u}, std::pair{300.f, 3u}, std::pair{2000.f, 14u}}) {
        SCOPED_TRACE(height);
        Window w = open_view(blank_app(), 1200, height);
        EXPECT_EQ(listed(w).size(), want);
        EXPECT_EQ(listed(w).front(), "f119.xlsx");
    }
}

TEST(OpenPage, AListingIsReadAgainOffTheFrameAtMostEveryTwoSeconds) {
    HomeFolder home;
    home.file("Documents/a.xlsx", 100);
    Window w = open_view(blank_app());
    EXPECT_EQ(listed(w), (std::vector<std::string>{"a.xlsx"}));
    home.file("Documents/b.xlsx", 200);
    // Two waits of 1000 ms reach the 2 s limit together; after the first the old listing must
    // still stand.
    w.wait(1000);
    w.frame();
    EXPECT_EQ(listed(w), (std::vector<std::string>{"a.xlsx"})) << "the last listing until 2 s have passed";
    w.wait(1000);
    w.frame();
    // The thread reads now; the page takes its listing on a later frame.
    for (int i = 0; i < 200 && listed(w).size() < 2; ++i) {
        ::usleep(5000);
        w.frame();
    }
    // The loop gives the thread about a second, 200 tries 5 ms apart, and ends as soon as two
    // names appear. If they never do, this comparison fails.
    EXPECT_EQ(listed(w), (std::vector<std::string>{"b.xlsx", "a.xlsx"}));
}

TEST(OpenPage, HostileFoldersAndNames) {
    HomeFolder home;
    // A FIFO where a folder is expected is never opened as one.
    ASSERT_EQ(::mkfifo((home.root / "Documents").c_str(), 0600), 0);
    // A FIFO and a link with a workbook's name are not listed, so never opened.
    fs::create_directories(home.root / "Downloads");
    ASSERT_EQ(::mkfifo((home.root / "Downloads/a.xlsx").c_str(), 0600), 0);
    // The target lies outside the folders that are read, so it could only be listed through the
    // link.
    const fs::path target = home.file("elsewhere/real.xlsx", 9);
    fs::create_symlink(target, home.root / "Downloads/link.xlsx");
    // A link loop in the place of a folder.
    fs::create_directory_symlink(home.root / "Desktop", home.root / "Desktop");
    // 250 bytes and the extension make 255, the usual limit for a name on Linux. The byte 0xff
    // never occurs in UTF-8, so the name can't be shown as it is.
    const std::string bad_name = std::string(250, '\xff') + ".xlsx";
    const fs::path bad = home.file("Загрузки/" + bad_name, 5);
    Window w = open_view(blank_app());
    const auto names = listed(w);
    // Of everything set up above, only the one regular file may be listed.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with(".xlsx"));
    EXPECT_NE(names[0], bad_name) << "the shown name is made text";
    // The click opens the file by its own bytes: the refusal names it, nothing is written.
    ASSERT_TRUE(click_named(w, names[0]));
    EXPECT_FALSE(w.app.file_view);
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with("Не открылось: ")) << w.app.notice->text;
    EXPECT_EQ(read_all(bad), "x");
}

// Every sheet's cells as openpyxl reads them: values and formulas.
std::string cell_values(const fs::path& file) {
    return command_output(
        "/usr/bin/python3 -c \"import openpyxl,sys\n"
        "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
        "  print(ws.title)\n"
        "  for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "      print(c.coordinate, repr(c.value)) if c.value is not None else None\" '" +
        file.string() + "'");
}

TEST(OpenPage, AClickOpensTheFileWithTheCellsOpenpyxlReads) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    HomeFolder home;
    const fs::path book = home.root / "Documents" / "книга.xlsx";
    fs::create_directories(book.parent_path());
    fs::copy_file(std::string(TAVRINEL_TEST_DATA) + "/bars.xlsx", book);
    Window w = open_view(blank_app());
    ASSERT_TRUE(click_named(w, "книга.xlsx"));
    EXPECT_FALSE(w.app.file_view);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "Открыто: " + book.string());
    EXPECT_EQ(w.app.saved_path, std::optional<std::string>(book.string()));
    // The opened book is written to a second file and both are read by openpyxl, so a cell lost or
    // changed on opening or saving shows up as a difference.
    const fs::path saved = scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(saved.string()));
    EXPECT_EQ(cell_values(saved), cell_values(book));
    fs::remove(saved);

    // A window holding a book hands the file to a new one.
    Window busy = open_view(bars_app());
    auto r = rect_of(busy, "книга.xlsx");
    ASSERT_TRUE(r);
    // Clicked by position so that the test draws the frame itself and can read its requests.
    busy.click(r->x + 5, r->y + 5);
    const auto req = busy.frame();
    ASSERT_TRUE(req.new_window);
    ASSERT_TRUE(busy.app.notice);
    EXPECT_EQ(busy.app.notice->text, "Открывается в новом окне: " + book.string());
}

}  // namespace TAVRINEL_FILE_LOCAL
