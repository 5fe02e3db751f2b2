// The details pane beside the card grid and the enlarged preview over the
// window.

#include <algorithm>
#include <variant>

#include "tavrinel-hub/app/pages/templates/gallery.h"
#include "tavrinel-hub/app/pages/templates/grid.h"
#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::template_gallery {

namespace {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

constexpr std::size_t SURFACE = 1, MUTED = 2, BORDER = 5;
// The preview box grows with the pane between these heights.
constexpr float BOX_MIN = 80, BOX_MAX = 320, BOX_SPARE = 300;
// A sheet's natural size in the enlarged preview.
constexpr float SHEET_WIDTH = 760, SHEET_ROW = 28;

std::vector<std::vector<std::string>> grid_rows(const preview::Grid& g) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < preview::shown_rows(g); ++r) rows.emplace_back(g.cells[r].begin(), g.cells[r].end());
    return rows;
}

void clear_focus(tavrinel_ui::ui::Interaction& in) {
    in.focus.reset();
    in.focus_visible = false;
}

const preview::Preview& ask(preview::Cache& cache, const Card& c) {
    return cache.get(c.entry->path, c.app, c.entry->modified, c.entry->size);
}

// An image scaled to fit (w, h), centred across, its top at `top`.
Rect fitted(float x, float top, float w, float h, float iw, float ih) {
    const float k = std::min(w / iw, h / ih);
    return {x + (w - iw * k) * 0.5f, top, iw * k, ih * k};
}

}  // namespace

std::optional<Card> Page::details(Ui& ui, Rect r, preview::Cache& cache, settings::Settings& s) {
    auto& in = ui.interaction;
    const float L = r.x + 18, W = r.w - 36;
    ui.painter.fill_rect(r, ui.color(SURFACE));
    ui.painter.fill_rect({r.x, r.y, 1, r.h}, ui.color(BORDER));
    label(ui, Id::of("template-details-heading"), {L, r.y + 20, W, 28}, "Предпросмотр", 18);
    if (!state.selected) {
        cache.forget();
        label(ui, Id::of("template-details-none"), {L, r.y + 60, W, 30}, "Выберите шаблон", 13);
        return std::nullopt;
    }
    const Card sel = *state.selected;
    const float P = std::clamp(r.h - BOX_SPARE, BOX_MIN, BOX_MAX);
    const Rect box{L, r.y + 60, W, P};
    ui.painter.fill_rrect(box, 4, ui.color(MUTED));
    std::string box_name;
    bool enlarge = false;
    const bool light = ui.look == tavrinel_ui::widgets::Look::Light;
    if (const auto picture = sel.entry ? nullptr : builtin_thumb(sel)) {
        cache.forget();
        const float iw = static_cast<float>(picture->width()), ih = static_cast<float>(picture->height());
        ui.painter.image(*picture, fitted(L, box.y, W, P, iw, ih), false);
        box_name = "Встроенный шаблон: " + sel.title;
        enlarge = true;
    } else if (!sel.entry) {
        cache.forget();
        const std::string letter(sel.app == APP_WRITE ? "W" : sel.app == APP_SHEETS ? "S" : "P");
        ui.painter.text_center(box, letter, TextStyle{32}, app_accent(sel.app, light));
        box_name = "Встроенный шаблон";
    } else {
        const auto& p = ask(cache, sel);
        if (const auto* page = std::get_if<preview::Page>(&p)) {
            const float iw = static_cast<float>(page->pixmap.width()), ih = static_cast<float>(page->pixmap.height());
            if (iw > 0 && ih > 0) ui.painter.image(page->pixmap, fitted(L, box.y, W, P, iw, ih), false);
            box_name = "Предпросмотр шаблона: " + sel.title + ", " + std::to_string(page->pages) + " стр.";
            enlarge = true;
        } else if (const auto* grid = std::get_if<preview::Grid>(&p)) {
            draw_grid(ui, box, grid_rows(*grid), "template-thumbnail-cell");
            box_name = "Предпросмотр шаблона: " + sel.title + ", лист " + grid->sheet;
            enlarge = true;
        } else {
            const auto& text = std::get<preview::Message>(p).text;
            label(ui, Id::of("template-details-message"), box, text, 12);
            box_name = text;
        }
    }
    in.passive(Id::of("template-details-box"), box, Role::Text, box_name);
    if (enlarge) {
        const Id id = Id::of("template-enlarge");
        if (ui.button(id, {r.x + r.w - 156, r.y + 18, 138, 30}, "Увеличить", {}, 0, ButtonStyle::Outlined, false)
                .clicked) {
            state.zoom = {0, 0, ZoomMode::Fit};
            clear_focus(in);
        }
        in.name(id, "Увеличить предпросмотр");
    }
    label(ui, Id::of("template-details-title"), {L, r.y + 72 + P, W, 28}, sel.title, 15);
    const std::string values[6] = {
        std::string(app_name(sel.app)),
        sel.entry ? template_catalog::format_upper(static_cast<template_catalog::Format>(sel.entry->format))
                  : std::string("Встроенный"),
        std::string(template_catalog::source_name(sel.source)),
        sel.entry ? sel.entry->texts[template_catalog::Author] : std::string(),
        sel.entry ? sel.entry->texts[template_catalog::Date] : std::string(),
        sel.language,
    };
    constexpr std::string_view NAMES[6] = {"Приложение", "Формат", "Источник", "Автор", "Дата", "Язык"};
    const Id facts = Id::of("template-fact");
    for (std::size_t i = 0; i < 6; ++i) {
        if (values[i].empty()) continue;
        const Rect slot{L + static_cast<float>(i % 2) * (W + 12) / 2, r.y + 106 + P + static_cast<float>(i / 2) * 24,
                        (W - 12) / 2, 22};
        label(ui, facts.with(NAMES[i]), slot, std::string(NAMES[i]) + ": " + values[i], 12);
    }
    const std::string key = favorite_key(sel.id);
    const bool fav = s.template_favorite(key);
    const Id fav_id = Id::of("template-favorite");
    if (ui.button(fav_id, {L, r.y + r.h - 88, W, 30}, fav ? "Убрать из избранного" : "В избранное", {}, 0,
                  ButtonStyle::Outlined, fav)
            .clicked)
        s.set_template_favorite(key, !fav);
    if (s.is_busy() || s.error()) {
        label(ui, Id::of("template-favorite-state"), {L, r.y + r.h - 113, W, 20},
              s.error() ? std::string_view(*s.error()) : std::string_view("Сохранение избранного…"), 11);
    }
    const bool can = sel.can_create();
    const Id create_id = Id::of("template-create");
    const bool pressed =
        ui.button(create_id, {L, r.y + r.h - 46, W, 30}, can ? "Создать документ" : "Создание пока недоступно", {}, 0,
                  ButtonStyle::Primary, false)
            .clicked;
    if (!can) in.disable_accessibility(create_id);
    return can && pressed ? std::optional(sel) : std::nullopt;
}

bool Page::preview_frame(Ui& ui, Rect r, preview::Cache& cache) {
    auto& in = ui.interaction;
    Zoom z = state.zoom;
    state.zoom.mode = ZoomMode::Closed;
    if (z.mode == ZoomMode::Closed) return false;
    if (!state.selected) return true;
    // A built-in card shows its picture; one without a picture has nothing to enlarge.
    const auto picture = state.selected->entry ? nullptr : builtin_thumb(*state.selected);
    if (!state.selected->entry && !picture) return true;
    if (in.take_key([](const tavrinel_ui::ui::KeyPress& k) { return k.key == tavrinel_platform::key::Escape; })) {
        clear_focus(in);
        in.keys.clear();
        return true;
    }
    in.block(Id::of("template-zoom-block"), r);
    ui.painter.fill_rect(r, ui.color(MUTED));
    const Rect panel{r.x + 24, r.y + 24, r.w - 48, r.h - 48};
    ui.painter.fill_rrect(panel, 6, ui.color(SURFACE));
    ui.painter.stroke_rrect(panel, 6, 1, ui.color(BORDER));
    const Card& sel = *state.selected;
    label(ui, Id::of("template-zoom-title"), {panel.x + 18, panel.y + 17, panel.w - 390, 30}, sel.title, 18);
    const Id buttons = Id::of("template-zoom-button");
    struct Button {
        float left, width;
        std::string_view text, name;
        bool selected;
    };
    const Button row[3] = {
        {panel.w - 364, 112, "Вписать", "Вписать предпросмотр", z.mode == ZoomMode::Fit},
        {panel.w - 244, 96, "100 %", "Масштаб 100 %", z.mode == ZoomMode::Actual},
        {panel.w - 140, 120, "Закрыть", "Закрыть предпросмотр", false},
    };
    bool clicked[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const Id id = buttons.with(i);
        clicked[i] = ui.button(id, {panel.x + row[i].left, panel.y + 18, row[i].width, 30}, row[i].text, {}, 0,
                               ButtonStyle::Outlined, row[i].selected)
                         .clicked;
        in.name(id, row[i].name);
    }
    if (clicked[0]) z = {0, 0, ZoomMode::Fit};
    if (clicked[1]) z = {0, 0, ZoomMode::Actual};
    const Rect V{panel.x + 18, panel.y + 72, panel.w - 36, panel.h - 132};
    ui.painter.fill_rect(V, ui.color(MUTED));
    in.passive(Id::of("template-zoom-view"), V, Role::Text, "Область увеличенного предпросмотра");
    static const preview::Preview NO_FILE = preview::Message{};
    const auto& p = picture ? NO_FILE : ask(cache, sel);
    float nw = V.w, nh = V.h;
    if (picture) {
        nw = static_cast<float>(picture->width());
        nh = static_cast<float>(picture->height());
    } else if (const auto* page = std::get_if<preview::Page>(&p)) {
        nw = static_cast<float>(page->pixmap.width());
        nh = static_cast<float>(page->pixmap.height());
    } else if (const auto* grid = std::get_if<preview::Grid>(&p)) {
        nw = SHEET_WIDTH;
        nh = SHEET_ROW * static_cast<float>(std::max<std::size_t>(preview::shown_rows(*grid), 1));
    }
    const float k = z.mode == ZoomMode::Fit && nw > 0 && nh > 0 ? std::min(V.w / nw, V.h / nh) : 1;
    const float zw = nw * k, zh = nh * k;
    const float room_x = std::max(zw - V.w, 0.0f), room_y = std::max(zh - V.h, 0.0f);
    bool moved = false;
    if (z.mode == ZoomMode::Actual && in.pointer && in.pointer->x >= V.x && in.pointer->x < V.x + V.w &&
        in.pointer->y >= V.y && in.pointer->y < V.y + V.h) {
        const float ox = std::clamp(z.x + in.wheel_dx, 0.0f, room_x), oy = std::clamp(z.y + in.wheel_dy, 0.0f, room_y);
        moved = ox != z.x || oy != z.y;
        z.x = ox;
        z.y = oy;
    }
    const float left = V.x + std::max((V.w - zw) * 0.5f, 0.0f) - std::clamp(z.x, 0.0f, room_x);
    const float top = V.y + std::max((V.h - zh) * 0.5f, 0.0f) - std::clamp(z.y, 0.0f, room_y);
    std::string caption;
    ui.push_clip(V);
    if (picture) {
        ui.painter.image(*picture, {left, top, zw, zh}, false);
        caption = "Встроенный шаблон";
    } else if (const auto* page = std::get_if<preview::Page>(&p)) {
        ui.painter.image(page->pixmap, {left, top, zw, zh}, false);
        caption = "Первая страница из " + std::to_string(page->pages);
    } else if (const auto* grid = std::get_if<preview::Grid>(&p)) {
        const auto rows = grid_rows(*grid);
        draw_grid(ui, {left, top, zw, zh}, rows, "template-preview-cell");
        caption = "Лист «" + grid->sheet + "»: первые " + std::to_string(rows.size()) + " строк";
    } else {
        caption = std::get<preview::Message>(p).text;
        label(ui, Id::of("template-zoom-message"), V, caption, 13);
    }
    ui.pop_clip();
    label(ui, Id::of("template-zoom-footer"), {panel.x + 18, panel.y + panel.h - 42, panel.w - 36, 24},
          caption + " · " + (z.mode == ZoomMode::Fit ? "Вписано в окно" : "100 % миниатюры · прокрутка колесом"), 12);
    in.keys.clear();
    in.text.clear();
    in.preedit.clear();
    in.wheel_dx = in.wheel_dy = 0;
    if (clicked[2]) {
        clear_focus(in);
        return true;
    }
    z.x = std::clamp(z.x, 0.0f, room_x);
    z.y = std::clamp(z.y, 0.0f, room_y);
    state.zoom = z;
    return clicked[0] || clicked[1] || clicked[2] || moved;
}

}  // namespace tavrinel_hub::template_gallery
