/*
 * Turns the key presses and pasted text of one pass into commands and direct changes to the grid,
 * the cell editor and the find bar. shortcuts walks a fixed list of checks over one shared queue;
 * a check that matches removes its press, so an earlier check wins over a later, broader one, and
 * unmatched presses stay queued. Many checks depend on whether a cell is being edited, which can
 * change in the middle of a pass. Commands run through pass.requests, and a repaint is requested
 * once anything was taken.
 */
#include "tavrinel-vizaza/app/keys.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <span>

#include "tavrinel-vizaza/model/localtime.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::ui::KeyPress;

namespace {

// A modifier the check names: must be set, must be clear, or not looked at.
enum class M : std::uint8_t { any, yes, no };

// For a named modifier both sides must agree: with no and a key that is up, both are false and the
// check passes.
bool fits(M m, bool held) {
    return m == M::any || (m == M::yes) == held;
}

// Latin letters match in either case: the platform sends the group-0 letter
// whatever the layout, lower case unless Shift changed it.
std::uint32_t folded(std::uint32_t k) {
    return k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k;
}

// Refers to the pass's own key list, so a press taken here is gone for every later reader. acted
// stays set after the first one taken.
struct Queue {
    std::vector<KeyPress>& keys;
    bool acted = false;

    std::optional<KeyPress> take(M ctrl, M shift, M alt, std::initializer_list<std::uint32_t> codes) {
        return take(ctrl, shift, alt, std::span<const std::uint32_t>(codes.begin(), codes.size()));
    }
    std::optional<KeyPress> take(M ctrl, M shift, M alt, std::span<const std::uint32_t> codes) {
        // Takes the first matching press only; a second equal press in the same pass stays in the
        // queue.
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const KeyPress& k) {
            if (!fits(ctrl, k.ctrl) || !fits(shift, k.shift) || !fits(alt, k.alt)) return false;
            return std::any_of(codes.begin(), codes.end(), [&](std::uint32_t c) { return folded(k.key) == folded(c); });
        });
        if (found == keys.end()) return std::nullopt;
        const KeyPress k = *found;
        keys.erase(found);
        acted = true;
        return k;
    }
};

// A text that reached the grid: pasted here or, when large, as a job; its
// refusal told.
void paste_into_grid(App& app, std::string_view text) {
    if (auto error = app.paste_interactive(text)) app.say(std::move(*error), true);
}

// Ctrl+Enter: the entry goes into every cell of the selection, its
// relative references following each cell.
void fill_selection(App& app) {
    // The caller must have checked that an edit is open. The editor is moved out and the edit
    // closed first; both refusals below put it back, so the typed text is not lost.
    edit::Editor editor = std::move(*app.cell_editor);
    app.cell_editor.reset();
    grid::Range r = app.selection();
    const auto& merges =
        app.active_sheet < app.merges.size() ? app.merges[app.active_sheet] : std::vector<grid::Range>{};
    // Taking in one merge can make the range touch another, so the list is repeated until a whole
    // round changes nothing. A selection B2:C3 with merges C3:D4 and D4:E5 grows to D4 and then to
    // E5.
    for (bool grew = true; grew;) {
        grew = false;
        for (const grid::Range& m : merges) {
            const bool touches = m.first_row <= r.last_row && m.last_row >= r.first_row && m.first_col <= r.last_col &&
                                 m.last_col >= r.first_col;
            const grid::Range wider{std::min(r.first_row, m.first_row), std::min(r.first_col, m.first_col),
                                    std::max(r.last_row, m.last_row), std::max(r.last_col, m.last_col)};
            if (touches && !(wider == r)) r = wider, grew = true;
        }
    }
    // The row count is widened before multiplying: 1,048,576 rows by 16,384 columns are
    // 17,179,869,184 cells, more than 32 bits hold.
    const std::uint64_t cells = std::uint64_t(r.last_row - r.first_row + 1) * (r.last_col - r.first_col + 1);
    if (cells > MAX_CELLS) {
        app.cell_editor = std::move(editor);
        app.say(std::string(TOO_LARGE_TEXT), true);
        return;
    }
    // Formula references shift by each cell's distance from the active cell. It is signed, as the
    // active cell need not be the top left one: from active row 5, row 3 shifts by -2.
    const Cell active = app.active_cell();
    std::vector<Edit> edits;
    edits.reserve(cells);
    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
            edits.push_back(Edit{.input = refs::shift_formula(editor.text, std::int64_t{row} - active.row,
                                                              std::int64_t{col} - active.col),
                                 .sheet = app.active_sheet,
                                 .row = row,
                                 .col = col});
    if (auto error = app.apply(std::move(edits))) {
        app.cell_editor = std::move(editor);
        app.say(formula_error_notice(*error), true);
    }
}

// While any of these is open, shortcuts returns before touching the queue, so every press is left
// in place.
bool gate_closed(const App& app, const Pass& pass) {
    return pass.modal || app.close_warning || app.new_cycle || app.compat_notice || app.tab_rename || app.fn_wizard ||
           app.command_search;
}

struct Row {
    std::uint32_t letter;
    bool shift;
    Cmd command;
    // False leaves the press in the queue while a cell is being edited.
    bool while_editing;
};

}  // namespace

void shortcuts(App& app, Pass& pass) {
    if (gate_closed(app, pass)) return;
    auto& ia = pass.ui.interaction;
    Queue q{ia.keys};
    // Asked anew at each check, because an earlier one may have ended the edit, as fill_selection
    // does.
    const auto editing = [&] { return app.cell_editor.has_value(); };
    const auto run = [&](const Cmd& c) { app.run(c, pass.requests); };
    // Every way out below the gate goes through this; otherwise a taken press could change the
    // state without a repaint being requested.
    const auto finish = [&] {
        if (q.acted) pass.requests.repaint = true;
    };

    // Handling this press ends the pass's shortcuts at once; other presses stay queued.
    if (!editing())
        if (auto k = q.take(M::no, M::yes, M::yes, {key::Right, key::Left})) {
            if (auto e = app.outline_group(k->key == key::Right)) app.say(*e, true);
            return finish();
        }
    // The shifted key may come as ':' or as ';' with Shift set, and both mean the time; a plain
    // ';' gives the date.
    if (auto k = q.take(M::yes, M::any, M::no, {';', ':'})) {
        const auto [date, time] = localtime::local_text_seconds(static_cast<std::int64_t>(std::time(nullptr)));
        app.type_into_cell(k->shift || k->key == ':' ? time : date);
    }
    if (!editing() && q.take(M::yes, M::no, M::no, {'.', U'ю', U'Ю'})) app.next_corner();
    if (!editing()) {
        // Alt must be up here and for the minus below, which leaves Ctrl+Alt with these keys to
        // the zoom checks near the end. '=' counts only with Shift.
        if (q.take(M::yes, M::any, M::no, {'+'}) || q.take(M::yes, M::yes, M::no, {'='}))
            if (auto e = app.cells_key(true)) app.say(*e, true);
        if (q.take(M::yes, M::no, M::no, {'-'}))
            if (auto e = app.cells_key(false)) app.say(*e, true);
        // Go To Special's kinds with every value type; a miss is an error notice.
        const auto special = [&](std::uint8_t kind) {
            if (const auto found = app.select_special(kind, true, true, true, true); !found)
                app.say(found.error(), true);
        };
        // The Cyrillic letters sit on the same keys in the Russian layout. They are listed in both
        // cases because folded() changes only A to Z.
        if (q.take(M::yes, M::no, M::any, {'[', U'Х', U'х'})) special(8);
        if (q.take(M::yes, M::no, M::any, {']', U'Ъ', U'ъ'})) special(9);
        if (q.take(M::no, M::any, M::yes, {';', U'Ж', U'ж'})) special(10);
        if (q.take(M::yes, M::yes, M::any, {'o', U'Щ', U'щ'})) special(0);
        if (q.take(M::yes, M::any, M::any, {key::Backspace})) app.reveal();
        const struct {
            std::vector<std::uint32_t> keys;
            bool shift;
            Cmd command;
        } digits[] = {
            {{'7', '&'}, true, cmd::Borders{1}}, {{'-', '_'}, true, cmd::Borders{8}},
            {{'9'}, false, cmd::Hide{true}},     {{'9', '('}, true, cmd::Unhide{true}},
            {{'0'}, false, cmd::Hide{false}},    {{'0', ')'}, true, cmd::Unhide{false}},
            {{'2'}, false, cmd::Bold{}},         {{'3'}, false, cmd::Italic{}},
        };
        // Shift must match exactly, so Ctrl+9 hides and Ctrl+Shift+9 unhides. Shifted entries list
        // both characters of the key, since either may arrive.
        for (const auto& d : digits)
            if (q.take(M::yes, d.shift ? M::yes : M::no, M::no, d.keys)) run(d.command);
        if (q.take(M::yes, M::no, M::no, {'4'})) run(cmd::Underline{});
    }
    if (q.take(M::yes, M::yes, M::any, {'u'})) run(cmd::ExpandFormulaBar{});
    if (editing() && app.cell_editor->text.starts_with('=') && q.take(M::yes, M::yes, M::any, {'a'}))
        app.insert_arg_names();
    // Outside an edit the press is taken and does nothing, except that an
    // open find bar keeps it: its Alt+Enter selects every match.
    if ((editing() || !app.find) && q.take(M::no, M::any, M::yes, {key::Enter}) && editing())
        app.cell_editor->newline();
    // Follows the Alt+Enter check, which needs Ctrl up, so Ctrl+Alt+Enter fills the selection too.
    if (editing() && q.take(M::yes, M::any, M::any, {key::Enter})) fill_selection(app);
    if (q.take(M::no, M::any, M::yes, {'q', U'Й', U'й'})) run(cmd::Palette{});
    if (!editing()) {
        const std::pair<std::vector<std::uint32_t>, std::string_view> formats[] = {
            {{'!', '1'}, "#,##0.00"},   {{'$', '4'}, "#,##0.00 ₽"}, {{'%', '5'}, "0%"},
            {{'#', '3'}, "dd.mm.yyyy"}, {{'@', '2'}, "h:mm"},         {{'`', '~'}, ""},
        };
        for (const auto& [keys, code] : formats)
            if (q.take(M::yes, M::yes, M::any, keys)) run(cmd::NumberFormat{code});
        if (q.take(M::yes, M::no, M::any, {'`', U'ё'})) run(cmd::ShowFormulas{});
        auto k = q.take(M::yes, M::any, M::any, {' '});
        if (!k) k = q.take(M::no, M::yes, M::any, {' '});
        if (k) {
            // The same press may also arrive as a typed space; it must not
            // start an edit over the new selection.
            if (const auto at = ia.text.find(' '); at != std::string::npos) ia.text.erase(at, 1);
            const Cell active = app.active_cell();
            const grid::Range s = app.selection();
            // Ctrl decides even when Shift is held as well. From a selection C2:D5, Ctrl+Space
            // gives the whole columns C and D, Shift+Space the whole rows 2 to 5.
            if (k->ctrl) {
                app.anchor = {0, s.first_col};
                app.cursor = {LAST_ROW, s.last_col};
            } else {
                app.anchor = {s.first_row, 0};
                app.cursor = {s.last_row, LAST_COL};
            }
            // The active cell was read before the corners moved and is handed back, so that it
            // need not jump to a corner.
            app.keep_active(active.row, active.col);
        }
        if (q.take(M::no, M::any, M::yes, {'='})) run(cmd::AutoSum{"СУММ"});
        if (auto k = q.take(M::yes, M::any, M::any, {'\'', '"'})) {
            const Cell at = app.active_cell();
            // The first row has no cell above it: the press is still taken but nothing is typed.
            // Otherwise the plain key copies the input above, and the shifted one the shown text.
            if (at.row > 0) {
                const bool shown = k->shift || k->key == '"';
                app.type_into_cell(shown ? app.book.text(app.active_sheet, at.row - 1, at.col)
                                         : app.book.input(app.active_sheet, at.row - 1, at.col));
            }
        }
    }
    if (editing() && app.cell_editor->selected_text()) {
        if (auto k = q.take(M::yes, M::no, M::no, {'c', 'x'})) {
            // Copied before the deletion below, which removes the selected text.
            pass.requests.clipboard = *app.cell_editor->selected_text();
            if (folded(k->key) == 'x') app.cell_editor->delete_selection();
        }
    }
    if (q.take(M::yes, M::any, M::yes, {'v'})) {
        // Clipboard text that came with this press is dropped, or the plain paste further down
        // would insert it as well.
        ia.clipboard.reset();
        app.open_paste_special();
    }
    if (q.take(M::yes, M::yes, M::no, {'v'})) {
        // Emptied while being read, so that the plain paste below does not insert the same text
        // twice.
        const std::optional<std::string> pasted = std::exchange(ia.clipboard, std::nullopt);
        if (editing()) {
            if (pasted) app.cell_editor->insert(*pasted);
        } else if (app.clip && (!pasted || app.matching_clip(*pasted))) {
            // The copied cells are used only while there is no clipboard text or it still matches
            // them; any other text goes in as plain text.
            if (auto e = app.paste_special_interactive(1, 0, false, false)) app.say(*e, true);
        } else if (pasted) {
            paste_into_grid(app, *pasted);
        }
    }
    if (ia.clipboard) {
        const std::string pasted = std::move(*ia.clipboard);
        ia.clipboard.reset();
        // The clipboard text itself triggers the paste. Its key press is removed if queued, and
        // acted is set by hand because there may have been none.
        q.take(M::yes, M::any, M::any, {'v'});
        q.acted = true;
        // One target gets the text, in this order: the open edit, the find bar, the name box, the
        // grid.
        if (editing())
            app.cell_editor->insert(pasted);
        else if (app.find)
            (app.find->replace_row && app.find->in_replacement ? app.find->replacement : app.find->query)
                .insert(edit::one_line(pasted));
        else if (app.name_box_editor)
            app.name_box_editor->insert(pasted);
        else
            paste_into_grid(app, pasted);
    }
    const Row letters[] = {
        {'p', false, cmd::Print{}, true},          {'l', true, cmd::Filter{}, true},
        {'1', false, cmd::FormatCells{}, true},    {'b', false, cmd::Bold{}, false},
        {'i', false, cmd::Italic{}, false},        {'u', false, cmd::Underline{}, false},
        {'5', false, cmd::Strikethrough{}, false}, {'s', true, cmd::SaveAs{}, true},
        {'d', false, cmd::FillDown{}, false},      {'r', false, cmd::FillRight{}, false},
        {'e', false, cmd::FlashFill{}, false},     {'t', false, cmd::FormatAsTable{}, false},
        {'w', false, cmd::Close{}, true},          {'f', true, cmd::FormatCellsAt{2}, true},
        {'g', false, cmd::GoTo{}, true},           {'l', false, cmd::FormatAsTable{}, false},
        {'f', false, cmd::OpenFind{}, true},       {'h', false, cmd::Replace{}, true},
        {'k', false, cmd::Link{}, true},           {'s', false, cmd::Save{}, true},
        {'n', false, cmd::NewBook{}, true},        {'o', false, cmd::Open{}, true},
        {'z', false, cmd::Undo{}, true},           {'z', true, cmd::Redo{}, false},
        {'y', false, cmd::Redo{}, false},          {'c', false, cmd::Copy{}, false},
        {'x', false, cmd::Cut{}, false},           {'p', true, cmd::FormatCellsAt{2}, true},
    };
    // The name box, the find bar and the tab's rename box select, copy and
    // cut their own text.
    const bool field = app.name_box_editor || app.find || app.tab_rename;
    for (const Row& r : letters) {
        if (editing() && !r.while_editing) continue;
        if (field && !r.shift && (r.letter == 'c' || r.letter == 'x')) continue;
        // Each entry takes at most one press a pass. Alt is not looked at, while Shift must match,
        // which keeps Ctrl+S and Ctrl+Shift+S apart.
        if (q.take(M::yes, r.shift ? M::yes : M::no, M::any, {r.letter})) run(r.command);
    }
    // Quits as in the suite's other programs; quick analysis keeps its button.
    if (q.take(M::yes, M::no, M::any, {'q', U'Й', U'й'})) run(cmd::Close{});
    // Shift is ignored, since typing '+' may itself need it.
    if (q.take(M::yes, M::any, M::yes, {'=', '+'})) run(cmd::ZoomBy{0.1f});
    if (q.take(M::yes, M::any, M::yes, {'-'})) run(cmd::ZoomBy{-0.1f});
    // The remaining checks change the grid's selection, so an open edit stops here after its own
    // Ctrl+A.
    if (editing()) {
        if (q.take(M::yes, M::no, M::any, {'a'})) app.cell_editor->select_all();
        return finish();
    }
    if (!field && q.take(M::yes, M::no, M::any, {'a'})) app.select_all();
    if (q.take(M::yes, M::any, M::any, {'*'}) || q.take(M::yes, M::yes, M::any, {'8'})) {
        const Cell at = app.active_cell();
        if (auto region = app.current_region(at.row, at.col)) {
            // Areas added to the selection earlier go, leaving just the region. Without a region
            // the press is taken and the selection stays as it was.
            app.extra_areas.clear();
            app.anchor = {region->first_row, region->first_col};
            app.cursor = {region->last_row, region->last_col};
        }
    }
    finish();
}

}  // namespace tavrinel_vizaza::app
