// Delete and Backspace at a paragraph's edge, run as editor commands: one
// paragraph with the caret at the joint, and a join that merges with the
// Backspace after it into one undo step.
#include <gtest/gtest.h>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using path::ContainerPath;

// An empty string gives a paragraph with no inlines instead of one holding an empty text run, so
// the two forms do not get mixed up when documents are compared.
tm::Paragraph para(std::string s) {
    tm::Paragraph p;
    if (!s.empty()) p.inlines.push_back(tm::Inline::Text{std::move(s), {}});
    return p;
}

ContainerPath body() {
    return ContainerPath{path::Body{0}, {}};
}

// The first paragraph ends in a space, so it is six units long. The joint is therefore offset 6 of
// paragraph 0 and offset 0 of paragraph 1, and both numbers recur in the tests below.
Editor hello_world() {
    tm::Document doc;
    tm::Section s;
    s.blocks = {para("hello "), para("world")};
    doc.sections.push_back(s);
    return Editor(std::move(doc));
}

std::string text_of(const Editor& ed, std::size_t block) {
    return ed.doc.sections[0].blocks[block].paragraph()->text();
}

TEST(EditorJoin, DeleteAndBackspaceGiveHelloWorldWithCaretAtSix) {
    struct Case {
        const char* what;
        StepKind kind;
        Selection caret;
    };
    const Case cases[] = {
        {"Backspace at the start of 'world'", StepKind::DeleteBackward, Selection::caret(body().para(1).at(0))},
        {"Delete at the end of 'hello '", StepKind::DeleteForward, Selection::caret(body().para(0).at(6))},
    };
    for (const auto& c : cases) {
        auto ed = hello_world();
        ed.selection = c.caret;
        // The two joins are addressed differently: join_previous gets the paragraph in front of
        // the caret's, while join_next gets the caret position itself. Whatever selection they
        // return becomes the editor's selection.
        auto recorded = ed.run(c.kind, true, [&](Tx& tx) {
            return c.kind == StepKind::DeleteBackward ? join_previous(tx, body().para(0))
                                                      : join_next(tx, c.caret.focus);
        });
        // The result is checked twice because it carries two answers: first that the command did
        // not fail, then, through the inner bool, that a step was recorded.
        ASSERT_TRUE(recorded) << c.what;
        EXPECT_TRUE(*recorded) << c.what;
        ASSERT_EQ(ed.doc.sections[0].blocks.size(), 1u) << c.what;
        EXPECT_EQ(text_of(ed, 0), "hello world") << c.what;
        EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(6))) << c.what;
        EXPECT_EQ(ed.revision, 1u) << c.what;
        EXPECT_EQ(ed.history.undo.back().kind, c.kind) << c.what;
    }
}

// Both commands run as DeleteBackward with merging on, and the second begins at the caret the
// first one left. That is what lets the history keep them as a single step.
TEST(EditorJoin, JoinThenBackspaceUndoAtOnce) {
    auto ed = hello_world();
    const auto before = ed.doc;
    const auto start = Selection::caret(body().para(1).at(0));
    ed.selection = start;
    ASSERT_TRUE(ed.run(StepKind::DeleteBackward, true, [&](Tx& tx) { return join_previous(tx, body().para(0)); }));
    // The next Backspace deletes the space before the caret the join left.
    ASSERT_TRUE(ed.run(StepKind::DeleteBackward, true, [&](Tx& tx) -> Result<Selection> {
        // The join has just set the selection to offset 6 of paragraph 0, so this removes the unit
        // at 5 and returns a caret at 5. Subtracting one needs an offset above zero, which the
        // join guarantees here.
        auto caret = ed.selection.focus;
        TAVRINEL_TRY(tx.replace(caret.para, caret.offset - 1, 1, {}));
        return Selection::caret(caret.para.at(caret.offset - 1));
    }));
    EXPECT_EQ(text_of(ed, 0), "helloworld");
    EXPECT_EQ(ed.history.undo.size(), 1u);
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, before);
    EXPECT_EQ(ed.selection, start);
    ASSERT_TRUE(ed.redo());
    EXPECT_EQ(text_of(ed, 0), "helloworld");
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(5)));
    // Two commands, one undo and one redo each raise the revision by one. Merging saves an undo
    // step but not a revision.
    EXPECT_EQ(ed.revision, 4u);
}

// Deleting by whole words asks for no merge, so the join stays its own step.
TEST(EditorJoin, JoinWithoutMergeIsItsOwnStep) {
    auto ed = hello_world();
    ed.selection = Selection::caret(body().para(1).at(0));
    ASSERT_TRUE(ed.run(StepKind::DeleteBackward, false, [&](Tx& tx) { return join_previous(tx, body().para(0)); }));
    ASSERT_TRUE(ed.run(StepKind::DeleteBackward, false, [&](Tx& tx) -> Result<Selection> {
        // Takes the six units of "hello " off the joined paragraph. The single undo below brings
        // them back and leaves the paragraphs joined, which shows that the join was stored
        // separately.
        TAVRINEL_TRY(tx.replace(body().para(0), 0, 6, {}));
        return Selection::caret(body().para(0).at(0));
    }));
    EXPECT_EQ(ed.history.undo.size(), 2u);
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(text_of(ed, 0), "hello world");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
