// A set of cells with lookup, insertion and removal in constant time and
// iteration in key order: the formulas waiting for recalculation. No node
// per cell, so marking a million formulas costs a million array slots.
#pragma once

#include <cstddef>
#include <vector>

#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-calc/graph/key_map.h"

namespace tavrinel_calc::graph {

class CellSet {
  public:
    // True when the cell was not in the set.
    bool insert(const CellKey& k) { return keys_.position(k).second; }
    bool erase(const CellKey& k) { return keys_.erase(k); }
    bool contains(const CellKey& k) const { return keys_.find(k) != nullptr; }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    // Gives the memory back: a recalculation empties the set of a million
    // formulas at once.
    void clear() { keys_ = {}; }
    void reserve(std::size_t count) { keys_.reserve(count); }
    void prefetch(const CellKey& k) const { keys_.prefetch(k); }
    std::size_t heap_bytes() const { return keys_.heap_bytes(); }

    // Calls f(cell) for every cell, in no particular order.
    template <class F>
    void for_each(F&& f) const {
        keys_.for_each([&](const CellKey& k, Nothing) { f(k); });
    }
    // The cells in key order.
    std::vector<CellKey> sorted() const;

    friend bool operator==(const CellSet& a, const CellSet& b);

  private:
    struct Nothing {};
    KeyMap<CellKey, Nothing, KeyHash> keys_;
};

}  // namespace tavrinel_calc::graph
