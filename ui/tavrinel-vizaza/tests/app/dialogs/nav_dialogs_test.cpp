// Go To, the go-to-sheet list, the zoom dialog and the statistics dialog
// as drawn in the window's frame.
#include <gtest/gtest.h>

#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
using bars_test::right_click_named;
namespace vz = tavrinel_vizaza::app;

// Book with extra + 1 sheets. The sheet a blank app starts with is "Лист1", so added names count
// from 2 and "Лn" sits at book index n - 1: with_sheets(19) ends with "Л20" at index 19. The check
// is EXPECT_TRUE because ASSERT_* can't be used in a function that returns a value.
App with_sheets(std::size_t extra) {
    App a = blank_app();
    for (std::size_t i = 0; i < extra; ++i) EXPECT_TRUE(a.book.add_sheet("Л" + std::to_string(i + 2)));
    a.reset_view();
    return a;
}

bool has_node(const Window& w, std::string_view name) {
    return node_named(w, name).has_value();
}

TEST(GoToFrame, RecentListShowsTheSixNewest) {
    Window w(blank_app());
    // Eleven visits overflow the history of ten, so A1 drops out and A11 down to A2 remain.
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(w.app.go_to_ref("A" + std::to_string(i)), std::nullopt);
    ASSERT_EQ(w.app.goto_recent.size(), 10u);
    ASSERT_EQ(w.app.go_to_ref("A9"), std::nullopt);  // moves to the front, not listed twice
    w.app.open_goto();
    w.frame();
    // After the second visit to A9 the order is A9, A11, A10, A8, A7, A6, then A5 to A2. The
    // dialog draws the first six; A5 is the first one cut.
    for (const char* shown : {"Лист1!A9", "Лист1!A11", "Лист1!A10", "Лист1!A8", "Лист1!A7", "Лист1!A6"})
        EXPECT_TRUE(has_node(w, shown)) << shown;
    for (const char* hidden : {"Лист1!A5", "Лист1!A2", "Лист1!A1"}) EXPECT_FALSE(has_node(w, hidden)) << hidden;
}

TEST(GoToFrame, EmptyHistorySaysSo) {
    Window w(blank_app());
    w.app.open_goto();
    w.frame();
    EXPECT_TRUE(node_named(w, "Ссылка"));
    // The cursor stands on A1, but a cell that was never gone to is not history.
    EXPECT_FALSE(has_node(w, "Лист1!A1"));
}

TEST(GoToFrame, Outcomes) {
    // act runs on a freshly drawn dialog. cursor is zero-based, so C3 is {2, 2}. field is compared
    // only when open_after is true; in the closing cases the empty string is just a filler.
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        bool open_after;
        vz::Cell cursor;
        std::string field;
    } cases[] = {
        {"a history row fills the field, Enter goes",
         [](Window& w) {
             // One click only copies the address into the field; the cursor moves on Enter.
             click_named(w, "Лист1!C3");
             EXPECT_EQ(w.app.goto_dialog->field.text, "Лист1!C3");
             w.key(key::Enter);
             w.frame();
         },
         false,
         {2, 2},
         ""},
        {"a double click goes at once",
         [](Window& w) {
             click_named(w, "Лист1!C3");
             click_named(w, "Лист1!C3");
         },
         false,
         {2, 2},
         ""},
        {"typed text and Enter",
         [](Window& w) {
             // Column letters may be lower case: "d4" goes to {3, 3}.
             w.type("d4");
             w.frame();
             w.key(key::Enter);
             w.frame();
         },
         false,
         {3, 3},
         ""},
        {"a refusal keeps the dialog and the text",
         [](Window& w) {
             w.type("нет!A1");
             w.key(key::Enter);
             w.frame();
             // ASSERT_TRUE returns from this lambda only, so the checks in the loop below still
             // run for the case after a failure here.
             ASSERT_TRUE(w.app.notice);
             EXPECT_EQ(w.app.notice->text, "«нет!A1» — не адрес ячейки");
             EXPECT_TRUE(w.app.notice->error);
         },
         true,
         {0, 0},
         "нет!A1"},
        {"Backspace and Left edit; Home is ignored",
         [](Window& w) {
             // Left puts the caret between 1 and 2, and Backspace takes the 1, leaving "B2" with
             // the caret after B. Typing 5 there gives "B52"; had Home moved the caret, the result
             // would be "5B2".
             w.type("B12");
             w.frame();
             w.key(key::Left);
             w.key(key::Backspace);
             w.key(key::Home);
             w.frame();
             w.type("5");
             w.frame();
         },
         true,
         {0, 0},
         "B52"},
        {"control characters are not typed",
         [](Window& w) {
             w.type("\x01\x7f");
             w.frame();
         },
         true,
         {0, 0},
         ""},
        {"pasted text is not read",
         [](Window& w) {
             w.paste("E5");
             w.frame();
         },
         true,
         {0, 0},
         ""},
        {"Отмена closes", [](Window& w) { click_named(w, "Отмена"); }, false, {0, 0}, ""},
        {"Escape closes",
         [](Window& w) {
             // The address is valid, so a cursor still at {0, 0} shows that Escape drops the text
             // instead of going there.
             w.type("E5");
             w.key(key::Escape);
             w.frame();
         },
         false,
         {0, 0},
         ""},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        // Puts C3 in the history for the cases that click its row. It also moves the cursor there,
        // so the cursor is put back on A1 next; otherwise a case that goes nowhere would look the
        // same as one that reached C3.
        ASSERT_EQ(w.app.go_to_ref("C3"), std::nullopt);
        w.app.cursor = w.app.anchor = {};
        w.app.open_goto();
        w.frame();
        c.act(w);
        EXPECT_EQ(w.app.goto_dialog.has_value(), c.open_after) << c.name;
        EXPECT_EQ(w.app.cursor, c.cursor) << c.name;
        // The EXPECT_EQ on open_after doesn't stop the test, so the dialog is tested again before
        // it is dereferenced.
        if (c.open_after && w.app.goto_dialog) EXPECT_EQ(w.app.goto_dialog->field.text, c.field) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name << ": nothing reached the grid";
    }
}

TEST(GoToFrame, SelectOpensGoToSpecialOnConstants) {
    Window w(blank_app());
    w.app.open_goto();
    w.frame();
    // A valid address in the field is not followed when the button is pressed: the dialog is
    // swapped for the go-to-special one.
    w.type("A1");
    click_named(w, "Выделить…");
    EXPECT_FALSE(w.app.goto_dialog);
    ASSERT_TRUE(w.app.go_to_special);
    EXPECT_EQ(w.app.go_to_special->kind, 1);
    EXPECT_TRUE(w.app.go_to_special->numbers && w.app.go_to_special->text && w.app.go_to_special->logicals &&
                w.app.go_to_special->errors);
}

TEST(GoToFrame, HostileTexts) {
    const std::string long_name(255, 'n');
    // The limit is in bytes of UTF-8, where a Cyrillic letter takes two. The wording checked in
    // Outcomes adds 37 bytes to the quoted address: 10 + 37 = 47 fits 64 and 255 + 37 = 292 fits
    // 300, while a megabyte of digits fits only if the notice shortens it. XFD1048577 is one row
    // past the last one, and A0 fails because rows count from 1.
    struct Case {
        std::string text;
        std::size_t most_notice_bytes;
    } cases[] = {
        {std::string(1 << 20, '1'), 300},
        {"XFD1048577", 64},
        {"A0", 64},
        {long_name, 300},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.open_goto();
        w.frame();
        w.type(c.text);
        w.frame();
        w.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.goto_dialog) << c.text.size();
        ASSERT_TRUE(w.app.notice);
        EXPECT_LE(w.app.notice->text.size(), c.most_notice_bytes);
        // Only the notice is kept short; the field holds on to every byte that was typed.
        EXPECT_EQ(w.app.goto_dialog->field.text.size(), c.text.size());
    }
}

// The go-to-sheet list.

void open_list(Window& w) {
    w.app.open_sheet_list();
    w.frame();
}

TEST(SheetList, TwentySheetsShowTwelveRows) {
    Window w(with_sheets(19));
    open_list(w);
    EXPECT_TRUE(has_node(w, "Лист1"));
    EXPECT_TRUE(has_node(w, "Л12"));
    EXPECT_FALSE(has_node(w, "Л13"));
    // Eleven steps reach index 11, the last of the twelve rows on view, so nothing scrolls yet.
    // The next Down selects index 12 and first becomes 12 - 11 = 1, which pushes "Лист1" out and
    // brings "Л13" in.
    for (int i = 0; i < 11; ++i) w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.sheet_list->selected, 11u);
    EXPECT_EQ(w.app.sheet_list->first, 0u);
    w.key(key::Down);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.sheet_list->first, 1u);
    EXPECT_FALSE(has_node(w, "Лист1"));
    EXPECT_TRUE(has_node(w, "Л13"));
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.sheet_list);
    EXPECT_EQ(w.app.active_sheet, 12u);
}

TEST(SheetList, Keys) {
    // With 20 sheets and 12 rows, selected ends at 19 and first at 20 - 12 = 8. Thirty Downs stop
    // there too and don't wrap round.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keys;
        std::size_t selected;
        std::size_t first;
    } cases[] = {
        {"Up stops at the first", {key::Up, key::Up}, 0, 0},
        {"Down stops at the last", std::vector<std::uint32_t>(30, key::Down), 19, 8},
        {"End then Home", {key::End, key::Home}, 0, 0},
        {"End", {key::End}, 19, 8},
        {"letters and Delete ignored", {key::Delete, 'a'}, 0, 0},
    };
    for (const auto& c : cases) {
        Window w(with_sheets(19));
        open_list(w);
        // No frame is drawn between the keys, so one frame has to apply the whole queue in order.
        for (auto k : c.keys) w.key(k);
        // Typed text follows the keys in every case; it must neither move the selection nor land
        // in A1.
        w.type("xyz");
        w.frame();
        ASSERT_TRUE(w.app.sheet_list) << c.name;
        EXPECT_EQ(w.app.sheet_list->selected, c.selected) << c.name;
        EXPECT_EQ(w.app.sheet_list->first, c.first) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
    }
}

TEST(SheetList, WheelScrollsOneRow) {
    Window w(with_sheets(19));
    open_list(w);
    const auto row = *node_named(w, "Л5");
    // The wheel is turned with the pointer five pixels inside a list row, so that it is over the
    // list.
    w.move(row.rect.x + 5, row.rect.y + 5);
    w.wheel(1);
    w.frame();
    EXPECT_EQ(w.app.sheet_list->first, 1u);
    // Two steps back from first = 1 would give -1; first has to stop at 0. The third step, in a
    // frame of its own, starts from 0 already.
    w.wheel(-1);
    w.wheel(-1);
    w.frame();
    w.wheel(-1);
    w.frame();
    EXPECT_EQ(w.app.sheet_list->first, 0u);
}

TEST(SheetList, ActiveSheetClosesWithoutCommit) {
    Window w(with_sheets(2));
    open_list(w);
    // An edit of A1 is left pending while the list is up. Choosing the sheet that is already
    // active must close the list and keep the editor open, with "42" not written to the book.
    w.app.cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 0, 0}, "42");
    click_named(w, "Лист1");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.sheet_list);
    EXPECT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "");
}

TEST(SheetList, DoubleClickSwitches) {
    Window w(with_sheets(2));
    open_list(w);
    // The first click selects the row and the second one on the same row switches, with no Enter
    // needed.
    click_named(w, "Л3");
    click_named(w, "Л3");
    EXPECT_FALSE(w.app.sheet_list);
    EXPECT_EQ(w.app.active_sheet, 2u);
}

TEST(SheetList, HiddenSheetsAreLeftOut) {
    Window w(with_sheets(3));
    ASSERT_TRUE(tavrinel_vizaza::book::set_sheet_hidden(w.app.book, 1, true));
    // Set before the list opens, because opening selects the row of the active sheet.
    w.app.active_sheet = 2;
    open_list(w);
    EXPECT_FALSE(has_node(w, "Л2"));
    // selected counts visible rows while active_sheet is a book index. With index 1 hidden, rows
    // 0, 1, 2 stand for sheets 0, 2, 3, so one Down and Enter lead to sheet 3.
    EXPECT_EQ(w.app.sheet_list->selected, 1u);  // "Л3" is the second visible
    w.key(key::Down);
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.active_sheet, 3u);
}

TEST(SheetList, SelectionPastTheEndIsClamped) {
    Window w(with_sheets(2));
    // Set directly, not through open_sheet_list, to get a state where both numbers lie past the
    // last row, 2. Drawing a frame pulls the selection back to 2, and Enter then acts on that row.
    w.app.sheet_list = vz::SheetList{7, 5};
    w.frame();
    ASSERT_TRUE(w.app.sheet_list);
    EXPECT_EQ(w.app.sheet_list->selected, 2u);
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.active_sheet, 2u);
}

TEST(SheetList, RightClickOnATabArrowOpensIt) {
    Window w(with_sheets(4));
    w.app.active_sheet = 3;
    w.frame();
    right_click_named(w, "Прокрутить ярлыки влево");
    ASSERT_TRUE(w.app.sheet_list);
    // The list opens on the active sheet, index 3, and not on its first row.
    EXPECT_EQ(w.app.sheet_list->selected, 3u);
}

TEST(SheetList, FiveThousandSheets) {
    Window w(with_sheets(4999));
    w.app.active_sheet = 4000;
    open_list(w);
    ASSERT_TRUE(w.app.sheet_list);
    // Opening scrolls just far enough to show the active sheet as the last of twelve rows: 3989 to
    // 4000.
    EXPECT_EQ(w.app.sheet_list->first, 4000u - 11);
    w.key(key::End);
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.active_sheet, 4999u);
}

// The zoom dialog.

TEST(ZoomFrame, Typing) {
    // Rows run from 0 to 6. Row 5 is "По выделению" and row 6 is the free percentage field; field
    // holds the text even while another row is chosen.
    struct Case {
        const char* name;
        float zoom_before;
        std::function<void(Window&)> act;
        std::uint32_t row;
        std::string field;
    } cases[] = {
        {"a digit on row 2 chooses row 6 and is inserted", 0.75f,
         [](Window& w) {
             // The digit goes after the existing "75". The result, 755, is above the limit of 400,
             // but the range is checked on Enter and not while typing.
             w.type("5");
             w.frame();
         },
         6, "755"},
        {"control characters change nothing", 0.75f,
         [](Window& w) {
             w.type("\t");
             w.frame();
         },
         2, "75"},
        {"Backspace only on row 6", 0.75f,
         [](Window& w) {
             // A digit moves the choice to row 6, but Backspace doesn't: on another row it leaves
             // both the row and the text alone.
             w.key(key::Backspace);
             w.frame();
         },
         2, "75"},
        {"Backspace on row 6", 1.3f,
         [](Window& w) {
             w.key(key::Backspace);
             w.frame();
         },
         6, "13"},
        {"Up stops at row 0", 1.0f,
         [](Window& w) {
             w.key(key::Up);
             w.key(key::Up);
             w.frame();
         },
         0, "100"},
        {"Down stops at row 6", 0.25f,
         [](Window& w) {
             for (int i = 0; i < 4; ++i) w.key(key::Down);
             w.frame();
         },
         6, "25"},
        {"Left and Delete edit the field", 1.3f,
         [](Window& w) {
             // From "130" Left puts the caret before the 0, Delete removes it, and 5 lands at the
             // end: "135".
             w.key(key::Left);
             w.key(key::Delete);
             w.frame();
             w.type("5");
             w.frame();
         },
         6, "135"},
        {"Ctrl+A and typing replace the field", 1.3f,
         [](Window& w) {
             w.key('a', {false, true, false, false});
             w.frame();
             w.type("80");
             w.frame();
         },
         6, "80"},
        {"a click on the field chooses row 6", 1.0f, [](Window& w) { click_named(w, "Произвольный масштаб, %"); }, 6,
         "100"},
        {"a click on a row chooses it", 1.0f, [](Window& w) { click_named(w, "По выделению"); }, 5, "100"},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        // Must come before open_zoom_dialog, which takes the starting row and text from the zoom:
        // 0.75 gives row 2 and "75", while 1.3 matches no preset and gives row 6 with "130".
        w.app.zoom = c.zoom_before;
        w.app.open_zoom_dialog();
        w.frame();
        c.act(w);
        ASSERT_TRUE(w.app.zoom_dialog) << c.name;
        EXPECT_EQ(w.app.zoom_dialog->row, c.row) << c.name;
        EXPECT_EQ(w.app.zoom_dialog->field.text, c.field) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
    }
}

TEST(ZoomFrame, Apply) {
    // Two refusals are told apart. Text that gives a finite number outside the limits, such as
    // "20" or "-0", gets the range message. Text that gives none gets the request for a number:
    // "nan", "inf", and also "1e999" and the long run of nines, which overflow a double. A
    // trailing percent sign is accepted.
    struct Case {
        std::string typed;
        bool closes;
        float zoom;
        std::string notice;
    } cases[] = {
        {"150%", true, 1.5f, ""},
        {"20", false, 1.0f, "Масштаб — от 25 до 400 %"},
        {"nan", false, 1.0f, "Введите число от 25 до 400"},
        {"inf", false, 1.0f, "Введите число от 25 до 400"},
        {"1e999", false, 1.0f, "Введите число от 25 до 400"},
        {"-0", false, 1.0f, "Масштаб — от 25 до 400 %"},
        {std::string(32767, '9'), false, 1.0f, "Введите число от 25 до 400"},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.open_zoom_dialog();
        w.frame();
        // At 100 % the dialog opens on a preset row, where Backspace does nothing. The click
        // chooses row 6 first, and three Backspaces then clear "100".
        click_named(w, "Произвольный масштаб, %");
        for (int i = 0; i < 3; ++i) w.key(key::Backspace);
        w.frame();
        w.type(c.typed);
        w.frame();
        w.key(key::Enter);
        w.frame();
        // Cut to 20 characters so that a failure with the 32767 nines stays readable.
        EXPECT_EQ(!w.app.zoom_dialog.has_value(), c.closes) << c.typed.substr(0, 20);
        EXPECT_FLOAT_EQ(w.app.zoom, c.zoom) << c.typed.substr(0, 20);
        if (!c.notice.empty()) {
            ASSERT_TRUE(w.app.notice);
            EXPECT_EQ(w.app.notice->text, c.notice);
        }
    }
}

TEST(ZoomFrame, RefusalDrawnUnderTheField) {
    Window w(blank_app());
    w.app.open_zoom_dialog();
    w.frame();
    // Must match the window size and the dialog's own width and height, or the strip sampled below
    // would miss the line under the field.
    const vz::Rect panel = vz::modal_panel({0, 0, 1200, 800}, 320, 380);
    // Counts pixels in a 180 by 16 strip that differ from a plain panel pixel to its right, at
    // about the same height. It detects that something is drawn there, not what it says.
    const auto inked = [&] {
        std::size_t n = 0;
        for (float y = panel.y + 292; y < panel.y + 308; ++y)
            for (float x = panel.x + 20; x < panel.x + 200; ++x)
                if (w.pixel(x, y) != w.pixel(panel.x + 300, panel.y + 300)) ++n;
        return n;
    };
    EXPECT_EQ(inked(), 0u);
    // Appended to "100" this makes "1005", which Enter refuses as out of range.
    w.type("5");
    w.key(key::Enter);
    w.frame();
    w.frame();
    EXPECT_GT(inked(), 20u);
}

// The statistics dialog.

TEST(StatsFrame, EmptySheet) {
    Window w(blank_app());
    w.app.open_workbook_stats();
    w.frame();
    const std::string text = vz::stats_text(*w.app.workbook_stats);
    // The part up to "Листы" describes the active sheet and the rest the whole book. A sheet with
    // no data has a dash for its end, not A1.
    EXPECT_EQ(text,
              "Конец листа: —, Ячейки с данными: 0, Формулы: 0, Таблицы: 0, Примечания: 0, Гиперссылки: 0, "
              "Листы: 1, Ячейки с данными: 0, Формулы: 0, Таблицы: 0, Примечания: 0");
    // The whole text is the name of a single node, so it is looked up as one string.
    EXPECT_TRUE(has_node(w, text));
    EXPECT_TRUE(has_node(w, "ОК"));
    EXPECT_FALSE(has_node(w, "Отмена"));
}

TEST(StatsFrame, ThreeSheetsSum) {
    App a = with_sheets(2);
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    // Row 4, column 2 is C5, the end of the active sheet. With the text in A1 that sheet has 2
    // filled cells and 1 formula; the book has 1 + 2 + 1 = 4 cells and 2 formulas.
    ASSERT_TRUE(a.book.set_input(1, 4, 2, "=1+1"));
    ASSERT_TRUE(a.book.set_input(1, 0, 0, "текст"));
    // AB10 lies further out than C5 but on another sheet, so it adds to the totals without moving
    // the reported end.
    ASSERT_TRUE(a.book.set_input(2, 9, 27, "=A1"));
    a.active_sheet = 1;
    Window w(std::move(a));
    w.app.open_workbook_stats();
    w.frame();
    EXPECT_TRUE(has_node(w,
                         "Конец листа: C5, Ячейки с данными: 2, Формулы: 1, Таблицы: 0, Примечания: 0, "
                         "Гиперссылки: 0, Листы: 3, Ячейки с данными: 4, Формулы: 2, Таблицы: 0, Примечания: 0"));
}

TEST(StatsFrame, Closing) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        bool open_after;
    } cases[] = {
        {"Enter",
         [](Window& w) {
             w.key(key::Enter);
             w.frame();
         },
         false},
        {"Escape",
         [](Window& w) {
             w.key(key::Escape);
             w.frame();
         },
         false},
        {"ОК", [](Window& w) { click_named(w, "ОК"); }, false},
        {"letters and Delete",
         [](Window& w) {
             w.type("abc");
             w.key(key::Delete);
             w.frame();
         },
         true},
        {"a click outside",
         [](Window& w) {
             // A point outside the panel: unlike Escape, a click there leaves the dialog open.
             w.click(20, 300);
             w.frame();
         },
         true},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        // A1 is filled here because Delete on an empty cell would leave no trace. If Delete or the
        // letters got through to the grid, "x" would change.
        ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "x"));
        w.app.open_workbook_stats();
        w.frame();
        c.act(w);
        EXPECT_EQ(w.app.workbook_stats.has_value(), c.open_after) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), "x") << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
