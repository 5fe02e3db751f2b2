/*
 * Counts the paragraphs and styles whose list level is too deep for DOCX and turns a count above
 * zero into one message. The walk keeps an explicit stack of block lists, seeded with the stories
 * and fed with the table cells and text boxes it meets. Only the sum is kept, so the order of the
 * visits does not matter.
 */
#include "codec-ooxml/docx_write/losses.h"

#include "codec-ooxml/docx_write/numbering.h"

#include <cstdint>

namespace codec_ooxml::docx_write {

namespace {

namespace tm = tavrinel_text_model;
using tm::Block;

// Levels count from 0: level 8 is the ninth and fits, level 9 does not.
bool deep(const tm::ParaProps& p) {
    return p.numbering && p.numbering->level > MAX_LIST_LEVEL;
}

// Paragraphs in every story, tables and text boxes entered, whose list level
// is past the ninth.
std::uint64_t deep_paragraphs(const tm::Document& d) {
    // Holds pointers into the document, which stay valid because nothing changes it during the
    // walk.
    std::vector<const std::vector<Block>*> stack;
    auto optional = [&](const std::optional<std::vector<Block>>& blocks) {
        if (blocks) stack.push_back(&*blocks);
    };
    for (const tm::Section& s : d.sections) {
        stack.push_back(&s.blocks);
        for (const tm::HeaderFooterSet* set : {&s.headers, &s.footers}) {
            optional(set->default_page);
            optional(set->first_page);
            optional(set->even_page);
        }
    }
    for (const auto* notes : {&d.footnotes, &d.endnotes})
        for (const auto& [id, blocks] : *notes) stack.push_back(&blocks);
    for (const auto& [id, comment] : d.comments) stack.push_back(&comment.blocks);
    std::uint64_t n = 0;
    while (!stack.empty()) {
        const std::vector<Block>* blocks = stack.back();
        stack.pop_back();
        for (const Block& block : *blocks) {
            if (const tm::Table* table = block.table()) {
                for (const tm::TableRow& row : table->rows)
                    for (const tm::TableCell& cell : row.cells) stack.push_back(&cell.blocks);
                continue;
            }
            // A block that is no table is taken to be a paragraph, hence no test before the
            // dereference.
            const tm::Paragraph& p = *block.paragraph();
            if (deep(p.props)) ++n;
            for (const tm::Inline& in : p.inlines)
                if (const auto* shape = in.as<tm::Inline::Shape>()) stack.push_back(&shape->shape->blocks);
        }
    }
    // A style counts once, whether or not a paragraph uses it.
    for (const auto& [id, style] : d.styles.styles)
        if (deep(style.para_props)) ++n;
    return n;
}

}  // namespace

std::vector<std::string> losses(const tm::Document& document) {
    std::vector<std::string> out;
    if (const std::uint64_t n = deep_paragraphs(document))
        out.push_back("Десятый уровень списков записан как девятый: в DOCX девять уровней (абзацев и стилей — " +
                      std::to_string(n) + ").");
    return out;
}

}  // namespace codec_ooxml::docx_write
