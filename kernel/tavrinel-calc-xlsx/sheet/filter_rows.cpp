/*
 * Decides, for one autofilter at a time, which data rows of a sheet stay visible. The RowFilter
 * constructor does the work that spans rows: it lower-cases the value lists, turns the numbers of
 * top and average columns into thresholds, and reads the clock when a condition is a date period.
 * Each row is then tested against the lists first and the conditions second, ending at the first
 * column that rejects it. The workbook and the filter's date groups and conditions are pointed to,
 * not copied, so both must outlive the RowFilter.
 */
#include "tavrinel-calc-xlsx/sheet/filter_rows.h"

#include <cmath>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::filter {

namespace book = tavrinel_calc::book;
namespace clock = tavrinel_calc::functions::time;
using tavrinel_calc::value::Value;

namespace {

// Adds in 64 bits because a file may give a huge offset: first column 2 plus offset 4294967295
// would wrap to column 1 in 32 bits, but here it lands past the grid and gives nothing.
std::optional<std::uint32_t> sheet_column(const sheet_layout::Merge& area, std::uint32_t offset) {
    std::uint64_t col = std::uint64_t(area.first_col) + offset;
    if (col >= book::COLS) return std::nullopt;
    return std::uint32_t(col);
}

// Every dynamic condition but the two averages counts as a date period. The averages go through a
// threshold instead, so the two predicates never both hold.
bool is_date_kind(const ColumnCond& c) {
    const auto* d = std::get_if<DynamicCond>(&c.v);
    return d && d->kind != ABOVE_AVERAGE && d->kind != BELOW_AVERAGE;
}

bool needs_threshold(const ColumnCond& c) {
    return std::holds_alternative<Top10Cond>(c.v) || (std::holds_alternative<DynamicCond>(c.v) && !is_date_kind(c));
}

}  // namespace

RowFilter::RowFilter(const book::Workbook& workbook, std::size_t sheet, const sheet_layout::AutoFilter& filter)
    : workbook_(workbook),
      sheet_(sheet),
      sheet_exists_(sheet < workbook.sheets.size()),
      system_(workbook.date_system),
      area_(filter.area) {
    // Gathers a column's texts and date groups under one offset, since a row passes the column
    // when either of them matches.
    std::map<std::uint32_t, Column> lists;
    for (const auto& [offset, texts] : filter.values) {
        Column& c = lists[offset];
        c.has_values = true;
        for (const auto& t : texts) c.values.insert(tavrinel_unicode::casing::to_lower_utf8(t));
    }
    for (const auto& [offset, groups] : filter.dates) lists[offset].dates = &groups;
    for (auto& [offset, c] : lists) {
        c.offset = offset;
        c.col = sheet_column(area_, offset);
        lists_.push_back(std::move(c));
    }

    // The clamp keeps a filter whose area runs past the grid from looping over rows that cannot
    // exist.
    std::uint32_t last = std::min(area_.last_row, book::ROWS - 1);
    bool dated = false;
    for (const auto& [offset, cond] : filter.conditions) {
        Condition c{offset, sheet_column(area_, offset), &cond, std::nullopt};
        if (needs_threshold(cond)) {
            std::vector<double> numbers;
            // Starts one below the first row, so a number in the header never enters the ranking.
            for (std::uint64_t r = std::uint64_t(area_.first_row) + 1; r <= last; ++r) {
                Value v = value_at(c.col, std::uint32_t(r));
                if (v.is_number()) numbers.push_back(v.number());
            }
            c.threshold = ColumnThreshold::of(cond, numbers);
        }
        dated = dated || is_date_kind(cond);
        conditions_.push_back(c);
    }
    if (dated) {
        // The window, the serial and today all come from this one reading, so they agree even if
        // midnight passes meanwhile.
        const clock::Instant now = clock::read_clock();
        const double local = clock::local_serial(now);
        // The 23 hours from the local midnight lie within the day on any
        // clock change; past them the day is looked up again.
        const auto midnight = now.seconds - std::int64_t(std::floor((local - std::floor(local)) * 86400));
        // With a local serial ending in .25, 21600 seconds of the day are gone, so midnight is
        // that many seconds before now. The end is exclusive.
        day_ = {midnight, midnight + 23 * 3600};
        serial_ = day_serial(system_, now);
        today_ = ymd(system_, double(serial_));
    }
}

// A filter without date periods never expires. Outside the known window, as in the last hour of a
// normal day, the serial of the day decides.
bool RowFilter::current() const {
    if (!day_) return true;
    const clock::Instant now = clock::read_clock();
    if (now.seconds >= day_->first && now.seconds < day_->second) return true;
    return day_serial(system_, now) == serial_;
}

Value RowFilter::value_at(const std::optional<std::uint32_t>& col, std::uint32_t row) const {
    if (!sheet_exists_ || !col || row >= book::ROWS) return Value();
    return workbook_.value(sheet_, row, *col);
}

// The tests go from prepared to costly: the caller's view is asked only when neither a threshold
// nor a date period settles the answer.
bool RowFilter::column_passes(const Condition& c, std::uint32_t row, const CellView& view) const {
    const ColumnCond& cond = *c.cond;
    Value v = value_at(c.col, row);
    if (c.threshold) return c.threshold->passes(v.is_number(), v.is_number() ? v.number() : 0);
    if (is_date_kind(cond)) {
        if (!v.is_number() || !today_) return false;
        auto date = ymd(system_, v.number());
        return date && std::get<DynamicCond>(cond.v).kind.date_matches(*date, *today_);
    }
    CellLook look = c.col ? view(row, *c.col) : CellLook{};
    if (const auto* colour = std::get_if<ColorCond>(&cond.v)) {
        // A cell with a colour must match the wanted one exactly; a cell without one passes only
        // when the condition names no colour.
        const auto& has = colour->cell_color ? look.fill : look.font;
        if (has) return colour->rgb && *colour->rgb == *has;
        return !colour->rgb;
    }
    return cond.matches(look.text, v.is_number(), v.is_number() ? v.number() : 0, {}, system_);
}

// The memo is keyed by the text as shown, so "Paid" and "PAID" take an entry each. Its answers are
// filed by position in lists_, so a memo must not be shared between different filters.
bool RowFilter::listed(std::size_t list, const std::string& text, Memo* memo) const {
    const Column& c = lists_[list];
    if (memo == nullptr) return c.values.contains(tavrinel_unicode::casing::to_lower_utf8(text));
    if (memo->lists.size() < lists_.size()) memo->lists.resize(lists_.size());
    auto& known = memo->lists[list];
    if (auto it = known.find(text); it != known.end()) return it->second;
    const bool in = c.values.contains(tavrinel_unicode::casing::to_lower_utf8(text));
    if (memo->bytes + text.size() <= Memo::MAX_BYTES) {
        memo->bytes += text.size();
        known.emplace(text, in);
    }
    return in;
}

bool RowFilter::visible(std::uint32_t row, const CellView& view) const {
    return visible_with(row, view, nullptr);
}

bool RowFilter::visible(std::uint32_t row, const CellView& view, Memo& memo) const {
    return visible_with(row, view, &memo);
}

bool RowFilter::visible_with(std::uint32_t row, const CellView& view, Memo* memo) const {
    if (row <= area_.first_row || row > area_.last_row) return true;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const Column& c = lists_[i];
        if (c.has_values) {
            CellLook look = c.col ? view(row, *c.col) : CellLook{};
            // A listed text settles this column, and the date groups are not consulted.
            if (listed(i, look.text, memo)) continue;
        }
        bool in_group = false;
        if (c.dates) {
            Value v = value_at(c.col, row);
            auto date = v.is_number() ? ymd(system_, v.number()) : std::nullopt;
            if (date) {
                for (const DateGroup& g : *c.dates) {
                    if (g.year != date->year) continue;
                    // Zero stands for the whole period: year 2024 with month 3 and day 0 takes any
                    // day of March 2024, and month 0 takes the whole year.
                    if (g.month == 0 || (g.month == date->month && (g.day == 0 || g.day == date->day))) {
                        in_group = true;
                        break;
                    }
                }
            }
        }
        if (!in_group) return false;
    }
    for (const Condition& c : conditions_)
        if (!column_passes(c, row, view)) return false;
    return true;
}

std::vector<sheet_layout::AutoFilter> table_filters(const book::Workbook& workbook, std::size_t sheet,
                                                    const sheet_layout::SheetLayout& layout) {
    std::vector<sheet_layout::AutoFilter> out;
    for (const tavrinel_calc::tables::Table& t : workbook.tables) {
        if (t.sheet != sheet || t.header_rows == 0) continue;
        const sheet_layout::TableLook* look = layout.table_look(t.name);
        if (!look || !look->filter) continue;
        sheet_layout::AutoFilter f = *look->filter;
        // Offsets count from the table's first column, so the area follows the table's present
        // place. The max keeps the last row from falling above the header when there are no data
        // rows.
        f.area = {t.area.row1, t.area.col1, std::uint32_t(std::max<std::uint64_t>(t.area.row1, t.last_data_row())),
                  t.area.col2};
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<sheet_layout::AutoFilter> sheet_filters(const book::Workbook& workbook, std::size_t sheet,
                                                    const sheet_layout::SheetLayout& layout) {
    std::vector<sheet_layout::AutoFilter> out = table_filters(workbook, sheet, layout);
    if (layout.autofilter) out.insert(out.begin(), *layout.autofilter);
    return out;
}

bool row_visible(const book::Workbook& workbook, std::size_t sheet, const sheet_layout::AutoFilter& filter,
                 std::uint32_t row, const CellView& view) {
    // Answers header and outside rows before a RowFilter is built, which could otherwise read a
    // whole column for its threshold.
    if (row <= filter.area.first_row || row > filter.area.last_row) return true;
    return RowFilter(workbook, sheet, filter).visible(row, view);
}

}  // namespace tavrinel_calc_xlsx::filter
