// The reader's error texts and its small element scans: section references,
// tab stops and theme script fonts.
#include "codec-ooxml/docx/context.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/docx/styles.h"
#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model::styles;
using codec_ooxml::docx::DocxError;

// Checks the display text by kind. NotZip appends its detail after a fixed phrase, and a part
// error is the part name, a colon and a space, then the message. The separator stays even when
// both strings are empty, which gives ": ".
TEST(DocxErrorText, EveryKind) {
    struct Case {
        DocxError error;
        std::string_view text;
    } cases[] = {
        {{DocxError::Kind::NotZip, "", "no end of central directory"},
         "не ZIP / not a ZIP: no end of central directory"},
        {{DocxError::Kind::NoMainPart}, "нет word/document.xml / no main document part"},
        {DocxError::part("word/document.xml", "нет w:body / no w:body"), "word/document.xml: нет w:body / no w:body"},
        {DocxError::part("", ""), ": "},
        {{DocxError::Kind::Encrypted}, "документ зашифрован / the document is encrypted"},
        {{DocxError::Kind::WrongPassword}, "неверный пароль / wrong password"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

// Headers and footers are collected into separate lists of type and id, each in document order. A
// missing type becomes "default" while an empty one stays empty; a missing id drops the reference
// while an empty one is kept.
TEST(SectionReferences, TypesAndIds) {
    using Refs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string_view what;
        std::string inner;
        Refs headers;
        Refs footers;
    } cases[] = {
        {"no type is default", "<w:headerReference r:id=\"rId3\"/>", {{"default", "rId3"}}, {}},
        {"an empty type stays empty", "<w:headerReference w:type=\"\" r:id=\"rId3\"/>", {{"", "rId3"}}, {}},
        {"no id is skipped", "<w:headerReference w:type=\"first\"/>", {}, {}},
        {"an empty id is kept", "<w:footerReference w:type=\"even\" r:id=\"\"/>", {}, {{"even", ""}}},
        {"in order, by exact name",
         "<w:footerReference w:type=\"first\" r:id=\"a\"/><w:headerReferenceX r:id=\"x\"/>"
         "<w:footerReference r:id=\"b\"/><w:headerReference w:type=\"even\" r:id=\"c\"/>",
         {{"even", "c"}},
         {{"first", "a"}, {"default", "b"}}},
    };
    // sect_refs takes the children, so the w:sectPr wrapper only gives the snippet a single root.
    // The last case includes w:headerReferenceX, which a prefix match would wrongly collect as a
    // header.
    for (const auto& c : cases) {
        const auto sect = snippets::element("<w:sectPr>" + c.inner + "</w:sectPr>");
        const auto refs = codec_ooxml::docx::sect_refs(sect.children);
        EXPECT_EQ(refs.headers, c.headers) << c.what;
        EXPECT_EQ(refs.footers, c.footers) << c.what;
    }
}

// Calls tab_stops directly, one tab at a time, to pin each word and fallback. Positions are twips
// of 635 EMU and may be zero or negative: -720 gives -457200. Words match by exact case, so
// "Center" and "Dot" fall back to Left and None just as missing ones do. A clear tab is returned
// as a stop with its own alignment and is not removed here.
TEST(TabStopScan, AlignmentLeaderAndPosition) {
    struct Case {
        std::string tab;
        // Unset means the tab must vanish from the list, as happens when its position is missing,
        // empty or unreadable.
        std::optional<TabStop> stop;
    } cases[] = {
        {"<w:tab w:val=\"end\" w:leader=\"heavy\" w:pos=\"720\"/>",
         TabStop{Length{457200}, TabAlign::Right, TabLeader::Underscore}},
        {"<w:tab w:val=\"right\" w:pos=\"720\"/>", TabStop{Length{457200}, TabAlign::Right, TabLeader::None}},
        {"<w:tab w:val=\"center\" w:leader=\"dot\" w:pos=\"0\"/>",
         TabStop{Length{0}, TabAlign::Center, TabLeader::Dot}},
        {"<w:tab w:val=\"decimal\" w:leader=\"hyphen\" w:pos=\"-720\"/>",
         TabStop{Length{-457200}, TabAlign::Decimal, TabLeader::Hyphen}},
        {"<w:tab w:val=\"bar\" w:leader=\"underscore\" w:pos=\"1\"/>",
         TabStop{Length{635}, TabAlign::Bar, TabLeader::Underscore}},
        {"<w:tab w:val=\"clear\" w:leader=\"middleDot\" w:pos=\"1\"/>",
         TabStop{Length{635}, TabAlign::Clear, TabLeader::MiddleDot}},
        {"<w:tab w:val=\"start\" w:leader=\"none\" w:pos=\"1\"/>",
         TabStop{Length{635}, TabAlign::Left, TabLeader::None}},
        {"<w:tab w:val=\"num\" w:pos=\"1\"/>", TabStop{Length{635}, TabAlign::Left, TabLeader::None}},
        {"<w:tab w:val=\"Center\" w:leader=\"Dot\" w:pos=\"1\"/>",
         TabStop{Length{635}, TabAlign::Left, TabLeader::None}},
        {"<w:tab w:pos=\"1\"/>", TabStop{Length{635}, TabAlign::Left, TabLeader::None}},
        // Decimal twips are a position too: our writer emits them.
        {"<w:tab w:val=\"left\" w:pos=\"720.5\"/>", TabStop{Length{457518}, TabAlign::Left, TabLeader::None}},
        {"<w:tab w:val=\"left\"/>", std::nullopt},
        {"<w:tab w:val=\"left\" w:pos=\"abc\"/>", std::nullopt},
        {"<w:tab w:val=\"left\" w:pos=\"\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        // The parsed element is a temporary that ends with this statement, so the returned stops
        // must not refer back to it.
        const auto tabs = codec_ooxml::docx::tab_stops(snippets::element("<w:tabs>" + c.tab + "</w:tabs>"));
        if (c.stop)
            EXPECT_EQ(tabs, std::vector<TabStop>{*c.stop}) << c.tab;
        else
            EXPECT_TRUE(tabs.empty()) << c.tab;
    }
    // Other children are not tab stops; the order is kept.
    const auto two = codec_ooxml::docx::tab_stops(
        snippets::element("<w:tabs><w:tab w:pos=\"2\"/><w:other w:pos=\"3\"/><w:tab w:pos=\"1\"/></w:tabs>"));
    // Positions 2 and 1 come back as 1270 and then 635: the scan does not sort by position.
    EXPECT_EQ(two, (std::vector<TabStop>{{Length{1270}, TabAlign::Left, TabLeader::None},
                                         {Length{635}, TabAlign::Left, TabLeader::None}}));
}

// A font is listed only if it has a script attribute and a typeface that is not empty. The script
// itself may be empty and is then kept as an empty key. Siblings such as a:latin are passed over
// even though they carry a typeface.
TEST(ThemeFontScan, ScriptAndTypeface) {
    using Fonts = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string inner;
        Fonts fonts;
    } cases[] = {
        {"<a:font script=\"Cyrl\" typeface=\"Times New Roman\"/>", {{"Cyrl", "Times New Roman"}}},
        {"<a:font typeface=\"Times New Roman\"/>", {}},
        {"<a:font script=\"Arab\"/>", {}},
        {"<a:font script=\"Arab\" typeface=\"\"/>", {}},
        {"<a:font script=\"\" typeface=\"X\"/>", {{"", "X"}}},
        {"<a:latin typeface=\"L\"/><a:font script=\"Hebr\" typeface=\"H\"/><a:font script=\"Thai\" typeface=\"T\"/>",
         {{"Hebr", "H"}, {"Thai", "T"}}},
    };
    for (const auto& c : cases) {
        // Here the scheme element itself is passed, not its children as with sect_refs, so the
        // fonts have to sit directly inside the wrapper.
        const auto scheme = snippets::element("<a:majorFont>" + c.inner + "</a:majorFont>");
        const auto got = codec_ooxml::docx::script_fonts(scheme);
        // Copying through the iterators compares the pairs and their order without tying the test
        // to the container that script_fonts returns.
        EXPECT_EQ(Fonts(got.begin(), got.end()), c.fonts) << c.inner;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
