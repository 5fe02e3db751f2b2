/*
 * Three independent groups of functions with no state between calls. The first lays out which
 * cells feed each result of a data table, the second turns consolidation sources into text and
 * back and numbers their categories, and the third folds outline levels into groups. Indexes are
 * zero-based positions in the lists passed in, and only the category lookup changes its argument,
 * by appending to it.
 */
#include "tavrinel-vizaza/model/data_tools.h"

#include <algorithm>
#include <utility>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::data_table {

// The first row and column hold inputs or formulas, and the results fill the rest. With both
// inputs over rows 0 to 2 and columns 0 to 3 there are 6 items; the one at (1, 2) takes its values
// from (0, 2) and (1, 0) and its formula from the corner (0, 0).
std::expected<std::vector<Item>, std::string> plan(const grid::Range& t, bool row_input, bool col_input) {
    // Must come before the `reserve` below, whose unsigned differences would wrap on a reversed
    // range.
    if (t.last_row <= t.first_row || t.last_col <= t.first_col) return std::unexpected(std::string(SIZE_ERROR));
    if (!row_input && !col_input) return std::unexpected(std::string(INPUT_ERROR));
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(t.last_row - t.first_row) * (t.last_col - t.first_col));
    for (std::uint32_t i = t.first_row + 1; i <= t.last_row; ++i)
        for (std::uint32_t k = t.first_col + 1; k <= t.last_col; ++k) {
            Item item{.result = {i, k}};
            // The formula's place depends on the inputs: the corner for both, the first column of
            // the same row for a row input alone, the top row of the same column for a column
            // input alone.
            if (row_input && col_input) {
                item.row_value = Cell{t.first_row, k};
                item.col_value = Cell{i, t.first_col};
                item.formula = {t.first_row, t.first_col};
            } else if (row_input) {
                item.row_value = Cell{t.first_row, k};
                item.formula = {i, t.first_col};
            } else {
                item.col_value = Cell{i, t.first_col};
                item.formula = {t.first_row, k};
            }
            items.push_back(item);
        }
    return items;
}

}  // namespace tavrinel_vizaza::data_table

namespace tavrinel_vizaza::consolidate {

namespace {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;
namespace casing = tavrinel_unicode::casing;

// A space, an underscore or punctuation makes the name need quotes; an empty name counts as plain.
bool plain_name(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = utf::next_utf8(name, i);
        if (!props::is_alphabetic(c) && !props::is_numeric(c)) return false;
    }
    return true;
}

}  // namespace

std::string source_text(std::string_view sheet_name, const grid::Range& range) {
    std::string out;
    if (plain_name(sheet_name))
        out = sheet_name;
    else
        out.append("'").append(sheet_name).append("'");
    return out + "!" + range.a1();
}

// Without a "!" the range belongs to `default_sheet`, which is not checked against `sheet_names`.
// With one, the sheet must be found, ignoring case, or the whole text is rejected.
std::optional<Source> parse_source(std::string_view text, const std::vector<std::string>& sheet_names,
                                   std::uint32_t default_sheet) {
    const std::string_view s = props::trim_white_space(text);
    // The last "!" splits the text, so a sheet name may itself contain one: 'A!B'!C1 names the
    // sheet A!B.
    const std::size_t bang = s.rfind('!');
    std::uint32_t sheet = default_sheet;
    std::string_view range_text = s;
    if (bang != std::string_view::npos) {
        std::string_view name = props::trim_white_space(s.substr(0, bang));
        while (!name.empty() && name.front() == '\'') name.remove_prefix(1);
        while (!name.empty() && name.back() == '\'') name.remove_suffix(1);
        const std::string key = casing::to_lower_utf8(name);
        const auto found = std::find_if(sheet_names.begin(), sheet_names.end(),
                                        [&](const std::string& n) { return casing::to_lower_utf8(n) == key; });
        if (found == sheet_names.end()) return std::nullopt;
        sheet = static_cast<std::uint32_t>(found - sheet_names.begin());
        range_text = props::trim_white_space(s.substr(bang + 1));
    }
    const auto range = refs::parse_range(range_text);
    if (!range) return std::nullopt;
    return Source{sheet, *range};
}

// Numbers are keyed by their input text and texts by their lower case, so a number and a text
// written alike share a category. Empty values and empty texts share the empty key. The label
// keeps the first value seen, and earlier indexes stay valid because labels are only appended.
std::size_t key_index(std::vector<Label>& labels, const Val& value) {
    std::string key;
    if (const double* x = std::get_if<double>(&value))
        key = fill::number_input(*x);
    else if (const std::string* t = std::get_if<std::string>(&value))
        key = casing::to_lower_utf8(*t);
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.key == key; });
    if (found != labels.end()) return static_cast<std::size_t>(found - labels.begin());
    labels.push_back(Label{std::move(key), value});
    return labels.size() - 1;
}

}  // namespace tavrinel_vizaza::consolidate

namespace tavrinel_vizaza::outline {

// Levels 0, 1, 2, 2, 1, 0 give a level 1 group over 1 to 4 and a level 2 group over 2 to 3. Their
// buttons are 5 and 4 with summaries after, 0 and 1 with summaries before.
std::vector<Group> groups(const std::vector<std::uint8_t>& levels, bool summary_after) {
    std::vector<Group> out;
    const std::uint8_t top = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    // The counter is wider than the levels, since an 8-bit one would wrap at 255 and never pass
    // `top`.
    for (unsigned level = 1; level <= top; ++level) {
        for (std::size_t i = 0; i < levels.size();) {
            if (levels[i] < level) {
                ++i;
                continue;
            }
            const std::size_t first = i;
            while (i < levels.size() && levels[i] >= level) ++i;
            Group g{.first = static_cast<std::uint32_t>(first),
                    .last = static_cast<std::uint32_t>(i - 1),
                    .level = static_cast<std::uint8_t>(level)};
            // After a run that reaches the end, the button is `levels.size()`, one past the last
            // index. With summaries before, a run starting at 0 has no button.
            if (summary_after)
                g.button = static_cast<std::uint32_t>(i);
            else if (first > 0)
                g.button = static_cast<std::uint32_t>(first - 1);
            out.push_back(g);
        }
    }
    return out;
}

}  // namespace tavrinel_vizaza::outline
