// The text-to-columns dialog as a person uses it: the delimiters and the
// other one typed, breaks set and taken off on the sample, the column
// formats, the result line, and the write.
#include <gtest/gtest.h>

#include <cmath>

#include "app/dialog_clicks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

// Column A holds the texts from A1 down; the dialog is open over them.
Window opened(const std::vector<std::string>& texts, std::function<void(App&)> before = {}) {
    App a = blank_app();
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(a.book.set_input(0, static_cast<std::uint32_t>(i), 0, texts[i]));
    // The hook runs with the texts in the book but the dialog not yet open, so cells it fills are
    // there when opening reads the sheet.
    if (before) before(a);
    a.anchor = {0, 0};
    // The last row is the count less one, so the list must hold at least one text; with none the
    // subtraction would wrap round.
    a.cursor = {static_cast<std::uint32_t>(texts.size() - 1), 0};
    // Opening gives back a message when it refuses, so an empty result means that the dialog is
    // open.
    EXPECT_FALSE(a.open_text_columns());
    Window w(std::move(a), 1200, 800);
    // The tests find widgets in the accessibility tree of a drawn frame, so one frame is drawn
    // before the window is handed over.
    w.frame();
    return w;
}

// The preview rows as the accessibility tree names them, in tree order and without their prefix.
// Pieces within a row are joined by " | ", so an empty piece shows as two spaces between bars: "a
// |  | b" is three pieces.
std::vector<std::string> samples(const Window& w) {
    std::vector<std::string> out;
    for (const auto& n : w.ia.access_nodes())
        if (n.name.starts_with("Образец: ")) out.push_back(n.name.substr(std::string_view("Образец: ").size()));
    return out;
}

// Each of the two spaces is a delimiter at first, which leaves an empty piece between them. Once
// delimiters in a row count as one, the same text gives two pieces and the result line counts two
// columns.
TEST(TextColumnsDialog, MergedSpacesSplitInTwo) {
    Window w = opened({"a  b"});
    ASSERT_TRUE(node_named(w, "Текст по столбцам — A1"));
    ASSERT_TRUE(w.app.text_columns_dialog);
    ASSERT_FALSE(w.app.text_columns_dialog->fixed_width);
    EXPECT_EQ(samples(w), std::vector<std::string>{"a |  | b"});
    ASSERT_TRUE(click_and_settle(w, "Считать последовательные разделители одним"));
    EXPECT_EQ(samples(w), std::vector<std::string>{"a | b"});
    EXPECT_TRUE(node_named(w, "Столбцов: 2; данные лягут в A1 и правее"));
}

TEST(TextColumnsDialog, TypedTextIsTheOtherDelimiter) {
    struct Case {
        const char* typed;
        const char* other;
        const char* sample;
    } cases[] = {
        {"/", "/", "x | y"}, {"/;", "/", "x | y"}, {"\t\x1b", "", "x/y"},  // control characters only
    };
    for (const Case& c : cases) {
        Window w = opened({"x/y"});
        // Nothing is clicked first: text typed while the dialog is open goes straight to the other
        // delimiter.
        w.type(c.typed);
        w.frame();
        w.frame();
        EXPECT_EQ(w.app.text_columns_dialog->other_delimiter, c.other) << c.typed;
        EXPECT_EQ(samples(w), std::vector<std::string>{c.sample}) << c.typed;
        // Backspace empties the one-character field and the sample joins up again. In the last
        // case the field is already empty, and the key must leave it so.
        w.key(tavrinel_platform::key::Backspace);
        w.frame();
        w.frame();
        EXPECT_EQ(w.app.text_columns_dialog->other_delimiter, "") << c.typed;
        EXPECT_EQ(samples(w), std::vector<std::string>{"x/y"}) << c.typed;
    }
}

TEST(TextColumnsDialog, ASampleClickByABreakTakesItOff) {
    Window w = opened({"ab  cd", "ef  gh"});
    auto& d = *w.app.text_columns_dialog;
    ASSERT_TRUE(d.fixed_width);
    // The guessed break stands after the two letters and two spaces, where the second group starts
    // in both rows.
    ASSERT_EQ(d.breaks, (std::vector<std::uint32_t>{4}));
    EXPECT_TRUE(node_named(w, "Разрывы после знаков: 4"));
    const auto box = *node_named(w, "Образец фиксированной ширины");
    tavrinel_ui::text::TextStyle mono{12};
    mono.family = tavrinel_ui::text::Family::Mono;
    // In the monospaced face every character is as wide as "0", so a position counted in
    // characters becomes a distance by multiplying with this width.
    const float cell = fonts().width("0", mono);
    const auto click_at = [&](float p) {
        w.click(box.rect.x + 6 + cell * p, box.rect.y + 40);
        w.frame();
        w.wait(1000);
    };
    // The steps share one window, and each starts from the breaks the one before left. From 4, a
    // click at 5 is one away and empties the list; 2 and 6 are four apart, so both stay; 1.2 takes
    // off 2 but not 6; a click at 0 lands on 1. Reordering the steps changes what each must
    // expect.
    struct Step {
        float at;
        std::vector<std::uint32_t> breaks;
    } steps[] = {
        {5, {}},      // one character off the break takes it off
        {2, {2}},     // none near: a new one
        {6, {2, 6}},  // kept in order
        {1.2f, {6}},  // rounds to 1, next to 2
        {0, {1, 6}},  // never before the first character
    };
    for (const Step& s : steps) {
        click_at(s.at);
        EXPECT_EQ(w.app.text_columns_dialog->breaks, s.breaks) << s.at;
    }
    w.frame();
    EXPECT_TRUE(node_named(w, "Разрывы после знаков: 1, 6"));
    // The breaks stay over a switch of the mode and back.
    ASSERT_TRUE(click_and_settle(w, "С разделителями"));
    // The clickable sample belongs to the fixed-width mode and leaves the tree in the other one,
    // while the dialog keeps its breaks.
    EXPECT_FALSE(node_named(w, "Образец фиксированной ширины"));
    ASSERT_TRUE(click_and_settle(w, "Фиксированной ширины"));
    EXPECT_EQ(w.app.text_columns_dialog->breaks, (std::vector<std::uint32_t>{1, 6}));
}

// A click on a column's header moves its kind on by one: general is 0, text 1, skip 2, then
// general again. The other column keeps its own kind.
TEST(TextColumnsDialog, ThreeHeaderClicksReturnToGeneral) {
    Window w = opened({"a;b"});
    for (const char* next : {"Столбец 2: Текстовый", "Столбец 2: Пропустить", "Столбец 2: Общий"}) {
        // The header's accessible name includes its present kind and so changes with each click;
        // the widget has to be looked up by whichever name it has now.
        const auto head = node_named(w, "Столбец 2: Общий")       ? "Столбец 2: Общий"
                          : node_named(w, "Столбец 2: Текстовый") ? "Столбец 2: Текстовый"
                                                                  : "Столбец 2: Пропустить";
        ASSERT_TRUE(click_and_settle(w, head));
        w.wait(1000);
        EXPECT_TRUE(node_named(w, next)) << next;
    }
    EXPECT_EQ(w.app.text_columns_dialog->column_kinds, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(node_named(w, "Столбец 1: Общий"));
}

// A cell counts when a piece will land on it, it lies right of the source column and it is not
// empty. The two rows here reach B1, C1 and B2, so text in B2 and C1 gives 2, while D1 lies past
// the third piece. The column count is that of the widest row.
TEST(TextColumnsDialog, TheResultLineCountsTheCellsReplaced) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> filled;
        const char* line;
    } cases[] = {
        {"room to the right", {}, "Столбцов: 3; данные лягут в A1 и правее"},
        {"B2 and C1 taken", {{1, 1}, {0, 2}}, "Столбцов: 3. Будут заменены непустые ячейки справа: 2"},
        {"D1 past the pieces", {{0, 3}}, "Столбцов: 3; данные лягут в A1 и правее"},
    };
    for (const Case& c : cases) {
        Window w = opened({"a;b;c", "d;e"}, [&](App& a) {
            for (const auto& [row, col] : c.filled) EXPECT_TRUE(a.book.set_input(0, row, col, "x"));
        });
        EXPECT_TRUE(node_named(w, c.line)) << c.what;
    }
}

// Enter writes the pieces and closes the dialog with a notice of the rows split. Escape closes it
// with A1 whole and B1 still empty.
TEST(TextColumnsDialog, EnterSplitsAndEscapeLeavesTheSheet) {
    {
        Window w = opened({"a;b", "c;d"});
        w.key(tavrinel_platform::key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.text_columns_dialog);
        EXPECT_EQ(w.app.book.input(0, 0, 1), "b");
        EXPECT_EQ(w.app.book.input(0, 1, 0), "c");
        EXPECT_EQ(w.app.book.input(0, 1, 1), "d");
        ASSERT_TRUE(w.app.notice);
        EXPECT_EQ(w.app.notice->text, "Разделено строк: 2");
    }
    {
        Window w = opened({"a;b"});
        w.key(tavrinel_platform::key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.text_columns_dialog);
        EXPECT_EQ(w.app.book.input(0, 0, 0), "a;b");
        EXPECT_EQ(w.app.book.input(0, 0, 1), "");
    }
}

// 16,384 breaks: the sample, the preview and the result line stay whole;
// every break past the text gives an empty piece, as the split writes it.
TEST(TextColumnsDialog, ManyBreaks) {
    std::vector<std::string> texts(10, "ab  cd");
    Window w = opened(texts);
    auto& d = *w.app.text_columns_dialog;
    ASSERT_TRUE(d.fixed_width);
    d.breaks.clear();
    // The breaks go straight into the dialog in rising order, the order clicks keep too. N breaks
    // make N + 1 pieces, hence the 16385 columns below.
    for (std::uint32_t b = 1; b <= 16384; ++b) d.breaks.push_back(b);
    w.frame();
    w.frame();
    ASSERT_TRUE(w.app.text_columns_dialog);
    // Ten rows are selected, yet the preview names four of them.
    EXPECT_EQ(samples(w).size(), 4u);
    EXPECT_TRUE(node_named(w, "Столбцов: 16385; данные лягут в A1 и правее"));
}

}  // namespace TAVRINEL_FILE_LOCAL
