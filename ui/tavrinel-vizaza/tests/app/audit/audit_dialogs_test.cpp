// The evaluate formula dialog and the error check panel as a person clicks them.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/app/audit/audit_dialogs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;

// A failed ASSERT in a helper returns from the helper only: the test is marked as failed, but the
// caller goes on. The text and the book's error are printed to show which cell was refused.
void put(App& a, std::uint32_t row, std::uint32_t col, std::string_view text) {
    const auto done = a.book.set_input(0, row, col, text);
    ASSERT_TRUE(done) << text << ": " << done.error();
}

// The dialog takes its cell from the cursor, so the cursor has to be on C1 before it is opened.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
App eval_app(std::string_view formula) {
    App a = blank_app();
    put(a, 0, 2, formula);
    a.cursor = a.anchor = {0, 2};
    EXPECT_TRUE(a.open_eval_dialog());
    return a;
}

// The division is evaluated first, and its error ends the whole evaluation: one click leads from
// 1+1/0 to #ДЕЛ/0!, with no step in between that shows 1 plus an error.
TEST(EvaluateDialog, ADivisionByZeroEndsAtTheErrorAndOffersAgain) {
    Window w(eval_app("=1+1/0"), 1200, 800);
    w.frame();
    // The sheet name is read from the book, so the check does not depend on what a blank book
    // calls its first sheet.
    EXPECT_TRUE(node_named(w, "Ссылка: " + w.app.book.sheet_name(0) + "!C1"));
    EXPECT_TRUE(node_named(w, "Вычисление: 1+1/0"));
    EXPECT_TRUE(node_named(w, "Подчёркнуто то, что будет вычислено следующим; курсивом — результат прошлого шага."));
    ASSERT_TRUE(click_and_settle(w, "Вычислить"));
    ASSERT_TRUE(w.app.eval_dialog);
    EXPECT_TRUE(w.app.eval_dialog->finished);
    EXPECT_EQ(w.app.eval_dialog->formula, "#ДЕЛ/0!");
    EXPECT_TRUE(node_named(w, "Заново"));
    EXPECT_TRUE(node_named(w, "Вычисление завершено: это результат формулы."));
    // Enter acts as the primary button: again from the stored formula.
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.eval_dialog);
    EXPECT_FALSE(w.app.eval_dialog->finished);
    EXPECT_EQ(w.app.eval_dialog->formula, "1+1/0");
    // Stepping works on the dialog's own copy of the text; the cell keeps its formula with the
    // equals sign.
    EXPECT_EQ(w.app.book.input(0, 0, 2), "=1+1/0");
}

// The formula 2*3 has a single operation, so one Enter reaches 6 and finishes. Each way of closing
// gets a new window, because the dialog is gone after the first.
TEST(EvaluateDialog, StepsToTheResultAndCloses) {
    struct Case {
        const char* how;
        bool escape;
    };
    for (const Case c : {Case{"Escape", true}, Case{"Закрыть", false}}) {
        Window w(eval_app("=2*3"), 1200, 800);
        w.frame();
        w.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.eval_dialog) << c.how;
        EXPECT_EQ(w.app.eval_dialog->formula, "6") << c.how;
        EXPECT_TRUE(w.app.eval_dialog->finished) << c.how;
        if (c.escape) {
            w.key(key::Escape);
            w.frame();
        } else {
            ASSERT_TRUE(click_and_settle(w, "Закрыть"));
        }
        EXPECT_FALSE(w.app.eval_dialog) << c.how;
        // Evaluating only reads the cell, so it must leave nothing to undo.
        EXPECT_TRUE(w.app.undo.empty()) << c.how;
    }
}

// The last row is a code the table does not know: it gets the general sentence, not an empty text.
TEST(ErrorCheckPanel, Explanations) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"#ЧИСЛО!", "Недопустимое число: например, корень из отрицательного или слишком большое число"},
        {"#ДЕЛ/0!", "Деление на ноль: делитель равен нулю или пустой ячейке"},
        {"#Н/Д", "Значение недоступно: поиск не нашёл искомое"},
        {"#ССЫЛКА!", "Неверная ссылка: ячейка, на которую ссылается формула, удалена"},
        {"#НЕЧТО", "Ошибка в формуле"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(vz::error_explanation(error), text) << error;
}

// A2 a division by zero, A1 and C4 numbers stored as text.
App findings_app() {
    App a = blank_app();
    // The leading apostrophe stores the digits as text, which is what makes this cell a finding.
    put(a, 0, 0, "'12,5");
    put(a, 1, 0, "=1/0");
    put(a, 3, 2, "'7");
    EXPECT_TRUE(a.open_error_check());
    return a;
}

// The findings go row by row: A1, A2, C4. Going back from the first wraps to the third, C4, which
// is row 3 and column 2 counted from zero.
TEST(ErrorCheckPanel, NextAndBackWrap) {
    Window w(findings_app(), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Поиск ошибок — 1 из 3"));
    EXPECT_TRUE(node_named(w,
                           "Число в ячейке A1 сохранено как текст. Такое значение не участвует в суммах и "
                           "сравнениях как число"));
    ASSERT_TRUE(click_and_settle(w, "Назад"));
    EXPECT_TRUE(node_named(w, "Поиск ошибок — 3 из 3"));
    EXPECT_EQ(w.app.selection(), (grid::Range{3, 2, 3, 2}));
    w.key(key::Enter);  // "Далее" from the last returns to the first
    w.frame();
    // Checks of the app's state elsewhere take one frame after a key; this one reads the drawn
    // caption and gives the window a second.
    w.frame();
    EXPECT_TRUE(node_named(w, "Поиск ошибок — 1 из 3"));
    ASSERT_TRUE(click_and_settle(w, "Далее"));
    EXPECT_TRUE(node_named(w, "Ошибка в ячейке A2: #ДЕЛ/0!. Деление на ноль: делитель равен нулю или пустой ячейке"));
    EXPECT_EQ(w.app.selection(), (grid::Range{1, 0, 1, 0}));
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.error_check_state);
}

// The spaces around 12,5 do not prevent the conversion. It removes the only finding, so the panel
// closes by itself and leaves a notice.
TEST(ErrorCheckPanel, ConvertingTheLastNumberClosesIt) {
    App a = blank_app();
    put(a, 0, 0, "' 12,5 ");
    ASSERT_TRUE(a.open_error_check());
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Преобразовать в число"));
    EXPECT_FALSE(w.app.error_check_state);
    EXPECT_EQ(w.app.notice->text, "Проверка ошибок завершена");
    // The helper writes to the book directly and adds nothing to the undo list, so the one entry
    // is the conversion.
    EXPECT_EQ(w.app.undo.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<double>(w.app.book.value(0, 0, 0)));
}

// Converting A1 takes it out of the list and the position stays at the first entry, which is now
// A2. Evaluating then closes the panel and opens the dialog on that cell, row 1 with 1/0.
TEST(ErrorCheckPanel, ConvertingKeepsThePlaceAndEvaluateOpensTheDialog) {
    Window w(findings_app(), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Преобразовать в число"));
    ASSERT_TRUE(w.app.error_check_state);
    EXPECT_EQ(w.app.error_check_state->findings.size(), 2u);
    EXPECT_TRUE(node_named(w, "Поиск ошибок — 1 из 2"));
    ASSERT_TRUE(click_and_settle(w, "Вычислить формулу"));
    EXPECT_FALSE(w.app.error_check_state);
    ASSERT_TRUE(w.app.eval_dialog);
    EXPECT_EQ(w.app.eval_dialog->row, 1u);
    EXPECT_EQ(w.app.eval_dialog->formula, "1/0");
}

// A chain of `n` cells A1 -> A2 -> ... -> A1 on the first sheet.
App chain_app(std::uint32_t n) {
    App a = blank_app();
    // The remainder closes the ring. With n = 3, row 0 refers to A2, row 1 to A3, and row 2 gives
    // 3 % 3 + 1 = 1, so back to A1.
    for (std::uint32_t r = 0; r < n; ++r) put(a, r, 0, "=A" + std::to_string((r + 1) % n + 1) + "+1");
    // The cells were written to the book directly, so the app is told to look for cycles here.
    a.scan_circular();
    return a;
}

// Nine cells are one more than the list shows, so A8 has a row and A9 has none. Dismissing the
// warning does not open the list; that is a separate call.
TEST(CircularPanel, WarningThenListOfAtMostEightRows) {
    Window w(chain_app(9), 1200, 800);
    ASSERT_TRUE(w.app.new_cycle);
    w.frame();
    EXPECT_TRUE(node_named(w, "Циклическая ссылка"));
    ASSERT_TRUE(click_and_settle(w, "ОК"));
    EXPECT_FALSE(w.app.new_cycle);
    w.app.open_circular_list(w.app.now);
    ASSERT_TRUE(w.app.circular_list);
    w.frame();
    const std::string sheet = w.app.book.sheet_name(0);
    EXPECT_TRUE(node_named(w, "Циклические ссылки"));
    EXPECT_TRUE(node_named(w, "Перейти: " + sheet + "!A8"));
    EXPECT_FALSE(node_named(w, "Перейти: " + sheet + "!A9"));
    // Eight rows of 30 px and 120 around them: the OK button sits 50 px above the bottom.
    const auto ok = node_named(w, "ОК");
    ASSERT_TRUE(ok);
    const auto title = node_named(w, "Циклические ссылки");
    // The title starts 10 px below the top of the panel, so taking 10 away gives the top edge. The
    // panel is 8 * 30 + 120 = 360 px high, which puts the button 310 px below that edge.
    EXPECT_FLOAT_EQ(ok->rect.y - (title->rect.y - 10), 360 - 50);
}

TEST(CircularPanel, ARowGoesToItsCellAndKeysClose) {
    Window w(chain_app(3), 1200, 800);
    // The flag behind the warning is cleared by hand, so that the list is opened without the
    // warning.
    w.app.new_cycle = false;
    w.app.open_circular_list(w.app.now);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Перейти: " + w.app.book.sheet_name(0) + "!A3"));
    EXPECT_FALSE(w.app.circular_list);
    EXPECT_EQ(w.app.selection(), (grid::Range{2, 0, 2, 0}));
    // Each key closes the list, so it is opened again for every pass.
    for (const std::uint32_t k : {key::Enter, key::Escape}) {
        w.app.open_circular_list(w.app.now);
        w.frame();
        w.key(k);
        w.frame();
        EXPECT_FALSE(w.app.circular_list) << k;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
