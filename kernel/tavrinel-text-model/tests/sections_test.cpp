// Column geometry and the header/footer choice of sections.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <limits>

#include "tavrinel-text-model/sections.h"

namespace tavrinel_text_model {
namespace TAVRINEL_FILE_LOCAL {

// Lengths are in EMU, 914400 to the inch, so the cases below can be written in inches and halves
// and stay whole numbers: INCH / 2 is exactly 457200.
constexpr std::int64_t INCH = 914400;
constexpr std::int64_t MAX_EMU = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN_EMU = std::numeric_limits<std::int64_t>::min();

struct ColumnCase {
    const char* name;
    std::int64_t page_width, margin_left, margin_right, gutter;
    std::uint16_t columns;
    std::int64_t spacing;
    std::int64_t width;
    // Zero-based. An index past the last column is held at the last one, so index 7 of two columns
    // has the same left edge as index 1.
    std::uint16_t index;
    std::int64_t left;
};

class ColumnTest : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnTest, Geometry) {
    const ColumnCase& c = GetParam();
    SectionProps p;
    p.page_width = styles::emu(c.page_width);
    p.margin_left = styles::emu(c.margin_left);
    p.margin_right = styles::emu(c.margin_right);
    p.gutter = styles::emu(c.gutter);
    p.columns = c.columns;
    p.column_spacing = styles::emu(c.spacing);
    EXPECT_EQ(p.column_width().emu, c.width);
    EXPECT_EQ(p.column_left(c.index).emu, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ColumnTest,
    testing::Values(
        ColumnCase{"TwoColumns", 8 * INCH + INCH / 2, INCH, INCH, 0, 2, INCH / 2, 3 * INCH, 1, 3 * INCH + INCH / 2},
        ColumnCase{"IndexPastLast", 8 * INCH + INCH / 2, INCH, INCH, 0, 2, INCH / 2, 3 * INCH, 7, 3 * INCH + INCH / 2},
        ColumnCase{"FirstColumnAtZero", 8 * INCH + INCH / 2, INCH, INCH, 0, 2, INCH / 2, 3 * INCH, 0, 0},
        ColumnCase{"ZeroColumnsIsOne", 8 * INCH + INCH / 2, INCH, INCH, 0, 0, INCH / 2, 6 * INCH + INCH / 2, 3, 0},
        ColumnCase{"OneColumn", 8 * INCH + INCH / 2, INCH, INCH, 0, 1, INCH / 2, 6 * INCH + INCH / 2, 3, 0},
        ColumnCase{"HalfRoundsAwayFromZero", INCH + 1, 0, 0, 0, 2, 0, INCH / 2 + 1, 1, INCH / 2 + 1},
        ColumnCase{"BelowHalfRoundsDown", INCH - 1, 0, 0, 0, 2, 0, INCH / 2, 1, INCH / 2},
        ColumnCase{"GutterTakesWidth", 10 * INCH, INCH, INCH, 2 * INCH, 1, 0, 6 * INCH, 0, 0},
        ColumnCase{"MarginsWiderThanPage", INCH, INCH, INCH, 0, 1, 0, 91440, 0, 0},
        ColumnCase{"ExactlyTheFloor", 2 * 91440, 0, 0, 0, 2, 0, 91440, 1, 91440},
        // Extreme values from a hostile snapshot must neither overflow nor wrap.
        ColumnCase{"HugePageSaturates", MAX_EMU, MIN_EMU, 0, 0, 1, 0, MAX_EMU, 0, 0},
        ColumnCase{"HugeSpacingManyColumns", INCH, 0, 0, 0, 65535, MAX_EMU, 91440, 65534, MAX_EMU},
        ColumnCase{"NegativeSpacingManyColumns", INCH, 0, 0, 0, 65535, MIN_EMU, 9223231297218904077, 65534,
                   -9223231297218019354},
        ColumnCase{"WideColumnsSaturateLeft", MAX_EMU, 0, 0, 0, 2, 0, MAX_EMU / 2 + 1, 1, MAX_EMU / 2 + 1},
        ColumnCase{"AllExtremes", MIN_EMU, MAX_EMU, MAX_EMU, MAX_EMU, 65535, MAX_EMU, 91440, 65535, MAX_EMU}),
    [](const auto& info) { return std::string(info.param.name); });

// 7772400 is 8.5 * 914400 and 10058400 is 11 * 914400. The page number start must be absent, which
// differs from a start of 0.
TEST(SectionProps, DefaultsAreUsLetterOneInchMargins) {
    SectionProps p;
    EXPECT_EQ(p.page_width.emu, 7772400);
    EXPECT_EQ(p.page_height.emu, 10058400);
    EXPECT_EQ(p.margin_top.emu, INCH);
    EXPECT_EQ(p.header_distance.emu, INCH / 2);
    EXPECT_EQ(p.columns, 1);
    EXPECT_EQ(p.start, SectionStart::NextPage);
    EXPECT_FALSE(p.page_number_start);
}

TEST(HeaderFooterSet, ChoiceForPage) {
    // The sizes 1, 0 and 2 differ, so the size of the returned list is enough to tell which one
    // was chosen.
    std::vector<Block> def{Paragraph{}}, first{}, even{Paragraph{}, Paragraph{}};
    HeaderFooterSet all{def, first, even};
    HeaderFooterSet no_first{def, std::nullopt, std::nullopt};
    struct Case {
        const HeaderFooterSet* set;
        bool first, even, title;
        std::optional<std::size_t> blocks;  // size of the chosen list
    } cases[] = {
        {&all, true, false, true, 0},  {&all, true, false, false, 1},      {&all, false, true, true, 2},
        {&all, false, false, true, 1}, {&no_first, true, false, true, {}}, {&no_first, false, true, false, 1},
    };
    for (const Case& c : cases) {
        // Null means there is no list to show, while an empty list is a real choice. On the first
        // page of a section with a title page, `all` yields its empty first list and `no_first`
        // yields null instead of the default. A missing even list does fall back to the default.
        const std::vector<Block>* got = c.set->for_page(c.first, c.even, c.title);
        ASSERT_EQ(got != nullptr, c.blocks.has_value());
        if (got) {
            EXPECT_EQ(got->size(), *c.blocks);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model
