/*
 * Draws the modal card for a pending save question or for the compatibility notice, and acts on
 * its input in the same pass. The question is lifted out of the App at the start of a frame and
 * put back on the paths that leave it open, so not putting it back is what closes the card. The
 * layout is measured first, then drawn while clicks are collected, and selection, keys and the
 * final action are settled at the end. Saving itself is left to App::answer_save_guard. The card
 * takes the frame's typed text, clipboard and keys, so code that runs later in the pass does not
 * find them.
 */
#include "tavrinel-vizaza/app/files/save_guard_card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::save_guard_card {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;
namespace key = tavrinel_platform::key;

namespace {

const Id BACKDROP = Id::of("vizaza.save-guard.backdrop");
const Id CARD = Id::of("vizaza.save-guard");
const Id TITLE = Id::of("vizaza.save-guard.title");
const Id MESSAGE = Id::of("vizaza.save-guard.message");
// A base id: each option row takes OPTIONS.with(i), so rows stay distinct by index.
const Id OPTIONS = Id::of("vizaza.save-guard.option");
const Id SUMMARY = Id::of("vizaza.save-guard.summary");
const Id CONFIRM = Id::of("vizaza.save-guard.confirm");
const Id MAIN = Id::of("vizaza.save-guard.main");
const Id CANCEL = Id::of("vizaza.save-guard.cancel");
const Id NOTICE_BACKDROP = Id::of("vizaza.compat.backdrop");
const Id NOTICE_CARD = Id::of("vizaza.compat");
const Id NOTICE_TITLE = Id::of("vizaza.compat.title");
const Id NOTICE_MESSAGE = Id::of("vizaza.compat.message");
const Id NOTICE_OK = Id::of("vizaza.compat.ok");

// These must match the names of the modal kinds exactly: claims() compares them with the topmost
// modal, and a mismatch would leave the card undrawn.
constexpr std::string_view GUARD_MODAL = "сохранение / save guard";
constexpr std::string_view NOTICE_MODAL = "совместимость / compatibility";

// The backdrop over the whole window and the card's shadow and fill.
void card(Pass& pass, Id backdrop, Id id, const Rect& r) {
    // Painted back to front, so this has to run before the caller draws any of the card's
    // contents.
    auto& ui = pass.ui;
    ui.interaction.block(backdrop, pass.window);
    ui.painter.fill_rect(pass.window, rgba(0x10182840));
    ui.interaction.block(id, r);
    ui.painter.shadow(r, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(r, 10, ui.color(colour::surface));
}

// For messages to the user; a name that is not valid UTF-8 may come out changed, so it is not a
// path to open.
std::string file_name(const std::string& path) {
    return tavrinel_ui::filedialog::lossy_utf8(std::filesystem::path(path).filename().native());
}

void guard_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    // Moving from an optional leaves it engaged, hence the reset. From here on each return decides
    // the question's fate: those that keep it must move `guard` back.
    save_guard::SaveGuard guard = std::move(*app.save_guard);
    app.save_guard.reset();
    // A question without options is dropped. The test also keeps size() - 1 on the next line from
    // wrapping around.
    if (guard.options.empty()) return;
    guard.selected = std::min(guard.selected, guard.options.size() - 1);

    const float width = std::min(win.w - 32, GUARD_WIDTH);
    const float inner = width - 40;
    const auto message = ui.painter.fonts.wrap(guard.intro, TextStyle{12}, inner, 3);
    // The option this frame is laid out for. Clicks and keys may change guard.selected further
    // down, but the drawing keeps to this one, and the new choice is laid out in the next frame.
    const save_guard::SaveOption* chosen = &guard.options[guard.selected];
    const auto summary = ui.painter.fonts.wrap(chosen->outcome, TextStyle{12}, inner - 60, 4);
    const float m = static_cast<float>(message.size());
    const float n = static_cast<float>(guard.options.size());
    const float s = std::max(1.f, static_cast<float>(summary.size()));
    // Everything but the notice list, and it must agree with the offsets used below: 20 per
    // message line, 56 per option, 19 per outcome line, 30 for the tick box. The 154 is 82 of
    // spacing above the outcome text (50 + 8 + 20 + 4) and 72 beneath it for the buttons. One
    // message line, three options and one outcome line give 20 + 168 + 19 + 154 = 361, or 391 with
    // the tick box.
    const float fixed = 20 * m + 56 * n + 19 * s + 154 + (chosen->needs_acknowledgement ? 30 : 0);
    const auto notices = app.guard_notices();
    // Measured at `inner`, the same width the list is drawn at; otherwise the text would wrap
    // differently from the height reserved.
    const float list = list_height(save_guard::notice_height(notices, ui.painter.fonts, inner), win.h, fixed);
    const float height = fixed + list;
    const float left = std::round(win.x + win.w / 2 - width / 2);
    // A card taller than the window keeps its title in view, 8 below the window's top, and runs
    // out at the bottom instead.
    const float top = std::round(std::max(win.y + 8, win.y + win.h / 2 - height / 2));
    card(pass, BACKDROP, CARD, {left, top, width, height});

    const Rect title{left + 20, top + 10, inner, 30};
    ui.painter.text_left(title, guard.title, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(TITLE, title, guard.title);
    for (std::size_t i = 0; i < message.size(); ++i)
        ui.painter.text_left({left + 20, top + 50 + 20 * static_cast<float>(i), inner, 20}, message[i], TextStyle{12},
                             ui.color(colour::text));
    ia.label(MESSAGE, {left + 20, top + 50, inner, 20 * m}, guard.intro);

    const Rect box{left + 20, top + 58 + 20 * m, inner, list};
    ui.painter.fill_rrect({box.x - 6, box.y - 6, box.w + 12, box.h + 12}, 6, ui.color(colour::surface_alt));
    ui.painter.push_clip(box);
    // Action 1 writes the target in its own format, so moving the selection to it turns the macros
    // row from a cross to a check. The count returned is not needed, as the list itself says how
    // many rows are left out.
    save_guard::notice_lines(ui, notices, box.x, box.y, box.w, box.h, chosen->action == 1);
    ui.painter.pop_clip();

    // 6 for the backing that reaches below the list, then 14 of space.
    const float y0 = box.y + box.h + 6 + 14;
    // A click is noted here and applied after the buttons are handled, so that the rest of the
    // frame works with the option it was laid out for.
    std::optional<std::size_t> picked;
    for (std::size_t i = 0; i < guard.options.size(); ++i) {
        const save_guard::SaveOption& o = guard.options[i];
        // Rows are 50 high at a pitch of 56, which leaves 6 between them.
        const Rect r{left + 20, y0 + 56 * static_cast<float>(i), inner, 50};
        const Id id = OPTIONS.with(i);
        const auto hit = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, o.label);
        const auto mark = ui.color(o.needs_acknowledgement ? colour::danger : colour::brand);
        const bool selected = i == guard.selected;
        if (selected) {
            auto fill = ui.color(colour::brand_soft);
            if (o.needs_acknowledgement) {
                fill = ui.color(colour::danger);
                // The danger colour is thinned to 8 % of its own alpha, about 20 of 255 for an
                // opaque colour, so the label in the same colour stays readable on it.
                fill.a = tavrinel_ui::color::to_byte(static_cast<float>(fill.a) * 0.08f);
            }
            ui.painter.fill_rrect(r, 6, fill);
            ui.painter.stroke_rrect(r, 6, 1, mark);
        } else {
            ui.painter.stroke_rrect(r, 6, 1, ui.color(colour::border));
        }
        // A radio mark: a square of 14 with radius 7 is a circle, and the dot of 8 sits 3 further
        // in on both axes, on the same centre.
        ui.painter.stroke_rrect({r.x + 12, r.y + 10, 14, 14}, 7, 1, ui.color(colour::border_strong));
        if (selected) ui.painter.fill_rrect({r.x + 15, r.y + 13, 8, 8}, 4, mark);
        // The suffix is painted but not part of the accessible name set above. Index 0 is the
        // default because the plan puts the copy first.
        const std::string label = i == 0 ? o.label + "  · по умолчанию" : o.label;
        ui.painter.text(r.x + 36, r.y + 4, label, TextStyle{12, Weight::SemiBold},
                        ui.color(o.needs_acknowledgement ? colour::danger : colour::text));
        ui.painter.text(r.x + 36, r.y + 26, o.detail, TextStyle{11}, ui.color(colour::text_secondary));
        if (hit.clicked) picked = i;
    }

    const float y = y0 + 56 * n;
    ui.painter.text_left({left + 20, y + 4, 56, 20}, "Итог:", TextStyle{12, Weight::SemiBold}, ui.color(colour::text));
    // The outcome starts 60 to the right of its heading, which is why it was wrapped to inner -
    // 60.
    for (std::size_t i = 0; i < summary.size(); ++i)
        ui.painter.text_left({left + 80, y + 4 + 19 * static_cast<float>(i), inner - 60, 20}, summary[i], TextStyle{12},
                             ui.color(chosen->needs_acknowledgement ? colour::danger : colour::text));
    ia.label(SUMMARY, {left + 80, y + 4, inner - 60, 19 * s}, chosen->outcome);
    // The tick box is drawn just for an option that needs it, matching the 30 added to the height.
    // It is handled before the main button, so a tick shows on the button in the same frame.
    if (chosen->needs_acknowledgement && modal_check(pass, CONFIRM, {left + 20, y + 4 + 19 * s + 12, inner, 22},
                                                     save_guard::ACKNOWLEDGE_BOX, guard.acknowledged))
        guard.acknowledged = !guard.acknowledged;

    // Clicks first, a cancel winning; then the keys in order, each overriding.
    enum class Act : std::uint8_t { None, Choose, Cancel } act = Act::None;
    // Actions 1 and 3 share the last label: both write the target itself without a separate
    // warning.
    const std::string main_label = chosen->action == 0   ? "Сохранить копию"
                                   : chosen->action == 2 ? "Заменить и удалить макросы"
                                                         : "Сохранить";
    const Rect main{left + width - 240, top + height - 50, 220, 32};
    if (chosen->needs_acknowledgement) {
        // Drawn by hand to look disabled until the tick is set. A click before that does nothing,
        // while Enter does go through and is answered with a message further down.
        const auto hit = ia.hit_focusable(MAIN, main, guard.acknowledged ? Cursor::Hand : Cursor::Arrow);
        ia.name(MAIN, main_label);
        auto fill = ui.color(colour::danger);
        if (!guard.acknowledged) fill.a = tavrinel_ui::color::to_byte(static_cast<float>(fill.a) * 0.35f);
        ui.painter.fill_rrect(main, 6, fill);
        ui.painter.text_center(main, main_label, TextStyle{12, Weight::SemiBold}, rgba(0xffffffff));
        if (hit.clicked && guard.acknowledged) act = Act::Choose;
    } else if (ui.button(MAIN, main, main_label, {}, 0, ButtonStyle::Primary, false).clicked) {
        act = Act::Choose;
    }
    if (ui.button(CANCEL, {left + width - 344, top + height - 50, 96, 32}, "Отмена", {}, 0, ButtonStyle::Outlined,
                  false)
            .clicked)
        act = Act::Cancel;
    ui.painter.text_left({left + 20, top + height - 44, std::max(0.f, width - 372), 20},
                         "Enter — выбранный вариант · Esc — отмена", TextStyle{11}, ui.color(colour::text_muted));

    // The tick belongs to one choice: picking a row clears it, even when that row was already
    // selected.
    if (picked) {
        guard.selected = *picked;
        guard.acknowledged = false;
    }
    // Emptied even when nothing here uses them, so typing does not reach what lies under the card
    // in this pass.
    ia.text.clear();
    ia.clipboard.reset();
    // The selection is read after the whole batch, so Down followed by Enter in one frame takes
    // the option moved to. The bounds tests stop the selection at both ends without wrapping.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter) act = Act::Choose;
        if (k.key == key::Escape) act = Act::Cancel;
        if (k.key == key::Up && guard.selected > 0) {
            --guard.selected;
            guard.acknowledged = false;
        }
        if (k.key == key::Down && guard.selected + 1 < guard.options.size()) {
            ++guard.selected;
            guard.acknowledged = false;
        }
    }
    // Joined with or, so a repaint already asked for in this pass is not withdrawn.
    pass.requests.repaint = pass.requests.repaint || act != Act::None || picked.has_value();
    if (act == Act::Cancel) {
        // The guard is not put back, so the question ends with nothing written. The close that
        // waited on the save is given up too: this flag is cleared and the guard's own goes away
        // with it.
        app.close_after_dialog_save = false;
        return;
    }
    // Read afresh instead of through `chosen`, as the selection may have moved since the drawing.
    const save_guard::SaveOption& o = guard.options[guard.selected];
    // Reached through Enter. answer_save_guard would refuse as well, but its text would then be
    // shown as a failed save.
    if (act == Act::Choose && o.needs_acknowledgement && !guard.acknowledged) {
        app.say(std::string(save_guard::ACKNOWLEDGE_TEXT), true);
        app.save_guard = std::move(guard);
        return;
    }
    // No decision this frame: the question returns with the selection and tick as they now stand.
    if (act != Act::Choose) {
        app.save_guard = std::move(guard);
        return;
    }
    auto written = app.answer_save_guard(guard);
    if (!written) {
        app.say("Не удалось сохранить: " + written.error(), true);
        // The same choice stays on screen, tick included, so the user can retry or pick another
        // way.
        app.save_guard = std::move(guard);
        return;
    }
    const std::string name = file_name(o.path);
    if (o.action == 0)
        app.say("Сохранена копия «" + name + "» · исходный файл не тронут", false);
    else if (o.action == 2)
        app.say("«" + name + "» перезаписан · макросы удалены (вы подтвердили)", false);
    else
        app.say("Сохранено: «" + name + "»", false);
    // Reached after a successful write alone, so a book that could not be saved is not closed from
    // here.
    if (guard.close_after_save) {
        app.close_request = true;
        pass.requests.quit = true;
    }
}

void notice_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect win = pass.window;
    const float width = std::min(win.w - 32, NOTICE_WIDTH);
    const float inner = width - 40;
    const auto notices = app.guard_notices();
    // The 174 is 90 above the list (50 for the title, 40 for two message lines) and 84 below it
    // for the spacing, hint and button. At 174 + 24 the list gets whatever the window has left.
    const float list = list_height(save_guard::notice_height(notices, ui.painter.fonts, inner), win.h, 174);
    const float height = list + 174;
    const float left = std::round(win.x + win.w / 2 - width / 2);
    const float top = std::round(std::max(win.y + 8, win.y + win.h / 2 - height / 2));
    card(pass, NOTICE_BACKDROP, NOTICE_CARD, {left, top, width, height});
    const Rect title{left + 20, top + 10, inner, 30};
    ui.painter.text_left(title, "Совместимость книги", TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(NOTICE_TITLE, title, "Совместимость книги");
    const std::string message =
        "В «" + app.doc_name() + "» есть то, что Quobrix Vizaza 0.9 не показывает или не сохраняет";
    // At most two lines; the space for both is reserved even when the name is short and one is
    // enough.
    const auto lines = ui.painter.fonts.wrap(message, TextStyle{12}, inner, 2);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text_left({left + 20, top + 50 + 20 * static_cast<float>(i), inner, 20}, lines[i], TextStyle{12},
                             ui.color(colour::text));
    ia.label(NOTICE_MESSAGE, {left + 20, top + 50, inner, 40}, message);
    const Rect box{left + 20, top + 144 - 54, inner, list};
    ui.painter.fill_rrect({box.x - 6, box.y - 6, box.w + 12, box.h + 12}, 6, ui.color(colour::surface_alt));
    ui.painter.push_clip(box);
    // No option is being weighed here, so a macros notice shows its own flag.
    save_guard::notice_lines(ui, notices, box.x, box.y, box.w, box.h, false);
    ui.painter.pop_clip();
    bool done = ui.button(NOTICE_OK, {left + width - 140, top + height - 50, 120, 32}, "Понятно", {}, 0,
                          ButtonStyle::Primary, false)
                    .clicked;
    ui.painter.text_left({left + 20, top + height - 44, std::max(0.f, width - 168), 20},
                         "Зелёная галочка — сохранится как есть, красный крест — не сохранится", TextStyle{11},
                         ui.color(colour::text_muted));
    ia.text.clear();
    ia.clipboard.reset();
    // The keys are taken as in the save question; here both Enter and Escape simply dismiss the
    // card.
    for (const auto& k : std::exchange(ia.keys, {}))
        if (k.key == key::Enter || k.key == key::Escape) done = true;
    if (done) {
        // Clears the request to show the card; the workbook's notices stay and are weighed again
        // at the next save.
        app.compat_notice = false;
        pass.requests.repaint = true;
    }
}

}  // namespace

float list_height(float wanted, float window_height, float fixed) {
    // The window's free room caps the list, but not below MIN_LIST_HEIGHT, so in a very low window
    // the card outgrows it. A list that needs less is not stretched. With fixed 361 and a window
    // of 700 the room is 315: a list of 46 stays 46, one of 400 is cut to 315, provided
    // MIN_LIST_HEIGHT is no larger.
    return std::min(wanted, std::max(MIN_LIST_HEIGHT, window_height - fixed - 24));
}

bool claims(const App& app) {
    const ModalKind* top = topmost_modal(app);
    if (!top) return false;
    // A pending save question goes before the compatibility notice, which waits until the question
    // is gone. Either one also has to be the topmost modal, so a card does not take input meant
    // for another modal above it.
    return (app.save_guard && top->name == GUARD_MODAL) ||
           (app.compat_notice && !app.save_guard && top->name == NOTICE_MODAL);
}

void frame(App& app, Pass& pass) {
    // Safe to call every frame: without a claim nothing is drawn and no input is consumed.
    if (!claims(app)) return;
    if (app.save_guard)
        guard_frame(app, pass);
    else
        notice_frame(app, pass);
}

}  // namespace tavrinel_vizaza::app::save_guard_card
