// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/selection.h"
// clang-format on

#include <string>
#include <vector>

namespace x = tavrinel_platform::x11;

namespace TAVRINEL_FILE_LOCAL {

// A view, not a copy: the characters must outlive the span. A temporary string passed straight
// into a call is fine, since it lives until the full expression ends.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each replacement mark is U+FFFD, the bytes ef bf bd. A cut but so far valid start such as e2 82
// becomes one mark, while bytes that can begin nothing valid, as in c0 af or ed a0 80, get one
// each. Some literals are split in two because a hex escape would otherwise swallow a following
// letter such as "b".
TEST(X11SelectionText, Utf8IsRepairedAndEndsAtNul) {
    struct Case {
        const char* what;
        // std::string keeps a NUL inside the data when it is built with an explicit length; a
        // plain literal would end there and the NUL cases would test nothing.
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
        {"a sequence cut by another",
         "\xe2\x82"
         "a",
         "\xef\xbf\xbd"
         "a"},
        {"a surrogate, byte by byte", "\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut short at the end", "ok\xe2\x82", "ok\xef\xbf\xbd"},
        {"NUL ends the text", std::string("a\0b", 3), "a"},
        {"only NULs", std::string("\0\0", 2), ""},
        {"a NUL deep in a long ASCII run", std::string("abcdefghijklmnopqrs\0tuvwxyz", 27), "abcdefghijklmnopqrs"},
        {"a stray byte after a long ASCII run", "abcdefghijklmnopq\xffrstuvwxyz0123",
         "abcdefghijklmnopq\xef\xbf\xbdrstuvwxyz0123"},
        {"Cyrillic after a long ASCII run", "abcdefghijklmnopq Жук", "abcdefghijklmnopq Жук"},
    };
    for (const Case& c : cases) EXPECT_EQ(x::text_from_utf8(bytes(c.in)), c.out) << c.what;
}

TEST(X11SelectionText, Latin1BothWays) {
    // Each Latin-1 byte is the code point of the same number, so e9 becomes é and ff becomes ÿ,
    // two bytes each in UTF-8.
    EXPECT_EQ(x::text_from_latin1(bytes("caf\xe9 \xff")), "café ÿ");
    EXPECT_EQ(x::text_from_latin1(bytes(std::string("a\0b", 3))), "a");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"café", "caf\xe9"}, {"Жук", "???"}, {"€", "?"}, {"👍", "?"}, {"\xff", "?"}, {"ÿ", "\xff"},
    };
    // One question mark stands for one character, not one byte: "Жук" is six bytes and gives
    // three, the four-byte emoji gives one. A byte that is not valid UTF-8 also gives one.
    for (const Case& c : cases) EXPECT_EQ(x::latin1_from_text(c.in), c.out) << c.in;
}

TEST(X11SelectionIncr, ChunksAddUpToTheLimit) {
    // The limit counts bytes and is inclusive: 5 + 5 = 10 is still accepted, 5 + 6 = 11 below is
    // not.
    x::IncrText a(false, 10);
    EXPECT_EQ(a.add(bytes("hello")), x::IncrText::State::More);
    EXPECT_EQ(a.add(bytes("world")), x::IncrText::State::More) << "exactly the limit";
    // An empty chunk is how an INCR transfer signals its end, so it finishes the text instead of
    // adding to it.
    EXPECT_EQ(a.add({}), x::IncrText::State::Done);
    EXPECT_EQ(a.take(), "helloworld");

    x::IncrText b(false, 10);
    EXPECT_EQ(b.add(bytes("hello")), x::IncrText::State::More);
    EXPECT_EQ(b.add(bytes("world!")), x::IncrText::State::TooLarge);
    EXPECT_EQ(b.take(), "") << "what was held is let go";
}

TEST(X11SelectionIncr, SequencesCutBetweenChunksJoin) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        bool latin1;
        std::string expected;
    } cases[] = {
        {"Cyrillic cut after its lead byte", {"\xd0", "\x96ук"}, false, "Жук"},
        {"an emoji in four chunks", {"\xf0", "\x9f", "\x91", "\x8d!"}, false, "👍!"},
        {"cut and never finished", {"a\xe2\x82"}, false, "a\xef\xbf\xbd"},
        {"cut, then something else",
         {"a\xe2", "b"},
         false,
         "a\xef\xbf\xbd"
         "b"},
        {"a NUL in a later chunk ends it", {"ab", std::string("c\0d", 3), "ef"}, false, "abc"},
        {"Latin-1 by chunks", {"caf", "\xe9"}, true, "café"},
    };
    for (const Case& c : cases) {
        // The limit is left at its default, since these cases are only about where the chunks are
        // cut.
        x::IncrText t(c.latin1);
        // A chunk that ends inside a sequence, or that holds the terminating NUL, still answers
        // More: the transfer has to be read to its end even when later chunks, like "ef", are
        // dropped.
        for (const std::string& chunk : c.chunks) ASSERT_EQ(t.add(bytes(chunk)), x::IncrText::State::More) << c.what;
        ASSERT_EQ(t.add({}), x::IncrText::State::Done);
        // Repairing each chunk by itself would turn the lone d0 into a mark. The cut bytes have to
        // wait for the next chunk, and become a mark only when it does not fit or the text ends.
        EXPECT_EQ(t.take(), c.expected) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
