#pragma once
// The word processor's read of the shared "settings.tsv": once, at start-up,
// for the autosave interval and the theme. The file is never written, locked or watched here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tavrinel-core/settings_store.h"

namespace tavrinel_write::settings {

// The same check and read every program applies to the file.
namespace storage = tavrinel_core::settings_store;

inline constexpr char FILE_NAME[] = "settings.tsv";
inline constexpr char AUTOSAVE_KEY[] = "autosave_minutes";
inline constexpr char THEME_KEY[] = "theme";
inline constexpr char READ_FAILED[] = "Не удалось прочитать параметры";
// Longer intervals count as an hour.
inline constexpr std::uint32_t MAX_AUTOSAVE_MINUTES = 60;

struct Settings {
    std::filesystem::path path;
    storage::Values values;
    // READ_FAILED when the file exists but cannot be read or is rejected.
    std::optional<std::string> error;

    // "settings.tsv" in the profile folder.
    static Settings standard();
    // Never fails: a missing file is empty, any other failure leaves `values`
    // empty with `error` set and the cause dropped.
    static Settings load(const std::optional<std::filesystem::path>& path);

    // "autosave_minutes" when it is a decimal number (one leading "+" allowed)
    // that fits in 32 bits, capped at 60.
    std::optional<std::uint32_t> autosave_minutes_set() const;
    // "light" 0, "dark" 1, "hc" 2 exactly; anything else follows the system.
    std::optional<std::uint8_t> theme_choice() const;
};

}  // namespace tavrinel_write::settings
