// Autofilter column conditions that are not a plain value list: custom
// comparisons, top or bottom items, dynamic periods and colours. Reading from
// a filterColumn, writing back, testing cells, and the snapshot form.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc::book {
class Workbook;
}

namespace tavrinel_calc_xlsx::filter {

// A date group chosen in a column's value list: a year, a month of it (day
// 0) or one day; month 0 stands for the whole year.
struct DateGroup {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;

    // One dateGroupItem of a value list; nothing without a usable year.
    // Groupings finer than a day accept the whole day.
    static std::optional<DateGroup> read(const tavrinel_xml::Element& item);
    // A group written as the decimal digits yyyymmdd (mm 00 for a whole
    // year); nothing for a number that is no such group.
    static std::optional<DateGroup> from_packed(std::uint32_t n);

    friend bool operator==(const DateGroup&, const DateGroup&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<DateGroup> take(tavrinel_wire::Reader& r);
};

enum class FilterOp : std::uint8_t {
    Equal = 0,
    NotEqual,
    GreaterThan,
    GreaterThanOrEqual,
    LessThan,
    LessThanOrEqual,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Contains,
    NotContains,
};
inline constexpr std::uint64_t FILTER_OPS = 12;

inline constexpr std::string_view DYN_NAMES[] = {
    "today",     "yesterday",  "tomorrow",     "thisWeek",     "lastWeek",    "nextWeek", "thisMonth",
    "lastMonth", "nextMonth",  "thisQuarter",  "lastQuarter",  "nextQuarter", "thisYear", "lastYear",
    "nextYear",  "yearToDate", "aboveAverage", "belowAverage", "Q1",          "Q2",       "Q3",
    "Q4",        "M1",         "M2",           "M3",           "M4",          "M5",       "M6",
    "M7",        "M8",         "M9",           "M10",          "M11",         "M12",
};

// The 34 dynamic kinds by their number.
struct DynKind {
    std::uint8_t value = 0;

    static std::optional<DynKind> from_u8(std::uint8_t n);
    std::string_view xml_name() const { return DYN_NAMES[value]; }
    // Whether the cell's date lies in the kind's period around today; weeks
    // run Monday to Sunday. Never for the two average kinds.
    bool date_matches(tavrinel_calc::date::Ymd date, tavrinel_calc::date::Ymd today) const;

    friend bool operator==(const DynKind&, const DynKind&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<DynKind> take(tavrinel_wire::Reader& r);
};
inline constexpr DynKind ABOVE_AVERAGE{16};
inline constexpr DynKind BELOW_AVERAGE{17};

// The four variants of a column condition, stood outside it so that the
// variant can default-construct its first one.
struct CustomCond {
    bool match_all = false;
    std::vector<std::pair<FilterOp, std::string>> criteria;
    friend bool operator==(const CustomCond&, const CustomCond&) = default;
};
struct Top10Cond {
    bool top = true;
    bool percent = false;
    double val = 10;
    // Bit for bit, so that a NaN read back equals itself.
    friend bool operator==(const Top10Cond& a, const Top10Cond& b);
};
struct DynamicCond {
    DynKind kind;
    friend bool operator==(const DynamicCond&, const DynamicCond&) = default;
};
struct ColorCond {
    bool cell_color = true;
    std::optional<std::uint32_t> rgb;  // 0xRRGGBB chosen by the user
    std::optional<std::uint64_t> dxf_id;
    // The differential format the file's dxfId named, as its text; the
    // package reader fills it from the styles part so that a colour it
    // could not resolve keeps its meaning when written back.
    std::optional<std::string> dxf;
    friend bool operator==(const ColorCond&, const ColorCond&) = default;
};
struct ColumnCond {
    using Custom = CustomCond;
    using Top10 = Top10Cond;
    using Dynamic = DynamicCond;
    using Color = ColorCond;
    std::variant<Custom, Top10, Dynamic, Color> v;

    static std::optional<ColumnCond> read(const tavrinel_xml::Element& filter_column);
    std::string xml() const;
    // The registrar takes a dxf element's text and gives its index.
    std::string xml_with(const std::function<std::uint64_t(std::string_view)>& registrar) const;
    static std::string color_dxf(bool cell_color, std::optional<std::uint32_t> rgb);

    // Whether a cell passes. `column` holds the numbers of the column's
    // cells in the filter range. Dates and colours are the caller's; dates
    // written in a criterion count in the workbook's date system.
    bool matches(std::string_view text, bool is_number, double number, std::span<const double> column,
                 tavrinel_calc::date::DateSystem system = tavrinel_calc::date::DateSystem::Date1900) const;

    friend bool operator==(const ColumnCond&, const ColumnCond&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<ColumnCond> take(tavrinel_wire::Reader& r);
};

// Top and bottom items and the averages are decided by a threshold over the
// column. Filtering many rows makes it once and tests each row against it.
struct ColumnThreshold {
    enum class Kind : std::uint8_t { Pass, Fail, AtLeast, AtMost, Above, Below } kind = Kind::Pass;
    double value = 0;

    static ColumnThreshold of(const ColumnCond& cond, std::span<const double> column);
    bool passes(bool is_number, double number) const;
    // `passes` for a run of number cells: 1 or 0 per cell into `out`.
    void mark(std::span<const double> numbers, std::span<std::uint8_t> out) const;
};

// The condition test of one custom criterion. A date the criterion writes
// (15.03.2024, a date and time) is a serial of `system`, as the cells of the
// workbook are.
bool custom_matches(FilterOp op, std::string_view criterion, std::string_view text, bool is_number, double number,
                    tavrinel_calc::date::DateSystem system = tavrinel_calc::date::DateSystem::Date1900);

// Today's serial in the workbook's date system: the local date of the clock
// TODAY() reads.
std::int64_t today_serial(const tavrinel_calc::book::Workbook& workbook);
std::int64_t today_serial(tavrinel_calc::date::DateSystem system);
// The local date of the moment `now`, as a serial of `system`.
std::int64_t day_serial(tavrinel_calc::date::DateSystem system, tavrinel_calc::functions::time::Instant now);
std::optional<tavrinel_calc::date::Ymd> ymd(tavrinel_calc::date::DateSystem system, double serial);

std::string escape(std::string_view text);
std::optional<std::string> unescape(std::string_view text);
// "&", "<" and the double quote as entities; characters XML forbids as
// "_xHHHH_".
std::string esc(std::string_view text);

}  // namespace tavrinel_calc_xlsx::filter
