/*
 * Checks the encoding that carries file paths between processes: native_bytes turns a path into
 * little-endian UTF-16 bytes and native_path turns them back. The first test goes both ways, while
 * the second feeds native_path input that native_bytes would not produce.
 */
#include "tavrinel-hub/model/path_bytes.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::content_worker;

// Writes each unit low byte first, so 0x0434 becomes 34 04. Characters beyond U+FFFF must be
// passed as their two surrogates.
std::vector<std::uint8_t> units(std::initializer_list<char16_t> list) {
    std::vector<std::uint8_t> out;
    for (char16_t u : list) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

// Every path the system allows crosses a frame and comes back byte for byte;
// a valid name crosses as its UTF-16 and each stray byte as U+DC80 + byte.
TEST(PathBytes, EveryPathComesBack) {
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::uint8_t> wire;
    };
    // ED A0 80 would decode to the surrogate U+D800, which is not valid UTF-8, so its three bytes
    // are escaped one by one. Literals are split after \xFF because a hex escape would swallow the
    // "b" that follows.
    const Case cases[] = {
        {"ASCII", "/home/a.txt", units({'/', 'h', 'o', 'm', 'e', '/', 'a', '.', 't', 'x', 't'})},
        {"Cyrillic", "/д", units({'/', 0x0434})},
        {"beyond the BMP", "/\xF0\x9F\x98\x80", units({'/', 0xD83D, 0xDE00})},
        {"a lone 0x80", "/\x80", units({'/', 0xDC80})},
        {"a lone 0xFF",
         "/a\xFF"
         "b",
         units({'/', 'a', 0xDCFF, 'b'})},
        {"a cut sequence", "/\xD0", units({'/', 0xDCD0})},
        {"an encoded surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"a stray byte after a pair", "\xF0\x9F\x98\x80\x80", units({0xD83D, 0xDE00, 0xDC80})},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wire = native_bytes(std::filesystem::path(c.path));
        EXPECT_EQ(wire, c.wire);
        auto back = native_path(wire);
        // Stops before back is dereferenced without a value.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->native(), c.path);
    }
}

TEST(PathBytes, WhatOnlyAnotherWriterSends) {
    // Lone surrogates other than the byte escapes stay distinct.
    auto high = native_path(units({'a', 0xD800, 'b'}));
    ASSERT_TRUE(high.has_value());
    EXPECT_EQ(high->native(),
              "a\xED\xA0\x80"
              "b");
    // 0xDC41 lies below the escape range that starts at 0xDC80, so it stands for no stray byte and
    // becomes the three-byte form ED B1 81.
    auto low = native_path(units({0xDC41}));
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(low->native(), "\xED\xB1\x81");
    // A unit takes two bytes, so an odd length can't be split into units and is refused.
    for (std::size_t odd : {1u, 3u, 7u}) {
        auto got = native_path(std::vector<std::uint8_t>(odd, 'a'));
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, "path encoding");
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
