// MMULT, MDETERM and MINVERSE checked against numpy on generated matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "engine_fixture.h"
#include "reference_script.h"
#include "testing/reference.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

// Elements lie row by row in v, which must hold rows * cols values, as both text forms index it by
// that count.
struct Matrix {
    int rows, cols;
    std::vector<double> v;
    std::string constant() const {  // as an array constant
        std::string s = "{";
        // The separator goes before each element but the first: a semicolon where i is a multiple
        // of cols, else a comma. Two rows of two become {1,2;3,4}.
        for (int i = 0; i < rows * cols; ++i) s += (i ? (i % cols ? "," : ";") : "") + text(v[i]);
        return s + "}";
    }
    std::string plain() const {  // as the python side reads it
        std::string s;
        for (int i = 0; i < rows * cols; ++i) s += (i ? (i % cols ? "," : ";") : "") + text(v[i]);
        return s;
    }
    static std::string text(double x) {
        char buf[32];
        // 17 significant digits bring back the same double, so the engine and numpy start from
        // identical inputs. The longest such text has 24 characters and fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", x);
        return buf;
    }
};

Matrix random_matrix(std::mt19937& rng, int rows, int cols) {
    Matrix m{rows, cols, {}};
    // About a third of the elements are integers from -5 to 5, which makes zeros and repeated
    // values common; the rest are hundredths from -100 to 100. The cast to int comes before the
    // subtraction, which would wrap in unsigned arithmetic.
    for (int i = 0; i < rows * cols; ++i)
        m.v.push_back(rng() % 3 == 0 ? double(int(rng() % 11) - 5) : double(int(rng() % 20001) - 10000) / 100.0);
    return m;
}

// Every element of a spilled result, in row order.
std::vector<double> numbers(const Book& b, std::size_t rows, std::size_t cols) {
    std::vector<double> out;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            Value v = b.wb.value(0, std::uint32_t(i), std::uint32_t(j));
            // An error or text becomes NaN, which fails every EXPECT_NEAR, so it cannot pass for a
            // number.
            out.push_back(v.is_number() ? v.number() : NAN);
        }
    return out;
}

// Relative to the largest element, since elimination moves error between
// elements; numpy and the engine may choose different pivots.
constexpr double TOLERANCE = 1e-9;

TEST(MatrixReference, AgreesWithNumpy) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") == 0,
                               "python3 with numpy (python3-numpy)");
    std::mt19937 rng(5);
    struct Case {
        std::string formula, line;
        int rows, cols;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 60; ++k) {
        int n = 1 + int(rng() % 7), m = 1 + int(rng() % 7), p = 1 + int(rng() % 7);
        Matrix a = random_matrix(rng, n, m), b = random_matrix(rng, m, p), sq = random_matrix(rng, n, n);
        // A 1 by 1 matrix has no second row to overwrite, hence the check on n.
        if (k % 10 == 9 && n > 1) std::copy_n(sq.v.begin(), n, sq.v.begin() + n);  // a repeated row: singular
        cases.push_back(
            {"=MMULT(" + a.constant() + "," + b.constant() + ")", "MMULT " + a.plain() + " " + b.plain(), n, p});
        cases.push_back({"=MDETERM(" + sq.constant() + ")", "MDETERM " + sq.plain(), 1, 1});
        cases.push_back({"=MINVERSE(" + sq.constant() + ")", "MINVERSE " + sq.plain(), n, n});
    }
    std::string path = testing::TempDir() + "matrix_cases.txt";
    {
        // The inner scope closes the stream, so all lines are on disk before the script reads
        // them.
        std::ofstream f(path);
        for (const auto& c : cases) f << c.line << "\n";
    }
    auto theirs = reference_script::output_lines("/usr/bin/python3 '" TAVRINEL_TEST_DATA "/matrix_reference.py' < '" +
                                                 path + "'");
    // Replies are matched to cases by position, so there must be one line for each.
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (theirs[i] == "singular") continue;
        Book b;
        b.set("A1", cases[i].formula);
        b.recalc();
        std::vector<double> mine = numbers(b, cases[i].rows, cases[i].cols), want;
        std::stringstream in(theirs[i]);
        for (std::string x; std::getline(in, x, ',');) want.push_back(std::stod(x));
        ASSERT_EQ(mine.size(), want.size()) << cases[i].formula;
        // Starting at 1 keeps the allowance from shrinking below 1e-9 for small results; with a
        // largest element of 2000 it grows to 2e-6.
        double scale = 1.0;
        for (double w : want) scale = std::max(scale, std::fabs(w));
        for (std::size_t j = 0; j < want.size(); ++j)
            EXPECT_NEAR(mine[j], want[j], TOLERANCE * scale) << cases[i].formula << " element " << j;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
