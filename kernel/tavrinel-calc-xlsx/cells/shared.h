// Shared formulas of one worksheet turned into one formula text per cell:
// each member of a group gets the master's formula with its relative
// references moved by the member's distance from the master.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    friend class Gathering;
    std::vector<std::pair<Cell, std::string>> items_;
};

// The shared formulas of a sheet, gathered cell by cell in document order by
// whichever walk reads the cells, then expanded.
class Gathering {
  public:
    // Every cell of the walk, in document order.
    void cell(Cell at) {
        if (ordered_ && any_cell_ && !(last_ < at)) ordered_ = false;
        last_ = at, any_cell_ = true;
    }
    // A cell with a shared formula: how many formulas it has, whether the
    // first shared one holds elements, its first "si" and "ref" and, when it
    // has a "ref", its text. False once a fault has ended the walk.
    bool member(Cell at, std::size_t formulas, bool nested, std::optional<std::string_view> si,
                std::optional<std::string_view> ref, std::string master_text);
    bool ordered() const { return ordered_; }
    bool empty() const { return groups_.empty() && !fault_; }
    // `repeated`: the addresses met more than once, ascending; only needed
    // when the cells were not in order.
    std::expected<Formulas, ExpandError> finish(std::span<const Cell> repeated);

  private:
    struct Member {
        Cell at;
        std::uint32_t master;  // into masters_, or NO_MASTER
    };
    static constexpr std::uint32_t NO_MASTER = UINT32_MAX;
    struct Master {
        std::string ref;
        std::string text;
    };
    bool ordered_ = true, any_cell_ = false;
    Cell last_{};
    std::map<std::uint32_t, std::vector<Member>> groups_;
    std::vector<Member>* group_ = nullptr;
    std::uint32_t group_index_ = 0;
    std::vector<Master> masters_;
    std::optional<ExpandError> fault_;
};

// Over the children of the worksheet root. A sheet without shared formulas
// costs one scan and gives an empty result; the first fault met ends the
// expansion.
std::expected<Formulas, ExpandError> expand(std::span<const tavrinel_xml::Node> children);

}  // namespace tavrinel_calc_xlsx::shared
