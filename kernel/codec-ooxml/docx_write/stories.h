// The footnotes, endnotes, comments and extended-comments parts.
#pragma once

#include "codec-ooxml/docx_write/part_writer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace codec_ooxml::docx_write {

// A written part and the text of its relationship part (empty when none).
struct StoryPart {
    std::string xml;
    std::string rels;
};

// "w14:paraId" of comment number n: 0x10000000 + n, eight upper-case digits.
std::string comment_para_id(uint64_t number);

// The footnotes or endnotes part, or nothing when the kind has no notes
// (and, for footnotes, no separator).
std::optional<StoryPart> notes_part(PackageState& state, bool endnotes);

struct CommentParts {
    StoryPart comments;
    std::string extended;
};
// Nothing when the document has no comments.
std::optional<CommentParts> comment_parts(PackageState& state);

}  // namespace codec_ooxml::docx_write
