// The spelling dialog as drawn: where each of its states puts its texts and
// buttons, the default and the buttons that cannot act, the suggestion list
// following the selection, and a sheet switch making it stale. The dialog is
// given its misspelling directly: no worker is asked.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sp = app::spelling;
namespace sw = tavrinel_vizaza::spelling_worker;
using tavrinel_ui::geom::Rect;

// In a 1200 × 800 window the panel's corner is at (310, 210).
constexpr float PX = 310, PY = 210;

// Builds an app whose dialog already holds a misspelling in row 2, column 1 (0-based). `text` must
// contain "qzx": the word's range comes from find, and a missing word would leave offsets that
// point nowhere.
App miss_app(std::vector<std::string> suggestions, std::string text = "cat qzx dog") {
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 2, 1, text));
    sp::SpellDialog d;
    // The last row and column, also 0-based, span 3 × 2 = 6 cells. With `scan` at 5 the checking
    // state therefore reads «5 из 6».
    d.last_row = 2;
    d.last_col = 1;
    d.scan = 5;
    d.generation = 1;
    // The stamp is taken after the cell is written, so it describes the workbook the window will
    // draw.
    d.stamp = a.spell_stamp();
    const auto at = static_cast<std::uint32_t>(text.find("qzx"));
    // The two offsets are a half-open byte range: in "cat qzx dog" they are 4 and 7. The text is
    // copied here, the suggestions are moved.
    d.miss = sp::Miss{text, std::move(suggestions), at, at + 3, 2, 1};
    a.spell_dialog = std::move(d);
    return a;
}

// Moves the app into the window, so later changes must go through `w.app`. Two frames are drawn
// before it is returned, and the tests read what the second one left.
Window drawn(App a) {
    Window w(std::move(a));
    w.frame();
    w.frame();
    return w;
}

// `expected` is relative to the panel's corner: {20, 64, 350, 30} is looked for at {330, 274, 350,
// 30} in the window.
void expect_at(const Window& w, std::string_view name, Rect expected) {
    const auto n = node_named(w, name);
    // A missing node ends only this helper; the calling test goes on with its next check.
    ASSERT_TRUE(n) << name;
    EXPECT_EQ(n->rect, (Rect{PX + expected.x, PY + expected.y, expected.w, expected.h})) << name;
}

// Suggestion rows follow each other every 28 units without a gap (122, 150, 178). The buttons on
// the right are 32 high and 40 apart, which leaves 8 between them.
TEST(SpellingLayout, TheMissState) {
    Window w = drawn(miss_app({"qua", "quiz", "quo"}));
    struct Case {
        const char* name;
        Rect at;
    } cases[] = {
        {"Нет в словаре: qzx", {20, 64, 350, 30}},
        {"qua", {20, 122, 350, 28}},
        {"quiz", {20, 150, 350, 28}},
        {"quo", {20, 178, 350, 28}},
        {"Пропустить", {390, 64, 170, 32}},
        {"Пропустить все", {390, 104, 170, 32}},
        {"Добавить в словарь", {390, 144, 170, 32}},
        {"Заменить", {390, 184, 170, 32}},
        {"Заменить все", {390, 224, 170, 32}},
        {"Закрыть", {390, 366, 170, 32}},
    };
    for (const auto& c : cases) expect_at(w, c.name, c.at);
    // «ОК» belongs to the message state, so it must not appear beside a misspelling.
    EXPECT_FALSE(node_named(w, "ОК"));
    EXPECT_FALSE(node_named(w, "Повторить")) << "no error";
}

TEST(SpellingLayout, TheMessageAndCheckingStates) {
    App a = miss_app({});
    // The misspelling goes first, so that the message alone decides which state is drawn.
    a.spell_dialog->miss.reset();
    a.spell_dialog->message = std::string(sp::DONE_TEXT);
    Window w = drawn(std::move(a));
    expect_at(w, sp::DONE_TEXT, {20, 52, 540, 20});
    expect_at(w, "ОК", {464, 366, 96, 32});
    EXPECT_FALSE(node_named(w, "Закрыть"));

    App b = miss_app({});
    // With no misspelling, message or error left, the dialog is still checking.
    b.spell_dialog->miss.reset();
    // A request in flight keeps the walk from going on.
    b.spell.pending = sp::Pending{};
    Window checking = drawn(std::move(b));
    expect_at(checking, "Проверка… ячеек: 5 из 6", {20, 52, 540, 20});
    expect_at(checking, "Закрыть", {390, 366, 170, 32});
}

// An error takes the line over a running write, as the third case shows. «Повторить» needs an
// error and no write, so only the first case offers it.
TEST(SpellingLayout, TheStatusLine) {
    struct Case {
        bool error;
        bool writing;
        const char* status;
        bool retry;
    } cases[] = {
        {true, false, "Процесс орфографии недоступен", true},
        {false, true, "Добавляем слово. Ожидаем подтверждение записи…", false},
        {true, true, "Процесс орфографии недоступен", false},
    };
    for (const auto& c : cases) {
        App a = miss_app({"qua"});
        if (c.error) a.spell_dialog->error = std::string(sp::UNAVAILABLE_TEXT);
        // The third value puts the write in flight, which is what brings up the text about waiting
        // for the confirmation.
        if (c.writing) a.spell.write = sp::Write{sp::Intent{}, std::nullopt, true, 0};
        Window w = drawn(std::move(a));
        expect_at(w, c.status, {20, 302, 540, 18});
        EXPECT_EQ(node_named(w, "Повторить").has_value(), c.retry) << c.status;
        if (c.retry) expect_at(w, "Повторить", {20, 366, 150, 32});
    }
}

// The fill a button is drawn with, a little inside its left edge.
std::uint32_t fill_of(const Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    EXPECT_TRUE(n) << name;
    // For a button at panel position {390, 64, 170, 32} this reads the pixel at (704, 290). A
    // missing button has already failed the test, and the 0 only lets the remaining checks run.
    return n ? w.pixel(n->rect.x + 4, n->rect.y + n->rect.h / 2) : 0;
}

// Colours are compared with one another, never with fixed values, so a palette change does not
// break the test. «Закрыть» is neither the default nor disabled in these cases and gives the
// ordinary look.
TEST(SpellingLayout, TheDefaultButtonAndTheButtonsThatCannotAct) {
    struct Case {
        bool suggestions;
        bool write;  // a pending addition, not in flight
        const char* primary;
        std::vector<const char*> disabled;
    } cases[] = {
        {true, false, "Заменить", {}},
        {false, false, "Пропустить", {"Заменить", "Заменить все"}},
        {true, true, "Заменить", {"Пропустить", "Пропустить все", "Заменить", "Заменить все"}},
    };
    for (const auto& c : cases) {
        App a = miss_app(c.suggestions ? std::vector<std::string>{"qua"} : std::vector<std::string>{});
        // The write is not in flight, yet its presence alone disables the skip and replace
        // buttons. «Добавить в словарь» stays enabled.
        if (c.write) a.spell.write = sp::Write{sp::Intent{}, std::nullopt, false, 0};
        Window w = drawn(std::move(a));
        const char* all[] = {"Пропустить", "Пропустить все", "Добавить в словарь", "Заменить", "Заменить все"};
        const std::uint32_t plain = fill_of(w, "Закрыть");
        for (const char* name : all) {
            // Both sides are compared as string_view, because comparing the char pointers would
            // compare addresses instead of names.
            const bool off = std::ranges::find(c.disabled, std::string_view(name),
                                               [](const char* s) { return std::string_view(s); }) != c.disabled.end();
            EXPECT_EQ(node_named(w, name)->disabled, off) << c.primary << ": " << name;
            // Disabled is asked before default: in the third case «Заменить» is both, and its
            // disabled look is the one to check.
            if (off) {
                EXPECT_NE(fill_of(w, name), plain) << name << " has the active look";
            } else if (std::string_view(name) == c.primary) {
                EXPECT_NE(fill_of(w, name), plain) << name << " is the default";
            } else {
                EXPECT_EQ(fill_of(w, name), plain) << c.primary << ": " << name;
            }
        }
        // Holds for a disabled default too, so in none of the cases may the default button look
        // like an ordinary one.
        EXPECT_NE(fill_of(w, c.primary), plain);
    }
    // Without suggestions a click on «Заменить» does nothing.
    Window w = drawn(miss_app({}));
    // The click lands on the drawn button; what matters is that the dialog, its error and the cell
    // are then unchanged.
    ASSERT_TRUE(click_and_settle(w, "Заменить"));
    ASSERT_TRUE(w.app.spell_dialog && w.app.spell_dialog->miss);
    EXPECT_FALSE(w.app.spell_dialog->error);
    EXPECT_EQ(*w.app.book.input_bounded(0, 2, 1), "cat qzx dog");
}

// Six rows are visible, and the list scrolls only as far as the selection needs. Down to 7 moves
// the first row to 7 - 5 = 2; further presses stop at 9 with first row 4. Up to 5 is still inside
// rows 4 to 9, so nothing scrolls, while Up to 3 pulls the first row to 3.
TEST(SpellingLayout, TheListFollowsTheSelection) {
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("s" + std::to_string(i));
    Window w = drawn(miss_app(ten));
    struct Step {
        std::uint32_t key;
        int times;
        std::size_t selected, first;
    } steps[] = {
        {key::Down, 5, 5, 0}, {key::Down, 2, 7, 2}, {key::Down, 5, 9, 4},
        {key::Up, 4, 5, 4},   {key::Up, 2, 3, 3},   {key::Up, 9, 0, 0},
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.times; ++i) {
            // Each press gets its own frame, so presses are handled one by one.
            w.key(s.key);
            w.frame();
        }
        // One more frame, so that the rows read below were drawn after the last press took effect.
        w.frame();
        EXPECT_EQ(w.app.spell_dialog->selected, s.selected);
        EXPECT_EQ(w.app.spell_dialog->first_visible, s.first);
        for (std::size_t i = 0; i < ten.size(); ++i) {
            const auto n = node_named(w, ten[i]);
            const bool shown = i >= s.first && i < s.first + 6;
            ASSERT_EQ(n.has_value(), shown) << "row " << i << " with " << s.selected << " selected";
            // With first row 2, item 7 sits at 122 + 28 × 5 = 262 in the panel. The unsigned
            // difference cannot wrap, because a shown row is never before the first.
            if (shown) EXPECT_EQ(n->rect.y, PY + 122 + 28.f * static_cast<float>(i - s.first));
        }
    }
}

TEST(SpellingLayout, ASheetSwitchMakesTheDialogStale) {
    App a = miss_app({"qua"});
    ASSERT_TRUE(a.book.add_sheet(std::nullopt));
    // Stamped again after the sheet is added, so the switch below is the only change the dialog
    // can notice.
    a.spell_dialog->stamp = a.spell_stamp();
    Window w = drawn(std::move(a));
    // Shows that the dialog was still current before the switch; otherwise the stale text would
    // prove nothing.
    ASSERT_TRUE(node_named(w, "Нет в словаре: qzx"));
    w.app.switch_sheet(1);
    w.frame();
    w.frame();
    ASSERT_TRUE(w.app.spell_dialog);
    EXPECT_FALSE(w.app.spell_dialog->miss);
    EXPECT_TRUE(node_named(w, sp::BOOK_CHANGED_TEXT));
    EXPECT_TRUE(node_named(w, "ОК"));
    EXPECT_FALSE(node_named(w, "Пропустить")) << "only «ОК» remains";
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.spell_dialog) << "Enter on a message closes";
}

TEST(SpellingLayout, TheWordIsBackedOnlyWhenItEndsInsideTheBox) {
    const std::uint32_t highlight =
        packed(tavrinel_vizaza::app::palette(Look::Light)[tavrinel_vizaza::app::colour::brand_soft]);
    struct Case {
        std::string text;
        bool backed;
    } cases[] = {
        {"qzx", true},
        {"cat qzx dog", true},
        {std::string(30, 'a') + " qzx", true},
        // Eighty letters kept before the word already fill the box.
        {std::string(200, 'm') + " qzx " + std::string(200, 'b'), false},
    };
    for (const auto& c : cases) {
        Window w = drawn(miss_app({"qua"}, c.text));
        expect_at(w, "Нет в словаре: qzx", {20, 64, 350, 30});
        // Walks one line of pixels across the whole text box, x from 330 to 679 at y 280, and
        // counts those in the highlight colour. One such pixel is enough, so the test does not
        // depend on the word's exact width.
        int backed = 0;
        for (float x = PX + 20; x < PX + 370; ++x) backed += w.pixel(x, PY + 64 + 6) == highlight;
        EXPECT_EQ(backed > 0, c.backed) << c.text.size() << " bytes";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
