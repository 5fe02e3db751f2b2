// The numbering part into the document's list definitions.
#pragma once

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/run_props.h"
#include "tavrinel-text-model/numbering.h"
#include "tavrinel-xml/element.h"

#include <optional>
#include <string_view>

namespace codec_ooxml::docx {

// Words this reader does not list (ordinals, counting systems) read as decimal.
tavrinel_text_model::numbering::NumFormat num_format(std::string_view word);
tavrinel_text_model::numbering::Level read_level(Nodes children, bool logical);
tavrinel_text_model::numbering::NumberingDefs read_numbering(const tavrinel_xml::Element& root, bool logical,
                                                             const std::optional<alignment_intent::Import>& import);

}  // namespace codec_ooxml::docx
