/*
 * Checks the window's state and its command dispatcher without drawing a frame: each test builds
 * an App, changes it directly or through run, and reads back the workbook, the undo steps, the
 * notice and the Requests that run fills in. The state tests cover what must survive a deleted
 * sheet, a refused switch or a kernel failure. The dispatcher tests send commands by kind, from
 * the menus, the context menus and the ribbon, and then look at single commands closely. Some
 * tests replace functions in the shared kernel table to force a failure; these hold a KernelGuard
 * and put the default table back before they need a working kernel again.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <set>

#include "app_support.h"
#include "tavrinel-vizaza/app/dispatch.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/panels/context.h"
#include "tavrinel-vizaza/app/ribbon/table.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/functions.h"
#include "tavrinel-vizaza/main/menu.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::Cmd;
namespace cmd = app::cmd;

// With no notice this gives an empty string, so a comparison fails with a readable message instead
// of reading an absent optional.
std::string notice_text(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

TEST(WindowState, DeletingTheLastSheetKeepsTheFirstSheetsLists) {
    App a = fixture_app();
    ASSERT_EQ(a.col_axes.size(), 3u);
    EXPECT_EQ(a.freezes[0], std::make_pair(1u, 0u));
    // These values go into the window's own lists and not through the workbook, so a sync that
    // rebuilt the remaining sheets from the workbook would lose them.
    a.col_axes[0].set_size(2, 150);
    a.row_axes[1].set_size(4, 40);
    a.filters[1] = app::AutoFilter{.range = grid::Range::make(0, 0, 5, 2)};
    a.freezes[1] = {2, 1};
    // The workbook drops the sheet first and sync_cols then brings the window's lists in line. All
    // seven must shrink together, since each is indexed by sheet number.
    ASSERT_TRUE(book::delete_sheet(a.book, 2));
    a.sync_cols();
    for (std::size_t n : {a.col_axes.size(), a.row_axes.size(), a.merges.size(), a.filters.size(), a.freezes.size(),
                          a.cond_rules.size(), a.page_setups.size()})
        EXPECT_EQ(n, 2u);
    EXPECT_EQ(a.col_axes[0].sizes.at(2), 150);
    EXPECT_EQ(a.row_axes[1].sizes.at(4), 40);
    EXPECT_EQ(a.filters[1]->range, grid::Range::make(0, 0, 5, 2));
    EXPECT_EQ(a.freezes[0], std::make_pair(1u, 0u));
    EXPECT_EQ(a.freezes[1], std::make_pair(2u, 1u));
    EXPECT_EQ(a.merges[0].size(), 1u);
}

TEST(WindowState, SwitchingToNoSheetChangesNothing) {
    // The fixture has three sheets, so 3 is one past the last index, and sheet 1 is hidden below.
    // A refused switch must stop before it commits, or the open text would replace "текст 5" in
    // C5.
    App a = fixture_app();
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    struct Case {
        const char* shows;
        std::uint32_t sheet;
    } cases[] = {{"hidden", 1}, {"active", 0}, {"the sheet count", 3}};
    for (const auto& c : cases) {
        a.cursor = a.anchor = {4, 2};
        a.cell_editor = edit::Editor::typed({0, 4, 2}, "не сохранять");
        a.switch_sheet(c.sheet);
        EXPECT_EQ(a.active_sheet, 0u) << c.shows;
        EXPECT_EQ(a.cursor, (app::Cell{4, 2})) << c.shows;
        ASSERT_TRUE(a.cell_editor) << c.shows;
        EXPECT_EQ(a.book.input(0, 4, 2), "текст 5") << c.shows;
        EXPECT_TRUE(a.undo.empty()) << c.shows;
    }
    // The valid switch commits first and changes sheet afterwards: the text lands in C5 of sheet
    // 0, the one being left, and the cursor starts at A1 of sheet 2.
    a.switch_sheet(2);
    EXPECT_EQ(a.active_sheet, 2u);
    EXPECT_FALSE(a.cell_editor);
    EXPECT_EQ(a.book.input(0, 4, 2), "не сохранять");
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
}

TEST(WindowState, NewBookHasTheSettingsSheetsAndStaysBlankUntilAnInput) {
    App a = blank_app({.new_book_vizaza = 3});
    ASSERT_TRUE(a.new_book());
    EXPECT_EQ(a.book.sheet_count(), 3u);
    EXPECT_EQ(a.col_axes.size(), 3u);
    EXPECT_TRUE(a.is_blank());
    // One input on the third sheet, away from A1 and from the active sheet, is enough, so is_blank
    // has to look at the whole workbook.
    ASSERT_TRUE(a.book.set_input(2, 5, 5, "1"));
    EXPECT_FALSE(a.is_blank());
}

TEST(WindowState, UntitledNumbers) {
    // The number moves on only when the workbook being replaced was changed or has a path. An
    // untouched one gives its number back, so opening new books repeatedly stays at "Книга1".
    struct Case {
        const char* shows;
        bool change;
        bool saved;
        const char* want;
    } cases[] = {
        {"untouched", false, false, "Книга1"},
        {"changed", true, false, "Книга2"},
        {"saved", false, true, "Книга2"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        EXPECT_EQ(a.doc_name(), "Книга1");
        if (c.change) EXPECT_FALSE(a.apply({app::Edit{.input = "x"}}));
        // Only the path is set and nothing is written to disk; having a path is what counts as
        // saved here.
        if (c.saved) a.saved_path = "/tmp/книга.xlsx";
        ASSERT_TRUE(a.new_book());
        EXPECT_EQ(a.doc_name(), c.want) << c.shows;
        EXPECT_FALSE(a.dirty) << c.shows;
    }
}

TEST(WindowState, DocumentName) {
    App a = blank_app();
    a.set_display_name("Импорт.csv");
    EXPECT_EQ(a.doc_name(), "Импорт.csv");
    // Once there is a path, its last component wins over the display name set before. A bare "/"
    // has no last component, so the path itself is shown.
    a.saved_path = "/home/user/Документы/Отчёт за год.xlsx";
    EXPECT_EQ(a.doc_name(), "Отчёт за год.xlsx");
    a.saved_path = "/";
    EXPECT_EQ(a.doc_name(), "/");
}

TEST(WindowState, KernelRefusalKeepsTheOldWorkbook) {
    KernelGuard guard;
    book::kernel().book_new = [](const char* locale, TavrinelBook**) noexcept {
        return tavrinel_book_new(locale, nullptr);
    };
    auto made = App::make();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), book::last_error());
    EXPECT_FALSE(made.error().empty());

    // The default table has to be back before fixture_app, which needs a working book_new. The
    // same failure is then set again for new_book.
    book::kernel() = book::Kernel{};
    App a = fixture_app();
    const auto id = a.book.id();
    const auto generation = a.book_generation;
    book::kernel().book_new = [](const char* locale, TavrinelBook**) noexcept {
        return tavrinel_book_new(locale, nullptr);
    };
    auto r = a.new_book();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), book::last_error());
    // The id, the generation and the contents of A1 together show that the old workbook is still
    // the one in use and was not swapped and refilled.
    EXPECT_EQ(a.book.id(), id);
    EXPECT_EQ(a.book_generation, generation);
    EXPECT_EQ(a.book.input(0, 0, 0), "10");
}

TEST(WindowState, AddSheetWithoutACopyRecordsNothing) {
    KernelGuard guard;
    App a = fixture_app();
    // Adding a sheet is undone from a copy of the whole workbook. With no copy to be had, the
    // command must refuse before the sheet exists, or there would be a change that undo could not
    // take back.
    book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* { return nullptr; };
    auto r = a.add_sheet();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), app::NO_COPY_TEXT);
    EXPECT_TRUE(a.undo.empty());
    EXPECT_EQ(a.book.sheet_count(), 3u);
    book::kernel() = book::Kernel{};
    ASSERT_TRUE(a.add_sheet());
    EXPECT_EQ(a.book.sheet_count(), 4u);
    EXPECT_EQ(a.active_sheet, 3u);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::step::WholeBook>(a.undo[0]));
    EXPECT_EQ(a.col_axes.size(), 4u);
}

// Every kind of command, default payload, on the committed workbook: each
// acts, none answers that it is not built.
template <std::size_t... I>
Cmd command_at(std::size_t tag, std::index_sequence<I...>) {
    Cmd out = cmd::ProtectSheet{};
    ((tag == I ? (out = Cmd(std::in_place_index<I>), 0) : 0), ...);
    return out;
}

// A notice that says what it answers is not built, in either language.
bool answered_not_built(const App& a) {
    // Both wordings are searched for, so the answer does not depend on the language of the notice.
    const std::string text = notice_text(a);
    return text.find("не собран") != std::string::npos || text.find("not built") != std::string::npos;
}

TEST(Dispatcher, NoCommandAnswersNotBuilt) {
    const auto check = [&](std::string_view run, App& a, const Cmd& c) {
        app::Requests req;
        // The CSV export writes beside the workbook: a scratch one here.
        const fs::path beside = scratch(".xlsx");
        // A CSV export takes its place from the workbook's path, so a fixture without one is lent
        // a scratch path. The file it may leave is removed after the run, through a copy of the
        // path because beside is const.
        if (std::holds_alternative<cmd::SaveCsv>(c) && !a.saved_path) a.saved_path = beside.string();
        a.run(c, req);
        fs::remove(fs::path(beside).replace_extension("csv"));
        EXPECT_TRUE(req.repaint) << run;
        // A step name still pending here would be picked up by the next command that records a
        // step.
        EXPECT_FALSE(a.pending_step_name) << run;
        EXPECT_FALSE(answered_not_built(a)) << run << ": " << notice_text(a);
    };
    for (std::size_t tag = 0; tag < app::COMMAND_KINDS; ++tag) {
        // A new fixture for each tag, because many commands change the workbook and would
        // otherwise decide what the next one meets.
        App a = fixture_app();
        select(a, 1, 0, 2, 1);
        const Cmd c = command_at(tag, std::make_index_sequence<app::COMMAND_KINDS>{});
        ASSERT_EQ(c.tag(), tag);
        check(c.name(), a, c);
    }
    struct Setting {
        std::string_view run;
        Cmd command;
        std::function<void(App&)> before;
    };
    // Runs that depend on the state before them, such as a path or a certain selection, or on a
    // payload other than the default, neither of which the loop over tags provides.
    const Setting settings[] = {
        {"Save with a path", cmd::Save{}, [](App& a) { a.saved_path = scratch(".xlsx").string(); }},
        // The selection holds the whole used range, so nothing warns.
        {"SortDialog alone", cmd::SortDialog{}, [](App& a) { select(a, 0, 0, 11, 6); }},
        {"RemoveDuplicates alone", cmd::RemoveDuplicates{}, [](App& a) { select(a, 0, 0, 11, 6); }},
        {"QuickAnalysisRun of the totals", cmd::QuickAnalysisRun{1, 0}, [](App& a) { select(a, 0, 0, 5, 0); }},
        {"QuickAnalysisRun of the tables", cmd::QuickAnalysisRun{2, 0}, [](App&) {}},
    };
    for (const Setting& s : settings) {
        App a = fixture_app();
        s.before(a);
        check(s.run, a, s.command);
    }
}

// Every item of the window's menus and of the four context menus, chosen as
// a user chooses it: none answers not built.
TEST(Dispatcher, NoMenuItemAnswersNotBuilt) {
    // Slots count from 1 up to and including SLOTS, and a slot may hold no command, in which case
    // it is skipped.
    for (std::uint32_t n = 1; n <= menu::SLOTS; ++n) {
        const auto c = menu::command(n);
        if (!c) continue;
        App a = fixture_app();
        app::Requests req;
        a.run(*c, req);
        EXPECT_FALSE(answered_not_built(a)) << "menu item " << n << " " << c->name() << ": " << notice_text(a);
    }
    for (const std::uint8_t place : {app::CTX_CELLS, app::CTX_ROWS, app::CTX_COLUMNS, app::CTX_TAB}) {
        const std::size_t rows = app::ctx_table(place).size();
        for (std::size_t i = 0; i < rows; ++i) {
            App a = fixture_app();
            select(a, 1, 0, 2, 1);
            a.open_ctx(place, 0, std::nullopt, 10, 10);
            ASSERT_TRUE(a.ctx_menu);
            // A disabled item cannot be chosen by a user, so it is left out. The menu is opened
            // again for each row because choosing closes it.
            if (!a.ctx_menu->items[i].enabled) continue;
            // Copied before the choice: choose_ctx clears ctx_menu, and a reference into its items
            // would then dangle in the message below.
            const std::string label = a.ctx_menu->items[i].label;
            app::Requests req;
            a.choose_ctx(i, req);
            EXPECT_FALSE(a.ctx_menu);
            EXPECT_FALSE(answered_not_built(a)) << "context item " << label << ": " << notice_text(a);
        }
    }
}

// Every control of the ribbon run as its click runs it: none answers not
// built either.
TEST(Dispatcher, NoRibbonControlAnswersNotBuilt) {
    // Each place carries its command with the payload its control sends, so this reaches variants
    // that the loop over default payloads does not.
    for (const auto& p : app::ribbon::places()) {
        App a = fixture_app();
        select(a, 1, 0, 2, 1);
        app::Requests req;
        a.run(p.command, req);
        EXPECT_FALSE(answered_not_built(a)) << "ribbon " << p.label << ": " << notice_text(a);
    }
}

// The find commands open the bar with the remembered options, and keep a bar
// that is open with what it holds.
TEST(Dispatcher, FindAndReplaceOpenTheBar) {
    // The remembered options set the outer two bits and leave whole_cell, the middle one, clear:
    // 0b101. The open bar gets the opposite, 0b010, so the result shows plainly which of the two
    // was used.
    struct Case {
        const char* shows;
        bool open_before, replace;
        std::uint8_t want_options;
        const char* want_query;
    } cases[] = {
        {"closed: the remembered options", false, false, 0b101, ""},
        {"open: kept with its query", true, false, 0b010, "кот"},
        {"replace on a closed bar", false, true, 0b101, ""},
        {"replace on an open bar", true, true, 0b010, "кот"},
    };
    for (const auto& c : cases) {
        App a = fixture_app();
        a.find_options = {.match_case = true, .whole_cell = false, .in_formulas = true};
        if (c.open_before) {
            a.find = App::FindBar{};
            a.find->query = tavrinel_vizaza::app::field_with("кот");
            a.find->options = 0b010;
        }
        // Opening the bar has to commit a cell being typed, not drop it: 77 is in C5 afterwards in
        // all four cases.
        a.cell_editor = edit::Editor::typed({0, 4, 2}, "77");
        app::Requests req;
        a.run(c.replace ? Cmd(cmd::Replace{}) : Cmd(cmd::OpenFind{}), req);
        EXPECT_FALSE(a.cell_editor) << c.shows;
        EXPECT_EQ(a.book.input(0, 4, 2), "77") << c.shows;
        ASSERT_TRUE(a.find) << c.shows;
        EXPECT_EQ(a.find->options, c.want_options) << c.shows;
        EXPECT_EQ(a.find->query.text, c.want_query) << c.shows;
        EXPECT_EQ(a.find->replace_row, c.replace) << c.shows;
    }
}

TEST(Dispatcher, Equality) {
    // Equality has a rule for each kind. Zoom goes by value, so NaN differs from itself, while
    // FontSize goes by bits, so 0.0 and -0.0 differ. Refill's second field counts when the first
    // is 5 and not when it is 1, and a menu's column counts for AutoFilter but not for Margins.
    struct Case {
        const char* shows;
        Cmd a, b;
        bool equal;
    } cases[] = {
        {"payload not compared", cmd::MoveSheet{0}, cmd::MoveSheet{1}, false},
        {"kind only", cmd::Copy{}, cmd::Copy{}, true},
        {"other kinds", cmd::Copy{}, cmd::Cut{}, false},
        {"first byte", cmd::Sort{true}, cmd::Sort{false}, false},
        {"theme 255 is a value", cmd::SetTheme{255}, cmd::SetTheme{255}, true},
        {"both bytes", cmd::PasteAs{1, false}, cmd::PasteAs{1, true}, false},
        {"refill unit ignored", cmd::Refill{1, 0}, cmd::Refill{1, 3}, true},
        {"refill series unit", cmd::Refill{5, 0}, cmd::Refill{5, 3}, false},
        {"texts", cmd::NumberFormat{"0%"}, cmd::NumberFormat{"0%"}, true},
        {"NaN zoom", cmd::Zoom{NAN}, cmd::Zoom{NAN}, false},
        {"font size bits", cmd::FontSize{0.0f}, cmd::FontSize{-0.0f}, false},
        {"colours absent", cmd::FontColor{std::nullopt}, cmd::FontColor{std::nullopt}, true},
        {"colour and none", cmd::FontColor{0xFF}, cmd::FontColor{std::nullopt}, false},
        {"freeze", cmd::FreezeAt{1, 0}, cmd::FreezeAt{0, 1}, false},
        {"fit pages", cmd::FitPages{true, 2}, cmd::FitPages{true, 2}, true},
        {"menus of two columns", cmd::RibbonMenu{{app::format::MenuKind::AutoFilter, 0, 3}},
         cmd::RibbonMenu{{app::format::MenuKind::AutoFilter, 0, 4}}, false},
        {"menus by kind alone", cmd::RibbonMenu{{app::format::MenuKind::Margins, 1, 3}},
         cmd::RibbonMenu{{app::format::MenuKind::Margins, 0, 4}}, true},
        {"print scale", cmd::PrintScale{90}, cmd::PrintScale{100}, false},
        {"uncompared payload", cmd::OpenColorDialog{1}, cmd::OpenColorDialog{2}, false},
        {"uncompared payload of zoom dialog kind", cmd::Group{true}, cmd::Group{true}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Cmd::eq(c.a, c.b), c.equal) << c.shows;
}

TEST(Dispatcher, NewBookInPlaceOnlyWhenBlank) {
    App a = blank_app();
    // The generation rises by one when the workbook is replaced in place. In the second half the
    // unchanged id shows the opposite: the changed book stays and only a new window is requested.
    const auto generation = a.book_generation;
    app::Requests req;
    a.run(cmd::NewBook{}, req);
    EXPECT_EQ(a.book_generation, generation + 1);
    EXPECT_FALSE(req.new_window);

    // One applied edit is enough to make the workbook no longer blank, which is what sends the
    // same command down the other path.
    ASSERT_FALSE(a.apply({app::Edit{.input = "1"}}));
    const auto id = a.book.id();
    a.run(cmd::NewBook{}, req);
    EXPECT_TRUE(req.new_window);
    EXPECT_EQ(a.book.id(), id);
    EXPECT_EQ(notice_text(a), app::NEW_WINDOW_TEXT);
    EXPECT_FALSE(a.notice->error);
}

TEST(Dispatcher, ZoomSteps) {
    // The result is held between 0.25 and 4: 0.3 - 0.1 would give 0.2 and stops at 0.25, and 3.95
    // + 0.1 would give 4.05 and stops at 4.
    struct Case {
        float zoom, step, want;
    } cases[] = {{0.3f, -0.1f, 0.25f}, {0.25f, -0.1f, 0.25f}, {3.95f, 0.1f, 4.0f}, {1.0f, 0.1f, 1.1f}};
    for (const auto& c : cases) {
        App a = blank_app();
        a.zoom = c.zoom;
        app::Requests req;
        a.run(cmd::ZoomBy{c.step}, req);
        EXPECT_FLOAT_EQ(a.zoom, c.want) << c.zoom << " " << c.step;
    }
}

TEST(Dispatcher, TogglePopup) {
    // Holds one popup number at a time, with 255 for none. Another number replaces the open one
    // directly, and the same number again closes it.
    App a = blank_app();
    app::Requests req;
    a.run(cmd::TogglePopup{4}, req);
    EXPECT_EQ(a.toggled_popup, 4);
    a.run(cmd::TogglePopup{9}, req);
    EXPECT_EQ(a.toggled_popup, 9);
    a.run(cmd::TogglePopup{9}, req);
    EXPECT_EQ(a.toggled_popup, 255);
}

TEST(Dispatcher, CopyRefusedOverSeveralAreasUntilTheAnchorMoves) {
    App a = fixture_app();
    a.select_areas({grid::Range::make(0, 0, 1, 0), grid::Range::make(0, 2, 1, 2)});
    app::Requests req;
    a.run(cmd::Copy{}, req);
    EXPECT_EQ(notice_text(a), app::SEVERAL_AREAS_TEXT);
    EXPECT_TRUE(a.notice->error);
    EXPECT_EQ(a.notice->expires, a.now + app::NOTICE_MS);
    EXPECT_FALSE(req.clipboard);
    // Only anchor and cursor move and the list of areas is not cleared, yet the copy now goes
    // through with C3 alone. Areas therefore count only while the anchor is where it was when they
    // were selected.
    a.anchor = a.cursor = {2, 2};
    a.run(cmd::Copy{}, req);
    ASSERT_TRUE(req.clipboard);
    EXPECT_EQ(*req.clipboard, "текст 3");
    EXPECT_EQ(notice_text(a), app::COPIED_TEXT);
}

TEST(Dispatcher, RedoWithNothingToRedoRepeatsAFillThatWorked) {
    KernelGuard guard;
    App a = fixture_app();
    app::Requests req;
    // The fill copies the top cell of the selection down with its references shifted, so the
    // formula of B1 reads "=A3*2" in B3.
    select(a, 0, 1, 2, 1);
    a.run(cmd::FillDown{}, req);
    EXPECT_EQ(a.book.input(0, 2, 1), "=A3*2");
    ASSERT_TRUE(a.last_command);
    EXPECT_TRUE(Cmd::eq(*a.last_command, cmd::FillDown{}));
    // A new edit leaves nothing to redo, so the Redo below falls back on the last command. It
    // fills the present selection, B1:B4, from the new B1, and B4 becomes "=A4+5".
    EXPECT_FALSE(a.apply({app::Edit{.input = "=A1+5", .sheet = 0, .row = 0, .col = 1}}));
    select(a, 0, 1, 3, 1);
    a.run(cmd::Redo{}, req);
    EXPECT_EQ(a.book.input(0, 3, 1), "=A4+5");

    // A different command that works comes in between, so that the failed fill afterwards can be
    // told apart: had it been remembered, last_command would be FillDown again.
    a.run(cmd::NumberFormat{"0.00"}, req);
    ASSERT_TRUE(Cmd::eq(*a.last_command, cmd::NumberFormat{"0.00"}));
    block_failure() = {.failing = 1};
    // The writing of cells now fails, so the fill ends in an error notice. A command that did not
    // work must not become the one that Redo repeats.
    book::kernel().write_block = failing_block_write;
    select(a, 0, 0, 3, 0);
    a.run(cmd::FillDown{}, req);
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->error);
    EXPECT_TRUE(Cmd::eq(*a.last_command, cmd::NumberFormat{"0.00"}));
}

TEST(Dispatcher, UndoWhileEditingRestoresOnlyTheEditorsText) {
    App a = fixture_app();
    ASSERT_FALSE(a.apply({app::Edit{.input = "77", .sheet = 0, .row = 0, .col = 0}}));
    a.cell_editor = edit::Editor::typed({0, 0, 0}, "набрано");
    app::Requests req;
    // With an editor open, Undo goes back only as far as the cell's stored "77", with the caret
    // after it. The step that wrote 77 stays on the stack for a later Undo and nothing is added to
    // redo.
    a.run(cmd::Undo{}, req);
    ASSERT_TRUE(a.cell_editor);
    EXPECT_EQ(a.cell_editor->text, "77");
    EXPECT_EQ(a.cell_editor->caret, 2u);
    EXPECT_EQ(a.undo.size(), 1u);
    EXPECT_TRUE(a.redo.empty());
    EXPECT_EQ(a.book.input(0, 0, 0), "77");
}

TEST(Dispatcher, InsertFunctionAtAndFontFamily) {
    App a = fixture_app();
    app::Requests req;
    const auto catalog = book::function_catalog(app::LOCALE);
    ASSERT_FALSE(catalog.empty());
    // The index equal to the catalog's size is one past its last entry. It must be ignored without
    // an editor or a notice, and not read beyond the list.
    a.run(cmd::InsertFunctionAt{static_cast<std::uint16_t>(catalog.size())}, req);
    EXPECT_FALSE(a.cell_editor);
    EXPECT_FALSE(a.notice);
    a.run(cmd::InsertFunctionAt{0}, req);
    ASSERT_TRUE(a.cell_editor);
    EXPECT_EQ(a.cell_editor->text, "=" + catalog[0].name + "(");
    // Dropped without a commit, so the unfinished formula does not reach the workbook before the
    // font commands run.
    a.cell_editor.reset();

    select(a, 0, 2, 0, 2);
    a.run(cmd::FontFamily{1}, req);
    EXPECT_EQ(book::cell_style(a.book, 0, 0, 2).font, "Arial");
    a.run(cmd::FontFamily{6}, req);
    EXPECT_EQ(book::cell_style(a.book, 0, 0, 2).font, "");
    // Changing the font twice must leave the rest of the cell's style alone; C1 is bold in the
    // fixture and has to stay so.
    EXPECT_TRUE(book::cell_style(a.book, 0, 0, 2).bold);
}

TEST(Dispatcher, ARefusedCommandLeavesNoNamePending) {
    App a = fixture_app();
    a.select_areas({grid::Range::make(0, 0, 0, 0), grid::Range::make(3, 0, 4, 0)});
    app::Requests req;
    // The fill is refused because of the two areas. Had it left its name waiting, the clear that
    // follows would be recorded under that name instead of "Очистка".
    a.run(cmd::FillDown{}, req);
    EXPECT_EQ(notice_text(a), app::SEVERAL_AREAS_TEXT);
    EXPECT_FALSE(a.pending_step_name);
    a.run(cmd::ClearContents{}, req);
    ASSERT_EQ(a.undo_names.size(), 1u);
    EXPECT_EQ(a.undo_names.back(), "Очистка");
    // A4 belongs to the second area, so clearing works on several areas at once where filling does
    // not, and still records one step.
    EXPECT_EQ(a.book.input(0, 3, 0), "");
}

TEST(Dispatcher, ARunningJobDropsEverythingButClose) {
    App a = fixture_app();
    // An empty job is enough, since its presence alone makes run drop commands. The four tried
    // cover contents, sheets, zoom and undo, and none is counted or answered with a notice, though
    // a repaint is still requested.
    a.bulk_job = app::BulkJob{};
    app::Requests req;
    select(a, 0, 0, 0, 0);
    for (Cmd c : {Cmd(cmd::ClearContents{}), Cmd(cmd::InsertSheet{}), Cmd(cmd::ZoomBy{0.5f}), Cmd(cmd::Undo{})})
        a.run(c, req);
    EXPECT_EQ(a.command_count, 0u);
    EXPECT_FALSE(a.notice);
    EXPECT_EQ(a.book.input(0, 0, 0), "10");
    EXPECT_EQ(a.book.sheet_count(), 3u);
    EXPECT_FLOAT_EQ(a.zoom, 1.0f);
    EXPECT_TRUE(req.repaint);
    // Close is not dropped but put off: it asks the job to cancel and marks it to close
    // afterwards. close_request stays unset, so the window does not go away while the job is still
    // running.
    a.run(cmd::Close{}, req);
    EXPECT_TRUE(a.bulk_job->close_after);
    EXPECT_TRUE(a.bulk_job->cancel->requested());
    EXPECT_FALSE(a.close_request);
}

TEST(Dispatcher, SeveralAreasTable) {
    // The numbers are command tags, that is, positions in the command variant, so a kind added
    // before the end shifts those after it and this table with them. The loop checks both
    // directions: a listed tag must be refused and an unlisted one let through.
    const std::set<int> refused = {25, 26, 27, 30, 47, 48, 49, 50,  51,  52,  72,  73, 74,
                                   75, 79, 81, 91, 92, 93, 98, 105, 124, 131, 153, 158};
    for (int tag = 0; tag < 165; ++tag)
        EXPECT_EQ(app::refused_on_several_areas(static_cast<std::uint8_t>(tag)), refused.contains(tag)) << tag;
}

}  // namespace TAVRINEL_FILE_LOCAL
