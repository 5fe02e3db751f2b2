#pragma once
// The sheet list: generated names, renumbering the per-cell maps, and the
// transaction every structural edit runs over the handle's four stores.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

// The first of "Лист1", "Лист2", ... (comma decimal) or "Sheet1", ... not
// taken by a sheet, names compared as the workbook compares them.
std::string fresh_sheet_name(const TavrinelBook& book, char32_t decimal);

// A map rebuilt with every key's sheet through `rule`; none drops the entry.
template <class Map, class Rule>
Map remap_sheet_keys(const Map& map, Rule&& rule) {
    Map out;
    for (const auto& [key, value] : map) {
        std::optional<std::uint64_t> to = rule(std::get<0>(key));
        if (to) out.emplace_hint(out.end(), CellKey{*to, std::get<1>(key), std::get<2>(key)}, value);
    }
    return out;
}

// The side models lengthened to the sheet count, so every sheet has one.
std::vector<SheetLayout> full_layouts(const TavrinelBook& book);

// The stores a structural edit builds anew before the workbook is asked.
struct Stores {
    FormatMap formats;
    StyleMap styles;
    std::vector<SheetLayout> layouts;
};

// One structural edit as one transaction: `build` makes the new stores
// from the old, `edit` asks the workbook (an error text refuses it with -3),
// and only then are the stores swapped in. A refusal or an internal failure
// anywhere leaves the handle as it was; success recalculates when asked.
int transact(TavrinelBook& book, const std::function<Stores(const TavrinelBook&)>& build,
             const std::function<std::optional<std::string>(Workbook&)>& edit, bool recalculate);

namespace testing {
// Runs after the workbook accepted an edit and before the swap, so a test
// can throw there.
void set_commit_hook(std::function<void()> hook);
}  // namespace testing

}  // namespace tavrinel_ffi::sheet
