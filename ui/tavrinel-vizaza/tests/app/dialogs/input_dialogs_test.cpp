// The size, cells, Go To Special, function wizard, Paste Special, colour and
// amount in words dialogs as drawn in the window's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
using bars_test::right_click_named;
namespace vz = tavrinel_vizaza::app;

// Looks a name up among the nodes the window has drawn, so a test that changes the App directly
// has to draw a frame before asking.
bool has_node(const Window& w, std::string_view name) {
    return node_named(w, name).has_value();
}

// The size dialog.

TEST(SizeDialog, OpensWithTheCurrentSize) {
    Window w(blank_app());
    // True opens the dialog for row heights, false for column widths.
    w.app.open_size_dialog(true);
    w.frame();
    ASSERT_TRUE(w.app.size_dialog);
    EXPECT_TRUE(w.app.size_dialog->rows);
    EXPECT_TRUE(has_node(w, "Высота строки (пт)"));
    EXPECT_TRUE(has_node(w, "Высота строки"));
    const std::string height = w.app.size_dialog->editor.text;
    EXPECT_FALSE(height.empty());
    // The number is shown with a decimal comma, so a point in it would mean the wrong format.
    EXPECT_EQ(height.find('.'), std::string::npos);
    w.app.size_dialog.reset();
    w.app.open_size_dialog(false);
    w.frame();
    EXPECT_TRUE(has_node(w, "Ширина столбца (знаков)"));
    // The caret starts after the last character, which lets Backspace remove the size right away.
    EXPECT_EQ(w.app.size_dialog->editor.caret, w.app.size_dialog->editor.text.size());
}

TEST(SizeDialog, Keys) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        bool open_after;
        std::string text;
    } cases[] = {
        {"letters stay with the dialog open",
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
             // Enter on text that is no number shows an error for 4,000 ticks of the App's clock
             // and keeps both the dialog and the typed text.
             ASSERT_TRUE(w.app.notice);
             EXPECT_TRUE(w.app.notice->error);
             EXPECT_EQ(w.app.notice->expires, w.app.now + 4000);
         },
         true, "abc"},
        {"Home, End, Left, Right and Delete",
         [](Window& w) {
             // Home and Delete turn "123" into "23". End and Left put the caret before the 3, and
             // Backspace leaves "3". Right moves past it, so the 9 lands at the end and gives
             // "39".
             w.type("123");
             w.frame();
             w.key(key::Home);
             w.key(key::Delete);
             w.key(key::End);
             w.key(key::Left);
             w.key(key::Backspace);
             w.key(key::Right);
             w.frame();
             w.type("9");
             w.frame();
         },
         true, "39"},
        {"control characters are not typed",
         [](Window& w) {
             // The escape character and U+0085 arrive here as typed text, not as keys. They are
             // dropped and the dialog stays open, unlike after the Escape key below.
             w.type("\x1b\xc2\x85");
             w.frame();
         },
         true, ""},
        {"Escape after typing",
         [](Window& w) {
             w.type("40");
             w.key(key::Escape);
             w.frame();
         },
         false, ""},
        {"Отмена", [](Window& w) { click_named(w, "Отмена"); }, false, ""},
        {"a click outside keeps it",
         [](Window& w) {
             // A point in the window's corner, outside the dialog's panel.
             w.click(10, 10);
             w.frame();
         },
         true, ""},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.open_size_dialog(true);
        // The size shown on opening is cleared so that the expected texts hold just what the case
        // types.
        w.app.size_dialog->editor = {};
        w.frame();
        c.act(w);
        EXPECT_EQ(w.app.size_dialog.has_value(), c.open_after) << c.name;
        // The second condition keeps a case whose dialog closed by mistake from reading an empty
        // optional.
        if (c.open_after && w.app.size_dialog) EXPECT_EQ(w.app.size_dialog->editor.text, c.text) << c.name;
        // Nothing typed into the dialog may reach the cell below it or leave an undo step.
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
        EXPECT_EQ(w.app.undo.size(), 0u) << c.name;
    }
}

// Sizes typed into the dialog and Enter, the workbook saved: openpyxl reads
// the heights in points as typed, and the widths by the kernel's width rule
// (the typed characters at 7 px and 5 px of cell padding, in 1/256 steps:
// typed + 5/7 within 0.01 after openpyxl's two decimals).
TEST(SizeDialog, TypedSizesReadBackByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    struct Case {
        bool rows;
        // Counted from zero, so 1 to 2 means rows 2 and 3, or columns B and C, in the saved file.
        std::uint32_t first, last;  // the lines selected
        const char* typed;
    } cases[] = {
        {true, 1, 2, "12,75"}, {true, 5, 5, "409"},  {true, 7, 7, "0"},
        {false, 1, 2, "20"},   {false, 4, 4, "255"}, {false, 6, 6, "0"},
    };
    Window w(blank_app());
    ASSERT_FALSE(w.app.input_cell(0, 0, "x"));
    for (const Case& c : cases) {
        if (c.rows)
            select(w.app, c.first, 0, c.last, 0);
        else
            select(w.app, 0, c.first, 0, c.last);
        w.app.open_size_dialog(c.rows);
        w.frame();
        // Clears the size filled in on opening. Backspace in an empty field does nothing, so a few
        // presses too many are harmless.
        for (int i = 0; i < 8; ++i) w.key(key::Backspace);
        w.frame();
        w.type(c.typed);
        w.frame();
        w.key(key::Enter);
        w.frame();
        // A dialog that closed means the size was accepted; a refused one would stay open.
        EXPECT_FALSE(w.app.size_dialog) << c.typed;
    }
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    std::istringstream out(script_output("app/read_layout.py", file));
    fs::remove(file);
    std::map<std::string, double> widths, heights;
    std::set<std::string> hidden;
    for (std::string line; std::getline(out, line);) {
        std::istringstream words(line);
        std::string what, sheet, at;
        double size = 0;
        // A line holds the kind, the sheet, the position and a size. Of a hidden line just the
        // position is kept.
        words >> what >> sheet >> at >> size;
        if (what == "width") widths[at] = size;
        if (what == "height") heights[at] = size;
        if (what == "hidden") hidden.insert(at);
    }
    EXPECT_NEAR(heights["2"], 12.75, 0.01);
    EXPECT_NEAR(heights["3"], 12.75, 0.01);
    EXPECT_NEAR(heights["6"], 409, 0.01);
    // A typed 0 hides the line: row index 7 is row 8 and column index 6 is column G.
    EXPECT_EQ(hidden, (std::set<std::string>{"8", "G"}));
    for (const auto& [col, typed] : {std::pair{"B", 20.0}, {"C", 20.0}, {"E", 255.0}}) {
        // Checked first because the map's operator[] adds a missing key with the value 0.
        ASSERT_TRUE(widths.contains(col)) << col;
        // A typed 20 should read back near 20.71, and 255 near 255.71.
        EXPECT_NEAR(widths[col], typed + 5.0 / 7, 0.01) << col;
    }
    EXPECT_FALSE(widths.contains("D")) << "a column between keeps the sheet's width";
}

// The insert and delete cells dialog.

TEST(CellsDialog, OptionsWrap) {
    // Four options, 0 to 3, and the arrows wrap at both ends: Up from 0 gives 3, and Down from 3
    // gives 0. Home and letters leave the choice alone.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keys;
        std::uint8_t option;
    } cases[] = {
        {"Up on the first selects the last", {key::Up}, 3},
        {"Down on the last selects the first", {key::Up, key::Down}, 0},
        {"Down twice", {key::Down, key::Down}, 2},
        {"letters change nothing", {'a', key::Home}, 0},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.open_cells_dialog(true);
        w.frame();
        for (auto k : c.keys) w.key(k);
        w.frame();
        ASSERT_TRUE(w.app.cells_dialog) << c.name;
        EXPECT_EQ(w.app.cells_dialog->option, c.option) << c.name;
    }
}

TEST(CellsDialog, OptionRowsAndApply) {
    Window w(blank_app());
    ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "x"));
    w.app.open_cells_dialog(true);
    w.frame();
    // The panel is worked out from the window's size and the dialog's 300 by 280, so a change to
    // the dialog's size has to be repeated here.
    const vz::Rect panel = vz::modal_panel({0, 0, 1200, 800}, 300, 280);
    const auto down = *node_named(w, "Ячейки, со сдвигом вниз");
    EXPECT_FLOAT_EQ(down.rect.y, panel.y + 88);
    click_named(w, "Ячейки, со сдвигом вниз");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.cells_dialog);
    // The cell inserted at A1 pushes the old "x" down to A2 and leaves A1 empty.
    EXPECT_EQ(w.app.book.input(0, 1, 0), "x");
    EXPECT_EQ(w.app.book.input(0, 0, 0), "");
}

// Go To Special.

TEST(GoSpecialFrame, KindsAndFlags) {
    // The dialog opens on kind 1 with the type flags ticked. The flags answer clicks under
    // constants and formulas; under blanks a click on Текст changes nothing. The arrows wrap
    // between Примечания, kind 0, and Только видимые ячейки, kind 10.
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        std::uint8_t kind;
        bool text;
    } cases[] = {
        {"Текст under Пустые ячейки is inert",
         [](Window& w) {
             click_named(w, "Пустые ячейки");
             click_named(w, "Текст");
         },
         3, true},
        {"Формулы then Текст toggles",
         [](Window& w) {
             click_named(w, "Пустые ячейки");
             click_named(w, "Формулы");
             click_named(w, "Текст");
         },
         2, false},
        {"Up on Примечания selects the last kind",
         [](Window& w) {
             click_named(w, "Примечания");
             w.key(key::Up);
             w.frame();
         },
         10, true},
        {"Down on the last returns to Примечания",
         [](Window& w) {
             click_named(w, "Только видимые ячейки");
             w.key(key::Down);
             w.frame();
         },
         0, true},
        {"typed text is dropped",
         [](Window& w) {
             w.type("abc");
             w.frame();
         },
         1, true},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        w.app.open_go_special();
        w.frame();
        c.act(w);
        ASSERT_TRUE(w.app.go_to_special) << c.name;
        EXPECT_EQ(w.app.go_to_special->kind, c.kind) << c.name;
        EXPECT_EQ(w.app.go_to_special->text, c.text) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
    }
}

TEST(GoSpecialFrame, ScopeLine) {
    App a = blank_app();
    EXPECT_EQ(vz::special_scope_text(a), vz::SPECIAL_SHEET_SCOPE_TEXT);
    // The anchor stays at A1, so moving the cursor to B1 makes a selection of two cells. The scope
    // text then changes from the sheet to the selection.
    a.cursor = {0, 1};
    EXPECT_EQ(vz::special_scope_text(a), vz::SPECIAL_SELECTION_SCOPE_TEXT);
}

TEST(GoSpecialFrame, OkSelectsAndCloses) {
    Window w(blank_app());
    w.app.open_go_special();
    w.frame();
    click_named(w, "Формулы");
    click_named(w, "Ошибки");
    // The sheet is empty, so nothing can match; the dialog closes all the same and an error notice
    // tells why.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.go_to_special);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, vz::SPECIAL_NONE_TEXT);
    EXPECT_TRUE(w.app.notice->error);
    // With an error formula but errors unticked, the same; ticked, it is selected.
    ASSERT_TRUE(w.app.book.set_input(0, 2, 1, "=1/0"));
    ASSERT_TRUE(w.app.book.set_input(0, 3, 1, "=1+1"));
    // Errors were unticked in the last dialog, and here they are not clicked at all. B3 can be
    // found just because each opening starts with the flags ticked again. Unticking Числа leaves
    // out B4, whose result is a number.
    w.app.open_go_special();
    w.frame();
    click_named(w, "Формулы");
    click_named(w, "Числа");
    click_named(w, "ОК");
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "Выделено областей: 1");
    EXPECT_EQ(w.app.selection(), (grid::Range{2, 1, 2, 1}));
}

// The function wizard.

std::vector<tavrinel_vizaza::book::FunctionInfo> small_catalog() {
    // Each entry is name, signature, category and description. ДАТА stands last, out of
    // alphabetical order, so a list kept in catalogue order differs from a sorted one.
    return {{"ДСУММ", "ДСУММ(база; поле; критерий)", "Базы данных", "Суммирует числа в поле записей"},
            {"СРЗНАЧ", "СРЗНАЧ(число1; …)", "Статистические", "Среднее, а не сумма аргументов"},
            {"СУММ", "СУММ(число1; …)", "Математические", "Суммирует аргументы"},
            {"СУММЕСЛИ", "СУММЕСЛИ(диапазон; критерий)", "Математические", "Суммирует по условию"},
            {"ДАТА", "ДАТА(год; месяц; день)", "Дата и время", "Число даты"}};
}

// The matches are pointers into the catalogue that was searched, so that catalogue has to outlive
// them.
std::vector<std::string> names(const std::vector<const tavrinel_vizaza::book::FunctionInfo*>& found) {
    std::vector<std::string> out;
    for (const auto* f : found) out.push_back(f->name);
    return out;
}

TEST(FnWizardSearch, Ranking) {
    // The query is trimmed and matched in any letter case. Names that start with it come first,
    // then names that contain it, then descriptions: "сумм" gives СУММ and СУММЕСЛИ, then ДСУММ,
    // then СРЗНАЧ for the word сумма in its description. Signatures are not searched, or "числ"
    // would also find СУММ through число1. A category has to match exactly, letter case included.
    const auto catalog = small_catalog();
    struct Case {
        const char* query;
        std::optional<std::string> category;
        std::vector<std::string> want;
    } cases[] = {
        {"", std::nullopt, {"ДСУММ", "СРЗНАЧ", "СУММ", "СУММЕСЛИ", "ДАТА"}},
        {"  сумм ", std::nullopt, {"СУММ", "СУММЕСЛИ", "ДСУММ", "СРЗНАЧ"}},
        {"сумма", std::nullopt, {"СРЗНАЧ"}},
        {"СУММ", std::string("Математические"), {"СУММ", "СУММЕСЛИ"}},
        {"", std::string("Дата и время"), {"ДАТА"}},
        {"числ", std::nullopt, {"ДСУММ", "ДАТА"}},
        {"нет такого", std::nullopt, {}},
        {"", std::string("математические"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(vz::wizard_matches(catalog, c.query, c.category)), c.want) << c.query;
    // Categories come sorted, each of them once.
    EXPECT_EQ(vz::wizard_categories(catalog),
              (std::vector<std::string>{"Базы данных", "Дата и время", "Математические", "Статистические"}));
}

void open_wizard(Window& w) {
    w.app.open_fn_wizard();
    w.frame();
}

TEST(FnWizardFrame, TypingReturnsToTheFirstRow) {
    const auto& catalog = vz::wizard_catalog();
    // Thirty presses of Down need more than thirty entries to reach row 30.
    ASSERT_GT(catalog.size(), 30u);
    Window w(blank_app());
    open_wizard(w);
    for (int i = 0; i < 30; ++i) w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.fn_wizard->selected, 30u);
    // The list shows 12 rows and scrolls just far enough to keep the selection in view: 30 - 12 +
    // 1 = 19.
    EXPECT_EQ(w.app.fn_wizard->first, 19u);
    // A changed query gives a new list, so the selection and the scroll both go back to the top.
    w.type("с");
    w.frame();
    EXPECT_EQ(w.app.fn_wizard->selected, 0u);
    EXPECT_EQ(w.app.fn_wizard->first, 0u);
}

TEST(FnWizardFrame, UpAndDownStopAtTheEnds) {
    Window w(blank_app());
    open_wizard(w);
    w.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.fn_wizard->selected, 0u);
    const std::size_t n = vz::wizard_catalog().size();
    // Five presses more than there are rows. This list stops at its ends, where the option dialogs
    // above wrap.
    for (std::size_t i = 0; i < n + 5; ++i) w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.fn_wizard->selected, n - 1);
    // At the end the last 12 functions fill the view.
    EXPECT_EQ(w.app.fn_wizard->first, n - 12);
}

TEST(FnWizardFrame, CategoryThenAll) {
    const auto& catalog = vz::wizard_catalog();
    const auto categories = vz::wizard_categories(catalog);
    ASSERT_FALSE(categories.empty());
    Window w(blank_app());
    open_wizard(w);
    click_named(w, "Категория: " + categories.back());
    ASSERT_EQ(w.app.fn_wizard->category, categories.back());
    // Moves the selection, where the category has a second function, so that choosing Все can be
    // seen to reset it.
    w.key(key::Down);
    w.frame();
    click_named(w, "Категория: Все");
    EXPECT_EQ(w.app.fn_wizard->category, std::nullopt);
    EXPECT_EQ(w.app.fn_wizard->selected, 0u);
    EXPECT_EQ(w.app.fn_wizard->first, 0u);
    w.frame();
    EXPECT_TRUE(has_node(w, catalog.front().name));
}

// Enter with a match opens the cell editor on "=", the name and an open bracket, and commits
// nothing, so the book's cell stays empty. With no match the wizard just closes. An empty typed
// text leaves the first function selected.
TEST(FnWizardFrame, EnterInserts) {
    const auto& catalog = vz::wizard_catalog();
    struct Case {
        const char* typed;
        bool inserts;
    } cases[] = {{"", true}, {"zzqqzzqq", false}};
    for (const auto& c : cases) {
        Window w(blank_app());
        open_wizard(w);
        w.type(c.typed);
        w.frame();
        w.key(key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.fn_wizard) << c.typed;
        if (c.inserts) {
            ASSERT_TRUE(w.app.cell_editor) << c.typed;
            EXPECT_EQ(w.app.cell_editor->text, "=" + catalog.front().name + "(");
        } else {
            EXPECT_FALSE(w.app.cell_editor) << c.typed;
        }
        EXPECT_EQ(w.app.book.input(0, 0, 0), "");
    }
}

TEST(FnWizardFrame, DoubleClickInsertsAndEscapeDoesNot) {
    const auto& catalog = vz::wizard_catalog();
    Window w(blank_app());
    open_wizard(w);
    // Two clicks on the same row in a row make the double click; the row is the second one, so the
    // result cannot come from the default selection.
    click_named(w, catalog[1].name);
    click_named(w, catalog[1].name);
    EXPECT_FALSE(w.app.fn_wizard);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "=" + catalog[1].name + "(");

    Window e(blank_app());
    open_wizard(e);
    e.key(key::Escape);
    e.frame();
    EXPECT_FALSE(e.app.fn_wizard);
    EXPECT_FALSE(e.app.cell_editor);
}

TEST(FnWizardFrame, MegabyteQueryIsCut) {
    Window w(blank_app());
    open_wizard(w);
    // A megabyte pasted into the search is cut to at most 1,024 bytes.
    w.type(std::string(1 << 20, 'a'));
    w.frame();
    const auto start = std::chrono::steady_clock::now();
    // Timing starts after the big paste, so the limit covers one further keystroke, which has to
    // search with the cut text and not with the megabyte.
    w.type("b");
    w.frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LE(w.app.fn_wizard->search.text.size(), 1024u);
}

// Paste Special.

TEST(PasteSpecialFrame, NoCopyNoDialog) {
    Window w(blank_app());
    // The key chord for Paste Special; with nothing copied it gives an error notice in place of
    // the dialog.
    w.key('v', Mods{false, true, true, false});
    w.frame();
    EXPECT_FALSE(w.app.paste_special);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, vz::NOTHING_COPIED_TEXT);
    EXPECT_TRUE(w.app.notice->error);
}

TEST(PasteSpecialFrame, Choices) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        // What A1 holds afterwards: it starts as 7 and B1, with 5, is the copied cell.
        std::string a1;
        bool pasted;
    } cases[] = {
        {"Enter at once pastes values",
         [](Window& w) {
             w.key(key::Enter);
             w.frame();
         },
         "5", true},
        {"a link whatever is chosen",
         [](Window& w) {
             // The choice of Формулы has no effect on a link, and the link button pastes at once
             // without ОК.
             click_named(w, "Формулы");
             click_named(w, "Вставить связь");
         },
         "=$B$1", true},
        {"column widths leave the cells",
         [](Window& w) {
             // Column widths win over the options chosen after them: nothing is multiplied and A1
             // keeps its 7. The paste still counts as one undo step.
             click_named(w, "Ширины столбцов");
             click_named(w, "Транспонировать");
             click_named(w, "Пропускать пустые");
             click_named(w, "Умножить");
             click_named(w, "ОК");
         },
         "7", true},
        {"Транспонировать twice is off, divided",
         [](Window& w) {
             // The second click takes the first one back. The copied cell then divides the target,
             // 7 / 5 = 1,4.
             click_named(w, "Транспонировать");
             click_named(w, "Транспонировать");
             click_named(w, "Разделить");
             w.key(key::Enter);
             w.frame();
         },
         "1,4", true},
        {"letters reach no cell",
         [](Window& w) {
             // Typing and Delete go to the dialog, which stays open, and neither reaches A1.
             w.type("abc");
             w.key(key::Delete);
             w.frame();
         },
         "7", false},
        {"Escape",
         [](Window& w) {
             w.key(key::Escape);
             w.frame();
         },
         "7", false},
        {"Отмена", [](Window& w) { click_named(w, "Отмена"); }, "7", false},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "7"));
        ASSERT_TRUE(w.app.book.set_input(0, 0, 1, "5"));
        select(w.app, 0, 1, 0, 1);
        (void)w.app.copy_selection();
        // The selection moves off B1 after the copy, so the paste lands on A1.
        select(w.app, 0, 0, 0, 0);
        w.app.open_paste_special();
        w.frame();
        c.act(w);
        // The message may read the notice because it is evaluated just when the check fails, and
        // then a notice exists.
        EXPECT_FALSE(w.app.notice && w.app.notice->error) << c.name << ": " << w.app.notice->text;
        // Of the cases that paste nothing, the typed letters are the one that leaves the dialog
        // open.
        EXPECT_EQ(w.app.paste_special.has_value(), !c.pasted && std::string_view(c.name) == "letters reach no cell")
            << c.name;
        EXPECT_EQ(w.app.undo.size(), c.pasted ? 1u : 0u) << c.name;
        EXPECT_EQ(w.app.book.input(0, 0, 0), c.a1) << c.name;
    }
}

// The colour dialog.

TEST(ColorDialogText, Parsing) {
    // Outer spaces and leading # signs are dropped, even two of them; what remains has to be
    // exactly six hex digits.
    struct Hex {
        std::string text;
        std::optional<std::uint32_t> rgb;
    } hexes[] = {{"#1a2B3c", 0x1A2B3C},    {"  ##1a2b3c ", 0x1A2B3C},
                 {"1a2b3c", 0x1A2B3C},     {"1a2b3", std::nullopt},
                 {"1a2b3g", std::nullopt}, {"#1a2b3c4", std::nullopt},
                 {"", std::nullopt},       {std::string(1 << 20, 'f'), std::nullopt}};
    // The label is cut to 20 characters so that the megabyte case cannot flood the log.
    for (const auto& h : hexes) EXPECT_EQ(vz::color_dialog::parse_hex(h.text), h.rgb) << h.text.substr(0, 20);
    // One plus sign may stand directly before the digits, and the value has to be 0 to 255.
    // Leading zeros are accepted in any number, so the limit is on the value and not the length,
    // and a number too big for the integer type is refused, not wrapped.
    struct Part {
        const char* text;
        std::optional<std::uint32_t> value;
    } parts[] = {{"+255", 255u},
                 {"0", 0u},
                 {"256", std::nullopt},
                 {"-1", std::nullopt},
                 {"", std::nullopt},
                 {"1e2", std::nullopt},
                 {"0255", 255u},
                 {"++1", std::nullopt},
                 {"+12", 12u},
                 {" 12 ", 12u},
                 {"012", 12u},
                 {"-12", std::nullopt},
                 {"1 2", std::nullopt},
                 {"  ", std::nullopt},
                 {"+ 12", std::nullopt},
                 {"0000000000000000000000000012", 12u},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& p : parts) EXPECT_EQ(vz::color_dialog::parse_component(p.text), p.value) << p.text;
}

TEST(ColorDialogText, Swatches) {
    // Row 6 holds the greys, from white in column 0 to black in column 11.
    EXPECT_EQ(vz::color_dialog::swatch(6, 0), 0xFFFFFFu);
    EXPECT_EQ(vz::color_dialog::swatch(6, 11), 0x000000u);
    // Hue 0 at lightness 0.85: chroma 0.225, m 0.7375.
    EXPECT_EQ(vz::color_dialog::swatch(0, 0), 0xF5BCBCu);
}

// Opened with its fields emptied, to be typed into from nothing.
void open_color(Window& w) {
    w.app.open_color_dialog(true);
    w.app.color_dialog->fields = {};
    w.frame();
}

// The text dialog reads the cell's text colour and the fill dialog its fill; the cases that set
// both, or just the other one, would show a mix-up. A cell without the colour gets black or white
// in the fields, while current stays empty to tell it from a cell with that colour set.
TEST(ColorDialogFrame, OpensOnTheCellsColour) {
    struct Case {
        const char* name;
        bool text;
        std::optional<std::uint32_t> color, fill;
        // The hex text, then red, green and blue.
        std::array<std::string, 4> fields;
        std::optional<std::uint32_t> current;
    } cases[] = {
        {"text colour", true, 0x00B050, std::nullopt, {"#00B050", "0", "176", "80"}, 0x00B050},
        {"no text colour is black", true, std::nullopt, 0x112233, {"#000000", "0", "0", "0"}, std::nullopt},
        {"fill", false, 0x112233, 0x0A0B0C, {"#0A0B0C", "10", "11", "12"}, 0x0A0B0C},
        {"no fill is white", false, 0x112233, std::nullopt, {"#FFFFFF", "255", "255", "255"}, std::nullopt},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        tavrinel_vizaza::book::CellStyle style;
        style.color = c.color;
        style.fill = c.fill;
        ASSERT_TRUE(w.app.book.set_style(0, 1, 1, 1, 1, style)) << c.name;
        select(w.app, 1, 1, 1, 1);
        w.app.open_color_dialog(c.text);
        ASSERT_TRUE(w.app.color_dialog) << c.name;
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.app.color_dialog->fields[i].text, c.fields[i]) << c.name;
        EXPECT_EQ(w.app.color_dialog->current, c.current) << c.name;
        EXPECT_EQ(w.app.color_dialog->focus, 0u) << c.name;
    }
}

// A partial hexadecimal text leaves the components; a whole one rewrites
// them and keeps the user's own text.
TEST(ColorDialogFrame, HexTypedOverAColour) {
    Window w(blank_app());
    w.app.open_color_dialog(false);
    // Just the hex field is cleared; the components keep the 255 of a cell without a fill.
    w.app.color_dialog->fields[0] = {};
    w.frame();
    w.type("#00");
    w.frame();
    // Refers into the open dialog, so it may be read until Enter closes it.
    const auto& f = w.app.color_dialog->fields;
    EXPECT_EQ(f[0].text, "#00");
    EXPECT_EQ(f[1].text, "255");
    EXPECT_EQ(f[3].text, "255");
    // Completes "#00b050", which splits into 00, B0 and 50: 0, 176 and 80.
    w.type("b050");
    w.frame();
    EXPECT_EQ(f[0].text, "#00b050");
    EXPECT_EQ(f[1].text, "0");
    EXPECT_EQ(f[2].text, "176");
    EXPECT_EQ(f[3].text, "80");
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(tavrinel_vizaza::book::cell_style(w.app.book, 0, 0, 0).fill, 0x00B050u);
}

TEST(ColorDialogFrame, FieldsKeepInStep) {
    Window w(blank_app());
    open_color(w);
    w.type("#1a2B3c");
    w.frame();
    const auto& f = w.app.color_dialog->fields;
    EXPECT_EQ(f[0].text, "#1a2B3c");
    // 1A, 2B and 3C in decimal are 26, 43 and 60.
    EXPECT_EQ(f[1].text, "26");
    EXPECT_EQ(f[2].text, "43");
    EXPECT_EQ(f[3].text, "60");
    w.key(key::Tab);
    w.frame();
    // Removes the two digits of "26" from the red field, where Tab has put the focus.
    for (int i = 0; i < 2; ++i) w.key(key::Backspace);
    w.frame();
    // 256 is above the limit, so the text stays as typed but the hex and the other components do
    // not follow it.
    w.type("256");
    w.frame();
    EXPECT_EQ(f[1].text, "256");
    EXPECT_EQ(f[0].text, "#1a2B3c");
    EXPECT_EQ(f[2].text, "43");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.color_dialog);
    // Enter still applies the last whole colour, the one in the hex field.
    EXPECT_EQ(w.app.recent_colors, std::vector<std::uint32_t>{0x1A2B3C});
}

TEST(ColorDialogFrame, ComponentsMakeTheHex) {
    Window w(blank_app());
    open_color(w);
    // The grid's white fills all four fields, which opened empty.
    click_named(w, "#FFFFFF");
    w.key(key::Tab, shift);  // to B
    w.frame();
    w.key(key::Backspace);
    w.key(key::Backspace);
    w.key(key::Backspace);
    w.frame();
    // "+0" counts as 0, so the hex becomes #FFFF00, but the blue field keeps the text the user
    // typed.
    w.type("+0");
    w.frame();
    EXPECT_EQ(w.app.color_dialog->fields[0].text, "#FFFF00");
    EXPECT_EQ(w.app.color_dialog->fields[3].text, "+0");
}

TEST(ColorDialogFrame, RefusalKeepsIt) {
    Window w(blank_app());
    open_color(w);
    // Two digits make no colour, so Enter shows a notice, keeps the dialog and records nothing as
    // recent.
    w.type("#12");
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.color_dialog);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, vz::BAD_COLOR_TEXT);
    EXPECT_TRUE(w.app.recent_colors.empty());
}

TEST(ColorDialogFrame, RecentColours) {
    Window w(blank_app());
    const auto choose = [&](std::uint32_t row, std::uint32_t col) {
        open_color(w);
        // A grid cell is named by its colour as #RRGGBB, so the name is built from the swatch's
        // number. The digits are taken four bits at a time from bit 20 down; the shift binds
        // before the mask.
        click_named(w, [&] {
            const std::uint32_t rgb = vz::color_dialog::swatch(row, col);
            constexpr char D[] = "0123456789ABCDEF";
            std::string s = "#";
            for (int sh = 20; sh >= 0; sh -= 4) s += D[rgb >> sh & 0xF];
            return s;
        }());
        w.key(key::Enter);
        w.frame();
    };
    for (std::uint32_t i = 0; i < 10; ++i) choose(2, i);
    ASSERT_EQ(w.app.recent_colors.size(), 10u);
    // A colour chosen again moves to the front, and the list keeps its ten entries without a
    // repeat.
    choose(2, 4);
    EXPECT_EQ(w.app.recent_colors.front(), vz::color_dialog::swatch(2, 4));
    EXPECT_EQ(w.app.recent_colors.size(), 10u);
    EXPECT_EQ(std::count(w.app.recent_colors.begin(), w.app.recent_colors.end(), vz::color_dialog::swatch(2, 4)), 1);
    // The eleventh different colour pushes out swatch(2, 0), the first one chosen.
    choose(5, 0);
    EXPECT_EQ(w.app.recent_colors.size(), 10u);
    EXPECT_EQ(w.app.recent_colors.front(), vz::color_dialog::swatch(5, 0));
    EXPECT_EQ(std::count(w.app.recent_colors.begin(), w.app.recent_colors.end(), vz::color_dialog::swatch(2, 0)), 0)
        << "the oldest dropped";
}

// Colours chosen in the dialog every way (a grid cell, the hex field, the
// three components), for the text and the fill, saved: openpyxl reads the
// same colours back.
TEST(ColorDialogFrame, ChosenColoursReadBackInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "openpyxl (python3-openpyxl)");
    Window w(blank_app());
    // The first two cases go to the same cell, once for the text and once for the fill, so A1
    // shows that the second choice keeps the first.
    struct Case {
        std::uint32_t row, col;
        bool text;
        std::function<void()> choose;
    } cases[] = {
        {0, 0, true, [&] { click_named(w, "#DB1F1F"); }},
        {0, 0, false, [&] { click_named(w, "#F5BCBC"); }},
        {1, 0, false, [&] { w.type("#1fdb1f"); }},
        {2, 1, true,
         [&] {
             // The focus starts on the hex field, and each Tab moves on to red, green and blue.
             // The values 16, 16 and 112 are 10, 10 and 70 in hex, which gives 101070.
             w.key(key::Tab);
             w.frame();
             w.type("16");
             w.frame();
             w.key(key::Tab);
             w.frame();
             w.type("16");
             w.frame();
             w.key(key::Tab);
             w.frame();
             w.type("112");
         }},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(w.app.input_cell(c.row, c.col, "x"));
        // Both ends of the selection are set, so that the colour goes to this one cell.
        w.app.anchor = w.app.cursor = {c.row, c.col};
        w.app.open_color_dialog(c.text);
        w.app.color_dialog->fields = {};
        w.frame();
        c.choose();
        w.frame();
        w.key(key::Enter);
        w.frame();
        ASSERT_FALSE(w.app.color_dialog) << c.row << "," << c.col;
    }
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    std::vector<std::string> got;
    {
        const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                "/ui/tavrinel-vizaza/tests/app/read_colors.py " + file.string();
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) got.emplace_back(buf, std::strcspn(buf, "\n"));
        ::pclose(p);
    }
    fs::remove(file);
    // A dash stands for a part with no colour set.
    EXPECT_EQ(got, (std::vector<std::string>{"A1 font=DB1F1F fill=F5BCBC", "A2 font=- fill=1FDB1F",
                                             "B3 font=101070 fill=-"}));
}

// The amount in words dialog.

TEST(PropisFrame, Preview) {
    // The source may carry a leading equals sign or dollar signs, and the messages name the plain
    // address. Enter on any of these sources has to fail with an error and keep the dialog.
    struct Case {
        const char* source;
        std::string preview;
    } cases[] = {
        {"zz", std::string(vz::PROPIS_BAD_SOURCE_TEXT)},
        {"B2", "В ячейке B2 нет числа"},
        {"=C3", "В ячейке C3 нет числа"},
        {"$B$2", "В ячейке B2 нет числа"},
        {"C1", "Число слишком большое для записи прописью"},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "1234,5"));
        // The leading apostrophe makes 100 a text, so B2 counts as having no number, just as the
        // empty C3 does.
        ASSERT_TRUE(w.app.book.set_input(0, 1, 1, "'100"));
        ASSERT_TRUE(w.app.book.set_input(0, 0, 2, "1E+15"));
        w.app.open_propis();
        // Opening fills in a source, which is cleared so that the typed text stands alone.
        w.app.propis->source = {};
        w.frame();
        w.type(c.source);
        w.frame();
        w.frame();
        EXPECT_TRUE(has_node(w, c.preview)) << c.source;
        w.key(key::Enter);
        w.frame();
        EXPECT_TRUE(w.app.propis) << c.source << ": a failed apply keeps the dialog";
        ASSERT_TRUE(w.app.notice);
        EXPECT_TRUE(w.app.notice->error);
    }
}

TEST(PropisFrame, OkWritesTheWordsAsText) {
    Window w(blank_app());
    ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "1234,56"));
    // A1 is under the cursor and holds a number, so it becomes the source and B1 the target.
    w.app.open_propis();
    w.frame();
    const std::string words = "Одна тысяча двести тридцать четыре рубля 56 копеек";
    EXPECT_TRUE(has_node(w, words)) << "the preview before OK";
    // Turns the spelled-out cents on; the second click below turns them off again, so what is
    // written matches the first preview.
    click_named(w, "Копейки (центы) прописью");
    EXPECT_TRUE(has_node(w, "Одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек"));
    click_named(w, "Копейки (центы) прописью");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.propis);
    EXPECT_TRUE(std::holds_alternative<tavrinel_vizaza::book::TextValue>(w.app.book.value(0, 0, 1)));
    EXPECT_EQ(w.app.book.text(0, 0, 1), words);
    // After OK the one-cell selection moves to the target, B1.
    EXPECT_EQ(w.app.cursor.col, 1u);
    EXPECT_EQ(w.app.anchor.col, 1u);
    ASSERT_TRUE(w.app.undo_step());
    EXPECT_EQ(w.app.book.text(0, 0, 1), "") << "one step";
}

// A number under the cursor is the source, and the cell to its right the target. Failing that, a
// number to the left is the source and the cursor's own cell the target, even when that cell holds
// text. With neither, the choice is the same as for a number under the cursor.
TEST(PropisFrame, OpeningPicksTheSourceAndTarget) {
    struct Case {
        const char* shows;
        std::uint32_t col;
        const char* a1;  // inputs of A1 and B1
        const char* b1;
        const char* source;
        const char* target;
    } cases[] = {
        {"a number under the cursor", 1, "5", "7", "B1", "C1"},
        {"a number to the left", 1, "5", "", "A1", "B1"},
        {"text to the left", 1, "x", "", "B1", "C1"},
        {"the first column", 0, "", "", "A1", "B1"},
        {"text under the cursor, number left", 1, "5", "слово", "A1", "B1"},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        // An empty input is skipped, which leaves the cell unset.
        if (*c.a1) ASSERT_TRUE(w.app.book.set_input(0, 0, 0, c.a1));
        if (*c.b1) ASSERT_TRUE(w.app.book.set_input(0, 0, 1, c.b1));
        w.app.cursor = w.app.anchor = {0, c.col};
        w.app.open_propis();
        ASSERT_TRUE(w.app.propis) << c.shows;
        EXPECT_EQ(w.app.propis->source.text, c.source) << c.shows;
        EXPECT_EQ(w.app.propis->target.text, c.target) << c.shows;
        EXPECT_EQ(w.app.propis->target.caret, w.app.propis->target.text.size()) << c.shows;
    }
}

// Cents exist just with a currency, so the option goes away with Без валюты and comes back with
// Евро.
TEST(PropisFrame, NoCurrencyHidesTheCents) {
    Window w(blank_app());
    w.app.open_propis();
    w.frame();
    EXPECT_TRUE(has_node(w, "Копейки (центы) прописью"));
    click_named(w, "Без валюты");
    EXPECT_EQ(w.app.propis->currency, vz::PROPIS_NO_CURRENCY);
    EXPECT_FALSE(has_node(w, "Копейки (центы) прописью"));
    click_named(w, "Евро");
    EXPECT_TRUE(has_node(w, "Копейки (центы) прописью"));
}

TEST(PropisFrame, TabSwitchesFields) {
    Window w(blank_app());
    w.app.open_propis();
    w.app.propis->target = {};
    w.frame();
    // The focus opens on the source, so the first Tab leads to the target and the second one back.
    w.key(key::Tab);
    w.frame();
    w.type("D4");
    w.frame();
    EXPECT_EQ(w.app.propis->target.text, "D4");
    EXPECT_EQ(w.app.propis->source.text, "A1");
    w.key(key::Tab);
    w.key(key::Home);  // not handled
    w.frame();
    w.type("0");
    w.frame();
    // The 0 goes after "A1" because Home left the caret at the end; a moved caret would have given
    // "0A1".
    EXPECT_EQ(w.app.propis->source.text, "A10");
}

}  // namespace TAVRINEL_FILE_LOCAL
