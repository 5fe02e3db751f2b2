// Sorting rows top to bottom and columns left to right: the keys, their
// order, and the reordering carried in one step.
#include "tavrinel-vizaza/app/data_tools/sort.h"

#include <algorithm>
#include <compare>
#include <map>
#include <numeric>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

// Turns cells into comparable keys, sorts row or column numbers over those keys, and writes the
// new order back to the sheet. Rows go through sort_rows_ex, which reads keys in blocks with
// rows_keys and falls back to row_keys for single cells; columns go through sort_cols and
// col_keys. Both directions share sorts_before, so one comparison fixes the order of kinds,
// empties and listed values. All keys are read before the first write, since writing moves the
// very cells they come from. A returned string is a refusal and an empty optional means success,
// including when there was nothing to do.
const std::array<std::vector<std::string_view>, 4> BUILTIN_LISTS = {{
    {"пн", "вт", "ср", "чт", "пт", "сб", "вс"},
    {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"},
    {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"},
    {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
     "декабрь"},
}};

namespace {

// Matches ASCII white space only. Bytes of multi-byte UTF-8 characters never equal these, so
// trimming byte by byte can't split a letter.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Trailing spaces and full stops go in any mixture, so " Пн. " becomes "пн"; a leading full stop
// stays.
std::string list_form(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && (is_space(text.back()) || text.back() == '.')) text.remove_suffix(1);
    return tavrinel_unicode::casing::to_lower_utf8(text);
}

template <typename T>
std::optional<std::uint32_t> place_in(std::span<const T> list, std::string_view text) {
    // Both sides take the same form, so a custom list may itself hold "Янв.". With duplicate
    // entries the first place wins.
    const std::string wanted = list_form(text);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list_form(list[i]) == wanted) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

// Negative, zero or positive as `a` goes before, with or after `b` at one level.
int compare_at(const SortKey& a, const SortKey& b, const SortLevel& level, bool lists) {
    // Settled before the direction is looked at. KEY_EMPTY is the largest kind, so a number
    // against an empty gives 0 - 4 = -4 and goes first in both directions; two empties tie.
    if (a.kind == KEY_EMPTY || b.kind == KEY_EMPTY) return int{a.kind} - int{b.kind};
    // Listed values carry KEY_NUMBER and the rest KEY_TEXT, so this returns unflipped and keeps
    // the listed ones in front. Two listed values have the same kind and fall through, so
    // descending does reverse the list itself.
    if (a.kind != b.kind && lists && level.list) return int{a.kind} - int{b.kind};
    int order = 0;
    if (a.kind != b.kind) {
        // Kinds are reversed with the direction: descending puts errors first, then logicals, text
        // and numbers.
        order = int{a.kind} - int{b.kind};
    } else {
        // strong_order is total over doubles, where a plain < would leave NaN unordered and break
        // the strict ordering that stable_sort requires. It also puts -0.0 before 0.0. Text keys
        // normally carry number 0, tie here and are decided by their text.
        const auto numbers = std::strong_order(a.number, b.number);
        if (numbers != 0)
            order = numbers < 0 ? -1 : 1;
        else
            order = a.text.compare(b.text);  // bytes as unsigned, a proper prefix first
    }
    return level.ascending ? order : -order;
}

}  // namespace

std::optional<std::uint32_t> list_place(std::span<const std::string> list, std::string_view text) {
    return place_in(list, text);
}
std::optional<std::uint32_t> list_place(std::span<const std::string_view> list, std::string_view text) {
    return place_in(list, text);
}

std::string case_key(std::string_view lowered, std::string_view text) {
    std::string out(lowered);
    // The NUL is below any other byte, so a shorter word still precedes a longer one: "ab" then
    // NUL against "abc" is decided at the third byte, before the swapped part is reached.
    out.push_back('\0');
    out += swap_case(text);
    return out;
}

bool sorts_before(std::span<const SortKey> a, std::span<const SortKey> b, std::span<const SortLevel> levels,
                  bool lists) {
    // Compares only the levels that both key lists have, so a short list can't be read past its
    // end.
    const std::size_t n = std::min({a.size(), b.size(), levels.size()});
    for (std::size_t i = 0; i < n; ++i)
        if (int c = compare_at(a[i], b[i], levels[i], lists); c != 0) return c < 0;
    // Equal on every level is "not before" in both directions, which is what lets the stable sort
    // keep the original order of ties.
    return false;
}

std::vector<std::uint32_t> sorted_sources(std::vector<SortRow> rows, std::span<const SortLevel> levels, bool lists) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const SortRow& a, const SortRow& b) { return sorts_before(a.keys, b.keys, levels, lists); });
    std::vector<std::uint32_t> out;
    out.reserve(rows.size());
    for (const SortRow& r : rows) out.push_back(r.source);
    return out;
}

namespace {

// A cell's key from its value and its displayed text.
SortKey key_of(const book::CellValue& v, std::string_view text, bool case_sensitive) {
    // Numbers sort by their stored value, not by how they are displayed.
    if (const double* d = std::get_if<double>(&v)) return {KEY_NUMBER, *d, {}};
    // Text compares by its displayed form in lower case; a case-sensitive key appends the
    // swapped-case form.
    if (std::holds_alternative<book::TextValue>(v)) {
        std::string lowered = tavrinel_unicode::casing::to_lower_utf8(text);
        return {KEY_TEXT, 0, case_sensitive ? case_key(lowered, text) : std::move(lowered)};
    }
    if (const bool* b = std::get_if<bool>(&v)) return {KEY_LOGICAL, *b ? 1.0 : 0.0, {}};
    // All errors share one key, so they keep their order among themselves.
    if (std::holds_alternative<book::ErrorValue>(v)) return {KEY_ERROR, 0, {}};
    return {};
}

}  // namespace

SortKey App::sort_key(std::uint32_t row, std::uint32_t col) const {
    const book::CellValue v = book.value(active_sheet, row, col);
    // The displayed text is fetched only for text values, because the other kinds never use it.
    // The key is case-insensitive; value_key adds the case part.
    if (std::holds_alternative<book::TextValue>(v)) return key_of(v, book.text(active_sheet, row, col), false);
    return key_of(v, {}, false);
}

std::optional<std::uint32_t> App::sort_list_place(std::uint32_t list, std::string_view text) const {
    if (list < BUILTIN_LISTS.size()) return list_place(std::span<const std::string_view>(BUILTIN_LISTS[list]), text);
    // Numbers past the built-in lists index the custom ones: with four built in, 5 is
    // custom_lists[1]. A list that no longer exists gives no place, so its values sort as
    // unlisted.
    const std::size_t own = list - BUILTIN_LISTS.size();
    if (own >= custom_lists.size()) return std::nullopt;
    return list_place(std::span<const std::string>(custom_lists[own]), text);
}

namespace {

SortKey value_key(const App& app, std::uint32_t row, std::uint32_t col, bool case_sensitive) {
    SortKey k = app.sort_key(row, col);
    // k.text is already lower-cased by sort_key, which is the first part case_key needs.
    if (case_sensitive && k.kind == KEY_TEXT) k.text = case_key(k.text, app.book.text(app.active_sheet, row, col));
    return k;
}

}  // namespace

std::vector<SortKey> App::row_keys(std::uint32_t row, std::span<const SortLevel> levels, bool case_sensitive) const {
    std::vector<SortKey> out;
    out.reserve(levels.size());
    for (const SortLevel& level : levels) {
        const std::uint32_t col = level.key;
        if (level.by != SORT_BY_VALUE) {
            const auto styles = book.range_styles(active_sheet, row, col, row, col);
            std::optional<std::uint32_t> colour;
            if (!styles.empty()) colour = level.by == SORT_BY_FILL ? styles[0].fill : styles[0].color;
            // A colour level has two classes: matching cells get the lower kind and come first
            // when ascending, last when descending. Content plays no part, so a blank cell never
            // becomes KEY_EMPTY here, and a cell without a colour counts as not matching.
            out.push_back({colour && *colour == level.colour ? KEY_NUMBER : KEY_TEXT, 0, {}});
        } else if (level.list) {
            if (auto place = sort_list_place(*level.list, book.text(active_sheet, row, col))) {
                out.push_back({KEY_NUMBER, double(*place), {}});
            } else {
                SortKey k = value_key(*this, row, col, case_sensitive);
                // An unlisted number must leave KEY_NUMBER: a plain 2 would otherwise tie with the
                // list's third entry, whose place is 2. Empties keep their kind so that they still
                // go last.
                if (k.kind != KEY_EMPTY) k.kind = KEY_TEXT;
                out.push_back(std::move(k));
            }
        } else {
            out.push_back(value_key(*this, row, col, case_sensitive));
        }
    }
    return out;
}

namespace {

// A row sort reads its key columns this many rows a kernel call.
constexpr std::uint32_t SORT_BLOCK_ROWS = 16'384;

// row_keys of rows first..last, one row's levels after another, each key
// column read a block of rows at a time instead of a cell at a time.
std::vector<SortKey> rows_keys(const App& app, std::uint32_t first, std::uint32_t last,
                               std::span<const SortLevel> levels, bool case_sensitive) {
    const book::Book& book = app.book;
    const std::size_t width = levels.size();
    // One flat array, row after row: the key of row x at level j is at (x - first) * width + j.
    // With two levels, level 1 of row first + 3 is at 7. Needs first <= last.
    std::vector<SortKey> out((std::size_t{last} - first + 1) * width);
    // The counter is 64 bits wide, so stepping past last can't wrap round and restart the loop.
    // Rows 1 to 20000 are read as 1 to 16384 and 16385 to 20000.
    for (std::uint64_t top = first; top <= last; top += SORT_BLOCK_ROWS) {
        const auto r1 = static_cast<std::uint32_t>(top);
        const auto r2 = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, top + SORT_BLOCK_ROWS - 1));
        const std::size_t rows = std::size_t{r2} - r1 + 1;
        // One read of each key column, whatever the levels on it.
        std::map<std::uint32_t, book::CellBlock> blocks;
        for (std::size_t j = 0; j < width; ++j) {
            const SortLevel& level = levels[j];
            const book::CellBlock* block = nullptr;
            if (level.by == SORT_BY_VALUE) {
                auto it = blocks.find(level.key);
                if (it == blocks.end())
                    it = blocks.emplace(level.key, book.range_block(app.active_sheet, r1, level.key, r2, level.key))
                             .first;
                // A block of the wrong size is not used at all; a null pointer sends every row of
                // this level to the cell-by-cell path.
                if (it->second.size() == rows) block = &it->second;
            }
            for (std::size_t i = 0; i < rows; ++i) {
                SortKey& k = out[(r1 - first + i) * width + j];
                // Colours, a refused read and a waiting formula: the cell's own reads.
                if (!block || block->waiting(i)) {
                    // One level is passed, so the answer has exactly one key. It lands in the same
                    // slot the block read would have filled.
                    k = std::move(
                        app.row_keys(r1 + static_cast<std::uint32_t>(i), levels.subspan(j, 1), case_sensitive)[0]);
                    continue;
                }
                const std::string_view text = block->text(i);
                if (level.list) {
                    // These branches must give the same keys as row_keys. Rows read in blocks and
                    // cells read singly are compared with each other in one sort.
                    if (auto place = app.sort_list_place(*level.list, text)) {
                        k = {KEY_NUMBER, double(*place), {}};
                        continue;
                    }
                    k = key_of(block->value(i), text, case_sensitive);
                    if (k.kind != KEY_EMPTY) k.kind = KEY_TEXT;
                } else {
                    k = key_of(block->value(i), text, case_sensitive);
                }
            }
        }
    }
    return out;
}

}  // namespace

std::vector<SortKey> App::col_keys(std::uint32_t col, std::span<const SortLevel> levels, bool case_sensitive) const {
    std::vector<SortKey> out;
    out.reserve(levels.size());
    // Here level.key is a row. Every level sorts by value: by, colour and list are not consulted.
    for (const SortLevel& level : levels) out.push_back(value_key(*this, level.key, col, case_sensitive));
    return out;
}

std::optional<std::string> App::sort(bool ascending) {
    auto target = sort_target();
    if (!target) return target.error();
    const grid::Range& r = target->range;
    // The active cell may lie outside the range found. With columns 2 to 5 and the active cell in
    // column 7, the key column is 5.
    const std::uint32_t col = std::clamp(active_cell().col, r.first_col, r.last_col);
    const SortLevel level{.by = SORT_BY_VALUE, .key = col, .ascending = ascending};
    return sort_rows_ex(r, target->header, std::span(&level, 1), false);
}

std::optional<std::string> App::sort_rows_ex(grid::Range range, bool header, std::span<const SortLevel> levels,
                                             bool case_sensitive) {
    if (bulk_job) return std::string(FINISH_JOB_TEXT);
    // The keys come from the book, so a cell still being edited has to be stored first; if it
    // can't be, the sort is refused.
    if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    const std::uint32_t first = range.first_row + (header ? 1 : 0);
    // Fewer than two data rows have no order to change. A header at row 4 and data only at row 5
    // makes first equal to last_row.
    if (first >= range.last_row || levels.empty()) return {};
    // The keys read once into one list and the rows' numbers sorted over it,
    // as sorted_sources orders whole rows.
    const std::vector<SortKey> keys = rows_keys(*this, first, range.last_row, levels, case_sensitive);
    const std::size_t width = levels.size();
    std::vector<std::uint32_t> order(range.last_row - first + 1);
    std::iota(order.begin(), order.end(), first);
    // order holds absolute row numbers while keys start at first, hence the subtraction.
    // Afterwards order[k] is the row whose content belongs in row first + k.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return sorts_before(std::span(keys).subspan((a - first) * width, width),
                            std::span(keys).subspan((b - first) * width, width), levels, true);
    });

    const std::uint32_t sheet = active_sheet;
    const std::optional<AutoFilter> filter = sheet < filters.size() ? filters[sheet] : std::nullopt;
    // True when the sorted rows meet the filter's data rows and the columns overlap. The filter's
    // own first row is its header, so a range ending there doesn't count.
    const bool under_filter = filter && filter->range.first_row < range.last_row && filter->range.last_row >= first &&
                              filter->range.first_col <= range.last_col && filter->range.last_col >= range.first_col;
    std::optional<std::string> outcome;
    if (under_filter) {
        const std::uint32_t f_first = filter->range.first_row + 1, f_last = filter->range.last_row;
        // Captured before the write. Moving rows changes which of them pass the filter, so the
        // cell changes and both filter states go into one step and are undone together.
        FilterState before = FilterState::capture(book, sheet, f_first, f_last, filter);
        Applied done = apply_to_book(book, row_edits(range.first_col, range.last_col, first, order, range.last_row),
                                     cells_to_check, nullptr, nullptr);
        std::optional<std::string> filtered = apply_filter(sheet);
        FilterState after = FilterState::capture(book, sheet, f_first, f_last, filters[sheet]);
        // Nothing is recorded when neither the cells nor the filter changed. Changes made before
        // an error are still recorded.
        if (!done.changes.empty() || !(before == after)) {
            // A name already set by the caller is left in place; only a name set here is cleared
            // again.
            const bool own_name = !pending_step_name;
            if (own_name) pending_step_name = std::string(SORT_STEP_NAME);
            push_step(step::FilterStates{std::move(done.changes), std::make_unique<FilterState>(std::move(before)),
                                         std::make_unique<FilterState>(std::move(after)), f_first, f_last, sheet});
            if (own_name) pending_step_name.reset();
        }
        outcome = done.error ? done.error : filtered;
    } else if (std::ranges::is_sorted(order)) {
        // Already in order: nothing to write, so no step.
    } else if (auto carried = carry_rows(range.first_col, range.last_col, first, order, range.last_row)) {
        // The outer optional says that carry_rows did the work and the inner one is its error. An
        // empty outer one falls through to the cell edits below.
        outcome = std::move(*carried);
    } else {
        outcome = apply(row_edits(range.first_col, range.last_col, first, order, range.last_row));
    }
    // A refusal leaves the selection alone. On success the whole range is selected, header
    // included.
    if (outcome) return outcome;
    extra_areas.clear();
    walk.reset();
    anchor = {range.first_row, range.first_col};
    cursor = {range.last_row, range.last_col};
    return {};
}

std::optional<std::string> App::sort_cols(grid::Range range, std::span<const SortLevel> levels, bool case_sensitive) {
    if (levels.empty() || range.first_col >= range.last_col) return {};
    std::vector<SortRow> cols;
    cols.reserve(range.last_col - range.first_col + 1);
    for (std::uint32_t c = range.first_col; c <= range.last_col; ++c)
        cols.push_back({c, col_keys(c, levels, case_sensitive)});
    // lists is false because col_keys never produces list places.
    const std::vector<std::uint32_t> order = sorted_sources(std::move(cols), levels, false);
    const std::uint32_t sheet = active_sheet;
    std::vector<Edit> edits;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::uint32_t target = range.first_col + static_cast<std::uint32_t>(k);
        const std::uint32_t source = order[k];
        // A column that stays where it is needs no edits.
        if (source == target) continue;
        // Signed, since columns move both ways: from source 5 to target 2 is -3. Formulas are
        // shifted by the same distance.
        const std::int64_t shift = std::int64_t{target} - source;
        for (std::uint32_t r = range.first_row; r <= range.last_row; ++r) {
            const Snap s = snapshot(sheet, r, source);
            edits.push_back(Edit{.input = refs::shift_formula(s.input, 0, shift),
                                 .format = s.format,
                                 .style = s.style_or_default(),
                                 .sheet = sheet,
                                 .row = r,
                                 .col = target});
        }
    }
    // Every source was snapshotted before this single write, so a column can't be overwritten
    // before it has been read.
    if (auto e = apply(std::move(edits))) return e;
    extra_areas.clear();
    walk.reset();
    anchor = {range.first_row, range.first_col};
    cursor = {range.last_row, range.last_col};
    return {};
}

}  // namespace tavrinel_vizaza::app
