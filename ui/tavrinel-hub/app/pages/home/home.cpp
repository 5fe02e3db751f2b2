// The home page: the greeting and the date, the create and open buttons and
// the search field, then search results or the continue strip, the pinned
// and the recent documents; the undo notice; the tip column beside it.

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/menus.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/model/home.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// The continue strip shows at most this many cards.
constexpr std::size_t MAX_CARDS = 5;
// Below this width the strip drops cards instead of narrowing them further.
constexpr float CARD_MIN_WIDTH = 120, CARD_HEIGHT = 150;
// A tip card shows at most this many lines of 18 px.
constexpr unsigned TIP_LINES = 4;
constexpr float TIP_LINE = 18;

// Entries of other kinds stay out of the continue strip and the recent group; the home page still
// lists them when pinned or found by a search.
bool writer_or_sheet(const recents::Recent& r) {
    return r.app == 0 || r.app == 1;
}

}  // namespace

// Draws the box and handles its clear button in one call. The caret area goes to text_area only
// while the field has focus, so an unfocused field leaves that value alone.
void App::search_field(Ui& ui, Rect r, std::string_view placeholder) {
    // The text gives up 30 px on the left to the icon and 60 px on the right to the clear button
    // or the shortcut hint.
    const Rect text_rect{r.x + 30, r.y, r.w - 90, r.h};
    auto drawn = search.draw(ui, Id::of("search"), r, text_rect, placeholder, TextStyle{12}, search_focused);
    if (search_focused) text_area = drawn.caret;
    ui.painter.icon("search", r.x + 16, r.y + r.h / 2, 14, ui.color(9));
    if (!search.text.empty()) {
        const Id clear = Id::of("search-clear");
        // The 22 px square starts 32 px from the right edge, which puts its middle at 21 px, where
        // the icon is drawn.
        const auto hit = ui.interaction.hit_focusable(clear, {r.x + r.w - 32, r.y + r.h / 2 - 11, 22, 22},
                                                      tavrinel_platform::Cursor::Arrow);
        ui.interaction.name(clear, "Очистить поиск");
        ui.painter.icon("close", r.x + r.w - 21, r.y + r.h / 2, 10, ui.color(hit.hovered ? 7 : 9));
        if (hit.clicked) {
            // The field's own text and the query are separate values, so both are emptied; the
            // selection returns to the first entry with them.
            search.clear();
            query.clear();
            selected = 0;
            redraw = true;
        }
    } else {
        ui.painter.text_right({r.x, r.y, r.w - 10, r.h}, "Ctrl+F", TextStyle{11}, ui.color(9));
    }
}

// position is the slot in the strip and makes the ids; i is the index in files and is what the
// selection stores.
void App::continue_card(Ui& ui, Rect c, std::size_t position, std::size_t i, std::uint64_t now) {
    // A copy, so the entry stays valid through the open and menu calls below even if files
    // changes.
    const recents::Recent e = files[i];
    auto& in = ui.interaction;
    auto& p = ui.painter;
    const std::string name = rows::file_name(e);
    const Id card_id = Id::of("continue").with(position), more_id = Id::of("continue-more").with(position);
    const auto card = in.hit_focusable(card_id, c, tavrinel_platform::Cursor::Arrow);
    in.name(card_id, "Продолжить: " + name);
    const Rect more{c.x + c.w - 30, c.y + 6, 24, 22};
    const auto more_hit = in.hit_focusable(more_id, more, tavrinel_platform::Cursor::Arrow);
    in.name(more_id, "Действия: " + name);
    // Tested against the pointer itself, not card.hovered, so the card also counts as hovered
    // while the pointer is over the button inside it.
    const bool hovered = in.pointer && c.contains(in.pointer->x, in.pointer->y);
    p.fill_rrect(c, 10, ui.color(1));
    p.stroke_rrect(c, 10, 1, ui.color(hovered || i == selected ? 20 : 5));
    p.fill_rrect({c.x + 1, c.y + 1, c.w - 2, 78}, 10, ui.color(2));
    // Centres the 48 px sheet: a card 160 wide leaves 1 + 79 - 24 = 56 px on both sides.
    const float px = c.x + 1 + (c.w - 2) / 2 - 24, py = c.y + 11;
    // Two nearly transparent layers, the smaller over the larger, darken towards the sheet and
    // give a soft edge.
    const Color shadow{0x10, 0x18, 0x28, 0x12};
    p.fill_rrect({px - 2, py - 2, 52, 66}, 4, shadow);
    p.fill_rrect({px - 1, py - 1, 50, 64}, 3, shadow);
    p.fill_rect({px, py, 48, 62}, Color{255, 255, 255, 255});
    const Color kind = kind_colour(e.app, ui.look == tavrinel_ui::widgets::Look::Light);
    // Scales only the alpha of the kind's colour: 255 * 0.18 = 45.9 is rounded to 46. The clamp
    // keeps the result within a byte before the cast.
    const auto faded = [&](float f) {
        Color k = kind;
        k.a = static_cast<std::uint8_t>(std::clamp(std::lround(k.a * f), 0L, 255L));
        return k;
    };
    // A sheet gets 7 rows of 4 cells with a stronger first row. The last cell ends at 5 + 28.8 +
    // 8.4 = 42.2 across and 6 + 44.4 + 5.6 = 56 down, inside the 48 by 62 page. Other kinds get a
    // title bar and seven text lines.
    if (e.app == 1) {
        for (int r = 0; r < 7; ++r)
            for (int j = 0; j < 4; ++j)
                p.fill_rect({px + 5 + 9.6f * j, py + 6 + 7.4f * r, 8.4f, 5.6f}, faded(r == 0 ? 0.75f : 0.18f));
    } else {
        p.fill_rect({px + 6, py + 7, 24, 3}, faded(0.8f));
        const float widths[7] = {36, 32, 36, 25, 36, 30, 20};
        for (int k = 0; k < 7; ++k)
            p.fill_rect({px + 6, py + 15 + 6.0f * k, widths[k], 2}, Color{0x9A, 0xA3, 0xAF, 0xB0});
    }
    // Two lines at most: they start at 86 and 103, and the line with the time and folder follows
    // at 128.
    const auto lines = p.fonts.wrap(rows::shown(name), TextStyle{12, Weight::Medium}, c.w - 20, 2);
    for (std::size_t k = 0; k < lines.size(); ++k)
        p.text(c.x + 10, c.y + 86 + 17.0f * k, lines[k], TextStyle{12, Weight::Medium}, ui.color(7));
    const std::string sub = rows::when_short(e.opened, clock_seconds()) + " · " + rows::shown(e.folder());
    p.text(c.x + 10, c.y + 128, p.fonts.elide(sub, TextStyle{11}, c.w - 20, false), TextStyle{11}, ui.color(8));
    // The focus test makes the button visible to someone who reaches it by keyboard, with no
    // pointer over the card.
    if (hovered || more_hit.hovered || in.focused_id() == more_id) {
        p.fill_rrect(more, 6, ui.color(1));
        p.text_center(more, "⋯", TextStyle{13}, ui.color(8));
    }
    if (more_hit.clicked || card.clicked || card.context_menu || more_hit.context_menu) redraw = true;
    // The button lies inside the card, so its click is tested first; a click reported for both
    // opens the menu and not the document.
    if (more_hit.clicked) {
        selected = i;
        // The menu opens at the button's lower edge, 6 + 22 = 28 px down the card. The last
        // argument is true when the button has the focus, as it is for a menu asked for by
        // keyboard below.
        open_row_menu(e, more.x, c.y + 28, in.focused_id() == more_id);
    } else if (card.clicked) {
        selected = i;
        open(e.app, e.path, now);
    }
    // Either area may report the request. A pointer request opens the menu where it was made; one
    // from the keyboard, or without a position, uses the card's lower left corner.
    if (card.context_menu || more_hit.context_menu) {
        selected = i;
        const auto& at = in.context_menu_at;
        if (at && !at->keyboard)
            open_row_menu(e, at->at.x, at->at.y, false);
        else
            open_row_menu(e, c.x + 10, c.y + CARD_HEIGHT, true);
    }
}

// The top 140 px stay fixed and the rest scrolls under a clip. The content depends on files and
// the search key: a message, one card of results, or the strip and the groups. Drawing from y0
// downwards also measures the height that limits the scroll in the next draw.
void App::home(Ui& ui, Rect page_rect, std::uint64_t now) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    const float x = page_rect.x, y = page_rect.y, w = page_rect.w, h = page_rect.h;
    // Dates and day counts use this clock; now is a separate value, handed to opening and to the
    // notice's deadline.
    const std::uint64_t seconds = clock_seconds();
    p.text(x + 32, y + 24, home::greeting(rows::local_hour(seconds)), TextStyle{24, Weight::SemiBold}, ui.color(7));
    std::uint64_t today = 0;
    // Counts over the whole list and not files, so a search doesn't change the number. An opening
    // time ahead of the clock is cut to the present and so counts as today.
    for (const recents::Recent& r : recents->list())
        if (rows::local_day(std::min(r.opened, seconds)) == rows::local_day(seconds)) ++today;
    p.text(x + 32, y + 60, home::date_line(seconds, today), TextStyle{12}, ui.color(8));

    const std::string create_label = std::string("Создать") + std::string(tavrinel_ui::widgets::dropdown_mark);
    const float create_w = ui.text_width(create_label, TextStyle{12, Weight::Medium}) + 40;
    // The row is laid out from the right: this button ends 32 px from the edge, the next ends 8 px
    // before it, and the search field takes what remains, down to zero.
    const Rect create{x + w - 32 - create_w, y + 88, create_w, 34};
    const Id create_id = Id::of("home-create");
    const bool create_focused = in.focused_id() == create_id;
    // The menu starts at 126, 4 px under the button's lower edge at 88 + 34 = 122.
    if (ui.button(create_id, create, create_label, "plus", 14, ButtonStyle::Primary, create_menu.has_value()).clicked)
        create_menu = tavrinel_ui::menu::MenuState::open(create.x, y + 126, create_focused, create_items());
    // Gives the button a name without the dropdown mark that its label carries.
    in.name(create_id, "Создать");
    const float open_w = ui.text_width("Открыть…", TextStyle{12}) + 42;
    const Rect open_r{create.x - 8 - open_w, y + 88, open_w, 34};
    if (ui.button(Id::of("home-open"), open_r, "Открыть…", "open", 16, ButtonStyle::Outlined, false).clicked)
        open_file_dialog();
    search_field(ui, {x + 32, y + 88, std::max(open_r.x - 10 - (x + 32), 0.0f), 34},
                 "Найти документ по имени или папке");

    const Rect area{x, y + 140, w, std::max(h - 140, 0.0f)};
    if (in.pointer && area.contains(in.pointer->x, in.pointer->y) && in.wheel_dy != 0) {
        home_scroll += in.wheel_dy;
        in.wheel_dy = 0;
    }
    // Uses the height measured by the preceding draw: 900 px of content in an area of 500 px
    // allows offsets from 0 to 400.
    home_scroll = std::clamp(home_scroll, 0.0f, std::max(home_extent - area.h, 0.0f));
    ui.push_clip(area);
    const float y0 = area.y - home_scroll;
    float end = y0;
    const std::string key = rows::search_key(query);
    if (files.empty()) {
        const std::string line = key.empty()
                                     ? "Недавних документов пока нет — нажмите «Создать» или перетащите файл на окно"
                                     : "По запросу «" + rows::trimmed(query) + "» ничего не найдено";
        p.text(x + 32, y0 + 8, line, TextStyle{12}, ui.color(8));
        in.label(Id::of("home-empty"), {x + 32, y0 + 8, w - 64, 18}, line);
        end = y0 + 40;
    } else if (!key.empty()) {
        const std::string found = "Найдено: " + std::to_string(files.size());
        p.text(x + 32, y0, found, TextStyle{13, Weight::SemiBold}, ui.color(7));
        in.label(Id::of("home-found"), {x + 32, y0, w - 64, 20}, found);
        // rows_card takes indices into files, so the results are passed as the full run 0, 1, 2
        // and so on.
        std::vector<std::size_t> all(files.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        end = rows_card(ui, x + 32, y0 + 28, w - 64, all, false, now);
    } else {
        float top = y0;
        std::vector<std::size_t> candidates, pinned, recent;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The strip is chosen apart from the groups: a pinned file can be in both, and a file
            // that no longer exists is kept out of the strip but not out of the groups.
            if (files[i].exists && writer_or_sheet(files[i])) candidates.push_back(i);
            if (files[i].pinned)
                pinned.push_back(i);
            else if (writer_or_sheet(files[i]))
                recent.push_back(i);
        }
        // Newest first; being stable, the sort leaves files opened at the same second in the order
        // of files.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](std::size_t a, std::size_t b) { return files[a].opened > files[b].opened; });
        if (!candidates.empty()) {
            const float tw = p.text(x + 32, top, "Продолжить работу", TextStyle{13, Weight::SemiBold}, ui.color(7));
            p.text(x + 32 + tw + 8, top + 1, "последние открытые", TextStyle{11}, ui.color(9));
            // Five cards and four gaps of 12 px between margins of 32 px: w = 880 gives (880 -
            // 112) / 5 = 153.6.
            const float cw = std::max((w - 64 - 48) / 5, CARD_MIN_WIDTH);
            for (std::size_t k = 0; k < std::min(candidates.size(), MAX_CARDS); ++k) {
                const float cx = x + 32 + static_cast<float>(k) * (cw + 12);
                // Drops a card that would cross the right margin, with 1 px of slack for rounding.
                // At w = 500 cards are 120 wide: the third ends at 416 and fits under 469, the
                // fourth would end at 548.
                if (cx + cw > x + w - 31) break;
                continue_card(ui, {cx, top + 28, cw, CARD_HEIGHT}, k, candidates[k], now);
            }
            // 28 px of heading, 150 of card and 22 of space. top moves only when a section is
            // drawn, so an empty one leaves no gap.
            top += 200;
            end = top;
        }
        if (!pinned.empty()) {
            const float tw = p.text(x + 32, top, "Закреплённые", TextStyle{13, Weight::SemiBold}, ui.color(7));
            p.text(x + 32 + tw + 8, top + 1, std::to_string(pinned.size()), TextStyle{11}, ui.color(9));
            in.label(Id::of("home-pinned"), {x + 32, top + 2, w - 64, 22}, "Группа: Закреплённые");
            end = rows_card(ui, x + 32, top + 28, w - 64, pinned, false, now);
            top = end + 22;
        }
        if (!recent.empty()) {
            p.text(x + 32, top, "Недавние", TextStyle{13, Weight::SemiBold}, ui.color(7));
            end = rows_card(ui, x + 32, top + 28, w - 64, recent, true, now);
        }
    }
    // Both values contain the scroll offset, so the difference is the plain content height, plus
    // 16 px of space at the foot.
    home_extent = end - y0 + 16;
    ui.pop_clip();
    // Called after the clip is removed and the content is drawn, so the notice lies over the rows
    // and stays put while they scroll.
    undo_notice(ui, page_rect, now);
}

// removed holds the entry taken off the list and the time at which the offer to restore it ends;
// once that time is reached, the next draw drops it.
void App::undo_notice(Ui& ui, Rect r, std::uint64_t now) {
    if (!removed) return;
    if (now >= removed->second) {
        removed.reset();
        return;
    }
    auto& p = ui.painter;
    const std::string t = "Убрано из списка: " + rows::shown(rows::file_name(removed->first));
    const float tw = std::min(ui.text_width(t, TextStyle{12}), std::max(r.w - 200, 0.0f));
    // The 140 px are 16 before the text, 20 after it, the 94 px button and 10 at the end. With the
    // text capped at r.w - 200, the notice leaves at least 30 px on both sides once r.w is 200 or
    // more.
    const float nw = tw + 140;
    const Rect n{r.x + r.w / 2 - nw / 2, r.y + r.h - 60, nw, 42};
    // Each larger layer adds a little more shade under the smaller ones, so the shadow is darkest
    // at the notice's edge and fades over 5 px.
    for (int k = 1; k <= 5; ++k)
        p.fill_rrect({n.x - k, n.y - k, n.w + 2.0f * k, n.h + 2.0f * k}, 10.0f + k, Color{0x10, 0x18, 0x28, 0x0A});
    p.fill_rrect(n, 10, ui.color(1));
    p.stroke_rrect(n, 10, 1, ui.color(5));
    p.fill_rect({n.x, n.y + 6, 3, 30}, ui.color(16));
    p.text_left({n.x + 16, n.y, tw, n.h}, p.fonts.elide(t, TextStyle{12}, tw, true), TextStyle{12}, ui.color(7));
    ui.interaction.label(Id::of("undo-notice"), n, t);
    if (ui.button(Id::of("undo-restore"), {n.x + n.w - 104, n.y + 7, 94, 28}, "Вернуть", {}, 0, ButtonStyle::Outlined,
                  false)
            .clicked) {
        // Copied before the reset, which destroys the stored entry.
        const recents::Recent back = removed->first;
        removed.reset();
        redraw = true;
        // add() is given only the path, so the pin has to be put back by a second call.
        recents->add(back.path);
        if (back.pinned) recents->pin(back.path, true);
    }
}

void App::home_column(Ui& ui, Rect side, std::uint64_t now) {
    auto& p = ui.painter;
    const float left = side.x + 16;
    // The tip card moves down to 198 when update_card reports that it drew something above.
    const float top = update_card(ui, side, now) ? 198 : side.y + 22;
    const std::string text = home::tip_text(tip);
    const auto lines = p.fonts.wrap(text, TextStyle{12}, 240, TIP_LINES);
    // 38 px above the first line and 12 below the last: four lines give 72 + 50 = 122. The 240 px
    // of text are the card's 268 less 14 on both sides.
    const float height = TIP_LINE * static_cast<float>(lines.size()) + 50;
    const Rect card{left, top, 268, height};
    p.fill_rrect(card, 10, ui.color(0));
    p.stroke_rrect(card, 10, 1, ui.color(5));
    p.text(left + 14, top + 12, "Совет дня", TextStyle{12, Weight::SemiBold}, ui.color(7));
    const Id next = Id::of("tip-next");
    const Rect link{left + 268 - 98, top + 6, 90, 24};
    const auto hit = ui.interaction.hit_focusable(next, link, tavrinel_platform::Cursor::Hand);
    ui.interaction.name(next, "Следующий совет");
    p.text_right(link, "Следующий →", TextStyle{11}, ui.color(hit.hovered ? 7 : 20));
    if (hit.clicked) {
        // Wraps from the last tip to the first. The text for this draw is already laid out, so the
        // new tip needs the redraw to appear.
        tip = (tip + 1) % home::TIP_COUNT;
        redraw = true;
    }
    // Joined from the wrapped lines, so the label says what the card shows and not more.
    std::string shown;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        p.text(left + 14, top + 38 + TIP_LINE * static_cast<float>(k), lines[k], TextStyle{12}, ui.color(8));
        shown += (k ? " " : "") + lines[k];
    }
    ui.interaction.label(Id::of("tip-card"), card, "Совет дня: " + shown);
    const float hint = top + height + 14;
    p.stroke_rrect({left, hint, 268, 64}, 10, 1, ui.color(6));
    p.text_center({left, hint + 12, 268, 20}, "Перетащите файл на окно —", TextStyle{11}, ui.color(9));
    p.text_center({left, hint + 30, 268, 20}, "он откроется в нужном редакторе", TextStyle{11}, ui.color(9));
}

}  // namespace tavrinel_hub::app
