#pragma once
// The autofilter's custom and top-ten dialog and the advanced filter dialog:
// their records as the window holds them, the texts they show, and their
// frame steps.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/menu.h"
#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/app/filters/filter.h"
#include "tavrinel-vizaza/bridge/side_model.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

// The condition operators by index, as the kernel's custom filter numbers them.
inline constexpr std::array<std::string_view, 12> FILTER_OPERATORS = {
    "равно",        "не равно",        "больше",           "больше или равно",    "меньше",   "меньше или равно",
    "начинается с", "не начинается с", "заканчивается на", "не заканчивается на", "содержит", "не содержит"};

// Top-ten keeps at most this many items, or per cent.
inline constexpr double TOP_TEN_MAX_ITEMS = 500;
inline constexpr double TOP_TEN_MAX_PERCENT = 100;

inline constexpr std::string_view COUNT_NOT_NUMBER_TEXT = "Введите число элементов или процентов";
inline constexpr std::string_view COUNT_RANGE_TEXT = "Число — от 1 до ";
inline constexpr std::string_view FIRST_VALUE_TEXT = "Введите значение первого условия";
inline constexpr std::string_view FILTER_SET_TEXT = "Фильтр: ";
inline constexpr std::string_view ADV_FILTER_DONE_TEXT = "Расширенный фильтр: отобрано строк — ";

struct CustomFilterDialog {
    tavrinel_ui::textfield::LineEdit value1;
    tavrinel_ui::textfield::LineEdit value2;
    tavrinel_ui::textfield::LineEdit count;
    std::size_t menu_for = 0;  // the condition (0 or 1) the open operator menu belongs to
    std::optional<tavrinel_ui::menu::MenuState> menu;
    std::array<std::uint32_t, 2> ops{0, 0};
    // The field with the typing focus among those shown: value1 and value2
    // in custom mode, the count alone in top-ten mode.
    std::size_t focus = 0;
    std::uint32_t column = 0;
    bool top_ten = false;
    bool and_join = true;
    bool top = true;
    bool percent = false;
};

struct AdvFilterDialog {
    tavrinel_ui::textfield::LineEdit list;
    tavrinel_ui::textfield::LineEdit criteria;
    tavrinel_ui::textfield::LineEdit destination;
    std::size_t focus = 0;  // 0 list, 1 criteria, 2 destination
    bool copy = false;      // copy the matching rows to the destination, else hide the others
    bool unique = false;
};

// The condition the custom dialog's OK hands on, or the error that keeps it open.
std::expected<book::FilterCond, std::string> custom_filter_cond(const CustomFilterDialog& dialog);

inline constexpr std::string_view ADV_LIST_TEXT = "Укажите исходный диапазон, например A1:D20";
inline constexpr std::string_view ADV_LIST_ROWS_TEXT = "В исходном диапазоне нужны заголовки и хотя бы одна строка";
inline constexpr std::string_view ADV_CRITERIA_TEXT = "Диапазон условий не распознан, например F1:G3";
inline constexpr std::string_view ADV_DESTINATION_TEXT = "Укажите, куда поместить результат, например J1";
inline constexpr std::string_view ADV_TOO_BIG_TEXT = "Слишком большой результат для одной операции";
// A copy is one undo step; past this many cell edits it would not be a
// step of bounded size.
inline constexpr std::size_t ADV_COPY_MAX_EDITS = 200'000;

namespace adv_filter {
// The whole text against the whole pattern, ignoring case: "*" any run,
// "?" one character, "~" makes the next one literal (alone at the end, itself).
bool wild_match(std::string_view pattern, std::string_view text);
}  // namespace adv_filter

// The dialogs' frame steps; nothing while their record is absent.
void custom_filter_frame(App& app, Pass& pass);
void adv_filter_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
