// Whole-sheet operations from the tabs: names of copies, the refusals that
// keep one visible sheet, where the active sheet lands, and the copy as one
// step that undo takes back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/main/headless.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace vz = tavrinel_vizaza::app;

// Lists hidden sheets too, in workbook order and without any mark, so a sheet given as "-H"
// appears here as "H".
std::vector<std::string> names(const App& a) {
    std::vector<std::string> out;
    for (std::uint32_t s = 0; s < a.book.sheet_count(); ++s) out.push_back(a.book.sheet_name(s));
    return out;
}

// A blank window whose sheets have these names; names starting with "-"
// are hidden (without the dash).
App with_sheets(const std::vector<std::string>& list) {
    App a = blank_app();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string name = list[i];
        const bool hidden = name.starts_with("-");
        if (hidden) name.erase(0, 1);
        // A blank workbook already has one sheet, so the first name renames it and the others are
        // added behind it. The sheet index then equals the position in the list.
        if (i == 0)
            EXPECT_TRUE(a.book.rename_sheet(0, name));
        else
            EXPECT_TRUE(a.book.add_sheet(name));
    }
    // Hidden once all exist: the workbook keeps one sheet visible.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].starts_with("-")) EXPECT_TRUE(book::set_sheet_hidden(a.book, static_cast<std::uint32_t>(i), true));
    // The sheets were made directly in the workbook, so the window's own state about them has to
    // be set up again before a test uses it.
    a.reset_view();
    return a;
}

TEST(SheetOps, CopyNames) {
    std::string thirty_one;
    // This letter takes two bytes in UTF-8, so the name is 31 characters but 62 bytes. The limit
    // counts characters: 27 of them and the four of " (2)" make 31 again.
    for (int i = 0; i < 31; ++i) thirty_one += "ж";
    std::string twenty_seven;
    for (int i = 0; i < 27; ++i) twenty_seven += "ж";
    struct Case {
        const char* shows;
        std::vector<std::string> sheets;
        std::string base, want;
    } cases[] = {
        {"first copy", {"Лист1"}, "Лист1", "Лист1 (2)"},
        {"taken in upper case", {"Лист1", "ЛИСТ1 (2)"}, "Лист1", "Лист1 (3)"},
        {"taken in lower case", {"Лист1", "лист1 (2)"}, "Лист1", "Лист1 (3)"},
        {"31 characters keep 27", {thirty_one}, thirty_one, twenty_seven + " (2)"},
        {"a longer suffix cuts more",
         {"Лист1", "Лист1 (2)", "Лист1 (3)", "Лист1 (4)", "Лист1 (5)", "Лист1 (6)", "Лист1 (7)", "Лист1 (8)",
          "Лист1 (9)"},
         "Лист1",
         "Лист1 (10)"},
    };
    for (const auto& c : cases) {
        App a = with_sheets(c.sheets);
        // The number is the first free one from 2 up: with (2) to (9) taken, the copy becomes
        // (10). Names are compared without regard to letter case, Cyrillic included, so "ЛИСТ1
        // (2)" also blocks (2).
        EXPECT_EQ(a.copy_name(c.base), c.want) << c.shows;
    }
}

TEST(SheetOps, HideKeepsOneVisibleAndActivatesTheFirstVisible) {
    struct Case {
        const char* shows;
        std::vector<std::string> sheets;
        std::uint32_t active;
        std::optional<std::string> error;
        std::uint32_t active_after;
        std::size_t steps;
    } cases[] = {
        {"the only sheet", {"A"}, 0, std::string(vz::ONLY_VISIBLE_TEXT), 0, 0},
        {"the only visible sheet", {"-A", "B"}, 1, std::string(vz::ONLY_VISIBLE_TEXT), 1, 0},
        {"the middle of three", {"A", "B", "C"}, 1, std::nullopt, 0, 1},
        {"the last of three", {"A", "B", "C"}, 2, std::nullopt, 0, 1},
        {"first visible after a hidden one", {"-A", "B", "C"}, 2, std::nullopt, 1, 1},
    };
    for (const auto& c : cases) {
        App a = with_sheets(c.sheets);
        a.active_sheet = c.active;
        // After a hide, the first visible sheet becomes active, not the neighbour: with A hidden,
        // hiding C at index 2 lands on B at index 1. A refused hide leaves the active sheet and
        // the undo list as they were.
        EXPECT_EQ(a.hide_sheet(), c.error) << c.shows;
        EXPECT_EQ(a.active_sheet, c.active_after) << c.shows;
        EXPECT_EQ(a.undo.size(), c.steps) << c.shows;
    }
}

TEST(SheetOps, MovesPassOverHiddenSheetsAndStopAtTheEnds) {
    struct Case {
        const char* shows;
        std::vector<std::string> sheets;
        std::uint32_t active;
        bool right;
        std::vector<std::string> order;
        std::uint32_t active_after;
        std::size_t steps;
    } cases[] = {
        {"first visible to the left", {"-H", "A", "B"}, 1, false, {"H", "A", "B"}, 1, 0},
        {"last visible to the right", {"A", "B", "-H"}, 1, true, {"A", "B", "H"}, 1, 0},
        {"over a hidden sheet to the right", {"A", "-H", "B"}, 0, true, {"H", "B", "A"}, 2, 1},
        {"over a hidden sheet to the left", {"A", "-H", "B"}, 2, false, {"B", "A", "H"}, 0, 1},
        {"plain neighbours", {"A", "B", "C"}, 1, true, {"A", "C", "B"}, 2, 1},
    };
    for (const auto& c : cases) {
        App a = with_sheets(c.sheets);
        a.active_sheet = c.active;
        // A sheet that has no visible neighbour on that side stays put without an error and
        // without a step. Otherwise it lands beyond the next visible sheet: A moved right in A, H,
        // B passes both hidden H and B and ends at index 2.
        EXPECT_EQ(a.move_sheet(c.right), std::nullopt) << c.shows;
        EXPECT_EQ(names(a), c.order) << c.shows;
        EXPECT_EQ(a.active_sheet, c.active_after) << c.shows;
        EXPECT_EQ(a.undo.size(), c.steps) << c.shows;
    }
}

TEST(SheetOps, DeleteKeepsOneVisibleAndActivatesTheNewLast) {
    struct Case {
        const char* shows;
        std::vector<std::string> sheets;
        std::uint32_t active;
        std::optional<std::string> error;
        std::vector<std::string> left;
        std::uint32_t active_after;
    } cases[] = {
        {"the highest index", {"A", "B", "C"}, 2, std::nullopt, {"A", "B"}, 1},
        {"the new last is hidden", {"A", "-B", "C"}, 2, std::nullopt, {"A", "B"}, 0},
        {"the middle one", {"A", "B", "C"}, 1, std::nullopt, {"A", "C"}, 1},
        {"the only visible one", {"-A", "B"}, 1, std::string(vz::LAST_VISIBLE_TEXT), {"A", "B"}, 1},
    };
    for (const auto& c : cases) {
        App a = with_sheets(c.sheets);
        a.active_sheet = c.active;
        EXPECT_EQ(a.delete_sheet(), c.error) << c.shows;
        EXPECT_EQ(names(a), c.left) << c.shows;
        // Deleting C at index 2 leaves index 1 as the new last, or index 0 when the sheet at 1 is
        // hidden. Deleting the middle sheet keeps index 1, which is now C.
        EXPECT_EQ(a.active_sheet, c.active_after) << c.shows;
        // The window keeps one entry of column sizes for each sheet, so this list has to shrink
        // with the workbook, and stay as it is when the delete is refused.
        EXPECT_EQ(a.col_axes.size(), c.left.size()) << c.shows;
    }
}

TEST(SheetOps, ShowingHiddenSheets) {
    App none = with_sheets({"A", "B"});
    // With nothing hidden the command is neither an error nor a change, so no empty step lands in
    // the undo list.
    EXPECT_EQ(none.show_vizaza(), std::nullopt);
    EXPECT_TRUE(none.undo.empty());

    App some = with_sheets({"A", "-B", "C", "-D"});
    some.active_sheet = 2;
    EXPECT_EQ(some.show_vizaza(), std::nullopt);
    EXPECT_EQ(some.visible_vizaza(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(some.active_sheet, 1u);  // the first that was hidden
    // Both hidden sheets come back in one step, so the single undo below hides B and D again
    // together.
    EXPECT_EQ(some.undo.size(), 1u);
    ASSERT_TRUE(some.undo_step());
    EXPECT_EQ(some.visible_vizaza(), (std::vector<std::uint32_t>{0, 2}));
}

TEST(SheetOps, Renames) {
    struct Case {
        const char* shows;
        std::string text;
        bool refused;
        std::string name_after;
        std::size_t steps;
    } cases[] = {
        {"blanks only", "  \t ", false, "Лист1", 0},
        {"unchanged", "Лист1", false, "Лист1", 0},
        {"unchanged with blanks around", " Лист1 ", false, "Лист1", 0},
        {"trimmed", "  План ", false, "План", 1},
        {"a colon", "Итоги: 2024", true, "Лист1", 0},
        {"32 characters", std::string(32, 'a'), true, "Лист1", 0},
        {"brackets", "[x]", true, "Лист1", 0},
        {"a leading apostrophe", "'x", true, "Лист1", 0},
        {"a NUL", std::string("a\0b", 3), true, "Лист1", 0},
        {"another sheet's name in other case", "ДРУГОЙ", true, "Лист1", 0},
    };
    for (const auto& c : cases) {
        // The second sheet is there for the last case, where its name in capitals must be refused
        // as already taken.
        App a = with_sheets({"Лист1", "Другой"});
        const auto result = a.rename_sheet(0, c.text);
        // Refused and ignored are different answers. Blank or unchanged text returns no error and
        // changes nothing, and an invalid name returns a text. Neither adds a step; only the
        // trimmed new name does.
        EXPECT_EQ(result.has_value(), c.refused) << c.shows;
        EXPECT_EQ(a.book.sheet_name(0), c.name_after) << c.shows;
        EXPECT_EQ(a.undo.size(), c.steps) << c.shows;
    }
}

TEST(SheetOps, ARefusedTabNameKeepsTheEditor) {
    App a = with_sheets({"Лист1", "Лист2"});
    a.start_rename(1);
    ASSERT_TRUE(a.tab_rename);
    EXPECT_EQ(a.tab_rename->editor.text, "Лист2");
    EXPECT_EQ(a.tab_rename->editor.caret, a.tab_rename->editor.text.size());
    // Anchor and caret are both at the end of the name, so the editor opens with nothing selected.
    EXPECT_EQ(a.tab_rename->editor.anchor, a.tab_rename->editor.caret);

    // A copy of the open editor stands for what the user has typed. The caret is put at 5, inside
    // the text, to show that a refusal brings back the position as well as the words.
    vz::App::TabRename typed = *a.tab_rename;
    typed.editor.text = "Итоги: 2024";
    typed.editor.caret = 5;
    a.finish_rename(typed, 50'000);
    ASSERT_TRUE(a.tab_rename);
    EXPECT_EQ(a.tab_rename->editor.text, "Итоги: 2024");
    EXPECT_EQ(a.tab_rename->editor.caret, 5u);
    EXPECT_EQ(a.tab_rename->sheet, 1u);
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->text.starts_with(std::string(vz::SHEET_NAME_TEXT))) << a.notice->text;
    EXPECT_GT(a.notice->text.size(), vz::SHEET_NAME_TEXT.size());
    EXPECT_TRUE(a.notice->error);
    // The second argument of finish_rename is the current time, so a notice raised at 50000 and
    // expiring at 54000 stays for 4000.
    EXPECT_EQ(a.notice->expires, 54'000u);
    EXPECT_EQ(a.book.sheet_name(1), "Лист2");

    typed.editor.text = "Итоги 2024";
    a.finish_rename(typed, 60'000);
    EXPECT_FALSE(a.tab_rename);
    EXPECT_EQ(a.book.sheet_name(1), "Итоги 2024");
    EXPECT_EQ(a.active_sheet, 1u);
}

// The copy's lines of the openpyxl dump, minus the autofilter, which stays
// with its own sheet.
std::string sheet_block(const std::string& dump, const std::string& title) {
    // Collects the lines between one sheet heading and the next. The heading itself is left out,
    // because it holds the title, and a copy could then never equal its source. The closing quote
    // in the prefix keeps 'Данные' from also matching 'Данные (2)'.
    std::istringstream in(dump);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.starts_with("sheet "))
            inside = line.starts_with("sheet '" + title + "'");
        else if (inside && !line.starts_with(" filter"))
            out += line + "\n";
    }
    return out;
}

TEST(SheetOps, ACopyHoldsWhatItsSourceHolds) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    App a = fixture_app();
    a.active_sheet = 0;
    // Rules on cells with data and on empty cells below it, both copied.
    ASSERT_TRUE(a.book.add_validation(0, grid::Range{1, 0, 4, 0}, 1, 0, "1", "100", "число от 1 до 100"));
    ASSERT_TRUE(a.book.add_validation(0, grid::Range{500, 3, 520, 5}, 6, 5, "10", "", "короче 10"));
    ASSERT_EQ(a.copy_sheet(), std::nullopt);
    // The copy stands right after its source, not at the end of the list, and becomes the active
    // sheet.
    EXPECT_EQ(names(a), (std::vector<std::string>{"Данные", "Данные (2)", "Итоги", "Пусто"}));
    EXPECT_EQ(a.active_sheet, 1u);
    EXPECT_EQ(a.col_axes.size(), 4u);
    ASSERT_EQ(a.undo.size(), 1u);
    const std::string dump = app_test::dump(a);
    const std::string source = sheet_block(dump, "Данные");
    // Checks that the rule on empty cells is in the source's lines at all. Rows 500 to 520 and
    // columns 3 to 5 read D501:F521 there. If the dump left it out, the two blocks could match
    // without the rule having been copied.
    EXPECT_NE(source.find("D501:F521"), std::string::npos) << source;
    EXPECT_EQ(sheet_block(dump, "Данные (2)"), source) << dump;

    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(names(a), (std::vector<std::string>{"Данные", "Итоги", "Пусто"}));
    EXPECT_EQ(a.col_axes.size(), 3u);
}

// Has the signature of the kernel's merge call and reports failure whatever it is given.
int refused_merge(TavrinelBook*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) noexcept {
    return -1;
}

TEST(SheetOps, ACopyThatFailsHalfwayLeavesTheWorkbookAsItWas) {
    KernelGuard guard;
    App a = fixture_app();
    a.active_sheet = 0;
    const std::string before = have_openpyxl() ? app_test::dump(a) : "";
    // From here each merge fails, so the copy breaks off at the source sheet's merged cells, with
    // part of the work already done.
    book::kernel().merge = &refused_merge;
    const auto failed = a.copy_sheet();
    // Put back before the first check, because ASSERT_TRUE returns from the test when it fails and
    // the refusing merge should not outlast the call it was meant for.
    book::kernel() = book::Kernel{};
    ASSERT_TRUE(failed);
    EXPECT_EQ(names(a), (std::vector<std::string>{"Данные", "Итоги", "Пусто"}));
    EXPECT_TRUE(a.undo.empty());
    EXPECT_EQ(a.col_axes.size(), 3u);
    // Counts sheets and not merged ranges: merges holds one list for each sheet, so it must be
    // back to three like col_axes.
    EXPECT_EQ(a.merges.size(), 3u);
    EXPECT_EQ(a.active_sheet, 0u);
    if (have_openpyxl()) EXPECT_EQ(app_test::dump(a), before);
}

TEST(SheetOps, ACopyOfACopyOfACopy) {
    App a = with_sheets({"Лист1"});
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "=1+1"));
    // Each copy becomes the active sheet, so the next round copies the copy. That is why the
    // suffixes pile up instead of counting from the first name.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(a.copy_sheet(), std::nullopt) << i;
    EXPECT_EQ(a.book.sheet_count(), 10u);
    EXPECT_EQ(a.col_axes.size(), 10u);
    // Each copy is of the last one, so the names grow to the limit and are
    // cut there, all different in any letter case.
    std::set<std::string> seen;
    for (std::uint32_t s = 0; s < 10; ++s) {
        const std::string n = a.book.sheet_name(s);
        std::size_t chars = 0;
        // Counts characters and not bytes: in UTF-8 every byte after the first of a character has
        // the form 10xxxxxx, and those are skipped.
        for (unsigned char ch : n) chars += (ch & 0xC0) != 0x80;
        EXPECT_LE(chars, 31u) << n;
        EXPECT_TRUE(seen.insert(n).second) << n;
        EXPECT_EQ(a.book.input(s, 0, 0), "=1+1") << s;
    }
    EXPECT_EQ(a.book.sheet_name(1), "Лист1 (2)");
    EXPECT_EQ(a.book.sheet_name(2), "Лист1 (2) (2)");
    // Six copies bring the name to 5 + 6 * 4 = 29 characters. The seventh would need 33, so the
    // base is cut to 27, which ends in " (", and " (2)" is added. The eighth and ninth cut to the
    // same base and take (3) and (4).
    EXPECT_EQ(a.book.sheet_name(9), "Лист1 (2) (2) (2) (2) (2) ( (4)");
}

// What the window keeps of each sheet's layout, sheet by sheet.
using SheetLayouts = std::vector<
    std::tuple<float, std::map<std::uint32_t, float>, std::set<std::uint32_t>, std::map<std::uint32_t, float>,
               std::set<std::uint32_t>, std::vector<grid::Range>, std::pair<std::uint32_t, std::uint32_t>>>;

// Takes one tuple for each sheet, reading the axes and freezes at the same index as merges. The
// per-sheet lists therefore have to be equally long when this is called.
SheetLayouts layouts_of(const App& a) {
    SheetLayouts out;
    for (std::size_t s = 0; s < a.merges.size(); ++s)
        out.emplace_back(a.col_axes[s].default_size, a.col_axes[s].sizes, a.col_axes[s].hidden, a.row_axes[s].sizes,
                         a.row_axes[s].hidden, a.merges[s], a.freezes[s]);
    return out;
}

// Only the sheet that came is read again after a sheet operation, the
// others' layouts moving with their sheets; after undo and redo every sheet
// shows what the restored workbook holds.
TEST(SheetOps, LayoutsFollowTheirSheets) {
    struct Case {
        const char* shows;
        std::uint32_t active;
        std::function<std::optional<std::string>(App&)> op;
    } cases[] = {
        {"copy of the first", 0, [](App& a) { return a.copy_sheet(); }},
        {"copy of the last", 3, [](App& a) { return a.copy_sheet(); }},
        {"move right", 0, [](App& a) { return a.move_sheet(true); }},
        {"move left", 3, [](App& a) { return a.move_sheet(false); }},
        {"delete the middle", 1, [](App& a) { return a.delete_sheet(); }},
        {"delete the first", 0, [](App& a) { return a.delete_sheet(); }},
        {"hide", 2, [](App& a) { return a.hide_sheet(); }},
        {"rename", 2, [](App& a) { return a.rename_sheet(2, "Новое"); }},
        {"add", 1,
         [](App& a) -> std::optional<std::string> {
             if (auto r = a.add_sheet(); !r) return r.error();
             return std::nullopt;
         }},
    };
    for (const auto& c : cases) {
        App a = with_sheets({"А", "Б", "В", "Г"});
        for (std::uint32_t s = 0; s < 4; ++s) {
            // Sizes, hidden lines, merges and freezes all depend on s, so no two sheets have the
            // same layout. A layout left at the wrong index after a move or delete cannot pass for
            // the right one.
            ASSERT_TRUE(book::set_col_width(a.book, s, s, 20 + s));
            ASSERT_TRUE(book::set_row_height(a.book, s, s + 1, 30 + s));
            ASSERT_TRUE(a.book.set_hidden(s, true, s + 3, s + 3, true));
            ASSERT_TRUE(a.book.set_hidden(s, false, s + 5, s + 5, true));
            ASSERT_TRUE(book::merge(a.book, s, 10, 0, 10 + s, 1));
            ASSERT_TRUE(book::set_freeze(a.book, s, s, 0));
        }
        // The layouts were written straight to the workbook, so the window has to read them before
        // the operation for there to be something it could carry along wrongly.
        a.reload_vizaza();
        a.active_sheet = c.active;
        // Compares what the window kept with a fresh reading of the workbook. They must be equal,
        // or the operation moved some layout to the wrong sheet. The reading replaces the window's
        // state, so the next operation starts from the workbook's own values.
        const auto reread = [](App& a) {
            const SheetLayouts kept = layouts_of(a);
            a.reload_vizaza();
            return kept == layouts_of(a);
        };
        ASSERT_EQ(c.op(a), std::nullopt) << c.shows;
        EXPECT_TRUE(reread(a)) << c.shows;
        // A dragged width is no step: the undone workbook takes it back.
        a.set_col_width(6, 200);
        ASSERT_TRUE(a.undo_step()) << c.shows;
        EXPECT_TRUE(reread(a)) << c.shows << ": undone";
        ASSERT_TRUE(a.redo_step()) << c.shows;
        EXPECT_TRUE(reread(a)) << c.shows << ": redone";
    }
}

// The same operations in the program's own frames: each frame after a
// change draws the new sheet list, and the shortcuts reach the commands.
TEST(HeadlessSheets, FramesAfterEachOperation) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = tavrinel_vizaza::headless::Headless::create(900, 600, 1.0f);
    ASSERT_TRUE(made) << made.error();
    // A reference into the object that made owns, so made has to stay alive to the end of the
    // test.
    auto& h = **made;
    namespace hk = tavrinel_vizaza::headless::key;
    namespace cmd = tavrinel_vizaza::app::cmd;
    h.type_text("=1+1");
    h.key(hk::ENTER);
    // Runs a command as the program would and draws a frame straight after it. The requests it
    // leaves, such as a quit, are dropped here.
    const auto run = [&](const tavrinel_vizaza::app::Cmd& c) {
        tavrinel_vizaza::app::Requests req;
        h.app().run(c, req);
        h.frame();
    };
    run(cmd::CopySheet{});
    EXPECT_EQ(h.app().book.sheet_count(), 2u);
    EXPECT_EQ(h.app().active_sheet, 1u);
    EXPECT_EQ(h.app().book.input(1, 0, 0), "=1+1");
    // Moves the active copy left, from index 1 to 0. Hiding it then leaves index 1 as the one
    // visible sheet, showing it makes it active again, and so the delete below removes the copy
    // and not the original.
    run(cmd::MoveSheet{0});
    EXPECT_EQ(h.app().active_sheet, 0u);
    run(cmd::HideSheet{});
    EXPECT_EQ(h.app().visible_vizaza(), std::vector<std::uint32_t>{1});
    run(cmd::ShowVizaza{});
    run(cmd::DeleteSheet{});
    EXPECT_EQ(h.app().book.sheet_count(), 1u);
    h.command('z');  // the delete undone
    h.frame();
    EXPECT_EQ(h.app().book.sheet_count(), 2u);
    EXPECT_EQ(h.app().col_axes.size(), 2u);
    h.command('g');
    EXPECT_TRUE(h.app().goto_dialog);
    EXPECT_EQ(h.app().go_to_ref("Лист1!C7"), std::nullopt);
    h.frame();
    // Columns and rows count from 0 in a Cell, so C7 is row 6, column 2.
    EXPECT_EQ(h.app().cursor, (tavrinel_vizaza::app::Cell{6, 2}));
    // The dialog takes every key while open; Escape closes it.
    h.key(tavrinel_platform::key::Escape);
    EXPECT_FALSE(h.app().goto_dialog);
    h.command('w');  // unsaved: the close prompt, not a quit
    EXPECT_TRUE(h.app().close_warning);
}

}  // namespace TAVRINEL_FILE_LOCAL
