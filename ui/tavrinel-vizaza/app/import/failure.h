#pragma once
// The screen over the whole window after a workbook failed to open: the
// file, the full error text, its copy, and the way into the repair review.
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app::import_failure {

inline constexpr std::string_view TITLE_TEXT = "Не удалось открыть: ";
inline constexpr std::string_view HINT_TEXT = "Подробности: прокрутка или ↑ ↓, Home / End";
inline constexpr std::string_view COPY_TEXT = "Копировать подробности";
inline constexpr std::string_view REVIEW_TEXT = "Просмотреть исправления…";
inline constexpr std::string_view CLOSE_TEXT = "Понятно";
inline constexpr std::string_view UNAVAILABLE_TEXT = "Восстановление недоступно: ";

inline constexpr float MAX_WIDTH = 720;
inline constexpr float MARGIN = 32;
inline constexpr float BASE_HEIGHT = 150;
inline constexpr float LINE_HEIGHT = 20;
inline constexpr float KEY_SCROLL = 40;
inline constexpr float REVIEW_WIDTH = 760;
inline constexpr float REVIEW_HEIGHT = 540;
inline constexpr float REVIEW_LINE_HEIGHT = 22;
inline constexpr float DESCRIPTION_HEIGHT = 100;
// A paragraph wraps into at most this many lines: a report lists a few
// issues, a forged one must not cost a frame its time.
inline constexpr unsigned MAX_WRAPPED_LINES = 4096;

// The message without the displayed path and ": " in front, when it has them.
std::string details(std::string_view message, std::string_view path);

// Each line of the text (CR before LF dropped) wrapped to `width`, in order;
// an empty line stays one empty line.
std::vector<std::string> wrapped_lines(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                                       const tavrinel_ui::text::TextStyle& style, float width);

// The notice box's height for this many wrapped lines.
float box_height(std::size_t lines, float window_height);

// Region 23, while a failure is recorded.
void frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::import_failure
