// XIRR over 10,000 flows, PRICE and YIELD over 100,000 bonds, FORECAST.ETS
// on a 10,000-point series and LINEST on 100,000 rows, side by side with
// @formulajs/formulajs under node where it has the function; then the
// bounded cases (huge orders, spans and timelines), each under a time limit.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc/book/book.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrinel_calc::value::Value;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Also passed to the node script on its command line, so a change here reaches both sides.
constexpr int kRuns = 5;
// A bounded case that takes longer than this is a fault.
constexpr double kBoundMs = 1000;

using bench::median;

// A deterministic stream shared with the node side (same constants).
struct Lcg {
    std::uint64_t s = 2029;
    double next() {
        // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus. The top 53
        // bits, scaled by 2^-53, give a double in [0, 1) without rounding.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(s >> 11) * 0x1p-53;
    }
};

// The entries of flows and days pair up by index, and make pushes to both in the same step.
struct Data {
    std::vector<double> flows, days;           // XIRR
    std::vector<std::array<double, 4>> bonds;  // settlement, maturity, rate, yield
    std::vector<double> series;                // FORECAST.ETS
    std::vector<std::array<double, 11>> rows;  // LINEST: y then 10 x's
};

// All the data comes from one stream, so an added, removed or reordered draw changes every value
// after it. The braces around a bond matter too: they evaluate left to right, which fixes the draw
// order as maturity, rate, yield.
Data make() {
    Data d;
    Lcg g;
    for (int i = 0; i < 10000; ++i) {
        // The first flow is the outlay and uses no draw. The others are whole amounts from -300 to
        // 1700, so a few are negative as well.
        d.flows.push_back(i == 0 ? -1e6 : std::round(g.next() * 2000 - 300));
        // The random part is 0, 1 or 2 on a step of 3, so dates strictly increase: flow 0 falls in
        // 39448..39450 and flow 1 in 39451..39453.
        d.days.push_back(39448 + i * 3 + std::floor(g.next() * 3));
    }
    for (int i = 0; i < 100000; ++i) {
        double s = 39448 + std::floor(g.next() * 3000);
        // Maturity is at least 200 days after settlement. Rates run from 0.02 to 0.08 and yields
        // from 0.01 to 0.09, in steps of 0.001.
        d.bonds.push_back({s, s + 200 + std::floor(g.next() * 7000), 0.02 + std::round(g.next() * 60) / 1000,
                           0.01 + std::round(g.next() * 80) / 1000});
    }
    // A slow upward trend plus a square wave of period 12, six points up and six down, with noise
    // between 0 and 4.
    for (int t = 0; t < 10000; ++t) d.series.push_back(100 + 0.05 * t + 10 * ((t % 12) < 6 ? 1 : -1) + g.next() * 4);
    for (int i = 0; i < 100000; ++i) {
        std::array<double, 11> r{};
        // The target is 1 + 0.5*x1 + 1*x2 + ... + 5*x10 plus noise in [0, 1), so a fit on all ten
        // columns should find an intercept near 1.5. Column 0 is filled last because it needs the
        // sum.
        double y = 1;
        for (int j = 1; j <= 10; ++j) {
            r[std::size_t(j)] = std::round(g.next() * 1000) / 100;
            y += j * 0.5 * r[std::size_t(j)];
        }
        r[0] = y + g.next();
        d.rows.push_back(r);
    }
    return d;
}

// Gives a single letter, so c must stay within 0..25; the LINEST cases pass 1 and 10, for B and K.
std::string col(int c) {
    return std::string(1, char('A' + c));
}

// Median recalculation of a workbook filled by `fill`; prints the first result.
double timed(const char* what, const std::function<void(tavrinel_calc::book::Workbook&)>& fill, std::uint32_t r,
             std::uint32_t c) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    fill(wb);
    // Filling and the first calculation are not timed; the runs below measure recalculation of a
    // workbook already loaded.
    wb.recalc();
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        wb.mark_all_dirty();
        auto t0 = Clock::now();
        wb.recalc();
        runs.push_back(ms_since(t0));
    }
    Value v = wb.value(0, r, c);
    std::printf("tavrinel   %-28s %10.1f ms (median of %d)  result %s\n", what, median(runs), kRuns,
                v.is_number() ? std::to_string(v.number()).c_str() : "not a number");
    std::fflush(stdout);
    return median(runs);
}

void ours(const Data& d) {
    timed(
        "XIRR 10,000 flows",
        [&](auto& wb) {
            for (std::uint32_t i = 0; i < d.flows.size(); ++i) {
                wb.set_value(0, i, 0, Value(d.flows[i]));
                wb.set_value(0, i, 1, Value(d.days[i]));
            }
            (void)wb.set_input(0, 0, 2, "=XIRR(A1:A10000,B1:B10000)");
        },
        0, 2);
    // Builds a fill function for timed. The name and the flag are captured by value because this
    // lambda's parameters are gone by the time the inner one runs.
    auto bonds = [&](const char* fn, bool price) {
        return [&d, fn, price](auto& wb) {
            for (std::uint32_t i = 0; i < d.bonds.size(); ++i) {
                const auto& b = d.bonds[i];
                char text[200];
                // PRICE takes the yield, YIELD takes a price. The price is made up to move the
                // right way: rate 0.05 with yield 0.03 gives 102, above par because the coupon
                // exceeds the yield.
                double x = price ? b[3] : 100 * (1 - b[3] + b[2]);
                std::snprintf(text, sizeof text, "=%s(%.0f,%.0f,%.17g,%.17g,100,2,0)", fn, b[0], b[1], b[2], x);
                (void)wb.set_input(0, i, 0, text);
            }
        };
    };
    timed("PRICE 100,000 bonds", bonds("PRICE", true), 0, 0);
    timed("YIELD 100,000 bonds", bonds("YIELD", false), 0, 0);
    timed(
        "FORECAST.ETS 10,000 points",
        [&](auto& wb) {
            for (std::uint32_t t = 0; t < d.series.size(); ++t) {
                wb.set_value(0, t, 0, Value(d.series[t]));
                // The timeline runs 1..10000, so the forecast at 10001 is one step past the end.
                wb.set_value(0, t, 1, Value(double(t + 1)));
            }
            (void)wb.set_input(0, 0, 2, "=FORECAST.ETS(10001,A1:A10000,B1:B10000)");
        },
        0, 2);
    for (int k : {1, 10}) {
        std::string what = "LINEST 100,000 x " + std::to_string(k);
        // LINEST lists the slopes first and the intercept last, so column k + 1 of its first row
        // is the intercept. The formula sits in column M, clear of the data, which reaches K at
        // most.
        timed(
            what.c_str(),
            [&, k](auto& wb) {
                for (std::uint32_t i = 0; i < d.rows.size(); ++i)
                    for (int j = 0; j <= k; ++j) wb.set_value(0, i, std::uint32_t(j), Value(d.rows[i][std::size_t(j)]));
                (void)wb.set_input(
                    0, 0, 12, "=INDEX(LINEST(A1:A100000,B1:" + col(k) + "100000),1," + std::to_string(k + 1) + ")");
            },
            0, 12);
    }
}

void theirs(const Data& d) {
    std::string module = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/@formulajs/formulajs/package.json";
    if (!std::ifstream(module)) {
        std::printf("@formulajs/formulajs not installed (tools/setup)\n");
        return;
    }
    std::string path = "/tmp/bench-calc-finance.tsv";
    {
        std::ofstream f(path);
        // Seventeen significant digits let the node side read back exactly the same doubles.
        f.precision(17);
        for (std::size_t i = 0; i < d.flows.size(); ++i) f << "x\t" << d.flows[i] << '\t' << d.days[i] << '\n';
        // Only y and the first predictor are written, as the other side fits a single one.
        for (const auto& r : d.rows) f << "l\t" << r[0] << '\t' << r[1] << '\n';
    }
    std::string cmd = "DEPS_DIR='" + std::string(TAVRINEL_DEPS_DIR) + "' node '" + FORMULAJS_FINANCE_SCRIPT + "' '" +
                      path + "' " + std::to_string(kRuns);
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) std::printf("formulajs run failed\n");
    std::remove(path.c_str());
    std::printf("formulajs  PRICE, YIELD, FORECAST.ETS: no such function; LINEST: one predictor only\n");
}

// Each finishes within the bound with a value or #NUM!.
void bounded() {
    const char* cases[] = {
        "=BESSELK(1,4000000000)",
        "=BESSELY(1,4000000000)",
        "=BESSELJ(700,4000000000)",
        "=BESSELI(1,4000000000)",
        "=CUMIPMT(1E-9,1E300,1000,1,1E300,0)",
        "=CUMPRINC(0.01,2E6,1000,1,2E6,0)",
        "=DB(1000,100,1E300,1E10)",
        "=DDB(1000,100,1E300,1E300)",
        "=VDB(1000,100,1E300,0,1E300)",
        "=AMORDEGRC(2400,39679,39813,300,1E300,1E-300,1)",
        "=COUPNUM(1,1E15,4)",
        "=COUPNUM(1,2958465,4)",
        "=ODDFPRICE(1,2958465,0,2,0.05,0.05,100,4)",
        "=FORECAST.ETS(2,{1;2;3},{0;1;1E9})",
        "=FORECAST.ETS(2,{1;2;3},{0;1;19999})",
        "=FORECAST.ETS(2,{1;2;3},{0;1;20000})",
    };
    for (const char* f : cases) {
        tavrinel_calc::book::Workbook wb;
        wb.add_sheet("Sheet1");
        (void)wb.set_input(0, 0, 0, f);
        // A new workbook for each case keeps the timing to one formula. The bound is compared
        // after recalc returns and picks the printed label.
        auto t0 = Clock::now();
        wb.recalc();
        double ms = ms_since(t0);
        Value v = wb.value(0, 0, 0);
        std::printf("bounded    %-52s %8.1f ms  %-4s %s\n", f, ms, ms < kBoundMs ? "ok" : "SLOW",
                    v.is_number() ? std::to_string(v.number()).c_str() : "error");
    }
    // LINEST with 16,384 predictor columns over two rows.
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("Sheet1");
    for (std::uint32_t c = 0; c < 16384; ++c)
        for (std::uint32_t r = 0; r < 2; ++r) wb.set_value(0, r, c, Value(double(r + c)));
    // The y values go to A6:A7, below the predictors in rows 1 and 2, and the formula to A11, so
    // none of them overlap.
    for (std::uint32_t r = 0; r < 2; ++r) wb.set_value(0, r + 5, 0, Value(double(r)));
    (void)wb.set_input(0, 10, 0, "=LINEST(A6:A7,A1:XFD2)");
    auto t0 = Clock::now();
    wb.recalc();
    double ms = ms_since(t0);
    std::printf("bounded    %-52s %8.1f ms  %-4s\n", "LINEST with 16,384 predictors", ms,
                ms < kBoundMs ? "ok" : "SLOW");
}

}  // namespace

int main(int argc, char** argv) {
    bool only_bounded = argc > 1 && std::strcmp(argv[1], "bounded") == 0;
    if (!only_bounded) {
        Data d = make();
        ours(d);
        theirs(d);
    }
    bounded();
}
