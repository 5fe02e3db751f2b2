/*
 * Holds the settings as text values by key and reads them out as typed choices with defaults. They
 * rest on one of three things: a file read and written directly, a store that queues changes and
 * answers with snapshots, or memory alone when there is neither. A change is applied to the values
 * first and then saved; with a store it is handed over, and poll brings the result back. Failures
 * end up in error_, and retry repeats whatever is still owed.
 */
#include "tavrinel-hub/model/settings.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-base/drop_elsewhere.h"

namespace tavrinel_hub::settings {

namespace store = tavrinel_core::settings_store;

namespace {

constexpr std::size_t IDENTITY_DIGITS = 64;

bool hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An optional "+" and decimal digits that fit 32 bits.
std::optional<std::uint32_t> unsigned_number(std::string_view s) {
    // "+5" reads as 5; an empty text, a lone "+", "-1" and "5 " give no number.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars reports a value past 32 bits, such as 4294967296, through ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string favourite_key(std::string_view identity) {
    return std::string(store::FAVOURITE_PREFIX) + std::string(identity);
}

}  // namespace

Settings Settings::load(std::optional<std::filesystem::path> path) {
    Settings s;
    s.path_ = std::move(path);
    if (!s.path_) {
        // With no file there is nothing to wait for, so the empty values count as loaded.
        s.loaded_ = true;
        return s;
    }
    if (auto read = store::read_values(*s.path_)) {
        s.values_ = std::move(*read);
        s.loaded_ = true;
    } else {
        s.error_ = TEXT_READ_FAILED;
    }
    return s;
}

Settings Settings::memory() {
    Settings s = load(std::nullopt);
    // Put straight into the values rather than through set, as there is nowhere to save it.
    s.values_[std::string(KEY_WELCOME)] = "done";
    return s;
}

// Reads nothing yet: the values arrive with the first poll that gets a snapshot.
Settings Settings::over(std::unique_ptr<SettingsStore> store) {
    Settings s;
    s.store_ = std::move(store);
    return s;
}

ThemeChoice Settings::theme() const {
    auto it = values().find(KEY_THEME);
    if (it == values().end()) return ThemeChoice::System;
    if (it->second == "light") return ThemeChoice::Light;
    if (it->second == "dark") return ThemeChoice::Dark;
    if (it->second == "hc") return ThemeChoice::HighContrast;
    // An unknown word falls back to the system theme, just like a missing one.
    return ThemeChoice::System;
}

std::uint32_t Settings::autosave_minutes() const {
    auto it = values().find(KEY_AUTOSAVE);
    if (it == values().end()) return DEFAULT_AUTOSAVE_MINUTES;
    auto n = unsigned_number(it->second);
    if (!n) return DEFAULT_AUTOSAVE_MINUTES;
    // Capped on reading as well as on setting, since the stored text may hold a larger number.
    // Zero passes unchanged.
    return std::min(*n, MAX_AUTOSAVE_MINUTES);
}

void Settings::set_autosave_minutes(std::uint32_t minutes) {
    set(KEY_AUTOSAVE, std::to_string(std::min(minutes, MAX_AUTOSAVE_MINUTES)));
}

bool Settings::autocorrect() const {
    auto it = values().find(KEY_AUTOCORRECT);
    // On unless the value is exactly "off"; telemetry below is the reverse, off unless exactly
    // "on".
    return it == values().end() || it->second != "off";
}

bool Settings::telemetry() const {
    auto it = values().find(KEY_TELEMETRY);
    return it != values().end() && it->second == "on";
}

bool Settings::template_favorite(std::string_view identity) const {
    auto it = values().find(favourite_key(identity));
    return it != values().end() && it->second == "1";
}

void Settings::set_template_favorite(std::string_view identity, bool marked) {
    // An identity that is not 64 hex digits is ignored without setting an error.
    if (identity.size() != IDENTITY_DIGITS || !std::all_of(identity.begin(), identity.end(), hex)) return;
    std::string key = favourite_key(identity);
    const char* value = marked ? "1" : "0";
    // The change is tried on a copy, so one that fails validation leaves the shown values and the
    // pending changes as they were.
    Values copy = values();
    store::apply_change(copy, key, value);
    if (!store::validate(copy)) {
        error_ = TEXT_FAVOURITE_LIMIT;
        return;
    }
    set(key, value);
}

void Settings::set(std::string_view key, std::string_view value) {
    std::string clean(value);
    // Each tab or line break becomes one space, so a stored value stays on one line; the key is
    // taken as given.
    std::replace_if(
        clean.begin(), clean.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    if (store_) {
        // The store's next snapshot shows the change and shares its values
        // with it; only a store without one has it applied here, which would
        // otherwise copy the shared values.
        const bool taken = store_->set(key, clean);
        // poll stands first in the test so that a new snapshot is picked up even when the store
        // did not take the change.
        if (!poll() && taken) store::apply_change(values_.own(), key, clean);
        return;
    }
    store::apply_change(values_.own(), key, clean);
    // Kept by key until a save succeeds: after a failed write, the next set saves the earlier
    // changes along with its own.
    pending_[std::string(key)] = clean;
    save();
}

void Settings::save() {
    if (!path_) {
        // Memory is the only home of these values, so nothing may stay pending.
        pending_.clear();
        return;
    }
    if (pending_.empty()) return;
    if (auto merged = store::persist(*path_, pending_, store::EDITOR_WAIT)) {
        // The merged result replaces the values held here. On failure they stay as changed and
        // pending_ is kept, which is what retry relies on.
        values_ = std::move(*merged);
        pending_.clear();
        error_.reset();
        loaded_ = true;
    } else {
        error_ = TEXT_WRITE_FAILED;
    }
}

bool Settings::poll() {
    if (!store_) return false;
    // Asks only for something newer than the revision last seen; without it, the values, error and
    // loaded state stay as they are.
    auto snap = store_->snapshot(seen_revision_);
    if (!snap) return false;
    seen_revision_ = snap->revision;
    // The store has let go of the values shown until now: they are freed off
    // the window's thread.
    tavrinel_base::drop_elsewhere(values_.release());
    values_ = std::move(snap->values);
    loaded_ = snap->loaded;
    error_ = std::move(snap->error);
    return true;
}

void Settings::retry() {
    if (store_) {
        store_->retry();
        poll();
        return;
    }
    // Unsaved changes go before reading: a fresh read would replace the values and hide what the
    // user has set.
    if (!pending_.empty()) {
        save();
        return;
    }
    if (!path_) return;
    if (auto read = store::read_values(*path_)) {
        values_ = std::move(*read);
        loaded_ = true;
        error_.reset();
    } else {
        error_ = TEXT_READ_FAILED;
    }
}

void Settings::set_waker(Waker waker) {
    // Without a store the waker is dropped, as set finishes its work before it returns and no
    // later result is due.
    if (store_) store_->set_waker(std::move(waker));
}

bool Settings::has_pending() const {
    return !pending_.empty() || (store_ && store_->has_pending());
}

bool Settings::is_busy() const {
    // A direct file write happens inside set or retry, so only a store can be busy between calls.
    return store_ && store_->is_busy();
}

}  // namespace tavrinel_hub::settings
