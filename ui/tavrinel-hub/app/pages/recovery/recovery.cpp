// The recovery page: the copies the editors left when a window closed with
// an error, each to be opened by its editor or deleted through the view.

#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/recovery/recovery.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

namespace {

using recovery_worker::InFlight;
using recovery_worker::RecoveryView;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;

// Draws the page of recovery copies from a RecoveryView that is made on first need and kept by
// App. Control runs through recovery_frame, which tells the view its directory and visibility,
// polls it and passes on its notice; recovery_page then reads the view's state and lays out a card
// for each copy that has a row key. Button presses go back to the view as requests, and their
// progress shows in the note. The scroll offset and content height persist between frames: the
// height measured at the end of one frame bounds the scrolling of the next.
constexpr float CARD_MAX = 900;
// A card is 56 high, so this step leaves a gap of 8 between cards.
constexpr float ROW_STEP = 64;
constexpr unsigned NOTE_LINES = 3;

constexpr const char* TEXT_UNREADABLE =
    "Некоторые описания недоступны. Копии показаны; удаление требует исправного описания.";

}  // namespace

// A message from the view wins over every other text. Without one, a settled view gives the
// unreadable-descriptions text or nothing, and an unsettled one names the work in progress.
std::string recovery_note(const RecoveryView& v) {
    if (v.message()) return *v.message();
    // Work that failed counts as settled, since it is not running: with one deletion queued,
    // delete_failed() true, nothing in flight and no list due, no progress text is shown.
    const bool settled = v.in_flight() == InFlight::Nothing && (v.queued() == 0 || v.delete_failed()) &&
                         (v.list_failed() || !v.list_due());
    if (settled) return v.any_unreadable() ? TEXT_UNREADABLE : "";
    return v.queued() != 0 ? "Удаление копий выполняется в фоне…" : "Чтение копий выполняется в фоне…";
}

std::string recovery_subtitle(const RecoveryView& v, std::size_t copies) {
    // Tested before the count, because zero copies means "none" only once a list has been loaded.
    if (!v.loaded()) return "Проверка доступных копий восстановления…";
    if (copies == 0) return "Доступных копий восстановления нет";
    return "Эти документы остались несохранёнными, когда окно закрылось с ошибкой";
}

// Creates the view only when there is a recovery directory or the page is showing. An existing
// view is served on other pages too, so its notices still appear there.
void App::recovery_frame(std::uint64_t now) {
    if (!recovery_view) {
        if (!recovery_dir && page != Page::Recovery) return;
        recovery_view = std::make_unique<RecoveryView>(recovery_command);
        if (waker) recovery_view->set_waker(waker);
    }
    // Called on each frame and before poll(), so the view works with the current directory and
    // page.
    recovery_view->activate(recovery_dir, page == Page::Recovery);
    if (recovery_view->poll()) redraw = true;
    if (auto text = recovery_view->take_notice()) set_notice(std::move(*text), now);
}

std::size_t App::recovery_copies() const {
    return recovery_view ? recovery_view->copies().size() : 0;
}

bool App::recovery_queued() const {
    return recovery_view && recovery_view->queued() != 0;
}

void App::recovery_retry() {
    if (recovery_view) recovery_view->retry();
}

void App::recovery_page(Ui& ui, Rect rect, std::uint64_t now) {
    // The reference below needs a view. recovery_frame makes one when the page is Recovery, even
    // without a directory.
    if (!recovery_view) recovery_frame(now);
    RecoveryView& view = *recovery_view;
    auto& in = ui.interaction;
    auto& p = ui.painter;
    const float W = rect.w, H = rect.h;
    const float limit = std::max(recovery_extent - H, 0.0f);
    if (in.pointer && rect.contains(in.pointer->x, in.pointer->y) && in.wheel_dy != 0) {
        recovery_scroll = std::min(limit, std::max(0.0f, recovery_scroll + in.wheel_dy));
        // Consumes the wheel, so code that runs later in this frame does not scroll by the same
        // movement.
        in.wheel_dx = in.wheel_dy = 0;
    }
    // Clamps without a wheel event too, because the list may have shrunk or the window grown:
    // offset 300 with extent 900 and height 700 drops to 200.
    recovery_scroll = std::clamp(recovery_scroll, 0.0f, limit);
    const float s = recovery_scroll;
    const float x0 = rect.x + 32;
    ui.push_clip(rect);

    p.text(x0, 72 - s, "Восстановление после сбоя", TextStyle{24, Weight::SemiBold}, ui.color(slot::text));
    // A separate vector, so a removal requested inside the card loop cannot disturb the iteration.
    const std::vector<recovery::Copy> copies = view.copies();
    p.text(x0, 106 - s, recovery_subtitle(view, copies.size()), TextStyle{12}, ui.color(slot::secondary_text));

    const float yb = 134 - s;
    const auto refresh =
        ui.button(Id::of("rec-refresh"), {x0, yb, 120, 30}, "Обновить", {}, 0, ButtonStyle::Outlined, false);
    in.name(Id::of("rec-refresh"), "Обновить восстановление");
    if (refresh.clicked) {
        view.refresh();
        redraw = true;
    }
    if (view.message()) {
        const auto retry =
            ui.button(Id::of("rec-retry"), {x0 + 128, yb, 120, 30}, "Повторить", {}, 0, ButtonStyle::Primary, false);
        in.name(Id::of("rec-retry"), "Повторить восстановление");
        if (retry.clicked) {
            recovery_retry();
            redraw = true;
        }
    }
    // Offered only while a failed deletion is still queued. It also needs the message, so the
    // retry button is always drawn to its left.
    if (view.message() && view.queued() != 0 && view.delete_failed()) {
        if (ui.button(Id::of("rec-skip-delete"), {x0 + 256, yb, 206, 30}, "Отменить это удаление", {}, 0,
                      ButtonStyle::Outlined, false)
                .clicked) {
            view.cancel_failed_delete();
            redraw = true;
        }
    }

    const float yn = yb + 40;
    const std::string note = recovery_note(view);
    if (!note.empty()) {
        const TextStyle body{12};
        const auto lines = p.fonts.wrap(note, body, std::max(W - 64, 80.0f), NOTE_LINES);
        for (std::size_t i = 0; i < lines.size(); ++i)
            p.text(x0, yn + 20 * static_cast<float>(i), lines[i], body, ui.color(slot::secondary_text));
        in.label(Id::of("rec-status"), {x0, yn, std::max(W - 64, 0.0f), 20 * static_cast<float>(lines.size())}, note);
    }

    // The text column is what remains after 52 for the badge, 214 for the buttons and a gap of 12.
    // With W = 1100 the card is 900 wide and its text 622.
    const float C = std::min(W - 64, CARD_MAX);
    const float text_w = std::max(C - 278, 0.0f);
    const std::uint64_t now_s = clock_seconds();
    // The offset is fixed, so cards do not move when the note comes or goes; three note lines of
    // 20 take 60 of the 76.
    float y = yn + 76;
    for (const recovery::Copy& copy : copies) {
        const auto key = view.row_key(copy);
        // A copy without a key is skipped before y advances, so it leaves no hole.
        // recovery_copies() still counts it.
        if (!key) continue;
        const auto kind = static_cast<std::uint8_t>(copy.kind);
        const Rect card{x0, y, C, 56};
        p.fill_rrect(card, 10, ui.color(slot::surface));
        p.stroke_rrect(card, 10, 1, ui.color(slot::border));
        kind_badge(ui, {x0 + 14, y + 16, 24, 24}, 5, kind, 11, false);

        const std::string app_name(tavrinel_broker::app_of(static_cast<tavrinel_broker::AppKind>(kind)).name);
        const std::string when = recents::when(copy.modified, now_s);
        const std::string source =
            copy.source ? recents::lossy_text(copy.source->native()) : std::string("новый документ, не сохранялся");
        p.text(x0 + 52, y + 10, p.fonts.elide(copy.title, TextStyle{12, Weight::Medium}, text_w, true),
               TextStyle{12, Weight::Medium}, ui.color(slot::text));
        const std::string detail = app_name + " · автосохранено " + when + " · " + source;
        p.text(x0 + 52, y + 30, p.fonts.elide(detail, TextStyle{11}, text_w, true), TextStyle{11},
               ui.color(slot::secondary_text));
        // The ids come from the view's key and not from the loop position, which shifts when an
        // earlier copy goes.
        const std::string row = std::to_string(*key);
        in.label(Id::of("rec-row").with(row), card,
                 "Копия: " + copy.title + " (" + app_name + "), автосохранено " + when + ", " + source);

        const Id open_id = Id::of("rec-open").with(row);
        const auto opened =
            ui.button(open_id, {x0 + C - 214, y + 12, 110, 32}, "Открыть", {}, 0, ButtonStyle::Primary, false);
        in.name(open_id, "Открыть: " + copy.title);
        if (opened.clicked) {
            auto launched = launcher->launch(kind, std::nullopt, std::nullopt);
            set_notice(launched ? app_name + " откроет восстановленную копию" : std::move(launched.error()), now);
            redraw = true;
        }
        const Id del_id = Id::of("rec-del").with(row);
        const auto deleted =
            ui.button(del_id, {x0 + C - 96, y + 12, 84, 32}, "Удалить", {}, 0, ButtonStyle::Outlined, false);
        in.name(del_id, "Удалить копию: " + copy.title);
        if (deleted.clicked) {
            // Success means only that the deletion was accepted into the queue; the card stays
            // until the view's list changes.
            auto queued = view.remove(copy);
            set_notice(queued ? std::string(recovery_worker::TEXT_QUEUED) : std::move(queued.error()), now);
            redraw = true;
        }
        y += ROW_STEP;
    }
    ui.pop_clip();
    // y already has the scroll taken off, so s is added back to make the extent independent of the
    // offset. With three copies it is 250 + 192 + 28 - rect.y.
    recovery_extent = y + 28 + s - rect.y;
}

}  // namespace tavrinel_hub::app
