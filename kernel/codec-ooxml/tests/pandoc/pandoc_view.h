#pragma once
// Our text of a paragraph in the form the pandoc views print: text runs as
// they are, tabs and breaks as spaces, runs of white space as one space;
// marks such as a note's own reference have no text.

#include "tavrinel-text-model/content.h"

#include <string>

namespace pandoc_view {

inline std::string squeeze(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

inline std::string text(const tavrinel_text_model::Paragraph& p) {
    using tavrinel_text_model::Inline;
    std::string t;
    for (const Inline& i : p.inlines) {
        if (const auto* text = i.as<Inline::Text>())
            t += text->text;
        else if (i.as<Inline::Tab>() || i.as<Inline::Break>())
            t += ' ';
    }
    return squeeze(t);
}

}  // namespace pandoc_view
