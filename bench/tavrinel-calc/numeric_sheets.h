// The generated sheets of bench-calc-numeric: 100,000 data rows and 100,000
// formula cells, the same for both engines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace numeric_bench {

constexpr int kRows = 100'000;

// A small linear congruential generator, so the node side needs no copy of
// the numbers: it reads the sheet from the file this side writes.
struct Lcg {
    std::uint64_t s;
    std::uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(s >> 33);
    }
    double unit() { return (next() + 0.5) / 2147483648.0; }  // in (0, 1)
};

// put(row, col, text), zero-based; text "=..." is a formula.
using Put = std::function<void(int, int, const std::string&)>;

// A: numbers 0–1000, B: one of 40 labels, C: numbers 0–100; D: 100,000
// aggregates and conditional aggregates over 100-row windows of A:C, with
// every 500th cell a whole-column one.
inline void aggregates(const Put& put) {
    Lcg g{1};
    for (int r = 0; r < kRows; ++r) {
        put(r, 0, std::to_string(int(g.unit() * 100000) / 100.0));
        put(r, 1, std::string(g.next() % 2 ? "k" : "m") + std::to_string(g.next() % 20));
        put(r, 2, std::to_string(int(g.unit() * 10000) / 100.0));
    }
    for (int r = 0; r < kRows; ++r) {
        int top = r + 1, bottom = std::min(r + 100, kRows);
        auto span = [&](char col) {
            return std::string(1, col) + std::to_string(top) + ":" + col + std::to_string(bottom);
        };
        std::string a = span('A'), b = span('B'), c = span('C');
        std::string label = "\"k" + std::to_string(r % 20) + "\"";
        std::string f;
        if (r % 500 == 0) {
            f = r % 1000 == 0 ? "=SUMIF(B:B," + label + ",A:A)" : "=COUNTIFS(B:B,\"m*\",A:A,\">=500\")";
        } else {
            switch (r % 10) {
                case 0:
                    f = "=SUM(" + a + ")";
                    break;
                case 1:
                    f = "=AVERAGE(" + a + ")";
                    break;
                case 2:
                    f = "=MAX(" + c + ")";
                    break;
                case 3:
                    f = "=STDEV.S(" + a + ")";
                    break;
                case 4:
                    f = "=COUNTIF(" + b + "," + label + ")";
                    break;
                case 5:
                    f = "=SUMIF(" + b + ",\"k1*\"," + a + ")";
                    break;
                case 6:
                    f = "=AVERAGEIF(" + a + ",\">500\"," + c + ")";
                    break;
                case 7:
                    f = "=SUMIFS(" + c + "," + b + ",\"<>m2\"," + a + ",\">=250\")";
                    break;
                case 8:
                    f = "=COUNTIFS(" + a + ",\">100\"," + c + ",\"<50\")";
                    break;
                case 9:
                    f = "=MIN(" + c + ")";
                    break;
            }
        }
        put(r, 3, f);
    }
}

// A: probabilities in (0, 1), B: values in (-4, 4); C: 100,000 calls of the
// distribution functions, cumulative and density forms and inverses.
inline void distributions(const Put& put) {
    Lcg g{2};
    for (int r = 0; r < kRows; ++r) {
        put(r, 0, std::to_string(g.unit()));
        put(r, 1, std::to_string(g.unit() * 8 - 4));
    }
    for (int r = 0; r < kRows; ++r) {
        std::string p = "A" + std::to_string(r + 1), x = "B" + std::to_string(r + 1), ax = "ABS(" + x + ")";
        std::string k = std::to_string(r % 40);
        std::string f;
        switch (r % 16) {
            case 0:
                f = "=NORM.DIST(" + x + ",0.5,1.5,TRUE)";
                break;
            case 1:
                f = "=NORM.S.INV(" + p + ")";
                break;
            case 2:
                f = "=T.DIST(" + x + ",5,TRUE)";
                break;
            case 3:
                f = "=T.INV(" + p + ",7)";
                break;
            case 4:
                f = "=CHISQ.DIST(" + ax + ",3,TRUE)";
                break;
            case 5:
                f = "=CHISQ.INV(" + p + ",4)";
                break;
            case 6:
                f = "=GAMMA.DIST(" + ax + ",2,1.5,TRUE)";
                break;
            case 7:
                f = "=GAMMA.INV(" + p + ",2,3)";
                break;
            case 8:
                f = "=BETA.DIST(" + p + ",2,3,TRUE)";
                break;
            case 9:
                f = "=BETA.INV(" + p + ",2,3)";
                break;
            case 10:
                f = "=BINOM.DIST(" + k + ",50," + p + ",TRUE)";
                break;
            case 11:
                f = "=POISSON.DIST(" + k + ",12,TRUE)";
                break;
            case 12:
                f = "=F.DIST(" + ax + ",4,9,TRUE)";
                break;
            case 13:
                f = "=LOGNORM.DIST(" + ax + ",0,1,TRUE)";
                break;
            case 14:
                f = "=NORM.INV(" + p + ",10,2)";
                break;
            case 15:
                f = "=WEIBULL.DIST(" + ax + ",1.5,2,TRUE)";
                break;
        }
        put(r, 2, f);
    }
}

inline void generate(const std::string& name, const Put& put) {
    if (name == "aggregates")
        aggregates(put);
    else
        distributions(put);
}

}  // namespace numeric_bench
