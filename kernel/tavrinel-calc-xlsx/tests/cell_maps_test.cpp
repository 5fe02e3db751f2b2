/*
 * Checks how value cells and styled blanks of a sheet turn into two sparse maps, number format by
 * place and look by place, keyed by sheet, row and column. The helpers build small inputs,
 * add_formats and add_styles fill maps that the caller owns, and the tests compare the outcome
 * with literal maps or with a plain std::map filled one entry at a time. A style number is an
 * index into the lists of formats and looks, and entry 0 stands for the default that leaves no
 * trace. Both calls add to whatever the map already holds, so a test that wants a clean result
 * starts from a new map.
 */
#include <gtest/gtest.h>

#include <map>

#include "tavrinel-calc-xlsx/convert/cell_maps.h"

using tavrinel_calc_xlsx::CellData;
using tavrinel_calc_xlsx::CellKey;
using tavrinel_calc_xlsx::FormatMap;
using tavrinel_calc_xlsx::StyledBlank;
using tavrinel_calc_xlsx::StyleMap;
using tavrinel_calc_xlsx::style::CellStyle;
namespace cell_maps = tavrinel_calc_xlsx::cell_maps;

namespace TAVRINEL_FILE_LOCAL {

// Rows and columns count from 0. The value is the same for all cells, since the expected maps
// depend on place and style number alone.
CellData cell(std::uint32_t row, std::uint32_t col, std::uint32_t style) {
    CellData c;
    c.row = row;
    c.col = col;
    c.style = style;
    c.value = tavrinel_calc::value::Value(1.0);
    return c;
}

CellStyle bold() {
    CellStyle s;
    s.bold = true;
    return s;
}

CellStyle filled() {
    CellStyle s;
    s.fill = 0xFFFF00;
    return s;
}

// Walks both maps in step, so it also demands that the tested map iterates in ascending key order,
// as std::map does. The same entries in another order compare as different.
template <class V>
bool same(const tavrinel_calc_xlsx::CellKeyMap<V>& got, const std::map<CellKey, V>& want) {
    // Must come before the walk: with equal sizes, w can't run past the end of want inside the
    // loop.
    if (got.size() != want.size()) return false;
    auto w = want.begin();
    for (const auto& [key, value] : got) {
        if (key != w->first || !(value == w->second)) return false;
        ++w;
    }
    return true;
}

TEST(CellMaps, NumberFormats) {
    std::vector<std::string> formats = {"General", "GENERAL", "general", "General ", "0.00", "", "dd.mm.yyyy"};
    // The style is an index into the list above. Any letter case of General counts as no format,
    // but "General " with its trailing space is an ordinary code and is kept. Style 5 has an empty
    // code that is still stored, while 7 and 99 lie past the seven formats and add nothing.
    struct Case {
        std::uint32_t style;
        std::optional<std::string> code;
    } cases[] = {
        {0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}, {3, "General "},    {4, "0.00"},
        {5, ""},           {6, "dd.mm.yyyy"}, {7, std::nullopt}, {99, std::nullopt},
    };
    for (const auto& c : cases) {
        FormatMap map;
        std::vector<CellData> cells = {cell(2, 3, c.style)};
        cell_maps::add_formats(4, cells, {}, formats, map);
        auto it = map.find(CellKey{4, 2, 3});
        // An absent entry and a stored empty string must stay distinct, so the lookup becomes an
        // optional instead of falling back to "".
        EXPECT_EQ(it == map.end() ? std::nullopt : std::optional(it->second), c.code) << c.style;
        // The size catches an entry filed under some other key, which the lookup alone would miss.
        EXPECT_EQ(map.size(), c.code ? 1u : 0u);
    }
}

TEST(CellMaps, Styles) {
    std::vector<CellStyle> styles = {CellStyle{}, bold(), filled()};
    // Style 0 equals the default look and is not stored; 3 is one past the end of the list and is
    // passed over without reading it.
    struct Case {
        std::uint32_t style;
        std::optional<CellStyle> look;
    } cases[] = {{0, std::nullopt}, {1, bold()}, {2, filled()}, {3, std::nullopt}};
    for (const auto& c : cases) {
        StyleMap map;
        std::vector<CellData> cells = {cell(0, 0, c.style)};
        cell_maps::add_styles(0, cells, {}, styles, map);
        auto it = map.find(CellKey{0, 0, 0});
        EXPECT_EQ(it == map.end() ? std::nullopt : std::optional(it->second), c.look) << c.style;
    }
}

TEST(CellMaps, StyledBlanksComeLastAndWin) {
    std::vector<std::string> formats = {"General", "0.0", "0%"};
    std::vector<CellStyle> styles = {CellStyle{}, bold(), filled()};
    std::vector<CellData> cells = {cell(0, 0, 1), cell(0, 1, 2), cell(5, 5, 0)};
    // The blank at row 0, column 0 replaces style 1 of the cell there with style 2, so "0.0"
    // becomes "0%". The one at row 0, column 1 has style 0, so the "0%" of its value cell stays.
    std::vector<StyledBlank> blanks = {{0, 0, 2}, {1, 1, 1}, {0, 1, 0}};
    FormatMap formats_out;
    StyleMap styles_out;
    cell_maps::add_formats(1, cells, blanks, formats, formats_out);
    cell_maps::add_styles(1, cells, blanks, styles, styles_out);
    EXPECT_EQ(formats_out, (FormatMap{{{1, 0, 0}, "0%"}, {{1, 1, 1}, "0.0"}, {{1, 0, 1}, "0%"}}));
    // A blank with the default style adds nothing and takes nothing away.
    EXPECT_EQ(styles_out, (StyleMap{{{1, 0, 0}, filled()}, {{1, 1, 1}, bold()}, {{1, 0, 1}, filled()}}));
}

// Changed: positions past the last row or column are left out, as the
// workbook leaves those cells out, so a save never writes them.
TEST(CellMaps, CellsPastTheGridAreLeftOut) {
    std::vector<std::string> formats = {"General", "0.0"};
    std::vector<CellStyle> styles = {CellStyle{}, bold()};
    // The grid has 1,048,576 rows and 16,384 columns. With counting from 0, the first two cells
    // are one step outside and the third is the last corner, which must survive.
    std::vector<CellData> cells = {cell(1'048'576, 0, 1), cell(0, 16'384, 1), cell(1'048'575, 16'383, 1)};
    std::vector<StyledBlank> blanks = {{2'000'000, 1, 1}, {1, 100'000, 1}};
    FormatMap f;
    StyleMap s;
    cell_maps::add_formats(0, cells, blanks, formats, f);
    cell_maps::add_styles(0, cells, blanks, styles, s);
    EXPECT_EQ(f, (FormatMap{{{0, 1'048'575, 16'383}, "0.0"}}));
    EXPECT_EQ(s, (StyleMap{{{0, 1'048'575, 16'383}, bold()}}));
}

TEST(CellMaps, APlainSheetGivesEmptyMaps) {
    std::vector<std::string> formats = {"General"};
    std::vector<CellStyle> styles = {CellStyle{}};
    std::vector<CellData> cells;
    // A hundred cells spread over seven columns, all with style 0: the maps grow with the styled
    // cells, not with the size of the sheet.
    for (std::uint32_t r = 0; r < 100; ++r) cells.push_back(cell(r, r % 7, 0));
    FormatMap f;
    StyleMap s;
    cell_maps::add_formats(0, cells, {}, formats, f);
    cell_maps::add_styles(0, cells, {}, styles, s);
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(s.empty());
}

// The maps hold what entering every cell in the visiting order into a map
// gives: a later cell at a repeated place and a styled blank over a value
// cell win, entries of other sheets already held stay, whether the cells
// come in place order or not.
TEST(CellMaps, AsInVisitingOrder) {
    std::vector<CellStyle> styles = {CellStyle{}, bold(), filled()};
    std::vector<std::string> formats = {"General", "0.00", "0.0%"};
    for (bool shuffled : {false, true}) {
        for (std::uint32_t rows : {3u, 1500u, 20000u}) {
            std::vector<CellData> cells;
            std::vector<StyledBlank> blanks;
            // A fixed start value makes the xorshift sequence, and so any failure, repeatable. It
            // must not be zero, because the xorshift steps would then give zero forever.
            std::uint64_t x = 0x2545F4914F6CDD1Dull;
            for (std::uint32_t r = 0; r < rows; ++r) {
                for (std::uint32_t c = 0; c < 4; ++c) {
                    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                    // Now and then a place given again further on, or a blank
                    // at a value cell's place, or one past the grid.
                    std::uint32_t row = shuffled && x % 11 == 0 ? (r + 1) / 2 : r;
                    std::uint32_t col = x % 13 == 0 ? 16'384 : c;
                    // Yields 0 to 3 while there are three styles, so number 3 also tests an index
                    // past the end. The blanks below stay within 0 to 2.
                    cells.push_back(cell(row, col, std::uint32_t(x >> 20) % 4));
                    if (x % 7 == 0) blanks.push_back({row, col, std::uint32_t(x >> 30) % 3});
                }
            }
            // The entry of sheet 0 must come through untouched. The one of sheet 7 is on the sheet
            // being added, so it stays unless a styled cell or blank lands on row 1, column 1.
            StyleMap styles_out = {{{0, 0, 0}, bold()}, {{7, 1, 1}, filled()}};
            FormatMap formats_out = {{{7, 2, 2}, "0"}};
            std::map<CellKey, CellStyle> styles_want = {{{0, 0, 0}, bold()}, {{7, 1, 1}, filled()}};
            std::map<CellKey, std::string> formats_want = {{{7, 2, 2}, "0"}};
            cell_maps::add_styles(7, cells, blanks, styles, styles_out);
            cell_maps::add_formats(7, cells, blanks, formats, formats_out);
            // The plain model: one insert_or_assign per entry, so the last writer wins. Rows need
            // no limit here, as they stay below 20,000.
            for (const CellData& c : cells) {
                if (c.col >= 16'384 || c.style >= 3) continue;
                if (c.style != 0) styles_want.insert_or_assign(CellKey{7, c.row, c.col}, styles[c.style]);
                if (c.style != 0) formats_want.insert_or_assign(CellKey{7, c.row, c.col}, formats[c.style]);
            }
            // Has to run after the loop over the cells, or a blank would lose to the value cell at
            // its place.
            for (const StyledBlank& b : blanks) {
                if (b.col >= 16'384 || b.style == 0) continue;
                styles_want.insert_or_assign(CellKey{7, b.row, b.col}, styles[b.style]);
                formats_want.insert_or_assign(CellKey{7, b.row, b.col}, formats[b.style]);
            }
            EXPECT_TRUE(same(styles_out, styles_want)) << rows << " " << shuffled;
            EXPECT_TRUE(same(formats_out, formats_want)) << rows << " " << shuffled;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
