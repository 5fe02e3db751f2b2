/*
 * Loads the settings file into a map of strings and interprets two of its entries on request. The
 * accessors return none both for an absent entry and for an unusable one, so callers treat the two
 * alike.
 */
#include "tavrinel-write/model/settings.h"

#include <charconv>

#include "tavrinel-broker/paths.h"

namespace tavrinel_write::settings {

Settings Settings::standard() {
    return load(tavrinel_broker::profile_dir() / FILE_NAME);
}

// No path at all yields empty settings without an error, unlike a failed read.
Settings Settings::load(const std::optional<std::filesystem::path>& path) {
    Settings settings;
    if (!path) return settings;
    settings.path = *path;
    auto values = storage::read_values(*path);
    if (values)
        settings.values = std::move(*values);
    else
        settings.error = READ_FAILED;
    return settings;
}

std::optional<std::uint32_t> Settings::autosave_minutes_set() const {
    auto found = values.find(AUTOSAVE_KEY);
    if (found == values.end()) return std::nullopt;
    std::string_view text = found->second;
    // std::from_chars rejects a plus sign, so one is stripped first. "+90" gives 60, "-5" and
    // "++5" give none, and "4294967296" overflows to none instead of being capped.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t minutes = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::min(minutes, MAX_AUTOSAVE_MINUTES);
}

std::optional<std::uint8_t> Settings::theme_choice() const {
    auto found = values.find(THEME_KEY);
    if (found == values.end()) return std::nullopt;
    if (found->second == "light") return 0;
    if (found->second == "dark") return 1;
    if (found->second == "hc") return 2;
    return std::nullopt;
}

}  // namespace tavrinel_write::settings
