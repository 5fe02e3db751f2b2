// Date functions on generated arguments against python's calendar and
// numpy's business-day functions, and against formulajs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "reference_script.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/time/time.h"
#include "testing/reference.h"

using reference_script::Case;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

static constexpr std::int64_t LAST_SERIAL = 2958465;

bool have_numpy() {
    return std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") == 0;
}

const std::string FORMULAJS = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/@formulajs/formulajs/lib/cjs/index.cjs";

bool have_formulajs() {
    return std::ifstream(FORMULAJS).good() && std::system("node --version > /dev/null 2>&1") == 0;
}

struct Gen {
    std::mt19937_64 rng{1904};
    std::int64_t in(std::int64_t lo, std::int64_t hi) { return lo + std::int64_t(rng() % std::uint64_t(hi - lo + 1)); }
    Value num(std::int64_t lo, std::int64_t hi) { return Value(double(in(lo, hi))); }
    // A serial from 1900-03-01 on: mostly near today, sometimes anywhere, sometimes at a month's edge.
    std::int64_t day() {
        switch (rng() % 4) {
            case 0:
                return in(61, LAST_SERIAL);
            case 1:
                return in(36526, 36526 + 366 * 4);  // 2000 to 2003, a leap year first
            default:
                return in(43000, 47000);
        }
    }
    Value serial() { return Value(double(day())); }
    Value weekend() {
        static const int CODES[] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17};
        if (rng() % 3 == 0) {
            std::string s;
            for (int i = 0; i < 7; ++i) s.push_back(rng() % 3 == 0 ? '1' : '0');
            return Value::text(s == "1111111" ? "0000011" : s);
        }
        return Value(double(CODES[rng() % std::size(CODES)]));
    }
};

std::vector<Case> python_cases() {
    Gen g;
    std::vector<Case> out;
    for (int i = 0; i < 400; ++i) {
        out.push_back({"DATE", {g.num(0, 10000), g.num(-30, 40), g.num(-40, 70)}});
        out.push_back({"DATE", {g.num(1899, 9999), g.num(1, 12), g.num(1, 31)}});
        Value s = g.serial();
        // Serials before 1900-03-01 name their days with the day that never was counted in.
        out.push_back({"YEAR", {s}});
        out.push_back({"MONTH", {g.rng() % 8 ? s : g.num(1, 59)}});
        out.push_back({"DAY", {g.rng() % 8 ? s : g.num(1, 59)}});
        static const int TYPES[] = {1, 2, 3, 11, 12, 13, 14, 15, 16, 17};
        out.push_back({"WEEKDAY", {s, Value(double(TYPES[g.rng() % std::size(TYPES)]))}});
        out.push_back({"ISOWEEKNUM", {s}});
        out.push_back({"EDATE", {s, g.num(-150, 150)}});
        out.push_back({"EOMONTH", {s, g.num(-150, 150)}});
        Value t = g.rng() % 2 ? g.serial() : Value(s.number() + double(g.in(-800, 800)));
        if (t.number() < 61) t = Value(61.0);
        out.push_back({"DAYS", {s, t}});
        static const char* UNITS[] = {"Y", "M", "D", "YM", "MD", "YD", "md", "X"};
        Value lo(std::min(s.number(), t.number())), hi(std::max(s.number(), t.number()));
        out.push_back(
            {"DATEDIF",
             {g.rng() % 10 ? lo : hi, g.rng() % 10 ? hi : lo, Value::text(UNITS[g.rng() % std::size(UNITS)])}});
        // Working days: spans up to a few years, holidays around them (a blank among them).
        std::int64_t a = g.in(1000, 60000), b = a + g.in(-1200, 1200);
        Case nd{"NETWORKDAYS.INTL", {Value(double(a)), Value(double(b)), g.weekend()}, 3};
        Case wd{"WORKDAY.INTL", {Value(double(a)), g.num(-900, 900), g.weekend()}, 3};
        for (int h = int(g.in(1, 6)); h > 0; --h) {
            Value day = g.rng() % 6 ? Value(double(a + g.in(-400, 400))) : Value();
            nd.args.push_back(day);
            wd.args.push_back(day);
        }
        out.push_back(nd);
        out.push_back(wd);
    }
    // Stepping off the end of the serial range, in both directions.
    for (std::int64_t k : {1, 5, 300, 10000}) {
        out.push_back({"WORKDAY.INTL", {Value(double(LAST_SERIAL - 3)), Value(double(k)), Value(1.0), Value()}, 3});
        out.push_back(
            {"WORKDAY.INTL", {Value(double(LAST_SERIAL - 3)), Value(double(-k)), Value::text("0000000"), Value()}, 3});
    }
    return out;
}

TEST(DateReference, AgreesWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(have_numpy(), "python3 with numpy (python3-numpy)");
    auto cases = python_cases();
    auto mine = reference_script::ours(cases);
    auto other = reference_script::theirs("/usr/bin/python3 '" TAVRINEL_TEST_DATA "/date_reference.py'", cases);
    reference_script::compare(cases, mine, other, [](const Case&, const auto&, const auto&) { return false; });
}

std::vector<Case> formulajs_cases() {
    Gen g;
    std::vector<Case> out;
    for (int i = 0; i < 400; ++i) {
        Value a = g.serial(), b = g.rng() % 2 ? g.serial() : Value(a.number() + double(g.in(-800, 800)));
        if (b.number() < 61) b = Value(61.0);
        out.push_back({"YEARFRAC", {a, b, g.num(0, 4)}});
        out.push_back({"DAYS360", {a, b, Value::boolean(g.rng() % 2)}});
        static const int TYPES[] = {1, 2, 11, 12, 13, 14, 15, 16, 17, 21};
        out.push_back({"WEEKNUM", {a, Value(double(TYPES[g.rng() % std::size(TYPES)]))}});
        std::int64_t s = g.in(1000, 60000);
        out.push_back({"NETWORKDAYS.INTL", {Value(double(s)), Value(double(s + g.in(-1200, 1200))), g.weekend()}});
        out.push_back({"WORKDAY.INTL", {Value(double(s)), g.num(-900, 900), g.weekend()}});
    }
    // Month ends and leap days, where the day-count conventions part ways.
    for (const char* pair : {"36585,36616", "36585,36950", "36950,36585", "36556,36585", "36922,37287", "36950,37315",
                             "45322,45351", "45351,45382", "45350,45716", "45657,45688"}) {
        double x = std::atof(pair), y = std::atof(std::strchr(pair, ',') + 1);
        for (int basis = 0; basis <= 4; ++basis)
            out.push_back({"YEARFRAC", {Value(x), Value(y), Value(double(basis))}});
        out.push_back({"DAYS360", {Value(x), Value(y), Value::boolean(false)}});
        out.push_back({"DAYS360", {Value(x), Value(y), Value::boolean(true)}});
    }
    return out;
}

// Where formulajs is at fault (its rules differ from the day-count conventions
// and from its own documentation), those cases are not compared:
// - YEARFRAC with the end before the start is negative there; the order of the
//   dates does not matter.
// - YEARFRAC basis 0 leaves a start on the last day of February alone there.
// - YEARFRAC basis 1 takes 366 days for an end on 29 January there, and none
//   for an end on 29 February.
// - YEARFRAC basis 4 does not take the 31st as the 30th there.
// - DAYS360 in the US method moves an end on the last day of a month shorter
//   than 31 days to the first of the next month there.
// - WEEKNUM types 11 to 17 start the week one day late there.
// - NETWORKDAYS.INTL with the end before the start miscounts there.
// - WORKDAY.INTL refuses weekend strings there.
bool formulajs_diverges(const Case& c, const std::string&, const std::string&) {
    namespace date = tavrinel_calc::date;
    auto ymd = [&](std::size_t i) { return date::from_serial(std::int64_t(c.args[i].number())); };
    auto month_end = [](date::Ymd d) {
        return d.day == tavrinel_calc::functions::time::days_in_month(d.year, d.month);
    };
    if (c.name == "YEARFRAC") {
        if (c.args[0].number() > c.args[1].number()) return true;
        date::Ymd a = ymd(0), b = ymd(1);
        switch (int(c.args[2].number())) {
            case 0:
                return a.month == 2 && month_end(a);
            case 1:
                return (b.month == 1 || b.month == 2) && b.day == 29;
            case 4:
                return a.day == 31 || b.day == 31;
            default:
                return false;
        }
    }
    if (c.name == "DAYS360") return !c.args[2].boolean() && month_end(ymd(1)) && ymd(1).day < 31;
    if (c.name == "WEEKNUM") return c.args[1].number() >= 11 && c.args[1].number() <= 17;
    if (c.name == "NETWORKDAYS.INTL") return c.args[1].number() < c.args[0].number();
    if (c.name == "WORKDAY.INTL") return c.args[2].is_text();
    return false;
}

TEST(DateReference, AgreesWithFormulajs) {
    TAVRINEL_REQUIRE_REFERENCE(have_formulajs(), "node and @formulajs/formulajs (npm)");
    auto cases = formulajs_cases();
    auto mine = reference_script::ours(cases);
    auto other =
        reference_script::theirs("TZ=UTC node '" TAVRINEL_TEST_DATA "/formulajs_eval.js' '" + FORMULAJS + "'", cases);
    reference_script::compare(cases, mine, other, formulajs_diverges);
}

}  // namespace TAVRINEL_FILE_LOCAL
