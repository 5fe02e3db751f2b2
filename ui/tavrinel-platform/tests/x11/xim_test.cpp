// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/xim.h"
// clang-format on

#include <cmath>
#include <limits>

namespace x = tavrinel_platform::x11;
namespace tp = tavrinel_platform;

namespace TAVRINEL_FILE_LOCAL {

TEST(X11ImeArea, DevicePixelsTruncateAndSaturate) {
    const double nan = std::nan("");
    const double big = 1e12;
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        tp::Rect area;
        double scale;
        x::ImeRect expected;
    } cases[] = {
        {"150 %", {10, 20, 2, 18}, 1.5, {15, 30, 18, 57}},
        {"truncated towards zero", {0.9, -0.9, 1.3, 2.2}, 1, {0, 0, 2, 1}},
        {"not a number is 0", {nan, 5, 1, nan}, 1, {0, 5, 0, 0}},
        {"saturated", {big, -big, big, 0}, 2, {max, min, max, min}},
    };
    for (const Case& c : cases) EXPECT_EQ(x::ime_rect(c.area, c.scale), c.expected) << c.what;
}

TEST(X11ImeArea, HandedOnOnlyWhenItChanges) {
    x::ImeArea area;
    const auto first = area.update({10, 20, 2, 18}, 1.5);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->x, 15);
    EXPECT_EQ(first->y, 57);
    EXPECT_FALSE(area.update({10, 20, 2, 18}, 1.5).has_value()) << "the same four values";
    EXPECT_TRUE(area.update({10, 20, 2, 19}, 1.5).has_value()) << "the height alone changed";
    EXPECT_FALSE(area.update({10, 20, 2, 19}, 1.5).has_value());
    const double nan = std::nan("");
    EXPECT_TRUE(area.update({nan, 0, 0, 0}, 1).has_value());
    EXPECT_FALSE(area.update({nan, 0, 0, 0}, 1).has_value()) << "not a number twice is no change";
}

TEST(X11Preedit, DrawEditsTheCompositionByCharacters) {
    struct Case {
        const char* what;
        std::u32string before;
        long first, length;
        std::u32string text;
        std::u32string expected;
    } cases[] = {
        {"insert into nothing", U"", 0, 0, U"a", U"a"},
        {"replace the whole", U"a", 0, 1, U"á", U"á"},
        {"delete the tail", U"abc", 1, 2, U"", U"a"},
        {"insert in the middle", U"ac", 1, 0, U"b", U"abc"},
        {"a character outside the basic plane counts once", U"😀b", 1, 1, U"c", U"😀c"},
        {"a change past the end is clamped", U"ab", 5, 9, U"c", U"abc"},
        {"negative fields are clamped", U"ab", -3, -1, U"c", U"cab"},
        {"a length past the end deletes to it", U"abc", 1, 100, U"", U"a"},
    };
    for (Case& c : cases) {
        x::apply_preedit_change(c.before, c.first, c.length, c.text);
        EXPECT_EQ(c.before, c.expected) << c.what;
    }
}

TEST(X11Preedit, CompositionIsCapped) {
    std::u32string composition;
    x::apply_preedit_change(composition, 0, 0, std::u32string(10000, U'x'));
    EXPECT_EQ(composition.size(), x::max_composition_chars) << "one huge draw";
    x::apply_preedit_change(composition, 4000, 0, std::u32string(500, U'y'));
    EXPECT_EQ(composition.size(), x::max_composition_chars) << "growing past the cap";
    EXPECT_EQ(composition[3999], U'x');
    EXPECT_EQ(composition[4000], U'y');
}

TEST(X11Preedit, TextConvertsBothWays) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u32string utf32;
    } cases[] = {
        {"ASCII", "a'", U"a'"},
        {"two, three and four bytes", "я日😀", U"я日😀"},
        {"an invalid byte is U+FFFD",
         "a\xff"
         "b",
         U"a\ufffdb"},
        {"a cut sequence is U+FFFD", "a\xe6\x97", U"a\ufffd"},
    };
    for (const Case& c : cases) EXPECT_EQ(x::utf32_of(c.utf8), c.utf32) << c.what;
    EXPECT_EQ(x::utf8_of(U"я日😀"), "я日😀");
    EXPECT_EQ(x::utf8_of(std::u32string{0xd800, 0x110000}), "\xef\xbf\xbd\xef\xbf\xbd") << "not characters";
}

TEST(X11Preedit, DrawTextTakesTheDeclaredLength) {
    std::wstring wide = L"日本語";
    std::string bytes = "я日😀x";
    auto text_of = [](bool is_wide, unsigned short length, wchar_t* w, char* b) {
        XIMText t{};
        t.length = length;
        t.encoding_is_wchar = is_wide;
        if (is_wide)
            t.string.wide_char = w;
        else
            t.string.multi_byte = b;
        return t;
    };
    struct Case {
        const char* what;
        XIMText text;
        std::u32string want;
    } cases[] = {
        {"wide characters", text_of(true, 3, wide.data(), nullptr), U"日本語"},
        {"wide, cut to the length", text_of(true, 2, wide.data(), nullptr), U"日本"},
        {"multibyte, cut to the length in characters", text_of(false, 3, nullptr, bytes.data()), U"я日😀"},
        {"multibyte shorter than its length", text_of(false, 40, nullptr, bytes.data()), U"я日😀x"},
        {"no string", text_of(false, 3, nullptr, nullptr), U""},
        {"length 0", text_of(true, 0, wide.data(), nullptr), U""},
    };
    for (const Case& c : cases) EXPECT_EQ(x::preedit_text(&c.text), c.want) << c.what;
    EXPECT_EQ(x::preedit_text(nullptr), U"") << "a deletion sends no text";
}

}  // namespace TAVRINEL_FILE_LOCAL
