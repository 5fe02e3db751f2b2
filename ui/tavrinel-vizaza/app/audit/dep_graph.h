#pragma once
// The dependency graph panel's data: two levels of what the active cell's
// formula uses and of the formulas that use it, across sheets.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrinel_vizaza::app::dep_graph {

// A cell key (sheet, row, column), ordered sheet first.
struct Key {
    std::uint32_t sheet = 0, row = 0, col = 0;
    bool operator==(const Key&) const = default;
    auto operator<=>(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<std::uint64_t>{}((std::uint64_t{k.sheet} << 52) ^ (std::uint64_t{k.row} << 20) ^ k.col);
    }
};

// A range on a sheet; a single cell has equal ends.
struct Node {
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    std::uint32_t sheet = 0;
    bool operator==(const Node&) const = default;
};

struct Graph {
    std::vector<Node> precedents;
    std::vector<std::pair<Node, std::size_t>> second_precedents;  // with the parent's index
    std::vector<Node> dependents;
    std::vector<std::pair<Node, std::size_t>> second_dependents;
};

using DependentsMap = std::unordered_map<Key, std::vector<Key>, KeyHash>;

// The panel's state: the reverse map, built once per edit generation.
struct DepGraph {
    bool built = false;
    std::uint64_t generation = 0;
    DependentsMap dependents;
};

// The map's scan reads up to this many cells of the workbook, and maps up
// to this many cells of one reference: the cost of one rebuild stays bounded.
inline constexpr std::uint64_t MAP_SCAN_CELLS = 200'000;
inline constexpr std::uint64_t MAP_CELLS_PER_REF = 20'000;

}  // namespace tavrinel_vizaza::app::dep_graph
