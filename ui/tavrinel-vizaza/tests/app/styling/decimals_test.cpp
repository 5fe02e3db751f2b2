// One decimal more or fewer: the rewrite of a code's text, and the
// selection's cells stepped as one step.
#include <gtest/gtest.h>

#include "app/styling/styling_support.h"
#include "tavrinel-vizaza/app/styling/decimals.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cmd = tavrinel_vizaza::app::cmd;
namespace decimals = tavrinel_vizaza::app::decimals;
using tavrinel_vizaza::app::LAST_ROW;

TEST(Decimals, StepsTheCodesText) {
    // shown is the number of decimals on display, and it matters where the code has no digits of
    // its own: an empty code showing 5 becomes six zeros after the point, or four. Codes that
    // spell out their digits are given 0 here and are stepped from their own text.
    struct Case {
        std::string code;
        std::uint32_t shown;
        std::string add, remove;
    } cases[] = {
        {"", 5, "0.000000", "0.0000"},
        {"General", 0, "0.0", "0"},
        {"GENERAL", 1, "0.00", "0"},
        {"0", 0, "0.0", "0"},
        {"0.0", 0, "0.00", "0"},
        {"0.00", 0, "0.000", "0.0"},
        {"#,##0.00 ₽", 0, "#,##0.000 ₽", "#,##0.0 ₽"},
        {"#,##0 ₽", 0, "#,##0.0 ₽", "#,##0 ₽"},
        {"0.00%", 0, "0.000%", "0.0%"},
        {"0.00E+00", 0, "0.000E+00", "0.0E+00"},
        {"0.00;[Red]-0.00", 0, "0.000;[Red]-0.000", "0.0;[Red]-0.0"},
        {"0.00\"0\"", 0, "0.000\"0\"", "0.0\"0\""},
        {"0.00\" ; 0\";0", 0, "0.000\" ; 0\";0.0", "0.0\" ; 0\";0"},
        {"[h]:mm:ss", 0, "[h]:mm:ss", "[h]:mm:ss"},
        {"dd.mm.yyyy", 0, "dd.mm.yyyy", "dd.mm.yyyy"},
        {"@", 0, "@", "@"},
        {"E0.00", 0, "E0.00", "E0.00"},
        {"\\0.00", 0, "\\0.000", "\\0.0"},
        {"[$-419]0.0", 0, "[$-419]0.00", "[$-419]0"},
        {"0;;", 0, "0.0;;", "0;;"},
    };
    // Digits in quotes, after a backslash or in square brackets are not placeholders, and each
    // section outside quotes is stepped by itself. Taking the last decimal takes the point too,
    // "0.0" to "0". Dates, elapsed time and "@" come back unchanged both ways.
    for (const Case& c : cases) {
        EXPECT_EQ(decimals::step_decimals(c.code, true, c.shown), c.add) << c.code;
        EXPECT_EQ(decimals::step_decimals(c.code, false, c.shown), c.remove) << c.code;
    }
}

TEST(Decimals, ShownDigitsAfterTheLastComma) {
    // Counting starts after the last comma and ends at the first character that is not a digit:
    // "1,2,34x5" gives 2, for the 34.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"3,14159", 5}, {"12", 0}, {"1,", 0}, {"1 234,5 ₽", 1}, {"1,2,34x5", 2}, {"", 0},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(decimals::shown_decimals(text), n) << text;
}

TEST(Decimals, ALongCodeFromAFileIsBounded) {
    // A code of 32,767 characters is returned as it came, not lengthened by ".0".
    const std::string code(32'767, '0');
    EXPECT_EQ(decimals::step_decimals(code, true, 0), code);
    // The 3,000 semicolons sit inside quotes, so they separate no sections: the code is one
    // section and gains a single 0 at its end.
    std::string quoted = "\"" + std::string(3'000, ';') + "\"0.0";
    EXPECT_EQ(decimals::step_decimals(quoted, true, 0), quoted + "0");
}

TEST(Decimals, TheSelectionAsOneStep) {
    struct Case {
        const char* what;
        tavrinel_vizaza::grid::Range sel;
        bool add;
        std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::string>> codes;
        bool step;
    } cases[] = {
        {"the block of four codes",
         {0, 0, 1, 1},
         true,
         {{{0, 0}, "0.000"}, {{0, 1}, "#,##0.000 ₽"}, {{1, 1}, "0.0%"}, {{1, 0}, "0.000"}},
         true},
        {"whole columns visit the used rows", {0, 2, LAST_ROW, 2}, false, {{{9, 2}, "0"}, {{10, 2}, ""}}, true},
        {"beyond the used range", {20, 0, 40, 5}, true, {}, false},
    };
    // In the whole-column case C10 is stepped but C11, just past the used rows, keeps an empty
    // code. A selection wholly outside the used range is no error; it adds no step.
    for (const Case& c : cases) {
        App a = styling_app();
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        const std::size_t steps = a.undo.size();
        EXPECT_EQ(run(a, cmd::Decimals{c.add}), "") << c.what;
        EXPECT_EQ(a.undo.size(), steps + (c.step ? 1 : 0)) << c.what;
        for (const auto& [at, code] : c.codes) EXPECT_EQ(a.book.format(0, at.first, at.second), code) << c.what;
    }
}

// The workbook's own text of a number under a stepped code shows one decimal
// more, or one fewer while it had any.
TEST(Decimals, TheKernelsTextGainsOrLosesOneDecimal) {
    const char* codes[] = {"0", "0.0", "0.00", "#,##0.00 ₽", "0.00%", "0.00E+00", "0.00;[Red]-0.00", "#,##0"};
    for (const char* code : codes)
        for (const double value : {1234.5678, -0.5})
            for (const bool add : {true, false}) {
                App a = blank_app();
                // Input is typed with a decimal comma. The negative value makes the two-section
                // code show its second section, so that one is checked as well.
                ASSERT_FALSE(a.input_cell(0, 0, value > 0 ? "1234,5678" : "-0,5"));
                ASSERT_TRUE(a.book.set_format(0, 0, 0, code));
                // Read from the displayed text rather than from the code, so the test compares
                // what a user sees before and after.
                const std::uint32_t before = decimals::shown_decimals(a.book.text(0, 0, 0));
                const std::string stepped = decimals::step_decimals(code, add, before);
                ASSERT_TRUE(a.book.set_format(0, 0, 0, stepped));
                const std::uint32_t after = decimals::shown_decimals(a.book.text(0, 0, 0));
                // Under "0.00" the text shows 2 decimals, so 3 or 1 is expected. At 0 the count
                // must stay 0: subtracting from an unsigned zero would wrap round to
                // 4,294,967,295.
                const std::uint32_t expected = add ? before + 1 : (before > 0 ? before - 1 : 0);
                EXPECT_EQ(after, expected)
                    << code << " -> " << stepped << " of " << value << ": " << a.book.text(0, 0, 0);
            }
}

}  // namespace TAVRINEL_FILE_LOCAL
