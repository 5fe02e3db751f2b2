/*
 * Turns a filter column's values, and the dates known for some of them, into drop-down rows, and
 * folds a selection of date texts into date codes. Every search goes through the same two helpers:
 * needle_of prepares the query and holds tests one value, so matches, matching_texts and tree_rows
 * agree on what is found. tree_rows groups the found dates in ordered maps, then writes each year
 * before its months and each open month before its days. compress groups dates the same way, but
 * only to see which years and months are selected in full.
 */
#include "tavrinel-vizaza/app/filters/filter_tree.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::app {
namespace {

constexpr std::array<std::string_view, 12> GENITIVE = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                                       "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
constexpr std::array<std::string_view, 12> NOMINATIVE = {
    "январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};

// Keeps the index within 0 to 11 for any month, as the tables are read unchecked: 7 gives 6 and 13
// gives 11. Zero is taken out first because subtracting one from it would wrap.
std::size_t month_index(std::uint32_t month) {
    return month == 0 ? 0 : std::min<std::size_t>(month, 12) - 1;
}

// The search as it is compared: trimmed and lower-cased, once per call
// rather than once per value.
std::string needle_of(std::string_view search) {
    return tavrinel_unicode::casing::to_lower_utf8(tavrinel_unicode::props::trim_white_space(search));
}

// The needle must come from needle_of: the text is lower-cased here, so a needle with capitals
// would never be found.
bool holds(std::string_view text, const FilterDates& dates, const std::string& needle) {
    if (needle.empty()) return true;
    const auto date = dates.find(std::string(text));
    const std::string hay = date != dates.end() ? filter_tree::date_haystack(text, date->second)
                                                : tavrinel_unicode::casing::to_lower_utf8(text);
    return hay.find(needle) != std::string::npos;
}

// Whether a trimmed search is narrow enough to open months down to their days: two characters or
// more, at least one not a digit. "2024" leaves the months shut, "5 м" opens them, and so does
// "1.", since any non-digit counts as a letter.
bool deep_search(std::string_view trimmed) {
    std::size_t scalars = 0;
    bool letter = false;
    for (std::size_t pos = 0; pos < trimmed.size();) {
        // next_utf8 moves pos on, the loop has no other step. Counting characters and not bytes
        // keeps a lone Cyrillic letter, two bytes long, below the limit of two.
        const char32_t c = tavrinel_unicode::utf::next_utf8(trimmed, pos);
        ++scalars;
        if (c < U'0' || c > U'9') letter = true;
    }
    return scalars >= 2 && letter;
}

}  // namespace

// A year or month gives every text gathered under it, whether its row is open or shut. The last
// get is reached once the other three kinds are ruled out.
std::vector<std::string> TreeRow::values() const {
    if (const auto* y = std::get_if<Year>(&row)) return y->texts;
    if (const auto* m = std::get_if<Month>(&row)) return m->texts;
    if (const auto* d = std::get_if<Day>(&row)) return {d->text};
    return {std::get<Value>(row).text};
}

namespace filter_tree {

std::string_view month_genitive(std::uint32_t month) {
    return GENITIVE[month_index(month)];
}
std::string_view month_nominative(std::uint32_t month) {
    return NOMINATIVE[month_index(month)];
}

// For 5 March 2024 shown as 05.03.2024 this gives "05.03.2024 5 марта 2024 март". Day, genitive
// and year stand together so that "5 марта 2024" is found as one run; the nominative at the end
// serves searches such as "май", which "мая" does not contain.
std::string date_haystack(std::string_view text, const FilterDate& date) {
    std::string hay(text);
    hay += ' ';
    hay += std::to_string(date.day);
    hay += ' ';
    hay += month_genitive(date.month);
    hay += ' ';
    hay += std::to_string(date.year);
    hay += ' ';
    hay += month_nominative(date.month);
    return tavrinel_unicode::casing::to_lower_utf8(hay);
}

bool matches(std::string_view text, const FilterDates& dates, std::string_view search) {
    return holds(text, dates, needle_of(search));
}

std::vector<std::string> matching_texts(const FilterValues& values, const FilterDates& dates, std::string_view search) {
    const std::string needle = needle_of(search);
    std::vector<std::string> out;
    for (const FilterValue& v : values)
        if (holds(v.text, dates, needle)) out.push_back(v.text);
    return out;
}

std::vector<TreeRow> tree_rows(const FilterValues& values, const FilterDates& dates, std::string_view search,
                               const std::set<std::uint32_t>& expanded) {
    const std::string_view trimmed = tavrinel_unicode::props::trim_white_space(search);
    const std::string needle = needle_of(trimmed);
    // While searching, the expansion set is ignored: every year left opens, and months open only
    // for a deep search.
    const bool searching = !needle.empty(), deep = searching && deep_search(trimmed);
    using Days = std::vector<std::pair<std::uint32_t, std::string>>;
    // Ordered maps bring years and months out ascending, whatever order the values come in; plain
    // values keep theirs.
    std::map<std::uint32_t, std::map<std::uint32_t, Days>> tree;
    std::vector<TreeRow> plain;
    for (const FilterValue& v : values) {
        if (!holds(v.text, dates, needle)) continue;
        if (const auto date = dates.find(v.text); date != dates.end())
            tree[date->second.year][date->second.month].emplace_back(date->second.day, v.text);
        else
            plain.push_back({TreeRow::Value{v.text, v.count}});
    }
    std::vector<TreeRow> out;
    for (auto& [year, months] : tree) {
        TreeRow::Year y{.texts = {}, .year = year, .expanded = searching || expanded.contains(year_key(year))};
        for (auto& [month, days] : months) {
            // Sorts by day, then by text where two texts show one day. It has to come before the
            // texts are copied, so that the year, month and day rows all list them in the same
            // order, and it runs for a shut year too.
            std::ranges::sort(days);
            for (const auto& [day, text] : days) y.texts.push_back(text);
        }
        // Read before y is moved into the row. A shut year adds just this row, which still carries
        // all its texts.
        const bool open = y.expanded;
        out.push_back({std::move(y)});
        if (!open) continue;
        for (const auto& [month, days] : months) {
            TreeRow::Month m{.texts = {},
                             .year = year,
                             .month = month,
                             .expanded = searching ? deep : expanded.contains(month_key(year, month))};
            for (const auto& [day, text] : days) m.texts.push_back(text);
            const bool month_open = m.expanded;
            out.push_back({std::move(m)});
            if (month_open)
                for (const auto& [day, text] : days) out.push_back({TreeRow::Day{text, day}});
        }
    }
    out.insert(out.end(), std::make_move_iterator(plain.begin()), std::make_move_iterator(plain.end()));
    return out;
}

// Goes over all the column's dates, not just those a search shows. With 5 March, 7 March and 1
// April 2024 present, selecting all gives 20240000, the two March days 20240300, and 5 March with
// 1 April 20240305 and 20240400. Selected texts that are not dates add nothing.
std::vector<std::uint32_t> compress(const FilterDates& dates, const std::set<std::string>& selected) {
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, bool>>>> tree;
    for (const auto& [text, date] : dates) tree[date.year][date.month].emplace_back(date.day, selected.contains(text));
    std::vector<std::uint32_t> codes;
    for (const auto& [year, months] : tree) {
        const bool whole_year = std::ranges::all_of(months, [](const auto& m) {
            return std::ranges::all_of(m.second, [](const auto& d) { return d.second; });
        });
        if (whole_year) {
            codes.push_back(year * 10000);
            continue;
        }
        for (const auto& [month, days] : months) {
            if (std::ranges::all_of(days, [](const auto& d) { return d.second; })) {
                codes.push_back(year * 10000 + month * 100);
                continue;
            }
            for (const auto& [day, on] : days)
                if (on) codes.push_back(year * 10000 + month * 100 + day);
        }
    }
    // Two texts may show the same day and so give one code twice; unique drops only neighbours,
    // hence the sort first.
    std::ranges::sort(codes);
    const auto [first, last] = std::ranges::unique(codes);
    codes.erase(first, last);
    return codes;
}

}  // namespace filter_tree
}  // namespace tavrinel_vizaza::app
