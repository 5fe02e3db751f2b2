// Comments: ids, text into paragraphs, where add and reply put their
// markers, deleting a whole reply thread in any story, done and text edits.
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

constexpr auto NO_COMMENT = EditError::Kind::NoComment;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}
path::ContainerPath header0() {
    return path::ContainerPath{path::Header{0, path::HeaderFooterSlot::Default}, {}};
}

// Wraps the blocks in a single section. Tests that later write comments straight into ed.doc call
// memo.learn afterwards, so that the editor's counted comment marks agree with the document again.
Editor editor(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(list);
    return Editor(std::move(doc));
}

// The block must be a paragraph, because paragraph() is dereferenced without a check.
std::string text_of(const Editor& ed, std::uint64_t block, std::uint64_t s = 0) {
    return render(*ed.doc.sections[s].blocks[block].paragraph());
}

refs::CommentInput input(std::string text = "note") {
    return refs::CommentInput{"ann", "A", std::move(text), "2024-01-01"};
}

TEST(Comments, NextIdReadsDecimalKeys) {
    struct Case {
        std::vector<std::string> keys;
        const char* want;
    };
    // The new id is one above the highest key that reads as a decimal number. A leading plus and
    // leading zeros are accepted, so "+5" and "007" count as 5 and 7 and give 8, while "abc", "-1"
    // and a bare sign are passed over. The largest 64-bit value has no successor and is left out,
    // so with "0" beside it the answer is 1. One more than that value does not fit at all, which
    // leaves no usable key and gives 0.
    const Case cases[] = {
        {{}, "0"},
        {{"0", "1", "7"}, "8"},
        {{"+5", "007"}, "8"},
        {{"5", "abc", "+7"}, "8"},
        {{"a", "-1"}, "0"},
        {{"abc"}, "0"},
        {{"+", "-"}, "0"},
        {{"18446744073709551615", "0"}, "1"},
        {{"18446744073709551616"}, "0"},
    };
    for (const auto& c : cases) {
        tm::Document doc;
        for (const auto& k : c.keys) doc.comments[k] = testing::comment();
        EXPECT_EQ(refs::next_comment_id(doc), c.want) << ::testing::PrintToString(c.keys);
    }
}

TEST(Comments, TextBecomesOneParagraphPerLine) {
    struct Case {
        const char* text;
        std::vector<std::string> paras;
    };
    // Both "\r\n" and "\n" end a line, but a lone "\r" stays inside the text. A closing line break
    // opens one more, empty paragraph, so "\n\n" gives three, and empty text still gives one.
    const Case cases[] = {
        {"a\r\nb\n", {"a", "b", ""}},
        {"", {""}},
        {"a\rb", {"a\rb"}},
        {"\n\n", {"", "", ""}},
    };
    for (const auto& c : cases) {
        auto made = refs::comment_from(input(c.text), "7");
        std::vector<std::string> got;
        for (const auto& b : made.blocks) got.push_back(render(*b.paragraph()));
        EXPECT_EQ(got, c.paras) << c.text;
        EXPECT_EQ(made.parent, "7");
        EXPECT_FALSE(made.resolved);
        EXPECT_EQ(made.date, "2024-01-01");
    }
    // A tab becomes an inline of its own between two text runs: "x", Tab, "y".
    auto tabbed = refs::comment_from(input("x\ty"), std::nullopt);
    const auto& inlines = tabbed.blocks[0].paragraph()->inlines;
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_TRUE(inlines[1].as<tm::Inline::Tab>());
}

TEST(Comments, AddPlacesStartEndAndReference) {
    struct Case {
        const char* name;
        // An offset counts a letter as one place and a marker as one place too, so inserted
        // markers push later positions to the right.
        path::Pos anchor, focus;
        std::vector<std::string> want;
        path::Pos caret;
    };
    // In the range case the start marker goes in at 2, which moves the old end from 5 to 6. The
    // end marker and the reference follow it there, and the caret lands behind both at 8. With two
    // paragraphs the start marker shifts nothing in the second one, so the caret is 1 + 2 = 3. The
    // backwards case expects the same result, as the ends are put in document order first.
    const Case cases[] = {
        {"caret", body().para(0).at(3), body().para(0).at(3), {"abc C:0 /C:0 R:0 def", "ghi"}, body().para(0).at(6)},
        {"range", body().para(0).at(2), body().para(0).at(5), {"ab C:0 cde /C:0 R:0 f", "ghi"}, body().para(0).at(8)},
        {"two paragraphs",
         body().para(0).at(4),
         body().para(1).at(1),
         {"abcd C:0 ef", "g /C:0 R:0 hi"},
         body().para(1).at(3)},
        {"backwards",
         body().para(1).at(1),
         body().para(0).at(4),
         {"abcd C:0 ef", "g /C:0 R:0 hi"},
         body().para(1).at(3)},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({"abcdef", "ghi"}));
        ed.selection = Selection{c.anchor, c.focus};
        auto id = ed.add_comment(input());
        ASSERT_TRUE(id) << c.name;
        EXPECT_EQ(*id, "0");
        EXPECT_EQ((std::vector{text_of(ed, 0), text_of(ed, 1)}), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        EXPECT_EQ(ed.doc.comments.at("0").author, "ann");
        EXPECT_EQ(ed.history.undo.back().kind, StepKind::CommentEdit);
        // One undo has to take back both halves of the edit, the entry in doc.comments and the
        // markers in the text.
        EXPECT_TRUE(ed.undo());
        EXPECT_TRUE(ed.doc.comments.empty()) << c.name;
        EXPECT_EQ((std::vector{text_of(ed, 0), text_of(ed, 1)}), (std::vector<std::string>{"abcdef", "ghi"}));
    }
}

TEST(Comments, ReplyMirrorsTheParentsMarkersInEveryStory) {
    Editor ed = editor(blocks({"ab C:0 cde /C:0 R:0 f"}));
    ed.doc.sections[0].headers.default_page = blocks({"x C:0 y /C:0 R:0"});
    ed.doc.comments["0"] = testing::comment();
    // The markers and the comment were written past the editor, so its counts are refreshed here;
    // editor_faults below compares them with a fresh count.
    ed.memo.learn(ed.doc);
    // Offset 8 lies just behind R:0. The reply adds three markers to this paragraph, yet the
    // selection keeps its numbers, which stay valid because the paragraph only grows.
    const Selection before{body().para(0).at(1), body().para(0).at(8)};
    ed.selection = before;
    auto id = ed.reply_comment("0", input("re"));
    ASSERT_EQ(id, "1");
    EXPECT_EQ(text_of(ed, 0), "ab C:0 C:1 cde /C:0 /C:1 R:0 R:1 f");
    EXPECT_EQ(render(*(*ed.doc.sections[0].headers.default_page)[0].paragraph()), "x C:0 C:1 y /C:0 /C:1 R:0 R:1");
    EXPECT_EQ(ed.doc.comments.at("1").parent, "0");
    EXPECT_EQ(ed.selection, before) << "not shifted";
    EXPECT_TRUE(testing::editor_faults(ed).empty());

    // A reply to an unknown id must fail before anything is stored, hence the count of two
    // comments below.
    auto missing = ed.reply_comment("9", input());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, NO_COMMENT);
    EXPECT_EQ(ed.doc.comments.size(), 2u);
}

TEST(Comments, DeleteTakesTheWholeThreadInEveryStoryAndOneUndoBringsItBack) {
    Editor ed = editor(blocks({"a C:0 C:1 C:2 b /C:0 /C:1 /C:2 R:0 R:1 R:2 c", "B1 d /B1", "C:3 e /C:3 R:3"}));
    ed.doc.sections[0].headers.default_page = blocks({"h C:0 /C:0 R:0 C:1 /C:1 R:1"});
    // Comment 2 answers 1, which answers 0, so deleting 0 has to follow parents through more than
    // one level. Comment 3 has no parent and must survive with its markers.
    ed.doc.comments["0"] = testing::comment();
    ed.doc.comments["1"] = testing::comment("0");
    ed.doc.comments["2"] = testing::comment("1");
    ed.doc.comments["3"] = testing::comment();
    ed.memo.learn(ed.doc);
    const auto original = ed.doc;
    // Offset 12 is the paragraph's end: three letters and nine markers. Once the markers are gone
    // only three places remain, so the caret has to be pulled back to 3.
    ed.selection = Selection::caret(body().para(0).at(12));
    ASSERT_EQ(ed.delete_comment("0"), true);
    EXPECT_EQ(text_of(ed, 0), "abc");
    EXPECT_EQ(text_of(ed, 1), "B1 d /B1") << "balanced markers stay";
    EXPECT_EQ(text_of(ed, 2), "C:3 e /C:3 R:3");
    EXPECT_EQ(render(*(*ed.doc.sections[0].headers.default_page)[0].paragraph()), "h");
    EXPECT_EQ(ed.doc.comments.size(), 1u);
    EXPECT_TRUE(ed.doc.comments.contains("3"));
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(3))) << "clamped to the new end";
    EXPECT_TRUE(testing::editor_faults(ed).empty());
    EXPECT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, original);

    auto missing = ed.delete_comment("9");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, NO_COMMENT);
}

TEST(Comments, DoneAndTextChangeOnlyWhenDifferent) {
    Editor ed = editor(blocks({"a C:0 /C:0 R:0"}));
    tm::Comment c = testing::comment();
    // The first paragraph gets a style and bold text so that the later text edit can show that
    // both carry over to its new paragraphs.
    auto& first = *c.blocks[0].paragraph();
    first.style = "CommentText";
    first.inlines[0].as<tm::Inline::Text>()->props.bold = true;
    ed.doc.comments["0"] = c;
    ed.memo.learn(ed.doc);

    // False inside a successful result means that nothing differed, and such a call must leave no
    // undo step. An unknown id is an error instead, as the last loop checks.
    EXPECT_EQ(ed.set_comment_done("0", false), false);
    EXPECT_TRUE(ed.history.undo.empty());
    EXPECT_EQ(ed.set_comment_done("0", true), true);
    EXPECT_TRUE(ed.doc.comments.at("0").resolved);
    EXPECT_TRUE(ed.undo());
    EXPECT_FALSE(ed.doc.comments.at("0").resolved);

    // The style and the bold set above do not make this a change, since plain input with the same
    // text is meant to keep the old look.
    EXPECT_EQ(ed.set_comment_text("0", "note"), false) << "the same paragraphs";
    EXPECT_EQ(ed.set_comment_text("0", "one\r\ntwo"), true);
    const auto& now = ed.doc.comments.at("0");
    ASSERT_EQ(now.blocks.size(), 2u);
    for (const auto& b : now.blocks) {
        EXPECT_EQ(b.paragraph()->style, "CommentText");
        EXPECT_EQ(b.paragraph()->inlines[0].as<tm::Inline::Text>()->props.bold, true);
    }
    EXPECT_EQ(now.author, "ann");
    for (auto r : {ed.set_comment_done("9", true), ed.set_comment_text("9", "x")}) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, NO_COMMENT);
    }
}

TEST(Comments, TrackingAddsNoChanges) {
    Editor ed = editor(blocks({"abc"}));
    // Tracking is on, yet comment markers are not text changes: they go in without change markers
    // around them, and the list of revisions stays empty.
    ed.set_tracking("ann");
    ed.selection = Selection{body().para(0).at(0), body().para(0).at(2)};
    ASSERT_TRUE(ed.add_comment(input()));
    ASSERT_TRUE(ed.reply_comment("0", input()));
    EXPECT_EQ(text_of(ed, 0), "C:0 C:1 ab /C:0 /C:1 R:0 R:1 c");
    EXPECT_TRUE(ed.revisions().empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
