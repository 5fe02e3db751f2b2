// The fixed style sheet a new blank document starts with.
#pragma once

#include <optional>
#include <string_view>

#include "tavrinel-text-model/styles.h"

namespace tavrinel_text_model::builtin {

// Document defaults, no theme fonts and seventeen paragraph styles; `lang`
// becomes the language of the run defaults.
styles::StyleSheet new_document_styles(std::optional<std::string_view> lang);

// The font set naming `name` for ASCII, other Latin and complex scripts.
styles::FontSet font(std::string_view name);

styles::Style para_style(std::string_view id, std::string_view name, std::optional<std::string_view> based_on,
                         std::optional<std::string_view> next, styles::ParaProps para, styles::CharProps chr);

}  // namespace tavrinel_text_model::builtin
