#pragma once
// Saving: the texts of the save paths and their dialog.
#include <string_view>

namespace tavrinel_write::app::saving {

inline constexpr std::string_view WRONG_TYPE_TEXT =
    "Выберите .kzx или .docx. Для ODT или OTT используйте экспорт копии.";
inline constexpr std::string_view COPY_SUFFIX = " (копия)";
inline constexpr std::string_view TAB_CLOSED_TEXT = "Исходный документ уже закрыт. Отмените диалог сохранения.";
inline constexpr std::string_view NOT_ASKED_TEXT = "Сохранение не запрошено. Отмените диалог сохранения.";
// The title of the notice naming what a DOCX save could not keep.
inline constexpr std::string_view LOSSES_TITLE = "Сохранено в DOCX с потерями: ";

}  // namespace tavrinel_write::app::saving
