// The round trip the DOCX fuzz targets share: a document read from fuzz input,
// written and read again gives the same texts in every story. Paragraphs of
// no text are left out: the writer adds one where a section's properties need
// a paragraph to sit in. Headers and footers count as the set of the texts
// they hold: a section without one takes its predecessor's on reading, so a
// slot an unresolvable reference left empty comes back filled. Notes and
// comments count in the order of their texts: keys that are no plain
// number are saved under new numbers.
#pragma once

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

inline void block_texts(const std::vector<tavrinel_text_model::Block>& blocks, std::vector<std::string>& out) {
    using namespace tavrinel_text_model;
    for (const Block& b : blocks) {
        if (const auto* t = b.table()) {
            for (const TableRow& row : t->rows)
                for (const TableCell& cell : row.cells) block_texts(cell.blocks, out);
            continue;
        }
        const auto* p = b.paragraph();
        if (!p) continue;
        if (std::string text = p->text(); !text.empty()) out.push_back(std::move(text));
        for (const Inline& i : p->inlines)
            if (const auto* s = i.as<Inline::Shape>()) block_texts(s->shape->blocks, out);
    }
}

inline std::vector<std::string> story_texts(const tavrinel_text_model::Document& d) {
    std::vector<std::string> out;
    std::set<std::vector<std::string>> headers_footers;
    const auto set = [&](const tavrinel_text_model::HeaderFooterSet& s) {
        for (const auto* list : {&s.default_page, &s.first_page, &s.even_page})
            if (*list) {
                std::vector<std::string> texts;
                block_texts(**list, texts);
                headers_footers.insert(std::move(texts));
            }
    };
    for (const auto& s : d.sections) {
        block_texts(s.blocks, out);
        set(s.headers);
        set(s.footers);
    }
    for (const auto& texts : headers_footers) out.insert(out.end(), texts.begin(), texts.end());
    std::vector<std::vector<std::string>> footnotes, endnotes, comments;
    for (const auto& [id, blocks] : d.footnotes) block_texts(blocks, footnotes.emplace_back());
    for (const auto& [id, blocks] : d.endnotes) block_texts(blocks, endnotes.emplace_back());
    for (const auto& [id, comment] : d.comments) block_texts(comment.blocks, comments.emplace_back());
    for (auto* stories : {&footnotes, &endnotes, &comments}) {
        std::ranges::sort(*stories);
        for (const auto& texts : *stories) out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
}

// The writer may refuse a document (a part name it cannot use); what it
// writes must read back.
inline void round_trip(const tavrinel_text_model::Document& document) {
    auto written = codec_ooxml::docx_write::write_docx_checked(document);
    if (!written) return;
    auto again = codec_ooxml::docx::read_docx(*written);
    if (!again || story_texts(*again) != story_texts(document)) std::abort();
}

}  // namespace fuzz
