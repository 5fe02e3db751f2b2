#pragma once
// One input tried on the formulas between it and a target alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/graph/graph.h"

namespace tavrinel_calc::eval {

// The formulas between one input and one target, in the order to compute
// them, kept from one try to the next of a search.
struct TrialChain;

// The number stored at (s, r, c), a number cell already, and only the
// formulas it feeds on the way to the target (s, tr, tc) computed, in order;
// the target's value. The other formulas it feeds keep their values and are
// not marked, so the next typed input of the cell is what brings the book
// whole again. Nothing where this could give another value than a
// recalculation: before any change when something waits, a formula is
// volatile or holds an array, a spill or a cycle, the target is not fed by
// the cell; after it when the work budget was met. Then the caller types the
// input instead.
//
// `kept` is the chain an earlier try left, reused when it is of the same
// input, target and dependency graph, or replaced; the caller drops it on
// any change but a try's, since a formula changed in place leaves the
// graph's identity as it was. `last` is the number the kept chain's formulas
// were last computed from, where that try ran unbounded: a try of it again,
// the cell still holding it, computes nothing, and so does a first try of
// the number the cell holds.
std::optional<value::Value> chain_trial(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, double x,
                                        std::uint32_t tr, std::uint32_t tc, std::shared_ptr<const TrialChain>& kept,
                                        std::optional<double> last = std::nullopt);

// Stores the number `x` at (s, r, c) as a typed number does. Where `x` is
// `tried`, the number of the kept chain's last unbounded try, and the cell
// holds it with nothing waiting, that try's formulas hold what a
// recalculation would give them: only the rest of what the input feeds is
// marked to compute. True where the values were kept so.
bool store_tried(book::Workbook& book, const TrialChain& kept, double tried, std::size_t s, std::uint32_t r,
                 std::uint32_t c, double x);

// Every formula the chain's input feeds: after store_tried, the cells whose
// values the search and its recalculation may have changed, with the input.
std::span<const graph::CellKey> fed_cells(const TrialChain& kept);

}  // namespace tavrinel_calc::eval
