#include "tavrinel-calc/format/fraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

// Every denominator tried in turn: the search as first written, kept here
// as the reference for the continued-fraction search.
Fraction scan(double f, std::uint32_t max_den) {
    auto round = [](double x) { return std::floor(x + 0.5); };
    Fraction best{round(f), 1};
    double err = std::fabs(f - best.numerator);
    for (std::uint32_t d = 1; d <= max_den; ++d) {
        double n = round(f * d);
        double e = std::fabs(f - n / d);
        if (e < err - 1e-12) {
            best = {n, double(d)};
            err = e;
        }
        if (e == 0) break;
    }
    return best;
}

TEST(FractionSearch, Examples) {
    struct Row {
        double f;
        std::uint32_t max_den;
        Fraction want;
    } rows[] = {
        {0.25, 9, {1, 4}},          {0.5, 9, {1, 2}},     {0.35, 9, {1, 3}},        {0.95, 9, {1, 1}},
        {1.25, 9, {5, 4}},          {0, 9, {0, 1}},       {0.75, 99, {3, 4}},       {2.0 / 3, 99, {2, 3}},
        {0.999, 99, {1, 1}},        {0.3333, 99, {1, 3}}, {1e-5, 9, {0, 1}},        {3.14159265358979, 999, {355, 113}},
        {0.1234567, 999, {10, 81}}, {1e20, 9, {1e20, 1}}, {0.5 + 1e-13, 9, {1, 2}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(best_fraction(r.f, r.max_den), r.want) << r.f << " within " << r.max_den;
        EXPECT_EQ(scan(r.f, r.max_den), r.want) << r.f << " within " << r.max_den;
    }
}

// The continued-fraction search finds what trying every denominator finds:
// random values, values next to small fractions (ties and near ties) and
// values with long runs of one partial quotient.
TEST(FractionSearch, AgreesWithTheFullScan) {
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values;
    for (int k = 0; k < 400; ++k) values.push_back(unit(rng));
    for (int k = 0; k < 200; ++k) values.push_back(unit(rng) * 50);
    for (int d = 1; d <= 60; ++d)
        for (int n = 0; n <= d; ++n)
            for (double nudge : {0.0, 1e-13, -1e-13, 1e-9, -1e-9, 3e-6})
                values.push_back(std::fabs(double(n) / d + nudge));
    for (double tiny : {1e-4, 5e-5, 4.9e-6, 5.1e-6, 1e-6}) values.push_back(tiny);
    for (double f : values)
        for (std::uint32_t max_den : {9u, 99u, 999u, 9999u})
            ASSERT_EQ(best_fraction(f, max_den), scan(f, max_den)) << f << " within " << max_den;
    // The widest search, on a sample.
    for (std::size_t k = 0; k < values.size(); k += 37)
        ASSERT_EQ(best_fraction(values[k], MAX_SEARCH_DENOMINATOR), scan(values[k], MAX_SEARCH_DENOMINATOR))
            << values[k];
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
