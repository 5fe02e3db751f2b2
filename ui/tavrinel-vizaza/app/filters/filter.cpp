/*
 * Reads a sheet's autofilter out of the workbook into the window's own form, applies that form to
 * the rows, and puts conditions into words. The workbook lists what a column shows while the
 * window keeps the texts it hides, so loading walks the data rows and inverts each list. Applying
 * hands the hidden texts to the workbook, takes back one verdict per row, and stores them only if
 * visibility would change. The App methods share `filters`, indexed by sheet, where an entry
 * without a value means no filter.
 */
#include "tavrinel-vizaza/app/filters/filter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {
namespace filter {
namespace {

// Indexed by the condition's kind, so the order carries the meaning: kind 1 reads "вчера" and kind
// 15 "с начала года".
constexpr std::array<std::string_view, 18> DYNAMIC_WORDS = {"сегодня",
                                                            "вчера",
                                                            "завтра",
                                                            "на этой неделе",
                                                            "на прошлой неделе",
                                                            "на следующей неделе",
                                                            "в этом месяце",
                                                            "в прошлом месяце",
                                                            "в следующем месяце",
                                                            "в этом квартале",
                                                            "в прошлом квартале",
                                                            "в следующем квартале",
                                                            "в этом году",
                                                            "в прошлом году",
                                                            "в следующем году",
                                                            "с начала года",
                                                            "выше среднего",
                                                            "ниже среднего"};

constexpr std::array<std::string_view, 12> MONTHS = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                                     "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

// Kinds 18 to 21 are the quarters, 22 to 33 the months.
constexpr std::uint32_t FIRST_QUARTER_KIND = 18;
constexpr std::uint32_t FIRST_MONTH_KIND = 22;

// An operator number past the table reads "?" instead of indexing out of bounds.
std::string_view op_words(std::uint32_t op) {
    return op < FILTER_OPERATORS.size() ? FILTER_OPERATORS[op] : "?";
}

// The tests must stay in rising order so that no subtraction wraps. Kind 19 gives 19 - 18 + 1,
// "квартал 2"; kind 24 gives MONTHS[2], "март"; kind 34 falls through to "вид 34".
std::string dynamic_words(std::uint32_t kind) {
    if (kind < DYNAMIC_WORDS.size()) return std::string(DYNAMIC_WORDS[kind]);
    if (kind < FIRST_MONTH_KIND) return "квартал " + std::to_string(kind - FIRST_QUARTER_KIND + 1);
    if (kind < FIRST_MONTH_KIND + MONTHS.size()) return std::string(MONTHS[kind - FIRST_MONTH_KIND]);
    return "вид " + std::to_string(kind);
}

}  // namespace

bool in_date_group(std::uint32_t group, std::int32_t year, std::int32_t month, std::int32_t day) {
    // 20240315 unpacks to 2024, 3 and 15. 20240300 holds any day of March 2024 and 20240000 any
    // day of that year. The parts are widened to a signed type so that they compare correctly with
    // the signed date.
    const auto g_year = static_cast<std::int64_t>(group / 10000),
               g_month = static_cast<std::int64_t>(group / 100 % 100), g_day = static_cast<std::int64_t>(group % 100);
    return g_year == year && (g_month == 0 || (g_month == month && (g_day == 0 || g_day == day)));
}

std::optional<AutoFilter> load_book_filter(const book::Book& book, std::uint32_t sheet) {
    const std::optional<grid::Range> found = book.autofilter_range(sheet);
    if (!found) return std::nullopt;
    AutoFilter f;
    f.range = grid::Range::make(found->first_row, found->first_col, found->last_row, found->last_col);
    // The exit test sits at the bottom so the last column is handled too and the counter can't run
    // past it; this needs first_col <= last_col.
    for (std::uint32_t col = f.range.first_col;; ++col) {
        if (book.filter_button_hidden(sheet, col)) f.hidden_buttons.insert(col);
        // A condition takes precedence: the value lists of such a column aren't read, so a loaded
        // column is in `conds` or in the list members, not both.
        if (auto cond = book.filter_cond(sheet, col)) {
            f.conds.emplace(col, std::move(*cond));
        } else {
            const std::vector<std::string> list = book.filter_values(sheet, col);
            const std::set<std::string> values(list.begin(), list.end());
            const std::vector<std::uint32_t> dates = book.filter_dates(sheet, col);
            // A value list that names no text and no date shows nothing, which differs from a
            // column without a list: that one is unfiltered and gets no entry.
            const bool none = values.empty() && dates.empty() && book.filter_value_list(sheet, col);
            if (none) f.none_selected.insert(col);
            if (none || !values.empty() || !dates.empty()) {
                std::set<std::string> hidden;
                // Starts below the heading. The second test ends the loop if the row number wraps
                // to 0 after the largest value.
                for (std::uint32_t row = f.range.first_row + 1; row <= f.range.last_row && row > f.range.first_row;
                     ++row) {
                    if (!dates.empty()) {
                        // A cell whose date falls in a listed group is shown, so this row must not
                        // add its text to the hidden ones.
                        if (auto d = book.cell_date(sheet, row, col);
                            d && std::ranges::any_of(dates, [&](std::uint32_t g) {
                                return in_date_group(g, (*d)[0], (*d)[1], (*d)[2]);
                            }))
                            continue;
                    }
                    std::string text = book.text(sheet, row, col);
                    if (!values.contains(text)) hidden.insert(std::move(text));
                }
                if (!hidden.empty()) f.hidden_texts.emplace(col, std::move(hidden));
            }
        }
        if (col == f.range.last_col) break;
    }
    return f;
}

std::string describe_cond(const book::FilterCond& cond) {
    // Each alternative is tested in turn and Color is what remains. A new alternative needs its
    // own test above the final std::get, which throws on anything else.
    if (const auto* c = std::get_if<book::filter::Custom>(&cond)) {
        std::string text = std::string(op_words(c->op1)) + " " + c->text1;
        if (c->text2)
            text += std::string(c->match_all ? " и " : " или ") + std::string(op_words(c->op2)) + " " + *c->text2;
        return text;
    }
    if (const auto* t = std::get_if<book::filter::Top10>(&cond))
        return std::string(t->top ? "первые " : "последние ") + grid::format_ru_places(t->value, 10) +
               (t->percent ? " %" : "");
    if (const auto* d = std::get_if<book::filter::Dynamic>(&cond)) return dynamic_words(d->kind);
    const auto& c = std::get<book::filter::Color>(cond);
    // Lowering reaches the hex digits too, so a fill of 0xFF0000 reads "заливка #ff0000".
    return std::string(c.cell_color ? "заливка " : "шрифт ") +
           tavrinel_unicode::casing::to_lower_utf8(color_label(c.dxf, !c.cell_color));
}

std::string color_label(std::optional<std::uint32_t> rgb, bool word) {
    if (!rgb) return word ? "Авто" : "Без заливки";
    // Room for "#", six digits and the terminator. The mask keeps it at six: 0xFF00AB12 gives
    // "#00AB12".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", *rgb & 0xFFFFFFu);
    return hex;
}

}  // namespace filter

void App::reload_filter(std::uint32_t sheet) {
    // Replaces the whole entry, with nothing if the workbook has no filter. The vector isn't grown
    // here, so a caller turning a filter on must size it first.
    if (sheet < filters.size()) filters[sheet] = filter::load_book_filter(book, sheet);
}

std::optional<std::string> App::apply_filter(std::uint32_t sheet) {
    if (sheet >= filters.size() || !filters[sheet]) return {};
    const AutoFilter& f = *filters[sheet];
    // A range of headings alone has no rows to judge, and `first` would pass `last`; only the
    // layout is reloaded then.
    if (f.range.last_row > f.range.first_row) {
        const std::uint32_t first = f.range.first_row + 1, last = f.range.last_row;
        // Each row judged once, in the workbook, against its filter and the
        // window's hidden texts alike.
        std::vector<std::pair<std::uint32_t, std::string_view>> listed;
        // The views borrow the strings in `f`, so the filter must not change before filter_rows
        // returns.
        for (const auto& [col, texts] : f.hidden_texts)
            for (const std::string& text : texts) listed.emplace_back(col, text);
        const book::Result<std::vector<std::uint8_t>> verdicts = book.filter_rows(sheet, first, last, listed);
        if (!verdicts) return verdicts.error();
        std::vector<std::uint32_t> hide;
        // Verdict i belongs to row first + i: with first 5, verdicts 0, 1, 1 hide rows 6 and 7.
        for (std::size_t i = 0; i < verdicts->size(); ++i)
            if ((*verdicts)[i] != 0) hide.push_back(first + static_cast<std::uint32_t>(i));
        // Each store refreshes the sheet's row visibility, so all rows go in
        // one, and none when every row already has its state.
        if (hide != book::hidden_lines(book, sheet, true, first, last))
            if (auto r = book.set_filter_rows(sheet, first, last, *verdicts); !r) return r.error();
    }
    load_layout(sheet);
    return {};
}

std::expected<grid::Range, std::string> App::filter_region() const {
    // An existing filter keeps its range whatever is selected.
    if (active_sheet < filters.size() && filters[active_sheet]) return filters[active_sheet]->range;
    const grid::Range sel = selection();
    grid::Range out;
    // A single cell stands for the region around it; a larger selection is taken as drawn and
    // clipped to the used cells.
    if (sel.first_row == sel.last_row && sel.first_col == sel.last_col) {
        const Cell at = active_cell();
        const std::optional<grid::Range> region = current_region(at.row, at.col);
        if (!region) return std::unexpected(std::string(SELECT_TABLE_TEXT));
        out = *region;
    } else {
        const auto [rows, cols] = book.used_range(active_sheet);
        // Must come before the clipping: on an empty sheet `rows` is 0, this test catches it, and
        // rows - 1 can't wrap. Whole columns selected over 20 used rows end at row 19.
        if (sel.first_row >= rows || sel.first_col >= cols) return std::unexpected(std::string(SELECT_TABLE_TEXT));
        out = {sel.first_row, sel.first_col, std::min(sel.last_row, rows - 1), std::min(sel.last_col, cols - 1)};
    }
    if (out.last_row == out.first_row) return std::unexpected(std::string(FILTER_NEEDS_DATA_TEXT));
    return out;
}

}  // namespace tavrinel_vizaza::app
