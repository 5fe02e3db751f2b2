// Clean data's rules for one cell, option by option, and the number and
// date readers under them.
#include <gtest/gtest.h>

#include "tavrinel-vizaza/model/clean_data.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace cd = tavrinel_vizaza::clean_data;

// The first three flags are spaces, non-printing characters and numbers, in that order; the
// defaults have these and the date rule on.
const cd::CleanOptions ALL{};
const cd::CleanOptions ONLY_NONPRINT{false, true, false, false};
const cd::CleanOptions ONLY_SPACES{true, false, false, false};
const cd::CleanOptions NUMBERS_ONLY{false, false, true, false};

// A leading apostrophe in the result enters it as text. That is why " 1.234" gives "'1.234":
// trimming changed the cell, yet what is left is not read as a number and must stay text. "5"
// gives "5" although no character changes, since the shown text is to be entered again as a
// number.
TEST(CleanInput, EachRule) {
    struct Case {
        std::string shown;
        cd::CleanOptions options;
        // No value means the cell is left as it is.
        std::optional<std::string> input;
    } cases[] = {
        {"  abc\u00A0def ", ALL, "'abc def"},
        {"1 234,50", ALL, "1234,5"},
        {"(1 500)", ALL, "-1500"},
        {"150-", ALL, "-150"},
        {"\u22125", ALL, "-5"},
        {"007", ALL, std::nullopt},
        {"0,5", ALL, "0,5"},
        {"1.234", ALL, std::nullopt},
        {" 1.234", ALL, "'1.234"},
        {"1.2\u200B34", ALL, "'1.234"},
        {"2026-10-06", ALL, "06.10.2026"},
        {"06/10/2026", ALL, "06.10.2026"},
        {"6.10.26", ALL, "06.10.2026"},
        {"31.02.2024", ALL, std::nullopt},
        {"01.01.1899", ALL, std::nullopt},
        {"26-10-06", ALL, std::nullopt},
        {"a\tb", ONLY_NONPRINT, "'ab"},
        {"a\tb", ONLY_SPACES, "'a b"},
        {"a\nb", ALL, std::nullopt},  // line feeds stay
        {"5", ALL, "5"},
        {"+5", ALL, "5"},
        {"+1.5", ALL, std::nullopt},
        {"1,234", ALL, "1,234"},
        {"1,234.5", ALL, "1234,5"},
        {"1,234.50", NUMBERS_ONLY, "1234,5"},
        {"1.2.3.45", NUMBERS_ONLY, std::nullopt},
        {"   ", ALL, "'"},
        {"abc", ALL, std::nullopt},
        {"\u3000x\u2007\u2009y\u202F", ALL, "'x y"},
        {"\x01\x7F\u0085\uFEFFok", ALL, "'ok"},
        {"(12)", {true, true, false, true}, std::nullopt},  // numbers off
    };
    for (const Case& c : cases) EXPECT_EQ(cd::clean_input(c.shown, c.options), c.input) << c.shown;
}

// Brackets, a trailing minus and U+2212 all make the number negative. "1.234" gives nothing, while
// "12.5" and "1,234.50" take the point as decimal.
TEST(CleanInput, TextNumber) {
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"1 234,50", 1234.5}, {"(1 500)", -1500}, {"150-", -150}, {"(-3)", -3},  {"\u22125", -5},
        {"1,234.50", 1234.5}, {"12.5", 12.5},     {"1.234", {}},  {"1.", {}},    {"1.2a", {}},
        {"1.2.34", {}},       {"", {}},           {"  ", {}},     {"--1.5", {}}, {"x", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cd::text_number(c.text), c.value) << c.text;
}

// Year-first dates need a four-digit year, so "026-10-06" fails, though month and day may be one
// digit. Day-first dates may mix separators and shorten the year: 26 becomes 2026 and 99 becomes
// 1999. The day must exist: 29 February passes in 2024, not in 2023.
TEST(CleanInput, TextDate) {
    struct Case {
        std::string text;
        std::optional<std::string> date;
    } cases[] = {
        {"2026-10-06", "06.10.2026"},
        {" 2026-1-6 ", "06.01.2026"},
        {"026-10-06", {}},
        {"2026-10-06-1", {}},
        {"6.10.26", "06.10.2026"},
        {"6/10.99", "06.10.1999"},
        {"29.2.2023", {}},
        {"29.2.2024", "29.02.2024"},
        {"1.1.0099", "01.01.1999"},
        {"1.1.10000", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cd::text_date(c.text), c.date) << c.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
