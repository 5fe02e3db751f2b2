// The "Списки" dialog: the built-in fill lists to look at, the user's lists
// to add, change, delete or import from cells, stored by its OK.
#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/custom_lists.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

// Base id of the dialog: the panel, the buttons and the items field add a name to it, and the rows
// add their index too, so each row keeps its own id while the list scrolls.
const Id LISTS = Id::of("vizaza.lists");
// Rows are numbered with the new list at 0, the built-in lists at 1 to 4, and user list i at 5 +
// i. The row helpers subtract by this layout, so this count must agree with the entries of
// BUILTIN_LISTS.
constexpr std::size_t BUILTIN_ROWS = 4;
// Ten rows of 28 fill the 280 high list area exactly, so a change here needs the frame's
// rectangles changed as well.
constexpr std::size_t SHOWN_ROWS = 10;
// The items field shows the last this many lines of a longer text.
constexpr std::size_t SHOWN_LINES = 9;

// What a button or Enter asked for during the frame. It is carried out once, after the keys, when
// the rows have been drawn and their indices are no longer needed.
enum class Action : std::uint8_t { None, Save, Delete, Import };
// Open puts the dialog back for the next frame, Accept hands its lists to the app, and Cancel
// drops them.
enum class Result : std::uint8_t { Open, Accept, Cancel };

// True when the selected row maps to an entry of d.lists. The first test also keeps the unsigned
// subtraction from wrapping for rows 0 to 4.
bool user_list(const ListsDialog& d) {
    return d.selected > BUILTIN_ROWS && d.selected - 1 - BUILTIN_ROWS < d.lists.size();
}

// The new list's row and the user's lists take typing; the built-in rows are only shown.
bool editable(const ListsDialog& d) {
    return d.selected == 0 || user_list(d);
}

// next_utf8 moves `at` past the first character, so the cut falls on a character boundary and a
// two-byte Cyrillic letter is upper-cased whole.
std::string capitalised(std::string_view item) {
    std::size_t at = 0;
    tavrinel_unicode::utf::next_utf8(item, at);
    return tavrinel_unicode::casing::to_upper_utf8(item.substr(0, at)) + std::string(item.substr(at));
}

// The row must be below 1 + BUILTIN_ROWS + d.lists.size(), because the last branch indexes without
// a check. Row 6, for example, is d.lists[1].
std::string row_label(const ListsDialog& d, std::size_t row) {
    if (row == 0) return std::string(custom_lists::NEW_LIST_LABEL);
    if (row <= BUILTIN_ROWS) return std::string(fill::builtin_list_name(row - 1));
    return custom_lists::list_label(d.lists[row - 1 - BUILTIN_ROWS]);
}

// The row's items joined by line breaks, as the items field edits them; the new list's row gives
// an empty text. The same bound on the row holds as for row_label.
std::string row_items(const ListsDialog& d, std::size_t row) {
    std::string out;
    if (row == 0) return out;
    if (row <= BUILTIN_ROWS) {
        for (const std::string_view item : BUILTIN_LISTS[row - 1]) out += (out.empty() ? "" : "\n") + capitalised(item);
        return out;
    }
    for (const std::string& item : d.lists[row - 1 - BUILTIN_ROWS]) out += (out.empty() ? "" : "\n") + item;
    return out;
}

// An editor holding the text with the caret at its end, used whenever a row or an import replaces
// the field's content.
edit::Editor editor_of(std::string text) {
    edit::Editor e;
    e.text = std::move(text);
    // The caret counts characters: a byte count would leave it past the end of
    // Cyrillic items, where Backspace and Left do nothing.
    e.caret = e.length();
    return e;
}

// The new list at the end, selected and shown as the bottom row.
void append(ListsDialog& d, std::vector<std::string> items) {
    d.lists.push_back(std::move(items));
    // The size is read after the push, so this is the new entry's row: with six lists it is 4 + 6
    // = 10.
    d.selected = BUILTIN_ROWS + d.lists.size();
    // Row 10 gives scroll 1, which shows rows 1 to 10; up to row 9 the list still starts at the
    // top and the unsigned subtraction is avoided.
    d.scroll = d.selected > SHOWN_ROWS - 1 ? d.selected - (SHOWN_ROWS - 1) : 0;
}

// The items field: lines without wrapping, the last nine of a longer text.
void items_field(Pass& pass, ListsDialog& d, Rect r) {
    auto& ui = pass.ui;
    const bool can_edit = editable(d);
    const Id id = LISTS.with("items");
    // A click gives the field the focus only when the row can be edited. The caret is not moved to
    // the clicked place.
    if (ui.interaction.hit(id, r, tavrinel_ui::ui::Cursor::Text).clicked && can_edit) d.focus = 0;
    ui.interaction.text_field(id, r, "Элементы списка", d.items.text);
    ui.painter.fill_rrect(r, 4, ui.color(can_edit ? colour::background : colour::surface_alt));
    ui.painter.stroke_rrect(r, 4, 1, ui.color(can_edit && d.focus == 0 ? colour::brand : colour::border));
    std::vector<std::string_view> lines;
    std::string_view text = d.items.text;
    // Splits by hand so that an empty text still gives one empty line, and a text ending in a
    // break gives an empty last line; the caret needs that line to be drawn on.
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    // Nine lines start at 0, and twelve start at 12 - 9 = 3.
    const std::size_t first = lines.size() < SHOWN_LINES + 1 ? 0 : lines.size() - SHOWN_LINES;
    const TextStyle font{12};
    const std::string before = d.items.before_caret();
    // The number of breaks before the caret is the caret's index in `lines`.
    const std::size_t caret_line = static_cast<std::size_t>(std::ranges::count(before, '\n'));
    // Byte offset in `before` of the caret's line, so that only the text left of the caret on that
    // line is measured for its x position.
    const std::size_t line_start = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    ui.push_clip(r);
    for (std::size_t j = first; j < lines.size(); ++j) {
        const float y = r.y + 6 + 20.f * static_cast<float>(j - first);
        ui.painter.text(r.x + 8, y + (20 - font.size * 1.3f) / 2, lines[j], font,
                        ui.color(can_edit ? colour::text : colour::text_secondary));
        if (can_edit && d.focus == 0 && j == caret_line) {
            const float cx = ui.text_width(std::string_view(before).substr(line_start), font);
            ui.painter.fill_rect({r.x + 8 + cx, y + 3, 1, 14}, ui.color(colour::text));
        }
    }
    ui.pop_clip();
}

}  // namespace

void lists_dialog_frame(App& app, Pass& pass) {
    if (!app.lists_dialog) return;
    // The state is moved out of the app and worked on as a local. It returns only through the Open
    // branch at the end, so a new early return would close the dialog.
    ListsDialog d = std::move(*app.lists_dialog);
    app.lists_dialog.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Taken before the text and the keys are consumed below, since the repaint decision at the end
    // needs to know that there was input.
    const bool input = has_input(ia);
    ia.block(LISTS, pass.window);
    ui.painter.fill_rect(pass.window, rgba(0x10182840));
    const Rect p = modal_panel(pass.window, 660, 460);
    ia.hit(LISTS.with("panel"), p, tavrinel_ui::ui::Cursor::Arrow);
    ui.painter.shadow(p, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(p, 10, ui.color(colour::surface));
    ui.painter.text(p.x + 20, p.y + 10, "Списки", TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(LISTS.with("title"), {p.x + 20, p.y + 10, 620, 30}, "Списки");

    const TextStyle small{11};
    ui.painter.text(p.x + 20, p.y + 44, "Списки:", small, ui.color(colour::text_secondary));
    ui.painter.stroke_rrect({p.x + 19, p.y + 65, 252, 282}, 4, 1, ui.color(colour::border));
    const std::size_t rows = 1 + BUILTIN_ROWS + d.lists.size();
    ModalKit kit{pass, LISTS, p, {}, d.focus};
    // Run before the rows are drawn, because the loop below starts at d.scroll.
    kit.list_scroll(d.scroll, rows, SHOWN_ROWS, {p.x + 20, p.y + 66, 250, 280});
    for (std::size_t i = d.scroll; i < rows && i < d.scroll + SHOWN_ROWS; ++i) {
        const Rect r{p.x + 20, p.y + 66 + 28.f * static_cast<float>(i - d.scroll), 250, 28};
        const Id rid = LISTS.with("row").with(i);
        const std::string label = row_label(d, i);
        const auto hit = ia.hit_focusable(rid, r, tavrinel_ui::ui::Cursor::Hand);
        ia.name(rid, "Список: " + label);
        if (d.selected == i || hit.hovered)
            ui.painter.fill_rrect(r, 4, ui.color(d.selected == i ? colour::accent_soft : colour::hover_soft));
        ui.push_clip(r);
        ui.painter.text(r.x + 8, r.y + (28 - 12 * 1.3f) / 2, label, TextStyle{12}, ui.color(colour::text));
        ui.pop_clip();
        // Selecting a row loads its items into the editor in place of the text there, so typed
        // changes that were not put into d.lists are dropped.
        if (hit.clicked) {
            d.selected = i;
            d.items = editor_of(row_items(d, i));
            d.focus = 0;
        }
    }

    ui.painter.text(p.x + 290, p.y + 44, "Элементы списка:", small, ui.color(colour::text_secondary));
    items_field(pass, d, {p.x + 290, p.y + 66, 350, 200});
    Action action = Action::None;
    // Saving a user's list replaces it, and saving from the new list's row adds one, so the label
    // follows the selection.
    const std::string_view save_label = user_list(d) ? "Изменить" : "Добавить";
    // The button is drawn for the built-in rows too, but its click counts only when the row is
    // editable.
    if (ui.button(LISTS.with("save"), {p.x + 290, p.y + 278, 120, 32}, save_label, {}, 13, ButtonStyle::Outlined, false)
            .clicked &&
        editable(d))
        action = Action::Save;
    // The user_list test is what makes the index in the erase below valid.
    if (ui.button(LISTS.with("delete"), {p.x + 418, p.y + 278, 120, 32}, "Удалить", {}, 13, ButtonStyle::Outlined,
                  false)
            .clicked &&
        user_list(d))
        action = Action::Delete;
    ui.painter.text(p.x + 290, p.y + 330, "Импорт списка из ячеек:", small, ui.color(colour::text_secondary));
    // The one-line field is the kit's, as focus 1: the items field, drawn
    // above with its several lines, holds place 0.
    kit.fields.push_back({"Элементы списка", nullptr, {}});
    kit.field("Импорт списка из ячеек", d.import_range, {p.x + 290, p.y + 352, 222, 30});
    if (ui.button(LISTS.with("import"), {p.x + 520, p.y + 352, 120, 30}, "Импорт", "import", 13, ButtonStyle::Outlined,
                  false)
            .clicked)
        action = Action::Import;
    Result result = Result::Open;
    if (ui.button(LISTS.with("ok"), {p.x + 544, p.y + 410, 96, 32}, "ОК", {}, 13, ButtonStyle::Primary, false).clicked)
        result = Result::Accept;
    if (ui.button(LISTS.with("cancel"), {p.x + 440, p.y + 410, 96, 32}, "Отмена", {}, 13, ButtonStyle::Outlined, false)
            .clicked)
        result = Result::Cancel;

    // Typed text and keys after the buttons, so Enter and Escape win.
    // The import range is a one-line field; the items' several lines keep the cell editor's own editing.
    edit::Editor* items = d.focus == 0 && editable(d) ? &d.items : nullptr;
    // Text and clipboard go to the items only when they have the focus and the row is editable; of
    // a pasted text just the first line is inserted.
    if (items) {
        if (auto typed = modal_typed(ia.text)) items->insert(*typed);
        if (ia.clipboard) items->insert(first_line(*ia.clipboard));
        ia.clipboard.reset();
    } else if (d.focus == 1) {
        if (auto typed = modal_typed(ia.text)) d.import_range.insert(*typed);
    }
    ia.text.clear();
    // The exchange empties the key list while looping, so keys handled by the dialog are not left
    // for code that runs later.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape) {
            result = Result::Cancel;
        } else if (k.key == key::Enter) {
            // Enter imports from the range field, breaks the line in editable items, and accepts
            // the dialog on a built-in row.
            if (d.focus == 1)
                action = Action::Import;
            else if (editable(d))
                d.items.newline();
            else
                result = Result::Accept;
        } else if (k.key == key::Tab) {
            d.focus = d.focus == 1 ? 0 : 1;
            // The target is worked out again so that later keys of the same frame go to the newly
            // focused field.
            items = d.focus == 0 && editable(d) ? &d.items : nullptr;
        } else if (d.focus == 1) {
            modal_edit_key(pass, d.import_range, k, false);
        } else if (items) {
            // The field draws no selection, so none is kept from one key to the next.
            items->anchor.reset();
            if (k.key == key::Backspace)
                items->backspace();
            else if (k.key == key::Delete)
                items->delete_forward();
            else if (k.key == key::Left)
                items->left();
            else if (k.key == key::Right)
                items->right();
        }
    }
    if (d.focus == 1) modal_field_text(pass, d.import_range);
    ia.text.clear();
    ia.clipboard.reset();
    pass.fields_take_tab = true;

    if (action == Action::Save) {
        // Checked on the split items and not on the raw text; with fewer than two, the lists stay
        // as they were and a message is shown.
        auto items = custom_lists::split_items(d.items.text);
        if (items.size() < 2)
            app.say(std::string(custom_lists::TOO_FEW_TEXT), true);
        else if (d.selected == 0)
            append(d, std::move(items));
        else
            d.lists[d.selected - 1 - BUILTIN_ROWS] = std::move(items);
    } else if (action == Action::Delete) {
        // Selected row 7 erases d.lists[2]. The selection then goes to the new list with an empty
        // editor, as the old index may now be past the end.
        d.lists.erase(d.lists.begin() + static_cast<std::ptrdiff_t>(d.selected - 1 - BUILTIN_ROWS));
        d.selected = 0;
        d.items = {};
    } else if (action == Action::Import) {
        // On success the cells become a new selected list and the editor shows it; on failure the
        // error is shown and the lists are unchanged.
        if (auto items = app.list_from_cells(d.import_range.text); !items) {
            app.say(std::move(items.error()), true);
        } else {
            // Joined before the items are moved into append.
            std::string joined;
            for (const std::string& item : *items) joined += (joined.empty() ? "" : "\n") + item;
            d.items = editor_of(std::move(joined));
            append(d, std::move(*items));
        }
    }
    // The frame was drawn before the action took effect, so its outcome needs another one to be
    // seen.
    if (input || result != Result::Open || action != Action::None) pass.requests.repaint = true;
    if (result == Result::Cancel) return;
    if (result == Result::Open) {
        app.lists_dialog = std::move(d);
        return;
    }
    // The app's lists change only here. They are replaced before storing, so when the write fails
    // they still hold for the running app and the user is told.
    app.custom_lists = std::move(d.lists);
    if (app.lists_path)
        if (auto stored = custom_lists::store_lists(*app.lists_path, app.custom_lists); !stored)
            app.say(std::string(custom_lists::STORE_FAILED_TEXT) + stored.error(), true);
}

}  // namespace tavrinel_vizaza::app
