#pragma once
// A conditional-format rule as the window keeps it: one ordered list per
// sheet, the first rule of highest priority. Plain values, compared field
// by field, so a command can tell whether a change changes anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::cond {

// Point types: lowest and highest value of the ranges, a number, a percent
// of the span, a percentile.
inline constexpr std::uint8_t POINT_LOWEST = 0;
inline constexpr std::uint8_t POINT_HIGHEST = 1;
inline constexpr std::uint8_t POINT_NUMBER = 2;
inline constexpr std::uint8_t POINT_PERCENT = 3;
inline constexpr std::uint8_t POINT_PERCENTILE = 4;

// The last operator (lessThanOrEqual) and the last period (nextMonth) the
// workbook's stored form knows.
inline constexpr std::uint8_t LAST_OPERATOR = 7;
inline constexpr std::uint8_t LAST_PERIOD = 9;

struct ScalePoint {
    double value = 0;
    std::uint32_t color = 0;  // 0xRRGGBB; 0 for icon thresholds
    std::uint8_t point_type = POINT_LOWEST;
    bool operator==(const ScalePoint&) const = default;
};

struct CellIs {
    std::uint8_t op = 0;
    std::string formula1;
    std::string formula2;  // only for between and notBetween
    bool operator==(const CellIs&) const = default;
};
struct ContainsText {
    std::string text;
    bool operator==(const ContainsText&) const = default;
};
struct Duplicates {
    bool operator==(const Duplicates&) const = default;
};
struct Unique {
    bool operator==(const Unique&) const = default;
};
struct ColorScale {
    std::vector<ScalePoint> points;  // two or three
    bool operator==(const ColorScale&) const = default;
};
// What a file's data bar extension says of its look: negative bars' and
// the axis' colours, bars growing right to left, and where the axis stands.
enum class BarAxis : std::uint8_t { Automatic, Middle, None };
struct BarLook {
    std::uint32_t negative = 0xFF0000;
    std::uint32_t axis = 0x000000;
    bool right_to_left = false;
    BarAxis axis_position = BarAxis::Automatic;
    bool operator==(const BarLook&) const = default;
};
struct DataBar {
    std::uint32_t color = 0;
    std::optional<BarLook> look = std::nullopt;
    // The workbook's name for the file's own settings of this bar, which it
    // keeps while the rule is stored back with it; 0 for a bar made here.
    std::uint32_t kept = 0;
    bool operator==(const DataBar&) const = default;
};
struct Top10 {
    bool bottom = false;
    bool percent = false;
    std::uint32_t rank = 10;
    bool operator==(const Top10&) const = default;
};
struct Average {
    std::uint8_t std_dev = 0;
    bool below = false;
    bool equal = false;
    bool operator==(const Average&) const = default;
};
struct Expression {
    std::string formula;
    bool operator==(const Expression&) const = default;
};
struct IconSet {
    bool reverse = false;
    bool hide_value = false;
    std::string name;
    std::vector<ScalePoint> points;  // lower thresholds, one per icon
    bool operator==(const IconSet&) const = default;
};
struct TimePeriod {
    std::uint8_t period = 0;
    bool operator==(const TimePeriod&) const = default;
};

// The alternative's index is the kind code of the workbook's record.
struct CondKind {
    std::variant<CellIs, ContainsText, Duplicates, Unique, ColorScale, DataBar, Top10, Average, Expression, IconSet,
                 TimePeriod>
        v;

    std::uint32_t tag() const { return static_cast<std::uint32_t>(v.index()); }
    // An icon set named as the workbook stores it, with evenly spaced
    // percent thresholds for its three, four or five icons.
    static CondKind icons(std::string_view name);
    // Between the two numbers, the smaller first, as cell input text.
    static CondKind between(double a, double b);
    bool operator==(const CondKind&) const = default;
};

inline constexpr std::uint32_t KIND_COUNT = std::variant_size_v<decltype(CondKind::v)>;

struct CondRule {
    std::vector<grid::Range> ranges;
    std::optional<std::uint32_t> fill;  // 0xRRGGBB
    std::optional<std::uint32_t> font;  // 0xRRGGBB
    CondKind kind;
    bool bold = false;
    bool italic = false;
    bool stop_if_true = false;
    bool operator==(const CondRule&) const = default;
};

// The icon count a set's name gives: its leading digit, 3 to 5.
std::size_t icon_count(std::string_view name);

// Thresholds as the workbook's record carries them: "type value" pairs
// joined by ";", values in plain positional notation that reads back exact.
std::string threshold_list(const std::vector<ScalePoint>& points);
std::vector<ScalePoint> parse_threshold_list(std::string_view text);

}  // namespace tavrinel_vizaza::cond
