// The editor's memo of marker scans: which edits keep what it knows, and long
// random editing sessions in which an editor that uses it ends every step
// exactly where one that always scans in full does.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "seeded_document.h"
#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/memo.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using op::Op;
using testing::blocks;
using testing::chance;
using testing::I;
using testing::pick;
using testing::Rng;
using testing::token;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}

// The document holds comment c even when no marker mentions it, so that an edit deleting the
// comment has something to delete.
tm::Document with_body(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.emplace_back();
    doc.sections[0].blocks = std::move(list);
    doc.comments["c"] = testing::comment();
    return doc;
}

// The memo may go on calling a body sound only when the edit cannot have unpaired anything. No
// comment counts are given here, so a change to comment anchors or an added reference makes it
// forget.
TEST(MarkerMemo, WhichEditsKeepTheBodyKnownSound) {
    // The same field begin with only its dirty flag changed. Swapping it in leaves the pairing
    // alone, so the memo must not lose its knowledge over it.
    tm::Paragraph marked = testing::para("F S 12 E");
    marked.inlines[0].as<I::FieldStart>()->dirty = true;
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        Op edit;
        bool kept;
    };
    // Text may change freely, and a replaced range may hold markers as long as they come back: "a
    // B1 b /B1" replaced by the two bookmark marks keeps the pair. Joining paragraphs is harmless,
    // but splitting inside a link is not, as a link must close in its own paragraph.
    const Case cases[] = {
        {"typing", blocks({"ab L cd /L"}), Op::ReplaceInlines{body().para(0), 1, 0, {token("x")}}, true},
        {"deleting text", blocks({"ab L cd /L"}), Op::ReplaceInlines{body().para(0), 3, 2, {}}, true},
        {"deleting text, markers put back", blocks({"a B1 b /B1 c"}),
         Op::ReplaceInlines{body().para(0), 0, 4, {token("B1"), token("/B1")}}, true},
        {"deleting a bookmark start", blocks({"a B1 b /B1"}), Op::ReplaceInlines{body().para(0), 1, 1, {}}, false},
        // A comment without a reference is only removed when the edit took
        // it; the repair sees to that, the pairs stay as they were.
        {"deleting a comment reference", blocks({"C:c a /C:c R:c"}), Op::ReplaceInlines{body().para(0), 3, 1, {}},
         true},
        {"deleting a comment start", blocks({"C:c a /C:c R:c"}), Op::ReplaceInlines{body().para(0), 0, 1, {}}, false},
        {"inserting a comment reference", blocks({"a"}), Op::ReplaceInlines{body().para(0), 1, 0, {token("R:c")}},
         false},
        {"inserting a link end", blocks({"ab"}), Op::ReplaceInlines{body().para(0), 1, 0, {token("/L")}}, false},
        {"marking a field dirty", blocks({"F S 12 E"}), Op::ReplaceInlines{body().para(0), 0, 1, {marked.inlines[0]}},
         true},
        {"renumbering a bookmark", blocks({"B1 a /B1"}), Op::ReplaceInlines{body().para(0), 0, 1, {token("B2")}},
         false},
        {"joining paragraphs", blocks({"L a /L", "I:1 b /I:1"}), Op::JoinPara{body().para(0)}, true},
        {"splitting after text", blocks({"ab L c /L"}), Op::SplitPara{body().para(0), 1, std::nullopt}, true},
        {"splitting inside a link", blocks({"L ab /L"}), Op::SplitPara{body().para(0), 2, std::nullopt}, false},
        {"inserting plain blocks", blocks({"a"}), Op::InsertBlocks{body(), 1, blocks({"b", "c"})}, true},
        {"inserting a table with a marker", blocks({"a"}),
         Op::InsertBlocks{body(), 1, {testing::table({{blocks({"x"}), blocks({"B4"})}})}}, false},
        {"removing a plain block", blocks({"a", "b"}), Op::RemoveBlocks{body(), 1, 1}, true},
        {"removing a block with a reference", blocks({"a C:c /C:c", "R:c"}), Op::RemoveBlocks{body(), 1, 1}, false},
        {"head of a paragraph", blocks({"a"}), Op::SetParaHead{body().para(0), {}}, true},
        {"deleting a comment", blocks({"a"}), Op::SetComment{"c", std::nullopt}, true},
        {"adding a section", blocks({"a"}), Op::InsertSections{1, {tm::Section{}}}, false},
    };
    for (const auto& c : cases) {
        auto doc = with_body(c.doc);
        memo::MarkerMemo memo;
        // Learned for section 0 but asked for section 1 below: the body's sections count as one
        // story. The footnote shows that an edit which costs the body its standing costs the other
        // stories theirs too.
        memo.learn_balanced(path::Body{0});
        memo.learn_balanced(path::Footnote{"1"});
        // note takes the edit, its inverse and the document as it is after the edit, so the edit
        // has to be applied first.
        auto inverse = c.edit.apply(doc);
        ASSERT_TRUE(inverse) << c.name;
        memo.note(c.edit, *inverse, doc);
        EXPECT_EQ(memo.is_balanced(path::Body{1}), c.kept) << c.name;
        EXPECT_EQ(memo.is_balanced(path::Footnote{"1"}), c.kept) << c.name;
    }
}

// The memo remembers which field is open above one paragraph. Edits within that paragraph cannot
// change this, nor can edits that touch no inlines, but a change to the content before it or a
// join that moves the paragraph can.
TEST(MarkerMemo, TheFieldWalkOutlivesOnlyEditsOfItsOwnParagraph) {
    struct Case {
        const char* name;
        Op edit;
        bool kept;
    };
    const Case cases[] = {
        {"typing in the paragraph", Op::ReplaceInlines{body().para(1), 0, 0, {token("x")}}, true},
        {"typing in the paragraph before", Op::ReplaceInlines{body().para(0), 0, 0, {token("x")}}, false},
        {"head of the paragraph before", Op::SetParaHead{body().para(0), {}}, true},
        {"joining it to the one before", Op::JoinPara{body().para(0)}, false},
        {"document properties", Op::SetSettings{}, true},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.resize(2);
        doc.sections[0].blocks = blocks({"F S ab", "cd E"});
        doc.sections[1].blocks = blocks({"x"});
        memo::MarkerMemo memo;
        // The third argument is filled by the walk, which puts the memo in the state under test.
        // The walk starts in paragraph 1 and finds the field that opened at the start of paragraph
        // 0.
        auto target = markers::dirty_target(doc, body().para(1).at(1), &memo.field_above);
        ASSERT_EQ(target, body().para(0).at(0)) << c.name;
        auto inverse = c.edit.apply(doc);
        ASSERT_TRUE(inverse) << c.name;
        memo.note(c.edit, *inverse, doc);
        EXPECT_EQ(memo.field_above.has_value(), c.kept) << c.name;
    }
}

// With the body's comment marks counted, a change of comment marks alone is
// judged by the counts of the comments it touched.
TEST(MarkerMemo, CountedCommentMarksDecideWhetherTheBodyStaysSound) {
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        Op edit;
        bool kept;
    };
    // A comment is in order when it has no reference, or when starts and ends are either both
    // present or both absent. Anchored twice, it has two of each, and losing one start leaves 1
    // and 2, still both sides. Losing the only start of a referenced comment leaves 0 and 1, which
    // is not. In the last case a link start goes too, and the counts say nothing about links.
    const Case cases[] = {
        {"taking the start of an unreferenced comment", blocks({"C:c a /C:c"}),
         Op::ReplaceInlines{body().para(0), 0, 1, {}}, true},
        {"taking the start of a referenced comment", blocks({"C:c a /C:c", "R:c"}),
         Op::ReplaceInlines{body().para(0), 0, 1, {}}, false},
        {"taking the start of a comment anchored twice", blocks({"C:c a /C:c C:c b /C:c R:c"}),
         Op::ReplaceInlines{body().para(0), 0, 1, {}}, true},
        {"referring to a one-sided comment", blocks({"C:c a", "b"}),
         Op::ReplaceInlines{body().para(1), 1, 0, {token("R:c")}}, false},
        {"referring to a whole comment", blocks({"C:c a /C:c", "b"}),
         Op::ReplaceInlines{body().para(1), 1, 0, {token("R:c")}}, true},
        {"taking a link start with a comment start", blocks({"L C:c a /L /C:c"}),
         Op::ReplaceInlines{body().para(0), 0, 2, {}}, false},
    };
    for (const auto& c : cases) {
        auto doc = with_body(c.doc);
        memo::MarkerMemo memo;
        memo.learn_balanced(path::Body{0});
        // This sets the test apart from the one on edits above: with counts at hand, the memo can
        // judge an anchor change instead of giving up.
        memo.comments = memo::CommentIndex::of(doc);
        auto inverse = c.edit.apply(doc);
        ASSERT_TRUE(inverse) << c.name;
        memo.note(c.edit, *inverse, doc);
        EXPECT_EQ(memo.is_balanced(path::Body{0}), c.kept) << c.name;
        // The counts must be brought up to date by note even when the edit costs the body its
        // standing, as they are kept on their own.
        EXPECT_EQ(*memo.comments, memo::CommentIndex::of(doc)) << c.name;
    }
}

// What the memo holds must be what a fresh scan and a fresh walk find.
void expect_memo_true(const Editor& ed, const std::string& where) {
    // The memo may know less than there is to know, so parts it does not hold are passed over, but
    // what it claims has to be true.
    for (const auto& root : ed.memo.balanced)
        EXPECT_TRUE(markers::orphan_fixes(ed.doc, markers::scope(ed.doc, root), {}).empty()) << where;
    if (const auto& above = ed.memo.field_above) {
        // Asks from offset 0 of the remembered paragraph, so the fresh walk sees just what lies
        // above it. Only the record it fills is wanted, not the position it returns.
        std::optional<markers::FieldAbove> fresh;
        (void)markers::dirty_target(ed.doc, above->para.at(0), &fresh);
        EXPECT_EQ(fresh, above) << where;
    }
    if (ed.memo.comments) EXPECT_EQ(*ed.memo.comments, memo::CommentIndex::of(ed.doc)) << where;
    if (ed.memo.revision_ids) EXPECT_EQ(*ed.memo.revision_ids, review::RevisionIds::of(ed.doc)) << where;
}

// Taking a reference in a body known sound repairs from the counts, near the
// edit; the outcome must be the full scan's, caret included.
TEST(MarkerMemo, TakingAReferenceRepairsAsTheFullScanDoes) {
    struct Case {
        const char* name;
        std::vector<tm::Block> doc;
        std::vector<std::pair<std::string, std::optional<std::string>>> comments;  // id, parent
        path::Pos ref;  // the reference Backspace takes, just before this
    };
    // Ends up as the table at 0, a at 1, b at 2 and "z R:c" at 3, which is why the reference in
    // that case is looked for in paragraph 3. The anchors sit in two different cells, well away
    // from the edit.
    auto far_cells = blocks({"a", "b"});
    far_cells.insert(far_cells.begin(), testing::table({{blocks({"C:c x"}), blocks({"y /C:c"})}}));
    far_cells.push_back(testing::para("z R:c"));
    // The cases vary where the anchors lie relative to the reference taken, then whether the
    // comment goes at all. The position is the one just after the reference: in "C:c a /C:c b R:c"
    // the reference is unit 4, so it is 5.
    const Case cases[] = {
        {"anchors before the caret", blocks({"C:c a /C:c b R:c"}), {{"c", std::nullopt}}, body().para(0).at(5)},
        {"anchors in table cells far before", far_cells, {{"c", std::nullopt}}, body().para(3).at(2)},
        {"anchors after the reference",
         blocks({"R:c", "a", "C:c b /C:c"}),
         {{"c", std::nullopt}},
         body().para(0).at(1)},
        {"a reply goes with its comment",
         blocks({"C:c a /C:c", "C:d b /C:d R:d", "R:c"}),
         {{"c", std::nullopt}, {"d", "c"}},
         body().para(2).at(1)},
        {"another reference keeps the comment",
         blocks({"C:c a /C:c R:c", "R:c"}),
         {{"c", std::nullopt}},
         body().para(1).at(1)},
        {"a comment without anchors", blocks({"a R:c"}), {{"c", std::nullopt}}, body().para(0).at(2)},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.emplace_back();
        doc.sections[0].blocks = c.doc;
        for (const auto& [id, parent] : c.comments) doc.comments[id] = testing::comment(parent);
        // A precondition, not the thing under test: the memo is told below that the body is sound,
        // and with a faulty document that would be untrue from the start.
        ASSERT_TRUE(markers::orphan_fixes(doc, markers::scope(doc, path::Body{0}), {}).empty()) << c.name;
        Editor fast(doc), plain(doc);
        // Only this editor gets prior knowledge: a sound body and, by the call that follows, the
        // comment counts. The other runs with no memo in its transaction.
        fast.memo.learn_balanced(path::Body{0});
        (void)fast.memo.comment_index(fast.doc);
        for (auto* ed : {&fast, &plain}) {
            auto done = ed->run(StepKind::DeleteBackward, false, [&](Tx& tx) -> Result<Selection> {
                if (ed == &plain) tx.memo = nullptr;
                TAVRINEL_LET(at, delete_chars(tx, c.ref.para, c.ref.offset - 1, c.ref.offset));
                return Selection::caret(at);
            });
            ASSERT_TRUE(done && *done) << c.name;
        }
        EXPECT_EQ(fast.doc, plain.doc) << c.name;
        EXPECT_EQ(fast.selection, plain.selection) << c.name;
        // Equal histories mean that the repair recorded the same edits in the same order, beyond
        // reaching the same document.
        EXPECT_EQ(fast.history, plain.history) << c.name;
        // After the repair the body must still be known sound, so that the next deletion can use
        // the counts as well.
        EXPECT_TRUE(fast.memo.is_balanced(path::Body{0})) << c.name;
        expect_memo_true(fast, c.name);
    }
}

// draw picks an act by number below Count, so Count has to stay last and new acts go before it.
// Each one also needs a case in perform, or it falls to the default and does nothing.
enum class Act {
    Type,
    Backspace,
    Delete,
    DeleteRange,
    InsertMarker,
    Split,
    InsertBlock,
    RemoveBlock,
    Comment,
    Undo,
    Redo,
    MoveCaret,
    DeleteBetween,
    Count
};

// One random action, drawn once and run on both editors.
struct Action {
    Act act = Act::Type;
    bool at_caret = false;  // otherwise at `pos`
    path::Pos pos;
    path::Pos to;  // the other end of a range in the same story
    // Read differently by each act: units to delete for DeleteRange, units beyond the first for
    // Delete, and the number in the comment id for Comment.
    std::uint64_t len = 0;
    tm::Inline item;
    // Also depends on the act: InsertBlock adds the marker, RemoveBlock runs the repair, and
    // Comment sets the comment instead of deleting it.
    bool flag = false;
};

std::vector<path::ParaPath> paragraphs(const Editor& ed) {
    auto all = ed.walk_order(body());
    auto header = path::paragraphs_of(ed.doc, path::Header{0, path::HeaderFooterSlot::Default});
    all.insert(all.end(), header.begin(), header.end());
    return all;
}

// The markers come singly, and some have no partner in the list, so inserting them makes documents
// unsound on purpose. The memo has to notice that and stop vouching for the body.
tm::Inline random_marker(Rng& rng) {
    static const char* tokens[] = {"F",    "S",     "E",    "L",    "/L",  "B1",   "/B2", "B9",
                                   "C:c1", "/C:c2", "R:c1", "R:c3", "I:1", "/D:2", "x"};
    return token(tokens[pick(rng, 0, std::size(tokens) - 1)]);
}

// Positions are taken from the state of one editor and used on both, which works because the two
// are asserted equal after every step. Apart from the caret choice, every field is drawn whatever
// the act is; perform uses those it needs.
Action draw(const Editor& ed, Rng& rng) {
    Action a;
    a.act = static_cast<Act>(pick(rng, 0, static_cast<std::uint64_t>(Act::Count) - 1));
    // Keystrokes mostly follow on from the last one, as typing does.
    if ((a.act == Act::Type || a.act == Act::Backspace || a.act == Act::Delete) && chance(rng, 50)) a.at_caret = true;
    auto all = paragraphs(ed);
    auto para = all[pick(rng, 0, all.size() - 1)];
    a.pos = para.at(pick(rng, 0, ed.len_of(para)));
    // The second end is chosen among paragraphs of the same story, so a range never runs from the
    // body into the header. It may lie before the first end; perform puts the two in order.
    std::vector<path::ParaPath> same;
    for (const auto& p : all)
        if (same_story(p.container.root, para.container.root)) same.push_back(p);
    auto other = same[pick(rng, 0, same.size() - 1)];
    a.to = other.at(pick(rng, 0, ed.len_of(other)));
    a.len = pick(rng, 0, 4);
    a.item = random_marker(rng);
    a.flag = chance(rng, 50);
    return a;
}

Result<Selection> caret_at(const path::Pos& pos) {
    return Selection::caret(pos);
}

// Runs the action's command; `plain` keeps the memo out of the transaction, so
// every repair scans and every dirty-field lookup walks in full.
Result<bool> perform(Editor& ed, const Action& a, bool plain) {
    // Clears the memo before each action, undo and redo included, since those return before the
    // code that takes the memo out of a transaction.
    if (plain) ed.memo.forget();
    if (a.act == Act::Undo) return static_cast<bool>(ed.undo());
    if (a.act == Act::Redo) return static_cast<bool>(ed.redo());
    // The caret is set without a step, so nothing enters the history. The record of the last
    // typing is reset with it, as the next keystroke does not follow on from the one before.
    if (a.act == Act::MoveCaret) {
        ed.selection = Selection::caret(a.pos);
        ed.last_typed = NOTHING_TYPED;
        return false;
    }
    // The caret is read from the editor when the action runs. The length is that of the paragraph
    // before the edit, and the cases below use it to stay inside the paragraph.
    path::Pos at = a.at_caret ? ed.selection.focus : a.pos;
    auto len = ed.len_of(at.para);
    auto start = [&](Tx& tx) {
        if (plain) tx.memo = nullptr;
    };
    auto fail = [](const EditError& e) -> Result<Selection> { return std::unexpected(e); };
    switch (a.act) {
        case Act::Type:
            return ed.run(StepKind::Typing, true, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // Done before the insertion, while `at` still describes the document as it was.
                // Marking swaps one unit for one, so the offset holds for the insertion that
                // follows.
                if (auto r = mark_dirty(tx, at); !r) return fail(r.error());
                if (auto r = tx.replace(at.para, at.offset, 0, {I::Text{"k", {}}}); !r) return fail(r.error());
                return caret_at(at.para.at(at.offset + 1));
            });
        case Act::Backspace:
            return ed.run(StepKind::DeleteBackward, true, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // At the start of a paragraph the key joins it to the one before. With no
                // paragraph there, because this is the first block or a table precedes it, the
                // step only sets the caret. The index is tested for 0 first because subtracting 1
                // from it would wrap.
                if (at.offset == 0) {
                    auto list = path::blocks(tx.doc, at.para.container);
                    if (at.para.index == 0 || !list || !(**list)[at.para.index - 1].paragraph()) return caret_at(at);
                    return join_previous(tx, at.para.container.para(at.para.index - 1));
                }
                auto c = delete_chars(tx, at.para, at.offset - 1, at.offset);
                if (!c) return fail(c.error());
                return caret_at(*c);
            });
        case Act::Delete:
            return ed.run(StepKind::DeleteForward, true, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // The mirror image at the paragraph's end: it joins the next block if that is a
                // paragraph and otherwise changes nothing.
                if (at.offset == len) {
                    auto list = path::blocks(tx.doc, at.para.container);
                    if (!list || at.para.index + 1 >= (*list)->size() || !(**list)[at.para.index + 1].paragraph())
                        return caret_at(at);
                    return join_next(tx, at);
                }
                // Removes one to five units, cut off at the end: at offset 3 of a paragraph of 6,
                // a len of 4 would reach 8 and is held to 6.
                auto c = delete_chars(tx, at.para, at.offset, std::min(len, at.offset + 1 + a.len));
                if (!c) return fail(c.error());
                return caret_at(*c);
            });
        case Act::DeleteRange:
            return ed.run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // This act uses the plain replacement and calls the repair itself, so it needs the
                // mark for where its inverses begin. The length may come out as 0, in which case
                // the repair runs after an empty edit.
                std::size_t recorded = tx.inverse.size();
                if (auto r = tx.replace(at.para, at.offset, std::min(a.len, len - at.offset), {}); !r)
                    return fail(r.error());
                auto c = fix_markers(tx, recorded, at);
                if (!c) return fail(c.error());
                return caret_at(*c);
            });
        case Act::InsertMarker:
            return ed.run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // No repair follows, so an unpaired marker stays in the document for later steps
                // to deal with.
                if (auto r = tx.replace(at.para, at.offset, 0, {a.item}); !r) return fail(r.error());
                return caret_at(at);
            });
        case Act::Split:
            return ed.run(StepKind::NewParagraph, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                if (auto r = tx.apply(Op::SplitPara{at.para, at.offset, std::nullopt}); !r) return fail(r.error());
                return caret_at(at.para.container.para(at.para.index + 1).at(0));
            });
        case Act::InsertBlock:
            return ed.run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // The new paragraph goes in after the current one, and a marker added to it is
                // left unrepaired as well.
                tm::Paragraph p = testing::para("new");
                if (a.flag) p.inlines.push_back(a.item);
                if (auto r = tx.apply(Op::InsertBlocks{at.para.container, at.para.index + 1, {tm::Block(p)}}); !r)
                    return fail(r.error());
                return caret_at(at);
            });
        case Act::RemoveBlock:
            return ed.run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                auto list = path::blocks(tx.doc, at.para.container);
                // A container keeps at least one block: with fewer than two, nothing is removed.
                // This also makes sure that there is a neighbour to choose below.
                if (!list || (*list)->size() < 2) return caret_at(at);
                // Takes the block after the current one or, when the current one is last, the
                // block before it.
                std::uint64_t gone = at.para.index + 1 < (*list)->size() ? at.para.index + 1 : at.para.index - 1;
                if (!(**list)[gone].paragraph()) return caret_at(at);
                std::size_t recorded = tx.inverse.size();
                if (auto r = tx.apply(Op::RemoveBlocks{at.para.container, gone, 1}); !r) return fail(r.error());
                // Where the current paragraph stands after the removal. As last of three it is at
                // 2, block 1 goes, and it moves to 1; if the block after it went, its index is
                // unchanged.
                auto stays = at.para.container.para(gone < at.para.index ? at.para.index - 1 : at.para.index).at(0);
                // Without the repair, the removal can leave one half of a pair behind. Later steps
                // then start from an unsound body, where the memo must not take the short way.
                auto c = a.flag ? fix_markers(tx, recorded, stays) : Result<path::Pos>(stays);
                if (!c) return fail(c.error());
                return caret_at(*c);
            });
        case Act::Comment:
            return ed.run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // The id is one of c0 to c4, and a comment that is set becomes a reply to c1. With
                // a len of 1 that makes c1 a reply to itself, so following replies has to come to
                // an end even on a loop.
                std::optional<tm::Comment> c;
                if (a.flag) c = testing::comment("c1");
                if (auto r = tx.apply(Op::SetComment{"c" + std::to_string(a.len), c}); !r) return fail(r.error());
                return caret_at(at);
            });
        case Act::DeleteBetween:
            return ed.run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
                start(tx);
                // The two ends were drawn in no order, so range sorts them first. delete_range
                // gets no separate repair call after it, unlike the two acts above.
                auto [from, to] = Selection{a.pos, a.to}.range();
                auto c = delete_range(tx, from, to);
                if (!c) return fail(c.error());
                return caret_at(*c);
            });
        default:
            return false;
    }
}

// Runs the same actions on two editors, one free to use its memo and one always without it, over
// 60 documents of 150 steps. Since the full scan defines the right outcome, a difference points to
// a shortcut that decided wrongly, or to knowledge that an earlier edit should have cost the memo.
TEST(MarkerMemo, EditingWithItEndsEveryStepWhereFullScansDo) {
    Rng rng(20261218);
    int shortcuts = 0, scans = 0, put_aside = 0;
    for (int d = 0; d < 60; ++d) {
        Editor fast(testing::seeded_document(rng));
        // A copy of the same document, not a second seeded one, as that would draw different
        // content from the generator.
        Editor plain(fast.doc);
        // Half start without a memo, so that it is made on first need; the
        // others learned it when made, so every edit has to keep it right.
        if (d % 2 == 1) fast.memo.forget();
        // Every deletion of most of the body is large here: the memo goes aside
        // with the step, and the comments it took are told from the counts.
        if (d % 3 == 0) fast.memo.large_edit = 1;
        for (int step = 0; step < 150; ++step) {
            auto action = draw(fast, rng);
            // Read before the action, because the action itself may teach the memo or make it
            // forget.
            bool known = fast.memo.is_balanced(path::Body{0});
            auto got = perform(fast, action, false);
            auto want = perform(plain, action, true);
            std::string where = "document " + std::to_string(d) + " step " + std::to_string(step) + " action " +
                                std::to_string(static_cast<int>(action.act));
            // Failures count as outcomes too: an action that fails on one editor has to fail on
            // the other. The results are compared only when there is one.
            ASSERT_EQ(got.has_value(), want.has_value()) << where;
            if (got) ASSERT_EQ(*got, *want) << where;
            ASSERT_EQ(fast.doc, plain.doc) << where;
            ASSERT_EQ(fast.selection, plain.selection) << where;
            ASSERT_EQ(fast.history, plain.history) << where;
            ASSERT_EQ(fast.revision, plain.revision) << where;
            // Checked after each step and not just at the end, so stale knowledge shows at the
            // edit that caused it, even if no later repair would have used it.
            expect_memo_true(fast, where);
            if (action.act == Act::Backspace || action.act == Act::Delete || action.act == Act::DeleteRange)
                (known ? shortcuts : scans) += 1;
            // The newest undo step is inspected only when the deletion reported a change;
            // otherwise the last entry would belong to an earlier action.
            if (action.act == Act::DeleteBetween && got && *got)
                put_aside += fast.history.undo.back().stash.has_value();
        }
    }
    // Both ways through a repair were taken, and large deletions were made.
    EXPECT_GT(shortcuts, 0);
    EXPECT_GT(scans, 0);
    EXPECT_GT(put_aside, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
