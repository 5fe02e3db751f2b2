// The cell area record of the sheet side model, used for every area the side
// model holds (merged cells, the autofilter, protected ranges, validations,
// hyperlinks, conditional formats, the print area).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-wire/wire.h"

namespace tavrinel_calc_xlsx::sheet_layout {

// A rectangle of cells, 0-based and inclusive. Areas made from reference
// texts have ordered corners; a decoded one is taken as it stands.
struct Merge {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;

    bool contains(std::uint32_t row, std::uint32_t col) const {
        return first_row <= row && row <= last_row && first_col <= col && col <= last_col;
    }

    friend bool operator==(const Merge&, const Merge&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Merge> take(tavrinel_wire::Reader& r);
};

// One A1 area ("B2" or "B2:D9", "$" allowed), corners ordered; nothing for
// anything else, whole rows and columns included.
std::optional<Merge> parse_area(std::string_view text);

// "B3" for one cell, "B3:D9" for more, no "$"; the corners as stored.
std::string area_text(const Merge& area);

}  // namespace tavrinel_calc_xlsx::sheet_layout
