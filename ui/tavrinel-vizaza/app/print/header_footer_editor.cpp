// The header and footer editor: three fields, the field buttons, a preview
// of the first page's text, and the store as one undoable step.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/print/header_footer.h"
#include "tavrinel-vizaza/model/header_footer.h"

namespace tavrinel_vizaza::header_footer {

using app::App;
using app::Pass;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;
namespace key = tavrinel_platform::key;
namespace colour = app::colour;

namespace {

// Root of the ids below; each widget of the editor takes its own id from it by name.
const Id EDITOR = Id::of("vizaza.header-footer");
constexpr float WIDTH = 600;
constexpr float HEIGHT = 310;
// Three columns fill the card between its 20 px side margins: 2 * 190.67 + 178.67 is about 560,
// with 12 px between neighbours.
constexpr float COLUMN = 178.67f;
constexpr float COLUMN_PITCH = 190.67f;

enum class End : std::uint8_t { Open, Confirm, Cancel };

// Takes the frame's typed text and key presses for the focused field and tells how the editor
// should end. Typed text goes in before the keys are read, so a Tab in the same frame moves focus
// only after it.
End keys(Pass& pass, HeaderFooterDialog& d) {
    auto& ia = pass.ui.interaction;
    if (auto typed = app::modal_typed(ia.text)) d.fields[d.focus].insert(*typed);
    ia.text.clear();
    End end = End::Open;
    // The exchange empties the queue, so code that runs later in the frame doesn't see these keys
    // again. Shift+Tab adds 2 modulo 3 to step back without going below zero: 0 goes to 2, 2 to 1.
    // If Enter and Escape both arrive, the later one decides.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter)
            end = End::Confirm;
        else if (k.key == key::Escape)
            end = End::Cancel;
        else if (k.key == key::Tab)
            d.focus = k.shift ? (d.focus + 2) % 3 : (d.focus + 1) % 3;
        else
            app::modal_edit_key(pass, d.fields[d.focus], k, true);
    }
    // Comes after the loop, so it gets the field that focus ended on.
    app::modal_field_text(pass, d.fields[d.focus]);
    return end;
}

}  // namespace

void editor_frame(App& app, Pass& pass) {
    if (!app.hf_dialog) return;
    // The state is moved out for the length of the frame and put back on the last line. A return
    // before that line is what closes the editor.
    HeaderFooterDialog d = std::move(*app.hf_dialog);
    app.hf_dialog.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    ia.block(EDITOR.with("backdrop"), win);
    ui.painter.fill_rect(win, rgba(0x10182840));
    const float l = std::round(win.x + win.w / 2 - WIDTH / 2), t = std::round(win.y + win.h / 2 - HEIGHT / 2);
    const Rect card{l, t, WIDTH, HEIGHT};
    ia.block(EDITOR, card);
    ui.painter.shadow(card, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(card, 10, ui.color(colour::surface));

    const std::string sheet = app.book.sheet_name(app.active_sheet);
    const std::string_view word = title_word(d.kind);
    const std::string title = std::string(word) + " — " + sheet;
    ui.painter.text_left({l + 20, t + 10, 560, 30}, title, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(EDITOR.with("title"), {l + 20, t + 10, 560, 30}, title);
    ui.painter.text_left({l + 20, t + 40, 560, 20}, HINT, TextStyle{11}, ui.color(colour::text_secondary));

    for (std::size_t i = 0; i < 3; ++i) {
        const float x = l + 20 + COLUMN_PITCH * static_cast<float>(i);
        ui.painter.text_left({x, t + 64, COLUMN, 20}, FIELD_LABELS[i], TextStyle{12}, ui.color(colour::text_secondary));
        const std::string name = std::string(word) + ": " + std::string(FIELD_LABELS[i]);
        const auto drawn = app::draw_field(pass, EDITOR.with("field").with(std::to_string(i)), {x, t + 86, COLUMN, 30},
                                           name, d.fields[i], d.focus == i, {.scroll = d.focus == i});
        // A click moves focus at once, so a field button or key handled later in this frame
        // already acts on the clicked field.
        if (drawn.clicked) d.focus = i;
    }

    float bx = l + 20, by = t + 130;
    for (const print::HfField& f : print::HF_FIELDS) {
        const float w = std::ceil(ui.text_width(f.label, TextStyle{13})) + 24;
        // Wraps to a new row when the button would cross the right edge of the content. The second
        // test keeps a button wider than a whole row from leaving an empty row above it.
        if (bx + w > l + 580 && bx > l + 20) {
            bx = l + 20;
            by += 38;
        }
        if (ui.button(EDITOR.with("insert").with(f.token), {bx, by, w, 30}, f.label, {}, 0, ButtonStyle::Outlined,
                      false)
                .clicked)
            d.fields[d.focus].insert(f.token);
        bx += w + 8;
    }

    // Joined after the field buttons, so the sample shows a token inserted in this frame; text
    // typed in this frame is handled further down.
    const std::string code = d.text();
    // The sample stands for page 1, so the count is kept at 1 or more even when pagination gives
    // no pages.
    const std::uint64_t pages = std::max<std::uint64_t>(1, app.paginate(app.sheet_setup()).pages().size());
    // Follows the last button row, so each wrapped row pushes the sample down by 38 px.
    const float y = by + 46;
    ui.painter.text_left({l + 20, y, 560, 20}, "Образец (страница 1 из " + std::to_string(pages) + ")", TextStyle{12},
                         ui.color(colour::text_secondary));
    const Rect sample{l + 20, y + 22, 560, 40};
    ui.painter.fill_rect(sample, rgba(0xFFFFFFFF));
    ui.painter.stroke_rrect(sample, 0, 1, ui.color(colour::border));
    const print::HfSections shown = print::hf_parts(code, pages, sheet);
    const Rect inside{l + 30, y + 22, 540, 40};
    ui.push_clip(sample);
    ui.painter.text_left(inside, shown.left, TextStyle{12}, rgba(0x202020FF));
    ui.painter.text_center(inside, shown.centre, TextStyle{12}, rgba(0x202020FF));
    ui.painter.text_right(inside, shown.right, TextStyle{12}, rgba(0x202020FF));
    ui.pop_clip();
    // The label skips empty parts and puts the separator only between filled ones: left "A" and
    // right "B" read as "Образец: A · B".
    std::string said = "Образец: ";
    bool first = true;
    for (const std::string* s : {&shown.left, &shown.centre, &shown.right}) {
        if (s->empty()) continue;
        said += (first ? "" : " · ") + *s;
        first = false;
    }
    ia.label(EDITOR.with("sample"), sample, said);

    End end = End::Open;
    if (ui.button(EDITOR.with("ok"), {l + 484, t + 260, 96, 32}, "ОК", {}, 0, ButtonStyle::Primary, false).clicked)
        end = End::Confirm;
    if (ui.button(EDITOR.with("cancel"), {l + 380, t + 260, 96, 32}, "Отмена", {}, 0, ButtonStyle::Outlined, false)
            .clicked)
        end = End::Cancel;
    // Empties the fields but leaves the editor open; the book changes only once the result is
    // confirmed.
    if (ui.button(EDITOR.with("clear"), {l + 20, t + 260, 120, 32}, "Очистить", {}, 0, ButtonStyle::Outlined, false)
            .clicked)
        for (auto& f : d.fields) f.clear();
    // A closing key wins over a button clicked in the same frame: OK together with Escape cancels.
    if (const End typed = keys(pass, d); typed != End::Open) end = typed;

    pass.fields_take_tab = true;
    if (end == End::Cancel) {
        pass.requests.repaint = true;
        return;
    }
    if (end == End::Confirm) {
        // Joined again because the clear button and the keys may have changed the fields since the
        // sample was made.
        const std::string stored = d.text();
        // A returned text means failure: it is shown, and control falls through to the end, so the
        // editor stays open with what was typed.
        if (auto failed = app.set_header_text(d.kind, stored)) {
            app.say(std::move(*failed), true);
        } else {
            app.say(std::string(word) + (stored.empty() ? " убран" : " изменён"), false);
            pass.requests.repaint = true;
            return;
        }
    }
    app.hf_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::header_footer
