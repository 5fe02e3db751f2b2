// The context menus as tables, the rows each place enables or relabels,
// opening from the mouse and the keyboard, the selection's statistics, the
// status-bar menu, the own-copy test and the options dialog.
#include <gtest/gtest.h>

#include "app/cells_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/panels/context.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = app::cmd;
using app::CtxItem;
using grid::Range;

// What a test expects of one menu row. An empty label means a separator. The command is compared
// by name, which does not show its arguments.
struct MenuRow {
    const char* label;
    const char* shortcut;
    const char* command;  // empty for none
    bool enabled;
};

// Checks the table's commands and the built items against the rows.
void expect_menu(const App& a, std::uint8_t place, const std::vector<MenuRow>& rows) {
    const auto table = app::ctx_table(place);
    const auto items = a.ctx_items(place);
    // Both sizes are checked before the loop, which uses one index for three lists. A failure here
    // ends this helper, not the test that called it.
    ASSERT_EQ(table.size(), rows.size());
    ASSERT_EQ(items.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRow& r = rows[i];
        SCOPED_TRACE(std::to_string(place) + ":" + std::to_string(i) + " " + r.label);
        // Derived from the label, so a table row needs no flag of its own for it.
        const bool separator = std::string_view(r.label).empty();
        EXPECT_EQ(items[i], (CtxItem{separator, r.enabled, r.label, r.shortcut}));
        // A separator has no command, nor has a row that is handled by itself; for both the
        // expected name is empty.
        EXPECT_EQ(table[i].command ? std::string(table[i].command->name()) : std::string(), r.command);
    }
}

// Disabled as well as empty, so a separator that could be chosen would fail the comparison.
const MenuRow SEP{"", "", "", false};

// The cell menu for cells without a note, filter or merge; merging is the one thing that varies.
// Other tests address these rows by number, counting separators: 9 sorts ascending, 11 is the
// filter, 13 merges, 16 and 17 are the notes. Inserting a row shifts those numbers.
std::vector<MenuRow> cells_rows(bool merge_enabled) {
    return {
        {"Вырезать", "Ctrl+X", "Cut", true},
        {"Копировать", "Ctrl+C", "Copy", true},
        {"Вставить", "Ctrl+V", "Paste", true},
        {"Специальная вставка…", "Ctrl+Alt+V", "PasteSpecial", true},
        SEP,
        {"Вставить…", "Ctrl++", "CellsDialog", true},
        {"Удалить…", "Ctrl+−", "CellsDialog", true},
        {"Очистить содержимое", "Delete", "ClearContents", true},
        SEP,
        {"Сортировка по возрастанию", "", "Sort", true},
        {"Сортировка по убыванию", "", "Sort", true},
        {"Фильтр", "Ctrl+Shift+L", "Filter", true},
        {"Фильтр по значению ячейки", "", "FilterByCell", true},
        {"Объединить ячейки", "", "MergeCenter", merge_enabled},
        {"Формат ячеек…", "Ctrl+1", "FormatCells", true},
        SEP,
        {"Вставить примечание", "Shift+F2", "Note", true},
        {"Удалить примечание", "", "DeleteNote", false},
        {"Ссылка…", "Ctrl+K", "Link", true},
    };
}

TEST(ContextMenus, CellsOfOneCellAndOfAnArea) {
    App a = blank_app();
    // One cell leaves nothing to merge, so the row is disabled. Two cells, one above the other,
    // are enough to enable it below.
    select(a, 2, 2, 2, 2);
    expect_menu(a, app::CTX_CELLS, cells_rows(false));
    select(a, 2, 2, 3, 2);
    expect_menu(a, app::CTX_CELLS, cells_rows(true));
}

TEST(ContextMenus, RowAndColumnHeaders) {
    App a = blank_app();
    // The row and column menus have the same shape and partly the same command names, so the names
    // alone would not notice the two being swapped. The payload checks after them do.
    expect_menu(a, app::CTX_ROWS,
                {
                    {"Вырезать", "Ctrl+X", "Cut", true},
                    {"Копировать", "Ctrl+C", "Copy", true},
                    {"Вставить", "Ctrl+V", "Paste", true},
                    SEP,
                    {"Вставить строки", "", "InsertRows", true},
                    {"Удалить строки", "", "DeleteRows", true},
                    {"Очистить содержимое", "Delete", "ClearContents", true},
                    SEP,
                    {"Высота строки…", "", "OpenSizeDialog", true},
                    {"Автоподбор высоты строки", "", "AutoFit", true},
                    {"Скрыть", "", "Hide", true},
                    {"Показать", "", "Unhide", true},
                });
    expect_menu(a, app::CTX_COLUMNS,
                {
                    {"Вырезать", "Ctrl+X", "Cut", true},
                    {"Копировать", "Ctrl+C", "Copy", true},
                    {"Вставить", "Ctrl+V", "Paste", true},
                    SEP,
                    {"Вставить столбцы", "", "InsertColumns", true},
                    {"Удалить столбцы", "", "DeleteColumns", true},
                    {"Очистить содержимое", "Delete", "ClearContents", true},
                    SEP,
                    {"Ширина столбца…", "", "OpenSizeDialog", true},
                    {"Автоподбор ширины столбца", "", "AutoFit", true},
                    {"Скрыть", "", "Hide", true},
                    {"Показать", "", "Unhide", true},
                });
    // The payloads tell rows from columns.
    EXPECT_TRUE(app::Cmd::eq(*app::ctx_table(app::CTX_ROWS)[10].command, cmd::Hide{true}));
    // The flag is true for rows and false for columns. In the cell menu, false makes CellsDialog
    // the deleting one and Sort the descending one: rows 5 and 6 share one command name, as do
    // rows 9 and 10.
    EXPECT_TRUE(app::Cmd::eq(*app::ctx_table(app::CTX_COLUMNS)[9].command, cmd::AutoFit{false}));
    EXPECT_TRUE(app::Cmd::eq(*app::ctx_table(app::CTX_CELLS)[6].command, cmd::CellsDialog{false}));
    EXPECT_TRUE(app::Cmd::eq(*app::ctx_table(app::CTX_CELLS)[10].command, cmd::Sort{false}));
}

// The four flags cover what depends on the sheets: deleting and hiding share two_visible, since
// both would take a visible sheet away. The last row is enabled but has no command in the table;
// choosing it is handled apart from the commands.
std::vector<MenuRow> tab_rows(bool two_visible, bool left, bool right, bool hidden) {
    return {
        {"Вставить лист", "", "InsertSheet", true},
        {"Удалить", "", "DeleteSheet", two_visible},
        {"Переименовать", "", "RenameSheet", true},
        {"Создать копию", "", "CopySheet", true},
        {"Переместить влево", "", "MoveSheet", left},
        {"Переместить вправо", "", "MoveSheet", right},
        SEP,
        {"Скрыть", "", "HideSheet", two_visible},
        {"Показать скрытые листы", "", "ShowVizaza", hidden},
        SEP,
        {"Выделить все ячейки", "Ctrl+A", "", true},
    };
}

TEST(ContextMenus, SheetTab) {
    App a = blank_app();
    expect_menu(a, app::CTX_TAB, tab_rows(false, false, false, false));
    ASSERT_TRUE(a.add_sheet());
    ASSERT_TRUE(a.add_sheet());
    // The middle one of three sheets can move both ways. The last one, checked next, can move only
    // to the left.
    a.switch_sheet(1);
    expect_menu(a, app::CTX_TAB, tab_rows(true, true, true, false));
    a.switch_sheet(2);
    expect_menu(a, app::CTX_TAB, tab_rows(true, true, false, false));
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 2, true));
    // The sheet that stays visible becomes the active one before its menu is looked at.
    a.switch_sheet(0);
    // One of the sheets left visible: nothing to delete, hide or move.
    expect_menu(a, app::CTX_TAB, tab_rows(false, false, false, true));
}

TEST(ContextMenus, OneOfTwoSheetsHidden) {
    App a = blank_app();
    ASSERT_TRUE(a.add_sheet());
    a.switch_sheet(0);
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    // The only neighbour is hidden, so there is no visible place to move to, and the one visible
    // sheet can be neither deleted nor hidden.
    expect_menu(a, app::CTX_TAB, tab_rows(false, false, false, true));
}

TEST(ContextMenus, PlaceRules) {
    struct Case {
        const char* shows;
        // Returns nothing, as the fatal assertions used in these functions require. Such a failure
        // leaves the set-up only, and the checks of the case still run.
        std::function<void(App&)> set_up;
        // The row's number in the cell menu, counted as in cells_rows(), separators included.
        std::size_t row;
        const char* label;
        bool enabled;
    } cases[] = {
        {"a merged cell can be unmerged",
         [](App& a) {
             // The merge is made in the book directly, past the app, which keeps a list of merges
             // for each sheet. That list is brought up to date by hand here, or the menu would
             // still offer to merge.
             ASSERT_TRUE(book::merge(a.book, 0, 1, 1, 2, 2));
             a.sync_cols();
             a.merges[0] = a.book.merges(0);
             select(a, 1, 1, 1, 1);
         },
         13, "Отменить объединение", true},
        {"one unmerged cell", [](App& a) { select(a, 0, 0, 0, 0); }, 13, "Объединить ячейки", false},
        {"an autofilter",
         [](App& a) {
             // A filter over four rows and two columns, set as plain state. It turns the filter
             // row into the one that removes it.
             a.filters[0] = app::AutoFilter{.range = {0, 0, 3, 1}};
         },
         11, "Снять фильтр", true},
        {"no autofilter", [](App&) {}, 11, "Фильтр", true},
        {"a note to edit", [](App& a) { ASSERT_TRUE(a.book.set_comment(0, 0, 0, "заметка", "я")); }, 16,
         "Изменить примечание", true},
        {"a note to delete", [](App& a) { ASSERT_TRUE(a.book.set_comment(0, 0, 0, "заметка", "я")); }, 17,
         "Удалить примечание", true},
        {"no note", [](App&) {}, 16, "Вставить примечание", true},
        {"no note to delete", [](App&) {}, 17, "Удалить примечание", false},
        {"the note of the walk's cell",
         [](App& a) {
             ASSERT_TRUE(a.book.set_comment(0, 2, 0, "заметка", "я"));
             select(a, 0, 0, 3, 0);
             // The selection runs from row 0 to row 3, but the walk stands on row 2, where the
             // note is. The menu must go by the walk's cell; the selection's first cell has no
             // note.
             a.walk = App::Walk{a.selection(), {2, 0}};
         },
         17, "Удалить примечание", true},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        c.set_up(a);
        const auto items = a.ctx_items(app::CTX_CELLS);
        EXPECT_EQ(items[c.row].label, c.label) << c.shows;
        EXPECT_EQ(items[c.row].enabled, c.enabled) << c.shows;
    }
}

TEST(ContextMenus, KeyboardFocusesTheFirstItemTheMouseNone) {
    App a = blank_app();
    // With no pointer position the menu counts as opened from the keyboard: it takes the fallback
    // point 40, 50 and highlights its first item.
    a.open_ctx(app::CTX_CELLS, 0, std::nullopt, 40, 50);
    ASSERT_TRUE(a.ctx_menu);
    EXPECT_TRUE(a.ctx_menu->focused);
    EXPECT_EQ(a.ctx_menu->items[a.ctx_menu->focus].label, "Вырезать");
    EXPECT_EQ(a.ctx_menu->x, 40);
    EXPECT_EQ(a.ctx_menu->y, 50);
    EXPECT_TRUE(a.modal_open());
    // The pointer's position now wins over the fallback, and no item is highlighted. Opening a
    // second time replaces the menu that was there, with 7 as the row it is about.
    a.open_ctx(app::CTX_ROWS, 7, std::pair{300.f, 200.f}, 40, 50);
    EXPECT_FALSE(a.ctx_menu->focused);
    EXPECT_EQ(a.ctx_menu->value, 7u);
    EXPECT_EQ(a.ctx_menu->x, 300);
    // A tab menu of one sheet starts on its first item too.
    a.open_ctx(app::CTX_TAB, 0, std::nullopt, 0, 0);
    EXPECT_EQ(a.ctx_menu->focus, 0u);
}

TEST(ContextMenus, ChoosingRunsTheRowsCommand) {
    App a = blank_app();
    put(a, 0, 0, {{"2"}, {"1"}});
    // One cell is selected, yet both rows end up sorted: the command finds the extent of the data
    // itself.
    select(a, 0, 0, 0, 0);
    app::Requests req;
    a.open_ctx(app::CTX_CELLS, 0, std::nullopt, 0, 0);
    a.choose_ctx(9, req);  // sort ascending
    // Choosing closes the menu, whether or not the row's command runs. Each choice in this test
    // therefore opens the menu anew.
    EXPECT_FALSE(a.ctx_menu);
    EXPECT_EQ(column(a, 0, 0, 1), (std::vector<std::string>{"1", "2"}));
    a.open_ctx(app::CTX_CELLS, 0, std::nullopt, 0, 0);
    a.choose_ctx(17, req);  // delete note: disabled, nothing runs
    EXPECT_FALSE(a.ctx_menu);
    // The one step is the sort. Had the disabled row run, there would be a second.
    EXPECT_EQ(a.undo.size(), 1u);
    a.open_ctx(app::CTX_TAB, 0, std::nullopt, 0, 0);
    a.choose_ctx(10, req);  // "Выделить все ячейки"
    // This row has no command in the table, so choose_ctx() itself must select the whole sheet.
    EXPECT_EQ(a.selection(), (Range{0, 0, app::LAST_ROW, app::LAST_COL}));
}

// The menu in frames: a right click and the keyboard request, and what
// the accessibility tree lists while it is open.
TEST(ContextMenus, InFrames) {
    using namespace frame_test;
    Window w(frame_app());
    w.frame();
    const auto [x, y] = std::pair{400.f, 400.f};
    // The request is only handed in here; the next frame opens the menu, and the one after it
    // lists the items for accessibility.
    w.ia.on_context_menu(tavrinel_ui::ui::Point{x, y});
    w.frame();
    ASSERT_TRUE(w.app.ctx_menu);
    EXPECT_FALSE(w.app.ctx_menu->focused);
    w.frame();
    std::vector<std::string> names;
    for (const auto& n : w.ia.access_nodes())
        if (n.role == tavrinel_ui::ui::Role::MenuItem) names.push_back(n.name);
    // The cell menu's nineteen rows less its three separators, which are not listed as menu items.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "Вырезать");
    EXPECT_EQ(names.back(), "Ссылка…");
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.ctx_menu);

    w.ia.pointer.reset();  // nothing hovered: the keys alone move the highlight
    w.ia.on_context_menu(std::nullopt);
    w.frame();
    ASSERT_TRUE(w.app.ctx_menu);
    EXPECT_TRUE(w.app.ctx_menu->focused);
    EXPECT_EQ(w.app.ctx_menu->focus, 0u);
    // Down twice reaches "Вставить"; Enter runs it and closes the menu.
    w.key(key::Down);
    w.key(key::Down);
    w.frame();
    // Two presses in one frame count as two steps, from 0 to 2.
    EXPECT_EQ(w.app.ctx_menu->focus, 2u);
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.ctx_menu);
}

// The bars above the grid are drawn before the right click moves the
// selection: the frame asks for the next one, which shows the new cell.
TEST(ContextMenus, ARightClickElsewhereAsksForTheFrameAfter) {
    using namespace frame_test;
    Window w(frame_app());
    w.frame();
    // Taken before the click, because the right click itself moves the selection to the cell under
    // the pointer.
    const auto before = w.app.active_cell();
    w.move(400, 400);
    w.ia.on_context_menu(tavrinel_ui::ui::Point{400, 400});
    const app::Requests r = w.frame();
    ASSERT_TRUE(w.app.ctx_menu);
    EXPECT_FALSE(w.app.active_cell() == before);
    EXPECT_TRUE(r.repaint);
}

TEST(SelectionStats, Table) {
    struct Case {
        const char* shows;
        std::vector<Range> areas;
        std::uint64_t count, numbers;
        double sum;
        // Without a number in the selection there is no smallest or largest value. The fields are
        // then empty, not zero.
        std::optional<double> min, max;
    } cases[] = {
        {"numbers and a text", {{0, 0, 2, 0}}, 3, 2, 4, 1.0, 3.0},
        {"an empty selection", {{10, 10, 12, 12}}, 0, 0, 0, std::nullopt, std::nullopt},
        {"overlapping areas count twice", {{0, 0, 2, 0}, {2, 0, 2, 0}}, 4, 3, 7, 1.0, 3.0},
        {"logicals and errors count as filled", {{0, 1, 1, 1}}, 2, 0, 0, std::nullopt, std::nullopt},
        {"the whole sheet visits the used range", {{0, 0, app::LAST_ROW, app::LAST_COL}}, 5, 2, 4, 1.0, 3.0},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        // Five of the six cells are filled: two numbers, a text, a logical value and an error.
        // Over the whole sheet this gives count 5, numbers 2 and sum 4. With the third row of the
        // first column selected twice, the 3 counts again: 3 + 1 = 4 cells, 2 + 1 = 3 numbers, sum
        // 4 + 3 = 7.
        put(a, 0, 0, {{"1", "ИСТИНА"}, {"x", "#Н/Д"}, {"3", ""}});
        a.select_areas(c.areas);
        const app::SelStats s = a.selection_stats();
        // The average leaves the text out: 4 / 2 = 2. It is checked for this area alone, as a
        // selection without numbers would divide by zero.
        if (c.areas.size() == 1 && c.areas[0] == Range{0, 0, 2, 0}) EXPECT_EQ(s.sum / double(s.numbers), 2.0);
        EXPECT_EQ(s.count, c.count) << c.shows;
        EXPECT_EQ(s.numbers, c.numbers) << c.shows;
        EXPECT_EQ(s.sum, c.sum) << c.shows;
        EXPECT_EQ(s.min, c.min) << c.shows;
        EXPECT_EQ(s.max, c.max) << c.shows;
    }
}

TEST(SelectionStats, StatusMenuTexts) {
    EXPECT_EQ(app::status_menu_items(35),
              (std::array<std::string, 6>{"✓ Среднее", "✓ Количество", "    Количество чисел", "    Минимум",
                                          "    Максимум", "✓ Сумма"}));
    EXPECT_EQ(app::status_menu_items(0)[0], "    Среднее");
    EXPECT_EQ(app::status_menu_items(0x3F)[4], "✓ Максимум");
}

TEST(OwnCopy, ClipboardTest) {
    // Line breaks at the end do not count, on either side; one inside the text does, so "\n"
    // against "\r\n" there makes the copy foreign, and so does a leading space. A clipboard that
    // gives no text leaves the copy the app's own.
    struct Case {
        const char* copied;
        std::optional<std::string> clipboard;
        bool own;
    } cases[] = {
        {"a\tb", std::nullopt, true},
        {"a\tb", "a\tb", true},
        {"a\tb\r\n", "a\tb", true},
        {"a\tb", "a\tb\n\n\r\n", true},
        {"a\nb", "a\r\nb", false},
        {"a\tb", "a\tc", false},
        {"", "\n", true},
        {"a", " a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::own_copy(c.copied, c.clipboard), c.own) << c.copied << "|" << c.clipboard.value_or("(none)");
}

TEST(Options, OpenFromTheSettingsAndConfirm) {
    // No value means that Enter does not move. The dialog then shows its flag off and the
    // direction 1, 0, so that turning the flag on has a direction to start from.
    struct Case {
        std::optional<std::pair<std::int32_t, std::int32_t>> enter_move;
        bool enter_flag;
        std::pair<std::int32_t, std::int32_t> direction;
    } cases[] = {{std::pair{0, 1}, true, {0, 1}}, {std::nullopt, false, {1, 0}}};
    for (const auto& c : cases) {
        app::Settings s;
        s.enter_move = c.enter_move;
        s.new_book_vizaza = 3;
        s.fill_handle = false;
        App a = blank_app(s);
        a.file_view = true;
        // A cell is being typed into and the file view is open when the command comes. Opening the
        // options must store the "5" in its cell and leave the file view.
        a.cell_editor = edit::Editor::typed({0, 0, 0}, "5");
        app::Requests req;
        a.run(cmd::OpenOptions{}, req);
        ASSERT_TRUE(a.options_dialog);
        EXPECT_EQ(a.book.input(0, 0, 0), "5");
        EXPECT_FALSE(a.file_view);
        EXPECT_EQ(a.options_dialog->enter_move, c.enter_flag);
        EXPECT_EQ(a.options_dialog->direction, c.direction);
        EXPECT_EQ(a.options_dialog->new_sheet_count, 3u);
        EXPECT_FALSE(a.options_dialog->fill_handle);
        EXPECT_TRUE(a.options_dialog->autocorrect);
        a.options_dialog->enter_move = true;
        a.options_dialog->direction = {-1, 0};
        // Below the smallest count allowed. Confirming raises it to 1, as a new book needs a
        // sheet.
        a.options_dialog->new_sheet_count = 0;
        a.confirm_options();
        EXPECT_FALSE(a.options_dialog);
        EXPECT_EQ(a.settings.enter_move, (std::optional<std::pair<std::int32_t, std::int32_t>>{{-1, 0}}));
        EXPECT_EQ(a.settings.new_book_vizaza, 1u);
    }
}

TEST(Options, DialogInFrames) {
    using namespace frame_test;
    Window w(frame_app());
    app::Requests req;
    w.app.run(cmd::OpenOptions{}, req);
    w.frame();
    w.frame();
    // Clicks the first node with this name. It returns right after the two frames, because they
    // build a new tree and the nodes still left in this loop belong to the old one. A name that is
    // not found is reported as a failure, and the test goes on.
    const auto click_named = [&](const std::string& name) {
        for (const auto& n : w.ia.access_nodes())
            if (n.name == name) {
                w.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
                w.frame();
                w.frame();
                return true;
            }
        ADD_FAILURE() << name;
        return false;
    };
    click_named("Меньше листов");
    EXPECT_EQ(w.app.options_dialog->new_sheet_count, 1u);
    click_named("Больше листов");
    EXPECT_EQ(w.app.options_dialog->new_sheet_count, 2u);
    click_named("Переход к другой ячейке после нажатия Enter");
    EXPECT_FALSE(w.app.options_dialog->enter_move);
    click_named("Направление: Влево");  // ignored while the move is off
    EXPECT_EQ(w.app.options_dialog->direction, (std::pair{1, 0}));
    // Escape throws the changes away: the sheet count and the Enter move in the settings stay as
    // they were, though the dialog had altered both.
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.options_dialog);
    EXPECT_EQ(w.app.settings.new_book_vizaza, app::Settings{}.new_book_vizaza);
    EXPECT_TRUE(w.app.settings.enter_move);
}

TEST(SortWarningDialog, UpDownAndEnter) {
    using namespace frame_test;
    Window w(blank_app());
    put(w.app, 0, 0, {{"3", "в"}, {"1", "а"}, {"2", "б"}});
    // Only the first column is selected while the second one beside it is filled. That is what
    // makes the sort ask first instead of running.
    select(w.app, 0, 0, 2, 0);
    app::Requests req;
    w.app.run(cmd::Sort{true}, req);
    ASSERT_TRUE(w.app.sort_warn.shown);
    w.frame();
    bool titled = false, texted = false;
    for (const auto& n : w.ia.access_nodes()) {
        titled = titled || n.name == "Сортировка диапазона";
        // The text is expected to name the widened range, both columns of the three rows, and not
        // the selection.
        texted = texted || n.name == app::sort_warn_text({0, 0, 2, 1});
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(texted);
    w.key(key::Down);
    w.key(key::Down);
    w.frame();
    // There are two choices, so two presses come back to widening.
    EXPECT_TRUE(w.app.sort_warn.widen);
    w.key(key::Down);
    // A third Down moves to keeping the selection, and Enter in the same frame must confirm that
    // choice. The first column is then sorted alone, and the second keeps its order.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.sort_warn.shown);
    EXPECT_EQ(column(w.app, 0, 0, 2), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(w.app, 1, 0, 2), (std::vector<std::string>{"в", "а", "б"}));
}

// Both forms of the warning name their own way on: the confirming button and
// the choice of keeping the selection.
TEST(SortWarningDialog, EachFormNamesItsButtonAndChoice) {
    using namespace frame_test;
    // Both commands use the same warning state, and the dialog takes its words from the command
    // that waits. Each case therefore also names the other form's wording, which must not appear.
    struct Case {
        app::Cmd command;
        std::string_view title, confirm, keep, other_keep;
    } cases[] = {
        {cmd::Sort{true}, "Сортировка диапазона", "Сортировка…", "Сортировать в пределах указанного выделения",
         "Продолжить в пределах указанного выделения"},
        {cmd::RemoveDuplicates{}, "Предупреждение об удалении дубликатов", "Удалить дубликаты…",
         "Продолжить в пределах указанного выделения", "Сортировать в пределах указанного выделения"},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        // The last two rows are equal, so there is a duplicate to remove, and the second column is
        // filled, so both commands have something to warn about.
        put(w.app, 0, 0, {{"3", "в"}, {"1", "а"}, {"1", "а"}});
        select(w.app, 0, 0, 2, 0);
        app::Requests req;
        w.app.run(c.command, req);
        ASSERT_TRUE(w.app.sort_warn.shown) << c.confirm;
        w.frame();
        EXPECT_TRUE(node_named(w, c.title)) << c.confirm;
        EXPECT_TRUE(node_named(w, c.confirm)) << c.confirm;
        EXPECT_TRUE(node_named(w, c.keep)) << c.confirm;
        EXPECT_TRUE(node_named(w, "Автоматически расширить выделенный диапазон")) << c.confirm;
        EXPECT_FALSE(node_named(w, c.other_keep)) << c.confirm;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
