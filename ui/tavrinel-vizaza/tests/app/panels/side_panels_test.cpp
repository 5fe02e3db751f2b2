// The side panels over the grid, frame by frame: the watch window, the
// clipboard panel, the navigator and the dependency graph.
#include "tavrinel-vizaza/app/panels/side_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../bars/bars_support.h"
#include "tavrinel-vizaza/app/cells/copy_paste.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace sp = tavrinel_vizaza::app::side_panels;
namespace nav = tavrinel_vizaza::app::nav;
namespace cmd = tavrinel_vizaza::app::cmd;
using tavrinel_vizaza::app::watch::Watched;

// One cell to fill. The sheet is an index into the names given to book_of, row and column count
// from zero, and the input is what a user would type, so a leading "=" makes a formula.
struct Put {
    std::uint32_t sheet, row, col;
    std::string input;
};

// A window with sheets named `names` holding `cells`.
App book_of(const std::vector<std::string>& names, const std::vector<Put>& cells) {
    // The blank book's first sheet is renamed and the others are added in order, so the index in
    // `names` is also the sheet index. `names` must hold at least one entry because front() is
    // read unconditionally.
    App a = blank_app();
    EXPECT_TRUE(a.book.rename_sheet(0, names.front()));
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_TRUE(a.book.add_sheet(names[i]));
    // EXPECT rather than ASSERT, since a fatal gtest assertion can't be used in a function that
    // returns a value. A refused input is reported with its text and the rest are still set.
    for (const Put& p : cells) EXPECT_TRUE(a.book.set_input(p.sheet, p.row, p.col, p.input)) << p.input;
    a.sync_cols();
    return a;
}

// No notice reads as empty text, so a missing notice fails a comparison instead of dereferencing
// an empty optional.
std::string notice_of(const App& a) {
    return a.notice ? a.notice->text : "";
}

// Keeps the order of the access nodes and any duplicates, so tests can check both the sequence of
// rows and how many were drawn.
std::vector<std::string> names_starting(const Window& w, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.name.starts_with(prefix)) out.push_back(n.name);
    return out;
}

// Looks in the regions of the previous frame, so a frame must have been drawn with the card open.
// An absent card gives nullopt.
std::optional<tavrinel_ui::geom::Rect> card_rect(const Window& w, tavrinel_ui::ui::Id id) {
    for (const auto& r : w.ia.previous_regions())
        if (r.id == id) return r.rect;
    return std::nullopt;
}

// The row's place is read once, before the first click, so both clicks hit the same point. The
// ASSERT leaves only this helper: if the name is missing, the calling test carries on after the
// failure.
void double_click_named(Window& w, std::string_view name) {
    const auto r = rect_of(w, name);
    ASSERT_TRUE(r) << name;
    w.click(r->x + r->w / 2, r->y + r->h / 2);
    // A frame after each click lets the panel handle the two presses separately, with a short wait
    // between them.
    w.frame();
    w.wait(100);
    w.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
}

// --- The watch window ---

Window watching(App a, const std::vector<Watched>& cells) {
    // The watch list is put straight into the app before the window takes it over, so these tests
    // don't depend on the add button. The frame then draws the rows that are looked up by name.
    a.watch_window = tavrinel_vizaza::app::watch::WatchWindow{};
    a.watch_window->items = cells;
    Window w(std::move(a), 1200, 800);
    w.frame();
    return w;
}

// Builds the accessible name of a row, for example "Контрольное значение: Лист1!A1 = 10". An empty
// cell leaves nothing after the equals sign and its space.
std::string watch_name(std::string_view sheet, std::string_view cell, std::string_view value) {
    return "Контрольное значение: " + std::string(sheet) + "!" + std::string(cell) + " = " + std::string(value);
}

// After a deletion the selected index stays where it was, now naming the next row, unless the last
// row went. Then it steps back: deleting index 2 of 3 selects 1. Deleting the sole row clears the
// selection.
TEST(WatchWindow, DeletingARowSelectsTheOneInItsPlace) {
    struct Case {
        std::size_t count, deleted;
        std::optional<std::size_t> selected_after;
        std::vector<std::uint32_t> rows_left;
    } cases[] = {
        {1, 0, std::nullopt, {}},
        {3, 1, 1, {0, 2}},
        {3, 2, 1, {0, 1}},
        {3, 0, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " rows, deleting " + std::to_string(c.deleted));
        std::vector<Put> puts;
        std::vector<Watched> cells;
        for (std::uint32_t r = 0; r < c.count; ++r) {
            // Row r holds r + 10, which gives the rows distinct names and values: deleting index 1
            // clicks the row for A2 with value 11.
            puts.push_back({0, r, 0, std::to_string(r + 10)});
            cells.push_back({0, r, 0});
        }
        Window w = watching(book_of({"Лист1"}, puts), cells);
        const std::string row = "A" + std::to_string(c.deleted + 1);
        ASSERT_TRUE(click_named(w, watch_name("Лист1", row, std::to_string(c.deleted + 10))));
        EXPECT_EQ(w.app.watch_window->selected, c.deleted);
        ASSERT_TRUE(click_named(w, "Удалить контрольное значение"));
        // The new selection is an index into the shortened list, so it is checked together with
        // the rows that remain.
        EXPECT_EQ(w.app.watch_window->selected, c.selected_after);
        std::vector<std::uint32_t> left;
        for (const Watched& x : w.app.watch_window->items) left.push_back(x.row);
        EXPECT_EQ(left, c.rows_left);
    }
}

// The list is built without a selection, so the delete button has no target and must leave the
// single watch alone.
TEST(WatchWindow, NothingSelectedDeletesNothing) {
    Window w = watching(book_of({"Лист1"}, {{0, 0, 0, "1"}}), {{0, 0, 0}});
    ASSERT_TRUE(click_named(w, "Удалить контрольное значение"));
    EXPECT_EQ(w.app.watch_window->items.size(), 1u);
}

// A watch refers to its sheet by index. Index 7 in a book of two sheets acts as the deleted sheet:
// the cell name still comes from the coordinates, while the value becomes a reference error.
// Column 27 is AB, as 25 is Z and 26 is AA.
TEST(WatchWindow, RowTextsByWhatTheCellHolds) {
    struct Case {
        const char* what;
        Watched cell;
        sp::WatchTexts want;
    } cases[] = {
        {"a number has no formula", {0, 0, 0}, {"Данные", "A1", "5", ""}},
        {"a formula shows its text", {0, 0, 1}, {"Данные", "B1", "10", "=A1*2"}},
        {"a text", {1, 2, 27}, {"Итоги", "AB3", "итог", ""}},
        {"a deleted sheet", {7, 0, 0}, {"(удалён)", "A1", "#ССЫЛКА!", ""}},
    };
    App a = book_of({"Данные", "Итоги"}, {{0, 0, 0, "5"}, {0, 0, 1, "=A1*2"}, {1, 2, 27, "итог"}});
    for (const Case& c : cases) {
        // The texts are computed from the app alone, so no window or frame is needed here.
        const sp::WatchTexts t = sp::watch_texts(a, c.cell);
        EXPECT_EQ(t.sheet, c.want.sheet) << c.what;
        EXPECT_EQ(t.cell, c.want.cell) << c.what;
        EXPECT_EQ(t.value, c.want.value) << c.what;
        EXPECT_EQ(t.formula, c.want.formula) << c.what;
    }
}

TEST(WatchWindow, DoubleClickGoesToTheCellUnlessItsSheetIsGone) {
    App a = book_of({"Лист1", "Лист2"}, {{1, 4, 2, "7"}});
    a.anchor = a.cursor = {1, 1};
    // Sheet 5 does not exist in this book of two, so the first watch is an orphan. The second
    // points at C5 on the second sheet.
    Window w = watching(std::move(a), {{5, 3, 3}, {1, 4, 2}});
    const std::string gone = watch_name("(удалён)", "D4", "#ССЫЛКА!");
    ASSERT_TRUE(node_named(w, gone));
    // The active cell starts at B2, not A1, so a jump to either A1 or the watched D4 would show in
    // the checks below.
    double_click_named(w, gone);
    EXPECT_EQ(w.app.active_sheet, 0u);
    EXPECT_EQ(w.app.anchor, (app::Cell{1, 1}));
    EXPECT_EQ(w.app.watch_window->selected, 0u) << "a click still selects it";

    double_click_named(w, watch_name("Лист2", "C5", "7"));
    EXPECT_EQ(w.app.active_sheet, 1u);
    EXPECT_EQ(w.app.anchor, (app::Cell{4, 2}));
    EXPECT_EQ(w.app.cursor, (app::Cell{4, 2}));
}

// With 12 watches and five visible rows the scroll runs from 0 to 12 - 5 = 7. The steps run in
// sequence on one window, so each starts from the scroll the previous one left.
TEST(WatchWindow, FiveRowsShowAndTheSelectionStaysInView) {
    std::vector<Watched> cells;
    for (std::uint32_t r = 0; r < 12; ++r) cells.push_back({0, r, 0});
    Window w = watching(book_of({"Лист1"}, {}), cells);
    EXPECT_EQ(names_starting(w, "Контрольное значение: ").size(), 5u);
    // The position is taken before any scrolling and reused as a point inside the list, even after
    // A1 itself has scrolled out of view.
    const auto first = rect_of(w, watch_name("Лист1", "A1", ""));
    ASSERT_TRUE(first);
    struct Step {
        float wheel;
        std::optional<std::size_t> select;
        std::size_t scroll;
    } steps[] = {
        {1, std::nullopt, 1},  {1, std::nullopt, 2}, {-1, std::nullopt, 1}, {0, 11, 7}, {1, std::nullopt, 7}, {0, 0, 0},
        {-1, std::nullopt, 0},
    };
    for (const Step& s : steps) {
        // The selection is set directly, without a click, so the frame has to bring it into view.
        // Selecting 11 needs scroll 7, which shows rows 7 to 11; selecting 0 pulls the list back
        // to 0.
        if (s.select) w.app.watch_window->selected = *s.select;
        w.move(first->x + 4, first->y + 4);
        w.wheel(s.wheel);
        w.frame();
        EXPECT_EQ(w.app.watch_window->scroll, s.scroll) << s.wheel;
    }
    EXPECT_EQ(w.app.scroll, (std::pair<double, double>{0, 0})) << "the wheel over the panel leaves the sheet";
}

TEST(WatchWindow, AddCloseAndTheCommand) {
    App a = book_of({"Лист1"}, {{0, 1, 1, "3"}});
    // Anchor and cursor span B2:B3, so a single press of the add button must create two watches,
    // top cell first.
    a.anchor = {1, 1};
    a.cursor = {2, 1};
    Window w = watching(std::move(a), {});
    ASSERT_TRUE(click_named(w, "Добавить контрольное значение"));
    EXPECT_EQ(w.app.watch_window->items, (std::vector<Watched>{{0, 1, 1}, {0, 2, 1}}));
    EXPECT_EQ(w.app.selection(), (grid::Range{1, 1, 2, 1})) << "the click did not reach the grid";
    ASSERT_TRUE(click_named(w, "Закрыть окно контрольного значения"));
    EXPECT_FALSE(w.app.watch_window);
    // The access nodes describe the last drawn frame, so the closed panel disappears from them
    // only after another one.
    w.frame();
    EXPECT_FALSE(node_named(w, "Окно контрольного значения"));
    Requests r;
    // The panel is closed at this point, so the toggle has to open it.
    w.app.run(cmd::ToggleWatchWindow{}, r);
    w.frame();
    EXPECT_TRUE(node_named(w, "Окно контрольного значения"));
}

TEST(WatchWindow, TenThousandWatchesOnDeletedSheetsDrawFive) {
    // All the watches point at a sheet index the book doesn't have, and their rows differ, so no
    // two are equal.
    std::vector<Watched> cells(10'000, Watched{9, 0, 0});
    for (std::uint32_t i = 0; i < cells.size(); ++i) cells[i].row = i;
    Window w = watching(book_of({"Лист1"}, {}), cells);
    w.app.watch_window->selected = 9'999;
    w.frame();
    // Selecting the last of 10,000 puts it at the bottom of the five visible rows: 10,000 - 5 =
    // 9,995.
    EXPECT_EQ(w.app.watch_window->scroll, 9'995u);
    EXPECT_EQ(names_starting(w, "Контрольное значение: (удалён)!").size(), 5u);
}

// --- The clipboard panel ---

TEST(ClipboardPanel, PreviewShowsThreeLinesWithTabsAsSpaces) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\nc\nd\ne", {"a", "b", "c"}},
        {"a\tb\r\nc\t\td", {"a  b", "c    d"}},
        {"one", {"one"}},
        {"x\r", {"x\r"}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(sp::preview_lines(c.text), c.lines) << c.text;
    // One line of a MiB is cut before it is shaped, never inside a character.
    std::string long_line;
    while (long_line.size() < (1u << 20)) long_line += "ж";
    // The character is two bytes in UTF-8. The leading "a" shifts them all to odd offsets, so a
    // plain cut at 512 bytes would split one. The limit has to fall back to a character boundary.
    const auto lines = sp::preview_lines("a" + long_line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size(), 512u);
    EXPECT_GT(lines[0].size(), 400u);
    // The last byte must be the second byte of the two-byte character, which shows that the cut
    // did not leave half of one.
    EXPECT_EQ(lines[0].back(), "ж"[1]);
}

// The card's height is clamped at both ends. A height of 0 in the table is a marker: that window
// must give a value strictly between the limits, without fixing which one.
TEST(ClipboardPanel, HeightFollowsTheGridBetween200And560) {
    struct Case {
        float window;
        float height;
    } cases[] = {{460, 200}, {700, 0}, {1400, 560}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        App a = book_of({"Лист1"}, {});
        a.clipboard_panel = true;
        Window w(std::move(a), 1000, c.window);
        w.frame();
        const auto r = card_rect(w, sp::CLIPBOARD_CARD);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->w, 300);
        EXPECT_EQ(r->x, 16);
        if (c.height > 0) {
            EXPECT_EQ(r->h, c.height);
        } else {
            EXPECT_GT(r->h, 200);
            EXPECT_LT(r->h, 560);
        }
    }
}

// Pastes each block in column A, ten rows apart, and copies it, so the sources start at A1, A11,
// A21 and so on. Blocks must be at most ten rows tall or they would overlap. The copy takes the
// selection the paste leaves behind.
App with_copies(const std::vector<std::string>& blocks) {
    App a = book_of({"Лист1"}, {});
    std::uint32_t row = 0;
    for (const std::string& text : blocks) {
        a.anchor = a.cursor = {row, 0};
        EXPECT_FALSE(a.paste_text(text));
        a.copy_selection();
        row += 10;
    }
    // The selection ends on E21, away from the first blocks, so a paste from the panel lands on
    // empty cells.
    a.anchor = a.cursor = {20, 4};
    a.clipboard_panel = true;
    return a;
}

TEST(ClipboardPanel, AClickPastesTheFragmentAndPutsItOnTheClipboard) {
    Window w(with_copies({"1\t2\n3\t4", "x"}), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Буфер обмена: 2 из 24"));
    // The newest copy is listed first, so the block copied last, at A11, comes before A1:B2.
    EXPECT_EQ(names_starting(w, "Вставить фрагмент: "),
              (std::vector<std::string>{"Вставить фрагмент: Лист1!A11", "Вставить фрагмент: Лист1!A1:B2"}));
    const auto r = rect_of(w, "Вставить фрагмент: Лист1!A1:B2");
    ASSERT_TRUE(r);
    w.click(r->x + 10, r->y + 10);
    // The click is handled while the frame is built, so what the app asks of the system is in that
    // frame's result.
    const Requests asked = w.frame();
    EXPECT_EQ(w.app.book.input(0, 20, 4), "1");
    // The 2 by 2 block starts at E21, so its last value lands in F22.
    EXPECT_EQ(w.app.book.input(0, 21, 5), "4");
    ASSERT_TRUE(asked.clipboard);
    // The pasted fragment is still second in the list: using an old clip does not move it to the
    // front.
    EXPECT_EQ(*asked.clipboard, w.app.clips[1]->text);
    EXPECT_TRUE(asked.repaint);
}

// "=(" is an unfinished formula, so the open edit can't be committed. Both ways of pasting must
// stop there with an error notice and leave the cell under the editor empty. Each control gets a
// fresh window, so a notice from the first can't satisfy the second.
TEST(ClipboardPanel, AnUncommittableEditRefusesEitherPaste) {
    for (const char* control : {"Вставить фрагмент: Лист1!A1", "Вставить все"}) {
        SCOPED_TRACE(control);
        Window w(with_copies({"q"}), 1200, 800);
        w.frame();
        w.app.cell_editor = edit::Editor::typed({0, 20, 4}, "=(");
        ASSERT_TRUE(click_named(w, control));
        EXPECT_EQ(notice_of(w.app), app::FINISH_EDIT_TEXT);
        EXPECT_TRUE(w.app.notice->error);
        EXPECT_EQ(w.app.notice->expires, w.app.now + 4000);
        EXPECT_EQ(w.app.book.input(0, 20, 4), "");
    }
}

TEST(ClipboardPanel, PasteAllPastTheLimitIsRefused) {
    Window w(with_copies({"q"}), 1200, 800);
    // Taken after the setup, whose own paste may already have left undo steps.
    const std::size_t steps = w.app.undo.size();
    app::Clip big;
    // The clip has 200,001 rows of one cell, while its plain text stays a single letter, so the
    // refusal has to come from counting cells. It is added to the list directly, without making a
    // selection that large.
    big.texts = tavrinel_vizaza::grid::Block(200'001, std::vector<std::string>{"v"});
    big.text = "v";
    w.app.clips.push_back(app::shared_clip(std::move(big)));
    w.frame();
    ASSERT_TRUE(click_named(w, "Вставить все"));
    EXPECT_EQ(notice_of(w.app), app::PASTE_TOO_LARGE_TEXT);
    // The refusal is all or nothing: no background job starts, no paste mark is left, and the
    // small clip beside the big one is not pasted either, since the undo history doesn't grow.
    EXPECT_FALSE(w.app.bulk_job);
    EXPECT_FALSE(w.app.paste_mark);
    EXPECT_EQ(w.app.undo.size(), steps);
}

TEST(ClipboardPanel, DeleteOneClearAllAndClose) {
    Window w(with_copies({"a", "b", "c"}), 1200, 800);
    w.frame();
    // The second block, "b", was copied from A11. Removing it leaves the other two in their order,
    // newest first: "c", then "a".
    ASSERT_TRUE(click_named(w, "Удалить фрагмент: Лист1!A11"));
    w.frame();
    ASSERT_EQ(w.app.clips.size(), 2u);
    EXPECT_EQ(w.app.clips[0]->text, "c");
    EXPECT_EQ(w.app.clips[1]->text, "a");
    EXPECT_TRUE(node_named(w, "Буфер обмена: 2 из 24"));
    ASSERT_TRUE(click_named(w, "Очистить все"));
    // Clearing empties the list but leaves the panel open, which is why the close button can still
    // be found below.
    EXPECT_TRUE(w.app.clips.empty());
    w.frame();
    EXPECT_TRUE(names_starting(w, "Вставить фрагмент").empty());
    ASSERT_TRUE(click_named(w, "Закрыть буфер обмена"));
    EXPECT_FALSE(w.app.clipboard_panel);
}

TEST(ClipboardPanel, TwentyFourLargeClipsDrawOnlyWhatFits) {
    App a = book_of({"Лист1"}, {});
    std::string mib(1u << 20, 'x');
    // Each clip carries a full MiB of text, so the test also draws previews of large texts.
    for (int i = 0; i < 24; ++i) {
        app::Clip c;
        c.texts = {{"x"}};
        c.text = mib;
        a.clips.push_back(app::shared_clip(std::move(c)));
    }
    a.clipboard_panel = true;
    Window w(std::move(a), 1200, 800);
    w.frame();
    const auto r = card_rect(w, sp::CLIPBOARD_CARD);
    ASSERT_TRUE(r);
    // Whole rows of 80 that fit below the fixed part, plus one for the row that starts in the
    // remainder. A card 560 high gives (560 - 86) / 80 = 5, plus one, so 6 of the 24 clips are
    // drawn.
    const std::size_t fits = static_cast<std::size_t>((r->h - 86) / 80) + 1;
    EXPECT_EQ(names_starting(w, "Вставить фрагмент: ").size(), fits);
}

// --- The navigator ---

TEST(Navigator, NoteExcerptKeepsThirtyCharacters) {
    const std::string thirty = "Привет, это заметка на 30 симв";
    struct Case {
        std::string text, shown;
    } cases[] = {
        {thirty, thirty},
        {thirty + "о", thirty + "…"},
        {"", ""},
        {"short", "short"},
        {std::string(40, 'a'), std::string(30, 'a') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(nav::note_excerpt(c.text), c.shown) << c.text;
}

// The first sheet has a table and a note, the second has 60 merges, and the third is hidden but
// has a note of its own. That note is there to prove that a hidden sheet's children stay out of
// the list.
App objects_book() {
    App a = book_of({"Лист1", "Лист2", "Скрытый"}, {{0, 0, 0, "h"}, {0, 1, 0, "1"}, {1, 0, 0, "x"}});
    // Every second row is merged over A:B, so merge i sits on row 2i + 1: the first is A1:B1, the
    // second A3:B3 and the 50th A99:B99.
    for (std::uint32_t i = 0; i < 60; ++i) EXPECT_TRUE(book::merge(a.book, 1, i * 2, 0, i * 2, 1));
    EXPECT_TRUE(a.book.add_table(0, grid::Range{0, 0, 1, 0}, true, std::nullopt));
    EXPECT_TRUE(a.book.set_comment(0, 4, 2, "Заметка", "тест"));
    EXPECT_TRUE(a.book.set_comment(2, 0, 0, "в скрытом", "тест"));
    EXPECT_TRUE(book::set_sheet_hidden(a.book, 2, true));
    a.sync_cols();
    return a;
}

std::vector<std::string> labels(const std::vector<nav::NavItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.label);
    return out;
}

// The active sheet shows its children unless it is in the collapsed set, and other visible sheets
// show theirs when in the expanded set. The counts follow: 3 sheets plus a table and a note make
// 5, 3 plus 50 listed merges make 53, and both sheets open make 55.
TEST(Navigator, LinesFollowTheSetsAndTheActiveSheet) {
    App a = objects_book();
    const std::string table = a.book.tables().at(0).name;
    struct Case {
        const char* what;
        std::uint32_t active;
        std::set<std::uint32_t> expanded, collapsed;
        std::size_t count;
        std::vector<std::string> first;
    } cases[] = {
        {"the active sheet shows its children",
         0,
         {},
         {},
         5,
         {"Лист1", "Таблица «" + table + "» — A1:A2", "Примечание C5 — Заметка", "Лист2", "Скрытый (скрыт)"}},
        {"collapsed, the active sheet shows none", 0, {}, {0}, 3, {"Лист1", "Лист2", "Скрытый (скрыт)"}},
        {"60 merges list 50", 1, {}, {}, 53, {"Лист1", "Лист2", "Объединение — A1:B1", "Объединение — A3:B3"}},
        {"expanded besides the active one", 1, {0}, {}, 55, {"Лист1", "Таблица «" + table + "» — A1:A2"}},
        {"a hidden sheet never shows children", 0, {2}, {0}, 3, {"Лист1", "Лист2", "Скрытый (скрыт)"}},
    };
    for (const Case& c : cases) {
        a.active_sheet = c.active;
        const auto items = a.navigator_items({c.expanded, c.collapsed, 0});
        EXPECT_EQ(items.size(), c.count) << c.what;
        const auto got = labels(items);
        // Bounded by both sizes, so a list that is too short fails on the count above instead of
        // being read past its end.
        for (std::size_t i = 0; i < c.first.size() && i < got.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << c.what;
    }
    a.active_sheet = 1;
    const auto items = a.navigator_items({});
    EXPECT_EQ(items.back().label, "Скрытый (скрыт)");
    // The last line is the hidden sheet, so the one before it is the last merge listed for the
    // second sheet.
    EXPECT_EQ(items[items.size() - 2].label, "Объединение — A99:B99") << "the 50th of 60";
}

Window navigating(App a, float height = 800) {
    a.navigator = nav::Navigator{};
    Window w(std::move(a), 1200, height);
    w.frame();
    return w;
}

TEST(Navigator, OneSheetCollapsesOnlyItsTriangleAndName) {
    Window w = navigating(book_of({"Лист1"}, {}));
    // The triangle's name begins with its action, not with the sheet, so this prefix matches the
    // sheet's own line alone.
    EXPECT_EQ(names_starting(w, "Лист1").size(), 1u);
    ASSERT_TRUE(click_named(w, "Свернуть лист «Лист1»"));
    w.frame();
    EXPECT_TRUE(node_named(w, "Раскрыть лист «Лист1»"));
    EXPECT_EQ(names_starting(w, "Лист1").size(), 1u);
    EXPECT_EQ(w.app.navigator->collapsed, (std::set<std::uint32_t>{0}));
    ASSERT_TRUE(click_named(w, "Раскрыть лист «Лист1»"));
    w.frame();
    EXPECT_TRUE(node_named(w, "Свернуть лист «Лист1»"));
    // Opening it again moves the index from one set to the other. Were it left in both, a
    // collapsed active sheet could not be told from an expanded one.
    EXPECT_EQ(w.app.navigator->expanded, (std::set<std::uint32_t>{0}));
    EXPECT_TRUE(w.app.navigator->collapsed.empty());
}

TEST(Navigator, ClicksGoToLinesAndAHiddenSheetOnlySays) {
    Window w = navigating(objects_book());
    // H8 is not the target of any line clicked here, so an unwanted jump by the hidden sheet would
    // be noticed.
    w.app.anchor = w.app.cursor = {7, 7};
    ASSERT_TRUE(click_named(w, "Скрытый (скрыт)"));
    EXPECT_EQ(notice_of(w.app), nav::HIDDEN_SHEET_TEXT);
    EXPECT_EQ(w.app.active_sheet, 0u);
    EXPECT_EQ(w.app.anchor, (app::Cell{7, 7}));

    const std::string table = w.app.book.tables().at(0).name;
    ASSERT_TRUE(click_named(w, "Таблица «" + table + "» — A1:A2"));
    // A line for an object selects its whole range, with the active cell at the top left.
    EXPECT_EQ(w.app.selection(), (grid::Range{0, 0, 1, 0}));
    EXPECT_EQ(w.app.active_cell(), (app::Cell{0, 0}));

    ASSERT_TRUE(click_named(w, "Лист2"));
    w.frame();
    EXPECT_EQ(w.app.active_sheet, 1u);
    EXPECT_EQ(w.app.anchor, (app::Cell{0, 0}));
    // A sheet's line goes to A1 there; the cursor had been left on A2 by the table's selection.
    EXPECT_EQ(w.app.cursor, (app::Cell{0, 0}));
    // The new active sheet shows its merges, the old one hides its table.
    EXPECT_TRUE(node_named(w, "Объединение — A1:B1"));
    EXPECT_FALSE(node_named(w, "Таблица «" + table + "» — A1:A2"));

    ASSERT_TRUE(click_named(w, "Объединение — A3:B3"));
    EXPECT_EQ(w.app.selection(), (grid::Range{2, 0, 2, 1}));
}

// 40 sheets without children make 40 lines, and the low window can't show them all.
TEST(Navigator, TheWheelScrollsTheLinesNotTheSheet) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("Л" + std::to_string(i));
    Window w = navigating(book_of(names, {}), 500);
    const auto r = card_rect(w, sp::NAVIGATOR_CARD);
    ASSERT_TRUE(r);
    // The same count as for the clips: whole lines of 28 plus the one that starts in the
    // remainder.
    const std::size_t shown = static_cast<std::size_t>((r->h - 50) / 28) + 1;
    w.move(r->x + 100, r->y + 100);
    // 100 notches are more than there are lines, so the scroll must stop at 40 - shown, with the
    // last sheet in view.
    for (int i = 0; i < 100; ++i) {
        w.wheel(1);
        w.frame();
    }
    EXPECT_EQ(w.app.navigator->scroll, 40 - shown);
    EXPECT_EQ(w.app.scroll, (std::pair<double, double>{0, 0}));
    EXPECT_TRUE(node_named(w, "Л39"));
    EXPECT_FALSE(node_named(w, "Л0"));
}

TEST(Navigator, CommandOpensAndClosesAndTheCardClosesIt) {
    Window w(book_of({"Лист1"}, {}), 1200, 800);
    Requests r;
    w.app.run(cmd::ToggleNavigator{}, r);
    ASSERT_TRUE(w.app.navigator);
    w.frame();
    const auto card = card_rect(w, sp::NAVIGATOR_CARD);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->w, 320);
    // The card sits at the right edge with a margin of 16.
    EXPECT_EQ(card->x + card->w, 1200 - 16);
    ASSERT_TRUE(click_named(w, "Закрыть навигацию"));
    EXPECT_FALSE(w.app.navigator);
    // Two toggles in a row, with no frame between them, must open the card and close it again.
    w.app.run(cmd::ToggleNavigator{}, r);
    w.app.run(cmd::ToggleNavigator{}, r);
    EXPECT_FALSE(w.app.navigator);
}

// Sheets enough that a line list per frame shows; the hostile size is the bench's.
constexpr std::uint32_t SHEETS = 200;

TEST(Navigator, ManySheetsWithMergesAndNotes) {
    App a = blank_app();
    // The edits are grouped in one batch, which has to be ended successfully before the app reads
    // the book.
    auto batch = a.book.batch();
    for (int i = 1; i < SHEETS; ++i) ASSERT_TRUE(a.book.add_sheet(std::nullopt));
    // The step is 200 / 10 = 20, so sheets 0, 20, ..., 180 get merges and a note: ten sheets in
    // all.
    for (std::uint32_t s = 0; s < SHEETS; s += SHEETS / 10) {
        for (std::uint32_t m = 0; m < 60; ++m) ASSERT_TRUE(book::merge(a.book, s, m, 0, m, 1));
        ASSERT_TRUE(a.book.set_comment(s, 0, 3, std::string(200, 'n'), "t"));
    }
    ASSERT_TRUE(batch.end());
    a.sync_cols();
    Window w = navigating(std::move(a));
    for (std::uint32_t s = 0; s < SHEETS; s += SHEETS / 10) w.app.navigator->expanded.insert(s);
    w.frame();
    // Each of the ten adds 50 listed merges and one note, 51 lines, for 200 + 510 = 710. Sheet 0
    // is both active and expanded, and its children must still be counted once.
    EXPECT_EQ(w.app.navigator_items(*w.app.navigator).size(), SHEETS + 10 * 51u);
    EXPECT_LT(names_starting(w, "Объединение").size(), 30u) << "only the lines that fit are drawn";
}

// --- The dependency graph ---

Window graphing(App a) {
    a.dep_graph_state = app::dep_graph::DepGraph{};
    Window w(std::move(a), 1200, 800);
    w.frame();
    return w;
}

TEST(DependencyGraphPanel, EightDependentsShowSixAndTheRest) {
    std::vector<Put> puts = {{0, 0, 0, "1"}};
    // B2 to B9 each refer to A1. The added constant makes the formulas differ, so the eight
    // dependents are separate formulas.
    for (std::uint32_t i = 0; i < 8; ++i) puts.push_back({0, i + 1, 1, "=A1+" + std::to_string(i)});
    Window w = graphing(book_of({"Лист1"}, puts));
    EXPECT_TRUE(node_named(w, "Граф зависимостей — A1: влияющих 0, зависимых 8"));
    std::size_t dependents = 0;
    // Comparing the length keeps names with a two-character cell, B2 to B9, and leaves out
    // anything longer that shares the prefix.
    for (const auto& n : names_starting(w, "Узел B")) dependents += n.size() == std::string("Узел B2").size();
    EXPECT_EQ(dependents, 6u);
    EXPECT_TRUE(node_named(w, "ещё 2"));
    EXPECT_FALSE(node_named(w, "У ячейки нет ни влияющих, ни зависимых"));
    const auto c = card_rect(w, sp::GRAPH_CARD);
    ASSERT_TRUE(c);
    // The height follows the six nodes shown, not the eight found: 6 * 48 + 76 = 364.
    EXPECT_EQ(c->h, 6 * 48 + 76);
}

TEST(DependencyGraphPanel, AnIsolatedCellIsItsOwnNode) {
    Window w = graphing(book_of({"Лист1"}, {{0, 0, 0, "1"}}));
    EXPECT_EQ(names_starting(w, "Узел "), (std::vector<std::string>{"Узел A1"}));
    EXPECT_TRUE(node_named(w, "У ячейки нет ни влияющих, ни зависимых"));
    const auto c = card_rect(w, sp::GRAPH_CARD);
    ASSERT_TRUE(c);
    // A lone node still gets the height of two rows, 2 * 48 + 76 = 172.
    EXPECT_EQ(c->h, 2 * 48 + 76);
    EXPECT_EQ(c->w, 820);
    // The card is centred: (1200 - 820) / 2 = 190 on either side.
    EXPECT_EQ(c->x, (1200 - 820) / 2);
}

TEST(DependencyGraphPanel, APrecedentOnAnotherSheetIsGoneTo) {
    Window w =
        graphing(book_of({"Лист1", "Лист2"}, {{0, 0, 0, "=SUM(Лист2!B2:C3)+B1"}, {0, 0, 1, "4"}, {1, 1, 1, "2"}}));
    // A range counts as one precedent however many cells it has, so B2:C3 and B1 make two.
    EXPECT_TRUE(node_named(w, "Граф зависимостей — A1: влияющих 2, зависимых 0"));
    EXPECT_TRUE(node_named(w, "Узел B1"));
    ASSERT_TRUE(click_named(w, "Узел Лист2!B2:C3"));
    EXPECT_EQ(w.app.active_sheet, 1u);
    // The click switches sheets and selects the whole range, with the anchor on B2 and the cursor
    // on C3.
    EXPECT_EQ(w.app.anchor, (app::Cell{1, 1}));
    EXPECT_EQ(w.app.cursor, (app::Cell{2, 2}));
    EXPECT_TRUE(w.app.dep_graph_state) << "the graph stays open";
    w.frame();
    // It follows the new active cell: B2 of Лист2 is used by Лист1!A1.
    EXPECT_TRUE(node_named(w, "Граф зависимостей — B2: влияющих 0, зависимых 1"));
    // The dependent is found through a range: A1 never names B2 by itself, but its SUM covers it.
    EXPECT_TRUE(node_named(w, "Узел Лист1!A1"));
    ASSERT_TRUE(click_named(w, "Закрыть граф зависимостей"));
    EXPECT_FALSE(w.app.dep_graph_state);
}

}  // namespace TAVRINEL_FILE_LOCAL
