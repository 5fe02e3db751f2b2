// The version history dialog's frames through the harness.
#include "tavrinel-ui/dialogs/history.h"

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_ui::history::HistoryAction;
using tavrinel_ui::history::HistoryDialog;
using tavrinel_ui::history::HistoryOutcome;
using tavrinel_ui::history::visible_rows;

// Runs the version history dialog frame by frame in a test harness, with made-up version labels in
// place of stored versions. Tests queue keys, clicks or wheel movement, draw a frame, then read
// the outcome, the selection and the rectangles and names that the frame registered. Input
// therefore takes effect at the next frame, and a position can be looked up only after one has
// been drawn.
std::vector<std::string> versions(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("6 мая 2024, 12:" + std::to_string(10 + i) + ":00 UTC · 1 КБ");
    return out;
}

// Couples a harness with one dialog and keeps the outcome of the latest frame. The constructor
// already draws a frame, so rectangles and names can be queried, and clicks aimed, straight away.
struct Window {
    Harness h;
    HistoryDialog d;
    HistoryOutcome last;
    float wheel_left = 0;  // the wheel as the dialog left it for what follows
    Window(HistoryDialog dialog, float w = 1280, float hgt = 800) : h(w, hgt), d(std::move(dialog)) { frame(); }
    HistoryOutcome frame() {
        h.frame([&](Ui& ui) {
            // The canvas size is divided by the scale because the dialog lays itself out in
            // logical units.
            last = d.frame(ui, {0, 0, h.canvas.width() / h.scale, h.canvas.height() / h.scale});
            wheel_left = ui.interaction.wheel_dy;
        });
        return last;
    }
    HistoryOutcome key(std::uint32_t code) {
        h.key(code);
        return frame();
    }
    // The entries shown, by their rows' accessible names, top to bottom.
    std::vector<std::string> shown() const {
        // Row labels contain "UTC" and the dialog's other buttons do not, so the text tells them
        // apart.
        std::vector<std::string> out;
        for (const auto& n : h.nodes())
            if (n.role == tavrinel_ui::ui::Role::Button && n.name.find("UTC") != std::string::npos)
                out.push_back(n.name);
        return out;
    }
};

// The panel is at most 680 by 540, centred, and shrinks to keep a margin of 12: a window of 1280
// by 800 puts it at (1280 - 680) / 2 = 300 and (800 - 540) / 2 = 130. Heights 312 and 336 lie on
// either side of the step from one row to two, and even the smallest window shows one row.
TEST(HistoryDialog, PanelAndRows) {
    struct Case {
        float w, h;
        Rect panel;
        std::size_t rows;
    } cases[] = {
        {300, 200, {12, 12, 276, 176}, 1},   {1280, 800, {300, 130, 680, 540}, 8}, {1000, 300, {160, 12, 680, 276}, 1},
        {1000, 312, {160, 12, 680, 288}, 1}, {1000, 336, {160, 12, 680, 312}, 2},
    };
    for (const Case& c : cases) {
        Window win({"a.docx", versions(12), {}, 0}, c.w, c.h);
        EXPECT_EQ(win.h.ia.rect_of(Id::of("history.panel")), c.panel) << c.w << "x" << c.h;
        EXPECT_EQ(visible_rows({0, 0, c.w, c.h}), c.rows);
        EXPECT_EQ(win.shown().size(), c.rows);
    }
}

TEST(HistoryDialog, DownScrollsSelectionIntoLastRow) {
    const auto all = versions(12);
    Window win({"a.docx", all, {}, 0});
    // Eight rows fit, so the eighth press moves to index 8, just below the view. The list scrolls
    // by one, showing indexes 1 to 8, and the status counts from one.
    for (int i = 0; i < 8; ++i) win.key(key::Down);
    EXPECT_EQ(win.d.selected, 8u);
    EXPECT_EQ(win.shown(), std::vector<std::string>(all.begin() + 1, all.begin() + 9));
    EXPECT_EQ(win.h.ia.name_of(Id::of("history.status")), "Версия 9 из 12 · ↑ ↓ или прокрутка для выбора");
}

// The selection stops at both ends without wrapping round. With no entries it stays 0, where an
// unguarded step up would underflow the unsigned index.
TEST(HistoryDialog, KeysStopAtTheEnds) {
    struct Case {
        int entries;
        std::size_t from;
        std::uint32_t key;
        std::size_t want;
    } cases[] = {
        {12, 11, key::Down, 11}, {12, 0, key::Up, 0}, {12, 5, key::Up, 4},
        {0, 0, key::Down, 0},    {0, 0, key::Up, 0},  {1, 0, key::Down, 0},
    };
    for (const Case& c : cases) {
        Window win({"a.docx", versions(c.entries), {}, c.from});
        win.key(c.key);
        EXPECT_EQ(win.d.selected, c.want) << c.entries << " " << c.from;
    }
}

// Keys of one frame are handled in order and a later decision replaces an earlier one: Escape,
// Down, Enter opens version 1. Enter on an empty list decides nothing, so an earlier Escape still
// stands.
TEST(HistoryDialog, LaterKeyDecides) {
    struct Case {
        std::vector<std::uint32_t> keys;
        int entries;
        HistoryOutcome want;
    } cases[] = {
        {{key::Enter, key::Escape}, 3, {HistoryAction::Close, 0}},
        {{key::Escape, key::Down, key::Enter}, 3, {HistoryAction::OpenCopy, 1}},
        {{key::Enter}, 0, {HistoryAction::Pending, 0}},
        {{key::Escape, key::Enter}, 0, {HistoryAction::Close, 0}},
        {{'x', key::Tab}, 3, {HistoryAction::Pending, 0}},
    };
    for (const Case& c : cases) {
        Window win({"a.docx", versions(c.entries), {}, 0});
        // The keys go straight to the harness because Window::key would draw a frame after each
        // and they would never meet in one.
        for (std::uint32_t k : c.keys) win.h.key(k);
        win.h.type("typed");
        win.h.paste("pasted");
        EXPECT_EQ(win.frame(), c.want);
        // The dialog uses up keys, typed text and pasted text, even what it has no use for, so
        // nothing drawn after it can react to them.
        EXPECT_TRUE(win.h.ia.keys.empty() && win.h.ia.text.empty() && !win.h.ia.clipboard);
    }
}

TEST(HistoryDialog, ClickOnlySelects) {
    Window win({"a.docx", versions(5), {}, 0});
    // Row 3 of the 1280 × 800 panel: list top 130 + 98.
    const float row3 = 228 + 36 * 3 + 17;
    win.h.click(400, row3);
    EXPECT_EQ(win.frame().action, HistoryAction::Pending);
    EXPECT_EQ(win.d.selected, 3u);
    EXPECT_EQ(win.key(key::Enter), (HistoryOutcome{HistoryAction::OpenCopy, 3}));
    const Rect open = *win.h.ia.rect_of(Id::of("history.open"));
    EXPECT_EQ(open, (Rect{300 + 680 - 205, 130 + 540 - 52, 185, 32}));
    win.h.click(open.cx(), open.cy());
    EXPECT_EQ(win.frame(), (HistoryOutcome{HistoryAction::OpenCopy, 3}));
    // A button overrides a key of the same frame.
    const Rect close = *win.h.ia.rect_of(Id::of("history.close"));
    // Enter alone would open the selected version; the click on the close button in the same frame
    // has to win.
    win.h.key(key::Enter);
    win.h.click(close.cx(), close.cy());
    EXPECT_EQ(win.frame().action, HistoryAction::Close);
}

TEST(HistoryDialog, NoteReplacesLimitsText) {
    const std::string note = "История недоступна: нет доступа / permission denied";
    Window with({"a.docx", {}, note, 0});
    Window without({"a.docx", {}, {}, 0});
    EXPECT_EQ(with.h.ia.name_of(Id::of("history.note")), note);
    EXPECT_EQ(without.h.ia.name_of(Id::of("history.note")),
              "До 20 версий / 256 МиБ. Зашифрованной версии нужен её прежний пароль.");
    // The note's pixels are in the error colour, the limits text's never.
    auto count = [&](const Window& w) {
        std::size_t n = 0;
        const auto bytes = w.h.canvas.data();
        // The panel ends at 130 + 540 = 670, so the scan covers the band from 125 to 65 above its
        // lower edge, where the note is drawn.
        for (std::uint32_t y = 670 - 125; y < 670 - 65; ++y)
            for (std::uint32_t x = 320; x < 960; ++x) {
                const std::size_t at = (std::size_t{y} * w.h.canvas.width() + x) * 4;
                n += bytes[at] > bytes[at + 1] + 60;  // reddish: the error colour, blended
            }
        return n;
    };
    EXPECT_GT(count(with), 20u);
    EXPECT_EQ(count(without), 0u);
    // With no versions there is nothing to open, so the button is not registered at all.
    EXPECT_FALSE(with.h.ia.rect_of(Id::of("history.open")));
    EXPECT_EQ(with.h.ia.name_of(Id::of("history.status")), "Версия 0 из 0 · ↑ ↓ или прокрутка для выбора");
    EXPECT_EQ(with.h.ia.name_of(Id::of("history.intro")),
              "Предыдущих версий пока нет. Они появятся после повторного сохранения.");
}

// The sign of the movement counts, not its size: 0.5 and 120 both go one version further from
// index 2. The point at 228 + 36 * 8 = 516 is the first one below the eight rows. Movement outside
// the list must be left whole for whatever handles it next.
TEST(HistoryDialog, WheelOnlyOverTheList) {
    struct Case {
        float x, y, dy;
        std::size_t want;
        bool consumed;
    } cases[] = {
        {400, 300, 120, 3, true},  // wheel down: the next, older version
        {400, 300, -120, 1, true},
        {400, 300, 0.5f, 3, true},
        {200, 300, 120, 2, false},           // left of the panel's list
        {400, 228 + 36 * 8, 120, 2, false},  // below the last row
        {400, 300, 0, 2, false},
    };
    for (const Case& c : cases) {
        Window win({"a.docx", versions(12), {}, 2});
        win.h.move(c.x, c.y);
        win.h.wheel(0, c.dy);
        win.frame();
        EXPECT_EQ(win.d.selected, c.want) << c.x << "," << c.y << " " << c.dy;
        EXPECT_EQ(win.wheel_left, c.consumed ? 0 : c.dy) << c.x << "," << c.y;
    }
}

TEST(HistoryDialog, BackdropBlocksWhatWasDrawnBefore) {
    Harness h(1280, 800);
    HistoryDialog d{"a.docx", versions(3), {}, 0};
    const Id behind = Id::of("behind");
    Hit got;
    auto frame = [&] {
        h.frame([&](Ui& ui) {
            // The area lies outside the panel, so the backdrop has to block it. It asks for its
            // hit before the dialog is drawn, which is why a first frame runs ahead of the click.
            got = ui.interaction.hit_focusable(behind, {0, 0, 100, 100}, tavrinel_platform::Cursor::Hand);
            ui.interaction.name(behind, "behind");
            d.frame(ui, {0, 0, 1280, 800});
        });
    };
    frame();
    h.click(50, 50);
    frame();
    for (const auto& n : h.nodes()) EXPECT_NE(n.name, "behind");
    EXPECT_FALSE(got.clicked || got.hovered);
}

}  // namespace TAVRINEL_FILE_LOCAL
