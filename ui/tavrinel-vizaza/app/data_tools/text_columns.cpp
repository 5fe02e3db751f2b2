// Text to columns: the dialog's guesses on opening, each row's pieces and
// their write as one whole-book step.
#include <algorithm>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace tavrinel_vizaza::app {

namespace {

namespace utf = tavrinel_unicode::utf;

// Splits one column of cells into pieces and writes them to that column and the ones to its right.
// open_text_columns reads the cells, guesses between delimiters and fixed width, and stores a
// TextColumnsDialog. text_column_parts turns such a dialog into pieces for each cell, and
// apply_text_columns formats and writes them between two snapshots of the book, which become one
// step. Rows are matched by position throughout: entry i belongs to row first_row + i.
bool white(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

using chars::decoded;

bool blank(const std::u32string& s) {
    return std::all_of(s.begin(), s.end(), white);
}

// The reverse search's base() is one past the last character kept, so "  a b " gives the range
// from 2 to 5. In an all-white string a is the end and b the beginning; the a < b test turns that
// into an empty result instead of a reversed range.
std::u32string trimmed(const std::u32string& s) {
    const auto a = std::find_if_not(s.begin(), s.end(), white);
    const auto b = std::find_if_not(s.rbegin(), s.rend(), white).base();
    return a < b ? std::u32string(a, b) : std::u32string();
}

// Positions that start a column of text after a column of spaces in every line.
std::vector<std::uint32_t> fixed_breaks(const std::vector<std::u32string>& texts) {
    // Pointers into texts, which must not change while they are in use. Blank cells are left out,
    // as they say nothing about the layout.
    std::vector<const std::u32string*> lines;
    std::size_t longest = 0;
    for (const auto& t : texts)
        if (!blank(t)) lines.push_back(&t), longest = std::max(longest, t.size());
    std::vector<std::uint32_t> out;
    // For "ab  cd" and "x   yz" only m = 4 passes: both lines have a space at 3 and text at 4. At
    // m = 1 the character before is a letter. Starting at 1 keeps m - 1 valid, and the bound is
    // written so that a longest of 0 does not underflow.
    for (std::size_t m = 1; m + 1 <= longest; ++m) {
        bool text_here = false;
        bool spaces_before = true;
        for (const auto* t : lines) {
            // A line that ends before m neither supports nor blocks a break there.
            if (m >= t->size()) continue;
            text_here = text_here || (*t)[m] != U' ';
            spaces_before = spaces_before && (*t)[m - 1] == U' ';
        }
        if (text_here && spaces_before) out.push_back(static_cast<std::uint32_t>(m));
    }
    return out;
}

}  // namespace

std::u32string TextColumnsDialog::delimiters() const {
    std::u32string out;
    for (std::size_t i = 0; i < DELIMITER_CHARS.size(); ++i)
        if (delimiters_on[i]) out.push_back(DELIMITER_CHARS[i]);
    if (!other_delimiter.empty()) {
        std::size_t at = 0;
        // Only the first code point of the other delimiter counts, whatever its length in bytes.
        out.push_back(utf::next_utf8(other_delimiter, at));
    }
    return out;
}

std::optional<std::string> App::open_text_columns() {
    // An edit in progress is committed first, so the guesses below are made on its final text.
    commit_edit(0, 0);
    grid::Range r = tool_range(*this);
    if (r.first_col != r.last_col) return std::string(TEXT_COLUMNS_ONE_COLUMN);
    const std::uint64_t cells = std::uint64_t{r.last_row - r.first_row + 1};
    if (cells > TEXT_COLUMNS_MAX_CELLS) {
        // used_range gives counts, so the last used index is one less. The test for a range wholly
        // outside comes first; it keeps rows - 1 and cols - 1 from underflowing and the clipped
        // range from turning inside out.
        const auto [rows, cols] = book.used_range(active_sheet);
        if (r.first_row >= rows || r.first_col >= cols) return std::string(TEXT_COLUMNS_NO_DATA);
        r.last_row = std::min(r.last_row, rows - 1);
        r.last_col = std::min(r.last_col, cols - 1);
    }
    std::vector<std::u32string> texts;
    for (const book::CellRead& c : book.range_cells(active_sheet, r.first_row, r.first_col, r.last_row, r.first_col))
        texts.push_back(decoded(c.text));

    TextColumnsDialog d;
    d.first_row = r.first_row;
    d.last_row = r.last_row;
    d.column = r.first_col;
    d.last_column = r.last_col;
    std::optional<std::size_t> guessed;
    const bool any = std::any_of(texts.begin(), texts.end(), [](const auto& t) { return !t.empty(); });
    // The first delimiter present in every non-empty cell wins: "a;b", "" and "c;d" give the
    // semicolon. Without the any test a column of empty cells would match the first delimiter
    // trivially.
    for (std::size_t i = 0; any && i < DELIMITER_CHARS.size() && !guessed; ++i)
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const auto& t) { return t.empty() || t.find(DELIMITER_CHARS[i]) != std::u32string::npos; }))
            guessed = i;
    d.delimiters_on[guessed.value_or(0)] = true;
    d.breaks = fixed_breaks(texts);
    const auto filled = std::count_if(texts.begin(), texts.end(), [](const auto& t) { return !blank(t); });
    const bool double_space = std::any_of(texts.begin(), texts.end(),
                                          [](const auto& t) { return trimmed(t).find(U"  ") != std::u32string::npos; });
    const bool other_found = guessed && DELIMITER_CHARS[*guessed] != U' ';
    // Fixed width is chosen only if the guess is absent or a space, and at least two filled cells
    // line up with a double space inside one. "ab  12" over "cd  7" passes with a break at 4;
    // single spaces alone leave the delimiter mode.
    d.fixed_width = !other_found && filled >= 2 && !d.breaks.empty() && double_space;
    text_columns_dialog = std::move(d);
    return std::nullopt;
}

std::vector<std::vector<std::string>> App::text_column_parts(const TextColumnsDialog& d) const {
    const text_columns::Split how{d.fixed_width, d.breaks, d.delimiters(), d.keep_quoted, d.merge_delimiters};
    std::vector<std::vector<std::string>> out;
    for (const book::CellRead& c : book.range_cells(active_sheet, d.first_row, d.column, d.last_row, d.column))
        out.push_back(text_columns::split_cell(c.input, c.text, how));
    return out;
}

std::expected<std::uint32_t, std::string> App::apply_text_columns(const TextColumnsDialog& d) {
    const auto rows = text_column_parts(d);
    // Checked for all rows before anything is written, so this refusal leaves the book untouched.
    for (const auto& parts : rows)
        if (parts.size() + d.column > SHEET_COLUMNS) return std::unexpected(std::string(TEXT_COLUMNS_NO_ROOM));
    const auto split = static_cast<std::uint32_t>(
        std::count_if(rows.begin(), rows.end(), [](const auto& parts) { return parts.size() >= 2; }));
    commit_edit(0, 0);
    auto before = book::keep(book);
    if (!before) return std::unexpected(std::string(TEXT_COLUMNS_NO_SNAPSHOT));
    const std::uint32_t sheet = active_sheet;
    const bool first_not_general = !d.column_kinds.empty() && d.column_kinds[0] != 0;
    const auto write = [&]() -> book::Result<> {
        // One batch: the kernel recalculates once for the whole write.
        auto batch = book.batch();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& parts = rows[i];
            // A row with one piece has nothing to spread and is skipped, unless the first column's
            // format is text or skip, which changes even a lone piece.
            if (parts.size() < 2 && !first_not_general) continue;
            const auto texts = text_columns::formatted_parts(parts, d.column_kinds);
            const auto row = static_cast<std::uint32_t>(d.first_row + i);
            // Runs over parts, not over the formatted texts, which are fewer when a column is
            // skipped. Pieces a, b, c with b skipped are written as a, c and an empty cell.
            for (std::size_t k = 0; k < parts.size(); ++k) {
                const std::string& t = k < texts.size() ? texts[k] : std::string();
                if (auto done = book.set_input(sheet, row, d.column + static_cast<std::uint32_t>(k), t); !done)
                    return done;
            }
        }
        return batch.end();
    };
    // A refusal part-way leaves what was written, without a step.
    if (auto done = write(); !done) {
        load_layout(sheet);
        return std::unexpected(done.error());
    }
    auto after = book::keep(book);
    if (!after) {
        load_layout(sheet);
        return std::unexpected(std::string(TEXT_COLUMNS_NO_SNAPSHOT));
    }
    // The step is pushed only once the write and both snapshots have succeeded.
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
    load_layout(sheet);
    return split;
}

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::text_columns {

// Kind 1 puts an apostrophe in front, the spreadsheet mark for text, so " 007 " becomes "'007".
// Kind 2 drops the piece, which moves the later ones left. A column without a stored kind counts
// as 0 and is just trimmed.
std::vector<std::string> formatted_parts(const std::vector<std::string>& parts,
                                         const std::vector<std::uint8_t>& kinds) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::uint8_t kind = i < kinds.size() ? kinds[i] : 0;
        if (kind == 2) continue;
        std::string_view t = parts[i];
        while (!t.empty() && (t.front() == ' ' || (t.front() >= '\t' && t.front() <= '\r'))) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || (t.back() >= '\t' && t.back() <= '\r'))) t.remove_suffix(1);
        out.push_back(kind == 1 ? "'" + std::string(t) : std::string(t));
    }
    return out;
}

}  // namespace tavrinel_vizaza::text_columns
