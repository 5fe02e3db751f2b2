// The formula bar and name box through whole frames: what the name box
// shows, its editor, the cancel and enter buttons, the field's one-line and
// expanded forms, caret placement and the parenthesis pair.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/bars/formula_bar.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace fb = tavrinel_vizaza::app::formula_bar;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::geom::Rect;

// Owns a window over the shared test workbook and draws one frame at once, because the names and
// rectangles that the helpers look up come from the last frame drawn.
struct Bar {
    Window w{frame_app(), 1200, 800};
    Bar() { w.frame(); }
    App& app() { return w.app; }
    // A missing node is recorded as a failure but still yields a zero rectangle, so the test runs
    // on and a click that uses it lands at the window's corner.
    Rect rect(std::string_view name) {
        const auto n = node_named(w, name);
        if (!n) ADD_FAILURE() << "no node " << name;
        return n ? n->rect : Rect{};
    }
    // A negative dx asks for the horizontal centre; zero or more is an offset from the element's
    // left edge. The closing frame lets the app act on the click before the caller reads its
    // state.
    void click(std::string_view name, float dx = -1) {
        const Rect r = rect(name);
        w.click(dx < 0 ? r.x + r.w / 2 : r.x + dx, r.y + r.h / 2);
        w.frame();
    }
    // The "?" keeps an absent node apart from one whose value is empty.
    std::string value(std::string_view name) {
        const auto n = node_named(w, name);
        return n ? n->value : "?";
    }
};

// Cells are {row, column} from zero, and the size reads rows by columns with both ends counted:
// rows 1 to 3 and columns 1 to 2 give "3 × 2", whichever corner the drag began at. A one-cell drag
// shows the address instead, and with kind 255 the box shows the anchor, B2, though the range is
// larger.
TEST(NameBox, ShowsTheDragsSizeOrTheActiveCell) {
    struct Row {
        std::uint8_t drag;
        vz::Cell anchor, cursor;
        const char* shown;
    } rows[] = {
        {0, {1, 1}, {3, 2}, "3 × 2"},
        {0, {3, 2}, {1, 1}, "3 × 2"},
        {0, {4, 4}, {4, 4}, "E5"},
        {255, {1, 1}, {3, 2}, "B2"},
    };
    for (const Row& r : rows) {
        Bar b;
        b.app().grid_drag.kind = r.drag;
        b.app().anchor = r.anchor;
        b.app().cursor = r.cursor;
        EXPECT_EQ(fb::name_box_text(b.app()), r.shown);
        // The text was computed directly above; the frame is needed before the accessibility node
        // can carry the same value.
        b.w.frame();
        EXPECT_EQ(b.value(vz::NAME_BOX_NAME), r.shown);
    }
}

TEST(NameBox, AClickCommitsTheRunningEditAndOpensEmpty) {
    Bar b;
    // The cursor must stand on the cell being edited: {5, 0} is A6, the same place as row 5,
    // column 0 of sheet 0 in the editor below.
    b.app().anchor = b.app().cursor = {5, 0};
    b.app().cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 5, 0}, "42");
    b.w.frame();
    b.click(vz::NAME_BOX_NAME);
    EXPECT_FALSE(b.app().cell_editor);
    EXPECT_EQ(b.app().book.input(0, 5, 0), "42");
    ASSERT_TRUE(b.app().name_box_editor);
    EXPECT_EQ(b.app().name_box_editor->text, "");
    EXPECT_EQ(b.app().name_box_editor->caret, 0u);
}

// References become zero-based cells: "B3:C4" puts the anchor at row 2, column 1 and the cursor at
// row 3, column 2. Lower case is accepted, and a sheet name may stand before the "!".
TEST(NameBox, TypedReferenceSelectsWhatItNames) {
    struct Row {
        const char* typed;
        vz::Cell anchor, cursor;
    } rows[] = {{"B3:C4", {2, 1}, {3, 2}}, {"d10", {9, 3}, {9, 3}}, {"Третий!B2", {1, 1}, {1, 1}}};
    for (const Row& r : rows) {
        Bar b;
        b.click(vz::NAME_BOX_NAME);
        b.w.type(r.typed);
        b.w.key(key::Enter);
        b.w.frame();
        EXPECT_FALSE(b.app().name_box_editor) << r.typed;
        EXPECT_EQ(b.app().anchor, r.anchor) << r.typed;
        EXPECT_EQ(b.app().cursor, r.cursor) << r.typed;
    }
}

TEST(NameBox, TheEditorsCaretIsTheInputMethodsPlace) {
    Bar b;
    b.click(vz::NAME_BOX_NAME);
    b.w.type("A1");
    b.w.frame();
    const auto r = b.w.frame();
    ASSERT_TRUE(r.ime_area);
    const Rect box = b.rect(vz::NAME_BOX_NAME);
    // Two characters have been typed, so the caret has to be right of the box's left edge by more
    // than 8 pixels; an area fixed at the start of the field would fail here.
    EXPECT_GT(r.ime_area->x, box.x + 8);
    EXPECT_EQ(r.ime_area->y, box.y);
}

TEST(EditorButtons, DimmedAndInertWithoutAnEditor) {
    Bar b;
    const Rect cancel = b.rect("Отменить ввод");
    // The pointer stays on the button for both readings, so the editor opened in between is what
    // makes the pixel differ. Without one, even a hovered button keeps the plain surface colour.
    b.w.move(cancel.x + 2, cancel.y + 2);
    b.w.frame();
    b.w.frame();
    const auto surface = packed(vz::palette(b.w.look)[vz::colour::surface]);
    EXPECT_EQ(b.w.pixel(cancel.x + 3, cancel.y + 3), surface);
    b.app().cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 0, 0}, "x");
    b.w.frame();
    b.w.frame();
    EXPECT_NE(b.w.pixel(cancel.x + 3, cancel.y + 3), surface);
}

// A1 holds "1" before the edit. Cancel has to leave that value and close the editor; enter has to
// write "77" in its place.
TEST(EditorButtons, CancelDiscardsAndEnterCommits) {
    struct Row {
        const char* button;
        const char* stored;
    } rows[] = {{"Отменить ввод", "1"}, {"Ввести", "77"}};
    for (const Row& r : rows) {
        Bar b;
        b.app().cell_editor = tavrinel_vizaza::edit::Editor::make({0, 0, 0}, "77", true);
        b.w.frame();
        b.click(r.button);
        EXPECT_FALSE(b.app().cell_editor) << r.button;
        EXPECT_EQ(b.app().book.input(0, 0, 0), r.stored) << r.button;
    }
}

// One arrow replaces one line break, so "\n\n" gives two arrows and nothing is trimmed or merged.
TEST(FormulaField, LineBreaksShowAsArrowsInOneLine) {
    struct Row {
        const char* text;
        const char* shown;
    } rows[] = {{"a\nb", "a↵b"}, {"\n\n", "↵↵"}, {"plain", "plain"}, {"", ""}};
    for (const Row& r : rows) EXPECT_EQ(fb::one_line(r.text), r.shown);
}

TEST(FormulaField, ExpandedFormBreaksAtLinesAndWraps) {
    const auto& f = fonts();
    tavrinel_ui::text::TextStyle mono;
    mono.size = 12;
    mono.family = tavrinel_ui::text::Family::Mono;
    // The font is monospaced, so half the width of ten digits plus one pixel of slack holds five
    // digits but not a sixth, whatever font size the test picks.
    const float ten = f.shape("0123456789", mono)->width;
    struct Row {
        const char* text;
        float width;
        // Pairs of start and length. The line break belongs to no line: in "ab\ncd" it sits at
        // index 2, so the second line starts at 3. A lone break gives two empty lines, at 0 and at
        // 1.
        std::vector<std::pair<std::size_t, std::size_t>> lines;
    } rows[] = {
        {"ab\ncd", 1000, {{0, 2}, {3, 2}}},
        {"0123456789", ten / 2 + 1, {{0, 5}, {5, 5}}},
        {"\n", 1000, {{0, 0}, {1, 0}}},
        {"x", 0, {{0, 1}}},  // the first character of a line always stays
    };
    for (const Row& r : rows) {
        const auto got = fb::wrap_lines(f, r.text, mono, r.width, 10);
        std::vector<std::pair<std::size_t, std::size_t>> seen;
        for (const auto& l : got) seen.emplace_back(l.start, l.length);
        EXPECT_EQ(seen, r.lines) << r.text;
    }
}

TEST(FormulaField, ExpandedBandIsNinetyPixelsAndShowsRealLines) {
    Bar b;
    b.app().book.set_input(0, 0, 0, "первая\nвторая");
    b.click("Развернуть строку формул");
    EXPECT_TRUE(b.app().formula_bar_expanded);
    b.w.frame();
    const Rect field = b.rect(vz::FORMULA_BAR_NAME);
    EXPECT_EQ(field.h, 82);
    EXPECT_EQ(b.value(vz::FORMULA_BAR_NAME), "первая\nвторая");
    // The button is renamed once the bar is expanded, so it has to be found under its new name in
    // the frame drawn since.
    b.click("Свернуть строку формул");
    EXPECT_FALSE(b.app().formula_bar_expanded);
}

TEST(FormulaField, AClickPlacesTheCaretByCharacterMidpoints) {
    tavrinel_ui::text::TextStyle mono;
    mono.size = 12;
    mono.family = tavrinel_ui::text::Family::Mono;
    const float w = fonts().shape("a", mono)->width;
    // The caret goes to the nearer side of the character hit. With characters w wide, 3w + 0.1 is
    // still in the left half of the fourth one and gives 3, while 3.5w + 0.5 is just past its
    // middle and gives 4. Points left of the text give 0.
    struct Row {
        float dx;  // from the text's origin
        std::size_t caret;
    } rows[] = {{-5, 0}, {1, 0}, {3 * w + 0.1f, 3}, {3.5f * w + 0.5f, 4}, {5 * w + 1, 5}};
    for (const Row& r : rows) {
        Bar b;
        ASSERT_TRUE(b.app().book.set_input(0, 0, 0, "abcde"));
        b.w.frame();
        // The text starts 8 pixels inside the field. The floor of -7 keeps the offset at 1 or
        // more, since a negative one would make the helper click the centre.
        b.click(vz::FORMULA_BAR_NAME, 8 + std::max(r.dx, -7.f));
        ASSERT_TRUE(b.app().cell_editor) << r.dx << " " << b.rect(vz::FORMULA_BAR_NAME).x;
        EXPECT_TRUE(b.app().cell_editor->in_bar);
        EXPECT_EQ(b.app().cell_editor->caret, r.caret) << r.dx;
    }
    // Past the end of the text: after the last character.
    Bar b;
    ASSERT_TRUE(b.app().book.set_input(0, 0, 0, "ab"));
    b.w.frame();
    const Rect field = b.rect(vz::FORMULA_BAR_NAME);
    b.click(vz::FORMULA_BAR_NAME, field.w - 20);
    ASSERT_TRUE(b.app().cell_editor);
    EXPECT_EQ(b.app().cell_editor->caret, 2u);
    const auto r = b.w.frame();
    ASSERT_TRUE(r.ime_area);
    EXPECT_EQ(r.ime_area->h, 22);
}

// Positions count characters, not UTF-8 bytes: in "=СУММ(A1)" the brackets are at 5 and 8,
// although each Cyrillic letter takes two bytes. "(1)" has a pair but no leading "=", so nothing
// is marked.
TEST(FormulaField, ParenthesisPairOnlyInAFormula) {
    struct Row {
        const char* text;
        std::size_t caret;
        std::optional<std::pair<std::size_t, std::size_t>> pair;
    } rows[] = {
        {"=СУММ(A1)", 6, std::pair<std::size_t, std::size_t>{5, 8}},
        {"(1)", 1, std::nullopt},
        {"=1+2", 2, std::nullopt},
    };
    for (const Row& r : rows) {
        Bar b;
        // A stale pair is planted first, so the rows that expect none prove that the frame clears
        // it.
        b.app().paren_pair = std::pair<std::size_t, std::size_t>{0, 0};
        auto e = tavrinel_vizaza::edit::Editor::make({0, 0, 0}, r.text, true);
        e.caret = r.caret;
        b.app().cell_editor = e;
        b.w.frame();
        EXPECT_EQ(b.app().paren_pair, r.pair) << r.text;
    }
}

// The running edit is carried over to the bar, not restarted: its text "ab" must survive while
// in_bar turns true.
TEST(FormulaField, AClickWithTheCellEditorOpenMovesTheFocusAndClosesTheNameBox) {
    Bar b;
    b.app().cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 0, 0}, "ab");
    b.app().name_box_editor = tavrinel_ui::textfield::LineEdit{};
    b.w.frame();
    b.click(vz::FORMULA_BAR_NAME);
    ASSERT_TRUE(b.app().cell_editor);
    EXPECT_TRUE(b.app().cell_editor->in_bar);
    EXPECT_EQ(b.app().cell_editor->text, "ab");
    EXPECT_FALSE(b.app().name_box_editor);
}

TEST(FormulaField, FxOpensTheFunctionWizard) {
    Bar b;
    b.click("Вставить функцию");
    EXPECT_TRUE(b.app().fn_wizard);
}

TEST(FormulaBarHostile, HugeTextsDrawInBoundedTime) {
    // A megabyte pasted into either field, and a formula of 10,000 references.
    std::string formula = "=";
    // Terms run from A1 to A999 and then repeat, each 3 to 5 characters long with its plus sign;
    // the loop stops once the length reaches 32,760.
    for (int i = 0; i < 10'000 && formula.size() < 32'760; ++i) formula += "A" + std::to_string(i % 999 + 1) + "+";
    formula.resize(std::min<std::size_t>(formula.size(), 32'767));
    const std::string mib(1 << 20, 'x');
    // The cast gives both pointers the same const type, without which the braced list has no
    // single element type to deduce.
    for (const std::string* text : {static_cast<const std::string*>(&formula), &mib}) {
        for (bool expanded : {false, true}) {
            Bar b;
            b.app().formula_bar_expanded = expanded;
            b.app().cell_editor = tavrinel_vizaza::edit::Editor::make({0, 0, 0}, *text, true);
            b.w.frame();
            b.w.frame();
            // Whatever the drawing leaves out, the editor must keep the whole text, or a later
            // commit would store a shortened one.
            EXPECT_EQ(b.app().cell_editor->text.size(), text->size());
        }
    }
    Bar b;
    b.click(vz::NAME_BOX_NAME);
    b.w.type(mib);
    b.w.frame();
    ASSERT_TRUE(b.app().name_box_editor);
    EXPECT_EQ(b.app().name_box_editor->text.size(), mib.size());
}

}  // namespace TAVRINEL_FILE_LOCAL
