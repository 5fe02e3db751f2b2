// Ruby (a phonetic guide over base text) as the text model holds it: the
// base as ordinary runs between two kept inlines of no size, in the
// WordprocessingML form the DOCX codec reads and writes, so a guide goes
// from either format to the other. The first is the guide ("w:ruby" with
// its "w:rubyPr" and "w:rt", the base left out), the second an empty
// "w:rubyBase" that ends the base.
#pragma once

#include "tavrinel-text-model/content.h"

#include <optional>
#include <string>
#include <string_view>

namespace codec_odf::ruby {

// A guide of the text, over a base of `base_size` (12 pt when unknown).
tavrinel_text_model::Foreign guide_mark(std::string_view text, std::optional<tavrinel_text_model::Length> base_size,
                                        const tavrinel_text_model::CharProps& props);
tavrinel_text_model::Foreign end_mark();

// The guide's text when the inline is a guide mark.
std::optional<std::string> guide_of(const tavrinel_text_model::Foreign& kept);
bool is_end(const tavrinel_text_model::Foreign& kept);

}  // namespace codec_odf::ruby
