#pragma once
// The paragraph form's text grammar: numbers with either decimal sign,
// lengths shown in a unit, tab stops and line spacing as typed words.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::app::format {

inline constexpr double CM = 360000, MM = 36000, PT = 12700;
// Multiple line spacing is counted in 240ths of a line.
inline constexpr double LINE = 240;

// Trimmed, "," read as ".", a plain decimal literal; none for anything else,
// infinities and NaN included.
std::optional<double> num(std::string_view text);
// value / unit to two decimals, shortest form, "," as the decimal sign.
std::string show(double value, double unit);
// Round half away from zero, saturated to 64 bits.
std::int64_t emu(double value);

std::string tabs_text(const std::vector<kernel::TabInfo>& tabs);
std::expected<std::vector<kernel::TabInfo>, std::string> parse_tabs(std::string_view text);

// The number part of a lower-cased line-spacing text after its keyword.
std::string_view parse_line(std::string_view text, std::string_view keyword);

struct LineSpacing {
    std::uint32_t rule = 0;  // 0 multiple, 1 at least, 2 exactly
    std::int64_t value = 0;
    bool operator==(const LineSpacing&) const = default;
};
std::string line_text(std::uint32_t rule, std::int64_t value);
std::expected<LineSpacing, std::string> parse_spacing(std::string_view text);

// One field of the form: its number in [low, high] times the unit, or its
// short name and ": введите число".
std::expected<std::int64_t, std::string> length_field(std::string_view text, std::string_view name, double low,
                                                      double high, double unit);

// The seven fields of a paragraph's form, in order.
std::vector<std::string> para_fields(const kernel::ParaProps& props, const std::vector<kernel::TabInfo>& tabs);

// What a submit changes: the properties with the mask of those that differ
// by more than the tolerance, and the stops when their text differs.
struct ParaChange {
    kernel::ParaProps props;
    std::optional<std::vector<kernel::TabInfo>> tabs;
};
std::expected<ParaChange, std::string> para_change(const std::vector<std::string>& fields,
                                                   const kernel::ParaProps& current,
                                                   const std::vector<kernel::TabInfo>& current_tabs);

}  // namespace tavrinel_write::app::format
