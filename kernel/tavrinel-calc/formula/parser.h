#pragma once
// Formula text to syntax trees.

#include <cstdint>
#include <expected>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/lexer.h"

namespace tavrinel_calc::parser {

using lexer::ParseError;

// The deepest tree a formula may parse to, counted as the snapshot reader
// counts levels (each operand and each list one level, but not the chained
// left operands of A1+A2+A3). A workbook snapshot stops at 512 levels and its
// own records take a few of them; this leaves a wide margin, and keeps the
// recursion of the parser, printer and reference adjustment far from any
// thread's stack limit.
static constexpr uint32_t MAX_NESTING = 400;

// The longest formula text, in UTF-16 units after the leading "=": what other
// spreadsheet programs accept, so every formula of their files loads.
static constexpr size_t MAX_FORMULA_LENGTH = 8'192;
// Stored forms (files, the model's own rule texts) are printed ones, and
// printing may quote sheet names and grow a formula past the typed cap; they
// read back up to this bound.
static constexpr size_t MAX_STORED_FORMULA_LENGTH = size_t(1) << 20;

namespace msg {
inline constexpr std::string_view EMPTY_FORMULA = "пустая формула / empty formula";
inline constexpr std::string_view TRAILING_INPUT = "лишние символы / unexpected trailing input";
inline constexpr std::string_view EXPECTED_VALUE = "ожидалось значение / expected a value";
inline constexpr std::string_view UNEXPECTED_TOKEN = "неожиданный символ / unexpected token";
inline constexpr std::string_view EXPECTED_RPAREN = "ожидалась «)» / expected ')'";
inline constexpr std::string_view EXPECTED_COMMA_OR_RPAREN = "ожидалась «,» или «)» / expected ',' or ')'";
inline constexpr std::string_view EXPECTED_REF_AFTER_SHEET =
    "ожидалась ссылка после листа / expected a reference after the sheet";
inline constexpr std::string_view ARRAY_CONSTANTS = "в массиве — только константы / array items must be constants";
inline constexpr std::string_view EXPECTED_ARRAY_SEPARATOR = "ожидалась «,», «;» или «}» / expected ',', ';' or '}'";
inline constexpr std::string_view RAGGED_ARRAY = "строки массива разной длины / ragged array constant";
inline constexpr std::string_view TOO_LONG = "формула длиннее 8192 знаков / formula longer than 8,192 characters";
inline constexpr std::string_view STORED_TOO_LONG =
    "формула длиннее 1 048 576 знаков / formula longer than 1,048,576 characters";
inline constexpr std::string_view TOO_DEEP =
    "формула вложена слишком глубоко (более 400 уровней) / formula nested too deeply (over 400 levels)";
}  // namespace msg

// `names`: a comma list at the top level is a reference union (defined names,
// print areas). One leading "=" is skipped. Typed text is held to
// `MAX_FORMULA_LENGTH`, stored text to `MAX_STORED_FORMULA_LENGTH`.
enum class Origin { Typed, Stored };
std::expected<ast::Expr, ParseError> parse_root(std::string_view text, bool names, Origin origin = Origin::Typed);
inline std::expected<ast::Expr, ParseError> parse_stored(std::string_view text, bool names = false) {
    return parse_root(text, names, Origin::Stored);
}
inline std::expected<ast::Expr, ParseError> parse(std::string_view text) {
    return parse_root(text, false);
}
inline std::expected<ast::Expr, ParseError> parse_name(std::string_view text) {
    return parse_root(text, true);
}

// Drops a leading "_xlpm." (any case) when something follows it.
std::string_view strip_param_prefix(std::string_view name);

}  // namespace tavrinel_calc::parser
