#include "tavrinel-calc/graph/line_ids.h"

#include <algorithm>

namespace tavrinel_calc::graph {

std::uint32_t LineIds::name_new(std::uint32_t line) {
    // Lines from the end of the table on were never named: each takes its
    // own index, which no id holds yet.
    std::size_t from = ids_.size();
    ids_.resize(std::size_t(line) + 1);
    if (born_.size() < ids_.size()) born_.resize(ids_.size(), GONE);
    for (std::size_t x = from; x <= line; ++x) {
        ids_[x] = std::uint32_t(x);
        born_[x] = std::uint32_t(x);
    }
    return line;
}

std::uint32_t LineIds::fresh(std::uint32_t line) {
    fresh_.push_back(line);
    return FRESH + std::uint32_t(fresh_.size() - 1);
}

void LineIds::place_from(std::uint32_t from) {
    for (std::size_t x = from; x < ids_.size(); ++x) line_of(ids_[x]) = std::uint32_t(x);
}

void LineIds::insert(std::uint32_t at, std::uint64_t count, std::uint32_t limit) {
    if (at >= ids_.size() || count == 0) return;
    std::uint64_t room = limit > at ? limit - at : 0;
    std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(count, room));
    std::vector<std::uint32_t> added(n);
    for (std::uint32_t k = 0; k < n; ++k) added[k] = fresh(at + k);
    ids_.insert(ids_.begin() + at, added.begin(), added.end());
    // Lines pushed off the sheet are gone; the table keeps its length by
    // naming the end afresh, so it still never shrinks.
    if (ids_.size() > limit) {
        for (std::size_t x = limit; x < ids_.size(); ++x) line_of(ids_[x]) = GONE;
        ids_.resize(limit);
    }
    place_from(at);
}

void LineIds::erase(std::uint32_t at, std::uint64_t count) {
    if (at >= ids_.size() || count == 0) return;
    std::size_t end = std::size_t(std::min<std::uint64_t>(std::uint64_t(at) + count, ids_.size()));
    for (std::size_t x = at; x < end; ++x) line_of(ids_[x]) = GONE;
    std::size_t removed = end - at;
    ids_.erase(ids_.begin() + at, ids_.begin() + std::ptrdiff_t(end));
    for (std::size_t k = 0; k < removed; ++k) ids_.push_back(fresh(std::uint32_t(ids_.size())));
    place_from(at);
}

}  // namespace tavrinel_calc::graph
