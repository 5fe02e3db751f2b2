// List levels of ODF list styles, and the numbering instance that stands for
// the outline (heading numbering).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/numbering.h"

namespace codec_odf::write {

// The style:num-format value of a number format; empty for bullets and none.
std::string_view num_format(tavrinel_text_model::numbering::NumFormat format);

// One "text:list-level-style-bullet" or "text:list-level-style-number" for
// level `n` (0-based); 18 pt of indent per level where the level sets none.
std::string list_level(const tavrinel_text_model::numbering::Level& level, std::uint8_t n,
                       const tavrinel_text_model::styles::ThemeFonts& theme);

// The first instance (ascending, never 0) whose outline link names itself.
std::optional<std::uint32_t> outline_id(const tavrinel_text_model::Document& doc);

}  // namespace codec_odf::write
