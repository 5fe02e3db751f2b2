// Number-format texts against the committed table of texts the saving
// program stored (tests/data/saved-number-texts.tsv): the TEXT function and
// the cell's display must both give the stored text.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tavrinel-calc/format/display.h"

namespace TAVRINEL_FILE_LOCAL {

using engine_test::Book;
using tavrinel_calc::date::DateSystem;

// Reads a table of date system, value, format code and stored text, and checks each row by two
// routes. One test writes the value and code into a TEXT formula in a new workbook and
// recalculates it; the other passes them straight to the display function. Both routes use the
// row's own date system, because one serial names different dates under 1900 and 1904. The value
// is kept as text so that the formula receives the digits exactly as the table has them.
struct SavedText {
    DateSystem dates;
    std::string value, code, text;
};

std::vector<SavedText> saved_texts() {
    std::ifstream in(TAVRINEL_TEST_DATA "/saved-number-texts.tsv");
    std::vector<SavedText> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> f(1);
        // Each tab opens a new field, so empty fields survive, even one after a final tab.
        for (char c : line)
            if (c == '\t')
                f.emplace_back();
            else
                f.back() += c;
        if (f.size() != 4) {
            ADD_FAILURE() << "a row without four fields: " << line;
            continue;
        }
        rows.push_back({f[0] == "1904" ? DateSystem::Date1904 : DateSystem::Date1900, f[1], f[2], f[3]});
    }
    return rows;
}

std::string as_string_literal(std::string_view s) {
    std::string out = "\"";
    // Quotes are doubled for the formula: 0"x" becomes "0""x""".
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

TEST(SavedNumberTexts, TextFunctionGivesTheStoredText) {
    const auto rows = saved_texts();
    // Without this, a table that could not be opened would pass with no row checked.
    ASSERT_FALSE(rows.empty());
    for (const SavedText& r : rows) {
        Book b;
        b.wb.set_date_system(r.dates);
        b.set("A1", "=TEXT(" + r.value + "," + as_string_literal(r.code) + ")");
        b.recalc();
        EXPECT_EQ(b.get("A1"), "\"" + r.text + "\"") << r.code << " of " << r.value;
    }
}

TEST(SavedNumberTexts, DisplayGivesTheStoredText) {
    for (const SavedText& r : saved_texts()) {
        const double x = std::strtod(r.value.c_str(), nullptr);
        EXPECT_EQ(tavrinel_calc::display::display_in(tavrinel_calc::value::Value(x), r.code, tavrinel_calc::locale::EN,
                                                     r.dates),
                  r.text)
            << r.code << " of " << r.value;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
