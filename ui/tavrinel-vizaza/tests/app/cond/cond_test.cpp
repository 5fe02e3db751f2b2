// The window's rule lists against the workbook's: every change stored as
// one step, undo storing the list before, a saved file read back into the
// window, the menu's actions and the dialog's checks, and the looks painted
// from the real workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/cond_record.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cond = tavrinel_vizaza::cond;
using cond::CondRule;

// The workbook's own rules in the window's form, to compare with cond_rules. A rule that from_ffi
// cannot turn back is left out, so it shows up as a shorter list.
std::vector<CondRule> in_book(const App& a, std::uint32_t sheet = 0) {
    std::vector<CondRule> out;
    for (const auto& r : a.book.cond_rules(sheet))
        if (auto rule = cond::from_ffi(r)) out.push_back(std::move(*rule));
    return out;
}

// Writes straight into the workbook and not through the app's apply, so the app's history gets no
// step and undo cannot take the cell back.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(a.book.set_input(a.active_sheet, row, col, text));
}

TEST(CondStore, IconSetTwiceThenClearingTheSelectionRemovesBoth) {
    App a = blank_app();
    select(a, 0, 0, 4, 1);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_ICON_SET, 3));
    // The same action again adds a second, equal rule; the list does not merge duplicates.
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_ICON_SET, 3));
    ASSERT_EQ(a.cond_rules[0].size(), 2u);
    EXPECT_EQ(std::get<cond::IconSet>(a.cond_rules[0][1].kind.v).name, "3Flags");
    // The window's list and the workbook's are two copies, and each change has to reach both in
    // the same order.
    EXPECT_EQ(in_book(a), a.cond_rules[0]);
    EXPECT_EQ(a.cond_rules[0][0].fill, cond::LOOKS[2].fill);
    // B3 alone, inside the A1:B5 of both rules: one shared cell is enough to remove them.
    select(a, 2, 1, 2, 1);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_CLEAR_SELECTION, 0));
    EXPECT_TRUE(a.cond_rules[0].empty());
    EXPECT_TRUE(in_book(a).empty());
}

// Clearing does not cut a rule's range down to what lies outside the selection; a rule that shares
// a cell with it goes as a whole.
TEST(CondStore, ClearingThroughOneCellRemovesTheWholeRule) {
    App a = blank_app();
    select(a, 0, 0, 99, 3);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_DUPLICATES, 0));
    // A201 lies outside the range cleared below, so this rule shows that the others are left
    // alone.
    select(a, 200, 0, 200, 0);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_UNIQUE, 0));
    select(a, 99, 3, 120, 5);  // one corner cell of A1:D100
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_CLEAR_SELECTION, 0));
    ASSERT_EQ(a.cond_rules[0].size(), 1u);
    EXPECT_TRUE(std::holds_alternative<cond::Unique>(a.cond_rules[0][0].kind.v));
}

// Clearing where there is no rule succeeds without a notice, and adds no step that undo would then
// take back to no effect.
TEST(CondStore, NoChangeNoStep) {
    App a = blank_app();
    const std::size_t steps = a.undo.size();
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_CLEAR_SHEET, 0));
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_CLEAR_SELECTION, 0));
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(CondStore, UndoAndRedoStoreTheListAndShowItsSheet) {
    App a = blank_app();
    ASSERT_TRUE(a.add_sheet());
    a.active_sheet = 1;
    select(a, 0, 0, 2, 2);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_COLOR_SCALE, 0));
    // A copy, since undo empties the list that redo must bring back.
    const auto added = a.cond_rules[1];
    // The other sheet is shown before undo and again before redo, so both must switch to the sheet
    // whose rules they change.
    a.active_sheet = 0;
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.active_sheet, 1u);
    EXPECT_TRUE(a.cond_rules[1].empty());
    EXPECT_TRUE(in_book(a, 1).empty());
    a.active_sheet = 0;
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.active_sheet, 1u);
    EXPECT_EQ(a.cond_rules[1], added);
    EXPECT_EQ(in_book(a, 1), added);
}

TEST(CondStore, WholeColumnsCutToTheUsedArea) {
    App a = blank_app();
    // B50 becomes the last used cell, which makes the used area A1:B50.
    put(a, 49, 1, "7");
    // Columns A to D over their full height. The cut works both ways: rows end at 50 and columns
    // at B, which gives {0, 0, 49, 1}.
    select(a, 0, 0, grid::ROWS - 1, 3);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_DATA_BAR, 0));
    ASSERT_EQ(a.cond_rules[0].size(), 1u);
    EXPECT_EQ(a.cond_rules[0][0].ranges, (std::vector<grid::Range>{{0, 0, 49, 1}}));
    // Past the used area there is nothing to cut to.
    select(a, 100, 0, grid::ROWS - 1, 3);
    // The command answers with a notice and the list keeps the one rule it had.
    EXPECT_EQ(a.run_cond_menu(cond::TAG_DATA_BAR, 0), "Выделите ячейки с данными");
    EXPECT_EQ(a.cond_rules[0].size(), 1u);
}

TEST(CondStore, OpeningASavedFileFillsTheWindowsLists) {
    App a = blank_app();
    put(a, 0, 0, "1");
    select(a, 0, 0, 3, 0);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_AVERAGE, 1));
    // The submenu lists ten periods; a payload beyond them is taken too, and has to come back from
    // the file the same.
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_DATE_PERIOD, 40));
    ASSERT_FALSE(a.apply_cond_gallery(false, 20));
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    App b = blank_app();
    auto opened = book::Book::open(file.string());
    ASSERT_TRUE(opened) << opened.error();
    b.book = std::move(*opened);
    // Putting a new book in place does not touch cond_rules, which is a separate member; the lists
    // are compared after reset_view has filled them from the book.
    b.reset_view();
    ASSERT_EQ(b.cond_rules.size(), 1u);
    // The file keeps no look for a scale: its fill and font are not compared.
    const auto lookless = [](std::vector<CondRule> rules) {
        // Works on copies, so both sides are stripped for the comparison and the apps keep their
        // lists. Rules of other kinds keep fill and font and are compared in full.
        for (auto& r : rules)
            if (std::holds_alternative<cond::ColorScale>(r.kind.v)) r.fill = r.font = std::nullopt;
        return rules;
    };
    EXPECT_EQ(lookless(b.cond_rules[0]), lookless(a.cond_rules[0]));
    fs::remove(file);
}

TEST(CondGallery, TilesCapAndCarryTheTablesColours) {
    App a = blank_app();
    select(a, 0, 0, 9, 0);
    app::Requests req;
    // A tile number past the table is pulled back to its last entry: 20 stores the same scale as
    // 11.
    a.run(app::cmd::CondGallery{20}, req);
    a.run(app::cmd::DataBar{9}, req);
    ASSERT_EQ(a.cond_rules[0].size(), 2u);
    EXPECT_EQ(std::get<cond::ColorScale>(a.cond_rules[0][0].kind.v), cond_gallery::scale_kind(11));
    EXPECT_EQ(std::get<cond::DataBar>(a.cond_rules[0][1].kind.v).color, 0xD6007Bu);
    const struct {
        std::uint32_t row;
        // Value, colour and kind of each point. A scale of three colours has its middle at the
        // 50th percentile; one of two colours has just the lowest and the highest point.
        std::vector<cond::ScalePoint> points;
    } cases[] = {
        {0,
         {{0, 0xF8696B, cond::POINT_LOWEST},
          {50, 0xFFEB84, cond::POINT_PERCENTILE},
          {0, 0x63BE7B, cond::POINT_HIGHEST}}},
        {5,
         {{0, 0x5A8AC6, cond::POINT_LOWEST},
          {50, 0xFCFCFF, cond::POINT_PERCENTILE},
          {0, 0xF8696B, cond::POINT_HIGHEST}}},
        {6, {{0, 0xF8696B, cond::POINT_LOWEST}, {0, 0xFCFCFF, cond::POINT_HIGHEST}}},
        {11, {{0, 0x63BE7B, cond::POINT_LOWEST}, {0, 0xFFEF9C, cond::POINT_HIGHEST}}},
    };
    for (const auto& c : cases) EXPECT_EQ(cond_gallery::scale_kind(c.row).points, c.points) << c.row;
    // A scale without a middle colour shows the mean of its two ends, channel by channel and
    // rounded up at a half: from F8696B and FCFCFF, red is 250 (FA), green 178.5 becomes 179 (B3),
    // blue is 181 (B5).
    EXPECT_EQ(cond_gallery::middle_stripe(cond_gallery::SCALES[6]), 0xFAB3B5u);
}

TEST(CondGallery, PercentileAndPercentMiddlesDifferOnSkewedData) {
    App a = blank_app();
    // The outlier pulls the two middles apart: the median is 3, while half of the way from 1 to
    // 100 is 50.5.
    const std::vector<std::string> values{"1", "2", "3", "4", "100"};
    for (std::uint32_t r = 0; r < values.size(); ++r) put(a, r, 0, values[r]);
    select(a, 0, 0, 4, 0);
    ASSERT_FALSE(a.apply_cond_gallery(false, 0));  // percentile 50: the middle colour on 3
    auto p = a.cond_paints({0, 0, 10, 5});
    EXPECT_EQ(p.at(cond::cell_key(2, 0)).fill, 0xFFEB84u);
    // The first scale has to go, or both would cover the cell and the colour read below would not
    // be the second one's.
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_CLEAR_SHEET, 0));
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_COLOR_SCALE, 0));  // percent 50: the middle at 50.5
    p = a.cond_paints({0, 0, 10, 5});
    // Against a middle of 50.5 the value 3 lies about 4 % of the way up from the lowest point, so
    // its colour stays near the lowest one.
    EXPECT_NE(p.at(cond::cell_key(2, 0)).fill, 0xFFEB84u);
}

TEST(CondDialog, ChecksAndTheRulesItGives) {
    const struct {
        std::uint8_t sub;
        // Typed as a user would, with a decimal comma and stray spaces. Bounds may come in either
        // order, since 20 and 5 give 5 to 20, and a count is rounded, since 2,6 gives 3.
        const char *first, *second;
        // Set when the texts make a rule, empty when they are refused. Text for equality is stored
        // as a quoted formula string with inner quotes doubled; a formula loses one leading "=",
        // so "==A1" keeps "=A1".
        std::optional<cond::CondKind> kind;
        // The notice quotes the text without its outer spaces, and names the first bad field when
        // both are bad, as with x and y.
        std::string notice;
    } cases[] = {
        {cond::SUB_GREATER, "  ", "", {}, "Введите значение"},
        {cond::SUB_GREATER, "abc", "", {}, "«abc» — не число"},
        {cond::SUB_GREATER, "3,5", "", cond::CondKind{cond::CellIs{4, "3,5", ""}}, ""},
        {cond::SUB_LESS, "-2", "", cond::CondKind{cond::CellIs{5, "-2", ""}}, ""},
        {cond::SUB_BETWEEN, "20", "5", cond::CondKind::between(5, 20), ""},
        {cond::SUB_BETWEEN, "x", "y", {}, "«x» — не число"},
        {cond::SUB_BETWEEN, "1", " y ", {}, "«y» — не число"},
        {cond::SUB_EQUAL, "3,5", "", cond::CondKind{cond::CellIs{2, "3,5", ""}}, ""},
        {cond::SUB_EQUAL, "say \"hi\"", "", cond::CondKind{cond::CellIs{2, "\"say \"\"hi\"\"\"", ""}}, ""},
        {cond::SUB_CONTAINS, " кот ", "", cond::CondKind{cond::ContainsText{"кот"}}, ""},
        {cond::SUB_FIRST, "10", "", cond::CondKind{cond::Top10{false, false, 10}}, ""},
        {cond::SUB_LAST, "2,6", "", cond::CondKind{cond::Top10{true, false, 3}}, ""},
        {cond::SUB_FIRST, "0", "", {}, "Число — от 1 до 1000"},
        {cond::SUB_FIRST, "1001", "", {}, "Число — от 1 до 1000"},
        {cond::SUB_FORMULA, "=A1>2", "", cond::CondKind{cond::Expression{"A1>2"}}, ""},
        {9, "==A1", "", cond::CondKind{cond::Expression{"=A1"}}, ""},
    };
    for (const auto& c : cases) {
        const auto got = cond::rule_from_texts(c.sub, c.first, c.second);
        if (c.kind) {
            ASSERT_TRUE(got) << c.first << ": " << got.error();
            EXPECT_EQ(*got, *c.kind) << c.first;
        } else {
            ASSERT_FALSE(got) << c.first;
            EXPECT_EQ(got.error(), c.notice);
        }
    }
}

TEST(CondDialog, FirstTenOpensWithTenAndConfirmsWithLookZero) {
    App a = blank_app();
    // Tag and payload come from the submenu itself, so the test follows what a click on that item
    // sends.
    const auto items = cond::cond_sub_items(0);
    ASSERT_EQ(items[0].first, "Первые 10 элементов…");
    ASSERT_FALSE(a.run_cond_menu(items[0].second.tag, items[0].second.payload));
    ASSERT_TRUE(a.cond_dialog);
    EXPECT_EQ(a.cond_dialog->first.text, "10");
    // The caret stands after the two digits.
    EXPECT_EQ(a.cond_dialog->first.caret, 2u);
    EXPECT_EQ(cond::dialog_title(a.cond_dialog->sub_kind), "Форматировать первые N элементов");
    ASSERT_FALSE(a.confirm_cond_dialog());
    EXPECT_FALSE(a.cond_dialog);
    ASSERT_EQ(a.cond_rules[0].size(), 1u);
    // Counted from the top, as a number of cells and not a percentage.
    EXPECT_EQ(a.cond_rules[0][0].kind, (cond::CondKind{cond::Top10{false, false, 10}}));
    EXPECT_EQ(a.cond_rules[0][0].fill, cond::LOOKS[0].fill);
    // A refused text keeps the dialog with its text.
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_OPEN_DIALOG, cond::SUB_GREATER));
    // Set directly, to stand for what the user typed over the proposal.
    a.cond_dialog->first.text = "много";
    EXPECT_EQ(a.confirm_cond_dialog(), "«много» — не число");
    ASSERT_TRUE(a.cond_dialog);
    EXPECT_EQ(a.cond_dialog->first.text, "много");
}

// "Больше…" and "Меньше…" open on the selection's mean, as the peers
// propose it; a selection without numbers leaves the field empty.
TEST(CondDialog, GreaterAndLessProposeTheSelectionsMean) {
    // The mean counts numeric cells only: a text beside 5 still gives 5. 20, 20,75 and 21 add up
    // to 61,75, a third of which is shown as 20,58333333 with a decimal comma. "Между…" proposes
    // nothing.
    struct Case {
        std::uint8_t sub;
        std::vector<std::string> inputs;  // down A1
        const char* want;
    } cases[] = {
        {cond::SUB_GREATER, {"10", "20", "30"}, "20"}, {cond::SUB_LESS, {"20", "20,75", "21"}, "20,58333333"},
        {cond::SUB_GREATER, {"текст", "5"}, "5"},      {cond::SUB_GREATER, {"текст"}, ""},
        {cond::SUB_BETWEEN, {"10", "20"}, ""},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        std::vector<app::Edit> edits;
        for (std::uint32_t r = 0; r < c.inputs.size(); ++r)
            edits.push_back(app::Edit{.input = c.inputs[r], .sheet = 0, .row = r, .col = 0});
        ASSERT_FALSE(a.apply(std::move(edits)));
        // The selection ends at the last input. A case needs at least one, because size() - 1
        // would wrap around for none.
        select(a, 0, 0, static_cast<std::uint32_t>(c.inputs.size() - 1), 0);
        ASSERT_FALSE(a.run_cond_menu(cond::TAG_OPEN_DIALOG, c.sub));
        ASSERT_TRUE(a.cond_dialog);
        EXPECT_EQ(a.cond_dialog->first.text, c.want) << c.inputs.size();
        EXPECT_EQ(a.cond_dialog->first.selected_text(), c.want) << "selected, so typing replaces it";
        // Tests the first character, so this part runs for a non-empty proposal. The dialog must
        // accept its own text, decimal comma included.
        if (*c.want != 0) {
            ASSERT_FALSE(a.confirm_cond_dialog()) << "the proposal is a number the rule takes";
        }
    }
}

TEST(CondMenu, RowsAndSubmenus) {
    const auto& rows = cond::menu_rows();
    ASSERT_EQ(rows.size(), 16u);
    // An action is a tag and a payload. Tag 0 opens the dialog for the kind in the payload, and
    // tag 8 opens the submenu the payload numbers: 0 first and last values, 1 icon sets, 2 dates.
    const struct {
        std::size_t row;
        std::string_view label;
        cond::CondMenu action;
    } menu[] = {
        {0, "Больше…", {0, 0}},
        {2, "Между…", {0, 2}},
        {5, "Повторяющиеся значения", {1, 0}},
        {7, "Первые и последние значения ▸", {8, 0}},
        {8, "Дата ▸", {8, 2}},
        {9, "Гистограммы ▸", {4, 0}},
        {10, "Цветовые шкалы ▸", {3, 0}},
        {11, "Наборы значков ▸", {8, 1}},
        {12, "Создать правило с формулой…", {0, 7}},
        {13, "Удалить правила из выделенных ячеек", {5, 0}},
        {14, "Удалить правила со всего листа", {6, 0}},
        {15, "Управление правилами…", {7, 0}},
    };
    for (const auto& m : menu) {
        EXPECT_EQ(rows[m.row].label, m.label);
        EXPECT_EQ(rows[m.row].action, m.action) << m.label;
    }
    // The same submenu numbers as in the payloads of tag 8 above. For the icon sets and dates
    // checked here, the payload equals the item's index.
    const struct {
        std::uint8_t submenu;
        std::size_t index;
        std::string label;
        cond::CondMenu action;
    } subs[] = {
        {0, 1, "Первые 10 %", {9, 0}},
        {0, 3, "Последние 10 %", {9, 1}},
        {0, 5, "Ниже среднего", {10, 1}},
        {1, 0, "Значки: 3 стрелки (цветные)", {11, 0}},
        {1, 7, "Значки: 5 оценок", {11, 7}},
        {2, 0, "Дата: сегодня", {12, 0}},
        {2, 3, "Дата: за последние 7 дней", {12, 3}},
        {2, 9, "Дата: в следующем месяце", {12, 9}},
    };
    for (const auto& s : subs) {
        const auto items = cond::cond_sub_items(s.submenu);
        // Checked before indexing, so a submenu that has become shorter fails the test and does
        // not read past its end.
        ASSERT_LT(s.index, items.size());
        EXPECT_EQ(items[s.index].first, s.label);
        EXPECT_EQ(items[s.index].second, s.action) << s.label;
    }
    EXPECT_EQ(cond::cond_sub_items(0).size(), 6u);
    EXPECT_EQ(cond::cond_sub_items(1).size(), 8u);
    EXPECT_EQ(cond::cond_sub_items(2).size(), 10u);
    // A number with no submenu gives an empty list, not an error.
    EXPECT_TRUE(cond::cond_sub_items(3).empty());
}

TEST(CondPaints, FromTheWorkbook) {
    App a = blank_app();
    // A1:A4 hold 0, 10, 20 and 30, so the threshold of 15 falls between the second and the third
    // row.
    for (std::uint32_t r = 0; r < 4; ++r) put(a, r, 0, std::to_string(r * 10));
    put(a, 0, 1, "кот");
    // Differs from B1 in case alone and must still count as its duplicate.
    put(a, 1, 1, "КОТ");
    put(a, 0, 3, "x");  // the used area reaches past column C
    select(a, 0, 0, 3, 0);
    a.cond_dialog = cond::open_dialog(cond::SUB_GREATER);
    a.cond_dialog->first.text = "15";
    ASSERT_FALSE(a.confirm_cond_dialog());
    select(a, 0, 1, 3, 1);
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_DUPLICATES, 0));
    select(a, 0, 2, 3, 2);
    a.cond_dialog = cond::open_dialog(cond::SUB_FORMULA);
    // $A fixes the column while the row follows the cell, so C3 tests A3, which is 20, and C2
    // tests A2, which is 10.
    a.cond_dialog->first.text = "=$A1>15";
    ASSERT_FALSE(a.confirm_cond_dialog());
    const auto p = a.cond_paints({0, 0, 50, 10});
    // A cell that no rule hits has no entry in the map, so looking for its key is enough.
    const auto filled = [&](std::uint32_t r, std::uint32_t c) { return p.contains(cond::cell_key(r, c)); };
    EXPECT_FALSE(filled(1, 0));
    EXPECT_TRUE(filled(2, 0));
    EXPECT_TRUE(filled(3, 0));
    EXPECT_TRUE(filled(0, 1));
    EXPECT_TRUE(filled(1, 1));
    EXPECT_EQ(p.at(cond::cell_key(2, 0)).fill, cond::LOOKS[0].fill);
    // A formula rule tests empty cells too, within the used area.
    EXPECT_FALSE(filled(1, 2));
    EXPECT_TRUE(filled(2, 2));
    EXPECT_TRUE(filled(3, 2));
}

// Looks kept between frames must not outlive the data they came from. After each random edit, undo
// or redo, what the app gives is compared with an evaluation that reads the workbook anew.
TEST(CondPaints, EveryFrameAfterEditsAndUndoEqualsAFreshEvaluation) {
    App a = blank_app();
    // A fixed seed, so a failing round comes back on the next run.
    std::uint32_t seed = 12345;
    // A linear congruential generator. The unsigned state wraps at 32 bits, and the comma operator
    // returns bits 16 to 30 of the new state, a number from 0 to 32767.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (std::uint32_t r = 0; r < 30; ++r) put(a, r, 0, std::to_string(next() % 50));
    select(a, 0, 0, 29, 0);
    // These kinds weigh a cell against the others in the range, so one edit can change the looks
    // of cells it did not touch.
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_AVERAGE, 0));
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_TOP_PERCENT, 1));
    ASSERT_FALSE(a.apply_cond_gallery(false, 3));
    ASSERT_FALSE(a.apply_cond_gallery(true, 1));
    ASSERT_FALSE(a.run_cond_menu(cond::TAG_ICON_SET, 6));
    // Ends at row 21 while the rules reach row 30: cells out of view still count towards the
    // averages, ranks and scales.
    const grid::Range view{0, 0, 20, 3};
    for (int round = 0; round < 40; ++round) {
        const auto kept = a.cond_paints(view);
        // Gives the evaluator its cells straight from the workbook and keeps nothing from one
        // round to the next.
        struct Fresh final : cond::Source {
            const book::Book& b;
            explicit Fresh(const book::Book& book) : b(book) {}
            std::pair<std::uint32_t, std::uint32_t> used() const override { return b.used_range(0); }
            std::vector<cond::Cell> block(const grid::Range& r) const override {
                std::vector<cond::Cell> out;
                for (const auto& c : b.range_cells(0, r.first_row, r.first_col, r.last_row, r.last_col)) {
                    cond::Cell x;
                    // A number passes on its value, an empty cell stays a default Cell, and
                    // whatever else the workbook holds counts as text.
                    if (const double* d = std::get_if<double>(&c.value))
                        x = {cond::Kind::Number, *d, c.text};
                    else if (!std::holds_alternative<book::EmptyValue>(c.value))
                        x = {cond::Kind::Text, 0, c.text};
                    // Empty cells are added too, so the result has one entry for each cell that
                    // range_cells returned.
                    out.push_back(x);
                }
                return out;
            }
            // None of the rules above is a formula, so there is no hit to report.
            bool formula_hit(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
        } fresh(a.book);
        ASSERT_EQ(kept, cond::evaluate(a.cond_rules[0], fresh, view)) << round;
        // Undo can go back past the edits and take away the rules as well, so the comparison also
        // covers shorter lists. The starting numbers stay, as they were put in without a step.
        switch (next() % 3) {
            case 0: {
                app::Edit e;
                e.input = std::to_string(next() % 100);
                e.row = next() % 30;
                ASSERT_FALSE(a.apply({e}));
                break;
            }
            case 1:
                (void)a.undo_step();
                break;
            // The result is dropped, as for undo: having nothing to redo is an ordinary round
            // here.
            default:
                (void)a.redo_step();
                break;
        }
    }
}

TEST(CondHostile, TenThousandRulesWholeSheetAndExtremeNumbers) {
    App a = blank_app();
    // The distance between these two is 2e308, more than a double can hold, so a plain subtraction
    // of the ends would give infinity.
    put(a, 0, 0, "1e308");
    put(a, 1, 0, "-1e308");
    put(a, 2, 0, "5");
    put(a, 0, 1, "7");
    put(a, 1, 1, "7");
    std::vector<CondRule> rules;
    const grid::Range sheet{0, 0, grid::ROWS - 1, grid::COLS - 1};
    const auto add = [&](cond::CondKind k, grid::Range r) {
        CondRule rule;
        rule.ranges = {r};
        rule.kind = std::move(k);
        rule.fill = 0x00FF00;
        rules.push_back(std::move(rule));
    };
    // Ten thousand rules of one cell each, down column D, apart from the cells whose looks are
    // checked below.
    for (std::uint32_t i = 0; i < 10'000; ++i) add({cond::CellIs{4, "0", ""}}, {i, 3, i, 3});
    add({cond::default_scale()}, sheet);
    add({cond::DataBar{0x638EC6}}, sheet);
    add({cond::Average{3, false, true}}, sheet);
    add({cond::Duplicates{}}, sheet);
    auto icons = std::get<cond::IconSet>(cond::CondKind::icons("3Arrows").v);
    // Percentages below 0 and above 100, and a number far past most data: thresholds that a file
    // may carry and that still have to yield an icon.
    icons.points = {{-500, 0, cond::POINT_PERCENT}, {500, 0, cond::POINT_PERCENT}, {1e300, 0, cond::POINT_NUMBER}};
    add({icons}, sheet);
    a.store_conds(0, rules);
    // Reads the list back from the workbook, so the size below counts the rules the book really
    // took: 10,000 and the five over the whole sheet.
    a.reload_conds(0);
    ASSERT_EQ(a.cond_rules[0].size(), rules.size());
    const auto p = a.cond_paints({0, 0, 45, 20});
    ASSERT_TRUE(p.contains(cond::cell_key(0, 0)));
    EXPECT_TRUE(p.at(cond::cell_key(0, 0)).fill);
    EXPECT_TRUE(p.at(cond::cell_key(1, 0)).bar);
    EXPECT_EQ(p.at(cond::cell_key(0, 1)).fill, p.at(cond::cell_key(1, 1)).fill);  // equal numbers, one colour
    EXPECT_TRUE(p.at(cond::cell_key(2, 0)).icon);
    // Listed in the manager, whose areas field refuses what is no range.
    select(a, 0, 0, 0, 0);
    a.open_cond_manager();
    ASSERT_TRUE(a.cond_manager);
    // A1 meets the five whole-sheet rules and none of those in column D.
    EXPECT_EQ(a.cond_manager->visible({0, 0, 0, 0}).size(), 5u);
    // With this set, the list shows the sheet's rules whatever the selection passed to visible.
    a.cond_manager->whole_sheet = true;
    EXPECT_EQ(a.cond_manager->visible({0, 0, 0, 0}).size(), rules.size());
    // About a million letters with no row number: the field must answer with a refusal.
    a.cond_manager->applies.text = std::string(1 << 20, 'A');
    EXPECT_TRUE(a.cond_manager->commit_applies());
    // XFD is the last of the 16,384 columns, so XFE is the first name past the sheet.
    a.cond_manager->applies.text = "A1:XFE1";
    EXPECT_EQ(a.cond_manager->commit_applies(), "«A1:XFE1» — не диапазон");
}

// Quick analysis's formatting tiles, each over A1:B4 with one rule there
// already: the rule it adds as one step, the dialog it opens, or clearing.
TEST(CondStore, QuickAnalysisFormattingTiles) {
    const struct {
        std::uint8_t tile;
        // Counted with the rule already there: 2 when the tile adds one, 1 when it just opens the
        // dialog, 0 when it clears.
        std::size_t rules;  // after the tile
        bool dialog;
    } cases[] = {{0, 2, false}, {1, 2, false}, {2, 1, true}, {3, 2, false}, {4, 0, false}};
    for (const auto& c : cases) {
        App a = blank_app();
        select(a, 0, 0, 3, 1);
        ASSERT_FALSE(a.run_cond_menu(cond::TAG_UNIQUE, 0));
        const std::size_t steps = a.undo.size();
        ASSERT_FALSE(a.run_quick(0, c.tile)) << int(c.tile);
        ASSERT_EQ(a.cond_rules[0].size(), c.rules) << int(c.tile);
        EXPECT_EQ(a.cond_dialog.has_value(), c.dialog) << int(c.tile);
        if (c.dialog) EXPECT_EQ(a.cond_dialog->sub_kind, cond::SUB_GREATER);
        // Opening the dialog changes no rule yet, so it adds no step; adding and clearing add one
        // each.
        EXPECT_EQ(a.undo.size(), steps + (c.dialog ? 0 : 1)) << int(c.tile);
        EXPECT_EQ(in_book(a), a.cond_rules[0]) << int(c.tile);
        // The new rule goes after the one already there and covers the selection, A1:B4.
        if (c.rules == 2) EXPECT_EQ(a.cond_rules[0][1].ranges, (std::vector<grid::Range>{{0, 0, 3, 1}}));
    }
    App a = blank_app();
    select(a, 0, 0, 3, 1);
    // On a sheet without rules, tiles 0, 1 and 3 run one after another; each adds its rule at the
    // end, so their kinds are found at 0, 1 and 2.
    ASSERT_FALSE(a.run_quick(0, 0));
    EXPECT_EQ(a.cond_rules[0][0].kind, (cond::CondKind{cond::DataBar{0x638EC6}}));
    EXPECT_EQ(a.cond_rules[0][0].fill, cond::LOOKS[2].fill);
    ASSERT_FALSE(a.run_quick(0, 1));
    EXPECT_EQ(a.cond_rules[0][1].kind, (cond::CondKind{cond::default_scale()}));
    ASSERT_FALSE(a.run_quick(0, 3));
    EXPECT_EQ(a.cond_rules[0][2].kind, (cond::CondKind{cond::Duplicates{}}));
    // Duplicates take the first look of the table, while the data bar above takes the third.
    EXPECT_EQ(a.cond_rules[0][2].fill, cond::LOOKS[0].fill);
}

}  // namespace TAVRINEL_FILE_LOCAL
