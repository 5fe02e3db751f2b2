#pragma once
// The accessibility checker: tables without a header row, merged ranges,
// text that contrasts too little with its fill, and default sheet names in
// a workbook of several sheets.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app::accessibility {

enum class Severity : std::uint8_t { Error, Warning, Tip };

struct A11yFinding {
    std::string_view title;
    std::string_view advice;
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
    std::uint32_t sheet = 0;
    Severity severity = Severity::Tip;
    friend bool operator==(const A11yFinding&, const A11yFinding&) = default;
};

// The findings list of the window and the entry it shows first.
struct A11yPanel {
    std::vector<A11yFinding> findings;
    std::size_t first = 0;
};

// The contrast pass reads every cell of the used range through the kernel
// interface; past this many cells a sheet's contrast is not examined.
inline constexpr std::uint64_t CONTRAST_MAX_CELLS = 50'000;
// WCAG's smallest ratio for normal text.
inline constexpr double MIN_CONTRAST = 4.5;

inline constexpr std::string_view NO_HEADER_TITLE = "Таблица без строки заголовков";
inline constexpr std::string_view NO_HEADER_ADVICE =
    "Включите строку заголовков — по ней экранный чтец называет столбцы";
inline constexpr std::string_view MERGED_TITLE = "Объединённые ячейки";
inline constexpr std::string_view MERGED_ADVICE =
    "Объединение мешает чтению и сортировке — выровняйте «по центру выделения»";
inline constexpr std::string_view CONTRAST_TITLE = "Трудно читаемый текст";
inline constexpr std::string_view CONTRAST_ADVICE =
    "Контраст текста и заливки ниже 4,5 : 1 — сделайте цвета контрастнее";
inline constexpr std::string_view SHEET_NAME_TITLE = "Имя листа по умолчанию";
inline constexpr std::string_view SHEET_NAME_ADVICE = "Дайте листу имя по содержанию — так проще найти нужный";

std::string_view label(Severity severity);
// Relative luminance of a 0xRRGGBB colour.
double luminance(std::uint32_t rgb);
// (lighter + 0.05) / (darker + 0.05).
double contrast(std::uint32_t a, std::uint32_t b);
// "Лист" or "Sheet" followed by one or more ASCII digits and nothing else.
bool default_sheet_name(std::string_view name);
// "Проверка специальных возможностей: ошибок {}, предупреждений {}, советов {}".
std::string summary(const std::vector<A11yFinding>& findings);
// The sheet's name, "!" and the range in A1 form.
std::string location(const App& app, const A11yFinding& finding);
// The finding's sheet shown and its range selected; false when the sheet is gone.
bool go_to(App& app, const A11yFinding& finding);
// "Ошибка: Таблица без строки заголовков — Лист1!A1:C4".
std::string row_text(const App& app, const A11yFinding& finding);
// The findings list over the sheet while the panel is open.
void accessibility_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::accessibility
