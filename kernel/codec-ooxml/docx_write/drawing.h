// DrawingML frames around pictures and shapes: inline or anchored, with
// their identity, extent, position and wrapping.
#pragma once

#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codec_ooxml::docx_write {

std::string frame_xml(uint32_t drawing_id, std::string_view name, std::string_view description,
                      tavrinel_text_model::Length cx, tavrinel_text_model::Length cy,
                      const std::optional<tavrinel_text_model::Anchor>& anchor, std::string_view graphic);

// The wps:wsp graphic of a shape; `text_box` is its w:txbxContent blocks,
// already written (empty for none).
std::string shape_graphic(const tavrinel_text_model::Shape& shape, std::string_view text_box);

}  // namespace codec_ooxml::docx_write
