// Exact lookups answered by the exact-match index agree with the linear scan,
// on generated columns with duplicates, mixed kinds, letter case, numbers
// within the comparison tolerance and wildcard needles.
#include <gtest/gtest.h>

#include <random>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/functions/lookup/lookup.h"

using namespace engine_test;
namespace lk = tavrinel_calc::functions::lookup;
namespace ev = tavrinel_calc::eval;

namespace TAVRINEL_FILE_LOCAL {

// The lookup formulas below spell out row 300 in their ranges, so a change here must be made there
// too.
constexpr int ROWS = 300;
constexpr int NEEDLES = 120;

// About one entry in eight is blank. Whole numbers come from only 40 values and texts from 11, so
// a column of 300 rows is full of duplicates, and a lookup has to settle on the right one. The
// formula 0.1+0.2 yields a number slightly off 0.3, which the needle 0.3 must still find.
std::string entry(std::mt19937& rng) {
    static const char* texts[] = {"apple", "APPLE", "Apple pie", "b*", "b", "~", "a?c", "abc", "ёж", "ЁЖ", "x y"};
    switch (rng() % 8) {
        case 0:
        case 1:
            return std::to_string(rng() % 40);
        case 2:
            return std::to_string(rng() % 5) + ".5";
        case 3:
        case 4:
            return texts[rng() % 11];
        case 5:
            return rng() % 2 ? "TRUE" : "FALSE";
        case 6:
            return rng() % 2 ? "#N/A" : "=0.1+0.2";
        default:
            return "";
    }
}

// Needles are pieces of formula text, so texts carry their own quotes. Numbers run to 44 while the
// column's whole numbers stop at 39, which gives some sure misses. A tilde makes the next wildcard
// literal: "b~*" looks for the entry b* itself, where "b*" as a pattern also takes b.
std::string needle(std::mt19937& rng) {
    static const char* texts[] = {"\"apple\"", "\"APPLE PIE\"", "\"b~*\"", "\"b*\"", "\"~~\"", "\"a~?c\"",
                                  "\"a?c\"",   "\"Ёж\"",        "\"zzz\"", "\"*\"",  "\"?\""};
    switch (rng() % 7) {
        case 0:
        case 1:
            return std::to_string(rng() % 45);
        case 2:
            return "0.3";
        case 3:
            // This is within the comparison tolerance of 1, so it must find a cell holding 1
            // although the two doubles differ.
            return "1+2^-50";
        case 4:
        case 5:
            return texts[rng() % 11];
        default:
            return rng() % 3 == 0 ? "\"\"" : rng() % 2 ? "TRUE" : "FALSE";
    }
}

TEST(ExactIndex, IndexedLookupsEqualTheLinearScan) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        for (int r = 1; r <= ROWS; ++r) {
            std::string v = entry(rng);
            // A blank entry leaves the cell unset, so the column has real gaps.
            if (!v.empty()) b.set("A" + std::to_string(r), v);
            // Column B holds the row number, so lookups that return from it reveal which of
            // several equal entries was found, not merely that one was.
            b.set("B" + std::to_string(r), std::to_string(r));
        }
        // The loop bound of 5 and the columns D to H follow from the number of shapes here.
        // TRANSPOSE turns columns A and B into the rows HLOOKUP needs, so its table is a computed
        // array instead of a plain range.
        const char* shapes[] = {
            "=MATCH(%s,$A$1:$A$300,0)",
            "=VLOOKUP(%s,$A$1:$B$300,2,FALSE)",
            "=XLOOKUP(%s,$A$1:$A$300,$B$1:$B$300)",
            "=HLOOKUP(%s,TRANSPOSE($A$1:$B$300),2,FALSE)",
            "=XMATCH(%s,$A$1:$A$300)",
        };
        std::vector<std::pair<std::string, std::string>> formulas;  // (cell, formula)
        for (int i = 0; i < NEEDLES; ++i) {
            std::string n = needle(rng);
            for (int s = 0; s < 5; ++s) {
                char buf[256];
                std::snprintf(buf, sizeof buf, shapes[s], n.c_str());
                std::string cell = std::string(1, char('D' + s)) + std::to_string(i + 1);
                b.set(cell, buf);
                formulas.emplace_back(cell, buf);
            }
        }
        b.recalc();  // the range cache is on: repeated exact lookups go through the index
        for (const auto& [cell, text] : formulas) {
            // The parser takes the formula without its equals sign.
            auto expr = tavrinel_calc::parser::parse(std::string_view(text).substr(1));
            ASSERT_TRUE(expr) << text;
            auto [r, c] = at(cell);
            ev::Eval e(b.wb, 0, r, c);  // outside a recalculation there is no range cache: a linear scan
            // The evaluator stands at the formula's own cell, and the result is reduced to one
            // value so that it can be compared with what the recalculation stored there.
            Value linear = e.implicit(e.eval(*expr));
            EXPECT_EQ(show(linear), b.get(cell)) << text << " seed " << seed;
        }
    }
}

TEST(ExactIndex, UsedOnlyWhereItMayBe) {
    Book b;
    for (int r = 1; r <= 100; ++r) b.set("A" + std::to_string(r), std::to_string(r % 7));
    b.recalc();
    // Installs or removes the range cache by hand, since outside a recalculation there is none,
    // and reports only whether an index was offered. The cache is dropped before returning, so no
    // call sees an index built by an earlier one.
    auto run = [&](std::string_view range, const Value& needle, bool wild, bool cache) {
        b.wb.range_cache = cache ? std::make_unique<ev::RangeCache>() : nullptr;
        ev::Eval e(b.wb, 0, 0, 5);
        auto expr = tavrinel_calc::parser::parse(range);
        ev::Ev r = e.eval(*expr);
        bool got = lk::exact_index(e, r, true, lk::Needle(needle, wild)) != nullptr;
        b.wb.range_cache.reset();
        return got;
    };
    EXPECT_TRUE(run("A1:A100", Value(3.0), true, true));
    EXPECT_FALSE(run("A1:A100", Value(3.0), true, false));        // no range cache
    EXPECT_FALSE(run("A1", Value(3.0), true, true));              // a single cell
    EXPECT_FALSE(run("A1:A10", Value(3.0), true, true));          // too small for the cache
    // The same text is refused with wildcards on and accepted below with them off, where the star
    // is an ordinary character. That no cell matches it does not matter: the test asks whether the
    // index may be used, not what it finds.
    EXPECT_FALSE(run("A1:A100", Value::text("a*"), true, true));  // a wildcard needle
    EXPECT_TRUE(run("A1:A100", Value::text("a*"), false, true));
    EXPECT_FALSE(run("A1:A100", Value(tavrinel_calc::value::ErrorKind::NA), false, true));
    // A union of two areas is refused even though it covers the same cells as A1:A100.
    EXPECT_FALSE(run("(A1:A50,A51:A100)", Value(3.0), false, true));
}

TEST(ExactIndex, FindsTheFirstOfEqualNumbers) {
    using tavrinel_calc::value::Array;
    std::vector<Value> line = {Value(2.0),       Value(1.0 + 0x1p-50), Value(1.0),
                               Value::text("A"), Value::text("a"),     Value::boolean(true),
                               Value(-0.0),      Value(0.0),           Value()};
    auto idx = ev::ExactIndex::build(line);
    // The number at position 1 exceeds 1 by 2^-50, within the tolerance of 2^-48, so it counts as
    // equal and wins over the exact 1 at position 2. An index keyed on exact bits would answer 2.
    EXPECT_EQ(idx.find(Value(1.0)), std::optional<std::uint32_t>(1));
    EXPECT_EQ(idx.find(Value::text("A")), std::optional<std::uint32_t>(3));
    EXPECT_EQ(idx.find(Value::text("a")), std::optional<std::uint32_t>(3));
    // An empty needle looks for zero and finds the negative zero at position 6, ahead of both the
    // plain zero and the empty value at 8. FALSE, by contrast, does not match a zero.
    EXPECT_EQ(idx.find(Value()), std::optional<std::uint32_t>(6));
    EXPECT_EQ(idx.find(Value::boolean(false)), std::nullopt);
    EXPECT_EQ(idx.find(Value(3.0)), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
