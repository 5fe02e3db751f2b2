// The ribbon's format commands: font toggles, alignment, indent, sizes,
// colours, borders, clearing, the painter, auto-fit, freezing, and removing
// links or notes. Each style command writes only the cells it changes, in
// one step.
#include <algorithm>
#include <array>
#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// The font sizes the grow and shrink buttons step through, in points.
constexpr std::array<double, 16> STANDARD_SIZES = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr double DEFAULT_POINTS = 11;
constexpr std::uint8_t MAX_INDENT = 15;
constexpr std::uint8_t LEFT = 1;

constexpr std::string_view FREEZE_A1_TEXT =
    "Выделите ячейку ниже и правее закрепляемых строк и столбцов / select a cell below and right of the panes";
constexpr std::string_view NO_LINKS_TEXT = "В выделении нет гиперссылок / no links in the selection";
constexpr std::string_view NO_NOTES_TEXT = "В выделении нет примечаний / no notes in the selection";

// The size a step chooses, in hundredths; none at either end of the list.
std::optional<std::uint32_t> stepped_size(std::uint32_t size, bool grow) {
    // A stored size of 0 means that none is set, so stepping starts from 11 points.
    const double s = size == 0 ? DEFAULT_POINTS : size / 100.0;
    if (grow) {
        // The nudge of one hundredth keeps a listed size from finding itself again through
        // rounding. 1100 searches from 11.01 and gives 1200, while an unlisted 1050 gives 1100.
        // The check against the largest size ensures that upper_bound finds an entry.
        const double from = s + 0.01;
        if (from >= STANDARD_SIZES.back()) return std::nullopt;
        const auto next = std::upper_bound(STANDARD_SIZES.begin(), STANDARD_SIZES.end(), from);
        return static_cast<std::uint32_t>(*next * 100);
    }
    // The mirror of growing: 1100 searches from 10.99, lower_bound stops at 11, and the entry
    // before it gives 1000.
    const double from = s - 0.01;
    // Also guards std::prev: past this test lower_bound cannot return the first entry.
    if (from <= STANDARD_SIZES.front()) return std::nullopt;
    auto below = std::lower_bound(STANDARD_SIZES.begin(), STANDARD_SIZES.end(), from);
    return static_cast<std::uint32_t>(*std::prev(below) * 100);
}

}  // namespace

// Gates run_format, which returns at once for a tag not listed here. A new format command
// therefore needs both its tag in this list and a branch in the visitor.
bool format_command(const Cmd& c) {
    switch (c.tag()) {
        case 56:   // Bold
        case 57:   // Italic
        case 58:   // Underline
        case 59:   // Strikethrough
        case 60:   // WrapText
        case 61:   // AlignHorizontal
        case 62:   // AlignVertical
        case 63:   // Indent
        case 64:   // FontSize
        case 65:   // FontSizeStep
        case 66:   // FontColor
        case 67:   // FillColor
        case 68:   // Borders
        case 69:   // ClearFormats
        case 70:   // ClearAll
        case 71:   // FormatPainter
        case 78:   // AutoFit
        case 82:   // FreezePanes
        case 83:   // FreezeAt
        case 112:  // ClearLinks
        case 113:  // ClearNotes
        case 139:  // Decimals
        case 165:  // BorderDraw
            return true;
        default:
            return false;
    }
}

std::optional<std::string> App::run_format(const Cmd& command) {
    if (!format_command(command)) return {};
    // Done before any style is read, so that text still being typed goes into the book ahead of
    // the format change.
    commit_edit(0, 0);
    const std::uint8_t tag = command.tag();
    // Wrapping and font size change how tall the text is, so a row fit is requested for the target
    // as well. The request is only stored here, not carried out.
    if (tag == 60 || tag == 64 || tag == 65)
        if (auto target = style_target()) fit_rows_request = FitRequest{active_sheet, *target};
    // More decimals widen the columns nobody sized.
    if (std::holds_alternative<cmd::Decimals>(command))
        if (auto target = style_target())
            widen_request = WidenRequest{active_sheet, target->first_row, target->first_col,
                                         std::pair{target->last_row, target->last_col}};
    // A toggle or step is decided once, by the active cell as the ribbon shows it.
    const Cell at = active_cell();
    const CellStyle active = book::cell_style(book, active_sheet, at.row, at.col);
    using Change = std::function<void(CellStyle&)>;
    // The new value is the opposite of the active cell's and goes to the whole target. If the
    // active cell is bold and its neighbours are not, the command makes all of them not bold
    // rather than flipping each one.
    const auto set_flag = [&](bool CellStyle::*flag) -> std::optional<std::string> {
        const bool on = !(active.*flag);
        return restyle([&](CellStyle& s) { s.*flag = on; });
    };
    // Each `if constexpr` branch is compiled only for its own command type, so a command runs just
    // the branch that matches it; a type with no branch reaches the empty result at the end.
    return std::visit(
        [&](const auto& c) -> std::optional<std::string> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::Bold>) return set_flag(&CellStyle::bold);
            if constexpr (std::is_same_v<T, cmd::Italic>) return set_flag(&CellStyle::italic);
            if constexpr (std::is_same_v<T, cmd::Underline>) return set_flag(&CellStyle::underline);
            if constexpr (std::is_same_v<T, cmd::Strikethrough>) return set_flag(&CellStyle::strike);
            if constexpr (std::is_same_v<T, cmd::WrapText>) return set_flag(&CellStyle::wrap);
            if constexpr (std::is_same_v<T, cmd::AlignHorizontal>) {
                // Choosing the alignment the active cell already has returns the target to 0, the
                // unset alignment.
                const std::uint8_t a = c.alignment == active.h_align ? 0 : c.alignment;
                return restyle([a](CellStyle& s) { s.h_align = a; });
            }
            if constexpr (std::is_same_v<T, cmd::AlignVertical>) {
                const std::uint8_t a = c.alignment == active.v_align ? 0 : c.alignment;
                return restyle([a](CellStyle& s) { s.v_align = a; });
            }
            if constexpr (std::is_same_v<T, cmd::Indent>) {
                const bool more = c.increase;
                // Unlike the toggles, this starts from each cell's own indent, so differences
                // between cells survive until they meet 0 or the maximum.
                return restyle(Change([more](CellStyle& s) {
                    if (!more) {
                        if (s.indent > 0) --s.indent;
                        return;
                    }
                    // Alignment codes 0 and 1 both become left before the indent grows; higher
                    // codes stay as they are.
                    if (s.h_align <= LEFT) s.h_align = LEFT;
                    // The sum is made in int and capped before it is narrowed: 15 + 1 gives 16,
                    // stored as 15.
                    s.indent = static_cast<std::uint8_t>(std::min<int>(s.indent + 1, MAX_INDENT));
                }));
            }
            if constexpr (std::is_same_v<T, cmd::FontSize>) {
                // A size past what the kernel keeps is not a size.
                if (!std::isfinite(c.size) || c.size <= 0 || c.size > 409) return {};
                // Rounded rather than cut, as the product may fall just under the whole number:
                // 10.5 points is stored as 1050.
                const auto size = static_cast<std::uint32_t>(std::lround(c.size * 100));
                return restyle([size](CellStyle& s) { s.size = size; });
            }
            if constexpr (std::is_same_v<T, cmd::FontSizeStep>) {
                // The step is worked out from the active cell, and the one result goes to the
                // whole target: with 11 active and 20 beside it, growing sets both to 12.
                const auto size = stepped_size(active.size, c.larger);
                if (!size) return {};
                return restyle([s2 = *size](CellStyle& s) { s.size = s2; });
            }
            if constexpr (std::is_same_v<T, cmd::FontColor>) {
                // A chosen colour is remembered for next time. A command without one clears the
                // cells' colour but leaves the remembered one alone.
                if (c.color) font_color = *c.color;
                return restyle([color = c.color](CellStyle& s) { s.color = color; });
            }
            if constexpr (std::is_same_v<T, cmd::FillColor>) {
                if (c.color) fill_color = *c.color;
                return restyle([color = c.color](CellStyle& s) { s.fill = color; });
            }
            if constexpr (std::is_same_v<T, cmd::Borders>) return borders(c.border);
            // Both commands reset the number format and the style of each target cell; they differ
            // only in whether an input is set.
            if constexpr (std::is_same_v<T, cmd::ClearFormats> || std::is_same_v<T, cmd::ClearAll>) {
                auto targets = style_targets();
                if (!targets) return targets.error();
                std::vector<Edit> edits;
                for (const grid::Range& r : *targets)
                    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
                        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
                            Edit e{.format = std::string(),
                                   .style = CellStyle{},
                                   .sheet = active_sheet,
                                   .row = row,
                                   .col = col};
                            // An empty input erases the content. ClearFormats leaves the field
                            // unset, so values and formulas stay.
                            if constexpr (std::is_same_v<T, cmd::ClearAll>) e.input = std::string();
                            edits.push_back(std::move(e));
                        }
                return apply(std::move(edits));
            }
            if constexpr (std::is_same_v<T, cmd::FormatPainter>) {
                brush_keep = false;
                // A second press while a brush is loaded puts it down instead of picking up a new
                // format.
                if (brush) {
                    brush.reset();
                    return {};
                }
                start_brush();
                say(std::string(format::PAINTER_TEXT), false);
                return {};
            }
            if constexpr (std::is_same_v<T, cmd::AutoFit>) {
                grid::Range r = selection();
                const auto [rows, cols] = book.used_range(active_sheet);
                // Clips the selection to the used cells, so fitting a whole column does not cover
                // the entire sheet: with 40 used rows its last row becomes 39. A selection
                // starting outside the used range is left as it is, and on an empty sheet the test
                // fails before `rows - 1` could wrap.
                if (r.first_row < rows && r.first_col < cols) {
                    r.last_row = std::min(r.last_row, rows - 1);
                    r.last_col = std::min(r.last_col, cols - 1);
                }
                (c.rows ? fit_rows_request : fit_cols_request) = FitRequest{active_sheet, r};
                return {};
            }
            // Freezing is a step of its own: the book's copies before and after.
            [[maybe_unused]] const auto freeze_step = [&](std::uint32_t rows, std::uint32_t cols) {
                return print_step([&] { return set_freeze(rows, cols); }, [] {});
            };
            if constexpr (std::is_same_v<T, cmd::FreezePanes>) {
                const auto [rows, cols] = frozen();
                // Any existing freeze is removed first, wherever the active cell is; a second
                // press then sets a new one.
                if (rows || cols) return freeze_step(0, 0);
                if (at.row == 0 && at.col == 0) return std::string(FREEZE_A1_TEXT);
                // The active cell is the first one that still scrolls: at row index 3 and column
                // index 1, three rows and one column are frozen.
                return freeze_step(at.row, at.col);
            }
            if constexpr (std::is_same_v<T, cmd::FreezeAt>) {
                // Asking for the split already in place removes it.
                const bool same = frozen() == std::pair{c.rows, c.columns};
                return same ? freeze_step(0, 0) : freeze_step(c.rows, c.columns);
            }
            if constexpr (std::is_same_v<T, cmd::ClearLinks>) return clear_links_or_notes(false);
            if constexpr (std::is_same_v<T, cmd::ClearNotes>) return clear_links_or_notes(true);
            if constexpr (std::is_same_v<T, cmd::Decimals>) return step_selection_decimals(c.more);
            if constexpr (std::is_same_v<T, cmd::BorderDraw>) {
                // Choosing the current mode again sets 255, which lies outside the modes 0 to 2
                // that can be stored otherwise. Larger values are cut to 2.
                border_draw_mode = border_draw_mode == c.mode ? 255 : std::min<std::uint8_t>(c.mode, 2);
                return {};
            }
            return {};
        },
        static_cast<const cmd::Variant&>(command));
}

// Works in two passes: it first lists the cells that have a link or note, then clears them in one
// step. With nothing found it returns a text and starts no step, so undo gains no empty entry.
std::optional<std::string> App::clear_links_or_notes(bool notes) {
    auto targets = style_targets();
    if (!targets) return targets.error();
    std::vector<Cell> found;
    for (const grid::Range& r : *targets)
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
                if (notes ? book.comment(active_sheet, row, col).has_value()
                          : book.hyperlink(active_sheet, row, col).has_value())
                    found.push_back({row, col});
    if (found.empty()) return std::string(notes ? NO_NOTES_TEXT : NO_LINKS_TEXT);
    // The first refusal ends the loop and becomes the result of the step's callback.
    return whole_book_step([&]() -> book::Result<> {
        for (const Cell& c : found) {
            auto done = notes ? book.set_comment(active_sheet, c.row, c.col, std::nullopt, "")
                              : book.set_hyperlink(active_sheet, c.row, c.col, "", "");
            if (!done) return done;
        }
        return {};
    });
}

}  // namespace tavrinel_vizaza::app
