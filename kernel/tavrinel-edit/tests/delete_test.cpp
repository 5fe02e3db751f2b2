// Backspace and Delete by grapheme and word at every edge, how they undo,
// and the same keys while tracking changes.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::render;
using testing::table;

path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// Takes the string as it is, spaces included, whereas para reads marker tokens such as "B1" out of
// its argument. An empty string gives a paragraph without inlines, not one holding an empty text
// run.
tm::Block plain(std::string s) {
    tm::Paragraph p;
    if (!s.empty()) p.inlines.push_back(tm::Inline::Text{std::move(s), {}});
    return p;
}

// The picture takes one place, so offset 2 is right behind it and offset 3 is the paragraph's end.
tm::Block with_picture() {
    tm::Paragraph p;
    p.inlines = {tm::Inline::Text{"a", {}}, tm::Inline::Picture{}, tm::Inline::Text{"b", {}}};
    return p;
}

// Each block as its token form; a table as "[table]".
std::vector<std::string> rendered(const Editor& ed) {
    std::vector<std::string> out;
    for (const auto& b : ed.doc.sections[0].blocks) out.push_back(b.paragraph() ? render(*b.paragraph()) : "[table]");
    return out;
}

enum class Key { Back, Del, WordBack, WordDel };

// Passes on the editor's own result, in which false means the key changed nothing and an error
// means it was refused. The last return is not reached for the four named keys.
Result<bool> press(Editor& ed, Key k) {
    switch (k) {
        case Key::Back:
            return ed.delete_backward();
        case Key::Del:
            return ed.delete_forward();
        case Key::WordBack:
            return ed.delete_word_backward();
        case Key::WordDel:
            return ed.delete_word_forward();
    }
    return false;
}

TEST(Deletion, KeysAtEveryEdge) {
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        // Offsets count code points, not bytes, and a marker or picture counts as one place.
        path::Pos caret;
        Key key;
        // The value inside a successful result. A key that finds nothing to delete still succeeds,
        // with false, even if it moved the caret.
        bool changed;
        std::vector<std::string> want;
        path::Pos want_caret;
    };
    const auto p0 = body().para(0);
    const auto p1 = body().para(1);
    // The paragraph inside the table's one cell. A key at its start must not reach out of the
    // cell.
    const auto cell = body().cell(0, 0, 0).para(0);
    auto styled = [] {
        tm::Paragraph p = para("ab");
        p.style = "Quote";
        return tm::Block(p);
    }();
    // In "xe" plus a combining accent, the letter and accent are two code points, so the caret
    // starts at 3 and one Backspace takes it to 1. A marker in mid-paragraph is only crossed, but
    // one at the paragraph's end is skipped and the letter before it goes. In "one two three"
    // Ctrl+Backspace at 8 removes places 4 to 8, "two ". Ctrl+Delete at 4 also takes both spaces
    // that follow the word. Joins happen between neighbouring paragraphs, never across a table or
    // cell edge.
    const Case cases[] = {
        {"Backspace takes a letter with its accent", {plain("xe\xCC\x81")}, p0.at(3), Key::Back, true, {"x"}, p0.at(1)},
        {"Backspace takes a picture", {with_picture()}, p0.at(2), Key::Back, true, {"ab"}, p0.at(1)},
        {"Backspace after a marker mid-paragraph only moves the caret",
         {para("a B1 b"), para("/B1")},
         p0.at(2),
         Key::Back,
         false,
         {"a B1 b", "/B1"},
         p0.at(1)},
        {"Backspace after a trailing marker takes the letter before it",
         {para("ab B1"), para("/B1")},
         p0.at(3),
         Key::Back,
         true,
         {"a B1", "/B1"},
         p0.at(1)},
        {"Backspace at a paragraph start joins", {styled, plain("cd")}, p1.at(0), Key::Back, true, {"abcd"}, p0.at(2)},
        {"Backspace after a table does nothing",
         {table({{blocks({"x"})}}), plain("cd")},
         p1.at(0),
         Key::Back,
         false,
         {"[table]", "cd"},
         p1.at(0)},
        {"Backspace at a cell's start does nothing",
         {table({{blocks({"x"})}}), plain("cd")},
         cell.at(0),
         Key::Back,
         false,
         {"[table]", "cd"},
         cell.at(0)},
        {"Backspace at the story's start does nothing", {plain("ab")}, p0.at(0), Key::Back, false, {"ab"}, p0.at(0)},
        {"Delete takes a letter with its accent", {plain("e\xCC\x81x")}, p0.at(0), Key::Del, true, {"x"}, p0.at(0)},
        {"Delete at a paragraph end joins", {plain("ab"), plain("cd")}, p0.at(2), Key::Del, true, {"abcd"}, p0.at(2)},
        {"Delete before a table does nothing",
         {plain("ab"), table({{blocks({"x"})}})},
         p0.at(2),
         Key::Del,
         false,
         {"ab", "[table]"},
         p0.at(2)},
        {"Delete at the story's end does nothing", {plain("ab")}, p0.at(2), Key::Del, false, {"ab"}, p0.at(2)},
        {"Ctrl+Backspace takes the word and its space",
         {plain("one two three")},
         p0.at(8),
         Key::WordBack,
         true,
         {"one three"},
         p0.at(4)},
        {"Ctrl+Delete takes the word and the spaces after",
         {plain("one two  three")},
         p0.at(4),
         Key::WordDel,
         true,
         {"one three"},
         p0.at(4)},
        {"Ctrl+Backspace at a paragraph start joins",
         {plain("ab"), plain("cd")},
         p1.at(0),
         Key::WordBack,
         true,
         {"abcd"},
         p0.at(2)},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(1);
        doc.sections[0].blocks = c.doc;
        Editor ed(std::move(doc));
        ed.selection = Selection::caret(c.caret);
        // Both typing states are filled in beforehand, so the checks below prove that a key drops
        // them even when it deletes nothing.
        ed.last_typed = U'z';
        ed.typing = tm::CharProps{};
        const auto before = ed.doc;
        auto r = press(ed, c.key);
        ASSERT_TRUE(r) << c.name << ": " << r.error().debug();
        EXPECT_EQ(*r, c.changed) << c.name;
        EXPECT_EQ(rendered(ed), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.want_caret)) << c.name;
        EXPECT_EQ(ed.last_typed, NOTHING_TYPED) << c.name;
        EXPECT_FALSE(ed.typing) << c.name;
        // A key that changed nothing has no step to take back, so undo is tried only after a real
        // change.
        if (c.changed) {
            ASSERT_TRUE(ed.undo()) << c.name;
            EXPECT_EQ(ed.doc, before) << c.name;
        }
    }
    // The join is repeated here because rendered() shows text and markers but not the paragraph's
    // style. The second paragraph has no style, so finding "Quote" shows whose head was kept.
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {[] {
                                  tm::Paragraph p = para("ab");
                                  p.style = "Quote";
                                  return tm::Block(p);
                              }(),
                              plain("cd")};
    Editor ed(std::move(doc));
    ed.selection = Selection::caret(body().para(1).at(0));
    ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(ed.doc.sections[0].blocks[0].paragraph()->style, "Quote") << "the earlier paragraph's head stays";
}

TEST(Deletion, HowKeysMergeIntoUndoSteps) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        // The number of undo steps left after all the keys. Single-letter deletions in one
        // direction share a step, a change of direction starts a new one, and word deletions each
        // keep their own.
        std::size_t steps;
    };
    const Case cases[] = {
        {"three Backspaces", {Key::Back, Key::Back, Key::Back}, 1},
        {"Backspace then Delete", {Key::Back, Key::Del}, 2},
        {"two word deletions", {Key::WordBack, Key::WordBack}, 2},
        {"three Deletes", {Key::Del, Key::Del, Key::Del}, 1},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(1);
        doc.sections[0].blocks = {plain("one two three four")};
        Editor ed(std::move(doc));
        // Offset 9 is just behind the "t" of "three", which leaves enough text on both sides for
        // each key of each case to delete something.
        ed.selection = Selection::caret(body().para(0).at(9));
        // Each press must report a change; otherwise a low step count could come from a key that
        // did nothing.
        for (auto k : c.keys) ASSERT_EQ(press(ed, k), true) << c.name;
        EXPECT_EQ(ed.history.undo.size(), c.steps) << c.name;
    }
}

TEST(Deletion, SelectionsAcrossCellsAndStories) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {table({{blocks({"ab"}), blocks({"cd"})}})};
    doc.sections[0].headers.default_page = blocks({"head"});
    Editor ed(std::move(doc));
    // Runs from behind "a" in the first cell to behind "c" in the second. Each cell loses its
    // selected part and keeps the rest, so "a" and "d" stay in separate cells and the caret goes
    // to the selection's start.
    ed.selection = Selection{body().cell(0, 0, 0).para(0).at(1), body().cell(0, 0, 1).para(0).at(1)};
    ASSERT_EQ(ed.delete_selection(), true);
    const auto& t = *ed.doc.sections[0].blocks[0].table();
    EXPECT_EQ(render(*t.rows[0].cells[0].blocks[0].paragraph()), "a");
    EXPECT_EQ(render(*t.rows[0].cells[1].blocks[0].paragraph()), "d");
    EXPECT_EQ(ed.selection, Selection::caret(body().cell(0, 0, 0).para(0).at(1)));

    const auto before = ed.doc;
    // One end is in the body and the other in the header. Such a selection is refused as a whole,
    // and the document must come out equal to the copy taken before.
    ed.selection = Selection{body().cell(0, 0, 0).para(0).at(0),
                             path::ContainerPath{path::Header{0, path::HeaderFooterSlot::Default}, {}}.para(0).at(2)};
    auto r = ed.delete_selection();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "операция неприменима: выделение в разных частях документа / selection spans parts");
    EXPECT_EQ(ed.doc, before);
}

// Tracked deletions of "ann"; the paragraph starts as "abcd".
TEST(TrackedDeletion, NothingGoesUntracked) {
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        Selection sel;
        Key key;
        bool changed;
        std::vector<std::string> want;
        path::Pos want_caret;
    };
    const auto p0 = body().para(0);
    const auto p1 = body().para(1);
    // A deletion wraps the text in D markers instead of removing it. Backspace leaves the caret
    // before the marked text, Delete leaves it behind: at 2 in "abcd" it marks "c" and ends at 2 +
    // 3 = 5, ready for "d". A selection over two paragraphs gets one marked range in each, with
    // the paragraph break kept, and it takes precedence over the key, so Ctrl+Delete does the same
    // as Backspace. In the last case Backspace steps over D:3 and marks "a", which joins the same
    // change rather than starting a new one.
    const Case cases[] = {
        {"Backspace", {plain("abcd")}, Selection::caret(p0.at(2)), Key::Back, true, {"a D:1 b /D:1 cd"}, p0.at(1)},
        {"Delete", {plain("abcd")}, Selection::caret(p0.at(2)), Key::Del, true, {"ab D:1 c /D:1 d"}, p0.at(5)},
        {"Ctrl+Backspace marks the word",
         {plain("ab cd")},
         Selection::caret(p0.at(5)),
         Key::WordBack,
         true,
         {"ab  D:1 cd /D:1"},
         p0.at(3)},
        {"Ctrl+Delete marks the word and its space",
         {plain("ab cd")},
         Selection::caret(p0.at(0)),
         Key::WordDel,
         true,
         {"D:1 ab  /D:1 cd"},
         p0.at(5)},
        {"Backspace at a paragraph start keeps the mark",
         {plain("ab"), plain("cd")},
         Selection::caret(p1.at(0)),
         Key::Back,
         false,
         {"ab", "cd"},
         p1.at(0)},
        {"Ctrl+Backspace at a paragraph start keeps the mark",
         {plain("ab"), plain("cd")},
         Selection::caret(p1.at(0)),
         Key::WordBack,
         false,
         {"ab", "cd"},
         p1.at(0)},
        {"a selection over two paragraphs",
         {plain("ab"), plain("cd")},
         Selection{p0.at(1), p1.at(1)},
         Key::Back,
         true,
         {"a D:2 b /D:2", "D:1 c /D:1 d"},
         p1.at(3)},
        {"a word selection",
         {plain("ab"), plain("cd")},
         Selection{p0.at(1), p1.at(1)},
         Key::WordDel,
         true,
         {"a D:2 b /D:2", "D:1 c /D:1 d"},
         p1.at(3)},
        {"inside one's own insertion deletes for real",
         {para("I:4 abc /I:4")},
         Selection::caret(p0.at(3)),
         Key::Back,
         true,
         {"I:4 ac /I:4"},
         p0.at(2)},
        {"Backspace over a deletion goes before it",
         {para("a D:3 b /D:3")},
         Selection::caret(p0.at(4)),
         Key::Back,
         true,
         {"D:3 ab /D:3"},
         p0.at(0)},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(1);
        doc.sections[0].blocks = c.doc;
        Editor ed(std::move(doc));
        // Tracking is switched on before the copy is taken, so the comparison after undo covers
        // just what the key did.
        ed.set_tracking("ann");
        ed.selection = c.sel;
        const auto before = ed.doc;
        auto r = press(ed, c.key);
        ASSERT_TRUE(r) << c.name << ": " << r.error().debug();
        EXPECT_EQ(*r, c.changed) << c.name;
        EXPECT_EQ(rendered(ed), c.want) << c.name;
        // Only the focus is compared, as the cases give a single expected position.
        EXPECT_EQ(ed.selection.focus, c.want_caret) << c.name;
        // Equal text is not enough: the markers written must also pass the general marker check.
        EXPECT_TRUE(testing::marker_faults(ed.doc).empty()) << c.name;
        if (c.changed) {
            ASSERT_TRUE(ed.undo());
            EXPECT_EQ(ed.doc, before) << c.name;
        }
    }
}

TEST(TrackedDeletion, RunOfBackspacesGrowsOneChange) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {plain("abcd")};
    Editor ed(std::move(doc));
    ed.set_tracking("ann");
    ed.selection = Selection::caret(body().para(0).at(4));
    // Each press leaves the caret in front of the change, where the next one finds a fresh letter
    // to its left. The range grows from "d" to "cd" to "bcd" under the one id, and the three
    // presses share one undo step.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(rendered(ed), std::vector<std::string>{"a D:1 bcd /D:1"});
    EXPECT_EQ(ed.history.undo.size(), 1u);
}

// Ids repeat once a split change is joined again; a deletion end with no
// start of its id before it is stepped over instead of looping.
TEST(TrackedDeletion, RepeatedIdsDoNotTrapTheCaret) {
    struct Case {
        const char* para;
        std::uint64_t caret;
        bool backward;
        const char* want;
    };
    // In the first paragraph the caret at 3 has an end of D:5 on its left with no start before it,
    // so Backspace steps over that marker and marks "b". In the second, Delete at 2 meets a start
    // of D:5 with no end after it, crosses it and marks "y". Both new changes take id 6, one above
    // the id already in use.
    const Case cases[] = {
        {"ab /D:5 D:5 c /D:5", 3, true, "a D:6 b /D:6 /D:5 D:5 c /D:5"},
        {"/D:5 x D:5 y", 2, false, "/D:5 x D:5 D:6 y /D:6"},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(1);
        doc.sections[0].blocks = {para(c.para)};
        Editor ed(std::move(doc));
        ed.set_tracking("ann");
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        // This asks only whether the call succeeded; the rendered text below shows that the
        // deletion was really marked.
        ASSERT_TRUE(c.backward ? ed.delete_backward() : ed.delete_forward()) << c.para;
        EXPECT_EQ(rendered(ed), std::vector<std::string>{c.want}) << c.para;
    }
}

TEST(Undo, ALostHistoryIsToldApartFromAnEmptyOne) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = {plain("ab")};
    Editor ed(std::move(doc));
    // Nothing has been edited yet, so undo answers Empty, which must differ from the answer given
    // when a recorded step no longer fits.
    EXPECT_EQ(ed.undo(), Replay{Replay::Kind::Empty});
    ASSERT_EQ(ed.insert_text("x"), true);
    ed.doc.sections[0].blocks[0].paragraph()->inlines.clear();  // changed behind the history's back
    // The step for "x" was recorded against text that is now gone, so it cannot be replayed. The
    // undo list is then emptied, and the failed step is not offered to redo, which also answers
    // Empty.
    EXPECT_EQ(ed.undo(), Replay{Replay::Kind::HistoryLost});
    EXPECT_TRUE(ed.history.undo.empty());
    EXPECT_EQ(ed.redo(), Replay{Replay::Kind::Empty});
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
