/*
 * Fixes the byte format of a SheetLayout snapshot and the rules for the sizes and names looked up
 * in a layout. Expected bytes are put together by hand from concat, zeros and with_head, then
 * compared with encode and read back through take_all_of. Fields carry no names or tags in the
 * bytes, so their order is the format: moving one in the encoder breaks these tests and the
 * reading of stored snapshots. Damaged bytes must end in a particular WireError, not in a layout
 * with gaps. The last tests leave the bytes aside and work on the struct alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace filter = tavrinel_calc_xlsx::filter;
namespace protect = tavrinel_calc_xlsx::protect;
namespace validation = tavrinel_calc_xlsx::validation;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

namespace TAVRINEL_FILE_LOCAL {

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes zeros(std::size_t n) {
    return Bytes(n, 0);
}

// The bytes of a default side model with `fields` standing in for fields
// 1 to 20, so that one field at a time can be set. The last zero is the
// absent chartsheet group, after the breaks; the grid lines are shown.
Bytes with_head(const Bytes& head) {
    return concat({head,
                   tavrinel_wire::encode(tavrinel_calc_xlsx::print::PageSetup{}),
                   zeros(5),
                   tavrinel_wire::encode(tavrinel_calc_xlsx::raw::RawSheet{}),
                   zeros(6),
                   {0x01}});
}

// Reads one layout and does not itself compare the position with the length, so a test that cares
// about bytes left over has to check `used`. The position is reported after a failed read too.
tavrinel_wire::Result<sl::SheetLayout> take_all_of(const Bytes& b, std::size_t* used = nullptr) {
    tavrinel_wire::Reader r(b);
    auto v = sl::SheetLayout::take(r);
    if (used) *used = r.pos();
    return v;
}

// Where fields 1 to 20 would stand: 21 zero bytes by default (frozen is two).
Bytes default_head() {
    return zeros(21);
}

// Each empty list, absent option and false flag takes one zero byte, which is why the default is
// mostly zeros. Comparing `used` with the length shows that decoding stops exactly at the end.
TEST(SheetLayoutSnapshot, DefaultBytes) {
    Bytes expected = with_head(default_head());
    EXPECT_EQ(tavrinel_wire::encode(sl::SheetLayout{}), expected);
    std::size_t used = 0;
    auto back = take_all_of(expected, &used);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sl::SheetLayout{});
    EXPECT_EQ(used, expected.size());
}

// Each case replaces the zero of one field and leaves the others, so the number of zeros in front
// gives the field's offset: 4 for widths, 16 for merges, 17 for frozen, 19 for the filter. A width
// entry is the count, the key and the double's eight bytes, lowest first.
TEST(SheetLayoutSnapshot, FieldExamples) {
    struct Case {
        const char* what;
        std::function<void(sl::SheetLayout&)> set;
        Bytes head;  // fields 1 to 20
    } cases[] = {
        {"col_widths {3: 8.43}", [](sl::SheetLayout& s) { s.col_widths[3] = 8.43; },
         concat({zeros(4), {0x01, 0x03, 0x5c, 0x8f, 0xc2, 0xf5, 0x28, 0xdc, 0x20, 0x40}, zeros(16)})},
        {"merges [A1:B2]",
         [](sl::SheetLayout& s) {
             s.merges.push_back({0, 0, 1, 1});
         },
         concat({zeros(16), {0x01, 0x00, 0x00, 0x01, 0x01}, zeros(4)})},
        {"frozen (1, 0)",
         [](sl::SheetLayout& s) {
             s.frozen = {1, 0};
         },
         concat({zeros(17), {0x01, 0x00}, zeros(2)})},
        {"frozen (300, 0)",
         [](sl::SheetLayout& s) {
             // Integers take seven bits per byte, lowest group first, with the high bit set while
             // more follow: 300 is 2 * 128 + 44, written 0xac 0x02.
             s.frozen = {300, 0};
         },
         concat({zeros(17), {0xac, 0x02, 0x00}, zeros(2)})},
        {"autofilter A1:D10",
         [](sl::SheetLayout& s) {
             s.autofilter = sl::AutoFilter{{0, 0, 9, 3}, {}, {}, {}, {}};
         },
         concat({zeros(19), {0x01, 0x00, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x00}, zeros(1)})},
        {"autofilter A1:D10, button 1 hidden",
         [](sl::SheetLayout& s) {
             // Compared with the case above, the last of the four zero counts becomes 1, followed
             // by the column, the hidden flag and a zero for the absent option.
             s.autofilter = sl::AutoFilter{{0, 0, 9, 3}, {}, {}, {}, {{1, {true, std::nullopt}}}};
         },
         concat({zeros(19), {0x01, 0x00, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00}, zeros(1)})},
    };
    for (const auto& c : cases) {
        sl::SheetLayout s;
        c.set(s);
        Bytes expected = with_head(c.head);
        EXPECT_EQ(tavrinel_wire::encode(s), expected) << c.what;
        auto back = take_all_of(expected);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(*back, s) << c.what;
    }
}

TEST(SheetLayoutSnapshot, DefaultTableLook) {
    sl::SheetLayout s;
    s.table_looks["table1"] = sl::TableLook{};
    // A count of one, then the name and the style name, each led by its length: 6 for "table1" and
    // 0x11, that is 17, for the style.
    Bytes look = {0x01, 0x06, 't', 'a', 'b', 'l', 'e', '1', 0x11};
    for (char c : std::string("TableStyleMedium2")) look.push_back(std::uint8_t(c));
    // The flags, no totals and no filter of its own.
    look.insert(look.end(), {0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    Bytes expected = concat({default_head(),
                             tavrinel_wire::encode(tavrinel_calc_xlsx::print::PageSetup{}),
                             zeros(2),
                             look,
                             zeros(2),
                             tavrinel_wire::encode(tavrinel_calc_xlsx::raw::RawSheet{}),
                             zeros(6),
                             {0x01}});
    EXPECT_EQ(tavrinel_wire::encode(s), expected);
}

TEST(SheetLayoutSnapshot, DecodingErrors) {
    auto invalid = [](std::string_view w) { return WireError::invalid(w); };
    // The fifth byte is shifted by 28 bits, and 0x10 there gives 16 * 2^28, one more than a u32
    // can hold.
    Bytes big_u32 = {0x80, 0x80, 0x80, 0x80, 0x10};  // 2^32
    // The zeros after a bad value give the reader enough to go on with, so the error comes from
    // the value and not from the end of input. A count of 1000 is refused against the bytes that
    // are left, before any merge is read; hence the limit error. The tenth byte of a varint has
    // room for one bit of a 64-bit number, so 2 is too much there. The password 0x80 0x80 0x04 is
    // 65536, just above u16.
    struct Case {
        const char* what;
        Bytes bytes;
        WireError error;
    } cases[] = {
        {"summary_above 2", with_head(concat({zeros(14), {0x02}, zeros(6)})), invalid("bool")},
        {"autofilter tag 2", with_head(concat({zeros(19), {0x02}, zeros(1)})), invalid("option")},
        {"first option tag 2", with_head(concat({{0x02}, zeros(20)})), invalid("option")},
        {"merges count 1000 with few bytes", concat({zeros(16), {0xe8, 0x07}, zeros(20)}), WireError::limit("length")},
        {"area bound 2^32", concat({zeros(16), {0x01}, big_u32, zeros(40)}), invalid("u32")},
        {"frozen 2^32", concat({zeros(17), big_u32, zeros(40)}), invalid("u32")},
        {"varint with a tenth byte above 1",
         concat({zeros(17), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}, zeros(40)}),
         invalid("varint")},
        {"empty input", {}, WireError::truncated()},
        {"sheet protection flag 2", with_head(concat({zeros(8), {0x01, 0x02}, zeros(11)})), invalid("bool")},
        {"legacy password above u16",
         with_head(concat({zeros(8), {0x01, 0x00, 0x00, 0x00, 0x01, 0x80, 0x80, 0x04}, zeros(11)})), invalid("u16")},
    };
    for (const auto& c : cases) {
        auto r = take_all_of(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what << ": " << r.error().display();
    }
}

TEST(SheetLayoutSnapshot, RepeatsInSetsAndMaps) {
    // hidden_cols written as 5, 2, 5; col_widths with key 4 twice.
    Bytes head =
        concat({zeros(4), {0x02, 0x04}, zeros(8), {0x04}, zeros(8), {0x00, 0x03, 0x05, 0x02, 0x05}, zeros(14)});
    double one = 1.0, two = 2.0;
    // The count is at offset 4 and the first key at 5, so its double starts at 6; the second key
    // is at 14 and its double at 15. The copy uses the machine's byte order, which has to be
    // lowest byte first to match the format.
    std::memcpy(head.data() + 6, &one, 8);
    std::memcpy(head.data() + 15, &two, 8);
    auto s = take_all_of(with_head(head));
    ASSERT_TRUE(s) << s.error().display();
    EXPECT_EQ(s->hidden_cols, (std::set<std::uint32_t>{2, 5}));
    EXPECT_EQ(s->col_widths, (std::map<std::uint32_t, double>{{4, 2.0}}));
}

// DateGroup cannot hold such a year, so it is put into the encoded bytes instead. 2024 takes two
// bytes and 70000 three, which is why the buffer is rebuilt around the year and not overwritten.
TEST(SheetLayoutSnapshot, DateGroupYearAboveU16) {
    sl::SheetLayout s;
    s.autofilter = sl::AutoFilter{{0, 0, 9, 3}, {}, {{0, {filter::DateGroup{2024, 1, 0}}}}, {}};
    Bytes b = tavrinel_wire::encode(s);
    Bytes year = tavrinel_wire::encode(std::uint16_t(2024));
    auto at = std::search(b.begin(), b.end(), year.begin(), year.end());
    ASSERT_NE(at, b.end());
    Bytes forged(b.begin(), at);
    Bytes y70000 = tavrinel_wire::encode(std::uint32_t(70000));
    forged.insert(forged.end(), y70000.begin(), y70000.end());
    forged.insert(forged.end(), at + std::ptrdiff_t(year.size()), b.end());
    auto r = take_all_of(forged);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), WireError::invalid("u16"));
}

// No shorter beginning of a snapshot may pass as a layout, not even one that lacks just the final
// grid lines byte. The fields set here put cuts inside numbers, strings and lists. A cut soon
// after a count shows as the length limit, other cuts as truncation.
TEST(SheetLayoutSnapshot, CutAnywhereFails) {
    sl::SheetLayout s;
    s.col_widths[2] = 10;
    s.merges.push_back({0, 0, 1, 1});
    s.comments[{3, 4}] = {"Ann", "note"};
    s.validations.push_back({{{0, 0, 4, 0}}, validation::ValidationKind::List});
    s.validations.back().formula1 = "\"a,b\"";
    s.table_looks["t"] = sl::TableLook{};
    Bytes b = tavrinel_wire::encode(s);
    for (std::size_t n = 0; n < b.size(); ++n) {
        Bytes cut(b.begin(), b.begin() + std::ptrdiff_t(n));
        auto r = take_all_of(cut);
        ASSERT_FALSE(r) << n;
        EXPECT_TRUE(r.error().kind() == WireError::Kind::Truncated || r.error() == WireError::limit("length"))
            << n << ": " << r.error().display();
    }
}

TEST(SheetLayoutSnapshot, DrawingsReadAsNewHandles) {
    auto d = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>(
        tavrinel_calc_xlsx::drawing::Drawing{"xl/drawings/drawing1.xml", {{"xl/drawings/drawing1.xml", {1, 2}, "t"}}});
    sl::SheetLayout a;
    a.drawing = d;
    a.pivot_part = d;
    auto back = take_all_of(tavrinel_wire::encode(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->drawing, *d);
    // Both fields held one handle before encoding, but the drawing is written out twice and read
    // as two objects. Code must compare drawings by content after loading, not by pointer.
    EXPECT_NE(back->drawing, back->pivot_part);
    EXPECT_EQ(*back->drawing, *back->pivot_part);
}

// A column's own width wins over the default width; with a base width of 10 alone the result is
// 10.71. For rows the custom height wins, then the default height, then 15. The height in
// row_heights never decides: 30 there still gives 15 or the default of 20.
TEST(SheetLayout, EffectiveSizes) {
    struct Case {
        const char* what;
        std::function<void(sl::SheetLayout&)> set;
        double width;
        double height;
    } cases[] = {
        {"default", [](sl::SheetLayout&) {}, 8.43, 15},
        {"base width 10", [](sl::SheetLayout& s) { s.base_col_width = 10; }, 10.71, 15},
        {"default width 12.5", [](sl::SheetLayout& s) { s.default_col_width = 12.5; }, 12.5, 15},
        {"file height alone", [](sl::SheetLayout& s) { s.row_heights[0] = 30; }, 8.43, 15},
        {"file height with default height",
         [](sl::SheetLayout& s) {
             s.row_heights[0] = 30;
             s.default_row_height = 20;
         },
         8.43, 20},
        {"custom height wins",
         [](sl::SheetLayout& s) {
             s.row_heights[0] = 30;
             s.custom_row_heights[0] = 40;
         },
         8.43, 40},
        {"own width",
         [](sl::SheetLayout& s) {
             s.col_widths[0] = 3;
             s.default_col_width = 12.5;
         },
         3, 15},
    };
    for (const auto& c : cases) {
        sl::SheetLayout s;
        c.set(s);
        EXPECT_DOUBLE_EQ(s.col_width(0), c.width) << c.what;
        EXPECT_DOUBLE_EQ(s.row_height(0), c.height) << c.what;
    }
}

// table_look lowers the name it is given, Cyrillic included, but the keys are used as stored, so
// whoever fills table_looks must lower them first. The final check shows that a lookup adds no key
// under the original spelling.
TEST(SheetLayout, TableLooksByLowerCaseName) {
    sl::SheetLayout s;
    s.table_looks["sales"] = sl::TableLook{};
    s.table_looks["продажи"] = sl::TableLook{};
    EXPECT_NE(s.table_look("Sales"), nullptr);
    EXPECT_NE(s.table_look("Продажи"), nullptr);
    EXPECT_EQ(s.table_looks.count("Sales"), 0u);
}

// Copying a layout copies its maps and lists but only the handle of a drawing, hence the use count
// of 2. Sharing does not let one copy change the other, because the handle points to a const
// Drawing.
TEST(SheetLayout, CopiesShareDrawingsOnly) {
    sl::SheetLayout a;
    a.drawing = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>();
    a.col_widths[1] = 5;
    sl::SheetLayout b = a;
    EXPECT_EQ(a.drawing.get(), b.drawing.get());
    EXPECT_EQ(a.drawing.use_count(), 2);
    b.col_widths[1] = 6;
    b.merges.push_back({0, 0, 1, 1});
    b.comments[{0, 0}] = {"a", "b"};
    EXPECT_EQ(a.col_widths.at(1), 5);
    EXPECT_TRUE(a.merges.empty());
    EXPECT_TRUE(a.comments.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
