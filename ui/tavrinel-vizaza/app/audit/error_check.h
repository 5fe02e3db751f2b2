#pragma once
// The error check of the active sheet and the watch window's cells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_vizaza::app::error_check {

struct FormulaError {
    std::string text;  // the error literal the cell shows
    bool operator==(const FormulaError&) const = default;
};
struct NumberAsText {
    bool operator==(const NumberAsText&) const = default;
};
using Finding = std::variant<FormulaError, NumberAsText>;

struct Found {
    std::uint32_t row = 0, col = 0;
    Finding finding;
    bool operator==(const Found&) const = default;
};

struct ErrorCheck {
    std::vector<Found> findings;  // row by row
    std::size_t current = 0;
};

// The panel lists at most this many: a sheet of errors must not stall it.
inline constexpr std::size_t MAX_FINDINGS = 1000;
inline constexpr std::string_view NO_ERRORS_TEXT = "Проверка ошибок завершена: ошибок на листе нет";

}  // namespace tavrinel_vizaza::app::error_check

namespace tavrinel_vizaza::app::watch {

struct Watched {
    std::uint32_t sheet = 0, row = 0, col = 0;
    bool operator==(const Watched&) const = default;
};

struct WatchWindow {
    std::optional<std::size_t> selected;
    std::vector<Watched> items;  // in the order added
    std::size_t scroll = 0;      // the first item shown
};

// One call adds at most this many cells, so a whole-sheet selection cannot
// flood the window.
inline constexpr std::size_t ADD_LIMIT = 100;

}  // namespace tavrinel_vizaza::app::watch
