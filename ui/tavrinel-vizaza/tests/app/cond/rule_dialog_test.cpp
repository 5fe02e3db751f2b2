// The new-rule dialog in frames of the window: typing into its fields,
// choosing a look, confirming with Enter or "ОК", the checks that keep it
// open, and closing without a change.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/app/cond/rule_dialog.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;

// An App without a notice gives an empty text, so the result can be compared or streamed into a
// failure message without a check first.
std::string notice(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

// The window with the dialog of `sub` open over A1:A5, after its first frame.
Window opened(std::uint8_t sub) {
    // The selection is made before the menu runs, because the confirmed rule is expected to carry
    // exactly these cells: rows 0 to 4 of column 0. A false result from the menu call means the
    // dialog opened. That check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    App a = blank_app();
    select(a, 0, 0, 4, 0);
    Window w(std::move(a));
    w.frame();
    EXPECT_FALSE(w.app.run_cond_menu(cond::TAG_OPEN_DIALOG, sub));
    w.frame();
    return w;
}

void typed(Window& w, const std::string& text) {
    w.type(text);
    w.frame();
}

void pressed(Window& w, std::uint32_t code) {
    w.key(code);
    w.frame();
}

// The first text, and the second after Tab when there is one.
void fill(Window& w, const std::string& first, const std::string& second) {
    // An empty first text leaves the field as the dialog filled it, and an empty second sends no
    // Tab, so the focus stays in the first field.
    typed(w, first);
    if (second.empty()) return;
    pressed(w, key::Tab);
    typed(w, second);
}

TEST(CondRuleDialog, ConfirmingAddsTheRuleOfItsTextsAndLook) {
    // The expected kinds show what becomes of the typed text: " 3,5 " loses its outer spaces but
    // keeps the comma, a"b turns into a quoted literal with the inner quote doubled, "=A1>0" drops
    // its equals sign, and the bounds 20 and 5 come out in ascending order. For SUB_LAST the typed
    // 0 lands after the 10 already there, giving 100.
    const struct {
        std::uint8_t sub;
        std::string first, second;  // typed; the second after Tab
        std::size_t look;
        cond::CondKind kind;
    } cases[] = {
        {cond::SUB_GREATER, "7", "", 0, {cond::CellIs{4, "7", ""}}},
        {cond::SUB_LESS, " 3,5 ", "", 2, {cond::CellIs{5, "3,5", ""}}},
        {cond::SUB_BETWEEN, "20", "5", 1, cond::CondKind::between(5, 20)},
        {cond::SUB_EQUAL, "a\"b", "", 0, {cond::CellIs{2, "\"a\"\"b\"", ""}}},
        {cond::SUB_CONTAINS, "кот", "", 1, {cond::ContainsText{"кот"}}},
        {cond::SUB_FIRST, "", "", 0, {cond::Top10{false, false, 10}}},  // "10" is there already
        {cond::SUB_LAST, "0", "", 0, {cond::Top10{true, false, 100}}},
        {cond::SUB_FORMULA, "=A1>0", "", 2, {cond::Expression{"A1>0"}}},
    };
    for (const auto& c : cases) {
        Window w = opened(c.sub);
        fill(w, c.first, c.second);
        // The look is clicked after the typing, so the Enter that follows also shows that a click
        // on a look does not stop the key from confirming.
        ASSERT_TRUE(click_and_settle(w, cond::LOOKS[c.look].label)) << int(c.sub);
        pressed(w, key::Enter);
        EXPECT_FALSE(w.app.cond_dialog) << int(c.sub);
        // This has to be an ASSERT, since the next line takes the first rule and would read past
        // an empty list. The notice in the message tells why no rule was added.
        ASSERT_EQ(w.app.cond_rules[0].size(), 1u) << int(c.sub) << " " << notice(w.app);
        const auto& rule = w.app.cond_rules[0][0];
        EXPECT_EQ(rule.kind, c.kind) << int(c.sub);
        EXPECT_EQ(rule.fill, cond::LOOKS[c.look].fill) << int(c.sub);
        EXPECT_EQ(rule.font, cond::LOOKS[c.look].font) << int(c.sub);
        EXPECT_EQ(rule.ranges, (std::vector<grid::Range>{{0, 0, 4, 0}})) << int(c.sub);
        EXPECT_EQ(w.app.undo.size(), 1u) << int(c.sub);
    }
}

TEST(CondRuleDialog, ARefusedTextKeepsTheDialogAndSaysWhy) {
    // With "y" and "x" both refused, the notice names the first field's text, so the fields are
    // checked in order. The typed 000 follows the 10 already in the field and makes 10000, above
    // the limit of 1000.
    const struct {
        std::uint8_t sub;
        std::string first, second;
        std::string notice;
    } cases[] = {
        {cond::SUB_GREATER, "   ", "", "Введите значение"},   {cond::SUB_GREATER, "abc", "", "«abc» — не число"},
        {cond::SUB_BETWEEN, "1", "x", "«x» — не число"},      {cond::SUB_BETWEEN, "y", "x", "«y» — не число"},
        {cond::SUB_FIRST, "000", "", "Число — от 1 до 1000"},  // 10000
        {cond::SUB_CONTAINS, "", "", "Введите значение"},
    };
    for (const auto& c : cases) {
        Window w = opened(c.sub);
        fill(w, c.first, c.second);
        ASSERT_TRUE(click_and_settle(w, "ОК")) << c.notice;
        EXPECT_EQ(notice(w.app), c.notice);
        EXPECT_TRUE(w.app.notice && w.app.notice->error);
        // The lines below read the fields through cond_dialog, so a closed dialog must end the
        // test here.
        ASSERT_TRUE(w.app.cond_dialog) << c.notice;
        EXPECT_TRUE(w.app.cond_rules[0].empty());
        // The texts stay as typed.
        if (c.sub == cond::SUB_FIRST)
            EXPECT_EQ(w.app.cond_dialog->first.text, "10" + c.first);
        else
            EXPECT_EQ(w.app.cond_dialog->first.text, c.first);
        EXPECT_EQ(w.app.cond_dialog->second.text, c.second);
    }
}

TEST(CondRuleDialog, EditingKeysAndControlCharacters) {
    Window w = opened(cond::SUB_GREATER);
    typed(w, "12");
    typed(w, "\x01\x7f");  // nothing printable: nothing goes in
    EXPECT_EQ(w.app.cond_dialog->first.text, "12");
    // From "12", Home and "-" give "-12", End and Backspace leave "-1", then Left puts the caret
    // between the two characters and Delete removes the 1, leaving "-".
    pressed(w, key::Home);
    typed(w, "-");
    pressed(w, key::End);
    pressed(w, key::Backspace);
    pressed(w, key::Left);
    pressed(w, key::Delete);
    EXPECT_EQ(w.app.cond_dialog->first.text, "-");
    // Tab has no second field to go to.
    pressed(w, key::Tab);
    // The caret still stands after the minus, so the 4 makes "-4". Had Tab moved the focus away,
    // the first text would have stayed "-".
    typed(w, "4");
    EXPECT_EQ(w.app.cond_dialog->first.text, "-4");
    EXPECT_TRUE(w.app.cond_dialog->second.text.empty());
}

TEST(CondRuleDialog, OnlyBetweenHasASecondFieldAndClicksFocusIt) {
    // The loop counts on the sub codes running without gaps from 0 to SUB_FORMULA.
    for (std::uint8_t sub = 0; sub <= cond::SUB_FORMULA; ++sub) {
        Window w = opened(sub);
        EXPECT_TRUE(node_named(w, "Значение")) << int(sub);
        EXPECT_EQ(node_named(w, "И").has_value(), sub == cond::SUB_BETWEEN) << int(sub);
        EXPECT_TRUE(node_named(w, cond::dialog_title(sub))) << int(sub);
    }
    Window w = opened(cond::SUB_BETWEEN);
    // The second field is clicked and filled first, so each text reaches its place only if the
    // click moved the focus. Otherwise the 9 would land in the first field.
    ASSERT_TRUE(click_and_settle(w, "И"));
    typed(w, "9");
    ASSERT_TRUE(click_and_settle(w, "Значение"));
    typed(w, "1");
    EXPECT_EQ(w.app.cond_dialog->first.text, "1");
    EXPECT_EQ(w.app.cond_dialog->second.text, "9");
}

TEST(CondRuleDialog, EscapeAndCancelCloseWithoutAChange) {
    for (const bool escape : {true, false}) {
        Window w = opened(cond::SUB_GREATER);
        // A 5 is a value the dialog would accept, so an Escape or cancel that confirmed by mistake
        // would show up as a rule and an undo step.
        typed(w, "5");
        if (escape)
            pressed(w, key::Escape);
        else
            ASSERT_TRUE(click_and_settle(w, "Отмена"));
        EXPECT_FALSE(w.app.cond_dialog);
        EXPECT_TRUE(w.app.cond_rules[0].empty());
        EXPECT_TRUE(w.app.undo.empty());
    }
}

TEST(CondRuleDialog, TheLayerTakesClicksMeantForTheGrid) {
    Window w = opened(cond::SUB_GREATER);
    const auto before = w.app.selection();
    w.click(30, 700);  // over the grid, outside the box
    w.frame();
    EXPECT_TRUE(w.app.cond_dialog);
    EXPECT_EQ(w.app.selection(), before);
}

TEST(CondRuleDialog, AnAddRefusalClosesTheDialogAndBecomesTheNotice) {
    // The dialog opens over A1:A5, which would be accepted, and the selection is then replaced
    // while it is open. The refusal below therefore shows that confirming uses the selection of
    // that moment.
    Window w = opened(cond::SUB_GREATER);
    // Whole columns far beyond the empty sheet's data.
    select(w.app, 0, 10, 1'048'575, 12);
    typed(w, "1");
    // The text 1 passes the field checks, so the refusal comes from adding the rule. Unlike a
    // refused text, it closes the dialog.
    pressed(w, key::Enter);
    EXPECT_FALSE(w.app.cond_dialog);
    EXPECT_EQ(notice(w.app), "Выделите ячейки с данными");
    EXPECT_TRUE(w.app.cond_rules[0].empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
