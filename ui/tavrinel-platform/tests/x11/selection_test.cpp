// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/selection.h"
// clang-format on

#include <string>
#include <vector>

namespace x = tavrinel_platform::x11;

namespace {

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(X11SelectionText, Utf8IsRepairedAndEndsAtNul) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"well-formed", "Ж漢👍", "Ж漢👍"},
        {"a stray byte",
         "a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong three bytes", "\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"a sequence cut by another", "\xe2\x82" "a", "\xef\xbf\xbd" "a"},
        {"a surrogate, byte by byte", "\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut short at the end", "ok\xe2\x82", "ok\xef\xbf\xbd"},
        {"NUL ends the text", std::string("a\0b", 3), "a"},
        {"only NULs", std::string("\0\0", 2), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(x::text_from_utf8(bytes(c.in)), c.out) << c.what;
}

TEST(X11SelectionText, Latin1BothWays) {
    EXPECT_EQ(x::text_from_latin1(bytes("caf\xe9 \xff")), "café ÿ");
    EXPECT_EQ(x::text_from_latin1(bytes(std::string("a\0b", 3))), "a");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"café", "caf\xe9"}, {"Жук", "???"}, {"€", "?"}, {"👍", "?"}, {"\xff", "?"}, {"ÿ", "\xff"},
    };
    for (const Case& c : cases) EXPECT_EQ(x::latin1_from_text(c.in), c.out) << c.in;
}

TEST(X11SelectionIncr, ChunksAddUpToTheLimit) {
    x::IncrAssembly a(10);
    EXPECT_EQ(a.add(bytes("hello")), x::IncrAssembly::State::More);
    EXPECT_EQ(a.add(bytes("world")), x::IncrAssembly::State::More) << "exactly the limit";
    EXPECT_EQ(a.add({}), x::IncrAssembly::State::Done);
    const std::vector<std::uint8_t> got = a.take();
    EXPECT_EQ(std::string(got.begin(), got.end()), "helloworld");

    x::IncrAssembly b(10);
    EXPECT_EQ(b.add(bytes("hello")), x::IncrAssembly::State::More);
    EXPECT_EQ(b.add(bytes("world!")), x::IncrAssembly::State::TooLarge);
    EXPECT_EQ(b.size(), 0u) << "what was held is let go";
}

}  // namespace
