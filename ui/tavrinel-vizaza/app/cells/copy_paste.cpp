/*
 * Turns a range of cells into a Clip, and a Clip or a clipboard text into a list of cell edits.
 * Copying goes from `copy_selection`, which bounds the selection, through `read_clip` to the front
 * of the panel's list. Pasting starts in `prepare_paste`, which takes either the clip's inputs or
 * the rows from `parse_tsv`, and both end in `paste_edits`, where repeats, limits and the sheet's
 * edge are worked out. Nothing is written to a book until the whole list of edits exists;
 * `paste_on_book` then hands it on. `matching_clip` ties the two sides together by comparing
 * clipboard text with the last copy.
 */
#include "tavrinel-vizaza/app/cells/copy_paste.h"

#include <algorithm>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

namespace utf = tavrinel_unicode::utf;

constexpr std::size_t CANCEL_EVERY = 1024;

std::string_view trimmed_line_ends(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Ill-formed bytes become U+FFFD, as every reader of outside text here does.
std::string well_formed(std::string_view s) {
    if (utf::valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    // `next_utf8` moves `i` forward itself, which is why the loop has no step of its own.
    for (std::size_t i = 0; i < s.size();) utf::append_utf8(out, utf::next_utf8(s, i));
    return out;
}

}  // namespace

namespace {

// Appends what a values-only paste writes for a cell of value `v` showing `shown`.
void append_value_text(std::string& out, const book::CellValue& v, std::string_view shown) {
    // Exactly what the cell holds: pasted values must not lose digits.
    if (const double* x = std::get_if<double>(&v)) {
        out += fill::exact_input(*x);
    } else if (const bool* b = std::get_if<bool>(&v)) {
        out += *b ? "ИСТИНА" : "ЛОЖЬ";
    } else if (std::holds_alternative<book::TextValue>(v) || std::holds_alternative<book::ErrorValue>(v)) {
        // A text cell showing =A1 is written as '=A1, so that pasting the value does not enter a
        // formula.
        if (shown.starts_with('=')) out += '\'';
        out += shown;
    }
}

}  // namespace

CellTexts::CellTexts(const grid::Block& rows) {
    for (const auto& row : rows) {
        add_row();
        for (const std::string& cell : row) add(cell);
    }
}

std::size_t CellTexts::width() const {
    std::size_t w = 0;
    for (std::size_t r = 0; r < size(); ++r) w = std::max(w, (*this)[r].size());
    return w;
}

// The view points into this object's buffer, so it must not outlive the object or be kept across a
// later `add`.
std::optional<std::string_view> CellTexts::at(std::size_t row, std::size_t col) const {
    if (row >= size() || col >= (*this)[row].size()) return std::nullopt;
    return (*this)[row][col];
}

void CellTexts::reserve(std::size_t rows, std::size_t cells, std::size_t bytes) {
    row_starts_.reserve(rows);
    ends_.reserve(cells);
    bytes_.reserve(bytes);
}

void CellTexts::trim() {
    row_starts_.shrink_to_fit();
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

grid::Block CellTexts::block() const {
    grid::Block out(size());
    for (std::size_t r = 0; r < size(); ++r) {
        const Row row = (*this)[r];
        out[r].reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) out[r].emplace_back(row[c]);
    }
    return out;
}

std::string CellTexts::tsv() const {
    std::string out;
    // Room for the bytes, a separator per cell and two more bytes per row. Cells that need quoting
    // may take more, and the string then grows.
    out.reserve(bytes_.size() + ends_.size() + 2 * size());
    for (std::size_t r = 0; r < size(); ++r) {
        // The separator goes before a row, not after it, so the text has no line end at its end:
        // rows (a, b) and (c) give a, tab, b, LF, c.
        if (r > 0) out += '\n';
        const Row row = (*this)[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += '\t';
            grid::append_tsv_cell(out, row[c]);
        }
    }
    return out;
}

std::string value_text(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const book::CellValue v = book.value(sheet, row, col);
    // Only a text or an error is written as shown, so the book is asked for the shown text in
    // those two cases alone.
    const bool shown = std::holds_alternative<book::TextValue>(v) || std::holds_alternative<book::ErrorValue>(v);
    std::string out;
    append_value_text(out, v, shown ? book.text(sheet, row, col) : std::string());
    return out;
}

std::uint32_t row_below_clip(const Clip& clip, std::uint32_t row) {
    // A clip without rows still takes up one row. With 3 rows pasted at row 4 the next entry
    // starts at row 7.
    const std::uint64_t rows = std::max<std::size_t>(clip.texts.size(), 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(row + rows, LAST_ROW));
}

// The four text blocks and the styles are filled in step, one entry each per cell, because
// `paste_edits` finds a cell's format and style by the same row and column as its input. A cell
// added to one of them and not to the others would shift all that follow it.
Clip read_clip(const book::Book& book, std::uint32_t sheet, const grid::Range& r) {
    Clip c{.sheet = sheet, .row = r.first_row, .col = r.first_col};
    auto styles = book.range_styles(sheet, r.first_row, r.first_col, r.last_row, r.last_col);
    const book::CellBlock cells = book.range_block(sheet, r.first_row, r.first_col, r.last_row, r.last_col);
    const std::size_t rows = r.last_row - r.first_row + 1, width = r.last_col - r.first_col + 1;
    // Eight bytes a cell is only a first guess at the size; the buffers grow when it is too small,
    // and `trim` returns the excess at the end.
    c.texts.reserve(rows, rows * width, rows * width * 8);
    c.inputs.reserve(rows, rows * width, rows * width * 8);
    c.formats.reserve(rows, rows * width, 0);
    c.values.reserve(rows, rows * width, rows * width * 8);
    c.styles.reserve(rows);
    // `k` counts cells row by row, in step with `styles` and `cells`. Both are checked against
    // their size before use, so a result shorter than the range reads as blanks and default
    // styles.
    std::size_t k = 0;
    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
        c.texts.add_row();
        c.inputs.add_row();
        c.formats.add_row();
        c.values.add_row();
        auto& line_styles = c.styles.emplace_back();
        line_styles.reserve(width);
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col, ++k) {
            // An empty cell without a format copies as blanks; a text's value is its shown text.
            const bool read = k < cells.size();
            const book::CellValue value = read ? cells.value(k) : book::CellValue{};
            const std::string_view format = read ? cells.format(k) : std::string_view();
            if (std::holds_alternative<book::EmptyValue>(value) && format.empty()) {
                c.texts.add({});
                c.inputs.add({});
                c.formats.add({});
                c.values.add({});
            } else {
                // The value is written straight into the block's buffer, which spares a temporary
                // string for every cell.
                c.values.add_written([&](std::string& out) { append_value_text(out, value, cells.text(k)); });
                c.texts.add(cells.text(k));
                c.inputs.add(cells.input(k));
                c.formats.add(format);
            }
            // Outside the branch above on purpose: a blank cell may still carry a style, and it
            // has to be copied too. Moving is fine since each `k` is visited once.
            line_styles.push_back(k < styles.size() ? std::move(styles[k]) : CellStyle{});
        }
    }
    for (CellTexts* t : {&c.texts, &c.inputs, &c.formats, &c.values}) t->trim();
    // Built from the shown texts, not the inputs. This is the string `matching_clip` later
    // compares with the clipboard.
    c.text = c.texts.tsv();
    return c;
}

// A single pass with two states, inside and outside quotes. For x, tab, "a""b", LF the result is
// one row with the cells x and a"b. Tabs and line ends inside quotes are kept as part of the cell,
// and a quote that is never closed runs to the end of the text.
book::Result<grid::Block> parse_tsv(std::string_view text, const Cancel* cancel) {
    grid::Block rows;
    std::vector<std::string> row;
    std::string cell;
    std::uint64_t cells = 0;
    bool quoted = false;
    bool cell_started = false;  // a character of this cell was read
    const auto end_cell = [&]() -> bool {
        row.push_back(std::move(cell));
        // A moved-from string has no promised content, so it is emptied before the next cell is
        // collected.
        cell.clear();
        cell_started = false;
        // The cell is counted after it is stored: number 200,000 still passes, and the one after
        // it makes the caller refuse the whole text.
        return ++cells <= PASTE_CELLS;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (cancel && i % CANCEL_EVERY == 0 && cancel->requested()) return std::unexpected(std::string(CANCELLED_TEXT));
        const char ch = text[i];
        if (quoted) {
            if (ch == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    // `cell_started` stays true here, so whatever follows the closing quote joins
                    // the same cell and a further quote is taken literally: "a"b" reads as ab".
                    quoted = false;
                }
            } else {
                cell.push_back(ch);
            }
            continue;
        }
        if (ch == '\t') {
            if (!end_cell()) return std::unexpected(std::string(PASTE_TOO_LARGE_TEXT));
        } else if (ch == '\n') {
            if (!end_cell()) return std::unexpected(std::string(PASTE_TOO_LARGE_TEXT));
            rows.push_back(std::move(row));
            row.clear();
        } else if (ch == '\r') {
            // dropped outside quotes
        } else if (ch == '"' && !cell_started && cell.empty()) {
            quoted = true;
            cell_started = true;
        } else {
            cell.push_back(ch);
            cell_started = true;
        }
    }
    // Closes a last row that has no LF. A text ending in LF adds no empty row, an empty text gives
    // no rows, and a lone pair of quotes still counts as one empty cell because `cell_started` is
    // set.
    if (!row.empty() || cell_started || !cell.empty()) {
        if (!end_cell()) return std::unexpected(std::string(PASTE_TOO_LARGE_TEXT));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string normalised_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // Skips the LF of a CR LF pair, so that the pair gives one LF and not two: a CR LF b
            // CR LF becomes a LF b.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return std::string(trimmed_line_ends(out));
}

namespace {

// The edits of pasting `source` (a parsed text's cells or the clip's inputs).
template <typename Rows>
book::Result<Pasted> paste_edits(const Rows& source, const Clip* clip, std::uint32_t sheet, const grid::Range& target,
                                 const Cancel* cancel) {
    // At least 1 by 1, even for an empty source, so the remainders and divisions below never meet
    // a zero. Such a source yields no edits.
    const std::uint64_t rows = std::max<std::size_t>(source.size(), 1);
    std::uint64_t cols = 1;
    std::uint64_t source_cells = 0;
    for (std::size_t r = 0; r < source.size(); ++r) {
        cols = std::max<std::uint64_t>(cols, source[r].size());
        source_cells += source[r].size();
    }
    const std::uint64_t R = std::uint64_t(target.last_row) - target.first_row + 1;
    const std::uint64_t C = std::uint64_t(target.last_col) - target.first_col + 1;
    std::uint64_t rep_rows = 1, rep_cols = 1;
    // The block repeats only when it is smaller than the target and fits both sides a whole number
    // of times. A 2 by 3 block fills a 4 by 6 target as 2 by 2 copies; in a 4 by 7 target it goes
    // in once at the top left. A target over PASTE_CELLS also gets a single copy.
    if (R * C <= PASTE_CELLS && rows * cols < R * C && R % rows == 0 && C % cols == 0) {
        rep_rows = R / rows;
        rep_cols = C / cols;
    }
    // Counts the cells that rows really have, not the full rectangle, and comes before the reserve
    // so that an oversized paste allocates nothing for edits.
    if (source_cells * rep_rows * rep_cols > PASTE_CELLS) return std::unexpected(std::string(PASTE_TOO_LARGE_TEXT));
    Pasted out;
    out.edits.reserve(static_cast<std::size_t>(source_cells * rep_rows * rep_cols));
    for (std::uint64_t br = 0; br < rep_rows; ++br)
        for (std::uint64_t bc = 0; bc < rep_cols; ++bc)
            for (std::size_t ri = 0; ri < source.size(); ++ri) {
                if (cancel && cancel->requested()) return std::unexpected(std::string(CANCELLED_TEXT));
                const std::uint64_t row = target.first_row + br * rows + ri;
                for (std::size_t ci = 0; ci < source[ri].size(); ++ci) {
                    // Repeats step by the widest row. A shorter row gets no edits for its missing
                    // cells, so what is under them stays as it was.
                    const std::uint64_t col = target.first_col + bc * cols + ci;
                    // Row and column are 64-bit, so adding the offset cannot wrap round to a valid
                    // cell. Cells past the edge are counted and skipped; they do not fail the
                    // paste.
                    if (row > LAST_ROW || col > LAST_COL) {
                        ++out.left_out;
                        continue;
                    }
                    Edit e{
                        .sheet = sheet, .row = static_cast<std::uint32_t>(row), .col = static_cast<std::uint32_t>(col)};
                    if (clip) {
                        // The distance from the cell's own place in the copied block to where it
                        // lands. A formula copied from row 2 and pasted at row 5 moves by 3.
                        // Signed, because a paste may go up or left.
                        const std::int64_t dr = std::int64_t(row) - (std::int64_t(clip->row) + std::int64_t(ri));
                        const std::int64_t dc = std::int64_t(col) - (std::int64_t(clip->col) + std::int64_t(ci));
                        e.input = refs::shift_formula(source[ri][ci], dr, dc);
                        if (const auto format = clip->formats.at(ri, ci)) e.format = std::string(*format);
                        if (ri < clip->styles.size() && ci < clip->styles[ri].size()) e.style = clip->styles[ri][ci];
                    } else {
                        e.input = std::string(source[ri][ci]);
                    }
                    out.edits.push_back(std::move(e));
                }
            }
    // Covers the full rectangle of all repeats, gaps of short rows included, and is cut at the
    // sheet's edge.
    out.range = {target.first_row, target.first_col,
                 static_cast<std::uint32_t>(std::min<std::uint64_t>(target.first_row + rows * rep_rows - 1, LAST_ROW)),
                 static_cast<std::uint32_t>(std::min<std::uint64_t>(target.first_col + cols * rep_cols - 1, LAST_COL))};
    return out;
}

}  // namespace

book::Result<Pasted> prepare_paste(std::string_view text, const Clip* clip, std::uint32_t sheet,
                                   const grid::Range& target, const Cancel* cancel) {
    // With a clip the text is not looked at, so the NUL check and parsing below apply to outside
    // text only.
    if (clip) return paste_edits(clip->inputs, clip, sheet, target, cancel);
    // The kernel takes no NUL in a cell; refusing here keeps the paste whole.
    if (text.find('\0') != std::string_view::npos) return std::unexpected(std::string(PASTE_NUL_TEXT));
    // The corrected text is a temporary, which is enough here: `parse_tsv` copies characters into
    // its own strings, so the rows do not refer back to it.
    auto rows = parse_tsv(well_formed(text), cancel);
    if (!rows) return std::unexpected(rows.error());
    return paste_edits(*rows, nullptr, sheet, target, cancel);
}

book::Result<PasteDone> paste_on_book(book::Book& book, std::string_view text, const Clip* clip, std::uint32_t sheet,
                                      const grid::Range& target, std::vector<SheetCell>& cells_to_check,
                                      const Cancel* cancel, std::atomic<std::uint64_t>* progress) {
    auto pasted = prepare_paste(text, clip, sheet, target, cancel);
    // An error result means the paste was refused or cancelled while being prepared, before any
    // write. What the writing itself gave is in `applied`.
    if (!pasted) return std::unexpected(pasted.error());
    PasteDone done{.range = pasted->range, .left_out = pasted->left_out};
    done.applied = apply_in_blocks(book, std::move(pasted->edits), cells_to_check, cancel, progress);
    return done;
}

std::string App::copy_selection() {
    const grid::Range sel = sel_areas().back();
    auto [used_rows, used_cols] = book.used_range(active_sheet);
    grid::Range r = sel;
    // `used_cols` is a count, hence the - 1. With 5 used columns a selection from column 0 to the
    // sheet's edge ends at column 4, while one starting at column 7 keeps that single column.
    r.last_col = std::min(r.last_col, std::max(used_cols, r.first_col + 1) - 1);
    r.last_col = std::min(r.last_col, r.first_col + COPY_COLS - 1);
    const std::uint64_t n = r.last_col - r.first_col + 1;
    // The row limit depends on the width, so the columns have to be cut first: 1,001 columns leave
    // 100,000 / 1,001 = 99 rows, 5 columns leave 20,000.
    r.last_row = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {r.last_row, std::max(used_rows, r.first_row + 1) - 1, r.first_row + COPY_CELLS / n - 1}));
    Clip c = read_clip(book, active_sheet, r);
    sync_cols();
    const grid::Axis* axis = active_sheet < col_axes.size() ? &col_axes[active_sheet] : nullptr;
    for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
        if (!axis) {
            c.widths.push_back(0);
        } else if (axis->hidden.contains(col)) {
            c.widths.push_back(0);
        } else {
            const auto at = axis->sizes.find(col);
            c.widths.push_back(at != axis->sizes.end() ? at->second : axis->default_size);
        }
    }
    // Copying the same text from the same place again replaces the older entry and moves it to the
    // front. Equal text from another cell or sheet remains a separate entry.
    std::erase_if(clips, [&](const SharedClip& old) {
        return old->text == c.text && old->sheet == c.sheet && old->row == c.row && old->col == c.col;
    });
    // `clip` and the panel share one immutable block, so an entry dropped from the panel stays
    // alive while `clip` still points to it.
    clip = shared_clip(std::move(c));
    clips.insert(clips.begin(), clip);
    if (clips.size() > PANEL_CLIPS) clips.resize(PANEL_CLIPS);
    return clip->text;
}

SharedClip App::matching_clip(std::string_view text) const {
    // Both sides are normalised, because either may end in line ends or hold CR LF inside a cell.
    if (clip && normalised_line_ends(clip->text) == normalised_line_ends(text)) return clip;
    return nullptr;
}

}  // namespace tavrinel_vizaza::app
