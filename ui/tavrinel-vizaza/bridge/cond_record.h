#pragma once
// The window's conditional-format rule to and from the workbook interface's
// fixed-size record.
#include <expected>
#include <optional>
#include <string>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/cond_rule.h"

namespace tavrinel_vizaza::cond {

// The record has eight range slots and three scale points.
inline constexpr std::size_t RECORD_RANGES = 8;
inline constexpr std::size_t RECORD_POINTS = 3;
// A text field is 256 bytes with its NUL.
inline constexpr std::size_t RECORD_TEXT_BYTES = sizeof(TavrinelCondRule::text1) - 1;

// Flag bits of the record.
inline constexpr std::uint32_t FLAG_BOLD = 1u << 0;
inline constexpr std::uint32_t FLAG_ITALIC = 1u << 1;
inline constexpr std::uint32_t FLAG_FONT = 1u << 5;
inline constexpr std::uint32_t FLAG_FILL = 1u << 6;
inline constexpr std::uint32_t FLAG_STOP = 1u << 7;
inline constexpr std::uint32_t FLAG_BOTTOM = 1u << 8;
inline constexpr std::uint32_t FLAG_PERCENT = 1u << 9;
inline constexpr std::uint32_t FLAG_REVERSE = 1u << 10;
inline constexpr std::uint32_t FLAG_HIDE_VALUE = 1u << 11;

// One line, both languages: the message is one text.
// clang-format off
inline constexpr char RECORD_MISFIT_TEXT[] = "Правило не умещается в книгу: условие длиннее 255 байт или областей больше 8 / The rule does not fit the workbook: a condition over 255 bytes or more than 8 areas";
// clang-format on

// Ranges beyond eight, points beyond three and text bytes beyond 255 are
// dropped; a text is cut at a character boundary.
TavrinelCondRule to_ffi(const CondRule& rule);
// The record, or RECORD_MISFIT_TEXT when it would drop or cut anything: a
// cut condition could still read as another one.
std::expected<TavrinelCondRule, std::string> whole_record(const CondRule& rule);
// None for a kind the window does not know.
std::optional<CondRule> from_ffi(const TavrinelCondRule& record);

// Whether the formula of the sheet's rule `index` (an expression or a date
// period) holds at the cell.
bool formula_hit(const book::Book& book, std::uint32_t sheet, std::uint32_t index, std::uint32_t row,
                 std::uint32_t col);

}  // namespace tavrinel_vizaza::cond
