/*
 * Draws the modal history list and turns one frame of keys, wheel and clicks into a
 * HistoryOutcome. frame() takes its rectangles from panel_for and its row count from rows_for, the
 * same pair visible_rows uses, so both agree for a given area. Input is handled in order: keys,
 * wheel, row clicks, then the two buttons, and a later answer overwrites an earlier one. Of the
 * dialog's fields frame() changes only selected; the scroll position is worked out from it each
 * time.
 */
#include "tavrinel-ui/dialogs/history.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-ui/widgets.h"

namespace tavrinel_ui::history {

namespace {

namespace key = tavrinel_platform::key;
using geom::Rect;
using text::TextStyle;
using ui::Id;
using widgets::ButtonStyle;
namespace slot = widgets::slot;

constexpr float row_pitch = 36;

struct Panel {
    Rect rect;
    float left, inner, bottom;
};

// Keeps 12 pixels or more free on each side, up to the size limits. An 800 by 600 area gives a 680
// by 540 panel at (60, 30), with left 80, inner 640 and bottom 570. The position comes from the
// area's size alone, so it counts from the window's origin.
Panel panel_for(Rect area) {
    const float w = std::min(area.w - 24, 680.0f), h = std::min(area.h - 24, 540.0f);
    const Rect r{(area.w - w) / 2, (area.h - h) / 2, w, h};
    return {r, r.x + 20, w - 40, r.y + h};
}

// The 240 is the height kept for everything but the list: a 540 panel leaves 300, or 8 whole rows.
// The test is written as n >= 1 so that a small, negative or NaN height also falls to one row.
std::size_t rows_for(float panel_height) {
    const float n = std::floor((panel_height - 240) / row_pitch);
    return n >= 1 ? static_cast<std::size_t>(n) : 1;
}

// An empty list gives 0, since count - 1 would wrap around there.
std::size_t last_index(std::size_t count) {
    return count == 0 ? 0 : count - 1;
}

}  // namespace

std::size_t visible_rows(Rect area) {
    return rows_for(panel_for(area).rect.h);
}

HistoryOutcome HistoryDialog::frame(widgets::Ui& ui, Rect area) {
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    const auto& fonts = p.fonts;
    HistoryOutcome result;

    // Centred in a row of the given height by the style's line height.
    auto row_text = [&](float x, float top, float height, const std::string& text, const TextStyle& style,
                        color::Color c) { p.text(x, top + (height - fonts.line_height(style)) / 2, text, style, c); };

    ia.block(Id::of("history.backdrop"), area);
    const Panel panel = panel_for(area);
    const Rect& pr = panel.rect;
    ia.block(Id::of("history.panel"), pr);
    p.under_rrect(pr, 14, ui.color(slot::surface), [&] { p.fill_rect(area, ui.color(slot::backdrop)); });

    TextStyle title_style;
    title_style.size = 15;
    TextStyle body;
    body.size = 12;
    const std::string title = "История версий · " + name;
    row_text(panel.left, pr.y + 12, 30, title, title_style, ui.color(slot::text));
    ia.passive(Id::of("history.title"), {panel.left, pr.y + 12, panel.inner, 30}, ui::Role::Text, title);

    const std::string intro = entries.empty()
                                  ? "Предыдущих версий пока нет. Они появятся после повторного сохранения."
                                  : "Открыть копию: исходник и текущие правки сохранятся. Даты — время замены.";
    const auto intro_lines = fonts.wrap(intro, body, panel.inner, 2);
    for (std::size_t i = 0; i < intro_lines.size(); ++i)
        row_text(panel.left, pr.y + 50 + 18 * static_cast<float>(i), 18, intro_lines[i], body,
                 ui.color(slot::secondary_text));
    ia.passive(Id::of("history.intro"), {panel.left, pr.y + 50, panel.inner, 42}, ui::Role::Text, intro);

    // The dialog is modal: nothing behind it gets this frame's typing.
    const std::vector<ui::KeyPress> keys = std::move(ia.keys);
    ia.keys.clear();
    ia.text.clear();
    ia.clipboard.reset();
    for (const ui::KeyPress& k : keys) {
        switch (k.key) {
            case key::Enter:
                // selected is copied here, so an arrow key later in the same frame moves the
                // highlight but not the index already answered; a later Escape replaces the
                // answer.
                if (!entries.empty()) result = {HistoryAction::OpenCopy, selected};
                break;
            case key::Escape:
                result = {HistoryAction::Close, 0};
                break;
            case key::Up:
                selected = selected > 0 ? selected - 1 : 0;
                break;
            case key::Down:
                selected = std::min(selected + 1, last_index(entries.size()));
                break;
            default:
                break;
        }
    }

    const std::size_t n = rows_for(pr.h);
    const float list_top = pr.y + 98;
    const Rect list{panel.left, list_top, panel.inner, row_pitch * static_cast<float>(n)};
    // The NaN test matters because NaN differs from 0 and is not above it, so it would pass as an
    // upward turn. One frame's turn moves the selection by one row, whatever its size.
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0 && !std::isnan(ia.wheel_dy)) {
        // Towards the user (a positive dy) is down the list, to older versions.
        if (ia.wheel_dy > 0)
            selected = std::min(selected + 1, last_index(entries.size()));
        else
            selected = selected > 0 ? selected - 1 : 0;
        ia.wheel_dx = 0;
        ia.wheel_dy = 0;
    }

    const std::string status = "Версия " + std::to_string(entries.empty() ? 0 : selected + 1) + " из " +
                               std::to_string(entries.size()) + " · ↑ ↓ или прокрутка для выбора";
    row_text(panel.left, panel.bottom - 151, 22, status, body, ui.color(slot::secondary_text));
    ia.passive(Id::of("history.status"), {panel.left, panel.bottom - 151, panel.inner, 22}, ui::Role::Text, status);

    // Scrolls just far enough to keep selected as the last shown row: with n = 8, selected 5 gives
    // first 0 and selected 9 gives 2, showing rows 2 to 9. At selected 7 the unsigned subtraction
    // wraps and the + 1 brings it back to 0.
    const std::size_t first = selected + 1 < n ? 0 : selected - n + 1;
    const Id list_id = Id::of("history.list");
    for (std::size_t i = first; i < entries.size() && i < first + n; ++i) {
        const Rect row{panel.left, list_top + row_pitch * static_cast<float>(i - first), panel.inner, 34};
        if (i == selected) p.fill_rrect(row, 6, ui.color(slot::selected));
        const Id id = list_id.with(i);
        const ui::Hit h = ia.hit_focusable(id, row, ui::Cursor::Hand);
        ia.name(id, entries[i]);
        row_text(panel.left + 6, row.y + 6, 22, entries[i], body, ui.color(slot::text));
        if (h.clicked) selected = i;
    }

    // Both arms yield a string by value, so note is copied and the reference keeps the temporary
    // alive to the end of frame().
    const std::string& bottom_text =
        note ? *note : std::string("До 20 версий / 256 МиБ. Зашифрованной версии нужен её прежний пароль.");
    const auto bottom_lines = fonts.wrap(bottom_text, body, panel.inner, 3);
    const color::Color bottom_colour = ui.color(note ? slot::error : slot::secondary_text);
    for (std::size_t i = 0; i < bottom_lines.size(); ++i)
        row_text(panel.left, panel.bottom - 125 + 18 * static_cast<float>(i), 18, bottom_lines[i], body, bottom_colour);
    ia.passive(Id::of("history.note"), {panel.left, panel.bottom - 125, panel.inner, 60}, ui::Role::Text, bottom_text);

    if (ui.button(Id::of("history.close"), {panel.left, panel.bottom - 52, 110, 32}, "Закрыть", {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked)
        result = {HistoryAction::Close, 0};
    // With no entries the button is not drawn at all, matching the Enter key, so OpenCopy never
    // comes from an empty list.
    if (!entries.empty() && ui.button(Id::of("history.open"), {pr.x + pr.w - 205, panel.bottom - 52, 185, 32},
                                      "Открыть копию", {}, 0, ButtonStyle::Primary, false)
                                .clicked)
        result = {HistoryAction::OpenCopy, selected};
    return result;
}

}  // namespace tavrinel_ui::history
