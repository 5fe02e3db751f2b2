// Typing, pasting, inline items and Enter: undo steps, line ends, next
// styles, pending properties, tracked typing, and splits that carry links,
// tracked changes and lists into the new paragraph.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::para;
using testing::render;

// Drives an Editor through its commands: a test builds a small document, places the caret or a
// selection, types, pastes, inserts an item or presses Enter, then compares the rendered
// paragraphs, the selection and the undo list. Besides the document, the editor carries state from
// one command to the next: last_typed, the pending properties in typing, and the tracking author.
// Command results are compared with true or false, because they can also hold an error and a plain
// truth test would not check the value inside. Caret offsets count units, so markers such as a
// link start take one place each, just like a character.
path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// Takes the string literally, unlike testing::para, which reads marker tokens. An empty string
// gives a paragraph with no inlines at all rather than one empty run.
tm::Block plain(std::string s) {
    tm::Paragraph p;
    if (!s.empty()) p.inlines.push_back(tm::Inline::Text{std::move(s), {}});
    return p;
}

Editor editor(std::vector<tm::Block> blocks) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(blocks);
    return Editor(std::move(doc));
}

// Blocks that aren't paragraphs are skipped, so with a table present the positions in the result
// would no longer match block indices.
std::vector<std::string> texts(const Editor& ed) {
    std::vector<std::string> out;
    for (const auto& b : ed.doc.sections[0].blocks)
        if (const auto* p = b.paragraph()) out.push_back(render(*p));
    return out;
}

// Block i must exist and be a paragraph, since the pointer is dereferenced unchecked. The
// reference points into the editor's document.
const tm::Paragraph& para_at(const Editor& ed, std::uint64_t i) {
    return *ed.doc.sections[0].blocks[i].paragraph();
}

TEST(Typing, WordsUndoAsSteps) {
    Editor ed = editor({plain("")});
    for (auto s : {"a", "b", " ", "c"}) ASSERT_EQ(ed.insert_text(s), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"ab c"});
    // The space stays in the step of the word before it and the next letter opens a new one: "ab "
    // is one step, "c" the other.
    EXPECT_EQ(ed.history.undo.size(), 2u);
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(texts(ed), std::vector<std::string>{"ab "});
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(texts(ed), std::vector<std::string>{""});
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(0)));
}

TEST(Typing, AfterANoteReferenceTakesTheTextBeforeIt) {
    tm::CharProps bold;
    bold.bold = true;
    tm::CharProps mark;
    mark.style = "FootnoteReference";
    mark.vert_align = tm::styles::VertAlign::Superscript;
    struct Case {
        const char* name;
        std::vector<tm::Inline> inlines;
        std::uint64_t caret;
        tm::CharProps want;
    };
    // A note reference takes one unit, so offset 3 lies behind "ab" and the reference. The typed
    // letter takes the properties of the text before the reference; with no such text it gets
    // default ones, never the reference's superscript style.
    const Case cases[] = {
        {"after text and the reference", {tm::Inline::Text{"ab", bold}, tm::Inline::NoteRef{"1", mark}}, 3, bold},
        {"the reference first", {tm::Inline::NoteRef{"1", mark}}, 1, {}},
        {"an endnote's", {tm::Inline::Text{"ab", {}}, tm::Inline::NoteRef{"2", mark, false, true}}, 3, {}},
    };
    for (const auto& c : cases) {
        tm::Paragraph p;
        p.inlines = c.inlines;
        Editor ed = editor({p});
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        ASSERT_EQ(ed.insert_text("c"), true) << c.name;
        // The caret is at the end of the paragraph, so the typed run is the last inline.
        const auto& typed = para_at(ed, 0).inlines.back();
        ASSERT_TRUE(typed.as<tm::Inline::Text>()) << c.name;
        EXPECT_EQ(typed.as<tm::Inline::Text>()->props, c.want) << c.name << ": not a superscript";
    }
}

TEST(Typing, NewStepAfterACaretMoveOrOverASelection) {
    Editor ed = editor({plain("xyz")});
    ASSERT_EQ(ed.insert_text("a"), true);
    // Takes the caret from 1 to 2, past "x", so "b" is no longer typed where "a" left off and
    // can't join its step.
    ed.move_right(false);
    ASSERT_EQ(ed.insert_text("b"), true);
    EXPECT_EQ(ed.history.undo.size(), 2u);
    ASSERT_TRUE(ed.set_selection(body().para(0).at(0), body().para(0).at(1)));
    // Set by hand to the letter just typed, as if the word were still going on, so the third step
    // has to come from the replaced selection.
    ed.last_typed = U'b';
    ASSERT_EQ(ed.insert_text("c"), true);
    EXPECT_EQ(ed.history.undo.size(), 3u);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"cxbyz"});
}

TEST(Typing, LineEndsAndControlCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> want;
        std::size_t caret_para;
        std::uint64_t caret;
    };
    // A CR directly followed by LF is one break, but LF followed by CR is two, so "\n\r" gives
    // three empty paragraphs with the caret in the third.
    const Case cases[] = {
        {"CR LF", "x\r\ny", {"x", "y"}, 1, 1},
        {"lone CR", "x\ry", {"x", "y"}, 1, 1},
        {"LF", "x\ny", {"x", "y"}, 1, 1},
        {"two LFs", "\n\n", {"", "", ""}, 2, 0},
        {"LF CR is two breaks", "\n\r", {"", "", ""}, 2, 0},
    };
    for (const auto& c : cases) {
        Editor ed = editor({plain("")});
        // Planted so that the check for NOTHING_TYPED below proves that the command cleared it,
        // not that it was never set.
        ed.last_typed = U'q';
        ASSERT_EQ(ed.insert_text(c.text), true) << c.name;
        EXPECT_EQ(texts(ed), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(body().para(c.caret_para).at(c.caret))) << c.name;
        EXPECT_EQ(ed.last_typed, NOTHING_TYPED) << c.name;
        // One call is one undo step, however many paragraphs it makes.
        EXPECT_EQ(ed.history.undo.size(), 1u) << c.name;
    }
    Editor ed = editor({plain("")});
    ASSERT_EQ(ed.paste_text("a\tb\fc\u2028d\ve"), true);
    const auto& items = para_at(ed, 0).inlines;
    // Five letters with four items between them; the items fall on the odd indices 1, 3, 5 and 7.
    // U+2028 and vertical tab both become line breaks.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_TRUE(items[1].as<tm::Inline::Tab>());
    EXPECT_EQ(items[3].as<tm::Inline::Break>()->kind, tm::BreakType::Page);
    EXPECT_EQ(items[5].as<tm::Inline::Break>()->kind, tm::BreakType::Line);
    EXPECT_EQ(items[7].as<tm::Inline::Break>()->kind, tm::BreakType::Line);
}

// Builds one paragraph "Title" of five units, with an italic mark and keep_next set, so a test can
// see which of the two reaches the paragraph made by Enter. The last field of a style is its next
// style: Heading1 leads to Body, Body names itself, and the default style names one only on
// request.
tm::Document styled(std::optional<std::string> para_style, bool default_has_next) {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Paragraph p;
    p.style = para_style;
    p.inlines.push_back(tm::Inline::Text{"Title", {}});
    p.mark.italic = true;
    p.props.keep_next = true;
    doc.sections[0].blocks = {p};
    tm::styles::Style heading{"Heading1", "heading 1", tm::styles::StyleKind::Paragraph, {}, "Body"};
    tm::styles::Style body_style{"Body", "body", tm::styles::StyleKind::Paragraph, {}, "Body"};
    tm::styles::Style normal{"Normal", "normal", tm::styles::StyleKind::Paragraph, {}, std::nullopt};
    normal.is_default = true;
    if (default_has_next) normal.next = "Body";
    doc.styles.styles = {{"Heading1", heading}, {"Body", body_style}, {"Normal", normal}};
    return doc;
}

TEST(Enter, NextStyleOnlyAtTheEnd) {
    struct Case {
        const char* name;
        std::optional<std::string> style;
        bool default_next;
        std::uint64_t caret;
        std::optional<std::string> want_style;
        bool keeps_props;
    };
    // Offset 5 is the end of "Title" and 2 is inside it. The new paragraph drops the direct
    // properties just where the next style takes over from a different one. A style naming itself,
    // an unknown style or a split in the middle keeps both style and properties.
    const Case cases[] = {
        {"at the end of a heading", "Heading1", false, 5, "Body", false},
        {"in the middle of a heading", "Heading1", false, 2, "Heading1", true},
        {"a style naming itself", "Body", false, 5, "Body", true},
        {"an unknown style", "Nope", false, 5, "Nope", true},
        {"no style, the default names a next style", std::nullopt, true, 5, "Body", false},
        {"no style, the default names none", std::nullopt, false, 5, std::nullopt, true},
    };
    for (const auto& c : cases) {
        Editor ed(styled(c.style, c.default_next));
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        ASSERT_EQ(ed.split_paragraph(), true) << c.name;
        const auto& next = para_at(ed, 1);
        EXPECT_EQ(next.style, c.want_style) << c.name;
        // keep_next stands in for the direct paragraph properties: present means they were carried
        // over.
        EXPECT_EQ(next.props.keep_next.has_value(), c.keeps_props) << c.name;
        EXPECT_EQ(next.mark.italic, true) << c.name << ": the mark's properties always come along";
        EXPECT_EQ(ed.selection, Selection::caret(body().para(1).at(0))) << c.name;
        EXPECT_EQ(ed.history.undo.back().kind, history::StepKind::NewParagraph);
    }
}

TEST(Enter, PendingBoldReachesTheNewParagraph) {
    Editor ed = editor({plain("ab")});
    ed.selection = Selection::caret(body().para(0).at(2));
    // With no selection, bold is kept as pending in ed.typing. It has to survive the split and is
    // used up by the next typed text.
    ASSERT_EQ(ed.toggle(Toggle::Bold), false);
    ASSERT_EQ(ed.split_paragraph(), true);
    ASSERT_EQ(ed.insert_text("c"), true);
    EXPECT_EQ(para_at(ed, 1).inlines.at(0).as<tm::Inline::Text>()->props.bold, true);
    EXPECT_FALSE(ed.typing) << "typing takes the pending properties";
}

TEST(Typing, FailedInsertionKeepsPendingProperties) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {plain("ab")};
    // The footnote gives the document a second story, so the selection can start in the body and
    // end outside it.
    doc.footnotes["1"] = {plain("note")};
    Editor ed(std::move(doc));
    tm::CharProps bold;
    bold.bold = true;
    // A selection across stories cannot be made through set_selection; a
    // stale one from outside can still reach the commands.
    ed.selection = Selection{body().para(0).at(1), path::ContainerPath{path::Footnote{"1"}, {}}.para(0).at(2)};
    const auto doc_before = ed.doc;
    for (int which = 0; which < 3; ++which) {
        // Set again for each command, so one command's result can't hide what another does to the
        // pending state.
        ed.typing = bold;
        ed.last_typed = U'z';
        auto r = which == 0   ? ed.insert_text("x")
                 : which == 1 ? ed.paste_text("x")
                              : ed.insert_inline(tm::Inline::Tab{});
        ASSERT_FALSE(r) << which;
        EXPECT_EQ(r.error().display(),
                  "операция неприменима: выделение в разных частях документа / selection spans parts");
        EXPECT_EQ(ed.typing, bold) << which;
        EXPECT_EQ(ed.doc, doc_before) << which;
        // Checked for insert_text alone; the test makes no promise about last_typed after the
        // other two commands.
        if (which == 0) EXPECT_EQ(ed.last_typed, U'z');
    }
}

// Paragraph tokens of marker_docs.h; tracked changes by "ann".
TEST(Splits, CarryLinksChangesAndLists) {
    struct Case {
        const char* name;
        const char* para;
        std::uint64_t caret;
        std::vector<std::string> want;
    };
    // Markers count as units: in "L ab /L", offset 2 is behind the link start and "a". A split
    // closes whatever is open at the caret in the first half and opens it again in the second. A
    // reopened change gets the next id above those in use: 1 and 4 are taken, so the nested case
    // continues with 5 and 6. In the last case offset 4 is already behind the link end, so nothing
    // is reopened.
    const Case cases[] = {
        {"inside a hyperlink", "L ab /L", 2, {"L a /L", "L b /L"}},
        {"inside a tracked insertion: the second half a change of its own",
         "x I:1 ab /I:1",
         3,
         {"x I:1 a /I:1", "I:2 b /I:2"}},
        {"inside a link inside a change", "I:1 L ab /L /I:1", 3, {"I:1 L a /L /I:1", "I:2 L b /L /I:2"}},
        {"inside nested changes", "I:1 D:4 ab /D:4 /I:1", 3, {"I:1 D:4 a /D:4 /I:1", "I:5 D:6 b /D:6 /I:5"}},
        {"after the link", "L ab /L c", 4, {"L ab /L", "c"}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({para(c.para)});
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        ASSERT_EQ(ed.split_paragraph(), true) << c.name;
        EXPECT_EQ(texts(ed), c.want) << c.name;
        EXPECT_TRUE(testing::marker_faults(ed.doc).empty()) << c.name;
    }
}

// Enter at the end of an item whose numbering instance restarts must not give the new item that
// same instance. Instance 7 carries a level override and a link flagged true; the new item gets an
// instance on the same abstract definition with no overrides and the flag false.
TEST(Splits, RestartingListContinues) {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Paragraph p;
    p.inlines.push_back(tm::Inline::Text{"item", {}});
    p.props.numbering = tm::styles::NumRef{7, 1};
    doc.sections[0].blocks = {p};
    doc.numbering.abstracts[1] = {};
    doc.numbering.nums[3] = tm::numbering::Num{1, {{0, 1}}, {}, tm::numbering::OutlineLink{3, false}};
    doc.numbering.nums[7] = tm::numbering::Num{1, {{1, 5}}, {}, tm::numbering::OutlineLink{3, true}};
    Editor ed(std::move(doc));
    ed.selection = Selection::caret(body().para(0).at(4));
    ASSERT_EQ(ed.split_paragraph(), true);
    const tm::numbering::Num want{1, {}, {}, tm::numbering::OutlineLink{3, false}};
    // The new key is 8, one above the highest in use; the level, 1, is unchanged.
    ASSERT_EQ(para_at(ed, 1).props.numbering, (tm::styles::NumRef{8, 1}));
    EXPECT_EQ(ed.doc.numbering.nums.at(8), want);
    // The original item still uses instance 7, so this split needs a continuing instance again and
    // finds the one just made.
    ed.selection = Selection::caret(body().para(0).at(4));
    ASSERT_EQ(ed.split_paragraph(), true);
    EXPECT_EQ(para_at(ed, 1).props.numbering, (tm::styles::NumRef{8, 1})) << "the instance made before is reused";
    EXPECT_EQ(ed.doc.numbering.nums.size(), 3u);
    ASSERT_TRUE(ed.undo());
    ASSERT_TRUE(ed.undo());
    // Undoing the first split also removes the instance it added, leaving 3 and 7.
    EXPECT_EQ(ed.doc.numbering.nums.size(), 2u);
}

TEST(TrackedTyping, OneInsertionPerRunOfTyping) {
    Editor ed = editor({para("ab")});
    ed.set_tracking("ann");
    ed.selection = Selection::caret(body().para(0).at(2));
    for (auto s : {"x", "y", "z"}) ASSERT_EQ(ed.insert_text(s), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"ab I:1 xyz /I:1"});
    // Units are a, b, the start marker, x, y, z, so the caret at 6 is still in front of the end
    // marker.
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(6)));
    EXPECT_EQ(ed.history.undo.size(), 1u);
    ed.move_right(false);  // behind the end marker: typing still goes inside
    ASSERT_EQ(ed.insert_text("w"), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"ab I:1 xyzw /I:1"});
    // The caret is again moved behind the end marker, but another author's typing may not extend
    // ann's insertion, so it opens change 2.
    ed.set_tracking("bob");
    ed.move_right(false);
    ASSERT_EQ(ed.insert_text("v"), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"ab I:1 xyzw /I:1 I:2 v /I:2"});
    // A name of spaces alone counts as no author and turns tracking off.
    ed.set_tracking("   ");
    EXPECT_FALSE(ed.author);
}

// While tracking, replacing a selection leaves it marked deleted, whatever
// replaces it.
TEST(TrackedTyping, ReplacedSelectionsAreMarkedDeleted) {
    struct Case {
        const char* name;
        int command;  // 0 type, 1 paste, 2 tab item, 3 Enter
        std::vector<std::string> want;
    };
    // The selection 1 to 3 covers "bc", which stays in the text as deletion 1 in each case. Only
    // typing wraps the new content in an insertion of its own; the pasted text and the tab,
    // rendered as "?", go in without one. Enter puts the break after the deleted range.
    const Case cases[] = {
        {"typing", 0, {"a D:1 bc /D:1 I:2 X /I:2 d"}},
        {"pasting inserts plain text", 1, {"a D:1 bc /D:1 Xd"}},
        {"an inline item", 2, {"a D:1 bc /D:1 ? d"}},
        {"Enter", 3, {"a D:1 bc /D:1", "d"}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({plain("abcd")});
        ed.set_tracking("ann");
        ASSERT_TRUE(ed.set_selection(body().para(0).at(1), body().para(0).at(3)));
        auto r = c.command == 0   ? ed.insert_text("X")
                 : c.command == 1 ? ed.paste_text("X")
                 : c.command == 2 ? ed.insert_inline(tm::Inline::Tab{})
                                  : ed.split_paragraph();
        ASSERT_EQ(r, true) << c.name;
        EXPECT_EQ(texts(ed), c.want) << c.name;
        // A single undo must take back both the deletion mark and whatever was inserted.
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(texts(ed), std::vector<std::string>{"abcd"}) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
