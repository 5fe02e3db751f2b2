/*
 * Checks the constant-time property lookups against a binary search of the range tables they
 * answer for, first over the whole code space with the real tables, then on a tiny table of
 * boundary cases. Both tests go through one helper that supplies the fallback value for code
 * points in no range.
 */
#include "tavrinel-unicode/two_stage.h"

#include <gtest/gtest.h>

#include "tavrinel-unicode/bidi.h"
#include "tavrinel-unicode/bidi_tables.h"
#include "tavrinel-unicode/linebreak.h"
#include "tavrinel-unicode/linebreak_tables.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/props_tables.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_unicode;

std::uint8_t searched(const Range* table, std::size_t count, char32_t c, std::uint8_t fallback) {
    const Range* r = find_range(table, count, c);
    return r != nullptr ? r->value : fallback;
}

// The two-stage lookups must answer exactly what the range search answers,
// for every code point and beyond.
TEST(TwoStage, AgreesWithTheRangeSearchEverywhere) {
    // The last sixteen values lie past 0x10FFFF, where the fallback has to answer.
    for (char32_t c = 0; c < 0x110010; ++c) {
        ASSERT_EQ(static_cast<std::uint8_t>(bidi::bidi_class(c)),
                  searched(bidi_tables::BIDI_CLASS, bidi_tables::BIDI_CLASS_COUNT, c, 9))
            << std::hex << unsigned(c);
        ASSERT_EQ(static_cast<std::uint8_t>(linebreak::line_break_class(c)),
                  searched(linebreak_tables::LINE_BREAK_CLASS, linebreak_tables::LINE_BREAK_CLASS_COUNT, c, 1))
            << std::hex << unsigned(c);
        ASSERT_EQ(linebreak::flags(c), searched(linebreak_tables::FLAGS, linebreak_tables::FLAGS_COUNT, c, 0))
            << std::hex << unsigned(c);
    }
}

TEST(TwoStage, RangeSearchEdges) {
    // A one-element range and one at the very last code point; the gaps between ranges must give
    // 7.
    const Range table[] = {{0x10, 0x1F, 1}, {0x30, 0x30, 2}, {0x10FFFF, 0x10FFFF, 3}};
    TwoStage two(table, 3, 7);
    for (char32_t c : {0u, 0xFu, 0x10u, 0x1Fu, 0x20u, 0x30u, 0x31u, 0x10FFFEu, 0x10FFFFu, 0x110000u}) {
        EXPECT_EQ(two(c), searched(table, 3, c, 7)) << std::hex << unsigned(c);
    }
    // With a count of zero the table is not searched at all.
    EXPECT_EQ(find_range(table, 0, 5), nullptr);
}

}  // namespace TAVRINEL_FILE_LOCAL
