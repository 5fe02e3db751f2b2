// Computing a pass's formulas level by level of the dependency graph, the
// formulas of one level at once on the worker pool.
#pragma once

#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/graph/graph.h"

namespace tavrinel_calc::eval {

// Computes the pending formulas of `levels` in order, the formulas of one
// level reading none of the same level and computed at once on the pool;
// from the first formula whose result the order may decide (a spill, a cell
// reached on demand, a bound of the budget met) on, what is left pending is
// computed in turn in `order`, the recalculation thread's dependency order,
// and so are cells on cycles, which `levels` leaves out. Runs on that
// thread, within its budget and name scope, for a pass whose formulas all
// read what the graph sees (no volatile formula): then the values stored
// before the switch depend on no order, and the results equal computing
// every formula in `order`.
void run_levels(book::Workbook& book, const std::vector<std::vector<graph::CellKey>>& levels,
                const std::vector<graph::CellKey>& order);

// A spill claims and frees cells, and which of two spills gets them is the
// order's: a formula that holds or held an array is stored in turn.
bool holds_array(const book::Formula& f);

// The threads a recalculation of `book` would use.
std::size_t recalc_threads(const book::Workbook& book);

}  // namespace tavrinel_calc::eval
