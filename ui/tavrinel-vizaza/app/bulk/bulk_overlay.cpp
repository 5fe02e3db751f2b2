// The frame while a background job runs, or while a command waits for the
// recalculation: a plain window with one card that names the work, shows its
// progress and offers to stop it. No other region runs, so nothing else can
// reach the workbook or the history meanwhile.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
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

namespace {

// What the card shows and does: its title, its status line, the share done
// (none: the sweep of work not counted), and the stop.
struct Card {
    std::string_view name;
    std::string status;
    std::optional<double> share;
    bool cancelling = false;
    std::function<void()> stop;
};

// Closing, Ctrl+W and Escape, before the card shows what they did.
void card_keys(App& app, Pass& pass, const std::function<void()>& stop, const std::function<void()>& close) {
    pass.handed_over = true;
    auto& ia = pass.ui.interaction;
    if (app.close_request) {
        app.close_request = false;
        close();
    } else if (take_key(ia.keys, [](const auto& k) { return k.ctrl && !k.alt && (k.key == 'w' || k.key == 'W'); })) {
        close();
    }
    if (take_key(ia.keys, [](const auto& k) { return k.key == key::Escape; })) stop();
}

void draw_card(App& app, Pass& pass, const Card& c) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    pass.requests.title = window_title(app);

    ui.painter.clear(ui.color(colour::background));
    const Rect card = bulk_card(pass.window);
    ia.block(OVERLAY_ID, pass.window);
    ui.painter.fill_rrect(card, 10, ui.color(colour::surface));

    const TextStyle title_font{13, Weight::SemiBold};
    ui.painter.text(card.x + 24, card.y + 20 + (30 - ui.painter.fonts.line_height(title_font)) / 2, c.name, title_font,
                    ui.color(colour::text));

    const TextStyle line_font{12};
    const Rect status_rect{card.x + 24, card.y + 66, card.w - 48, 25};
    ui.painter.text(status_rect.x, status_rect.y + (status_rect.h - ui.painter.fonts.line_height(line_font)) / 2,
                    c.status, line_font, ui.color(colour::text));
    ia.label(OVERLAY_ID.with("status"), status_rect, c.status);

    const Rect track{card.x + 24, card.y + 108, card.w - 48, 6};
    ui.painter.fill_rrect(track, 3, ui.color(colour::border));
    if (c.share) {
        const float w = static_cast<float>(*c.share * track.w);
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
    if (ui.button(button_id, button, CANCEL_BUTTON, {}, 13, ButtonStyle::Outlined, c.cancelling).clicked) {
        c.stop();
        pass.requests.repaint = true;
    }

    // Nothing typed reaches anything else while the card is up.
    ia.keys.clear();
    ia.text.clear();
    ia.clipboard.reset();

    if (ia.focused_id() == button_id)
        ui.painter.stroke_rrect({button.x - 3, button.y - 3, button.w + 6, button.h + 6}, 8, 2,
                                ui.color(colour::brand));
}

}  // namespace

void bulk_frame(App& app, Pass& pass) {
    const auto stopping = [&] { stop(app); };
    const auto closing = [&] {
        if (app.bulk_job) {
            app.bulk_job->close_after = true;
            stop(app);
        }
    };
    card_keys(app, pass, stopping, closing);
    const bool cancelling = app.bulk_job && app.bulk_job->cancel->requested();
    const std::uint64_t done = app.bulk_job ? app.bulk_job->shared->done.load() : 0;
    const std::uint64_t total = app.bulk_job ? app.bulk_job->shared->total.load() : 0;
    Card c;
    c.name = app.bulk_job ? std::string_view(app.bulk_job->name) : std::string_view();
    if (cancelling)
        c.status = CANCELLING_TEXT;
    else if (total == 0)
        c.status = PREPARING_TEXT;
    else if (done < total)
        c.status = std::string(COUNTED_TEXT) + std::to_string(done) + " / " + std::to_string(total);
    else
        c.status = RECALCULATING_TEXT;
    if (done < total) c.share = static_cast<double>(done) / static_cast<double>(total);
    c.cancelling = cancelling;
    c.stop = stopping;
    draw_card(app, pass, c);

    if (app.poll_bulk(app.now)) pass.requests.repaint = true;
    pass.requests.title = window_title(app);
    // The wake-up, not a repaint at once: a window redrawn without pause
    // would take the processor from the job it shows.
    if (app.bulk_job) pass.requests.repaint_after = 50;
}

void recalc_frame(App& app, Pass& pass) {
    const auto stopping = [&] { app.stop_recalc(); };
    card_keys(app, pass, stopping, [&] {
        app.stop_recalc();
        Requests asked;
        app.request_close(asked);
    });
    const auto [done, total] = app.recalc_job ? app.recalc_job->progress() : std::pair<std::uint64_t, std::uint64_t>{};
    Card c;
    c.name = RECALC_JOB_NAME;
    c.status = std::string(RECALC_WAIT_TEXT) + ". " + recalc_status(done, total);
    if (total > 0) c.share = static_cast<double>(done) / static_cast<double>(total);
    c.stop = stopping;
    // Stopped: the command is dropped, and the next frame is the window's own.
    if (!app.after_recalc) {
        c.status = RECALC_DROPPED_TEXT;
        c.cancelling = true;
        pass.requests.repaint = true;
    }
    draw_card(app, pass, c);
    if (app.recalc_job) pass.requests.repaint_after = 100;
}

}  // namespace tavrinel_vizaza::app
