#pragma once
// Writes blocks or one paragraph of a small document the way a package part
// would, and checks that a whole part parses.

#include "codec-ooxml/docx_write/part_writer.h"
#include "codec-ooxml/docx_write/parts.h"
#include "codec-ooxml/xml/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace docx_write_test {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;
using namespace codec_ooxml::docx_write;

struct Writer {
    explicit Writer(const Document& doc) : document(doc), state{document, alignment, 1, {}, {}, {}, {}, {}, false} {
        state.comment_numbers = comment_numbers(doc);
        state.change_numbers = change_numbers(doc);
        state.footnote_ids = note_ids(doc.footnotes);
        state.endnote_ids = note_ids(doc.endnotes);
        alignment.working = &document;
    }
    const Document& document;
    codec_ooxml::alignment_intent::Export alignment;
    PackageState state;
    PartWriter part{state, "rId"};

    // The carrier export a package write would prepare for this document.
    void activate() { alignment = codec_ooxml::alignment_intent::Export::prepare(document, {}); }

    std::string blocks(const std::vector<Block>& blocks) {
        std::string out;
        part.blocks(out, blocks);
        return out;
    }
    std::string paragraph(const Paragraph& p) {
        std::string out;
        part.paragraph(out, p);
        return out;
    }
};

inline Paragraph para(std::vector<Inline> inlines) {
    Paragraph p;
    p.inlines = std::move(inlines);
    return p;
}

inline Inline text(std::string s, CharProps props = {}) {
    return Inline::Text{std::move(s), std::move(props)};
}

// The content wrapped in a root with the part namespaces parses.
inline bool well_formed(const std::string& content) {
    const std::string part = "<w:document" + std::string(NAMESPACES) + ">" + content + "</w:document>";
    return codec_ooxml::xml::parse(part).has_value();
}

}  // namespace docx_write_test
