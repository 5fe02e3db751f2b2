// The templates page in the window: the catalogue view driven by the page
// being shown, the gallery and its pane, and a chosen card handed to an
// editor.

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/launch.h"

namespace tavrinel_hub::app {

using diagnostics::Event;

std::vector<template_catalog::Root> App::catalog_roots() const {
    // The profile's folder comes first (the user's own), then the organisation's.
    std::vector<template_catalog::Root> roots;
    for (std::size_t i = 0; i < template_roots.size(); ++i)
        roots.push_back({template_roots[i], static_cast<std::uint8_t>(i == 0 ? template_catalog::Source::User
                                                                             : template_catalog::Source::Org)});
    return roots;
}

bool App::poll_templates() {
    if (page == Page::Templates && !gallery.unavailable)
        gallery.activate(catalog_roots());
    else
        gallery.activate(std::nullopt);
    const bool pictures = gallery.pictures && gallery.pictures->poll();
    return gallery.view.poll() || pictures;
}

void App::templates_page(tavrinel_ui::widgets::Ui& ui, const Layout& l, bool keys, std::uint64_t now) {
    gallery.state.filter.query = query;
    std::optional<template_gallery::Card> chosen;
    if (keys) chosen = gallery.keys(ui, settings);
    if (auto drawn = gallery.draw(ui, l.page, settings)) chosen = std::move(drawn);
    take_gallery_notice(now);
    if (chosen) create_template(*chosen, now);
}

void App::templates_side(tavrinel_ui::widgets::Ui& ui, Rect side, std::uint64_t now) {
    auto made = gallery.details(ui, side, *previews, settings);
    take_gallery_notice(now);
    if (made) create_template(*made, now);
}

void App::take_gallery_notice(std::uint64_t now) {
    if (!gallery.state.notice) return;
    std::string text = std::move(*gallery.state.notice);
    gallery.state.notice.reset();
    set_notice(std::move(text), now);
}

void App::create_template(const template_gallery::Card& card, std::uint64_t now) {
    auto request = card.request();
    if (!request) {
        set_notice(std::move(request.error()), now);
        return;
    }
    // The word processor's kind is 0, the spreadsheet's 1: the card's application.
    auto launched = launcher->launch(card.app, std::nullopt, *request);
    if (!launched) {
        diagnostics.journal.record(Event::LaunchFailed);
        set_notice(std::move(launched.error()), now);
        return;
    }
    const bool queued = launcher->is_async();
    if (!queued) diagnostics.journal.record(Event::LaunchAccepted);
    set_notice(std::string(queued ? TEXT_REQUESTED : TEXT_OPENING) + ": " + card.title, now);
}

}  // namespace tavrinel_hub::app
