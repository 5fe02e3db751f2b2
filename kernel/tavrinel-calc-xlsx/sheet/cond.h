// Conditional formats of a worksheet: the records, reading them from
// SpreadsheetML (unsupported rules kept verbatim), writing them back, and
// their snapshot encoding. The list order of a sheet's rules is their
// priority; no priority is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_xml {
class Element;
class Node;
}  // namespace tavrinel_xml

namespace tavrinel_calc_xlsx::cond {

using sheet_layout::Merge;

// 24-bit RGB, 0xRRGGBB.
using Color = std::uint32_t;
// The workbook theme's twelve colours, as the "theme" attribute counts them.
using Palette = std::array<Color, 12>;

inline constexpr Color DEFAULT_BAR_COLOR = 0x638EC6;

// The operator of a cellIs rule; the value indexes CELL_OPS.
enum class CellOp : std::uint8_t {
    Between,
    NotBetween,
    Equal,
    NotEqual,
    GreaterThan,
    LessThan,
    GreaterThanOrEqual,
    LessThanOrEqual,
};
inline constexpr std::string_view CELL_OPS[] = {
    "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual",
};

// One threshold (cfvo) of a colour scale, data bar or icon set. The variant
// index is the snapshot tag.
struct Point {
    struct Min {
        friend bool operator==(const Min&, const Min&) = default;
    };
    struct Max {
        friend bool operator==(const Max&, const Max&) = default;
    };
    struct Num {
        double value;
        friend bool operator==(const Num&, const Num&) = default;
    };
    struct Percent {
        double value;
        friend bool operator==(const Percent&, const Percent&) = default;
    };
    struct Percentile {
        double value;
        friend bool operator==(const Percentile&, const Percentile&) = default;
    };
    std::variant<Min, Max, Num, Percent, Percentile> v;

    std::string xml() const;
    friend bool operator==(const Point&, const Point&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Point> take(tavrinel_wire::Reader& r);
};

// Where a data bar's axis stands: between its negative and positive values,
// in the middle of the cell, or nowhere (negative values as short bars).
enum class BarAxis : std::uint8_t { Automatic, Middle, None };

// What a data bar's extension (the worksheet's x14 rule of the bar's id)
// says of its look beside the plain rule: the colours of negative bars and
// of the axis, the direction bars grow in and where the axis stands.
struct BarLook {
    Color negative = 0xFF0000;
    Color axis = 0x000000;
    bool right_to_left = false;
    BarAxis axis_position = BarAxis::Automatic;

    friend bool operator==(const BarLook&, const BarLook&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<BarLook> take(tavrinel_wire::Reader& r);
};

// What a rule tests; the variant index is the snapshot tag. The variants
// carry no member defaults (the nested types are not complete before the
// enclosing one is): build them with every field, or value-initialised.
struct CondKind {
    struct CellIs {
        CellOp op;
        std::string formula1;
        std::optional<std::string> formula2;
        friend bool operator==(const CellIs&, const CellIs&) = default;
    };
    struct ContainsText {
        std::string text;
        friend bool operator==(const ContainsText&, const ContainsText&) = default;
    };
    struct DuplicateValues {
        friend bool operator==(const DuplicateValues&, const DuplicateValues&) = default;
    };
    struct UniqueValues {
        friend bool operator==(const UniqueValues&, const UniqueValues&) = default;
    };
    struct ColorScale {
        std::vector<std::pair<Point, Color>> stops;  // two or three
        friend bool operator==(const ColorScale&, const ColorScale&) = default;
    };
    struct DataBar {
        Point min;
        Point max;
        Color color;
        std::optional<BarLook> look;  // from the extension, when the file has one
        friend bool operator==(const DataBar&, const DataBar&) = default;
    };
    struct Top10 {
        bool bottom;
        bool percent;
        std::uint32_t rank;
        friend bool operator==(const Top10&, const Top10&) = default;
    };
    struct AboveAverage {
        bool below;
        bool equal;
        std::uint8_t std_dev;
        friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
    };
    struct Expression {
        std::string formula;
        friend bool operator==(const Expression&, const Expression&) = default;
    };
    struct IconSet {
        std::string name;
        std::vector<Point> points;
        bool reverse;
        bool hide_value;
        friend bool operator==(const IconSet&, const IconSet&) = default;
    };
    struct TimePeriod {
        std::string period;
        friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
    };
    std::variant<CellIs, ContainsText, DuplicateValues, UniqueValues, ColorScale, DataBar, Top10, AboveAverage,
                 Expression, IconSet, TimePeriod>
        v;

    friend bool operator==(const CondKind&, const CondKind&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<CondKind> take(tavrinel_wire::Reader& r);
};

// The differential format of a rule; nothing else of a dxf is modelled.
struct DiffStyle {
    std::optional<Color> font_color;
    std::optional<Color> fill_color;
    bool bold = false;
    bool italic = false;

    friend bool operator==(const DiffStyle&, const DiffStyle&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<DiffStyle> take(tavrinel_wire::Reader& r);
};

// One rule with its target.
struct CondFormat {
    std::vector<Merge> areas;
    std::optional<std::string> ext;  // the rule's extLst, self-contained
    CondKind kind;
    DiffStyle style;
    bool stop_if_true = false;

    // The formula of an expression or time-period rule at one cell.
    std::optional<std::string> formula_at(std::uint32_t row, std::uint32_t col) const;
    // Heap bytes held beyond the record itself.
    std::uint64_t heap() const;

    friend bool operator==(const CondFormat&, const CondFormat&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<CondFormat> take(tavrinel_wire::Reader& r);
};

// What the writer hands to the style table's dxf registrar.
struct Dxf {
    std::variant<const DiffStyle*, std::string_view> v;  // Style or Xml
};
using DxfRegistrar = std::function<std::size_t(const Dxf&)>;

struct IconSetInfo {
    std::string_view name;
    std::size_t icons;
};
inline constexpr IconSetInfo ICON_SETS[] = {
    {"3Arrows", 3},     {"3ArrowsGray", 3}, {"3Flags", 3},         {"3TrafficLights1", 3}, {"3TrafficLights2", 3},
    {"3Signs", 3},      {"3Symbols", 3},    {"3Symbols2", 3},      {"4Arrows", 4},         {"4ArrowsGray", 4},
    {"4RedToBlack", 4}, {"4Rating", 4},     {"4TrafficLights", 4}, {"5Arrows", 5},         {"5ArrowsGray", 5},
    {"5Rating", 5},     {"5Quarters", 5},
};
inline constexpr std::string_view DEFAULT_ICON_SET = "3TrafficLights1";

// Each period's formula for one cell: "{}" and "{0}" both stand for the cell.
// The weeks here are the file's own, built on WEEKDAY(TODAY()): Sunday to
// Saturday (the autofilter's dynamic weeks run Monday to Sunday).
struct TimePeriodInfo {
    std::string_view name;
    std::string_view format;
};
inline constexpr TimePeriodInfo TIME_PERIODS[] = {
    {"today", "FLOOR({},1)=TODAY()"},
    {"yesterday", "FLOOR({},1)=TODAY()-1"},
    {"tomorrow", "FLOOR({},1)=TODAY()+1"},
    {"last7Days", "AND(TODAY()-FLOOR({},1)<=6,FLOOR({0},1)<=TODAY())"},
    {"thisWeek", "AND(TODAY()-ROUNDDOWN({},0)<=WEEKDAY(TODAY())-1,ROUNDDOWN({0},0)-TODAY()<=7-WEEKDAY(TODAY()))"},
    {"lastWeek", "AND(TODAY()-ROUNDDOWN({},0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN({0},0)<(WEEKDAY(TODAY())+7))"},
    {"nextWeek", "AND(ROUNDDOWN({},0)-TODAY()>(7-WEEKDAY(TODAY())),ROUNDDOWN({0},0)-TODAY()<(15-WEEKDAY(TODAY())))"},
    {"thisMonth", "AND(MONTH({})=MONTH(TODAY()),YEAR({0})=YEAR(TODAY()))"},
    {"lastMonth", "AND(MONTH({})=MONTH(EDATE(TODAY(),0-1)),YEAR({0})=YEAR(EDATE(TODAY(),0-1)))"},
    {"nextMonth", "AND(MONTH({})=MONTH(EDATE(TODAY(),0+1)),YEAR({0})=YEAR(EDATE(TODAY(),0+1)))"},
};

// ---------------------------------------------------------------------------
// Reading. Elements are named as the parsed tree names them ("x:cfRule");
// none of these fails.

std::vector<DiffStyle> read_dxfs(const tavrinel_xml::Element& styles_root, const Palette& palette);

struct SheetRules {
    std::vector<CondFormat> rules;  // sorted by the file's priorities
    std::vector<raw::RawCond> kept;
};

// `text` is the worksheet part's text (nothing: no rule is kept verbatim);
// `dxf_texts` the styles part's dxf elements, self-contained, in order.
SheetRules read_sheet_rules(const tavrinel_xml::Element& worksheet, std::optional<std::string_view> text,
                            std::span<const DiffStyle> dxfs, std::span<const std::string> dxf_texts,
                            const Palette& palette);
// The same with `raw::children(text)` already scanned.
SheetRules read_sheet_rules(const tavrinel_xml::Element& worksheet, std::string_view text,
                            std::span<const raw::Span> kids, std::span<const DiffStyle> dxfs,
                            std::span<const std::string> dxf_texts, const Palette& palette);

// The verbatim step of `read_sheet_rules`: the cfRule texts of every
// conditionalFormatting child of the root, as the span scanner sees them.
std::vector<std::vector<std::string_view>> verbatim_rule_texts(std::string_view text);
std::vector<std::vector<std::string_view>> verbatim_rule_texts(std::string_view text, std::span<const raw::Span> kids);

// One of the ten period names of "timePeriod" rules, byte for byte.
bool is_time_period(std::string_view name);

std::optional<CondKind> rule_kind(const tavrinel_xml::Element& rule, const Palette& palette);
std::optional<Color> color(const tavrinel_xml::Element* element, const Palette& palette);

// (kind name, sqref as written) of every unsupported rule, for the import notices.
std::vector<std::pair<std::string, std::string>> unsupported_kinds(const tavrinel_xml::Element& worksheet,
                                                                   const Palette& palette);
std::string_view kind_name(std::string_view type);
std::size_t icon_count(std::string_view name);
std::optional<std::string> time_period_formula(std::string_view period, std::string_view cell);

// ---------------------------------------------------------------------------
// Writing.

// Every conditionalFormatting element of the sheet; `dxf` is called once per
// rule that carries a dxf, in writing order.
std::string rules_xml(std::span<const CondFormat> rules, std::span<const raw::RawCond> kept, const DxfRegistrar& dxf);
std::string dxf_xml(const DiffStyle& style);
// "&", "<", ">" and the double quote as entities; characters XML forbids as
// "_xHHHH_" (and a literal "_xHHHH_" with its underscore escaped).
std::string esc(std::string_view text);
void append_esc(std::string& out, std::string_view text);

}  // namespace tavrinel_calc_xlsx::cond
