// A cheap, deterministic estimate of the heap memory a workbook holds, for
// snapshot handles and undo histories that keep whole workbooks alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace tavrinel_calc::value {
class Value;
class Array;
}  // namespace tavrinel_calc::value
namespace tavrinel_calc::ast {
class Expr;
struct SheetRef;
class SharedText;
}  // namespace tavrinel_calc::ast
namespace tavrinel_calc::graph {
class Graph;
}
namespace tavrinel_calc::book {
class Workbook;
struct Sheet;
struct Cell;
class CellMap;
}  // namespace tavrinel_calc::book

namespace tavrinel_calc::memory {

// The accumulator: one per question asked. Shared allocations (texts,
// arrays, parsed formulas) are charged the first time their address is seen,
// so weighing a workbook and its copy together counts what they share once.
struct Counter {
    std::unordered_set<std::uintptr_t> seen;
    std::uint64_t total = 0;

    static constexpr std::uint64_t SATURATED = std::numeric_limits<std::uint64_t>::max();
    // Bookkeeping of one heap block, as a typical allocator keeps it.
    static constexpr std::uint64_t BLOCK_OVERHEAD = 16;

    void add(std::uint64_t n) { total = n > SATURATED - total ? SATURATED : total + n; }
    // One heap block of n bytes; none when n is 0.
    void allocation(std::uint64_t n) {
        if (n != 0) add(n > SATURATED - BLOCK_OVERHEAD ? SATURATED : n + BLOCK_OVERHEAD);
    }
    // count * size bytes in one block, saturating on overflow.
    void allocation(std::uint64_t count, std::uint64_t size) {
        if (count != 0 && size > SATURATED / count)
            add(SATURATED);
        else
            allocation(count * size);
    }
    // True the first time `p` is seen by this accumulator.
    bool first(const void* p) { return p != nullptr && seen.insert(std::uintptr_t(p)).second; }
};

void heap(const book::Workbook& wb, Counter& c);
// The workbook's parts copies share whole (cell pages, the graph) marked
// seen without weighing them: weighing a copy after this counts only what
// it does not share with `wb`.
void mark(const book::Workbook& wb, Counter& c);
void mark(const book::CellMap& cells, Counter& c);
void heap(const book::Sheet& sh, Counter& c);
void heap(const book::CellMap& cells, Counter& c);
void heap(const book::Cell& cell, Counter& c);
void heap(const graph::Graph& g, Counter& c);
void heap(const value::Value& v, Counter& c);
void heap(const value::Array& a, Counter& c);
void heap(const ast::Expr& e, Counter& c);
void heap(const ast::SheetRef& s, Counter& c);
void heap(const ast::SharedText& t, Counter& c);

// The size of the range cache's own object: its type is the evaluator's, and
// eval/workbook_eval.cpp defines this.
std::size_t range_cache_object_size();

}  // namespace tavrinel_calc::memory
