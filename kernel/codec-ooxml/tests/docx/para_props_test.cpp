/*
 * Parses small w:pPr snippets and checks what para_props makes of them, from indents and spacing
 * to frames and the section element. Two helpers carry the data: read wraps the inner XML in w:pPr
 * and returns the whole result, while props keeps just its ParaProps part. Expected lengths are in
 * EMU, so a twip value appears multiplied by 635. The cases also pin what happens with missing,
 * malformed, out-of-range and repeated input, where the answer is sometimes unset, sometimes a
 * clamped value and sometimes a merge.
 */
#include "codec-ooxml/docx/para_props.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model::styles;
using codec_ooxml::docx::para_props;
using codec_ooxml::docx::ParaPropsRead;

ParaPropsRead read(std::string_view inner, bool logical = false) {
    // The result carries sect_pr as a pointer to an element, so the parsed tree has to outlive
    // this function. Each call replaces the tree, so a sect_pr from an earlier read must not be
    // used after a later read or props.
    static tavrinel_xml::Element keep;
    keep = snippets::element("<w:pPr>" + std::string(inner) + "</w:pPr>");
    return para_props(keep.children, logical);
}

ParaProps props(std::string_view inner, bool logical = false) {
    return read(inner, logical).props;
}

// Unwraps to a plain number so that an unset length and a wrong length both compare directly with
// the expected value.
std::optional<int64_t> emu(const std::optional<Length>& l) {
    return l ? std::optional(l->emu) : std::nullopt;
}

TEST(ParaProps, EmptyGivesNothing) {
    const auto r = read("");
    EXPECT_EQ(r.props, ParaProps{});
    EXPECT_EQ(r.mark, CharProps{});
    EXPECT_EQ(r.style, std::nullopt);
    EXPECT_EQ(r.sect_pr, nullptr);
}

TEST(ParaProps, Indents) {
    // A hanging indent is a negative first-line indent: 360 twips × 635 = 228600, with the sign
    // flipped. It leaves indent_left unset, and in the next case it wins over firstLine.
    auto p = props("<w:ind w:hanging=\"360\"/>");
    EXPECT_EQ(emu(p.indent_first), -228600);
    EXPECT_EQ(p.indent_left, std::nullopt);
    EXPECT_EQ(emu(props("<w:ind w:firstLine=\"720\" w:hanging=\"360\"/>").indent_first), -228600);
    EXPECT_EQ(emu(props("<w:ind w:start=\"1440\"/>").indent_left), 914400);
    // An unreadable left does not block start: the fallback still yields 1440 × 635 = 914400.
    EXPECT_EQ(emu(props("<w:ind w:left=\"abc\" w:start=\"1440\"/>").indent_left), 914400);
    EXPECT_EQ(emu(props("<w:ind w:end=\"720\"/>").indent_right), 457200);
}

TEST(ParaProps, TwipsAreIntegersThenDecimalsThenUnits) {
    // The text is tried in three ways. Whole and decimal numbers are twips, so 12.5 gives 7937.5,
    // rounded to 7938. Text with a unit is converted from that unit. "1,5" fits neither number
    // form and comes out as 19050, which is 1.5 points of 12700 EMU, not 1.5 twips.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"240", 152400},       {" 240 ", 152400},  {"-20", -12700}, {"12.5", 7938},
        {"12pt", 152400},      {"1,5", 19050},     {"1in", 914400}, {"2.54cm", 914400},
        {"abc", std::nullopt}, {"", std::nullopt}, {"+20", 12700},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(emu(props("<w:spacing w:before=\"" + v + "\"/>").space_before), expected) << v;
}

TEST(ParaProps, LineSpacing) {
    // Without a lineRule the number is kept as it stands; with exact or atLeast it is a length,
    // 276 × 635 = 175260. The sign is dropped for atLeast, and a line of 0 counts as unset.
    EXPECT_EQ(props("<w:spacing w:line=\"276\"/>").line, LineRule::automatic(276));
    EXPECT_EQ(props("<w:spacing w:line=\"276\" w:lineRule=\"exact\"/>").line, LineRule::exact(Length{175260}));
    EXPECT_EQ(props("<w:spacing w:line=\"-276\" w:lineRule=\"atLeast\"/>").line, LineRule::at_least(Length{175260}));
    EXPECT_EQ(props("<w:spacing w:line=\"0\"/>").line, std::nullopt);
    // Repeated w:spacing elements merge attribute by attribute: the second replaces before (20 ×
    // 635 = 12700) but leaves the line of the first in place.
    const auto kept = props("<w:spacing w:line=\"360\" w:before=\"10\"/><w:spacing w:before=\"20\"/>");
    EXPECT_EQ(kept.line, LineRule::automatic(360));
    EXPECT_EQ(emu(kept.space_before), 12700);
    // "yes" is not an accepted flag word here and leaves the value unset, so an inherited setting
    // is not overridden by it.
    EXPECT_EQ(props("<w:spacing w:beforeAutospacing=\"yes\"/>").space_before_auto, std::nullopt);
    EXPECT_EQ(props("<w:spacing w:beforeAutospacing=\"on\"/>").space_before_auto, true);
    EXPECT_EQ(props("<w:spacing w:afterAutospacing=\"0\"/>").space_after_auto, false);
}

TEST(ParaProps, AlignmentWithAndWithoutLogicalFlag) {
    // Each jc word is read twice. The logical flag changes the result for left and right, which
    // become Start and End; start and end read the same either way. "justify" is not a known jc
    // word, the known one being "both".
    struct Case {
        std::string jc;
        std::optional<Alignment> plain, logical;
    };
    const Case cases[] = {
        {"left", Alignment::Left, Alignment::Start},
        {"right", Alignment::Right, Alignment::End},
        {"center", Alignment::Center, Alignment::Center},
        {"both", Alignment::Justify, Alignment::Justify},
        {"thaiDistribute", Alignment::Justify, Alignment::Justify},
        {"distribute", Alignment::Distribute, Alignment::Distribute},
        {"start", Alignment::Start, Alignment::Start},
        {"end", Alignment::End, Alignment::End},
        {"justify", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string xml = "<w:jc w:val=\"" + c.jc + "\"/>";
        EXPECT_EQ(props(xml).align, c.plain) << c.jc;
        EXPECT_EQ(props(xml, true).align, c.logical) << c.jc;
    }
}

// The zq:alignment element can refine what w:jc says, but its token must match the jc beside it: S
// goes with left, E with right, B with both. For right with token S the carrier is ignored, and jc
// alone decides, giving End in logical mode.
TEST(ParaProps, AlignmentCarrierIsTrustedOnlyBesideItsSide) {
    struct Case {
        std::string jc, value, token;
        bool logical;
        std::optional<Alignment> expected;
    };
    const Case cases[] = {
        {"left", "physical-left", "S", true, Alignment::Left},
        {"center", "physical-left", "S", false, Alignment::Center},
        {"right", "physical-right", "E", true, Alignment::Right},
        {"right", "physical-right", "S", true, Alignment::End},
        {"left", "inherited", "S", false, std::nullopt},
        {"right", "inherited", "S", false, Alignment::Right},
        {"both", "distributed-table", "B", false, Alignment::Distribute},
        {"center", "distributed-table", "B", false, Alignment::Center},
        {"center", "inherited", "", false, std::nullopt},
        {"center", "physical-right", "", false, Alignment::Right},
    };
    for (const Case& c : cases) {
        std::string carrier = "<zq:alignment value=\"" + c.value + "\"";
        // An empty token in the table means the attribute is left out altogether. The carrier then
        // applies without a match, so center with physical-right reads as Right.
        if (!c.token.empty()) carrier += " token=\"" + c.token + "\"";
        carrier += "/>";
        EXPECT_EQ(props("<w:jc w:val=\"" + c.jc + "\"/>" + carrier, c.logical).align, c.expected)
            << c.jc << " " << c.value << " " << c.token;
    }
}

TEST(ParaProps, NumberingOutlineAndFlags) {
    // NumRef holds the list id and then the level. Level 12 is clamped to 8, a missing level is 0,
    // and id 0 is kept as a real value instead of being treated as unset.
    EXPECT_EQ(props("<w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"3\"/></w:numPr>").numbering, (NumRef{3, 8}));
    EXPECT_EQ(props("<w:numPr><w:numId w:val=\"0\"/></w:numPr>").numbering, (NumRef{0, 0}));
    // Unlike w:spacing, a second w:numPr does not merge: its level 1 has no numId beside it, and
    // the result stays at id 2, level 0.
    EXPECT_EQ(props("<w:numPr><w:numId w:val=\"2\"/></w:numPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr>").numbering,
              (NumRef{2, 0}));
    // Out-of-range outline levels end in two ways: 300 is dropped, while 12 is clamped to 9.
    EXPECT_EQ(props("<w:outlineLvl w:val=\"300\"/>").outline_level, std::nullopt);
    EXPECT_EQ(props("<w:outlineLvl w:val=\"12\"/>").outline_level, 9);
    EXPECT_EQ(props("<w:keepNext w:val=\"off\"/>").keep_next, false);
    EXPECT_EQ(props("<w:widowControl/>").widow_control, true);
}

TEST(ParaProps, BordersAndShading) {
    const auto b = props(
                       "<w:pBdr><w:top w:val=\"single\"/><w:start w:val=\"single\" w:sz=\"100\" w:color=\"FF0000\" "
                       "w:space=\"40\"/><w:bottom w:val=\"nil\"/></w:pBdr>")
                       .borders;
    // Fatal on purpose, since the lines below dereference the optional.
    ASSERT_TRUE(b);
    // Border sizes are eighths of a point, 1587.5 EMU each. With no size given the width is 6350,
    // or four eighths, the colour 0 and the space 0.
    EXPECT_EQ(b->top, (Border{Length{6350}, 0, Length{0}}));
    // w:start fills the left border. Size 100 is clamped to 96, since 96 × 1587.5 = 152400, and a
    // space of 40 is clamped to 31 points.
    EXPECT_EQ(b->left, (Border{Length{152400}, 0xFF0000, Length{31 * 12700}}));
    EXPECT_EQ(b->bottom, std::nullopt);
    // Three eighths are 4762.5 EMU, rounded up to 4763. Size 1 in the next case is raised to the
    // minimum of two eighths, 3175.
    EXPECT_EQ(codec_ooxml::docx::border(snippets::element("<w:top w:val=\"single\" w:sz=\"3\"/>").attrs)->width,
              Length{4763});
    EXPECT_EQ(codec_ooxml::docx::border(snippets::element("<w:top w:val=\"single\" w:sz=\"1\"/>").attrs)->width,
              Length{3175});
    // White shading overrides a shaded style; only "no fill" words give none.
    const std::pair<std::string, std::optional<uint32_t>> fills[] = {
        {"w:val=\"clear\" w:fill=\"FFFFFF\"", 0xFFFFFF},
        {"w:val=\"clear\" w:fill=\"FFFFFE\"", 0xFFFFFE},
        {"w:val=\"clear\" w:fill=\"auto\"", std::nullopt},
        {"w:val=\"nil\" w:fill=\"FF0000\"", std::nullopt},
        {"w:val=\"clear\" w:fill=\"\"", std::nullopt},
        {"w:val=\"clear\" w:fill=\"1000000\"", std::nullopt},
        {"w:val=\"clear\"", std::nullopt},
        {"w:val=\"clear\" w:fill=\"zz\"", std::nullopt},
    };
    // A nil pattern wins over a given fill, and 1000000 is rejected because it exceeds 0xFFFFFF.
    for (const auto& [attrs, fill] : fills) EXPECT_EQ(props("<w:shd " + attrs + "/>").shading, fill) << attrs;
}

TEST(ParaProps, TabStopsKeepDecimalPositions) {
    const auto tabs = props(
                          "<w:tabs><w:tab w:val=\"center\" w:pos=\"720\" w:leader=\"dot\"/><w:tab w:val=\"end\" "
                          "w:pos=\"1440.5\"/><w:tab w:val=\"left\"/><w:tab w:val=\"num\" w:pos=\"100\" "
                          "w:leader=\"heavy\"/></w:tabs>")
                          .tabs;
    ASSERT_TRUE(tabs);
    // The third tab has no position and is dropped. 1440.5 × 635 = 914717.5 rounds to 914718.
    EXPECT_EQ(*tabs, (std::vector<TabStop>{{Length{457200}, TabAlign::Center, TabLeader::Dot},
                                           {Length{914718}, TabAlign::Right, TabLeader::None},
                                           {Length{63500}, TabAlign::Left, TabLeader::Underscore}}));
    // An empty w:tabs gives a list that is set but empty, which differs from having no w:tabs.
    EXPECT_EQ(props("<w:tabs/>").tabs, std::vector<TabStop>{});
}

TEST(ParaProps, Frames) {
    // A zero width is unset, yet the frame itself still exists.
    EXPECT_EQ(props("<w:framePr w:w=\"0\"/>").frame->width, std::nullopt);
    // A height without a rule is a minimum: 300 × 635 = 190500.
    EXPECT_EQ(props("<w:framePr w:h=\"300\"/>").frame->height,
              (FrameHeight{FrameHeight::Kind::AtLeast, Length{190500}}));
    const Frame empty = *props("<w:framePr/>").frame;
    EXPECT_EQ(empty.rel_x, AnchorRel::Column);
    EXPECT_EQ(empty.rel_y, AnchorRel::Paragraph);
    EXPECT_EQ(empty.wrap, tavrinel_text_model::Wrap::Square);
    const Frame f =
        *props(
             "<w:framePr w:w=\"1.5\" w:x=\"20\" w:xAlign=\"outside\" w:yAlign=\"inline\" w:wrap=\"through\" "
             "w:dropCap=\"margin\" w:hAnchor=\"page\" w:vAnchor=\"margin\"/>")
             .frame;
    // The fractional width 1.5 is not taken, and the other attributes of the frame are still read.
    EXPECT_EQ(f.width, std::nullopt);
    EXPECT_EQ(f.x, Length{12700});
    // Some words map to the nearest value the model has: outside becomes Right and through becomes
    // Tight, while a yAlign of inline leaves align_y unset.
    EXPECT_EQ(f.align_x, Alignment::Right);
    EXPECT_EQ(f.align_y, std::nullopt);
    EXPECT_EQ(f.wrap, tavrinel_text_model::Wrap::Tight);
    EXPECT_TRUE(f.drop_cap);
    EXPECT_EQ(f.rel_x, AnchorRel::Page);
    EXPECT_EQ(f.rel_y, AnchorRel::Margin);
}

TEST(ParaProps, StyleMarkAndSection) {
    // With two w:sectPr elements the last one wins, which the attribute on the second makes
    // visible.
    const auto r = read("<w:pStyle w:val=\"Heading1\"/><w:rPr><w:b/></w:rPr><w:sectPr/><w:sectPr w:rsidR=\"2\"/>");
    EXPECT_EQ(r.style, "Heading1");
    EXPECT_EQ(r.mark.bold, true);
    ASSERT_NE(r.sect_pr, nullptr);
    EXPECT_EQ(r.sect_pr->attr("w:rsidR"), "2");
}

}  // namespace TAVRINEL_FILE_LOCAL
