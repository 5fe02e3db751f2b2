#pragma once
// The earlier versions of the active document's file, kept by the kernel
// beside it, opened as new tabs; and the notice after an OpenDocument
// import, which tells what the import simplified in plain words.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ui/dialogs/history.h"

namespace tavrinel_write::app::history {

struct HistoryState {
    std::filesystem::path path;
    std::vector<tavrinel_ffi::file_history::Entry> entries;
    tavrinel_ui::history::HistoryDialog dialog;
};

inline constexpr std::string_view SAVE_FIRST_TEXT = "Сначала сохраните документ.";
inline constexpr std::string_view UNAVAILABLE_TEXT = "История недоступна: ";
inline constexpr std::string_view GONE_TEXT = "Версия недоступна";
inline constexpr std::string_view NOTICE_TITLE = "Открытие OpenDocument: ";

struct Replacement {
    std::string_view prefix;
    std::string_view shown;
};
inline constexpr Replacement REPLACEMENTS[] = {
    {"Свойство абзаца", "Часть оформления абзацев упрощена. Проверьте отступы, интервалы, рамки и переносы."},
    {"Свойство символов", "Часть оформления текста упрощена. Проверьте шрифты, цвет и начертание."},
    {"Свойство ячейки", "Часть оформления ячеек упрощена. Проверьте поля, рамки и выравнивание."},
    {"Параметр страницы", "Часть параметров страницы не перенесена. Проверьте поля, фон и расположение текста."},
    {"Неподдержанное определение стиля", "Часть дополнительных стилей не перенесена. Сверьте оформление с оригиналом."},
    {"Элемент текста импортирован без исходной семантики",
     "Некоторые поля и элементы текста загружены как обычный текст без автоматического обновления."},
    {"Определения полей", "Определения автоматических полей не перенесены; проверьте их текущий текст."},
    {"Неподдержанный блок", "Неизвестный объект загружен частично. Сверьте содержимое с оригиналом."},
};

inline constexpr std::string_view PICTURES_TITLE = "Рисунки показаны рамкой: ";
// More pictures than this are counted in one last line: a document may hold thousands.
inline constexpr std::size_t PICTURE_LINES = 12;
// One line per picture of `names` (media names, one a line) that no decoder
// draws, saying that a frame stands in for it and that saves keep it.
std::vector<std::string> picture_lines(std::string_view names);

// "{date}:{ss} UTC · {size}".
std::string entry_text(const tavrinel_ffi::file_history::Entry& entry);
// The warnings, each replaced through the table, each text once in the
// order first seen.
std::vector<std::string> notice_lines(std::string_view warnings);

}  // namespace tavrinel_write::app::history
