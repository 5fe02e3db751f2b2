// The data validation dialog as the window's frame draws it: its pages,
// the fields each type and condition shows, where typing goes, its keys,
// and the rules a saved file keeps.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
namespace vz = tavrinel_vizaza::app;
namespace key = tavrinel_platform::key;

// Label of the list type's source field, which is also the name that nodes are looked up by. It
// must match the dialog's text to the letter, as does the same literal in the page_fields table of
// validation_test.cpp.
constexpr char SOURCE[] = "Источник: «Москва;Тверь» или «=$A$1:$A$5»";

std::string value_of(const Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    return n ? n->value : "<none>";
}

// B2 holds a whole-number rule between 1 and 10 with its messages.
App with_rule() {
    App a = blank_app();
    // Set by position: six texts first, then the small numbers. Two texts that change places would
    // still compile, and the tests reading "Ошибка" as the title and "Не то" as the message would
    // then fail.
    tavrinel_vizaza::book::ValidationRule r{"1", "10", "Ввод", "От 1 до 10", "Ошибка", "Не то", 1, 0, 1};
    // Coordinates are zero-based, so 1, 1 is B2. EXPECT is used because gtest's ASSERT macros need
    // a function that returns void.
    EXPECT_TRUE(a.book.add_validation_rule(0, {1, 1, 1, 1}, r));
    return a;
}

// Selects anchor to cursor, runs the same command the window runs, and draws one frame. Without
// that frame the dialog would have no nodes yet for click_named and value_of to find.
void open_at(Window& w, std::uint32_t row, std::uint32_t col, std::uint32_t last_row, std::uint32_t last_col) {
    w.app.anchor = {row, col};
    w.app.cursor = {last_row, last_col};
    vz::Requests req;
    w.app.run(vz::cmd::DataValidation{}, req);
    ASSERT_TRUE(w.app.validation_dialog);
    w.frame();
}

void open_at(Window& w, std::uint32_t row, std::uint32_t col) {
    open_at(w, row, col, row, col);
}

// Gives "" when there is no notice, so it can be streamed into a failure message without a check.
std::string notice_text(const App& a) {
    return a.notice ? a.notice->text : "";
}

// Dereferences the optional unchecked, so the dialog must be open. Tests whose keys could close it
// assert that first. The reference is to live state and shows each later change.
const vz::validation::ValidationDialog& dialog(const Window& w) {
    return *w.app.validation_dialog;
}

// The first row selects cells away from B2 and gets the default list type with an empty source;
// the second selects B2 and gets the stored whole-number rule.
TEST(ValidationDialog, OpensOnTheRuleOfTheActiveCell) {
    struct Case {
        const char* name;
        // Zero-based corners, both included: rows 3 to 5 and columns 3 to 4 appear in the title as
        // D4:E6.
        std::uint32_t row, col, last_row, last_col;
        const char* title;
        const char* first_label;
        const char* first_value;
    } cases[] = {
        {"a fresh rule is a list", 3, 3, 5, 4, "Проверка данных — D4:E6", SOURCE, ""},
        {"the stored rule", 1, 1, 1, 1, "Проверка данных — B2", "Минимум", "1"},
    };
    for (const auto& c : cases) {
        Window w(with_rule());
        open_at(w, c.row, c.col, c.last_row, c.last_col);
        EXPECT_TRUE(node_named(w, c.title)) << c.name;
        EXPECT_EQ(value_of(w, c.first_label), c.first_value) << c.name;
        EXPECT_EQ(dialog(w).page, 0) << c.name;
        EXPECT_EQ(dialog(w).focus, 0u) << c.name;
    }
    Window w(with_rule());
    open_at(w, 1, 1);
    EXPECT_EQ(value_of(w, "Максимум"), "10");
    EXPECT_TRUE(node_named(w, "Условие"));
    // The stored condition is "between", so this name can only come from a choice on offer that is
    // not the selected one.
    EXPECT_TRUE(node_named(w, "больше или равно"));
    click_named(w, "Сообщение об ошибке");
    EXPECT_EQ(value_of(w, "Заголовок"), "Ошибка");
    EXPECT_EQ(value_of(w, "Сообщение"), "Не то");
    // Focus is an index into the dialog's one array of fields, shared by all pages, and not a
    // position on the page. The error page shows field 5 as its title and then field 2 as its
    // message.
    EXPECT_EQ(dialog(w).focus, 5u);
    EXPECT_TRUE(node_named(w, "Вид"));
}

// Each row starts from a blank cell, where the dialog opens as a list, and applies its clicks in
// order: first the type, then the condition if there is one.
TEST(ValidationDialog, TypesAndConditionsShowTheirFields) {
    struct Case {
        std::vector<const char*> clicks;
        std::vector<const char*> shown;
        // Names that must be gone after the clicks. They prove that the fields of the earlier type
        // were taken away, and not just that new ones were added.
        std::vector<const char*> hidden;
    } cases[] = {
        {{"Любое значение"}, {"Тип данных"}, {"Условие", SOURCE, "Минимум", "Значение"}},
        {{"Целое число"}, {"Условие", "Минимум", "Максимум"}, {SOURCE}},
        {{"Дробное число", "больше"}, {"Значение"}, {"Минимум", "Максимум"}},
        {{"Дата", "вне"}, {"Начальная дата", "Конечная дата"}, {"Значение"}},
        {{"Дата", "меньше"}, {"Дата"}, {"Начальная дата"}},
        {{"Время"}, {"Время начала", "Время окончания"}, {"Минимум"}},
        {{"Время", "не равно"}, {"Время"}, {"Время начала"}},
        {{"Длина текста", "меньше или равно"}, {"Значение"}, {"Минимум"}},
        {{"Другой"}, {"Формула: например, «=ДЛСТР(B2)<=10»"}, {"Условие", "Значение"}},
        {{"Сообщение для ввода"}, {"Заголовок", "Сообщение"}, {"Тип данных", "Вид", SOURCE}},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        open_at(w, 0, 0);
        for (const char* name : c.clicks) click_named(w, name);
        w.frame();
        for (const char* name : c.shown) EXPECT_TRUE(node_named(w, name)) << c.clicks.back() << ": " << name;
        for (const char* name : c.hidden) EXPECT_FALSE(node_named(w, name)) << c.clicks.back() << ": " << name;
    }
}

// Changing the type changes which fields are drawn, but not the focus or the texts behind them.
TEST(ValidationDialog, AHiddenFieldKeepsWhatWasTypedIntoIt) {
    Window w(blank_app());
    open_at(w, 0, 0);
    click_named(w, "Целое число");
    click_named(w, "Максимум");
    click_named(w, "Любое значение");
    EXPECT_FALSE(node_named(w, "Максимум"));
    // The page has no fields now, yet the focus is still 1 from the click on "Максимум", so the
    // text goes into fields[1].
    w.type("77");
    w.frame();
    EXPECT_EQ(dialog(w).fields[1].text, "77");
    click_named(w, "Целое число");
    EXPECT_EQ(value_of(w, "Максимум"), "77");
    // The first bound stays empty: the typing did not fall back to field 0 while field 1 was
    // hidden.
    EXPECT_EQ(value_of(w, "Минимум"), "");
}

// The list, custom and any-value types offer no condition. The one chosen before must survive a
// visit to them, so that the next type with a condition takes it up again.
TEST(ValidationDialog, HidingTheConditionKeepsIt) {
    for (const char* hiding : {"Список", "Другой", "Любое значение"}) {
        Window w(blank_app());
        open_at(w, 0, 0);
        click_named(w, "Целое число");
        click_named(w, "больше");
        click_named(w, hiding);
        EXPECT_FALSE(node_named(w, "Условие")) << hiding;
        // Operator 4 is "greater than". The dialog holds on to it even for a list; only
        // set_validation_rule drops it, when the rule is stored.
        EXPECT_EQ(dialog(w).op, 4) << hiding;
        click_named(w, "Дата");
        EXPECT_TRUE(node_named(w, "Дата")) << hiding;
        // With a reset operator, 0, the date type would ask for a start and an end date. Its
        // absence shows that 4 is still in force.
        EXPECT_FALSE(node_named(w, "Начальная дата")) << hiding;
        EXPECT_EQ(dialog(w).op, 4) << hiding;
    }
}

// "Минимум" and "Значение" are two labels of the same fields[0], which is why the 1 stays visible
// under the new label. The 10 waits in fields[1] until a condition with two bounds shows it again.
TEST(ValidationDialog, BetweenToEqualKeepsTheSecondText) {
    Window w(with_rule());
    open_at(w, 1, 1);
    click_named(w, "равно");
    EXPECT_FALSE(node_named(w, "Максимум"));
    EXPECT_EQ(value_of(w, "Значение"), "1");
    EXPECT_EQ(dialog(w).fields[1].text, "10");
    click_named(w, "вне");
    EXPECT_EQ(value_of(w, "Максимум"), "10");
}

// Every row starts on page 0 of B2's rule with the focus on field 0.
TEST(ValidationDialog, TabsAndFocus) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        std::uint8_t page;
        // Index into the dialog's fields: 0 and 1 are the bounds, 3 and 4 the input title and
        // message, 5 and 2 the error title and message.
        std::size_t focus;
    } cases[] = {
        {"the current tab keeps the focus",
         [](Window& w) {
             click_named(w, "Максимум");
             click_named(w, "Параметры");
         },
         0, 1},
        {"another tab focuses its first field",
         [](Window& w) {
             click_named(w, "Максимум");
             click_named(w, "Сообщение об ошибке");
         },
         2, 5},
        {"Tab moves through the page's fields and wraps",
         [](Window& w) {
             click_named(w, "Сообщение для ввода");
             // The page holds fields 3 and 4 and opens on 3. Three Tabs go 3, 4, 3, 4, so ending
             // on 4 needs the wrap. The last two share a frame, so both must be handled within it.
             w.key(key::Tab);
             w.frame();
             w.key(key::Tab);
             w.key(key::Tab);
             w.frame();
         },
         1, 4},
        {"Tab on a one-field page stays",
         [](Window& w) {
             click_named(w, "Список");
             // A list has field 0 alone, so the step forward wraps onto the same field.
             w.key(key::Tab);
             w.frame();
         },
         0, 0},
        {"Tab on a page without fields changes nothing",
         [](Window& w) {
             click_named(w, "Максимум");
             click_named(w, "Любое значение");
             // There is no field to move to, so the focus stays on the hidden field 1 and is not
             // reset to 0.
             w.key(key::Tab);
             w.frame();
         },
         0, 1},
    };
    for (const auto& c : cases) {
        Window w(with_rule());
        open_at(w, 1, 1);
        c.act(w);
        ASSERT_TRUE(w.app.validation_dialog) << c.name;
        EXPECT_EQ(dialog(w).page, c.page) << c.name;
        EXPECT_EQ(dialog(w).focus, c.focus) << c.name;
    }
}

// Each row starts with "1" in the first field and the caret behind it, as the dialog opens.
TEST(ValidationDialog, EditingKeys) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        const char* first;  // the first value's text afterwards
    } cases[] = {
        {"typed at the caret",
         [](Window& w) {
             w.key(key::Left);
             w.frame();
             w.type("5");
             w.frame();
         },
         "51"},
        {"Backspace and Delete",
         [](Window& w) {
             // Gives "1234" with the caret at the end. Two Lefts put it between 2 and 3, Backspace
             // takes the 2 and Delete the 3, leaving "14". Text and keys arrive in one frame and
             // must be applied in order.
             w.type("234");
             w.key(key::Left);
             w.key(key::Left);
             w.key(key::Backspace);
             w.key(key::Delete);
             w.frame();
         },
         "14"},
        {"Ctrl+A selects all, typing replaces it",
         [](Window& w) {
             w.key('a', ctrl);
             w.frame();
             w.type("9");
             w.frame();
         },
         "9"},
        {"Ctrl+A and Backspace empty the field",
         [](Window& w) {
             w.key('a', ctrl);
             w.key(key::Backspace);
             w.frame();
         },
         ""},
        {"Home, End, Up and Down do nothing",
         [](Window& w) {
             // If Home moved the caret, the 0 would land in front and give "01". The expected "10"
             // shows that it stayed at the end.
             w.key(key::Home);
             w.key(key::Up);
             w.frame();
             w.type("0");
             w.key(key::Down);
             w.key(key::End);
             w.frame();
         },
         "10"},
        {"a paste gives its first line",
         [](Window& w) {
             // The field holds a single line, so the paste is cut at the line break. The carriage
             // return must go too, or the text would be "12" with an invisible character after it.
             w.paste("2\r\n3");
             w.frame();
         },
         "12"},
        {"control characters alone are not typed",
         [](Window& w) {
             // A tab and a DEL character delivered as text, not as keys. Both are dropped and the
             // "1" stays as it was.
             w.type("\t\x7f");
             w.frame();
         },
         "1"},
    };
    for (const auto& c : cases) {
        Window w(with_rule());
        open_at(w, 1, 1);
        c.act(w);
        ASSERT_TRUE(w.app.validation_dialog) << c.name;
        EXPECT_EQ(dialog(w).fields[0].text, c.first) << c.name;
    }
}

// All rows run in a book where B2 has a rule and A1 has none, so the same button can be tried with
// and without something to remove.
TEST(ValidationDialog, Outcomes) {
    struct Case {
        const char* name;
        std::uint32_t row, col;
        std::function<void(Window&)> act;
        bool open_after;
        const char* notice;                // empty: none
        // The kind read back from the book: 1 is the original whole-number rule, 3 a list, and
        // nullopt no rule at all.
        std::optional<std::uint8_t> kind;  // B2's or A1's rule afterwards
    } cases[] = {
        {"Enter stores", 1, 1,
         [](Window& w) {
             // The 0 is added behind the existing 1, making the bounds 10 and 10. Enter comes in
             // the same frame, so the text must be taken in before the rule is stored.
             w.type("0");
             w.key(key::Enter);
             w.frame();
         },
         false, "Проверка данных: B2", 1},
        {"ОК stores", 0, 0,
         [](Window& w) {
             // A1 has no rule, so the dialog is a fresh list and the text goes straight into its
             // source. That is why the stored kind is 3.
             w.type("да;нет");
             w.frame();
             click_named(w, "ОК");
         },
         false, "Проверка данных: A1", 3},
        {"Очистить всё removes the rule", 1, 1, [](Window& w) { click_named(w, "Очистить всё"); }, false,
         "Проверка данных убрана", std::nullopt},
        {"Очистить всё without a rule", 0, 0, [](Window& w) { click_named(w, "Очистить всё"); }, false,
         "Проверка данных убрана", std::nullopt},
        {"Любое значение and ОК remove", 1, 1,
         [](Window& w) {
             click_named(w, "Любое значение");
             click_named(w, "ОК");
         },
         false, "Проверка данных убрана", std::nullopt},
        {"Escape keeps the rule", 1, 1,
         [](Window& w) {
             click_named(w, "Любое значение");
             w.key(key::Escape);
             w.frame();
         },
         false, "", 1},
        {"Escape wins over ОК in one frame", 1, 1,
         [](Window& w) {
             click_named(w, "Любое значение");
             // No frame is drawn between the key and the click. With "any value" chosen, ОК would
             // have removed the rule, so the rule still being there shows that Escape won.
             w.key(key::Escape);
             click_named(w, "ОК");
         },
         false, "", 1},
        {"Отмена", 0, 0, [](Window& w) { click_named(w, "Отмена"); }, false, "", std::nullopt},
        {"a click outside keeps it open", 1, 1,
         [](Window& w) {
             w.click(3, 3);
             w.frame();
         },
         true, "", 1},
    };
    for (const auto& c : cases) {
        Window w(with_rule());
        open_at(w, c.row, c.col);
        c.act(w);
        EXPECT_EQ(w.app.validation_dialog.has_value(), c.open_after) << c.name;
        EXPECT_EQ(std::string(c.notice).empty() ? "" : notice_text(w.app), c.notice) << c.name;
        const auto rule = w.app.book.validation_at_cell(0, c.row, c.col);
        // Both sides are optionals, so "no rule" and "a rule of this kind" are compared by one
        // check.
        EXPECT_EQ(rule ? std::optional<std::uint8_t>(rule->kind) : std::nullopt, c.kind) << c.name;
    }
}

// Outer spaces are trimmed from bounds and messages alike, and a text of nothing but spaces is
// stored as empty.
TEST(ValidationDialog, BlankTextsAreStoredEmpty) {
    Window w(blank_app());
    open_at(w, 0, 0);
    click_named(w, "Целое число");
    click_named(w, "равно");
    w.type("  5 ");
    w.frame();
    click_named(w, "Сообщение для ввода");
    w.type("   ");
    w.key(key::Tab);
    w.frame();
    w.type(" Введите число ");
    w.key(key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.validation_dialog);
    const auto rule = w.app.book.validation_at_cell(0, 0, 0);
    ASSERT_TRUE(rule);
    // Compared through plain_bound because the stored formula may carry a leading "=", which
    // plain_bound takes off a plain number.
    EXPECT_EQ(vz::validation::plain_bound(rule->formula1, 1), "5");
    EXPECT_EQ(rule->prompt_title, "");
    EXPECT_EQ(rule->prompt, "Введите число");
    // The condition, the bound and both messages go in as one step, so a single undo takes the
    // whole rule back.
    EXPECT_EQ(w.app.undo.size(), 1u);
}

TEST(ValidationDialog, ARefusedStoreKeepsEverythingTyped) {
    app_test::KernelGuard guard;
    Window w(blank_app());
    open_at(w, 0, 0);
    w.type("а;б");
    w.frame();
    // The book cannot be copied from here on, so the store must fail. The swap comes after the
    // typing, so that only Enter meets the failing kernel.
    tavrinel_vizaza::book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* {
        return nullptr;
    };
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.validation_dialog);
    // A failed store leaves the dialog open with the text in place, so the user can try again
    // without typing it anew.
    EXPECT_EQ(dialog(w).fields[0].text, "а;б");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_EQ(w.app.notice->text, vz::NO_COPY_TEXT);
    EXPECT_FALSE(w.app.book.validation_at_cell(0, 0, 0));
}

// Three long inputs: one item of 8,192 characters, a formula of 8,192 characters with its "=", and
// 32,767 one-digit items, which with 32,766 separators make 65,533 characters.
TEST(ValidationDialog, HugeListsStayBounded) {
    std::string items;
    for (int i = 0; i < 32'767; ++i) items += (i ? ";" : "") + std::to_string(i % 10);
    for (const std::string& typed : {std::string(8192, 'x'), "=" + std::string(8191, '1'), items}) {
        Window w(blank_app());
        open_at(w, 0, 0);
        // Only the text before the line break may reach the field, so "rest" must not show up in
        // the comparison below.
        w.paste(typed + "\nrest");
        w.frame();
        EXPECT_EQ(dialog(w).fields[0].text, typed);
        w.key(key::Enter);
        w.frame();
        // Stored, or refused with the kernel's text while the dialog stays.
        if (w.app.validation_dialog) {
            ASSERT_TRUE(w.app.notice);
            EXPECT_TRUE(w.app.notice->error);
        } else {
            EXPECT_TRUE(w.app.book.validation_at_cell(0, 0, 0));
        }
    }
}

// Each type and condition typed into the dialog, as openpyxl reads the
// saved file.
TEST(ValidationDialog, TheSavedFileKeepsEachTypeAndCondition) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "openpyxl");
    struct Case {
        // Row in column A, and also the cell the expected lines name: row 0 is checked as A1, row
        // 10 as A11.
        std::uint32_t row;
        std::vector<const char*> clicks;
        std::vector<const char*> typed;  // into the page's fields in turn
    } cases[] = {
        {0, {"Целое число"}, {"1", "10"}},       {1, {"Дробное число", "вне"}, {"0,5", "2,5"}},
        {2, {"Список"}, {"Москва;Тверь"}},       {3, {"Дата", "больше"}, {"01.02.2027"}},
        {4, {"Время", "меньше"}, {"18:30"}},     {5, {"Длина текста", "меньше или равно"}, {"20"}},
        {6, {"Другой"}, {"=ДЛСТР(A7)<5"}},       {7, {"Целое число", "равно"}, {"3"}},
        {8, {"Целое число", "не равно"}, {"4"}}, {9, {"Целое число", "больше или равно"}, {"5"}},
        {10, {"Целое число", "меньше"}, {"6"}},
    };
    // One window serves all the rows, so every rule ends up in the same workbook and one save
    // covers them all.
    Window w(blank_app());
    for (const auto& c : cases) {
        open_at(w, c.row, 0);
        for (const char* name : c.clicks) click_named(w, name);
        for (const char* text : c.typed) {
            w.type(text);
            // Moves on to the next field, or wraps when there is none. After the last text the
            // focus no longer matters, because Enter stores from any field.
            w.key(key::Tab);
            w.frame();
        }
        w.key(key::Enter);
        w.frame();
        ASSERT_FALSE(w.app.validation_dialog) << c.clicks.front() << ": " << notice_text(w.app);
    }
    // The messages and the alert's style of one more rule.
    open_at(w, 11, 0);
    click_named(w, "Целое число");
    click_named(w, "больше");
    w.type("0");
    w.frame();
    click_named(w, "Сообщение для ввода");
    w.type("Сумма");
    w.key(key::Tab);
    w.frame();
    w.type("Больше нуля");
    w.frame();
    click_named(w, "Сообщение об ошибке");
    click_named(w, "Сведения");
    // The click on the alert style leaves the focus in the error title, so this goes into field 5,
    // and the Tab after it leads to the message in field 2.
    w.type("Неверно");
    w.key(key::Tab);
    w.frame();
    w.type("Нужно больше нуля");
    w.key(key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.validation_dialog);

    const fs::path file = app_test::scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    // Error output is joined to the normal output, so a failure of the script itself appears in
    // the text printed by the checks below.
    const std::string out =
        app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                 "/ui/tavrinel-vizaza/tests/app/read_rules.py '" + file.string() + "' '' 2>&1");
    // Removed as soon as its contents are read, so a failed check below leaves no file behind.
    fs::remove(file);
    // Values as the file holds them: 18:30 is 18.5 / 24 = 0.770833333333, the decimal comma is a
    // point, ДЛСТР is LEN, and the list is quoted with commas. "Between" reads as None. The space
    // after each cell name keeps A1 from matching A10.
    for (const char* line : {
             "rule A1 whole None 1 10 ",
             "rule A2 decimal notBetween 0.5 2.5 ",
             "rule A3 list None \"Москва,Тверь\" None ",
             "rule A4 date greaterThan 46419 None ",
             "rule A5 time lessThan 0.770833333333 None ",
             "rule A6 textLength lessThanOrEqual 20 None ",
             "rule A7 custom None LEN(A7)<5 None ",
             "rule A8 whole equal 3 None ",
             "rule A9 whole notEqual 4 None ",
             "rule A10 whole greaterThanOrEqual 5 None ",
             "rule A11 whole lessThan 6 None ",
             "rule A12 whole greaterThan 0 None 1 1 Сумма Больше нуля Неверно Нужно больше нуля information\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

}  // namespace TAVRINEL_FILE_LOCAL
