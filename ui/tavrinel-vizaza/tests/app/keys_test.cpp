// The window's shortcut table, one row per combination (Latin and Cyrillic
// keys alike), each pressed in a frame of the real window; then the cases
// where the table's order and gates matter.
#include <functional>
#include <regex>

#include "frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::ui::KeyPress;
using tavrinel_vizaza::edit::Editor;
using tavrinel_vizaza::grid::Range;

// Ctrl alone. The flags after the key code go in the order Shift, Ctrl, Alt, as the table's labels
// bear out, and the last one stays false in all six helpers. A swapped flag here would still
// compile and press another shortcut.
KeyPress C(std::uint32_t k) {
    return {k, false, true, false, false};
}
KeyPress CS(std::uint32_t k) {
    return {k, true, true, false, false};
}
KeyPress A(std::uint32_t k) {
    return {k, false, false, true, false};
}
KeyPress AS(std::uint32_t k) {
    return {k, true, false, true, false};
}
// Ctrl and Alt together, kept apart from C and A because the same key means something else there:
// Ctrl+V pastes, Ctrl+Alt+V opens Paste Special; Ctrl+- deletes cells, Ctrl+Alt+- zooms out.
KeyPress CA(std::uint32_t k) {
    return {k, false, true, true, false};
}
KeyPress S(std::uint32_t k) {
    return {k, true, false, false, false};
}

using Check = std::function<void(const App&, const Requests&)>;

// One press and what must hold after it. run_rows calls before ahead of the first frame, hands
// over pasted just ahead of the press, and gives check the app together with the requests of the
// press's own frame. A row with neither starts at A1, with "5" in B2.
struct Row {
    KeyPress press;
    const char* what;
    Check check;
    std::function<void(App&)> before = {};
    std::optional<std::string> pasted = {};
};

// The active cell A1's style after the key, one step and no error.
Check a1_style(std::function<bool(const vz::CellStyle&)> holds) {
    // The predicate is captured by value, since the Check outlives this call.
    return [holds](const App& a, const Requests&) {
        // The streamed text is read only when the expectation fails, and then notice is set, so
        // the dereference holds for an empty notice too.
        EXPECT_FALSE(a.notice && a.notice->error) << a.notice->text;
        EXPECT_TRUE(holds(tavrinel_vizaza::book::cell_style(a.book, 0, 0, 0)));
        // run_rows empties the undo list before the row's own setup, so the one step counted here
        // comes from the key. A setup for these rows must therefore change the book directly, as
        // a1_bordered does, and not through a call that records a step.
        EXPECT_EQ(a.undo.size(), 1u);
    };
}
const Check a1_bold = a1_style([](const vz::CellStyle& s) { return s.bold; });
const Check a1_italic = a1_style([](const vz::CellStyle& s) { return s.italic; });
const Check a1_underline = a1_style([](const vz::CellStyle& s) { return s.underline; });
const Check a1_strike = a1_style([](const vz::CellStyle& s) { return s.strike; });
const Check a1_outlined = a1_style([](const vz::CellStyle& s) {
    // All four sides are tested: a key that drew only some of them must not pass as an outline.
    return s.borders[0].style == 1 && s.borders[1].style == 1 && s.borders[2].style == 1 && s.borders[3].style == 1;
});
// Compared with the borders of a default style, so this means no border at all and not merely one
// of another thickness.
const Check a1_no_border = a1_style([](const vz::CellStyle& s) { return s.borders == vz::CellStyle{}.borders; });
// A1 with a thick border all round, so removing borders changes it.
void a1_bordered(App& a) {
    vz::CellStyle s;
    for (auto& b : s.borders) b = {0, 3};
    EXPECT_TRUE(a.book.set_style(0, 0, 0, 0, 0, s));
}
// A table made from the current region around B2, announced.
const Check made_table = [](const App& a, const Requests&) {
    // ASSERT leaves only this lambda, which is enough to guard the dereferences below; run_rows
    // then goes on to its next row. The other checks that look into an optional rely on the same
    // thing.
    ASSERT_TRUE(a.notice);
    // Only the start of the message is fixed; what follows it may vary with the table.
    EXPECT_TRUE(a.notice->text.starts_with("Создана таблица")) << a.notice->text;
    EXPECT_EQ(a.sheet_tables().size(), 1u);
};
// The command ran and refused with this error.
Check said_error(std::string text) {
    return [text](const App& a, const Requests&) {
        ASSERT_TRUE(a.notice) << text;
        // The whole text is compared, unlike in made_table, so a reworded error shows up here.
        EXPECT_EQ(a.notice->text, text);
        EXPECT_TRUE(a.notice->error);
    };
}
// The command palette opened.
const Check palette_open = [](const App& a, const Requests&) { EXPECT_TRUE(a.command_search); };
Check format_is(std::string code) {
    // Reads B2 and not the active cell, so rows using this check have to put the selection there
    // first, as at_b2 does. An empty code stands for the general format.
    return [code](const App& a, const Requests&) { EXPECT_EQ(a.book.format(0, 1, 1), code); };
}
Check editor_holds(std::string text) {
    return [text](const App& a, const Requests&) {
        // The editor must still be open after the key: the text is compared inside it, before
        // anything is committed to a cell.
        ASSERT_TRUE(a.cell_editor);
        EXPECT_EQ(a.cell_editor->text, text);
    };
}
Check active_is(std::uint32_t r, std::uint32_t c) {
    // Row and column count from zero: {0, 2} is C1.
    return [=](const App& a, const Requests&) { EXPECT_EQ(a.active_cell(), (vz::Cell{r, c})); };
}
Check selected(Range r) {
    // The range is first row, first column, last row, last column, from zero: {1, 1, 3, 1} is
    // B2:B4. Where a key selects several areas, the rows expect the last of them.
    return [=](const App& a, const Requests&) { EXPECT_EQ(a.selection(), r); };
}
void edit(App& a, const char* text) {
    // Opens the editor on sheet 0 at the anchor, as if the text had been typed there. Set the
    // anchor before calling this; moving it later would leave the editor on the old cell.
    a.cell_editor = Editor::typed({0, a.anchor.row, a.anchor.col}, text);
}
void at_b2(App& a) {
    // Anchor and cursor are set together, which makes the selection the single cell B2, the one
    // run_rows fills with "5".
    a.anchor = a.cursor = {1, 1};
}
// A1's formula refers to C3 and B2:B4; B5 depends on A1.
void precedents(App& a) {
    // C3 is named first and B2:B4 second, and the Ctrl+[ rows expect B2:B4 as the selection.
    // Swapping the two references would change the expected range.
    EXPECT_TRUE(a.book.set_input(0, 0, 0, "=C3+СУММ(B2:B4)"));
}
void dependents(App& a) {
    // Row 4, column 1 is B5, outside the active cell A1, so the Ctrl+] rows see the selection
    // really move.
    EXPECT_TRUE(a.book.set_input(0, 4, 1, "=A1*2"));
}
// A1:C3 selected with row 2 hidden: two areas, the last A3:C3.
void row_2_hidden(App& a) {
    EXPECT_TRUE(a.book.set_hidden(0, true, 1, 1, true));
    a.load_layout(0);
    a.anchor = {0, 0};
    a.cursor = {2, 2};
}
void note_at_b2(App& a) {
    // The active cell stays at A1, so the notes rows prove that the key went and found the cell
    // with the note.
    EXPECT_TRUE(a.book.set_comment(0, 1, 1, std::string_view("заметка"), "тест"));
}
void a1_to_c1(App& a) {
    // The anchor at A1 is the active cell, and the next corner of this one-row selection is C1.
    // That is why those rows expect {0, 2}.
    a.anchor = {0, 0};
    a.cursor = {0, 2};
}
void a1_to_b2(App& a) {
    a.anchor = {0, 0};
    a.cursor = {1, 1};
}
// B1 holds =1+1 (shows 2); the active cell is B2.
void formula_above(App& a) {
    // input_cell gives something false on success, while the book's own setters give something
    // true; hence EXPECT_FALSE here and EXPECT_TRUE around set_input. The formula and its result
    // differ on purpose, so that copying the input ("=1+1") can be told from copying the shown
    // text ("2").
    EXPECT_FALSE(a.input_cell(0, 1, "=1+1"));
    at_b2(a);
}

// Used with regex_match, which needs the whole text to fit: a date followed by a time fails. The
// digits are not compared with the clock, so the result doesn't depend on when the test runs.
const std::regex DATE{R"(\d\d\.\d\d\.\d{4})"};
const std::regex TIME{R"(\d\d:\d\d)"};

Check editor_matches(const std::regex& pattern) {
    // The pattern is held by reference, so it must outlive the Check. DATE and TIME do, being at
    // namespace scope; a regex built in the call would not.
    return [&pattern](const App& a, const Requests&) {
        ASSERT_TRUE(a.cell_editor);
        EXPECT_TRUE(std::regex_match(a.cell_editor->text, pattern)) << a.cell_editor->text;
    };
}

// Runs each row in its own window, in a fixed order: fill B2, forget the undo history, set up,
// draw a frame, then deliver the press and draw the frame that handles it.
void run_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new window per row, so a dialog left open or a style set by one row can't affect the
        // next, and rows may be added or moved freely.
        Window w(blank_app());
        // B2 gets a value that many rows build on: Ctrl+C expects "5", Ctrl+D copies it to B3,
        // AutoSum from B3 finds it above, and Ctrl+Z comes back to it.
        EXPECT_FALSE(w.app.input_cell(1, 1, "5"));
        // The step recorded for B2 is dropped, with its name and weight, so the three lists stay
        // the same length. This comes before the row's setup: steps made there, such as the "6"
        // that Ctrl+Z takes back, have to survive.
        w.app.undo.clear();
        w.app.undo_names.clear();
        w.app.undo_weights.clear();
        if (r.before) r.before(w.app);
        // A frame without the key first, so the window has already drawn the prepared state when
        // the press arrives.
        w.frame();
        // The text is handed over after that first frame, so it meets the key in the same frame.
        if (r.pasted) w.paste(*r.pasted);
        w.ia.keys.push_back(r.press);
        const Requests req = w.frame();
        // The key must have been taken, even in rows where nothing visible happens, such as
        // Alt+Enter outside the editor.
        EXPECT_TRUE(w.ia.keys.empty());
        r.check(w.app, req);
    }
}

TEST(Shortcuts, Table) {
    // The active cell's row (the window starts at A1) at this outline level.
    const auto grouped = [](std::uint8_t level) -> Check {
        return [=](const App& a, const Requests&) { EXPECT_EQ(a.book.outline_at(0, true, 0).first, level); };
    };
    // Gives row 1 level 1 first, so that ungrouping has something to bring back to 0.
    const auto group_first = [](App& a) { EXPECT_FALSE(a.outline_group(true)); };
    // A single cell opens the insert or delete cells dialog.
    const auto cells_dialog = [](bool insert) -> Check {
        return [=](const App& a, const Requests&) {
            ASSERT_TRUE(a.cells_dialog);
            // Both directions open the same dialog, so only this flag tells Ctrl++ from Ctrl+-.
            EXPECT_EQ(a.cells_dialog->insert, insert);
        };
    };
    // No message and the cursor still at A1. It suits only rows that leave the selection at its
    // start.
    const Check nothing = [](const App& a, const Requests&) {
        EXPECT_FALSE(a.notice);
        EXPECT_EQ(a.cursor, (vz::Cell{0, 0}));
    };
    const auto hidden = [](bool rows, bool yes) -> Check {
        return [=](const App& a, const Requests&) { EXPECT_EQ(book::line_hidden(a.book, 0, rows, 1), yes); };
    };
    const auto hide_first = [](bool rows) {
        return [=](App& a) {
            // The selection goes onto the line that gets hidden, so the showing key has it within
            // its reach.
            at_b2(a);
            EXPECT_TRUE(a.book.set_hidden(0, rows, 1, 1, true));
        };
    };
    // The key code is the character, not the place on the keyboard, so one command needs several
    // rows: '.' and 'ю' share a key, letters come in either case, and a shifted key may arrive as
    // its plain character with Shift ('=' with Shift) or as the resulting one ('+').
    const std::vector<Row> rows = {
        {AS(key::Right), "Alt+Shift+Right groups", grouped(1)},
        {AS(key::Left), "Alt+Shift+Left ungroups", grouped(0), group_first},
        {C(';'), "Ctrl+; types the date", editor_matches(DATE)},
        {CS(';'), "Ctrl+Shift+; types the time", editor_matches(TIME)},
        {C(':'), "Ctrl+: types the time", editor_matches(TIME)},
        {C('.'), "Ctrl+. next corner", active_is(0, 2), a1_to_c1},
        {C(U'ю'), "Ctrl+ю next corner", active_is(0, 2), a1_to_c1},
        {C(U'Ю'), "Ctrl+Ю next corner", active_is(0, 2), a1_to_c1},
        {C('+'), "Ctrl++ inserts cells", cells_dialog(true)},
        {CS('='), "Ctrl+Shift+= inserts cells", cells_dialog(true)},
        {C('-'), "Ctrl+- deletes cells", cells_dialog(false)},
        {C('['), "Ctrl+[ precedents", selected({1, 1, 3, 1}), precedents},
        {C(U'Х'), "Ctrl+Х precedents", selected({1, 1, 3, 1}), precedents},
        {C(U'х'), "Ctrl+х precedents", selected({1, 1, 3, 1}), precedents},
        {C(']'), "Ctrl+] dependents", selected({4, 1, 4, 1}), dependents},
        {C(U'Ъ'), "Ctrl+Ъ dependents", selected({4, 1, 4, 1}), dependents},
        {C(U'ъ'), "Ctrl+ъ dependents", selected({4, 1, 4, 1}), dependents},
        {A(';'), "Alt+; visible cells", selected({2, 0, 2, 2}), row_2_hidden},
        {A(U'Ж'), "Alt+Ж visible cells", selected({2, 0, 2, 2}), row_2_hidden},
        {A(U'ж'), "Alt+ж visible cells", selected({2, 0, 2, 2}), row_2_hidden},
        {CS('O'), "Ctrl+Shift+O notes", selected({1, 1, 1, 1}), note_at_b2},
        {CS('o'), "Ctrl+Shift+o notes", selected({1, 1, 1, 1}), note_at_b2},
        {CS(U'Щ'), "Ctrl+Shift+Щ notes", selected({1, 1, 1, 1}), note_at_b2},
        {CS(U'щ'), "Ctrl+Shift+щ notes", selected({1, 1, 1, 1}), note_at_b2},
        {C(key::Backspace), "Ctrl+Backspace reveals the active cell", nothing},
        {CS('7'), "Ctrl+Shift+7 outline border", a1_outlined},
        {CS('&'), "Ctrl+& outline border", a1_outlined},
        {CS('-'), "Ctrl+Shift+- no border", a1_no_border, a1_bordered},
        {CS('_'), "Ctrl+_ no border", a1_no_border, a1_bordered},
        {C('9'), "Ctrl+9 hides rows", hidden(true, true), at_b2},
        {CS('9'), "Ctrl+Shift+9 shows rows", hidden(true, false), hide_first(true)},
        {CS('('), "Ctrl+( shows rows", hidden(true, false), hide_first(true)},
        {C('0'), "Ctrl+0 hides columns", hidden(false, true), at_b2},
        {CS('0'), "Ctrl+Shift+0 shows columns", hidden(false, false), hide_first(false)},
        {CS(')'), "Ctrl+) shows columns", hidden(false, false), hide_first(false)},
        {C('2'), "Ctrl+2 bold", a1_bold},
        {C('3'), "Ctrl+3 italic", a1_italic},
        {C('4'), "Ctrl+4 underline", a1_underline},
        {CS('U'), "Ctrl+Shift+U expands the formula bar",
         [](const App& a, const Requests&) { EXPECT_TRUE(a.formula_bar_expanded); }},
        {CS('A'), "Ctrl+Shift+A argument names while editing a formula", editor_holds("=СУММ(число1;число2)"),
         [](App& a) { edit(a, "=СУММ("); }},
        {A(key::Enter), "Alt+Enter breaks the line while editing", editor_holds("ab\n"), [](App& a) { edit(a, "ab"); }},
        {A(key::Enter), "Alt+Enter does nothing otherwise", nothing},
        {C(key::Enter), "Ctrl+Enter fills the selection",
         [](const App& a, const Requests&) {
             EXPECT_FALSE(a.cell_editor);
             // B2 held "5" before, so this also shows that filling replaces what is there.
             EXPECT_EQ(a.book.input(0, 1, 1), "7");
             EXPECT_EQ(a.book.input(0, 0, 0), "7");
         },
         [](App& a) {
             // The selection first, since edit() takes its cell from the anchor: the editor opens
             // on A1 and the fill covers A1:B2.
             a1_to_b2(a);
             edit(a, "7");
         }},
        {A('Q'), "Alt+Q palette", palette_open},
        {A('q'), "Alt+q palette", palette_open},
        {A(U'Й'), "Alt+Й palette", palette_open},
        {A(U'й'), "Alt+й palette", palette_open},
        {CS('!'), "Ctrl+! number", format_is("#,##0.00"), at_b2},
        {CS('1'), "Ctrl+Shift+1 number", format_is("#,##0.00"), at_b2},
        {CS('$'), "Ctrl+$ currency", format_is("#,##0.00 ₽"), at_b2},
        {CS('4'), "Ctrl+Shift+4 currency", format_is("#,##0.00 ₽"), at_b2},
        {CS('%'), "Ctrl+% percent", format_is("0%"), at_b2},
        {CS('5'), "Ctrl+Shift+5 percent", format_is("0%"), at_b2},
        {CS('#'), "Ctrl+# date", format_is("dd.mm.yyyy"), at_b2},
        {CS('3'), "Ctrl+Shift+3 date", format_is("dd.mm.yyyy"), at_b2},
        {CS('@'), "Ctrl+@ time", format_is("h:mm"), at_b2},
        {CS('2'), "Ctrl+Shift+2 time", format_is("h:mm"), at_b2},
        {CS('`'), "Ctrl+Shift+` general", format_is(""),
         [](App& a) {
             // A percent format goes in first; without it the cell would already be general and
             // the row would pass even if the key did nothing.
             at_b2(a);
             EXPECT_FALSE(a.format_selection("0%"));
         }},
        {CS('~'), "Ctrl+~ general", format_is(""),
         [](App& a) {
             at_b2(a);
             EXPECT_FALSE(a.format_selection("0%"));
         }},
        {C('`'), "Ctrl+` shows formulas", [](const App& a, const Requests&) { EXPECT_TRUE(a.show_formulas); }},
        {C(U'ё'), "Ctrl+ё shows formulas", [](const App& a, const Requests&) { EXPECT_TRUE(a.show_formulas); }},
        {C(' '), "Ctrl+Space whole columns", selected({0, 1, vz::LAST_ROW, 1}), at_b2},
        {S(' '), "Shift+Space whole rows", selected({1, 0, 1, vz::LAST_COL}), at_b2},
        {A('='), "Alt+= AutoSum", editor_holds("=СУММ(B2:B2)"),
         [](App& a) {
             // B3, right below the "5" in B2, so the proposed sum covers just B2:B2.
             a.anchor = a.cursor = {2, 1};
         }},
        {C('\''), "Ctrl+' the input above", editor_holds("=1+1"), formula_above},
        {CS('\''), "Ctrl+Shift+' the text above", editor_holds("2"), formula_above},
        {C('"'), "Ctrl+\" the text above", editor_holds("2"), formula_above},
        {C('c'), "Ctrl+C copies the editor's selected text",
         [](const App& a, const Requests& r) {
             EXPECT_EQ(r.clipboard, "ab");
             EXPECT_EQ(a.cell_editor->text, "ab");
         },
         [](App& a) {
             edit(a, "ab");
             // The text has to be selected: without a selection Ctrl+C in the editor copies
             // nothing, as CtrlCWhileEditingWithoutSelection checks.
             a.cell_editor->select_all();
         }},
        {C('x'), "Ctrl+X cuts the editor's selected text",
         [](const App& a, const Requests& r) {
             EXPECT_EQ(r.clipboard, "ab");
             // The cut empties the text but leaves the editor open; the dereference depends on
             // that.
             EXPECT_EQ(a.cell_editor->text, "");
         },
         [](App& a) {
             edit(a, "ab");
             a.cell_editor->select_all();
         }},
        {CA('v'), "Ctrl+Alt+V Paste Special", [](const App& a, const Requests&) { EXPECT_TRUE(a.paste_special); },
         [](App& a) { a.clip = vz::shared_clip({.text = "5"}); }},
        {CS('v'), "Ctrl+Shift+V values of the clip",
         [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 0, 0), "2"); },
         [](App& a) {
             // A formula is copied so that values and inputs differ: A1 must end up with "2", not
             // "=1+1".
             EXPECT_TRUE(a.book.set_input(0, 2, 2, "=1+1"));
             a.anchor = a.cursor = {2, 2};
             (void)a.copy_selection();
             // Back to A1 after copying, since the paste goes to the current selection, and
             // pasting onto C3 would leave A1 empty.
             a.anchor = a.cursor = {0, 0};
         }},
        {C('v'), "Ctrl+V with a pasted text into the editor", editor_holds("aвставка"), [](App& a) { edit(a, "a"); },
         "вставка"},
        {C('p'), "Ctrl+P print",
         [](const App& a, const Requests&) {
             EXPECT_TRUE(a.print_view);
             // The print page is part of the file view, so both flags are needed besides
             // print_view.
             EXPECT_TRUE(a.file_view && a.file_view_print);
         }},
        {CS('L'), "Ctrl+Shift+L filter",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.filters[0]);
             // The app's filter and the range stored in the book have to agree; the last row, 1,
             // then shows that it reaches the second row of data.
             EXPECT_EQ(a.filters[0]->range, a.book.autofilter_range(0));
             EXPECT_EQ(a.filters[0]->range.last_row, 1u);
         },
         [](App& a) { ASSERT_FALSE(a.apply({vz::Edit{.input = "Город"}, vz::Edit{.input = "Омск", .row = 1}})); }},
        {C('1'), "Ctrl+1 format cells on the number page",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.format_dialog);
             // The page index is what separates the keys for this dialog: 0 for Ctrl+1, 2 for
             // Ctrl+Shift+F and Ctrl+Shift+P.
             EXPECT_EQ(a.format_dialog->page, 0u);
         }},
        {C('b'), "Ctrl+B bold", a1_bold},
        {C('B'), "Ctrl+B in upper case", a1_bold},
        {C('i'), "Ctrl+I italic", a1_italic},
        {C('u'), "Ctrl+U underline", a1_underline},
        {C('5'), "Ctrl+5 strikethrough", a1_strike},
        {CS('S'), "Ctrl+Shift+S save as", [](const App& a, const Requests&) { EXPECT_TRUE(a.file_dialog); }},
        {C('d'), "Ctrl+D fills down", [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 2, 1), "5"); },
         [](App& a) {
             // B2:B3 with the value in its top cell; the fill copies "5" down into the empty B3.
             a.anchor = {1, 1};
             a.cursor = {2, 1};
         }},
        {C('r'), "Ctrl+R fills right", [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 1, 2), "5"); },
         [](App& a) {
             a.anchor = {1, 1};
             a.cursor = {1, 2};
         }},
        {C('e'), "Ctrl+E flash fill", said_error(std::string(vz::FLASH_FILL_TYPE_EXAMPLE))},
        {C('t'), "Ctrl+T table", made_table},
        {C('w'), "Ctrl+W closes", [](const App& a, const Requests&) { EXPECT_TRUE(a.close_warning); }},
        {CS('F'), "Ctrl+Shift+F font page",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.format_dialog);
             EXPECT_EQ(a.format_dialog->page, 2u);
         }},
        {C('g'), "Ctrl+G go to", [](const App& a, const Requests&) { EXPECT_TRUE(a.goto_dialog); }},
        {C('l'), "Ctrl+L table", made_table},
        {C('f'), "Ctrl+F opens the find bar",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.find);
             // Ctrl+F and Ctrl+H open the same bar and differ only in this row.
             EXPECT_FALSE(a.find->replace_row);
         }},
        {C('h'), "Ctrl+H opens it with its replacement",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.find);
             EXPECT_TRUE(a.find->replace_row);
         }},
        {C('k'), "Ctrl+K link", [](const App& a, const Requests&) { EXPECT_TRUE(a.link_dialog); }},
        {C('s'), "Ctrl+S of a workbook never saved asks where",
         [](const App& a, const Requests&) { EXPECT_TRUE(a.file_dialog); }},
        {C('n'), "Ctrl+N new workbook", [](const App&, const Requests& r) { EXPECT_TRUE(r.new_window); }},
        {C('o'), "Ctrl+O open", [](const App& a, const Requests&) { EXPECT_TRUE(a.file_dialog); }},
        {C('z'), "Ctrl+Z undo", [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 1, 1), "5"); },
         [](App& a) { EXPECT_FALSE(a.input_cell(1, 1, "6")); }},
        {CS('Z'), "Ctrl+Shift+Z redo", [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 1, 1), "6"); },
         [](App& a) {
             // The undo leaves "5" in B2 and a step to redo, so only a redo can bring "6" back.
             EXPECT_FALSE(a.input_cell(1, 1, "6"));
             a.undo_step();
         }},
        {C('y'), "Ctrl+Y redo", [](const App& a, const Requests&) { EXPECT_EQ(a.book.input(0, 1, 1), "6"); },
         [](App& a) {
             EXPECT_FALSE(a.input_cell(1, 1, "6"));
             a.undo_step();
         }},
        {C('c'), "Ctrl+C copies", [](const App&, const Requests& r) { EXPECT_EQ(r.clipboard, "5"); }, at_b2},
        {C('x'), "Ctrl+X cuts",
         [](const App& a, const Requests& r) {
             EXPECT_EQ(r.clipboard, "5");
             ASSERT_TRUE(a.cut_pending);
             // The cut also remembers its source, B2, besides putting the text on the clipboard.
             EXPECT_EQ(a.cut_pending->range, (Range{1, 1, 1, 1}));
         },
         at_b2},
        {CS('P'), "Ctrl+Shift+P font page",
         [](const App& a, const Requests&) {
             ASSERT_TRUE(a.format_dialog);
             EXPECT_EQ(a.format_dialog->page, 2u);
         }},
        {C('q'), "Ctrl+Q closes through the prompt",
         [](const App& a, const Requests&) {
             EXPECT_TRUE(a.close_warning);
             // The selection A1:B2 has several cells, a case where quick analysis could apply;
             // Ctrl+Q must still close the window and not open that popup.
             EXPECT_NE(a.open_popup, vz::QUICK_ANALYSIS_POPUP);
         },
         a1_to_b2},
        {C(U'Й'), "Ctrl+Й closes", [](const App& a, const Requests&) { EXPECT_TRUE(a.close_warning); }},
        {C(U'й'), "Ctrl+й closes", [](const App& a, const Requests&) { EXPECT_TRUE(a.close_warning); }},
        {CA('='), "Ctrl+Alt+= zooms in", [](const App& a, const Requests&) { EXPECT_FLOAT_EQ(a.zoom, 1.1f); }},
        {CA('+'), "Ctrl+Alt++ zooms in", [](const App& a, const Requests&) { EXPECT_FLOAT_EQ(a.zoom, 1.1f); }},
        {CA('-'), "Ctrl+Alt+- zooms out", [](const App& a, const Requests&) { EXPECT_FLOAT_EQ(a.zoom, 0.9f); }},
        {C('a'), "Ctrl+A selects the editor's text",
         [](const App& a, const Requests&) { EXPECT_EQ(a.cell_editor->selected_text(), "abc"); },
         [](App& a) { edit(a, "abc"); }},
        {C('a'), "Ctrl+A selects the region", selected({0, 0, 1, 1}),
         [](App& a) { EXPECT_FALSE(a.input_cell(0, 0, "1")); }},
        {C('*'), "Ctrl+* selects the region", selected({0, 0, 1, 1}),
         [](App& a) { EXPECT_FALSE(a.input_cell(0, 0, "1")); }},
        {CS('8'), "Ctrl+Shift+8 selects the region", selected({0, 0, 1, 1}),
         [](App& a) { EXPECT_FALSE(a.input_cell(0, 0, "1")); }},
    };
    // In the rows that select the region, A1 and B2 touch only at a corner, yet they count as one
    // region: the expected range is A1:B2, with the empty A2 and B1 inside.
    run_rows(rows);
}

TEST(Shortcuts, PastedTextGoesWhereTheKeyboardIs) {
    // Each case puts the keyboard in another place through before; the same text and key then have
    // to land there.
    struct Case {
        const char* what;
        std::function<void(App&)> before;
        std::function<void(const App&)> check;
    } cases[] = {
        {"the find bar", [](App& a) { a.find = App::FindBar{}; },
         [](const App& a) { EXPECT_EQ(a.find->query.text, "вставка"); }},
        {"the name box", [](App& a) { a.name_box_editor = tavrinel_ui::textfield::LineEdit{}; },
         [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "вставка"); }},
        {"the grid", [](App&) {}, [](const App& a) { EXPECT_EQ(a.book.input(0, 0, 0), "вставка"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(blank_app());
        c.before(w.app);
        w.frame();
        // The text and the key arrive between the same two frames, as a real paste would bring
        // them.
        w.paste("вставка");
        w.key('v', ctrl);
        w.frame();
        EXPECT_TRUE(w.ia.keys.empty());
        // The text is used up along with the key, so nothing is left for a later frame to paste a
        // second time.
        EXPECT_FALSE(w.ia.clipboard);
        c.check(w.app);
    }
}

TEST(Shortcuts, CtrlCWhileEditingWithoutSelection) {
    Window w(blank_app());
    w.app.cell_editor = Editor::typed({0, 0, 0}, "ab");
    w.frame();
    w.key('c', ctrl);
    const Requests r = w.frame();
    EXPECT_FALSE(r.clipboard);
    // No clip either: the key must not fall through to the grid and copy the cell under the
    // editor.
    EXPECT_FALSE(w.app.clip);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "ab");
    EXPECT_FALSE(w.app.notice);
}

TEST(Shortcuts, CtrlEnterLimit) {
    Window w(blank_app());
    w.app.anchor = {0, 0};
    // 500 rows by 500 columns, 250,000 cells, which is over the limit. The next test fills
    // 200,000, so together they hold the limit between the two.
    w.app.cursor = {499, 499};
    w.app.cell_editor = Editor::typed({0, 0, 0}, "1");
    w.frame();
    w.key(key::Enter, ctrl);
    w.frame();
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with("Слишком большой диапазон для одной операции"));
    // The refusal keeps the editor and its text, so the user can pick a smaller range without
    // typing again.
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "1");
    EXPECT_TRUE(w.app.undo.empty());
}

TEST(Shortcuts, CtrlEnterFillsTwoHundredThousandCells) {
    App a = blank_app();
    a.anchor = {0, 0};
    // 400 by 500 is 200,000 cells, which still has to go through.
    a.cursor = {399, 499};
    a.cell_editor = Editor::typed({0, 0, 0}, "1");
    Window w(std::move(a));
    w.frame();
    w.key(key::Enter, ctrl);
    w.frame();
    EXPECT_FALSE(w.app.cell_editor);
    // used_range gives counts, not last indexes: {400, 500} goes with a last filled cell at {399,
    // 499}.
    EXPECT_EQ(w.app.book.used_range(0), (std::pair<std::uint32_t, std::uint32_t>{400, 500}));
    EXPECT_EQ(w.app.book.input(0, 399, 499), "1");
    // The whole fill is a single undo step, however many cells it writes.
    ASSERT_EQ(w.app.undo.size(), 1u);
}

TEST(Shortcuts, CtrlEnterShiftsReferences) {
    Window w(blank_app());
    w.app.anchor = {1, 1};
    w.app.cursor = {2, 2};
    // The formula belongs to B2, and each other cell shifts it by its distance from there: C3 is
    // one down and one right, so A1 becomes B2.
    w.app.cell_editor = Editor::typed({0, 1, 1}, "=A1");
    w.frame();
    w.key(key::Enter, ctrl);
    w.frame();
    EXPECT_EQ(w.app.book.input(0, 1, 1), "=A1");
    EXPECT_EQ(w.app.book.input(0, 1, 2), "=B1");
    EXPECT_EQ(w.app.book.input(0, 2, 1), "=A2");
    EXPECT_EQ(w.app.book.input(0, 2, 2), "=B2");
    ASSERT_EQ(w.app.undo.size(), 1u);
    ASSERT_TRUE(w.app.undo_step());
    // C3, the cell farthest from the editor's, is empty again after one undo, so the step covers
    // the fill and not just the typed cell.
    EXPECT_EQ(w.app.book.input(0, 2, 2), "");
}

TEST(Shortcuts, SelectAll) {
    {
        // A two-cell region, then the whole sheet; the active cell stays.
        Window w(blank_app());
        ASSERT_FALSE(w.app.input_cell(0, 0, "1"));
        ASSERT_FALSE(w.app.input_cell(1, 0, "2"));
        // The active cell is A2, not the region's corner, so a key that moved it to A1 would be
        // noticed.
        w.app.anchor = w.app.cursor = {1, 0};
        w.frame();
        w.key('a', ctrl);
        w.frame();
        EXPECT_EQ(w.app.selection(), (Range{0, 0, 1, 0}));
        EXPECT_EQ(w.app.active_cell(), (vz::Cell{1, 0}));
        // The region is already selected, so the same key now widens to the whole sheet.
        w.key('a', ctrl);
        w.frame();
        EXPECT_EQ(w.app.selection(), (Range{0, 0, vz::LAST_ROW, vz::LAST_COL}));
        EXPECT_EQ(w.app.active_cell(), (vz::Cell{1, 0}));
    }
    {
        Window w(blank_app());
        ASSERT_FALSE(w.app.input_cell(3, 3, "1"));
        // A lone value: its region is the one cell already selected, so the first press goes
        // straight to the sheet.
        w.app.anchor = w.app.cursor = {3, 3};
        w.frame();
        w.key('a', ctrl);
        w.frame();
        EXPECT_EQ(w.app.selection(), (Range{0, 0, vz::LAST_ROW, vz::LAST_COL}));
    }
    {
        // A table with header and totals rows: data rows, table, sheet.
        Window w(blank_app());
        // A1:B5, with text in the header row and the numbers 1 to 4 below it in both columns.
        for (std::uint32_t r = 0; r < 5; ++r)
            for (std::uint32_t c = 0; c < 2; ++c)
                ASSERT_FALSE(w.app.input_cell(r, c, r == 0 ? (c ? "б" : "а") : std::to_string(r)));
        auto table = w.app.book.add_table(0, Range{0, 0, 4, 1}, true, std::nullopt);
        ASSERT_TRUE(table) << table.error();
        ASSERT_TRUE(w.app.book.set_table_totals(*table, true));
        // Read after the totals row is switched on, because the expected ranges are worked out
        // from the table's last row.
        const auto info = w.app.book.tables();
        ASSERT_EQ(info.size(), 1u);
        w.app.anchor = w.app.cursor = {2, 1};
        w.frame();
        // Leaves out the header, row 0, and the totals, the last row. With a last row of 5 the
        // data would be rows 1 to 4.
        const Range data{1, 0, info[0].last_row - 1, 1};
        const Range whole{0, 0, info[0].last_row, 1};
        // The order matters: each press starts from the selection the previous one left, and
        // widens it by one stage.
        for (const Range& expected : {data, whole, Range{0, 0, vz::LAST_ROW, vz::LAST_COL}}) {
            w.key('a', ctrl);
            w.frame();
            EXPECT_EQ(w.app.selection(), expected);
            EXPECT_EQ(w.app.active_cell(), (vz::Cell{2, 1}));
        }
    }
}

TEST(Shortcuts, ShiftSpaceAlsoTypedStartsNoEdit) {
    Window w(blank_app());
    w.app.anchor = w.app.cursor = {1, 1};
    w.frame();
    w.key(' ', shift);
    // The space comes both as a key and as typed text. The shortcut has to swallow the text too,
    // or it would open the editor on B2 with a space in it.
    w.type(" ");
    w.frame();
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_EQ(w.app.selection(), (Range{1, 0, 1, vz::LAST_COL}));
}

TEST(Shortcuts, CtrlApostropheInTheFirstRow) {
    Window w(blank_app());
    w.frame();
    // The active cell is A1, with no cell above to copy from: no editor opens, but the key is
    // still taken.
    w.key('\'', ctrl);
    w.frame();
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_TRUE(w.ia.keys.empty());
}

TEST(Shortcuts, CtrlShiftVMatchesTheClip) {
    // The copied block: =1+1 and b in C5:D5, or =1+1 over b in C5:C6.
    struct Case {
        const char* what;
        // True puts the second cell below the first, false to its right; it picks the coordinates
        // of the source here and of the result in A2 or B1.
        bool rows;
        const char* pasted;
        std::array<std::string, 2> cells;  // A1 and the second cell of the block
    } cases[] = {
        {"a final line break differs only", false, "2\tb\r\n", {"2", "b"}},
        {"CR LF between rows differs only", true, "2\r\nb", {"2", "b"}},
        {"another text is pasted as it is", false, "c", {"c", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(blank_app());
        ASSERT_TRUE(w.app.book.set_input(0, 4, 2, "=1+1"));
        ASSERT_TRUE(w.app.book.set_input(0, c.rows ? 5 : 4, c.rows ? 2 : 3, "b"));
        select(w.app, 4, 2, c.rows ? 5 : 4, c.rows ? 2 : 3);
        (void)w.app.copy_selection();
        // Moves to A1 after the copy, so the block is pasted away from its source.
        select(w.app, 0, 0, 0, 0);
        w.frame();
        // Stands for the system clipboard's text. If it differs from the copied block only in line
        // breaks, the block's values are expected, "2" and "b"; the text "c" matches nothing
        // copied, so it lands alone and the second cell stays empty.
        w.paste(c.pasted);
        w.key('v', Mods{true, true, false, false});
        w.frame();
        EXPECT_EQ(w.app.book.input(0, 0, 0), c.cells[0]);
        EXPECT_EQ(w.app.book.input(0, c.rows ? 1 : 0, c.rows ? 0 : 1), c.cells[1]);
    }
}

TEST(Shortcuts, TwoPressesOfOneKeyRunItOnce) {
    Window w(blank_app());
    w.frame();
    // Taken after the first frame, so only commands run by the two presses are counted.
    const std::uint64_t before = w.app.command_count;
    w.key('b', ctrl);
    w.key('b', ctrl);
    w.frame();
    EXPECT_EQ(w.app.command_count, before + 1);
    // The second press went on to the grid's keys, which do nothing with it.
    EXPECT_TRUE(w.ia.keys.empty());
}

TEST(Shortcuts, NoneWhileADialogIsOpen) {
    Window w(blank_app());
    // The closing prompt is opened by setting its flag directly, before the first frame, so no
    // command has run by the time the key arrives and the count must still be 0.
    w.app.close_warning = true;
    w.frame();
    w.key('b', ctrl);
    w.frame();
    EXPECT_EQ(w.app.command_count, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
