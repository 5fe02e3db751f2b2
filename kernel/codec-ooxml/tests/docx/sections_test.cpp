/*
 * Checks how page and document settings in WordprocessingML become model values, by wrapping a
 * fragment in w:sectPr or w:settings and parsing it with snippets::element. `read` starts from
 * nothing, so whatever a fragment omits shows the reader's default. `settings` also takes a
 * starting DocSettings, which lets a test see what an omitted element does to a value already
 * held. Expected lengths are the twips in the XML times 635, since an inch is 914400 units or 1440
 * twips.
 */
#include "codec-ooxml/docx/sections.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::docx::section_props;
using styles::Length;

SectionProps read(std::string_view inner) {
    const auto e = snippets::element("<w:sectPr>" + std::string(inner) + "</w:sectPr>");
    return section_props(e.children);
}

// `start` is a copy that read_settings changes in place, so the caller's object keeps its values
// and the result shows old and new state combined.
DocSettings settings(std::string_view inner, DocSettings start = {}) {
    const auto e = snippets::element("<w:settings>" + std::string(inner) + "</w:settings>");
    codec_ooxml::docx::read_settings(e.children, start);
    return start;
}

TEST(SectionProps, EmptyIsAPortraitLetterPage) {
    const SectionProps p = read("");
    // 8.5 by 11 inches at 914400 per inch; the margins below are one inch, the header and footer
    // distances and the column spacing half an inch.
    EXPECT_EQ(p.page_width, Length{7772400});
    EXPECT_EQ(p.page_height, Length{10058400});
    EXPECT_EQ(p.margin_top, Length{914400});
    EXPECT_EQ(p.margin_left, Length{914400});
    EXPECT_EQ(p.header_distance, Length{457200});
    EXPECT_EQ(p.footer_distance, Length{457200});
    EXPECT_EQ(p.gutter, Length{0});
    EXPECT_EQ(p.columns, 1);
    EXPECT_EQ(p.column_spacing, Length{457200});
    EXPECT_FALSE(p.column_separator);
    EXPECT_EQ(p.start, SectionStart::NextPage);
    EXPECT_FALSE(p.landscape);
    // Numbering that is not given stays nullopt, so it can be told from an explicit decimal format
    // or a start of 0.
    EXPECT_EQ(p.page_number_format, std::nullopt);
    EXPECT_EQ(p.page_number_start, std::nullopt);
}

TEST(SectionProps, PageSizeAndMargins) {
    // Width and height are taken as written, 16838 * 635 = 10692130, and the orientation is a
    // separate flag that does not swap them.
    const SectionProps a4 = read("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>");
    EXPECT_EQ(a4.page_width, Length{10692130});
    EXPECT_EQ(a4.page_height, Length{7560310});
    EXPECT_TRUE(a4.landscape);
    // A zero width falls back to the letter default, and the orientation value is matched with its
    // case.
    EXPECT_EQ(read("<w:pgSz w:w=\"0\"/>").page_width, Length{7772400});
    EXPECT_FALSE(read("<w:pgSz w:orient=\"Landscape\"/>").landscape);
    const SectionProps m = read("<w:pgMar w:top=\"-1440\" w:left=\"-100\" w:header=\"abc\" w:gutter=\"20\"/>");
    EXPECT_EQ(m.margin_top, Length{914400});
    // A negative left margin keeps its sign, -100 * 635 = -63500, while the unparsable header
    // distance takes its default.
    EXPECT_EQ(m.margin_left, Length{-63500});
    EXPECT_EQ(m.header_distance, Length{457200});
    EXPECT_EQ(m.gutter, Length{12700});
}

TEST(SectionProps, ColumnsNumberingAndStart) {
    // The column count is held between 1 and 45; without w:num the w:col children are counted
    // instead.
    EXPECT_EQ(read("<w:cols w:num=\"0\"/>").columns, 1);
    EXPECT_EQ(read("<w:cols w:num=\"60\"/>").columns, 45);
    EXPECT_EQ(read("<w:cols><w:col/><w:col/><w:col/></w:cols>").columns, 3);
    EXPECT_FALSE(read("<w:cols w:sep=\"yes\"/>").column_separator);
    EXPECT_TRUE(read("<w:cols w:sep=\"1\"/>").column_separator);
    EXPECT_EQ(read("<w:cols w:space=\"-5\"/>").column_spacing, Length{457200});
    // Zero is a real starting page number, whereas a negative one counts as not given.
    EXPECT_EQ(read("<w:pgNumType w:start=\"0\"/>").page_number_start, 0u);
    EXPECT_EQ(read("<w:pgNumType w:start=\"-1\"/>").page_number_start, std::nullopt);
    EXPECT_EQ(read("<w:pgNumType w:fmt=\"upperRoman\"/>").page_number_format, numbering::NumFormat::UpperRoman);
    // A format the reader does not map becomes Decimal, not nullopt, because the element did ask
    // for numbering.
    EXPECT_EQ(read("<w:pgNumType w:fmt=\"ordinal\"/>").page_number_format, numbering::NumFormat::Decimal);
    EXPECT_EQ(read("<w:type w:val=\"nextPage\"/>").start, SectionStart::NextPage);
    EXPECT_EQ(read("<w:type w:val=\"NextPage\"/>").start, SectionStart::NextPage);
    EXPECT_EQ(read("<w:type w:val=\"continuous\"/>").start, SectionStart::Continuous);
    EXPECT_EQ(read("<w:type w:val=\"oddPage\"/>").start, SectionStart::OddPage);
}

TEST(Settings, TrackRevisionsTurnsTrackingOn) {
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"<w:trackRevisions/>", true},
        {"<w:trackRevisions w:val=\"true\"/>", true},
        {"<w:trackRevisions w:val=\"0\"/>", false},
        {"<w:trackRevisions w:val=\"off\"/>", false},
    };
    for (const auto& [xml, on] : cases) EXPECT_EQ(settings(xml).track_changes, on) << xml;
    // The settings part wins over what the document held before.
    DocSettings tracking;
    tracking.track_changes = true;
    EXPECT_FALSE(settings("", tracking).track_changes);
}

TEST(Settings, DefaultsTabsAndCompatibility) {
    // A zero tab stop takes the default of 720 twips; 708 is kept as 708 * 635 = 449580.
    EXPECT_EQ(settings("<w:defaultTabStop w:val=\"0\"/>").default_tab, Length{457200});
    EXPECT_EQ(settings("<w:defaultTabStop w:val=\"708\"/>").default_tab, Length{449580});
    EXPECT_EQ(settings("<w:autoHyphenation/>").auto_hyphenation, true);
    DocSettings hyphenated;
    hyphenated.auto_hyphenation = true;
    // Leaving the element out clears the earlier true to nullopt, so nothing carries over from the
    // starting settings.
    EXPECT_EQ(settings("", hyphenated).auto_hyphenation, std::nullopt);
    EXPECT_EQ(settings("<w:endnotePr><w:numFmt w:val=\"lowerRoman\"/></w:endnotePr>").endnote_format,
              numbering::NumFormat::LowerRoman);
    const auto modes = settings(
        "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/>"
        "<w:compatSetting w:name=\"compatibilityMode\" w:val=\"12\"/></w:compat>");
    // The later of two compatibilityMode entries wins, and 12 is a mode for which
    // logical_alignment holds; 13 to 15 and an unset mode below give false.
    EXPECT_EQ(modes.compat_mode, 12);
    EXPECT_TRUE(codec_ooxml::docx::logical_alignment(modes));
    DocSettings switched;
    switched.do_not_use_html_auto_spacing = true;
    EXPECT_EQ(settings("<w:compat/>", switched).do_not_use_html_auto_spacing, std::nullopt);
    EXPECT_EQ(settings("<w:compat><w:splitPgBreakAndParaMark/></w:compat>").split_page_break_and_paragraph_mark, true);
    EXPECT_EQ(settings("<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"\"/></w:compat>").compat_mode,
              std::nullopt);
    for (int mode : {13, 14, 15}) {
        DocSettings s;
        s.compat_mode = static_cast<uint8_t>(mode);
        EXPECT_FALSE(codec_ooxml::docx::logical_alignment(s)) << mode;
    }
    EXPECT_FALSE(codec_ooxml::docx::logical_alignment(DocSettings{}));
}

}  // namespace TAVRINEL_FILE_LOCAL
