// The frame while a background job runs: a plain window with one card that
// names the job, shows its progress and offers to cancel it. No other region
// runs, so nothing else can reach the workbook or the history meanwhile.
#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-platform/keys.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;

inline constexpr std::string_view CANCELLING_TEXT = "Отменяем операцию…";
inline constexpr std::string_view PREPARING_TEXT = "Подготавливаем данные…";
inline constexpr std::string_view COUNTED_TEXT = "Обработано: ";
inline constexpr std::string_view RECALCULATING_TEXT = "Пересчитываем формулы…";
inline constexpr std::string_view UNCHANGED_TEXT = "Книга пока не изменяется.";
inline constexpr std::string_view CANCEL_BUTTON = "Отмена";

namespace {

const Id OVERLAY_ID = Id::of("vizaza.bulk");

void stop(App& app) {
    if (app.bulk_job) app.bulk_job->cancel->request();
}

template <typename Match>
bool take_key(std::vector<tavrinel_ui::ui::KeyPress>& keys, Match match) {
    auto it = std::find_if(keys.begin(), keys.end(), match);
    if (it == keys.end()) return false;
    keys.erase(it);
    return true;
}

}  // namespace

Rect bulk_card(const Rect& window) {
    const float width = std::clamp(window.w - 32, 240.0f, 560.0f);
    const float height = 240;
    return {std::round(window.x + (window.w - width) / 2), std::round(window.y + (window.h - height) / 2), width,
            height};
}

void bulk_frame(App& app, Pass& pass) {
    pass.handed_over = true;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;

    // Closing asks the job to stop; the window closes once it has ended.
    if (app.close_request) {
        app.close_request = false;
        if (app.bulk_job) {
            app.bulk_job->close_after = true;
            stop(app);
        }
    } else if (take_key(ia.keys, [](const auto& k) { return k.ctrl && !k.alt && (k.key == 'w' || k.key == 'W'); })) {
        if (app.bulk_job) {
            app.bulk_job->close_after = true;
            stop(app);
        }
    }
    if (take_key(ia.keys, [](const auto& k) { return k.key == key::Escape; })) stop(app);
    pass.requests.title = window_title(app);

    ui.painter.clear(ui.color(colour::background));
    const Rect card = bulk_card(pass.window);
    ia.block(OVERLAY_ID, pass.window);
    ui.painter.fill_rrect(card, 10, ui.color(colour::surface));

    const TextStyle title_font{13, Weight::SemiBold};
    const std::string name = app.bulk_job ? app.bulk_job->name : std::string();
    ui.painter.text(card.x + 24, card.y + 20 + (30 - ui.painter.fonts.line_height(title_font)) / 2, name, title_font,
                    ui.color(colour::text));

    const bool cancelling = app.bulk_job && app.bulk_job->cancel->requested();
    const std::uint64_t done = app.bulk_job ? app.bulk_job->shared->done.load() : 0;
    const std::uint64_t total = app.bulk_job ? app.bulk_job->shared->total.load() : 0;
    std::string status;
    if (cancelling)
        status = CANCELLING_TEXT;
    else if (total == 0)
        status = PREPARING_TEXT;
    else if (done < total)
        status = std::string(COUNTED_TEXT) + std::to_string(done) + " / " + std::to_string(total);
    else
        status = RECALCULATING_TEXT;
    const TextStyle line_font{12};
    const Rect status_rect{card.x + 24, card.y + 66, card.w - 48, 25};
    ui.painter.text(status_rect.x, status_rect.y + (status_rect.h - ui.painter.fonts.line_height(line_font)) / 2,
                    status, line_font, ui.color(colour::text));
    ia.label(OVERLAY_ID.with("status"), status_rect, status);

    const Rect track{card.x + 24, card.y + 108, card.w - 48, 6};
    ui.painter.fill_rrect(track, 3, ui.color(colour::border));
    if (done < total) {
        const float w = static_cast<float>(static_cast<double>(done) / static_cast<double>(total) * track.w);
        if (w > 0) ui.painter.fill_rrect({track.x, track.y, w, track.h}, 3, ui.color(colour::brand));
    } else {
        // Nothing to count yet, or the recalculation: a segment sweeping once a second.
        const float left = static_cast<float>(static_cast<double>(app.now % 1000) * 0.75 * track.w / 1000.0);
        ui.painter.fill_rrect({track.x + left, track.y, track.w / 4, track.h}, 3, ui.color(colour::brand));
    }

    ui.painter.text(card.x + 24, card.y + 128 + (24 - ui.painter.fonts.line_height(line_font)) / 2, UNCHANGED_TEXT,
                    TextStyle{12}, ui.color(colour::text_secondary));

    const Id button_id = OVERLAY_ID.with("cancel");
    const Rect button{card.x + card.w - 144, card.y + card.h - 56, 120, 32};
    if (ui.button(button_id, button, CANCEL_BUTTON, {}, 13, ButtonStyle::Outlined, cancelling).clicked) {
        stop(app);
        pass.requests.repaint = true;
    }

    // Nothing typed reaches anything else while the card is up.
    ia.keys.clear();
    ia.text.clear();
    ia.clipboard.reset();

    if (ia.focused_id() == button_id)
        ui.painter.stroke_rrect({button.x - 3, button.y - 3, button.w + 6, button.h + 6}, 8, 2,
                                ui.color(colour::brand));

    if (app.poll_bulk(app.now)) pass.requests.repaint = true;
    pass.requests.title = window_title(app);
    // The wake-up, not a repaint at once: a window redrawn without pause
    // would take the processor from the job it shows.
    if (app.bulk_job) pass.requests.repaint_after = 50;
}

}  // namespace tavrinel_vizaza::app
