#pragma once
// The formula repair review: every formula that failed to import, one at a
// time, with an editable correction each; a corrected copy is written beside
// the source only once all were seen.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/sheet/sheet_repair.h"
#include "tavrinel-ui/textfield.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app::import_repair {

inline constexpr std::string_view TITLE_TEXT = "Восстановление в копию · ";
inline constexpr std::string_view OF_TEXT = " из ";
inline constexpr std::string_view SOURCE_TEXT = "Исходная формула: =";
inline constexpr std::string_view COPY_SOURCE_TEXT = "Копировать исходную формулу";
inline constexpr std::string_view SHARED_LABEL = "Группа будет разделена; формула этой ячейки:";
inline constexpr std::string_view SINGLE_LABEL = "Формула для отдельной копии (можно изменить):";
inline constexpr std::string_view FIELD_NAME = "Исправленная формула";
inline constexpr std::string_view GUESS_ADVICE = "Замена запятой — предположение. Проверьте смысл формулы.";
inline constexpr std::string_view TYPE_ADVICE = "Введите исправление. Исходная формула не будет заменена числом.";
inline constexpr std::string_view LOSS_ADVICE =
    "При дальнейших правках в Vizaza возможны потери неподдерживаемых свойств.";
inline constexpr std::string_view SEEN_TEXT = "Просмотрено ";
inline constexpr std::string_view SEEN_END_TEXT = ". Копия появится рядом с исходником; оригинал не изменится.";
inline constexpr std::string_view CANCEL_TEXT = "Отмена";
inline constexpr std::string_view PREVIOUS_TEXT = "←";
inline constexpr std::string_view NEXT_TEXT = "→";
inline constexpr std::string_view SAVE_TEXT = "Создать исправленную копию";
inline constexpr std::string_view SAVED_TEXT = "Исправленная копия: ";
inline constexpr std::string_view MADE_TEXT = "Копия создана: ";

struct Review {
    tavrinel_ffi::sheet_repair::Session session;
    std::vector<tavrinel_ui::textfield::LineEdit> editors;  // one per planned change
    std::vector<bool> visited;
    std::size_t current = 0;
    std::optional<std::string> status;  // the last failed save
    float scroll = 0;

    // The editors start at the proposed corrections, else at the formulas.
    static Review start(tavrinel_ffi::sheet_repair::Session session);
    std::size_t count() const { return editors.size(); }
    bool all_visited() const;
    std::size_t visited_count() const;
    void go(std::size_t index);
    std::vector<std::string> corrections() const;
    // The place, the source formula and the reason, on three lines.
    std::string description() const;
};

// Typed text goes in whole or, when it holds a control character, not at all.
void type_into(tavrinel_ui::textfield::LineEdit& editor, std::string_view typed);
// Pasted lines join with nothing between them.
void paste_into(tavrinel_ui::textfield::LineEdit& editor, std::string_view pasted);

// A toolkit button that, when disabled, is drawn greyed, is listed as
// disabled for accessibility and never reports a click.
bool review_button(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, tavrinel_ui::geom::Rect r,
                   std::string_view label, tavrinel_ui::widgets::ButtonStyle style, bool enabled);

}  // namespace tavrinel_vizaza::app::import_repair
