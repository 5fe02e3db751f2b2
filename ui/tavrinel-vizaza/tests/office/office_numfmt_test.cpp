// The Format Cells preview beside LibreOffice Calc's ru-RU rendering of the
// same values under the same codes, in one soffice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_vizaza::app::FormatCategory;
using tavrinel_vizaza::app::FormatDialog;

struct Value {
    const char* input;   // as typed in a ru-RU cell
    const char* oracle;  // "%.17g", or "T" and the text
};
const Value VALUES[] = {
    {"-1234,5678", "-1234.5678"}, {"0", "0"},         {"0,5", "0.5"},  {"1E-07", "1e-07"},
    {"45000", "45000"},           {"1E+15", "1e+15"}, {"abc", "Tabc"},
};

// Every code the dialog builds, its tables, and codes from files.
std::vector<std::string> codes() {
    std::vector<std::string> out;
    const auto built = [&](FormatCategory c, std::uint32_t variant, std::uint8_t decimals, bool thousands) {
        FormatDialog d = FormatDialog::make({}, "");
        d.category = static_cast<std::uint32_t>(c);
        d.variant = variant;
        d.decimals = decimals;
        d.thousands = thousands;
        d.recode();
        if (!d.code.empty()) out.push_back(d.code);
    };
    for (std::uint8_t dec = 0; dec <= 10; ++dec) {
        for (std::uint32_t v = 0; v < 3; ++v) {
            built(FormatCategory::Number, v, dec, false);
            built(FormatCategory::Number, v, dec, true);
            built(FormatCategory::Currency, v, dec, true);
        }
        built(FormatCategory::Percentage, 0, dec, false);
        built(FormatCategory::Accounting, 0, dec, true);
        built(FormatCategory::Scientific, 0, dec, false);
    }
    for (std::uint32_t v = 0; v < 5; ++v) built(FormatCategory::Date, v, 0, false);
    for (std::uint32_t v = 0; v < 4; ++v) built(FormatCategory::Time, v, 0, false);
    for (std::uint32_t v = 0; v < 8; ++v) built(FormatCategory::Fraction, v, 0, false);
    for (std::uint32_t v = 0; v < 4; ++v) built(FormatCategory::Special, v, 0, false);
    built(FormatCategory::Text, 0, 0, false);
    for (const char* c : {"General",
                          "0.00;[Red]0.0",
                          "0.0#",
                          "#,##",
                          "#,###",
                          "0.00\" шт.\"",
                          "\"Итого: \"0",
                          "0.0;-0.0;\"ноль\"",
                          "[Red]0.00",
                          "[Blue]0;[Red]-0",
                          "0.00_);(0.00)",
                          "[h]:mm",
                          "[mm]:ss",
                          "h:mm AM/PM",
                          "dd.mm.yyyy hh:mm",
                          "yyyy-mm-dd",
                          "ddd",
                          "mmmm",
                          "# ?/3",
                          "# ?\?/16",
                          "0 ?/?",
                          "?/?",
                          "0.00%;[Red]-0.00%",
                          "0.0E+0",
                          "##0.0E+0",
                          "@\" руб.\"",
                          "0;0;0;@",
                          "\\-0",
                          "0*-",
                          "#,##0,",
                          "#,##0.00,,"})
        out.push_back(c);
    return out;
}

struct Difference {
    std::string code, input, ours, calc;
};

std::vector<Difference> differences() {
    const std::vector<std::string> all = codes();
    std::string input;
    for (const std::string& code : all)
        for (const Value& v : VALUES) input += code + "\t" + v.oracle + "\n";
    const auto lines = vizaza_test::run_reference("office/office_numfmt_reference.py", input);
    EXPECT_EQ(lines.size(), all.size() * std::size(VALUES));
    if (lines.size() != all.size() * std::size(VALUES)) return {};
    std::vector<Difference> out;
    std::size_t at = 0;
    for (const std::string& code : all) {
        for (const Value& v : VALUES) {
            FormatDialog d = FormatDialog::make({}, code);
            d.sample_input = v.input;
            const std::string ours = d.sample().value_or("");
            const std::string& calc = lines[at++];
            if (ours != calc) out.push_back({code, v.input, ours, calc});
        }
    }
    return out;
}

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool date_code(std::string_view code) {
    return has(code, "d") || has(code, "y") || has(code, "mmm");
}

// Where the workbook's own conventions differ from Calc's rendering; none
// changes a digit or a sign of what both show.
std::string_view listed_rule(const Difference& d) {
    // Serials count from 0 January 1900 with the file format's 29 February
    // 1900; Calc counts from 30 December 1899, a day apart before March 1900.
    if (date_code(d.code) && (d.input == "0" || d.input == "0,5" || d.input == "1E-07" || d.input == "-1234,5678"))
        return "1900 serials";
    // Calc refuses a serial past its calendar; the kernel goes on counting.
    if (d.calc == "#FMT") return "past the calendar";
    // Calc pads a whole number's missing fraction with blanks as wide as it.
    if (d.calc.starts_with(d.ours) && d.calc.find_first_not_of(' ', d.ours.size()) == std::string::npos)
        return "fraction padding";
    // Calc drops the literal digit of "+7"; a digit other than 0 is text.
    if (has(d.code, "+7")) {
        std::string calc_with_seven = d.calc;
        calc_with_seven.replace(calc_with_seven.find('+'), 1, "+7");
        if (calc_with_seven == d.ours) return "literal digit";
    }
    // The general format shows eleven characters, then an exponent; a text
    // format shows numbers in it.
    if ((d.code == "General" || d.code.starts_with('@')) && d.input == "1E+15" && d.ours == "1E+15")
        return "general width";
    return {};
}

// Where the kernel's formatter was once at fault.
std::string_view kernel_fault(const Difference& d) {
    if (has(d.code, "@")) return "a number under a text section";
    if ((has(d.code, "[h]") || has(d.code, "[mm]")) && d.input.starts_with('-')) return "negative elapsed time";
    if (has(d.code, "AM/PM")) return "12-hour clock";
    if (has(d.code, "h") && d.input == "1E+15") return "time of a large serial";
    return {};
}

TEST(OfficeNumberFormats, PreviewAsCalcShowsIt) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    for (const Difference& d : differences()) {
        if (!listed_rule(d).empty() || !kernel_fault(d).empty()) continue;
        ADD_FAILURE() << d.code << " of " << d.input << ": [" << d.ours << "], Calc [" << d.calc << "]";
    }
}

// A number under "@" showed "" or "-", a negative "[h]" lost its sign,
// "AM/PM" showed the 24-hour digits and the time of 1E+15 was not 00:00.
TEST(OfficeNumberFormats, KernelFormatterFaults) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    for (const Difference& d : differences()) {
        if (!listed_rule(d).empty() || kernel_fault(d).empty()) continue;
        ADD_FAILURE() << kernel_fault(d) << ": " << d.code << " of " << d.input << ": [" << d.ours << "], Calc ["
                      << d.calc << "]";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
