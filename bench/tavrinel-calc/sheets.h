// The generated sheets both engines compute: the same cells, formula by formula.
#pragma once

#include <functional>
#include <string>

#include "tavrinel-calc/formula/address.h"

namespace bench {

inline std::string cell(int row1, int col0) {
    return tavrinel_calc::ast::col_name(std::uint32_t(col0)) + std::to_string(row1);
}

// Calls put(row0, col0, text) for every cell of the named sheet.
inline void generate(const std::string& name, const std::function<void(int, int, const std::string&)>& put) {
    if (name == "mixed") {  // 20,000 rows x 5 formula columns = 100,000 formulas
        for (int r = 1; r <= 20000; ++r) {
            std::string R = std::to_string(r), P = std::to_string(r > 1 ? r - 1 : 1);
            put(r - 1, 0, std::to_string(r % 97));
            put(r - 1, 1, "=A" + R + "*2+1");
            put(r - 1, 2, "=B" + R + "+A" + P);
            put(r - 1, 3, "=IF(C" + R + ">100,C" + R + "-B" + R + ",C" + R + "+B" + R + ")");
            put(r - 1, 4, "=(D" + R + "+B" + R + ")/2");
            put(r - 1, 5, "=B" + R + "*C" + R + "-D" + R + "+E" + P);
        }
    } else if (name == "chain") {  // 20,000 formulas, each reading the previous one
        put(0, 0, "1");
        for (int r = 2; r <= 20001; ++r) put(r - 1, 0, "=A" + std::to_string(r - 1) + "+1");
    } else if (name == "grid") {  // 1,000 x 1,000: first row and column constants, the rest neighbour sums
        for (int r = 1; r <= 1000; ++r)
            for (int c = 0; c < 1000; ++c) {
                if (r == 1 || c == 0) {
                    put(r - 1, c, std::to_string((r * 7 + c * 3) % 10));
                    continue;
                }
                put(r - 1, c, "=(" + cell(r - 1, c) + "+" + cell(r, c - 1) + "+" + cell(r - 1, c - 1) + ")/3");
            }
    }
}

// The cell an edit changes and the cell read afterwards.
inline const char* edit_cell(const std::string& name) {
    return name == "grid" ? "J500" : "A10000";
}

}  // namespace bench
