// Text files imported as a new workbook against LibreOffice Calc's own
// import of the same file: numbers, dates as their text and Cyrillic texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "oracle.h"
#include "tavrinel-vizaza/app/app.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using tavrinel_vizaza::app::App;

// Puts one small table through the window's text import and through LibreOffice's and compares the
// two. The table is written in several encodings and with two separators, cp1251 and utf16le
// deriving their bytes from the same UTF-8 text. App imports each file and saves it as a workbook,
// and one run of the reference script then gets every text path, workbook path, separator and
// charset. The script answers with two lines per fixture, ours first, and the test compares them
// in pairs.
const std::string TABLE =
    "Артикул;Товар;Склад;Количество;Цена;Дата\n"
    "1001;Бумага офисная А4;Основной;120;350,50;05.10.2026\n"
    "1002;Картридж «лазерный»;Северный;-14;4200;31.12.2025\n"
    "1003;\"Папка; синяя\";Южный;75;189,9;01.01.2027\n";

// The table in each encoding LibreOffice names by its own number.
struct Fixture {
    const char* name;
    std::string bytes;
    // The separator's character code, sent as decimal: 59 is the semicolon, 9 the tab.
    int separator;
    int charset;
};

// Takes UTF-8 of one- and two-byte sequences only, which is all TABLE holds; a longer sequence
// would be split wrongly. A character outside ASCII, А to я and the two quotes « » becomes a
// question mark, so a new letter such as ё in TABLE needs its own case here.
std::string cp1251(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = utf8[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        i += 2;
        // These 64 letters stand in the same order in both encodings, so one offset serves: А,
        // U+0410, becomes 0xC0 and я, U+044F, becomes 0xFF.
        if (c >= 0x410 && c <= 0x44F)
            out += static_cast<char>(0xC0 + (c - 0x410));
        else if (c == 0xAB)
            out += '\xAB';
        else if (c == 0xBB)
            out += '\xBB';
        else
            out += '?';
    }
    return out;
}

// Starts with the byte order mark, then writes two bytes per character, low byte first: А, U+0410,
// becomes 10 04. Like cp1251 it reads at most two-byte UTF-8, so no surrogate pairs arise.
std::string utf16le(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = utf8[i];
        char32_t c = b;
        if (b >= 0x80) {
            c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            i += 2;
        } else {
            ++i;
        }
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(OfficeImport, ValuesMatchTheOfficeSuitesImport) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && vizaza_test::have_python_module("openpyxl"),
                               "python3-uno, LibreOffice Calc and python3-openpyxl");
    const fs::path dir = fs::temp_directory_path() / ("vizaza-office-import-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string tsv = TABLE;
    for (char& c : tsv)
        if (c == ';') c = '\t';
    // The quoted field keeps its separator only under ";".
    const Fixture fixtures[] = {
        {"utf8.csv", TABLE, 59, 76},
        {"utf8-mark.csv", "\xEF\xBB\xBF" + TABLE, 59, 76},
        {"cp1251.csv", cp1251(TABLE), 59, 34},
        {"utf16.csv", utf16le(TABLE), 59, 65535},
        {"table.tsv", tsv, 9, 76},
    };
    std::string input;
    for (const Fixture& f : fixtures) {
        const fs::path text = dir / f.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the import reads them.
        std::ofstream(text, std::ios::binary) << f.bytes;
        auto made = App::make();
        ASSERT_TRUE(made) << made.error();
        ASSERT_FALSE(made->import_csv(text.string())) << f.name;
        const fs::path xlsx = dir / (std::string(f.name) + ".xlsx");
        ASSERT_TRUE(made->book.save_xlsx(xlsx.string())) << f.name;
        input += text.string() + "\t" + xlsx.string() + "\t" + std::to_string(f.separator) + "\t" +
                 std::to_string(f.charset) + "\n";
    }
    const auto lines = vizaza_test::run_reference("office/office_import_reference.py", input);
    ASSERT_EQ(lines.size(), 2 * std::size(fixtures));
    for (std::size_t i = 0; i < std::size(fixtures); ++i) {
        // Two empty lines would compare equal, so an import that gave nothing on both sides has to
        // fail here.
        EXPECT_FALSE(lines[2 * i].empty()) << fixtures[i].name;
        EXPECT_EQ(lines[2 * i + 1], lines[2 * i]) << fixtures[i].name << ": ours, then LibreOffice's";
    }
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
