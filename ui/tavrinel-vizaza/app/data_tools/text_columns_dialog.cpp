// The text-to-columns dialog: the mode, the delimiters or the breaks on a
// sample, a preview of the first rows with each column's format, and the
// line that says where the pieces go and what they replace.
#include "tavrinel-vizaza/app/data_tools/text_columns_dialog.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
namespace utf = tavrinel_unicode::utf;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

// Draws the text-to-columns dialog and edits its settings, then applies them on confirm.
// text_columns_frame takes the state out of App, lets the body draw the mode buttons, the
// delimiters or the fixed-width sample, the preview and the result line, and puts the state back
// if the dialog stays open. The preview splits just the first rows on every call, while the result
// line needs the whole column and so goes through a cached summary. Typed keys are handled last in
// the body, so a new delimiter shows in the preview the next time the body is drawn.
const Id COLUMNS = Id::of("vizaza.text-columns");
constexpr std::size_t PREVIEW_ROWS = 4;
constexpr std::size_t PREVIEW_COLUMNS = 6;
constexpr std::string_view FORMAT_NAMES[] = {"Общий", "Текстовый", "Пропустить"};

// The fields are given by position, in the same order as in App::text_column_parts. Both must stay
// alike, or the preview would split differently from the write.
text_columns::Split split_of(const TextColumnsDialog& d) {
    return {d.fixed_width, d.breaks, d.delimiters(), d.keep_quoted, d.merge_delimiters};
}

// Covers the C0 controls, DEL and the C1 controls, none of which can become a delimiter.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Works on bytes, yet cannot cut a UTF-8 character: every byte it removes is ASCII, and the bytes
// of a multi-byte character lie outside that range.
std::string trimmed(std::string_view t) {
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!t.empty() && white(t.front())) t.remove_prefix(1);
    while (!t.empty() && white(t.back())) t.remove_suffix(1);
    return std::string(t);
}

// The whole column is split again only when the settings, the source or
// the workbook changed: a 200,000-row column must not be split every frame.
struct Summary {
    // Everything down to generation is the key of the cached result; columns and replaced are the
    // result itself.
    bool fixed_width = false, keep_quoted = true, merge = false;
    std::vector<std::uint32_t> breaks;
    std::u32string delimiters;
    std::uint32_t sheet = 0, first_row = 0, last_row = 0, column = 0;
    std::uint64_t book = 0, generation = 0;  // one state of the workbook's contents
    std::size_t columns = 1;
    std::uint64_t replaced = 0;
    // Leaves out columns and replaced, since a fresh key does not know them yet. A new setting
    // that affects splitting has to be added here and to the key in summary(), or a stale result
    // would be returned.
    bool operator==(const Summary& o) const {
        return fixed_width == o.fixed_width && keep_quoted == o.keep_quoted && merge == o.merge && breaks == o.breaks &&
               delimiters == o.delimiters && sheet == o.sheet && first_row == o.first_row && last_row == o.last_row &&
               column == o.column && book == o.book && generation == o.generation;
    }
};

const Summary& summary(const App& app, const TextColumnsDialog& d) {
    // One entry is kept for the whole program, with the book's id in its key to tell workbooks
    // apart. The returned reference shows new values after a later call with other settings, so
    // use it before calling again.
    static Summary kept;
    Summary key{.fixed_width = d.fixed_width,
                .keep_quoted = d.keep_quoted,
                .merge = d.merge_delimiters,
                .breaks = d.breaks,
                .delimiters = d.delimiters(),
                .sheet = app.active_sheet,
                .first_row = d.first_row,
                .last_row = d.last_row,
                .column = d.column,
                .book = app.book.id(),
                .generation = app.book.generation()};
    if (kept == key) return kept;
    const auto how = split_of(d);
    std::size_t widest = 0;
    std::uint64_t replaced = 0;
    // Past the used range every cell is empty: only cells inside it are read.
    const auto [used_rows, used_cols] = app.book.used_range(app.active_sheet);
    std::uint32_t row = d.first_row;
    for (const book::CellRead& c :
         app.book.range_cells(app.active_sheet, d.first_row, d.column, d.last_row, d.column)) {
        const auto parts = text_columns::split_cell(c.input, c.text, how);
        widest = std::max(widest, parts.size());
        // Counts the non-empty cells that pieces would land on. k starts at 1 because the source
        // column is meant to be overwritten: with three pieces from column B, a filled C and an
        // empty D add 1. The bounds on row and column end the loop outside the used range.
        for (std::size_t k = 1; row < used_rows && k < parts.size() && d.column + k < used_cols; ++k)
            replaced += !app.book.input(app.active_sheet, row, d.column + static_cast<std::uint32_t>(k)).empty();
        // range_cells is read as one entry per row in order, so this counter has to advance for
        // every entry, including cells that gave a single piece.
        ++row;
    }
    // The source column itself counts, so the number shown is never below one.
    key.columns = std::max<std::size_t>(widest, 1);
    key.replaced = replaced;
    kept = std::move(key);
    return kept;
}

void delimited(Pass& pass, TextColumnsDialog& d, float x0, float y) {
    auto& ui = pass.ui;
    ui.painter.text_left({x0, y, 620, 20}, "Символом-разделителем является:", TextStyle{12}, ui.color(colour::text));
    // Each box points straight at its flag in d, so the loop below can toggle any of them. The
    // indices 0 to 3 must match the order of DELIMITER_CHARS, which delimiters() walks with the
    // same index.
    const struct {
        std::string_view key, label;
        bool* flag;
        float dx, dy;
    } boxes[] = {
        {"tab", "Знак табуляции", &d.delimiters_on[0], 0, 26},
        {"semicolon", "Точка с запятой", &d.delimiters_on[1], 200, 26},
        {"comma", "Запятая", &d.delimiters_on[2], 0, 54},
        {"space", "Пробел", &d.delimiters_on[3], 200, 54},
        {"merge", "Считать последовательные разделители одним", &d.merge_delimiters, 0, 90},
        {"quoted", "Текст в кавычках \"…\" не делить", &d.keep_quoted, 0, 118},
    };
    for (const auto& b : boxes) {
        // The width follows the label, so the clickable area covers the whole text and not just
        // the box.
        const float w = 24 + ui.text_width(b.label, TextStyle{12});
        if (modal_check(pass, COLUMNS.with(b.key), {x0 + b.dx, y + b.dy, w, 22}, b.label, *b.flag)) *b.flag = !*b.flag;
    }
    ui.painter.text_left({x0 + 420, y + 26, 70, 22}, "Другой:", TextStyle{12}, ui.color(colour::text));
    const Rect field{x0 + 490, y + 23, 44, 28};
    // The field is registered and painted here but does no editing; keys() changes its text.
    ui.interaction.text_field(COLUMNS.with("other"), field, "Другой разделитель", d.other_delimiter);
    ui.painter.fill_rrect(field, 4, ui.color(colour::background));
    ui.painter.stroke_rrect(field, 4, 1, ui.color(colour::border));
    ui.painter.text_center(field, d.other_delimiter, TextStyle{12}, ui.color(colour::text));
}

void fixed(Pass& pass, const App& app, TextColumnsDialog& d, float x, float y) {
    auto& ui = pass.ui;
    const TextStyle small{11};
    ui.painter.text_left({x, y + 84, 620, 20},
                         "Щёлкните по образцу, чтобы поставить разрыв; щелчок у разрыва убирает его.", small,
                         ui.color(colour::text_secondary));
    std::string listed;
    // A break is the index of the first character of the next piece, which equals the number of
    // characters before it. Breaks 4 and 9 read as "4, 9" and cut after the fourth and the ninth
    // character.
    for (const std::uint32_t b : d.breaks) listed += (listed.empty() ? "" : ", ") + std::to_string(b);
    const std::string breaks = d.breaks.empty() ? "Разрывов нет" : "Разрывы после знаков: " + listed;
    ui.painter.text_left({x, y + 108, 620, 20}, breaks, small, ui.color(colour::text));
    ui.interaction.label(COLUMNS.with("breaks"), {x, y + 108, 620, 20}, breaks);

    const Rect box{x, y + 140, 620, 80};
    const Id sample = COLUMNS.with("sample");
    const auto hit = ui.interaction.hit_focusable(sample, box, Cursor::Text);
    ui.interaction.name(sample, "Образец фиксированной ширины");
    ui.painter.fill_rect(box, rgba(0xFFFFFFFF));
    ui.painter.stroke_rrect(box, 0, 1, ui.color(colour::border));
    TextStyle mono{12};
    mono.family = Family::Mono;
    // One character's width, taken from a monospaced digit, maps between breaks and pixels. The
    // floor of 1 keeps the division below away from zero.
    const float cell = std::max(1.0f, ui.text_width("0", mono));
    ui.push_clip(box);
    std::uint32_t row = 0;
    for (const book::CellRead& c : app.book.range_cells(
             app.active_sheet, d.first_row, d.column,
             std::min(d.last_row, d.first_row + static_cast<std::uint32_t>(PREVIEW_ROWS) - 1), d.column))
        ui.painter.text(box.x + 6, box.y + 6 + 18.f * static_cast<float>(row++), c.text, mono, rgba(0x202020FF));
    for (const std::uint32_t b : d.breaks)
        ui.painter.fill_rect({box.x + 6 + cell * static_cast<float>(b), box.y, 1, box.h}, ui.color(colour::brand));
    ui.pop_clip();
    // Without a pointer position there is no place in the sample to turn into a break.
    if (!hit.clicked || !ui.interaction.pointer) return;
    // Rounds to the nearest gap between characters. With 7-pixel characters, a click 30 pixels
    // past the start of the text is 4.29 and gives break 4. The 6 is the same left margin used to
    // paint the text and the break lines.
    const double at = std::round((ui.interaction.pointer->x - box.x - 6) / cell);
    // Clamped while still a double, because converting a negative value to an unsigned type is
    // undefined. The lower bound of 1 also rules out a break before the first character.
    const auto p = static_cast<std::uint32_t>(std::clamp(at, 1.0, 1e6));
    // The larger value is always the one subtracted from, as an unsigned difference would wrap. A
    // click at 5 removes a break at 4, 5 or 6, so a new break is added only when it is at least
    // two characters from the others.
    const auto near = std::ranges::find_if(d.breaks, [&](std::uint32_t b) { return (b > p ? b - p : p - b) < 2; });
    if (near != d.breaks.end()) {
        d.breaks.erase(near);
    } else {
        d.breaks.push_back(p);
        // Keeps the breaks ascending, the order in which fixed_breaks also delivers them.
        std::ranges::sort(d.breaks);
    }
}

void preview(Pass& pass, const App& app, TextColumnsDialog& d, float x, float y) {
    auto& ui = pass.ui;
    const Rect table{x, y + 240, 620, 116};
    ui.painter.fill_rect(table, rgba(0xFFFFFFFF));
    ui.painter.stroke_rrect(table, 0, 1, ui.color(colour::border));
    const auto how = split_of(d);
    std::vector<std::vector<std::string>> rows;
    for (const book::CellRead& c : app.book.range_cells(
             app.active_sheet, d.first_row, d.column,
             std::min(d.last_row, d.first_row + static_cast<std::uint32_t>(PREVIEW_ROWS) - 1), d.column))
        rows.push_back(text_columns::split_cell(c.input, c.text, how));
    std::size_t columns = 1;
    for (const auto& r : rows) columns = std::max(columns, r.size());
    // Only the drawing is capped; the result line reports the full number of columns.
    columns = std::min(columns, PREVIEW_COLUMNS);
    const float slot = table.w / static_cast<float>(PREVIEW_COLUMNS);
    // column_kinds grows on demand, so a column nobody has clicked has no entry and reads as 0,
    // the general format.
    const auto kind = [&](std::size_t k) { return k < d.column_kinds.size() ? d.column_kinds[k] : std::uint8_t{0}; };
    const TextStyle font{11};
    for (std::size_t k = 0; k < columns; ++k) {
        const Rect head{table.x + slot * static_cast<float>(k), table.y, slot, 26};
        const Id id = COLUMNS.with("head").with(k);
        const std::string label =
            "Столбец " + std::to_string(k + 1) + ": " + std::string(FORMAT_NAMES[std::min<std::uint8_t>(kind(k), 2)]);
        const auto hit = ui.interaction.hit_focusable(id, head, Cursor::Hand);
        ui.interaction.name(id, label);
        if (hit.hovered) ui.painter.fill_rect(head, ui.color(colour::hover_soft));
        ui.push_clip(head);
        ui.painter.text_left({head.x + 6, head.y, head.w - 6, head.h}, label, TextStyle{11, Weight::SemiBold},
                             ui.color(colour::text));
        ui.pop_clip();
        if (hit.clicked) {
            // The new entries between the old end and k are set to 0, so columns passed over stay
            // general. Each click then steps 0, 1, 2 and back to 0.
            if (d.column_kinds.size() <= k) d.column_kinds.resize(k + 1, 0);
            d.column_kinds[k] = static_cast<std::uint8_t>((kind(k) + 1) % 3);
        }
    }
    ui.painter.fill_rect({table.x, table.y + 26, table.w, 1}, ui.color(colour::border));
    for (std::size_t k = 1; k < PREVIEW_COLUMNS; ++k)
        ui.painter.fill_rect({table.x + slot * static_cast<float>(k), table.y, 1, table.h}, ui.color(colour::border));
    // The fourth row is cut by the table's edge rather than spill below it.
    ui.push_clip(table);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows start below the 26-pixel header and its line. The fourth runs from 105 to 131 in a
        // table 116 high, hence the clip.
        const float ry = table.y + 27 + 26.f * static_cast<float>(i);
        std::string joined;
        for (std::size_t k = 0; k < rows[i].size(); ++k) {
            const std::string part = trimmed(rows[i][k]);
            joined += (k ? " | " : "") + part;
            // Placed after the joining, so the row's label names every piece, while only the first
            // six are drawn.
            if (k >= PREVIEW_COLUMNS) continue;
            const Rect cell{table.x + slot * static_cast<float>(k), ry, slot, 26};
            ui.push_clip(cell);
            // A skipped column keeps its place here and is merely muted; the write leaves it out
            // and moves the later pieces left.
            ui.painter.text_left({cell.x + 6, cell.y, cell.w - 6, cell.h}, part, font,
                                 ui.color(kind(k) == 2 ? colour::text_muted : colour::text));
            ui.pop_clip();
        }
        ui.interaction.label(COLUMNS.with("row").with(i), {table.x, ry, table.w, 26}, "Образец: " + joined);
    }
    ui.pop_clip();
}

void result_line(Pass& pass, const App& app, const TextColumnsDialog& d, float x, float y) {
    auto& ui = pass.ui;
    const Summary& s = summary(app, d);
    const std::string columns = "Столбцов: " + std::to_string(s.columns);
    // The count covers the whole column, not just the previewed rows. Zero gives the plain line
    // naming the first target cell; anything above it gives the warning text and colour.
    const std::string line = s.replaced == 0
                                 ? columns + "; данные лягут в " + grid::cell_name(d.first_row, d.column) + " и правее"
                                 : columns + ". Будут заменены непустые ячейки справа: " + std::to_string(s.replaced);
    const Rect r{x, y + 364, 620, 20};
    ui.painter.text_left(r, line, TextStyle{11}, ui.color(s.replaced == 0 ? colour::text_secondary : colour::warning));
    ui.interaction.label(COLUMNS.with("result"), r, line);
}

// Typed text sets the other delimiter, Backspace and Delete clear it; Enter
// and Escape stay for the routine's buttons.
void keys(Pass& pass, TextColumnsDialog& d) {
    auto& ia = pass.ui.interaction;
    // Takes the first typed character that is not a control and ignores the rest: typing "|x" sets
    // "|". The position before decoding is kept so that all bytes of the character are copied.
    for (std::size_t pos = 0; pos < ia.text.size();) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(ia.text, pos);
        if (is_control(c)) continue;
        d.other_delimiter = ia.text.substr(at, pos - at);
        break;
    }
    // Typed text and clipboard are used up here, so nothing that runs later in the frame receives
    // them again.
    ia.text.clear();
    ia.clipboard.reset();
    // Returning true removes the key. Backspace and Delete clear the delimiter and are removed,
    // Enter and Escape are kept, and the remaining keys are dropped without effect. This runs
    // after the typed text, so Backspace in the same frame wins.
    std::erase_if(ia.keys, [&](const tavrinel_ui::ui::KeyPress& k) {
        if (k.key != key::Backspace && k.key != key::Delete) return k.key != key::Enter && k.key != key::Escape;
        d.other_delimiter.clear();
        return true;
    });
}

}  // namespace

void text_columns_frame(App& app, Pass& pass) {
    if (!app.text_columns_dialog) return;
    // The state lives in this local for the rest of the frame, and App holds no dialog meanwhile.
    // A return added before the last line would close the dialog and lose its settings.
    TextColumnsDialog d = std::move(*app.text_columns_dialog);
    app.text_columns_dialog.reset();
    const grid::Range source{d.first_row, d.column, d.last_row, d.column};
    const std::string title = "Текст по столбцам — " + source.a1();
    std::size_t focus = 0;
    const ModalLook look{.title = title, .width = 660, .height = 540, .confirm = "Готово"};
    const ModalEnd end = modal_frame(
        app, pass, COLUMNS, look, focus,
        [&](ModalKit& kit) {
            const float x = kit.panel.x + 20, y = kit.panel.y;
            if (pass.ui
                    .button(COLUMNS.with("delimited"), {x, y + 44, 206, 30}, "С разделителями",
                            d.fixed_width ? "" : "check", 12,
                            d.fixed_width ? ButtonStyle::Outlined : ButtonStyle::Primary, false)
                    .clicked)
                d.fixed_width = false;
            if (pass.ui
                    .button(COLUMNS.with("fixed"), {x + 214, y + 44, 206, 30}, "Фиксированной ширины",
                            d.fixed_width ? "check" : "", 12,
                            d.fixed_width ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                    .clicked)
                d.fixed_width = true;
            // fixed() adds its own offset of 84 below the mode buttons, while delimited() expects
            // it in y.
            if (d.fixed_width)
                fixed(pass, app, d, x, y);
            else
                delimited(pass, d, x, y + 84);
            preview(pass, app, d, x, y);
            result_line(pass, app, d, x, y);
            keys(pass, d);
        },
        [&]() -> std::optional<std::string> {
            // Uses the same d that the preview was drawn from. A failure returns its text; success
            // says how many rows were split into two or more pieces.
            auto done = app.apply_text_columns(d);
            if (!done) return std::move(done.error());
            app.say(std::string(TEXT_COLUMNS_DONE) + std::to_string(*done), false);
            return std::nullopt;
        });
    // The state goes back only if the dialog is still open. After any other end App keeps none,
    // and the next call returns at once.
    if (end == ModalEnd::Open) app.text_columns_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
