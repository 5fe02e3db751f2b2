// Cells, styles and sheets through the adapter: typed values, format codes,
// style records both ways, and the sheet list.
#include <cstring>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Writes cells, styles and sheets through Book and compares what the readers give back. Where the
// real kernel would hide a detail, a test swaps one entry of the kernel() table, and the
// KernelGuard declared first restores the table on leaving. The font and record tests skip the
// workbook and call to_ffi and from_ffi directly, since they are about bytes in the fixed-size
// record.
TEST(BookCells, ValuesByKind) {
    Book b = fresh();
    struct Case {
        const char* input;
        CellValue value;
        const char* text;
    } cases[] = {
        {"3,5", CellValue(std::in_place_type<double>, 3.5), "3,5"},      {"привет", TextValue{}, "привет"},
        {"ИСТИНА", CellValue(std::in_place_type<bool>, true), "ИСТИНА"}, {"=1/0", ErrorValue{}, "#ДЕЛ/0!"},
        {"=СУММ(2;3)", CellValue(std::in_place_type<double>, 5.0), "5"},
    };
    std::uint32_t row = 0;
    // Each case gets its own row, so the formula of the fifth case is still in row 4 when its
    // input is read back below.
    for (const auto& c : cases) {
        ASSERT_TRUE(b.set_input(0, row, 0, c.input)) << c.input;
        EXPECT_EQ(b.value(0, row, 0), c.value) << c.input;
        EXPECT_EQ(b.text(0, row, 0), c.text) << c.input;
        ++row;
    }
    // An untouched cell and a missing sheet both read as EmptyValue, so a caller cannot tell them
    // apart by value.
    EXPECT_EQ(b.value(0, 500, 500), CellValue(EmptyValue{}));
    EXPECT_EQ(b.value(9, 0, 0), CellValue(EmptyValue{})) << "a failure reads as empty";
    EXPECT_EQ(b.text(9, 0, 0), "");
    EXPECT_EQ(b.input(0, 4, 0), "=СУММ(2;3)");
}

// Picks the code by row, which must stay below 5. The length is reported before the capacity
// check, so a caller given -3 knows how much room to bring for a second call.
int general_code(const TavrinelBook*, uint32_t row, uint32_t, uint32_t, char* dst, uint64_t capacity,
                 uint64_t* length) noexcept {
    const char* codes[] = {"General", "GENERAL", "general", "General;@", "0,00"};
    const std::size_t n = std::strlen(codes[row]);
    *length = n;
    if (capacity < n) return -3;
    std::memcpy(dst, codes[row], n);
    return 0;
}

TEST(BookCells, GeneralReadsAsNoFormat) {
    KernelGuard guard;
    // The lambda captures nothing, so it converts to the plain function pointer the table holds.
    // It also reorders the arguments, because general_code takes the row first.
    kernel().cell_format = [](const TavrinelBook* b, uint32_t, uint32_t row, uint32_t col, char* d, uint64_t c,
                              uint64_t* l) noexcept { return general_code(b, row, 0, col, d, c, l); };
    Book b = fresh();
    // The three spellings of General read as empty, while "General;@" survives: the whole code is
    // compared without regard to case, not its beginning.
    const char* want[] = {"", "", "", "General;@", "0,00"};
    for (std::uint32_t row = 0; row < 5; ++row) EXPECT_EQ(b.format(0, row, 0), want[row]) << row;
}

TEST(BookCells, FormatCodesRoundTrip) {
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "12"));
    EXPECT_EQ(b.format(0, 0, 0), "");
    ASSERT_TRUE(b.set_format(0, 0, 0, "0,00"));
    EXPECT_EQ(b.format(0, 0, 0), "0,00");
    // Writing General over "0,00" clears the format, so the cell reads as it did before any was
    // set.
    ASSERT_TRUE(b.set_format(0, 0, 0, "General"));
    EXPECT_EQ(b.format(0, 0, 0), "");
}

CellStyle rich_style() {
    CellStyle s;
    s.font = "Liberation Serif";
    s.color = 0x112233;
    s.fill = 0xFFEE00;
    s.size = 1600;
    s.bold = s.italic = s.underline = s.strike = s.wrap = true;
    s.h_align = 2;
    s.v_align = 1;
    s.indent = 3;
    // The four borders differ in both colour and style, so two sides swapped in the conversion
    // would fail the comparison.
    s.borders = {Border{0x000000, 1}, Border{0xFF0000, 2}, Border{0x00FF00, 5}, Border{0x0000FF, 13}};
    return s;
}

TEST(BookCells, StylesRoundTripThroughTheKernel) {
    Book b = fresh();
    CellStyle only_fill;
    only_fill.fill = 0x000000;  // a black fill is present, not absent
    CellStyle only_color;
    only_color.color = 0xABCDEF;
    for (const CellStyle& s : {rich_style(), only_fill, only_color}) {
        // Rows 1 to 2 by columns 1 to 3 make six cells. The same cells are painted on each pass,
        // so a style must also remove what the previous one left, such as the font and borders of
        // rich_style.
        ASSERT_TRUE(b.set_style(0, 1, 1, 2, 3, s));
        const auto got = b.range_styles(0, 1, 1, 2, 3);
        ASSERT_EQ(got.size(), 6u);
        for (const auto& g : got) EXPECT_EQ(g, s);
    }
    EXPECT_NE(only_fill, CellStyle{});
}

// Starts as a non-null marker, so the null expected later can only come from a call. It is
// compared and never dereferenced, as the record may be gone once the call returns.
const TavrinelCellStyle* passed_record = reinterpret_cast<const TavrinelCellStyle*>(1);
int record_watch(TavrinelBook* book, uint32_t sheet, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2,
                 const TavrinelCellStyle* style) noexcept {
    passed_record = style;
    return tavrinel_book_set_cell_style(book, sheet, r1, c1, r2, c2, style);
}

TEST(BookCells, DefaultStylePassesNoRecord) {
    KernelGuard guard;
    kernel().set_cell_style = &record_watch;
    Book b = fresh();
    ASSERT_TRUE(b.set_style(0, 0, 0, 1, 1, rich_style()));
    EXPECT_NE(passed_record, nullptr);
    // Painting the default over the rich style hands the kernel a null record, and that has to
    // clear the cells, not leave them as they were.
    ASSERT_TRUE(b.set_style(0, 0, 0, 1, 1, CellStyle{}));
    EXPECT_EQ(passed_record, nullptr);
    for (const auto& s : b.range_styles(0, 0, 0, 1, 1)) EXPECT_EQ(s, CellStyle{});
}

TEST(BookCells, FontNamesCutOnACharacterBoundary) {
    struct Case {
        std::string font;
        std::size_t stored;
    } cases[] = {
        {std::string(70, 'a'), 63},
        {std::string(62, 'a') + "ж" + "b", 62},  // the 63rd byte is inside "ж"
        {std::string(61, 'a') + "ж" + "b", 63},
        {"Arial", 5},
    };
    // The record keeps 63 bytes and a NUL. After 62 letters the two bytes of "ж" would end at byte
    // 64, so it is dropped whole; after 61 it ends at byte 63 and stays, and only the "b" is lost.
    for (const auto& c : cases) {
        CellStyle s;
        s.font = c.font;
        const TavrinelCellStyle r = s.to_ffi();
        EXPECT_EQ(strnlen(r.font, sizeof r.font), c.stored) << c.font;
        EXPECT_EQ(r.font[63], '\0');
        EXPECT_EQ(CellStyle::from_ffi(r).font, c.font.substr(0, c.stored));
    }
}

TEST(BookCells, RecordsFromTheKernel) {
    TavrinelCellStyle r{};
    r.flags = 1 | 16 | 64;
    r.color = 0xFF123456;  // colour bits off: absent
    r.fill = 0xAA00FF00;
    r.border_style[3] = 7;
    r.border_color[3] = 0x01ABCDEF;
    // With no terminator in the array, reading must stop at its size and not run on into the
    // neighbouring fields.
    std::memset(r.font, 'x', sizeof r.font);  // no NUL: all 64 bytes
    const CellStyle s = CellStyle::from_ffi(r);
    EXPECT_TRUE(s.bold && s.wrap && !s.italic);
    EXPECT_FALSE(s.color);
    // The top byte of a stored colour is dropped: 0xAA00FF00 reads as 0x00FF00.
    EXPECT_EQ(s.fill, 0x00FF00u);
    EXPECT_EQ(s.borders[3], (Border{0xABCDEF, 7}));
    EXPECT_EQ(s.font, std::string(64, 'x'));
}

TEST(BookCells, BadRangesPaintAsUnformatted) {
    Book b = fresh();
    EXPECT_EQ(b.range_styles(7, 0, 0, 1, 1), std::vector<CellStyle>(4)) << "a failure gives defaults";
    // This asks for 4001 by 4001 cells, about 16 million. The result is then empty instead of one
    // default per cell, so callers must check the size before indexing.
    EXPECT_TRUE(b.range_styles(0, 0, 0, 4000, 4000).empty()) << "past the kernel's limit nothing is allocated";
    CellStyle bad;
    bad.h_align = 9;
    const auto refused = b.set_style(0, 0, 0, 0, 0, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "h_align вне 0–7 / out of range");
}

TEST(BookCells, SheetList) {
    Book b = fresh();
    EXPECT_EQ(b.sheet_count(), 1u);
    EXPECT_EQ(b.sheet_name(0), "Лист1");
    EXPECT_EQ(b.sheet_name(5), "");
    auto added = b.add_sheet(std::nullopt);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(*added, 1u);
    EXPECT_EQ(b.sheet_name(1), "Лист2");
    ASSERT_TRUE(b.add_sheet("Итоги"));
    // The order here is Лист1, Лист2, Итоги. Moving index 2 to 0 puts Итоги in front, and the
    // rename that follows finds it by its new position.
    ASSERT_TRUE(b.move_sheet(2, 0));
    EXPECT_EQ(b.sheet_name(0), "Итоги");
    ASSERT_TRUE(b.rename_sheet(0, "Сводка"));
    EXPECT_EQ(b.sheet_name(0), "Сводка");
    const auto duplicate = b.add_sheet("Сводка");
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error(), "лист уже есть / sheet exists: Сводка");
    const auto bad = b.add_sheet("a[b");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "недопустимое имя листа / bad sheet name: a[b");
}

}  // namespace TAVRINEL_FILE_LOCAL
