// The generated lookup sheets both engines compute; lookup_hf.js builds the
// same cells from the same rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

struct LookupSheet {
    std::int64_t table_rows = 1000000;  // A:B
    std::int64_t formulas = 100000;     // one per row in D:E
};

// A key that appears once in A1:A<rows>: a permutation of 0..rows-1 scaled
// apart, since 7919 is prime and does not divide the row count.
inline std::int64_t spread_key(std::int64_t i, std::int64_t rows) {
    return (i * 7919) % rows * 3;
}

// Calls number(row0, col0, value) for every constant and formula(row0, col0,
// text) for every formula of the named case.
inline void lookup_sheet(const std::string& name, const LookupSheet& s,
                         const std::function<void(std::int64_t, int, double)>& number,
                         const std::function<void(std::int64_t, int, const std::string&)>& formula) {
    const std::int64_t n = s.table_rows;
    const std::string N = std::to_string(n);
    bool sorted = name == "vlookup-approx" || name == "match-approx";
    for (std::int64_t i = 0; i < n; ++i) {
        if (name == "unique")
            number(i, 0, double(spread_key(i, n) % (n / 4)));
        else if (name == "sumifs")
            number(i, 0, double(i % 100));
        else
            number(i, 0, double(sorted ? i * 3 : spread_key(i, n)));
        number(i, 1, double(i));
    }
    if (name == "sort" || name == "unique") {
        formula(0, 3, "=" + std::string(name == "sort" ? "SORT" : "UNIQUE") + "(A1:A" + N + ")");
        return;
    }
    std::int64_t count = name == "sumifs" ? s.formulas / 100 : s.formulas;
    for (std::int64_t j = 0; j < count; ++j) {
        std::string R = std::to_string(j + 1);
        // Exact cases look up keys present in the table; approximate ones fall between keys.
        double key = sorted             ? double(spread_key(j * 37 % n, n) + 1)
                     : name == "sumifs" ? double(j % 100)
                                        : double(spread_key(j * 37 % n, n));
        number(j, 3, key);
        std::string f;
        if (name == "vlookup-exact")
            f = "=VLOOKUP(D" + R + ",$A$1:$B$" + N + ",2,FALSE)";
        else if (name == "xlookup-exact")
            f = "=XLOOKUP(D" + R + ",$A$1:$A$" + N + ",$B$1:$B$" + N + ")";
        else if (name == "match-exact")
            f = "=MATCH(D" + R + ",$A$1:$A$" + N + ",0)";
        else if (name == "vlookup-approx")
            f = "=VLOOKUP(D" + R + ",$A$1:$B$" + N + ",2,TRUE)";
        else if (name == "match-approx")
            f = "=MATCH(D" + R + ",$A$1:$A$" + N + ",1)";
        else if (name == "sumifs")
            f = "=SUMIFS(B:B,A:A,D" + R + ")";
        formula(j, 4, f);
    }
}

}  // namespace bench
