// The sort dialog (up to eight levels by values, lists or colours) and the
// remove-duplicates dialog: one modal record, drawn and run once a frame.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// Remove duplicates keeps the keys themselves up to this many bytes
// (beyond, their hashes, and a row of the same hash is read again).
constexpr std::size_t DEDUP_KEY_BYTES = 64ull << 20;
// Remove duplicates reads its key columns this many rows a kernel call.
constexpr std::uint32_t DEDUP_BLOCK_ROWS = 16'384;

// Holds the sort dialog, the remove-duplicates dialog and the duplicate removal itself. The two
// open methods commit the pending edit, take the range and header flag from sort_target and fill
// one shared record, data_dialog. data_dialog_frame then draws the form that record names; the
// drawing functions change the record directly as buttons are clicked, and the run callback passes
// it to sort_cols, sort_rows_ex or remove_duplicates. Row and column numbers in the record are
// zero-based sheet positions, not offsets in the range, except for the column flags of the
// duplicates form.
SortLevel new_level(std::uint32_t key) {
    SortLevel l;
    l.key = key;
    return l;
}

}  // namespace

// An empty result means the dialog is open; a text is the reason it is not.
std::optional<std::string> App::open_sort_dialog() {
    commit_edit(0, 0);
    auto target = sort_target();
    if (!target) return target.error();
    const grid::Range r = target->range;
    DataDialog d;
    d.form = DataDialog::Form::Sort;
    d.range = r;
    d.header = target->header;
    // The active cell can lie outside the range that sort_target settled on, so its column is
    // brought to the nearest edge: column 7 with a range of columns 2 to 5 gives key 5.
    d.levels.push_back(new_level(std::clamp(active_cell().col, r.first_col, r.last_col)));
    data_dialog = std::move(d);
    return {};
}

std::optional<std::string> App::open_dedup_dialog() {
    commit_edit(0, 0);
    auto target = sort_target();
    if (!target) return target.error();
    DataDialog d;
    d.form = DataDialog::Form::Dedup;
    d.range = target->range;
    d.header = target->header;
    // One flag per column, flag 0 standing for first_col, all marked at the start. Columns 3 to 6
    // give 6 - 3 + 1 = 4 flags.
    d.chosen.assign(target->range.last_col - target->range.first_col + 1, true);
    data_dialog = std::move(d);
    return {};
}

// Uses the header cell's text, or the column letters when there is no header or its cell holds
// nothing but white space.
std::string App::column_label(std::uint32_t first_row, bool header, std::uint32_t col) const {
    if (header) {
        std::string text = book.text(active_sheet, first_row, col);
        // Trimming serves the test alone; the label keeps the text as the cell shows it.
        if (!tavrinel_unicode::props::trim_white_space(text).empty()) return text;
    }
    return "Столбец " + grid::col_name(col);
}

// Lists distinct colours in the order the rows show them. The sort form takes the first one as the
// preset of a new colour level.
std::vector<std::uint32_t> App::column_colors(std::uint32_t first_row, std::uint32_t last_row, bool header,
                                              std::uint32_t col, bool font) const {
    std::vector<std::uint32_t> out;
    // A range that is only a header gives from greater than to, and the list stays empty. With
    // first row 0, a header and last row 9000, rows 1 to 5001 are read.
    const std::uint64_t from = std::uint64_t{first_row} + (header ? 1 : 0);
    const std::uint64_t to = std::min<std::uint64_t>(last_row, from + COLOUR_SCAN_ROWS);
    for (std::uint64_t row = from; row <= to && out.size() < COLOUR_SCAN_MOST; ++row) {
        const CellStyle s = book::cell_style(book, active_sheet, static_cast<std::uint32_t>(row), col);
        const std::optional<std::uint32_t> c = font ? s.color : s.fill;
        // Cells without a colour of the asked kind are passed over. The linear search stays cheap
        // because the list never grows past COLOUR_SCAN_MOST.
        if (c && std::ranges::find(out, *c) == out.end()) out.push_back(*c);
    }
    return out;
}

// Keeps the first row of each key and moves the later kept rows up over the repeats, within the
// range's columns. The columns are sheet column numbers. Nothing is written until every row has
// been read.
std::expected<DedupCount, std::string> App::remove_duplicates(grid::Range range, bool header,
                                                              std::span<const std::uint32_t> columns) {
    if (columns.empty()) return std::unexpected(std::string(CHOOSE_COLUMN_TEXT));
    const std::uint64_t first = std::uint64_t{range.first_row} + (header ? 1 : 0);
    // A range holding only its header has no data rows, so both counts are zero.
    if (first > range.last_row) return DedupCount{};
    const std::uint32_t sheet = active_sheet;
    // Displayed texts never hold NUL, so it parts the columns of a key.
    const auto add_text = [](std::string& key, std::string_view text) {
        // Comparison is by shown text without regard to case: "Москва" equals "МОСКВА", and 1.001
        // equals 1.004 when both are shown as 1.00.
        key += tavrinel_unicode::casing::to_lower_utf8(text);
        // Without a separator the rows "ab", "c" and "a", "bc" would both make "abc" and pass for
        // repeats.
        key.push_back('\0');
    };
    // Rebuilds the key of an earlier row whose bytes were not kept. It must go through add_text in
    // the same column order as the main loop, or equal rows would compare as different.
    const auto key_of = [&](std::uint32_t row) {
        std::string key;
        for (std::uint32_t col : columns) add_text(key, book.text(sheet, row, col));
        return key;
    };
    // The keys are kept while they are small, so a repeat is told from its
    // first row without reading that row again; past the budget only the
    // hash is kept (200,000 rows of 32,767-character texts would hold
    // gigabytes) and a row of the same hash is read again to compare.
    std::string kept_bytes;
    // When held is true, at and size mark the key's place in kept_bytes. They are offsets, not
    // pointers, because that string can move in memory as it grows.
    struct First {
        std::uint32_t row;
        std::size_t hash = 0;
        std::uint64_t at = 0, size = 0;
        bool held = false;
    };
    // Open addressing over the first rows, at most half full: no node a key.
    const std::uint64_t count = range.last_row - first + 1;
    // The size stays a power of two, so that h & mask is a valid slot. Ten rows need at least 20
    // slots and get 32; with half the slots free, a probe always ends at an empty one.
    std::size_t slots_count = 16;
    while (slots_count < 2 * count) slots_count *= 2;
    std::vector<std::uint32_t> slots(slots_count, 0);  // a first row's place + 1, 0 for none
    const std::size_t mask = slots_count - 1;
    std::vector<First> firsts;
    std::vector<std::uint32_t> kept;
    std::string key;
    // The key columns read a block of rows a kernel call each.
    std::vector<book::ShownTexts> texts(columns.size());
    std::uint64_t block_top = first;
    for (auto row = static_cast<std::uint32_t>(first); row <= range.last_row; ++row) {
        // The first row needs its own test, since its distance from block_top is 0. If first is 1,
        // the next reads come at rows 16,385 and 32,769.
        if (row == first || row - block_top >= DEDUP_BLOCK_ROWS) {
            block_top = row;
            const auto bottom =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(range.last_row, block_top + DEDUP_BLOCK_ROWS - 1));
            for (std::size_t j = 0; j < columns.size(); ++j)
                texts[j] = book.column_texts(sheet, columns[j], row, bottom);
        }
        key.clear();
        // Each block's texts are indexed from the row the block starts at, not from the top of the
        // range.
        for (const book::ShownTexts& column : texts) add_text(key, column[row - block_top]);
        const std::size_t h = std::hash<std::string>()(key);
        std::size_t at = h & mask;
        bool repeated = false;
        // Steps through the slots until an empty one or an equal key. When the key is new, at is
        // left on the empty slot that the code below fills; after a match at has moved one
        // further, but is not used again.
        for (; slots[at] != 0 && !repeated; at = (at + 1) & mask) {
            const First& f = firsts[slots[at] - 1];
            // The hash is compared first, so the bytes are compared, or the earlier row read
            // again, only when the hashes agree.
            repeated = f.hash == h &&
                       (f.held ? std::string_view(kept_bytes).substr(f.at, f.size) == key : key_of(f.row) == key);
        }
        if (repeated) continue;
        First f{row, h};
        // The budget is tested for each key, so a short key can still be kept after a long one did
        // not fit.
        if (kept_bytes.size() + key.size() <= DEDUP_KEY_BYTES) {
            // The offset is the length of kept_bytes before the key is appended, so the two lines
            // cannot change places.
            f = First{row, h, kept_bytes.size(), key.size(), true};
            kept_bytes += key;
        }
        // Must run before the push_back: firsts.size() is then the new entry's index, and the + 1
        // keeps index 0 apart from an empty slot.
        slots[at] = static_cast<std::uint32_t>(firsts.size() + 1);
        firsts.push_back(f);
        kept.push_back(row);
    }
    const auto rows = static_cast<std::uint32_t>(range.last_row - first + 1);
    const auto remaining = static_cast<std::uint32_t>(kept.size());
    // Without repeats the method ends here and the sheet is not touched.
    if (remaining == rows) return DedupCount{0, remaining};
    // The rows above the first repeat stay where they are: none is written.
    std::size_t same = 0;
    while (same < kept.size() && kept[same] == first + same) ++same;
    // If the data rows are 1 to 5 and row 3 is a repeat, kept is 1, 2, 4, 5 and same is 2; moved
    // is then 4, 5 and top is 3, so row 4 lands on row 3 and row 5 on row 4.
    const std::vector<std::uint32_t> moved(kept.begin() + static_cast<std::ptrdiff_t>(same), kept.end());
    const auto top = static_cast<std::uint32_t>(first + same);
    // The result has two levels: the outer one is empty when carry_rows did not take the job, and
    // then the same move goes through apply as cell edits; the inner one holds an error text if
    // the move failed.
    auto carried = carry_rows(range.first_col, range.last_col, top, moved, range.last_row);
    if (!carried) carried = apply(row_edits(range.first_col, range.last_col, top, moved, range.last_row));
    if (*carried) return std::unexpected(std::move(**carried));
    return DedupCount{rows - remaining, remaining};
}

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

// Root of the ids of the dialog's controls. Names and indexes are added to it, so the same button
// in two sort levels has two ids.
const Id DATA = Id::of("vizaza.data-dialog");

std::string kind_label(std::uint8_t by) {
    return by == SORT_BY_FILL ? "Цвет ячейки" : by == SORT_BY_FONT_COLOUR ? "Цвет шрифта" : "Значения";
}

// The mask leaves at most six hex digits, which with the closing NUL fit the eight bytes. 0xFF00
// comes out as 00FF00.
std::string hex(std::uint32_t colour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", colour & 0xFFFFFFu);
    return buf;
}

// List numbers run through the built-in lists first and then the user's own, so
// BUILTIN_LISTS.size() + 1 is the second own list. A number past the end gives no label, and the
// form then shows the level as having no list.
std::optional<std::string> list_label(const App& app, std::optional<std::uint32_t> list) {
    if (!list) return std::nullopt;
    if (*list < BUILTIN_LISTS.size()) return std::string(fill::builtin_list_name(*list));
    const std::size_t own = *list - BUILTIN_LISTS.size();
    if (own >= app.custom_lists.size()) return std::nullopt;
    std::string out;
    // Up to three entries stand for an own list, as in "a, b, c…".
    for (std::size_t i = 0; i < app.custom_lists[own].size() && i < 3; ++i)
        out += (i ? ", " : "") + app.custom_lists[own][i];
    return out + "…";
}

// When whole columns are being sorted the keys are rows; key 4 reads "Строка 5".
std::string key_label(const App& app, const DataDialog& d, std::uint32_t key) {
    if (d.by_columns) return "Строка " + std::to_string(key + 1);
    return app.column_label(d.range.first_row, d.header, key);
}

// The caption is drawn, while the name is registered separately with the interaction layer. It can
// therefore say more, such as which level the button belongs to.
bool labelled_button(Pass& pass, Id id, Rect r, std::string_view label, std::string_view name, std::string_view icon,
                     bool selected) {
    const bool clicked =
        pass.ui.button(id, r, label, icon, 12, selected ? ButtonStyle::Primary : ButtonStyle::Outlined, false).clicked;
    pass.ui.interaction.name(id, name);
    return clicked;
}

// Must follow the steps in sort_contents: 40 for each level and 34 more for a colour strip. One
// level by value and one by colour give 226 + 40 + 74 = 340.
float sort_height(const DataDialog& d) {
    float h = 226;
    for (const SortLevel& l : d.levels) h += 40 + (l.by == SORT_BY_VALUE ? 0 : 34);
    return h;
}

// Draws the form and applies its clicks in the same pass, from top to bottom, so a level added by
// the first button is already drawn in the list below.
void sort_contents(App& app, Pass& pass, DataDialog& d, ModalKit& kit) {
    auto& ui = pass.ui;
    const float x = kit.panel.x + 20, y = kit.panel.y;
    const std::uint32_t first_key = d.by_columns ? d.range.first_row : d.range.first_col;
    const std::uint32_t last_key = d.by_columns ? d.range.last_row : d.range.last_col;
    // The buttons above the levels.
    if (labelled_button(pass, DATA.with("add"), {x, y + 44, 170, 30}, "Добавить уровень", "Добавить уровень", "plus",
                        false) &&
        d.levels.size() < MAX_SORT_LEVELS) {
        // The new level takes the first key no other level uses: with levels on 2 and 3 in a range
        // of 2 to 5 it takes 4. If every key is in use it falls back to the first.
        std::uint32_t key = first_key;
        for (std::uint32_t k = first_key; k <= last_key; ++k)
            if (std::ranges::none_of(d.levels, [&](const SortLevel& l) { return l.key == k; })) {
                key = k;
                break;
            }
        d.levels.push_back(new_level(key));
    }
    // One level always stays, so removal needs at least two.
    if (labelled_button(pass, DATA.with("remove"), {x + 180, y + 44, 160, 30}, "Удалить уровень", "Удалить уровень",
                        "minus", false) &&
        d.levels.size() > 1)
        d.levels.pop_back();
    if (labelled_button(pass, DATA.with("copy"), {x + 350, y + 44, 180, 30}, "Копировать уровень", "Копировать уровень",
                        "copy", false) &&
        !d.levels.empty() && d.levels.size() < MAX_SORT_LEVELS)
        d.levels.push_back(d.levels.back());
    if (labelled_button(pass, DATA.with("lists"), {x + 540, y + 44, 100, 30}, "Списки…", "Списки…", {}, false))
        app.open_custom_lists();
    // The three switches.
    if (labelled_button(pass, DATA.with("header"), {x, y + 84, 260, 28}, "Мои данные содержат заголовки",
                        "Мои данные содержат заголовки", d.header ? "check" : "", d.header))
        d.header = !d.header;
    if (labelled_button(pass, DATA.with("case"), {x + 270, y + 84, 190, 28}, "Учитывать регистр", "Учитывать регистр",
                        d.case_sensitive ? "check" : "", d.case_sensitive))
        d.case_sensitive = !d.case_sensitive;
    if (labelled_button(pass, DATA.with("columns"), {x + 470, y + 84, 220, 28}, "Столбцы слева направо",
                        "Столбцы слева направо", d.by_columns ? "check" : "", d.by_columns)) {
        // Keys change their meaning between column and row numbers, so the old levels cannot be
        // carried over and one new level replaces them. The header flag is cleared with them.
        d.by_columns = !d.by_columns;
        d.header = false;
        d.levels.assign(1, new_level(d.by_columns ? d.range.first_row : d.range.first_col));
        // first_key and last_key were worked out before the switch, so a key list left open would
        // offer the numbers of the old direction in this frame.
        d.open_list.reset();
    }
    const TextStyle font{12};
    float row_y = y + 126;
    // Set by a click on a level's key button and used at the end of that level's turn, once its
    // row has been laid out.
    std::optional<std::size_t> open_at;
    for (std::size_t i = 0; i < d.levels.size(); ++i) {
        SortLevel& l = d.levels[i];
        const std::string n = std::to_string(i + 1);
        const Id lid = DATA.with("level").with(i);
        ui.painter.text(x, row_y + 8, i == 0 ? "Сортировать по" : "Затем по", font, ui.color(colour::text));
        const std::string label = key_label(app, d, l.key);
        const Rect key_rect{x + 120, row_y, 220, 30};
        if (labelled_button(pass, lid.with("key"), key_rect, label, "Столбец уровня " + n + ": " + label,
                            "chevron-down", false))
            open_at = i;
        const std::string kind = kind_label(l.by);
        if (labelled_button(pass, lid.with("kind"), {x + 350, row_y, 140, 30}, kind,
                            "Уровень " + n + ": сортировка по — " + kind, {}, false) &&
            !d.by_columns) {
            // Clicks go round from values to cell colour to font colour and back. A colour level
            // begins with the first colour found in its key column, or a default when there is
            // none. Sorting by columns ignores the click and stays with values.
            if (l.by == SORT_BY_VALUE) {
                const auto found = app.column_colors(d.range.first_row, d.range.last_row, d.header, l.key, false);
                l.by = SORT_BY_FILL;
                l.colour = found.empty() ? DEFAULT_FILL_KEY : found.front();
            } else if (l.by == SORT_BY_FILL) {
                const auto found = app.column_colors(d.range.first_row, d.range.last_row, d.header, l.key, true);
                l.by = SORT_BY_FONT_COLOUR;
                l.colour = found.empty() ? DEFAULT_FONT_KEY : found.front();
            } else {
                l.by = SORT_BY_VALUE;
                l.colour = 0;
            }
        }
        // Read after the kind button was handled, so the direction captions and the colour strip
        // match the new kind at once.
        const bool values = l.by == SORT_BY_VALUE;
        const auto listed = values ? list_label(app, l.list) : std::nullopt;
        const std::string_view up = !values ? "Сверху" : listed ? "Прямо" : "А → Я";
        const std::string_view down = !values ? "Снизу" : listed ? "Обратно" : "Я → А";
        if (labelled_button(pass, lid.with("up"), {x + 500, row_y, 90, 30}, up, "Уровень " + n + ": " + std::string(up),
                            {}, l.ascending))
            l.ascending = true;
        if (labelled_button(pass, lid.with("down"), {x + 596, row_y, 90, 30}, down,
                            "Уровень " + n + ": " + std::string(down), {}, !l.ascending))
            l.ascending = false;
        if (values && !d.by_columns) {
            const std::string text = listed ? *listed : "Список…";
            if (labelled_button(pass, lid.with("list"), {x + 696, row_y, 160, 30}, text,
                                "Уровень " + n + ": настраиваемый список — " + text, {}, listed.has_value())) {
                const std::size_t lists = BUILTIN_LISTS.size() + app.custom_lists.size();
                // Clicks step from no list to list 0, then through the built-in and own lists, and
                // after the last one back to none. A number that no longer has a label counts as
                // none and starts again at 0.
                if (!listed)
                    l.list = lists > 0 ? std::optional<std::uint32_t>(0) : std::nullopt;
                else if (*l.list + 1 < lists)
                    l.list = *l.list + 1;
                else
                    l.list.reset();
            }
        }
        row_y += 40;
        if (!values) {
            ui.painter.text(x + 120, row_y + 6, "Цвет:", font, ui.color(colour::text));
            const auto colours =
                app.column_colors(d.range.first_row, d.range.last_row, d.header, l.key, l.by == SORT_BY_FONT_COLOUR);
            // The level keeps its preset colour even when its key column shows none to choose
            // from.
            if (colours.empty())
                ui.painter.text(x + 170, row_y + 8, NO_COLOURED_CELLS_TEXT, TextStyle{11},
                                ui.color(colour::text_secondary));
            for (std::size_t c = 0; c < colours.size(); ++c) {
                const Rect sw{x + 170 + 32.f * c, row_y, 26, 26};
                const Id sid = lid.with("swatch").with(c);
                const bool clicked = ui.interaction.hit_focusable(sid, sw, tavrinel_ui::ui::Cursor::Hand).clicked;
                ui.interaction.name(sid, "Уровень " + n + ": цвет #" + hex(colours[c]));
                const std::uint32_t v = colours[c];
                ui.painter.fill_rect(sw, tavrinel_ui::widgets::rgba(((v & 0xFF) << 24) | (((v >> 8) & 0xFF) << 16) |
                                                                    (((v >> 16) & 0xFF) << 8) | 0xFF));
                ui.painter.stroke_rrect(sw, 2, colours[c] == l.colour ? 2.f : 1.f,
                                        ui.color(colours[c] == l.colour ? colour::brand : colour::border));
                if (clicked) l.colour = colours[c];
            }
            row_y += 34;
        }
        if (open_at == i) {
            // Stored before the menu code below runs, so the list appears under its button in the
            // frame of the click.
            d.open_list = DataDialog::OpenList{i, key_rect.x, key_rect.y + key_rect.h, {}};
            d.open_list->menu.x = key_rect.x;
            d.open_list->menu.y = key_rect.y + key_rect.h;
        }
    }
    // The level that owned the open list may have been removed earlier in this frame; indexing
    // levels with it would run past the end, so the list is closed instead.
    if (d.open_list && d.open_list->level < d.levels.size()) {
        std::vector<tavrinel_ui::menu::MenuItem> items;
        for (std::uint32_t k = first_key; k <= last_key && k - first_key < KEY_LIST_ENTRIES; ++k)
            items.push_back({key_label(app, d, k), {}});
        const auto out = ui.menu(DATA.with("keys"), d.open_list->menu, items);
        if (out.kind == tavrinel_ui::menu::MenuOutcome::Kind::Chosen) {
            // Menu entries begin at first_key, so with first_key 2 the entry with index 3 sets key
            // 5.
            d.levels[d.open_list->level].key = first_key + static_cast<std::uint32_t>(out.index);
            d.open_list.reset();
        } else if (out.kind == tavrinel_ui::menu::MenuOutcome::Kind::Dismissed) {
            d.open_list.reset();
        }
    } else {
        d.open_list.reset();
    }
}

void dedup_contents(App& app, Pass& pass, DataDialog& d, ModalKit& kit) {
    auto& ui = pass.ui;
    const float x = kit.panel.x + 20, y = kit.panel.y;
    ui.painter.text(x, y + 44, "Отметьте столбцы, по которым искать повторы:", TextStyle{12}, ui.color(colour::text));
    if (labelled_button(pass, DATA.with("header"), {x, y + 70, 300, 28}, "Мои данные содержат заголовки",
                        "Мои данные содержат заголовки", d.header ? "check" : "", d.header))
        d.header = !d.header;
    // The button clears when every flag is set and marks everything otherwise. It acts on the
    // whole range, including the columns beyond the listed ones.
    const bool all = std::ranges::all_of(d.chosen, [](bool b) { return b; });
    const std::string_view toggle = all ? "Снять все" : "Выделить все";
    if (labelled_button(pass, DATA.with("all"), {kit.panel.x + kit.panel.w - 160, y + 70, 140, 28}, toggle, toggle, {},
                        false))
        std::fill(d.chosen.begin(), d.chosen.end(), !all);
    // Columns past DEDUP_LISTED have no switch of their own: in a range of 14 the last four change
    // only through the button above.
    for (std::size_t i = 0; i < d.chosen.size() && i < DEDUP_LISTED; ++i) {
        const std::string label = app.column_label(d.range.first_row, d.header, d.range.first_col + std::uint32_t(i));
        if (labelled_button(pass, DATA.with("col").with(i), {x, y + 108 + 30.f * i, 300, 26}, label, label,
                            d.chosen[i] ? "check" : "", d.chosen[i]))
            d.chosen[i] = !d.chosen[i];
    }
}

}  // namespace

// Runs once a frame and does nothing without an open dialog.
void data_dialog_frame(App& app, Pass& pass) {
    // Its "Списки…" opens the lists over it: the sort dialog waits unseen
    // until they close, so only one dialog takes the pointer and the keys.
    if (!app.data_dialog || app.lists_dialog) return;
    const bool sort = app.data_dialog->form == DataDialog::Form::Sort;
    // Leaves 32 units of the window free but never goes below 100: a window 800 wide gives 768 for
    // the sort form, which would otherwise take 900.
    const float width = std::min<float>(sort ? 900 : 560, std::max(pass.window.w - 32, 100.f));
    // Worked out anew each frame, so the panel grows and shrinks with its rows. Three columns in
    // the duplicates form give 210 + 90 = 300.
    const float height = sort ? sort_height(*app.data_dialog)
                              : 210 + 30.f * std::min<std::size_t>(app.data_dialog->chosen.size(), DEDUP_LISTED);
    const ModalLook look{.title = sort ? "Сортировка" : "Удалить дубликаты", .width = width, .height = height};
    const ModalEnd end = modal_step(
        app, pass, app.data_dialog, DATA, look,
        [&](DataDialog& d, ModalKit& kit) {
            if (sort)
                sort_contents(app, pass, d, kit);
            else
                dedup_contents(app, pass, d, kit);
        },
        [&](DataDialog& d) -> std::optional<std::string> {
            if (sort) {
                // Only the row sort is given the header flag; sorting by columns works on the
                // whole range.
                auto failed = d.by_columns ? app.sort_cols(d.range, d.levels, d.case_sensitive)
                                           : app.sort_rows_ex(d.range, d.header, d.levels, d.case_sensitive);
                if (failed) return failed;
                app.say(std::string(SORTED_TEXT), false);
                return std::nullopt;
            }
            // Flags are offsets in the range and remove_duplicates wants sheet columns: flags 0
            // and 2 with first_col 3 become 3 and 5. With no flag set the list is empty and the
            // method answers with a message.
            std::vector<std::uint32_t> columns;
            for (std::size_t i = 0; i < d.chosen.size(); ++i)
                if (d.chosen[i]) columns.push_back(d.range.first_col + static_cast<std::uint32_t>(i));
            auto done = app.remove_duplicates(d.range, d.header, columns);
            if (!done) return done.error();
            app.say(done->removed > 0 ? "Удалено повторов: " + std::to_string(done->removed) +
                                            ", осталось уникальных: " + std::to_string(done->remaining)
                                      : std::string(NO_DUPLICATES_TEXT),
                    false);
            return std::nullopt;
        });
    (void)end;
}

}  // namespace tavrinel_vizaza::app
