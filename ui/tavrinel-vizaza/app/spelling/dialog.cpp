// The "Орфография" dialog, the addition notice and the unfinished-operations
// panel, drawn over the grid; each frame also takes the worker's reply and
// sends the next batch.
#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/spelling/state.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
namespace sp = spelling;
namespace sw = tavrinel_vizaza::spelling_worker;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

const Id SPELL = Id::of("vizaza.spelling");
const Id NOTICE = Id::of("vizaza.spelling.notice");
const Id PANEL = Id::of("vizaza.spelling.panel");
constexpr std::size_t CONTEXT_BYTES = 80;
constexpr std::size_t PANEL_ROWS = 5;

std::size_t back_to_char(std::string_view s, std::size_t at) {
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

// A button that answers only while enabled; its node says so.
bool button(Pass& pass, Id id, Rect r, std::string_view label, bool enabled, ButtonStyle style) {
    auto& ui = pass.ui;
    const bool clicked = ui.button(id, r, label, {}, 13, style, false).clicked;
    if (!enabled) {
        ui.interaction.disable_accessibility(id);
        ui.painter.fill_rrect(r, 4, rgba(0xFFFFFF80));
    }
    return enabled && clicked;
}

void run_action(App& app, std::string_view action) {
    if (!app.spell_dialog) return;
    std::optional<std::string> error;
    if (action == "change") error = app.spell_change();
    if (action == "change-all") error = app.spell_change_all();
    if (action == "ignore") app.spell_ignore();
    if (action == "ignore-all") app.spell_ignore_all();
    if (action == "add") error = app.spell_add();
    if (action == "retry") error = app.spell_retry();
    if (error && app.spell_dialog) app.spell_dialog->error = std::move(error);
}

// A card over the window without dimming it: the whole window is blocked.
Rect card(App& app, Pass& pass, Id id, float width, float height, std::string_view title) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ia.block(id, pass.window);
    const Rect& w = pass.window;
    const Rect p{std::round(w.x + w.w / 2 - width / 2), std::round(w.y + w.h / 2 - height / 2), width, height};
    ia.hit(id.with("panel"), p, Cursor::Arrow);
    ui.painter.fill_rrect(p, 10, ui.color(colour::surface));
    ui.painter.text(p.x + 20, p.y + 12, title, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(id.with("title"), {p.x + 20, p.y + 12, 540, 30}, title);
    return p;
}

void wrapped(Pass& pass, Id id, float x, float y, float step, std::string_view text, unsigned lines,
             std::size_t colour_slot) {
    auto& ui = pass.ui;
    const TextStyle font{12};
    const auto parts = ui.painter.fonts.wrap(text, font, 540, lines);
    for (std::size_t i = 0; i < parts.size(); ++i)
        ui.painter.text(x, y + step * static_cast<float>(i), parts[i], font, ui.color(colour_slot));
    ui.interaction.label(id, {x, y, 540, step * static_cast<float>(std::max<std::size_t>(1, parts.size()))}, text);
}

Id snapshot_id(const sp::Intent& intent) {
    const std::string wire = intent.prepared ? intent.prepared->to_wire() : std::string();
    return NOTICE.with(intent.id + wire);
}

void notice_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect p = card(app, pass, NOTICE, 580, 300, "Добавление в словарь");
    const sp::Write& w = *app.spell.write;
    const std::string text =
        w.error ? *w.error : std::string("Добавляем слово в словарь. Дождитесь подтверждения записи.");
    wrapped(pass, NOTICE.with("text"), p.x + 20, p.y + 54, 20, text, 4, colour::text);
    const bool idle = !w.in_flight;
    const Id base = snapshot_id(w.intent);
    const bool refresh = button(pass, base.with("refresh"), {p.x + 20, p.y + 206, 208, 32}, "Обновить операции", idle,
                                ButtonStyle::Outlined);
    const bool retry =
        button(pass, base.with("retry"), {p.x + 20, p.y + 248, 150, 32}, "Повторить", idle, ButtonStyle::Primary);
    bool stay =
        button(pass, base.with("stay"), {p.x + 182, p.y + 248, 150, 32}, "Остаться", true, ButtonStyle::Outlined);
    const bool leave = button(pass, base.with("leave"), {p.x + 352, p.y + 248, 208, 32}, "Закрыть всё равно", idle,
                              ButtonStyle::Outlined);
    for (const auto& k : std::exchange(ia.keys, {}))
        if (k.key == key::Escape) stay = true;
    ia.text.clear();
    if (w.in_flight)
        pass.requests.repaint_after = std::min<std::uint64_t>(pass.requests.repaint_after.value_or(50), 50);
    pass.requests.repaint = true;
    if (refresh) {
        app.spell.write.reset();
        app.spell_close_waits = app.spell_notice = false;
        app.spell.loaded.reset();
        app.spell.unfinished = {};
        app.spell_panel = false;
        app.open_spelling();
        return;
    }
    if (retry) {
        sp::Intent again = app.spell.write->intent;
        if (auto e = app.start_write(std::move(again), app.spell.write->stage)) app.spell.write->error = *e;
    }
    if (stay) app.spell_close_waits = app.spell_notice = false;
    if (leave) {
        // The journal keeps the operation; the next window lists it.
        app.spell.write.reset();
        app.spell_close_waits = app.spell_notice = false;
        app.request_close(pass.requests);
    }
}

std::string item_label(const sw::journal::RecoveryItem& item) {
    using Op = sw::journal::RecoveryItem::Operation;
    if (item.operation == Op::Add) return "Добавить: " + item.word;
    if (item.operation == Op::Remove) return "Удаление слов: " + std::to_string(item.removed) + ". Доступна отмена";
    return "Повреждённая операция. Доступна отмена";
}

void panel_action(App& app, bool retry) {
    auto& u = app.spell.unfinished;
    auto refuse = [&](std::string_view text) { u.error = std::string(text); };
    if (u.selected >= u.items.size()) return refuse("Операция не выбрана");
    if (!app.spell.folder) return refuse(sp::NO_FOLDER_TEXT);
    if (!u.folder || !sp::same_folder(u.folder, app.spell.folder))
        return refuse("Папка словарей изменилась. Запустите F7 снова.");
    const auto& item = u.items[u.selected];
    if (retry && item.operation != sw::journal::RecoveryItem::Operation::Add)
        return refuse("Эту операцию можно только отменить в Vizaza");
    sp::Intent intent{item.snapshot, *u.folder, item.word, item.id, u.source, app.spell_generation, app.spell_stamp()};
    if (auto e = app.start_write(std::move(intent), retry ? 1 : 3)) u.error = *e;
}

void panel_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    auto& u = app.spell.unfinished;
    const Rect p = card(app, pass, PANEL, 580, 400, "Незавершённые операции словаря");
    wrapped(pass, PANEL.with("explain"), p.x + 20, p.y + 52, 18,
            "Сбой мог произойти до или после записи. Выберите операцию и повторите её либо отмените. Отмена не "
            "удаляет уже добавленное слово.",
            3, colour::text_secondary);
    const bool pending = app.spell.write.has_value();
    ui.painter.stroke_rrect({p.x + 20, p.y + 120, 540, 140}, 4, 1, ui.color(colour::border));
    const std::size_t count = u.items.size();
    u.first_visible = std::min(u.first_visible, count > PANEL_ROWS ? count - PANEL_ROWS : 0);
    for (std::size_t i = u.first_visible; i < count && i < u.first_visible + PANEL_ROWS; ++i) {
        const Rect r{p.x + 20, p.y + 120 + 28.f * static_cast<float>(i - u.first_visible), 540, 28};
        const std::string label = ui.painter.fonts.elide(item_label(u.items[i]), TextStyle{12}, 520, false);
        const Id rid = PANEL.with(u.items[i].id + u.items[i].snapshot.to_wire());
        const auto hit = ia.hit_focusable(rid, r, Cursor::Hand);
        ia.name(rid, item_label(u.items[i]));
        if (u.selected == i || hit.hovered)
            ui.painter.fill_rrect(r, 4, ui.color(u.selected == i ? colour::accent_soft : colour::hover_soft));
        ui.painter.text(p.x + 30, r.y + 6, label, TextStyle{12}, ui.color(colour::text));
        if (hit.clicked && !pending) u.selected = i;
    }
    if (button(pass, PANEL.with("back"), {p.x + 20, p.y + 272, 110, 28}, "Назад", u.first_visible > 0 && !pending,
               ButtonStyle::Outlined)) {
        u.first_visible = u.first_visible >= PANEL_ROWS ? u.first_visible - PANEL_ROWS : 0;
        u.selected = u.first_visible;
    }
    if (button(pass, PANEL.with("next"), {p.x + 140, p.y + 272, 110, 28}, "Далее",
               u.first_visible + PANEL_ROWS < count && !pending, ButtonStyle::Outlined)) {
        u.first_visible = std::min(u.first_visible + PANEL_ROWS, count > PANEL_ROWS ? count - PANEL_ROWS : 0);
        u.selected = u.first_visible;
    }
    if (u.error) {
        const std::string shown = ui.painter.fonts.elide(*u.error, TextStyle{12}, 540, false);
        ui.painter.text(p.x + 20, p.y + 316, shown, TextStyle{12}, ui.color(colour::text));
        ia.label(PANEL.with("status"), {p.x + 20, p.y + 310, 540, 28}, *u.error);
    }
    const bool chosen = u.selected < count;
    const bool adds = chosen && u.items[u.selected].operation == sw::journal::RecoveryItem::Operation::Add;
    const bool repeat = button(pass, PANEL.with("repeat"), {p.x + 20, p.y + 352, 160, 32}, "Повторить операцию",
                               !pending && chosen && adds, ButtonStyle::Primary);
    const bool dismiss = button(pass, PANEL.with("dismiss"), {p.x + 194, p.y + 352, 160, 32}, "Отменить операцию",
                                !pending && chosen, ButtonStyle::Outlined);
    bool later =
        button(pass, PANEL.with("later"), {p.x + 400, p.y + 352, 160, 32}, "Позже", true, ButtonStyle::Outlined);
    for (const auto& k : std::exchange(ia.keys, {}))
        if (k.key == key::Escape) later = true;
    ia.text.clear();
    if (pending) pass.requests.repaint_after = std::min<std::uint64_t>(pass.requests.repaint_after.value_or(50), 50);
    pass.requests.repaint = true;
    if (repeat) panel_action(app, true);
    if (dismiss) panel_action(app, false);
    if (later) app.close_spelling();
}

}  // namespace

void spelling_frame(App& app, Pass& pass) {
    app.poll_spelling();
    if (app.spell.pending)
        pass.requests.repaint_after = std::min<std::uint64_t>(pass.requests.repaint_after.value_or(10), 10);
    if (app.spell_notice && app.spell.write) return notice_frame(app, pass);
    app.spell_notice = app.spell_notice && app.spell.write.has_value();
    if (app.spell_panel && !app.spell.unfinished.items.empty()) return panel_frame(app, pass);
    app.spell_panel = false;
    if (!app.spell_dialog) return;
    app.spell_frame_check();
    app.spell_advance();
    if (!app.spell_dialog) return;
    sp::SpellDialog& d = *app.spell_dialog;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ia.block(SPELL, pass.window);
    ui.painter.fill_rect(pass.window, rgba(0x10182820));
    const Rect p = modal_panel(pass.window, 600, 400);
    ia.hit(SPELL.with("panel"), p, Cursor::Arrow);
    ui.painter.shadow(p, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(p, 10, ui.color(colour::surface));
    ui.painter.text(p.x + 20, p.y + 12, sp::TITLE, TextStyle{13, Weight::SemiBold}, ui.color(colour::text));
    ia.label(SPELL.with("title"), {p.x + 20, p.y + 10, 400, 30}, sp::TITLE);
    const bool busy = app.spell.write.has_value() || app.bulk_job.has_value();
    const bool writing = app.spell.write && app.spell.write->in_flight;
    std::optional<std::string> action;
    bool close = false;
    if (d.miss) {
        const sp::Miss& m = *d.miss;
        const std::string where =
            std::string(sp::NOT_IN_DICTIONARY_TEXT) + grid::col_name(m.column) + std::to_string(m.row + 1);
        ui.painter.text(p.x + 20, p.y + 44, where, TextStyle{12}, ui.color(colour::text_secondary));
        const std::size_t from = back_to_char(m.text, m.start > CONTEXT_BYTES ? m.start - CONTEXT_BYTES : 0);
        const std::size_t to = back_to_char(m.text, std::min(m.text.size(), std::size_t{m.end} + CONTEXT_BYTES));
        const std::string before = (from > 0 ? "…" : "") + m.text.substr(from, m.start - from);
        const std::string word(m.word());
        const std::string after = m.text.substr(m.end, to - m.end) + (to < m.text.size() ? "…" : "");
        const Rect line{p.x + 20, p.y + 68, p.w - 40, 28};
        ui.push_clip(line);
        const TextStyle font{13};
        float x = line.x;
        ui.painter.text(x, line.y + 4, before, font, ui.color(colour::text));
        x += ui.text_width(before, font);
        const float ww = ui.text_width(word, font);
        ui.painter.fill_rect({x, line.y + 2, ww, 22}, ui.color(colour::accent_soft));
        ui.painter.text(x, line.y + 4, word, TextStyle{13, Weight::SemiBold}, ui.color(colour::danger));
        ui.painter.text(x + ww, line.y + 4, after, font, ui.color(colour::text));
        ui.pop_clip();
        ia.label(SPELL.with("context"), line, "Нет в словаре: " + word);
        ui.painter.text(p.x + 20, p.y + 104, "Варианты:", TextStyle{12}, ui.color(colour::text_secondary));
        if (m.suggestions.empty())
            ui.painter.text(p.x + 28, p.y + 128, sp::NO_SUGGESTIONS_TEXT, TextStyle{12}, ui.color(colour::text_muted));
        if (d.selected >= d.first_visible + sp::SHOWN_SUGGESTIONS)
            d.first_visible = d.selected + 1 - sp::SHOWN_SUGGESTIONS;
        d.first_visible = std::min(d.first_visible, d.selected);
        for (std::size_t i = d.first_visible; i < m.suggestions.size() && i < d.first_visible + sp::SHOWN_SUGGESTIONS;
             ++i) {
            const Rect r{p.x + 20, p.y + 124 + 28.f * static_cast<float>(i - d.first_visible), 300, 26};
            const Id rid = SPELL.with(std::to_string(d.generation) + std::to_string(d.serial) + "suggestion").with(i);
            const auto hit = ia.hit_focusable(rid, r, Cursor::Hand);
            ia.name(rid, m.suggestions[i]);
            if (d.selected == i || hit.hovered)
                ui.painter.fill_rrect(r, 4, ui.color(d.selected == i ? colour::accent_soft : colour::hover_soft));
            ui.painter.text(r.x + 8, r.y + 5, m.suggestions[i], TextStyle{12}, ui.color(colour::text));
            if (hit.clicked || hit.double_clicked) d.selected = i;
            if (hit.double_clicked && !busy) action = "change";
        }
        const bool some = !m.suggestions.empty();
        const float bx = p.x + p.w - 190;
        struct B {
            const char* key;
            const char* label;
            bool enabled;
        } buttons[] = {
            {"ignore", "Пропустить", !busy},
            {"ignore-all", "Пропустить все", !busy},
            {"add", "Добавить в словарь", !writing},
            {"change", "Заменить", !busy && some},
            {"change-all", "Заменить все", !busy && some},
        };
        const std::string_view preferred = some ? "change" : "ignore";
        for (std::size_t i = 0; i < std::size(buttons); ++i) {
            const B& b = buttons[i];
            const Id bid = SPELL.with(std::to_string(d.generation) + std::to_string(d.serial) + b.key);
            const auto style = b.key == preferred ? ButtonStyle::Primary : ButtonStyle::Outlined;
            if (button(pass, bid, {bx, p.y + 104 + 40.f * static_cast<float>(i), 170, 32}, b.label, b.enabled, style))
                action = b.key;
        }
    } else {
        std::string text;
        if (d.message) {
            text = *d.message;
        } else if (d.error) {
            text = *d.error;
        } else {
            text = std::string(sp::PROGRESS_TEXT) + std::to_string(d.scan) + " из " + std::to_string(d.total());
        }
        ui.push_clip({p.x + 20, p.y + 60, p.w - 40, 200});
        ui.painter.text(p.x + 20, p.y + 64, text, TextStyle{13},
                        ui.color(d.error && !d.message ? colour::danger : colour::text));
        ui.pop_clip();
        ia.label(SPELL.with("message"), {p.x + 20, p.y + 60, p.w - 40, 40}, text);
        if (d.error && !d.message &&
            button(pass, SPELL.with("retry"), {p.x + 20, p.y + 120, 120, 32}, "Повторить", !writing,
                   ButtonStyle::Primary))
            action = "retry";
    }
    if (d.miss && d.error) ui.painter.text(p.x + 20, p.y + p.h - 80, *d.error, TextStyle{12}, ui.color(colour::danger));
    if (button(pass, SPELL.with("close"), {p.x + p.w - 116, p.y + p.h - 48, 96, 32}, "Закрыть", true,
               ButtonStyle::Outlined))
        close = true;
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape) {
            close = true;
        } else if (k.key == key::Enter) {
            if (d.message)
                close = true;
            else if (d.miss && !busy)
                action = d.miss->suggestions.empty() ? "ignore" : "change";
        } else if (k.key == key::Up && d.miss) {
            if (d.selected > 0) --d.selected;
        } else if (k.key == key::Down && d.miss) {
            if (d.selected + 1 < d.miss->suggestions.size()) ++d.selected;
        }
    }
    ia.text.clear();
    if (action) run_action(app, *action);
    if (close) app.close_spelling();
    pass.requests.repaint = true;
}

}  // namespace tavrinel_vizaza::app
