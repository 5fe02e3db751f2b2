// The Paste Special dialog: what of the window's copied block to paste, an
// operation with the cells already there, skipping blanks, transposing.
#include "tavrinel-vizaza/app/dialogs/paste_special.h"

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::widgets::ButtonStyle;

const Id PASTE = Id::of("vizaza.paste-special");

}  // namespace

// With no copied block the dialog does not open and the user is told why. Otherwise it starts from
// the defaults of PasteChoice, not from the choices made last time.
void App::open_paste_special() {
    commit_edit(0, 0);
    if (!clip) {
        say(std::string(NOTHING_COPIED_TEXT), true);
        return;
    }
    paste_special = PasteChoice{};
}

// The choice is taken out of the app for the pass and put back only while the dialog stays open,
// so by the time the paste runs the dialog is already closed and an error is shown through say.
void paste_special_frame(App& app, Pass& pass) {
    if (!app.paste_special) return;
    PasteChoice d = *app.paste_special;
    app.paste_special.reset();
    auto& ui = pass.ui;
    bool link = false;
    std::size_t focus = 0;
    const ModalLook look{.title = "Специальная вставка", .width = 560, .height = 330};
    const ModalEnd end = modal_frame(
        app, pass, PASTE, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            ui.painter.text(p.x + 20, p.y + 44, "Вставить:", TextStyle{12}, ui.color(colour::text_secondary));
            for (std::size_t i = 0; i < PASTE_WHAT.size(); ++i) {
                // Integer division fills columns of four: i = 5 gives column 1, row 1, so the
                // button sits at x + 202, y + 102.
                const Rect r{p.x + 20 + 182.f * (i / 4), p.y + 68 + 34.f * (i % 4), 176, 30};
                const bool on = d.what == PASTE_WHAT[i].code;
                if (ui.button(PASTE.with("what").with(i), r, PASTE_WHAT[i].label, {}, 13,
                              on ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                        .clicked)
                    d.what = PASTE_WHAT[i].code;
            }
            if (ui.button(PASTE.with("transpose"), {p.x + 392, p.y + 68, 148, 30}, "Транспонировать",
                          d.transpose ? "check" : "", 14, d.transpose ? ButtonStyle::Primary : ButtonStyle::Outlined,
                          false)
                    .clicked)
                d.transpose = !d.transpose;
            if (modal_check(pass, PASTE.with("skip"), {p.x + 392, p.y + 110, 148, 22}, "Пропускать пустые",
                            d.skip_blanks))
                d.skip_blanks = !d.skip_blanks;
            ui.painter.text(p.x + 20, p.y + 212, "Операция:", TextStyle{12}, ui.color(colour::text_secondary));
            // The index itself is stored as the operation code, so the order of PASTE_OPERATIONS
            // must stay that of the codes: 0 none, 1 add, up to 4 divide.
            for (std::uint8_t i = 0; i < PASTE_OPERATIONS.size(); ++i) {
                const Rect r{p.x + 20 + 72.f * i, p.y + 236, 68, 30};
                const bool on = d.operation == i;
                if (ui.button(PASTE.with("op").with(i), r, PASTE_OPERATIONS[i], {}, 12,
                              on ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                        .clicked)
                    d.operation = i;
            }
            if (ui.button(PASTE.with("link"), {p.x + 20, p.y + 280, 140, 32}, "Вставить связь", "link", 14,
                          ButtonStyle::Outlined, false)
                    .clicked)
                link = true;
            // The dialog has no text field, so what was typed and the remaining keys are taken and
            // dropped.
            take_typed(pass);
            take_keys(pass);
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    // The link button is a choice and a confirmation in one: it overrides the selected kind and
    // pastes whether modal_frame reports Open or Cancelled. PASTE_LINK is not among the codes in
    // PASTE_WHAT, so it is set here, after the pass.
    if (link) d.what = PASTE_LINK;
    if (end == ModalEnd::Cancelled && !link) return;
    if (end == ModalEnd::Open && !link) {
        app.paste_special = d;
        return;
    }
    if (auto error = app.paste_special_interactive(d.what, d.operation, d.skip_blanks, d.transpose))
        app.say(*error, true);
}

}  // namespace tavrinel_vizaza::app
