// Ruby (phonetic guides over base text). The model has no ruby: a ruby run
// reads as its base runs, ordinary text with their properties, between two
// kept inlines of no size. The first holds the guide as written (the
// "w:ruby" element with its "w:rubyPr" and "w:rt", the base left out), the
// second, an empty "w:rubyBase", ends the base; the writer puts the guide
// back around the runs between them.
#pragma once

#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace codec_ooxml::docx::ruby {

enum class Mark : uint8_t { None, Guide, End };

// Which of the two a kept inline is, if either.
Mark mark_of(const tavrinel_text_model::Foreign& kept);

// The inline that ends a base.
tavrinel_text_model::Foreign end_mark();

// A guide's XML cut where the base goes back in: `head` ends with the start
// tag or the guide's last child, `tail` is the guide's end tag.
struct Split {
    std::string head;
    std::string tail;
};
Split split_guide(std::string_view xml);

}  // namespace codec_ooxml::docx::ruby
