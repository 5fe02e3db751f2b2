// Number-format rendering checked against the npm package ssf, an
// independent renderer of the same codes, run under node.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc/format/render.h"
#include "testing/reference.h"

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

using date::DateSystem;

struct Case {
    std::string code;
    bool is_text = false;
    double number = 0;
    std::string text;
};

std::string json(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// ssf's JSON output holds only what json() above and JSON.stringify write.
std::string unjson(std::string_view s) {
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) {
            ++i;
            if (s[i] == 'u') {
                out += char(std::stoi(std::string(s.substr(i + 1, 4)), nullptr, 16));
                i += 4;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool have_ssf() {
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/ssf/package.json";
    return std::ifstream(module).good() && std::system("node --version > /dev/null 2>&1") == 0;
}

// Each case rendered by ssf: the text, or "!" and ssf's message.
std::vector<std::string> ssf_render(const std::vector<Case>& cases) {
    // One file per process: ctest runs the tests of this file side by side.
    std::string path = ::testing::TempDir() + "ssf_cases_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        for (const Case& c : cases) {
            if (c.is_text) {
                f << "t\t" << json(c.code) << "\t" << json(c.text) << "\n";
            } else {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", c.number);
                f << "n\t" << json(c.code) << "\t" << buf << "\n";
            }
        }
    }
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + std::string(TAVRINEL_TEST_DATA) +
                      "/ssf_render.js' '" + path + "'";
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string line;
    int ch;
    while ((ch = std::fgetc(p)) != EOF) {
        if (ch != '\n') {
            line += char(ch);
            continue;
        }
        out.push_back(line[0] == '!' ? line : unjson(line));
        line.clear();
    }
    pclose(p);
    std::remove(path.c_str());
    return out;
}

std::string ours(const Case& c) {
    if (c.is_text) return format_text(c.text, c.code);
    return format_number_in(c.number, c.code, ENGLISH, DateSystem::Date1900);
}

// Values with a dozen random digits, so none lies on a rounding tie of the
// shown digits (ssf rounds the binary value, this renderer the 15-digit cut).
class Values {
  public:
    explicit Values(std::uint64_t seed) : rng_(seed) {}

    double amount(double lo_exp, double hi_exp, bool negatives) {
        double mag = std::pow(10, std::uniform_real_distribution<double>(lo_exp, hi_exp)(rng_));
        double x = std::round(mag * 1e6 + unit() * 0.5) / 1e6 + unit() * 1e-7;
        return negatives && (rng_() & 1) ? -x : x;
    }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }
    // A serial whose time lies well inside a hundredth of a second, and not
    // in a minute's last second: ssf does not carry a rounded-up second into
    // the minutes (a divergence listed below).
    double moment(double first_day, double last_day) {
        double day = std::floor(first_day + unit() * (last_day - first_day));
        double whole = std::floor(unit() * 86400);
        if (std::fmod(whole, 60) == 59) whole -= 1;
        double second = whole + double(below(100)) / 100 + 0.002 + unit() * 0.004;
        return day + second / 86400;
    }
    // Near a fraction n/d, at the midpoint of two neighbours (a tie), near a
    // whole number (a carry), or anywhere.
    double fraction(std::uint64_t max_den) {
        double whole = double(below(200));
        double d = double(1 + below(max_den)), n = double(below(std::uint64_t(d) + 1));
        double f;
        switch (below(4)) {
            case 0:
                f = n / d + (unit() - 0.5) * 1e-9;
                break;
            case 1:
                f = (n / d + (n + 1) / (d + 1)) / 2;
                break;
            case 2:
                f = 1 - unit() * 0.5 / double(max_den);
                break;
            default:
                f = unit();
                break;
        }
        double x = whole + std::fabs(f);
        return below(4) == 0 ? -x : x;
    }

  private:
    std::mt19937_64 rng_;
};

struct Family {
    std::vector<const char*> codes;
    std::function<double(Values&)> value;
};

std::vector<Case> corpus() {
    Values v(20250125);
    const Family families[] = {
        // Placeholders, grouping, decimals, literals, colours and currency tags.
        {{"0",
          "0.0",
          "0.00",
          "0.000",
          "#,##0",
          "#,##0.00",
          "#,##0.000",
          "00000",
          "#",
          "#.##",
          "0.0#",
          "\\$#,##0.00",
          "$#,##0",
          "\"USD \"#,##0.00",
          "#,##0 \"kg\"",
          "[Red]0.00",
          "[Blue]#,##0",
          "[Green]#,##0.0",
          "[$€-419]#,##0.00",
          "[$$-409]#,##0.00",
          "0_);(0)",
          "#,##0.00_)",
          "0 \"pcs\""},
         [](Values& v) { return v.amount(0, 9, true); }},
        // Scaling commas and percent.
        {{"#,##0,", "0.0,,", "#,##0.00,,\"M\"", "0,\"K\"", "0%", "0.0%", "0.00%", "#,##0.0%"},
         [](Values& v) { return v.amount(-3, 10, false); }},
        // Sections by sign.
        {{"#,##0.00;(#,##0.00)", "#,##0;[Red]-#,##0", "0.00;-0.00;\"zero\"", "#,##0.00;[Red](#,##0.00);\"-\"", "0;0;0",
          "[Blue]0.0;[Red]0.0;[Green]0.0"},
         [](Values& v) {
             std::uint64_t pick = v.below(8);
             if (pick == 0) return 0.0;
             return pick < 4 ? std::round(v.amount(0, 10, true)) : v.amount(0, 4, true);
         }},
        // Conditions (the sign of negatives below a positive threshold is a
        // divergence, listed below).
        {{"[>=1000]#,##0;0.00", "[<=9999999]###-####;(###) ###-####", "[<0]\"neg \"0;[>0]\"pos \"0;\"zero\"",
          "[>100][Red]0;[Blue]0", "[Red][<=100]0;[Blue][>100]0", "[<1]0.000;#,##0"},
         [](Values& v) { return v.below(6) == 0 ? 0.0 : std::round(v.amount(-1, 10, false) * 10) / 10; }},
        // Exponents.
        {{"0.00E+00", "0.0E+00", "0.000E+00", "##0.0E+0", "0.0E+0"}, [](Values& v) { return v.amount(-12, 14, true); }},
        // Fractions: fixed denominators, and searched ones (ties and carries
        // among them).
        {{"# ?/2", "# ?/4", "# ?/8", "# ?\?/16", "# ?/10", "# ?\?/100"}, [](Values& v) { return v.fraction(9); }},
        {{"# ?/?", "?/?"}, [](Values& v) { return v.fraction(9); }},
        {{"# ?\?/?\?", "?\?/?\?"}, [](Values& v) { return v.fraction(99); }},
        {{"# ?\?\?/?\?\?"}, [](Values& v) { return v.fraction(999); }},
        // Dates and times.
        {{"m/d/yyyy",       "m/d/yy",
          "d-mmm-yy",       "d-mmm",
          "mmm-yy",         "mm/dd/yy",
          "yyyy-mm-dd",     "dddd, mmmm d, yyyy",
          "ddd d mmm yyyy", "mmmm yyyy",
          "mmmmm",          "h:mm",
          "h:mm:ss",        "hh:mm",
          "h:mm AM/PM",     "h:mm:ss AM/PM",
          "m/d/yyyy h:mm",  "yyyy-mm-dd hh:mm:ss",
          "mm:ss",          "[$-409]h:mm AM/PM",
          "hh:mm:ss.00",    "[$-409]dddd d mmmm"},
         [](Values& v) { return v.moment(61, 2958465); }},
        // Elapsed time.
        {{"[h]:mm:ss", "[h]:mm", "[mm]:ss", "[ss]", "[hh]:mm:ss"}, [](Values& v) { return v.moment(0, 40); }},
        // General (11-digit whole numbers are a divergence, listed below).
        {{"General", "[Red]General", "General;-General"}, [](Values& v) { return v.amount(-4, 10, true); }},
    };
    std::vector<Case> out;
    for (const Family& f : families)
        for (const char* code : f.codes)
            for (int k = 0; k < 60; ++k) out.push_back(Case{code, false, f.value(v), {}});
    const char* text_codes[] = {"@",     "\"Name: \"@", "0;0;0;@\" !\"", "0.00;-0.00;0;\"[\"@\"]\"",
                                "0;0;0", "@\"\"@",      "[Red]@",        "0;@"};
    const char* texts[] = {"abc", "Quarter 1", "12", "x y", "Цена"};
    for (const char* code : text_codes)
        for (const char* t : texts) out.push_back(Case{code, true, 0, t});
    return out;
}

// The value a fraction text stands for ("-1 1/4", " 3/4", "5/4", "2").
std::optional<double> fraction_value(std::string_view s) try {
    double sign = 1, whole = 0, num = 0, den = 1;
    std::string t(s);
    if (t.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    t = t.substr(t.find_first_not_of(' '));
    if (t[0] == '-') {
        sign = -1;
        t = t.substr(1);
    }
    std::size_t slash = t.find('/');
    if (slash == std::string::npos) return sign * std::stod(t);
    std::size_t space = t.rfind(' ', slash);
    if (space != std::string::npos && t.find_first_not_of(' ') < space) whole = std::stod(t.substr(0, space));
    num = std::stod(t.substr(space == std::string::npos ? 0 : space, slash));
    den = std::stod(t.substr(slash + 1));
    return sign * (whole + num / den);
} catch (const std::exception&) {
    return std::nullopt;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Where the generated corpus may differ from ssf, and why.
// - A whole number under a mixed fraction with a written denominator keeps
//   no room for the denominator's digits; ssf does ("3   " against "3    ").
// - ssf's fraction search is approximate; here every denominator the code
//   allows is considered, so the fraction shown is at least as close.
bool allowed(const Case& c, const std::string& mine, const std::string& theirs) {
    if (c.is_text || c.code.find('/') == std::string::npos || c.code.find('y') != std::string::npos) return false;
    if (mine == rtrim(theirs)) return true;
    auto a = fraction_value(mine), b = fraction_value(theirs);
    return a && b && std::fabs(*a - c.number) <= std::fabs(*b - c.number) + 1e-12;
}

TEST(NumberFormatReference, AgreesWithSsf) {
    TAVRINEL_REQUIRE_REFERENCE(have_ssf(), "node and ssf (tools/deps/numfmt.npm)");
    const std::vector<Case> cases = corpus();
    const std::vector<std::string> theirs = ssf_render(cases);
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string mine = ours(c);
        if (mine != theirs[i] && !allowed(c, mine, theirs[i])) {
            char value[40];
            std::snprintf(value, sizeof value, "%.17g", c.number);
            ADD_FAILURE() << c.code << " of " << (c.is_text ? c.text : value) << ": ours \"" << mine << "\", ssf \""
                          << theirs[i] << "\"";
        }
    }
}

// Single cases where the rendering here deliberately differs from ssf: the
// text here, ssf's text (checked too, so the list stays true), and why.
struct Divergence {
    const char* code;
    double number;
    const char* text;  // a text value instead of the number, when set
    const char* ours;
    const char* ssf;
    const char* why;
};

const Divergence DIVERGENCES[] = {
    {"hh:mm a/p", 0.5, nullptr, "12:00 p", "12:00 P", "the marker takes the letter case of \"a/p\" as written"},
    {"000.00", 16.479, nullptr, "016.48", "16.48", "\"0\" placeholders pad the integer part also before decimals"},
    {"0E+00", 24.995, nullptr, "2E+01", "2.5E+01", "no decimal placeholder, no decimals"},
    {"0.00E+000", -199.52, nullptr, "-2.00E+002", "-2.00E+2", "the exponent is padded to its placeholders"},
    {"0.00E-00", 2040279524.64, nullptr, "2.04E09", "2.04E9", "the exponent is padded to its placeholders"},
    {"[Red][<=100]0;[Blue][>100]0", -49, nullptr, "-49", "49",
     "a met condition with a positive threshold renders the number with its sign"},
    {"[<=9999999]###-####;(###) ###-####", -343, nullptr, "--343", "-343",
     "a met condition with a positive threshold renders the number with its sign"},
    {"General", 22864292206.58, nullptr, "22864292207", "22864292206", "General rounds to a whole number there"},
    {"General", 0.0000123456789, nullptr, "0.000012346", "1.23457E-05", "General keeps 9 decimals below 1"},
    {"General \"kg\"", 2.5, nullptr, "2.5 kg", "2.5", "literals beside General are shown"},
    {"0 General", 2.5, nullptr, "3 ", "3 2.5", "a section with placeholders is a number section"},
    {"#,##0", -0.4, nullptr, "0", "-0", "a number that rounds to zero has no minus sign"},
    {"# ?/4", -0.1, nullptr, "0   ", "-    ", "a fraction that shows as zero has no minus sign"},
    {"?/?", 345.91, nullptr, "3113/9", "346/1", "the closest fraction, as every denominator allowed is considered"},
    {"0", 1.2345678901234567e20, nullptr, "123456789012346000000", "123456789012345670000",
     "15 significant digits, then zeros"},
    {"0*-", 5, nullptr, "5", "5-", "a fill character is dropped: the text has no column width to fill"},
    {"hh:mm:ss", 0.999999, nullptr, "00:00:00", "23:59:00", "the time is rounded to the second, into the next day"},
    {"h:mm:ss", 0.0416666, nullptr, "1:00:00", "0:59:00", "a second rounded up carries into the minutes"},
    {"yyyy-mm-dd hh:mm:ss", 45292.9999999, nullptr, "2024-01-02 00:00:00", "2024-01-01 23:59:00",
     "the time is rounded to the second, into the next day"},
    {"[h]:mm:ss", 1.99999999, nullptr, "48:00:00", "47:59:00", "elapsed totals come from the rounded time"},
    {"s.0", 0.25 / 86400, nullptr, "0.3", "0.3.3", "decimals of a second round half away from zero"},
    {"[$-419]mmmm", 45292, nullptr, "Январь", "January", "a locale tag chooses the language of names"},
    {"\"Name: \"@", 0, "", "Name: ", "", "an empty text still shows the section's literals"},
};

TEST(NumberFormatReference, ListedDivergences) {
    TAVRINEL_REQUIRE_REFERENCE(have_ssf(), "node and ssf (tools/deps/numfmt.npm)");
    std::vector<Case> cases;
    for (const Divergence& d : DIVERGENCES)
        cases.push_back(d.text ? Case{d.code, true, 0, d.text} : Case{d.code, false, d.number, {}});
    const std::vector<std::string> theirs = ssf_render(cases);
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ours(cases[i]), DIVERGENCES[i].ours) << DIVERGENCES[i].code << ": " << DIVERGENCES[i].why;
        EXPECT_EQ(theirs[i], DIVERGENCES[i].ssf) << DIVERGENCES[i].code << ": ssf changed; recheck the divergence";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
