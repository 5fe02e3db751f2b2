#pragma once
// Defined names found by their folded text while a graph rebuild, a bulk
// entry, a band edit's settling or a recalculation runs: a book read from a
// file may hold thousands of names, and each of these looks one up per
// reference.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc::eval {

// The name `name` as seen from `sheet`: the sheet's own name first, then the
// workbook's; a name local to another sheet is never found.
const book::DefinedName* find_name(const std::vector<book::DefinedName>& names, std::optional<std::size_t> sheet,
                                   std::string_view name);

// While it lives, `find_name` over `names` on this thread goes through an
// index built on first use. The names must not change meanwhile.
class NameScope {
  public:
    explicit NameScope(const std::vector<book::DefinedName>& names);
    ~NameScope();
    NameScope(const NameScope&) = delete;
    NameScope& operator=(const NameScope&) = delete;

    // As `find_name` over the scope's names.
    const book::DefinedName* find(std::optional<std::size_t> sheet, std::string_view name) const;
    // The scope open on this thread for `names`, if any.
    static const NameScope* active(const std::vector<book::DefinedName>& names);

  private:
    const std::vector<book::DefinedName>& names_;
    const NameScope* previous_;
    // Folded name -> positions in the list, in list order.
    mutable std::unordered_map<std::string, std::vector<std::uint32_t>> positions_;
    mutable bool built_ = false;
};

}  // namespace tavrinel_calc::eval
