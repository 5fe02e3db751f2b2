/*
 * Pins the byte layout of the decoded workbook record and how its decoder treats damaged input.
 * The expected bytes are assembled by hand from the encoding of an empty workbook, which leads the
 * record, followed by the side data in a fixed order. Round trips then show that what is written
 * reads back, and forged or shortened records show which error each kind of damage gives. A change
 * to the order or form of the fields has to be matched in these byte lists.
 */
#include "tavrinel-ffi/sandbox/decoded_book.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ffi::sandbox::CellKey;
using tavrinel_ffi::sandbox::DecodedBook;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;
namespace compat = tavrinel_calc_xlsx::compat;
namespace style = tavrinel_calc_xlsx::style;

Bytes encoded(const DecodedBook& b) {
    Bytes out;
    b.put(out);
    return out;
}

// The head shared by the hand-made records below; the bytes added after it begin with the formats
// count.
Bytes empty_book() {
    return tavrinel_wire::encode(tavrinel_calc::book::Workbook{});
}

// Takes ints so that counts, 0x80 and 'A' can stand in one list without casts; each is cut down to
// a byte.
Bytes with(Bytes head, std::initializer_list<int> tail) {
    for (int v : tail) head.push_back(static_cast<std::uint8_t>(v));
    return head;
}

Bytes then(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Styles with different fills compare unequal, which lets a test tell which cell received which
// style.
style::CellStyle bold_in(std::uint32_t fill) {
    style::CellStyle s;
    s.bold = true;
    s.fill = fill;
    return s;
}

TEST(DecodedBook, EmptyMapsAreOneZeroByteEach) {
    // formats, styles, font, layouts, theme, pivot caches, properties, drawing;
    // then the empty pass-through record and no notices.
    Bytes want = then(with(empty_book(), {0, 0, 0, 0, 0, 0, 0, 0}), tavrinel_wire::encode(compat::Passthrough{}));
    want.push_back(0);
    EXPECT_EQ(encoded(DecodedBook{}), want);
    // Empty shared handles read back as the empty record and list.
    auto back = tavrinel_wire::decode<DecodedBook>(want);
    ASSERT_TRUE(back) << back.error().display();
    // Both handles must be set even for an empty record, as the lines below read through them.
    ASSERT_TRUE(back->passthrough && back->notices);
    EXPECT_EQ(*back->passthrough, compat::Passthrough{});
    EXPECT_TRUE(back->notices->empty());
}

TEST(DecodedBook, EncodingDoesNotDependOnFillOrder) {
    // Deliberately out of order, so neither direction of filling matches a sorted one.
    const CellKey keys[] = {{1, 0, 0}, {0, 5, 2}, {0, 5, 1}, {0, 0, 7}, {2, 1, 1}};
    DecodedBook forward, backward;
    std::uint32_t fill = 0;
    for (const auto& k : keys) {
        forward.formats[k] = "0.00";
        forward.styles[k] = bold_in(++fill);
    }
    // The fill numbers run back along with the keys. After the first loop fill is 5, the number
    // {2, 1, 1} received, and the reverse walk starts at that key with 5, so both books hold the
    // same style at each key.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        backward.formats[*it] = "0.00";
        backward.styles[*it] = bold_in(fill--);
    }
    forward.default_font = backward.default_font = std::pair{std::string("Calibri"), 1100u};
    EXPECT_EQ(encoded(forward), encoded(backward));
    auto back = tavrinel_wire::decode<DecodedBook>(encoded(forward));
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(encoded(*back), encoded(forward));
}

// Cells mostly repeat the style before them; the encoding stays the styles
// map's own, each entry in full, and reads back entry for entry.
TEST(DecodedBook, RunsOfEqualStylesKeepTheMapsEncoding) {
    style::CellStyle named;
    named.font_name = "Arial";
    named.borders[3] = {style::LineStyle::Thin, 0x123456};
    // Equal to the style before it up to its last field: a comparison that stopped early would
    // take the two for a repeat and lose the hidden flag.
    style::CellStyle last_differs = named;
    last_differs.hidden = true;
    struct Case {
        const char* name;
        std::vector<style::CellStyle> run;
    } cases[] = {
        {"defaults", {style::CellStyle{}, style::CellStyle{}, style::CellStyle{}}},
        {"a run after a default", {style::CellStyle{}, named, named, named}},
        {"only the last field differs", {named, last_differs, named, last_differs, last_differs}},
        {"no two alike", {bold_in(1), bold_in(2), bold_in(1), style::CellStyle{}}},
    };
    for (const auto& c : cases) {
        DecodedBook b;
        std::uint32_t row = 0;
        // One cell per row in a single column, so the map keeps the styles in the order the case
        // lists them.
        for (const auto& s : c.run) b.styles[CellKey{0, row++, 3}] = s;
        // The zero is the empty formats map, which comes before the styles. The styles are encoded
        // on their own as a plain map, and the book must produce those same bytes.
        Bytes want = then(with(empty_book(), {0}), tavrinel_wire::encode(b.styles));
        Bytes got = encoded(b);
        // The rest of the record follows the styles, so just the front is compared; the size is
        // checked first because the slice below would otherwise run past the end.
        ASSERT_GE(got.size(), want.size()) << c.name;
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(want.size())), want) << c.name;
        auto back = tavrinel_wire::decode<DecodedBook>(got);
        ASSERT_TRUE(back) << c.name << ": " << back.error().display();
        EXPECT_EQ(back->styles, b.styles) << c.name;
        // A repeat cut short is no repeat.
        for (std::size_t n = 0; n < got.size(); ++n)
            EXPECT_FALSE(tavrinel_wire::decode<DecodedBook>(std::span(got).first(n))) << c.name << " cut at " << n;
    }
}

TEST(DecodedBook, RefusesForgedRecords) {
    struct Case {
        const char* name;
        Bytes bytes;
        WireError error;
    };
    // Numbers are written seven bits to a byte, lowest first, so 0x80 four times and then 0x10 is
    // 16 * 2^28 = 2^32, one more than 32 bits hold. A count of 9 with two bytes left is refused as
    // a limit. The zeros in front of a marker stand for the empty fields before it: the theme is
    // the fifth and the drawing the eighth.
    const Case cases[] = {
        {"formats count beyond the bytes", with(empty_book(), {9, 0, 0}), WireError::limit("length")},
        {"styles count beyond the bytes", with(empty_book(), {0, 9, 0, 0}), WireError::limit("length")},
        {"default font byte 2", with(empty_book(), {0, 0, 2}), WireError::invalid("option")},
        {"row of 2^32", with(empty_book(), {1, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0}), WireError::invalid("u32")},
        {"column of 2^32", with(empty_book(), {1, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0}), WireError::invalid("u32")},
        {"style row of 2^32", with(empty_book(), {0, 1, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0}),
         WireError::invalid("u32")},
        {"font size of 2^32", with(empty_book(), {0, 0, 1, 1, 'A', 0x80, 0x80, 0x80, 0x80, 0x10}),
         WireError::invalid("u32")},
        {"theme marker 2", with(empty_book(), {0, 0, 0, 0, 2}), WireError::invalid("option")},
        {"drawing marker 2", with(empty_book(), {0, 0, 0, 0, 0, 0, 0, 2}), WireError::invalid("option")},
        {"format text not UTF-8", with(empty_book(), {1, 0, 0, 0, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0}),
         WireError::invalid("utf-8")},
    };
    for (const auto& c : cases) {
        auto got = tavrinel_wire::decode<DecodedBook>(c.bytes);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), c.error) << c.name << ": " << got.error().display();
    }
}

TEST(DecodedBook, CutAnywhereIsRefused) {
    // Fields of different kinds are filled, so the cuts fall inside texts, byte blocks, options
    // and lists and not just between zero counts.
    DecodedBook b;
    b.formats[{0, 1, 2}] = "0%";
    b.default_font = std::pair{std::string("Arial"), 1000u};
    b.theme = std::make_shared<const Bytes>(Bytes{'<', 't', '/', '>'});
    b.pivot_caches = {{"1", "xl/pivotCache/pivotCacheDefinition1.xml"}};
    b.property_parts = {{"core", Bytes{'x'}}};
    b.drawing = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>();
    b.styles[{0, 1, 2}] = bold_in(0xFF0000);
    compat::Passthrough kept;
    kept.code_name = "ЭтаКнига";
    b.passthrough = std::make_shared<const compat::Passthrough>(kept);
    b.notices = std::make_shared<const std::vector<compat::Notice>>(
        std::vector{compat::Notice{"Смарт-теги", "smarttags", false}});
    Bytes whole = encoded(b);
    auto back = tavrinel_wire::decode<DecodedBook>(whole);
    // The whole record has to decode first, or the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->styles, b.styles);
    EXPECT_EQ(*back->passthrough, kept);
    EXPECT_EQ(*back->notices, *b.notices);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        auto cut = tavrinel_wire::decode<DecodedBook>(std::span(whole).first(n));
        ASSERT_FALSE(cut) << "cut at " << n;
        // Two kinds are allowed because it depends on where the cut falls: a value that ends early
        // is truncated, while a length or count that promises more than what is left is a limit.
        // Other kinds would mean the cut bytes were read as something else.
        EXPECT_TRUE(cut.error().kind() == WireError::Kind::Truncated || cut.error().kind() == WireError::Kind::Limit)
            << "cut at " << n << ": " << cut.error().display();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
