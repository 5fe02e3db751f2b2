#include "tavrinel-unicode/utf8_check.h"

#include "tavrinel-base/cpu.h"
#include "tavrinel-unicode/utf.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace u8 = tavrinel_unicode::utf8_check;

namespace TAVRINEL_FILE_LOCAL {

// Both paths, and the one chosen at start-up, must agree on every input.
void expect_agree(const std::string& s) {
    bool want = u8::valid_portable(s);
    EXPECT_EQ(u8::valid(s), want) << testing::PrintToString(s);
    EXPECT_EQ(tavrinel_unicode::utf::valid_utf8(s), want) << testing::PrintToString(s);
    if (tavrinel_base::cpu::features().avx2) EXPECT_EQ(u8::detail::valid_avx2(s), want) << testing::PrintToString(s);
}

// Every kind of sequence, good and bad, at every offset around the 32-byte
// blocks of the vector path, after ASCII and after two-byte text.
TEST(Utf8Check, SequencesAtEveryOffsetAgree) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xED\xBF\xBF", false},
        {"\xF0\x80\x80\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
        {"\xC2", false},
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC2\x80\x80", false},
        {"\xE2\x82\xAC\x80", false},
        {"\xF0\x9F\x98\x80\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8::valid_portable(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
        for (const std::string filler : {"a", "\xD0\x96"})
            for (std::size_t before = 0; before < 70; ++before)
                for (std::size_t after : {0, 1, 2, 3, 31, 40}) {
                    std::string s;
                    while (s.size() < before) s += filler;
                    s += c.bytes;
                    for (std::size_t k = 0; k < after; ++k) s += 'x';
                    expect_agree(s);
                }
    }
}

TEST(Utf8Check, RandomTextAgrees) {
    // Well-formed text of one- to four-byte characters, half of it with one
    // byte replaced by one that forms or breaks sequences.
    const unsigned char damage[] = {'a',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                    0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    const char32_t firsts[] = {0x20, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF, 0x416, 0x4E2D};
    std::mt19937 rng(15);
    int valid = 0;
    for (int round = 0; round < 60000; ++round) {
        std::string s;
        for (std::size_t n = rng() % 40; n > 0; --n) {
            char32_t c = rng() % 3 == 0 ? 'a' + rng() % 26 : firsts[rng() % std::size(firsts)];
            tavrinel_unicode::utf::append_utf8(s, c);
        }
        if (!s.empty() && rng() % 2 == 0) s[rng() % s.size()] = static_cast<char>(damage[rng() % sizeof damage]);
        valid += u8::valid_portable(s);
        expect_agree(s);
    }
    EXPECT_GT(valid, 30000);  // both outcomes are well represented
    EXPECT_LT(valid, 50000);
}

// The check of a list's lines: its encoding as `valid` has it, and the bytes
// that may begin a control character, wherever they fall against the vector
// path's blocks and its zero-padded last block.
TEST(Utf8Check, LinesReportTheBytesThatMayBeginAControl) {
    struct Case {
        std::string bytes;
        bool control;
    };
    const Case cases[] = {
        {"\n", false},
        {"\r", true},
        {std::string(1, '\0'), true},
        {"\t", true},
        {"\x1F", true},
        {" ", false},
        {"\x7F", true},
        {"~", false},
        {"\xC2\x85", true},   // a C1 character
        {"\xC2\xA7", true},   // a letter after the same lead byte: the line decides
        {"\xC3\xA9", false},  // é
        {"\xD0\x96", false},
        {"\xE2\x80\xA8", false},
    };
    for (const Case& c : cases)
        for (std::size_t before = 0; before < 70; ++before)
            for (std::size_t after : {0, 1, 31, 32, 40, 100}) {
                std::string s;
                for (std::size_t k = 0; k < before; ++k) s += k % 5 == 4 ? '\n' : 'a';
                s += c.bytes;
                for (std::size_t k = 0; k < after; ++k) s += 'x';
                const u8::LinesCheck want{true, c.control};
                SCOPED_TRACE(testing::PrintToString(s));
                EXPECT_EQ(u8::check_lines_portable(s), want);
                EXPECT_EQ(u8::check_lines(s), want);
                if (tavrinel_base::cpu::features().avx2) EXPECT_EQ(u8::detail::check_lines_avx2(s), want);
            }
}

TEST(Utf8Check, LinesOfDamagedTextAreInvalid) {
    for (const std::string bad : {"\xC0\x80", "\x80", "\xC2", "\xED\xA0\x80", "\xF5\x80\x80\x80"})
        for (std::size_t before : {0, 1, 31, 32, 33, 63, 64, 95, 4095, 4096, 4100})
            for (std::size_t after : {0, 100}) {
                // A long ASCII run after the damage reaches the vector path's
                // pairs of ASCII blocks.
                const std::string s = std::string(before, 'a') + bad + "\n" + std::string(after, 'x');
                SCOPED_TRACE(testing::PrintToString(s.substr(before)) + " after " + std::to_string(before));
                EXPECT_FALSE(u8::check_lines_portable(s).valid);
                EXPECT_FALSE(u8::check_lines(s).valid);
                if (tavrinel_base::cpu::features().avx2) EXPECT_FALSE(u8::detail::check_lines_avx2(s).valid);
            }
}

}  // namespace TAVRINEL_FILE_LOCAL
