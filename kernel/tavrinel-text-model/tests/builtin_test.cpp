// The built-in style sheet of a new document.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "tavrinel-text-model/builtin.h"

namespace tavrinel_text_model::builtin {
namespace TAVRINEL_FILE_LOCAL {

using styles::emu;

TEST(Builtin, SeventeenParagraphStylesInByteOrder) {
    styles::StyleSheet sheet = new_document_styles(std::nullopt);
    std::vector<std::string> ids;
    // The ids are collected in the sheet's own iteration order, so the comparison below checks the
    // order as well as the content.
    for (const auto& [id, style] : sheet.styles) {
        ids.push_back(id);
        EXPECT_EQ(style.id, id);
        EXPECT_EQ(style.kind, styles::StyleKind::Paragraph);
        EXPECT_EQ(style.is_default, id == "Normal") << id;
        EXPECT_FALSE(style.table_borders || style.cell_margins || style.cant_split);
    }
    std::vector<std::string> expected{"Caption",   "Heading1", "Heading2", "Heading3", "Heading4",     "Heading5",
                                      "Heading6",  "Heading7", "Heading8", "Heading9", "IntenseQuote", "ListParagraph",
                                      "NoSpacing", "Normal",   "Quote",    "Subtitle", "Title"};
    EXPECT_EQ(ids, expected);
    // ASSERT stops the test here on a null pointer, which the next line would dereference.
    ASSERT_NE(sheet.default_para_style(), nullptr);
    EXPECT_EQ(sheet.default_para_style()->id, "Normal");
    EXPECT_EQ(sheet.theme_fonts, styles::ThemeFonts{});
}

TEST(Builtin, LanguageOnlyInRunDefaults) {
    EXPECT_FALSE(new_document_styles(std::nullopt).char_defaults.lang);
    styles::StyleSheet ru = new_document_styles("ru-RU");
    EXPECT_EQ(ru.char_defaults.lang, "ru-RU");
    styles::StyleSheet plain = new_document_styles(std::nullopt);
    // With the language taken out again the two sheets must be equal, which proves that the
    // argument changes nothing but char_defaults.lang.
    ru.char_defaults.lang.reset();
    EXPECT_EQ(ru, plain);
}

// Sizes and spacing are in EMU, 12700 to the point, so 203200 is 16 pt and 152400 is 12 pt. An
// empty italic means the style must leave it unset, which is not the same as setting it to false.
struct HeadingCase {
    int level;
    std::int64_t size;
    std::uint32_t color;
    std::optional<bool> italic;
    std::int64_t space_before;
};

class HeadingTest : public testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, Table) {
    const HeadingCase& c = GetParam();
    styles::StyleSheet sheet = new_document_styles(std::nullopt);
    // One digit serves both the id and the name, which differ in case and spacing: "Heading3"
    // against "heading 3".
    std::string digit = std::to_string(c.level);
    const styles::Style& s = sheet.styles.at("Heading" + digit);
    EXPECT_EQ(s.name, "heading " + digit);
    EXPECT_EQ(s.based_on, "Normal");
    EXPECT_EQ(s.next, "Normal");
    styles::ParaProps p;
    p.space_before = emu(c.space_before);
    p.space_after = emu(0);
    p.keep_next = true;
    p.keep_lines = true;
    // Stored outline levels count from zero, so Heading1 has 0 and Heading9 has 8.
    p.outline_level = static_cast<std::uint8_t>(c.level - 1);
    // The whole record is compared, so a property set beyond the five above fails the test as
    // well.
    EXPECT_EQ(s.para_props, p);
    styles::CharProps ch;
    ch.fonts = font("Calibri Light");
    ch.size = emu(c.size);
    ch.color = c.color;
    ch.italic = c.italic;
    EXPECT_EQ(s.char_props, ch);
}

// From level 4 on the size stays at 139700, which is 11 pt, and color and italic carry the
// difference; levels 5 and 6 look the same.
INSTANTIATE_TEST_SUITE_P(
    Builtin, HeadingTest,
    testing::Values(HeadingCase{1, 203200, 0x2F5496, {}, 152400}, HeadingCase{2, 165100, 0x2F5496, {}, 25400},
                    HeadingCase{3, 152400, 0x1F3763, {}, 25400}, HeadingCase{4, 139700, 0x2F5496, true, 25400},
                    HeadingCase{5, 139700, 0x2F5496, {}, 25400}, HeadingCase{6, 139700, 0x2F5496, {}, 25400},
                    HeadingCase{7, 139700, 0x1F3763, true, 25400}, HeadingCase{8, 139700, 0x272727, {}, 25400},
                    HeadingCase{9, 139700, 0x272727, true, 25400}));

TEST(Builtin, OtherStylesAsTabled) {
    styles::StyleSheet sheet = new_document_styles(std::nullopt);
    const auto& s = sheet.styles;
    // Normal sets nothing itself: its look comes from the sheet defaults, checked at the end of
    // this test.
    EXPECT_EQ(s.at("Normal").para_props, styles::ParaProps{});
    EXPECT_EQ(s.at("Normal").char_props, styles::CharProps{});
    // The style has no parent but still lies above the sheet defaults, so it must itself replace
    // their 101600 after and their line value of 259.
    EXPECT_FALSE(s.at("NoSpacing").based_on);
    EXPECT_EQ(s.at("NoSpacing").para_props,
              (styles::ParaProps{.space_after = emu(0), .line = styles::LineRule::automatic(240)}));
    EXPECT_EQ(s.at("Title").para_props,
              (styles::ParaProps{
                  .space_after = emu(0), .line = styles::LineRule::automatic(240), .contextual_spacing = true}));
    EXPECT_EQ(s.at("Title").char_props, (styles::CharProps{.fonts = font("Calibri Light"), .size = emu(355600)}));
    EXPECT_EQ(s.at("Subtitle").char_props, (styles::CharProps{.color = 0x5A5A5A}));
    // 548640 EMU is 0.6 inch on either side, and 127000 is 10 pt.
    EXPECT_EQ(s.at("Quote").para_props, (styles::ParaProps{.align = styles::Alignment::Center,
                                                           .indent_left = emu(548640),
                                                           .indent_right = emu(548640),
                                                           .space_before = emu(127000)}));
    EXPECT_EQ(s.at("Quote").char_props, (styles::CharProps{.italic = true, .color = 0x404040}));
    // One half-point line (6350 EMU) serves top and bottom; the left and right borders must stay
    // unset.
    styles::Border line{emu(6350), 0x4472C4, emu(127000)};
    EXPECT_EQ(s.at("IntenseQuote").para_props,
              (styles::ParaProps{.align = styles::Alignment::Center,
                                 .indent_left = emu(548640),
                                 .indent_right = emu(548640),
                                 .space_before = emu(228600),
                                 .space_after = emu(228600),
                                 .borders = styles::ParaBorders{.top = line, .bottom = line}}));
    EXPECT_EQ(s.at("IntenseQuote").name, "Intense Quote");
    EXPECT_EQ(s.at("ListParagraph").next, std::nullopt);
    // 457200 EMU is half an inch.
    EXPECT_EQ(s.at("ListParagraph").para_props,
              (styles::ParaProps{.indent_left = emu(457200), .contextual_spacing = true}));
    EXPECT_EQ(s.at("Caption").name, "caption");
    EXPECT_EQ(s.at("Caption").char_props, (styles::CharProps{.size = emu(114300), .italic = true, .color = 0x44546A}));
    EXPECT_EQ(sheet.para_defaults,
              (styles::ParaProps{.space_after = emu(101600), .line = styles::LineRule::automatic(259)}));
    // The helper fills three slots and leaves the East Asian one unset, which the expected records
    // above rely on.
    EXPECT_EQ(font("X"), (styles::FontSet{.ascii = "X", .high_ansi = "X", .complex = "X"}));
}

TEST(Builtin, ThroughTheCascade) {
    styles::StyleSheet sheet = new_document_styles(std::nullopt);
    // Normal is empty, so this face and the 11 pt size can come only from the character defaults.
    styles::ResolvedChar normal = sheet.resolve_char("Normal", {});
    EXPECT_EQ(normal.font, "Calibri");
    EXPECT_EQ(normal.size, emu(139700));
    styles::ResolvedChar h5 = sheet.resolve_char("Heading5", {});
    EXPECT_EQ(h5.font, "Calibri Light");
    EXPECT_EQ(h5.size, emu(139700));
    EXPECT_EQ(h5.color, 0x2F5496u);
    // Heading5 leaves italic unset; after resolving, unset reads as false.
    EXPECT_FALSE(h5.italic);
    EXPECT_FALSE(h5.bold);
    styles::ResolvedPara h1 = sheet.resolve_para("Heading1", {});
    EXPECT_EQ(h1.space_before, emu(152400));
    EXPECT_EQ(h1.space_after, emu(0));
    // Heading1 sets no line rule, so 259 comes through from the paragraph defaults, while its own
    // zero above replaces their 101600 after.
    EXPECT_EQ(h1.line, styles::LineRule::automatic(259));
    EXPECT_EQ(h1.outline_level, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model::builtin
