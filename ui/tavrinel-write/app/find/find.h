#pragma once
// The find bar's state and its search steps; the card that shows it is
// find/card.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/textfield.h"

namespace tavrinel_write::app::edit {

struct FindBar {
    std::string query;
    std::string replacement;
    // The two fields' caret, selection and scroll; their text is the two above.
    tavrinel_ui::textfield::LineEdit query_field, replacement_field;
    std::string message;  // the last step's outcome; empty shows nothing
    bool focused = false;
    bool replace_active = false;  // typing goes to the replacement field
};

// 0 find next, 1 replace, 2 replace all, 3 find previous.
using FindMode = std::uint8_t;
inline constexpr FindMode FIND_NEXT = 0, REPLACE = 1, REPLACE_ALL = 2, FIND_PREVIOUS = 3;
// The kernel's search flags: from the bar only "backward" is ever set.
inline constexpr std::int32_t SEARCH_BACKWARD = 4;

// A seed shorter than this and without a line feed becomes the query.
inline constexpr std::size_t SEED_LIMIT = 80;

inline constexpr std::string_view NOT_FOUND = "Не найдено";
inline constexpr std::string_view REPLACED_NEXT = "Заменено, найдено следующее";
inline constexpr std::string_view NO_MORE = "Больше совпадений нет";
inline constexpr std::string_view REPLACED_COUNT = "Заменено: ";

// The selection as a query, if it may be one.
std::optional<std::string> seed_of(std::optional<std::string> selection);

}  // namespace tavrinel_write::app::edit
