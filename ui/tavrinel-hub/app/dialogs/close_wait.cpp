/*
 * Builds and runs the dialog that holds a window close while settings, a recovery action or a
 * dictionary write are unfinished. close_wait_texts turns five flags into the words to show, and
 * close_wait_step gathers those flags from the App, draws the card and reads its buttons. The step
 * is meant to run once per frame: true tells the caller to go on closing, false means no close is
 * due yet. close_pending is the state that carries the request from frame to frame, and each way
 * out of the dialog clears it.
 */
#include "tavrinel-hub/app/dialogs/close_wait.h"

#include "tavrinel-hub/app/app.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace dialogs {

// The result holds views of string literals only, so it may outlive the state it was made from.
CloseWaitTexts close_wait_texts(const CloseWaitState& s) {
    const bool pending = s.recovery_pending || s.dictionary_pending;
    // A recovery or dictionary failure counts only while that action is still queued:
    // recovery_failed without recovery_pending leaves the waiting text up. A settings failure
    // counts by itself.
    const bool failed =
        s.settings_failed || (s.recovery_pending && s.recovery_failed) || (s.dictionary_pending && s.dictionary_failed);
    CloseWaitTexts t;
    // This path leaves retry and close_anyway empty, and close_wait_step relies on that to hide
    // both buttons.
    if (!failed) {
        t.title = pending ? "Завершение операций перед закрытием…" : "Сохранение параметров перед закрытием…";
        t.body = pending ? "Окно закроется после подтверждения действий и записи параметров. Можно остаться в Vav."
                         : "Окно закроется после подтверждения записи. Можно остаться в Vav.";
        return t;
    }
    // Queued actions outrank settings in the wording. With settings_failed and dictionary_pending
    // both set, the title, buttons and body all speak of the dictionary action.
    t.title = pending ? "Действия ещё не подтверждены" : "Параметры ещё не сохранены";
    t.retry = pending ? "Повторить действия" : "Повторить запись";
    t.close_anyway = pending ? "Закрыть без ожидания действий" : "Закрыть без сохранения настроек";
    if (!pending)
        t.body = "Повторите запись, останьтесь в Vav или закройте без этих изменений.";
    else if (s.recovery_pending && s.dictionary_pending)
        t.body =
            "Удаление и запись словаря могли выполниться. Повтор проверит прежние данные; закрытие не отменяет "
            "выполненные действия.";
    else if (s.dictionary_pending)
        t.body =
            "Запись словаря могла выполниться. Повтор проверит прежнюю версию; закрытие не отменяет выполненную "
            "запись.";
    else
        t.body =
            "Удаление могло выполниться. Повтор заново проверит копию; закрытие не отменяет уже выполненное "
            "удаление.";
    return t;
}

}  // namespace dialogs

namespace {

using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
namespace slot = tavrinel_ui::widgets::slot;

constexpr float CARD_W = 620, CARD_H = 190;
constexpr float BUTTON_Y = 128, BUTTON_H = 36;

}  // namespace

bool App::close_wait_step(tavrinel_ui::widgets::Ui& ui, const Rect& window) {
    if (!close_pending) return false;
    // Once nothing blocks, the close goes ahead without another click. The flag is cleared first,
    // so a later frame does not report the same close again.
    if (!close_blocked()) {
        close_pending = false;
        return true;
    }
    auto& in = ui.interaction;
    in.block(Id::of("close-wait"), window);
    ui.painter.fill_rect(window, tavrinel_ui::color::Color{0x10, 0x18, 0x28, 0x66});
    const Rect card{window.x + (window.w - CARD_W) / 2, window.y + (window.h - CARD_H) / 2, CARD_W, CARD_H};
    ui.painter.fill_rrect(card, 8, ui.color(slot::surface));

    // A settings error is ignored while the store is busy, so a running retry brings back the
    // waiting text instead of the failure buttons.
    const dialogs::CloseWaitState state{
        .settings_failed = settings.error().has_value() && !settings.is_busy(),
        .recovery_pending = recovery_queued(),
        .recovery_failed = recovery_view && recovery_view->delete_failed(),
        .dictionary_pending = dictionary_queued(),
        .dictionary_failed = dictionary_held(),
    };
    const auto texts = dialogs::close_wait_texts(state);
    const tavrinel_ui::text::TextStyle title{15, tavrinel_ui::text::Weight::SemiBold};
    ui.painter.text(card.x + 24, card.y + 24, texts.title, title, ui.color(slot::text));
    ui.interaction.label(Id::of("close-wait-title"), {card.x + 24, card.y + 24, CARD_W - 48, 20}, texts.title);
    const tavrinel_ui::text::TextStyle body{12};
    // 572 is CARD_W less the 24 margin on both sides. Two lines sit at offsets 68 and 90, clear of
    // the buttons at 128.
    const auto lines = ui.painter.fonts.wrap(texts.body, body, 572, 2);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text(card.x + 24, card.y + 68 + 22 * static_cast<float>(i), lines[i], body,
                        ui.color(slot::secondary_text));

    bool stay = ui.button(Id::of("close-wait-stay"), {card.x + 24, card.y + BUTTON_Y, 148, BUTTON_H},
                          dialogs::STAY_TEXT, "", 0, ButtonStyle::Outlined, false)
                    .clicked;
    bool retry = false, anyway = false;
    // The three buttons fill the row with gaps of 14: 24 + 148 + 14 = 186, 186 + 140 + 14 = 340,
    // and 340 + 256 = 596, which leaves the right margin of 24.
    if (!texts.retry.empty()) {
        retry = ui.button(Id::of("close-wait-retry"), {card.x + 186, card.y + BUTTON_Y, 140, BUTTON_H}, texts.retry, "",
                          0, ButtonStyle::Primary, false)
                    .clicked;
        anyway = ui.button(Id::of("close-wait-anyway"), {card.x + 340, card.y + BUTTON_Y, 256, BUTTON_H},
                           texts.close_anyway, "", 0, ButtonStyle::Outlined, false)
                     .clicked;
    }
    // The dialog takes every key of the frame; Escape among them means stay.
    for (const auto& k : in.keys)
        if (k.key == tavrinel_platform::key::Escape) stay = true;
    in.keys.clear();
    in.text.clear();

    // Staying is tested first, so Escape in the same frame as a click on another button keeps the
    // window open.
    if (stay) {
        close_pending = false;
        return false;
    }
    // close_pending stays set here, so the dialog remains and the close completes by itself when
    // close_blocked() turns false.
    if (retry) {
        settings.retry();
        recovery_retry();
        if (dictionary_view) dictionary_view->retry();
        return false;
    }
    if (anyway) {
        close_pending = false;
        return true;
    }
    return false;
}

}  // namespace tavrinel_hub::app
