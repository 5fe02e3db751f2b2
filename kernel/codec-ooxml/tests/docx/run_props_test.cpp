/*
 * Parses w:rPr snippets and checks the CharProps that char_props builds from their children.
 * Everything goes through read, and each test compares single fields, with lengths in EMU at 6350
 * to the half-point. Much of the table data marks the line between an unset field and one
 * explicitly set to off, empty or zero, since the two are different results.
 */
#include "codec-ooxml/docx/run_props.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using codec_ooxml::docx::char_props;
using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::Length;
using tavrinel_text_model::styles::VertAlign;

CharProps read(std::string_view inner) {
    // The tree is local and gone on return, so this works only while CharProps holds no pointer
    // into it.
    const auto rpr = snippets::element("<w:rPr>" + std::string(inner) + "</w:rPr>");
    return char_props(rpr.children);
}

TEST(CharProps, EmptyLeavesEverythingUnset) {
    EXPECT_EQ(read(""), CharProps{});
}

TEST(CharProps, OnOffWords) {
    // Just 0, off and false turn the flag off, in exactly that spelling: "Off", "yes" and an empty
    // value all read as true.
    const std::pair<std::string, bool> cases[] = {
        {"<w:b/>", true},
        {"<w:b w:val=\"0\"/>", false},
        {"<w:b w:val=\"off\"/>", false},
        {"<w:b w:val=\"false\"/>", false},
        {"<w:b w:val=\"true\"/>", true},
        {"<w:b w:val=\"1\"/>", true},
        {"<w:b w:val=\"on\"/>", true},
        {"<w:b w:val=\"Off\"/>", true},
        {"<w:b w:val=\"yes\"/>", true},
        {"<w:b w:val=\"\"/>", true},
    };
    for (const auto& [xml, bold] : cases) EXPECT_EQ(read(xml).bold, bold) << xml;
}

TEST(CharProps, UnderlineIsOnOrOff) {
    // Unlike w:b, a w:u without a value is off, not on.
    EXPECT_EQ(read("<w:u/>").underline, false);
    EXPECT_EQ(read("<w:u w:val=\"double\"/>").underline, true);
    EXPECT_EQ(read("<w:u w:val=\"wave\"/>").underline, true);
    EXPECT_EQ(read("<w:u w:val=\"none\"/>").underline, false);
}

TEST(CharProps, Sizes) {
    // Sizes are whole half-points, and fractions round up from the half: 12.5 becomes 13 × 6350 =
    // 82550, and 21.5 becomes 22. Surrounding spaces are ignored. 3276 is the largest size
    // accepted; 3277 and negative sizes are unset, not clamped, while 0 is a valid size.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"24", 152400},      {" 24 ", 152400},      {"3277", std::nullopt}, {"-2", std::nullopt}, {"12.5", 82550},
        {"21.5", 22 * 6350}, {"3276", 3276 * 6350}, {"abc", std::nullopt},  {"", std::nullopt},   {"0", 0},
    };
    for (const auto& [v, emu] : cases) {
        const auto p = read("<w:sz w:val=\"" + v + "\"/>");
        EXPECT_EQ(p.size ? std::optional(p.size->emu) : std::nullopt, emu) << v;
    }
    // A later unreadable w:sz clears the earlier good one instead of leaving it in place.
    EXPECT_EQ(read("<w:sz w:val=\"24\"/><w:sz w:val=\"abc\"/>").size, std::nullopt);
    EXPECT_EQ(read("<w:szCs w:val=\"20\"/>").size_cs, Length{127000});
}

TEST(CharProps, KerningPositionAndColour) {
    // Kerning stays the number as written, with no conversion to EMU, and 3277 or a negative value
    // leaves it unset.
    EXPECT_EQ(read("<w:kern w:val=\"16\"/>").kern, 16);
    EXPECT_EQ(read("<w:kern w:val=\"3277\"/>").kern, std::nullopt);
    EXPECT_EQ(read("<w:kern w:val=\"-1\"/>").kern, std::nullopt);
    EXPECT_EQ(read("<w:position w:val=\"-6\"/>").position, Length{-38100});
    // Position is clamped where size is rejected: 5000 half-points become 1584, and 1584 × 6350 =
    // 10058400. The next case shows that a leading space is not accepted here, though it is for
    // sizes.
    EXPECT_EQ(read("<w:position w:val=\"5000\"/>").position, Length{10058400});
    EXPECT_EQ(read("<w:position w:val=\" 6\"/>").position, std::nullopt);
    // Hex digits may be in either case and a leading plus is allowed, but a value above 0xFFFFFF
    // or with a stray character is unset.
    const std::pair<std::string, std::optional<uint32_t>> colours[] = {
        {"auto", std::nullopt}, {"FF0000", 0xFF0000},  {"ff0000", 0xFF0000},     {"1FF0000", std::nullopt},
        {"", std::nullopt},     {"+0000FF", 0x0000FF}, {"12345G", std::nullopt},
    };
    for (const auto& [v, rgb] : colours) EXPECT_EQ(read("<w:color w:val=\"" + v + "\"/>").color, rgb) << v;
}

TEST(CharProps, Highlight) {
    // The optional is nested: in_place sets the outer one and leaves the inner one empty, meaning
    // highlighting explicitly turned off. A plain nullopt, as for the unknown name "Yellow" below,
    // means nothing was said.
    EXPECT_EQ(read("<w:highlight w:val=\"none\"/>").highlight, std::optional<std::optional<uint32_t>>(std::in_place));
    EXPECT_EQ(read("<w:highlight w:val=\"yellow\"/>").highlight, std::optional<std::optional<uint32_t>>(0xFFFF00));
    EXPECT_EQ(read("<w:highlight w:val=\"darkGray\"/>").highlight, std::optional<std::optional<uint32_t>>(0x808080));
    EXPECT_EQ(read("<w:highlight w:val=\"Yellow\"/>").highlight, std::nullopt);
    EXPECT_EQ(read("<w:highlight/>").highlight, std::nullopt);
}

TEST(CharProps, FontsStyleLanguageAndAlignment) {
    const auto fonts =
        read("<w:rFonts w:ascii=\"A\" w:hAnsi=\"\" w:eastAsia=\"E\" w:asciiTheme=\"\" w:hAnsiTheme=\"minorHAnsi\"/>")
            .fonts;
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->ascii, "A");
    // Empty font attributes count as absent.
    EXPECT_EQ(fonts->high_ansi, std::nullopt);
    EXPECT_EQ(fonts->east_asian, "E");
    // With asciiTheme empty, the main theme falls back to the hAnsi reference, which also fills
    // its own slot.
    EXPECT_EQ(fonts->theme, "minorHAnsi");
    EXPECT_EQ(fonts->theme_high_ansi, "minorHAnsi");
    EXPECT_EQ(fonts->theme_east_asian, std::nullopt);
    // Each slot keeps its own theme reference.
    const auto themed = read(
                            "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" "
                            "w:hAnsiTheme=\"minorHAnsi\" w:cstheme=\"minorBidi\"/>")
                            .fonts;
    ASSERT_TRUE(themed);
    EXPECT_EQ(themed->theme, "majorHAnsi");
    EXPECT_EQ(themed->theme_high_ansi, "minorHAnsi");
    EXPECT_EQ(themed->theme_east_asian, "minorEastAsia");
    EXPECT_EQ(themed->theme_complex, "minorBidi");
    // An element without attributes still sets fonts.
    EXPECT_TRUE(read("<w:rFonts/>").fonts);
    // For the style, an empty value is kept as an empty string; only a missing attribute leaves it
    // unset.
    EXPECT_EQ(read("<w:rStyle w:val=\"\"/>").style, "");
    EXPECT_EQ(read("<w:rStyle/>").style, std::nullopt);
    const auto lang = read("<w:lang w:val=\"ru-RU\" w:eastAsia=\"ja\" w:bidi=\"ar\"/><w:lang w:val=\"en\"/>");
    // A second w:lang replaces the first as a whole, so the East Asian and bidi languages given
    // earlier are lost, not merged.
    EXPECT_EQ(lang.lang, "en");
    EXPECT_EQ(lang.lang_east_asia, std::nullopt);
    EXPECT_EQ(lang.lang_bidi, std::nullopt);
    EXPECT_EQ(read("<w:vertAlign w:val=\"superscript\"/>").vert_align, VertAlign::Superscript);
    EXPECT_EQ(read("<w:vertAlign w:val=\"subscript\"/>").vert_align, VertAlign::Subscript);
    // An unknown word gives Baseline, not an unset value.
    EXPECT_EQ(read("<w:vertAlign w:val=\"other\"/>").vert_align, VertAlign::Baseline);
}

}  // namespace TAVRINEL_FILE_LOCAL
