// The updates page and the home column's update card: the updater's state
// drawn each frame, the clicks turned into the updater's operations.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/updates/updates.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

namespace {

namespace st = updates::state;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// The theme table's places this page colours by.
enum Colour : std::size_t {
    // The values are indices into the theme table and go straight to ui.color. Names do not carry
    // over between pages: MUTED is 9 here and 2 in the templates page.
    BACKGROUND = 0,
    SURFACE = 1,
    HOVER = 2,
    BORDER = 5,
    TEXT = 7,
    SECONDARY = 8,
    MUTED = 9,
    SUCCESS = 16,
    WARNING = 17,
    ERROR = 18,
    INFORMATION = 19,
    ACCENT = 20,
    HIGHLIGHT = 23,
};

// What a build without updates adds to saying so.
constexpr const char* TEXT_NOTHING_DEPENDS = "Работа с документами от этого не зависит.";

// The journal card lists this many entries at most.
constexpr std::size_t JOURNAL_ROWS = 12;
// Caps how many lines the status detail wraps to; the card's height follows the number of lines
// actually produced.
constexpr unsigned DETAIL_LINES = 2;
// A fixed colour rather than a theme index, so the letter on the accent square stays white in any
// theme.
const tavrinel_ui::color::Color WHITE{255, 255, 255, 255};

// Indexed by the numeric value of updates::Channel, so the order must match that enumeration.
constexpr std::array<const char*, 3> CHANNEL_LABELS = {"Стабильный", "Бета", "Разработка"};

const char* channel_label(updates::Channel c) {
    // A value beyond the table is shown with the last label instead of reading past the end: 7
    // becomes index 2.
    return CHANNEL_LABELS[std::min<std::size_t>(static_cast<std::size_t>(c), CHANNEL_LABELS.size() - 1)];
}

std::uint64_t percent_of(std::uint64_t done, std::uint64_t total) {
    // Multiplying first keeps the fraction that integer division would lose: 1 of 3 gives 33, and
    // 199 of 200 gives 99, rounded down. A total of zero counts as 1, so 0 of 0 is 0. The result
    // is not capped at 100.
    return done * 100 / std::max<std::uint64_t>(total, 1);
}

// Returns the release held by the Available, Downloading or Ready state, and null for the others.
// The pointer leads into the state itself, so it must not be used after an operation that may
// replace that state.
const updates::Release* release_of(const updates::State& s) {
    if (auto* a = std::get_if<st::Available>(&s)) return &a->release;
    if (auto* d = std::get_if<st::Downloading>(&s)) return &d->release;
    if (auto* r = std::get_if<st::Ready>(&s)) return &r->release;
    return nullptr;
}

struct Entry {
    std::string label;
    // The number App::update_action switches on; it also forms the button's id.
    int action;
    ButtonStyle style;
};

// Lists the status card's buttons for the current state, from left to right. States not named
// here, such as Checking or Busy, get none.
std::vector<Entry> entries(const updates::Updater& u) {
    if (std::holds_alternative<st::Available>(u.state))
        return {{u.show_notes ? "Скрыть список" : "Что нового", 0, ButtonStyle::Plain},
                {"Загрузить", 1, ButtonStyle::Icon}};
    if (std::holds_alternative<st::Downloading>(u.state)) return {{"Отменить", 2, ButtonStyle::Plain}};
    if (auto* r = std::get_if<st::Ready>(&u.state))
        return {{r->install_on_exit ? "Не ставить при выходе" : "Установить при выходе", 3, ButtonStyle::Plain},
                {"Перезапустить сейчас", 4, ButtonStyle::Icon}};
    // Number 5 has no case of its own in update_action and reaches the default branch, which
    // starts a check.
    if (std::holds_alternative<st::Failed>(u.state)) return {{"Повторить", 5, ButtonStyle::Plain}};
    return {};
}

}  // namespace

// Tells whether an operation is running. The page uses it to ignore clicks on check, rollback and
// channel, whose buttons stay drawn; cancelling a download is not held back by it.
bool update_busy(const updates::Updater& u) {
    return std::holds_alternative<st::Checking>(u.state) || std::holds_alternative<st::Downloading>(u.state) ||
           std::holds_alternative<st::Busy>(u.state);
}

// Turns the updater's state into a colour, a title and a detail line. The final branch takes
// whatever alternative is not named before it and reads its text as a failure, so a new state
// needs its own branch or it either fails to compile for lack of a text or is shown as an error.
UpdateStatus update_status(const updates::Updater& u) {
    UpdateStatus out;
    const std::string current = u.source->current();
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, st::Idle>) {
                out = {MUTED, "Обновления в этом сеансе не проверялись",
                       "Vav скачает подписанный манифест и сверит подпись — без отправки ваших данных."};
            } else if constexpr (std::is_same_v<S, st::Checking>) {
                out = {INFORMATION, "Проверяем обновления…", u.source->origin(u.channel)};
            } else if constexpr (std::is_same_v<S, st::UpToDate>) {
                out = {SUCCESS, "Установлена последняя версия " + current,
                       std::string("Канал «") + channel_label(u.channel) + "» · подпись манифеста проверена"};
            } else if constexpr (std::is_same_v<S, st::Available>) {
                out = {HIGHLIGHT, "Найдено " + s.release.version + " · " + recents::size_text(s.release.size),
                       "Загрузка идёт в фоне — можно продолжать работу"};
            } else if constexpr (std::is_same_v<S, st::Downloading>) {
                out = {INFORMATION,
                       "Загружаем " + s.release.version + " — " + std::to_string(percent_of(s.done, s.total)) + " %",
                       recents::size_text(s.done) + " из " + recents::size_text(s.total)};
            } else if constexpr (std::is_same_v<S, st::Ready>) {
                out = {SUCCESS, s.release.version + " загружена и проверена",
                       s.install_on_exit ? "Установится при выходе из Quobrix; открытые документы сохранятся"
                                         : "Установить сейчас с перезапуском или при выходе"};
            } else if constexpr (std::is_same_v<S, st::Busy>) {
                out = {INFORMATION, "Перезапуск Quobrix — " + std::to_string(s.percent) + " %", s.text};
            } else if constexpr (std::is_same_v<S, st::Unavailable>) {
                // No failure: what the build is. Its first sentence is the
                // title, the rest (where to get a new version) the detail.
                const auto stop = s.text.find(". ");
                // Splits at the first full stop followed by a space: "A. B. C" gives the title "A"
                // and the detail "B. C". Without such a break the whole text is the title and the
                // fixed sentence fills the detail.
                out = {MUTED, s.text.substr(0, stop),
                       stop == std::string::npos ? std::string(TEXT_NOTHING_DEPENDS) : s.text.substr(stop + 2)};
            } else {
                out = {ERROR, "Проверить обновления не удалось", s.text};
            }
        },
        u.state);
    const bool settled = std::holds_alternative<st::UpToDate>(u.state) ||
                         std::holds_alternative<st::Available>(u.state) || std::holds_alternative<st::Ready>(u.state);
    // A notice replaces the detail and turns the stripe to the warning colour, while the title
    // still names the state. In unsettled states it is left out, so progress and error texts are
    // not hidden by it.
    if (u.notice && settled) {
        out.detail = *u.notice;
        out.colour = WARNING;
    }
    return out;
}

// True while a release is found, downloading or ready, unless that very version was skipped; a
// release with another version shows again. A true result also means release_of is not null, which
// App::update_card relies on.
bool update_card_shown(const updates::Updater& u) {
    const updates::Release* r = release_of(u.state);
    return r && !(u.skipped && *u.skipped == r->version);
}

// Carries out one numbered action, whether from the status card's buttons or the check button. A
// redraw is requested even when the action changes nothing.
void App::update_action(int action, std::uint64_t now) {
    const bool busy = update_busy(updater);
    switch (action) {
        case 0:
            updater.show_notes = !updater.show_notes;
            break;
        case 1:
            updater.download(now);
            break;
        case 2:
            updater.cancel();
            break;
        case 3:
            // The flag lives in the Ready state, so outside it there is nothing to toggle and the
            // action does nothing.
            if (auto* r = std::get_if<st::Ready>(&updater.state)) updater.set_install_on_exit(!r->install_on_exit);
            break;
        case 4:
            updater.restart(now);
            break;
        default:
            // Any number without a case above ends here, and no check is started while another
            // operation runs.
            if (!busy) updater.check(now);
            break;
    }
    redraw = true;
}

// Draws the page from top to bottom, each card placed below the one before it, and applies clicks
// along the way. The left edge of 252 and the upper positions are literals; rect supplies the
// clip, the content width and the bottom edge, so moving the page means changing the literals too.
void App::updates_page(Ui& ui, Rect rect, std::uint64_t now) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    const float B = rect.y + rect.h;
    const float c = std::max(rect.w - 64, 0.0f);
    const bool busy = update_busy(updater);
    const std::string current = updater.source->current();
    ui.push_clip(rect);

    p.text(252, 68, "Обновления", TextStyle{24, Weight::SemiBold}, ui.color(TEXT));

    const Rect version{252, 116, c, 72};
    p.fill_rrect(version, 10, ui.color(SURFACE));
    p.stroke_rrect(version, 10, 1, ui.color(BORDER));
    p.fill_rect({252, 122, 4, 60}, ui.color(SUCCESS));
    p.fill_rrect({270, 132, 40, 40}, 9, ui.color(ACCENT));
    p.text_center({270, 132, 40, 40}, "Q", TextStyle{18, Weight::SemiBold}, WHITE);
    const std::string version_line = "Quobrix " + current;
    p.text(324, 132, version_line, TextStyle{15, Weight::SemiBold}, ui.color(TEXT));
    p.text(324, 156, std::string("Vav, Duver и Vizaza — одна версия · канал «") + channel_label(updater.channel) + "»",
           TextStyle{11}, ui.color(SECONDARY));
    in.label(Id::of("upd-version"), version, version_line);

    const char* check_label = "Проверить обновления";
    // Measured before drawing because the button is aligned to the right: with a content width of
    // 700 and a button of 180 it starts at 252 + 700 - 180 - 18 = 754.
    const float check_w = ui.button_size(check_label, false, 0, ButtonStyle::Outlined, 32).w;
    if (ui.button(Id::of("upd-check"), {252 + c - check_w - 18, 136, check_w, 32}, check_label, {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked &&
        !busy)
        update_action(5, now);

    // Read after the check button, so a state change caused by that click already shows in this
    // frame.
    const UpdateStatus status = update_status(updater);
    // The 300 taken off the width leaves room for the action buttons on the right of the same
    // card.
    const auto lines = p.fonts.wrap(status.detail, TextStyle{11}, c - 300, DETAIL_LINES);
    const float n = static_cast<float>(lines.size());
    const bool progress =
        std::holds_alternative<st::Downloading>(updater.state) || std::holds_alternative<st::Busy>(updater.state);
    const bool with_notes =
        std::holds_alternative<st::Available>(updater.state) || std::holds_alternative<st::Ready>(updater.state);
    const updates::Release* release = release_of(updater.state);
    // The Ready state has no button here to open or close the list, so it keeps whatever was set
    // earlier, by the toggle or from the home card.
    const bool notes = with_notes && updater.show_notes && release;
    // Two detail lines with a progress bar give 46 + 32 + 14 = 92. One line with three notes gives
    // 46 + 16 + 54 + 8 = 124. The cards below are placed from this height.
    float h = 46 + 16 * n + (progress ? 14 : 0);
    if (notes) h += 18 * static_cast<float>(release->notes.size()) + 8;
    const Rect card{252, 202, c, h};
    p.fill_rrect(card, 10, ui.color(SURFACE));
    p.stroke_rrect(card, 10, 1, ui.color(BORDER));
    p.fill_rect({252, 208, 4, h - 12}, ui.color(status.colour));
    p.text(270, 216, status.title, TextStyle{12, Weight::SemiBold}, ui.color(TEXT));
    for (std::size_t i = 0; i < lines.size(); ++i)
        p.text(270, 238 + 16 * static_cast<float>(i), lines[i], TextStyle{11}, ui.color(SECONDARY));
    in.label(Id::of("upd-status"), card, status.title + ". " + status.detail);
    if (progress) {
        // Sits just under the last detail line, in the 14 added to the card's height for it.
        const Rect track{270, 240 + 16 * n, std::max(c - 100, 0.0f), 6};
        double share = 0;
        // The fraction is computed afresh rather than from percent_of, so the bar moves smoothly
        // between whole percents; a total of zero again counts as 1.
        if (auto* d = std::get_if<st::Downloading>(&updater.state))
            share = static_cast<double>(d->done) / static_cast<double>(std::max<std::uint64_t>(d->total, 1));
        if (auto* b = std::get_if<st::Busy>(&updater.state)) share = b->percent / 100.0;
        p.fill_rrect(track, 3, ui.color(HOVER));
        // Capped at the full track, so a byte count above the announced total does not push the
        // bar past its end.
        p.fill_rrect({track.x, track.y, static_cast<float>(track.w * std::min(share, 1.0)), 6}, 3, ui.color(ACCENT));
    }
    if (notes)
        for (std::size_t i = 0; i < release->notes.size(); ++i)
            p.text(278, 244 + 16 * n + 18 * static_cast<float>(i), "• " + release->notes[i], TextStyle{11},
                   ui.color(SECONDARY));

    const auto buttons = entries(updater);
    float x = 252 + c - 16;
    int clicked = -1;
    // Placed from the right edge inwards, so the list is walked backwards and the last entry ends
    // up rightmost. With a content width of 700 and widths of 150 and 100, the last button covers
    // 836 to 936 and the one before it 678 to 828.
    for (auto e = buttons.rbegin(); e != buttons.rend(); ++e) {
        // The width is measured in the same weight the style calls for, since Medium text is wider
        // than Regular would suggest.
        const TextStyle style{12, e->style == ButtonStyle::Icon ? Weight::Medium : Weight::Regular};
        const float bw = p.fonts.width(e->label, style) + 20;
        // Kind 1 is drawn without a fill like kind 0; the primary look is kind 2.
        if (ui.button(Id::of("upd-action").with(e->action), {x - bw, 214, bw, 30}, e->label, {}, 0, e->style, false)
                .clicked)
            clicked = e->action;
        x -= bw + 8;
    }
    // The action runs after the row is finished, so all its buttons come from one state. The
    // release pointer taken above is not read past this point, because the action may replace the
    // state it leads into.
    if (clicked >= 0 && !(clicked == 5 && busy)) update_action(clicked, now);

    const float yv = 202 + h + 14;
    const float k = (c - 14) / 2;
    const auto kept = updater.source->kept_versions();
    // Three versions need 40 * 3 + 46 = 166; one or two stay at the minimum of 150, which the
    // channel card beside it needs for its buttons and three lines of text.
    const float hv = std::max(40 * static_cast<float>(kept.size()) + 46, 150.0f);
    const Rect left{252, yv, k, hv};
    p.fill_rrect(left, 10, ui.color(SURFACE));
    p.stroke_rrect(left, 10, 1, ui.color(BORDER));
    p.text(268, yv + 14, "Версии на этом компьютере", TextStyle{12, Weight::SemiBold}, ui.color(TEXT));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const float yi = yv + 44 + 40 * static_cast<float>(i);
        p.text(268, yi + 2, "Quobrix " + kept[i].first, TextStyle{12, Weight::Medium}, ui.color(TEXT));
        p.text(268, yi + 19, kept[i].second, TextStyle{11}, ui.color(MUTED));
        // The running version gets a mark in place of a button, so there is no offer to go back to
        // it.
        if (kept[i].first == current) {
            p.text_right({252, yi, k - 16, 34}, "текущая", TextStyle{11, Weight::Medium}, ui.color(SUCCESS));
            in.label(Id::of("upd-current").with(i), {252, yi, k - 16, 34}, "текущая");
            continue;
        }
        const std::string label = "Вернуться к " + kept[i].first;
        const float w = ui.button_size(label, false, 0, ButtonStyle::Outlined, 28).w;
        if (ui.button(Id::of("upd-rollback").with(i), {252 + k - w - 14, yi + 3, w, 28}, label, {}, 0,
                      ButtonStyle::Outlined, false)
                .clicked &&
            !busy) {
            // The click only asks for the rollback, and rollback_skip is cleared with each new
            // request so that an earlier choice does not carry over.
            updater.ask_rollback(kept[i].first);
            rollback_skip = false;
            redraw = true;
        }
    }
    const float xc = 252 + k + 14;
    const Rect right{xc, yv, k, hv};
    p.fill_rrect(right, 10, ui.color(SURFACE));
    p.stroke_rrect(right, 10, 1, ui.color(BORDER));
    p.text(xc + 16, yv + 14, "Канал обновлений", TextStyle{12, Weight::SemiBold}, ui.color(TEXT));
    float bx = xc + 16;
    // Only two of the three labelled channels are offered. If the updater is on another one,
    // neither button is selected, though the version card still names it.
    for (auto channel : {updates::Channel::Stable, updates::Channel::Beta}) {
        const char* label = channel_label(channel);
        const float w = ui.button_size(label, false, 0, ButtonStyle::Outlined, 30).w;
        if (ui.button(Id::of("upd-channel").with(static_cast<int>(channel)), {bx, yv + 40, w, 30}, label, {}, 0,
                      ButtonStyle::Outlined, updater.channel == channel)
                .clicked &&
            !busy) {
            // Switching only stores the channel; no check is started here.
            updater.channel = channel;
            redraw = true;
        }
        bx += w + 6;
    }
    const std::array<const char*, 3> promises = {"Пакет скачивается в фоне, подпись проверяется до установки",
                                                 "Перед установкой сохраняется копия профиля",
                                                 "Документы, словари, шаблоны и настройки не затрагиваются"};
    for (std::size_t i = 0; i < promises.size(); ++i) {
        const float ly = yv + 84 + 20 * static_cast<float>(i);
        p.icon("check", xc + 22, ly + 8, 12, ui.color(SUCCESS));
        p.text(xc + 36, ly, p.fonts.elide(promises[i], TextStyle{11}, k - 50, false), TextStyle{11},
               ui.color(SECONDARY));
    }

    const float yj = yv + hv + 14;
    // The height the journal would like: five entries need 20 * 5 + 56 = 156, and from twelve
    // entries on it stays at 296.
    const float L = updater.log.empty() ? 76 : 20 * static_cast<float>(std::min(updater.log.size(), JOURNAL_ROWS)) + 56;
    // Limited to the space above the page's bottom margin, but never under 80, so on a low page
    // the card may reach below the bottom edge. With 800 as the bottom, a start at 650 leaves 134
    // and a start at 750 still gets 80.
    const float hj = std::max(std::min(B - yj - 16, L), 80.0f);
    const Rect journal{252, yj, c, hj};
    p.fill_rrect(journal, 10, ui.color(SURFACE));
    p.stroke_rrect(journal, 10, 1, ui.color(BORDER));
    ui.push_clip(journal);
    p.text(268, yj + 14, "Журнал обновлений", TextStyle{12, Weight::SemiBold}, ui.color(TEXT));
    if (updater.log.empty()) {
        p.text(268, yj + 42, "В этом сеансе проверок ещё не было", TextStyle{11}, ui.color(MUTED));
    } else {
        for (std::size_t i = 0; i < updater.log.size() && i < JOURNAL_ROWS; ++i) {
            const float y = yj + 42 + 20 * static_cast<float>(i);
            // Stops before a line that would begin in the card's last 16: at a height of 134 the
            // offsets 42, 62, 82 and 102 fit and 122 does not, so four entries show.
            if (y > yj + hj - 16) break;
            // Reads the log from its end, so the entry added last is on top: of three entries, the
            // first line shows index 2.
            const std::string& entry = updater.log[updater.log.size() - 1 - i];
            // The colour depends on the entry's wording, so messages about errors must keep
            // starting with this word to get the error dot.
            p.fill_circle(272, y + 8, 3.5f, ui.color(entry.starts_with("Ошибка") ? ERROR : INFORMATION));
            p.text(284, y, entry, TextStyle{11}, ui.color(SECONDARY));
        }
    }
    ui.pop_clip();
    in.label(Id::of("upd-journal"), journal, "Журнал обновлений");
    ui.pop_clip();
    // The height from the page's top to the journal's bottom, which exceeds rect.h when the
    // journal's minimum height pushes it past the edge.
    updates_extent = yj + hj - rect.y;
}

// Draws the home column's card and returns whether it did; with nothing to show it returns false
// before touching the painter.
bool App::update_card(Ui& ui, Rect side, std::uint64_t now) {
    if (!update_card_shown(updater)) return false;
    auto& p = ui.painter;
    const float px = side.x;
    // The check above guarantees a release. The reference leads into the updater's state, so it is
    // read only before the buttons act on the updater.
    const updates::Release& release = *release_of(updater.state);
    const Rect card{px + 16, 66, 268, 118};
    p.fill_rrect(card, 10, ui.color(BACKGROUND));
    p.stroke_rrect(card, 10, 1, ui.color(BORDER));
    p.fill_rect({px + 16, 72, 3, 106}, ui.color(HIGHLIGHT));
    const std::string title = "Доступно обновление " + release.version;
    p.text(px + 30, 78, title, TextStyle{12, Weight::SemiBold}, ui.color(TEXT));
    p.text_right({px + 16, 76, 256, 20}, recents::size_text(release.size), TextStyle{11}, ui.color(SECONDARY));
    // This wording stays for the Available state; a download or a ready package replaces it below.
    std::string line = "Подписанный манифест проверен";
    if (auto* d = std::get_if<st::Downloading>(&updater.state))
        line = "Загрузка: " + std::to_string(percent_of(d->done, d->total)) + " %";
    auto* ready = std::get_if<st::Ready>(&updater.state);
    if (ready)
        line = ready->install_on_exit ? "Установится при выходе из Quobrix" : "Загружено и проверено — можно ставить";
    p.text(px + 30, 102, line, TextStyle{11}, ui.color(SECONDARY));
    ui.interaction.label(Id::of("upd-card"), card, title);
    if (ui.button(Id::of("upd-card-notes"), {px + 30, 142, 96, 30}, "Что нового", {}, 0, ButtonStyle::Outlined, false)
            .clicked) {
        // Sets the flag rather than toggling it, so the list is open on arrival even if it was
        // open already.
        updater.show_notes = true;
        page = Page::Updates;
        redraw = true;
    }
    // The same two conditions choose both the label and the action, which keeps them in step.
    // Available downloads, Ready without installation on exit turns that on, and what remains, a
    // running download or an installation already arranged, leads to the updates page.
    const bool available = std::holds_alternative<st::Available>(updater.state);
    const bool can_install = ready && !ready->install_on_exit;
    const char* second = available ? "Загрузить" : can_install ? "Установить при выходе" : "Подробнее";
    if (ui.button(Id::of("upd-card-act"), {px + 132, 142, 124, 30}, second, {}, 0, ButtonStyle::Primary, false)
            .clicked) {
        if (available)
            updater.download(now);
        else if (can_install)
            updater.set_install_on_exit(true);
        else
            page = Page::Updates;
        redraw = true;
    }
    return true;
}

}  // namespace tavrinel_hub::app
