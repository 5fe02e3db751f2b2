#include "tavrinel-ffi/sandbox/decoded_book.h"

#include <gtest/gtest.h>

namespace {

using tavrinel_ffi::sandbox::CellKey;
using tavrinel_ffi::sandbox::DecodedBook;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

Bytes encoded(const DecodedBook& b) {
    Bytes out;
    b.put(out);
    return out;
}

Bytes empty_book() {
    return tavrinel_wire::encode(tavrinel_calc::book::Workbook{});
}

Bytes with(Bytes head, std::initializer_list<int> tail) {
    for (int v : tail) head.push_back(static_cast<std::uint8_t>(v));
    return head;
}

TEST(DecodedBook, EmptyMapsAreOneZeroByteEach) {
    EXPECT_EQ(encoded(DecodedBook{}), with(empty_book(), {0, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodedBook, EncodingDoesNotDependOnFillOrder) {
    const CellKey keys[] = {{1, 0, 0}, {0, 5, 2}, {0, 5, 1}, {0, 0, 7}, {2, 1, 1}};
    DecodedBook forward, backward;
    for (const auto& k : keys) forward.formats[k] = "0.00";
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) backward.formats[*it] = "0.00";
    forward.default_font = backward.default_font = std::pair{std::string("Calibri"), 1100u};
    EXPECT_EQ(encoded(forward), encoded(backward));
    auto back = tavrinel_wire::decode<DecodedBook>(encoded(forward));
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(encoded(*back), encoded(forward));
}

TEST(DecodedBook, RefusesForgedRecords) {
    struct Case {
        const char* name;
        Bytes bytes;
        WireError error;
    };
    const Case cases[] = {
        {"formats count beyond the bytes", with(empty_book(), {9, 0, 0}), WireError::limit("length")},
        {"default font byte 2", with(empty_book(), {0, 2}), WireError::invalid("option")},
        {"row of 2^32", with(empty_book(), {1, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0}), WireError::invalid("u32")},
        {"column of 2^32", with(empty_book(), {1, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10, 0}), WireError::invalid("u32")},
        {"font size of 2^32", with(empty_book(), {0, 1, 1, 'A', 0x80, 0x80, 0x80, 0x80, 0x10}),
         WireError::invalid("u32")},
        {"theme marker 2", with(empty_book(), {0, 0, 0, 2}), WireError::invalid("option")},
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
    DecodedBook b;
    b.formats[{0, 1, 2}] = "0%";
    b.default_font = std::pair{std::string("Arial"), 1000u};
    b.theme = std::make_shared<const Bytes>(Bytes{'<', 't', '/', '>'});
    b.pivot_caches = {{"1", "xl/pivotCache/pivotCacheDefinition1.xml"}};
    b.property_parts = {{"core", Bytes{'x'}}};
    b.drawing = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>();
    Bytes whole = encoded(b);
    ASSERT_TRUE(tavrinel_wire::decode<DecodedBook>(whole));
    for (std::size_t n = 0; n < whole.size(); ++n) {
        auto cut = tavrinel_wire::decode<DecodedBook>(std::span(whole).first(n));
        ASSERT_FALSE(cut) << "cut at " << n;
        EXPECT_TRUE(cut.error().kind() == WireError::Kind::Truncated || cut.error().kind() == WireError::Kind::Limit)
            << "cut at " << n << ": " << cut.error().display();
    }
}

}  // namespace
