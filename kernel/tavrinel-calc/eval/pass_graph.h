// The graph work of a recalculation pass: the waiting cells in key order,
// who reads whom among them, their order and levels, and whether they read
// each other round a cycle. Large passes share it out over the worker pool;
// every answer equals the one the recalculation thread finds alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/graph/cell_set.h"
#include "tavrinel-calc/graph/graph.h"

namespace tavrinel_calc::eval {

// The threads the graph work over `cells` cells may use: 1 below the
// book's `parallel_from` or where it asks for one thread.
std::size_t graph_threads(const book::Workbook& book, std::size_t cells);

// body(thread, begin, end) over runs covering [0, n) once, on the pool when
// `threads` > 1 and it is free, else on this thread alone (thread 0).
void spread(std::size_t n, std::size_t threads, const std::function<void(std::size_t, std::size_t, std::size_t)>& body);

// The cells of `set` in key order.
std::vector<graph::CellKey> sorted_cells(const graph::CellSet& set, std::size_t threads);

// Whether the pending formulas read each other round a cycle, where the
// order of the whole pass decides the results.
bool pending_cycle(const book::Workbook& book, std::size_t threads);

// One pass's cells (in key order), who reads whom among them, and their
// dependency order. The calls return false when the book is cancelled.
struct PassGraph {
    const book::Workbook& book;
    std::vector<graph::CellKey> batch;
    std::size_t threads = 1;
    // Rows of one (sheet, column) of the batch, ascending, with their batch
    // positions; only columns some formula reads (Graph::column_read).
    std::map<std::pair<std::size_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::uint32_t>>> by_column;
    std::vector<std::uint32_t> unresolved;
    std::vector<std::vector<std::uint32_t>> successors;
    std::vector<graph::CellKey> order;

    bool index();
    bool edges();
    // The cells by level, each one past the highest level of the batch's
    // cells it reads; cells on cycles are in none. Before `ordering`, which
    // uses up the counts.
    bool leveled(std::vector<std::vector<graph::CellKey>>& levels) const;
    bool ordering();

  private:
    bool stop() const { return book.cancelled(); }
    // The batch positions cell i reads, in the order the walk meets them.
    void reads_of(std::uint32_t i, std::vector<graph::Area>& areas, std::vector<std::uint32_t>& out) const;
};

}  // namespace tavrinel_calc::eval
