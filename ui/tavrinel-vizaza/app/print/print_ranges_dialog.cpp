// The print ranges dialog: the print areas and the repeated rows and
// columns typed as references, applied as one undoable step.
#include <algorithm>
#include <utility>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/print/print_ranges.h"

namespace tavrinel_vizaza::print_ranges {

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

// Each control's id is derived from this one by adding a part, such as "apply", or "field" and 0
// or 1 for the two text fields.
const Id DIALOG = Id::of("vizaza.print-ranges");
constexpr float MAX_WIDTH = 680;
constexpr float HEIGHT = 350;
// Kept from the window's edges when the window is narrow.
constexpr float EDGE = 24;

// Open means the dialog stays for another frame; the other two ask dialog_frame to end it.
enum class End : std::uint8_t { Open, Apply, Cancel };

// Feeds this frame's text, keys and paste to the two fields and returns how the dialog should end.
// focus is 0 for the areas and 1 for the titles, so 1 - focus switches between them.
End keys(Pass& pass, PrintRangesDialog& d) {
    auto& ia = pass.ui.interaction;
    const auto insert = [&](tavrinel_ui::textfield::LineEdit& field, std::string_view text) {
        field.insert(text);
        // New text drops the message left by the last refused apply.
        d.error.reset();
    };
    // Text goes in before the keys, so it lands in the field that had the focus before a Tab of
    // the same frame.
    if (auto typed = app::modal_typed(ia.text)) insert(d.focus == 0 ? d.areas : d.titles, *typed);
    ia.text.clear();
    End end = End::Open;
    // The exchange leaves the queue empty, so later code in the frame does not see these keys
    // again. If Enter and Escape arrive together, the later one decides.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter)
            end = End::Apply;
        else if (k.key == key::Escape)
            end = End::Cancel;
        else if (k.key == key::Tab)
            d.focus = 1 - d.focus;
        else
            app::modal_edit_key(pass, d.focus == 0 ? d.areas : d.titles, k, true);
    }
    // The field is chosen again because a Tab in the loop may have moved the focus; a paste then
    // goes to the new field.
    tavrinel_ui::textfield::LineEdit& now = d.focus == 0 ? d.areas : d.titles;
    // ia.text was cleared above, so it holds something here only if modal_edit_key put it there.
    if (auto typed = app::modal_typed(ia.text)) insert(now, *typed);
    if (ia.clipboard) insert(now, app::first_line(*ia.clipboard));
    ia.text.clear();
    ia.clipboard.reset();
    return end;
}

}  // namespace

// A window 600 wide gives a card of 576, which leaves 12 on each side once centred; from 704
// upwards the card stays at 680.
float card_width(float window_width) {
    return std::min(window_width - EDGE, MAX_WIDTH);
}

// Draws the dialog for one frame. The state is moved out of app first and put back by the last
// statement, so an early return is what closes the dialog.
void dialog_frame(App& app, Pass& pass) {
    if (!app.print_ranges) return;
    PrintRangesDialog d = std::move(*app.print_ranges);
    app.print_ranges.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    ia.block(DIALOG.with("backdrop"), win);
    ui.painter.fill_rect(win, rgba(0x10182860));
    const float w = card_width(win.w);
    const float l = win.x + win.w / 2 - w / 2, t = win.y + win.h / 2 - HEIGHT / 2;
    const Rect card{l, t, w, HEIGHT};
    ia.block(DIALOG, card);
    ui.painter.fill_rrect(card, 10, ui.color(colour::surface));
    ui.painter.text_left({l + 20, t + 12, w - 40, 28}, TITLE, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(DIALOG.with("title"), {l + 20, t + 12, w - 40, 28}, TITLE);

    const std::string_view labels[2] = {AREAS_LABEL, TITLES_LABEL};
    const std::string_view hints[2] = {AREAS_HINT, TITLES_HINT};
    tavrinel_ui::textfield::LineEdit* fields[2] = {&d.areas, &d.titles};
    for (std::size_t i = 0; i < 2; ++i) {
        const float y = t + 90 * static_cast<float>(i);
        ui.painter.text_left({l + 20, y + 52, w - 40, 20}, labels[i], TextStyle{12}, ui.color(colour::text));
        const auto drawn =
            app::draw_field(pass, DIALOG.with("field").with(std::to_string(i)), {l + 20, y + 76, w - 40, 30}, labels[i],
                            *fields[i], d.focus == i, {.scroll = d.focus == i});
        // A click moves the focus before keys() runs below, so text typed in the same frame goes
        // to the clicked field.
        if (drawn.clicked) d.focus = i;
        ui.painter.text_left({l + 20, y + 134, w - 40, 20}, hints[i], TextStyle{11}, ui.color(colour::text_secondary));
    }
    if (d.error) app::print_error(ui, {l + 20, t + 232, w - 40, 60}, *d.error);

    End end = End::Open;
    if (ui.button(DIALOG.with("apply"), {l + w - 116, t + 300, 96, 32}, "Применить", {}, 0, ButtonStyle::Primary, false)
            .clicked)
        end = End::Apply;
    if (ui.button(DIALOG.with("cancel"), {l + w - 220, t + 300, 96, 32}, "Отмена", {}, 0, ButtonStyle::Outlined, false)
            .clicked)
        end = End::Cancel;
    // Clear empties the fields and touches nothing else; the sheet's ranges change when the two
    // empty texts are then applied.
    if (ui.button(DIALOG.with("clear"), {l + 20, t + 300, 104, 32}, "Очистить", {}, 0, ButtonStyle::Outlined, false)
            .clicked) {
        d.areas.clear();
        d.titles.clear();
        d.error.reset();
    }
    // Keys are read after the buttons and win over them: Escape in the same frame as a click on
    // apply cancels.
    if (const End typed = keys(pass, d); typed != End::Open) end = typed;

    pass.fields_take_tab = true;
    if (end == End::Cancel) {
        pass.requests.repaint = true;
        return;
    }
    if (end == End::Apply) {
        // A refusal comes back as a message. The dialog then stays open with the text as typed,
        // and the message is drawn from the next frame on.
        if (auto failed = app.set_print_ranges(d.areas.text, d.titles.text)) {
            d.error = std::move(*failed);
        } else {
            app.say(std::string(SAVED_TEXT), false);
            pass.requests.repaint = true;
            return;
        }
    }
    app.print_ranges = std::move(d);
}

}  // namespace tavrinel_vizaza::print_ranges
