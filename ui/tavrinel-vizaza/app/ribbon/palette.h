#pragma once
// The command palette: its entries (the ribbon's commands, a few more, the
// visible sheets), their fuzzy ranking, running one, and the search card
// over the window that takes the keyboard while it is open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::cmd_palette {

// The rows shown at most.
inline constexpr std::size_t MAX_RESULTS = 12;
// A query longer than this is cut: scoring walks it against every entry
// each frame, and nothing a person types is near it.
inline constexpr std::size_t MAX_QUERY_BYTES = 1024;

inline constexpr std::string_view PLACEHOLDER = "Что вы хотите сделать? Команда, функция или лист";
inline constexpr std::string_view NOTHING_FOUND = "Ничего не найдено";
inline constexpr std::string_view FIELD_NAME = "Поиск команды";

struct GoToSheet {
    std::uint32_t sheet = 0;
};

struct Entry {
    std::string label;
    std::string hint;
    std::variant<Cmd, GoToSheet> action;
    std::string_view icon;
};

// Fuzzy subsequence score of a text for a query; 0 is no match.
std::uint32_t score(std::string_view text, std::string_view query);

std::vector<Entry> entries(const App& app);
// At most MAX_RESULTS entries, best first, ties in list order.
std::vector<Entry> results(const App& app, std::string_view query);
void run_entry(App& app, const Entry& entry, Requests& requests);
// Opens with an empty query, or closes; a cell edit is committed first.
void toggle(App& app);

// The card's width in a window of this width.
float card_width(float window_width);

// Region 19's palette: the card and its keys.
void frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::cmd_palette
