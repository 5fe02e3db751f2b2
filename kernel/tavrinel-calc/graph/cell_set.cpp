/*
 * Gives a hash set of cells in key order and compares two such sets by content, whatever order the
 * map walks them in.
 */
#include "tavrinel-calc/graph/cell_set.h"

#include <algorithm>

namespace tavrinel_calc::graph {

std::vector<CellKey> CellSet::sorted() const {
    std::vector<CellKey> out;
    out.reserve(keys_.size());
    keys_.for_each([&](const CellKey& k, Nothing) { out.push_back(k); });
    // Cells are mostly marked in key order: check before sorting.
    if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
    return out;
}

bool operator==(const CellSet& a, const CellSet& b) {
    // With equal sizes, finding each cell of one set in the other is enough.
    if (a.size() != b.size()) return false;
    bool same = true;
    a.keys_.for_each([&](const CellKey& k, CellSet::Nothing) { same = same && b.contains(k); });
    return same;
}

}  // namespace tavrinel_calc::graph
