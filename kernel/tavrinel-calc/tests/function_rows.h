// Tables of formulas and their expected results, each formula evaluated in a
// workbook of its own that the test fills first.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine_fixture.h"

namespace function_test {

using engine_test::Book;

struct Row {
    std::string_view formula;
    std::string_view want;  // as engine_test::show writes it; an array result whole
};

// The cell's whole result: a spilled array as {a,b;c,d}.
inline std::string result(const Book& b, std::string_view a1, std::size_t sheet = 0) {
    auto [r, c] = engine_test::at(a1);
    const auto* f = b.wb.formula_at(sheet, r, c);
    if (f && f->result.is_array()) return engine_test::show(f->result);
    return b.get(a1, sheet);
}

// Each formula goes into E5 (so ROW() is 5) of a new workbook that `fill`
// prepares; every function it calls must have a body.
inline void check(std::span<const Row> rows, const std::function<void(Book&)>& fill = {}) {
    for (const Row& row : rows) {
        Book b;
        if (fill) fill(b);
        b.set("E5", row.formula);
        b.recalc();
        EXPECT_EQ(result(b, "E5"), row.want) << row.formula;
        EXPECT_TRUE(b.wb.not_built.empty()) << row.formula << " called a function without a body";
    }
}

}  // namespace function_test
