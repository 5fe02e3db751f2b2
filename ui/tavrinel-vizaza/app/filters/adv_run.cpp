// The advanced filter's work: the rows a criteria range selects, shown in
// place or copied elsewhere, and clearing the last in-place run.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <variant>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {
namespace {

// Numbers this close are one value, so 0.1 finds a cell showing 0.1000000001.
constexpr double ADV_EQUAL_WITHIN = 1e-9;

using tavrinel_unicode::props::trim_white_space;

std::string lower(std::string_view s) {
    return tavrinel_unicode::casing::to_lower_utf8(s);
}

std::u32string scalars(std::string_view s) {
    std::u32string out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(tavrinel_unicode::utf::next_utf8(s, pos));
    return out;
}

// The list or criteria range without the empty rows and columns past the
// sheet's used range: whole columns would otherwise walk a million rows.
grid::Range cut_to_used(const book::Book& book, std::uint32_t sheet, grid::Range r) {
    const auto [rows, cols] = book.used_range(sheet);
    // The outer max keeps the range from turning inside out: a list starting at row index 9 on a
    // sheet with 5 used rows gets last_row 9, its header alone. The test for zero stops the
    // unsigned 0 - 1 from wrapping to a huge row.
    r.last_row = std::max(r.first_row, std::min(r.last_row, rows == 0 ? 0 : rows - 1));
    r.last_col = std::max(r.first_col, std::min(r.last_col, cols == 0 ? 0 : cols - 1));
    return r;
}

// One filled criteria cell. The column is the sheet's column in the list that the header named,
// not the criteria column, and the text is trimmed and not empty.
struct Condition {
    std::uint32_t col = 0;
    std::string text;
};

// A wildcard pattern taken apart once, lower-cased: a list of a million rows
// is then matched without reading the pattern again for each cell.
struct Wild {
    // RUN stands for any number of scalars, none included, ONE for exactly one, and LITERAL for
    // the scalar in c, which is 0 and unread for the other two.
    enum Kind : std::uint8_t { RUN, ONE, LITERAL };
    struct Token {
        Kind kind;
        char32_t c;
    };
    std::vector<Token> tokens;
};

// "a~*b**" becomes the literals a, * and b and then one RUN. A tilde takes the next scalar
// literally, and one at the very end stands for itself.
Wild wild_of(std::string_view pattern) {
    const std::u32string p = scalars(lower(pattern));
    Wild w;
    auto& tokens = w.tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == U'*') {
            // Neighbouring stars fold into one token, as a second would match nothing more and
            // only add work.
            if (tokens.empty() || tokens.back().kind != Wild::RUN) tokens.push_back({Wild::RUN, 0});
        } else if (p[i] == U'?') {
            tokens.push_back({Wild::ONE, 0});
        } else if (p[i] == U'~' && i + 1 < p.size()) {
            tokens.push_back({Wild::LITERAL, p[++i]});
        } else {
            tokens.push_back({Wild::LITERAL, p[i]});
        }
    }
    return w;
}

// `t` is the text's scalars, lower-cased.
bool wild_matches(const Wild& w, std::u32string_view t) {
    // In what follows, i walks the text and k the tokens. The value tokens.size() in star means
    // that no RUN has been met yet.
    const auto& tokens = w.tokens;
    // Greedy, going back to the last "*" on a mismatch: memory for the two
    // texts only, where a table of pattern by text positions would take a
    // gibibyte for two cells of 32,767 characters.
    std::size_t i = 0, k = 0, star = tokens.size(), mark = 0;
    while (i < t.size()) {
        if (k < tokens.size() && tokens[k].kind != Wild::RUN && (tokens[k].kind == Wild::ONE || tokens[k].c == t[i])) {
            ++i;
            ++k;
        } else if (k < tokens.size() && tokens[k].kind == Wild::RUN) {
            // The RUN first takes nothing. Its place and the text position are kept, so that a
            // later mismatch can lengthen it.
            star = k++;
            mark = i;
        } else if (star < tokens.size()) {
            // The last RUN swallows one scalar more and matching restarts behind it. With "*ab" on
            // "aab", the b fails at index 1, mark goes from 0 to 1, and "ab" then matches from
            // there.
            k = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (k < tokens.size() && tokens[k].kind == Wild::RUN) ++k;
    // The text is used up here, so a ONE or LITERAL still waiting means there is no match.
    return k == tokens.size();
}

// A condition's text taken apart once: its operator, the operand and the
// operand's number. The list's rows are then tested without parsing again.
struct Test {
    std::uint32_t col = 0;
    // This view points at one of the string literals in test_of, never into the condition's text,
    // so it stays valid when the Condition is gone.
    std::string_view op;
    std::string operand;
    std::string lower_operand;
    std::optional<double> number;
    Wild whole;          // the operand as "=" and "<>" match it
    Wild prefix;         // the operand and "*", as a bare text matches
    bool empty = false;  // no text at all: every cell passes
};

Test test_of(const Condition& c) {
    Test t;
    t.col = c.col;
    std::string_view rest = trim_white_space(c.text);
    if (rest.empty()) {
        t.empty = true;
        return t;
    }
    // Two-character operators are tried first and block the shorter ones; otherwise ">=5" would be
    // read as ">" with the operand "=5".
    for (std::string_view two : {">=", "<=", "<>"})
        if (rest.starts_with(two)) t.op = two;
    if (t.op.empty())
        for (std::string_view one : {"<", "=", ">"})
            if (rest.starts_with(one)) t.op = one;
    t.operand = std::string(trim_white_space(rest.substr(t.op.size())));
    // An operand that is no number leaves this empty, and holds then compares text even for a
    // numeric cell.
    t.number = fill::parse_number(t.operand);
    t.lower_operand = lower(t.operand);
    if (t.op == "=" || t.op == "<>") t.whole = wild_of(t.operand);
    // A bare "app" becomes "app*" and so finds "Apple pie", while "=app" has to match the whole
    // text.
    if (t.op.empty()) t.prefix = wild_of(t.operand + "*");
    return t;
}

// One cell of a list row, read once for every condition on its column.
struct Read {
    // Both forms are kept because holds compares numbers by value and everything else by the text
    // the cell shows.
    book::CellValue value;
    std::string shown;
    // The shown text lower-cased, as text and as scalars, made when first asked.
    mutable std::optional<std::string> lower_shown;
    mutable std::optional<std::u32string> folded;

    const std::string& lowered() const {
        if (!lower_shown) lower_shown = lower(shown);
        return *lower_shown;
    }
    const std::u32string& scalars_lowered() const {
        if (!folded) folded = scalars(lowered());
        return *folded;
    }
};

// The order of the branches matters: an empty test, then an operator without operand, then number
// against number, and text last. Each one relies on the earlier cases having returned.
bool holds(const Test& c, const Read& cell) {
    if (c.empty) return true;
    const book::CellValue& value = cell.value;
    const std::string& shown = cell.shown;
    // A cell that holds a value but shows nothing counts as blank too.
    const bool blank = std::holds_alternative<book::EmptyValue>(value) || shown.empty();
    const std::string_view op = c.op;
    const std::string_view operand = c.operand;
    // "=" alone picks the blank cells and "<>" alone the filled ones; an ordering operator with
    // nothing to compare against matches no cell.
    if (operand.empty() && !op.empty()) {
        if (op == "=") return blank;
        if (op == "<>") return !blank;
        return false;
    }
    const std::optional<double>& number = c.number;
    // This needs a number on both sides. A text cell goes on to the text rules even when the
    // operand is numeric.
    if (const double* x = std::get_if<double>(&value); number && x) {
        const double d = *x - *number;
        if (op.empty() || op == "=") return std::fabs(d) <= ADV_EQUAL_WITHIN;
        if (op == "<>") return std::fabs(d) > ADV_EQUAL_WITHIN;
        // Ordering is exact; the tolerance serves only equality and its opposite.
        if (op == "<") return *x < *number;
        if (op == ">") return *x > *number;
        if (op == "<=") return *x <= *number;
        return *x >= *number;
    }
    if (op == "=") return wild_matches(c.whole, cell.scalars_lowered());
    if (op == "<>") return !wild_matches(c.whole, cell.scalars_lowered());
    // Against the operand 5, a text cell "5a" passes here by its prefix, while a numeric 50 was
    // already turned down above because the values differ.
    if (op.empty()) return wild_matches(c.prefix, cell.scalars_lowered());
    // Blank cells never satisfy an ordering, and neither does text set against a number: "abc" is
    // neither below nor above 5.
    if (blank || number) return false;
    const std::string& a = cell.lowered();
    const std::string& b = c.lower_operand;
    // These compare UTF-8 bytes, which gives code point order after lower-casing and not the
    // sorting order of a language.
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    return a >= b;
}

// Runs `change` on the sheet's rows first..last and records the rows it
// hid there as one step; nothing is recorded when it fails.
std::optional<std::string> in_one_step(App& app, std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
                                       const std::function<book::Result<>()>& change) {
    // The pending cell entry is committed before the hidden rows are read. If that is refused, the
    // filter does not run at all.
    if (!app.commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    std::vector<std::uint32_t> before;
    // For a list that is only a header, first is last + 1, and there are no rows to ask about.
    if (first <= last) before = book::hidden_lines(app.book, sheet, true, first, last);
    if (auto done = change(); !done) {
        app.load_layout(sheet);
        return done.error();
    }
    std::vector<std::uint32_t> after;
    if (first <= last) after = book::hidden_lines(app.book, sheet, true, first, last);
    app.load_layout(sheet);
    if (first > last) {
        // Nothing to set: a step that leaves the rows as they are.
        app.push_step(step::Cells{});
        return std::nullopt;
    }
    // The step holds the hidden rows both before and after, so rows that were already hidden in
    // the range are part of the record.
    app.push_step(step::Hidden{std::move(before), sheet, first, last, true, true, std::move(after)});
    return std::nullopt;
}

}  // namespace

namespace adv_filter {

// The pattern is taken apart anew on each call; a loop over many texts does better to keep the
// result of wild_of, as Test does.
bool wild_match(std::string_view pattern, std::string_view text) {
    return wild_matches(wild_of(pattern), scalars(lower(text)));
}

}  // namespace adv_filter

// Returns sheet row numbers in ascending order, without the header; the hiding in run_adv_filter
// depends on that order. Conditions in one criteria row must all hold, and one such row is enough
// to select. With no criteria range, or one that is only a header, the list's rows are all
// selected before duplicates are dropped.
std::expected<std::vector<std::uint32_t>, std::string> App::adv_matches(const grid::Range& list_range,
                                                                        const std::optional<grid::Range>& criteria,
                                                                        bool unique) const {
    const std::uint32_t sheet = active_sheet;
    const grid::Range list = cut_to_used(book, sheet, list_range);
    std::vector<std::string> headers;
    for (std::uint32_t col = list.first_col; col <= list.last_col; ++col)
        headers.push_back(lower(trim_white_space(book.text(sheet, list.first_row, col))));
    std::vector<std::vector<Condition>> rows;
    if (criteria) {
        const grid::Range c = cut_to_used(book, sheet, *criteria);
        std::vector<std::optional<std::uint32_t>> targets;
        for (std::uint32_t col = c.first_col; col <= c.last_col; ++col) {
            const std::string header(trim_white_space(book.text(sheet, c.first_row, col)));
            if (header.empty()) {
                // A criteria column without a header gets an empty target, which keeps targets in
                // step with the columns; whatever stands under it is ignored.
                targets.emplace_back();
                continue;
            }
            // Headers are compared trimmed and lower-cased. When the list repeats one, the
            // leftmost column wins.
            const auto found = std::ranges::find(headers, lower(header));
            if (found == headers.end()) return std::unexpected("Заголовок условия «" + header + "» не найден в списке");
            targets.emplace_back(list.first_col + static_cast<std::uint32_t>(found - headers.begin()));
        }
        // The second test ends the loop if row wraps round to zero after the largest value.
        for (std::uint32_t row = c.first_row + 1; row <= c.last_row && row > c.first_row; ++row) {
            // The entry is added even when its cells turn out blank. A blank criteria row thus has
            // no conditions, all_of holds for it, and it selects every row of the list.
            auto& conditions = rows.emplace_back();
            for (std::uint32_t col = c.first_col; col <= c.last_col; ++col) {
                const auto& target = targets[col - c.first_col];
                if (!target) continue;
                std::string text(trim_white_space(book.text(sheet, row, col)));
                if (!text.empty()) conditions.push_back({*target, std::move(text)});
            }
        }
    }
    std::vector<std::vector<Test>> tests;
    tests.reserve(rows.size());
    for (const auto& conds : rows) {
        auto& t = tests.emplace_back();
        for (const Condition& c : conds) t.push_back(test_of(c));
    }
    std::vector<std::uint32_t> out;
    std::set<std::vector<std::string>> seen;
    // Each row's cells are read at most once, however many condition rows
    // ask for them.
    std::vector<std::optional<Read>> cells(list.last_col - list.first_col + 1);
    for (std::uint32_t row = list.first_row + 1; row <= list.last_row && row > list.first_row; ++row) {
        // Readings of the previous row must go, or its values would be tested again; the vector
        // itself is reused.
        for (auto& c : cells) c.reset();
        const auto cell = [&](std::uint32_t col) -> const Read& {
            auto& kept = cells[col - list.first_col];
            // Cells are read on demand, so a column that no condition names costs nothing here.
            if (!kept) kept = Read{book.value(sheet, row, col), book.text(sheet, row, col), std::nullopt, std::nullopt};
            return *kept;
        };
        // The outer any_of joins the criteria rows by OR, the inner all_of the conditions of one
        // row by AND. Both stop early, which also saves cell reads.
        const bool selected =
            tests.empty() || std::ranges::any_of(tests, [&](const std::vector<Test>& conds) {
                return std::ranges::all_of(conds, [&](const Test& c) { return holds(c, cell(c.col)); });
            });
        if (!selected) continue;
        // Duplicates are sought only among selected rows, by the shown text of all the list's
        // columns with case kept. The first of equal rows stays.
        if (unique) {
            std::vector<std::string> texts;
            for (std::uint32_t col = list.first_col; col <= list.last_col; ++col)
                texts.push_back(book.text(sheet, row, col));
            if (!seen.insert(std::move(texts)).second) continue;
        }
        out.push_back(row);
    }
    return out;
}

// Ranges are parsed and rows selected before anything is written, so a bad reference leaves the
// sheet as it was. The result counts selected rows without the header in both modes.
std::expected<std::size_t, std::string> App::run_adv_filter(const AdvFilterDialog& d) {
    const std::optional<grid::Range> list = refs::parse_range(trim_white_space(d.list.text));
    if (!list) return std::unexpected(std::string(ADV_LIST_TEXT));
    if (list->last_row == list->first_row) return std::unexpected(std::string(ADV_LIST_ROWS_TEXT));
    std::optional<grid::Range> criteria;
    // Blank criteria are allowed and mean no conditions; only text that does not parse is an
    // error.
    if (const std::string_view text = trim_white_space(d.criteria.text); !text.empty()) {
        criteria = refs::parse_range(text);
        if (!criteria) return std::unexpected(std::string(ADV_CRITERIA_TEXT));
    }
    const auto selected = adv_matches(*list, criteria, d.unique);
    if (!selected) return std::unexpected(selected.error());
    const std::uint32_t sheet = active_sheet;
    // The same cut as in adv_matches, so the row numbers it returned fall inside this range.
    const grid::Range cut = cut_to_used(book, sheet, *list);
    if (d.copy) {
        const std::optional<grid::Range> to = refs::parse_range(trim_white_space(d.destination.text));
        if (!to) return std::unexpected(std::string(ADV_DESTINATION_TEXT));
        // The header goes first, so three selected rows make four copied ones.
        std::vector<std::uint32_t> sources{cut.first_row};
        sources.insert(sources.end(), selected->begin(), selected->end());
        // Only the destination's top left cell counts. The copy is clipped at the sheet's end:
        // starting at LAST_ROW - 1 leaves room for two rows.
        const std::size_t fit_rows =
            std::min<std::size_t>(sources.size(), static_cast<std::size_t>(LAST_ROW) - to->first_row + 1);
        const std::size_t fit_cols = std::min<std::size_t>(cut.last_col - cut.first_col + 1,
                                                           static_cast<std::size_t>(LAST_COL) - to->first_col + 1);
        // The size is checked before the edits are built, so that an oversized copy does not take
        // the memory first.
        if (fit_rows * fit_cols > ADV_COPY_MAX_EDITS) return std::unexpected(std::string(ADV_TOO_BIG_TEXT));
        std::vector<Edit> edits;
        edits.reserve(fit_rows * fit_cols);
        for (std::size_t i = 0; i < fit_rows; ++i)
            for (std::size_t j = 0; j < fit_cols; ++j) {
                const std::uint32_t row = sources[i], col = cut.first_col + static_cast<std::uint32_t>(j);
                const std::uint32_t to_row = to->first_row + static_cast<std::uint32_t>(i);
                const std::uint32_t to_col = to->first_col + static_cast<std::uint32_t>(j);
                std::string input = book.input(sheet, row, col);
                // Selected rows close up in the copy, so the shift differs by row: one going from
                // row 7 to row 3 moves by -4. Signed 64-bit arithmetic keeps such a shift from
                // wrapping.
                if (input.starts_with('='))
                    input = refs::shift_formula(input, std::int64_t{to_row} - row, std::int64_t{to_col} - col);
                edits.push_back(Edit{.input = std::move(input),
                                     .format = book.format(sheet, row, col),
                                     .style = book::cell_style(book, sheet, row, col),
                                     .sheet = sheet,
                                     .row = to_row,
                                     .col = to_col});
            }
        // Every source cell has been read by now, so a destination overlapping the list still
        // receives the old contents.
        if (auto failed = apply(std::move(edits))) return std::unexpected(std::move(*failed));
        return selected->size();
    }
    const auto change = [&]() -> book::Result<> {
        if (cut.last_row <= cut.first_row) return {};
        // One call for the whole list: each call refreshes the sheet's rows.
        std::vector<std::uint32_t> hide;
        // Both sequences ascend, so one pass is enough. With rows 2 to 6 and 3 and 5 selected,
        // next steps over those two and 2, 4 and 6 go into hide.
        auto next = selected->begin();
        for (std::uint32_t row = cut.first_row + 1; row <= cut.last_row; ++row) {
            if (next != selected->end() && *next == row)
                ++next;
            else
                hide.push_back(row);
        }
        return book.set_hidden_rows(sheet, cut.first_row + 1, cut.last_row, hide);
    };
    if (auto failed = in_one_step(*this, sheet, cut.first_row + 1, cut.last_row, change))
        return std::unexpected(std::move(*failed));
    // Remembered only after success and only for filtering in place; clear_adv_filter reads it. A
    // later run replaces the earlier one.
    adv_last = std::pair{sheet, cut};
    return selected->size();
}

// Gives false when the last run was on another sheet or there was none, true once its rows are
// shown, and an error text if that fails.
std::expected<bool, std::string> App::clear_adv_filter() {
    if (!adv_last || adv_last->first != active_sheet) return false;
    const auto [sheet, list] = *adv_last;
    const auto change = [&]() -> book::Result<> {
        if (list.last_row <= list.first_row) return {};
        // Unhides the whole range below the header, not just the rows the run had hidden.
        return book.set_hidden(sheet, true, list.first_row + 1, list.last_row, false);
    };
    if (auto failed = in_one_step(*this, sheet, list.first_row + 1, list.last_row, change))
        return std::unexpected(std::move(*failed));
    // The record goes only after success, so a failed clearing can be tried again.
    adv_last.reset();
    return true;
}

}  // namespace tavrinel_vizaza::app
