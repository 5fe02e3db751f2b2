#include "tavrinel-hub/model/template_gallery.h"

#include <algorithm>
#include <tuple>

#include "tavrinel-base/ascii.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-hub/model/settings.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::template_gallery {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_broker::builtin_templates::SHEETS;
using tavrinel_broker::builtin_templates::WRITE;
using template_catalog::Entry;
using template_catalog::Format;

constexpr std::string_view BLANK_DESCRIPTION = "Новый документ без содержимого";

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

std::string lower(std::string_view text) {
    return tavrinel_unicode::casing::to_lower_utf8(text);
}

Card blank(std::string_view app_word, std::string title, std::uint8_t app) {
    Card c;
    c.id = "blank:" + std::string(app_word);
    c.title = std::move(title);
    c.category = "Общие";
    c.description = std::string(BLANK_DESCRIPTION);
    c.app = app;
    return c;
}

Card builtin(const BuiltIn& b, std::string_view prefix, std::uint8_t app) {
    Card c;
    c.id = std::string(prefix) + std::string(b.id);
    c.title = std::string(b.title);
    c.category = std::string(b.category);
    c.language = "ru-RU";
    c.description = std::string(b.description);
    c.builtin = b.id;
    c.app = app;
    return c;
}

Card file_card(const Entry& e) {
    Card c;
    c.id = file_id(e);
    c.title = e.texts[template_catalog::Title];
    c.category = e.texts[template_catalog::Category];
    c.language = e.texts[template_catalog::Language];
    c.description = e.texts[template_catalog::Description];
    c.entry = e;
    c.source = e.source();
    c.app = template_catalog::format_app(static_cast<Format>(e.format));
    return c;
}

bool query_matches(const Card& c, std::string_view q) {
    if (q.empty()) return true;
    const auto has = [&](std::string_view field) { return lower(field).find(q) != std::string::npos; };
    if (has(c.title) || has(c.category) || has(c.description)) return true;
    if (!c.entry) return false;
    if (has(c.entry->texts[template_catalog::Author])) return true;
    const auto name = c.entry->path.filename();
    return !name.empty() && has(recents::lossy_text(name.native()));
}

bool keeps(const Card& c, const Filter& f, std::string_view q, bool favorites_only,
           const std::function<bool(std::string_view)>& favourite) {
    if (f.app && *f.app != c.app) return false;
    if (f.source && *f.source != c.source) return false;
    if (f.category && *f.category != c.category) return false;
    if (f.language && !tavrinel_base::ascii::equal_fold(*f.language, c.language)) return false;
    if (favorites_only && !(favourite && favourite(favorite_key(c.id)))) return false;
    return query_matches(c, q);
}

// The extension of a file name as the spreadsheet test reads it: after the
// last dot, none for a leading-dot-only name or "..", none when not UTF-8.
std::optional<std::string> extension(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    if (name.empty() || name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (!tavrinel_unicode::utf::valid_utf8(ext)) return std::nullopt;
    return tavrinel_base::ascii::to_lower(ext);
}

}  // namespace

std::string_view app_name(std::uint8_t app) {
    switch (app) {
        case APP_WRITE:
            return "Duver";
        case APP_SHEETS:
            return "Vizaza";
        default:
            return "Slides";
    }
}

std::span<const BuiltIn> write_templates() {
    return WRITE;
}

std::span<const BuiltIn> sheet_templates() {
    return SHEETS;
}

std::string favorite_key(std::string_view id) {
    const auto digest =
        tavrinel_cipher::sha256::sha256(std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()));
    return hex(digest);
}

std::string file_id(const Entry& e) {
    std::vector<std::uint8_t> bytes{e.root.kind};
    const auto path = content_worker::native_bytes(e.path);
    bytes.insert(bytes.end(), path.begin(), path.end());
    return "file:" + hex(tavrinel_cipher::sha256::sha256(bytes));
}

bool Card::can_create() const {
    if (!entry) return true;
    if (app == APP_WRITE) return true;
    if (app != APP_SHEETS) return false;
    const auto ext = extension(entry->path);
    return ext && (*ext == "xlsx" || *ext == "xlsm" || *ext == "xltx" || *ext == "xltm");
}

std::expected<std::optional<std::string>, std::string> Card::request() const {
    if (!entry) return builtin ? std::optional(std::string(*builtin)) : std::nullopt;
    if (!can_create()) return std::unexpected(std::string(TEXT_NOT_CREATABLE));
    auto text = tavrinel_broker::template_request::encode(entry->path.native(), entry->digest);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional(std::move(*text));
}

std::vector<Card> all_cards(const template_catalog::Snapshot& snapshot) {
    std::vector<Card> out;
    out.reserve(2 + std::size(WRITE) + std::size(SHEETS) + snapshot.entries.size());
    out.push_back(blank("write", "Пустой документ", APP_WRITE));
    out.push_back(blank("vizaza", "Пустая книга", APP_SHEETS));
    for (const auto& b : WRITE) out.push_back(builtin(b, "builtin:write:", APP_WRITE));
    for (const auto& b : SHEETS) out.push_back(builtin(b, "builtin:sheets:", APP_SHEETS));
    for (const auto& e : snapshot.entries) out.push_back(file_card(e));
    return out;
}

std::vector<Card> cards(const template_catalog::Snapshot& snapshot, const Filter& filter, bool favorites_only,
                        const std::function<bool(std::string_view)>& favourite) {
    const std::string q = rows::search_key(filter.query);
    std::vector<Card> kept;
    for (auto& c : all_cards(snapshot))
        if (keeps(c, filter, q, favorites_only, favourite)) kept.push_back(std::move(c));
    struct Key {
        std::uint64_t newest;
        std::string title;
        std::size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        keys.push_back({filter.newest_first && kept[i].entry ? kept[i].entry->modified : 0, lower(kept[i].title), i});
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.newest != b.newest) return a.newest > b.newest;
        return std::tie(a.title, kept[a.at].id, a.at) < std::tie(b.title, kept[b.at].id, b.at);
    });
    std::vector<Card> out;
    out.reserve(kept.size());
    for (const auto& k : keys) out.push_back(std::move(kept[k.at]));
    return out;
}

std::vector<Card> Gallery::cards(const template_catalog::Snapshot& snapshot, const settings::Settings& settings) const {
    return template_gallery::cards(snapshot, filter, favorites_only,
                                   [&](std::string_view key) { return settings.template_favorite(key); });
}

void Gallery::reconcile(const std::vector<Card>& list) {
    if (!selected) return;
    const bool kept = std::any_of(list.begin(), list.end(), [&](const Card& c) {
        if (c.id != selected->id || c.entry.has_value() != selected->entry.has_value()) return false;
        return !c.entry || c.entry->digest == selected->entry->digest;
    });
    if (kept) return;
    selected.reset();
    zoom.mode = ZoomMode::Closed;
    notice = std::string(TEXT_SELECTION_CHANGED);
}

std::optional<Card> Gallery::keys(const std::vector<Card>& list, std::span<const std::uint32_t> codes) {
    for (const std::uint32_t code : codes) {
        if (code == key::Enter) return selected;
        const bool back = code == key::Up || code == key::Left;
        const bool forward = code == key::Down || code == key::Right;
        if ((!back && !forward) || list.empty()) continue;
        const auto at =
            selected ? std::find_if(list.begin(), list.end(), [&](const Card& c) { return c.id == selected->id; })
                     : list.end();
        if (at == list.end()) {
            selected = list.front();
            continue;
        }
        const auto p = static_cast<std::size_t>(at - list.begin());
        selected = list[back ? (p == 0 ? 0 : p - 1) : std::min(p + 1, list.size() - 1)];
    }
    return std::nullopt;
}

}  // namespace tavrinel_hub::template_gallery
