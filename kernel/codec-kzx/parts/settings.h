// The settings part: the document-wide settings as named, typed values in
// the group "write".
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/document.h"

#include <map>
#include <string>
#include <string_view>

namespace codec_kzx::styles {

using tavrinel_text_model::DocSettings;

xml::Element setting(std::string_view name, std::string_view type, std::string value);
// The page picture is named as `media_names` renames the document's media.
xml::Element settings_el(const DocSettings& settings,
                         const std::map<std::string, std::string, std::less<>>& media_names = {});
DocSettings read_settings(const xml::Element& root);

}  // namespace codec_kzx::styles
