/*
 * Reads settings from a key-value file and writes single changes back. load fills values_, and the
 * getters interpret its text afresh on each call, falling back to a default for absent or unusable
 * text. The typed setters turn their argument into text and go through set, which changes values_,
 * queues the change in pending_ and tries to write the queue out. Failures are reported through
 * error_, not thrown or returned from here.
 */
#include "tavrinel-vizaza/model/settings.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-core/profile.h"

namespace tavrinel_vizaza::settings {

namespace store = tavrinel_core::settings_store;

// The "+" is removed by hand because from_chars doesn't accept one. A number past 32 bits is
// refused, not cut down.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

Settings Settings::standard() {
    return load(tavrinel_core::profile::profile_dir() / FILE_NAME);
}

Settings Settings::load(std::optional<std::filesystem::path> path) {
    Settings s;
    s.path_ = std::move(path);
    if (!s.path_) return s;
    // After a failed read values_ stays empty, so the getters give their defaults while error_
    // tells the caller why.
    if (auto read = store::read_values(*s.path_))
        s.values_ = std::move(*read);
    else
        s.error_ = std::string(READ_FAILED_TEXT);
    return s;
}

// The view points into values_, so it must not be kept across a call to set.
std::optional<std::string_view> Settings::value(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return std::string_view(it->second);
}

bool Settings::autocorrect() const {
    // An absent key compares unequal to any text, so only an exact "off" turns this on-by-default
    // setting off.
    return value(AUTOCORRECT) != "off";
}

EnterStep Settings::vizaza_enter() const {
    const auto v = value(ENTER);
    if (v == "up") return std::pair{-1, 0};
    if (v == "left") return std::pair{0, -1};
    if (v == "right") return std::pair{0, 1};
    if (v == "none") return std::nullopt;
    // Absent, "down" and unknown text all mean one row down.
    return std::pair{1, 0};
}

std::optional<std::uint8_t> Settings::vizaza_status() const {
    const auto v = value(STATUS);
    if (!v) return std::nullopt;
    const auto n = parse_u32(*v);
    if (!n || *n > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

// Unreadable text gives the default, but a written 0 comes back as 0; 90 is cut to 60.
std::uint32_t Settings::autosave_minutes() const {
    const auto v = value(AUTOSAVE_MINUTES);
    const auto n = v ? parse_u32(*v) : std::nullopt;
    if (!n) return DEFAULT_AUTOSAVE_MINUTES;
    return std::min(*n, MAX_AUTOSAVE_MINUTES);
}

std::uint32_t Settings::vizaza_new_vizaza() const {
    const auto v = value(NEW_SHEETS);
    const auto n = v ? parse_u32(*v) : std::nullopt;
    // Zero counts as unusable here, so the result is always 1 to 255.
    if (!n || *n == 0) return 1;
    return std::min(*n, MAX_NEW_SHEETS);
}

std::vector<std::string> Settings::vizaza_recent_fns() const {
    std::vector<std::string> names;
    std::string_view rest = value(RECENT_FUNCTIONS).value_or("");
    while (!rest.empty()) {
        const std::size_t cut = rest.find(';');
        const std::string_view piece = rest.substr(0, cut);
        if (!piece.empty()) names.emplace_back(piece);
        // Must come before the cut: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return names;
}

bool Settings::vizaza_fill_handle() const {
    return value(FILL_HANDLE) != "off";
}

Theme Settings::theme() const {
    const auto v = value(THEME);
    if (v == "light") return Theme::Light;
    if (v == "dark") return Theme::Dark;
    if (v == "hc") return Theme::HighContrast;
    return Theme::System;
}

void Settings::set(std::string_view key, std::string_view value) {
    std::string clean(value);
    std::ranges::replace_if(
        clean, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    // Applied in memory first, so the getters see the new value even if the write below fails.
    store::apply_change(values_, key, clean);
    pending_.insert_or_assign(std::string(key), clean);
    if (!path_) {
        pending_.clear();
        return;
    }
    // Passes the whole queue, so changes left from an earlier failed write are tried again with
    // this one. A later change to the same key has already replaced the earlier one.
    auto written = store::persist(*path_, pending_, wait);
    if (!written) {
        error_ = std::string(WRITE_FAILED_TEXT);
        return;
    }
    // Takes over what the write returned in place of the values held here, then clears any earlier
    // error, a failed read's included.
    values_ = std::move(*written);
    pending_.clear();
    error_.reset();
}

void Settings::set_autocorrect(bool on) {
    set(AUTOCORRECT, on ? "on" : "off");
}

// The empty step is tested first, since the later branches dereference it. A step other than the
// four known ones is stored as "down".
void Settings::set_vizaza_enter(EnterStep step) {
    std::string_view text = "down";
    if (!step)
        text = "none";
    else if (*step == std::pair{-1, 0})
        text = "up";
    else if (*step == std::pair{0, -1})
        text = "left";
    else if (*step == std::pair{0, 1})
        text = "right";
    set(ENTER, text);
}

void Settings::set_vizaza_status(std::uint8_t bits) {
    set(STATUS, std::to_string(bits));
}

void Settings::set_vizaza_new_vizaza(std::uint32_t count) {
    set(NEW_SHEETS, std::to_string(std::clamp<std::uint32_t>(count, 1, MAX_NEW_SHEETS)));
}

void Settings::set_vizaza_recent_fns(const std::vector<std::string>& names) {
    std::string joined;
    // The reader splits at ";", so a name must not contain one.
    for (const std::string& n : names) {
        if (!joined.empty()) joined += ';';
        joined += n;
    }
    set(RECENT_FUNCTIONS, joined);
}

void Settings::set_vizaza_fill_handle(bool on) {
    set(FILL_HANDLE, on ? "on" : "off");
}

}  // namespace tavrinel_vizaza::settings
