// Loading the style sections of both parts into the registry and finishing
// them into the document's style sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::read;
using read_support::styles_part;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::styles::Length;

// The fragment becomes the children of office:styles in the styles part, so styles given here are
// common ones and end up in the sheet under ids such as odt:paragraph:S. The namespace prefixes
// are declared on the root that styles_part writes, which lets the fragments use style:, fo:,
// text: and number: bare.
std::string common(std::string_view inner) {
    return styles_part("<office:styles>" + std::string(inner) + "</office:styles>");
}

// Paragraph styles S0 .. S{n-1}, each based on the next.
std::string chain(int n) {
    // chain(2) gives S0 naming S1, and S1 with no parent attribute. Since the last style names
    // nobody, a refusal of a long chain is about its length and not about a missing parent.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "<style:style style:name=\"S" + std::to_string(i) + "\" style:family=\"paragraph\"" +
               (i + 1 < n ? " style:parent-style-name=\"S" + std::to_string(i + 1) + "\"" : std::string()) + "/>";
    return out;
}

// No document content uses these styles: the body is empty, and still the read must fail.
// Definitions are therefore checked when they are loaded and finished, not when a paragraph first
// refers to them.
TEST(StyleLoadingTest, Failures) {
    struct Case {
        std::string styles;
        std::string error;
    };
    // The first of two definitions of S. One case repeats it with another class, the other with
    // the same attributes in a different order, and both count as a second, conflicting
    // definition. Attribute order thus matters to the comparison; an exact repeat is accepted, as
    // the next test shows.
    const std::string standard = R"(<style:style style:name="S" style:family="paragraph" style:class="text"/>)";
    // Two outline styles are refused even though their names differ, while two date formats clash
    // because they share the name D with different content. The last two cases fail in the parent
    // links: A and B name each other, and chain(33) runs from S0 to S32, one style over the limit
    // of 32.
    const std::vector<Case> cases = {
        {R"(<style:style style:family="paragraph"/>)", "стиль без имени"},
        {R"(<style:style style:name="S"/>)", "стиль без семейства"},
        {standard + R"(<style:style style:name="S" style:family="paragraph" style:class="list"/>)",
         "повторное определение стиля"},
        {standard + R"(<style:style style:name="S" style:class="text" style:family="paragraph"/>)",
         "повторное определение стиля"},
        {R"(<number:date-style><number:year/></number:date-style>)", "формат без имени"},
        {R"(<number:date-style style:name="D"><number:year/></number:date-style>)"
         R"(<number:date-style style:name="D"><number:day/></number:date-style>)",
         "повторное определение формата поля"},
        {R"(<text:outline-style style:name="O"/><text:outline-style style:name="P"/>)",
         "неоднозначные определения структуры заголовков"},
        {R"(<style:default-style style:family="paragraph"><style:text-properties fo:font-size="0pt"/></style:default-style>)",
         "неположительный кегль"},
        {R"(<style:style style:name="A" style:family="paragraph" style:parent-style-name="B"/>)"
         R"(<style:style style:name="B" style:family="paragraph" style:parent-style-name="A"/>)",
         "цикл стилей / a circle of styles"},
        {chain(33), "цепочка стилей длиннее 32 / a chain of more than 32 styles"},
    };
    for (const Case& c : cases) {
        auto got = read("", "", common(c.styles));
        // A fatal assertion, because error() below may be called only on a result that holds an
        // error.
        ASSERT_FALSE(got.has_value()) << c.styles;
        // The whole message is compared, so a change of wording breaks the test. The circle and
        // the long chain have separate messages here, unlike the single one that Styles::chain
        // gives for both.
        EXPECT_EQ(got.error().message, c.error) << c.styles;
    }
}

// S comes three times with identical content: once in the content part and twice in the styles
// part. P1 is an automatic style of both parts with different content, which is no conflict
// because automatic styles are kept apart by part.
TEST(StyleLoadingTest, SameDefinitionTwiceAndTwoOrigins) {
    const std::string s =
        R"(<style:style style:name="S" style:family="paragraph"><style:text-properties fo:font-size="9pt"/></style:style>)";
    // Only this P1 has a size. The one in the styles part is empty, so a paragraph resolved
    // against the wrong part would lose its 11pt and the checks at the end would fail.
    const std::string auto_p1 =
        R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-size="11pt"/></style:style>)";
    // The second argument goes in before office:body, so the content part carries automatic styles
    // and a set of common styles as well.
    auto got = read(
        R"(<text:p text:style-name="P1">x</text:p>)",
        "<office:automatic-styles>" + auto_p1 + "</office:automatic-styles><office:styles>" + s + "</office:styles>",
        styles_part("<office:styles>" + s + s + "</office:styles><office:automatic-styles>" +
                    R"(<style:style style:name="P1" style:family="paragraph"/>)" + "</office:automatic-styles>"));
    ASSERT_TRUE(got.has_value()) << got.error();
    // Repeating a definition word for word is silent: it is neither an error nor a warning.
    EXPECT_TRUE(got->warnings.empty());
    const auto& sheet = got->doc.styles.styles;
    ASSERT_TRUE(sheet.contains("odt:paragraph:S"));
    // Automatic styles are no entries of the sheet: the paragraph holds the
    // content part's P1 as its own formatting, over no common style.
    EXPECT_EQ(sheet.size(), 1u);
    const auto* p = got->doc.paragraphs().at(0);
    EXPECT_EQ(p->style, std::nullopt);
    // 11pt at 12700 EMU per point is 139700. The size has to reach both the paragraph mark and the
    // run of text, which are stored separately.
    EXPECT_EQ(p->mark.size, Length{139700});
    EXPECT_EQ(p->inlines.at(0).as<tavrinel_text_model::Inline::Text>()->props.size, Length{139700});
}

// One package mixes definitions that must stay out of each other's way: formats of two kinds under
// one name, a footnote setting beside the endnote one, and default styles of two families.
TEST(StyleLoadingTest, DataStylesFontFacesAndSettings) {
    auto got = read(
        "",
        R"(<office:font-face-decls><style:font-face style:name="F" svg:font-family="'Open Sans, Arial'"/>)"
        R"(<style:font-face style:name="G"/></office:font-face-decls>)"
        R"(<office:automatic-styles><number:date-style style:name="N"><number:day/></number:date-style>)"
        R"(</office:automatic-styles>)",
        styles_part(
            R"(<office:styles><number:number-style style:name="N"><number:number/></number:number-style>)"
            R"(<number:date-style style:name="N"><number:day/></number:date-style>)"
            R"(<text:notes-configuration text:note-class="footnote" style:num-format="i"/>)"
            R"(<text:linenumbering-configuration/><style:presentation-page-layout style:name="x"/>)"
            R"(<style:presentation-page-layout style:name="y"/>)"
            R"(<style:default-style style:family="table"><style:text-properties fo:font-size="30pt"/></style:default-style>)"
            R"(<style:default-style style:family="paragraph"><style:text-properties fo:hyphenate=" true " fo:font-size="11pt"/>)"
            R"(<style:paragraph-properties fo:text-align="center"/></style:default-style>)"
            R"(</office:styles>)"));
    ASSERT_TRUE(got.has_value()) << got.error();
    // The unsupported page layouts x and y give a single warning, as it names the element and not
    // the style. The number style and the date style called N are a warning rather than a failure,
    // because the kind of the referring field can still decide between them. The list is compared
    // in order, and the expected texts stand in byte order.
    EXPECT_EQ(got->warnings,
              (std::vector<std::string>{"Неподдержанное определение стиля: style:presentation-page-layout",
                                        "Разные виды формата имеют имя N; ссылка разрешается по виду поля, "
                                        "неоднозначная ссылка отклоняется."}));
    // The blanks around the value " true " are ignored.
    EXPECT_EQ(got->doc.settings.auto_hyphenation, true);
    // The notes configuration above is for footnotes, so its format i must not leak into the
    // endnote setting.
    EXPECT_EQ(got->doc.settings.endnote_format, std::nullopt);
    // 11pt from the paragraph default style, 11 × 12700. The 30pt of the table family's default
    // style, which comes earlier in the part, must not become the document's character default.
    EXPECT_EQ(got->doc.styles.char_defaults.size, Length{139700});
    EXPECT_EQ(got->doc.styles.para_defaults.align, tavrinel_text_model::styles::Alignment::Center);
}

TEST(StyleLoadingTest, HyphenationAndEndnoteFormats) {
    struct Case {
        std::string defaults;
        // Empty when the default style says nothing about hyphenation, which is a different result
        // from an explicit false.
        std::optional<bool> hyphenation;
        std::string notes;
        // Empty when no configuration for endnotes was found; a configuration without a format
        // gives Decimal instead.
        std::optional<NumFormat> endnotes;
    };
    // The value True with a capital is read as false, so the comparison is case-sensitive. For
    // endnotes an absent format means Decimal, an empty one means None, and a format that is not
    // recognised falls back to Decimal. A configuration without a note class does not apply to
    // endnotes.
    const std::vector<Case> cases = {
        {R"(fo:hyphenate="True")", false, R"(text:note-class="endnote")", NumFormat::Decimal},
        {R"(fo:font-size="10pt")", std::nullopt, R"(text:note-class="endnote" style:num-format="")", NumFormat::None},
        {R"(fo:hyphenate="true")", true, R"(text:note-class="endnote" style:num-format="01")", NumFormat::DecimalZero},
        {"", std::nullopt, R"(text:note-class="endnote" style:num-format="I")", NumFormat::UpperRoman},
        {"", std::nullopt, R"(text:note-class="endnote" style:num-format="А")", NumFormat::Decimal},
        {"", std::nullopt, R"(style:num-format="a")", std::nullopt},
    };
    for (const Case& c : cases) {
        // The case's attributes are pasted straight into the two tags, so an empty string leaves a
        // text-properties element with no attributes.
        auto got = read("", "",
                        common(R"(<style:default-style style:family="paragraph"><style:text-properties )" + c.defaults +
                               "/></style:default-style><text:notes-configuration " + c.notes + "/>"));
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->doc.settings.auto_hyphenation, c.hyphenation) << c.defaults;
        EXPECT_EQ(got->doc.settings.endnote_format, c.endnotes) << c.notes;
    }
}

// Parents are missing here in three ways: for common paragraph styles, for a common cell style and
// for an automatic text style. Relative sizes are resolved both over a parent and over the family
// default.
TEST(StyleFinishingTest, MissingParentsAndInheritedSizes) {
    auto got = read(
        "",
        R"(<office:automatic-styles><style:style style:name="T1" style:family="text" style:parent-style-name="Gone"/>)"
        R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Body"/></office:automatic-styles>)",
        common(
            R"(<style:default-style style:family="paragraph"><style:text-properties fo:font-size="12pt"/></style:default-style>)"
            R"(<style:style style:name="Base" style:family="paragraph"><style:text-properties fo:font-size="10pt"/></style:style>)"
            R"(<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Base" style:next-style-name="Nowhere">)"
            R"(<style:text-properties fo:font-size="150%"/></style:style>)"
            R"(<style:style style:name="Alone" style:family="paragraph" style:display-name="Alone one">)"
            R"(<style:text-properties fo:font-size="50%"/></style:style>)"
            R"(<style:style style:name="Orphan" style:family="paragraph" style:parent-style-name="Lost"/>)"
            R"(<style:style style:name="Orphan2" style:family="paragraph" style:parent-style-name="Lost"/>)"
            R"(<style:style style:name="Cell" style:family="table-cell" style:parent-style-name="Lost"/>)"));
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& sheet = got->doc.styles.styles;
    // 150% of the 10pt inherited from Base is 15pt, or 190500 EMU. Taking the percentage of the
    // 12pt default would give 228600.
    EXPECT_EQ(sheet.at("odt:paragraph:Body").char_props.size, Length{190500});
    EXPECT_EQ(sheet.at("odt:paragraph:Body").based_on, "odt:paragraph:Base");
    // The next style is kept as an id although no style of that name is defined, whereas a missing
    // parent is dropped.
    EXPECT_EQ(sheet.at("odt:paragraph:Body").next, "odt:paragraph:Nowhere");
    // With no parent the percentage is taken of the paragraph default: 50% of 12pt is 6pt, or
    // 76200 EMU.
    EXPECT_EQ(sheet.at("odt:paragraph:Alone").char_props.size, Length{76200});
    EXPECT_EQ(sheet.at("odt:paragraph:Alone").name, "Alone one");
    EXPECT_EQ(sheet.at("odt:paragraph:Orphan").based_on, std::nullopt);
    // Automatic styles stay out of the sheet whatever their parents.
    EXPECT_FALSE(sheet.contains("odt:0:paragraph:P1"));
    EXPECT_FALSE(sheet.contains("odt:0:text:T1"));
    // Cell is a common style, yet it stays out as well: its family has no entry in this sheet.
    EXPECT_FALSE(sheet.contains("odt:table-cell:Cell"));
    const std::string kept =
        " отсутствует: сохранены явные свойства дочернего стиля, остальные используют значения по умолчанию.";
    const std::string alone = " отсутствует; используются свойства потомка и умолчания семейства.";
    // Orphan and Orphan2 lack the same parent and share their warnings, and the two relative sizes
    // share one too. A missing parent of a common style is reported in both wordings, that of the
    // automatic T1 only in the second. P1 adds nothing, since its parent Body exists.
    EXPECT_EQ(got->warnings, (std::vector<std::string>{
                                 "Относительный кегль преобразован в абсолютный размер.",
                                 "Родительский стиль paragraph/Lost" + kept,
                                 "Родительский стиль paragraph/Lost" + alone,
                                 "Родительский стиль table-cell/Lost" + kept,
                                 "Родительский стиль table-cell/Lost" + alone,
                                 "Родительский стиль text/Gone" + alone,
                             }));
}

// Font faces load first, whatever the order of the sections, so a default
// style written before them still finds its face's family.
TEST(StyleLoadingTest, FontFacesLoadFirst) {
    // The default style refers to F and G in a section that stands before their declarations. H
    // has no family and is not referred to, and it must not make the read fail.
    auto got = read(
        "", "",
        styles_part(R"(<office:styles><style:default-style style:family="paragraph">)"
                    R"(<style:text-properties style:font-name="F" style:font-name-asian="G"/></style:default-style>)"
                    R"(</office:styles><office:font-face-decls>)"
                    R"(<style:font-face style:name="F" svg:font-family="'Open Sans, Arial'"/>)"
                    R"(<style:font-face style:name="G" svg:font-family="&quot; Noto &quot;"/>)"
                    R"(<style:font-face style:name="H"/></office:font-face-decls>)"));
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto& fonts = got->doc.styles.char_defaults.fonts;
    ASSERT_TRUE(fonts.has_value());
    // The quotes around the family are removed and the comma inside them does not split it, so the
    // result is one name.
    EXPECT_EQ(fonts->ascii, "Open Sans, Arial");
    // Double quotes, written as entities, are removed in the same way, but the blanks inside them
    // are kept.
    EXPECT_EQ(fonts->east_asian, " Noto ");
}

// A style's default outline level is the level its headings take; a text:p
// of it stays body text, as ODF has it.
TEST(StyleFinishingTest, DefaultOutlineLevels) {
    // The level is the text of the attribute, counted from 1; the expected value is the one in the
    // model, counted from 0.
    struct Case {
        std::string level;
        std::optional<std::uint8_t> style;
    };
    // Level 2 is stored as 1 and level 10 as 9. An empty value, a word and 11 leave the style
    // without a level and do not fail the read.
    const std::vector<Case> cases = {
        {"2", 1}, {"", std::nullopt}, {"x", std::nullopt}, {"10", 9}, {"11", std::nullopt}};
    for (const Case& c : cases) {
        auto got = read(
            R"(<text:p text:style-name="H">p</text:p><text:h text:style-name="H" text:outline-level="2">h</text:h>)",
            "",
            common(R"(<style:style style:name="H" style:family="paragraph" style:default-outline-level=")" + c.level +
                   R"("/>)"));
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->doc.styles.styles.at("odt:paragraph:H").para_props.outline_level, c.style) << c.level;
        auto paras = got->doc.paragraphs();
        // Stored levels 0 to 8 are headings and 9 is body text. With level 2 the text:p must carry
        // an explicit 9 to cancel the style's 1; with level 10 the style already says 9, so the
        // paragraph carries nothing.
        const bool heading_style = c.style && *c.style < 9;
        EXPECT_EQ(paras.at(0)->props.outline_level, heading_style ? std::optional<std::uint8_t>(9) : std::nullopt)
            << c.level;
        // The heading's own outline level 2 gives 1 in every case, whatever its style says.
        EXPECT_EQ(paras.at(1)->props.outline_level, 1) << c.level;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
