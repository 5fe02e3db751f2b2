// The page's geometry helpers and the catalogue view's start.

#include "tavrinel-hub/app/pages/templates/gallery.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::template_gallery {

namespace {

// Below this page width the filter column narrows.
constexpr float WIDE_PAGE = 500;
constexpr float FILTER_WIDE = 150, FILTER_NARROW = 106;

}  // namespace

tavrinel_ui::ui::Id card_id(const Card& c) {
    return tavrinel_ui::ui::Id::of("tpl").with(c.id);
}

float filter_width(float page_width) {
    return page_width >= WIDE_PAGE ? FILTER_WIDE : FILTER_NARROW;
}

GridShape grid_shape(float available) {
    const float n = std::max(std::floor((available + CARD_GAP) / CARD_MIN_STEP), 1.0f);
    return {static_cast<std::size_t>(n), (available - CARD_GAP * (n - 1)) / n};
}

template_thumbs::Thumb builtin_thumb(const Card& c) {
    if (!c.builtin) return nullptr;
    return template_thumbs::get(c.app, *c.builtin);
}

tavrinel_ui::color::Color app_accent(std::uint8_t app, bool light) {
    using tavrinel_ui::color::Color;
    switch (app) {
        case APP_WRITE:
            return light ? Color{0x3B, 0x5B, 0xDB, 255} : Color{0x65, 0x87, 0xEC, 255};
        case APP_SHEETS:
            return light ? Color{0x1E, 0x8E, 0x5A, 255} : Color{0x4E, 0xA1, 0x73, 255};
        default:
            return light ? Color{0xE2, 0x5C, 0x3D, 255} : Color{0xF2, 0x87, 0x6E, 255};
    }
}

void Page::activate(const std::optional<std::vector<template_catalog::Root>>& roots) {
    if (roots && !view.has_supervisor() && command) {
        view = template_catalog_worker::CatalogView(std::move(*command));
        command.reset();
        view.set_waker(waker);
    }
    view.activate(roots);
}

std::optional<Card> Page::keys(tavrinel_ui::widgets::Ui& ui, const settings::Settings& s) {
    const auto list = state.cards(view.snapshot(), s);
    state.reconcile(list);
    std::vector<std::uint32_t> codes;
    for (const auto& k : ui.interaction.keys)
        if (k.key >= 0x110000) codes.push_back(k.key);
    ui.interaction.keys.clear();
    return state.keys(list, codes);
}

}  // namespace tavrinel_hub::template_gallery
