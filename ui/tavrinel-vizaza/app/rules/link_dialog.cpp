// The link dialog: the address or place of one cell's link, stored by "ОК"
// or Enter, removed by "Удалить ссылку" or an empty address.
#include <string>

#include "tavrinel-platform/spawn.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id LINK = Id::of("vizaza.link");
constexpr float LINK_WIDTH = 520;
constexpr float LINK_HEIGHT = 220;

}  // namespace

namespace validation {

// Trims the text the same way set_link does, so the check sees exactly what would be stored. Only
// an address can give true. A place in the workbook, or text that means removal, gives false
// without asking url_allowed.
bool link_never_opens(std::string_view text) {
    const std::string_view t = tavrinel_unicode::props::trim_white_space(text);
    return link_kind(t) == LinkKind::Address && !tavrinel_platform::url_allowed(t);
}

}  // namespace validation

// The record is moved out of app for the length of the frame and put back only if the dialog is
// still open at the end. While modal_frame runs, app.link_dialog is therefore empty, and the
// working copy is d, which both lambdas hold by reference.
void link_frame(App& app, Pass& pass) {
    // While the validation dialog is up the record stays where it is, so this dialog returns with
    // its text unchanged.
    if (!app.link_dialog || app.validation_dialog) return;
    validation::LinkDialog d = std::move(*app.link_dialog);
    app.link_dialog.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const std::string title = "Ссылка — " + grid::cell_name(d.row, d.col);
    const ModalLook look{.title = title, .width = LINK_WIDTH, .height = LINK_HEIGHT};
    std::size_t focus = 0;
    bool remove = false;
    const ModalEnd end = modal_frame(
        app, pass, LINK, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            const std::string_view hint = "Адрес (https://…, mailto:…) или место в книге (Лист2!A1)";
            ui.painter.text(p.x + 20, p.y + 44, hint, TextStyle{11}, ui.color(colour::text_secondary));
            ia.label(LINK.with("hint"), {p.x + 20, p.y + 44, p.w - 40, 20}, hint);

            // Typed text goes in first, then pasted text, then the editing keys. The exchange also
            // empties ia.text, so later regions do not receive the same characters.
            if (auto typed = modal_typed(std::exchange(ia.text, {}))) d.field.insert(*typed);
            if (ia.clipboard) d.field.insert(first_line(*std::exchange(ia.clipboard, std::nullopt)));
            modal_field_keys(pass, d.field, false);

            const Rect field{p.x + 20, p.y + 66, p.w - 40, 30};
            const FieldDrawn drawn = draw_field(pass, LINK.with("field"), field, "Адрес ссылки", d.field, true, {});
            pass.requests.ime_area = Rect{drawn.caret_x, field.y, 2, field.h};
            // Stored all the same (the file keeps it); Ctrl+click will refuse it.
            if (validation::link_never_opens(d.field.text)) {
                ui.painter.text(p.x + 20, p.y + 102, validation::LINK_NEVER_OPENS_TEXT, TextStyle{11},
                                ui.color(colour::warning));
                ia.label(LINK.with("never"), {p.x + 20, p.y + 102, p.w - 40, 20}, validation::LINK_NEVER_OPENS_TEXT);
            }
            if (ui.button(LINK.with("remove"), {p.x + 20, p.y + p.h - 50, 140, MODAL_BUTTON_HEIGHT}, "Удалить ссылку",
                          {}, 13, ButtonStyle::Outlined, false)
                    .clicked) {
                // Only marks the wish to remove. The emptied field makes confirm_link take its
                // removal path after modal_frame has returned.
                d.field = {};
                remove = true;
            }
        },
        [&]() -> std::optional<std::string> { return app.confirm_link(d); });
    // If the dialog ended by itself in this same frame, the removal is not run on top of that
    // ending.
    if (end == ModalEnd::Open && remove) {
        // Stored empty as "ОК" would; a refusal keeps it open.
        if (auto error = app.confirm_link(d))
            app.say(*error, true);
        else
            return;
    }
    // Also reached after a refused removal: the dialog then stays open with its field already
    // emptied.
    if (end == ModalEnd::Open) app.link_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
