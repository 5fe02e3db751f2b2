/*
 * Flattens the body into a list of paragraph pointers, section by section, and joins the paragraph
 * texts from that list. The pointers refer into the Document and own nothing.
 */
#include "tavrinel-text-model/document.h"

namespace tavrinel_text_model {

namespace {

void collect(const std::vector<Block>& blocks, std::vector<const Paragraph*>& out) {
    for (const Block& block : blocks) {
        if (const Paragraph* p = block.paragraph()) {
            out.push_back(p);
            continue;
        }
        // A block that is not a paragraph is a table, so table() is non-null here. Cells may hold
        // tables again, hence the recursion.
        for (const TableRow& row : block.table()->rows)
            for (const TableCell& cell : row.cells) collect(cell.blocks, out);
    }
}

}  // namespace

std::vector<const Paragraph*> Document::paragraphs() const {
    std::vector<const Paragraph*> out;
    for (const Section& section : sections) collect(section.blocks, out);
    return out;
}

std::string Document::plain_text() const {
    std::string out;
    bool first = true;
    for (const Paragraph* p : paragraphs()) {
        if (!first) out += '\n';
        first = false;
        out += p->text();
    }
    return out;
}

}  // namespace tavrinel_text_model
