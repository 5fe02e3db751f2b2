#pragma once
// The start centre's settings as the window reads and changes them: typed
// readers over the plain map, in one of three forms: over a background
// store (the usual one), over the file itself, or in memory only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-base/copy_on_write.h"
#include "tavrinel-core/settings_store.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::settings {

using Values = tavrinel_core::settings_store::Values;
// The values a snapshot hands over: shared with the store until either changes.
using SharedValues = tavrinel_base::SharedMap<Values>;

inline constexpr std::uint32_t DEFAULT_AUTOSAVE_MINUTES = 2;
// An autosave interval past an hour is no safety net any more.
inline constexpr std::uint32_t MAX_AUTOSAVE_MINUTES = 60;
inline constexpr std::string_view KEY_THEME = "theme";
inline constexpr std::string_view KEY_AUTOSAVE = "autosave_minutes";
inline constexpr std::string_view KEY_WELCOME = "welcome";
inline constexpr std::string_view KEY_AUTOCORRECT = "autocorrect";
inline constexpr std::string_view KEY_TELEMETRY = "telemetry";
inline constexpr const char* TEXT_READ_FAILED = "Не удалось прочитать параметры";
inline constexpr const char* TEXT_WRITE_FAILED = "Не удалось сохранить параметры; повторите запись";
inline constexpr const char* TEXT_FAVOURITE_LIMIT = "Достигнут предел избранных шаблонов; прежние отметки сохранены";

struct SettingsSnapshot {
    std::optional<std::string> error;
    std::uint64_t revision = 0;
    SharedValues values;
    bool loaded = false;
};

// The background store behind the usual form; every call returns at once.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::string debug() const = 0;
    virtual bool set(std::string_view key, std::string_view value) = 0;
    // A snapshot when the store's revision differs from `seen`.
    virtual std::optional<SettingsSnapshot> snapshot(std::uint64_t seen) = 0;
    virtual bool is_busy() = 0;
    virtual bool has_pending() = 0;
    virtual void retry() = 0;
    virtual void set_waker(Waker waker) = 0;
};

enum class ThemeChoice : std::uint8_t { System, Light, Dark, HighContrast };

class Settings {
  public:
    // The file form with a path, the memory form without.
    static Settings load(std::optional<std::filesystem::path> path);
    // In memory, with the welcome page already dismissed.
    static Settings memory();
    static Settings over(std::unique_ptr<SettingsStore> store);

    ThemeChoice theme() const;
    std::uint32_t autosave_minutes() const;
    void set_autosave_minutes(std::uint32_t minutes);
    // On unless stored as exactly "off".
    bool autocorrect() const;
    // Off unless stored as exactly "on": consent is never assumed.
    bool telemetry() const;
    bool template_favorite(std::string_view identity) const;
    void set_template_favorite(std::string_view identity, bool marked);
    void set(std::string_view key, std::string_view value);
    // True when a new snapshot was taken.
    bool poll();
    void retry();
    void save();
    void set_waker(Waker waker);

    const Values& values() const { return values_.read(); }
    const std::optional<std::string>& error() const { return error_; }
    bool loaded() const { return loaded_; }
    bool has_pending() const;
    bool is_busy() const;
    SettingsStore* store() const { return store_.get(); }

  private:
    std::optional<std::filesystem::path> path_;
    SharedValues values_;
    Values pending_;
    std::optional<std::string> error_;
    std::unique_ptr<SettingsStore> store_;
    std::uint64_t seen_revision_ = 0;
    bool loaded_ = false;
};

}  // namespace tavrinel_hub::settings
