// What a DOCX file may hold and the document model may not: margins that
// leave no text area, styles based on each other in a circle, a comment or
// note referred to from several places. Mended where the document enters, so
// that every writer gets a document every reader accepts.
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace codec_ooxml::docx::consistency {

// What one mend changed, for the reader's notices.
struct Mend {
    enum class Kind : uint8_t {
        Margins,        // `what` is the section's number from 1
        StyleCircle,    // `what` is the style that closed the circle
        CommentCopied,  // `what` is the comment's id in the file
        NoteCopied,     // `what` is the note's id in the file
    };
    Kind kind;
    std::string what;
    bool operator==(const Mend&) const = default;
};

// The margins of a page that leaves no text area shrink, in proportion, to
// this share of its width or height.
inline constexpr int CLAMPED_MARGIN_PERCENT = 75;

// Margins (and header and footer distances) shrunk where a page leaves no
// text area.
void clamp_margins(tavrinel_text_model::Document& document, std::vector<Mend>& mends);
// Each circle of `based_on` is cut at the style whose base closes it.
void break_style_circles(tavrinel_text_model::styles::StyleSheet& sheet, std::vector<Mend>& mends);
// A comment or note referred to again after its first reference (another
// range, another story) becomes a copy of its own with a new id.
void separate_repeated_references(tavrinel_text_model::Document& document, std::vector<Mend>& mends);

// All three, in that order.
std::vector<Mend> mend(tavrinel_text_model::Document& document);

}  // namespace codec_ooxml::docx::consistency
