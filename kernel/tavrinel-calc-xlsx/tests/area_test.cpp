/*
 * Pins down how cell areas behave: the Merge rectangle and its snapshot bytes, the parsing of
 * A1-style text by parse_area, and the stricter reading of print ranges. Rows and columns are
 * zero-based, rows come first in a Merge, and both ends belong to the area. The tests are
 * independent of each other and share no state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_calc_xlsx::sheet_layout::parse_area;
namespace print_ranges = tavrinel_calc_xlsx::print_ranges;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

TEST(Merge, ContainsIsInclusiveOnEveryEdge) {
    // Rows 2 to 5 and columns 3 to 7. The cases take the four corners and an inner cell, then step
    // one outside each edge, so swapped row and column or an exclusive bound would show.
    const Merge m{2, 3, 5, 7};
    struct Case {
        std::uint32_t row, col;
        bool inside;
    } cases[] = {
        {2, 3, true},  {5, 7, true},  {2, 7, true},  {5, 3, true},  {3, 5, true},
        {1, 3, false}, {6, 3, false}, {2, 2, false}, {2, 8, false},
    };
    for (const auto& c : cases) EXPECT_EQ(m.contains(c.row, c.col), c.inside) << c.row << "," << c.col;
    const Merge cell{4, 4, 4, 4};
    EXPECT_TRUE(cell.contains(4, 4));
    EXPECT_FALSE(cell.contains(4, 5));
    EXPECT_FALSE(cell.contains(3, 4));
}

TEST(Merge, Snapshot) {
    EXPECT_EQ(tavrinel_wire::encode(Merge{0, 0, 1, 1}), (Bytes{0x00, 0x00, 0x01, 0x01}));
    // The list puts its length, 1, before the same four bytes.
    EXPECT_EQ(tavrinel_wire::encode(std::vector<Merge>{{0, 0, 1, 1}}), (Bytes{0x01, 0x00, 0x00, 0x01, 0x01}));
    // 2^32 as a five-byte varint.
    auto big = tavrinel_wire::decode<Merge>(Bytes{0x80, 0x80, 0x80, 0x80, 0x10, 0, 0, 0});
    EXPECT_EQ(big.error(), WireError::invalid("u32"));
    EXPECT_EQ(tavrinel_wire::decode<Merge>(Bytes{0, 0, 1}).error(), WireError::truncated());
    // Decoding does not reorder corners: a first row of 9 with a last row of 1 comes back as it
    // was written, unlike parse_area, which sorts them.
    auto reversed = tavrinel_wire::decode<Merge>(Bytes{9, 0, 1, 0});
    ASSERT_TRUE(reversed);
    EXPECT_EQ(*reversed, (Merge{9, 0, 1, 0}));
}

// D9:B2 is sorted into rows 1 to 8 and columns 1 to 3. XFD is 24*676 + 6*26 + 4 = 16384, so its
// zero-based column is 16383, and XFE is already past the last one. Whole columns, whole rows and
// stray spaces give no area.
TEST(ParseArea, Table) {
    struct Case {
        const char* text;
        std::optional<Merge> area;
    } cases[] = {
        {"B2", Merge{1, 1, 1, 1}},
        {"D9:B2", Merge{1, 1, 8, 3}},
        {"$A$1:$B$2", Merge{0, 0, 1, 1}},
        {"XFD1048576", Merge{1048575, 16383, 1048575, 16383}},
        {"A:B", std::nullopt},
        {"1:3", std::nullopt},
        {"A1:B2:C3", std::nullopt},
        {" A1", std::nullopt},
        {"A1 ", std::nullopt},
        {"XFE1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_area(c.text), c.area) << c.text;
}

TEST(PrintRanges, MessagesAreExactAndSized) {
    // The sizes count bytes, not letters.
    EXPECT_EQ(print_ranges::msg::INVALID.size(), 93u);
    EXPECT_EQ(print_ranges::msg::NOT_LOCAL.size(), 215u);
}

TEST(PrintRanges, References) {
    namespace ast = tavrinel_calc::ast;
    auto one = print_ranges::references("$A$1:$C$10", "Anything");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].kind, ast::RefKind::Area);
    EXPECT_EQ((*one)[0].row2.index, 9u);

    // The sheet name matches although its case differs. The refusal of 'лист1' against Лист1 below
    // shows that this does not extend to Cyrillic letters.
    auto two = print_ranges::references("'Sheet 1'!$A$1:$B$2,'Sheet 1'!$D$1:$D$4", "sheet 1");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].col1.index, 0u);
    EXPECT_EQ((*two)[1].col1.index, 3u);

    auto rows = print_ranges::references("=$1:$2", "S");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0].kind, ast::RefKind::Rows);

    // Text that does not parse gives INVALID. Text that parses as something other than references
    // to the given sheet gives NOT_LOCAL, even when only one item of the list is at fault.
    struct Case {
        const char* text;
        const char* sheet;
        std::string_view error;
    } refused[] = {
        {"", "S", print_ranges::msg::INVALID},
        {"A1:", "S", print_ranges::msg::INVALID},
        {"((", "S", print_ranges::msg::INVALID},
        {"Other!A1", "S", print_ranges::msg::NOT_LOCAL},
        {"A1,Other!A1", "S", print_ranges::msg::NOT_LOCAL},
        {"S:T!A1", "S", print_ranges::msg::NOT_LOCAL},
        {"[1]S!A1", "S", print_ranges::msg::NOT_LOCAL},
        {"A1,Name", "S", print_ranges::msg::NOT_LOCAL},
        {"#REF!", "S", print_ranges::msg::NOT_LOCAL},
        {"SUM(A1)", "S", print_ranges::msg::NOT_LOCAL},
        {"1", "S", print_ranges::msg::NOT_LOCAL},
        {"A1+B1", "S", print_ranges::msg::NOT_LOCAL},
        {"'лист1'!A1", "Лист1", print_ranges::msg::NOT_LOCAL},
    };
    for (const auto& c : refused) {
        auto r = print_ranges::references(c.text, c.sheet);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    EXPECT_TRUE(print_ranges::references("'Лист1'!A1", "Лист1"));
    EXPECT_TRUE(print_ranges::references("(A1:B2),(C3)", "S"));
}
