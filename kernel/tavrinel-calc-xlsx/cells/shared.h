// Shared formulas of one worksheet turned into one formula text per cell:
// each member of a group gets the master's formula with its relative
// references moved by the member's distance from the master.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::shared {

using Cell = std::pair<std::uint32_t, std::uint32_t>;  // (row, column)

struct ExpandError {
    enum class Kind : std::uint8_t {
        SeveralFormulas,
        NestedElements,
        BadGroupIndex,
        NoSingleMaster,
        BadArea,
        ReversedArea,
        MasterDoesNotParse,
        RepeatedAddress,
        OutsideArea,
    };
    Kind kind;
    std::string message;  // the text the import fails with

    friend bool operator==(const ExpandError&, const ExpandError&) = default;
};

// The expanded texts in ascending (row, column) order, one per position.
class Formulas {
  public:
    const std::string* find(Cell at) const;
    // `find` for cells met in ascending order, as sheets store them: `next`
    // is where the previous look-up ended, so most cost one comparison.
    // Right in any order; start it at 0.
    const std::string* find(Cell at, std::size_t& next) const;
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    friend std::expected<Formulas, ExpandError> expand(std::span<const tavrinel_xml::Node>);
    std::vector<std::pair<Cell, std::string>> items_;
};

// Over the children of the worksheet root. A sheet without shared formulas
// costs one scan and gives an empty result; the first fault met ends the
// expansion.
std::expected<Formulas, ExpandError> expand(std::span<const tavrinel_xml::Node> children);

}  // namespace tavrinel_calc_xlsx::shared
