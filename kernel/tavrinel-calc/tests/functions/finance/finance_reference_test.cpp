// Finance, engineering, regression, shape and smoothing functions over
// generated in-domain grids, against @formulajs/formulajs and
// scipy/numpy/statsmodels.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine_fixture.h"
#include "reference_script.h"
#include "tavrinel-calc/functions/stats/forecast.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::value::Value;

// One worksheet call in a notation both sides can use: formula_of turns it into a formula and the
// formulajs test joins the same strings with "|" into a request line. An argument must therefore
// not contain "|" itself.
struct Call {
    std::string name;
    std::vector<std::string> args;  // numbers, TRUE/FALSE, arrays "1;2;3", texts "'text"
};

// Appends the cross product of the axes, one call per combination, with the last axis varying
// fastest. It starts from a single empty row and extends each row by each value of the next axis,
// so PV with axes of 3, 3, 2, 2 and 2 values adds 72 calls. An axis without values would leave no
// rows at all. Since each row gets one value per axis, optional arguments need a separate add.
void add(std::vector<Call>& out, const std::string& name, std::vector<std::vector<std::string>> axes) {
    std::vector<std::vector<std::string>> rows{{}};
    for (const auto& axis : axes) {
        std::vector<std::vector<std::string>> next;
        for (const auto& r : rows)
            for (const auto& v : axis) {
                next.push_back(r);
                next.back().push_back(v);
            }
        rows = std::move(next);
    }
    for (auto& r : rows) out.push_back({name, std::move(r)});
}

// Sends the requests to a command on standard input, through a file, so their number is not bound
// by the length limit of a command line. The path is put in single quotes for the shell, and the
// file is removed once the output has been collected. Callers match answers to requests by
// position, so the command has to print one line per request.
std::vector<std::string> lines_of(const std::string& command, const std::vector<std::string>& input) {
    std::string text;
    for (const auto& l : input) text += l + "\n";
    std::string path = reference_script::input_file("finance_ref", text);
    auto out = reference_script::output_lines(command + " < '" + path + "'");
    std::remove(path.c_str());
    return out;
}

// Writes the call as worksheet text. For example NPV with "0.1" and "-1000;300" becomes
// =NPV(0.1,{-1000,300}), and 'ff becomes "ff" in double quotes.
std::string formula_of(const Call& c) {
    std::string s = "=" + c.name + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i) s += ",";
        std::string a = c.args[i];
        // Texts are handled first and skip the array test, so a semicolon inside a text would stay
        // as it is.
        if (a.starts_with("'")) {
            s += "\"" + a.substr(1) + "\"";
            continue;
        }
        // The list becomes a one-row array: in an array constant a comma separates columns and a
        // semicolon would start a new row.
        if (a.find(';') != std::string::npos) {
            for (char& ch : a)
                if (ch == ';') ch = ',';
            a = "{" + a + "}";
        }
        s += a;
    }
    return s + ")";
}

// Evaluates the calls in one book, call i in cell A(i+1), and reads them back from sheet 0, row i,
// column 0. The result has the same length and order as calls, which the comparison by index
// relies on.
std::vector<Value> ours(const std::vector<Call>& calls) {
    engine_test::Book b;
    for (std::size_t i = 0; i < calls.size(); ++i) b.set("A" + std::to_string(i + 1), formula_of(calls[i]));
    b.recalc();
    // A formula that could not be built is reported here and not only as a puzzling value later.
    // It is an EXPECT because ASSERT macros return without a value and cannot be used in a
    // function returning a vector.
    EXPECT_TRUE(b.wb.not_built.empty());
    std::vector<Value> out;
    for (std::size_t i = 0; i < calls.size(); ++i) out.push_back(b.wb.value(0, std::uint32_t(i), 0));
    return out;
}

const std::vector<std::string> RATES = {"0.01", "0.05", "0.2"};
const std::vector<std::string> TYPE = {"0", "1"};
// The comparison picks its exceptions by position, FLOWS[1] and FLOWS[3], so reordering or
// inserting entries here changes which rows are left out.
const std::vector<std::string> FLOWS = {"-1000;300;400;500", "-500;100;-50;600;200", "-2000;2500", "100;-300;250"};

// Builds the calls for the formulajs comparison. The values stay inside each function's domain,
// and where a function has switches, such as the payment type or the day-count basis, the grid
// crosses them with the other arguments. Some combinations are known to differ and are filtered by
// the test, which recognises them by their argument strings; changing a literal here may require
// changing a filter there.
std::vector<Call> formulajs_grid() {
    std::vector<Call> g;
    add(g, "PV", {RATES, {"1", "12", "40"}, {"-100", "250"}, {"0", "1000"}, TYPE});
    add(g, "FV", {RATES, {"1", "12", "40"}, {"-100", "250"}, {"0", "1000"}, TYPE});
    add(g, "PMT", {RATES, {"1", "12", "40"}, {"1000", "-250"}, {"0", "500"}, TYPE});
    add(g, "NPER", {RATES, {"-100", "-300"}, {"1000", "2000"}, {"0", "-100"}, TYPE});
    add(g, "RATE", {{"5", "30"}, {"-100", "-300"}, {"1000", "5000"}, {"0"}, TYPE});
    add(g, "IPMT", {{"0.01", "0.08"}, {"1", "3", "7"}, {"10"}, {"1000"}, {"0", "200"}, TYPE});
    add(g, "PPMT", {{"0.01", "0.08"}, {"1", "3", "7"}, {"10"}, {"1000"}, {"0", "200"}, TYPE});
    add(g, "CUMIPMT", {{"0.01", "0.07"}, {"24"}, {"5000"}, {"1", "5"}, {"12", "24"}, TYPE});
    add(g, "CUMPRINC", {{"0.01", "0.07"}, {"24"}, {"5000"}, {"1", "5"}, {"12", "24"}, TYPE});
    add(g, "ISPMT", {RATES, {"1", "4"}, {"10"}, {"1000"}});
    add(g, "RRI", {{"3", "10"}, {"100", "250"}, {"200", "90"}});
    add(g, "PDURATION", {{"0.025", "0.1"}, {"100", "2000"}, {"2200", "5000"}});
    add(g, "NOMINAL", {{"0.05", "0.12"}, {"1", "4", "12"}});
    add(g, "EFFECT", {{"0.05", "0.12"}, {"1", "4", "12"}});
    add(g, "SLN", {{"10000"}, {"1000", "0"}, {"3", "7.5"}});
    add(g, "SYD", {{"10000"}, {"1000"}, {"5", "8"}, {"1", "3", "5"}});
    // Crossing the axes also pairs cost 10000 with salvage 20000, a salvage above the cost; the
    // test filters on that salvage string, which drops the 250000 rows with it.
    add(g, "DB", {{"10000", "250000"}, {"1000", "20000"}, {"5", "8"}, {"1", "3", "5"}, {"7", "12"}});
    add(g, "DDB", {{"2400", "10000"}, {"300"}, {"5", "10"}, {"1", "2", "5"}, {"1.5", "2", "3"}});
    for (const auto& f : FLOWS) {
        add(g, "NPV", {{"0.05", "0.1"}, {f}});
        add(g, "IRR", {{f}});
        add(g, "MIRR", {{f}, {"0.1"}, {"0.12", "0.05"}});
    }
    // Flows and dates are parallel arrays of five entries each; the dates are serial numbers.
    add(g, "XNPV", {{"0.05", "0.09"}, {"-10000;2750;4250;3250;2750"}, {"39448;39508;39751;39859;39904"}});
    add(g, "XIRR", {{"-10000;2750;4250;3250;2750", "-5000;1000;1000;4000;200"}, {"39448;39508;39751;39859;39904"}});
    add(g, "FVSCHEDULE", {{"1", "1000"}, {"0.09;0.11;0.1", "0.05;-0.02"}});
    // The digits after the point are a numerator: DOLLARDE(1.02,16) is 1 + 2/16 = 1.125, and
    // DOLLARFR(1.125,16) leads back to 1.02.
    add(g, "DOLLARDE", {{"1.02", "1.1", "-3.15"}, {"16", "32", "8"}});
    add(g, "DOLLARFR", {{"1.125", "1.3125", "-3.5"}, {"16", "32", "8"}});
    add(g, "DISC", {{"39107"}, {"39248", "39500"}, {"97.975", "90"}, {"100"}, {"0", "1", "2", "3", "4"}});
    add(g, "PRICEDISC", {{"39494"}, {"39508", "39800"}, {"0.0525"}, {"100"}, {"0", "1", "2", "3", "4"}});
    // The digits are passed as texts, which keeps them from being read as decimal numbers on the
    // way.
    add(g, "BIN2DEC", {{"'0", "'1", "'1011", "'111111111", "'1111111111", "'1000000000"}});
    add(g, "DEC2BIN", {{"0", "5", "-1", "-512", "511", "2.9"}});
    add(g, "DEC2BIN", {{"5", "9"}, {"4", "8"}});
    add(g, "DEC2OCT", {{"0", "100", "-100", "536870911"}});
    add(g, "DEC2HEX", {{"0", "255", "-1", "549755813887", "-549755813888"}});
    add(g, "HEX2DEC", {{"'ff", "'FFFFFFFFFF", "'8000000000", "'7FFFFFFFFF", "'1A2b"}});
    add(g, "OCT2DEC", {{"'17", "'7777777777", "'4000000000"}});
    add(g, "HEX2BIN", {{"'1F", "'FFFFFFFE00"}});
    add(g, "BIN2HEX", {{"'1111", "'1111111111"}});
    add(g, "BITAND", {{"5", "255", "281474976710655"}, {"3", "12"}});
    add(g, "BITOR", {{"5", "255"}, {"3", "1024"}});
    add(g, "BITXOR", {{"5", "255"}, {"3", "1024"}});
    add(g, "BITLSHIFT", {{"1", "5"}, {"0", "3", "40"}});
    add(g, "BITRSHIFT", {{"1024", "13"}, {"0", "3", "8"}});
    add(g, "COMPLEX", {{"3", "0", "-1.5"}, {"4", "-1", "0", "1"}});
    // Each of the five numbers goes through twenty one-argument functions and IMPOWER, 105 calls
    // in all. The set includes a pure imaginary number, a real one and one written with j, because
    // the text forms of these differ.
    for (const char* z : {"'3+4i", "'-2.5-i", "'1.5j", "'7", "'0.5+0.25i"}) {
        for (const char* f : {"IMABS",  "IMREAL",  "IMAGINARY", "IMARGUMENT", "IMCONJUGATE", "IMSQRT", "IMEXP",
                              "IMLN",   "IMLOG10", "IMLOG2",    "IMSIN",      "IMCOS",       "IMTAN",  "IMSINH",
                              "IMCOSH", "IMSEC",   "IMCSC",     "IMCOT",      "IMSECH",      "IMCSCH"})
            g.push_back({f, {z}});
        g.push_back({"IMPOWER", {z, "3"}});
    }
    add(g, "IMDIV", {{"'3+4i", "'-2-i"}, {"'1-2i", "'5"}});
    add(g, "IMSUB", {{"'3+4i", "'-2-i"}, {"'1-2i", "'5"}});
    add(g, "IMSUM", {{"'3+4i", "'-2-i"}, {"'1-2i", "'5"}});
    add(g, "IMPRODUCT", {{"'3+4i", "'-2-i"}, {"'1-2i", "'5"}});
    const std::vector<std::pair<std::string, std::string>> units = {
        {"mi", "km"},  {"lbm", "kg"}, {"hr", "mn"}, {"C", "F"},     {"F", "K"},        {"Rank", "C"}, {"atm", "mmHg"},
        {"BTU", "J"},  {"HP", "W"},   {"gal", "l"}, {"ft2", "m2"},  {"byte", "bit"},   {"kn", "m/s"}, {"Nmi", "ft"},
        {"cal", "eV"}, {"T", "ga"},   {"ozm", "g"}, {"yd3", "ft3"}, {"ha", "us_acre"}, {"in", "ang"},
    };
    // Two amounts per pair tell a missing offset from a wrong factor, which matters for the
    // temperature pairs.
    for (const auto& [from, to] : units) add(g, "CONVERT", {{"1", "37.5"}, {"'" + from}, {"'" + to}});
    add(g, "BESSELJ", {{"0.3", "1.9", "7.5"}, {"0", "1", "3"}});
    add(g, "BESSELI", {{"0.3", "1.9", "7.5"}, {"0", "1", "3"}});
    add(g, "BESSELK", {{"0.3", "1.9", "7.5"}, {"0", "1", "3"}});
    add(g, "BESSELY", {{"0.3", "1.9", "7.5"}, {"0", "1", "3"}});
    add(g, "ERF", {{"-2", "0.1", "0.8", "3.5"}});
    add(g, "ERF", {{"0.2"}, {"1.5", "-0.4"}});
    add(g, "ERFC", {{"-2", "0.1", "0.8", "3.5"}});
    add(g, "DELTA", {{"1", "2"}, {"1", "0"}});
    add(g, "GESTEP", {{"1", "-2"}, {"1", "0"}});
    return g;
}

// formulajs departs from the worksheet definitions here, so these rows are
// left out of the comparison:
// - NPER, PV and FV of formulajs take a type other than 0 or 1 literally;
// - DB of formulajs answers 0 when the salvage exceeds the cost (the
//   definition gives a negative rate and negative amounts);
// - MIRR of formulajs discounts a negative flow that follows a positive one
//   otherwise, and when a positive flow comes first; IRR of formulajs
//   answers a rate where the flows have no root;
// - DISC and PRICEDISC of formulajs count basis 1 in 365-day years;
// - formulajs writes hexadecimal in lower case, the imaginary unit as "1i",
//   a real COMPLEX result as a number, IMREAL/IMAGINARY as texts, and
//   shifts in 32-bit integers;
// - CONVERT of formulajs has other factors for eV and gauss (and the US
//   acre to 1e-10); ERF of formulajs leaves out its upper limit;
// - DOLLARDE/DOLLARFR of negative values round the fraction the other way;
// - complex texts: formulajs writes more digits and keeps "+0i" parts; the
//   numbers are compared instead (IMREAL/IMAGINARY/IMABS/IMARGUMENT);
// - BESSEL* of formulajs come from a polynomial fit accurate to about 1e-7.
const std::set<std::string> FORMULAJS_TEXT_SKIP = {
    "IMCONJUGATE", "IMSQRT", "IMEXP", "IMLN",   "IMLOG10", "IMLOG2",  "IMSIN", "IMCOS", "IMTAN", "IMSINH",   "IMCOSH",
    "IMSEC",       "IMCSC",  "IMCOT", "IMSECH", "IMCSCH",  "IMPOWER", "IMDIV", "IMSUB", "IMSUM", "IMPRODUCT"};

// Compares the grid with formulajs row by row. Both sides receive the same calls in the same
// order; rows with a known difference are passed over, and the rest are compared as errors, texts
// or numbers depending on what each side returned.
TEST(FinanceReferences, AgreeWithFormulajs) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::node_has("@formulajs/formulajs"), "@formulajs/formulajs (npm)");
    auto calls = formulajs_grid();
    std::vector<std::string> input;
    for (const Call& c : calls) {
        // A request looks like PV|0.01|1|-100|0|0, the name followed by the arguments in their raw
        // notation.
        std::string s = c.name;
        for (const auto& a : c.args) s += "|" + a;
        input.push_back(s);
    }
    auto theirs =
        lines_of("DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/formulajs_finance.js'", input);
    // Everything after this pairs theirs[i] with calls[i], so a lost or extra line would set wrong
    // partners against each other.
    ASSERT_EQ(theirs.size(), calls.size());
    auto mine = ours(calls);
    // Relative tolerances for functions that need more room than the default 1e-12, among them the
    // rates found by iteration and the Bessel functions that formulajs only approximates.
    const std::map<std::string, double> tolerance = {
        {"RATE", 1e-9},    {"IRR", 1e-9},     {"XIRR", 1e-9}, {"BESSELJ", 1e-6}, {"BESSELI", 1e-6},
        {"BESSELK", 1e-6}, {"BESSELY", 1e-6}, {"ERF", 1e-9},  {"ERFC", 1e-9},    {"CONVERT", 1e-10},
    };
    // Counts the rows that pass the filters, so the final check can tell a real comparison from
    // one where nearly everything was skipped.
    int compared = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        const std::string& t = theirs[i];
        if (t == "nan" || FORMULAJS_TEXT_SKIP.contains(c.name)) continue;
        if (c.name == "DOLLARDE" || c.name == "DOLLARFR") {
            if (c.args[0].starts_with("-")) continue;
        }
        if (c.name == "DB" && c.args[1] == "20000") continue;
        if ((c.name == "DISC" || c.name == "PRICEDISC") && c.args[4] == "1") continue;
        // JavaScript takes a shift count modulo 32, so 1 << 40 acts as 1 << 8 and gives 256
        // instead of 1099511627776.
        if (c.name == "BITLSHIFT" && c.args[1] == "40") continue;
        if (c.name == "CONVERT" && (c.args[1] == "'cal" || c.args[1] == "'T")) continue;
        if (c.name == "ERF" && c.args.size() == 2) continue;
        if (c.name == "COMPLEX" && (c.args[1] == "1" || c.args[1] == "-1")) continue;
        if (c.name == "MIRR" && c.args[0] == FLOWS[3]) continue;
        // FLOWS[3] has no rate of return: 100 - 300v + 250v^2 has the discriminant 90000 - 100000,
        // which is negative. FLOWS[1] has the -50 that follows a positive flow.
        if ((c.name == "MIRR" && c.args[0] == FLOWS[1]) || (c.name == "IRR" && c.args[0] == FLOWS[3])) continue;
        if ((c.name == "PV" || c.name == "FV" || c.name == "NPER") && c.args.size() > 4 && c.args[4] != "0" &&
            c.args[4] != "1")
            continue;
        ++compared;
        // The prefix "t:" marks an answer formulajs gave as text, and "t:#" an error. For errors
        // only the fact of failing is compared, not the error kind.
        if (t.starts_with("t:")) {
            if (t.starts_with("t:#")) {
                EXPECT_TRUE(mine[i].is_error()) << formula_of(c) << " formulajs " << t;
                continue;
            }
            // A number on our side and a text on theirs: the text is parsed after its
            // two-character prefix. The bound is purely relative, so when our value is 0 theirs
            // must be 0 as well.
            if (mine[i].is_number()) {
                EXPECT_LE(std::fabs(mine[i].number() - std::strtod(t.c_str() + 2, nullptr)),
                          1e-12 * std::fabs(mine[i].number()))
                    << formula_of(c) << " formulajs " << t;
                continue;
            }
            std::string want = "\"" + t.substr(2) + "\"", got = engine_test::show(mine[i]);
            // Only our text is lowered, since formulajs already writes lower-case digits. The cast
            // matters because tolower is undefined for negative char values.
            if (c.name.find("HEX") != std::string::npos)
                for (char& ch : got) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(got, want) << formula_of(c);
            continue;
        }
        // The opposite case, such as COMPLEX(3,0): our result is the text "3" and theirs the
        // number 3, so the digits are compared as written.
        if (mine[i].is_text()) {
            EXPECT_EQ(engine_test::show(mine[i]), "\"" + t + "\"") << formula_of(c);
            continue;
        }
        double want = std::strtod(t.c_str(), nullptr);
        if (!std::isfinite(want)) continue;
        auto it = tolerance.find(c.name);
        double rel = it == tolerance.end() ? 1e-12 : it->second;
        ASSERT_TRUE(mine[i].is_number()) << formula_of(c) << " gave " << engine_test::show(mine[i]) << ", formulajs "
                                         << t;
        // The added 1e-12 is an absolute allowance; without it an expected 0 would demand an exact
        // 0.
        EXPECT_LE(std::fabs(mine[i].number() - want), rel * std::fabs(want) + 1e-12)
            << formula_of(c) << " gave " << mine[i].number() << ", formulajs " << t;
    }
    // If more than half of the grid were skipped or answered with nan, the test would otherwise
    // pass while checking little.
    EXPECT_GT(compared, int(calls.size() / 2));
}

// Writes the list with 17 significant digits, enough for any double to be read back unchanged, so
// the reference works on the same numbers as the engine.
std::string joined(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    for (std::size_t i = 0; i < v.size(); ++i) s << (i ? ";" : "") << v[i];
    return s.str();
}

// Reads numbers separated by blanks and stops at the first token that is not one. An error message
// thus yields a short list, which the size checks of the callers catch.
std::vector<double> numbers_of(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> out;
    for (double x; s >> x;) out.push_back(x);
    return out;
}

// The literals are joined at compile time into the interpreter and the quoted script path;
// lines_of appends the input redirection.
const char* PYTHON = "/usr/bin/python3 '" TAVRINEL_TEST_DATA "/numeric_shape_ref.py'";

// Bessel functions inside their accurate ranges, the error function, skewness
// and kurtosis, all against scipy.
TEST(ShapeReferences, AgreeWithScipy) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("scipy.special, numpy"), "python3-scipy, python3-numpy");
    // Keeping request and formula together in one pair prevents the two lists from drifting apart:
    // besselj|0.25|0 sits beside =BESSELJ(0.25,0).
    std::vector<std::pair<std::string, std::string>> cases;  // (request, formula)
    for (const char* x : {"0.25", "1.3", "4.7", "9.5"})
        for (const char* n : {"0", "1", "2", "5"}) {
            cases.push_back({std::string("besselj|") + x + "|" + n, std::string("=BESSELJ(") + x + "," + n + ")"});
            cases.push_back({std::string("besseli|") + x + "|" + n, std::string("=BESSELI(") + x + "," + n + ")"});
            cases.push_back({std::string("besselk|") + x + "|" + n, std::string("=BESSELK(") + x + "," + n + ")"});
            cases.push_back({std::string("bessely|") + x + "|" + n, std::string("=BESSELY(") + x + "," + n + ")"});
        }
    for (const char* x : {"-2.9", "-0.6", "0.01", "1.1", "2.99", "3", "4.2"}) {
        cases.push_back({std::string("erf|") + x, std::string("=ERF(") + x + ")"});
        cases.push_back({std::string("erfc|") + x, std::string("=ERFC(") + x + ")"});
    }
    // The fixed seed makes runs repeatable with one standard library. Another library may draw
    // other normal values, which does no harm because the drawn list itself goes to both sides.
    std::mt19937_64 rng(29);
    std::normal_distribution<double> normal(3, 2);
    // Four values are the fewest for which KURT is defined, since its formula divides by
    // (n-1)(n-2)(n-3).
    for (int size : {4, 7, 30}) {
        std::vector<double> v;
        // The exponential of a normal value gives a lopsided sample, so skewness is clearly away
        // from 0. Rounding to three decimals keeps the literals short.
        for (int i = 0; i < size; ++i) v.push_back(std::round(std::exp(normal(rng) / 2) * 1000) / 1000);
        std::string list = joined(v), arr = "{" + list + "}";
        for (char& ch : arr)
            if (ch == ';') ch = ',';
        cases.push_back({"skew|" + list, "=SKEW(" + arr + ")"});
        cases.push_back({"skewp|" + list, "=SKEW.P(" + arr + ")"});
        cases.push_back({"kurt|" + list, "=KURT(" + arr + ")"});
    }
    std::vector<std::string> input;
    std::vector<Call> calls;
    for (const auto& [req, f] : cases) input.push_back(req);
    auto theirs = lines_of(PYTHON, input);
    ASSERT_EQ(theirs.size(), cases.size());
    engine_test::Book b;
    for (std::size_t i = 0; i < cases.size(); ++i) b.set("A" + std::to_string(i + 1), cases[i].second);
    b.recalc();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto want = numbers_of(theirs[i]);
        ASSERT_EQ(want.size(), 1u) << cases[i].first;
        Value got = b.wb.value(0, std::uint32_t(i), 0);
        ASSERT_TRUE(got.is_number()) << cases[i].second;
        // The series lose a few digits to cancellation at the larger x; K
        // starts from polynomial fits of K0 and K1 good to a few parts in 1e8.
        double rel = cases[i].first.starts_with("besselk") ? 5e-8 : 1e-10;
        // The small absolute part covers expected values close to 0, where a relative bound alone
        // would be too tight.
        EXPECT_LE(std::fabs(got.number() - want[0]), rel * std::fabs(want[0]) + 1e-13)
            << cases[i].second << " vs " << want[0];
    }
}

// LINEST/LOGEST coefficients, their standard errors and the fit statistics,
// and TREND's predictions, against numpy's least squares.
TEST(RegressionReferences, AgreeWithNumpyLstsq) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("numpy"), "python3-numpy");
    std::mt19937_64 rng(2029);
    std::uniform_real_distribution<double> u(-5, 5);
    // n is the number of observations and k the number of regressors; constant asks for an
    // intercept and log chooses LOGEST over LINEST.
    struct Fit {
        int n, k;
        bool constant, log;
    };
    const Fit fits[] = {
        {12, 1, true, false}, {20, 3, true, false}, {15, 2, false, false}, {10, 1, true, true}, {25, 4, true, true}};
    for (const Fit& f : fits) {
        // x is stored row by row, so regressor j of observation i is x[i * k + j]. The request and
        // the cells both depend on this layout.
        std::vector<double> x, y;
        for (int i = 0; i < f.n; ++i) {
            double t = 0.7;
            for (int j = 0; j < f.k; ++j) {
                double v = std::round(u(rng) * 100) / 100;
                x.push_back(v);
                t += (j + 1) * 0.3 * v;
            }
            // u lies between -5 and 5, so this adds noise of at most 0.5 in steps of 0.01. Without
            // it the fit would be nearly perfect and the error statistics would be close to 0.
            t += std::round(u(rng) * 10) / 100;
            // LOGEST needs positive y. Dividing t by 4 keeps that true after rounding: with k = 4,
            // t can fall to about -14.8, where exp(t / 4) is about 0.025, but exp(t) would round
            // to 0.000.
            y.push_back(f.log ? std::round(std::exp(t / 4) * 1000) / 1000 : std::round(t * 1000) / 1000);
        }
        auto want = numbers_of(lines_of(PYTHON, {"lstsq|" + joined(y) + "|" + joined(x) + "|" + std::to_string(f.k) +
                                                 "|" + (f.constant ? "1" : "0") + "|" + (f.log ? "1" : "0")})
                                   .at(0));
        // m is the number of fitted coefficients. The reference returns m coefficients, m standard
        // errors and then R2, the standard error of y, F and the residual sum of squares, which
        // makes 2m + 4.
        int m = f.k + (f.constant ? 1 : 0);
        ASSERT_EQ(int(want.size()), 2 * m + 4);
        engine_test::Book b;
        for (int i = 0; i < f.n; ++i) {
            b.set("A" + std::to_string(i + 1), engine_test::show(Value(y[std::size_t(i)])));
            for (int j = 0; j < f.k; ++j)
                b.set(std::string(1, char('B' + j)) + std::to_string(i + 1),
                      engine_test::show(Value(x[std::size_t(i * f.k + j)])));
        }
        // y fills column A and the regressors start at B, so the last one is in column 'A' + k: k
        // = 3 and n = 20 give B1:D20.
        std::string ys = "A1:A" + std::to_string(f.n),
                    xs = "B1:" + std::string(1, char('A' + f.k)) + std::to_string(f.n);
        // Z1 lies clear of the data, which reaches column E at most. The last TRUE asks for the
        // statistics below the coefficients.
        b.set("Z1", std::string("=") + (f.log ? "LOGEST(" : "LINEST(") + ys + "," + xs + "," +
                        (f.constant ? "TRUE" : "FALSE") + ",TRUE)");
        b.recalc();
        // The whole result array is taken from the formula in row 0, column 25, as the checks need
        // more than its top-left value. r refers into the book, so b must outlive it.
        const auto& r = b.wb.formula_at(0, 0, 25)->result.array();
        auto near = [&](double got, double w, const char* what) {
            EXPECT_LE(std::fabs(got - w), 1e-9 * std::fabs(w) + 1e-12) << what << " n=" << f.n << " k=" << f.k;
        };
        // The worksheet lists coefficients from the last regressor to the first, while the
        // reference counts forward: with k = 3, j = 0 is found in column 2.
        for (int j = 0; j < f.k; ++j) {
            double coef = want[std::size_t(j)], se = want[std::size_t(m + j)];
            // LOGEST returns the bases, so the fitted log coefficient is exponentiated first; its
            // standard error belongs to the logarithm and is compared as it is.
            near(r.at(0, std::size_t(f.k - 1 - j)).number(), f.log ? std::exp(coef) : coef, "coefficient");
            near(r.at(1, std::size_t(f.k - 1 - j)).number(), se, "standard error");
        }
        // The intercept follows the k slopes in column k. Without a constant the reference has no
        // entry for it, and want[k] would already be the first standard error.
        if (f.constant) {
            near(r.at(0, std::size_t(f.k)).number(), f.log ? std::exp(want[std::size_t(f.k)]) : want[std::size_t(f.k)],
                 "intercept");
            near(r.at(1, std::size_t(f.k)).number(), want[std::size_t(m + f.k)], "intercept error");
        }
        // Rows 2 to 4 of the array hold the statistics in two columns, and the four values here
        // are picked from both.
        near(r.at(2, 0).number(), want[std::size_t(2 * m)], "R2");
        near(r.at(2, 1).number(), want[std::size_t(2 * m + 1)], "standard error of y");
        near(r.at(3, 0).number(), want[std::size_t(2 * m + 2)], "F");
        near(r.at(4, 1).number(), want[std::size_t(2 * m + 3)], "SSresid");
    }
}

// The smoothing recursion with fixed parameters and the same starting state
// against statsmodels' Holt-Winters (its own initialisation differs, so the
// start is handed to it).
TEST(EtsReferences, RecursionAgreesWithStatsmodels) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("statsmodels.tsa.holtwinters"), "python3-statsmodels");
    namespace fc = tavrinel_calc::functions::forecast;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> noise(-1, 1);
    // m is the season length and n the number of points; alpha, beta and gamma are the smoothing
    // weights handed unchanged to both sides.
    struct Run {
        std::size_t m, n;
        double alpha, beta, gamma;
    };
    // The period of 1 has a gamma of 0 and so no seasonal smoothing; the last series has 5 points
    // for a period of 3, fewer than two full seasons.
    const Run runs[] = {{4, 24, 0.4, 0.2, 0.3}, {12, 60, 0.7, 0.05, 0.6}, {1, 30, 0.3, 0.4, 0}, {3, 5, 0.5, 0.1, 0.1}};
    for (const Run& r : runs) {
        std::vector<double> y;
        // A line from 10 rising by 0.3 per step, plus a pattern repeating every m points and
        // noise. With m = 1 the remainder is 0 throughout and the pattern vanishes.
        for (std::size_t t = 0; t < r.n; ++t)
            y.push_back(10 + 0.3 * double(t) + 4 * std::sin(double(t % std::max<std::size_t>(r.m, 1))) + noise(rng));
        std::ostringstream req;
        req.precision(17);
        req << "ets|" << r.m << "|" << r.alpha << "|" << r.beta << "|" << r.gamma << "|" << joined(y);
        auto want = numbers_of(lines_of(PYTHON, {req.str()}).at(0));
        fc::Model model = fc::run(y, r.m, r.alpha, r.beta, r.gamma);
        // The period is read back from the model, and the lengths and offsets below follow it
        // instead of r.m.
        std::size_t s = model.period;
        // The reference gives one fitted value for each point from s on, then the final level and
        // trend: n - s + 2 numbers.
        ASSERT_EQ(want.size(), r.n - s + 2) << "m=" << r.m;
        // The fitted values are compared from index s, so want[0] belongs to point s.
        for (std::size_t t = s; t < r.n; ++t)
            EXPECT_NEAR(model.fitted[t], want[t - s], 1e-9 * std::fabs(want[t - s])) << "m=" << r.m << " t=" << t;
        EXPECT_NEAR(model.level, want[r.n - s], 1e-9 * std::fabs(model.level));
        // The bound is absolute here, because a trend can be close to 0 and a relative bound would
        // then shrink to nothing.
        EXPECT_NEAR(model.trend, want[r.n - s + 1], 1e-9);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
