/*
 * Tests UTF-8 decoding, validation and encoding, and conversion to and from UTF-16. A table of
 * hand-picked byte sequences fixes the expected scalars, and random bytes are then compared with
 * what Python's decoder prints for the same input. The decoder and the validator are separate
 * implementations, so the table also checks that the first replacement from one falls at the
 * offset the other reports as invalid.
 */
#include "tavrinel-unicode/utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include <unistd.h>

#include "reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_unicode::utf;

// Where the decoder first gives a replacement that the text does not spell.
std::size_t first_replaced(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t start = pos;
        // A replacement character spelled out as EF BF BD is well-formed text, so the bytes
        // consumed are compared too, not just the decoded value.
        if (next_utf8(s, pos) == REPLACEMENT && s.substr(start, pos - start) != "\xEF\xBF\xBD") return start;
    }
    return s.size();
}

// Each call to next_utf8 consumes at least one byte, so the loop ends on damaged text as well.
std::u32string decode_all(std::string_view s) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        out.push_back(next_utf8(s, pos));
    }
    return out;
}

// `valid` is stated apart from `scalars` because U+FFFD in the result does not prove damage: the
// case real_replacement_char decodes to it and is valid.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string scalars;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup and so shows the case's name in its messages
// instead of the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesScalarsWithOneReplacementPerMaximalSubpart) {
    const auto& c = GetParam();
    EXPECT_EQ(decode_all(c.bytes), c.scalars);
    EXPECT_EQ(valid_utf8(c.bytes), c.valid);
    // Also behind eight ASCII bytes, where the validator reads words.
    for (const std::string& text : {c.bytes, "abcdefgh" + c.bytes, "abcdefghi" + c.bytes}) {
        // Eight letters fill one word exactly, so the sequence starts on the next word; nine shift
        // it one byte further in.
        EXPECT_EQ(first_invalid_utf8(text), first_replaced(text));
    }
}

// The number of replacements shows where a subpart ends. E2 82 before a letter is a good start cut
// short and gives one, while in E0 80 AF the second byte is outside A0 to BF, so the lead stands
// alone and each remaining byte gives its own, three in all. Some literals are split because a
// following "a" would otherwise be read as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    ::testing::Values(
        DecodeCase{"ascii", "az", U"az", true},
        DecodeCase{"two_three_four", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600", true},
        DecodeCase{"real_replacement_char", "\xEF\xBF\xBD", U"\uFFFD", true},
        DecodeCase{"hangul_and_fullwidth", "\xED\x95\x9C\xED\x9F\xBF\xEF\xBC\x81", U"\uD55C\uD7FF\uFF01", true},
        DecodeCase{"stray_continuation",
                   "\x80"
                   "a",
                   U"\uFFFDa", false},
        DecodeCase{"overlong_two", "\xC0\xAF", U"\uFFFD\uFFFD", false},
        DecodeCase{"overlong_three", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
        DecodeCase{"e0_lead_lowest_and_thai", "\xE0\xA0\x80\xE0\xB8\x81", U"\u0800\u0E01", true},
        DecodeCase{"overlong_below_e0_a0", "\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD", false},
        DecodeCase{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
        DecodeCase{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        DecodeCase{"f5_lead", "\xF5\x80", U"\uFFFD\uFFFD", false},
        DecodeCase{"truncated_three_is_one_subpart",
                   "\xE2\x82"
                   "a",
                   U"\uFFFDa", false},
        DecodeCase{"truncated_four_at_end", "\xF0\x9F\x98", U"\uFFFD", false},
        DecodeCase{"lead_then_lead", "\xC3\xC3\xA9", U"\uFFFD\u00E9", false},
        DecodeCase{"max_scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        DecodeCase{"cyrillic", "\xD0\x9F\xD1\x80\xC2\x80", U"\u041F\u0440\u0080", true},
        DecodeCase{"largest_two_byte", "\xDF\xBF", U"\u07FF", true},
        DecodeCase{"c1_overlong", "\xC1\xBF", U"\uFFFD\uFFFD", false},
        DecodeCase{"two_byte_lead_at_end", "a\xD0", U"a\uFFFD", false},
        DecodeCase{"two_byte_lead_then_ascii",
                   "\xD0"
                   "a",
                   U"\uFFFDa", false},
        DecodeCase{"two_byte_lead_then_lead", "\xD0\xD0\x9F", U"\uFFFD\u041F", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Python's decoder also replaces maximal subparts, so random byte soup must
// decode to the same scalars.
TEST(Decode, AgreesWithPythonOnRandomBytes) {
    // A fixed seed gives the same inputs on every run, so a failing input number can be
    // reproduced.
    std::mt19937 rng(7);
    // Values at the edges of the lead and continuation ranges. Half the bytes are drawn from here,
    // since uniformly random bytes would seldom form long or nearly valid sequences.
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> inputs;
    std::ostringstream file_text;
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        int n = rng() % 12;
        for (int j = 0; j < n; ++j) {
            s.push_back(static_cast<char>(rng() % 2 ? interesting[rng() % sizeof interesting] : rng() % 256));
        }
        inputs.push_back(s);
        // Written as hex, one input per line, so that a newline byte inside an input cannot split
        // it. An empty input becomes an empty line and comes back as one.
        for (unsigned char b : s) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", b);
            file_text << hex;
        }
        file_text << '\n';
    }
    std::string path = ::testing::TempDir() + "utf8_inputs_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string text = file_text.str();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::string out = tavrinel_unicode::testing::run_python(
        "import sys\n"
        "for line in open(sys.argv[1]):\n"
        "    s = bytes.fromhex(line.strip()).decode('utf-8', 'replace')\n"
        "    print(' '.join('%x' % ord(c) for c in s))\n",
        path);
    std::istringstream lines(out);
    std::string line;
    std::size_t i = 0;
    for (; std::getline(lines, line) && i < inputs.size(); ++i) {
        std::istringstream words(line);
        std::u32string expected;
        std::string word;
        while (words >> word) {
            expected.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
        }
        ASSERT_EQ(decode_all(inputs[i]), expected) << "input #" << i;
        // This works in one direction only: without U+FFFD the input must be valid, but with it
        // the input may be damaged or may spell that character itself.
        bool python_valid = expected.find(U'\uFFFD') == std::u32string::npos;
        if (python_valid) {
            EXPECT_TRUE(valid_utf8(inputs[i])) << "input #" << i;
        }
    }
    // Catches a script that failed or stopped early; with no output the loop would otherwise
    // compare nothing and pass.
    EXPECT_EQ(i, inputs.size());
}

TEST(Encode, WritesScalarsAndReplacesNonScalars) {
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600', char32_t{0xD800}, char32_t{0x110000}}) {
        append_utf8(out, c);
    }
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16, RoundTripsAndReplacesLoneSurrogates) {
    EXPECT_EQ(to_utf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
    EXPECT_EQ(to_utf16("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(from_utf16(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    // The high surrogate is followed by an ordinary letter, which must survive, and the low one
    // has no partner before it.
    std::u16string lone = {u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}};
    EXPECT_EQ(from_utf16(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // A high surrogate as the last unit has no next unit to look at.
    std::u16string high_at_end = {char16_t{0xD83D}};
    EXPECT_EQ(from_utf16(high_at_end), "\xEF\xBF\xBD");
}

}  // namespace TAVRINEL_FILE_LOCAL
