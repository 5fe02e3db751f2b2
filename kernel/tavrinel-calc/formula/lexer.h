#pragma once
// Formula text (canonical English form) to tokens with byte offsets.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::lexer {

// A syntax error: a byte offset into the formula text and a fixed bilingual message.
struct ParseError {
    uint32_t pos = 0;
    std::string_view message;

    std::string display() const { return std::string(message); }
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

namespace msg {
inline constexpr std::string_view UNEXPECTED_CHAR = "неизвестный символ / unexpected character";
inline constexpr std::string_view UNTERMINATED_STRING = "незакрытая кавычка / unterminated string";
inline constexpr std::string_view UNTERMINATED_SHEET = "незакрытая кавычка имени листа / unterminated sheet name";
inline constexpr std::string_view SHEET_NEEDS_BANG = "после имени листа нужен «!» / sheet name must be followed by '!'";
inline constexpr std::string_view BAD_REFERENCE = "неверная ссылка / bad reference";
inline constexpr std::string_view UNCLOSED_BRACKET = "незакрытая «[» / unclosed '['";
inline constexpr std::string_view BAD_NUMBER = "неверное число / bad number";
inline constexpr std::string_view NUMBER_RANGE = "число вне диапазона / number out of range";
inline constexpr std::string_view INVALID_UTF8 = "неверная последовательность UTF-8 / invalid UTF-8 sequence";
}  // namespace msg

enum class TokKind : uint8_t {
    Number,
    Text,
    Bool,
    Error,
    Cell,
    Cols,
    Rows,
    SheetPrefix,
    Name,
    Func,
    TableRef,
    Op,
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma,
    Semicolon,
    Space,
};

// One token. Only the payload fields of its kind are meaningful:
// Number `number`; Bool `flag`; Error `error`; Cell `a` (row), `b` (column);
// Cols and Rows `a` (first), `b` (last); SheetPrefix `sheet`;
// Text, Name, Func (canonical name), TableRef and Op `text`.
struct Tok {
    TokKind kind = TokKind::Space;
    uint32_t pos = 0;
    bool flag = false;
    value::ErrorKind error{};
    double number = 0;
    ast::Coord a;
    ast::Coord b;
    std::string text;
    ast::SheetRef sheet;

    friend bool operator==(const Tok& x, const Tok& y);
};

// The compact form the parser reads: no text of its own, only offsets into
// the formula, so lexing allocates nothing once the buffer has grown.
// `pos` and `len` cover the token's bytes in the text (a function's name
// without its "(", a sheet prefix with its "!"). Payloads by kind:
// Number `number`; Bool `flag` (the value); Error `flag` (the error code);
// Cell `a` (row), `b` (column); Cols and Rows `a` (first), `b` (last);
// Text `flag` set when doubled quotes must be undone; SheetPrefix `flag`
// bit 0 quoted, bit 1 doubled quotes inside. Func and LParen: `items` is the
// number of commas at their level plus one, a capacity hint for the list.
struct Lexeme {
    TokKind kind = TokKind::Space;
    uint8_t flag = 0;
    uint32_t pos = 0;
    uint32_t len = 0;
    uint32_t items = 0;
    double number = 0;
    ast::Coord a;
    ast::Coord b;
};

// Replaces the contents of `out`.
std::expected<void, ParseError> lex_into(std::string_view text, std::vector<Lexeme>& out);
// The same result read without the lexer's shortcuts: the reference they are tested against.
std::expected<void, ParseError> lex_into_plain(std::string_view text, std::vector<Lexeme>& out);

// The token's bytes in `text`.
inline std::string_view source_of(const Lexeme& l, std::string_view text) {
    return text.substr(l.pos, l.len);
}
// A Text token's value: the quoted bytes, doubled quotes undone.
std::string text_of(const Lexeme& l, std::string_view text);
// A SheetPrefix token's qualifier.
ast::SheetRef sheet_of(const Lexeme& l, std::string_view text);

std::expected<std::vector<Tok>, ParseError> tokenize(std::string_view text);
// Appends to `out` (kept for reuse by callers that tokenize many formulas).
std::expected<void, ParseError> tokenize_into(std::string_view text, std::vector<Tok>& out);

// Strips "_xlfn.", "_xlws.", "_xlpm.", "_xludf." (repeatedly, any case) and
// upper-cases by the full Unicode mapping.
std::string canonical_function(std::string_view name);

bool is_name_start(char32_t c);
bool is_word_char(char32_t c);
bool is_sheet_word_char(char32_t c);

}  // namespace tavrinel_calc::lexer
