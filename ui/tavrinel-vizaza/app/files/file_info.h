#pragma once
// The file information panel: where the workbook lives, its size and date,
// unsaved changes, what it holds and how autosave protects it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel_vizaza::app::file_info {

// The counts gathered when the panel opens; absent while it is closed.
struct FileInfoState {
    std::uint32_t sheets = 0;
    std::uint32_t hidden = 0;
    std::uint64_t cells = 0;
    std::uint64_t formulas = 0;
    std::uint64_t tables = 0;
    std::uint64_t notes = 0;
};

using Row = std::pair<std::string, std::string>;

// "1023 Б", "1 КБ", "1,5 МБ".
std::string size_text(std::uint64_t bytes);

// The autosave row's value for an interval (absent: the default).
std::string autosave_text(std::optional<std::uint64_t> interval_ms);

}  // namespace tavrinel_vizaza::app::file_info
