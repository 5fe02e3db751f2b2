// Tracked changes: listing, selecting, accepting and rejecting them, ids
// that stay unique over every story, and deletions over a part of another
// change that keep the changes nested.
#include <gtest/gtest.h>

#include <regex>

#include "marker_docs.h"
#include "tavrinel-edit/core/revision_ids.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::render;
using testing::table;

// Block positions start from this empty cell path in the body of section 0. Tests extend it with
// cell(block, row, column), para(n) and at(offset), where an offset counts each marker as one
// unit, just like a character.
path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}
path::ContainerPath header() {
    return path::ContainerPath{path::Header{0, path::HeaderFooterSlot::Default}, {}};
}

// The document is complete before the editor is built from it, so tests need not tell the memo
// about these blocks. A head of nullopt leaves the section without a default header, while an
// empty list would give it a header with no blocks.
Editor editor(std::vector<tm::Block> body_blocks, std::optional<std::vector<tm::Block>> head = std::nullopt) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(body_blocks);
    doc.sections[0].headers.default_page = std::move(head);
    return Editor(std::move(doc));
}

// A table keeps its place in the list as "[table]", so the indexes here still match those of the
// blocks.
std::vector<std::string> texts(const std::vector<tm::Block>& list) {
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back(b.paragraph() ? render(*b.paragraph()) : "[table]");
    return out;
}
// Only the body of section 0 is read. A change left behind in a header doesn't show up in these
// strings.
std::vector<std::string> texts(const Editor& ed) {
    return texts(ed.doc.sections[0].blocks);
}

// The change `id` of the paragraph made by another author.
tm::Block by(tm::Paragraph p, std::string_view id, std::string author) {
    // The author is held by the start marker alone, since an end marker carries just a kind and an
    // id. That is why no RevisionEnd is touched. Without this call the changes belong to "ann",
    // the name most tests track under.
    for (auto& item : p.inlines)
        if (auto* s = item.as<tm::Inline::RevisionStart>(); s && s->revision.id == id) s->revision.author = author;
    return p;
}

TEST(Revisions, ListedInnerFirstWithTheirText) {
    Editor ed = editor({para("x I:1 a D:2 b /D:2 c /I:1"), table({{blocks({"D:3 q /D:3"})}}), para("/I:9 I:8 open")},
                       blocks({"I:5 head /I:5"}));
    const auto cell = body().cell(1, 0, 0).para(0);
    using K = tm::RevisionKind;
    // A change is listed when its end marker is met, so 2 (closed at offset 5) comes before 1
    // (closed at 7). The offsets run from the start marker to just behind the end marker: with x
    // at 0, D:2 at 3 and /D:2 at 5, the inner span is 3 to 6. The outer text "abc" includes the
    // nested deletion. The unpaired markers 9 and 8 and the header's change 5 are left out.
    const std::vector<review::RevisionSpan> want = {
        {body().para(0), "2", "ann", std::nullopt, "b", 3, 6, K::Delete},
        {body().para(0), "1", "ann", std::nullopt, "abc", 1, 8, K::Insert},
        {cell, "3", "ann", std::nullopt, "q", 0, 3, K::Delete},
    };
    EXPECT_EQ(ed.revisions(), want);
}

TEST(Revisions, SelectingWrapsAround) {
    struct Case {
        const char* name;
        Selection from;
        bool next;
        Selection want;
    };
    const auto p0 = body().para(0);
    const auto p1 = body().para(1);
    // A selected change includes both of its markers. In "I:1 a /I:1 b" they stand at 0 and 2,
    // giving 0 to 3. In "c D:2 d /D:2" they stand at 1 and 3, giving 1 to 4.
    const Selection first{p0.at(0), p0.at(3)};
    const Selection second{p1.at(1), p1.at(4)};
    // Starts are compared strictly. A caret on a change's own start finds that change neither as
    // the next nor as the previous one, so repeated steps move on instead of sticking. From offset
    // 0 of the first paragraph, both directions therefore lead to the second change.
    const Case cases[] = {
        {"next from the first change's start", Selection::caret(p0.at(0)), true, second},
        {"next from the last change's start wraps", Selection::caret(p1.at(1)), true, first},
        {"next after the first change", Selection::caret(p0.at(4)), true, second},
        {"previous from the first change's start wraps", Selection::caret(p0.at(0)), false, second},
        {"previous from behind the last change", Selection::caret(p1.at(4)), false, second},
        {"previous from the last change's start", Selection::caret(p1.at(1)), false, first},
    };
    for (const auto& c : cases) {
        Editor ed = editor({para("I:1 a /I:1 b"), para("c D:2 d /D:2")});
        ed.selection = c.from;
        ASSERT_EQ(ed.select_revision(c.next), true) << c.name;
        EXPECT_EQ(ed.selection, c.want) << c.name;
        // Moving the selection must not add an undo step, or the user would have to undo mere
        // navigation.
        EXPECT_TRUE(ed.history.undo.empty()) << c.name;
    }
    // With the caret in the body, a change in the header is no target. The call then returns false
    // and must leave the caret where it was.
    Editor none = editor({para("plain")}, blocks({"I:1 only in the header /I:1"}));
    none.selection = Selection::caret(body().para(0).at(2));
    EXPECT_EQ(none.select_revision(true), false);
    EXPECT_EQ(none.selection, Selection::caret(body().para(0).at(2)));
}

TEST(Resolve, EveryChangeAcceptedOrRejected) {
    struct Case {
        const char* name;
        const char* para;
        bool accept;
        const char* want;
    };
    // Resolving removes text and the markers of the change, but not bookmark or comment markers
    // that stand inside the removed text, because their other half may lie outside it. In "I:1 a
    // B1 b /I:1 c /B1" rejection drops a and b yet keeps B1, which still pairs with the /B1 behind
    // c.
    const Case cases[] = {
        {"accepting a deletion drops its text", "a D:1 bc /D:1 d", true, "ad"},
        {"rejecting a deletion keeps its text", "a D:1 bc /D:1 d", false, "abcd"},
        {"accepting an insertion keeps its text", "a I:1 bc /I:1 d", true, "abcd"},
        {"rejecting an insertion drops its text", "a I:1 bc /I:1 d", false, "ad"},
        {"a bookmark in an accepted deletion stays", "a D:1 b B1 c /B1 /D:1 d", true, "a B1 /B1 d"},
        {"a bookmark start in a rejected insertion stays", "I:1 a B1 b /I:1 c /B1", false, "B1 c /B1"},
        {"a comment in an accepted deletion keeps its anchors and reference", "a C:x D:1 b R:x /D:1 /C:x", true,
         "a C:x R:x /C:x"},
        {"text in a deletion nested in a rejected insertion goes", "a I:1 b D:2 c /D:2 /I:1", false, "a"},
        {"an end without a start stays", "/I:1 a I:2 b /I:2", false, "/I:1 a"},
    };
    for (const auto& c : cases) {
        Editor ed = editor({para(c.para)});
        ed.doc.comments["x"] = testing::comment();
        // The comment was put straight into the document, past the editor's own operations, so the
        // memo has to learn the document again before the edit.
        ed.memo.learn(ed.doc);
        const auto before = ed.doc;
        ASSERT_EQ(ed.resolve_all(c.accept), true) << c.name;
        EXPECT_EQ(texts(ed), std::vector<std::string>{c.want}) << c.name;
        // However many changes are resolved, and also when they are nested, the whole call is one
        // undo step. The single undo below must then restore the complete document, comments
        // included.
        EXPECT_EQ(ed.history.undo.size(), 1u) << c.name;
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before) << c.name;
    }
}

TEST(Resolve, NothingToResolve) {
    // A start without an end is not a change that can be resolved, and the header's complete one
    // lies outside the story of the caret. Both calls therefore report false and leave document,
    // caret and history alone.
    Editor ed = editor({para("a I:1 open")}, blocks({"I:2 h /I:2"}));
    ed.selection = Selection::caret(body().para(0).at(1));
    const auto before = ed.doc;
    EXPECT_EQ(ed.resolve_all(true), false);
    EXPECT_EQ(ed.resolve_selected(false), false);
    EXPECT_EQ(ed.doc, before);
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(1)));
    EXPECT_TRUE(ed.history.undo.empty());
}

// Changes are chosen where they stand: an imported file may repeat an id,
// and the copy elsewhere must stay as it is.
TEST(Resolve, ChangesAtTheSelection) {
    struct Case {
        const char* name;
        Selection sel;
        bool changed;
        std::vector<std::string> want;
    };
    const auto p0 = body().para(0);
    const auto p1 = body().para(1);
    // The change covers offsets 1 to 4 with the end left out: start marker 1, b 2, end marker 3. A
    // caret at 1 or 2 hits it and one at 4 doesn't. A selection from 0 to 1 only touches its edge,
    // which is no overlap. The last case covers the end marker of the first copy and the start
    // marker of the second, so both are resolved.
    const Case cases[] = {
        {"caret on the start marker", Selection::caret(p0.at(1)), true, {"ac", "a D:1 b /D:1 c"}},
        {"caret inside", Selection::caret(p0.at(2)), true, {"ac", "a D:1 b /D:1 c"}},
        {"caret just after the end marker", Selection::caret(p0.at(4)), false, {"a D:1 b /D:1 c", "a D:1 b /D:1 c"}},
        {"selection ending on the start marker",
         Selection{p0.at(0), p0.at(1)},
         false,
         {"a D:1 b /D:1 c", "a D:1 b /D:1 c"}},
        {"selection overlapping both", Selection{p0.at(3), p1.at(2)}, true, {"ac", "ac"}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({para("a D:1 b /D:1 c"), para("a D:1 b /D:1 c")});
        ed.selection = c.sel;
        ASSERT_EQ(ed.resolve_selected(true), c.changed) << c.name;
        EXPECT_EQ(texts(ed), c.want) << c.name;
    }
}

TEST(Resolve, OnlyTheInnerOfNestedChanges) {
    Editor ed = editor({para("I:1 a D:2 b /D:2 c /I:1")});
    // The predicate sees each change by itself, so an inner one can be accepted while the change
    // around it stays open. Dropping b brings a and c together, and the outer markers keep their
    // places.
    ASSERT_EQ(ed.resolve_where(true, [](const review::RevisionSpan& r) { return r.id == "2"; }), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"I:1 ac /I:1"});
}

TEST(Resolve, CaretClampedToTheShorterParagraph) {
    Editor ed = editor({para("abcdefgh D:1 ijk /D:1")});
    // The paragraph has 13 units: eight letters, the start marker at 8, ijk at 9 to 11 and the end
    // marker at 12. Accepting leaves eight, so the end at 12 is clamped to 8 and the selection
    // collapses there, without keeping its other end at 2.
    ed.selection = Selection{body().para(0).at(2), body().para(0).at(12)};
    ASSERT_EQ(ed.resolve_all(true), true);
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(8)));
}

TEST(Tracking, AuthorNamesAsGiven) {
    Editor ed = editor({by(para("I:1 ab /I:1"), "1", " ann ")});
    // Blank names also include white space of more than one byte, so a test for the ASCII space
    // and tab alone would not be enough.
    for (const char* blank : {" \t ", "\xC2\xA0", "\xE3\x80\x80 \xE2\x80\xA8"}) {
        ed.set_tracking(blank);
        EXPECT_FALSE(ed.author) << "white space only: no tracking";
    }
    // White space has to be judged by whole characters. The first name starts with the same bytes
    // as one of the blanks above, and its final letter is enough to make it a name. It is stored
    // without trimming.
    for (const char* name : {"\xC2\xA0x", "\xC3\x85"}) {
        ed.set_tracking(name);
        EXPECT_EQ(ed.author, name);
    }
    ed.set_tracking("ann");
    // In "I:1 ab /I:1" offset 2 lies between a and b. Author names are compared exactly, so "ann"
    // isn't the " ann " who inserted the text, and a is marked as deleted instead of being
    // removed.
    ed.selection = Selection::caret(body().para(0).at(2));
    ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"I:1 D:2 a /D:2 b /I:1"}) << "not own: another name";
    ed.set_tracking(" ann ");
    EXPECT_EQ(ed.author, " ann ");
    // The paragraph now holds I:1, D:2, a, /D:2, b, /I:1, so offset 6 is behind the last marker.
    // Backspace has to step over that end marker to reach b. As the insertion is now the author's
    // own, b is removed outright with no new marker.
    ed.selection = Selection::caret(body().para(0).at(6));
    ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"I:1 D:2 a /D:2 /I:1"}) << "own: the same spaces";
    // regex_match has to cover the whole string, so a date with fractions of a second or with a
    // numeric offset in place of Z would fail.
    EXPECT_TRUE(std::regex_match(*ed.new_revision(tm::RevisionKind::Insert, 3).date,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

TEST(TrackedDeletion, NestsInOtherChanges) {
    struct Case {
        const char* name;
        tm::Block para;
        std::uint64_t caret;
        bool backward;
        const char* want;
    };
    // A foreign deletion is stepped over as a whole when the caret is at its edge. In the third
    // case Backspace at 4 passes b, which is already deleted, and marks a. One's own deletion
    // grows instead of gaining a neighbour: in the fourth case b joins D:1 and no id 2 is used.
    const Case cases[] = {
        {"inside another author's insertion", by(para("I:1 abc /I:1"), "1", "bob"), 3, true, "I:1 a D:2 b /D:2 c /I:1"},
        {"inside a deletion, not at its edge", by(para("D:1 abc /D:1"), "1", "bob"), 3, true,
         "D:1 a D:2 b /D:2 c /D:1"},
        {"after another author's deletion", by(para("a D:1 b /D:1"), "1", "bob"), 4, true, "D:2 a /D:2 D:1 b /D:1"},
        {"Delete grows one's own deletion to the right", para("D:1 a /D:1 bc"), 3, false, "D:1 ab /D:1 c"},
        {"Delete past another author's deletion", by(para("D:1 a /D:1 bc"), "1", "bob"), 0, false,
         "D:1 a /D:1 D:2 b /D:2 c"},
    };
    for (const auto& c : cases) {
        Editor ed = editor({c.para});
        ed.set_tracking("ann");
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        ASSERT_EQ(c.backward ? ed.delete_backward() : ed.delete_forward(), true) << c.name;
        EXPECT_EQ(texts(ed), std::vector<std::string>{c.want}) << c.name;
    }
    tm::Paragraph pic;
    pic.inlines = {tm::Inline::Text{"a", {}}, tm::Inline::Picture{}};
    Editor ed = editor({pic});
    ed.set_tracking("ann");
    // The letter and the picture take one unit each, so offset 2 is just behind the picture. The
    // helper renders a picture as "?".
    ed.selection = Selection::caret(body().para(0).at(2));
    ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"a D:1 ? /D:1"}) << "a picture is wrapped like a character";
}

// A selection holding one marker of another change is cut at that marker,
// so every change still nests and accepting or rejecting touches only what
// the user selected.
TEST(TrackedDeletion, SplitAtForeignMarkers) {
    struct Case {
        const char* name;
        std::uint64_t from, to;
        const char* want;
        const char* accepted;
        const char* rejected;
    };
    // "a I:1 bc /I:1 d" by bob: offsets a 0, start 1, b 2, c 3, end 4, d 5.
    const Case cases[] = {
        {"holding a start marker", 0, 3, "D:3 a /D:3 I:1 D:2 b /D:2 c /I:1 d", "cd", "ad"},
        {"holding an end marker", 3, 6, "a I:1 b D:3 c /D:3 /I:1 D:2 d /D:2", "ab", "ad"},
        {"holding both", 0, 6, "D:2 a I:1 bc /I:1 d /D:2", "", "ad"},
        {"holding only the marker", 1, 2, "a I:1 bc /I:1 d", "abcd", "ad"},
    };
    // Ids are handed out from the last piece to the first. For the selection 0 to 3 the cut at the
    // start marker leaves b inside the insertion, which gets 2, and a in front of it, which gets
    // 3. With both markers selected nothing needs cutting, and one deletion encloses the whole
    // insertion.
    for (const auto& c : cases) {
        Editor ed = editor({by(para("a I:1 bc /I:1 d"), "1", "bob")});
        ed.set_tracking("ann");
        ASSERT_TRUE(ed.set_selection(body().para(0).at(c.from), body().para(0).at(c.to)));
        auto r = ed.delete_selection();
        // This asks only that the call succeeded, not that it changed something, because the last
        // case selects a lone marker and has no text to delete.
        ASSERT_TRUE(r) << c.name << ": " << r.error().debug();
        EXPECT_EQ(texts(ed), std::vector<std::string>{c.want}) << c.name;
        // The message is evaluated only when the check fails, so the first fault is not read from
        // an empty list.
        EXPECT_TRUE(testing::marker_faults(ed.doc).empty()) << c.name << ": " << testing::marker_faults(ed.doc)[0];
        // Copies let both outcomes start from the same tracked state.
        Editor accept = ed, reject = ed;
        ASSERT_TRUE(accept.resolve_all(true));
        EXPECT_EQ(texts(accept), std::vector<std::string>{c.accepted}) << c.name;
        // Rejecting gives "ad" in each case: the deletions are undone, while bob's insertion is
        // rejected along with them and takes b and c away.
        ASSERT_TRUE(reject.resolve_all(false));
        EXPECT_EQ(texts(reject), std::vector<std::string>{c.rejected}) << c.name;
    }
}

// New ids count every story, so a header's change never shares an id with
// one of the body, and the count follows undo.
TEST(RevisionIds, NextIdOverEveryStory) {
    struct Case {
        const char* name;
        std::vector<tm::Block> body;
        std::optional<std::vector<tm::Block>> header;
        path::Pos caret;
        const char* want;  // the caret's paragraph afterwards
    };
    // An id counts by its numeric value: +9 leads to 10 and 007 to 8, while q has no number and is
    // passed over. Ids already in the text keep their spelling. The last case uses the largest
    // 64-bit value, which can't be raised by one, so numbering falls back to the smallest free id,
    // 1.
    const Case cases[] = {
        {"none yet", blocks({"ab"}), std::nullopt, body().para(0).at(2), "a D:1 b /D:1"},
        {"7, +9 and a letter", blocks({"I:7 x /I:7 I:+9 y /I:+9 I:q z /I:q ab"}), std::nullopt, body().para(0).at(11),
         "I:7 x /I:7 I:+9 y /I:+9 I:q z /I:q a D:10 b /D:10"},
        {"leading zeros", blocks({"I:007 x /I:007 ab"}), std::nullopt, body().para(0).at(5),
         "I:007 x /I:007 a D:8 b /D:8"},
        {"an id in the header counts", blocks({"ab"}), blocks({"I:12 h /I:12"}), body().para(0).at(2),
         "a D:13 b /D:13"},
        {"a deletion in the header counts the body", blocks({"D:9 z /D:9"}), blocks({"I:4 x /I:4 y"}),
         header().para(0).at(4), "I:4 x /I:4 D:10 y /D:10"},
        {"the largest id taken: the smallest free one", blocks({"I:18446744073709551615 x /I:18446744073709551615 ab"}),
         std::nullopt, body().para(0).at(5), "I:18446744073709551615 x /I:18446744073709551615 a D:1 b /D:1"},
    };
    for (const auto& c : cases) {
        Editor ed = editor(c.body, c.header);
        ed.set_tracking("ann");
        ed.selection = Selection::caret(c.caret);
        ASSERT_EQ(ed.delete_backward(), true) << c.name;
        // The cases put the caret either in the body or in the default header of section 0, so
        // these two lists are enough.
        const auto& list = std::holds_alternative<path::Body>(c.caret.para.container.root)
                               ? ed.doc.sections[0].blocks
                               : *ed.doc.sections[0].headers.default_page;
        EXPECT_EQ(texts(list)[0], c.want) << c.name;
    }
}

TEST(RevisionIds, KeptInStepWithUndo) {
    Editor ed = editor({para("ab")});
    ed.set_tracking("ann");
    ed.selection = Selection::caret(body().para(0).at(2));
    ASSERT_EQ(ed.insert_text("x"), true);  // I:1
    ed.move_doc_start(false);
    ASSERT_EQ(ed.delete_forward(), true);  // D:2
    // The two undos remove the deletion first and then the insertion, which leaves "ab" with no
    // ids in use. The next change must then be 1 and not 3.
    ASSERT_TRUE(ed.undo());
    ASSERT_TRUE(ed.undo());
    ed.move_doc_end(false);
    ASSERT_EQ(ed.delete_backward(), true);
    EXPECT_EQ(texts(ed), std::vector<std::string>{"a D:1 b /D:1"}) << "ids freed by undo are used again";
    // The ids kept up to date through edits and undos must equal those counted afresh from the
    // document.
    EXPECT_EQ(ed.memo.revision_ids, review::RevisionIds::of(ed.doc));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
