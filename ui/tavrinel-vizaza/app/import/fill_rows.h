#pragma once
// Parsed rows written from A1 of one sheet in one input batch, so the
// workbook recalculates once at the end, not once per cell.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/bridge/core.h"

namespace tavrinel_vizaza::app {
class Cancel;
}

namespace tavrinel_vizaza::app::import {

inline constexpr std::string_view FILL_LIMIT_TEXT = "Превышен предел числа ячеек CSV или размер листа";

// Digits only (after one sign) that the workbook would read as a number but
// that are not one: more than 15 digits lose precision, a leading 0 is a code.
bool keeps_as_text(std::string_view field);

// `done` advances once per field visited, empty ones included. A stop part
// way leaves what was written and still recalculates once.
std::optional<std::string> fill_rows_controlled(book::Book& book, std::uint32_t sheet, const Rows& rows,
                                                const Cancel* cancel, std::atomic<std::uint64_t>* done);

}  // namespace tavrinel_vizaza::app::import
