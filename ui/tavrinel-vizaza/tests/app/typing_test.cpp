// Typing into cells through the window's frames: what a commit stores, the
// undo step it leaves, the refusals that give the text back, and the
// completion proposed from the column.
#include "frame_harness.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/main/headless.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::edit::Editor;
using tavrinel_vizaza::grid::Range;

// Types the text over the active cell and commits it with Enter.
void enter(Window& w, const std::string& text) {
    // The text and the Enter each get a frame of their own, so an editor holding the text is there
    // before the key is handled, and callers can read the result of the commit as soon as enter
    // returns.
    w.type(text);
    w.frame();
    w.key(key::Enter);
    w.frame();
}

// Row first, then column, both counted from zero: cell(1, 0) is A2.
vz::Cell cell(std::uint32_t r, std::uint32_t c) {
    return {r, c};
}

// The input and the shown text part only for the formula, stored as "=1+2" and shown as 3. Two
// spaces count as content and are kept untrimmed.
TEST(Commit, TypedInputIsStored) {
    struct Case {
        const char* typed;
        const char* input;  // stored
        const char* text;   // shown
    } cases[] = {
        {"12", "12", "12"},          {"12,5", "12,5", "12,5"}, {"=1+2", "=1+2", "3"},
        {"слово", "слово", "слово"}, {"50%", "50%", "50%"},    {"  ", "  ", "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new window for each case starts the cursor at A1 with no undo steps, which the exact
        // cursor and the single step name below rely on.
        Window w(blank_app());
        w.frame();
        enter(w, c.typed);
        EXPECT_FALSE(w.app.cell_editor);
        EXPECT_EQ(w.app.book.input(0, 0, 0), c.input);
        EXPECT_EQ(w.app.book.text(0, 0, 0), c.text);
        EXPECT_EQ(w.app.cursor, cell(1, 0));
        ASSERT_EQ(w.app.undo_names.size(), 1u);
        EXPECT_EQ(w.app.undo_names.back(), "Ввод в A1");
        // The widening is asked for the cell just written, row 0, although the cursor has already
        // moved on to row 1.
        ASSERT_TRUE(w.app.widen_request);
        EXPECT_EQ(w.app.widen_request->row, 0u);
        EXPECT_EQ(w.app.widen_request->col, 0u);
    }
}

// The year takes exactly four digits, month and day one or two, with spaces allowed around the
// whole. The calendar counts too: 29 February passes in 2024, a leap year, and 30 February does
// not.
TEST(Commit, TypedIsoDateShape) {
    struct Case {
        const char* typed;
        bool date;
    } cases[] = {
        {"2026-12-30", true},   {" 2026-1-5 ", true},  {"2024-02-29", true},  {"2026-02-30", false},
        {"26-12-30", false},    {"2026/12/30", false}, {"30.12.2026", false}, {"2026-12-30x", false},
        {"12026-12-30", false}, {"2026-123-1", false}, {"2026--1", false},    {"", false},
    };
    // The format handed back is the same padded one even for " 2026-1-5 ", since it depends on the
    // shape being recognised and not on how many digits were typed.
    for (const Case& c : cases)
        EXPECT_EQ(vz::typed_format(c.typed), c.date ? std::optional<std::string>("yyyy-mm-dd") : std::nullopt)
            << c.typed;
}

// A date typed in a General cell shows as a date, in the step of its input;
// a cell with a format of its own keeps it.
TEST(Commit, TypedDateGetsADateFormat) {
    Window w(blank_app());
    w.frame();
    enter(w, "2026-12-30");
    EXPECT_EQ(w.app.book.text(0, 0, 0), "2026-12-30");
    EXPECT_EQ(w.app.book.format(0, 0, 0), "yyyy-mm-dd");
    EXPECT_EQ(w.app.undo_names.size(), 1u);
    Requests req;
    // Input and format were written under one step name, so a single Undo has to empty both. A
    // format left behind would make the next number typed there show as a date.
    w.app.run(vz::cmd::Undo{}, req);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "");
    EXPECT_EQ(w.app.book.format(0, 0, 0), "");

    // The format goes straight into the book, ahead of the typing. The date is then still
    // recognised and stored as a number, but shows through "0.00" as its day count, 46386,00.
    ASSERT_TRUE(w.app.book.set_format(0, 1, 0, "0.00"));
    w.app.anchor = w.app.cursor = cell(1, 0);
    w.frame();
    enter(w, "2026-12-30");
    EXPECT_EQ(w.app.book.format(0, 1, 0), "0.00");
    EXPECT_EQ(w.app.book.text(0, 1, 0), "46386,00");
}

// Enter after a run of Tabs goes down to the column the run started in, as
// LibreOffice and the usual spreadsheets do; any other move ends the run.
TEST(Commit, EnterAfterTabsGoesToTheRunsFirstColumn) {
    // A zero in keys is no key code but the mark for Shift+Tab. In "two runs" the first Enter goes
    // from C1 to A2 and starts afresh, so Tab to B2 and Enter end on A3, (2, 0). With the arrow,
    // Tab reaches B1, Right reaches C1 and drops the run, so Enter goes straight down to C2, (1,
    // 2).
    struct Case {
        const char* what;
        std::vector<std::uint32_t> keys;  // a '1' typed before each key but the arrows
        vz::Cell want;
    } cases[] = {
        {"A1 Tab B1 Tab C1 Enter", {key::Tab, key::Tab, key::Enter}, cell(1, 0)},
        {"one Tab", {key::Tab, key::Enter}, cell(1, 0)},
        {"Enter alone", {key::Enter}, cell(1, 0)},
        {"two runs", {key::Tab, key::Tab, key::Enter, key::Tab, key::Enter}, cell(2, 0)},
        {"an arrow between ends the run", {key::Tab, key::Right, key::Enter}, cell(1, 2)},
        {"Shift+Tab back inside the run keeps it", {key::Tab, key::Tab, 0, key::Enter}, cell(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(blank_app());
        w.frame();
        for (const std::uint32_t k : c.keys) {
            // The arrow is sent with no text before it, so no editor is open and it moves the
            // cursor instead of acting inside an edit.
            if (k == key::Right) {
                w.key(key::Right);
                w.frame();
                continue;
            }
            w.type("1");
            w.frame();
            if (k == 0)
                w.key(key::Tab, {true, false, false, false});
            else
                w.key(k);
            w.frame();
        }
        EXPECT_EQ(w.app.cursor, c.want);
    }
    // Without typing, Tab and Enter walk the same way.
    Window w(blank_app());
    w.frame();
    // Three Tabs reach D1, and Enter still returns to column A one row down, so the run is kept by
    // the moves and does not need commits.
    for (const std::uint32_t k : {key::Tab, key::Tab, key::Tab, key::Enter}) {
        w.key(k);
        w.frame();
    }
    EXPECT_EQ(w.app.cursor, cell(1, 0));
}

// A number or date that the column's width would show as "#" widens it,
// for an opened text file and for a longer format alike, unless the
// column's width was set.
TEST(Commit, ImportsAndLongerFormatsWidenTheirColumns) {
    const fs::path csv = scratch("widths.csv");
    write_all(csv, "Дата;Сумма;Текст\n15.01.2024;1234567,5;очень длинный текст в ячейке\n");
    Window w(blank_app());
    ASSERT_FALSE(w.app.open_path(csv.string()));
    w.frame();
    // A column with no width of its own gives no value, which value_or turns into 8.43. A column
    // that nothing widened then compares equal to narrow and fails the check.
    const double narrow = 8.43;
    EXPECT_GT(book::col_width(w.app.book, 0, 0).value_or(narrow), narrow) << "the date column";
    EXPECT_GT(book::col_width(w.app.book, 0, 1).value_or(narrow), narrow) << "the number column";
    EXPECT_GT(book::col_width(w.app.book, 0, 2).value_or(narrow), narrow) << "the text column";

    Window f(blank_app());
    f.frame();
    enter(f, "5");
    ASSERT_TRUE(f.app.book.set_format(0, 1, 0, "0.00"));
    // 45306 is the day count of 15 January 2024. It goes in as a plain number under "0.00", so the
    // later change to a long date lengthens the shown text without touching the input.
    ASSERT_FALSE(f.app.apply({vz::Edit{.input = "45306", .sheet = 0, .row = 1, .col = 0}}));
    f.app.anchor = f.app.cursor = cell(1, 0);
    f.frame();
    // Read after a frame with the short format in place, so growth is measured from that state and
    // widening done earlier cannot pass for the effect of the new format.
    const auto before = book::col_width(f.app.book, 0, 0);
    Requests req;
    f.app.run(vz::cmd::NumberFormat{"dddd, d mmmm yyyy"}, req);
    f.frame();
    EXPECT_GT(book::col_width(f.app.book, 0, 0).value_or(narrow), before.value_or(narrow));
    // A width of the user's own stays.
    f.app.set_col_width(1, 20);
    ASSERT_FALSE(f.app.apply({vz::Edit{.input = "45306", .sheet = 0, .row = 0, .col = 1}}));
    f.app.anchor = f.app.cursor = cell(0, 1);
    // The optional itself is compared, not a value_or of it, so losing the stored width would fail
    // as well as changing it.
    const auto own = book::col_width(f.app.book, 0, 1);
    f.app.run(vz::cmd::NumberFormat{"dddd, d mmmm yyyy"}, req);
    f.frame();
    EXPECT_EQ(book::col_width(f.app.book, 0, 1), own);
}

// With no editor open, commit_edit reports success but does nothing, not even the move of one row
// it is given. Anchor and cursor start on different cells so that a collapsed selection would show
// too.
TEST(Commit, NothingToCommit) {
    App a = blank_app();
    a.anchor = {2, 2};
    a.cursor = {4, 5};
    EXPECT_TRUE(a.commit_edit(1, 0));
    EXPECT_EQ(a.anchor, cell(2, 2));
    EXPECT_EQ(a.cursor, cell(4, 5));
    EXPECT_TRUE(a.undo.empty());
    EXPECT_FALSE(a.widen_request);
}

TEST(Commit, LineBreakTurnsWrappingOnInTheSameStep) {
    App a = blank_app();
    // The editor is put in place by hand, without a window or frames. The caret stands after "a",
    // so the break and the "b" are appended in order.
    a.cell_editor = Editor::typed({0, 0, 0}, "a");
    a.cell_editor->newline();
    a.cell_editor->insert("b");
    ASSERT_TRUE(a.commit_edit(1, 0));
    EXPECT_EQ(a.book.input(0, 0, 0), "a\nb");
    EXPECT_TRUE(book::cell_style(a.book, 0, 0, 0).wrap);
    // One name covers both the input and the wrap style, and the single undo_step below takes back
    // both. With two steps, the first undo would leave one of the two changes behind.
    ASSERT_EQ(a.undo_names, std::vector<std::string>{"Ввод в A1"});
    ASSERT_TRUE(a.fit_rows_request);
    EXPECT_EQ(a.fit_rows_request->range, (Range{0, 0, 0, 0}));
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    EXPECT_FALSE(book::cell_style(a.book, 0, 0, 0).wrap);
}

TEST(Commit, IntoAnotherSheetWhilePointing) {
    App a = blank_app();
    ASSERT_TRUE(a.add_sheet());
    // Adding a sheet makes it the active one, so the test goes back to sheet 0 first. This comes
    // before the editor is made because a real change of sheet commits whatever editor is open.
    a.switch_sheet(0);
    a.cell_editor = Editor::typed({1, 4, 2}, "=A1");
    a.active_sheet = 0;
    // The commit goes by the sheet, row and column the editor carries, not by the active sheet:
    // the formula lands in C5 of sheet 1, C5 of sheet 0 stays empty, and the view does not jump.
    ASSERT_TRUE(a.commit_edit(0, 0));
    EXPECT_EQ(a.book.input(1, 4, 2), "=A1");
    EXPECT_EQ(a.book.input(0, 4, 2), "");
    EXPECT_EQ(a.active_sheet, 0u);
    EXPECT_EQ(a.undo_names.back(), "Ввод в C5");
}

TEST(Commit, ValidationRules) {
    // Style 0 refuses the value, while 1 and 2 store it and only tell the user. The notice is
    // matched by its start, so text after the rule's message is allowed.
    struct Case {
        const char* what;
        std::uint8_t style;
        const char* message;
        bool stored;
        const char* notice;
    } cases[] = {
        {"stop, the workbook's own text", 0, "", false, "Значение"},
        {"stop with its message", 0, "только до 10", false, "только до 10"},
        {"warning", 1, "много", true, "много"},
        {"information", 2, "справка", true, "справка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(blank_app());
        // The 25 typed below lies outside the bounds 1 and 10, so the rule is broken in each case
        // and only style and message vary.
        book::ValidationRule rule{"1", "10", "", "", "", c.message, 1, 0, c.style};
        ASSERT_TRUE(w.app.book.add_validation_rule(0, Range{0, 0, 0, 0}, rule));
        w.frame();
        // Taken before the typing, so the exact expiry below also requires that frames alone do
        // not advance the clock.
        const std::uint64_t at = w.clock;
        enter(w, "25");
        ASSERT_TRUE(w.app.notice);
        EXPECT_TRUE(w.app.notice->text.starts_with(c.notice)) << w.app.notice->text;
        EXPECT_EQ(w.app.notice->error, !c.stored);
        if (c.stored) {
            EXPECT_EQ(w.app.book.input(0, 0, 0), "25");
            EXPECT_EQ(w.app.notice->expires, at + 4000);
            // The wait ends exactly on the expiry time, so a notice is gone at that moment and not
            // one tick later.
            w.wait(4000);
            w.frame();
            EXPECT_FALSE(w.app.notice);
        } else {
            EXPECT_EQ(w.app.book.input(0, 0, 0), "");
            EXPECT_TRUE(w.app.undo.empty());
            // A refusal does not time out like a warning. Notice, open editor, text and cursor all
            // stay, so the user can correct the value where it was typed.
            EXPECT_EQ(w.app.notice->expires, vz::NEVER);
            ASSERT_TRUE(w.app.cell_editor);
            EXPECT_EQ(w.app.cell_editor->text, "25");
            EXPECT_FALSE(w.app.cell_editor->suggestion);
            EXPECT_EQ(w.app.cursor, cell(0, 0));
        }
    }
}

TEST(Commit, StopRuleWithoutAMessage) {
    // Declared ahead of the window, so it is destroyed after it and outlasts any kernel call the
    // window makes while closing.
    KernelGuard guard;
    Window w(blank_app());
    ASSERT_TRUE(w.app.book.add_validation_rule(0, Range{0, 0, 0, 0}, {"1", "10", "", "", "", "", 1, 0, 0}));
    // The workbook may answer a broken rule with no text at all.
    book::kernel().validate_input = [](TavrinelBook*, std::uint32_t, std::uint32_t, std::uint32_t, const char*,
                                       std::uint8_t* ok, char*, std::uint64_t, std::uint64_t* length) noexcept {
        *ok = 0;
        // The broken rule is reported through ok while the call itself returns 0. The zero length
        // is the missing message, in whose place the app has to put the sentence checked below.
        if (length) *length = 0;
        return 0;
    };
    w.frame();
    enter(w, "25");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(
        w.app.notice->text.starts_with("Значение не соответствует ограничениям проверки данных для этой ячейки"));
    EXPECT_TRUE(w.app.cell_editor);
    EXPECT_TRUE(w.app.undo.empty());
}

TEST(Commit, FormulaThatDoesNotParseGivesTheTextBack) {
    Window w(blank_app());
    w.frame();
    enter(w, "=СУММ(1;");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with("Ошибка в формуле: ")) << w.app.notice->text;
    // The prefix alone is not enough: something must follow it to say what is wrong with the
    // formula.
    EXPECT_GT(w.app.notice->text.size(), std::string_view("Ошибка в формуле: ").size());
    EXPECT_TRUE(w.app.notice->error);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "=СУММ(1;");
    EXPECT_EQ(w.app.book.input(0, 0, 0), "");
    EXPECT_TRUE(w.app.undo.empty());
}

TEST(Commit, HostileInputs) {
    // A megabyte typed over a cell is stored whole or refused with the
    // workbook's text; either way no partial cell and the editor not lost.
    {
        Window w(blank_app());
        w.frame();
        enter(w, std::string(1 << 20, 'x'));
        const std::string stored = w.app.book.input(0, 0, 0);
        if (w.app.cell_editor) {
            EXPECT_EQ(stored, "");
            EXPECT_EQ(w.app.cell_editor->text.size(), std::size_t{1} << 20);
        } else {
            EXPECT_EQ(stored.size(), std::size_t{1} << 20);
        }
    }
    {
        // Ten thousand nested calls are balanced and well formed, so only their depth can be the
        // trouble. Storing and refusing both pass, as long as the process survives.
        std::string nested = "=";
        for (int i = 0; i < 10'000; ++i) nested += "ABS(";
        nested += "1";
        nested += std::string(10'000, ')');
        Window w(blank_app());
        w.frame();
        enter(w, nested);
        const std::string stored = w.app.book.input(0, 0, 0);
        EXPECT_TRUE(stored.empty() || stored == nested);
        // Ties both outcomes together: the editor stays open exactly when nothing was stored, so
        // the typed formula is always in one of the two places.
        EXPECT_EQ(w.app.cell_editor.has_value(), stored.empty());
    }
}

TEST(Commit, ListRuleOfAHundredThousandItems) {
    App a = blank_app();
    {
        auto batch = a.book.batch();
        // Column 25 is Z, and row r holds "v" and r, so Z1 has v0. The last item the list reads,
        // number 32,767, is therefore v32766, and v99999 sits in Z100000, inside the range but
        // past that limit.
        for (std::uint32_t r = 0; r < 100'000; ++r) ASSERT_TRUE(a.book.set_input(0, r, 25, "v" + std::to_string(r)));
        ASSERT_TRUE(batch.end());
    }
    auto rule = a.book.add_validation(0, Range{0, 0, 0, 0}, 3, 0, "=$Z$1:$Z$100000", "", "");
    ASSERT_TRUE(rule) << rule.error();
    // The workbook reads the first 32,767 items of a list; later ones are
    // refused like any value not in it.
    struct Case {
        const char* typed;
        bool stored;
    } cases[] = {{"v5", true}, {"v32766", true}, {"v99999", false}, {"нет в списке", false}};
    // The cases share one workbook, so a refusal must leave the value stored before it: after both
    // refused entries A1 still holds v32766.
    std::string last;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        a.cell_editor = Editor::typed({0, 0, 0}, c.typed);
        EXPECT_EQ(a.commit_edit(1, 0), c.stored);
        if (c.stored) last = c.typed;
        EXPECT_EQ(a.book.input(0, 0, 0), last);
        EXPECT_EQ(a.cell_editor.has_value(), !c.stored);
    }
}

TEST(Commit, SayExpiresAfterFourSeconds) {
    App a = blank_app();
    // The current time is passed in, which makes the expiry exact: 10,000 + 4,000 = 14,000
    // milliseconds.
    a.say("готово", false, 10'000);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->expires, 14'000u);
}

TEST(TypeIntoCell, OpensOrInserts) {
    App a = blank_app();
    a.anchor = a.cursor = {3, 1};
    // With nothing open the first call opens an editor on the active cell and leaves the caret
    // after the text. The second finds that editor and inserts at the caret, so "ab" becomes
    // "abв".
    a.type_into_cell("ab");
    ASSERT_TRUE(a.cell_editor);
    EXPECT_EQ(a.cell_editor->cell, (tavrinel_vizaza::edit::EditedCell{0, 3, 1}));
    EXPECT_EQ(a.cell_editor->caret, 2u);
    EXPECT_FALSE(a.cell_editor->typing);
    a.type_into_cell("в");
    EXPECT_EQ(a.cell_editor->text, "abв");
}

// Москва, москва and Мурманск above A5 going up, nearest first.
App moscow() {
    App a = blank_app();
    // input_cell answers with something only when it refuses, so EXPECT_FALSE here means the value
    // went in.
    EXPECT_FALSE(a.input_cell(3, 0, "Москва"));
    EXPECT_FALSE(a.input_cell(2, 0, "москва"));
    EXPECT_FALSE(a.input_cell(1, 0, "Мурманск"));
    a.anchor = a.cursor = {4, 0};
    return a;
}

TEST(Autocomplete, Suggestions) {
    // Matching ignores case and the proposal keeps the spelling of the nearest match, so "МО"
    // gives "Москва". "м" fits both towns and proposes nothing, and the whole word "москва" leaves
    // nothing to complete.
    struct Case {
        const char* typed;
        std::optional<std::string> suggestion;
    } cases[] = {
        {"мо", "Москва"},         {"МО", "Москва"},       {"м", std::nullopt},   {"мур", "Мурманск"},
        {"москва", std::nullopt}, {"12,5", std::nullopt}, {"=СУ", std::nullopt}, {" ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w(moscow());
        w.frame();
        w.type(c.typed);
        w.frame();
        ASSERT_TRUE(w.app.cell_editor);
        EXPECT_EQ(w.app.cell_editor->suggestion, c.suggestion);
    }
}

TEST(Autocomplete, ColumnTexts) {
    App a = moscow();
    // The spellings that differ only in case count as one, and the first met going up is kept:
    // A4's "Москва" over A3's "москва".
    EXPECT_EQ(a.column_texts(0, 4, 0), (std::vector<std::string>{"Москва", "Мурманск"}));
    // A gap ends the walk; numbers are passed over.
    ASSERT_FALSE(a.input_cell(6, 0, "Омск"));
    ASSERT_FALSE(a.input_cell(5, 0, "7"));
    ASSERT_FALSE(a.input_cell(8, 0, "Орёл"));
    EXPECT_EQ(a.column_texts(0, 4, 0), (std::vector<std::string>{"Москва", "Мурманск", "Омск"}));
    // Emptying A3 opens a gap right after A4, which cuts off "Мурманск" in A2 although it is still
    // in the column.
    ASSERT_FALSE(a.input_cell(2, 0, ""));
    EXPECT_EQ(a.column_texts(0, 4, 0), (std::vector<std::string>{"Москва", "Омск"}));
}

TEST(Autocomplete, CaretMovedOrFormulaBarClears) {
    App a = moscow();
    a.cell_editor = Editor::typed({0, 4, 0}, "мо");
    a.autocomplete();
    ASSERT_TRUE(a.cell_editor->suggestion);
    // The text is unchanged; only the caret has left its end. A suggestion continues the text from
    // there, so the earlier one must be taken away and not merely left unrenewed.
    a.cell_editor->left();
    a.autocomplete();
    EXPECT_FALSE(a.cell_editor->suggestion);
    a.cell_editor = Editor::make({0, 4, 0}, "мо", true);
    a.autocomplete();
    EXPECT_FALSE(a.cell_editor->suggestion);
}

TEST(Autocomplete, CommitStoresTheSuggestion) {
    Window w(moscow());
    w.frame();
    // The frame that enter runs before the key is where the completion appears, so Enter commits
    // "Москва" although only two letters were typed.
    enter(w, "мо");
    EXPECT_EQ(w.app.book.input(0, 4, 0), "Москва");
}

// The same typing through the headless program driver: text, keys and
// commands as the platform delivers them, the workbook then saved and read
// back by openpyxl.
TEST(HeadlessTyping, TypedCellsSaveAndReadBack) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = tavrinel_vizaza::headless::Headless::create(800, 600, 1.0f);
    ASSERT_TRUE(made) << made.error();
    auto& h = **made;
    namespace hk = tavrinel_vizaza::headless::key;
    for (const char* text : {"Москва", "12,5", "=B1*2"}) {
        h.type_text(text);
        h.key(hk::ENTER);
    }
    // A completion from the column above, taken by Enter.
    h.type_text("мо");
    h.key(hk::ENTER);
    // The fourth Enter left the cursor on the empty A5, and from there the jump lands on the last
    // filled cell, A4.
    h.key(key::Up, {false, true, false, false});
    EXPECT_EQ(h.app().cursor, (vz::Cell{3, 0}));
    h.app().anchor = h.app().cursor = {0, 1};
    h.type_text("7");
    h.key(hk::TAB);
    EXPECT_EQ(h.app().active_cell(), (vz::Cell{0, 2}));
    EXPECT_EQ(h.app().book.input(0, 3, 0), "Москва");
    // A3 was entered while B1 was still empty, so showing 14 means that the 7 typed later
    // recalculated it.
    EXPECT_EQ(h.app().book.text(0, 2, 0), "14");
    // Placed after the checks on the live workbook, so those have run whether or not openpyxl is
    // there.
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const std::string out = dump(h.app());
    // The typed "12,5" must come back as the number 12.5 and not as text, and A3 as its formula,
    // not its result.
    for (const char* line : {"cell A1 'Москва'", "cell A2 12.5", "cell A3 '=B1*2'", "cell A4 'Москва'", "cell B1 7"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// The engine's own words and where it stopped, counted as typed, and never
// the debugging form of its error value, by every way a formula is entered.
TEST(Commit, RefusedFormulaSaysWhereInTheUsersWords) {
    // Positions count characters from one, with the equals sign as the first. In "=СУММ(1;*2)" the
    // star is the 9th character but the 13th byte in UTF-8, so counting bytes would fail here.
    // "=1+" stops at 4, one past its end.
    const struct {
        const char* text;
        const char* want;
    } formulas[] = {
        {"=1+*2", "Ошибка в формуле: неожиданный символ «*» (знак 4)"},
        {"=СУММ(1;*2)", "Ошибка в формуле: неожиданный символ «*» (знак 9)"},
        {"=1+", "Ошибка в формуле: ожидалось значение (знак 4)"},
    };
    const struct {
        const char* how;
        Mods mods;
        bool selection;
    } ways[] = {{"Enter", {}, false}, {"Ctrl+Enter over a selection", ctrl, true}};
    for (const auto& way : ways) {
        for (const auto& f : formulas) {
            SCOPED_TRACE(std::string(way.how) + ": " + f.text);
            Window w(blank_app());
            // The anchor stays on A1, so moving the cursor alone selects A1:B3 for Ctrl+Enter to
            // fill.
            if (way.selection) w.app.cursor = {2, 1};
            w.frame();
            w.type(f.text);
            w.frame();
            w.key(key::Enter, way.mods);
            w.frame();
            ASSERT_TRUE(w.app.notice);
            EXPECT_EQ(w.app.notice->text, f.want);
            for (const char* debug : {"{", "}", "pos:", "ParseError", "message:", "\\\""})
                EXPECT_EQ(w.app.notice->text.find(debug), std::string::npos) << debug;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
