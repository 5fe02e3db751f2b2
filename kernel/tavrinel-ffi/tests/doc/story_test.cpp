// The story a page shows and the story the user edits: which section and
// header or footer variant each page of a two-section document gives, and
// the story byte with leaving a header.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/story.h"
#include "testing/reference.h"

namespace {

using namespace doc_test;
namespace story = tavrinel_ffi::edit::story;
using Slot = path::HeaderFooterSlot;

#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Paragraphs each on a page of its own.
std::vector<tm::Block> pages_of(std::vector<std::string> texts) {
    std::vector<tm::Block> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        tm::Paragraph p = para(texts[i]);
        if (i + 1 < texts.size()) p.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
        out.emplace_back(std::move(p));
    }
    return out;
}

std::vector<tm::Block> one(std::string text) {
    return std::vector<tm::Block>{tm::Block(para(std::move(text)))};
}

// Section 0: a title page and three pages with a default footer; section 1:
// two pages with only an even-page footer.
tm::Document two_sections() {
    tm::Document d = document_of(pages_of({"a", "b", "c"}));
    d.sections[0].title_page = true;
    d.sections[0].footers.default_page = one("foot");
    tm::Section second;
    second.blocks = pages_of({"d", "e"});
    second.footers.even_page = one("even foot");
    d.sections.push_back(std::move(second));
    return d;
}

TEST(DocStory, EachPageGivesItsSectionAndVariant) {
    REQUIRE_FONTS();
    Doc d = make(two_sections());
    ASSERT_TRUE(d.get());
    ASSERT_EQ(tavrinel_doc_page_count(d.get()), 5u);
    struct Case {
        std::size_t page;
        bool footer;
        story::PageStory want;
    };
    const Case cases[] = {
        {0, true, {0, Slot::First}},     // title page: its own footer, though it has none
        {1, true, {0, Slot::Default}},   // the footer laid out there
        {2, true, {0, Slot::Default}},   //
        {3, true, {1, Slot::Even}},      // first page of section 1, an even page number
        {4, true, {1, Slot::Default}},   // odd page number, no footer shown
        {0, false, {0, Slot::First}},    //
        {1, false, {0, Slot::Default}},  // no even headers or footers in section 0
        {3, false, {1, Slot::Even}},     // section 1 has an even-page footer
    };
    for (const Case& c : cases) {
        const auto got = story::page_story(*d, c.page, c.footer);
        ASSERT_TRUE(got) << c.page;
        EXPECT_EQ(*got, c.want) << "page " << c.page << " footer " << c.footer;
    }
    EXPECT_FALSE(story::page_story(*d, 5, true));
}

TEST(DocStory, KindsAndSlotsMapBothWays) {
    for (std::uint32_t kind = 0; kind < 3; ++kind) {
        const auto slot = story::slot_of(kind);
        ASSERT_TRUE(slot);
        EXPECT_EQ(story::kind_of(*slot), kind);
    }
    EXPECT_FALSE(story::slot_of(3));
}

TEST(DocStory, TheStoryByte) {
    REQUIRE_FONTS();
    tm::Document document = document_of(one("body"));
    document.sections[0].headers.default_page = one("head");
    document.footnotes["1"] = one("note");
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    EXPECT_EQ(tavrinel_doc_story(nullptr), 0);
    EXPECT_EQ(tavrinel_doc_set_story(nullptr, 1), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    EXPECT_EQ(tavrinel_doc_set_story(d.get(), 2), -3);
    EXPECT_EQ(last_error(), "неверный режим / invalid story");
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);

    const path::Pos in_header{path::ParaPath{path::ContainerPath{path::Header{0, Slot::Default}, {}}, 0}, 2};
    ASSERT_TRUE(d->editor.set_selection(in_header, in_header));
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    // 1 only changes the byte.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 1), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 1);
    EXPECT_EQ(d->editor.selection.focus, in_header);
    // 0 takes the caret back to its section's body.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 0), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    EXPECT_TRUE(std::holds_alternative<path::Body>(d->editor.selection.focus.para.container.root));
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));

    // In a note, 0 only sets the byte.
    const path::Pos in_note{path::ParaPath{path::ContainerPath{path::Footnote{"1"}, {}}, 0}, 1};
    ASSERT_TRUE(d->editor.set_selection(in_note, in_note));
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 1), 0);
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 0), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    EXPECT_EQ(d->editor.selection.focus, in_note);
}

}  // namespace
