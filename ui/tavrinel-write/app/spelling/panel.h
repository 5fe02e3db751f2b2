#pragma once
// The spelling panel's state: the misses of one tab's document found so far,
// where the walk through them stands, the suggestions of the current one and
// the counters of the done view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrinel-write/app/spelling/misses.h"
#include "tavrinel-write/app/spelling/speller.h"

namespace tavrinel_write::app::spell {

inline constexpr std::string_view PANEL_TITLE = "Орфография  F7";
inline constexpr std::uint64_t NOT_SCANNED = ~std::uint64_t{0};
// The scan stops once more than this many whole milliseconds have passed.
inline constexpr std::uint64_t SLICE_MS = 5;
inline constexpr std::uint64_t WAKE_MS = 30;
inline constexpr std::string_view CHANGED_TEXT = "Текст изменился — проверка обновлена";
inline constexpr std::string_view NO_SUGGESTIONS = "(нет вариантов)";

using Place = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // paragraph, start, end

struct Pending {
    std::string word;
    Channel<Suggestions>::Receiver rx;
};

struct SpellPanel {
    std::optional<Pending> pending;
    std::vector<Miss> misses;
    std::optional<std::pair<std::string, Suggestions>> suggested;
    std::optional<std::string> note;
    std::optional<Place> requested;
    std::uint64_t tab = 0;
    std::size_t current = 0;
    std::size_t selected = 0;
    std::uint64_t revision = NOT_SCANNED;
    std::uint64_t generation = NOT_SCANNED;
    std::uint32_t cursor = 0, count = 0;
    std::uint32_t fixed = 0, skipped = 0, added = 0;

    bool scanned() const { return revision != NOT_SCANNED && cursor >= count; }
    const Miss* miss() const { return current < misses.size() ? &misses[current] : nullptr; }
    // The suggestions when they belong to the current miss's word.
    const Suggestions* current_suggestions() const;
    // Removes every miss of the word (lower-cased), keeping `current` on the item that followed.
    void drop_word(std::string_view lowered);
    // After a change in `paragraph`: its misses replaced by `fresh` past `after`.
    void replace_paragraph(std::uint32_t paragraph, std::uint32_t after, std::vector<Miss> fresh);
};

// The context menu's spelling part, while a marked word was right-clicked.
struct SpellMenu {
    std::string word;
    std::string lang;
    Suggestions suggestions;
};

std::string lower(std::string_view word);

}  // namespace tavrinel_write::app::spell
