#pragma once
// The spreadsheet's view of the shared "settings.tsv": its keys, how each
// reads, and a write that merges one change into whatever the file holds
// under the file's lock. Never kept alive: every reader and writer makes a
// fresh one, so another program's change shows at the next.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-core/settings_store.h"

namespace tavrinel_vizaza::settings {

using Values = tavrinel_core::settings_store::Values;
// Rows and columns the cursor moves after Enter; none keeps it in place.
using EnterStep = std::optional<std::pair<std::int32_t, std::int32_t>>;

inline constexpr char FILE_NAME[] = "settings.tsv";
inline constexpr std::string_view READ_FAILED_TEXT = "Не удалось прочитать параметры";
inline constexpr std::string_view WRITE_FAILED_TEXT = "Не удалось сохранить параметры; повторите запись";

inline constexpr std::string_view AUTOCORRECT = "autocorrect";
inline constexpr std::string_view ENTER = "vizaza.enter";
inline constexpr std::string_view STATUS = "vizaza.status";
inline constexpr std::string_view AUTOSAVE_MINUTES = "autosave_minutes";
inline constexpr std::string_view NEW_SHEETS = "vizaza.new_vizaza";
inline constexpr std::string_view RECENT_FUNCTIONS = "vizaza.recent_fns";
inline constexpr std::string_view FILL_HANDLE = "vizaza.fill_handle";
inline constexpr std::string_view THEME = "theme";

// What an absent or unreadable "autosave_minutes" means, and the most it counts.
inline constexpr std::uint32_t DEFAULT_AUTOSAVE_MINUTES = 2;
inline constexpr std::uint32_t MAX_AUTOSAVE_MINUTES = 60;
// A new workbook has at most this many sheets: the start centre's range.
inline constexpr std::uint32_t MAX_NEW_SHEETS = 255;

enum class Theme : std::uint8_t { Light, Dark, HighContrast, System };

class Settings {
  public:
    // The profile's file, read now.
    static Settings standard();
    // No path: a memory-only object whose writes go nowhere.
    static Settings load(std::optional<std::filesystem::path> path);

    bool autocorrect() const;
    EnterStep vizaza_enter() const;
    std::optional<std::uint8_t> vizaza_status() const;
    std::uint32_t autosave_minutes() const;
    std::uint32_t vizaza_new_vizaza() const;
    std::vector<std::string> vizaza_recent_fns() const;
    bool vizaza_fill_handle() const;
    Theme theme() const;

    // Changes one key and writes the file at once; a failure is kept in
    // `error`, with the change still pending here.
    void set(std::string_view key, std::string_view value);
    void set_autocorrect(bool on);
    void set_vizaza_enter(EnterStep step);
    void set_vizaza_status(std::uint8_t bits);
    void set_vizaza_new_vizaza(std::uint32_t count);
    void set_vizaza_recent_fns(const std::vector<std::string>& names);
    void set_vizaza_fill_handle(bool on);

    // Never refreshed from disk: a new object sees the current file.
    bool poll() const { return false; }

    const std::optional<std::filesystem::path>& path() const { return path_; }
    const std::optional<std::string>& error() const { return error_; }
    const Values& values() const { return values_; }
    const Values& pending() const { return pending_; }

    // How long a write waits for another process's lock; the window thread
    // must not hang on a writer that hangs.
    std::chrono::milliseconds wait = tavrinel_core::settings_store::EDITOR_WAIT;

  private:
    std::optional<std::string_view> value(std::string_view key) const;

    std::optional<std::filesystem::path> path_;
    std::optional<std::string> error_;
    Values values_;
    Values pending_;
};

// An unsigned decimal within 32 bits, an optional "+" first, digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace tavrinel_vizaza::settings
