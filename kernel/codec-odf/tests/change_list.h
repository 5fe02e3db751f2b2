// The tracked changes of a document as a list to compare documents by.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace change_list {

// Each tracked change once, in the order it opens: kind, author and the text
// it holds. The reader gives each change region an id of its own, so a region
// over several paragraphs is one entry however many paragraphs it marks.
inline std::vector<std::string> changes(const tavrinel_text_model::Document& doc) {
    using tavrinel_text_model::Inline;
    std::vector<std::string> out;
    std::map<std::string, std::size_t> seen;
    for (const tavrinel_text_model::Paragraph* p : doc.paragraphs()) {
        std::vector<std::size_t> open;
        for (const Inline& in : p->inlines) {
            if (const auto* start = in.as<Inline::RevisionStart>()) {
                auto [at, fresh] = seen.emplace(start->revision.id, out.size());
                if (fresh)
                    out.push_back(std::to_string(static_cast<int>(start->revision.kind)) + start->revision.author +
                                  ":");
                open.push_back(at->second);
            } else if (in.as<Inline::RevisionEnd>()) {
                if (!open.empty()) open.pop_back();
            } else if (const auto* t = in.as<Inline::Text>(); t && !open.empty()) {
                out[open.back()] += t->text;
            }
        }
    }
    return out;
}

}  // namespace change_list
