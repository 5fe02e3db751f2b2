#pragma once
// The text import dialog as the frame draws it: the encoding, separator and
// start-row choices, the decimal toggle, the preview of the parsed rows, the
// summary and the two buttons; what they choose goes to the import's App
// operations.
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-vizaza/model/text_import.h"

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app::import {

inline constexpr std::string_view ENCODING_LABEL = "Кодировка";
inline constexpr std::string_view SEPARATOR_LABEL = "Разделитель";
inline constexpr std::string_view START_LABEL = "Начать со строки";
inline constexpr std::string_view EARLIER_NAME = "Начать на строку раньше";
inline constexpr std::string_view LATER_NAME = "Начать на строку позже";
inline constexpr std::string_view POINT_TEXT = "Точка — десятичный разделитель (1234.5 → число)";
inline constexpr std::string_view PREVIEW_NAME = "Предпросмотр";
inline constexpr std::string_view DETECTED_MARK = " (определено)";
inline constexpr std::string_view IMPORT_TEXT = "Импортировать";
inline constexpr std::string_view CANCEL_TEXT = "Отмена";

// The preview shows this many columns at most; the summary says so.
inline constexpr std::uint64_t PREVIEW_COLUMNS = 7;

struct EncodingChoice {
    text_import::Encoding encoding;
    std::string_view label;
    std::string_view name;  // accessible
};
inline constexpr EncodingChoice ENCODINGS[] = {
    {text_import::Encoding::Utf8, "UTF-8", "UTF-8"},
    {text_import::Encoding::Windows1251, "Windows-1251", "Кириллица (Windows-1251)"},
    {text_import::Encoding::Koi8R, "KOI8-R", "Кириллица (KOI8-R)"},
    {text_import::Encoding::Utf16Le, "UTF-16 LE", "UTF-16 LE"},
    {text_import::Encoding::Utf16Be, "UTF-16 BE", "UTF-16 BE"},
};

struct SeparatorChoice {
    char32_t separator;
    std::string_view label;
};
inline constexpr SeparatorChoice SEPARATORS[] = {
    {U';', "Точка с запятой"},
    {U',', "Запятая"},
    {U'\t', "Табуляция"},
    {U' ', "Пробел"},
};

// "Строк: 3, столбцов: 12  (показаны первые 7)".
std::string summary_text(std::uint64_t rows, std::uint64_t columns);

// The dialog in a window of this size: 32 px clear of its edges, at most
// 760 × 560, centred in whole pixels.
tavrinel_ui::geom::Rect dialog_rect(const tavrinel_ui::geom::Rect& window);

// Region 15, while the dialog is open.
void dialog_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::import
