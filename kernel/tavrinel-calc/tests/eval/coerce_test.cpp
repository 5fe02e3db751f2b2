/*
 * Checks how cell values turn into numbers, logicals and text, and how numbers, values and names
 * compare. Tables that read numbers mark refused input with an empty optional, and the loops
 * assert that both sides agree on refusal before they look at the number. General text is checked
 * by examples and also against Python: random doubles go out through a temporary file, and the
 * expected text is rebuilt from the mantissa and exponent that come back, matched by position.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "tavrinel-calc/eval/coerce.h"

using namespace tavrinel_calc;
using namespace tavrinel_calc::coerce;
using date::DateSystem;
using value::Array;
using value::ErrorKind;
using value::Value;

namespace TAVRINEL_FILE_LOCAL {

struct NumRow {
    const char* text;
    std::optional<double> number;
};

// Commas must split the whole part into groups of three, so "1,23" and "1000,000" are refused. A
// minus goes before the currency sign, not after it. Each percent sign divides by 100: "5%%" is 5
// / 100 / 100 = 0.0005. A number too large for a double, "1e999", is refused and does not become
// infinity.
TEST(PlainNumber, Table) {
    const NumRow rows[] = {
        {"1,234.5", 1234.5},
        {"1,23", std::nullopt},
        {",123", std::nullopt},
        {"12,345e3", 12345000},
        {"- $ 1,000 %", -10},
        {"1 000", std::nullopt},
        {"1e5", 100000},
        {"0x1F", std::nullopt},
        {"inf", std::nullopt},
        {"NaN", std::nullopt},
        {"5%%", 0.0005},
        {"$-5", std::nullopt},
        {"-$5", -5},
        {"+5", 5},
        {"--5", std::nullopt},
        {".5", 0.5},
        {"5.", 5},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e+3", 1000},
        {"1,000,000", 1000000},
        {"1000,000", std::nullopt},
        {"1,000.5,0", std::nullopt},
        {"%", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"1e999", std::nullopt},
        {"e5", std::nullopt},
        {"5-", std::nullopt},
        {"1e-5", 1e-5},
    };
    for (const auto& r : rows) {
        auto got = plain_number(r.text);
        // Must be an ASSERT: it leaves the test before an empty optional is read.
        ASSERT_EQ(got.has_value(), r.number.has_value()) << r.text;
        if (got) EXPECT_DOUBLE_EQ(*got, *r.number) << r.text;
    }
}

// The error is compared only when no number is expected.
struct ToNumberRow {
    Value value;
    std::optional<double> number;
    ErrorKind error = ErrorKind::Value;
};

// Outer spaces are ignored and parentheses negate, but only around a number, not a date. An empty
// cell is 0 while an empty text is an error. An array stands for its first element, so the 2 by 2
// one gives 3 from its text "3".
TEST(ToNumber, Table) {
    const ToNumberRow rows[] = {
        {Value::text(" 12 "), 12},
        {Value::text("(12)"), -12},
        {Value::text("( 1,200.5 )"), -1200.5},
        {Value::text("(abc)"), std::nullopt},
        {Value::text("(2024-01-05)"), std::nullopt},
        {Value::text("50%"), 0.5},
        {Value::text("$5"), 5},
        {Value::text("5$"), std::nullopt},
        {Value::text("2024-01-05"), 45296},
        {Value::text(""), std::nullopt},
        {Value::text("  "), std::nullopt},
        {Value(), 0},
        {Value::boolean(true), 1},
        {Value(ErrorKind::NA), std::nullopt, ErrorKind::NA},
        {Value::array(Array({Value::text("3"), Value(1.0), Value(), Value()}, 2, 2)), 3},
        {Value::array(Array({Value(ErrorKind::NA)}, 1, 1)), std::nullopt, ErrorKind::NA},
        {Value::array(Array()), std::nullopt},
        {Value::text("3:30 pm"), 15.5 / 24},
    };
    for (const auto& r : rows) {
        auto got = to_number_in(r.value, DateSystem::Date1900);
        ASSERT_EQ(got.has_value(), r.number.has_value()) << testing::PrintToString(r.number);
        if (got)
            EXPECT_NEAR(*got, *r.number, 1e-12);
        else
            EXPECT_EQ(got.error(), r.error);
    }
    // Text that reads as a date follows the date system passed in: 45296 in the table, 1462 less
    // here.
    EXPECT_EQ(*to_number_in(Value::text("2024-01-05"), DateSystem::Date1904), 43834);
}

TEST(ToBoolAndText, Table) {
    EXPECT_EQ(*to_bool(Value::text("True")), true);
    // Unlike the reading of numbers, spaces around the word are not forgiven.
    EXPECT_EQ(to_bool(Value::text(" TRUE")).error(), ErrorKind::Value);
    EXPECT_EQ(to_bool(Value::text("yes")).error(), ErrorKind::Value);
    EXPECT_EQ(*to_bool(Value(-0.5)), true);
    // NaN counts as true, as it does not equal zero.
    EXPECT_EQ(*to_bool(Value(std::nan(""))), true);
    EXPECT_EQ(*to_bool(Value()), false);
    EXPECT_EQ(*to_bool(Value::text("FALSE")), false);
    EXPECT_EQ(to_text(Value::boolean(true))->view(), "TRUE");
    EXPECT_EQ(to_text(Value(1e15))->view(), "1E+15");
    EXPECT_EQ(to_text(Value(123456789012345.0))->view(), "123456789012345");
    EXPECT_EQ(to_text(Value(-0.00001))->view(), "-0.00001");
    EXPECT_EQ(to_text(Value(1e-11))->view(), "1E-11");
    EXPECT_EQ(to_text(Value(ErrorKind::Div0)).error(), ErrorKind::Div0);
    Value t = Value::text("shared");
    // A text value hands back its own buffer, without a copy.
    EXPECT_TRUE(to_text(t)->same_buffer(t.text()));
}

// Rounding to 15 digits comes before the choice of layout: 999999999999999.5 rounds up to 1E+15
// and so takes the exponent form. Values that are not finite show as 0.
TEST(GeneralText, Examples) {
    const std::pair<double, const char*> rows[] = {
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e15, "1E+15"},
        {1.23456789012346e17, "1.23456789012346E+17"},
        {1e-11, "1E-11"},
        {2.5e100, "2.5E+100"},
        {0.001, "0.001"},
        {1e-10, "0.0000000001"},
        {100, "100"},
        {1234.5, "1234.5"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {-1.5, "-1.5"},
        {std::nan(""), "0"},
        {INFINITY, "0"},
        {999999999999999.5, "1E+15"},
    };
    for (auto [x, s] : rows) EXPECT_EQ(general_text(x), s) << x;
}

// Python's '%.14e' is the correctly rounded 15-digit mantissa general_text needs.
TEST(GeneralText, AgreesWithPythonRounding) {
    // The fixed seed repeats the same numbers in each run.
    std::mt19937_64 rng(42);
    std::vector<double> xs;
    for (int i = 0; i < 3000; ++i) {
        std::uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || x == 0) continue;
        xs.push_back(x);
        // Random bit patterns mostly have extreme exponents and so exercise the E form. These stay
        // below a million, which brings in the plain decimal layouts.
        xs.push_back(std::ldexp(static_cast<double>(rng() % 1000000) + 0.5, -int(rng() % 40)));
    }
    char path[] = "/tmp/gtextXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string input;
    for (double x : xs) {
        char buf[64];
        // Hexadecimal notation carries the double to Python without rounding.
        std::snprintf(buf, sizeof buf, "%a\n", x);
        input += buf;
    }
    ASSERT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
    close(fd);
    // The backslashes are unescaped three times: by C++, by the shell inside double quotes, and by
    // Python's string literal. Only the last step makes the line breaks, which exec needs because
    // a for loop cannot follow the import on one line.
    std::string cmd = "/usr/bin/python3 -c \"exec('import sys\\\\nfor l in open(\\\\'" + std::string(path) +
                      "\\\\'):\\\\n    print(format(float.fromhex(l.strip()), \\\\'.14e\\\\'))')\"";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char line[128];
    std::size_t i = 0;
    while (fgets(line, sizeof line, p) && i < xs.size()) {
        std::string py(line);
        while (!py.empty() && (py.back() == '\n')) py.pop_back();
        // Rebuild the expected General text from python's mantissa and exponent.
        bool neg = py[0] == '-';
        std::string body = neg ? py.substr(1) : py;
        std::size_t e = body.find('e');
        // Drops the point: "1.23450000000000e+03" gives the digits 123450000000000, cut to 12345
        // once the trailing zeros go, with exponent 3.
        std::string digits = body.substr(0, 1) + body.substr(2, e - 2);
        int exp = std::stoi(body.substr(e + 1));
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        std::string want = neg ? "-" : "";
        // Plain notation covers exponents -10 to 14, so 1e-10 is written out and 1e-11 is not.
        if (exp > 14 || exp < -10) {
            want += digits.substr(0, 1);
            if (digits.size() > 1) want += "." + digits.substr(1);
            char eb[16];
            // The exponent has a sign and at least two digits, as in 1E+15 and 2.5E+100.
            std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
            want += eb;
        } else if (exp < 0) {
            // Exponent -3 puts two zeros after the point: 0.001.
            want += "0." + std::string(std::size_t(-exp - 1), '0') + digits;
        } else {
            // Number of digits before the point: 12345 with exponent 3 splits after four, 1234.5,
            // while the single digit 1 with exponent 2 is padded to 100.
            std::size_t k = std::size_t(exp) + 1;
            if (digits.size() <= k)
                want += digits + std::string(k - digits.size(), '0');
            else
                want += digits.substr(0, k) + "." + digits.substr(k);
        }
        EXPECT_EQ(general_text(xs[i]), want) << py;
        ++i;
    }
    pclose(p);
    unlink(path);
    // Also catches a Python run that printed nothing or stopped early, since the loop would then
    // simply end.
    EXPECT_EQ(i, xs.size());
}

// The tolerance is relative: 1 and 1 + 2^-50 (about 9e-16 apart) are equal, 1e-14 apart is not,
// and 1e-300 still differs from 0. NaN sorts above 1.
TEST(CmpNumbers, Table) {
    EXPECT_EQ(cmp_numbers(1, 1 + std::ldexp(1.0, -50)), std::weak_ordering::equivalent);
    EXPECT_EQ(cmp_numbers(1, 1 + 1e-14), std::weak_ordering::less);
    EXPECT_EQ(cmp_numbers(0, 1e-300), std::weak_ordering::less);
    EXPECT_EQ(cmp_numbers(3, -3), std::weak_ordering::greater);
    EXPECT_EQ(cmp_numbers(1e-20, -1e-20), std::weak_ordering::greater);
    EXPECT_EQ(cmp_numbers(std::nan(""), 1), std::weak_ordering::greater);
}

// Kinds rank as numbers, texts, logicals, errors, whatever they hold, so 5 comes before "4". An
// empty value acts as 0, "" or FALSE to suit the other side, and is therefore greater than -1. Two
// errors tie even when their kinds differ.
TEST(Compare, Table) {
    using W = std::weak_ordering;
    struct Row {
        Value a, b;
        W want;
    };
    const Row rows[] = {
        {Value(), Value(0.0), W::equivalent},
        {Value(), Value(-1.0), W::greater},
        {Value(), Value::text(""), W::equivalent},
        {Value(), Value::text("a"), W::less},
        {Value(), Value(ErrorKind::NA), W::less},
        {Value::text("apple"), Value::text("Banana"), W::less},
        {Value::text("abc"), Value::text("ABC"), W::equivalent},
        {Value::text("ab"), Value::text("abc"), W::less},
        {Value(5.0), Value::text("4"), W::less},
        {Value::text("4"), Value::boolean(false), W::less},
        {Value::boolean(false), Value(ErrorKind::NA), W::less},
        {Value::boolean(false), Value::boolean(true), W::less},
        {Value(ErrorKind::NA), Value(ErrorKind::Ref), W::equivalent},
        {Value::text("\xC3\x9F"), Value::text("SS"), W::greater},                           // sharp s is not SS
        {Value::text("\xD0\x90\xD0\x91"), Value::text("\xD0\xB0\xD0\xB1"), W::equivalent},  // Cyrillic AB / ab
        {Value(), Value::boolean(false), W::equivalent},
    };
    for (const auto& r : rows) EXPECT_EQ(compare(r.a, r.b), r.want);
}

TEST(Fold, FullMapping) {
    // Folding can lengthen a text, here from two bytes to three, so a result may not fit in the
    // space of its source.
    EXPECT_EQ(fold("\xC4\xB0"), "i\xCC\x87");  // capital I with dot above -> i + U+0307
    EXPECT_EQ(fold("ABC\xD0\x81"), "abc\xD1\x91");
    EXPECT_TRUE(name_equal("Sales", "SALES"));
    EXPECT_FALSE(name_equal("Sales ", "Sales"));
}

}  // namespace TAVRINEL_FILE_LOCAL
