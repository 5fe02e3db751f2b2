// The story a page shows and the story the user edits: which section and
// header or footer variant each page of a two-section document gives, and
// the story byte with leaving a header.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/story.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace story = tavrinel_ffi::edit::story;
using Slot = path::HeaderFooterSlot;

// The check stands first in the tests whose results rest on layout, such as page counts. As a
// macro it expands inside the test body, so what it does there when the bundle is absent acts on
// that test and not on a helper.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Paragraphs each on a page of its own.
std::vector<tm::Block> pages_of(std::vector<std::string> texts) {
    std::vector<tm::Block> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        tm::Paragraph p = para(texts[i]);
        // The break goes at the end of the paragraph before the new page, and the last paragraph
        // gets none, so n texts give n - 1 breaks and no empty page at the end: "a", "b", "c" take
        // two breaks and three pages.
        if (i + 1 < texts.size()) p.inlines.push_back(tm::Inline::Break{tm::BreakType::Page, face()});
        out.emplace_back(std::move(p));
    }
    return out;
}

// Bodies, header and footer slots and notes all hold a list of blocks, so this one shape fills
// each of them.
std::vector<tm::Block> one(std::string text) {
    return std::vector<tm::Block>{tm::Block(para(std::move(text)))};
}

// Section 0: a title page and three pages with a default footer; section 1:
// two pages with only an even-page footer.
tm::Document two_sections() {
    // Page indexes run through the whole document: 0 to 2 belong to this section and 3 and 4 to
    // the next one. The tests below rely on these five numbers.
    tm::Document d = document_of(pages_of({"a", "b", "c"}));
    // The title page has its own variant, but no first-page footer is set, so page 0 stands for a
    // slot that exists in name and holds nothing.
    d.sections[0].title_page = true;
    d.sections[0].footers.default_page = one("foot");
    tm::Section second;
    second.blocks = pages_of({"d", "e"});
    // Only section 1 gets an even-page footer. That lets the tests tell apart a choice made from
    // the page's own section and one made from the document as a whole.
    second.footers.even_page = one("even foot");
    d.sections.push_back(std::move(second));
    return d;
}

// Page indexes start at 0 while even and odd go by the page number, which is one more: index 3 is
// page 4, an even page. Index 1 is page 2, also even, yet gives the default variant because its
// section has no even-page header or footer.
TEST(DocStory, EachPageGivesItsSectionAndVariant) {
    REQUIRE_FONTS();
    Doc d = make(two_sections());
    ASSERT_TRUE(d.get());
    // The cases index pages up to 4, so a different layout has to stop the test here; otherwise
    // the mismatches below would look like wrong variants.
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
        // The result is optional and is read on the next line, so an empty one must end the test
        // first.
        ASSERT_TRUE(got) << c.page;
        EXPECT_EQ(*got, c.want) << "page " << c.page << " footer " << c.footer;
    }
    // Index 5 is one past the last of five pages and gives an empty result, not the nearest page.
    EXPECT_FALSE(story::page_story(*d, 5, true));
}

// The numeric kinds 0 to 2 must survive the trip to a slot and back, which also shows that no two
// of them share a slot. Kind 3 is the first value outside the range and has no slot.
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
    // The note is put straight into the map, with no reference to it in the body. The caret can
    // still be placed in it below.
    document.footnotes["1"] = one("note");
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    // Reading from a null document gives the value 0, the same as for a body, while writing to one
    // is an error with a text.
    EXPECT_EQ(tavrinel_doc_story(nullptr), 0);
    EXPECT_EQ(tavrinel_doc_set_story(nullptr, 1), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    // Only 0 and 1 are accepted. The refused 2 leaves the byte at 0, which the read after it
    // checks.
    EXPECT_EQ(tavrinel_doc_set_story(d.get(), 2), -3);
    EXPECT_EQ(last_error(), "неверный режим / invalid story");
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);

    // The path names section 0, its default header, paragraph 0 and offset 2, so the caret stands
    // in the middle of "head". An offset other than 0 shows whether the caret really stayed where
    // it was.
    const path::Pos in_header{path::ParaPath{path::ContainerPath{path::Header{0, Slot::Default}, {}}, 0}, 2};
    ASSERT_TRUE(d->editor.set_selection(in_header, in_header));
    // Taken after the caret is placed, so that the comparison further down covers the story
    // changes alone: neither call may count as an edit or leave an undo step.
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    // 1 only changes the byte.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 1), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 1);
    EXPECT_EQ(d->editor.selection.focus, in_header);
    // 0 takes the caret back to its section's body.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 0), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    // Only the root of the path is checked: the caret must have left the header for a body, at
    // whatever paragraph and offset.
    EXPECT_TRUE(std::holds_alternative<path::Body>(d->editor.selection.focus.para.container.root));
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));

    // In a note, 0 only sets the byte.
    const path::Pos in_note{path::ParaPath{path::ContainerPath{path::Footnote{"1"}, {}}, 0}, 1};
    ASSERT_TRUE(d->editor.set_selection(in_note, in_note));
    // The byte is raised to 1 first, so that the following 0 is a real change and not a repeat of
    // the value already there.
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 1), 0);
    ASSERT_EQ(tavrinel_doc_set_story(d.get(), 0), 0);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    EXPECT_EQ(d->editor.selection.focus, in_note);
}

// A valid setup that the tests change one aspect at a time. At 914400 units to the inch, 7772400
// by 10058400 is 8.5 by 11 inches.
TavrinelSectionProps letter() {
    // The braces zero whatever is not set below, so the landscape, title page and even/odd flags
    // start as off.
    TavrinelSectionProps p{};
    p.page_width = 7772400;
    p.page_height = 10058400;
    p.margin_top = p.margin_right = p.margin_bottom = p.margin_left = INCH;
    p.header_distance = p.footer_distance = INCH / 2;
    p.columns = 1;
    p.column_spacing = INCH / 2;
    return p;
}

TEST(DocSections, PageSetupLimits) {
    REQUIRE_FONTS();
    struct Case {
        const char* what;
        // Each change is applied to a fresh valid setup, so a refusal can only come from the
        // fields it touches.
        std::function<void(TavrinelSectionProps&)> change;
        int status;
    };
    // Pairs of cases stand on both sides of a limit: width 359999 fails and 360000 passes,
    // 40233600 passes and 40233601 fails, 16 columns pass and 17 fail. Margins must leave some
    // room: 5000000 + 5000000 on a height of 10000000 fails, one unit less passes. The narrow
    // cases drop the side margins so that these cannot cause the refusal. With 16 columns the
    // spacing is 0, since 15 gaps of half an inch would need 7.5 of the 6.5 inches between the
    // margins.
    const Case cases[] = {
        {"narrowest", [](TavrinelSectionProps& p) { p.page_width = 360000, p.margin_left = p.margin_right = 0; }, 0},
        {"too narrow", [](TavrinelSectionProps& p) { p.page_width = 359999, p.margin_left = p.margin_right = 0; }, -3},
        {"widest", [](TavrinelSectionProps& p) { p.page_width = 40233600; }, 0},
        {"too wide", [](TavrinelSectionProps& p) { p.page_width = 40233601; }, -3},
        {"too tall", [](TavrinelSectionProps& p) { p.page_height = 40233601; }, -3},
        {"negative margin", [](TavrinelSectionProps& p) { p.margin_top = -1; }, -3},
        {"negative spacing", [](TavrinelSectionProps& p) { p.column_spacing = -INCH; }, -3},
        {"header too far", [](TavrinelSectionProps& p) { p.header_distance = 40233601; }, -3},
        {"0 columns", [](TavrinelSectionProps& p) { p.columns = 0; }, -3},
        {"16 columns", [](TavrinelSectionProps& p) { p.columns = 16, p.column_spacing = 0; }, 0},
        {"17 columns", [](TavrinelSectionProps& p) { p.columns = 17; }, -3},
        {"margins fill the height",
         [](TavrinelSectionProps& p) { p.page_height = 10000000, p.margin_top = p.margin_bottom = 5000000; }, -3},
        {"margins just below it",
         [](TavrinelSectionProps& p) { p.page_height = 10000000, p.margin_top = 5000000, p.margin_bottom = 4999999; },
         0},
        {"margins fill the width", [](TavrinelSectionProps& p) { p.margin_left = p.margin_right = 3886200; }, -3},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps the undo check meaningful: a step found after a
        // refusal could only come from the refused call.
        Doc d = blank();
        TavrinelSectionProps p = letter();
        c.change(p);
        EXPECT_EQ(tavrinel_doc_set_section_props(d.get(), &p), c.status) << c.what;
        // Every refusal shares one text whichever field is wrong, and must leave nothing to undo.
        // There is then nothing to read back.
        if (c.status != 0) {
            EXPECT_EQ(last_error(), "неверные параметры страницы / invalid page setup") << c.what;
            EXPECT_FALSE(tavrinel_doc_can_undo(d.get())) << c.what;
            continue;
        }
        // The values are read back through the interface rather than the model, so both directions
        // of the conversion are covered.
        TavrinelSectionProps got{};
        ASSERT_EQ(tavrinel_doc_section_props(d.get(), &got), 0);
        EXPECT_EQ(got.page_width, p.page_width) << c.what;
        EXPECT_EQ(got.columns, p.columns) << c.what;
        EXPECT_EQ(got.margin_bottom, p.margin_bottom) << c.what;
    }
    TavrinelSectionProps p = letter();
    // With both pointers null the text tells which is checked first. The setter looks at the
    // properties before the document; the getter further down looks at the document before the
    // output pointer.
    EXPECT_EQ(tavrinel_doc_set_section_props(nullptr, nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_doc_set_section_props(nullptr, &p), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    EXPECT_EQ(tavrinel_doc_section_props(nullptr, nullptr), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    Doc d = blank();
    EXPECT_EQ(tavrinel_doc_section_props(d.get(), nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
}

TEST(DocSections, PageSetupReadsAndWrites) {
    REQUIRE_FONTS();
    tm::Document document = two_sections();
    document.sections[0].props.columns = 0;  // stored so by some files
    // Landscape is set only on section 1, so reading 0 below proves that the answer comes from the
    // caret's section, the first one.
    document.sections[1].props.landscape = true;
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    TavrinelSectionProps got{};
    ASSERT_EQ(tavrinel_doc_section_props(d.get(), &got), 0);
    // A stored column count of 0 is reported as 1, but only in the answer: the last check of this
    // test finds the 0 still in the model.
    EXPECT_EQ(got.columns, 1u);
    EXPECT_EQ(got.title_page, 1);
    EXPECT_EQ(got.landscape, 0);
    // Only the last section has an even-page footer; the caret is in the first.
    EXPECT_EQ(got.even_odd, 1);

    TavrinelSectionProps set = letter();
    set.landscape = 1;
    set.columns = 2;
    set.title_page = 0;
    set.even_odd = 0;
    // Copied before the call because the setup passed in sets no section start; the call has to
    // leave this value as it finds it.
    const auto start = d->editor.doc.sections[0].props.start;
    ASSERT_EQ(tavrinel_doc_set_section_props(d.get(), &set), 0);
    // A reference into the live model, read only up to the undo calls below.
    const tm::Section& s = d->editor.doc.sections[0];
    EXPECT_TRUE(s.props.landscape);
    EXPECT_EQ(s.props.columns, 2);
    EXPECT_FALSE(s.title_page);
    EXPECT_EQ(s.props.start, start);
    // Even pages off: the even-page footer of the other section goes.
    EXPECT_FALSE(d->editor.doc.sections[1].footers.even_page);
    EXPECT_EQ(undo_label(d.get()), "формат абзаца");
    // One call to set the properties is taken back in two undo steps here. The even-page footer
    // must be back after the first, and the stored column count, the raw 0 and not the reported 1,
    // after the second.
    ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
    EXPECT_TRUE(d->editor.doc.sections[1].footers.even_page);
    ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
    EXPECT_EQ(d->editor.doc.sections[0].props.columns, 0);
}

// Flattens a slot into one string to compare: text as it is, a page field as "#", any other field
// as "N". So "Страница ", a page field, " из " and a second field become "Страница # из N". Other
// inlines add nothing.
std::string footer_text(const std::optional<std::vector<tm::Block>>& blocks) {
    // A missing slot gets a mark of its own, since a slot that is present but has no text gives an
    // empty string.
    if (!blocks) return "<none>";
    std::string out;
    for (const tm::Block& b : *blocks) {
        const tm::Paragraph* p = b.paragraph();
        // Blocks that are not paragraphs, such as tables, are passed over.
        if (!p) continue;
        for (const tm::Inline& item : p->inlines) {
            if (const auto* t = item.as<tm::Inline::Text>()) out += t->text;
            if (const auto* f = item.as<tm::Inline::Field>()) out += f->kind == tm::FieldKind::Page ? "#" : "N";
        }
    }
    return out;
}

// The number must land in the section and variant that the given page uses, the same mapping that
// page_story gives. Four pages cover a title page, a default, an even page and an odd page of the
// second section.
TEST(DocSections, PageNumbersGoWhereThePageShows) {
    REQUIRE_FONTS();
    struct Case {
        std::uint32_t page, style;
        std::size_t section;
        Slot slot;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, Slot::First, "Страница # из N"},  // title page of section 0
        {1, 1, 0, Slot::Default, "# / N"},
        {3, 2, 1, Slot::Even, "#"},  // section 1, an even page number
        {4, 2, 1, Slot::Default, "#"},
    };
    for (const Case& c : cases) {
        Doc d = make(two_sections());
        ASSERT_TRUE(d.get());
        // A full copy, so that it stays as it was while the document is edited and can be compared
        // at the end of the loop.
        const tm::Document before = d->editor.doc;
        ASSERT_EQ(tavrinel_doc_set_page_number(d.get(), c.page, c.style), 0) << c.page << ": " << last_error();
        // This reference, and the slot and paragraph taken from it, point into the live model.
        // They are read only before the next edit, the call with style 3.
        const tm::Section& s = d->editor.doc.sections[c.section];
        // Picks the member that matches the expected variant, with the default one as the
        // remaining case.
        const auto& slot = c.slot == Slot::First  ? s.footers.first_page
                           : c.slot == Slot::Even ? s.footers.even_page
                                                  : s.footers.default_page;
        EXPECT_EQ(footer_text(slot), c.text) << c.page;
        const tm::Paragraph& p = *slot->front().paragraph();
        // Style 2 is set to the right; 0 and 1 are centred.
        EXPECT_EQ(p.props.align, c.style == 2 ? tm::styles::Alignment::Right : tm::styles::Alignment::Center);
        // The other variants stay as they were.
        if (c.slot == Slot::First) EXPECT_EQ(footer_text(s.footers.default_page), "foot");
        // Setting a number also enters the footer story, and removing it below leaves that story
        // again.
        EXPECT_EQ(tavrinel_doc_story(d.get()), 1);
        EXPECT_EQ(undo_label(d.get()), "вставку объекта");
        // Style 3 takes that footer away again.
        ASSERT_EQ(tavrinel_doc_set_page_number(d.get(), c.page, 3), 0);
        EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
        // Where the page showed no footer, the document is back as it was.
        if (c.page == 0 || c.page == 4) EXPECT_EQ(d->editor.doc.sections, before.sections) << c.page;
    }
    Doc d = make(two_sections());
    const std::uint32_t pages = tavrinel_doc_page_count(d.get());
    EXPECT_EQ(tavrinel_doc_set_page_number(d.get(), 0, 4), -3);
    EXPECT_EQ(last_error(), "неверный вид номера / invalid page number style");
    // Page 5 and style 4 are both invalid here, and the page is reported: it is checked before the
    // style. A null document comes before both, as the last call shows.
    EXPECT_EQ(tavrinel_doc_set_page_number(d.get(), pages, 4), -4);
    EXPECT_EQ(last_error(), "нет страницы 5 / no page 5");
    EXPECT_EQ(tavrinel_doc_set_page_number(nullptr, pages, 4), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
}

// The style id is matched by exact case: "Footer" wins when both spellings exist, "footer" is
// taken when alone, and "FOOTER" matches neither, so the paragraph is left without a style.
TEST(DocSections, FooterStyleIsPreferredToLowerCase) {
    REQUIRE_FONTS();
    struct Case {
        std::vector<std::string> styles;
        std::optional<std::string> want;
    };
    const Case cases[] = {{{"Footer", "footer"}, "Footer"}, {{"footer"}, "footer"}, {{"FOOTER"}, std::nullopt}};
    for (const Case& c : cases) {
        tm::Document document = document_of(one("body"));
        // Both spellings are erased first, since the case has to decide alone which of them the
        // document has.
        document.styles.styles.erase("Footer");
        document.styles.styles.erase("footer");
        for (const std::string& id : c.styles) {
            tm::styles::Style s;
            s.id = s.name = id;
            document.styles.styles[id] = s;
        }
        Doc d = make(std::move(document));
        ASSERT_EQ(tavrinel_doc_set_page_number(d.get(), 0, 1), 0);
        EXPECT_EQ(d->editor.doc.sections[0].footers.default_page->front().paragraph()->style, c.want);
    }
}

TEST(DocSections, EnteringAndRemovingAHeader) {
    REQUIRE_FONTS();
    Doc d = make(two_sections());
    // Page 1 uses section 0's default variant, and the last argument 0 asks for the header. That
    // slot is empty in the fixture, so entering it also has to create it.
    ASSERT_EQ(tavrinel_doc_edit_header_footer(d.get(), 1, 0), 0) << last_error();
    EXPECT_EQ(tavrinel_doc_story(d.get()), 1);
    EXPECT_TRUE(d->editor.doc.sections[0].headers.default_page);
    EXPECT_EQ(d->editor.selection.focus.para.container.root, path::Root(path::Header{0, Slot::Default}));
    // With text typed in, the removal below is tried on a header that has content and not just on
    // the empty one made on entry.
    ASSERT_EQ(type(d.get(), "top"), 0);
    ASSERT_EQ(tavrinel_doc_remove_header_footer(d.get(), 1, 0), 0) << last_error();
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    EXPECT_FALSE(d->editor.doc.sections[0].headers.default_page);
    // Page 9 lies beyond the five pages. The message repeats the index as it was passed, counted
    // from 0.
    EXPECT_EQ(tavrinel_doc_edit_header_footer(d.get(), 9, 1), -4);
    EXPECT_EQ(last_error(), "нет страницы 9 / no page 9");
    EXPECT_EQ(tavrinel_doc_remove_header_footer(nullptr, 0, 1), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
}

TEST(DocSections, SectionBreaks) {
    REQUIRE_FONTS();
    // A bad code and a null document are passed together: the code is checked first, and only a
    // valid code gets as far as the document.
    EXPECT_EQ(tavrinel_doc_insert_section_break(nullptr, 2), -3);
    EXPECT_EQ(last_error(), "неверный разрыв / invalid break");
    EXPECT_EQ(tavrinel_doc_insert_section_break(nullptr, 1), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    for (const std::uint32_t code : {0u, 1u}) {
        Doc d = blank();
        ASSERT_EQ(type(d.get(), "one"), 0);
        ASSERT_EQ(tavrinel_doc_insert_section_break(d.get(), code), 0) << last_error();
        ASSERT_EQ(d->editor.doc.sections.size(), 2u);
        // Any section may carry the continuous start, so the test does not fix which side of the
        // break holds it. Code 1 must give one, code 0 none.
        const bool continuous = std::ranges::any_of(
            d->editor.doc.sections, [](const tm::Section& s) { return s.props.start == tm::SectionStart::Continuous; });
        EXPECT_EQ(continuous, code == 1);
        EXPECT_EQ(undo_label(d.get()), "вставку объекта");
    }
}

TEST(DocTables, SizesAndRowFlags) {
    REQUIRE_FONTS();
    struct Case {
        std::uint32_t rows, columns;
        int status;
    };
    // Each case breaks one bound only, just outside 1 to 63. The document is null, yet the size
    // text is expected, because the size is checked first.
    const Case limits[] = {{0, 1, -3}, {64, 1, -3}, {1, 0, -3}, {1, 64, -3}};
    for (const Case& c : limits) {
        EXPECT_EQ(tavrinel_doc_insert_table(nullptr, c.rows, c.columns), c.status);
        EXPECT_EQ(last_error(), "таблица 1–63 × 1–63 / table 1–63 × 1–63");
    }
    // The largest size passes the size check, so here the null document is what gets reported.
    EXPECT_EQ(tavrinel_doc_insert_table(nullptr, 63, 63), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    {
        Doc d = blank();
        ASSERT_EQ(tavrinel_doc_insert_table(d.get(), 63, 63), 0) << last_error();
        // The pointer leads into the document's own blocks and holds only while nothing edits
        // them.
        const tm::Table* table = nullptr;
        for (const tm::Block& b : d->editor.doc.sections[0].blocks)
            if (b.table()) table = b.table();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->rows.size(), 63u);
        EXPECT_EQ(table->rows[0].cells.size(), 63u);
        EXPECT_EQ(undo_label(d.get()), "вставку объекта");
    }
    Doc d = blank();
    // A value that no valid answer here has, so a call that returns 0 without writing the output
    // would be noticed.
    std::uint32_t flags = 99;
    ASSERT_EQ(tavrinel_doc_row_pagination(d.get(), &flags), 0);
    EXPECT_EQ(flags, 0u);
    // Outside a table reading succeeds with flags 0, while setting is an error.
    EXPECT_EQ(tavrinel_doc_set_row_pagination(d.get(), 0, 1), -3);
    EXPECT_EQ(last_error(), "Invalid(\"курсор вне таблицы / caret outside table\")");
    EXPECT_EQ(tavrinel_doc_row_pagination(d.get(), nullptr), -3);
    EXPECT_EQ(last_error(), "out NULL / null out");
    // Both a property above 1 and a value above 1 are refused before the null document is looked
    // at.
    EXPECT_EQ(tavrinel_doc_set_row_pagination(nullptr, 2, 0), -3);
    EXPECT_EQ(last_error(), "неверное свойство строки / invalid row property");
    EXPECT_EQ(tavrinel_doc_set_row_pagination(nullptr, 0, 2), -3);
    EXPECT_EQ(last_error(), "неверное свойство строки / invalid row property");
    ASSERT_EQ(tavrinel_doc_insert_table(d.get(), 2, 2), 0);
    struct Step {
        std::uint32_t property;
        std::uint8_t on;
        std::uint32_t flags;
    };
    // Property 0 switches the bit worth 4 and property 1 the bit worth 2. The bit worth 1 is set
    // throughout, now that the caret is in a table. Traced: 1, then 1 + 4 = 5, then 5 + 2 = 7,
    // then 7 - 4 = 3, then 3 - 2 = 1. The first step turns off what is already off and still
    // succeeds.
    const Step steps[] = {{1, 0, 1}, {0, 1, 5}, {1, 1, 7}, {0, 0, 3}, {1, 0, 1}};
    for (const Step& s : steps) {
        ASSERT_EQ(tavrinel_doc_set_row_pagination(d.get(), s.property, s.on), 0) << last_error();
        ASSERT_EQ(tavrinel_doc_row_pagination(d.get(), &flags), 0);
        EXPECT_EQ(flags, s.flags) << s.property << " " << int{s.on};
    }
    EXPECT_EQ(undo_label(d.get()), "свойства таблицы");
}

TEST(DocTables, RowsColumnsAndMergesAtTheCaret) {
    Doc d = blank();
    ASSERT_EQ(tavrinel_doc_edit_table(d.get(), 0), -3);
    EXPECT_EQ(last_error(), "операция неприменима: курсор вне таблицы / caret outside table");
    // The caret is outside a table here too, but the command number is checked first.
    EXPECT_EQ(tavrinel_doc_edit_table(d.get(), 8), -3);
    EXPECT_EQ(last_error(), "неверная команда таблицы / invalid table command");
    // Inserting leaves the caret inside the new table; the commands below depend on that.
    ASSERT_EQ(tavrinel_doc_insert_table(d.get(), 2, 2), 0);
    // Gives the row count and the cells of the first row for the first table found, or 0 and 0
    // when the section has none, which is how deleting the table shows.
    const auto shape = [&] {
        for (const tm::Block& b : d->editor.doc.sections[0].blocks)
            if (const auto* t = b.table()) return std::pair{t->rows.size(), t->rows[0].cells.size()};
        return std::pair<std::size_t, std::size_t>{0, 0};
    };
    struct Step {
        std::uint32_t command;
        std::pair<std::size_t, std::size_t> want;  // rows, cells of the first row
        const char* label;
    };
    // The steps build on each other, so their order matters. From 2 by 2, commands 0 and 1 each
    // add a row and 2 and 3 each add a column, giving 4 by 4; then 4 removes a row, 5 a column and
    // 6 the whole table. Additions and removals carry different undo labels.
    const Step steps[] = {
        {0, {3, 2}, "свойства таблицы"}, {1, {4, 2}, "свойства таблицы"}, {2, {4, 3}, "свойства таблицы"},
        {3, {4, 4}, "свойства таблицы"}, {4, {3, 4}, "удаление"},         {5, {3, 3}, "удаление"},
        {6, {0, 0}, "удаление"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(tavrinel_doc_edit_table(d.get(), s.command), 0) << s.command << ": " << last_error();
        EXPECT_EQ(shape(), s.want) << s.command;
        EXPECT_EQ(undo_label(d.get()), s.label) << s.command;
    }
    // The last step removed the table, so a new one is needed for command 7. A bare caret covers a
    // single cell, and this command needs several selected.
    ASSERT_EQ(tavrinel_doc_insert_table(d.get(), 1, 2), 0);
    EXPECT_EQ(tavrinel_doc_edit_table(d.get(), 7), -3) << "one cell";
    EXPECT_EQ(last_error(), "операция неприменима: выделите несколько ячеек одной таблицы / select cells of one table");
}

}  // namespace TAVRINEL_FILE_LOCAL
