// Totals formulas: AutoSum over one cell and over blocks, the quick-analysis
// pop-up and its totals, and inserting a function into the cell editor.
#include "app/frame_harness.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;

// The pop-up as its button opens it.
void open_quick(Window& w) {
    // Whatever the command asks of the window through req is dropped here; the tests look at the
    // app's own state.
    Requests req;
    w.app.run(vz::cmd::QuickAnalysis{}, req);
}
using tavrinel_vizaza::edit::Editor;
using tavrinel_vizaza::grid::Range;

using Cells = std::vector<std::pair<std::string, std::string>>;  // A1 name, input

// Fills each listed cell of the first sheet; row and column from the name.
void put(App& a, const Cells& cells) {
    for (const auto& [name, input] : cells) {
        // One capital letter names the column, so a name runs from A to Z: "D5" gives column 3 and
        // row 4. With two letters the second would reach stoul, which throws.
        const std::uint32_t col = static_cast<std::uint32_t>(name[0] - 'A');
        const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(name.substr(1)) - 1);
        // A false answer means the input was taken. EXPECT lets the remaining cells be filled
        // after a refusal, with the refused name in the message.
        EXPECT_FALSE(a.input_cell(row, col, input)) << name;
    }
}

// Gives what was typed into the cell, a formula as its text and not its result. The name is read
// as in put, on sheet 0.
std::string input_at(const App& a, const std::string& name) {
    return a.book.input(0, static_cast<std::uint32_t>(std::stoul(name.substr(1)) - 1),
                        static_cast<std::uint32_t>(name[0] - 'A'));
}

// Numbers 1.. in every cell of the rectangle, row by row.
Cells numbers(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    Cells out;
    // The count runs on from row to row and both bounds are inclusive: numbers(1, 1, 3, 2) gives
    // B2=1, C2=2, B3=3 and so on to C4=6.
    int n = 1;
    for (std::uint32_t r = r1; r <= r2; ++r)
        for (std::uint32_t c = c1; c <= c2; ++c)
            out.push_back({tavrinel_vizaza::grid::cell_name(r, c), std::to_string(n++)});
    return out;
}

// With one cell selected, total only proposes a formula in the cell editor; the workbook and the
// history stay as they were until the user confirms it.
TEST(AutoSum, OneCellProposesInTheEditor) {
    struct Case {
        const char* what;
        Cells cells;
        // Zero-based row and column: {5, 1} is B6, from where the run goes up B5 to B2 and stops
        // at the text in B1.
        vz::Cell at;
        // Where no number touches the cell, the call is left open after its bracket, for the user
        // to type or pick the arguments.
        const char* proposed;
    } cases[] = {
        {"the run above, up to a text",
         {{"B1", "итог"}, {"B2", "1"}, {"B3", "2"}, {"B4", "3"}, {"B5", "4"}},
         {5, 1},
         "=СУММ(B2:B5)"},
        {"the run to the left", {{"A2", "1"}, {"B2", "2"}, {"C2", "3"}}, {1, 3}, "=СУММ(A2:C2)"},
        {"nothing around: an open call", {}, {0, 0}, "=СУММ("},
        {"the column above wins", {{"A2", "1"}, {"B1", "2"}}, {1, 1}, "=СУММ(B1:B1)"},
        {"a formula's number counts", {{"C1", "=2*3"}}, {1, 2}, "=СУММ(C1:C1)"},
        {"an error ends the run", {{"D1", "1"}, {"D2", "=1/0"}}, {2, 3}, "=СУММ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        put(a, c.cells);
        // Counted after the cells are filled, so the comparison below sees just what total adds.
        const std::size_t steps = a.undo.size();
        // Anchor and cursor on the same cell make a one-cell selection, which is what leads to the
        // editor and not to written totals.
        a.anchor = a.cursor = c.at;
        EXPECT_FALSE(a.total("СУММ"));
        ASSERT_TRUE(a.cell_editor);
        EXPECT_EQ(a.cell_editor->text, c.proposed);
        // The caret stands at the end, so typing goes on after the proposal.
        EXPECT_EQ(a.cell_editor->caret, a.cell_editor->length());
        EXPECT_EQ(a.undo.size(), steps);
    }
}

// With several cells selected the totals are written at once. An empty last row or column of the
// block takes them; otherwise they go just outside, below, or to the right of a single row.
TEST(AutoSum, Blocks) {
    struct Case {
        const char* what;
        Cells cells;
        // Zero-based and inclusive, as first row, first column, last row, last column. {1, 1, 4,
        // 3} is B2:D5; the numbers fill B2:C4, so row 5 and column D are free for totals, and D5
        // sums the row totals above it.
        Range block;
        // These cells must be blank before the call, because the undo check expects them empty
        // again.
        Cells written;
        // Totals inside the block leave the selection alone; totals outside it move the selection
        // to the first one, as {4, 1, 4, 1} is B5.
        Range selection_after;
    } cases[] = {
        {"empty last row and column: totals inside and the corner",
         numbers(1, 1, 3, 2),
         {1, 1, 4, 3},
         {{"B5", "=СУММ(B2:B4)"},
          {"C5", "=СУММ(C2:C4)"},
          {"D2", "=СУММ(B2:C2)"},
          {"D3", "=СУММ(B3:C3)"},
          {"D4", "=СУММ(B4:C4)"},
          {"D5", "=СУММ(D2:D4)"}},
         {1, 1, 4, 3}},
        {"no empty edge: totals below",
         numbers(1, 1, 3, 3),
         {1, 1, 3, 3},
         {{"B5", "=СУММ(B2:B4)"}, {"C5", "=СУММ(C2:C4)"}, {"D5", "=СУММ(D2:D4)"}},
         {4, 1, 4, 1}},
        {"one row: the total to the right", numbers(1, 1, 1, 3), {1, 1, 1, 3}, {{"E2", "=СУММ(B2:D2)"}}, {1, 4, 1, 4}},
        {"one column with an empty last cell",
         numbers(0, 0, 2, 0),
         {0, 0, 3, 0},
         {{"A4", "=СУММ(A1:A3)"}},
         {0, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        put(a, c.cells);
        const std::size_t steps = a.undo.size();
        a.anchor = {c.block.first_row, c.block.first_col};
        a.cursor = {c.block.last_row, c.block.last_col};
        EXPECT_FALSE(a.total("СУММ"));
        for (const auto& [name, formula] : c.written) EXPECT_EQ(input_at(a, name), formula) << name;
        // However many formulas are written, six in the first case, they make one step, and the
        // single undo below takes them back together.
        EXPECT_EQ(a.undo.size(), steps + 1);
        EXPECT_EQ(a.selection(), c.selection_after);
        ASSERT_TRUE(a.undo_step());
        for (const auto& [name, formula] : c.written) EXPECT_EQ(input_at(a, name), "") << name;
    }
}

// Blocks at the sheet's last row and last column, whose totals would fall off the sheet. The
// second block is one row high, so its total would go to the right.
TEST(AutoSum, NoRoom) {
    struct Case {
        Range block;
        std::string_view text;
    } cases[] = {
        {{vz::LAST_ROW - 1, 0, vz::LAST_ROW, 1}, vz::NO_ROOM_BELOW_TEXT},
        {{5, vz::LAST_COL - 1, 5, vz::LAST_COL}, vz::NO_ROOM_RIGHT_TEXT},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // The block has to be full: an empty last row or column would hold the totals inside, and
        // nothing would be refused.
        for (std::uint32_t r = c.block.first_row; r <= c.block.last_row; ++r)
            for (std::uint32_t col = c.block.first_col; col <= c.block.last_col; ++col)
                ASSERT_FALSE(a.input_cell(r, col, "1"));
        const std::size_t steps = a.undo.size();
        a.anchor = {c.block.first_row, c.block.first_col};
        a.cursor = {c.block.last_row, c.block.last_col};
        EXPECT_EQ(a.total("СУММ"), std::string(c.text));
        EXPECT_EQ(a.undo.size(), steps);
    }
    // The loop compares the answers with the constants themselves, so the wording the user reads
    // is pinned here.
    EXPECT_TRUE(vz::NO_ROOM_BELOW_TEXT.starts_with("Под выделением нет места для итога"));
    EXPECT_TRUE(vz::NO_ROOM_RIGHT_TEXT.starts_with("Справа от выделения нет места для итога"));
}

TEST(AutoSum, AltEqualsInTheWindow) {
    Window w(blank_app());
    put(w.app, {{"A1", "2"}, {"A2", "3"}});
    // A3, right under the two numbers.
    w.app.anchor = w.app.cursor = {2, 0};
    w.frame();
    w.key('=', alt);
    w.frame();
    // Alt+= only opens the editor with the proposal; Enter is what stores it in the cell.
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.book.input(0, 2, 0), "=СУММ(A1:A2)");
    EXPECT_EQ(w.app.book.text(0, 2, 0), "5");
}

TEST(QuickAnalysis, Opening) {
    App a = blank_app();
    EXPECT_EQ(a.open_quick_analysis(), std::string(vz::SELECT_DATA_TEXT));
    // 255 is the value open_popup has while no pop-up is open.
    EXPECT_EQ(a.open_popup, 255);
    // Moving the cursor alone stretches the selection to B2. More than one cell is enough to open
    // the pop-up, even when the cells are blank.
    a.cursor = {1, 1};
    EXPECT_FALSE(a.open_quick_analysis());
    EXPECT_EQ(a.open_popup, vz::QUICK_ANALYSIS_POPUP);
    // Off screen (nothing drawn yet) it hangs at a fixed place.
    EXPECT_EQ(a.popup_anchor, (vz::Box{200, 200, 1, 1}));
}

TEST(QuickAnalysis, OpensAtTheBottomRightCell) {
    Window w(blank_app());
    w.app.cursor = {1, 1};
    w.app.cells_rect = {40, 120, 900, 600};
    w.frame();
    open_quick(w);
    w.frame();
    ASSERT_EQ(w.app.open_popup, vz::QUICK_ANALYSIS_POPUP);
    // The place is compared with the cell's own rectangle and not with fixed numbers, so the test
    // holds when the layout changes.
    const auto b2 = w.app.cell_rect(1, 1);
    ASSERT_TRUE(b2);
    EXPECT_EQ(w.app.popup_anchor, *b2);
}

TEST(QuickAnalysis, TotalsFormulas) {
    struct Case {
        const char* what;
        // The totals go to the row under the area: for {0, 0, 2, 1}, which is A1:B3, that is row
        // 4.
        Range area;
        // Position within group 1 of the pop-up: 0 sum, 1 average, 2 count, 3 share of the total,
        // 4 running total.
        std::uint8_t item;
        // Absolute references hold the whole area, or its first cell, while the rest follows the
        // column. With 1 to 6 in A1:C2 the running totals are 5, 12 and 21.
        Cells written;
        const char* format;
    } cases[] = {
        {"% of the total",
         {0, 0, 2, 1},
         3,
         {{"A4", "=СУММ(A1:A3)/СУММ($A$1:$B$3)"}, {"B4", "=СУММ(B1:B3)/СУММ($A$1:$B$3)"}},
         "0%"},
        {"running total",
         {0, 0, 1, 2},
         4,
         {{"A3", "=СУММ($A$1:A2)"}, {"B3", "=СУММ($A$1:B2)"}, {"C3", "=СУММ($A$1:C2)"}},
         ""},
        {"sum", {0, 0, 2, 1}, 0, {{"A4", "=СУММ(A1:A3)"}, {"B4", "=СУММ(B1:B3)"}}, ""},
        {"average", {0, 0, 2, 0}, 1, {{"A4", "=СРЗНАЧ(A1:A3)"}}, ""},
        {"count", {0, 0, 2, 0}, 2, {{"A4", "=СЧЁТ(A1:A3)"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        put(a, numbers(c.area.first_row, c.area.first_col, c.area.last_row, c.area.last_col));
        const std::size_t steps = a.undo.size();
        a.anchor = {c.area.first_row, c.area.first_col};
        a.cursor = {c.area.last_row, c.area.last_col};
        EXPECT_FALSE(a.run_quick(1, c.item));
        for (const auto& [name, formula] : c.written) {
            EXPECT_EQ(input_at(a, name), formula) << name;
            const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(name.substr(1)) - 1);
            EXPECT_EQ(a.book.format(0, row, static_cast<std::uint32_t>(name[0] - 'A')), c.format) << name;
        }
        // The formulas and the percent format of the share arrive together as one step.
        EXPECT_EQ(a.undo.size(), steps + 1);
        ASSERT_TRUE(a.undo_step());
        for (const auto& [name, formula] : c.written) EXPECT_EQ(input_at(a, name), "") << name;
    }
}

TEST(QuickAnalysis, NoRoomBelowTheLastRow) {
    // The share and the running total are refused like the plain sum, and here the area need not
    // hold any numbers.
    for (std::uint8_t item : {3, 4}) {
        App a = blank_app();
        a.anchor = {vz::LAST_ROW - 1, 0};
        a.cursor = {vz::LAST_ROW, 1};
        EXPECT_EQ(a.run_quick(1, item), std::string(vz::NO_ROOM_BELOW_TEXT));
        EXPECT_TRUE(a.undo.empty());
    }
}

TEST(InsertFunction, IntoTheEditorOrANewOne) {
    {
        App a = blank_app();
        // The open editor already holds a formula, so the name and its bracket are added at the
        // caret and what was typed stays.
        a.cell_editor = Editor::typed({0, 0, 0}, "=A1+");
        a.insert_function("СУММ");
        EXPECT_EQ(a.cell_editor->text, "=A1+СУММ(");
        EXPECT_EQ(a.cell_editor->caret, a.cell_editor->length());
    }
    {
        App a = blank_app();
        a.anchor = a.cursor = {2, 3};
        a.insert_function("СУММ");
        ASSERT_TRUE(a.cell_editor);
        EXPECT_EQ(a.cell_editor->text, "=СУММ(");
        // Sheet, row and column: the new editor opens on the selected cell, D3.
        EXPECT_EQ(a.cell_editor->cell, (tavrinel_vizaza::edit::EditedCell{0, 2, 3}));
        EXPECT_FALSE(a.cell_editor->anchor);
    }
    {
        // An editor holding no formula is replaced.
        App a = blank_app();
        // Text with no leading "=" cannot take a function, so the new formula takes its place.
        a.cell_editor = Editor::typed({0, 0, 0}, "текст");
        a.insert_function("СРЗНАЧ");
        EXPECT_EQ(a.cell_editor->text, "=СРЗНАЧ(");
    }
}

TEST(InsertFunction, RecentList) {
    App a = blank_app();
    a.insert_function("СУММ");
    // A repeated name must not take a second place in the list.
    a.insert_function("СУММ");
    EXPECT_EQ(a.recent_functions, std::vector<std::string>{"СУММ"});
    // Ten new names fill the list of ten, newest first, and push СУММ out.
    for (int i = 0; i < 10; ++i) a.insert_function("F" + std::to_string(i));
    ASSERT_EQ(a.recent_functions.size(), 10u);
    EXPECT_EQ(a.recent_functions.front(), "F9");
    EXPECT_EQ(a.recent_functions.back(), "F0");
}

TEST(InsertFunction, WizardOpensEmptyAndIsReplaced) {
    App a = blank_app();
    a.open_fn_wizard();
    ASSERT_TRUE(a.fn_wizard);
    // Each field is moved off its starting value, so the checks after the second opening can tell
    // a reset from a wizard left as it was.
    a.fn_wizard->search.insert("сум");
    a.fn_wizard->category = "Математические";
    a.fn_wizard->selected = 3;
    a.open_fn_wizard();
    EXPECT_EQ(a.fn_wizard->search.text, "");
    EXPECT_EQ(a.fn_wizard->search.caret, 0u);
    EXPECT_EQ(a.fn_wizard->category, std::nullopt);
    EXPECT_EQ(a.fn_wizard->selected, 0u);
}

TEST(Totals, SavedFormulasReadBack) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = blank_app();
    put(a, numbers(1, 1, 3, 2));
    a.anchor = {1, 1};
    a.cursor = {4, 3};
    ASSERT_FALSE(a.total("СУММ"));
    // The second selection leaves out the empty edge, so the shares go to row 5 and replace the
    // sums in B5 and C5; D5 keeps its own.
    a.anchor = {1, 1};
    a.cursor = {3, 2};
    ASSERT_FALSE(a.run_quick(1, 3));
    const std::string out = dump(a);
    // The saved file names the function SUM, though the window writes and shows СУММ.
    EXPECT_NE(out.find("cell D5 '=SUM(D2:D4)'"), std::string::npos) << out;
    EXPECT_NE(out.find("cell D2 '=SUM(B2:C2)'"), std::string::npos) << out;
    EXPECT_NE(out.find("cell B5 '=SUM(B2:B4)/SUM($B$2:$C$4)' '0%'"), std::string::npos) << out;
}

}  // namespace TAVRINEL_FILE_LOCAL
