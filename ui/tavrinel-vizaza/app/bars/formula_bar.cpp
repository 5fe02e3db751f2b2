/*
 * Paints the formula bar band and turns clicks in it into changes of the app's editing state.
 * `formula_bar::frame` handles the name box first, then the buttons, then the field, so an editor
 * closed by a button is already gone when the field picks its text. The open cell editor is the
 * state these parts share; without one the field shows the active cell's stored input. Caret and
 * selection positions of that editor count characters, while string views are cut by bytes, and
 * the small helpers at the top convert between the two.
 */
#include "tavrinel-vizaza/app/bars/formula_bar.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace {

const Id NAME_BOX = Id::of("vizaza.fbar.name-box");
const Id CANCEL = Id::of("vizaza.fbar.cancel");
const Id ENTER = Id::of("vizaza.fbar.enter");
const Id FX = Id::of("vizaza.fbar.fx");
const Id FIELD = Id::of("vizaza.fbar.field");
const Id CHEVRON = Id::of("vizaza.fbar.chevron");

TextStyle mono() {
    TextStyle s;
    s.size = 12;
    s.family = Family::Mono;
    return s;
}

// The byte offset of character `index` (the end when beyond).
std::size_t byte_at(std::string_view text, std::size_t index) {
    // UTF-8 has no random access, so this walks from the start and costs time in proportion to
    // `index`. In "=я1" character 2 lies at byte 3, because "я" takes two bytes.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < index && pos < text.size(); ++n) tavrinel_unicode::utf::next_utf8(text, pos);
    return pos;
}

// Cuts on a character boundary, so the shaper is not handed half of a multi-byte sequence. Asking
// for more characters than there are gives the whole text.
std::string_view prefix(std::string_view text, std::size_t chars) {
    return text.substr(0, byte_at(text, chars));
}

// Both numbers count characters. `byte_at` stops at the end of the text, so a `from` beyond it
// gives an empty view instead of making `substr` throw.
std::string_view slice(std::string_view text, std::size_t from, std::size_t chars) {
    const std::size_t a = byte_at(text, from);
    const std::string_view rest = text.substr(a);
    return rest.substr(0, byte_at(rest, chars));
}

// Empty text has width 0 without a call to the shaper.
float width_of(const tavrinel_ui::text::Fonts& fonts, std::string_view text, const TextStyle& style) {
    return text.empty() ? 0.f : fonts.shape(text, style)->width;
}

// Halves the opacity and leaves the hue alone: an alpha of 255 becomes 127.5, which `lround` takes
// to 128.
tavrinel_ui::color::Color dimmed(tavrinel_ui::color::Color c) {
    c.a = static_cast<std::uint8_t>(std::clamp(std::lround(c.a * 0.5), 0L, 255L));
    return c;
}

// A click stores any open cell edit and then opens an empty line editor, so the address is typed
// from scratch. With that editor already open, a further click changes nothing here. `shown` is
// read before the click is handled and stays the accessible value for this pass.
void name_box(App& app, Pass& pass, const Rect& band) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect box{band.x + 10, band.y + 4, 96, 22};
    const auto hit = ia.hit_focusable(NAME_BOX, box, Cursor::Text);
    ia.name(NAME_BOX, NAME_BOX_NAME);
    ia.set_role(NAME_BOX, tavrinel_ui::ui::Role::Edit);
    const std::string shown = formula_bar::name_box_text(app);
    ia.set_value(NAME_BOX, shown);
    if (hit.clicked && !app.name_box_editor) {
        app.commit_edit(0, 0);
        app.name_box_editor = tavrinel_ui::textfield::LineEdit{};
    }
    ui.painter.fill_rrect(box, 4, ui.color(colour::background));
    ui.painter.stroke_rrect(box, 4, 1, ui.color(app.name_box_editor ? colour::brand : colour::border));
    const TextStyle style = mono();
    const Rect text_box{band.x + 18, box.y, box.w - 10, box.h};
    ui.painter.push_clip(box);
    if (!app.name_box_editor) {
        ui.painter.text_left(text_box, shown, style, ui.color(colour::text));
    } else {
        // This caret is used as a byte offset, unlike the cell editor's, which counts characters.
        // It is held to the text's size before the cut, and its x to the width of the drawn
        // prefix, so a caret beyond SHOWN_CHARS stands at the end of what is shown.
        const auto& e = *app.name_box_editor;
        const std::string_view text = prefix(e.text, formula_bar::SHOWN_CHARS);
        draw_field_selection(pass, e, text_box.x, 0, box, style);
        ui.painter.text_left(text_box, text, style, ui.color(colour::text));
        const float full = width_of(ui.painter.fonts, text, style);
        const float before =
            std::min(width_of(ui.painter.fonts, text.substr(0, std::min(e.caret, text.size())), style), full);
        const float x = text_box.x + before;
        ui.painter.fill_rect({x, box.y + 4, 1, 14}, ui.color(colour::text));
        // Tells the window where typing happens, so that an input method can place its own window
        // beside the caret.
        pass.requests.ime_area = Rect{x, box.y, 2, box.h};
    }
    ui.painter.pop_clip();
}

// Cancel and enter are drawn and hit-tested even with no edit open, just dimmed, so the band's
// layout does not shift when editing starts.
void editor_buttons(App& app, Pass& pass, const Rect& band) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const bool editing = app.cell_editor.has_value();
    struct Button {
        Id id;
        Rect rect;
        const char* name;
        const char* icon;
    };
    const Button buttons[] = {{CANCEL, {band.x + 114, band.y + 4, 24, 22}, "Отменить ввод", "close"},
                              {ENTER, {band.x + 140, band.y + 4, 24, 22}, "Ввести", "check"}};
    for (const Button& b : buttons) {
        const auto hit = ia.hit_focusable(b.id, b.rect, Cursor::Arrow);
        ia.name(b.id, b.name);
        if (editing && hit.hovered) ui.painter.fill_rrect(b.rect, 4, ui.color(colour::hover_soft));
        const auto ink = editing ? ui.color(colour::text_secondary) : dimmed(ui.color(colour::text_muted));
        ui.painter.icon(b.icon, b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2, 13, ink);
        // `editing` was read before the loop, so the editor itself is tested again: a cancel
        // earlier in the same loop has already removed it.
        if (!hit.clicked || !app.cell_editor) continue;
        if (b.id == CANCEL) {
            // Dropping the editor discards its text without storing it. The parenthesis pair
            // indexes into that text, so it has to go too.
            app.cell_editor.reset();
            app.paren_pair.reset();
        } else {
            app.commit_edit(0, 0);
        }
    }
    const Rect fx{band.x + 170, band.y + 4, 26, 22};
    const auto hit = ia.hit_focusable(FX, fx, Cursor::Arrow);
    ia.name(FX, "Вставить функцию");
    if (hit.hovered) ui.painter.fill_rrect(fx, 4, ui.color(colour::hover_soft));
    TextStyle italic;
    italic.size = 12;
    italic.family = Family::Document;
    italic.italic = true;
    ui.painter.text_center(fx, "fx", italic, ui.color(colour::text_muted));
    if (hit.clicked) app.open_fn_wizard();
}

// The one-line field: selection, parenthesis pair, coloured text, caret.
void one_line_field(App& app, Pass& pass, const Rect& field, std::string_view shown, bool focused) {
    // Draws back to front: selection and parenthesis boxes, then the text over them, then the
    // caret. `shown` has one character for each character of the editor's text up to the cut, so
    // the editor's indexes can be measured in it directly. An index beyond the cut measures as the
    // full shown width.
    auto& ui = pass.ui;
    const auto& fonts = ui.painter.fonts;
    const TextStyle style = mono();
    const float origin = field.x + 8;
    const float centre = field.y + field.h / 2;
    const auto before = [&](std::size_t chars) { return width_of(fonts, prefix(shown, chars), style); };
    const edit::Editor* e = app.cell_editor ? &*app.cell_editor : nullptr;
    if (e && e->anchor && *e->anchor != e->caret) {
        // The anchor may lie on either side of the caret, depending on which way the selection was
        // made, so the two are sorted first.
        const std::size_t a = std::min(*e->anchor, e->caret), b = std::max(*e->anchor, e->caret);
        const float x = before(a);
        ui.painter.fill_rect({origin + x, centre - 9, before(b) - x, 18}, ui.color(colour::accent_soft));
    }
    // Found afresh on each pass, so a pair does not outlive the caret move that left it.
    app.paren_pair.reset();
    if (shown.starts_with('=') && e) {
        if (auto pair = refs::matching_paren(e->text, e->caret)) {
            app.paren_pair = pair;
            for (std::size_t at : {pair->first, pair->second}) {
                const float x = before(at);
                const float w = width_of(fonts, slice(shown, at, 1), style);
                ui.painter.fill_rect({origin + x - 1, centre - 9, w + 2, 18}, ui.color(colour::accent_soft));
            }
        }
    }
    colored_formula(ui, {origin, field.y, field.w - 16, 22}, shown, style);
    if (focused && e) {
        const float x = origin + before(e->caret);
        ui.painter.fill_rect({x, centre - 8, 1, 16}, ui.color(colour::text));
        pass.requests.ime_area = Rect{x, field.y, 2, 22};
    }
}

void expanded_field(App& app, Pass& pass, const Rect& field, std::string_view text, bool focused) {
    auto& ui = pass.ui;
    const auto& fonts = ui.painter.fonts;
    const TextStyle style = mono();
    // The text box is 8 px in from each side, hence the 16. Of the five lines asked for, the fifth
    // starts 83 px down, below the 82 px field, and is clipped.
    const auto lines = formula_bar::wrap_lines(fonts, text, style, field.w - 16, formula_bar::EXPANDED_LINES);
    const auto ink = ui.color(colour::text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Rect row{field.x + 8, field.y + 3 + 20.f * static_cast<float>(i), field.w - 16, 20};
        ui.painter.text_left(row, slice(text, lines[i].start, lines[i].length), style, ink);
    }
    if (!focused || !app.cell_editor || lines.empty()) return;
    const std::size_t caret = app.cell_editor->caret;
    // If no line holds the caret, because the wrapping stopped at its limit, the last line stands
    // in and `into` is held to that line's length.
    std::size_t at = lines.size() - 1;
    // The end of a line counts as part of it and the first match wins. With lines {0, 10} and {10,
    // 5} from one paragraph, caret 10 is drawn at the end of the first; across a line feed there
    // is no such overlap, as the next line starts one character later.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (caret >= lines[i].start && caret <= lines[i].start + lines[i].length) {
            at = i;
            break;
        }
    const formula_bar::Line& l = lines[at];
    const std::size_t into = std::min(caret > l.start ? caret - l.start : 0, l.length);
    const float x = field.x + 8 + width_of(fonts, slice(text, l.start, into), style);
    const float top = field.y + 3 + 20.f * static_cast<float>(at);
    ui.painter.fill_rect({x, top + 3, 1, 14}, ink);
    pass.requests.ime_area = Rect{x, top, 2, 20};
}

}  // namespace

namespace formula_bar {

std::string name_box_text(const App& app) {
    // The larger index minus the smaller works for a drag in any direction, and the 1 is added
    // because both end cells are covered: rows 1 to 3 and columns 0 to 1 give "3 × 2".
    if (app.grid_drag.kind == 0 && !(app.anchor == app.cursor)) {
        const auto rows =
            (app.anchor.row > app.cursor.row ? app.anchor.row - app.cursor.row : app.cursor.row - app.anchor.row) + 1;
        const auto cols =
            (app.anchor.col > app.cursor.col ? app.anchor.col - app.cursor.col : app.cursor.col - app.anchor.col) + 1;
        return std::to_string(rows) + " × " + std::to_string(cols);
    }
    const Cell at = app.active_cell();
    return grid::cell_name(at.row, at.col);
}

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound because a line feed's byte does not occur inside a multi-byte
    // UTF-8 sequence. The sign takes three bytes but is one character, so character indexes
    // survive while byte offsets do not.
    for (char c : text) {
        if (c == '\n')
            out += "↵";
        else
            out += c;
    }
    return out;
}

std::size_t caret_at(const tavrinel_ui::text::Fonts& fonts, std::string_view shown, const TextStyle& style,
                     float offset) {
    if (shown.empty()) return 0;
    const auto shaped = fonts.shape(shown, style);
    const auto& glyphs = shaped->glyphs;
    const std::size_t n = glyphs.size();
    // `before` and `next` are the edges of glyph j - 1. With glyphs 7 wide, offset 10 passes the
    // first midpoint at 3.5 but not the second at 10.5, so the answer is 1. The count is of
    // glyphs, which the caller uses as a character index.
    double before = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        const double next = j < n ? glyphs[j].x : shaped->width;
        if (offset <= (before + next) / 2) return j - 1;
        before = next;
    }
    return n;
}

std::vector<Line> wrap_lines(const tavrinel_ui::text::Fonts& fonts, std::string_view text, const TextStyle& style,
                             float width, std::size_t limit) {
    std::vector<Line> out;
    std::size_t index = 0;  // characters before the paragraph
    // Each turn takes one paragraph. With glyphs 7 wide and a width of 21, "abcde" and "f" on the
    // next line give {0, 3}, {3, 2} and {6, 1}. A trailing line feed leaves an empty last
    // paragraph, which still gets a line, so the caret has somewhere to stand.
    for (std::size_t from = 0; out.size() < limit;) {
        const std::size_t lf = text.find('\n', from);
        const std::string_view para =
            text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
        // Only the characters that can still show are measured.
        const std::string_view measured = prefix(para, SHOWN_CHARS);
        std::size_t chars = 0;
        for (std::size_t p = 0; p < para.size(); ++chars) tavrinel_unicode::utf::next_utf8(para, p);
        if (measured.empty()) {
            out.push_back({index, 0});
        } else {
            const auto shaped = fonts.shape(measured, style);
            const auto& g = shaped->glyphs;
            std::size_t start = 0;
            double left = 0;
            for (std::size_t j = 0; j < g.size() && out.size() < limit; ++j) {
                const double right = j + 1 < g.size() ? g[j + 1].x : shaped->width;
                // The test on `start` lets a glyph wider than `width` have a line to itself;
                // without it an empty line would be added before such a glyph.
                if (j > start && right - left > width) {
                    out.push_back({index + start, j - start});
                    start = j;
                    left = g[j].x;
                }
            }
            // The length runs to the paragraph's real end, not to the end of the measured part, so
            // a caret in the unmeasured tail still falls on this line.
            if (out.size() < limit) out.push_back({index + start, chars - start});
        }
        if (lf == std::string_view::npos) break;
        // The 1 is for the line feed, which belongs to no line but still counts as a character.
        index += chars + 1;
        from = lf + 1;
    }
    return out;
}

void frame(App& app, Pass& pass) {
    if (!app.show_formula_bar) return;
    const Rect band = pass.bands.formula_bar;
    if (band.h <= 0) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ui.painter.fill_rect(band, ui.color(colour::surface));
    ui.painter.fill_rect({band.x, band.y + band.h - 1, band.w, 1}, ui.color(colour::border));
    name_box(app, pass, band);
    editor_buttons(app, pass, band);

    const bool expanded = app.formula_bar_expanded;
    // Starts after the buttons and ends 34 px before the band's right edge, leaving room for the
    // chevron; the width stays at 0 in a very narrow window.
    const Rect field{band.x + 202, band.y + 4, std::max(0.f, band.w - 236), expanded ? 82.f : 22.f};
    const Cell at = app.active_cell();
    const std::string full = app.cell_editor ? app.cell_editor->text : app.book.input(app.active_sheet, at.row, at.col);
    const auto hit = ia.hit(FIELD, field, Cursor::Text);
    ia.text_field(FIELD, field, FORMULA_BAR_NAME, full);
    if (hit.clicked) {
        // An edit already open in the cell is kept and just moves to the bar, with its text
        // intact; otherwise one starts from the cell's stored input.
        if (!app.cell_editor) app.cell_editor = edit::Editor::make({app.active_sheet, at.row, at.col}, full, true);
        app.cell_editor->in_bar = true;
        app.name_box_editor.reset();
        if (!expanded && ia.pointer) {
            const std::string shown = one_line(prefix(app.cell_editor->text, SHOWN_CHARS));
            app.cell_editor->caret = caret_at(ui.painter.fonts, shown, mono(), ia.pointer->x - (field.x + 8));
            // A click past the drawn part means the end of the whole text: in 5000 characters,
            // index 2048 becomes 5000.
            if (app.cell_editor->caret >= std::min(app.cell_editor->length(), SHOWN_CHARS))
                app.cell_editor->caret = app.cell_editor->length();
            app.cell_editor->anchor.reset();
        }
    }
    const bool focused = app.cell_editor && app.cell_editor->in_bar;
    ui.painter.fill_rrect(field, 4, ui.color(colour::background));
    ui.painter.stroke_rrect(field, 4, 1, ui.color(focused ? colour::brand : colour::border));
    ui.painter.push_clip(field);
    // Chosen after the click, which may have created the editor. The view points into the editor
    // or into `full`, and both outlive the drawing below.
    const std::string_view text = app.cell_editor ? std::string_view(app.cell_editor->text) : std::string_view(full);
    if (expanded)
        expanded_field(app, pass, field, text, focused);
    else
        one_line_field(app, pass, field, one_line(prefix(text, SHOWN_CHARS)), focused);
    ui.painter.pop_clip();
    // The expanded form does not touch the pair, so it is cleared here once no editor is open.
    if (!app.cell_editor) app.paren_pair.reset();

    const Rect chevron{band.x + band.w - 28, band.y + 5, 20, 20};
    const auto c = ui.button(CHEVRON, chevron, "", expanded ? "chevron-up" : "chevron-down", 12,
                             tavrinel_ui::widgets::ButtonStyle::Icon, false);
    ia.name(CHEVRON, expanded ? "Свернуть строку формул" : "Развернуть строку формул");
    if (c.clicked) app.run(cmd::ExpandFormulaBar{}, pass.requests);
}

}  // namespace formula_bar

void colored_formula(tavrinel_ui::widgets::Ui& ui, const Rect& box, std::string_view text, const TextStyle& style) {
    const auto ink = ui.color(colour::text);
    if (!text.starts_with('=')) {
        ui.painter.text_left(box, text, style, ink);
        return;
    }
    float x = box.x;
    // Each piece starts where the previous one ended, by the width `text_left` returns. Drawing
    // stops once the pen is past the box, and the colours start again when there are more
    // references than colours.
    for (const auto& piece : refs::split_refs(text)) {
        if (x > box.x + box.w) break;
        const auto c = piece.is_ref ? rgba(REFERENCE_COLOURS[piece.ordinal % REFERENCE_COLOURS.size()]) : ink;
        x += ui.painter.text_left({x, box.y, std::max(0.f, box.x + box.w - x), box.h}, piece.text, style, c);
    }
}

}  // namespace tavrinel_vizaza::app
