// Function tables: formulas evaluated over a small sheet, results shown as
// text (a spilled array in full, as {a,b;c,d}).
#pragma once

#include <functional>
#include <set>

#include "engine_fixture.h"
#include "tavrinel-calc/functions/registry.h"

namespace engine_test {

struct FnCase {
    const char* formula;
    const char* want;
};

// The value of the formula cell at `a1`, with its whole spill when it spilled.
inline std::string spilled(const Book& b, std::string_view a1, std::size_t sheet = 0) {
    auto [r, c] = at(a1);
    auto ext = b.wb.spill_size(sheet, r, c);
    if (!ext || (ext->rows == 1 && ext->cols == 1)) return show(b.wb.value(sheet, r, c));
    std::string s = "{";
    for (std::uint32_t i = 0; i < ext->rows; ++i) {
        if (i) s += ";";
        for (std::uint32_t j = 0; j < ext->cols; ++j) {
            if (j) s += ",";
            s += show(b.wb.value(sheet, r + i, c + j));
        }
    }
    return s + "}";
}

// Each formula goes into its own copy of the sheet that `setup` fills, in a
// cell far from the data; the function must have a body (nothing recorded
// as not built).
inline void check_cases(const std::function<void(Book&)>& setup, std::initializer_list<FnCase> cases,
                        const char* where = "Z1000") {
    for (const FnCase& k : cases) {
        Book b;
        setup(b);
        b.set(where, k.formula);
        b.recalc();
        EXPECT_EQ(spilled(b, where), k.want) << k.formula;
        EXPECT_EQ(b.wb.not_built, std::set<std::uint16_t>{}) << k.formula;
    }
}

inline void no_cells(Book&) {}

}  // namespace engine_test
