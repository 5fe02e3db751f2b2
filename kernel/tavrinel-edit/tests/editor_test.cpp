// The editor record: construction repairs, position helpers, dirty fields,
// undo and redo with their failure path, and the document properties step.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using testing::blocks;
using testing::para;
using testing::table;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}

// Each inner vector becomes the body of one section. An empty inner vector gives a section without
// blocks, which the tests need for states the editor has to repair.
tm::Document sections(std::vector<std::vector<tm::Block>> bodies) {
    tm::Document doc;
    for (auto& b : bodies) {
        tm::Section s;
        s.blocks = std::move(b);
        doc.sections.push_back(std::move(s));
    }
    return doc;
}

// The paragraph lookup is dereferenced without a check, so the path has to name a paragraph that
// exists in the document.
std::string text_of(const Editor& ed, const path::ParaPath& p) {
    return units::text_of((*path::paragraph(ed.doc, p))->inlines, 0, ed.len_of(p));
}

// One typed character at the caret, as a merging step.
Result<bool> type(Editor& ed, std::string_view ch, bool merge = true) {
    // Inserts at the focus by replacing zero units, then moves the caret on by one. The caret step
    // is fixed, so the text passed in has to be exactly one unit long.
    return ed.run(StepKind::Typing, merge, [&](Tx& tx) -> Result<Selection> {
        auto at = ed.selection.focus;
        TAVRINEL_TRY(tx.replace(at.para, at.offset, 0, {tm::Inline::Text{std::string(ch), {}}}));
        return Selection::caret(at.para.at(at.offset + 1));
    });
}

TEST(EditorNew, RepairsDocumentsWithoutRoomForTheCaret) {
    struct Case {
        const char* name;
        tm::Document doc;
        std::vector<std::size_t> body_sizes;
        path::Pos caret;
    };
    // The sizes are block counts per section after construction. A table with no paragraph inside
    // grows its body from one block to two, because a paragraph is added behind it for the caret.
    // A table whose second cell holds "x" needs no addition: the caret goes into that cell, past
    // the empty first one. When a paragraph already follows the table, nothing is added and the
    // caret goes there.
    Case cases[] = {
        {"no sections", tm::Document{}, {1}, body().para(0).at(0)},
        {"empty second body", sections({blocks({"ab"}), {}}), {1, 1}, body().para(0).at(0)},
        {"only a table without paragraphs", sections({{table({{{}}})}}), {2}, body().para(1).at(0)},
        {"table with a paragraph first",
         sections({{table({{{}, blocks({"x"})}})}}),
         {1},
         body().cell(0, 0, 1).para(0).at(0)},
        {"paragraph after a table", sections({{table({{{}}}), para("x")}}), {2}, body().para(1).at(0)},
    };
    // The loop variable is not const because each case's document is moved into its editor. The
    // cases can be run through once.
    for (auto& c : cases) {
        Editor ed(std::move(c.doc));
        std::vector<std::size_t> sizes;
        for (const auto& s : ed.doc.sections) sizes.push_back(s.blocks.size());
        EXPECT_EQ(sizes, c.body_sizes) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        EXPECT_EQ(ed.revision, 0u);
        EXPECT_EQ(ed.last_typed, NOTHING_TYPED);
        EXPECT_FALSE(ed.typing || ed.author);
        EXPECT_EQ(ed.history.limit, 1000u);
    }
    // A document without sections gets one with default properties. At 914400 EMU to the inch, the
    // numbers below are a page of 8.5 by 11 inches, a left margin of one inch and a header
    // distance of half an inch.
    Editor blank(tm::Document{});
    EXPECT_EQ(blank.doc.sections[0].props, tm::SectionProps{});
    EXPECT_EQ(blank.doc.sections[0].props.page_width.emu, 7772400);
    EXPECT_EQ(blank.doc.sections[0].props.page_height.emu, 10058400);
    EXPECT_EQ(blank.doc.sections[0].props.margin_left.emu, 914400);
    EXPECT_EQ(blank.doc.sections[0].props.header_distance.emu, 457200);
    EXPECT_EQ(blank.doc.sections[0].blocks[0], tm::Block(tm::Paragraph{}));
}

TEST(EditorNew, StepNames) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "свойства документа"}, {1, "свойства таблицы"}, {2, "ввод"},
        {3, "удаление"},           {4, "удаление"},         {5, "вставку"},
        {6, "новый абзац"},        {7, "удаление"},         {8, "оформление"},
        {9, "формат абзаца"},      {10, "вставку объекта"}, {11, "гиперссылку"},
        {12, "закладку"},          {13, "примечание"},
    };
    // The cast pins the numeric value of each step kind as well as its name. Putting a new kind in
    // the middle of the enumeration would shift the names and fail here, except where neighbours
    // share a text, as 3 and 4 do.
    for (auto [value, name] : cases) EXPECT_EQ(step_name(static_cast<StepKind>(value)), name) << value;
}

TEST(EditorPositions, ClampAndLength) {
    Editor ed(sections({{para("hello"), table({{blocks({"ab"})}})}}));
    using K = path::PathError::Kind;
    // Block 0 is "hello", five units long, and block 1 is a table whose one cell holds "ab".
    // Offset 1000 in the first is cut to 5, and offset 9 in the cell is cut to 2. Clamping
    // corrects an offset, but a path that leads to no paragraph is an error whose kind tells where
    // the path stopped.
    struct Case {
        const char* name;
        path::Pos pos;
        Result<path::Pos> want;
    };
    const Case cases[] = {
        {"past the end", body().para(0).at(1000), body().para(0).at(5)},
        {"inside", body().para(0).at(3), body().para(0).at(3)},
        {"a table", body().para(1).at(0), std::unexpected(path::PathError{K::NotParagraph})},
        {"past the blocks", body().para(2).at(0), std::unexpected(path::PathError{K::NoBlock})},
        {"missing root", body(4).para(0).at(0), std::unexpected(path::PathError{K::NoRoot})},
        {"missing cell", body().cell(1, 0, 1).para(0).at(0), std::unexpected(path::PathError{K::NoCell})},
        {"cell paragraph", body().cell(1, 0, 0).para(0).at(9), body().cell(1, 0, 0).para(0).at(2)},
    };
    for (const auto& c : cases) EXPECT_EQ(ed.clamp(c.pos), c.want) << c.name;
    EXPECT_EQ(ed.len_of(body().para(0)), 5u);
    // Unlike clamp, len_of has no error to return: a table or a missing section has length 0. A
    // zero therefore does not prove that an empty paragraph exists.
    EXPECT_EQ(ed.len_of(body().para(1)), 0u) << "a table";
    EXPECT_EQ(ed.len_of(body(3).para(0)), 0u);
}

TEST(EditorPositions, FirstAndLastOfAContainer) {
    // One outer cell holds an inner table and then "after". The inner table has a single row with
    // the cells "in" and "x".
    auto nested = table({{{table({{blocks({"in"}), blocks({"x"})}}), para("after")}}});
    // The functions are called on a bare document because building an editor would add paragraphs
    // to the empty section and to the tables without cells, and the error cases would vanish.
    tm::Document doc = sections({{nested, para("abc")}, {}, {table({})}, {table({{}})}});
    using K = path::PathError::Kind;
    auto cell = body().cell(0, 0, 0);
    struct Case {
        const char* name;
        path::ContainerPath container;
        Result<path::Pos> first, last;
    };
    // The first position is found by going down through first cells, here two tables deep to the
    // start of "in". The last position comes from the closing paragraph, offset 3 in "abc" and 5
    // in "after". For a table without cells the two searches report different errors: NoCell from
    // the front, NoBlock from the back.
    const Case cases[] = {
        {"body starting with nested tables", body(), cell.cell(0, 0, 0).para(0).at(0), body().para(1).at(3)},
        {"cell starting with a table", cell, cell.cell(0, 0, 0).para(0).at(0), cell.para(1).at(5)},
        {"empty container", body(1), std::unexpected(path::PathError{K::NoBlock}),
         std::unexpected(path::PathError{K::NoBlock})},
        {"table without rows", body(2), std::unexpected(path::PathError{K::NoCell}),
         std::unexpected(path::PathError{K::NoBlock})},
        {"row without cells", body(3), std::unexpected(path::PathError{K::NoCell}),
         std::unexpected(path::PathError{K::NoBlock})},
        {"missing root", body(9), std::unexpected(path::PathError{K::NoRoot}),
         std::unexpected(path::PathError{K::NoRoot})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_pos(doc, c.container), c.first) << c.name;
        EXPECT_EQ(last_pos(doc, c.container), c.last) << c.name;
    }
}

TEST(EditorPositions, WalkOrderAndNeighbours) {
    tm::Document doc = sections({{para("a"), table({{blocks({"b"}), blocks({"c"})}})}, {para("d")}});
    doc.sections[0].headers.default_page = blocks({"h1", "h2"});
    Editor ed(std::move(doc));
    path::ContainerPath header{path::Header{0, path::HeaderFooterSlot::Default}, {}};
    auto b = body().cell(1, 0, 0).para(0);
    auto c = body().cell(1, 0, 1).para(0);
    // Asking for section 1 still lists the paragraphs of section 0 first: all bodies form one
    // sequence, with table cells visited in place. A header is a sequence of its own, so its two
    // paragraphs do not lead into the body.
    EXPECT_EQ(ed.walk_order(body(1)), (std::vector<path::ParaPath>{body().para(0), b, c, body(1).para(0)}));
    EXPECT_EQ(ed.walk_order(header), (std::vector<path::ParaPath>{header.para(0), header.para(1)}));

    struct Case {
        const char* name;
        path::ParaPath from;
        bool forward;
        std::optional<path::ParaPath> want;
    };
    const Case cases[] = {
        {"into a cell", body().para(0), true, b},
        {"cell to cell", b, true, c},
        {"last of section 0 to first of section 1", c, true, body(1).para(0)},
        {"back across sections", body(1).para(0), false, c},
        {"end of the body", body(1).para(0), true, std::nullopt},
        {"start of the body", body().para(0), false, std::nullopt},
        {"header stops at its end", header.para(1), true, std::nullopt},
        {"header back", header.para(1), false, header.para(0)},
        {"not a paragraph", body().para(1), true, std::nullopt},
    };
    // Stepping follows the same order in both directions and gives no value at either end. It also
    // gives none for a path that names a table, since a table is not an entry in that order.
    for (const auto& c : cases) EXPECT_EQ(ed.neighbour(c.from, c.forward), c.want) << c.name;
}

TEST(EditorRun, ChangesSelectionWithoutRecordingWhenNothingApplied) {
    Editor ed(sections({blocks({"abc"})}));
    auto target = Selection::caret(body().para(0).at(2));
    // The comparison with false means the command succeeded without recording. An error would not
    // compare equal, so this line tells the two apart.
    EXPECT_EQ(ed.run(StepKind::Typing, true, [&](Tx&) -> Result<Selection> { return target; }), false);
    // The returned selection is taken over even though the transaction applied nothing, while the
    // revision and the undo stack stay as they were. Caret movement alone is thus not a change to
    // the document.
    EXPECT_EQ(ed.selection, target);
    EXPECT_EQ(ed.revision, 0u);
    EXPECT_TRUE(ed.history.undo.empty());
}

TEST(EditorRun, FailingBodyPutsEverythingBack) {
    Editor ed(sections({blocks({"abc"})}));
    // A new editor has its caret at offset 0, so this gives "xabc" and one recorded step. The
    // failing command below then has a non-empty history and a revision of 1 that must survive it.
    ASSERT_EQ(type(ed, "x"), true);
    auto doc = ed.doc;
    auto sel = ed.selection;
    auto hist = ed.history;
    // The first replace deletes "x" and succeeds; the second asks for offset 50 in the three units
    // that remain and fails. The macro returns that error from the body, so the first edit has to
    // be rolled back before the command ends.
    auto r = ed.run(StepKind::Typing, true, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.replace(body().para(0), 0, 1, {}));
        TAVRINEL_TRY(tx.replace(body().para(0), 50, 1, {}));
        return Selection::caret(body().para(0).at(0));
    });
    EXPECT_EQ(r, std::unexpected(path::PathError{path::PathError::Kind::Offset}));
    EXPECT_EQ(ed.doc, doc);
    EXPECT_EQ(ed.selection, sel);
    EXPECT_EQ(ed.history, hist);
    EXPECT_EQ(ed.revision, 1u);
}

TEST(EditorRun, RollbackThatCannotFinishForgetsHistory) {
    Editor ed(sections({blocks({"abc"})}));
    ASSERT_EQ(type(ed, "x"), true);
    // Rolling back means taking out the inserted "y", but clearing the inlines has left nothing to
    // take out. Since the document no longer matches what the stored steps expect, both stacks are
    // emptied, including the earlier "x" step that had nothing to do with the failure.
    auto r = ed.run(StepKind::Typing, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.replace(body().para(0), 0, 0, {tm::Inline::Text{"y", {}}}));
        // Changed behind the transaction's back: its inverse no longer fits.
        (*path::paragraph_mut(tx.doc, body().para(0)))->inlines.clear();
        return std::unexpected(path::PathError{path::PathError::Kind::Offset});
    });
    EXPECT_FALSE(r);
    EXPECT_TRUE(ed.history.undo.empty());
    EXPECT_TRUE(ed.history.redo.empty());
}

// A failed undo or redo is not without effect: it still drops the pending character properties and
// the last typed character. The revision stays at 0 because the document did not change.
TEST(EditorUndo, EmptyStackStillForgetsTypingState) {
    Editor ed(sections({blocks({"ab"})}));
    ed.typing = tm::CharProps{};
    ed.last_typed = U'a';
    EXPECT_FALSE(ed.undo());
    EXPECT_FALSE(ed.typing);
    EXPECT_EQ(ed.last_typed, NOTHING_TYPED);
    // Set again because the undo above has just cleared it; otherwise the check after the redo
    // would prove nothing.
    ed.last_typed = U'a';
    EXPECT_FALSE(ed.redo());
    EXPECT_EQ(ed.last_typed, NOTHING_TYPED);
    EXPECT_EQ(ed.revision, 0u);
}

TEST(EditorUndo, MergedTypingUndoesAtOnceAndRedoRestoresExactly) {
    Editor ed(sections({blocks({"ab"})}));
    ed.selection = Selection::caret(body().para(0).at(2));
    auto start_doc = ed.doc;
    // Each key starts at the caret the one before it left, from 2 to 3, 4 and 5, so the three
    // steps merge into one.
    for (auto ch : {"x", "y", "z"}) ASSERT_EQ(type(ed, ch), true);
    ASSERT_EQ(ed.history.undo.size(), 1u);
    auto typed_doc = ed.doc;
    EXPECT_EQ(text_of(ed, body().para(0)), "abxyz");

    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, start_doc);
    // Offset 2 is the selection before the first key, not before the last one: a merged step keeps
    // the earliest start.
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(2)));
    auto undone_doc = ed.doc;
    auto undone_sel = ed.selection;

    ASSERT_TRUE(ed.redo());
    EXPECT_EQ(ed.doc, typed_doc);
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(5)));

    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, undone_doc);
    EXPECT_EQ(ed.selection, undone_sel);
    // Three typed characters plus undo, redo and undo. Every one that succeeds counts, going back
    // as well as forward.
    EXPECT_EQ(ed.revision, 3u + 3u);
    EXPECT_TRUE(ed.history.undo.empty());
    ASSERT_EQ(ed.history.redo.size(), 1u);

    ASSERT_EQ(type(ed, "q"), true);
    EXPECT_TRUE(ed.history.redo.empty()) << "recording clears redo";
    EXPECT_FALSE(ed.redo());
}

TEST(EditorUndo, KeepsTheNewestThousandSteps) {
    Editor ed(sections({blocks({""})}));
    std::vector<tm::Document> after;  // document after each step
    for (int i = 0; i < 1200; ++i) {
        // With merging off, every key is a step of its own, so 1200 steps are offered to a history
        // that holds 1000.
        ASSERT_EQ(type(ed, "k", false), true);
        // The oldest 200 steps are dropped, so undo can get no further back than the document
        // after step 200, which is index 199.
        if (i == 199) after.push_back(ed.doc);
    }
    EXPECT_EQ(ed.history.undo.size(), 1000u);
    int undone = 0;
    // Asks for 1200 undos, of which the last 200 find an empty stack and give false. Those do not
    // count as revisions, hence 1200 plus 1000 at the end.
    for (int i = 0; i < 1200; ++i) undone += static_cast<bool>(ed.undo());
    EXPECT_EQ(undone, 1000);
    EXPECT_EQ(ed.doc, after[0]);
    EXPECT_EQ(ed.revision, 2200u);
}

// A step whose last inverse applies and whose first no longer does.
Editor editor_with_stale_step() {
    Editor ed(sections({blocks({"ab", "cd"})}));
    // The step is still sound when it is returned; the tests spoil it by editing the document
    // directly. Its order matters: paragraph 0 is edited before paragraph 1, and undo takes the
    // later edit back first, so it has already changed paragraph 1 by the time it fails on
    // paragraph 0.
    auto r = ed.run(StepKind::Typing, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.replace(body().para(0), 0, 0, {tm::Inline::Text{"x", {}}}));
        TAVRINEL_TRY(tx.replace(body().para(1), 0, 0, {tm::Inline::Text{"y", {}}}));
        return Selection::caret(body().para(1).at(1));
    });
    EXPECT_EQ(r, true);
    return ed;
}

TEST(EditorUndo, StaleStepPutsTheDocumentBackAndDropsTheHistory) {
    Editor ed = editor_with_stale_step();
    // A second step, undone at once, puts an entry on the redo stack. Without it, the check that
    // both stacks are dropped would say nothing about redo.
    ASSERT_EQ(type(ed, "z", false), true);
    ASSERT_TRUE(ed.undo());
    // Changed behind the history's back: the first edit's text is gone.
    std::get<tm::Paragraph>(*ed.doc.sections[0].blocks[0].value).inlines.clear();
    // The copy is taken after the direct change, so the failed undo has to restore the document as
    // it was found, cleared paragraph included, and not some earlier state.
    auto doc = ed.doc;
    auto sel = ed.selection;
    EXPECT_FALSE(ed.undo());
    EXPECT_EQ(ed.doc, doc);
    EXPECT_EQ(ed.selection, sel);
    EXPECT_TRUE(ed.history.undo.empty() && ed.history.redo.empty());
    // The two recorded steps and the successful undo make three. The failed undo adds nothing.
    EXPECT_EQ(ed.revision, 3u);
}

TEST(EditorUndo, StaleRedoPutsTheDocumentBackAndDropsTheHistory) {
    Editor ed = editor_with_stale_step();
    ASSERT_TRUE(ed.undo());
    // The redo inserts into paragraph 1 after paragraph 0; take paragraph 1 away.
    ed.doc.sections[0].blocks.pop_back();
    // Redo can still insert "x" into paragraph 0 and then finds no paragraph 1. Equality with this
    // copy shows that the "x" was taken out again.
    auto doc = ed.doc;
    EXPECT_FALSE(ed.redo());
    EXPECT_EQ(ed.doc, doc);
    EXPECT_TRUE(ed.history.undo.empty() && ed.history.redo.empty());
    EXPECT_EQ(ed.revision, 2u);
}

TEST(EditorCopy, IsDeep) {
    Editor ed(sections({blocks({"ab"})}));
    ASSERT_EQ(type(ed, "x"), true);
    Editor copy = ed;
    // Merges into the copied step, giving the copy's step a second operation. If the two editors
    // shared a history, the original would show two operations here, and after the copy's undo an
    // empty undo stack.
    ASSERT_EQ(type(copy, "y"), true);
    ASSERT_TRUE(copy.undo());
    EXPECT_EQ(text_of(ed, body().para(0)), "xab");
    EXPECT_EQ(ed.history.undo.size(), 1u);
    EXPECT_EQ(ed.history.undo[0].ops.size(), 1u);
    EXPECT_TRUE(ed.history.redo.empty());
    EXPECT_EQ(ed.revision, 1u);
}

TEST(EditorProperties, EqualPropertiesRecordNothing) {
    Editor ed(sections({blocks({"ab"})}));
    ed.last_typed = U'a';
    EXPECT_EQ(ed.set_document_properties(ed.doc.properties), false);
    EXPECT_EQ(ed.revision, 0u);
    // Setting equal properties returns before anything is touched, so even the last typed
    // character stays. The real change further down clears it.
    EXPECT_EQ(ed.last_typed, U'a');

    auto old = ed.doc.properties;
    auto changed = old;
    changed.opaque = !old.opaque;
    EXPECT_EQ(ed.set_document_properties(changed), true);
    EXPECT_EQ(ed.doc.properties, changed);
    EXPECT_EQ(ed.revision, 1u);
    EXPECT_EQ(ed.last_typed, NOTHING_TYPED);
    ASSERT_EQ(ed.history.undo.size(), 1u);
    EXPECT_EQ(ed.history.undo[0].kind, StepKind::DocProperties);
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc.properties, old);
}

TEST(EditorMarkDirty, TypingIntoAFieldResultMarksItOnce) {
    // F(0) c(1) S(2) r(3) E(4)
    Editor ed(sections({blocks({"F c S r E"})}));
    auto type_at = [&](std::uint64_t offset) {
        // The field is marked before the text goes in, so the offset still refers to the paragraph
        // as it was before the insertion. Both happen in one command and are undone together.
        return ed.run(StepKind::Typing, false, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_TRY(mark_dirty(tx, body().para(0).at(offset)));
            TAVRINEL_TRY(tx.replace(body().para(0), offset, 0, {tm::Inline::Text{"t", {}}}));
            return Selection::caret(body().para(0).at(offset + 1));
        });
    };
    // Reads the document afresh on every call and returns a copy. It relies on the field start
    // staying the first inline, which holds because nothing is typed at offset 0.
    auto begin = [&] { return *(*path::paragraph(ed.doc, body().para(0)))->inlines[0].as<tm::Inline::FieldStart>(); };
    ASSERT_EQ(type_at(1), true);
    EXPECT_FALSE(begin().dirty) << "the instruction is not the result";
    // The first "t" moved everything after the field start along by one, so S is now at 3 and
    // offset 4 lies between S and the result's "r". The same offset would have been behind the
    // result in the original paragraph.
    ASSERT_EQ(type_at(4), true);
    EXPECT_TRUE(begin().dirty);
    EXPECT_EQ(begin().code, "PAGE");
    // One operation for the field start and one for the text. The next insertion needs the text
    // operation alone.
    EXPECT_EQ(ed.history.undo.back().ops.size(), 2u);
    ASSERT_EQ(type_at(5), true);
    EXPECT_EQ(ed.history.undo.back().ops.size(), 1u) << "a dirty field is left alone";
    // The first undo takes back the insertion at 5, the second the one at 4 together with the
    // dirty mark. The insertion into the instruction remains.
    ASSERT_TRUE(ed.undo());
    ASSERT_TRUE(ed.undo());
    EXPECT_FALSE(begin().dirty);
}

// A marker takes up one unit just as a character does, and the range runs from a up to but not
// including b. In "x B1 yz" the range 0 to 3 covers x, B1 and y, and the marker is kept. In "L ab
// cd" the range 3 to 4 takes c; removing the unpaired L then moves the caret from 3 to 2. In the
// comment case the text and R:c go first, and the two anchors follow because their reference is
// gone.
TEST(EditorDeleteChars, KeepsMarkersAndRepairsAfterwards) {
    struct Case {
        const char* name;
        const char* para;
        std::uint64_t a, b;
        const char* want;  // the paragraph afterwards
        std::uint64_t caret;
    };
    // Every paragraph is followed by a paragraph holding "/B1".
    const Case cases[] = {
        {"bookmark start stays at the range start", "x B1 yz", 0, 3, "B1 z", 0},
        {"markers only: nothing changes", "ab B1 C:c cd", 2, 4, "ab B1 C:c cd", 2},
        {"empty range", "ab", 1, 1, "ab", 1},
        {"an unpaired link start before the caret goes", "L ab cd", 3, 4, "ab d", 2},
        {"an unpaired link end after the caret goes", "ab cd /L", 0, 1, "bcd", 0},
        {"anchors of a comment whose reference was deleted", "C:c ab /C:c R:c", 1, 5, "", 0},
    };
    for (const auto& c : cases) {
        // The second paragraph supplies the end of bookmark B1, so that its start counts as paired
        // in the cases that contain one. The checks look at the first paragraph alone.
        tm::Document doc = sections({blocks({c.para, "/B1"})});
        doc.comments["c"] = testing::comment();
        Editor ed(std::move(doc));
        std::uint64_t caret = 0;
        auto r = ed.run(StepKind::DeleteBackward, true, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_LET(p, delete_chars(tx, body().para(0), c.a, c.b));
            // The caret is taken from the result of delete_chars itself, which shows that the
            // returned position already allows for markers removed by the repair.
            caret = p.offset;
            return Selection::caret(p);
        });
        // Passes whether or not a step was recorded, as long as the command did not fail. The
        // empty and marker-only ranges change nothing.
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(testing::render(*ed.doc.sections[0].blocks[0].paragraph()), testing::render(para(c.want))) << c.name;
        EXPECT_EQ(caret, c.caret) << c.name;
    }
}

TEST(EditorFixMarkers, CommentLosingItsReferenceGoesWithOneUndo) {
    tm::Document doc = sections({blocks({"C:1 ab /C:1 C:2 c /C:2 R:2", "tail R:1"})});
    doc.comments["1"] = testing::comment();
    doc.comments["2"] = testing::comment("1");
    Editor ed(std::move(doc));
    auto before = ed.doc;
    ed.selection = Selection::caret(body().para(1).at(5));
    ASSERT_EQ(ed.run(StepKind::DeleteBackward, true,
                     [&](Tx& tx) -> Result<Selection> {
                         // In "tail R:1" the reference is the unit at 4, so this deletes it and
                         // nothing else. Comment 1 goes with its anchors in the other paragraph,
                         // and comment 2, which was built with "1", goes too although its own
                         // reference was not in the range.
                         TAVRINEL_LET(p, delete_chars(tx, body().para(1), 4, 5));
                         return Selection::caret(p);
                     }),
              true);
    EXPECT_EQ(testing::render(*ed.doc.sections[0].blocks[0].paragraph()), "abc");
    EXPECT_TRUE(ed.doc.comments.empty());
    EXPECT_TRUE(testing::marker_faults(ed.doc).empty());
    ASSERT_TRUE(ed.undo());
    // The repair belongs to the same step as the deletion, so one undo restores both comments, all
    // anchors and the reference.
    EXPECT_EQ(ed.doc, before);
}

TEST(EditorFixMarkers, RemovalsBeforeTheCaretMoveIt) {
    // Paragraph 0: L(0) a(1) B9(2) b(3) c(4) L(5) d(6); paragraph 1 holds "/B1".
    struct Case {
        const char* name;
        std::uint64_t caret;
        std::uint64_t want;
    };
    // The markers at 0, 2 and 5 are removed, and the caret moves back by one for each that lies
    // before it: 6 becomes 3, 3 becomes 1, and 0 stays.
    const Case cases[] = {{"after all three", 6, 3}, {"after two", 3, 1}, {"before all", 0, 0}};
    for (const auto& c : cases) {
        Editor ed(sections({blocks({"L a B9 bc L d", "/B1"})}));
        // The transaction is opened directly on the document instead of through a command, so its
        // operations can be counted and the history takes no part.
        Tx tx(ed.doc);
        auto got = fix_markers(tx, 0, body().para(0).at(c.caret));
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->offset, c.want) << c.name;
        EXPECT_EQ(tx.ops.size(), 4u) << c.name;  // two link starts, the bookmark start and the stray end
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
