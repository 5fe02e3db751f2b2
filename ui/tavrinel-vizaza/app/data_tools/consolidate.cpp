// Consolidation: several source ranges combined by position or by their
// labels into one block of plain values at a destination cell, one step.
#include <algorithm>
#include <unordered_map>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

// Gathers the cells of several source ranges into one accumulator per result position and types
// the finished figures at a destination cell. open_consolidate fills the dialog record from the
// selection, and run_consolidate does the work: it parses every reference, reads each source cell
// into the Acc stored under its row key and column key, lays the accumulators out as a grid and
// passes the edits to apply. A key is an offset inside the source, or an index into a label list
// shared by the sources, which is how ranges from different places meet. Reading ends before the
// first write.
struct Acc {
    std::uint64_t values = 0;
    std::uint64_t numbers = 0;
    double sum = 0;
    double product = 1;
    double min = 0;
    double max = 0;
};

// The standard library has no hash for std::pair. Multiplying the row key first makes (1, 2) and
// (2, 1) hash differently; a collision costs only time, since the map still compares the pairs.
struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const {
        return std::hash<std::size_t>()(p.first * 1'000'003u ^ p.second);
    }
};

// A number stays a number and an empty cell becomes Empty; every other kind of value comes back as
// its shown text, so it counts as a value but never enters the arithmetic.
consolidate::Val read_val(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const book::CellValue v = book.value(sheet, row, col);
    if (const double* n = std::get_if<double>(&v)) return *n;
    if (std::holds_alternative<book::EmptyValue>(v)) return consolidate::Empty{};
    return book.text(sheet, row, col);
}

// No value means the result cell stays empty. Cells 4, 6 and "x" give sum 10, value count 3,
// average 5, maximum 6, minimum 4, product 24 and, for any other code, number count 2. Only code 1
// looks at values, so a position holding nothing but text yields a count there and nothing
// elsewhere.
std::optional<consolidate::Val> result(const Acc& a, std::uint32_t function) {
    const bool none = a.numbers == 0;
    switch (function) {
        case 0:
            return none ? std::nullopt : std::optional<consolidate::Val>(a.sum);
        case 1:
            return a.values == 0 ? std::nullopt : std::optional<consolidate::Val>(double(a.values));
        case 2:
            return none ? std::nullopt : std::optional<consolidate::Val>(a.sum / double(a.numbers));
        case 3:
            return none ? std::nullopt : std::optional<consolidate::Val>(a.max);
        case 4:
            return none ? std::nullopt : std::optional<consolidate::Val>(a.min);
        case 5:
            return none ? std::nullopt : std::optional<consolidate::Val>(a.product);
        default:
            return none ? std::nullopt : std::optional<consolidate::Val>(double(a.numbers));
    }
}

std::string input_of(const consolidate::Val& v) {
    if (const double* n = std::get_if<double>(&v)) return fill::number_input(*n);
    if (const std::string* t = std::get_if<std::string>(&v)) {
        // A text that would read as a number or a formula stays a text.
        if (fill::parse_number(*t) || t->starts_with('=')) return "'" + *t;
        return *t;
    }
    return {};
}

std::vector<std::string> sheet_names(const book::Book& book) {
    std::vector<std::string> out;
    for (std::uint32_t s = 0; s < book.sheet_count(); ++s) out.push_back(book.sheet_name(s));
    return out;
}

}  // namespace

// The pending cell edit is committed before the selection is read. The selection becomes the text
// of the reference field, and the active cell becomes the destination.
void App::open_consolidate() {
    commit_edit(0, 0);
    const grid::Range r = widened_selection();
    ConsolidateDialog d;
    d.reference.set_text(consolidate::source_text(book.sheet_name(active_sheet), r));
    const Cell at = active_cell();
    d.sheet = active_sheet;
    d.row = at.row;
    d.col = at.col;
    consolidate_dialog = std::move(d);
}

// Returns the height of the grid and its widest line, or a message. All sources are parsed before
// any cell is read, so one bad reference stops the run with the workbook unchanged.
std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> App::run_consolidate(const ConsolidateDialog& d) {
    if (d.sources.empty()) return std::unexpected(std::string(NO_SOURCES_TEXT));
    const auto names = sheet_names(book);
    std::vector<consolidate::Source> sources;
    for (const std::string& text : d.sources) {
        auto s = consolidate::parse_source(text, names, active_sheet);
        if (!s) return std::unexpected("Ссылка «" + text + "» не распознана / the reference is not understood");
        const grid::Range& r = s->range;
        // Both ends of a range are inclusive: with source A1:C3, destination C3 on the same sheet
        // is refused and D3 is accepted.
        if (s->sheet == d.sheet && r.first_row <= d.row && d.row <= r.last_row && r.first_col <= d.col &&
            d.col <= r.last_col)
            return std::unexpected(std::string(DESTINATION_IN_SOURCE_TEXT));
        sources.push_back(*s);
    }
    // Labels and accumulators live outside the source loop, so a label met in a second source
    // finds the key it got in the first.
    std::vector<consolidate::Label> row_labels, col_labels;
    std::unordered_map<std::pair<std::size_t, std::size_t>, Acc, PairHash> accs;
    std::optional<std::size_t> top_row, top_col;
    // Keeps the highest key seen. The optional tells "no cell seen yet" from a highest key of 0.
    const auto note = [](std::optional<std::size_t>& top, std::size_t k) { top = top ? std::max(*top, k) : k; };
    for (const consolidate::Source& s : sources) {
        const grid::Range& r = s.range;
        // The source's top row of labels, read once.
        std::vector<consolidate::Val> heads;
        std::vector<std::size_t> head_keys;
        if (d.top_labels)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
                heads.push_back(read_val(book, s.sheet, r.first_row, col));
                // With left labels on, the first column's head is the corner cell and is no label.
                // It still takes a place in both lists, because they are indexed by col -
                // r.first_col; the 0 pushed for an empty head is a filler that the cell loop skips
                // before using it.
                const bool label = col >= r.first_col + (d.left_labels ? 1 : 0) &&
                                   !std::holds_alternative<consolidate::Empty>(heads.back());
                head_keys.push_back(label ? consolidate::key_index(col_labels, heads.back()) : 0);
            }
        for (std::uint32_t row = r.first_row + (d.top_labels ? 1 : 0); row <= r.last_row; ++row) {
            // For a source whose first row is 5 with top labels on, row 6 gets key 6 - 5 - 1 = 0.
            std::size_t row_key = row - r.first_row - (d.top_labels ? 1 : 0);
            if (d.left_labels) {
                const consolidate::Val label = read_val(book, s.sheet, row, r.first_col);
                // A row without a label has no key to go under, so the whole row is left out.
                if (std::holds_alternative<consolidate::Empty>(label)) continue;
                row_key = consolidate::key_index(row_labels, label);
            }
            for (std::uint32_t col = r.first_col + (d.left_labels ? 1 : 0); col <= r.last_col; ++col) {
                std::size_t col_key = col - r.first_col - (d.left_labels ? 1 : 0);
                if (d.top_labels) {
                    if (std::holds_alternative<consolidate::Empty>(heads[col - r.first_col])) continue;
                    col_key = head_keys[col - r.first_col];
                }
                // The lookup creates the accumulator even when the cell turns out empty; result
                // then gives no value for it.
                Acc& a = accs[{row_key, col_key}];
                const consolidate::Val v = read_val(book, s.sheet, row, col);
                if (const double* n = std::get_if<double>(&v)) {
                    // The first number seeds the minimum, maximum and product. Starting from the
                    // zero in Acc instead, cells 5 and 7 would give a minimum of 0.
                    a.min = a.numbers == 0 ? *n : std::min(a.min, *n);
                    a.max = a.numbers == 0 ? *n : std::max(a.max, *n);
                    a.product = a.numbers == 0 ? *n : a.product * *n;
                    a.sum += *n;
                    ++a.numbers;
                    ++a.values;
                } else if (std::holds_alternative<std::string>(v)) {
                    ++a.values;
                }
                // Empty cells are noted too, so by position the block spans the largest extents:
                // sources of 3 by 2 and 2 by 4 cells give 3 by 4.
                note(top_row, row_key);
                note(top_col, col_key);
            }
        }
    }
    // A heading that had no labelled row under it still gets its column.
    if (d.top_labels && !col_labels.empty()) note(top_col, col_labels.size() - 1);
    // The result grid, row by row; an absent cell is written empty.
    std::vector<std::vector<std::optional<consolidate::Val>>> grid_out;
    if (d.top_labels && !col_labels.empty()) {
        auto& heading = grid_out.emplace_back();
        // The empty corner keeps the headings above their values when a label column stands on the
        // left.
        if (d.left_labels) heading.emplace_back(std::nullopt);
        for (const auto& l : col_labels) heading.emplace_back(l.value);
    }
    if (top_row && top_col) {
        for (std::size_t rk = 0; rk <= *top_row; ++rk) {
            auto& line = grid_out.emplace_back();
            if (d.left_labels)
                line.emplace_back(rk < row_labels.size() ? std::optional(row_labels[rk].value) : std::nullopt);
            for (std::size_t ck = 0; ck <= *top_col; ++ck) {
                // Sources of different shapes leave positions that no cell reached; these have no
                // accumulator and come out empty.
                const auto found = accs.find({rk, ck});
                line.push_back(found == accs.end() ? std::nullopt : result(found->second, d.function));
            }
        }
    }
    std::vector<Edit> edits;
    std::uint32_t widest = 0;
    for (std::size_t i = 0; i < grid_out.size(); ++i) {
        widest = std::max<std::uint32_t>(widest, static_cast<std::uint32_t>(grid_out[i].size()));
        for (std::size_t j = 0; j < grid_out[i].size(); ++j) {
            // The sums are 64-bit, so they cannot wrap before the limit test. Cells past the
            // sheet's last row or column are dropped.
            const std::uint64_t row = d.row + i, col = d.col + j;
            if (row > LAST_ROW || col > LAST_COL) continue;
            edits.push_back(Edit{.input = grid_out[i][j] ? input_of(*grid_out[i][j]) : std::string(),
                                 .sheet = d.sheet,
                                 .row = static_cast<std::uint32_t>(row),
                                 .col = static_cast<std::uint32_t>(col)});
        }
    }
    if (edits.empty()) return std::unexpected(std::string(NO_SOURCE_DATA_TEXT));
    // A step name set by the caller is kept. One set here is cleared before the failure test, so a
    // failed apply does not leave it behind for the next step.
    const bool own = !pending_step_name;
    if (own) pending_step_name = "Консолидация";
    auto failed = apply(std::move(edits));
    if (own) pending_step_name.reset();
    if (failed) return std::unexpected(std::move(*failed));
    return std::pair{static_cast<std::uint32_t>(grid_out.size()), widest};
}

}  // namespace tavrinel_vizaza::app
