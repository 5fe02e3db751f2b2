// The settings part: the document-wide settings as named, typed values in
// the group "write".
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/document.h"

#include <string_view>

namespace codec_kzx::styles {

using tavrinel_text_model::DocSettings;

xml::Element setting(std::string_view name, std::string_view type, std::string value);
xml::Element settings_el(const DocSettings& settings);
DocSettings read_settings(const xml::Element& root);

}  // namespace codec_kzx::styles
