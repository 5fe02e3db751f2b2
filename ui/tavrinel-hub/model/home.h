#pragma once
// The home page's texts that need no window: the greeting, the date line
// and the tips, all read in local time.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_hub::home {

inline constexpr std::uint64_t TIP_COUNT = 5;

// By the local hour: night until 05:00 and from 23:00.
std::string_view greeting(int hour);
// "документ", "документа" or "документов" for a count.
std::string_view documents_word(std::uint64_t n);
// "Четверг, 14 мая · сегодня изменено 3 документа" for the local date of `now`.
std::string date_line(std::uint64_t now, std::uint64_t today_count);
// The tip as shown, "⌘F" written as "Ctrl+F".
std::string tip_text(std::uint64_t tip);

}  // namespace tavrinel_hub::home
