#pragma once
// The header and footer editor's state: the stored text opened as three
// fields, and the kind being edited.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {
struct App;
struct Pass;
}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::header_footer {

inline constexpr std::uint8_t HEADER = 0;
inline constexpr std::uint8_t FOOTER = 1;

struct HeaderFooterDialog {
    std::array<tavrinel_ui::textfield::LineEdit, 3> fields;  // left, centre, right
    std::size_t focus = 1;
    std::uint8_t kind = HEADER;

    // The stored text the three fields make.
    std::string text() const;
};

inline constexpr std::string_view HEADER_TITLE = "Верхний колонтитул";
inline constexpr std::string_view FOOTER_TITLE = "Нижний колонтитул";
inline constexpr std::string_view HINT = "Текст в трёх частях; поля вставляются кнопками, знак «&» — «&&»";
inline constexpr std::array<std::string_view, 3> FIELD_LABELS = {"Слева", "В центре", "Справа"};

inline std::string_view title_word(std::uint8_t kind) {
    return kind == FOOTER ? FOOTER_TITLE : HEADER_TITLE;
}

void editor_frame(app::App& app, app::Pass& pass);

}  // namespace tavrinel_vizaza::header_footer
