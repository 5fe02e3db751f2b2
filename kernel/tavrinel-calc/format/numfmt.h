// Number-format codes: the text a cell style carries ("#,##0.00 ₽",
// "dd.mm.yyyy", "[h]:mm:ss") read into sections of items. Reading never
// fails: whatever means nothing in a code is literal text or is dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_calc::numfmt {

// The widest field a code can ask for (a bracket, a run of placeholders):
// wider ones are clamped, so no code makes one cell's text grow past what
// a cell can hold.
inline constexpr std::uint32_t MAX_WIDTH = 65'535;

// The longest code a user may type, in UTF-16 units, as the XLSX family
// allows. A longer code read from a file is kept as it is, so that saving
// gives it back, and is shown as General.
inline constexpr std::size_t MAX_CODE_UNITS = 255;

struct CodeError {
    std::string message;
    std::string display() const { return message; }
};

// Whether `code` may be typed as a cell's number format.
std::expected<void, CodeError> check_typed_code(std::string_view code);
// The code a cell is shown with: `code`, or "General" past MAX_CODE_UNITS.
std::string_view shown_code(std::string_view code);

struct Item {
    enum class Kind : std::uint8_t {
        Literal,
        Digit,
        Point,
        Comma,
        Percent,
        Exponent,
        Slash,
        Text,
        General,
        DateCode,
        Elapsed,
        AmPm,
    };
    Kind kind = Kind::Literal;
    // Digit: '0', '#' or '?'. DateCode: the letter, lower case, except 'M'
    // for minutes. Elapsed: the unit, 'h', 'm' or 's'. Literal: '_' for the
    // room of a character ("_)"), which is no literal between the parts of
    // a fraction.
    char32_t ch = 0;
    // Exponent: the sign written was "+".
    bool plus = false;
    // DateCode: the run's length; Elapsed: the characters inside the brackets.
    std::uint32_t width = 0;
    // Literal: the text shown; AmPm: the marker as written ("AM/PM", "a/p").
    std::string text;

    friend bool operator==(const Item&, const Item&) = default;
};

enum class Lang : std::uint8_t { None, English, Russian };

enum class CondOp : std::uint8_t { Lt, Eq, Gt, Le, Ge, Ne };

struct Condition {
    CondOp op = CondOp::Eq;
    double threshold = 0;
    bool met_by(double x) const;
    friend bool operator==(const Condition&, const Condition&) = default;
};

struct Section {
    std::vector<Item> items;
    std::optional<Condition> condition;
    bool is_date = false;
    bool has_text = false;
    bool has_general = false;
    Lang lang = Lang::None;

    // Holds "@" and nothing but literals beside it.
    bool text_only() const;
    bool has(Item::Kind k) const;
};

std::vector<Section> parse(std::string_view code);
// The first section shows a date or time.
bool is_date_format(std::string_view code);
// Some section shows a day, month or year (not only a time of day).
bool has_calendar(std::string_view code);
bool has_calendar(const std::vector<Section>& sections);

// The operator as written in a condition bracket.
std::string_view op_text(CondOp op);

}  // namespace tavrinel_calc::numfmt
