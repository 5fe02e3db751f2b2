// Whole sheets from the tabs: copy, hide, show, move, delete and rename,
// each one undoable step holding the workbook before and after.
#include <algorithm>
#include <cmath>
#include <map>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace tavrinel_vizaza::app {

namespace {

namespace utf = tavrinel_unicode::utf;

// Changes whole sheets as undoable steps. Hiding, showing, moving, deleting and renaming first
// check whether the change applies, then hand sheet_op a SheetShape saying how sheet positions
// change and a lambda that makes the change and returns the sheet index to go on with. Copying
// takes many workbook calls, so copy_sheet keeps the workbook itself, builds the new sheet piece
// by piece and restores the kept copy if a piece is refused. An empty result covers both success
// and nothing to do, while a text is a refusal.
constexpr double DEFAULT_WIDTH = 8.43;
constexpr double DEFAULT_HEIGHT = 15;
// Sizes closer to the default than this are not written, so default lines get no explicit size in
// the copy.
constexpr double SIZE_EPSILON = 0.000001;
// The longest sheet name the workbook takes, in characters.
constexpr std::size_t NAME_CHARS = 31;
// The validation probe covers at least this block, so rules laid on empty
// cells below or right of the data are copied too.
constexpr std::uint32_t PROBE_ROWS = 1000;
constexpr std::uint32_t PROBE_COLS = 26;
// Widths and hidden columns are read at least this far, since a column can have them without
// holding data.
constexpr std::uint32_t WIDTH_COLS = 64;

// Steps by whole UTF-8 characters, so the cut does not fall inside a multibyte one; a shorter text
// comes back whole.
std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) utf::next_utf8(text, pos);
    return std::string(text.substr(0, pos));
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) utf::next_utf8(text, pos);
    return n;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> cell_pairs(const std::vector<Cell>& cells) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const Cell& c : cells) out.emplace_back(c.row, c.col);
    return out;
}

}  // namespace

// Tries (2), (3) and so on until the name is free, comparing in lower case. The base is cut to
// leave room for the suffix: " (2)" takes 4 characters and leaves 27 for the base, " (10)" leaves
// 26. A number already in the base is kept, so "Data (2)" gives "Data (2) (2)".
std::string App::copy_name(std::string_view base) const {
    std::vector<std::string> taken;
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n; ++s)
        taken.push_back(tavrinel_unicode::casing::to_lower_utf8(book.sheet_name(s)));
    for (std::uint64_t n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        const std::size_t k = suffix.size();  // ASCII: bytes are characters
        std::string name = (k >= NAME_CHARS + 1 ? std::string() : first_chars(base, NAME_CHARS - k)) + suffix;
        if (std::find(taken.begin(), taken.end(), tavrinel_unicode::casing::to_lower_utf8(name)) == taken.end())
            return name;
    }
}

std::optional<std::string> App::hide_sheet() {
    // Only visible sheets count, so the last visible one is refused even when hidden sheets exist.
    if (visible_vizaza().size() <= 1) return std::string(ONLY_VISIBLE_TEXT);
    const std::uint32_t sheet = active_sheet;
    return sheet_op({SheetShape::SAME}, [&]() -> book::Result<std::uint32_t> {
        if (auto r = book::set_sheet_hidden(book, sheet, true); !r) return std::unexpected(r.error());
        // Its own index: after_sheet_op then takes the first visible sheet.
        return sheet;
    });
}

// Shows all hidden sheets in a single step, so one undo hides them again, and goes on with the
// first of them.
std::optional<std::string> App::show_vizaza() {
    std::vector<std::uint32_t> hidden;
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n; ++s)
        if (book::sheet_hidden(book, s)) hidden.push_back(s);
    if (hidden.empty()) return {};
    return sheet_op({SheetShape::SAME}, [&]() -> book::Result<std::uint32_t> {
        for (std::uint32_t s : hidden)
            if (auto r = book::set_sheet_hidden(book, s, false); !r) return std::unexpected(r.error());
        return hidden.front();
    });
}

// Positions are taken in the visible list and turned back into workbook indexes: with sheets 0, 1
// and 2 and sheet 1 hidden, moving 0 right targets 2. At the end of that list in the chosen
// direction nothing happens.
std::optional<std::string> App::move_sheet(bool right) {
    const std::uint32_t sheet = active_sheet;
    const auto visible = visible_vizaza();
    const auto at = std::find(visible.begin(), visible.end(), sheet);
    if (at == visible.end()) return {};
    const std::size_t p = static_cast<std::size_t>(at - visible.begin());
    if (right ? p + 1 >= visible.size() : p == 0) return {};
    // The visible neighbour: hidden sheets between the two are passed over.
    const std::uint32_t target = visible[right ? p + 1 : p - 1];
    return sheet_op({SheetShape::MOVED, sheet, target}, [&]() -> book::Result<std::uint32_t> {
        if (auto r = book.move_sheet(sheet, target); !r) return std::unexpected(r.error());
        return target;
    });
}

std::optional<std::string> App::delete_sheet() {
    // Hidden sheets do not count here either: one visible sheet beside three hidden ones cannot be
    // deleted.
    if (visible_vizaza().size() <= 1) return std::string(LAST_VISIBLE_TEXT);
    const std::uint32_t sheet = active_sheet;
    return sheet_op({SheetShape::ERASED, sheet}, [&]() -> book::Result<std::uint32_t> {
        if (auto r = book::delete_sheet(book, sheet); !r) return std::unexpected(r.error());
        // after_sheet_op limits it to the new last sheet.
        return sheet;
    });
}

std::optional<std::string> App::rename_sheet(std::uint32_t sheet, std::string_view text) {
    const std::string name(tavrinel_unicode::props::trim_white_space(text));
    // The comparison is exact, so a change of letter case still goes through; an empty or
    // unchanged name makes no step.
    if (name.empty() || sheet >= book.sheet_count() || name == book.sheet_name(sheet)) return {};
    return sheet_op({SheetShape::SAME}, [&]() -> book::Result<std::uint32_t> {
        if (auto r = book.rename_sheet(sheet, name); !r) return std::unexpected(r.error());
        return sheet;
    });
}

void App::start_rename(std::uint32_t sheet) {
    commit_edit(0, 0);
    if (!book.handle() || sheet >= book.sheet_count()) return;
    tavrinel_ui::textfield::LineEdit e;
    e.set_text(book.sheet_name(sheet));
    tab_rename = TabRename{std::move(e), sheet};
}

void App::finish_rename(const TabRename& state, std::uint64_t at) {
    tab_rename.reset();
    // An empty or unchanged name is not a refusal in rename_sheet, so it simply closes the editor.
    if (auto refused = rename_sheet(state.sheet, state.editor.text)) {
        notice = Notice{std::string(SHEET_NAME_TEXT) + *refused, true, at + NOTICE_MS};
        // The user goes on editing the name that was refused.
        tab_rename = state;
    }
}

// Copies the active sheet to the position right after it. The new sheet is added first, filled
// under the index add_sheet returned, and moved last. Validation rules, widths and hidden columns
// are looked for beyond the used range, while cell inputs, formats, styles and links are copied
// from the used range only.
std::optional<std::string> App::copy_sheet() {
    if (!book.handle() || active_sheet >= book.sheet_count()) return {};
    const std::uint32_t source = active_sheet;
    const std::string name = copy_name(book.sheet_name(source));
    std::vector<book::TableInfo> tables;
    for (auto& t : book.tables())
        if (t.sheet == source) tables.push_back(std::move(t));
    const auto [rows, cols] = book.used_range(source);

    // Validation rules by rule number, in the order first met.
    struct Group {
        book::Validation rule;
        std::vector<Cell> cells;
    };
    std::vector<Group> groups;
    // A sheet without rules has nothing to find: the probe is skipped.
    const std::uint32_t probe_rows = book::validation_count(book, source) == 0 ? 0 : std::max(rows + 200, PROBE_ROWS);
    // For rows, 30 used give max(230, 1000) = 1000 probed and 900 give 1100; columns reach at
    // least 26. The loops also stop at the sheet's last row and column.
    const std::uint32_t probe_cols = std::max(cols, PROBE_COLS);
    for (std::uint32_t r = 0; r < probe_rows && r <= LAST_ROW; ++r)
        for (std::uint32_t c = 0; c < probe_cols && c <= LAST_COL; ++c) {
            auto v = book.validation_at_cell(source, r, c);
            if (!v) continue;
            // The rule index identifies a rule, so cells under the same rule gather in one group
            // even when they lie far apart.
            auto g =
                std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.rule.index == v->index; });
            if (g == groups.end()) g = groups.insert(groups.end(), Group{std::move(*v), {}});
            g->cells.push_back({r, c});
        }

    if (!commit_edit(0, 0)) return {};
    // Taken before add_sheet, so restoring it also removes the new sheet.
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    const std::uint32_t sheet_before = active_sheet;
    auto added = book.add_sheet(name);
    if (!added) return added.error();
    const std::uint32_t copy = *added;

    // Returns at the first refused call, so the rollback for all of them sits in one place after
    // it.
    const auto build = [&]() -> book::Result<> {
        {
            // One recalculation for the whole copy, not one a cell.
            auto batch = book.batch();
            for (std::uint32_t r = 0; r < rows; ++r) {
                // One style read a row; a row the kernel cannot read counts as default.
                const auto styles = book.range_styles(source, r, 0, r, cols - 1);
                for (std::uint32_t c = 0; c < cols; ++c) {
                    // Formulas go over as typed, not rewritten.
                    if (std::string in = book.input(source, r, c); !in.empty())
                        if (auto done = book.set_input(copy, r, c, in); !done) return done;
                    if (std::string code = book.format(source, r, c); !code.empty())
                        if (auto done = book.set_format(copy, r, c, code); !done) return done;
                    // The size check covers a row whose styles could not be read; default styles
                    // are not written.
                    if (c < styles.size() && !(styles[c] == CellStyle{}))
                        if (auto done = book.set_style(copy, r, c, r, c, styles[c]); !done) return done;
                }
            }
            // Ending the batch has its own result, and a failure there fails the whole copy.
            if (auto done = batch.end(); !done) return done;
        }
        for (std::uint32_t c = 0; c < std::max(cols, WIDTH_COLS); ++c) {
            const double w = book::col_width(book, source, c).value_or(DEFAULT_WIDTH);
            if (std::fabs(w - DEFAULT_WIDTH) > SIZE_EPSILON)
                if (auto done = book::set_col_width(book, copy, c, w); !done) return done;
        }
        // hidden_lines takes an inclusive last index, hence the 1 taken off.
        for (std::uint32_t c : book::hidden_lines(book, source, false, 0, std::max(cols, WIDTH_COLS) - 1))
            if (auto done = book.set_hidden(copy, false, c, c, true); !done) return done;
        // At least row 0 is checked, so a sheet with no used rows still carries its first row's
        // height. The same lower bound keeps last_row below from wrapping under zero.
        for (std::uint32_t r = 0; r < std::max(rows, 1u); ++r) {
            const double h = book::row_height(book, source, r).value_or(DEFAULT_HEIGHT);
            if (std::fabs(h - DEFAULT_HEIGHT) > SIZE_EPSILON)
                if (auto done = book::set_row_height(book, copy, r, h); !done) return done;
        }
        // One call for all hidden rows: each call refreshes the row visibility.
        const std::uint32_t last_row = std::max(rows, 1u) - 1;
        if (const auto hidden = book::hidden_lines(book, source, true, 0, last_row); !hidden.empty())
            if (auto done = book.set_hidden_rows(copy, 0, last_row, hidden); !done) return done;
        for (const grid::Range& m : book.merges(source))
            if (auto done = book::merge(book, copy, m.first_row, m.first_col, m.last_row, m.last_col); !done)
                return done;
        const auto [frozen_rows, frozen_cols] = book::freeze(book, source);
        // A sheet with nothing frozen needs no call, as the new sheet is left as it was added.
        if (frozen_rows != 0 || frozen_cols != 0)
            if (auto done = book::set_freeze(book, copy, frozen_rows, frozen_cols); !done) return done;
        for (const auto& [r, c] : book.comments(source))
            if (auto note = book.comment(source, r, c))
                if (auto done = book.set_comment(copy, r, c, note->text, note->author); !done) return done;
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c)
                if (auto link = book.hyperlink(source, r, c))
                    if (auto done = book.set_hyperlink(copy, r, c, link->target, link->location); !done) return done;
        const auto conds = book.cond_rules(source);
        if (auto done = book.set_cond_rules(copy, conds); !done) return done;
        if (auto done = book.set_page_setup(copy, book.page_setup(source)); !done) return done;
        for (std::uint32_t which = 0; which < 2; ++which)
            if (std::string text = book.header_footer(source, which); !text.empty())
                if (auto done = book.set_header_footer(copy, which, text); !done) return done;
        for (std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{0}})
            if (const auto breaks = book.page_breaks(source, kind); !breaks.empty())
                if (auto done = book.set_page_breaks(copy, kind, breaks); !done) return done;
        // The cells of a rule are joined into rectangles first, so a rule found on A1 to A10 can
        // go over as one area instead of ten.
        for (const Group& g : groups) {
            const book::ValidationRule rule{g.rule.formula1, g.rule.formula2,    g.rule.prompt_title,
                                            g.rule.prompt,   g.rule.error_title, g.rule.error,
                                            g.rule.kind,     g.rule.op,          g.rule.style};
            for (const grid::Range& area : grid::cells_to_areas(cell_pairs(g.cells)))
                if (auto done = book.add_validation_rule(copy, area, rule); !done) return std::unexpected(done.error());
        }
        for (const book::TableInfo& t : tables) {
            const auto range = grid::Range{t.first_row, t.first_col, t.last_row, t.last_col};
            // add_table is given no totals flag, so a totals row is switched on by a second call
            // on the table just made.
            auto made = book.add_table(copy, range, t.header_row, t.style);
            if (!made) return std::unexpected(made.error());
            if (t.totals_row)
                if (auto done = book.set_table_totals(*made, true); !done) return done;
        }
        // Comes last, because the calls above address the new sheet as copy. If copy is 4 and
        // source is 1, the sheet moves to 2 and the source stays at 1.
        if (copy != source + 1)
            if (auto done = book.move_sheet(copy, source + 1); !done) return done;
        return {};
    };
    if (auto built = build(); !built) {
        // A half-built copy would stay in the workbook with no step to undo
        // it: the workbook goes back to how it was.
        (void)book.restore(*before->copy);
        after_sheet_op(sheet_before);
        return built.error();
    }
    // Without a copy of the finished state there is no step to push, so a failure here is rolled
    // back like a failed build.
    auto after = book::keep(book);
    if (!after) {
        (void)book.restore(*before->copy);
        after_sheet_op(sheet_before);
        return std::string(NO_COPY_TEXT);
    }
    const SheetShape shape{SheetShape::INSERTED, source + 1};
    // before is moved from only here, as both failure paths above still restore from it. The step
    // also stores a sheet for each side: the one active before, and the copy's final position.
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet_before, source + 1});
    after_sheet_op(source + 1, shape);
    return {};
}

}  // namespace tavrinel_vizaza::app
