// The Format Cells dialog as drawn in the window: opened by its commands,
// its pages clicked, "ОК" writing the selection, and the protection step.
#include <gtest/gtest.h>

#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
namespace cmd = tavrinel_vizaza::app::cmd;

// The dialog is drawn after the ribbon, whose buttons share some names
// ("Полужирный", "Arial"): the last element of a name is the dialog's.
std::optional<tavrinel_ui::ui::AccessNode> last_named(const Window& w, std::string_view name) {
    std::optional<tavrinel_ui::ui::AccessNode> found;
    // The loop doesn't stop at a match: a later node with the same name overwrites the earlier
    // one, and with no match the optional stays empty.
    for (const auto& n : w.ia.access_nodes())
        if (n.name == name) found = n;
    return found;
}

// Clicks the centre of the element and then draws a frame, so the next call finds the elements
// that this click brought up. A missing name is recorded with ADD_FAILURE because gtest's fatal
// ASSERT macros need a void function; the false result lets the caller stop with its own
// ASSERT_TRUE.
bool press(Window& w, std::string_view name) {
    const auto n = last_named(w, name);
    if (!n) {
        ADD_FAILURE() << "no element named " << name;
        return false;
    }
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    return true;
}

// Rows and columns count from zero and both corners are included, so (1, 1, 2, 2) is B2:C3. The
// frame after the command is needed before any press(), which looks names up among the elements
// already drawn.
void open(Window& w, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    select(w.app, r1, c1, r2, c2);
    vz::Requests req;
    w.app.run(cmd::FormatCells{}, req);
    w.frame();
    ASSERT_TRUE(w.app.format_dialog);
}

TEST(FormatCellsDialog, CommandsOpenOnTheirPage) {
    struct Case {
        const char* name;
        vz::Cmd command;
        // The page expected after the command. Pages run from 0 to 5, and a number past the end
        // lands on the last one: 9 opens page 5.
        std::uint32_t page;
    } cases[] = {
        {"FormatCells", cmd::FormatCells{}, 0},
        {"FormatCellsAt the font", cmd::FormatCellsAt{2}, 2},
        {"FormatCellsAt protection", cmd::FormatCellsAt{5}, 5},
        {"FormatCellsAt past the pages", cmd::FormatCellsAt{9}, 5},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // An open ribbon menu is planted first, so the check below proves that the command closes
        // it.
        a.ribbon_popup = vz::format::Menu{};
        vz::Requests req;
        a.run(c.command, req);
        ASSERT_TRUE(a.format_dialog) << c.name;
        EXPECT_EQ(a.format_dialog->page, c.page) << c.name;
        EXPECT_FALSE(a.ribbon_popup) << c.name;
        EXPECT_FALSE(a.notice) << c.name;
    }
}

// Each page's controls clicked, then "ОК" over B2:C3: what the cells hold.
TEST(FormatCellsDialog, PagesThenOk) {
    // The dialog opens on its number page, so the number cases click a category at once, while the
    // others click their page's name first. The checks read different cells of B2:C3 from case to
    // case, which shows that the whole block is written and not just its first cell.
    struct Case {
        const char* name;
        std::vector<std::string_view> clicks;
        std::function<void(const App&)> check;
    } cases[] = {
        {"Денежный with no decimals takes two",
         {"Денежный"},
         [](const App& a) { EXPECT_EQ(a.book.format(0, 1, 1), "#,##0.00 ₽"); }},
        {"Финансовый",
         {"Финансовый"},
         [](const App& a) {
             // Read at C3, the far corner of the block. The zero section of this code has two
             // question marks, one for each decimal; without decimals they are left out.
             EXPECT_EQ(a.book.format(0, 2, 2), "_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* \"-\"?? ₽_-;_-@_-");
         }},
        {"Числовой, a decimal more, groups",
         {"Числовой", "Больше знаков", "Разделитель групп разрядов"},
         [](const App& a) { EXPECT_EQ(a.book.format(0, 1, 2), "#,##0.0"); }},
        {"a date row", {"Дата", "d mmm"}, [](const App& a) { EXPECT_EQ(a.book.format(0, 1, 1), "d mmm"); }},
        {"alignment and wrap",
         {"Выравнивание", "По правому краю", "По верхнему краю", "Переносить текст", "Увеличить отступ"},
         [](const App& a) {
             const auto s = book::cell_style(a.book, 0, 2, 1);
             // Alignments are stored as numbers: right is 3 and top is 1. One click on the indent
             // button takes a blank cell from 0 to 1.
             EXPECT_EQ(s.h_align, 3);
             EXPECT_EQ(s.v_align, 1);
             EXPECT_TRUE(s.wrap);
             EXPECT_EQ(s.indent, 1);
         }},
        {"font, face, size, underline, colour",
         {"Шрифт", "Arial", "Полужирный курсив", "14", "Подчёркнутый", "#C00000"},
         [](const App& a) {
             const auto s = book::cell_style(a.book, 0, 1, 1);
             EXPECT_EQ(s.font, "Arial");
             EXPECT_TRUE(s.bold && s.italic);
             // Sizes are kept in hundredths of a point, so 14 is stored as 1400.
             EXPECT_EQ(s.size, 1400u);
             EXPECT_TRUE(s.underline);
             EXPECT_EQ(s.color, 0xC00000u);
             // Style clicks leave the number format alone: the cell still has the empty code it
             // started with.
             EXPECT_EQ(a.book.format(0, 1, 1), "");
         }},
        {"Calibri stores the empty name",
         {"Шрифт", "Calibri", "12"},
         [](const App& a) {
             const auto s = book::cell_style(a.book, 0, 1, 1);
             EXPECT_EQ(s.font, "");
             EXPECT_EQ(s.size, 1200u);
         }},
        {"outer borders in a colour",
         {"Граница", "Толстая", "#0070C0", "Внешние"},
         [](const App& a) {
             // Borders are indexed left 0, right 1, top 2, bottom 3. B2 is the top left cell of
             // the block, so it gets the left and top lines, while its right edge lies inside the
             // block and stays empty. C3 gets the bottom line.
             const auto tl = book::cell_style(a.book, 0, 1, 1).borders;
             EXPECT_EQ(tl[0], (book::Border{0x0070C0, 3}));
             EXPECT_EQ(tl[2], (book::Border{0x0070C0, 3}));
             EXPECT_EQ(tl[1], book::Border{});
             EXPECT_EQ(book::cell_style(a.book, 0, 2, 2).borders[3], (book::Border{0x0070C0, 3}));
         }},
        {"Сверху twice removes the edge",
         {"Граница", "Сверху", "Сверху", "Снизу"},
         [](const App& a) {
             // The first click sets the top edge and the second removes it, so B2 ends with no top
             // line. The bottom edge was clicked once with nothing chosen before it, which gives
             // colour 0 and line style 1.
             EXPECT_EQ(book::cell_style(a.book, 0, 1, 1).borders[2], book::Border{});
             EXPECT_EQ(book::cell_style(a.book, 0, 2, 2).borders[3], (book::Border{0, 1}));
         }},
        {"fill",
         {"Заливка", "#00B050"},
         [](const App& a) {
             EXPECT_EQ(book::cell_style(a.book, 0, 2, 2).fill, 0x00B050u);
             // D4 lies just outside the selection and must keep no fill.
             EXPECT_EQ(book::cell_style(a.book, 0, 3, 3).fill, std::nullopt);
         }},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps the undo list empty at the start, which the count of
        // exactly one step below relies on.
        Window w(blank_app());
        open(w, 1, 1, 2, 2);
        for (std::string_view name : c.clicks) ASSERT_TRUE(press(w, name)) << c.name;
        ASSERT_TRUE(w.app.format_dialog) << c.name;
        ASSERT_TRUE(press(w, "ОК")) << c.name;
        EXPECT_FALSE(w.app.format_dialog) << c.name;
        // A notice that is not an error is allowed. Its text is read only when the expectation
        // fails, and at that point the notice is known to exist.
        EXPECT_FALSE(w.app.notice && w.app.notice->error) << c.name << ": " << w.app.notice->text;
        // However many controls were clicked, "ОК" makes one undo step: the font case has six
        // clicks and still leaves a single entry.
        ASSERT_EQ(w.app.undo.size(), 1u) << c.name;
        EXPECT_EQ(w.app.undo_names.back(), "Формат ячеек") << c.name;
        c.check(w.app);
    }
}

TEST(FormatCellsDialog, ClosingChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(Window&)> close;
    } cases[] = {
        {"Отмена", [](Window& w) { press(w, "Отмена"); }},
        {"Закрыть", [](Window& w) { press(w, "Закрыть"); }},
        {"Escape",
         [](Window& w) {
             w.key(key::Escape);
             w.frame();
         }},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        open(w, 0, 0, 0, 0);
        // A category is chosen before closing, so there is a pending change to throw away. Without
        // it the empty format checked below would prove nothing.
        press(w, "Денежный");
        c.close(w);
        EXPECT_FALSE(w.app.format_dialog) << c.name;
        EXPECT_EQ(w.app.book.format(0, 0, 0), "") << c.name;
        EXPECT_TRUE(w.app.undo.empty()) << c.name;
    }
}

// Enter in the custom code applies what was typed in the same frame;
// Backspace takes one character; control characters are not typed.
TEST(FormatCellsDialog, CustomCodeTyping) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        std::string code;
    } cases[] = {
        {"typed and Enter in one frame",
         [](Window& w) {
             // The text and the key are both waiting when the frame is drawn. The text has to
             // reach the code before Enter applies it, or the cell would get the code from before
             // the typing.
             w.type("0.0%");
             w.key(key::Enter);
             w.frame();
         },
         "0.0%"},
        {"Backspace",
         [](Window& w) {
             // The same order holds for Backspace: "0.00" goes in first and then loses its last
             // character, leaving "0.0" for the Enter of the next frame.
             w.type("0.00");
             w.key(key::Backspace);
             w.frame();
             w.key(key::Enter);
             w.frame();
         },
         "0.0"},
        {"control characters alone",
         [](Window& w) {
             w.type("0");
             w.frame();
             // These bytes are the escape character and U+0085 in UTF-8. They arrive as text and
             // not as the Escape key, so they neither close the dialog nor change the "0" typed
             // before.
             w.type("\x1b\xc2\x85");
             w.key(key::Enter);
             w.frame();
         },
         "0"},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        // input_cell gives back something true on failure, hence ASSERT_FALSE. The decimal
        // separator is a comma.
        ASSERT_FALSE(w.app.input_cell(0, 0, "0,25"));
        open(w, 0, 0, 0, 0);
        // Choosing this category is enough for typing to reach the code: no case clicks into the
        // field before it types.
        ASSERT_TRUE(press(w, "Все форматы"));
        EXPECT_TRUE(last_named(w, "Свой код формата")) << c.name;
        c.act(w);
        EXPECT_FALSE(w.app.format_dialog) << c.name;
        EXPECT_EQ(w.app.book.format(0, 0, 0), c.code) << c.name;
    }
}

TEST(FormatCellsDialog, SampleOnlyForAValue) {
    for (const bool value : {false, true}) {
        Window w(blank_app());
        // 2469/2 is 1234.5, which the cell's empty code shows as "1234,5". The other round leaves
        // the cell blank.
        if (value) ASSERT_FALSE(w.app.input_cell(0, 0, "=2469/2"));
        open(w, 0, 0, 0, 0);
        EXPECT_EQ(last_named(w, "Образец: 1234,5").has_value(), value);
        // Looking for the exact sample would miss one with some other text, so the prefix is
        // searched as well: a blank cell must have no sample line at all.
        bool any = false;
        for (const auto& n : w.ia.access_nodes()) any = any || n.name.starts_with("Образец: ");
        EXPECT_EQ(any, value);
    }
}

// The pair is locked, then hidden. An untouched cell reads {true, false}, so the fallback {true,
// true} makes a missing answer fail wherever the default is expected.
std::pair<bool, bool> protection_at(const App& a, std::uint32_t row, std::uint32_t col) {
    return a.book.cell_protection(0, row, col).value_or(std::pair{true, true});
}

// The protection boxes: their state over the selection at opening, one
// step "Защита ячеек" of their own, a second one with a style change.
TEST(FormatCellsDialog, ProtectionStep) {
    struct Case {
        const char* name;
        std::vector<std::string_view> clicks;
        std::vector<std::string> steps;
        // What B2 and C3 hold after "ОК". Before it B2 is {true, false} and C3 is {false, false}.
        // One click on the mixed lock box locks both and a second unlocks both; clicking the
        // hidden box changes the second value alone, so C3 stays unlocked and becomes {false,
        // true}.
        std::pair<bool, bool> b2, c3;
    } cases[] = {
        {"mixed made all", {"Защищаемая ячейка"}, {"Защита ячеек"}, {true, false}, {true, false}},
        {"locked off", {"Защищаемая ячейка", "Защищаемая ячейка"}, {"Защита ячеек"}, {false, false}, {false, false}},
        {"hidden on keeps the locks", {"Скрыть формулы"}, {"Защита ячеек"}, {true, true}, {false, true}},
        {"with a font, two steps",
         {"Скрыть формулы", "Шрифт", "Курсив"},
         {"Защита ячеек", "Формат ячеек"},
         {true, true},
         {false, true}},
    };
    for (const Case& c : cases) {
        Window w(blank_app());
        // C3 unlocked beforehand: the box opens mixed on B2:C3.
        ASSERT_TRUE(w.app.book.set_cell_protection(0, 2, 2, 2, 2, false, false));
        open(w, 1, 1, 2, 2);
        // 2 stands for mixed: three of the four cells are locked and C3 is not. None is hidden, so
        // the other box opens at 0.
        EXPECT_EQ(w.app.format_dialog->locked, 2) << c.name;
        EXPECT_EQ(w.app.format_dialog->hidden, 0) << c.name;
        ASSERT_TRUE(press(w, "Защита")) << c.name;
        for (std::string_view name : c.clicks) ASSERT_TRUE(press(w, name)) << c.name;
        ASSERT_TRUE(press(w, "ОК")) << c.name;
        EXPECT_FALSE(w.app.notice && w.app.notice->error) << c.name;
        // Names are listed oldest first, so the protection step must come before the style step.
        EXPECT_EQ(std::vector<std::string>(w.app.undo_names.begin(), w.app.undo_names.end()), c.steps) << c.name;
        EXPECT_EQ(protection_at(w.app, 1, 1), c.b2) << c.name;
        EXPECT_EQ(protection_at(w.app, 2, 2), c.c3) << c.name;
        EXPECT_EQ(protection_at(w.app, 3, 3), (std::pair{true, false})) << c.name;
        // The protection step undoes as one.
        vz::Requests req;
        // Undoes as many steps as the case made, newest first. C3 must come back unlocked, as it
        // was before the dialog, and not with the default lock.
        for (std::size_t i = 0; i < c.steps.size(); ++i) w.app.run(cmd::Undo{}, req);
        EXPECT_EQ(protection_at(w.app, 1, 1), (std::pair{true, false})) << c.name;
        EXPECT_EQ(protection_at(w.app, 2, 2), (std::pair{false, false})) << c.name;
    }
}

TEST(FormatCellsDialog, ProtectedSheetBoxesAreInert) {
    Window w(blank_app());
    ASSERT_TRUE(w.app.book.protect_sheet(0, "", 3));
    open(w, 0, 0, 0, 0);
    EXPECT_TRUE(w.app.format_dialog->sheet_protected);
    ASSERT_TRUE(press(w, "Защита"));
    EXPECT_TRUE(last_named(w, "🔒 Лист защищён — эти флажки сейчас изменить нельзя."));
    // The box is still drawn and the click lands on it, yet neither the state nor the change marks
    // move, so "ОК" would have no protection to write.
    ASSERT_TRUE(press(w, "Защищаемая ячейка"));
    EXPECT_EQ(w.app.format_dialog->locked, 1);
    EXPECT_EQ(w.app.format_dialog->changed, 0u);
}

int refuse_third(TavrinelBook*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t,
                 std::uint8_t) noexcept;
// The replacement is a plain function with nowhere to keep state of its own, so the count lives
// here and has to be reset before each use.
int writes = 0;
int refuse_third(TavrinelBook* b, std::uint32_t s, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2,
                 std::uint32_t c2, std::uint8_t l, std::uint8_t h) noexcept {
    // Only the third call is refused. Later calls pass through to the real function, so putting
    // the earlier cells back is not blocked.
    if (++writes == 3) return -1;
    return tavrinel_book_set_cell_protection(b, s, r1, c1, r2, c2, l, h);
}

// A write refused part-way: a message, no step, and the cells written
// before it put back; the style change after it is not made.
TEST(FormatCellsDialog, ProtectionRefusedChangesNothing) {
    KernelGuard guard;
    App a = blank_app();
    select(a, 0, 0, 1, 1);
    auto d = vz::format_cells::open(a);
    ASSERT_TRUE(d);
    // The block A1:B2 starts out locked, so this click asks to unlock it. Cells that read as
    // locked at the end therefore show that the writes were taken back.
    d->toggle_locked();
    d->choose_font("Arial");
    // Reset right before the refusing function goes in, so the third write counted is the third
    // one made by apply_format_dialog.
    writes = 0;
    book::kernel().set_cell_protection = refuse_third;
    const auto message = a.apply_format_dialog(*d);
    book::kernel() = book::Kernel{};
    EXPECT_TRUE(message);
    EXPECT_TRUE(a.undo.empty());
    EXPECT_EQ(protection_at(a, 0, 0), (std::pair{true, false}));
    EXPECT_EQ(protection_at(a, 0, 1), (std::pair{true, false}));
    // Arial was chosen in the same dialog. The empty font shows that the refusal also stopped the
    // style part.
    EXPECT_EQ(book::cell_style(a.book, 0, 0, 0).font, "");
}

TEST(FormatCellsDialog, ProtectionOfTooManyCellsIsRefused) {
    App a = blank_app();
    // Columns A and B down to the last row. The limit is met when the dialog is applied: opening
    // it on such a block still works.
    select(a, 0, 0, vz::LAST_ROW, 1);
    auto d = vz::format_cells::open(a);
    ASSERT_TRUE(d);
    d->toggle_hidden();
    const auto message = a.apply_format_dialog(*d);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, vz::TOO_LARGE_TEXT);
    EXPECT_TRUE(a.undo.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
