// The rollback confirmation: one question about going back to a kept
// version, answered once.

#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
namespace slot = tavrinel_ui::widgets::slot;

// Puts one yes-or-no question on a modal card and turns the answer into updater state. The drawing
// step runs with the frame but does nothing until updater.confirm_rollback holds a version. Cancel
// or Escape empties that optional, while the confirming button hands the answer to the updater
// together with the skip flag, which App keeps between frames. The body text is built separately
// from the two version names.
constexpr float CARD_W = 440, CARD_H = 220;
constexpr int SHADOW_STEPS = 8;

}  // namespace

std::string rollback_body(std::string_view version, std::string_view current) {
    return "Quobrix перезапустится с версией " + std::string(version) +
           ". Открытые документы сохранятся, документы, словари, шаблоны и настройки не изменятся. Версия " +
           std::string(current) + " останется на диске.";
}

void App::rollback_step(tavrinel_ui::widgets::Ui& ui, const Rect& window) {
    if (!updater.confirm_rollback) return;
    const std::string version = *updater.confirm_rollback;
    const std::string current = updater.source->current();
    auto& in = ui.interaction;
    in.block(Id::of("rollback"), window);
    ui.painter.fill_rect(window, tavrinel_ui::color::Color{0, 0, 0, 0x55});
    const Rect card{window.x + (window.w - CARD_W) / 2, window.y + (window.h - CARD_H) / 2, CARD_W, CARD_H};
    Rect shadow = card;
    for (int i = 0; i < SHADOW_STEPS; ++i) {
        // Each pass widens the previous rectangle by 1.5 on the left and right. The radius below
        // starts at 11.5, the card's 10 plus that first 1.5, and grows in step, so the corners
        // keep following the card's.
        shadow = {shadow.x - 1.5f, shadow.y + 8 - 1.5f, shadow.w + 3, shadow.h + 3};
        ui.painter.fill_rrect(shadow, 11.5f + 1.5f * static_cast<float>(i), tavrinel_ui::color::Color{0, 0, 0, 8});
    }
    ui.painter.fill_rrect(card, 10, ui.color(slot::surface));

    const std::string title = "Вернуться к " + version + "?";
    const tavrinel_ui::text::TextStyle title_style{15, tavrinel_ui::text::Weight::SemiBold};
    ui.painter.text(card.x + 22, card.y + 20, title, title_style, ui.color(slot::text));
    in.label(Id::of("rollback-title"), {card.x + 22, card.y + 20, CARD_W - 44, 20}, title);
    const tavrinel_ui::text::TextStyle body{12};
    // The width is the card's 440 less 22 on either side. Four lines of 18 starting at 56 end at
    // 128, exactly where the skip row begins.
    const auto lines = ui.painter.fonts.wrap(rollback_body(version, current), body, 396, 4);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text(card.x + 22, card.y + 56 + 18 * static_cast<float>(i), lines[i], body,
                        ui.color(slot::secondary_text));

    const std::string skip = "Пропустить " + current + " и не предлагать снова";
    // The button is drawn from the flag before the click flips it, so the check mark follows on
    // the next draw.
    if (ui.button(Id::of("rollback-skip"), {card.x + 18, card.y + 128, 404, 30}, skip, rollback_skip ? "check" : "", 14,
                  ButtonStyle::Plain, rollback_skip)
            .clicked)
        rollback_skip = !rollback_skip;
    const bool cancel = ui.button(Id::of("rollback-cancel"), {card.x + 188, card.y + 170, 110, 32}, "Отмена", "", 0,
                                  ButtonStyle::Outlined, false)
                            .clicked;
    const bool yes = ui.button(Id::of("rollback-yes"), {card.x + 308, card.y + 170, 110, 32}, "Вернуться", "", 0,
                               ButtonStyle::Primary, false)
                         .clicked;
    const bool escape = in.take_key([](const tavrinel_ui::ui::KeyPress& k) {
                              return k.key == tavrinel_platform::key::Escape;
                          }).has_value();
    // Tested before the confirmation, so Escape pressed in the same frame as that click wins.
    if (cancel || escape) {
        updater.confirm_rollback.reset();
        return;
    }
    // The optional is not emptied here; what answer_rollback leaves in it decides whether the card
    // is drawn again.
    if (yes) updater.answer_rollback(true, rollback_skip, in.now);
}

}  // namespace tavrinel_hub::app
