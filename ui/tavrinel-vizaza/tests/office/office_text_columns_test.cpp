// Text to columns beside LibreOffice Calc's text import of the same 100
// committed texts, with the same separators, quote and merge settings,
// every column imported as text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

struct Setting {
    std::array<bool, 4> boxes;  // tab, semicolon, comma, space
    bool merge;
    const char* line;  // the same setting for the import
};
const Setting SETTINGS[] = {
    {{false, true, false, false}, false, "59 keep"},
    {{false, true, false, false}, true, "59 merge"},
    {{false, false, true, false}, false, "44 keep"},
    {{true, true, false, false}, false, "9/59 keep"},
};

// Where the two differ: a double quote inside a field. Calc opens a quoted
// stretch only at the start of a field and keeps a quote after its closing
// one; text to columns toggles quoting at every quote, wherever it stands.
// Every text without a quote must come out the same.
bool has_quote(std::string_view text) {
    return text.find('"') != std::string_view::npos;
}

TEST(OfficeTextColumns, PiecesAsCalcImportsThem) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno");
    const std::string fixture = std::string(TAVRINEL_TEST_DATA) + "/text_columns.txt";
    std::vector<std::string> texts;
    {
        std::ifstream f(fixture, std::ios::binary);
        for (std::string line; std::getline(f, line);) texts.push_back(line);
    }
    ASSERT_EQ(texts.size(), 100u);
    App a = blank_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < texts.size(); ++r)
            if (!texts[r].empty()) ASSERT_TRUE(a.book.set_input(0, r, 0, "'" + texts[r]));
        ASSERT_TRUE(batch.end());
    }
    a.anchor = {0, 0};
    a.cursor = {99, 0};
    ASSERT_EQ(a.open_text_columns(), std::nullopt);
    std::string settings;
    for (const Setting& s : SETTINGS) settings += std::string(s.line) + "\n";
    const fs::path settings_file = scratch("settings.txt");
    std::ofstream(settings_file) << settings;
    const std::string out = command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                           "/ui/tavrinel-vizaza/tests/office/office_text_columns_reference.py '" +
                                           fixture + "' '" + settings_file.string() + "'");
    std::istringstream calc(out);
    std::string line;
    std::size_t differing = 0;
    for (std::size_t s = 0; s < std::size(SETTINGS); ++s) {
        ASSERT_TRUE(std::getline(calc, line));
        ASSERT_EQ(line, "setting " + std::to_string(s));
        app::TextColumnsDialog d = *a.text_columns_dialog;
        d.fixed_width = false;
        d.delimiters_on = SETTINGS[s].boxes;
        d.merge_delimiters = SETTINGS[s].merge;
        const auto rows = a.text_column_parts(d);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_TRUE(std::getline(calc, line));
            std::vector<std::string> parts = rows[r];
            while (!parts.empty() && parts.back().empty()) parts.pop_back();
            std::string ours;
            for (std::size_t k = 0; k < parts.size(); ++k) ours += (k ? "," : "") + hex(parts[k]);
            if (has_quote(texts[r])) {
                differing += ours != line;
                continue;
            }
            EXPECT_EQ(ours, line) << "setting " << s << " row " << r << ": " << texts[r];
        }
    }
    std::printf("rows with a quote inside a field, split otherwise than by Calc: %zu of %zu\n", differing,
                texts.size() * std::size(SETTINGS));
    fs::remove(settings_file);
}

}  // namespace TAVRINEL_FILE_LOCAL
