/*
 * Drives the single-line text field and compares its text, caret, selection and scroll with
 * expected values. The harness queues keys, typed text, pastes and clicks, and the field acts on
 * them in the next frame, so each input is followed by a frame before anything is checked. The key
 * tests go through Interaction::text_field, while the click and scroll tests call LineEdit::draw
 * themselves. Carets, anchors and the results of offset_at are byte offsets into UTF-8, so one
 * Cyrillic letter counts as 2.
 */
#include "tavrinel-ui/textfield.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_ui::textfield::LineEdit;
using tavrinel_ui::textfield::LineEditOutput;

// Input for one frame: either a key press or typed text. A paste is a Ctrl+V press that also
// carries the text to put on the clipboard.
struct Step {
    std::uint32_t key = 0;  // 0: `text` is typed, or pasted with Ctrl+V when `paste`
    Mods mods{};
    std::string text{};
    bool paste = false;
};

Step press(std::uint32_t k, Mods m = {}) {
    return {k, m};
}
Step typed(std::string t) {
    return {0, {}, std::move(t)};
}
Step pasted(std::string t) {
    return {'v', ctrl, std::move(t), true};
}

constexpr Mods ctrl_shift{true, true, false, false};

struct Case {
    const char* what;
    const char* start;  // the caret at its end
    std::vector<Step> steps;
    const char* text;
    // Byte offsets. They are equal when nothing is selected; otherwise the anchor is the end that
    // stays put while the caret moves.
    std::size_t caret, anchor;
    // Stays empty when nothing was copied.
    std::optional<std::string> copied = std::nullopt;
    bool changed = false;  // in the last step
    std::size_t kept = 0;  // presses left queued for the page, over all steps
};

// Each step is one frame of the field through Interaction::text_field.
TEST(TextField, KeysOfASingleLineField) {
    // Offsets worked from the rows: in "one two" the caret goes from 7 to 4, the start of "two",
    // while the anchor stays at 7. Backspace on "ёж" goes from 4 to 2, as each letter is two
    // bytes. In the paste, the carriage return goes and the line feed becomes one space, so five
    // bytes remain.
    const Case cases[] = {
        {"select all, then typing replaces the whole name",
         "Документ 1",
         {press('a', ctrl), typed("typed.docx")},
         "typed.docx",
         10,
         10,
         std::nullopt,
         true},
        {"Shift+Home selects to the start", "abc", {press(key::Home, shift)}, "abc", 0, 3},
        {"Shift+Home, then typing replaces it", "abc", {press(key::Home, shift), typed("x")}, "x", 1, 1, {}, true},
        {"Shift+End from the start", "abc", {press(key::Home), press(key::End, shift)}, "abc", 3, 0},
        {"Shift+Left twice", "abcd", {press(key::Left, shift), press(key::Left, shift)}, "abcd", 2, 4},
        {"Left with a selection collapses to its start",
         "abcd",
         {press(key::Left, shift), press(key::Left, shift), press(key::Left)},
         "abcd",
         2,
         2},
        {"Right with a selection collapses to its end",
         "abcd",
         {press(key::Home), press(key::Right, shift), press(key::Right)},
         "abcd",
         1,
         1},
        {"Ctrl+Shift+Left selects the last word", "one two", {press(key::Left, ctrl_shift)}, "one two", 4, 7},
        {"Ctrl+Right lands after the next word",
         "abc, def",
         {press(key::Home), press(key::Right), press(key::Right), press(key::Right), press(key::Right, ctrl)},
         "abc, def",
         8,
         8},
        {"Ctrl+Left lands on the previous word's start", "abc, def", {press(key::Left, ctrl)}, "abc, def", 5, 5},
        {"Ctrl+Backspace takes the word and the spaces after it",
         "one two  ",
         {press(key::Backspace, ctrl)},
         "one ",
         4,
         4,
         std::nullopt,
         true},
        {"Backspace takes one character, not one byte", "ёж", {press(key::Backspace)}, "ё", 2, 2, {}, true},
        {"Backspace at the start changes nothing", "ab", {press(key::Home), press(key::Backspace)}, "ab", 0, 0},
        {"Delete forward by a word",
         "one two",
         {press(key::Home), press(key::Delete, ctrl)},
         " two",
         0,
         0,
         std::nullopt,
         true},
        {"Ctrl+C copies the selection", "abc", {press(key::Left, shift), press('c', ctrl)}, "abc", 2, 3, "c"},
        {"Ctrl+C without a selection copies nothing", "abc", {press('c', ctrl)}, "abc", 3, 3},
        {"Ctrl+X cuts", "abc", {press(key::Home, shift), press('x', ctrl)}, "", 0, 0, "abc", true},
        {"a paste turns tabs and line feeds into spaces and drops carriage returns",
         "",
         {pasted("a\tb\r\nc")},
         "a b c",
         5,
         5,
         std::nullopt,
         true},
        {"a typed tab alone inserts nothing", "ab", {typed("\t")}, "ab", 2, 2},
        // Tab moves the focus before any field sees it.
        {"Up and Down stay queued for the page",
         "ab",
         {press(key::Up), press(key::Down), press(key::Tab)},
         "ab",
         2,
         2,
         std::nullopt,
         false,
         2},
        {"shortcuts without Ctrl's letters stay queued", "ab", {press(key::function_key(5))}, "ab", 2, 2, {}, false, 1},
    };
    for (const Case& c : cases) {
        // A new harness and field for each case, so no focus, selection or queued key carries
        // over.
        Harness h(300, 60);
        LineEdit edit;
        edit.set_text(c.start);
        // Overwritten in each frame, so after the loop copied and changed speak of the last step
        // alone.
        LineEditOutput out;
        std::size_t kept = 0;
        for (const Step& s : c.steps) {
            // The pasted text must be in place before the frame that handles Ctrl+V.
            if (s.paste) h.paste(s.text);
            if (s.key != 0)
                h.key(s.key, s.mods);
            else
                h.type(s.text);
            h.frame([&](Ui& ui) {
                out = ui.interaction.text_field(Id::of("field"), {10, 10, 200, 28}, "Имя", edit, true);
                // Summed frame by frame, because unused keys do not last into the next frame. Up
                // and Down add 1 each and Tab adds 0, which makes the 2 of that case.
                kept += ui.interaction.keys.size();
            });
        }
        EXPECT_EQ(edit.text, c.text) << c.what;
        EXPECT_EQ(edit.caret, c.caret) << c.what;
        EXPECT_EQ(edit.anchor, c.anchor) << c.what;
        EXPECT_EQ(out.copied, c.copied) << c.what;
        EXPECT_EQ(out.changed, c.changed) << c.what;
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

TEST(TextField, AnInactiveFieldTakesNothing) {
    Harness h(300, 60);
    LineEdit edit;
    edit.set_text("ab");
    h.key('a', ctrl);
    h.type("x");
    std::size_t kept = 0;
    std::string text;
    h.frame([&](Ui& ui) {
        // The last argument makes the field inactive: Ctrl+A and the typed "x" must remain in the
        // queue for other code to read.
        ui.interaction.text_field(Id::of("field"), {10, 10, 200, 28}, "Имя", edit, false);
        kept = ui.interaction.keys.size();
        text = ui.interaction.text;
    });
    EXPECT_EQ(edit.text, "ab");
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(text, "x");
}

// A click lands on a character boundary, a double-click in the spaces after
// a word selects that word.
TEST(TextField, ClicksAndDoubleClicks) {
    Harness h(400, 60);
    LineEdit edit;
    edit.set_text("один  два");
    const Rect frame{10, 10, 300, 28}, inner{18, 14, 284, 20};
    const auto draw = [&] { h.frame([&](Ui& ui) { edit.draw(ui, Id::of("field"), frame, inner, {}, {}, true); }); };
    // A click is matched against the regions of the previous frame, so the field must be drawn
    // once before the first click.
    draw();
    const float after_one = fonts().width("один", {});
    // One pixel past the word is still nearer to its end than to the far side of the first space,
    // so the caret lands at byte 8.
    h.click(inner.x + after_one + 1, 24);
    draw();
    EXPECT_EQ(edit.caret, std::string("один").size());
    EXPECT_EQ(edit.anchor, edit.caret);
    // Longer than the double-click time, so the next click begins a new pair instead of completing
    // one with the click above.
    h.wait(1000);
    h.click(inner.x + after_one + 4, 24);
    draw();
    h.click(inner.x + after_one + 4, 24);
    draw();
    // The spaces that were clicked are not part of the selection.
    EXPECT_EQ(edit.selected_text(), "один");
}

TEST(TextField, OffsetAtLandsOnBoundariesAndTiesGoLeft) {
    using tavrinel_ui::textfield::offset_at;
    const tavrinel_ui::text::TextStyle style{};
    const std::string text = "жёлтый";
    std::vector<float> widths = {0};
    // Entry k is the width of the first k letters. Each letter takes two bytes, hence the step of
    // 2 and the expected offsets of 2 * k.
    for (std::size_t i = 2; i <= text.size(); i += 2) widths.push_back(fonts().width(text.substr(0, i), style));
    for (std::size_t k = 0; k + 1 < widths.size(); ++k) {
        const float middle = (widths[k] + widths[k + 1]) / 2;
        // The tie, where float arithmetic leaves it one.
        if (middle - widths[k] == widths[k + 1] - middle)
            EXPECT_EQ(offset_at(text, fonts(), middle, style), 2 * k) << k;
        // Just past the middle of a letter the boundary on its right is the nearer one.
        EXPECT_EQ(offset_at(text, fonts(), middle + 0.01f, style), 2 * (k + 1)) << k;
        EXPECT_EQ(offset_at(text, fonts(), widths[k] + 0.3f, style), 2 * k) << k;
    }
    // Positions outside the text go to its nearest end, and empty text has just offset 0.
    EXPECT_EQ(offset_at(text, fonts(), -50, style), 0u);
    EXPECT_EQ(offset_at(text, fonts(), 1e6f, style), text.size());
    EXPECT_EQ(offset_at("", fonts(), 10, style), 0u);
}

// A click in a pasted megabyte answers as a short text does, without
// shaping each of its prefixes.
TEST(TextField, OffsetAtInAHugeText) {
    using tavrinel_ui::textfield::offset_at;
    const tavrinel_ui::text::TextStyle style{};
    std::string text;
    // 524288 letters of two bytes each make one MiB.
    for (int i = 0; i < 512 * 1024; ++i) text += "ж";
    const float one = fonts().width("ж", style), thousand = fonts().width(text.substr(0, 2000), style);
    // The first 1000 letters end at byte 2000. Another 0.3 of a letter rounds back to that
    // boundary, while 0.7 rounds on to 2002.
    EXPECT_EQ(offset_at(text, fonts(), thousand + one * 0.3f, style), 2000u);
    EXPECT_EQ(offset_at(text, fonts(), thousand + one * 0.7f, style), 2002u);
    EXPECT_EQ(offset_at(text, fonts(), fonts().width(text, style) + one, style), text.size());
}

TEST(TextField, DoubleClickInTheSpacesAfterAWordSelectsTheWord) {
    Harness h(400, 60);
    LineEdit edit;
    edit.set_text("один   два");
    const Rect frame{10, 10, 300, 28}, inner{18, 14, 284, 20};
    const auto draw = [&] { h.frame([&](Ui& ui) { edit.draw(ui, Id::of("field"), frame, inner, {}, {}, true); }); };
    draw();
    // After two of the three spaces, so the point has a space on either side and touches neither
    // word.
    const float x = inner.x + fonts().width("один  ", {});
    h.click(x, 24);
    draw();
    // The same place with no wait since the first click, so this one completes a double click.
    h.click(x, 24);
    draw();
    EXPECT_EQ(edit.selected_text(), "один");
}

TEST(TextField, ScrollKeepsTheCaretTwoPixelsInside) {
    Harness h(400, 60);
    LineEdit edit;
    const Rect frame{10, 10, 120, 28}, inner{18, 14, 104, 20};
    const auto draw = [&] {
        tavrinel_ui::textfield::Drawn drawn;
        h.frame([&](Ui& ui) { drawn = edit.draw(ui, Id::of("field"), frame, inner, "Поиск", {}, true); });
        return drawn;
    };
    auto empty = draw();
    EXPECT_EQ(edit.scroll, 0u);
    // The caret of an empty field stands at the left edge of the inner area and is not moved by
    // the "Поиск" passed to draw.
    EXPECT_EQ(empty.caret.x, inner.x);
    edit.set_text("a much longer text than the field can show at once");
    draw();
    const float total = fonts().width(edit.text, {});
    // This scroll puts the caret, at the end of the text, 102 pixels into the 104 wide area. A
    // text 300 wide would scroll by 300 - 104 + 2 = 198.
    EXPECT_EQ(edit.scroll, static_cast<std::uint32_t>(std::lround(total - inner.w + 2)));
    // Both are moved, so nothing is selected. The scroll follows in the next draw, not at the
    // assignment.
    edit.caret = edit.anchor = 0;
    draw();
    EXPECT_EQ(edit.scroll, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
