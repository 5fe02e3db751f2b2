// Guessing a text file's encoding and separator, decoding it, and the test
// for numbers written with a decimal point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "oracle.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/text_import.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ti = tavrinel_vizaza::text_import;
using ti::Encoding;
using namespace std::string_literals;

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TextImportDetect, Encodings) {
    const std::pair<std::string, Encoding> cases[] = {
        {"", Encoding::Utf8},
        {"\xFF\xFE", Encoding::Utf16Le},
        {"\xFE\xFF", Encoding::Utf16Be},
        {"\xEF\xBB\xBF", Encoding::Utf8},
        {"\xEF\xBB\xBF\xFF\xFF", Encoding::Utf8},
        // Two bytes of a UTF-8 mark are neither mark nor valid UTF-8.
        {"\xEF\xBB", Encoding::Windows1251},
        // Seven bytes: too short for the UTF-16 test.
        {"a\0b\0c\0d"s, Encoding::Utf8},
        {"a\0b\0c\0d\0"s, Encoding::Utf16Le},
        {"\0a\0b\0c\0d"s, Encoding::Utf16Be},
        // Zeros at both parities: the odd offsets are tested first.
        {"\0\0\0\0\0\0\0\0"s, Encoding::Utf16Le},
        // 12 bytes, half 6: two zero high bytes are exactly a third, three are more.
        {"a\0b\0cdefghij"s, Encoding::Utf8},
        {"a\0b\0c\0defghi"s, Encoding::Utf16Le},
        // The UTF-16 test sees only the first 4096 bytes.
        {repeat("ab", 2048) + repeat("a\0"s, 100), Encoding::Utf8},
        {repeat("a\0"s, 2048) + repeat("ab", 10000), Encoding::Utf16Le},
        {"Привет, мир;Итого", Encoding::Utf8},
        {"Привет, мир;\xFFИтого", Encoding::Windows1251},
        {"\xEF\xF0\xE8\xE2\xE5\xF2", Encoding::Windows1251},  // привет in Windows-1251
        {"\xD0\xD2\xC9\xD7\xC5\xD4", Encoding::Koi8R},        // привет in KOI8-R
        {"\xC1\xE0", Encoding::Windows1251},                  // one letter of each
        {"\xC1\xC5\xE0", Encoding::Koi8R},
        {"\x80\x81", Encoding::Windows1251},  // no letter of either
    };
    for (const auto& [bytes, want] : cases) EXPECT_EQ(ti::detect(bytes), want) << testing::PrintToString(bytes);
}

TEST(TextImportDecode, Bytes) {
    struct Case {
        std::string bytes;
        Encoding encoding;
        std::string text;
    };
    const Case cases[] = {
        {"", Encoding::Utf8, ""},
        {"", Encoding::Utf16Be, ""},
        {"\xFF\xFE", Encoding::Utf16Le, ""},
        {"a\0b\0c\0d"s, Encoding::Utf8, "a\0b\0c\0d"s},
        {"\xEF\xBB\xBF"
         "ab",
         Encoding::Utf8, "ab"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", Encoding::Utf8, "\uFEFF"},
        {"\xEF\xBB", Encoding::Utf8, "\uFFFD"},
        {"a\xFF"
         "b",
         Encoding::Utf8, "a\uFFFDb"},
        {"Сумма\xD0", Encoding::Utf8, "Сумма\uFFFD"},
        // Maximal subparts: E0 80 is two, E2 82 one.
        {"\xE0\x80", Encoding::Utf8, "\uFFFD\uFFFD"},
        {"\xE2\x82"
         "a",
         Encoding::Utf8, "\uFFFDa"},
        {"\xED\xA0\x80", Encoding::Utf8, "\uFFFD\uFFFD\uFFFD"},
        {"a\0b\0c"s, Encoding::Utf16Le, "ab"},
        {"\0a\0b\0"s, Encoding::Utf16Be, "ab"},
        {"\xFE\xFF\0a"s, Encoding::Utf16Be, "a"},
        {"\xFF\xFE\xFF\xFE"
         "a\0"s,
         Encoding::Utf16Le, "\uFEFFa"},
        {"\x3D\xD8\x00\xDE"s, Encoding::Utf16Le, "\U0001F600"},
        {"\xD8\x3D\xDE\x00"s, Encoding::Utf16Be, "\U0001F600"},
        {"a\0\x3D\xD8"s, Encoding::Utf16Le, "a\uFFFD"},
        {"\x3D\xD8"
         "A\0"s,
         Encoding::Utf16Le, "\uFFFDA"},
        {"\x00\xDE"
         "A\0"s,
         Encoding::Utf16Le, "\uFFFDA"},
        {"\x3D\xD8\x3D\xD8\x00\xDE"s, Encoding::Utf16Le, "\uFFFD\U0001F600"},
        {"\x10\x04\0\0"s, Encoding::Utf16Le, "А\0"s},
        {"\x98", Encoding::Windows1251, "\u0098"},
        {"\xC0", Encoding::Windows1251, "А"},
        {"\xFF", Encoding::Windows1251, "я"},
        {"\x88\xB9\xA8\xB8", Encoding::Windows1251, "€№Ёё"},
        {"a;1\r\n", Encoding::Windows1251, "a;1\r\n"},
        {"\xEF\xBB\xBF", Encoding::Windows1251, "п»ї"},
        {"\xC1\xFF\xB3\xA3\x80", Encoding::Koi8R, "аЪЁё─"},
        {"\xE1\xC1", Encoding::Koi8R, "Аа"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ti::decode(c.bytes, c.encoding), c.text)
            << testing::PrintToString(c.bytes) << " as " << ti::display_name(c.encoding);
}

TEST(TextImportDecode, CodePagesMatchPythonCodecs) {
    const std::pair<const char*, Encoding> pages[] = {{"cp1251", Encoding::Windows1251}, {"koi8_r", Encoding::Koi8R}};
    for (const auto& [codec, encoding] : pages) {
        const auto lines = vizaza_test::run_reference("codepage_reference.py", codec);
        ASSERT_EQ(lines.size(), 128u) << codec;
        for (unsigned b = 0x80; b < 0x100; ++b) {
            const std::string text = ti::decode(std::string(1, static_cast<char>(b)), encoding);
            std::string want = lines[b - 0x80];
            // The codec leaves 98 unmapped; the web's index gives U+0098.
            if (encoding == Encoding::Windows1251 && b == 0x98) {
                EXPECT_EQ(want, "none");
                want = "0098";
            }
            char got[16];
            const auto cps = tavrinel_unicode::utf::to_utf16(text);
            ASSERT_EQ(cps.size(), 1u) << codec << " byte " << b;
            std::snprintf(got, sizeof got, "%04X", static_cast<unsigned>(cps[0]));
            EXPECT_EQ(got, want) << codec << " byte " << b;
        }
    }
}

std::string iconv_to(const std::string& text, const std::string& target) {
    const auto path = std::filesystem::temp_directory_path() / ("vizaza-iconv-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    const std::string cmd = "iconv -f UTF-8 -t " + target + " " + path.string();
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    std::filesystem::remove(path);
    return out;
}

TEST(TextImportDecode, IconvFixturesDecodeToTheSameText) {
    // Digits enough that UTF-16 without a mark shows its zero high bytes.
    const std::string text =
        "Имя;Сумма;Дата\nИванов;1234.5;01.02.2024\r\nПетрова;-3,25;12345678\n\"Сидоров, мл.\";0;31.12.2025\n";
    const std::pair<const char*, Encoding> targets[] = {
        {"UTF-8", Encoding::Utf8},     {"UTF-16LE", Encoding::Utf16Le},   {"UTF-16BE", Encoding::Utf16Be},
        {"UTF-16", Encoding::Utf16Le}, {"CP1251", Encoding::Windows1251}, {"KOI8-R", Encoding::Koi8R},
    };
    for (const auto& [target, encoding] : targets) {
        const std::string bytes = iconv_to(text, target);
        ASSERT_FALSE(bytes.empty()) << "iconv -t " << target;
        EXPECT_EQ(ti::detect(bytes), encoding) << target;
        const std::string decoded = ti::decode(bytes, ti::detect(bytes));
        EXPECT_EQ(decoded, text) << target;
        EXPECT_EQ(ti::detect_separator(decoded), U';') << target;
    }
    const std::string marked = "\xEF\xBB\xBF" + iconv_to(text, "UTF-8");
    EXPECT_EQ(ti::decode(marked, ti::detect(marked)), text);
}

// Russian in UTF-16 has few zero bytes: its letters are units 04xx. It is
// found by those high bytes, in either order, and never taken for UTF-8;
// text in the other encodings is not taken for UTF-16.
TEST(TextImportDetect, Utf16WithoutAMarkByItsLetters) {
    const std::string russian = "Имя;Фамилия;Город\nАнна;Иванова;Москва\nПётр;Сидоров;Тверь\n";
    const std::string greek = "Όνομα;Πόλη\nΆννα;Αθήνα\n";
    const std::pair<const char*, Encoding> orders[] = {{"UTF-16LE", Encoding::Utf16Le},
                                                       {"UTF-16BE", Encoding::Utf16Be}};
    for (const std::string& text : {russian, greek}) {
        for (const auto& [target, encoding] : orders) {
            const std::string bytes = iconv_to(text, target);
            ASSERT_FALSE(bytes.empty()) << target;
            EXPECT_EQ(ti::detect(bytes), encoding) << target << ": " << text;
            EXPECT_EQ(ti::decode(bytes, ti::detect(bytes)), text) << target;
        }
    }
    const std::pair<const char*, Encoding> pages[] = {
        {"UTF-8", Encoding::Utf8}, {"CP1251", Encoding::Windows1251}, {"KOI8-R", Encoding::Koi8R}};
    for (const auto& [target, encoding] : pages) EXPECT_EQ(ti::detect(iconv_to(russian, target)), encoding) << target;
    // ASCII laid out so that every other byte is a space or a digit.
    for (const std::string& text : {"1 2 3 4 5 6 7 8 9 0\n"s, "a b c d e f g h\n"s}) {
        const Encoding found = ti::detect(text);
        EXPECT_TRUE(found != Encoding::Utf16Le && found != Encoding::Utf16Be) << testing::PrintToString(text);
    }
}

// Lines in UTF-8 beside lines in a code page: the file opens in the encoding
// of more of them, and the notice names the lines read wrong in the encoding
// chosen.
TEST(TextImportDetect, LinesThatDisagreeOnTheirEncoding) {
    const std::string utf8 = "Имя;Сумма\r\n";
    const std::string cp1251 = iconv_to("Иванов;12\n", "CP1251");
    const std::string koi8 = iconv_to("Петров;3\r", "KOI8-R");
    ASSERT_FALSE(cp1251.empty());
    struct Case {
        const char* what;
        std::string bytes;
        Encoding encoding;
        std::string notice;     // for the encoding found
        std::string other_way;  // the notice once the person picks the other kind
    };
    const std::string head = "Файл в смешанной кодировке: проверьте ";
    const Case cases[] = {
        {"UTF-8 on more lines", "a;b\n" + utf8 + cp1251 + utf8 + utf8, Encoding::Utf8,
         head + "строку 3 / The file mixes encodings: check line 3",
         head + "строки 2, 4, 5 / The file mixes encodings: check lines 2, 4, 5"},
        {"the code page on more lines", utf8 + cp1251 + cp1251 + "1;2\n" + cp1251, Encoding::Windows1251,
         head + "строку 1 / The file mixes encodings: check line 1",
         head + "строки 2, 3, 5 / The file mixes encodings: check lines 2, 3, 5"},
        {"CR alone ends a line", utf8 + koi8 + utf8, Encoding::Utf8,
         head + "строку 2 / The file mixes encodings: check line 2",
         head + "строки 1, 3 / The file mixes encodings: check lines 1, 3"},
        {"one encoding only", utf8 + utf8, Encoding::Utf8, "", ""},
        {"a code page only", cp1251 + cp1251, Encoding::Windows1251, "", ""},
        {"ASCII agrees with both", "a;b\n1;2\n" + cp1251, Encoding::Windows1251, "", ""},
    };
    for (const auto& c : cases) {
        const ti::Detection found = ti::examine(c.bytes);
        EXPECT_EQ(found.encoding, c.encoding) << c.what;
        EXPECT_EQ(ti::detect(c.bytes), c.encoding) << c.what;
        EXPECT_EQ(ti::mixed_notice(found.lines, found.encoding), c.notice) << c.what;
        const Encoding other = c.encoding == Encoding::Utf8 ? Encoding::Koi8R : Encoding::Utf8;
        EXPECT_EQ(ti::mixed_notice(found.lines, other), c.other_way) << c.what;
        EXPECT_EQ(ti::mixed_notice(found.lines, Encoding::Utf16Le), "") << c.what;
    }
    // A long list names the first lines and counts the rest.
    std::string many = utf8 + utf8 + utf8 + repeat(utf8, 30);
    for (int i = 0; i < 13; ++i) many += cp1251;
    const auto found = ti::examine(many);
    EXPECT_EQ(found.encoding, Encoding::Utf8);
    EXPECT_EQ(ti::mixed_notice(found.lines, found.encoding),
              head +
                  "строки 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 и ещё 3 / The file mixes encodings: check lines 34, "
                  "35, 36, 37, 38, 39, 40, 41, 42, 43 and 3 more");
}

TEST(TextImportSeparator, Guesses) {
    const std::pair<std::string, char32_t> cases[] = {
        {"", U';'},
        {"abc\ndef", U';'},
        {"\n  \n", U';'},
        {"a,b;c", U';'},
        {"a,b\tc", U','},
        {"a\tb\tc\n1\t2\t3\n4\t5\t6\n", U'\t'},
        {"a\tb\r\nc\td\r\n", U'\t'},
        {"a;b;c\n1;2,5;3\n4;5;6,1\n", U';'},
        {"\"a;b;c\",d\n", U';'},
        // (5, 3) beats (5, 2): the count per line decides equal line counts.
        {repeat("a,b,c,d\n", 5) + repeat("a;b;c\n", 5), U','},
        {repeat("a,b,c,d\n", 4) + repeat("a;b;c\n", 6), U';'},
        // The most frequent count, the larger one on a tie.
        {"a,b\na,b\na,b,c\na,b,c\nx;y\nx;y\n", U','},
        {"a,b\na,b\na,b\na,b,c\na,b,c\nx;y;z\nx;y;z\nx;y;z\n", U';'},
        // Lines of white space are not sample lines, tabs included.
        {"\t\t\n\t\t\n\t\t\na,b\n", U','},
        {repeat(" \n", 5) + repeat("a;b\n", 4) + repeat("a,b\n", 6), U','},
        {"\u00A0\u3000\n\u2003\na,b\n", U','},
        // Only the first ten sample lines count.
        {repeat("a,b\n", 10) + repeat("a;b;c\n", 20), U','},
        {"a,b\n\na,b\nc;d\n", U','},
        // A CR alone ends a line as LF does.
        {"a;b;c\rd,e\rf,g", U','},
        {"a;b;c\r\rd,e\r\nf,g\r", U','},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(ti::detect_separator(text), want) << testing::PrintToString(text);
}

TEST(TextImportPointDecimal, Fields) {
    const std::pair<const char*, bool> cases[] = {
        {"1234.5", true}, {" -3.25 ", true}, {"--7.0", true}, {"0.0", true},    {"1.5 ", true}, {"\u00A01.5\t", true},
        {".", false},     {".5", false},     {"5.", false},   {"1.2.3", false}, {"1,5", false}, {"1e5", false},
        {"+1.5", false},  {"12", false},     {"-", false},    {"", false},      {"  ", false},  {"-.5", false},
        {"1 .5", false},  {"1.5-", false},   {"١.٥", false},
    };
    for (const auto& [field, want] : cases) EXPECT_EQ(ti::is_point_decimal(field), want) << field;
}

TEST(TextImportOptions, EqualWhenAllFourFieldsAre) {
    const ti::Options base{.skip_rows = 2, .separator = U',', .point_decimal = true, .encoding = Encoding::Koi8R};
    EXPECT_EQ(base, base);
    auto other = base;
    other.skip_rows = 3;
    EXPECT_NE(other, base);
    other = base;
    other.separator = U' ';
    EXPECT_NE(other, base);
    other = base;
    other.point_decimal = false;
    EXPECT_NE(other, base);
    other = base;
    other.encoding = Encoding::Windows1251;
    EXPECT_NE(other, base);
}

}  // namespace TAVRINEL_FILE_LOCAL
