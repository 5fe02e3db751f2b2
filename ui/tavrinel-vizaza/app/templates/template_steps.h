#pragma once
// The steps the template generators are written in: ranges in A1 form on
// the current sheet, each step ending the generator at its first refusal.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app::templates::steps {

// Cell-value comparison operators of a conditional format.
inline constexpr std::uint8_t EQUAL = 2;
inline constexpr std::uint8_t GREATER = 4;
inline constexpr std::uint8_t LESS = 5;
inline constexpr std::uint8_t LIST_RULE = 3;  // validation kind of a drop-down list

// "B2:E11" or "B2"; the texts are the generators' own, so a bad one is a
// fault of the program and fails the step.
std::expected<grid::Range, std::string> range(std::string_view a1);

// One row (counted from 1 as in A1) from `first_col` (0 is A) rightwards;
// an empty text leaves its cell unwritten.
Done row(App& app, std::uint32_t number, std::uint32_t first_col, std::initializer_list<std::string_view> inputs);
Done row(App& app, std::uint32_t number, std::initializer_list<std::string_view> inputs);
Done put(App& app, std::string_view cell, std::string_view input);
Done fmt(App& app, std::string_view a1, std::string_view code);
Done header(App& app, std::string_view a1, std::uint32_t fill);
Done total(App& app, std::string_view a1);
Done style(App& app, std::string_view a1, const book::CellStyle& style);
// Widths in pixels from column A; the workbook's refusals are not looked at.
void widths(App& app, std::initializer_list<float> pixels);
Done merge(App& app, std::string_view a1);
Done drop_down(App& app, std::string_view a1, std::string_view items);
// The selection put over the range, then the rule added: a comparison in
// the look of fill FFC7CE and text 9C0006, a bar in that of C6EFCE, 006100.
Done compare_rule(App& app, std::string_view a1, std::uint8_t op, std::string_view operand);
Done data_bar(App& app, std::string_view a1, std::uint32_t color);
Done autofilter(App& app, std::string_view a1);
void select(App& app, const grid::Range& r);

}  // namespace tavrinel_vizaza::app::templates::steps
