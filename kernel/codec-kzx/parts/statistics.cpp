/*
 * Counts words, characters, paragraphs and tables of a document in one call, decoding its plain
 * text once for the first two.
 */
#include "codec-kzx/parts/statistics.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace codec_kzx::statistics {

namespace {

using tavrinel_text_model::Block;

// Recurses through the cells, so a table holding another one counts as 2.
std::uint64_t tables_in(const std::vector<Block>& blocks) {
    std::uint64_t n = 0;
    for (const Block& b : blocks) {
        const auto* t = b.table();
        if (!t) continue;
        ++n;
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells) n += tables_in(cell.blocks);
    }
    return n;
}

}  // namespace

Counts count(const tavrinel_text_model::Document& doc) {
    Counts c;
    c.paragraphs = doc.paragraphs().size();
    for (const auto& s : doc.sections) c.tables += tables_in(s.blocks);
    std::string text = doc.plain_text();
    bool in_word = false;
    // next_utf8 advances pos, hence no step here. "ab cd" plus a newline gives 5 characters and 2
    // words.
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t ch = tavrinel_unicode::utf::next_utf8(text, pos);
        if (ch != '\n') ++c.characters;
        bool space = tavrinel_unicode::props::is_white_space(ch);
        if (!space && !in_word) ++c.words;
        in_word = !space;
    }
    return c;
}

}  // namespace codec_kzx::statistics
