// Tables of formulas and their expected results for the function tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace function_cases {

struct Case {
    std::string formula;
    // The result as shown by engine_test::show, or "~" and a number: equal
    // to within half a unit of its last written decimal.
    std::string want;
};

using Cells = std::vector<std::pair<std::string, std::string>>;

inline bool near(const std::string& got, const std::string& want) {
    std::string digits = want.substr(1);
    double w = std::stod(digits);
    auto point = digits.find('.');
    auto e = digits.find_first_of("eE");
    int decimals = point == std::string::npos ? 0 : int((e == std::string::npos ? digits.size() : e) - point - 1);
    int exponent = e == std::string::npos ? 0 : std::stoi(digits.substr(e + 1));
    double tolerance = 0.5 * std::pow(10.0, exponent - decimals);
    // The shown result carries 15 significant digits.
    if (w != 0) tolerance += 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(w))) - 14);
    try {
        std::size_t used = 0;
        double g = std::stod(got, &used);
        return used == got.size() && std::fabs(g - w) <= tolerance;
    } catch (...) {
        return false;
    }
}

// Each formula goes in its own workbook holding `cells`, in cell Z1; the
// workbook must record no function as unbuilt.
inline void check(const Cells& cells, const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        engine_test::Book b;
        for (const auto& [where, text] : cells) b.set(where, text);
        b.set("Z1", k.formula);
        b.recalc();
        // A spilled array shows whole, not only the anchor's element.
        auto [r, c] = engine_test::at("Z1");
        const auto* f = b.wb.formula_at(0, r, c);
        std::string got = f && f->result.is_array() ? engine_test::show(f->result) : b.get("Z1");
        if (!k.want.empty() && k.want[0] == '~')
            EXPECT_TRUE(near(got, k.want)) << k.formula << " gave " << got;
        else
            EXPECT_EQ(got, k.want) << k.formula;
        EXPECT_TRUE(b.wb.not_built.empty()) << k.formula;
    }
}

}  // namespace function_cases
