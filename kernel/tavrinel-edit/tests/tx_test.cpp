// Transactions: edits kept with their inverses, and rollback.
#include <gtest/gtest.h>

#include "tavrinel-edit/core/tx.h"
#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using op::Op;
using path::ContainerPath;
using path::PathError;
using I = tm::Inline;

// Runs a Tx over a small document of two paragraphs, "hello " and "world", and checks what each
// edit does to the document and to the paired lists ops and inverse. Edits go in through apply,
// replace, join_next or join_previous; a successful edit appends to both lists, a refused one to
// neither. Rollback applies the inverses from the newest back and empties the lists. The last join
// test moves the lists into a History instead, where two steps become one. Offsets count units,
// and Body{0} addresses the first section.
tm::Paragraph para(std::string s) {
    tm::Paragraph p;
    if (!s.empty()) p.inlines.push_back(I::Text{std::move(s), {}});
    return p;
}

ContainerPath body() {
    return ContainerPath{path::Body{0}, {}};
}

tm::Document sample() {
    tm::Document doc;
    tm::Section s;
    s.blocks = {para("hello "), para("world")};
    doc.sections.push_back(s);
    return doc;
}

TEST(Tx, ApplyKeepsEditAndInverse) {
    auto doc = sample();
    Tx tx(doc);
    ASSERT_TRUE(tx.apply(Op::JoinPara{body().para(0)}));
    ASSERT_EQ(tx.ops.size(), 1u);
    // The split offset 6 is the length of "hello ", the point where "world" was attached, so
    // splitting there brings back the two paragraphs.
    EXPECT_EQ(tx.inverse[0], Op(Op::SplitPara{body().para(0), 6, op::ParaHead{}}));
    // A refused edit leaves the lists as they were.
    auto bad = tx.apply(Op::JoinPara{body().para(0)});
    // The first join left paragraph 0 as the last block, so a second join has nothing after it to
    // take.
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), EditError{EditError::Kind::NoNextParagraph});
    EXPECT_EQ(tx.ops.size(), 1u);
    EXPECT_EQ(tx.inverse.size(), 1u);
}

TEST(Tx, Replace) {
    struct Case {
        const char* what;
        std::uint64_t start, len;
        std::vector<tm::Inline> inlines;
        std::size_t ops;
        std::string text;
    };
    // Each row runs on a fresh sample. The first row succeeds yet records no edit, so a caller
    // can't take a successful replace as proof that ops grew.
    const Case cases[] = {
        {"empty range, nothing to insert", 2, 0, {}, 0, "hello "},
        {"empty range inserts", 0, 0, {I::Text{"oh ", {}}}, 1, "oh hello "},
        {"range removed", 0, 2, {}, 1, "llo "},
    };
    for (const auto& c : cases) {
        auto doc = sample();
        Tx tx(doc);
        ASSERT_TRUE(tx.replace(body().para(0), c.start, c.len, c.inlines)) << c.what;
        EXPECT_EQ(tx.ops.size(), c.ops) << c.what;
        EXPECT_EQ(doc.sections[0].blocks[0].paragraph()->text(), c.text) << c.what;
    }
}

TEST(Tx, Len) {
    auto doc = sample();
    Tx tx(doc);
    EXPECT_EQ(tx.len(body().para(1)), 5u);
    // Index 2 is one past the last paragraph of the sample.
    EXPECT_EQ(tx.len(body().para(2)).error(), PathError{PathError::Kind::NoBlock});
    // The sample has a single section, so the lookup fails at the root, before any block is looked
    // for.
    EXPECT_EQ(tx.len(ContainerPath{path::Body{3}, {}}.para(0)).error(), PathError{PathError::Kind::NoRoot});
}

TEST(Tx, RollbackRestoresNewestFirst) {
    auto doc = sample();
    const auto before = doc;
    Tx tx(doc);
    // Each edit depends on the one before it, so only newest-first order works.
    ASSERT_TRUE(tx.apply(Op::JoinPara{body().para(0)}));
    // The range 6 to 11 exists only once the join has made "hello world"; it turns that into
    // "hello there".
    ASSERT_TRUE(tx.replace(body().para(0), 6, 5, {I::Text{"there", {}}}));
    ASSERT_TRUE(tx.apply(Op::SplitPara{body().para(0), 3, {}}));
    // This shifts the split halves "hel" and "lo there" from 0 and 1 to 1 and 2. The split's
    // inverse addresses the old index, so the inserted block has to go first.
    ASSERT_TRUE(tx.apply(Op::InsertBlocks{body(), 0, {para("first")}}));
    EXPECT_TRUE(tx.rollback());
    EXPECT_EQ(doc, before);
    EXPECT_TRUE(tx.ops.empty());
    EXPECT_TRUE(tx.inverse.empty());
}

// The memo follows a rollback instead of forgetting, so the next keystroke
// scans nothing; an inverse that fails makes it learn the document afresh.
TEST(Tx, RollbackKeepsTheMemoInStep) {
    for (bool failing : {false, true}) {
        auto doc = sample();
        doc.sections[0].blocks.push_back(para(""));
        // Three inlines of one unit each, so the comment reference sits at offset 2, where the
        // second replace below removes it.
        doc.sections[0].blocks.back().paragraph()->inlines = {I::CommentStart{"c"}, I::CommentEnd{"c"},
                                                              I::CommentRef{"c", {}}};
        memo::MarkerMemo memo;
        // Declares the body balanced without counting revision ids; that gap is what later shows
        // which way the memo was brought up to date.
        memo.learn_balanced(path::Body{0});
        (void)memo.comment_index(doc);
        Tx tx(doc, &memo);
        ASSERT_TRUE(tx.replace(body().para(0), 0, 1, {}));
        ASSERT_TRUE(tx.replace(body().para(2), 2, 1, {}));  // takes the reference
        if (failing) {
            // The pair is put in by hand and the edit itself is never applied. With three
            // paragraphs, paragraph 5 doesn't exist, so the newest inverse fails first and the
            // older two still have to run.
            tx.ops.push_back(Op::JoinPara{body().para(5)});
            tx.inverse.push_back(Op::JoinPara{body().para(5)});
        }
        EXPECT_EQ(tx.rollback(), !failing);
        memo::MarkerMemo fresh;
        // A full scan of the restored document gives the comment index that the reused memo must
        // match in both rounds.
        fresh.learn(doc);
        EXPECT_EQ(memo.comments, fresh.comments);
        EXPECT_TRUE(memo.is_balanced(path::Body{0}));
        EXPECT_EQ(memo.revision_ids.has_value(), failing) << "counted only when learned afresh";
    }
}

TEST(Tx, RollbackPassesOverAFailingInverseAndSaysSo) {
    auto doc = sample();
    Tx tx(doc);
    ASSERT_TRUE(tx.replace(body().para(1), 0, 0, {I::Text{"big ", {}}}));
    tx.ops.push_back(Op::JoinPara{body().para(5)});
    tx.inverse.push_back(Op::JoinPara{body().para(5)});  // cannot apply
    EXPECT_FALSE(tx.rollback());
    EXPECT_EQ(doc, sample());  // the older inverse still ran
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

// "hello " | "world" | table | "tail"
tm::Document with_table() {
    // The table ends up at block 2, between "world" at 1 and "tail" at 3; the join tests rely on
    // these indices.
    auto doc = sample();
    tm::Table t;
    t.rows.push_back(tm::TableRow{});
    doc.sections[0].blocks.push_back(t);
    doc.sections[0].blocks.push_back(para("tail"));
    return doc;
}

TEST(Join, BothDirectionsGiveOneParagraphWithCaretAtTheJoint) {
    struct Case {
        const char* what;
        bool forward;
    };
    for (const auto& c :
         {Case{"delete at the end of 'hello '", true}, Case{"backspace at the start of 'world'", false}}) {
        auto doc = sample();
        Tx tx(doc);
        // join_next takes the caret position, while join_previous takes the paragraph before the
        // caret's. Both directions thus join paragraph 0 with its successor.
        auto sel = c.forward ? join_next(tx, body().para(0).at(6)) : join_previous(tx, body().para(0));
        ASSERT_TRUE(sel) << c.what;
        EXPECT_EQ(*sel, history::Selection::caret(body().para(0).at(6))) << c.what;
        ASSERT_EQ(doc.sections[0].blocks.size(), 1u) << c.what;
        EXPECT_EQ(doc.sections[0].blocks[0].paragraph()->text(), "hello world") << c.what;
        EXPECT_EQ(tx.ops.size(), 1u) << c.what;
    }
}

TEST(Join, RefusedBeforeATableAndNothingKept) {
    auto doc = with_table();
    const auto before = doc;
    Tx tx(doc);
    auto fwd = join_next(tx, body().para(1).at(5));
    ASSERT_FALSE(fwd);
    EXPECT_EQ(fwd.error(), EditError{EditError::Kind::NoNextParagraph});
    // Stands for Backspace at the start of "tail": the block before it is the table, hence
    // NotParagraph here and NoNextParagraph in the forward direction.
    auto back = join_previous(tx, body().para(2));
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), PathError{PathError::Kind::NotParagraph});
    EXPECT_TRUE(tx.ops.empty());
    EXPECT_EQ(doc, before);
}

// A join and the Backspace after it record as one step (same kind, and the
// second starts where the first left the caret); undoing that step, inverses
// newest first, brings back both the character and the paragraph break.
TEST(Join, BackspaceJoinThenBackspaceMergeIntoOneStep) {
    auto doc = sample();
    const auto before = doc;
    history::History h;
    auto start = history::Selection::caret(body().para(1).at(0));
    {
        Tx tx(doc);
        auto after = join_previous(tx, body().para(0));
        ASSERT_TRUE(after);
        h.record({std::move(tx.ops), std::move(tx.inverse), start, *after, history::StepKind::DeleteBackward}, true);
    }
    {
        Tx tx(doc);
        auto caret = h.undo.back().after.focus;
        // The join left the caret at 6, so this removes unit 5, the space, and gives "helloworld".
        ASSERT_TRUE(tx.replace(caret.para, caret.offset - 1, 1, {}));
        auto after = history::Selection::caret(caret.para.at(caret.offset - 1));
        h.record(
            {std::move(tx.ops), std::move(tx.inverse), h.undo.back().after, after, history::StepKind::DeleteBackward},
            true);
    }
    ASSERT_EQ(h.undo.size(), 1u);
    EXPECT_EQ(doc.sections[0].blocks[0].paragraph()->text(), "helloworld");
    const auto& step = h.undo.back();
    // The space must return before the split at 6. Splitting "helloworld" at 6 first would give
    // "hellow" and "orld".
    for (auto it = step.inverse.rbegin(); it != step.inverse.rend(); ++it) ASSERT_TRUE(it->apply(doc));
    EXPECT_EQ(doc, before);
    EXPECT_EQ(step.before, start);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
