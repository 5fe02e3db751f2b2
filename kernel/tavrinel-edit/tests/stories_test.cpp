// Section settings, headers and footers (even pages included), footnotes,
// page fields and leaving a story; the caret always ends on a paragraph.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using Slot = path::HeaderFooterSlot;
using testing::blocks;
using testing::render;
using I = tm::Inline;

constexpr auto NO_SECTION = EditError::Kind::NoSection;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}
// The root is taken by value and moved on, as a footnote's root carries its id.
path::ContainerPath story(path::Root root) {
    return path::ContainerPath{std::move(root), {}};
}

// The four letters of "body" are what the offsets in the tests below refer to.
Editor editor(std::size_t sections = 1) {
    tm::Document doc;
    doc.sections.resize(sections);
    for (auto& s : doc.sections) s.blocks = blocks({"body"});
    return Editor(std::move(doc));
}

TEST(Stories, SectionSettingsChangeWithinLimits) {
    Editor ed = editor();
    tm::SectionProps props = ed.doc.sections[0].props;
    // Settings equal to the present ones are accepted but reported as no change.
    EXPECT_EQ(ed.set_section(0, props, false), false);
    struct Case {
        std::uint16_t columns;
        bool ok;
    };
    for (auto c : {Case{0, false}, Case{17, false}, Case{1, true}, Case{16, true}}) {
        props.columns = c.columns;
        props.landscape = !props.landscape;
        auto r = ed.set_section(0, props, false);
        // has_value() tells only whether the settings were accepted. From 1 to 16 columns are
        // allowed, so 0 and 17 lie just outside the range.
        EXPECT_EQ(r.has_value(), c.ok) << c.columns;
        if (!r) {
            EXPECT_EQ(r.error().kind, EditError::Kind::BadColumns);
        }
    }
    // Index 1 is the first one past the end of a document with a single section.
    auto far = ed.set_section(1, props, false);
    ASSERT_FALSE(far);
    EXPECT_EQ(far.error().kind, NO_SECTION);
    // Hyphenation that isn't set at all counts as off, so switching it off changes nothing.
    EXPECT_EQ(ed.set_auto_hyphenation(false), false);
    EXPECT_EQ(ed.set_auto_hyphenation(true), true);
    EXPECT_EQ(ed.doc.settings.auto_hyphenation, true);
}

// Tracking is saved with the document's settings, and undoing a settings
// edit made before it was switched leaves it as it is.
TEST(Stories, TrackingIsASettingTheHistoryLeaves) {
    Editor ed = editor();
    ASSERT_EQ(ed.set_auto_hyphenation(true), true);
    ed.set_tracking("ann");
    EXPECT_TRUE(ed.doc.settings.track_changes);
    // The undone step was made while tracking was off. Restoring the settings as a whole would
    // switch tracking off again, so only the hyphenation may go back.
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc.settings.auto_hyphenation, std::nullopt);
    EXPECT_TRUE(ed.doc.settings.track_changes);
    ed.set_tracking("  ");
    EXPECT_FALSE(ed.doc.settings.track_changes);
    // The same holds the other way: redo brings the hyphenation back but leaves tracking off, as
    // the blank name has just set it.
    ASSERT_TRUE(ed.redo());
    EXPECT_EQ(ed.doc.settings.auto_hyphenation, true);
    EXPECT_FALSE(ed.doc.settings.track_changes);
}

TEST(Stories, EvenPagesCopyTheDefaultsAndSwitchOffAtOnce) {
    Editor bare = editor();
    ASSERT_EQ(bare.set_even_odd(true), true);
    // With no default header or footer to copy, section 0 still gets an even header of one empty
    // paragraph, so that the switch leaves something stored.
    EXPECT_EQ(bare.doc.sections[0].headers.even_page, std::vector<tm::Block>{tm::Paragraph{}});
    EXPECT_TRUE(bare.even_odd());
    EXPECT_EQ(bare.set_even_odd(true), false);

    Editor ed = editor(2);
    ed.doc.sections[0].headers.default_page = blocks({"head"});
    ed.doc.sections[1].footers.default_page = blocks({"foot"});
    ed.memo.learn(ed.doc);
    ASSERT_EQ(ed.set_even_odd(true), true);
    EXPECT_EQ(ed.doc.sections[0].headers.even_page, blocks({"head"}));
    // Only stories with a default are copied, so section 0 gets no even footer although section 1
    // does.
    EXPECT_FALSE(ed.doc.sections[0].footers.even_page);
    EXPECT_EQ(ed.doc.sections[1].footers.even_page, blocks({"foot"}));
    const auto in_even = story(path::Footer{1, Slot::Even}).para(0).at(2);
    ed.selection = Selection::caret(in_even);
    // Switching off removes the footer the caret stands in, so the caret must move. It goes to the
    // start of the first section's body, even though the footer belonged to section 1. Undo brings
    // back both the story and the caret in it.
    ASSERT_EQ(ed.set_even_odd(false), true);
    EXPECT_FALSE(ed.even_odd());
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(0)));
    EXPECT_TRUE(ed.undo());
    EXPECT_TRUE(ed.even_odd());
    EXPECT_EQ(ed.selection, Selection::caret(in_even));
}

TEST(Stories, SetHeaderFooterLeavesTheCaretOnAParagraph) {
    tm::Paragraph five = testing::para("fives");
    struct Case {
        const char* name;
        std::optional<std::vector<tm::Block>> blocks;
        path::Pos caret;
        std::size_t stored;
    };
    // The caret goes to the end of the new content: offset 5 behind "fives", or offset 2 behind
    // "ab" inside the cell when a table comes last. No paragraph is added after that table, so one
    // block is stored. An empty list is stored as one block too, because the caret needs a
    // paragraph to stand on.
    const Case cases[] = {
        {"removal", std::nullopt, body(0).para(0).at(0), 0},
        {"ends in a paragraph", std::vector<tm::Block>{testing::para("x"), five},
         story(path::Header{0, Slot::First}).para(1).at(5), 2},
        {"empty list", std::vector<tm::Block>{}, story(path::Header{0, Slot::First}).para(0).at(0), 1},
        {"ends in a table", std::vector<tm::Block>{testing::table({{blocks({"ab"})}})},
         story(path::Header{0, Slot::First}).cell(0, 0, 0).para(0).at(2), 1},
    };
    for (const auto& c : cases) {
        Editor ed = editor();
        ed.doc.sections[0].headers.first_page = blocks({"old"});
        ed.memo.learn(ed.doc);
        ASSERT_EQ(ed.set_header_footer(0, false, Slot::First, c.blocks), true) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        const auto& now = ed.doc.sections[0].headers.first_page;
        // A missing header counts as 0, which tells a removal apart from an empty list, stored as
        // 1.
        EXPECT_EQ(now ? now->size() : 0, c.stored) << c.name;
        EXPECT_TRUE(testing::editor_faults(ed).empty()) << c.name;
    }
    auto far = editor().set_header_footer(3, true, Slot::Default, std::nullopt);
    ASSERT_FALSE(far);
    EXPECT_EQ(far.error().kind, NO_SECTION);
}

TEST(Stories, CommentsAnchoredOnlyInARemovedHeaderGoWithIt) {
    // Removing the header and replacing its content both take the old anchors away, so the
    // comments must be cleaned up in the same manner.
    for (bool replace : {false, true}) {
        Editor ed = editor();
        ed.doc.sections[0].headers.default_page = blocks({"C:0 h /C:0 R:0 C:1 k /C:1 R:1"});
        ed.doc.sections[0].blocks = blocks({"C:1 b /C:1 R:1"});
        ed.doc.comments["0"] = testing::comment();
        ed.doc.comments["1"] = testing::comment();
        // Comment 2 answers comment 0 and has no markers of its own, so it can go only by
        // following its parent.
        ed.doc.comments["2"] = testing::comment("0");
        ed.memo.learn(ed.doc);
        const auto original = ed.doc;
        auto content = replace ? std::optional(blocks({"new"})) : std::nullopt;
        ASSERT_EQ(ed.set_header_footer(0, false, Slot::Default, content), true);
        EXPECT_EQ(ed.doc.comments.size(), 1u) << "the reply goes too";
        EXPECT_TRUE(ed.doc.comments.contains("1")) << "still referenced in the body";
        EXPECT_TRUE(testing::editor_faults(ed).empty());
        EXPECT_TRUE(ed.undo());
        // Markers and comments have to come back in the same undo step, or the header would refer
        // to comments that no longer exist.
        EXPECT_EQ(ed.doc, original);
    }
}

TEST(Stories, EditHeaderFooterCreatesWithTheHeaderStyle) {
    struct Case {
        std::vector<std::string> styles;
        bool footer;
        std::optional<std::string> want;
    };
    // The capitalised style wins when both spellings exist, and the lower-case one is used when it
    // stands alone. With no matching style the paragraph stays without one. A footer looks for its
    // own style and doesn't take "Header".
    const Case cases[] = {
        {{"Header", "header"}, false, "Header"},
        {{"header"}, false, "header"},
        {{}, false, std::nullopt},
        {{"Header", "footer"}, true, "footer"},
    };
    for (const auto& c : cases) {
        Editor ed = editor();
        for (const auto& id : c.styles) ed.doc.styles.styles[id].id = id;
        ASSERT_EQ(ed.edit_header_footer(0, c.footer, Slot::Default), true);
        const auto& set = c.footer ? ed.doc.sections[0].footers : ed.doc.sections[0].headers;
        ASSERT_TRUE(set.default_page);
        EXPECT_EQ((*set.default_page)[0].paragraph()->style, c.want);
        path::Root root =
            c.footer ? path::Root(path::Footer{0, Slot::Default}) : path::Root(path::Header{0, Slot::Default});
        EXPECT_EQ(ed.selection, Selection::caret(story(root).para(0).at(0)));
        // The caret is moved away first, so that the second call has to bring it back. That call
        // finds the header or footer in place, and so returns false and adds no undo step.
        ed.selection = Selection::caret(body().para(0).at(2));
        const auto steps = ed.history.undo.size();
        EXPECT_EQ(ed.edit_header_footer(0, c.footer, Slot::Default), false) << "exists: only the caret moves";
        EXPECT_EQ(ed.history.undo.size(), steps);
        EXPECT_EQ(ed.selection, Selection::caret(story(root).para(0).at(0)));
    }
}

TEST(Stories, FootnotesTakeTheSmallestFreeNumber) {
    struct Case {
        std::vector<std::string> present;
        const char* want;
    };
    // Gaps are filled before the numbering goes on: with 1 and 3 taken the new note is 2, and with
    // only 2 taken it is 1.
    for (const auto& c : {Case{{}, "1"}, Case{{"1", "3"}, "2"}, Case{{"2"}, "1"}}) {
        Editor ed = editor();
        for (const auto& id : c.present) ed.doc.footnotes[id] = blocks({"n"});
        ed.memo.learn(ed.doc);
        ed.selection = Selection::caret(body().para(0).at(2));
        EXPECT_EQ(ed.insert_footnote(), c.want);
    }
}

TEST(Stories, FootnoteReplacesTheSelectionAndUndoesAsOne) {
    Editor ed = editor();
    ed.doc.styles.styles["FootnoteReference"].id = "FootnoteReference";
    ed.doc.styles.styles["footnote text"].id = "footnote text";
    // The copy is taken after the styles are added, since undo must go back to a document that has
    // them.
    const auto original = ed.doc;
    ed.selection = Selection{body().para(0).at(1), body().para(0).at(3)};
    ASSERT_EQ(ed.insert_footnote(), "1");
    const auto& inlines = ed.doc.sections[0].blocks[0].paragraph()->inlines;
    // The selection covers "od" of "body", which leaves "b", the reference and "y". The reference
    // is therefore at index 1.
    ASSERT_EQ(inlines.size(), 3u);
    const auto* ref = inlines[1].as<I::NoteRef>();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->id, "1");
    EXPECT_EQ(ref->props.style, "FootnoteReference");
    EXPECT_EQ(ref->props.vert_align, tm::styles::VertAlign::Superscript);
    const auto& note = *ed.doc.footnotes.at("1")[0].paragraph();
    EXPECT_EQ(note.style, "footnote text");
    // The mark inside the note has no id, because it stands in the very note it numbers. The
    // reference in the body does need one to find its note.
    EXPECT_EQ(note.inlines[0].as<I::NoteRef>()->id, std::nullopt);
    EXPECT_EQ(*note.inlines[1].as<I::Text>(), (I::Text{" ", {}}));
    // The mark and the space take one unit each, so typing starts at offset 2, behind both.
    EXPECT_EQ(ed.selection, Selection::caret(story(path::Footnote{"1"}).para(0).at(2)));
    EXPECT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, original);

    for (path::Root root : {path::Root(path::Footnote{"1"}), path::Root(path::Header{0, Slot::Default})}) {
        Editor away = editor();
        // Both stories exist in both rounds, so the refusal comes from where the caret stands and
        // not from a missing place.
        away.doc.footnotes["1"] = blocks({"n"});
        away.doc.sections[0].headers.default_page = blocks({"h"});
        away.memo.learn(away.doc);
        away.selection = Selection::caret(story(root).para(0).at(0));
        auto r = away.insert_footnote();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, EditError::Kind::FootnoteBodyOnly);
    }
}

TEST(Stories, LeavingAStoryGoesToItsSectionsBody) {
    Editor ed = editor(3);
    ed.doc.sections[2].headers.default_page = blocks({"h"});
    ed.doc.footnotes["1"] = blocks({"n"});
    // The table goes in front of the paragraph, which makes the first place for a caret in this
    // body a cell.
    ed.doc.sections[2].blocks.insert(ed.doc.sections[2].blocks.begin(), testing::table({{blocks({"c"})}}));
    ed.memo.learn(ed.doc);
    struct Case {
        path::Root from;
        path::Pos want;
    };
    // A footnote's root names no section, so leaving it leads to the first one. A header's root
    // does, so the caret goes to section 2 and down into the table's first cell.
    const Case cases[] = {
        {path::Footnote{"1"}, body(0).para(0).at(0)},
        {path::Header{2, Slot::Default}, body(2).cell(0, 0, 0).para(0).at(0)},
    };
    for (const auto& c : cases) {
        // Offset 1 differs from the expected 0, so a caret that merely kept its offset would fail.
        ed.selection = Selection::caret(story(c.from).para(0).at(1));
        ASSERT_TRUE(ed.leave_story());
        EXPECT_EQ(ed.selection, Selection::caret(c.want));
    }
}

TEST(Stories, PageFieldsTakeTheTypingProperties) {
    for (bool total : {false, true}) {
        Editor ed = editor();
        // The caret at 1 splits "body" into "b" and "ody" with the field between them, which is
        // why index 1 is read below.
        ed.selection = Selection::caret(body().para(0).at(1));
        tm::CharProps bold;
        bold.bold = true;
        // The text around the caret is plain, so a bold field can only have its properties from
        // the pending typing ones.
        ed.typing = bold;
        ASSERT_EQ(ed.insert_page_field(total), true);
        const auto* field = ed.doc.sections[0].blocks[0].paragraph()->inlines[1].as<I::Field>();
        ASSERT_TRUE(field);
        EXPECT_EQ(*field, (I::Field{total ? tm::FieldKind::NumPages : tm::FieldKind::Page, bold}));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
