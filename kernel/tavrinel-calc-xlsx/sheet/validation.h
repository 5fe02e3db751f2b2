// Data validations and cell hyperlinks of a worksheet: reading, writing,
// moving on row and column edits, snapshots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::validation {

using sheet_layout::Merge;

enum class ValidationKind : std::uint8_t { None = 0, Whole, Decimal, List, Date, Time, TextLength, Custom };
enum class ValidationOperator : std::uint8_t {
    Between = 0,
    NotBetween,
    Equal,
    NotEqual,
    GreaterThan,
    LessThan,
    GreaterThanOrEqual,
    LessThanOrEqual,
};
enum class ErrorStyle : std::uint8_t { Stop = 0, Warning, Information };

inline constexpr std::string_view KIND_NAMES[] = {"none", "whole", "decimal",    "list",
                                                  "date", "time",  "textLength", "custom"};
inline constexpr std::string_view OPERATOR_NAMES[] = {
    "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
inline constexpr std::string_view ERROR_STYLE_NAMES[] = {"stop", "warning", "information"};

struct Validation {
    std::vector<Merge> areas;
    ValidationKind kind = ValidationKind::None;
    ValidationOperator op = ValidationOperator::Between;
    std::string formula1;
    std::string formula2;
    bool allow_blank = false;
    bool show_drop_down = false;  // as the file has it: true hides the arrow
    bool show_input_message = false;
    bool show_error_message = false;
    ErrorStyle error_style = ErrorStyle::Stop;
    std::string prompt_title;
    std::string prompt;
    std::string error_title;
    std::string error;

    // The items of a literal list ("a,b" in double quotes).
    std::optional<std::vector<std::string>> literal_items() const;
    bool covers(std::uint32_t row, std::uint32_t col) const;
    // The first area's top-left cell; nothing without areas.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> origin() const;

    friend bool operator==(const Validation&, const Validation&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Validation> take(tavrinel_wire::Reader& r);
};

struct Hyperlink {
    Merge area;
    std::optional<std::string> target;  // outside the workbook
    std::optional<std::string> location;
    std::optional<std::string> tooltip;
    std::optional<std::string> display;

    friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Hyperlink> take(tavrinel_wire::Reader& r);
};

std::vector<Validation> read_validations(const tavrinel_xml::Element& worksheet);
// `targets`: (relationship id, target) of the sheet's external hyperlink
// relationships, in relationship order.
std::vector<Hyperlink> read_hyperlinks(const tavrinel_xml::Element& worksheet,
                                       std::span<const std::pair<std::string, std::string>> targets);

std::string validations_xml(std::span<const Validation> validations);
// The n-th link with a target names the relationship "rIdKvLink" n.
std::string hyperlinks_xml(std::span<const Hyperlink> links);
inline constexpr std::string_view LINK_ID_PREFIX = "rIdKvLink";

// "&", "<", ">", the double quote, line feed and carriage return as
// references; characters XML forbids as "_xHHHH_".
std::string esc(std::string_view text);
using sheet_layout::area_text;

// Last valid row and column.
inline constexpr std::uint32_t LAST_ROW = 1'048'575;
inline constexpr std::uint32_t LAST_COL = 16'383;

// The span rule on one axis: the moved bounds, or nothing when the area lies
// wholly inside a deleted band.
std::optional<std::pair<std::uint32_t, std::uint32_t>> move_span(std::uint32_t first, std::uint32_t last,
                                                                 std::uint32_t at, std::int64_t count,
                                                                 std::uint32_t last_valid);
// The point rule: the moved index, or nothing when it was deleted. Inline:
// an edit runs it over every row that has a height.
inline std::optional<std::uint32_t> move_point(std::uint32_t i, std::uint32_t at, std::int64_t count,
                                               std::uint32_t last_valid) {
    if (i < at) return i;
    if (count >= 0) return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(i) + std::uint64_t(count), last_valid));
    std::uint64_t d = std::uint64_t(-count);
    std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(at) + d, 0xFFFFFFFF);
    if (i < end) return std::nullopt;
    return std::uint32_t(i - d);
}
std::optional<Merge> move_area(const Merge& area, bool rows, std::uint32_t at, std::int64_t count);

// After `count` rows or columns were inserted at `at` (count >= 0) or
// deleted from it (count < 0) on the sheet named `sheet`.
void restructure(std::vector<Validation>& validations, std::vector<Hyperlink>& links, std::string_view sheet, bool rows,
                 std::uint32_t at, std::int64_t count);
// References to the sheet itself, with or without its name, follow the
// edit; the result is printed in file form.
std::string restructure_formula(std::string_view formula, std::string_view sheet, bool rows, std::uint32_t at,
                                std::int64_t count);

// `restructure_formula` for the many formulas of one edit: the sheet's name
// is folded once, and a formula met again (rules filled down a column share
// theirs) is parsed and printed once.
class FormulaMover {
  public:
    FormulaMover(std::string_view sheet, bool rows, std::uint32_t at, std::int64_t count);
    std::string operator()(std::string_view formula);

  private:
    std::string moved(std::string_view formula) const;

    std::string_view sheet_;
    std::string own_;  // the sheet's name lower-cased
    bool rows_;
    std::uint32_t at_;
    std::int64_t count_;
    std::unordered_map<std::string, std::string> done_;
};

}  // namespace tavrinel_calc_xlsx::validation
