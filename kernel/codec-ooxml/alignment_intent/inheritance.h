// The inheritance rows of the alignment catalogue: the own alignment of the
// document defaults, every style and every list level as written, with the
// style chains, kinds and list definitions they were written under. The
// recorded own alignments come back only where the file still has that
// graph, and only inherited-alignment tokens whose paragraphs agree with it
// may reset a paragraph to "inherit".
#pragma once

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace codec_ooxml::alignment_intent::inheritance {

using StyleIds = std::set<std::string, std::less<>>;

// The validated index of one catalogue element; rows point into it.
struct Catalog {
    const tavrinel_xml::Element* defaults = nullptr;
    std::map<std::string, const tavrinel_xml::Element*, std::less<>> styles;
    std::map<std::pair<uint32_t, uint8_t>, const tavrinel_xml::Element*> abstracts;
    std::map<std::pair<uint32_t, uint8_t>, const tavrinel_xml::Element*> nums;
    std::map<uint32_t, uint32_t> lists;  // numId -> abstractNumId
    // Keyed by the rows' own names: hashed, as the observations' tokens are.
    TokenTable<const tavrinel_xml::Element*> bookmarks;

    static std::optional<Catalog> read(const tavrinel_xml::Element& catalogue);
    // Adds the style chain from `id` (empty: the recorded default paragraph
    // style) to `out`; false when the sheet's chain is not the recorded one.
    bool chain(const tavrinel_text_model::styles::StyleSheet& sheet, std::string_view id, StyleIds& out) const;
};

// One inherited-alignment token found consistent with the document.
struct Bound {
    std::string token;
    StyleIds styles;
    bool numbered = false;
    uint32_t recorded_num = 0;
    uint32_t recorded_abstract = 0;
    uint32_t document_num = 0;
    uint8_t level = 0;
};

// Recorded id -> the document ids seen with it.
using IdMap = std::map<uint32_t, std::set<uint32_t>>;

// A state word as an alignment: a value (absent for "none"), or nothing for
// a word that is not one.
std::optional<std::optional<Alignment>> value(std::string_view word);
std::string_view state_word(std::optional<Alignment> alignment);
// How the written file shows an alignment: "S", "E", "center", "both", "distribute".
std::string_view wire_word(std::optional<Alignment> alignment);

// One inheritance row as text; `extra` is appended as given (already escaped).
std::string row(std::string_view kind, std::string_view id, std::string_view level, std::optional<Alignment> state,
                std::optional<Alignment> wire, std::string_view extra);

bool compatible(const tavrinel_xml::Element& row, const tavrinel_text_model::numbering::Level& level);
bool unique(const IdMap& map, uint32_t recorded, uint32_t document);
void restore(const tavrinel_xml::Element& row, std::optional<Alignment>& alignment, bool allow_absent);

// The paragraph's trusted inherited-alignment tokens, in inline order.
std::vector<std::string> pairs(const tavrinel_text_model::Paragraph& paragraph, const Observations& observations);

// Restores the recorded alignment of defaults, styles and list levels where
// the graph still holds, and gives the inherited tokens that may reset their
// paragraphs.
StyleIds repair(const Observations& observations, const Catalog& catalog, tavrinel_text_model::Document& document);
// The same over the document's `token_paragraphs`, found by the caller.
StyleIds repair(const Observations& observations, const Catalog& catalog, tavrinel_text_model::Document& document,
                const std::vector<TokenParagraph>& paragraphs);

// An unsigned decimal of the catalogue, digits after at most one "+", up to `max`.
std::optional<uint64_t> number(std::optional<std::string_view> text, uint64_t max);

}  // namespace codec_ooxml::alignment_intent::inheritance
