// Formatting: pending typing properties at a caret, toggles over mixed
// ranges, paragraph marks at the selection's edges, paragraph heads, and the
// letter-case conversion.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::para;
using VA = tm::styles::VertAlign;

path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// Bold has three states: unset by default, on, and explicitly off. The tests rely on unset and off
// comparing as different.
tm::Inline run(std::string s, std::optional<bool> bold = std::nullopt) {
    tm::Inline::Text t{std::move(s), {}};
    t.props.bold = bold;
    return t;
}

tm::Block paragraph(std::vector<tm::Inline> items) {
    tm::Paragraph p;
    p.inlines = std::move(items);
    return p;
}

Editor editor(std::vector<tm::Block> blocks) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(blocks);
    return Editor(std::move(doc));
}

// Returns a reference into the editor's document, so it should be used before the next edit. The
// block has to be a paragraph.
const tm::Paragraph& para_at(const Editor& ed, std::uint64_t i) {
    return *ed.doc.sections[0].blocks[i].paragraph();
}

TEST(Formatting, ToggleAtACaretOnlySetsTypingProperties) {
    Editor ed = editor({paragraph({run("abc")})});
    ed.selection = Selection::caret(body().para(0).at(1));
    // At a caret there is no text to change, so the toggle returns false and stores the property
    // for what is typed next. The stored value also answers is_on, and the second toggle flips it
    // to an explicit false instead of removing it.
    EXPECT_EQ(ed.toggle(Toggle::Bold), false);
    ASSERT_TRUE(ed.typing);
    EXPECT_EQ(ed.typing->bold, true);
    EXPECT_TRUE(ed.is_on(Toggle::Bold));
    EXPECT_EQ(ed.toggle(Toggle::Bold), false);
    EXPECT_EQ(ed.typing->bold, false);
    EXPECT_EQ(ed.revision, 0u);
    // Moving the caret throws the pending properties away, so they apply at the place where they
    // were set.
    ed.move_right(false);
    EXPECT_FALSE(ed.typing);
}

TEST(Formatting, TogglesOverRanges) {
    struct Case {
        const char* name;
        std::vector<tm::Inline> items;
        Toggle kind;
        std::vector<tm::Inline> want;
    };
    auto vert = [](std::string s, VA v) {
        tm::Inline::Text t{std::move(s), {}};
        t.props.vert_align = v;
        return tm::Inline(t);
    };
    // A mixed range counts as off: "ab" bold and "cd" plain become bold throughout, and the two
    // equal runs are joined into one. Turning a property off writes a value, false for bold and
    // Baseline for superscript, instead of clearing it.
    const Case cases[] = {
        {"half bold becomes bold", {run("ab", true), run("cd")}, Toggle::Bold, {run("abcd", true)}},
        {"all bold becomes explicitly not bold", {run("abcd", true)}, Toggle::Bold, {run("abcd", false)}},
        {"superscript over subscript",
         {vert("abcd", VA::Subscript)},
         Toggle::Superscript,
         {vert("abcd", VA::Superscript)}},
        {"superscript off is the baseline",
         {vert("abcd", VA::Superscript)},
         Toggle::Superscript,
         {vert("abcd", VA::Baseline)}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({paragraph(c.items)});
        // Offsets 0 to 4 cover the whole of "abcd". The selection has to come through unchanged
        // even when the runs beneath it are joined.
        ed.selection = Selection{body().para(0).at(0), body().para(0).at(4)};
        auto before = ed.doc;
        ASSERT_EQ(ed.toggle(c.kind), true) << c.name;
        EXPECT_EQ(para_at(ed, 0).inlines, c.want) << c.name;
        EXPECT_EQ(ed.selection, (Selection{body().para(0).at(0), body().para(0).at(4)})) << c.name;
        EXPECT_EQ(ed.history.undo.size(), 1u) << c.name;
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before) << c.name;
    }
}

TEST(Formatting, IsOnOverEmptyRangesAndMarkers) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {paragraph({run("ab")}), para("B1"), paragraph({run("cd", true)})};
    Editor ed(std::move(doc));
    struct Case {
        const char* name;
        Selection sel;
        bool want;
    };
    // Paragraph 0 is plain, paragraph 1 holds a single bookmark marker and paragraph 2 is bold.
    // From the end of 1 to the start of 2 there is nothing to look at, so the answer comes from
    // the focus, which sits in bold text. A marker alone answers true, but plain text in the same
    // range makes the answer false.
    const Case cases[] = {
        {"from a paragraph's end to the next start answers at the focus",
         Selection{body().para(1).at(1), body().para(2).at(0)}, true},
        {"a marker beside plain text is off", Selection{body().para(0).at(0), body().para(1).at(1)}, false},
        {"a bookmark marker alone counts as seen", Selection{body().para(1).at(0), body().para(1).at(1)}, true},
        {"plain text", Selection{body().para(0).at(0), body().para(0).at(2)}, false},
    };
    for (const auto& c : cases) {
        ed.selection = c.sel;
        EXPECT_EQ(ed.is_on(Toggle::Bold), c.want) << c.name;
    }
}

TEST(Formatting, ParagraphMarksAtTheSelectionEdges) {
    struct Case {
        const char* name;
        Selection sel;
        bool first_mark, second_mark;
        std::vector<tm::Inline> second;
    };
    // A paragraph's mark is formatted when the selection runs past its end. Both selections cross
    // the end of paragraph 0, so its mark turns bold; neither reaches the end of paragraph 1.
    // Ending at offset 0 leaves "cd" whole, while ending at 1 splits it into a bold "c" and a
    // plain "d".
    const Case cases[] = {
        {"ending at the next paragraph's start",
         Selection{body().para(0).at(1), body().para(1).at(0)},
         true,
         false,
         {run("cd")}},
        {"middle to middle",
         Selection{body().para(0).at(1), body().para(1).at(1)},
         true,
         false,
         {run("c", true), run("d")}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({paragraph({run("ab")}), paragraph({run("cd")})});
        ed.selection = c.sel;
        tm::CharProps bold;
        bold.bold = true;
        ASSERT_EQ(ed.set_char_props(bold), true) << c.name;
        // Comparing the optional with true treats an unset mark and an explicit false alike, so
        // this tests for bold and nothing finer.
        EXPECT_EQ(para_at(ed, 0).mark.bold == true, c.first_mark) << c.name;
        EXPECT_EQ(para_at(ed, 1).mark.bold == true, c.second_mark) << c.name;
        EXPECT_EQ(para_at(ed, 1).inlines, c.second) << c.name;
    }
}

TEST(Formatting, ParagraphHeads) {
    Editor ed = editor({paragraph({run("ab")}), paragraph({run("cd")})});
    // The selection covers only part of each paragraph, yet alignment belongs to the whole
    // paragraph, so both are centred.
    ed.selection = Selection{body().para(0).at(1), body().para(1).at(1)};
    ed.last_typed = U'x';
    EXPECT_EQ(ed.set_alignment(tm::styles::Alignment::Center), true);
    EXPECT_EQ(ed.last_typed, NOTHING_TYPED);
    EXPECT_EQ(para_at(ed, 0).props.align, tm::styles::Alignment::Center);
    EXPECT_EQ(para_at(ed, 1).props.align, tm::styles::Alignment::Center);
    EXPECT_EQ(ed.set_alignment(tm::styles::Alignment::Center), false) << "equal properties record nothing";
    EXPECT_EQ(ed.history.undo.size(), 1u);
    ed.selection = Selection::caret(body().para(1).at(0));
    // The name is stored as given, even though the document defines no such style. With a caret,
    // the change is confined to the paragraph it stands in.
    EXPECT_EQ(ed.set_para_style("NoSuchStyle"), true);
    EXPECT_EQ(para_at(ed, 1).style, "NoSuchStyle");
    EXPECT_EQ(para_at(ed, 1).props.align, tm::styles::Alignment::Center) << "the paragraph's own properties stay";
    EXPECT_EQ(para_at(ed, 0).style, std::nullopt);
    // Passing no value takes the style name off again, and that counts as a change worth
    // recording.
    EXPECT_EQ(ed.set_para_style(std::nullopt), true);
    EXPECT_EQ(para_at(ed, 1).style, std::nullopt);
}

TEST(ChangeCase, Table) {
    struct Case {
        std::u32string text;
        std::uint8_t mode;
        bool sentence;
        std::u32string want;
    };
    const Case cases[] = {
        {U"don't over-think it", 3, false, U"Don't Over-Think It"},
        {U"stra\u00DFe", 2, false, U"STRA\u00DFE"},
        {U"\u0130x", 1, false, U"\u0130x"},
        {U"Hello. world", 0, false, U"hello. World"},
        {U"hello. world", 0, true, U"Hello. World"},
        {U"AbC \u0436", 4, false, U"aBc \u0416"},
        {U"\u00C9t\u00C9", 1, false, U"\u00E9t\u00E9"},
    };
    // The mode is converted to int for the message because an eight-bit value would be printed as
    // a character.
    for (const auto& c : cases) EXPECT_EQ(story::change_case(c.text, c.mode, c.sentence), c.want) << int(c.mode);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
