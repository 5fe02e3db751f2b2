// Building a paragraph's inlines from ODF content.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-text-model/content.h"

namespace codec_odf::read::content {

// Appends text so that neighbouring text of equal formatting stays one run:
// the last inline grows when it is a text run with equal properties.
void append_text(std::vector<tavrinel_text_model::Inline>& runs, std::string text,
                 const tavrinel_text_model::CharProps& props);

// A change mark opened and not yet closed: the region id, and the revision
// it stands for (none for a format change).
using OpenMark = std::pair<std::string, std::optional<tavrinel_text_model::Revision>>;

// White space of one paragraph, across its text nodes and inline elements: a
// run of it becomes one space, written only when content follows.
struct TextState {
    // The space waiting to be written, with the properties where it began.
    std::optional<tavrinel_text_model::CharProps> pending;
    // Something was written since the paragraph began or the last line break.
    bool emitted = false;
    // Change marks open at this point, the most recent last.
    std::vector<OpenMark> open_marks;

    void flush(std::vector<tavrinel_text_model::Inline>& out);
};

}  // namespace codec_odf::read::content
