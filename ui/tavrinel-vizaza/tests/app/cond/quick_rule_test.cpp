// The quick rule dialog as the window's frame draws it: typing into its
// fields, Tab, the looks, its buttons and keys, the notices that keep it
// open, and the rules a saved file keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/bridge/cond_record.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
namespace cond = tavrinel_vizaza::cond;
namespace key = tavrinel_platform::key;

// These are the names the looks carry in the drawn dialog, so they serve both to find a look and
// to click it. The red one is in force when none is chosen: the cases below that pick no look
// expect the fill FFC7CE.
constexpr const char* RED = "Светло-красная заливка и тёмно-красный текст";
constexpr const char* GREEN = "Зелёная заливка и тёмно-зелёный текст";

// A1:A5 hold 0, 10, 20, 30 and 40 and stay selected, which is why the rules added below are
// expected over exactly those rows.
App numbers() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 5; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, std::to_string(r * 10)));
    select(a, 0, 0, 4, 0);
    return a;
}

// The dialog of `kind` opened and drawn once.
Window opened(std::uint8_t kind) {
    Window w(numbers());
    w.frame();
    // The dialog is set on the app directly, not through a menu. It takes the next frame to give
    // it nodes and a place for typed text.
    w.app.cond_dialog = cond::open_dialog(kind);
    w.frame();
    return w;
}

std::string value_of(const Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    return n ? n->value : "<none>";
}

// The frame lets the text reach the focused field before the next key is sent. Enter or Tab must
// not overtake it.
void type(Window& w, const std::string& text) {
    w.type(text);
    w.frame();
}

void press(Window& w, std::uint32_t code) {
    w.key(code);
    w.frame();
}

TEST(QuickRule, TitleFieldsAndLooksOnOpening) {
    // `second` says whether the field "И" exists, which only the between rule has here. `first` is
    // the opening text of the first field: "10" for top N and empty for the others.
    struct Case {
        std::uint8_t kind;
        const char* title;
        bool second;
        const char* first;
    } cases[] = {
        {cond::SUB_GREATER, "Форматировать ячейки, которые БОЛЬШЕ", false, ""},
        {cond::SUB_BETWEEN, "Форматировать ячейки, значение которых МЕЖДУ", true, ""},
        {cond::SUB_FIRST, "Форматировать первые N элементов", false, "10"},
        {cond::SUB_FORMULA, "Форматировать ячейки, для которых формула ИСТИННА", false, ""},
    };
    for (const auto& c : cases) {
        Window w = opened(c.kind);
        EXPECT_TRUE(node_named(w, c.title)) << c.title;
        EXPECT_EQ(value_of(w, "Значение"), c.first) << c.title;
        EXPECT_EQ(node_named(w, "И").has_value(), c.second) << c.title;
        for (const char* look : {RED, "Жёлтая заливка и тёмно-жёлтый текст", GREEN})
            EXPECT_TRUE(node_named(w, look)) << c.title << ": " << look;
        EXPECT_TRUE(node_named(w, "ОК")) << c.title;
        EXPECT_TRUE(node_named(w, "Отмена")) << c.title;
    }
}

// What each way of finishing leaves: the rule added over the selection, or
// the dialog still open with its notice, or closed with nothing added.
TEST(QuickRule, FinishingTheDialog) {
    // An empty `rule` means that nothing may be added. An empty `notice` means that the notice is
    // not checked, not that there must be none.
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::function<void(Window&)> act;
        bool open_after;
        std::optional<cond::CondKind> rule;  // the one rule added
        std::uint32_t fill;
        const char* notice;
    } cases[] = {
        {"a number and Enter", cond::SUB_GREATER,
         [](Window& w) {
             type(w, "15");
             press(w, key::Enter);
         },
         false, cond::CondKind{cond::CellIs{4, "15", ""}}, 0xFFC7CE, ""},
        {"a word in a greater-than rule", cond::SUB_GREATER,
         [](Window& w) {
             type(w, "слово");
             press(w, key::Enter);
         },
         true, std::nullopt, 0, "«слово» — не число"},
        {"Enter with the field empty", cond::SUB_LESS, [](Window& w) { press(w, key::Enter); }, true, std::nullopt, 0,
         "Введите значение"},
        {"Tab moves to the second field of a between rule and back", cond::SUB_BETWEEN,
         [](Window& w) {
             // The second Tab returns to the first field with the caret after "20", so "0" makes
             // it 200. The bounds are then 200 and 5, and the rule stores the smaller first.
             type(w, "20");
             press(w, key::Tab);
             type(w, "5");
             press(w, key::Tab);
             type(w, "0");
             press(w, key::Enter);
         },
         false, cond::CondKind::between(5, 200), 0xFFC7CE, ""},
        {"Tab does nothing in a one-field rule", cond::SUB_LESS,
         [](Window& w) {
             // With no second field to go to, Tab leaves the caret where it is, so "1" and "2"
             // join into 12.
             type(w, "1");
             press(w, key::Tab);
             type(w, "2");
             press(w, key::Enter);
         },
         false, cond::CondKind{cond::CellIs{5, "12", ""}}, 0xFFC7CE, ""},
        {"top N of 0", cond::SUB_FIRST,
         [](Window& w) {
             // The field opens with "10", so two presses of Backspace empty it before "0" is
             // typed.
             press(w, key::Backspace);
             press(w, key::Backspace);
             type(w, "0");
             press(w, key::Enter);
         },
         true, std::nullopt, 0, "Число — от 1 до 1000"},
        {"top N of 1001", cond::SUB_FIRST,
         [](Window& w) {
             // Typed after the opening "10", this gives "1001", one past the upper limit.
             type(w, "01");
             press(w, key::Enter);
         },
         true, std::nullopt, 0, "Число — от 1 до 1000"},
        {"top N of 2.6 is the top 3", cond::SUB_FIRST,
         [](Window& w) {
             // Deletes the opening "10" from the front. "2,6" is then read with a decimal comma
             // and rounded to the nearest whole rank, 3.
             press(w, key::Home);
             press(w, key::Delete);
             press(w, key::Delete);
             type(w, "2,6");
             press(w, key::Enter);
         },
         false, cond::CondKind{cond::Top10{false, false, 3}}, 0xFFC7CE, ""},
        {"an equal-to word with a quote", cond::SUB_EQUAL,
         [](Window& w) {
             // A word is stored as a quoted string, with the quote inside it doubled.
             type(w, "да\"нет");
             press(w, key::Enter);
         },
         false, cond::CondKind{cond::CellIs{2, "\"да\"\"нет\"", ""}}, 0xFFC7CE, ""},
        {"a formula's leading = dropped", cond::SUB_FORMULA,
         [](Window& w) {
             type(w, "=$A1>15");
             press(w, key::Enter);
         },
         false, cond::CondKind{cond::Expression{"$A1>15"}}, 0xFFC7CE, ""},
        {"the green look chosen, then ОК", cond::SUB_CONTAINS,
         [](Window& w) {
             type(w, "кот");
             // The look is clicked after typing and must not disturb the text: the rule gets both
             // "кот" and the green fill, C6EFCE.
             click_named(w, GREEN);
             click_named(w, "ОК");
         },
         false, cond::CondKind{cond::ContainsText{"кот"}}, 0xC6EFCE, ""},
        {"Escape", cond::SUB_GREATER,
         [](Window& w) {
             type(w, "15");
             press(w, key::Escape);
         },
         false, std::nullopt, 0, ""},
        {"Отмена", cond::SUB_GREATER,
         [](Window& w) {
             type(w, "15");
             click_named(w, "Отмена");
         },
         false, std::nullopt, 0, ""},
        {"control characters typed are no value", cond::SUB_GREATER,
         [](Window& w) {
             // Both characters are dropped, so the field stays empty and Enter is answered as it
             // is for no value.
             type(w, "\t\x01");
             press(w, key::Enter);
         },
         true, std::nullopt, 0, "Введите значение"},
    };
    for (const auto& c : cases) {
        // A new window for each case, so the rule and undo counts below start from nothing.
        Window w = opened(c.kind);
        c.act(w);
        EXPECT_EQ(w.app.cond_dialog.has_value(), c.open_after) << c.name;
        const auto& rules = w.app.cond_rules[0];
        if (c.rule) {
            ASSERT_EQ(rules.size(), 1u) << c.name;
            EXPECT_EQ(rules[0].kind, *c.rule) << c.name;
            EXPECT_EQ(rules[0].fill, c.fill) << c.name;
            EXPECT_EQ(rules[0].ranges, (std::vector<grid::Range>{grid::Range::make(0, 0, 4, 0)})) << c.name;
            // Adding the rule is a single undo step.
            EXPECT_EQ(w.app.undo.size(), 1u) << c.name;
        } else {
            EXPECT_TRUE(rules.empty()) << c.name;
        }
        // The notices listed in the table are all errors, so the flag is checked along with the
        // text.
        if (*c.notice) {
            ASSERT_TRUE(w.app.notice) << c.name;
            EXPECT_EQ(w.app.notice->text, c.notice) << c.name;
            EXPECT_TRUE(w.app.notice->error) << c.name;
        }
    }
}

TEST(QuickRule, AClickOnTheBackdropLeavesItOpenAndTheGridAlone) {
    Window w = opened(cond::SUB_GREATER);
    // A copy taken before the click, so a selection moved through the backdrop would show as a
    // difference.
    const auto cursor = w.app.cursor;
    w.click(5, 790);
    w.frame();
    EXPECT_TRUE(w.app.cond_dialog);
    EXPECT_EQ(w.app.cursor, cursor);
}

// 32,767 characters with quotes: typed and drawn in bounded frames, stored
// doubled inside quotes.
// The workbook's record holds 255 bytes of a condition: a longer one is
// refused with its reason, never cut.
TEST(QuickRule, AValueOfThirtyTwoThousandCharactersWithQuotes) {
    std::string value;
    while (value.size() < 32'767) value += "ab\"";
    // The loop adds three characters at a time and stops at 32,769, so the last two are cut to get
    // the exact length.
    value.resize(32'767);
    Window w = opened(cond::SUB_EQUAL);
    w.paste(value);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.cond_dialog->first.text, value);
    // The value has 10,922 quotes. Doubled and wrapped in two more they would make a condition of
    // 43,691 characters, far past what the record holds.
    press(w, key::Enter);
    // Unlike the notices about a field's value, this refusal closes the dialog. Neither the app's
    // list nor the book may keep any part of the rule.
    EXPECT_FALSE(w.app.cond_dialog);
    EXPECT_TRUE(w.app.cond_rules[0].empty());
    EXPECT_TRUE(w.app.book.cond_rules(0).empty());
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, cond::RECORD_MISFIT_TEXT);
}

// Each kind made through the dialog, saved, and read back by openpyxl.
TEST(QuickRule, OpenpyxlReadsEachKind) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    struct Case {
        std::uint8_t kind;
        // An empty string types nothing and so keeps the opening "10", as the rank 10 lines show.
        // The expected lines also show values after conversion: "3,5" is saved as 3.5, and 20 with
        // 5 as "5,20".
        std::vector<std::string> typed;  // fields in order, Tab between
        std::string line;
    } cases[] = {
        {cond::SUB_GREATER, {"15"}, "cellIs\tgreaterThan\t15\tFFC7CE\t9C0006"},
        {cond::SUB_LESS, {"3,5"}, "cellIs\tlessThan\t3.5\tFFC7CE\t9C0006"},
        {cond::SUB_BETWEEN, {"20", "5"}, "cellIs\tbetween\t5,20\tFFC7CE\t9C0006"},
        {cond::SUB_EQUAL, {"кот"}, "cellIs\tequal\t\"кот\"\tFFC7CE\t9C0006"},
        {cond::SUB_FIRST, {""}, "top10\t-\t-\tFFC7CE\t9C0006\trank 10"},
        {cond::SUB_LAST, {""}, "top10\t-\t-\tFFC7CE\t9C0006\trank 10 bottom"},
        {cond::SUB_FORMULA, {"=$A1>15"}, "expression\t-\t$A1>15\tFFC7CE\t9C0006"},
    };
    std::string list;
    std::vector<fs::path> files;
    for (const auto& c : cases) {
        Window w = opened(c.kind);
        for (std::size_t k = 0; k < c.typed.size(); ++k) {
            if (k > 0) press(w, key::Tab);
            type(w, c.typed[k]);
        }
        press(w, key::Enter);
        EXPECT_FALSE(w.app.cond_dialog) << c.line;
        // The file's number is its case's index. The listing keeps the same order, which is how
        // the lines read back are matched to cases.
        const fs::path file = scratch("-quick-" + std::to_string(files.size()) + ".xlsx");
        EXPECT_TRUE(w.app.book.save_xlsx(file.string()));
        list += file.string() + "\n";
        files.push_back(file);
    }
    const fs::path listing = scratch("-quick-list.txt");
    // The temporary stream is closed at the end of this statement, so the listing is fully written
    // before the script opens it.
    std::ofstream(listing) << list;
    std::istringstream out(script_output("app/templates/read_templates.py", listing));
    std::vector<std::string> got(std::size(cases));
    for (std::string line; std::getline(out, line);) {
        const auto tab = line.find('\t');
        // A line starts with the file's index and a tab, such as "0", then "cond" and "A1:A5".
        // Other lines are skipped, and a line without a tab is tested whole, since npos + 1 wraps
        // to 0. An index past the cases makes `at` throw.
        if (line.substr(tab + 1).starts_with("cond\tA1:A5\t")) got.at(std::stoul(line.substr(0, tab))) = line;
    }
    // A file for which no rule was read leaves an empty string in `got`, so it fails here under
    // its own index.
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(got[k], std::to_string(k) + "\tcond\tA1:A5\t" + cases[k].line);
    for (const auto& f : files) fs::remove(f);
    fs::remove(listing);
}

}  // namespace TAVRINEL_FILE_LOCAL
