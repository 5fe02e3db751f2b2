// One decimal more or fewer, shown in ru-RU: the workbook's text of a number
// under each stepped code beside LibreOffice Calc's, in one soffice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "tavrinel-vizaza/app/styling/decimals.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using tavrinel_vizaza::app::FormatCategory;
using tavrinel_vizaza::app::FormatDialog;
namespace decimals = tavrinel_vizaza::app::decimals;

// Puts numbers under many format codes, steps each code one decimal up and down, and compares the
// workbook's text under the stepped code with Calc's. The codes come from a fixed list and from
// the Format Cells dialog's own builder. Each combination of code, value and direction adds one
// input line and one Stepped record, in the same order, so Calc's answers are matched by index.
struct Value {
    const char* input;   // as typed in a ru-RU cell
    const char* oracle;  // "%.17g"
};
constexpr Value VALUES[] = {{"1234,5678", "1234.5678"}, {"-0,5", "-0.5"}};

// The stepping table's codes and the codes the Format Cells dialog builds.
std::vector<std::string> codes() {
    std::vector<std::string> out = {
        "General", "0", "0.0", "0.00", "#,##0.00 ₽", "0.00%", "0.00E+00", "0.00;[Red]-0.00", "0.00\"0\"", "[Red]0.0"};
    // Fills in the dialog's fields and lets recode() turn them into a code; a combination that
    // yields an empty code is left out.
    const auto built = [&](FormatCategory c, std::uint32_t variant, std::uint8_t places, bool thousands) {
        FormatDialog d = FormatDialog::make({}, "");
        d.category = static_cast<std::uint32_t>(c);
        d.variant = variant;
        d.decimals = places;
        d.thousands = thousands;
        d.recode();
        if (!d.code.empty()) out.push_back(d.code);
    };
    // At most 12 codes for each of four place counts, 48 in all, beside the ten listed above.
    for (std::uint8_t places = 0; places <= 3; ++places) {
        for (std::uint32_t v = 0; v < 3; ++v) {
            built(FormatCategory::Number, v, places, false);
            built(FormatCategory::Number, v, places, true);
            built(FormatCategory::Currency, v, places, true);
        }
        built(FormatCategory::Percentage, 0, places, false);
        built(FormatCategory::Accounting, 0, places, true);
        built(FormatCategory::Scientific, 0, places, false);
    }
    return out;
}

struct Stepped {
    std::string code, stepped, input, before, after;
    bool add;
};

TEST(OfficeDecimals, SteppedTextsAsCalcShowsThem) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    std::vector<Stepped> all;
    std::string input;
    for (const std::string& code : codes())
        for (const Value& v : VALUES)
            for (const bool add : {true, false}) {
                // A new workbook for each combination, so no format carries over from the step
                // before.
                App a = blank_app();
                EXPECT_FALSE(a.input_cell(0, 0, v.input));
                // General is set as the empty code, though step_decimals below still receives the
                // word itself.
                EXPECT_TRUE(a.book.set_format(0, 0, 0, code == "General" ? "" : code));
                // The text is taken here because the stepped format soon replaces this one on the
                // same cell.
                Stepped s{code, "", v.input, a.book.text(0, 0, 0), "", add};
                // The step also needs the decimals now on show, since a code such as General names
                // no number of places.
                s.stepped = decimals::step_decimals(code, add, decimals::shown_decimals(s.before));
                EXPECT_TRUE(a.book.set_format(0, 0, 0, s.stepped));
                s.after = a.book.text(0, 0, 0);
                input += s.stepped + "\t" + v.oracle + "\n";
                all.push_back(std::move(s));
            }
    const auto lines = vizaza_test::run_reference("office/office_numfmt_reference.py", input);
    // Stops the test on a missing or extra line, as lines[i] is read for every record.
    ASSERT_EQ(lines.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Stepped& s = all[i];
        const std::string where = s.code + (s.add ? " +1 " : " -1 ") + s.stepped + " of " + s.input;
        // One decimal more, or one fewer while there was one; "," marks them.
        const std::uint32_t before = decimals::shown_decimals(s.before), after = decimals::shown_decimals(s.after);
        // The counts are unsigned, so taking one from zero would wrap round to 4294967295; a
        // number shown without decimals must stay at zero.
        EXPECT_EQ(after, s.add ? before + 1 : (before > 0 ? before - 1 : 0))
            << where << ": [" << s.before << "] -> [" << s.after << "]";
        if (after > 0) EXPECT_NE(s.after.find(','), std::string::npos) << where;
        EXPECT_EQ(s.after, lines[i]) << where;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
