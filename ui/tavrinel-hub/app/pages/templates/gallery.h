#pragma once
// The templates page's region: the gallery's state and the catalogue view
// beside it, drawn as the page (header, filter column, status and issue
// lines, cards), the details pane and the enlarged preview.

#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "tavrinel-hub/bridge/workers/documents/preview_cache.h"
#include "tavrinel-hub/bridge/workers/documents/preview_shelf.h"
#include "tavrinel-hub/bridge/workers/templates/catalog_view.h"
#include "tavrinel-hub/model/settings.h"
#include "tavrinel-hub/model/template_gallery.h"
#include "tavrinel-hub/model/template_thumbs.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::template_gallery {

inline constexpr std::string_view TEXT_LOADING = "Загрузка каталога…";
inline constexpr std::string_view TEXT_NO_CARDS = "По выбранным фильтрам шаблонов нет";
// The header's height above the scrolled body.
inline constexpr float HEADER_HEIGHT = 102;
inline constexpr float CARD_HEIGHT = 190, CARD_GAP = 12, CARD_STEP_DOWN = 202, CARD_MIN_STEP = 188;

// A card's widget identity: "tpl" extended by its identity text.
tavrinel_ui::ui::Id card_id(const Card& c);
// The filter column's width for a page this wide.
float filter_width(float page_width);
// Columns and card width of a grid this wide.
struct GridShape {
    std::size_t columns = 1;
    float card_width = 0;
};
GridShape grid_shape(float available);
// A built-in card's picture; none for a blank card or a key without one.
template_thumbs::Thumb builtin_thumb(const Card& c);
// The accent of an application's letter in the light or the dark looks.
tavrinel_ui::color::Color app_accent(std::uint8_t app, bool light);

struct Page {
    Gallery state;
    template_catalog_worker::CatalogView view;
    // Set when the catalogue cannot run: the page says so instead.
    std::optional<std::string> unavailable;
    // The view's worker, its thread started when the page is first shown.
    std::optional<content_worker::WorkerCommand> command;
    Waker waker;
    // The file cards' pictures; without it a file card shows its letter.
    std::unique_ptr<preview::Shelf> pictures;

    // The roots while the page is shown, none otherwise.
    void activate(const std::optional<std::vector<template_catalog::Root>>& roots);

    // The page; returns the card to create from.
    std::optional<Card> draw(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r, const settings::Settings& s);
    // The pane beside it; returns the card to create from.
    std::optional<Card> details(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r, preview::Cache& cache,
                                settings::Settings& s);
    // The enlarged preview over the window; true when another frame is wanted.
    bool preview_frame(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::geom::Rect r, preview::Cache& cache);
    // The frame's keys on the page; returns the card Enter chose.
    std::optional<Card> keys(tavrinel_ui::widgets::Ui& ui, const settings::Settings& s);
    void set_waker(Waker w) {
        waker = w;
        if (pictures) pictures->set_waker(w);
        view.set_waker(std::move(w));
    }
};

}  // namespace tavrinel_hub::template_gallery
