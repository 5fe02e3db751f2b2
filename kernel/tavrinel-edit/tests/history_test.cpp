// Selections and the undo history: merging, the step limit, the redo stack.
#include <gtest/gtest.h>

#include "tavrinel-edit/core/history.h"

namespace tavrinel_edit::history {
namespace TAVRINEL_FILE_LOCAL {

using path::ContainerPath;
using path::Pos;

Pos at(std::uint64_t para, std::uint64_t offset) {
    return ContainerPath{path::Body{0}, {}}.para(para).at(offset);
}

// The operations are labels and are not applied to a document here. Forward and inverse lists use
// different operation types with the same mark, so a test can read from a merged step which steps
// went into it and in what order.
Step step(StepKind kind, Selection before, Selection after, std::uint32_t mark = 0) {
    Step s;
    s.kind = kind;
    s.before = before;
    s.after = after;
    s.ops = {op::Op::SetNum{mark, std::nullopt}};
    s.inverse = {op::Op::SetAbstractNum{mark, std::nullopt}};
    return s;
}

Selection caret(std::uint64_t offset) {
    return Selection::caret(at(0, offset));
}

TEST(Selection, RangeAndCollapse) {
    Selection forward{at(0, 1), at(2, 0)};
    Selection backward{at(2, 0), at(0, 1)};
    // The range is put in document order whichever end the focus is at. Paragraph index is
    // compared before offset, so offset 1 in paragraph 0 comes before offset 0 in paragraph 2.
    EXPECT_EQ(forward.range(), std::pair(at(0, 1), at(2, 0)));
    EXPECT_EQ(backward.range(), std::pair(at(0, 1), at(2, 0)));
    EXPECT_EQ(caret(3).range(), std::pair(at(0, 3), at(0, 3)));
    EXPECT_TRUE(caret(3).is_collapsed());
    EXPECT_FALSE(forward.is_collapsed());
    // Same block index and offset in two different cells.
    auto cell = [](std::uint64_t c) { return ContainerPath{path::Body{0}, {}}.cell(1, 0, c).para(0).at(2); };
    // Being collapsed depends on the full path. Comparing the last block index and offset alone
    // would wrongly treat these two ends as one caret.
    EXPECT_FALSE((Selection{cell(0), cell(1)}).is_collapsed());
    // Same offsets in two stories.
    EXPECT_FALSE((Selection{at(0, 0), ContainerPath{path::Footnote{"1"}, {}}.para(0).at(0)}).is_collapsed());
}

TEST(History, MergeRule) {
    struct Case {
        const char* what;
        StepKind first, second;
        Selection second_before;
        bool merge;
        std::size_t steps;
    };
    // The first step runs from caret 0 to caret 1. The second joins it when merging is asked for,
    // the kinds are equal and its starting selection equals the one the first left. The whole
    // selection counts: with the focus at 1 but the anchor at 0, the steps stay apart.
    const Case cases[] = {
        {"typing continued where it stopped", StepKind::Typing, StepKind::Typing, caret(1), true, 1},
        {"caret moved in between", StepKind::Typing, StepKind::Typing, caret(5), true, 2},
        {"merge not asked for", StepKind::Typing, StepKind::Typing, caret(1), false, 2},
        {"backspace after typing", StepKind::Typing, StepKind::DeleteBackward, caret(1), true, 2},
        {"backspace after backspace", StepKind::DeleteBackward, StepKind::DeleteBackward, caret(1), true, 1},
        {"delete after backspace", StepKind::DeleteBackward, StepKind::DeleteForward, caret(1), true, 2},
        {"anchor differs", StepKind::Typing, StepKind::Typing, Selection{at(0, 0), at(0, 1)}, true, 2},
    };
    for (const auto& c : cases) {
        History h;
        h.record(step(c.first, caret(0), caret(1), 1), false);
        h.record(step(c.second, c.second_before, caret(7), 2), c.merge);
        ASSERT_EQ(h.undo.size(), c.steps) << c.what;
        if (c.steps == 1) {
            const auto& s = h.undo.back();
            // A merged step spans both: it starts where the first began and ends where the second
            // ended.
            EXPECT_EQ(s.before, caret(0)) << c.what;
            EXPECT_EQ(s.after, caret(7)) << c.what;
            EXPECT_EQ(s.ops, (std::vector<op::Op>{op::Op::SetNum{1, {}}, op::Op::SetNum{2, {}}})) << c.what;
            // The inverses are appended in recording order, not reversed, so undoing a merged step
            // has to run this list from back to front.
            EXPECT_EQ(s.inverse, (std::vector<op::Op>{op::Op::SetAbstractNum{1, {}}, op::Op::SetAbstractNum{2, {}}}))
                << c.what;
        }
    }
}

TEST(History, MergeOnEmptyPushes) {
    History h;
    // With no earlier step to join, the request to merge is ignored and the step is stored
    // normally.
    h.record(step(StepKind::Typing, caret(0), caret(1)), true);
    EXPECT_EQ(h.undo.size(), 1u);
}

TEST(History, RecordingEmptiesRedoEvenWhenMerging) {
    History h;
    h.record(step(StepKind::Typing, caret(0), caret(1)), false);
    // Pushed by hand, because a history on its own does not undo. The next step merges and leaves
    // the undo count at one, yet it still has to clear this entry.
    h.redo.push_back(step(StepKind::Paste, caret(4), caret(5)));
    h.record(step(StepKind::Typing, caret(1), caret(2)), true);
    EXPECT_TRUE(h.redo.empty());
    EXPECT_EQ(h.undo.size(), 1u);
}

TEST(History, KeepsTheNewestThousandSteps) {
    History h;
    EXPECT_EQ(h.limit, 1000u);
    // The marks run from 0 to 1000, which is one step more than the limit. Mark 0 is dropped from
    // the front, leaving 1 as the oldest and 1000 as the newest.
    for (std::uint32_t i = 0; i < 1001; ++i) h.record(step(StepKind::CharFormat, caret(0), caret(0), i), false);
    ASSERT_EQ(h.undo.size(), 1000u);
    EXPECT_EQ(h.undo.front().ops[0], op::Op(op::Op::SetNum{1, {}}));  // the first recorded is gone
    EXPECT_EQ(h.undo.back().ops[0], op::Op(op::Op::SetNum{1000, {}}));
    // Merging into a full history drops nothing.
    h.record(step(StepKind::CharFormat, caret(0), caret(0), 5000), true);
    EXPECT_EQ(h.undo.size(), 1000u);
    EXPECT_EQ(h.undo.front().ops[0], op::Op(op::Op::SetNum{1, {}}));
    // The merged step adds its operation to the newest entry, so the count stays at the limit and
    // mark 1 is still the oldest.
    EXPECT_EQ(h.undo.back().ops.size(), 2u);
}

TEST(History, ClearKeepsLimit) {
    History h;
    // A limit other than the default is needed here, since a clear that reset the limit to 1000
    // would otherwise go unnoticed.
    h.limit = 3;
    h.record(step(StepKind::Typing, caret(0), caret(1)), false);
    h.redo.push_back(step(StepKind::Typing, caret(0), caret(1)));
    h.clear();
    EXPECT_TRUE(h.undo.empty());
    EXPECT_TRUE(h.redo.empty());
    EXPECT_EQ(h.limit, 3u);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::history
