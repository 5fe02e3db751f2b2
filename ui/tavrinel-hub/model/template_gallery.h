#pragma once
// The template gallery's model: its cards (two blank ones, the 60 built-in
// templates, the catalogue's files), the filter and order, card identities
// and favourite keys, what a card hands an editor, and the selection kept
// across rescans. The templates page draws it; nothing here needs a window.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/builtin_templates.h"
#include "tavrinel-hub/model/template_catalog.h"

namespace tavrinel_hub::settings {
class Settings;
}

namespace tavrinel_hub::template_gallery {

using template_catalog::Source;

// The application a card makes a document in.
inline constexpr std::uint8_t APP_WRITE = 0, APP_SHEETS = 1, APP_SLIDES = 2;
// "Duver", "Vizaza", "Slides".
std::string_view app_name(std::uint8_t app);

inline constexpr std::string_view TEXT_NOT_CREATABLE = "Создание из внешнего шаблона этого приложения ещё недоступно";
inline constexpr std::string_view TEXT_SELECTION_CHANGED = "Выбор шаблона изменился. Выберите карточку снова.";

struct Filter {
    std::string query;
    std::optional<std::string> category;
    std::optional<std::string> language;
    bool newest_first = false;
    std::optional<Source> source;
    std::optional<std::uint8_t> app;
};

struct Card {
    std::string id;
    std::string title;
    std::string category;
    std::string language;
    std::string description;
    std::optional<template_catalog::Entry> entry;
    std::optional<std::string_view> builtin;  // the built-in template's key
    Source source = Source::BuiltIn;
    std::uint8_t app = APP_WRITE;

    bool can_create() const;
    // The key of a built-in card, nothing for a blank one, the template
    // request of a catalogue file; an error text when it cannot be made.
    std::expected<std::optional<std::string>, std::string> request() const;
};

// The SHA-256 of the identity text as 64 lower-case digits.
std::string favorite_key(std::string_view id);
// "file:" and the SHA-256 of the source byte and the path's UTF-16LE bytes.
std::string file_id(const template_catalog::Entry& e);

using BuiltIn = tavrinel_broker::builtin_templates::Entry;
std::span<const BuiltIn> write_templates();
std::span<const BuiltIn> sheet_templates();

// Every card of the three sources, unfiltered, in source order.
std::vector<Card> all_cards(const template_catalog::Snapshot& snapshot);
// The cards the page shows: filtered and ordered. `favourite` answers for a
// card's favourite key.
std::vector<Card> cards(const template_catalog::Snapshot& snapshot, const Filter& filter, bool favorites_only,
                        const std::function<bool(std::string_view)>& favourite);

enum class ZoomMode : std::uint8_t { Fit = 0, Actual = 1, Closed = 2 };
struct Zoom {
    float x = 0, y = 0;
    ZoomMode mode = ZoomMode::Closed;
};

// The gallery's state across frames; the catalogue view beside it is the window's.
struct Gallery {
    Filter filter;
    bool favorites_only = false;
    std::optional<Card> selected;
    std::optional<std::string> notice;
    Zoom zoom;
    float scroll = 0;
    float content_height = 0;

    std::vector<Card> cards(const template_catalog::Snapshot& snapshot, const settings::Settings& settings) const;
    // Drops a selection the list no longer holds with the same content.
    void reconcile(const std::vector<Card>& list);
    // The frame's named keys (Enter, Up, Down, Left, Right) over the list;
    // returns the card Enter chose.
    std::optional<Card> keys(const std::vector<Card>& list, std::span<const std::uint32_t> codes);
};

}  // namespace tavrinel_hub::template_gallery
