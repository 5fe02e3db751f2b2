// The options dialog in frames: the direction kept while the move is off,
// the sheet count at its ends, and the settings file after «Отмена» and «ОК»
// as a new window reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dialog_clicks.h"
#include "oracle.h"
#include "tavrinel-vizaza/main/settings_sync.h"
#include "tavrinel-vizaza/main/window.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
using Steps = std::pair<std::int32_t, std::int32_t>;

// Runs the command straight on the app, with a Requests that is then dropped, and gives the dialog
// two frames so that the callers can look its controls up by name at once.
Window options_window(app::Settings s = {}) {
    Window w(blank_app(s));
    w.frame();
    app::Requests req;
    w.app.run(cmd::OpenOptions{}, req);
    w.frame();
    w.frame();
    return w;
}

// ASSERT_TRUE in a helper ends the helper and not the test: a click that does not land is recorded
// under the button's name and the caller goes on.
void click(Window& w, std::string_view name) {
    ASSERT_TRUE(click_and_settle(w, name)) << name;
}

// Each case brings the dialog to a chosen direction, turns the move off, clicks other directions,
// turns it on again and then compares state, colour and saved setting.
TEST(OptionsDialog, TheDirectionComesBackWhenTheMoveIsOnAgain) {
    struct Case {
        // The row step, then the column step: {1, 0} is down, {-1, 0} up, {0, 1} right and {0, -1}
        // left. An empty value means that Enter does not move.
        std::optional<Steps> saved;
        const char* chosen;  // clicked while the move is on, or none
        Steps kept;
        const char* active;
    } cases[] = {
        {Steps{0, 1}, nullptr, {0, 1}, "Направление: Вправо"},
        {Steps{1, 0}, "Направление: Вверх", {-1, 0}, "Направление: Вверх"},
        {Steps{1, 0}, "Направление: Влево", {0, -1}, "Направление: Влево"},
        // Opened with the move off: down, and a choice made once it is on.
        {std::nullopt, nullptr, {1, 0}, "Направление: Вниз"},
    };
    for (const auto& c : cases) {
        app::Settings s;
        s.enter_move = c.saved;
        Window w = options_window(s);
        // With no saved direction the dialog opens with the move off. This click turns it on, so
        // the click after the choice turns it off in each case alike.
        if (!c.saved) click(w, "Переход к другой ячейке после нажатия Enter");
        if (c.chosen) click(w, c.chosen);
        click(w, "Переход к другой ячейке после нажатия Enter");
        ASSERT_FALSE(w.app.options_dialog->enter_move);
        // With left kept, none of these three is the kept button: a click that got through would
        // leave {-1, 0}, the step of the last one, in place of {0, -1}.
        for (const char* other : {"Направление: Вниз", "Направление: Вправо", "Направление: Вверх"}) click(w, other);
        EXPECT_EQ(w.app.options_dialog->direction, c.kept) << "clicks are ignored while the move is off";
        click(w, "Переход к другой ячейке после нажатия Enter");
        EXPECT_EQ(w.app.options_dialog->direction, c.kept) << c.active;
        // Only the kept direction's button has the active look: the primary fill.
        const auto kept = node_named(w, c.active);
        ASSERT_TRUE(kept);
        // Four pixels in from the left edge at mid height. The same spot is read in the four
        // buttons below, so the colours compare like for like.
        const std::uint32_t fill = w.pixel(kept->rect.x + 4, kept->rect.y + kept->rect.h / 2);
        for (const char* name :
             {"Направление: Вниз", "Направление: Вправо", "Направление: Вверх", "Направление: Влево"}) {
            const auto n = node_named(w, name);
            ASSERT_TRUE(n) << name;
            // Both sides are booleans: the fill has to match on the kept button and has to differ
            // on the other three.
            EXPECT_EQ(w.pixel(n->rect.x + 4, n->rect.y + n->rect.h / 2) == fill, std::string_view(name) == c.active)
                << c.active << " / " << name;
        }
        click(w, "ОК");
        // For the case saved without a direction this also shows that an empty setting becomes {1,
        // 0} once the move is on and confirmed.
        EXPECT_EQ(w.app.settings.enter_move, std::optional<Steps>(c.kept));
    }
}

// The count runs from 1 to 255, and a press past an end changes nothing: 254 with two presses goes
// to 255 and stays there.
TEST(OptionsDialog, TheSheetCountStaysAtItsEnds) {
    struct Case {
        std::uint32_t start;
        const char* button;
        int presses;
        std::uint32_t shown;
    } cases[] = {
        {1, "Меньше листов", 1, 1},     {1, "Меньше листов", 3, 1},     {2, "Меньше листов", 1, 1},
        {255, "Больше листов", 1, 255}, {254, "Больше листов", 2, 255}, {1, "Больше листов", 1, 2},
    };
    for (const auto& c : cases) {
        app::Settings s;
        s.new_book_vizaza = c.start;
        Window w = options_window(s);
        for (int i = 0; i < c.presses; ++i) click(w, c.button);
        EXPECT_EQ(w.app.options_dialog->new_sheet_count, c.shown) << c.start << " " << c.button;
        // The number in the dialog's state and the one on the screen are checked apart, since the
        // label is built from the state in a frame.
        EXPECT_TRUE(node_named(w, "Число листов: " + std::to_string(c.shown))) << c.start << " " << c.button;
    }
}

struct SettingsFile {
    fs::path path = scratch("-options.tsv");
    // The path is set by its initializer before this body runs. The temporary stream closes at the
    // end of the statement, so the bytes are on disk before a window loads them.
    explicit SettingsFile(std::string_view text) { std::ofstream(path, std::ios::binary) << text; }
    ~SettingsFile() { fs::remove(path); }
};

// The dialog changes neither hub.pinned nor theme; they are here to show that a write carries
// foreign keys over.
constexpr std::string_view SAVED =
    "autocorrect\ton\nhub.pinned\tx\ntheme\tdark\nvizaza.enter\tright\n"
    "vizaza.fill_handle\ton\nvizaza.new_vizaza\t3\n";

// A window started over the file, as a new one reads it.
App window_over(const fs::path& file) {
    App a = blank_app();
    tavrinel_vizaza::apply_settings(a, tavrinel_vizaza::settings::Settings::load(file), false);
    return a;
}

// The last two clicks are toggles, so the result depends on the start. Over SAVED it is right to
// left, 3 to 4 sheets, fill handle on to off and autocorrect on to off.
void change_everything(Window& w) {
    click(w, "Направление: Влево");
    click(w, "Больше листов");
    click(w, "Разрешить маркер заполнения и перетаскивание ячеек");
    click(w, "Автозамена при вводе: (c) → ©, ... → …, ДВе ПРописные");
}

TEST(OptionsDialog, CancellingLeavesTheFileAsItWas) {
    for (const bool by_key : {false, true}) {
        SettingsFile f(SAVED);
        Window w(window_over(f.path));
        tavrinel_vizaza::SettingsSync sync(w.app, f.path);
        app::Requests req;
        w.app.run(cmd::OpenOptions{}, req);
        w.frame();
        w.frame();
        change_everything(w);
        // A sync with the dialog still open: if choices not yet confirmed reached the file, the
        // byte comparison below would show it.
        sync.after_frame(w.app);
        if (by_key) {
            // A key is only queued here and needs a frame to act, while click settles by itself.
            w.key(key::Escape);
            w.frame();
        } else {
            click(w, "Отмена");
        }
        sync.after_frame(w.app);
        EXPECT_FALSE(w.app.options_dialog);
        EXPECT_EQ(read_all(f.path), SAVED) << (by_key ? "Escape" : "«Отмена»");
        EXPECT_EQ(w.app.settings.enter_move, std::optional<Steps>(Steps{0, 1}));
        EXPECT_EQ(w.app.settings.new_book_vizaza, 3u);
    }
}

TEST(OptionsDialog, ConfirmedValuesAreInTheFileAndInTheNextWindow) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("sys"), "python3");
    SettingsFile f(SAVED);
    {
        // The block ends the first window and its sync before the file is read, so the next window
        // shares nothing with them but the file.
        Window w(window_over(f.path));
        tavrinel_vizaza::SettingsSync sync(w.app, f.path);
        app::Requests req;
        w.app.run(cmd::OpenOptions{}, req);
        w.frame();
        w.frame();
        change_everything(w);
        click(w, "ОК");
        sync.after_frame(w.app);
    }
    // A separate Python reader parses the bytes, so a mistake shared by our writer and our loader
    // would still show.
    const auto lines = vizaza_test::run_reference("app/dialogs/read_settings.py", read_all(f.path));
    EXPECT_EQ(lines, (std::vector<std::string>{"autocorrect=off", "hub.pinned=x", "theme=dark", "vizaza.enter=left",
                                               "vizaza.fill_handle=off", "vizaza.new_vizaza=4"}));
    // The next window: Enter moves left, a new book has four sheets.
    Window next(window_over(f.path));
    EXPECT_EQ(next.app.settings.enter_move, std::optional<Steps>(Steps{0, -1}));
    EXPECT_FALSE(next.app.settings.fill_handle);
    EXPECT_FALSE(next.app.settings.autocorrect);
    ASSERT_TRUE(next.app.new_book());
    EXPECT_EQ(next.app.book.sheet_count(), 4u);
    // From row 3, column 3 the step {0, -1} leads to row 3, column 2. The anchor moves along with
    // the cursor, so the selection is one cell.
    next.app.cursor = next.app.anchor = {3, 3};
    next.frame();
    next.key(key::Enter);
    next.frame();
    EXPECT_EQ(next.app.cursor.row, 3u);
    EXPECT_EQ(next.app.cursor.col, 2u);
}

}  // namespace TAVRINEL_FILE_LOCAL
