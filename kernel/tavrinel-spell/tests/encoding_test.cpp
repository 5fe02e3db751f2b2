/*
 * Checks how an encoding is chosen from a name or from an affix text, and how bytes in it become
 * UTF-8. Hand-written rows fix the rules and their edge cases. Python's codecs, run as a child
 * process, then give the expected result for each byte of the single-byte encodings and for
 * generated ill-formed UTF-8. Those two tests pair output with input purely by position, so both
 * sides must keep the same order.
 */
#include "tavrinel-spell/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../testing/reference.h"
#include "tavrinel-spell/aff.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_spell::aff::detect_encoding;
using tavrinel_spell::encoding::decode;
using tavrinel_spell::encoding::Encoding;
using tavrinel_spell::encoding::from_name;

TEST(EncodingName, NormalisedToLettersAndDigits) {
    struct Case {
        const char* name;
        std::optional<Encoding> want;
    };
    // Case and anything but ASCII letters and digits are dropped before the comparison, so koi8_r
    // and KOI8-R are the same name. A name left with nothing, such as ---, is unknown. Dropping
    // the ü leaves tf8, which matches no encoding.
    for (auto [name, want] : std::initializer_list<Case>{
             {"UTF-8", Encoding::Utf8},
             {"utf8", Encoding::Utf8},
             {"KOI8-R", Encoding::Koi8R},
             {"koi8_r", Encoding::Koi8R},
             {"KOI8R", Encoding::Koi8R},
             {"cp1251", Encoding::Cp1251},
             {"Windows-1251", Encoding::Cp1251},
             {"Microsoft-CP1251", Encoding::Cp1251},
             {"ISO8859-1", Encoding::Iso8859_1},
             {"ISO-8859-5", Encoding::Iso8859_5},
             {"iso 8859 15", Encoding::Iso8859_15},
             {"", std::nullopt},
             {"---", std::nullopt},
             {"UNKNOWN-9", std::nullopt},
             {"ISO8859-2", std::nullopt},
             {"KOI8-U", std::nullopt},
             {"UTF\u00A08", Encoding::Utf8},  // the no-break space is dropped
             {"ütf8", std::nullopt},          // and so is the ü
         }) {
        EXPECT_EQ(from_name(name), want) << name;
    }
}

TEST(EncodingDetection, SetLineRules) {
    struct Case {
        const char* aff;
        Encoding want;
    };
    // SET needs a blank after it, so SETKOI8-R and SETS are not SET lines. Blanks around the line,
    // a carriage return and even repeated byte order marks are ignored, and the last line needs no
    // newline. Whatever cannot be resolved falls back to UTF-8.
    for (auto [aff, want] : std::initializer_list<Case>{
             {"TRY abc\n", Encoding::Utf8},
             {"SET UNKNOWN-9\n", Encoding::Utf8},
             {"SET  ISO8859-5\n", Encoding::Iso8859_5},
             {"SETKOI8-R\n", Encoding::Utf8},
             {"SET KOI8-R\nSET cp1251\n", Encoding::Koi8R},
             {"SET UNKNOWN\nSET KOI8-R\n", Encoding::Utf8},  // the first SET line decides, even unknown
             {"# x\n  SET\tcp1251  \r\n", Encoding::Cp1251},
             {"\xEF\xBB\xBF\xEF\xBB\xBFSET KOI8-R\n", Encoding::Koi8R},
             {"SET\n", Encoding::Utf8},
             {"SET \n", Encoding::Utf8},
             {"SETS KOI8-R\n", Encoding::Utf8},
             {"\xFFSET KOI8-R\n", Encoding::Utf8},  // U+FFFD before SET
             {"SET ISO8859-15", Encoding::Iso8859_15},
         }) {
        EXPECT_EQ(detect_encoding(aff), want) << aff;
    }
}

TEST(EncodingDecode, SingleBytesOfThePart) {
    // Byte 0x98 has no character in cp1251 and becomes U+FFFD. Byte 0xA4 tells the two Latin
    // encodings apart: the euro sign in ISO 8859-15, the currency sign in ISO 8859-1.
    EXPECT_EQ(decode(Encoding::Cp1251, "\x98"), "\uFFFD");
    EXPECT_EQ(decode(Encoding::Iso8859_15, "\xA4"), "\u20AC");
    EXPECT_EQ(decode(Encoding::Iso8859_1, "\xA4"), "\u00A4");
    EXPECT_EQ(decode(Encoding::Koi8R, "\xF0\xD2\xC9\xD7\xC5\xD4"), "Привет");
    EXPECT_EQ(decode(Encoding::Cp1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8"), "Привет ёЁ");
    EXPECT_EQ(decode(Encoding::Iso8859_5, "\xBF\xE0\xD8\xD2\xD5\xE2 \xF1\x85"), "Привет ё\u0085");
}

TEST(EncodingDecode, IllFormedUtf8OneReplacementPerMaximalSubpart) {
    struct Case {
        const char* in;
        const char* want;
    };
    // A maximal subpart is the longest start of a valid sequence. E2 82 is one, so it gives a
    // single U+FFFD. After ED only 80 to 9F may follow, so in ED A0 80 the lead stands alone and
    // the other two bytes are stray: three replacements.
    for (auto [in, want] : std::initializer_list<Case>{
             {"a\x80z", "a\uFFFDz"},
             {"\xE2\x82", "\uFFFD"},  // cut-short three-byte form: one
             {"\xE2\x82z", "\uFFFDz"},
             {"\xF0\x9F\x98", "\uFFFD"},
             {"\xC0\xAF", "\uFFFD\uFFFD"},            // over-long: each byte
             {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
             {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
             {"\xFF\xFE", "\uFFFD\uFFFD"},
         }) {
        EXPECT_EQ(decode(Encoding::Utf8, in), want) << in;
    }
}

// Python's codecs are an independent source for every table: one call
// prints all five, byte by byte.
TEST(EncodingDecode, EveryByteAgreesWithPythonCodecs) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import codecs' 2>/dev/null") == 0, "python3");
    // Prints one line per encoding with 256 cells of four characters, either the code point in
    // hexadecimal or ---- where the byte is undefined.
    const char* script =
        "/usr/bin/python3 -c \""
        "import sys\n"
        "for name in ('koi8_r','cp1251','iso8859_5','iso8859_15','latin-1'):\n"
        "    out=[]\n"
        "    for b in range(256):\n"
        "        try: out.append('%04X' % ord(bytes([b]).decode(name)))\n"
        "        except UnicodeDecodeError: out.append('----')\n"
        "    print(' '.join(out))\n"
        "\"";
    FILE* p = popen(script, "r");
    ASSERT_NE(p, nullptr);
    std::string all;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) all.append(buf, n);
    ASSERT_EQ(pclose(p), 0);
    // Must follow the order of the names in the script, as the output carries no labels.
    const Encoding encodings[] = {Encoding::Koi8R, Encoding::Cp1251, Encoding::Iso8859_5, Encoding::Iso8859_15,
                                  Encoding::Iso8859_1};
    std::size_t pos = 0, undefined = 0;
    for (Encoding e : encodings) {
        for (int b = 0; b < 256; ++b) {
            std::string cell = all.substr(pos, 4);
            // Four characters and one separator. The newline ending a line takes the place of the
            // space, so the position runs on into the next encoding without special treatment.
            pos += 5;
            std::string byte(1, static_cast<char>(b));
            std::u32string got;
            std::string decoded = decode(e, byte);
            if (cell == "----") {
                ++undefined;
                EXPECT_EQ(decoded, "\uFFFD") << int(e) << " byte " << b;
                continue;
            }
            char32_t want = static_cast<char32_t>(std::stoul(cell, nullptr, 16));
            std::string want8;
            // Encodes the code point by hand, so decode is not measured against its own output.
            // For U+20AC the three-byte branch gives E0 | 2, 80 | 2 and 80 | 2C, which is E2 82
            // AC.
            if (want < 0x80) {
                want8 = std::string(1, static_cast<char>(want));
            } else if (want < 0x800) {
                want8 = {static_cast<char>(0xC0 | want >> 6), static_cast<char>(0x80 | (want & 0x3F))};
            } else {
                want8 = {static_cast<char>(0xE0 | want >> 12), static_cast<char>(0x80 | (want >> 6 & 0x3F)),
                         static_cast<char>(0x80 | (want & 0x3F))};
            }
            EXPECT_EQ(decoded, want8) << int(e) << " byte " << b;
        }
    }
    EXPECT_EQ(undefined, 1u);  // cp1251 0x98 only
}

// Ill-formed byte strings against python's decode('utf-8', 'replace'), which
// follows the same maximal-subpart rule.
TEST(EncodingDecode, IllFormedUtf8AgreesWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import codecs' 2>/dev/null") == 0, "python3");
    std::vector<std::string> samples;
    // The fixed seed makes every run test the same samples. The unsigned arithmetic wraps around
    // by definition, and the higher bits are returned because the low bits of such a generator
    // repeat quickly.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
    const unsigned char pool[] = {0x41, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                  0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x90, 0x8F};
    for (int i = 0; i < 400; ++i) {
        std::string s;
        int len = 1 + next() % 7;
        for (int k = 0; k < len; ++k) s += static_cast<char>(pool[next() % sizeof pool]);
        samples.push_back(s);
    }
    // The samples hold arbitrary bytes, so they travel as hexadecimal, one per line. The loop
    // variable is unsigned char because a negative char would be widened and print as ffffff..
    // instead of two digits.
    std::string hex_lines;
    for (const auto& s : samples) {
        char h[3];
        for (unsigned char c : s) std::snprintf(h, sizeof h, "%02x", c), hex_lines += h;
        hex_lines += '\n';
    }
    std::string path = ::testing::TempDir() + "/spell_utf8_samples.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(hex_lines.c_str(), f);
    // Closing flushes the buffer, so it has to happen before the script opens the file.
    std::fclose(f);
    std::string cmd =
        "/usr/bin/python3 -c \"import sys\nfor l in open(sys.argv[1]):\n"
        "    print(bytes.fromhex(l.strip()).decode('utf-8','replace').encode('utf-8').hex())\" " +
        path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Ample room: a sample has at most 7 bytes, each becomes at most a three-byte U+FFFD, and that
    // makes 42 hexadecimal digits.
    char line[1024];
    for (const auto& s : samples) {
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        std::string want = line;
        // For a line holding only a newline the search returns npos, and npos + 1 wraps to 0, so
        // the whole string is erased.
        want.erase(want.find_last_not_of("\n") + 1);
        std::string got, decoded = decode(Encoding::Utf8, s);
        char h[3];
        for (unsigned char c : decoded) std::snprintf(h, sizeof h, "%02x", c), got += h;
        EXPECT_EQ(got, want);
    }
    pclose(p);
}

}  // namespace TAVRINEL_FILE_LOCAL
