/*
 * Swaps the face's CFF table for its rewritten form and assembles the tables anew as an OpenType
 * file, giving nothing when that table is missing or the rewrite refuses.
 */
#include "tavrinel-pdf/font/cff.h"

#include <cstring>

#include "tavrinel-pdf/cff_subset.h"
#include "tavrinel-pdf/font/sfnt.h"

namespace tavrinel_pdf::font {

std::optional<std::vector<std::uint8_t>> subset_cff(const tavrinel_font::Face& face, const GlyphSet& used) {
    auto cff = first_table(face, "CFF ");
    if (!cff) return std::nullopt;
    auto rewritten = cff_subset::subset(*cff, used, face.num_glyphs);
    if (!rewritten) return std::nullopt;
    TableList tables;
    for (const std::array<char, 4>& tag : face.table_tags()) {
        if (std::memcmp(tag.data(), "CFF ", 4) == 0) {
            tables.push_back({tag, *rewritten});
        } else if (auto bytes = first_table(face, {tag.data(), 4})) {
            // A tag whose first record lies outside the font file is dropped here; it does not
            // fail the subset.
            tables.push_back({tag, {bytes->begin(), bytes->end()}});
        }
    }
    return build_sfnt(sfnt_cff, std::move(tables));
}

}  // namespace tavrinel_pdf::font
