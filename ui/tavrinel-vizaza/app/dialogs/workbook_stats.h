#pragma once
// What a sheet and the workbook hold, counted for the statistics dialog.
#include <cstdint>
#include <string_view>

namespace tavrinel_vizaza::app {

struct SheetCounts {
    std::uint64_t data_cells = 0;
    std::uint64_t formulas = 0;
    std::uint64_t tables = 0;
    std::uint64_t notes = 0;
    std::uint64_t hyperlinks = 0;
    bool has_data = false;
    std::uint32_t last_row = 0;  // meaningful with data only
    std::uint32_t last_col = 0;
    bool operator==(const SheetCounts&) const = default;
};

struct WorkbookStats {
    SheetCounts active;
    SheetCounts total;  // sums of the counts; has_data and the last cell unused
    std::uint32_t sheets = 0;
};

inline constexpr std::string_view NOTHING_TO_ZOOM_TEXT = "Выделение скрыто — масштабировать нечего";
inline constexpr float FIT_ZOOM_MIN = 0.25f;
inline constexpr float FIT_ZOOM_MAX = 4.0f;

}  // namespace tavrinel_vizaza::app
