#pragma once
// The status bar along the window's bottom: the caret's page, the word
// count, the language, the DOCX summary, the view buttons and the zoom.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/text/plural.h"

namespace tavrinel_write::app::status {

inline constexpr std::string_view READY = "Готово";
inline constexpr std::string_view LANGUAGE = "Русский";
inline constexpr std::string_view WORDS_SUFFIX = " — статистика";
inline constexpr std::string_view COMPAT_SUFFIX = " — совместимость";
inline constexpr float MARGIN = 12;     // the first segment and the zoom control off the strip's ends
inline constexpr float GAP = 16;        // between segments
inline constexpr float VIEW_SIDE = 20;  // a view button
inline constexpr float VIEW_PITCH = 22;
inline constexpr float VIEW_BEFORE_ZOOM = 14;

struct ViewButton {
    std::string_view icon;
    std::string_view tooltip;
};
inline constexpr std::array<ViewButton, 3> VIEWS = {{
    {"view-read", "Режим чтения"},
    {"view-print", "Разметка страницы"},
    {"view-web", "Веб-документ"},
}};

// The three Russian forms of a counted noun: "1 слово", "2 слова", "5 слов".
using tavrinel_ui::text::plural::counted;
using tavrinel_ui::text::plural::Forms;
inline constexpr Forms WORDS{"слово", "слова", "слов"};
inline constexpr Forms SIMPLIFIED{"упрощение", "упрощения", "упрощений"};
inline constexpr Forms LOST{"потеря", "потери", "потерь"};

// "Стр. 3 из 12".
std::string page_text(std::uint32_t current, std::uint32_t count);
// "DOCX: 3 упрощения · 1 потеря"; empty when both are 0.
std::string compat_text(std::uint64_t simplified, std::uint64_t lost);

}  // namespace tavrinel_write::app::status
