#include "codec-odf/read/content.h"

namespace codec_odf::read::content {

using tavrinel_text_model::Inline;

void append_text(std::vector<Inline>& runs, std::string text, const tavrinel_text_model::CharProps& props) {
    if (!runs.empty()) {
        if (auto* last = runs.back().as<Inline::Text>(); last && last->props == props) {
            last->text += text;
            return;
        }
    }
    runs.emplace_back(Inline::Text{std::move(text), props});
}

void TextState::flush(std::vector<Inline>& out) {
    if (!pending) return;
    auto props = std::move(*pending);
    pending.reset();
    append_text(out, " ", props);
}

}  // namespace codec_odf::read::content
