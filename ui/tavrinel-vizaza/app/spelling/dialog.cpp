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
// Counted in bytes of UTF-8, not in characters, so a cut made with it must go through
// `back_to_char`.
constexpr std::size_t CONTEXT_BYTES = 80;
constexpr std::uint32_t LAYER = 0x10182830;
constexpr std::string_view WRITE_WAITS_TEXT = "Добавляем слово. Ожидаем подтверждение записи…";
constexpr std::size_t PANEL_ROWS = 5;

// Steps back from the middle of a UTF-8 character to its first byte, since continuation bytes have
// the form 10xxxxxx. In "Дом" the letters start at 0, 2 and 4, so 3 becomes 2. The end of the text
// is a valid cut and is returned as it is.
std::size_t back_to_char(std::string_view s, std::size_t at) {
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

// A button that answers only while enabled; its node says so.
bool button(Pass& pass, Id id, Rect r, std::string_view label, bool enabled, ButtonStyle style) {
    auto& ui = pass.ui;
    const bool clicked = ui.button(id, r, label, {}, 13, style, false).clicked;
    // The button is drawn first and then covered with half-transparent white, which makes it look
    // faded.
    if (!enabled) {
        ui.interaction.disable_accessibility(id);
        ui.painter.fill_rrect(r, 4, rgba(0xFFFFFF80));
    }
    return enabled && clicked;
}

// Carries out the action named by a button or a key; an unknown name does nothing. It sets the
// dialog's error but does not clear one when the action succeeds.
void run_action(App& app, std::string_view action) {
    if (!app.spell_dialog) return;
    std::optional<std::string> error;
    if (action == "change") error = app.spell_change();
    if (action == "change-all") error = app.spell_change_all();
    if (action == "ignore") app.spell_ignore();
    if (action == "ignore-all") app.spell_ignore_all();
    if (action == "add") error = app.spell_add();
    if (action == "retry") error = app.spell_retry();
    // The dialog is looked up again because the action may have closed it.
    if (error && app.spell_dialog) app.spell_dialog->error = std::move(error);
}

// A card over the window without dimming it: the whole window is blocked.
Rect card(App& app, Pass& pass, Id id, float width, float height, std::string_view title) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ia.block(id, pass.window);
    const Rect& w = pass.window;
    // Rounded to whole units after centring: in a window 1000 wide starting at 0, a card of 580
    // stands at 210.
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
    // 540 is the card's 580 less a margin of 20 on each side. Lines past the limit are not drawn,
    // yet the node below carries the whole text.
    const auto parts = ui.painter.fonts.wrap(text, font, 540, lines);
    for (std::size_t i = 0; i < parts.size(); ++i)
        ui.painter.text(x, y + step * static_cast<float>(i), parts[i], font, ui.color(colour_slot));
    ui.interaction.label(id, {x, y, 540, step * static_cast<float>(std::max<std::size_t>(1, parts.size()))}, text);
}

// The operation and its prepared snapshot are both part of the id, so the buttons of one write are
// other widgets than those of the next. A write not yet prepared is told by its id alone.
Id snapshot_id(const sp::Intent& intent) {
    const std::string wire = intent.prepared ? intent.prepared->to_wire() : std::string();
    return NOTICE.with(intent.id + wire);
}

// Needs `app.spell.write` to be set; `spelling_frame` checks that before calling. While the notice
// shows, the dialog and the panel are not drawn.
void notice_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Read before the queues are emptied below, otherwise the frame would not know that it had
    // input.
    const bool input = has_input(ia);
    const Rect p = card(app, pass, NOTICE, 580, 300, "Добавление в словарь");
    const sp::Write& w = *app.spell.write;
    const std::string text =
        w.error ? *w.error : std::string("Добавляем слово в словарь. Дождитесь подтверждения записи.");
    wrapped(pass, NOTICE.with("text"), p.x + 20, p.y + 54, 20, text, 4, colour::text);
    // Refreshing, retrying and leaving all replace or drop the write, so they wait until it is no
    // longer in flight. Staying touches flags alone and is open at any time.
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
    // Text typed over the notice is dropped here, not left for whatever reads it next.
    ia.text.clear();
    // Keeps the window looking for the answer while the write runs. An earlier request for a
    // sooner repaint stands: 10 stays 10, 200 becomes 50.
    if (w.in_flight)
        pass.requests.repaint_after = std::min<std::uint64_t>(pass.requests.repaint_after.value_or(50), 50);
    if (input || refresh || retry || stay || leave) pass.requests.repaint = true;
    // Forgets the write, the loaded state and the list of operations, then opens the spelling
    // afresh. `w` refers to the write just dropped, so nothing after this may use it; hence the
    // return.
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
        // A copy, so the write still holds its intent if the new start is refused. The retry
        // begins at the stage the write had reached, and a refusal becomes the text of this
        // notice.
        sp::Intent again = app.spell.write->intent;
        if (auto e = app.start_write(std::move(again), app.spell.write->stage)) app.spell.write->error = *e;
    }
    // Withdraws the pending close and hides the notice; the write itself is left as it is.
    if (stay) app.spell_close_waits = app.spell_notice = false;
    if (leave) {
        // The journal keeps the operation; the next window lists it.
        app.spell.write.reset();
        // The write and both flags are cleared before the close is asked for, so the request no
        // longer finds a write to wait for.
        app.spell_close_waits = app.spell_notice = false;
        app.request_close(pass.requests);
    }
}

// An operation that is neither an addition nor a removal is presented as damaged, with cancelling
// as the one thing offered.
std::string item_label(const sw::journal::RecoveryItem& item) {
    using Op = sw::journal::RecoveryItem::Operation;
    if (item.operation == Op::Add) return "Добавить: " + item.word;
    if (item.operation == Op::Remove) return "Удаление слов: " + std::to_string(item.removed) + ". Доступна отмена";
    return "Повреждённая операция. Доступна отмена";
}

// Starts the retry or the cancelling of the selected operation. Each check that fails leaves its
// reason in `u.error`, which the panel shows, and starts nothing.
void panel_action(App& app, bool retry) {
    auto& u = app.spell.unfinished;
    auto refuse = [&](std::string_view text) { u.error = std::string(text); };
    // Also covers an empty list, where index 0 is already out of range.
    if (u.selected >= u.items.size()) return refuse("Операция не выбрана");
    if (!app.spell.folder) return refuse(sp::NO_FOLDER_TEXT);
    // The list belongs to the folder it was read from, so an operation must not be applied once
    // another folder is in use.
    if (!u.folder || !sp::same_folder(u.folder, app.spell.folder))
        return refuse("Папка словарей изменилась. Запустите F7 снова.");
    const auto& item = u.items[u.selected];
    if (retry && item.operation != sw::journal::RecoveryItem::Operation::Add)
        return refuse("Эту операцию можно только отменить в Vizaza");
    sp::Intent intent{item.snapshot, *u.folder, item.word, item.id, u.source, app.spell_generation, app.spell_stamp()};
    // Both ways go through the same writer and differ in the starting stage: 1 to retry, 3 to
    // cancel.
    if (auto e = app.start_write(std::move(intent), retry ? 1 : 3)) u.error = *e;
}

void panel_frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const bool input = has_input(ia);
    auto& u = app.spell.unfinished;
    const Rect p = card(app, pass, PANEL, 580, 400, "Незавершённые операции словаря");
    wrapped(pass, PANEL.with("explain"), p.x + 20, p.y + 52, 18,
            "Сбой мог произойти до или после записи. Выберите операцию и повторите её либо отмените. Отмена не "
            "удаляет уже добавленное слово.",
            3, colour::text_secondary);
    // Any write, running or failed, locks the selection, the paging and both actions; "Позже"
    // stays open.
    const bool pending = app.spell.write.has_value();
    ui.painter.stroke_rrect({p.x + 20, p.y + 120, 540, 140}, 4, 1, ui.color(colour::border));
    const std::size_t count = u.items.size();
    // Keeps the page full and in range when the list has shrunk: 7 items allow a first row of at
    // most 2, and 3 items allow 0.
    u.first_visible = std::min(u.first_visible, count > PANEL_ROWS ? count - PANEL_ROWS : 0);
    for (std::size_t i = u.first_visible; i < count && i < u.first_visible + PANEL_ROWS; ++i) {
        const Rect r{p.x + 20, p.y + 120 + 28.f * static_cast<float>(i - u.first_visible), 540, 28};
        const std::string label = ui.painter.fonts.elide(item_label(u.items[i]), TextStyle{12}, 520, false);
        // Built from the operation and its snapshot, not from the row number, so after paging or a
        // reload a row's place does not pass its identity to another operation.
        const Id rid = PANEL.with(u.items[i].id + u.items[i].snapshot.to_wire());
        const auto hit = ia.hit_focusable(rid, r, Cursor::Hand);
        // The name is the full label, while the drawn one may be cut to fit the row.
        ia.name(rid, item_label(u.items[i]));
        if (u.selected == i || hit.hovered)
            ui.painter.fill_rrect(r, 4, ui.color(u.selected == i ? colour::accent_soft : colour::hover_soft));
        ui.painter.text(p.x + 30, r.y + 6, label, TextStyle{12}, ui.color(colour::text));
        if (hit.clicked && !pending) u.selected = i;
    }
    if (button(pass, PANEL.with("back"), {p.x + 20, p.y + 272, 110, 28}, "Назад", u.first_visible > 0 && !pending,
               ButtonStyle::Outlined)) {
        // Stops at the top: from 7 the page goes to 2, and from 2 to 0. The selection moves to the
        // first row of the new page.
        u.first_visible = u.first_visible >= PANEL_ROWS ? u.first_visible - PANEL_ROWS : 0;
        u.selected = u.first_visible;
    }
    if (button(pass, PANEL.with("next"), {p.x + 140, p.y + 272, 110, 28}, "Далее",
               u.first_visible + PANEL_ROWS < count && !pending, ButtonStyle::Outlined)) {
        // The row five on is selected; the page is clamped to a full one when drawn.
        u.first_visible += PANEL_ROWS;
        // With 7 items the first "Далее" sets both to 5. The next frame pulls the page back to 2,
        // showing rows 2 to 6, and the selection at 5 is still in view.
        u.selected = u.first_visible;
    }
    if (u.error) {
        const std::string shown = ui.painter.fonts.elide(*u.error, TextStyle{12}, 540, false);
        ui.painter.text(p.x + 20, p.y + 316, shown, TextStyle{12}, ui.color(colour::text));
        ia.label(PANEL.with("status"), {p.x + 20, p.y + 310, 540, 28}, *u.error);
    }
    // The selection may lie past the end of the list, so it is tested before the item is read.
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
    if (input || repeat || dismiss || later) pass.requests.repaint = true;
    // The actions run after the drawing, so the rows of one frame all come from one state of the
    // list.
    if (repeat) panel_action(app, true);
    if (dismiss) panel_action(app, false);
    if (later) app.close_spelling();
}

// Every widget of one opening of the dialog: a click meant for an earlier
// session or miss does not land on this one.
Id widget(const sp::SpellDialog& d, std::string_view name) {
    return SPELL.with(d.generation).with(d.serial).with(name);
}

// Unlike `card`, this one dims the window behind it. The rest of the dialog is placed from the
// rectangle it returns.
Rect dialog_panel(Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect& w = pass.window;
    ia.block(SPELL, w);
    ui.painter.fill_rect(w, rgba(LAYER));
    const Rect p{std::round(w.x + w.w / 2 - 290), std::round(w.y + w.h / 2 - 190), 580, 416};
    ia.hit(SPELL.with("panel"), p, Cursor::Arrow);
    ui.painter.shadow(p, 10, 10, 30, rgba(0x10182840));
    ui.painter.fill_rrect(p, 10, ui.color(colour::surface));
    const TextStyle title{13, Weight::SemiBold};
    ui.painter.text(p.x + 20, p.y + 10, sp::TITLE, title, ui.color(colour::text));
    ia.label(SPELL.with("title"), {p.x + 20, p.y + 10, 540, ui.painter.fonts.line_height(title)}, sp::TITLE);
    return p;
}

// Lines of a text wrapped to the dialog's width, with one node for the whole text.
void wrapped_text(Pass& pass, Id id, tavrinel_ui::ui::Point at, float step, std::string_view text, unsigned lines,
                  const TextStyle& font, std::size_t colour_slot) {
    auto& ui = pass.ui;
    const auto parts = ui.painter.fonts.wrap(text, font, 540, lines);
    for (std::size_t i = 0; i < parts.size(); ++i)
        ui.painter.text(at.x, at.y + step * static_cast<float>(i), parts[i], font, ui.color(colour_slot));
    // The node is at least one line high, even when the wrapping gives no lines.
    ui.interaction.label(id, {at.x, at.y, 540, step * static_cast<float>(std::max<std::size_t>(1, parts.size()))},
                         text);
}

// A text centred in a row's height.
void row_text(Pass& pass, float x, const Rect& row, std::string_view text, const TextStyle& font,
              std::size_t colour_slot) {
    auto& ui = pass.ui;
    ui.painter.text(x, row.y + (row.h - ui.painter.fonts.line_height(font)) / 2, text, font, ui.color(colour_slot));
}

// A dialog button. One that cannot act has the button's active look; a
// busy one still names its action (the spelling state refuses it), an
// inert one does not.
bool dialog_button(Pass& pass, Id id, Rect r, std::string_view label, bool can_act, bool inert, ButtonStyle style) {
    auto& ui = pass.ui;
    const bool clicked = ui.button(id, r, label, {}, 13, can_act ? style : ButtonStyle::Outlined, !can_act).clicked;
    if (!can_act) ui.interaction.disable_accessibility(id);
    // Only `inert` swallows the click. A busy button still reports it, so the action reaches the
    // spelling state and its refusal can be shown.
    return clicked && !inert;
}

// The cell text around the word, the word backed by the highlight while it
// ends inside the box.
void context_box(Pass& pass, const sp::SpellDialog& d, const sp::Miss& m, const Rect& p) {
    auto& ui = pass.ui;
    const Rect box{p.x + 20, p.y + 64, 350, 30};
    ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::border));
    // The offsets are brought into the text and into order, start before end, because `substr`
    // throws when it begins past the end.
    const std::size_t start = std::min<std::size_t>(m.start, m.text.size());
    const std::size_t end = std::clamp<std::size_t>(m.end, start, m.text.size());
    // In a long text a word at bytes 200 to 212 gets the context from 120 to 292, each end moved
    // back to the start of a character. Near the beginning the context starts at 0.
    const std::size_t from = back_to_char(m.text, start > CONTEXT_BYTES ? start - CONTEXT_BYTES : 0);
    const std::size_t to = back_to_char(m.text, std::min(m.text.size(), end + CONTEXT_BYTES));
    // An ellipsis marks a side where text was left out.
    const std::string before = (from > 0 ? "…" : "") + m.text.substr(from, start - from);
    const std::string word = m.text.substr(start, end - start);
    const std::string line = before + word + m.text.substr(end, to - end) + (to < m.text.size() ? "…" : "");
    const TextStyle font{12};
    const float left = p.x + 28, room = 334;
    // The place of the word is measured from the text drawn before it, so the ellipsis is part of
    // the width.
    const float word_x = left + ui.text_width(before, font), word_w = ui.text_width(word, font);
    // Painted before the text, so it lies behind the word. A word reaching past the box gets none,
    // as the line is shortened there and the measured place would no longer fit it.
    if (word_x + word_w <= left + room)
        ui.painter.fill_rect({word_x - 1, box.y + 5, word_w + 2, 20}, ui.color(colour::brand_soft));
    row_text(pass, left, box, ui.painter.fonts.elide(line, font, room, false), font, colour::text);
    ui.interaction.label(widget(d, "context"), box, "Нет в словаре: " + word);
}

// Draws the found word with its suggestions and buttons, and answers the name of the action
// clicked, for `run_action`. Needs `d.miss` to be set. Nothing is carried out here, so the
// references into the miss stay valid while drawing.
std::optional<std::string> miss_state(Pass& pass, sp::SpellDialog& d, const Rect& p, bool busy, bool writing) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const sp::Miss& m = *d.miss;
    const std::string where =
        std::string(sp::NOT_IN_DICTIONARY_TEXT) + grid::col_name(m.column) + std::to_string(m.row + 1);
    row_text(pass, p.x + 20, {p.x + 20, p.y + 44, 350, 18}, where, TextStyle{11}, colour::text_secondary);
    context_box(pass, d, m, p);
    ui.painter.text(p.x + 20, p.y + 102, "Варианты:", TextStyle{12}, ui.color(colour::text_secondary));
    ui.painter.stroke_rrect({p.x + 19, p.y + 121, 352, 170}, 4, 1, ui.color(colour::border));
    std::optional<std::string> action;
    const TextStyle font{12};
    if (m.suggestions.empty())
        row_text(pass, p.x + 30, {p.x + 20, p.y + 122, 350, 28}, sp::NO_SUGGESTIONS_TEXT, font, colour::text_muted);
    // Draws one window of the list, starting at `first_visible`; `spelling_frame` moves that to
    // follow the selection.
    for (std::size_t i = d.first_visible; i < m.suggestions.size() && i < d.first_visible + sp::SHOWN_SUGGESTIONS;
         ++i) {
        const Rect r{p.x + 20, p.y + 122 + 28.f * static_cast<float>(i - d.first_visible), 350, 28};
        const Id rid = widget(d, "suggestion" + std::to_string(i));
        const auto hit = ia.hit_focusable(rid, r, Cursor::Hand);
        ia.name(rid, m.suggestions[i]);
        if (d.selected == i || hit.hovered)
            ui.painter.fill_rect(r, ui.color(d.selected == i ? colour::accent_soft : colour::hover_soft));
        row_text(pass, p.x + 30, r, ui.painter.fonts.elide(m.suggestions[i], font, 330, false), font, colour::text);
        // A double click selects the row as well, so the replacement that follows uses the
        // suggestion under the pointer.
        if (hit.clicked || hit.double_clicked) d.selected = i;
        if (hit.double_clicked) action = "change";
    }
    const bool some = !m.suggestions.empty();
    struct B {
        const char* key;
        const char* label;
        // False while another operation holds the dialog, or when there is nothing to replace
        // with.
        bool can_act;
        // True when there are no suggestions: a click on a replace button then does nothing at
        // all.
        bool inert;
    } buttons[] = {
        {"ignore", "Пропустить", !busy, false},
        {"ignore-all", "Пропустить все", !busy, false},
        {"add", "Добавить в словарь", !writing, false},
        {"change", "Заменить", some && !busy, !some},
        {"change-all", "Заменить все", some && !busy, !some},
    };
    // The button Enter stands for is the one drawn as primary: replacing when there is a
    // suggestion, skipping otherwise.
    const std::string_view preferred = some ? "change" : "ignore";
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const B& b = buttons[i];
        const auto style = b.key == preferred ? ButtonStyle::Primary : ButtonStyle::Outlined;
        if (dialog_button(pass, widget(d, b.key), {p.x + 390, p.y + 64 + 40.f * static_cast<float>(i), 170, 32},
                          b.label, b.can_act, b.inert, style))
            action = b.key;
    }
    return action;
}

// The last error, or the addition waiting for its confirmation, under every state.
void status_line(Pass& pass, const sp::SpellDialog& d, const Rect& p, bool writing,
                 std::optional<std::string>& action) {
    // The view points into the dialog's error or at a constant, and neither changes while it is
    // drawn. An error hides the waiting text.
    std::string_view text;
    if (d.error)
        text = *d.error;
    else if (writing)
        text = WRITE_WAITS_TEXT;
    if (text.empty()) return;
    wrapped_text(pass, widget(d, "status"), {p.x + 20, p.y + 302}, 18, text, 3, TextStyle{12},
                 d.error ? colour::danger : colour::text_secondary);
    // Offered for an error once no write is running.
    if (d.error && !writing &&
        button(pass, widget(d, "retry"), {p.x + 20, p.y + 366, 150, 32}, "Повторить", true, ButtonStyle::Outlined))
        action = "retry";
}

}  // namespace

void spelling_frame(App& app, Pass& pass) {
    const bool input = has_input(pass.ui.interaction);
    // Taken before anything is drawn, so an answer that has come shows in this same frame.
    const bool answered = app.poll_spelling();
    // A worker with a waker wakes the window when it answers; only a window
    // without one has to look.
    if (app.spell.pending && !app.spell.waker)
        pass.requests.repaint_after = std::min<std::uint64_t>(pass.requests.repaint_after.value_or(10), 10);
    // The notice comes before the panel and the panel before the dialog; one of them is drawn in a
    // frame. A flag whose write or list is gone is cleared on the way.
    if (app.spell_notice && app.spell.write) return notice_frame(app, pass);
    app.spell_notice = app.spell_notice && app.spell.write.has_value();
    if (app.spell_panel && !app.spell.unfinished.items.empty()) return panel_frame(app, pass);
    app.spell_panel = false;
    if (!app.spell_dialog) return;
    app.spell_frame_check();
    app.spell_advance();
    // Checked again because the two calls above may have closed the dialog.
    if (!app.spell_dialog) return;
    sp::SpellDialog& d = *app.spell_dialog;
    // Two degrees of waiting. A write that failed but is still held counts as busy without
    // counting as writing, which leaves adding and retrying open.
    const bool writing = app.spell.write && app.spell.write->in_flight;
    const bool busy = app.spell.write.has_value() || app.bulk_job.has_value();
    const Rect p = dialog_panel(pass);
    std::optional<std::string> action;
    bool close = false;
    if (d.message) {
        wrapped_text(pass, widget(d, "message"), {p.x + 20, p.y + 52}, 20, *d.message, 4, TextStyle{13}, colour::text);
        if (button(pass, widget(d, "ok"), {p.x + 464, p.y + 366, 96, 32}, "ОК", true, ButtonStyle::Primary))
            close = true;
    } else if (!d.miss) {
        // No message and no miss means the scan is still under way.
        const std::string progress =
            std::string(sp::PROGRESS_TEXT) + std::to_string(d.scan) + " из " + std::to_string(d.total());
        wrapped_text(pass, widget(d, "progress"), {p.x + 20, p.y + 52}, 20, progress, 1, TextStyle{13}, colour::text);
    } else {
        action = miss_state(pass, d, p, busy, writing);
    }
    status_line(pass, d, p, writing, action);
    if (!d.message &&
        button(pass, widget(d, "close"), {p.x + 390, p.y + 366, 170, 32}, "Закрыть", true, ButtonStyle::Outlined))
        close = true;
    auto& ia = pass.ui.interaction;
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Escape) {
            close = true;
        } else if (k.key == key::Enter) {
            // Enter confirms a message; on a word it does what the primary button does, unless the
            // dialog is busy.
            if (d.message)
                close = true;
            else if (d.miss && !busy)
                action = d.miss->suggestions.empty() ? "ignore" : "change";
        } else if (k.key == key::Up && d.miss) {
            if (d.selected > 0) --d.selected;
        } else if (k.key == key::Down && d.miss) {
            // With an empty list 0 + 1 < 0 fails, so the selection stays at 0.
            if (d.selected + 1 < d.miss->suggestions.size()) ++d.selected;
        }
    }
    // Text and clipboard have no use in this dialog and are dropped, so they do not pass on to the
    // grid.
    ia.text.clear();
    ia.clipboard.reset();
    // The list follows the selection for the next frame.
    if (d.selected < d.first_visible) d.first_visible = d.selected;
    // Moves the window just far enough for the selected row to be its last one.
    if (d.selected >= d.first_visible + sp::SHOWN_SUGGESTIONS) d.first_visible = d.selected + 1 - sp::SHOWN_SUGGESTIONS;
    // Runs after the selection is settled. `d` may refer to a closed dialog from here on, so the
    // lines below go through `app.spell_dialog`.
    if (action) run_action(app, *action);
    if (close) app.close_spelling();
    // The scan goes on a chunk a frame until it finds a word, waits for the
    // checker or ends; a dialog resting on a word or a message draws nothing more.
    const bool scanning = app.spell_dialog && !app.spell_dialog->miss && !app.spell_dialog->message &&
                          !app.spell_dialog->error && !app.spell.pending && !app.spell.write;
    if (input || answered || action || close || scanning) pass.requests.repaint = true;
}

}  // namespace tavrinel_vizaza::app
