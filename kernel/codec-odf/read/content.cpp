/*
 * Joins equal-format text into single runs and writes a waiting space through the same path, so
 * the space merges too.
 */
#include "codec-odf/read/content.h"

#include <variant>

namespace codec_odf::read::content {

using tavrinel_text_model::Inline;

// `props` must not refer into `runs`: adding an inline may move them.
void append_text(std::vector<Inline>& runs, std::string text, const tavrinel_text_model::CharProps& props) {
    if (!runs.empty()) {
        if (auto* last = runs.back().as<Inline::Text>(); last && last->props == props) {
            last->text += text;
            return;
        }
    }
    // Built where it stays: a run's properties are half a kilobyte.
    auto& run = std::get<Inline::Text>(runs.emplace_back().value);
    run.text = std::move(text);
    run.props = props;
}

void TextState::flush(std::vector<Inline>& out) {
    if (!pending) return;
    auto props = std::move(*pending);
    // Moving out leaves the optional engaged; without the reset the space would be written again.
    pending.reset();
    append_text(out, " ", props);
}

}  // namespace codec_odf::read::content
