#pragma once
// The report pane at the right edge: the active tab's DOCX compatibility
// report grouped by outcome, its rows leading to their places in the text,
// and the report copied as text.
#include <string>
#include <string_view>

#include "codec-ooxml/compat/report.h"

namespace tavrinel_write::app::compat_pane {

inline constexpr std::string_view TITLE = "Совместимость DOCX";
inline constexpr std::string_view NO_REPORT = "Отчёт есть только у файлов DOCX.";
inline constexpr std::string_view PENDING = "Проверяем файл…";
inline constexpr std::string_view FAILED = "Не удалось проверить файл.";
inline constexpr std::string_view HINT = "Щёлкните пункт — покажем место.";
inline constexpr std::string_view EMPTY_LOST = "Пусто — всё запишется в DOCX как в исходнике";
inline constexpr std::string_view EMPTY = "Нет";
inline constexpr std::string_view COPY_LABEL = "Копировать отчёт";
inline constexpr std::string_view CLOSE_LABEL = "Закрыть";
inline constexpr float ROW_LINE = 16, ROW_BASE = 38;
inline constexpr unsigned DETAIL_LINES = 3;

// The amount, then "; " and the item's markup: what a row tells under its title.
std::string detail(const codec_ooxml::compat::Item& item);
// The first three words of a place, joined by single spaces.
std::string excerpt(std::string_view place);
std::string header_line(const codec_ooxml::compat::Report& report, std::uint32_t pages);

}  // namespace tavrinel_write::app::compat_pane
