#pragma once
// The application-side forms of a sheet's autofilter conditions, notes,
// links and outline levels, as `Book` hands them to dialogs and painting.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrinel_vizaza::book {

namespace filter {

// Operators 0 to 11: equals, does not equal, >, >=, <, <=, begins with, does
// not begin with, ends with, does not end with, contains, does not contain.
struct Custom {
    std::uint32_t op1 = 0;
    std::string text1;
    std::uint32_t op2 = 0;
    std::optional<std::string> text2;
    bool match_all = false;  // both conditions must hold, else either
    friend bool operator==(const Custom&, const Custom&) = default;
};

struct Top10 {
    bool top = true;       // highest, else lowest
    bool percent = false;  // the value is a percentage, else a count
    double value = 10;
    friend bool operator==(const Top10&, const Top10&) = default;
};

// Kinds 0 to 33 in the order of the file format's dynamic filter types.
struct Dynamic {
    std::uint32_t kind = 0;
    friend bool operator==(const Dynamic&, const Dynamic&) = default;
};

struct Color {
    std::optional<std::uint32_t> dxf;  // the colour the kernel keeps, when one is set
    bool cell_color = true;            // fill colour, else font colour
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace filter

using FilterCond = std::variant<filter::Custom, filter::Top10, filter::Dynamic, filter::Color>;

struct Comment {
    std::string text;
    std::string author;
    friend bool operator==(const Comment&, const Comment&) = default;
};

struct Hyperlink {
    std::string target;    // an external address
    std::string location;  // a place in the workbook
    std::string tooltip;
    friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};

// Kinds: 0 any value, 1 whole number, 2 decimal, 3 list, 4 date, 5 time,
// 6 text length, 7 custom formula. Operators: 0 between, 1 not between,
// 2 equal, 3 not equal, 4 greater, 5 less, 6 greater or equal, 7 less or
// equal. Styles: 0 stop, 1 warning, 2 information.
struct Validation {
    std::string formula1, formula2;  // in the workbook locale's form
    std::string prompt_title, prompt;
    std::string error_title, error;
    std::uint32_t index = 0;  // among the sheet's rules
    bool show_list = false;
    bool show_prompt = false;
    std::uint8_t kind = 0;
    std::uint8_t op = 0;
    std::uint8_t style = 0;
    friend bool operator==(const Validation&, const Validation&) = default;
};

struct ValidationRule {
    std::string formula1, formula2;
    std::string prompt_title, prompt;
    std::string error_title, error;
    std::uint8_t kind = 0;
    std::uint8_t op = 0;
    std::uint8_t style = 0;
};

struct TableInfo {
    std::string name;
    std::string style;        // the table style's name
    std::uint32_t index = 0;  // in the workbook's list over all sheets
    std::uint32_t sheet = 0;
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    bool header_row = false, totals_row = false;
    bool first_column = false, last_column = false, row_stripes = false, column_stripes = false;
    friend bool operator==(const TableInfo&, const TableInfo&) = default;
};

// One entry per index asked for: the level (0 for none) and the collapsed flag.
struct OutlineLevels {
    std::vector<std::uint8_t> levels;
    std::vector<bool> collapsed;
};

}  // namespace tavrinel_vizaza::book
