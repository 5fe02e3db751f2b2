/*
 * Writes the list definitions as XML: first the abstract ones, then the numbers that refer to them
 * by id, each with its overrides. The schema wants all w:abstractNum elements ahead of the first
 * w:num, so the two loops cannot be merged or swapped.
 */
#include "codec-ooxml/docx_write/numbering.h"

#include "codec-ooxml/docx_write/parts.h"
#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"

#include <set>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::numbering;

// The children of w:lvl have a fixed order in the schema, from w:start to the run properties, so a
// new element has to be added at its own place.
std::string level_xml(uint8_t index, const Level& level, bool legacy) {
    std::string out = "<w:lvl w:ilvl=\"" + std::to_string(index) + "\"><w:start w:val=\"" +
                      std::to_string(level.start) + "\"/><w:numFmt w:val=\"" +
                      std::string(num_format_name(level.format)) + "\"/>";
    if (level.paragraph_style) out += "<w:pStyle w:val=\"" + esc(*level.paragraph_style) + "\"/>";
    if (level.legal) out += "<w:isLgl/>";
    // A missing w:suff means a tab, so any other suffix is left unwritten.
    if (level.suffix == Suffix::Space)
        out += "<w:suff w:val=\"space\"/>";
    else if (level.suffix == Suffix::Nothing)
        out += "<w:suff w:val=\"nothing\"/>";
    out += "<w:lvlText w:val=\"" + esc(level.text) + "\"/>";
    // Every alignment but center and right is written as left.
    out += level.align == styles::Alignment::Center  ? "<w:lvlJc w:val=\"center\"/>"
           : level.align == styles::Alignment::Right ? "<w:lvlJc w:val=\"right\"/>"
                                                     : "<w:lvlJc w:val=\"left\"/>";
    const std::string ppr =
        para_props(level.para_props, std::nullopt, nullptr, "", (legacy ? flags::LEGACY : 0) | flags::NO_INHERITED);
    if (!ppr.empty()) out += "<w:pPr>" + ppr + "</w:pPr>";
    out += char_props(level.char_props);
    out += "</w:lvl>";
    return out;
}

std::string numbering_xml(const NumberingDefs& defs, bool legacy) {
    std::string out(DECLARATION);
    out += "<w:numbering";
    out += NAMESPACES;
    out += ">";
    for (const auto& [id, abstract] : defs.abstracts) {
        out += "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">";
        for (const auto& [index, level] : abstract.levels)
            if (index <= MAX_LIST_LEVEL) out += level_xml(index, level, legacy);
        out += "</w:abstractNum>";
    }
    for (const auto& [id, num] : defs.nums) {
        out += "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
               std::to_string(num.abstract_id) + "\"/>";
        // The set joins the levels of both maps, so each gets one w:lvlOverride, in ascending
        // order: start overrides for 0 and 2 with level overrides for 2 and 3 give 0, 2 and 3,
        // where 2 holds both.
        std::set<uint8_t> overridden;
        for (const auto& [index, _] : num.start_overrides)
            if (index <= MAX_LIST_LEVEL) overridden.insert(index);
        for (const auto& [index, _] : num.level_overrides)
            if (index <= MAX_LIST_LEVEL) overridden.insert(index);
        for (const uint8_t index : overridden) {
            out += "<w:lvlOverride w:ilvl=\"" + std::to_string(index) + "\">";
            // An index may come from either map alone, so both are looked up; w:startOverride has
            // to stand before w:lvl.
            if (const auto s = num.start_overrides.find(index); s != num.start_overrides.end())
                out += "<w:startOverride w:val=\"" + std::to_string(s->second) + "\"/>";
            if (const auto l = num.level_overrides.find(index); l != num.level_overrides.end())
                out += level_xml(index, l->second, legacy);
            out += "</w:lvlOverride>";
        }
        out += "</w:num>";
    }
    out += "</w:numbering>";
    return out;
}

}  // namespace codec_ooxml::docx_write
