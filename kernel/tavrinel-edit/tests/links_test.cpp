// Hyperlinks: where the caret counts as at a link, inserting at a caret and
// over ranges (replacing overlapped links), retargeting and removing.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using path::PrintTo;
using testing::blocks;
using testing::render;
using I = tm::Inline;

constexpr auto CARET_IN_LINK = EditError::Kind::CaretInLink;
constexpr auto NOTHING_SELECTED = EditError::Kind::NothingSelected;
constexpr auto NO_LINK = EditError::Kind::NoLink;

path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// Takes blocks rather than paragraphs, so that a test can also place a table in the section.
Editor editor(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(list);
    return Editor(std::move(doc));
}

// Goes through render, which joins neighbouring text runs and leaves out link targets. Tests that
// care about formatting or targets read the inlines directly.
std::string text_of(const Editor& ed, std::uint64_t block) {
    return render(*ed.doc.sections[0].blocks[block].paragraph());
}

// The address is 8 characters long and becomes the link text when inserted at a caret, so the
// expected caret offsets 15 and 20 below depend on its length.
const tm::LinkTarget URL{tm::LinkTarget::Kind::Url, "http://x"};

TEST(Links, SpansPairEachEndWithTheLastOpenStart) {
    struct Case {
        const char* para;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> want;
    };
    // The pairs are offsets of the start and end marker, with each marker counting as one: in "ab
    // L cd /L e" the start is at 2 and the end at 5. In "L a L b /L" the second start takes the
    // end, and the first is left without a span. A link without text still has one, as {3, 4}
    // shows.
    const Case cases[] = {
        {"ab L cd /L e", {{2, 5}}},        {"/L ab", {}}, {"ab L cd", {}}, {"L a L b /L", {{2, 4}}},
        {"L a /L L /L", {{0, 2}, {3, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(refs::link_spans(testing::para(c.para).inlines), c.want) << c.para;
}

TEST(Links, CaretIsAtALinkFromJustBeforeItToJustAfter) {
    Editor ed = editor(blocks({"abcde L fgh /L xy"}));
    // The start marker is at 5, "fgh" fills 6 to 8 and the end marker is at 9. The caret is at the
    // link from 5, before the start marker, to 10, after the end marker. 12 is the end of the
    // paragraph.
    for (std::uint64_t at = 0; at <= 12; ++at) {
        ed.selection = Selection::caret(body().para(0).at(at));
        auto link = ed.link_at_caret();
        EXPECT_EQ(link.has_value(), at >= 5 && at <= 10) << at;
        if (link) {
            EXPECT_EQ(*link, (refs::LinkInfo{false, "https://example.org/", "tip", body().para(0), 5, 9}));
        }
    }
    // The same lookup has to work in a table cell, and the path it returns must name the paragraph
    // in the cell, not one in the body.
    Editor cell = editor({testing::table({{blocks({"L a /L"})}})});
    auto in_cell = body().cell(0, 0, 0).para(0);
    cell.selection = Selection::caret(in_cell.at(1));
    ASSERT_TRUE(cell.link_at_caret());
    EXPECT_EQ(cell.link_at_caret()->para, in_cell);
}

TEST(Links, InsertAtTheCaretUsesTheTargetAsText) {
    struct Case {
        std::uint64_t at;
        const char* want;  // nullptr: refused as inside the link
        std::uint64_t caret;
    };
    // At 5 and 10 the caret counts as at the link but is outside its markers, so a second link may
    // go there. 6 and 9 lie between the markers and are refused. The caret ends up behind the new
    // link: 5 plus a marker, 8 characters and a marker is 15.
    const Case cases[] = {
        {5, "abcde L http://x /L L fgh /L xy", 15},
        {10, "abcde L fgh /L L http://x /L xy", 20},
        {6, nullptr, 0},
        {9, nullptr, 0},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({"abcde L fgh /L xy"}));
        ed.selection = Selection::caret(body().para(0).at(c.at));
        auto r = ed.insert_link(URL, "t");
        if (!c.want) {
            // A refused insertion has to leave the paragraph as it was.
            ASSERT_FALSE(r) << c.at;
            EXPECT_EQ(r.error().kind, CARET_IN_LINK);
            EXPECT_EQ(text_of(ed, 0), "abcde L fgh /L xy");
            continue;
        }
        ASSERT_EQ(r, true) << c.at;
        EXPECT_EQ(text_of(ed, 0), c.want);
        EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(c.caret)));
        EXPECT_EQ(ed.history.undo.back().kind, StepKind::LinkEdit);
    }
}

TEST(Links, InsertedTextTakesThePropertiesAtTheCaretNotPendingOnes) {
    tm::Paragraph p;
    tm::CharProps bold;
    bold.bold = true;
    p.inlines = {I::Text{"abc", bold}, I::Text{"def", {}}};
    Editor ed = editor({tm::Block(p)});
    // Offset 3 is the border between the bold and the plain run. The inserted text takes the bold
    // of the run before the caret.
    ed.selection = Selection::caret(body().para(0).at(3));
    tm::CharProps italic;
    italic.italic = true;
    // Formatting waiting for the next typed character must not reach the link text, and the
    // insertion clears it.
    ed.typing = italic;
    ASSERT_EQ(ed.insert_link({tm::LinkTarget::Kind::Url, "123456789"}, ""), true);
    const auto& inlines = ed.doc.sections[0].blocks[0].paragraph()->inlines;
    ASSERT_TRUE(inlines[1].as<I::LinkStart>());
    EXPECT_EQ(*inlines[2].as<I::Text>(), (I::Text{"123456789", bold}));
    EXPECT_TRUE(inlines[3].as<I::LinkEnd>());
    // 3 characters, a marker, 9 characters and a marker make 14.
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(14)));
    EXPECT_FALSE(ed.typing);

    Editor empty = editor(blocks({"ab"}));
    empty.selection = Selection::caret(body().para(0).at(1));
    // With an empty target there is no text to insert, so the link is just its two markers and the
    // caret moves from 1 to 3.
    ASSERT_EQ(empty.insert_link({tm::LinkTarget::Kind::Url, ""}, ""), true);
    EXPECT_EQ(text_of(empty, 0), "a L /L b");
    EXPECT_EQ(empty.selection, Selection::caret(body().para(0).at(3)));
}

TEST(Links, InsertOverARangeMakesOneLinkPerParagraph) {
    struct Case {
        const char* name;
        std::vector<std::string_view> paras;
        path::Pos anchor, focus;
        std::vector<std::string> want;
        path::Pos caret;
    };
    // In the second case the range 7 to 11 covers "gh", the old end marker and "i". The old link
    // loses both markers, so "f" becomes plain text again, and the new link holds "ghi". Across
    // two paragraphs each one gets its own start and end, as a link may not cross a paragraph end.
    // The caret lands behind the last link made.
    const Case cases[] = {
        {"plain", {"abcdefgh"}, body().para(0).at(2), body().para(0).at(6), {"ab L cdef /L gh"}, body().para(0).at(8)},
        {"overlapping link replaced",
         {"abcde L fgh /L ijklm"},
         body().para(0).at(7),
         body().para(0).at(11),
         {"abcdef L ghi /L jklm"},
         body().para(0).at(11)},
        {"two paragraphs",
         {"abcd", "efgh"},
         body().para(0).at(2),
         body().para(1).at(3),
         {"ab L cd /L", "L efg /L h"},
         body().para(1).at(5)},
    };
    for (const auto& c : cases) {
        std::vector<tm::Block> list;
        for (auto p : c.paras) list.emplace_back(testing::para(p));
        Editor ed = editor(std::move(list));
        ed.selection = Selection{c.anchor, c.focus};
        ASSERT_EQ(ed.insert_link(URL, ""), true) << c.name;
        std::vector<std::string> got;
        for (std::uint64_t i = 0; i < c.want.size(); ++i) got.push_back(text_of(ed, i));
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        EXPECT_TRUE(testing::editor_faults(ed).empty()) << c.name;
    }
    Editor edge = editor(blocks({"ab", "cd"}));
    // From the end of "ab" to the start of "cd" the range holds only the paragraph break. There is
    // no text to link, so the command is refused and nothing is recorded.
    edge.selection = Selection{body().para(0).at(2), body().para(1).at(0)};
    auto r = edge.insert_link(URL, "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, NOTHING_SELECTED);
    EXPECT_TRUE(edge.history.undo.empty());
}

TEST(Links, EditAndRemoveWorkOnTheLinkAtTheCaret) {
    struct Case {
        std::uint64_t caret, after;
    };
    // The markers are at 5 and 9. A caret at 5 is in front of both and stays, one at 7 loses the
    // start marker and moves to 6, and one at 10 loses both and moves to 8.
    for (auto c : {Case{5, 5}, Case{7, 6}, Case{10, 8}}) {
        Editor ed = editor(blocks({"abcde L fgh /L xy"}));
        ed.selection = Selection::caret(body().para(0).at(c.caret));
        ASSERT_EQ(ed.remove_link(), true) << c.caret;
        EXPECT_EQ(text_of(ed, 0), "abcdefghxy");
        EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(c.after))) << c.caret;
        EXPECT_TRUE(ed.undo());
        EXPECT_EQ(text_of(ed, 0), "abcde L fgh /L xy");
    }

    Editor ed = editor(blocks({"abcde L fgh /L xy"}));
    // A range within the link works too, and since only the content of the start marker changes,
    // no offset moves and the selection remains valid.
    const Selection range{body().para(0).at(6), body().para(0).at(8)};
    ed.selection = range;
    ASSERT_EQ(ed.edit_link({tm::LinkTarget::Kind::Bookmark, "here"}, "tip2"), true);
    EXPECT_EQ(*ed.doc.sections[0].blocks[0].paragraph()->inlines[1].as<I::LinkStart>(),
              (I::LinkStart{{tm::LinkTarget::Kind::Bookmark, "here"}, "tip2"}));
    EXPECT_EQ(ed.selection, range);
    EXPECT_TRUE(ed.link_at_caret()->internal);

    // "ab L cd" has a start without an end, which makes no span, so the caret right behind it is
    // not at a link.
    for (const char* para : {"ab L cd", "abc"}) {
        Editor none = editor(blocks({para}));
        none.selection = Selection::caret(body().para(0).at(3));
        for (auto r : {none.remove_link(), none.edit_link(URL, "")}) {
            ASSERT_FALSE(r) << para;
            EXPECT_EQ(r.error().kind, NO_LINK);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
