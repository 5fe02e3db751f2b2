/*
 * Draws a modal card over the window and turns the user's answer into saving, quitting or staying.
 * `frame` does nothing unless `claims` finds the card on top; otherwise it covers the window,
 * draws the card and reduces the buttons and keys to one answer. The app's `close_warning` flag
 * holds the card open, so it is cleared before an answer is carried out. Saving goes through
 * `App::save_from_close_prompt`, whose result decides whether the window quits now.
 */
#include "tavrinel-vizaza/app/files/close_warning.h"

#include <cmath>
#include <utility>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::close_warning {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;
namespace key = tavrinel_platform::key;

namespace {

const Id BACKDROP = Id::of("vizaza.close-warning.backdrop");
const Id CARD = Id::of("vizaza.close-warning");
const Id MESSAGE = Id::of("vizaza.close-warning.message");
const Id SAVE = Id::of("vizaza.close-warning.save");
const Id DISCARD = Id::of("vizaza.close-warning.discard");
const Id CANCEL = Id::of("vizaza.close-warning.cancel");

constexpr std::string_view MODAL_NAME = "несохранённые изменения / unsaved changes";

enum class Answer : std::uint8_t { None, Save, Discard, Cancel };

}  // namespace

bool claims(const App& app) {
    // The flag alone is not enough: with another modal on top, the card is neither drawn nor given
    // the keys. The match is by name, so `MODAL_NAME` has to equal the name in the card's modal
    // record.
    const ModalKind* top = topmost_modal(app);
    return app.close_warning && top && top->name == MODAL_NAME;
}

void frame(App& app, Pass& pass) {
    if (!claims(app)) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    ia.block(BACKDROP, win);
    ui.painter.fill_rect(win, rgba(0x10182840));
    const float left = std::round(win.x + win.w / 2 - WIDTH / 2);
    const float top = std::round(win.y + win.h / 2 - HEIGHT / 2);
    const Rect card{left, top, WIDTH, HEIGHT};
    ia.block(CARD, card);
    ui.painter.shadow(card, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(card, 10, ui.color(colour::surface));

    ui.painter.text_left({left + 20, top + 10, 420, 30}, "Quobrix Vizaza", TextStyle{13, Weight::SemiBold},
                         ui.color(colour::text));
    const std::string message = "Сохранить изменения в файле «" + app.doc_name() + "»?";
    const Rect message_box{left + 20, top + 50, 420, 24};
    ui.painter.text_left(message_box, ui.painter.fonts.elide(message, TextStyle{12}, 420, false), TextStyle{12},
                         ui.color(colour::text));
    // The label carries the whole message, while the painted one is cut to 420 units for long file
    // names.
    ia.label(MESSAGE, message_box, message);
    ui.painter.text_left({left + 20, top + 76, 420, 20}, "Если не сохранить, изменения будут потеряны.", TextStyle{11},
                         ui.color(colour::text_secondary));

    Answer answer = Answer::None;
    if (ui.button(SAVE, {left + 324, top + 130, 116, 32}, "Сохранить", {}, 0, ButtonStyle::Primary, false).clicked)
        answer = Answer::Save;
    if (ui.button(DISCARD, {left + 192, top + 130, 124, 32}, "Не сохранять", {}, 0, ButtonStyle::Outlined, false)
            .clicked)
        answer = Answer::Discard;
    if (ui.button(CANCEL, {left + 88, top + 130, 96, 32}, "Отмена", {}, 0, ButtonStyle::Outlined, false).clicked)
        answer = Answer::Cancel;
    // Text, clipboard and keys are taken out whole, so later readers in this frame find none of
    // them. Keys run after the buttons and the last match wins: a click on Discard followed by
    // Enter and Escape in one frame gives Cancel.
    ia.text.clear();
    ia.clipboard.reset();
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter) answer = Answer::Save;
        if (k.key == key::Escape) answer = Answer::Cancel;
    }
    if (answer == Answer::None) return;
    app.close_warning = false;
    pass.requests.repaint = true;
    if (answer == Answer::Discard) {
        pass.requests.quit = true;
        app.close_request = true;
    } else if (answer == Answer::Save) {
        // `Asked` needs nothing here: the book had no path, and the save dialog now carries the
        // wish to close. A failure leaves the window open with the message.
        const auto result = app.save_from_close_prompt();
        if (result.kind == save_guard::SaveResult::Saved)
            pass.requests.quit = true;
        else if (result.kind == save_guard::SaveResult::Failed)
            app.say("Не удалось сохранить: " + result.text, true);
    }
}

}  // namespace tavrinel_vizaza::app::close_warning
