// Pictures (media keys and types, selecting and resizing), section breaks
// and removing a header or footer.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/core/revision_ids.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using history::StepKind;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::render;
using testing::table;

// Names the body of section s with no table steps. Calls such as para(0).at(1) or cell(0, 0, 0)
// then build the full position on top of it.
path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}

// Wraps the blocks in a document with a single section, so in these tests section 0 exists and
// section 1 does not, unless a section break adds it.
Editor editor(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(list);
    return Editor(std::move(doc));
}

// Gives one marker string per block. A table becomes just "[table]", so comparing these strings
// says nothing about what its cells hold.
std::vector<std::string> texts(const std::vector<tm::Block>& list) {
    std::vector<std::string> out;
    for (const auto& b : list) out.push_back(b.paragraph() ? render(*b.paragraph()) : "[table]");
    return out;
}

// The same four bytes go in under each of the accepted types below, so the tests rely on
// insert_picture judging a picture by its type string and not by its content.
const tm::Bytes PIXEL{0x89, 'P', 'N', 'G'};

TEST(Pictures, MediaKeysTakeTheSmallestFreeNumber) {
    struct Case {
        std::vector<std::string> present;
        const char* type;
        const char* want;
    };
    // The number is free per full key, extension included: with image1.png and image2.png present
    // a jpeg still gets image1.jpeg. A gap is filled first, so image1.gif and image3.gif lead to
    // image2.gif. For svg the extension is not simply the text after the slash.
    const Case cases[] = {
        {{}, "image/png", "word/media/image1.png"},
        {{"word/media/image1.png"}, "image/png", "word/media/image2.png"},
        {{"word/media/image1.png", "word/media/image2.png"}, "image/jpeg", "word/media/image1.jpeg"},
        {{"word/media/image1.gif", "word/media/image3.gif"}, "image/gif", "word/media/image2.gif"},
        {{}, "image/bmp", "word/media/image1.bmp"},
        {{}, "image/webp", "word/media/image1.webp"},
        {{}, "image/svg+xml", "word/media/image1.svg"},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({"ab"}));
        // These items are written straight into the document and not through an edit, so memo is
        // given the finished document before insert_picture runs.
        for (const auto& key : c.present) ed.doc.media[key] = tm::Media{"image/x", PIXEL};
        ed.memo.learn(ed.doc);
        ed.selection = Selection::caret(body().para(0).at(1));
        // Comparing with true checks two things at once: that the call gave no error, and that it
        // reports a change. A bare ASSERT_TRUE would also pass for a result that holds false.
        ASSERT_EQ(ed.insert_picture(PIXEL, c.type, 100, 50, "alt"), true) << c.type;
        // Asserted before the lookup below, because operator[] would itself add an empty item
        // under a missing key.
        ASSERT_TRUE(ed.doc.media.contains(c.want)) << c.want;
        EXPECT_EQ(ed.doc.media[c.want], (tm::Media{c.type, PIXEL}));
        // A picture takes up one unit of the paragraph, so the caret moves from 1 to 2.
        EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(2))) << "behind the picture";
        // Inserting at offset 1 cuts the run "ab" in two, which leaves "a", the picture and "b" as
        // inlines 0, 1 and 2.
        const auto* pic = ed.doc.sections[0].blocks[0].paragraph()->inlines[1].as<tm::Inline::Picture>();
        ASSERT_TRUE(pic);
        EXPECT_EQ(*pic, (tm::Inline::Picture{c.want, tm::Length{100}, tm::Length{50}, {}, "alt", {}, std::nullopt}));
    }
}

TEST(Pictures, RefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        tm::Bytes bytes;
        const char* type;
        std::int64_t w, h;
        EditError::Kind reason;
    };
    const auto empty = EditError::Kind::EmptyPicture;
    const auto unsupported = EditError::Kind::UnsupportedPicture;
    // A width or height of zero or less gives the same error as missing bytes. Types are matched
    // exactly, so neither another spelling nor another case of an accepted type gets through.
    const Case cases[] = {
        {"no bytes", {}, "image/png", 10, 10, empty},
        {"zero width", PIXEL, "image/png", 0, 10, empty},
        {"negative height", PIXEL, "image/png", 10, -1, empty},
        {"short jpeg name", PIXEL, "image/jpg", 10, 10, unsupported},
        {"capitals", PIXEL, "IMAGE/PNG", 10, 10, unsupported},
        {"tiff", PIXEL, "image/tiff", 10, 10, unsupported},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({"ab"}));
        // Pending typing properties are planted here so that a refusal which came after the editor
        // had begun to reset its state would show up below.
        ed.typing = tm::CharProps{};
        const auto before = ed.doc;
        auto r = ed.insert_picture(c.bytes, c.type, c.w, c.h, "");
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.reason) << c.name;
        EXPECT_EQ(ed.doc, before) << c.name;
        EXPECT_TRUE(ed.typing) << c.name << ": nothing reset";
    }
}

TEST(Pictures, OverASelectionUndoneInOneStep) {
    Editor ed = editor(blocks({"abcd"}));
    // Offsets 1 to 3 cover "bc", which the picture replaces. In the rendered text the picture
    // shows as a question mark.
    ASSERT_TRUE(ed.set_selection(body().para(0).at(1), body().para(0).at(3)));
    const auto before = ed.doc;
    ASSERT_EQ(ed.insert_picture(PIXEL, "image/png", 10, 10, ""), true);
    EXPECT_EQ(texts(ed.doc.sections[0].blocks), std::vector<std::string>{"a ? d"});
    EXPECT_EQ(ed.history.undo.back().kind, StepKind::InsertObject);
    // A single undo has to reverse the deleted text, the new inline and the new media item
    // together, and comparing whole documents covers the three of them.
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, before) << "text back, picture and media item gone";
}

TEST(Pictures, SelectReportAndResize) {
    Editor ed = editor(blocks({"ab"}));
    ed.selection = Selection::caret(body().para(0).at(1));
    ASSERT_EQ(ed.insert_picture(PIXEL, "image/png", 100, 50, "cat"), true);
    const auto at = body().para(0).at(1);

    // The paragraph is now "a" at offset 0, the picture at 1 and "b" at 2. Finding no picture at a
    // valid block is an answer of false, not an error, and it leaves the selection alone. A block
    // that does not exist is an error.
    EXPECT_EQ(ed.select_picture(body().para(0).at(0)), false) << "text there";
    EXPECT_EQ(ed.select_picture(body().para(0).at(9)), false) << "past the end";
    EXPECT_EQ(ed.selection, Selection::caret(body().para(0).at(2)));
    EXPECT_FALSE(ed.selected_picture());
    auto missing = ed.select_picture(body().para(4).at(0));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), path::PathError{path::PathError::Kind::NoBlock});

    // A picture counts as selected when the range is exactly its own unit. From 0 to 1 is the
    // letter "a", and from 0 to 2 is the letter and the picture together.
    for (auto sel : {Selection{body().para(0).at(0), body().para(0).at(1)},
                     Selection{body().para(0).at(0), body().para(0).at(2)}}) {
        ed.selection = sel;
        EXPECT_FALSE(ed.selected_picture()) << "a character, or two units";
    }
    // The selection still spans two units from the loop above, so there is no picture to change.
    auto no_picture = ed.set_picture(10, 10, std::nullopt);
    ASSERT_FALSE(no_picture);
    EXPECT_EQ(no_picture.error().kind, EditError::Kind::NoPicture);

    ASSERT_EQ(ed.select_picture(at), true);
    EXPECT_EQ(ed.selection, (Selection{at, body().para(0).at(2)}));
    const objects::PictureInfo want{at, "word/media/image1.png", "cat", std::nullopt, tm::Length{100}, tm::Length{50}};
    EXPECT_EQ(ed.selected_picture(), want);

    // A bad size is reported as PictureSize here, whereas insert_picture reports it as
    // EmptyPicture.
    auto small = ed.set_picture(0, 10, std::nullopt);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().kind, EditError::Kind::PictureSize);
    // Setting the values the picture already has must return false and add no undo step, or the
    // user would have an undo that does nothing.
    const auto steps = ed.history.undo.size();
    EXPECT_EQ(ed.set_picture(100, 50, std::nullopt), false);
    EXPECT_EQ(ed.history.undo.size(), steps);

    ASSERT_EQ(ed.set_picture(200, 50, tm::Anchor{}), true);
    auto now = ed.selected_picture();
    ASSERT_TRUE(now) << "still selected";
    EXPECT_EQ(now->width, tm::Length{200});
    EXPECT_EQ(now->anchor, tm::Anchor{});
    ASSERT_TRUE(ed.undo());
    // The picture is selected again first, so the check of its restored size and anchor does not
    // depend on where undo leaves the selection.
    ASSERT_TRUE(ed.select_picture(at));
    EXPECT_EQ(ed.selected_picture(), want);
}

// The highest revision id in use is 7, in the header, so new ids start at 8. The page width and
// the OddPage start are set so that a split shows which settings it carries over and which it
// replaces.
tm::Document three_paragraphs() {
    tm::Document doc;
    doc.sections.resize(1);
    auto& s = doc.sections[0];
    s.blocks = blocks({"one", "two I:3 new /I:3 words", "three"});
    s.props.page_width = tm::Length{5000000};
    s.props.start = tm::SectionStart::OddPage;
    s.headers.default_page = blocks({"head I:7 x /I:7"});
    s.footers.first_page = blocks({"foot"});
    s.title_page = true;
    return doc;
}

TEST(SectionBreak, SplitsTheBodyAtTheCaret) {
    for (bool continuous : {false, true}) {
        Editor ed(three_paragraphs());
        const auto before = ed.doc;
        // The break goes in at the second end of the selection and the range is not deleted: "one"
        // stays whole although the selection starts inside it.
        ed.selection = Selection{body().para(0).at(1), body().para(1).at(5)};  // inside "new"
        ASSERT_EQ(ed.insert_section_break(continuous), true);
        ASSERT_EQ(ed.doc.sections.size(), 2u);
        // Both references point into the document's section list, so the checks that use them have
        // to come before the undo, which removes a section.
        const auto& first = ed.doc.sections[0];
        const auto& second = ed.doc.sections[1];
        // The tracked insertion is cut in two. The first half keeps id 3 and the second takes 8,
        // the next free number, since two separate changes may not share an id.
        EXPECT_EQ(texts(first.blocks), (std::vector<std::string>{"one", "two I:3 n /I:3"}));
        EXPECT_EQ(texts(second.blocks), (std::vector<std::string>{"I:8 ew /I:8 words", "three"}));
        EXPECT_EQ(first.props, before.sections[0].props) << "the first section keeps its settings";
        EXPECT_EQ(first.headers, before.sections[0].headers);
        // The start kind is the one property that differs: it comes from the argument, while the
        // rest of the properties are copied.
        auto want_props = before.sections[0].props;
        want_props.start = continuous ? tm::SectionStart::Continuous : tm::SectionStart::NextPage;
        EXPECT_EQ(second.props, want_props);
        EXPECT_EQ(second.title_page, true);
        EXPECT_EQ(texts(*second.footers.first_page), std::vector<std::string>{"foot"});
        EXPECT_EQ(texts(*second.headers.default_page), std::vector<std::string>{"head I:9 x /I:9"})
            << "the copied header's change takes an id of its own";
        EXPECT_EQ(ed.selection, Selection::caret(body(1).para(0).at(0)));
        EXPECT_EQ(ed.history.undo.back().kind, StepKind::InsertObject);
        // The ids that memo keeps up to date during the edit must match a fresh count over the
        // document, otherwise a later edit could hand out an id already in use.
        EXPECT_EQ(ed.memo.revision_ids, review::RevisionIds::of(ed.doc));
        ASSERT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, before);
    }
}

TEST(SectionBreak, AtTheEndAndWhereItIsRefused) {
    tm::Document doc = three_paragraphs();
    doc.sections[0].blocks.back().paragraph()->style = "Quote";
    Editor ed(std::move(doc));
    // Offset 5 is the end of "three", so nothing is left to move. The new section still gets one
    // empty paragraph, which takes the style of the paragraph it was split from.
    ed.selection = Selection::caret(body().para(2).at(5));
    ASSERT_EQ(ed.insert_section_break(false), true);
    ASSERT_EQ(ed.doc.sections[1].blocks.size(), 1u);
    const auto& fresh = *ed.doc.sections[1].blocks[0].paragraph();
    EXPECT_TRUE(fresh.inlines.empty());
    EXPECT_EQ(fresh.style, "Quote");

    struct Case {
        const char* name;
        std::vector<tm::Block> body;
        path::Pos caret;
        EditError::Kind reason;
    };
    const auto head = path::ContainerPath{path::Header{0, path::HeaderFooterSlot::Default}, {}};
    const Case cases[] = {
        {"in a header", blocks({"x"}), head.para(0).at(0), EditError::Kind::SectionBreakBodyOnly},
        {"in a table",
         {table({{blocks({"x"})}})},
         body().cell(0, 0, 0).para(0).at(1),
         EditError::Kind::SectionBreakInTable},
        {"no such section", blocks({"x"}), body(3).para(0).at(0), EditError::Kind::NoSection},
    };
    for (const auto& c : cases) {
        tm::Document d;
        d.sections.resize(1);
        d.sections[0].blocks = c.body;
        // The header is present in each case, so the caret in the first one points at a real
        // paragraph and the refusal is due to the place, not to a broken path.
        d.sections[0].headers.default_page = blocks({"h"});
        Editor e(std::move(d));
        e.selection = Selection::caret(c.caret);
        // Set beforehand so the last check can tell that a refused break leaves the typing state
        // as it was.
        e.last_typed = U'x';
        const auto before = e.doc;
        auto r = e.insert_section_break(false);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.reason) << c.name;
        EXPECT_EQ(e.doc, before) << c.name;
        EXPECT_EQ(e.last_typed, U'x') << c.name << ": nothing reset";
    }
}

TEST(HeaderFooter, Removed) {
    using Slot = path::HeaderFooterSlot;
    Editor ed(three_paragraphs());
    // The table goes in directly, before the copy is taken, so it is part of the state that the
    // undos must return to.
    ed.doc.sections[0].blocks.insert(ed.doc.sections[0].blocks.begin(), table({{blocks({"x"})}}));
    ed.selection = Selection::caret(path::ContainerPath{path::Header{0, Slot::Default}, {}}.para(0).at(2));
    const auto before = ed.doc;
    // The caret stands in the header being removed and needs a new home. It goes to the first
    // paragraph of the body in reading order, here the one inside the table's first cell.
    ASSERT_EQ(ed.remove_header_footer(0, false, Slot::Default), true);
    EXPECT_FALSE(ed.doc.sections[0].headers.default_page);
    EXPECT_EQ(ed.selection, Selection::caret(body().cell(0, 0, 0).para(0).at(0))) << "a paragraph, not the table";
    EXPECT_EQ(ed.history.undo.back().kind, StepKind::InsertObject);
    ASSERT_EQ(ed.remove_header_footer(0, true, Slot::First), true);
    EXPECT_FALSE(ed.doc.sections[0].footers.first_page);
    // An empty slot gives false, while a section that does not exist gives an error. Neither adds
    // a step, so the two undos below match the two removals that took effect.
    EXPECT_EQ(ed.remove_header_footer(0, true, Slot::Even), false) << "nothing there";
    auto r = ed.remove_header_footer(1, false, Slot::Default);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, EditError::Kind::NoSection);
    ASSERT_TRUE(ed.undo());
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(ed.doc, before);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
