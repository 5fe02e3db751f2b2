#pragma once
// The bar above the pages of a DOCX tab whose check found something shown
// simplified or lost on saving: how much, "Подробнее" and "Скрыть".
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_write::app::compat_bar {

inline constexpr std::string_view MORE_LABEL = "Подробнее";
inline constexpr std::string_view HIDE_LABEL = "Скрыть";

// "Открыт с 1 упрощением", "Открыт без упрощений".
std::string simplified_text(std::uint64_t simplified);
// "2 свойства будут потеряны при сохранении в DOCX"; empty for none.
std::string lost_text(std::uint64_t lost);

}  // namespace tavrinel_write::app::compat_bar
