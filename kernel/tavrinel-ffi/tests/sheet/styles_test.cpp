// Cell styles, number formats, sizes and frozen panes through the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Checks what the style, number format, size and freeze calls store, what they refuse and in which
// order they look for errors. Most tests write through the C interface, read back through it and
// compare whole records as bytes, starting from the zeroed record made here. Where the interface
// cannot show or set something, such as default widths, automatic heights or leftover map entries,
// a test goes into the book behind the handle. Error texts are compared exactly because many
// refusals share the code -3, and the text is what tells which check came first.
TavrinelCellStyle zero() {
    TavrinelCellStyle r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// Fills the record with 0xAB before the call, so a byte the call fails to write shows up as a
// difference in same(), even in the reserved field or behind the font's end.
TavrinelCellStyle read(const TavrinelBook* b, uint32_t row, uint32_t col) {
    TavrinelCellStyle r;
    std::memset(&r, 0xAB, sizeof r);
    EXPECT_EQ(tavrinel_book_cell_style(b, 0, row, col, &r), 0) << last();
    return r;
}

// A byte comparison, so it asks more than equal fields: the font's unused tail has to be zero on
// both sides.
bool same(const TavrinelCellStyle& a, const TavrinelCellStyle& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string format(const TavrinelBook* b, uint32_t row, uint32_t col) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_cell_format(b, 0, row, col, d, c, l); });
}

TEST(BookStyles, AnUnstyledCellReadsAsTheZeroRecord) {
    Book b;
    EXPECT_TRUE(same(read(b, 5, 5), zero()));
    TavrinelCellStyle r;
    // Several arguments are wrong at once here, and the message shows the order: the output
    // pointer is checked before the book.
    EXPECT_EQ(tavrinel_book_cell_style(nullptr, 0, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    EXPECT_EQ(tavrinel_book_cell_style(nullptr, 0, 0, 0, &r), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_cell_style(b, 1, 0, 0, &r), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    // Indices start at 0, so 1,048,576 is the first row past the sheet.
    EXPECT_EQ(tavrinel_book_cell_style(b, 0, 1'048'576, 3, &r), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 3) вне листа / cell out of the sheet");
}

// Values out of range are cut or dropped here, not refused: a size of 50000 reads back as 40900,
// an indent of 255 as 250, and a border style of 20 as 0 while 13 stays. Alignments and broken
// fonts are treated differently, as the next test shows.
TEST(BookStyles, RecordsAreStoredAsReadBackWithTheClamps) {
    // Each case: the record written and the record read back.
    struct Case {
        const char* what;
        std::function<void(TavrinelCellStyle&)> write;
        std::function<void(TavrinelCellStyle&)> expect;
    };
    // Fills the 64-byte font field to the last byte, leaving no room for the ending zero. On
    // reading, one byte is given up for it.
    const std::string latin64(64, 'F');
    std::string cyr64;
    // The letter takes two bytes in UTF-8, so 32 of them fill the field. Cutting at 63 would split
    // the last one; the read gives up the whole letter and returns 62 bytes.
    for (int i = 0; i < 32; ++i) cyr64 += "Ж";
    const Case cases[] = {
        {"every field",
         [](TavrinelCellStyle& r) {
             // Flags 0x7F include 0x20 and 0x40, the bits that make the text colour and the fill
             // count; without them both colours would read back as 0.
             r.flags = 0x7F, r.color = 0x123456, r.fill = 0xFFEE00, r.size = 1100;
             r.h_align = 7, r.v_align = 4, r.indent = 3;
             // Gives the four sides the styles 1, 5, 9 and 13, the last being the highest that the
             // cases here show to be kept.
             for (int i = 0; i < 4; ++i) r.border_style[i] = uint8_t(i * 4 + 1), r.border_color[i] = 0x10101u * i;
             std::strcpy(r.font, "Тестовая гарнитура");
         },
         [](TavrinelCellStyle& r) {
             r.flags = 0x7F, r.color = 0x123456, r.fill = 0xFFEE00, r.size = 1100;
             r.h_align = 7, r.v_align = 4, r.indent = 3;
             for (int i = 0; i < 4; ++i) r.border_style[i] = uint8_t(i * 4 + 1), r.border_color[i] = 0x10101u * i;
             std::strcpy(r.font, "Тестовая гарнитура");
         }},
        {"colour without its bit", [](TavrinelCellStyle& r) { r.flags = 1, r.color = 0x123456, r.fill = 7; },
         [](TavrinelCellStyle& r) { r.flags = 1; }},
        {"colours keep 24 bits",
         [](TavrinelCellStyle& r) { r.flags = 0x60, r.color = 0xFF123456, r.fill = 0x01ABCDEF; },
         [](TavrinelCellStyle& r) { r.flags = 0x60, r.color = 0x123456, r.fill = 0xABCDEF; }},
        {"unknown flag bits", [](TavrinelCellStyle& r) { r.flags = 0xFFFFFF80u | 2u; },
         [](TavrinelCellStyle& r) { r.flags = 2; }},
        {"size above the largest", [](TavrinelCellStyle& r) { r.size = 50000; },
         [](TavrinelCellStyle& r) { r.size = 40900; }},
        {"largest size", [](TavrinelCellStyle& r) { r.size = 40900; }, [](TavrinelCellStyle& r) { r.size = 40900; }},
        {"indent above 250", [](TavrinelCellStyle& r) { r.indent = 255; },
         [](TavrinelCellStyle& r) { r.indent = 250; }},
        {"border style 20", [](TavrinelCellStyle& r) { r.border_style[2] = 20, r.border_style[3] = 13; },
         [](TavrinelCellStyle& r) { r.border_style[3] = 13; }},
        {"a style 0 border keeps its colour", [](TavrinelCellStyle& r) { r.border_color[1] = 0xFF00FF00; },
         [](TavrinelCellStyle& r) { r.border_color[1] = 0x00FF00; }},
        {"reserved is ignored", [](TavrinelCellStyle& r) { r.reserved = 9, r.flags = 8; },
         [](TavrinelCellStyle& r) { r.flags = 8; }},
        {"64 bytes without NUL, cut to 63 on reading",
         [&](TavrinelCellStyle& r) { std::memcpy(r.font, latin64.data(), 64); },
         [&](TavrinelCellStyle& r) { std::memcpy(r.font, latin64.data(), 63); }},
        {"64 Cyrillic bytes read back as 31 whole letters",
         [&](TavrinelCellStyle& r) { std::memcpy(r.font, cyr64.data(), 64); },
         [&](TavrinelCellStyle& r) { std::memcpy(r.font, cyr64.data(), 62); }},
    };
    for (const auto& c : cases) {
        Book b;
        // Both records start from zero, so a case names just the fields it is about and the rest
        // must come back as zero.
        TavrinelCellStyle w = zero(), want = zero();
        c.write(w);
        c.expect(want);
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 2, 1, 2, 1, &w), 0) << c.what << ": " << last();
        EXPECT_TRUE(same(read(b, 2, 1), want)) << c.what;
        // The neighbour to the right must stay unstyled, which shows that a range of one cell
        // covers one cell.
        EXPECT_TRUE(same(read(b, 2, 2), zero())) << c.what;
    }
}

// A record that cannot be accepted is refused as a whole, before the first cell of the range is
// touched. The last case breaks the font and the alignment together and expects the font's
// message, so the font is checked first.
TEST(BookStyles, RefusedRecordsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(TavrinelCellStyle&)> write;
        const char* message;
    };
    const Case cases[] = {
        {"h_align 8", [](TavrinelCellStyle& r) { r.h_align = 8; }, "h_align вне 0–7 / out of range"},
        {"v_align 5", [](TavrinelCellStyle& r) { r.v_align = 5; }, "v_align вне 0–4 / out of range"},
        {"broken font", [](TavrinelCellStyle& r) { std::strcpy(r.font, "ab\xC3"); },
         "гарнитура не UTF-8 / typeface is not UTF-8"},
        {"the font first", [](TavrinelCellStyle& r) { std::strcpy(r.font, "\xFF"), r.h_align = 9; },
         "гарнитура не UTF-8 / typeface is not UTF-8"},
    };
    for (const auto& c : cases) {
        Book b;
        TavrinelCellStyle before = zero();
        before.flags = 1;
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, &before), 0);
        TavrinelCellStyle w = zero();
        w.flags = 2;
        c.write(w);
        // The range is A1:D4. Its first cell had a style and its last had none, and both are read
        // afterwards, so a partial write would be seen at either end.
        EXPECT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 3, 3, &w), -3) << c.what;
        EXPECT_EQ(last(), c.message) << c.what;
        EXPECT_TRUE(same(read(b, 0, 0), before)) << c.what;
        EXPECT_TRUE(same(read(b, 3, 3), zero())) << c.what;
    }
}

TEST(BookStyles, ResettingKeepsOnlyTheProtectionFlags) {
    Book b;
    TavrinelCellStyle bold = zero();
    bold.flags = 1;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 1, 1, &bold), 0);
    // Leaves A1 unlocked and hidden. These flags live in the same stored record as the style but
    // are not part of what a style write replaces.
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 0, 1), 0);
    // Zero record on one cell, NULL on the others.
    const TavrinelCellStyle z = zero();
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, &z), 0);
    // Corners in reverse order, resetting B1 and B2; A2 is then written bold again and has to
    // survive as the one styled cell.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 1, 1, 0, 1, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 1, 0, 1, 0, &bold), 0);
    EXPECT_TRUE(same(read(b, 0, 0), zero()));
    EXPECT_TRUE(same(read(b, 1, 0), bold));
    // Resets, bolds and resets A1 again, so the flags have to come through repeated writes and not
    // just one.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, i % 2 ? &bold : nullptr), 0);
    uint8_t locked = 9, hidden = 9;
    ASSERT_EQ(tavrinel_book_cell_protection(b, 0, 0, 0, &locked, &hidden), 0);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(hidden, 1);
    // Looks into the stored map, since a leftover empty entry would read as a zero record through
    // the interface. B1 and B2 must be gone; A1 stays because its flags are still worth keeping.
    const auto& map = b.b->cell_styles;
    ASSERT_EQ(map.size(), 2u);  // A1 with its flags alone, A2 bold
    EXPECT_TRUE(map.begin()->second.unlocked && map.begin()->second.hidden && !map.begin()->second.bold);
    int32_t rows = 0, cols = 0;
    // Reset cells no longer stretch the used range: with B1 and B2 gone it is two rows by one
    // column.
    ASSERT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 1);
}

TEST(BookStyles, RangeBoundsAndSize) {
    Book b;
    // 2,000 x 2,000 passes; one row more is refused before anything is converted.
    EXPECT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 1999, 1999, nullptr), 0) << last();
    TavrinelCellStyle bad = zero();
    // This record would be refused on its own. The range has 2,001 x 2,000 = 4,002,000 cells, and
    // the message is about size, so size is checked before the record.
    bad.h_align = 8;
    EXPECT_EQ(tavrinel_book_set_cell_style(b, 0, 2000, 0, 0, 1999, &bad), -3);
    EXPECT_EQ(last(), "область больше 4 млн ячеек / range too large");
    // The larger corner is the one named, whatever order the corners come in.
    EXPECT_EQ(tavrinel_book_set_cell_style(b, 0, 1'048'576, 16'384, 5, 5, nullptr), -3);
    // The range is also far over the size limit, so the bounds are checked before the size.
    EXPECT_EQ(last(), "ячейка (1048576, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_cell_style(b, 2, 0, 0, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "нет листа 2 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_set_cell_style(nullptr, 0, 0, 0, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    // Reversed corners cover the same cells.
    TavrinelCellStyle italic = zero();
    italic.flags = 2;
    // Rows 2 to 4 and columns 1 to 3. The loop below goes one cell beyond the block on each side
    // to catch a spill.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 4, 3, 2, 1, &italic), 0);
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t c = 0; c < 5; ++c)
            EXPECT_EQ(read(b, r, c).flags, (r >= 2 && r <= 4 && c >= 1 && c <= 3) ? 2u : 0u) << r << "," << c;
}

TEST(BookStyles, RangeStylesRowByRow) {
    Book b;
    TavrinelCellStyle s = zero();
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            // Gives each cell a size that tells its position: row 1, column 1 gets 100 * (4 + 1 +
            // 1) = 600, and row 3, column 2 gets 1500.
            s.size = 100 * (r * 4 + c + 1);
            ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, r, c, r, c, &s), 0);
        }
    // Columns 1..2 of rows 1..3, corners reversed; the styled cells left and
    // right of the block must not land in it.
    std::vector<TavrinelCellStyle> out(6);
    // Three rows by two columns need six records, and room for five is refused.
    EXPECT_EQ(tavrinel_book_range_styles(b, 0, 3, 2, 1, 1, out.data(), 5), -3);
    EXPECT_EQ(last(), "буфер 5, нужно 6 / buffer too small");
    // A null buffer gets the same text as a short one, even when the size given is enough.
    EXPECT_EQ(tavrinel_book_range_styles(b, 0, 3, 2, 1, 1, nullptr, 6), -3);
    EXPECT_EQ(last(), "буфер 6, нужно 6 / buffer too small");
    ASSERT_EQ(tavrinel_book_range_styles(b, 0, 3, 2, 1, 1, out.data(), 6), 0) << last();
    // Row by row from the top left, whichever corner was named first; column order would have
    // started 600, 1000, 1400.
    const uint32_t want[] = {600, 700, 1000, 1100, 1400, 1500};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k].size, want[k]) << k;
    // Unstyled cells in the block read as zero records.
    std::vector<TavrinelCellStyle> wide(6);
    // Rows 3 to 4 and columns 3 to 5 share just the cell at (3, 3) with the styled block, so the
    // first record is 1600 and the other five are blank.
    ASSERT_EQ(tavrinel_book_range_styles(b, 0, 3, 3, 4, 5, wide.data(), 6), 0);
    EXPECT_EQ(wide[0].size, 1600u);
    for (int k = 1; k < 6; ++k) EXPECT_TRUE(same(wide[k], zero())) << k;
    // The buffer would be too small as well, but the cell outside the sheet is reported first.
    EXPECT_EQ(tavrinel_book_range_styles(b, 0, 0, 0, 1'048'576, 2, out.data(), 6), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 2) вне листа / cell out of the sheet");
}

TEST(BookStyles, NumberFormatCodes) {
    struct Case {
        const char* code;
        // General in any letter case, an empty code and NULL all clear the format and read back as
        // empty. The match is exact otherwise: with a trailing space the text is kept as a code of
        // its own.
        const char* stored;  // what cell_format reads afterwards
    };
    const Case cases[] = {
        {"0.00%", "0.00%"},
        {"GENERAL", ""},
        {"general", ""},
        {"", ""},
        {nullptr, ""},
        {"General ", "General "},
        {"# ##0,00\" ₽\"", "# ##0,00\" ₽\""},
    };
    for (const auto& c : cases) {
        Book b;
        // Starts from a real format, because on a fresh cell a clearing call that did nothing
        // would also read back as empty.
        ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 1, "0.0"), 0);
        ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 1, c.code), 0) << (c.code ? c.code : "NULL");
        EXPECT_EQ(format(b, 1, 1), c.stored) << (c.code ? c.code : "NULL");
    }
    Book b;
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0.0"), 0);
    EXPECT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0\xC3"), -3);
    EXPECT_EQ(last(), "формат / format не UTF-8 / формат / format is not UTF-8");
    // The refused code leaves the earlier one in place.
    EXPECT_EQ(format(b, 0, 0), "0.0");
    EXPECT_EQ(tavrinel_book_set_format(b, 0, 0, 16'384, "0"), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    // A stored code shapes the displayed text.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "0.25"), 0);
    // The format changes the shown text while the input stays 0.25: times 100 with two decimals it
    // shows as 25.00%.
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0.00%"), 0);
    EXPECT_EQ(text(b, 0, 0, 0), "25.00%");
}

// The list of own widths with the width of the rest reads as every
// column's width one by one.
TEST(BookStyles, ColumnWidthListMatchesEachColumn) {
    struct Case {
        std::optional<double> base, fallback;
        // Given in ascending column order, as the list is expected to come back. The last case has
        // an own width equal to the default, and it must still be listed.
        std::vector<std::pair<uint32_t, double>> own;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {10.0, std::nullopt, {{0, 3.5}, {7, 8.43}}},
        {std::nullopt, 12.5, {{2, 20}, {16'383, 1}}},
        {9.0, 12.5, {{16'383, 12.5}}},
    };
    for (const auto& c : cases) {
        Book b;
        // Base and default widths are set straight in the sheet's layout, as this test has no
        // interface call for them.
        auto& layout = *b.b->layout_of(0);
        layout.base_col_width = c.base;
        layout.default_col_width = c.fallback;
        for (const auto& [col, width] : c.own) layout.col_widths.insert_or_assign(col, width);
        double other = -1;
        uint64_t count = 99;
        // With no room the call still succeeds and gives the count, unlike the style run read,
        // which refuses. The starting 99 shows that the count is written even when it is zero.
        ASSERT_EQ(tavrinel_book_col_widths(b, 0, &other, nullptr, nullptr, 0, &count), 0) << last();
        ASSERT_EQ(count, c.own.size());
        std::vector<uint32_t> cols(count);
        std::vector<double> widths(count);
        ASSERT_EQ(tavrinel_book_col_widths(b, 0, &other, cols.data(), widths.data(), count, &count), 0);
        // Walks all 16,384 columns with k standing at the next listed one. It moves on when its
        // column is met, so a list out of order would leave entries unused and fail the
        // comparison.
        for (uint32_t col = 0, k = 0; col < 16'384; ++col) {
            double want = -1;
            ASSERT_EQ(tavrinel_book_col_width(b, 0, col, &want), 0);
            const bool own = k < cols.size() && cols[k] == col;
            EXPECT_DOUBLE_EQ(own ? widths[k++] : other, want) << col;
        }
    }
    Book b;
    double other = 0, width = 0;
    uint32_t col = 0;
    uint64_t count = 0;
    EXPECT_EQ(tavrinel_book_col_widths(b, 0, nullptr, nullptr, nullptr, 0, &count), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    // Room for one entry with a null width buffer is refused even though the column buffer is
    // there.
    EXPECT_EQ(tavrinel_book_col_widths(b, 0, &other, &col, nullptr, 1, &count), -3);
    EXPECT_EQ(tavrinel_book_col_widths(b, 1, &other, &col, &width, 1, &count), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_col_widths(nullptr, 0, &other, &col, &width, 1, &count), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
}

TEST(BookStyles, ColumnWidths) {
    struct Case {
        std::optional<double> base, fallback, own;
        double want;
    };
    // The nearest setting wins: the column's own width, then the sheet's default, then the width
    // worked out from the base, then 8.43. The base figures fit 7 pixels a character plus 5,
    // rounded up to a multiple of 8, less 5: for 10 that is 75, 80, 75, and 75 / 7 = 10.71; for 8
    // it is 61, 64, 59 and 8.43.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 8.43},
        {10.0, std::nullopt, std::nullopt, 10.71},
        {9.0, std::nullopt, std::nullopt, 9.57},
        {0.0, std::nullopt, std::nullopt, 0.43},
        {8.0, std::nullopt, std::nullopt, 8.43},
        {10.0, 12.5, std::nullopt, 12.5},
        {10.0, 12.5, 3.25, 3.25},
    };
    for (const auto& c : cases) {
        Book b;
        auto& layout = *b.b->layout_of(0);
        layout.base_col_width = c.base;
        layout.default_col_width = c.fallback;
        if (c.own) layout.col_widths.insert_or_assign(2, *c.own);
        double w = -1;
        ASSERT_EQ(tavrinel_book_col_width(b, 0, 2, &w), 0);
        EXPECT_DOUBLE_EQ(w, c.want) << c.base.value_or(-1);
    }
    Book b;
    double w = 0;
    EXPECT_EQ(tavrinel_book_col_width(b, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "width NULL / null width");
    EXPECT_EQ(tavrinel_book_col_width(b, 0, 16'384, &w), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    // Setting: the bounds are inclusive, a negative width resets.
    struct Set {
        double width;
        int rc;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // All run on one book in this order, so a refused width has to leave what the step before set:
    // 255.5 after 0 still reads 0. Zero is a width of its own and no reset. Minus infinity is
    // refused although it is negative, while -1 goes back to the default.
    const Set sets[] = {{255, 0}, {0, 0}, {255.5, -3}, {nan, -3}, {inf, -3}, {-inf, -3}, {20, 0}, {-1, 0}};
    const double after[] = {255, 0, 0, 0, 0, 0, 20, 8.43};
    for (std::size_t i = 0; i < std::size(sets); ++i) {
        // Columns 5 to 3, given in reverse, cover the same three columns.
        EXPECT_EQ(tavrinel_book_set_col_width(b, 0, 5, 3, sets[i].width), sets[i].rc) << i;
        if (sets[i].rc) EXPECT_EQ(last(), "ширина 0–255 / width 0–255");
        for (uint32_t c = 3; c <= 5; ++c) {
            ASSERT_EQ(tavrinel_book_col_width(b, 0, c, &w), 0);
            EXPECT_DOUBLE_EQ(w, after[i]) << i << " column " << c;
        }
        // Column 6 borders the range and has to keep the default throughout.
        ASSERT_EQ(tavrinel_book_col_width(b, 0, 6, &w), 0);
        EXPECT_DOUBLE_EQ(w, 8.43);
    }
    // One column too many at the end refuses the whole range, though its other columns exist.
    EXPECT_EQ(tavrinel_book_set_col_width(b, 0, 0, 16'384, 1), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_col_width(b, 1, 0, 0, 1), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

TEST(BookStyles, RowHeights) {
    Book b;
    double h = 0;
    EXPECT_EQ(tavrinel_book_row_height(b, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "height NULL / null height");
    EXPECT_EQ(tavrinel_book_row_height(b, 0, 1'048'576, &h), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    ASSERT_EQ(tavrinel_book_row_height(b, 0, 0, &h), 0);
    EXPECT_DOUBLE_EQ(h, 15);
    struct Set {
        double height;
        int rc;
        double after;
    };
    // Steps on one book, as with the widths: 409 is the last height accepted, 409.25 leaves it
    // standing, 0 is stored as a height, and a negative one brings back the default of 15.
    const Set sets[] = {{409, 0, 409}, {409.25, -3, 409}, {0, 0, 0}, {30.5, 0, 30.5}, {-0.5, 0, 15}};
    for (const auto& s : sets) {
        EXPECT_EQ(tavrinel_book_set_row_height(b, 0, 9, 7, s.height), s.rc) << s.height;
        if (s.rc) EXPECT_EQ(last(), "высота 0–409 / height 0–409");
        for (uint32_t r = 7; r <= 9; ++r) {
            ASSERT_EQ(tavrinel_book_row_height(b, 0, r, &h), 0);
            EXPECT_DOUBLE_EQ(h, s.after) << s.height;
        }
    }
    EXPECT_EQ(tavrinel_book_set_row_height(b, 0, 1'048'576, 0, 20), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    // An automatic height reads as the default, and a style write drops it;
    // custom heights and other rows' automatic heights stay.
    auto& layout = *b.b->layout_of(0);
    // From here on the layout is changed and read directly. The heights in row_heights are the
    // automatic ones, kept apart from the custom height that the call below gives row 3.
    layout.default_row_height = 18;
    layout.row_heights.insert_or_assign(2, 40);
    layout.row_heights.insert_or_assign(3, 41);
    layout.row_heights.insert_or_assign(4, 42);
    ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 3, 3, 25), 0);
    // Row 2 has a stored 40 but reads as the sheet's default of 18, so a caller of this function
    // does not see automatic heights.
    ASSERT_EQ(tavrinel_book_row_height(b, 0, 2, &h), 0);
    EXPECT_DOUBLE_EQ(h, 18);
    TavrinelCellStyle s = zero();
    s.flags = 16;
    // Covers rows 2 and 3, given in reverse. A new look can change how tall the text is, so the
    // stored automatic heights of these rows go; row 4 is outside and keeps its own.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 3, 0, 2, 4, &s), 0);
    EXPECT_FALSE(layout.row_heights.contains(2));
    EXPECT_FALSE(layout.row_heights.contains(3));
    EXPECT_TRUE(layout.row_heights.contains(4));
    // The custom height does not go with the automatic one: row 3 still reads 25 after the style
    // write.
    ASSERT_EQ(tavrinel_book_row_height(b, 0, 3, &h), 0);
    EXPECT_DOUBLE_EQ(h, 25);
}

TEST(BookStyles, FrozenPanes) {
    Book b;
    uint32_t rows = 9, cols = 9;
    EXPECT_EQ(tavrinel_book_freeze(b, 0, &rows, nullptr), -3);
    EXPECT_EQ(last(), "rows/cols NULL / null rows/cols");
    ASSERT_EQ(tavrinel_book_freeze(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(cols, 0u);
    struct Case {
        uint32_t rows, cols;
        int rc;
    };
    // The largest accepted values are the last row and column indices, so at least one row and one
    // column stay free to scroll. A pair of zeros takes the freeze away.
    const Case cases[] = {{1'048'575, 16'383, 0}, {1'048'576, 0, -3}, {0, 16'384, -3}, {3, 1, 0}, {0, 0, 0}};
    // Holds the last accepted pair, since a refused call must leave the earlier freeze as it was.
    uint32_t want_r = 0, want_c = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_set_freeze(b, 0, c.rows, c.cols), c.rc) << c.rows << "," << c.cols;
        if (c.rc) {
            EXPECT_EQ(last(), "закрепление вне листа / freeze out of the sheet");
        } else {
            want_r = c.rows, want_c = c.cols;
        }
        ASSERT_EQ(tavrinel_book_freeze(b, 0, &rows, &cols), 0);
        EXPECT_EQ(rows, want_r);
        EXPECT_EQ(cols, want_c);
    }
    // The range check comes before the handle.
    EXPECT_EQ(tavrinel_book_set_freeze(nullptr, 0, 1'048'576, 0), -3);
    EXPECT_EQ(last(), "закрепление вне листа / freeze out of the sheet");
    // With counts in range the null book is what gets reported, and with a book the missing sheet.
    EXPECT_EQ(tavrinel_book_set_freeze(nullptr, 0, 1, 0), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_set_freeze(b, 1, 1, 0), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    // Freezing is no edit of the sheet: a protected sheet allowing nothing still freezes.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(tavrinel_book_set_freeze(b, 0, 2, 2), 0) << last();
}

TEST(BookStyles, GuardedOnAProtectedSheet) {
    // Each setter with the sheet's allowed bit passes, without it is refused
    // and the sheet keeps what it had.
    TavrinelCellStyle bold = zero();
    bold.flags = 1;
    struct Case {
        const char* what;
        // The permission the setter needs: 0x4 for cell formatting, 0x8 for columns, 0x10 for
        // rows.
        uint32_t bit;
        std::function<int(TavrinelBook*)> call;
        // Looks at the stored result instead of the return code, so a setter that reported a
        // refusal but had already written would be caught.
        std::function<bool(TavrinelBook*)> changed;
    };
    const Case cases[] = {
        {"style", 0x4, [&](TavrinelBook* b) { return tavrinel_book_set_cell_style(b, 0, 0, 0, 1, 1, &bold); },
         [](TavrinelBook* b) { return read(b, 1, 1).flags == 1; }},
        {"style reset", 0x4, [](TavrinelBook* b) { return tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, nullptr); },
         [](TavrinelBook* b) { return b->cell_styles.empty(); }},
        {"format", 0x4, [](TavrinelBook* b) { return tavrinel_book_set_format(b, 0, 0, 0, "0%"); },
         [](TavrinelBook* b) { return !b->cell_formats.empty(); }},
        {"width", 0x8, [](TavrinelBook* b) { return tavrinel_book_set_col_width(b, 0, 0, 2, 30); },
         [](TavrinelBook* b) {
             // Column 2 is the last of the range 0 to 2, so the width must have reached its end.
             double w = 0;
             tavrinel_book_col_width(b, 0, 2, &w);
             return w == 30;
         }},
        {"height", 0x10, [](TavrinelBook* b) { return tavrinel_book_set_row_height(b, 0, 0, 2, 30); },
         [](TavrinelBook* b) {
             double h = 0;
             tavrinel_book_row_height(b, 0, 2, &h);
             return h == 30;
         }},
    };
    for (const auto& c : cases) {
        Book with, without;
        // The reset case needs something to reset.
        ASSERT_EQ(tavrinel_book_set_cell_style(with, 0, 0, 0, 0, 0, &bold), 0);
        // A1 is bold in both books from the start, which is why the style case looks at B2: A1
        // could not show whether the write happened.
        ASSERT_EQ(tavrinel_book_set_cell_style(without, 0, 0, 0, 0, 0, &bold), 0);
        // One book allows the needed permission alone.
        ASSERT_EQ(tavrinel_book_protect_sheet(with, 0, 1, nullptr, c.bit), 0);
        // The other allows the remaining low 15 bits: without 0x4 that is 0x7FFB. No other
        // permission may stand in for the one that is missing.
        ASSERT_EQ(tavrinel_book_protect_sheet(without, 0, 1, nullptr, 0x7FFF & ~c.bit), 0);
        EXPECT_EQ(c.call(with), 0) << c.what << ": " << last();
        EXPECT_TRUE(c.changed(with)) << c.what;
        EXPECT_EQ(c.call(without), -3) << c.what;
        EXPECT_EQ(last(), tavrinel_ffi::sheet_protect::SHEET_TEXT) << c.what;
        EXPECT_FALSE(c.changed(without)) << c.what;
    }
    // The guard runs before the argument checks, after the handle.
    Book b;
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    // The column and the width are both out of range, yet the protection text comes back, so
    // callers on a protected sheet do not learn about bad arguments.
    EXPECT_EQ(tavrinel_book_set_col_width(b, 0, 0, 16'384, 1e9), -3);
    EXPECT_EQ(last(), tavrinel_ffi::sheet_protect::SHEET_TEXT);
    EXPECT_EQ(tavrinel_book_set_format(b, 0, 0, 16'384, "\xFF"), -3);
    EXPECT_EQ(last(), tavrinel_ffi::sheet_protect::SHEET_TEXT);
    // With no book there is no sheet to ask about protection, so the handle is reported first.
    EXPECT_EQ(tavrinel_book_set_row_height(nullptr, 0, 0, 0, 1), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
}

TEST(BookStyles, StylesTravelWithSnapshots) {
    Book b;
    TavrinelCellStyle s = zero();
    s.flags = 0x40, s.fill = 0xFF0000;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, &s), 0);
    ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, 20), 0);
    // The snapshot belongs to the caller and is freed below, separately from the book.
    TavrinelBookSnapshot* snap = tavrinel_book_snapshot(b);
    ASSERT_NE(snap, nullptr);
    // Undoes both settings after the snapshot, so the restore has something to bring back.
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 0, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 0, 0, -1), 0);
    ASSERT_EQ(tavrinel_book_restore(b, snap), 0);
    // Freed before the values are read, which shows that the restored book does not depend on it.
    tavrinel_book_free(snap);
    EXPECT_TRUE(same(read(b, 0, 0), s));
    double w = 0;
    ASSERT_EQ(tavrinel_book_col_width(b, 0, 0, &w), 0);
    EXPECT_DOUBLE_EQ(w, 20);
}

TEST(BookStyles, SavedAndReopenedReadTheSame) {
    ffi_test::TempDir dir;
    const std::string path = (dir / "look.xlsx").string();
    TavrinelCellStyle s = zero();
    // Sets each part of the look to something other than its default, so a field lost in the file
    // would be seen. The indent of 2 and the size of 1450 are inside the limits and come back
    // unchanged.
    s.flags = 0x7F, s.color = 0x336699, s.fill = 0xFFCC00, s.size = 1450, s.h_align = 2, s.v_align = 1, s.indent = 2;
    // Four different styles and colours, so that two sides swapped on saving or opening would not
    // go unnoticed.
    for (int i = 0; i < 4; ++i) s.border_style[i] = uint8_t(i + 1), s.border_color[i] = 0x112233u + i;
    std::strcpy(s.font, "Гарнитура");
    {
        // The first book ends with this block, so the values checked later can come from nothing
        // but the file.
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "0.5"), 0);
        ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 1, 1, 2, 2, &s), 0);
        ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 1, "0.0%"), 0);
        // Three widths one after another on the same column; the last, 0, is the one saved and
        // must not come back as the default.
        for (double w : {21.5, 3.0, 0.0}) ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 3, 3, w), 0);
        // Whole pixels: the file keeps widths in pixels of 7 per character.
        ASSERT_EQ(tavrinel_book_set_col_width(b, 0, 4, 4, 20), 0);
        ASSERT_EQ(tavrinel_book_set_row_height(b, 0, 5, 5, 33.75), 0);
        ASSERT_EQ(tavrinel_book_set_freeze(b, 0, 2, 1), 0);
        ASSERT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
    }
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &opened), 0) << last();
    Book b(opened);
    // C3 has a style but no value or format, so this also shows that an empty styled cell is
    // written to the file.
    EXPECT_TRUE(same(read(b, 2, 2), s));
    EXPECT_TRUE(same(read(b, 0, 0), zero()));
    EXPECT_EQ(format(b, 1, 1), "0.0%");
    // The reopened book has to join the saved value and the saved format: 0.5 with one decimal
    // shows as 50.0%.
    EXPECT_EQ(text(b, 0, 1, 1), "50.0%");
    double w = 0, h = 0;
    ASSERT_EQ(tavrinel_book_col_width(b, 0, 3, &w), 0);
    EXPECT_DOUBLE_EQ(w, 0);
    ASSERT_EQ(tavrinel_book_col_width(b, 0, 4, &w), 0);
    // Allows for the rounding of the width in the file; 20 characters are 140 whole pixels, so the
    // difference stays below 0.005.
    EXPECT_NEAR(w, 20, 0.005);
    ASSERT_EQ(tavrinel_book_row_height(b, 0, 5, &h), 0);
    EXPECT_DOUBLE_EQ(h, 33.75);
    uint32_t rows = 0, cols = 0;
    ASSERT_EQ(tavrinel_book_freeze(b, 0, &rows, &cols), 0);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 1u);
}

}  // namespace TAVRINEL_FILE_LOCAL
