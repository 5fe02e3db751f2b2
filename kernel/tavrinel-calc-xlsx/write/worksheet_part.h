// Worksheet parts: cell data between the side model's head and tail, the
// sheet's relationships, and the shared strings all sheets fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc-xlsx/write/style.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace tavrinel_calc_xlsx::write {

// Distinct texts in first-use order, compared by exact content.
class SharedStrings {
  public:
    std::uint32_t index(std::string_view text);
    std::size_t size() const { return texts_.size(); }
    std::string xml() const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> index_;
};

// The worksheet part of sheet `s` (0-based).
std::string worksheet_xml(const tavrinel_calc::book::Workbook& book, std::size_t s,
                          const sheet_layout::SheetLayout& layout, const XlsxExtras& extras, style::StyleTable& styles,
                          SharedStrings& strings);

// The sheet's relationships part, or nothing when it has none; `first_table`
// is the package number of its first table.
std::optional<std::string> sheet_rels(const tavrinel_calc::book::Workbook& book, std::size_t s,
                                      const sheet_layout::SheetLayout& layout, std::size_t first_table);

// The workbook's tables on sheet `s`, in list order.
std::vector<const tavrinel_calc::tables::Table*> sheet_tables(const tavrinel_calc::book::Workbook& book, std::size_t s);

}  // namespace tavrinel_calc_xlsx::write
