// A filter column's distinct texts, date texts and colours, as the
// drop-down and the value setters read them.
#include <algorithm>
#include <bit>
#include <compare>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {
namespace {

// Rows read from the workbook in one call: few calls over a million rows,
// a bounded buffer whatever the range's height.
constexpr std::uint32_t READ_ROWS = 65'536;

// The numbers are the sort order of the list: numbers first, then texts, blanks last.
enum Kind : std::uint8_t { NUMBER = 0, TEXT = 1, BLANK = 2 };

// One distinct displayed text. Kind and order come from the first cell that showed it, later cells
// only raise the count; lower stays empty until the scan is over.
struct Collected {
    std::string text;
    std::string lower;
    std::int64_t order = 0;  // the number's place in IEEE-754 total order
    std::size_t count = 0;
    Kind kind = BLANK;
};

// Negative doubles compare backwards when their bits are read as integers. The shift makes a mask
// of the lower 63 bits for them and zero for the rest, so the exclusive or reverses negatives
// only: -2 falls below -1, and -0 gets key -1, just below 0. Integer keys also give NaN a fixed
// place, which the sort needs and a plain comparison of doubles would not give.
std::int64_t total_order_key(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// Null when the active sheet has no slot or no filter in it. The pointer leads into app.filters,
// so it must not be kept across a change to that list.
const AutoFilter* active_filter(const App& app) {
    if (app.active_sheet >= app.filters.size() || !app.filters[app.active_sheet]) return nullptr;
    return &*app.filters[app.active_sheet];
}

// Calls `each(row, offset)` for the data rows in chunks read by `read`.
template <typename Read, typename Each>
void walk_rows(const grid::Range& range, Read read, Each each) {
    // The first row is the header, so a range of one row has no data to walk.
    if (range.last_row <= range.first_row) return;
    for (std::uint32_t first = range.first_row + 1;;) {
        // Compares the rows left instead of adding first, so the sum cannot overflow near the top
        // of the type. With the header in row 0 and last_row 100000 the chunks are 1 to 65536 and
        // 65537 to 100000.
        const std::uint32_t last = range.last_row - first < READ_ROWS ? range.last_row : first + READ_ROWS - 1;
        const auto chunk = read(first, last);
        // The chunk must hold an entry for every row from first to last, as it is indexed by
        // distance from first.
        for (std::uint32_t row = first;; ++row) {
            each(row, chunk[row - first]);
            if (row == last) break;
        }
        if (last == range.last_row) break;
        first = last + 1;
    }
}

}  // namespace

// Scans the column once and stamps the result with the sheet, column, revision, book generation
// and range that filter_values_cached later compares. Without an active filter the lists are
// empty.
ValuesCache App::compute_filter_values(std::uint32_t column) const {
    ValuesCache out;
    out.sheet = active_sheet;
    out.column = column;
    out.revision = edit_revision;
    out.book_generation = book_generation;
    auto dates = std::make_shared<FilterDates>();
    std::vector<Collected> seen;
    std::unordered_map<std::string, std::size_t> at;
    if (const AutoFilter* f = active_filter(*this)) {
        out.range = f->range;
        const std::uint32_t sheet = active_sheet;
        // A call a cell for the value and the shown text alone: a block read
        // also makes each cell's edit text and format code, which cost more.
        const auto each = [&](std::uint32_t row, const book::CellValue& value, const std::string& text) {
            // A known text is only counted, unless the cell is a number and the text has no date
            // yet. The same text may first have come from a text cell, so a later numeric cell
            // still gets the chance to supply the date.
            if (auto it = at.find(text); it != at.end()) {
                ++seen[it->second].count;
                if (!std::holds_alternative<double>(value) || dates->contains(text)) return;
            } else {
                Collected c{.text = text, .lower = {}, .order = 0, .count = 1, .kind = BLANK};
                if (const double* n = std::get_if<double>(&value)) {
                    c.kind = NUMBER;
                    c.order = total_order_key(*n);
                } else if (!std::holds_alternative<book::EmptyValue>(value)) {
                    c.kind = TEXT;
                }
                at.emplace(text, seen.size());
                seen.push_back(std::move(c));
                if (!std::holds_alternative<double>(value)) return;
            }
            // Only dates with a year from 0, month 1 to 12 and day 1 to 31 are kept, so the casts
            // to unsigned lose nothing. A number whose date fails this stays a plain value.
            if (auto d = book.cell_date(sheet, row, column);
                d && (*d)[0] >= 0 && (*d)[1] >= 1 && (*d)[1] <= 12 && (*d)[2] >= 1 && (*d)[2] <= 31)
                dates->emplace(text,
                               FilterDate{static_cast<std::uint32_t>((*d)[0]), static_cast<std::uint32_t>((*d)[1]),
                                          static_cast<std::uint32_t>((*d)[2])});
        };
        // The second test on row ends the loop if the increment wraps to zero after the largest
        // row number.
        for (std::uint32_t row = f->range.first_row + 1; row <= f->range.last_row && row > f->range.first_row; ++row)
            each(row, book.value(sheet, row, column), book.text(sheet, row, column));
    }
    for (Collected& c : seen) c.lower = tavrinel_unicode::casing::to_lower_utf8(c.text);
    // Case is ignored first, then the exact text decides. Texts are distinct here, so no two
    // entries tie and the order does not depend on the sort.
    std::ranges::sort(seen, [](const Collected& a, const Collected& b) {
        return std::tie(a.kind, a.order, a.lower, a.text) < std::tie(b.kind, b.order, b.lower, b.text);
    });
    auto values = std::make_shared<FilterValues>();
    values->reserve(seen.size());
    for (Collected& c : seen) values->push_back({std::move(c.text), c.count});
    out.values = std::move(values);
    out.dates = std::move(dates);
    return out;
}

// The cache holds one column at a time, and a hit needs all five stamps to agree. Callers share
// ownership of the list, so one already handed out outlives the entry it came from.
std::shared_ptr<const FilterValues> App::filter_values_cached(std::uint32_t column) const {
    const AutoFilter* f = active_filter(*this);
    if (!f) return std::make_shared<const FilterValues>();
    if (values_cache && values_cache->sheet == active_sheet && values_cache->column == column &&
        values_cache->revision == edit_revision && values_cache->book_generation == book_generation &&
        values_cache->range == f->range)
        return values_cache->values;
    ValuesCache fresh = compute_filter_values(column);
    values_cache = std::move(fresh);
    return values_cache->values;
}

FilterValues App::filter_values(std::uint32_t column) const {
    return *filter_values_cached(column);
}

// Fills the cache first, so the dates come from the same scan as the values. The check after it is
// needed because without a filter that call leaves the cache alone, and it may still hold an older
// entry.
std::shared_ptr<const FilterDates> App::filter_value_dates(std::uint32_t column) const {
    (void)filter_values_cached(column);
    if (active_filter(*this) && values_cache && values_cache->sheet == active_sheet && values_cache->column == column)
        return values_cache->dates;
    return std::make_shared<const FilterDates>();
}

namespace {

// Most first, the absent colour last.
std::shared_ptr<const FilterColors> ranked(const std::map<std::optional<std::uint32_t>, std::size_t>& counts) {
    // Counts of 2 for 0x10, 5 for 0x20 and 9 for no colour give 0x20, 0x10, then no colour. The
    // map yields colours ascending, and the stable sort keeps that order among equal counts.
    auto out = std::make_shared<FilterColors>();
    std::optional<std::size_t> plain;
    for (const auto& [rgb, count] : counts)
        if (rgb)
            out->push_back({rgb, count});
        else
            plain = count;
    std::ranges::stable_sort(*out, [](const FilterColor& a, const FilterColor& b) { return a.count > b.count; });
    if (plain) out->push_back({std::nullopt, *plain});
    return out;
}

}  // namespace

std::vector<FilterColor> App::filter_colors(std::uint32_t column, bool font) const {
    const AutoFilter* f = active_filter(*this);
    if (!f || f->range.last_row <= f->range.first_row) return {};
    (void)filter_values_cached(column);
    if (!values_cache || values_cache->sheet != active_sheet || values_cache->column != column) return {};
    ValuesCache& cache = *values_cache;
    // The whole filter is compared, not just its range: a changed condition can change which rows
    // are hidden, and so the counts.
    if (cache.colors && cache.colors->filter == *f) return font ? *cache.colors->font : *cache.colors->fill;
    // Both lists in one pass: the drop-down shows them together.
    const bool own = f->hidden_texts.contains(column) || f->conds.contains(column);
    const std::uint32_t sheet = active_sheet;
    std::vector<std::uint32_t> hidden;
    // Hidden rows are left out only when this column has no condition of its own. With one, all
    // data rows count, so the colours of rows it hides stay on offer.
    if (!own) hidden = book::hidden_lines(book, sheet, true, f->range.first_row + 1, f->range.last_row);
    std::map<std::optional<std::uint32_t>, std::size_t> fills;
    std::map<std::optional<std::uint32_t>, std::size_t> fonts;
    // Moves forward along with the rows, one pass over both lists; this relies on the hidden rows
    // being in ascending order.
    auto next_hidden = hidden.begin();
    walk_rows(
        f->range,
        [&](std::uint32_t first, std::uint32_t last) { return book.range_styles(sheet, first, column, last, column); },
        [&](std::uint32_t row, const book::CellStyle& style) {
            while (next_hidden != hidden.end() && *next_hidden < row) ++next_hidden;
            if (next_hidden != hidden.end() && *next_hidden == row) return;
            ++fills[style.fill];
            ++fonts[style.color];
        });
    cache.colors = ValuesCache::Colors{*f, ranked(fills), ranked(fonts)};
    ++cache.color_reads;
    return font ? *cache.colors->font : *cache.colors->fill;
}

}  // namespace tavrinel_vizaza::app
