// Paste Special's work: the edits of each way of pasting the copied block
// (parts of it, arithmetic with the cells there, blanks skipped,
// transposed), links to the copied cells, the copied column widths, and a
// paste made again another way from its options button.
#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

// The ways of pasting, by the dialog's codes.
namespace what {
// ALL and NO_BORDERS carry the input, the number format and the style, while the two CODES ways
// carry a number format without the style. prepare_special has no case for WIDTHS, so its callers
// must send that code to paste_col_widths first.
inline constexpr std::uint8_t ALL = 0, VALUES = 1, FORMULAS = 2, FORMATS = 3, VALUES_AND_CODES = 5,
                              FORMULAS_AND_CODES = 6, NO_BORDERS = 7, WIDTHS = 8;
}

template <typename T>
const T* at(const Grid<T>& grid, std::size_t row, std::size_t col) {
    // Rows may differ in length, so the column is checked against its own row. The pointer leads
    // into the grid and is good only while the grid stays unchanged.
    if (row >= grid.size() || col >= grid[row].size()) return nullptr;
    return &grid[row][col];
}

// A cell the clip does not hold reads as an empty text, the same as a blank one.
std::string text_at(const CellTexts& texts, std::size_t row, std::size_t col) {
    return std::string(texts.at(row, col).value_or(std::string_view()));
}

// The place a cell is copied from and the place it goes to are kept apart, which lets one cell
// fill many and lets a transposed paste swap only the offsets.
struct Position {
    std::size_t row, col;          // in the block
    std::uint32_t dr = 0, dc = 0;  // from the target's corner
};

// Names are read by code point, so a name such as Лист1 passes without quotes. A space, a
// punctuation mark or an empty name fails, and link_input then quotes it.
bool alphanumeric(std::string_view name) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(name, pos);
        if (!tavrinel_unicode::props::is_alphabetic(c) && !tavrinel_unicode::props::is_numeric(c)) return false;
    }
    return !name.empty();
}

}  // namespace

// Operation 1 adds, 2 subtracts, 3 multiplies and anything above divides; 0 just gives the source
// number.
std::string paste_special::op_input(std::uint8_t operation, std::string_view input, double target, double source) {
    // Slot 0 is filler that keeps the signs aligned with the operation codes, since operation 0
    // returns before the table is read.
    constexpr char SYMBOLS[] = {'+', '+', '-', '*', '/'};
    if (operation == 0) return fill::number_input(source);
    // A formula in the target stays a formula and takes the number as an operand, so the target
    // number is not used. Multiplying =A1+1 by 2 gives =(A1+1)*2; without the brackets only the 1
    // would be doubled.
    if (!input.empty() && input.front() == '=')
        return "=(" + std::string(input.substr(1)) + ")" + SYMBOLS[std::min<std::uint8_t>(operation, 4)] +
               fill::number_input(source);
    switch (operation) {
        case 1:
            return fill::number_input(target + source);
        case 2:
            return fill::number_input(target - source);
        case 3:
            return fill::number_input(target * source);
        default:
            // Dividing by exactly 0 shows the error the formula gives.
            if (source == 0) return "=" + fill::number_input(target) + "/0";
            return fill::number_input(target / source);
    }
}

std::string paste_special::link_input(std::optional<std::string_view> sheet, std::uint32_t row, std::uint32_t col,
                                      bool absolute) {
    const std::string dollar = absolute ? "$" : "";
    const std::string ref = dollar + grid::col_name(col) + dollar + std::to_string(row + 1);
    if (!sheet) return "=" + ref;
    if (alphanumeric(*sheet)) return "=" + std::string(*sheet) + "!" + ref;
    std::string quoted;
    // An apostrophe inside a quoted name has to be doubled or it would end the name: the sheet
    // Q1's data gives ='Q1''s data'!B3. Going byte by byte is fine in UTF-8, where no part of a
    // longer character equals an apostrophe.
    for (const char c : *sheet) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return "='" + quoted + "'!" + ref;
}

// The plan is worked out without changing the book or the clip, which lets the same function serve
// both the direct paste and the background job. The one error it returns is a cancelled run; cells
// that cannot be pasted are left out.
book::Result<SpecialPlan> prepare_special(const book::Book& book, std::uint32_t sheet, const grid::Range& target,
                                          const Clip& clip, const PasteChoice& choice, const Cancel* cancel) {
    const grid::Range sel = grid::Range::make(target.first_row, target.first_col, target.last_row, target.last_col);
    const std::uint32_t top = sel.first_row, left = sel.first_col;
    const std::uint64_t sel_rows = std::uint64_t{sel.last_row} - sel.first_row + 1;
    const std::uint64_t sel_cols = std::uint64_t{sel.last_col} - sel.first_col + 1;
    std::vector<Position> positions;
    const bool one_cell = clip.inputs.size() == 1 && clip.inputs[0].size() == 1;
    // With a single target cell the ordinary branch below gives the same one position.
    if (one_cell && sel_rows * sel_cols >= 2) {
        // One copied cell fills the selection, at most so many cells.
        for (std::uint64_t r = 0; r < sel_rows && positions.size() < MAX_SPECIAL_FILL_CELLS; ++r)
            for (std::uint64_t c = 0; c < sel_cols && positions.size() < MAX_SPECIAL_FILL_CELLS; ++c)
                positions.push_back({0, 0, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
    } else {
        for (std::size_t i = 0; i < clip.inputs.size(); ++i)
            for (std::size_t j = 0; j < clip.inputs[i].size(); ++j) {
                const auto di = static_cast<std::uint32_t>(i), dj = static_cast<std::uint32_t>(j);
                // Transposing swaps the target offsets and leaves the source indices alone: the
                // copied cell in row 0, column 2 lands two rows down in the first column.
                positions.push_back(choice.transpose ? Position{i, j, dj, di} : Position{i, j, di, dj});
            }
    }
    // Pasting formats alone ignores the chosen arithmetic.
    const bool operate = choice.operation != 0 && choice.what != what::FORMATS;
    SpecialPlan plan;
    std::uint64_t rows_used = 0, cols_used = 0;
    for (const Position& p : positions) {
        if (cancel && cancel->requested()) return std::unexpected(std::string(CANCELLED_TEXT));
        const std::uint64_t tr64 = std::uint64_t{top} + p.dr, tc64 = std::uint64_t{left} + p.dc;
        // Cells past the sheet's edge are dropped one at a time, because a later position may
        // still fit.
        if (tr64 > LAST_ROW || tc64 > LAST_COL) continue;
        // The extent is counted before blanks are skipped, so the resulting range spans the whole
        // block and not just the cells written.
        rows_used = std::max<std::uint64_t>(rows_used, p.dr + 1ull);
        cols_used = std::max<std::uint64_t>(cols_used, p.dc + 1ull);
        const std::string input = text_at(clip.inputs, p.row, p.col);
        if (choice.skip_blanks && input.empty()) continue;
        const auto tr = static_cast<std::uint32_t>(tr64), tc = static_cast<std::uint32_t>(tc64);
        Edit e;
        e.sheet = sheet;
        e.row = tr;
        e.col = tc;
        if (operate) {
            // A blank source counts as 0 in the arithmetic: adding it keeps the number, dividing
            // by it gives the division error.
            double source = 0;
            if (!input.empty()) {
                // The number comes from the copied values, so a copied formula takes part with its
                // result. A source that is not a number leaves its target cell alone.
                const auto parsed = fill::parse_number(text_at(clip.values, p.row, p.col));
                if (!parsed) continue;
                source = *parsed;
            }
            const book::CellValue value = book.value(sheet, tr, tc);
            // An empty target counts as 0 too, while a text or another value that is not a number
            // is left untouched.
            double number = 0;
            if (const double* n = std::get_if<double>(&value))
                number = *n;
            else if (!std::holds_alternative<book::EmptyValue>(value))
                continue;
            // The edit sets an input and names no format or style.
            e.input = paste_special::op_input(choice.operation, book.input(sheet, tr, tc), number, source);
            plan.edits.push_back(std::move(e));
            continue;
        }
        const std::int64_t sr = std::int64_t{clip.row} + static_cast<std::int64_t>(p.row);
        const std::int64_t sc = std::int64_t{clip.col} + static_cast<std::int64_t>(p.col);
        // A formula moves by the distance between its own source and target cells: copied from row
        // 2 and pasted in row 7, it shifts by 5. The numbers are signed because a paste may go up
        // or left.
        const auto shifted = [&] { return refs::shift_formula(input, std::int64_t{tr} - sr, std::int64_t{tc} - sc); };
        const std::optional<std::string_view> format = clip.formats.at(p.row, p.col);
        const CellStyle* style = at(clip.styles, p.row, p.col);
        switch (choice.what) {
            case what::ALL:
            case what::NO_BORDERS:
                e.input = shifted();
                if (format) e.format = std::string(*format);
                if (style) {
                    e.style = *style;
                    // The borders are cleared in the edit's own copy of the style, so the clip
                    // keeps them for the next paste.
                    if (choice.what == what::NO_BORDERS) e.style->borders = {};
                }
                break;
            case what::VALUES:
                e.input = text_at(clip.values, p.row, p.col);
                break;
            case what::FORMULAS:
                e.input = shifted();
                break;
            case what::FORMATS:
                if (format) e.format = std::string(*format);
                if (style) e.style = *style;
                break;
            case what::VALUES_AND_CODES:
                e.input = text_at(clip.values, p.row, p.col);
                if (format) e.format = std::string(*format);
                break;
            case what::FORMULAS_AND_CODES:
                e.input = shifted();
                if (format) e.format = std::string(*format);
                break;
            // An unknown code yields no edits, though its positions still count in the range.
            default:
                continue;
        }
        plan.edits.push_back(std::move(e));
    }
    // From top row 4 with 3 rows used, the last row is 4 + 3 - 1 = 6. At least one row and column
    // are assumed, so the subtraction cannot wrap when no position fitted.
    plan.range = {
        top, left,
        static_cast<std::uint32_t>(std::min<std::uint64_t>(top + std::max<std::uint64_t>(rows_used, 1) - 1, LAST_ROW)),
        static_cast<std::uint32_t>(
            std::min<std::uint64_t>(left + std::max<std::uint64_t>(cols_used, 1) - 1, LAST_COL))};
    return plan;
}

std::optional<std::string> App::paste_special_ex(std::uint8_t kind, bool transpose, std::uint8_t operation,
                                                 bool skip_blanks) {
    // Widths and links are sent off first, since they follow their own path and check for a
    // missing clip themselves.
    if (kind == what::WIDTHS) return paste_col_widths();
    if (kind == PASTE_LINK) return paste_link();
    if (!clip) return std::string(NOTHING_COPIED_TEXT);
    const SharedClip source = clip;
    auto plan = prepare_special(book, active_sheet, selection(), *source,
                                PasteChoice{transpose, skip_blanks, operation, kind}, nullptr);
    if (!plan) return plan.error();
    // The selection takes the plan's range before apply runs, so it shows the target block even if
    // apply then fails. The mark below reads its range from this selection.
    anchor = {plan->range.first_row, plan->range.first_col};
    cursor = {plan->range.last_row, plan->range.last_col};
    extra_areas.clear();
    if (plan->edits.empty()) return std::nullopt;
    const OwnStepName named(*this, step_names::PASTE_SPECIAL);
    if (auto failed = apply(std::move(plan->edits))) return failed;
    // The mark is made after apply so that it holds the revision the paste left behind; repaste
    // compares against it and refuses once anything else has been edited.
    paste_mark = PasteMark{selection(), active_sheet, edit_revision};
    return std::nullopt;
}

std::optional<std::string> App::paste_special_interactive(std::uint8_t kind, std::uint8_t operation, bool skip_blanks,
                                                          bool transpose) {
    // A new paste is refused while a bulk job is present.
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    // Both sizes matter, because one copied cell can fill a very large selection.
    const bool small = clip && clip_cells(*clip) <= FOREGROUND_CELLS && selection_cells() <= FOREGROUND_CELLS;
    if (!clip || small || kind == PASTE_LINK || kind == what::WIDTHS)
        return paste_special_ex(kind, transpose, operation, skip_blanks);
    // The job reads only its copy of the workbook and of the clip.
    return start_bulk_edits(std::string(PASTING_NAME),
                            [source = clip, sheet = active_sheet, target = selection(),
                             choice = PasteChoice{transpose, skip_blanks, operation, kind}](
                                const book::Book& copy, const Cancel& cancel) -> book::Result<Prepared> {
                                // The cancel flag is passed on and looked at for every position,
                                // so a long paste can stop in the middle of its planning.
                                auto plan = prepare_special(copy, sheet, target, *source, choice, &cancel);
                                if (!plan) return std::unexpected(plan.error());
                                // The selection and the paste mark travel in the result because
                                // the job does not capture the App. They match what
                                // paste_special_ex sets directly.
                                Prepared p;
                                p.edits = std::move(plan->edits);
                                p.sheet = sheet;
                                p.anchor = {plan->range.first_row, plan->range.first_col};
                                p.cursor = {plan->range.last_row, plan->range.last_col};
                                p.paste_mark = true;
                                p.in_blocks = true;
                                return p;
                            });
}

std::optional<std::string> App::paste_link() {
    if (!clip) return std::string(NOTHING_COPIED_TEXT);
    const SharedClip source = clip;
    commit_edit(0, 0);
    const grid::Range sel = selection();
    const std::size_t rows = source->inputs.size(), width = source->inputs.width();
    // A single copied cell is linked with fixed references, as in =$B$3, and a block with relative
    // ones, as in =B3.
    const bool absolute = rows == 1 && width == 1;
    std::optional<std::string> name;
    // The sheet's name goes into the links only when the copy came from another sheet.
    if (source->sheet != active_sheet) name = book.sheet_name(source->sheet);
    std::vector<Edit> edits;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < width; ++c) {
            const std::uint64_t tr = std::uint64_t{sel.first_row} + r, tc = std::uint64_t{sel.first_col} + c;
            if (tr > LAST_ROW || tc > LAST_COL) continue;
            Edit e;
            e.input = paste_special::link_input(name, source->row + static_cast<std::uint32_t>(r),
                                                source->col + static_cast<std::uint32_t>(c), absolute);
            e.sheet = active_sheet;
            e.row = static_cast<std::uint32_t>(tr);
            e.col = static_cast<std::uint32_t>(tc);
            edits.push_back(std::move(e));
        }
    if (edits.empty()) return std::nullopt;
    if (auto failed = apply(std::move(edits))) return failed;
    anchor = {sel.first_row, sel.first_col};
    // Some edit was made by now, so rows and width are at least 1 and taking 1 away cannot wrap.
    // The end is held to the sheet because links past the edge were left out.
    cursor = {static_cast<std::uint32_t>(std::min<std::uint64_t>(sel.first_row + rows - 1, LAST_ROW)),
              static_cast<std::uint32_t>(std::min<std::uint64_t>(sel.first_col + width - 1, LAST_COL))};
    extra_areas.clear();
    paste_mark = PasteMark{selection(), active_sheet, edit_revision};
    return std::nullopt;
}

std::optional<std::string> App::paste_col_widths() {
    if (!clip) return std::string(NOTHING_COPIED_TEXT);
    const SharedClip source = clip;
    const std::uint32_t left = selection().first_col;
    const float standard = col_axes[active_sheet].default_size;
    // A refusal part-way puts the workbook back: the paste changes nothing.
    return whole_book_step([&]() -> book::Result<> {
        for (std::size_t i = 0; i < source->widths.size(); ++i) {
            const std::uint64_t col = std::uint64_t{left} + i;
            if (col > LAST_COL) break;
            const double w = source->widths[i];
            // A width within half a unit of the active sheet's standard is passed on as -1 in
            // place of a count of characters.
            double characters = -1;
            if (std::fabs(w - standard) > 0.5) {
                // Turns a width on screen back into characters: 75 gives (75 - 5) / 7 = 10 and 6
                // gives 6 / 12 = 0.5. The two branches meet at 12, where both give 1. Rounding to
                // hundredths makes 70 come out as 9.29.
                const double raw = w < 12 ? w / 12 : (w - 5) / 7;
                characters = std::round(raw * 100) / 100;
            }
            book.invalidate();
            if (auto done = book::set_col_width(book, active_sheet, static_cast<std::uint32_t>(col), characters); !done)
                return done;
        }
        return {};
    });
}

std::optional<std::string> App::repaste(std::uint8_t kind, bool transpose) {
    if (!paste_mark) return std::string(NO_PASTE_TEXT);
    const PasteMark mark = *paste_mark;
    // The paste can be redone only on its own sheet and while the revision is still the one it
    // left; otherwise the undo below would take back some other change.
    if (mark.sheet != active_sheet || mark.revision != edit_revision) return std::string(PASTE_CHANGED_TEXT);
    commit_edit(0, 0);
    if (!undo_step()) return std::string(PASTE_CHANGED_TEXT);
    // The marked range becomes the target again after the undo, so one cell pasted over many fills
    // the same cells the second time.
    anchor = {mark.range.first_row, mark.range.first_col};
    cursor = {mark.range.last_row, mark.range.last_col};
    extra_areas.clear();
    // The new paste runs with no arithmetic and without skipping blanks, whatever the first one
    // used.
    return paste_special_ex(kind, transpose, 0, false);
}

}  // namespace tavrinel_vizaza::app
