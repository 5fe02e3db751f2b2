/*
 * Puts the alignment catalogue into the custom-properties part in two steps. `prepare` picks the
 * part, notes the bookmark ids and names in use, builds the catalogue from the document's styles
 * and numbering, and works out how many bytes are left for further rows. `splice` then joins the
 * catalogue, the collected `rows` and the marker into that part and stores it among the package's
 * parts, so `rows` has to be complete by then. Where no part can be chosen or the catalogue is too
 * big, `chosen` stays unset and `splice` succeeds with the parts untouched.
 */
#include "codec-ooxml/alignment_intent/export.h"

#include "codec-ooxml/alignment_intent/inheritance.h"
#include "codec-ooxml/xml/forms.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <limits>
#include <span>

namespace codec_ooxml::alignment_intent {

using namespace tavrinel_text_model;
using styles::StyleKind;

namespace {

// Written with separate start and end tags, so parsing it leaves `expanded` false and the
// catalogue gets no "self-closing" mark for a part that never had that form.
constexpr std::string_view EMPTY_PART =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\"></Properties>";
constexpr std::string_view CATALOGUE_END = "</zq:alignmentCatalog>";
// Two more pids must fit in 32 bits.
constexpr uint64_t LAST_FREE_PID = 4'294'967'293;

// A view, not a copy: the text has to outlive whatever reads the bytes.
std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string_view kind_name(StyleKind kind) {
    switch (kind) {
        case StyleKind::Paragraph:
            return "Paragraph";
        case StyleKind::Character:
            return "Character";
        case StyleKind::Table:
            return "Table";
        case StyleKind::Numbering:
            return "Numbering";
    }
    return "Paragraph";
}

// The result starts with a space and ends with a closed quote, so it can follow a row's other
// attributes directly. Abstract levels and overrides share it and thus record the same three facts
// and the text alike.
std::string level_extra(const numbering::Level& level) {
    std::string out = " text=\"" + tavrinel_xml::escape::escaped(level.text, xml::DOCX_FORM) + "\" format=\"";
    out += numbering::name_of(level.format);
    out += "\" suffix=\"";
    out += numbering::name_of(level.suffix);
    out += level.legal ? "\" legal=\"1\"" : "\" legal=\"0\"";
    return out;
}

// Both prefixes are declared on the property itself, so it means the same under any root, whatever
// prefixes that root declares.
constexpr std::string_view PROPERTY_OPEN =
    "<op:property xmlns:op=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\" fmtid=\"";
constexpr std::string_view PROPERTY_CLOSE = "</vt:lpwstr></op:property>";

// A property element up to its value, which the caller appends escaped.
void open_property(std::string& out, uint64_t pid, std::string_view name) {
    out += PROPERTY_OPEN;
    out += PROPERTY_FMTID;
    out += "\" pid=\"";
    out += std::to_string(pid);
    out += "\" name=\"";
    out += name;
    out += "\"><vt:lpwstr>";
}

// Text XML can carry: UTF-8 of allowed characters.
bool carried_as_is(std::string_view text) {
    // Both tests are needed: U+0001, for instance, is valid UTF-8 but not a character XML 1.0
    // allows.
    return tavrinel_unicode::utf::valid_utf8(text) && tavrinel_xml::valid_xml_chars(text);
}

// The part with the inserted pieces (whole properties, every value escaped)
// put before the root's end tag. The part already parsed, so in UTF-8 the
// text stays well-formed as long as the pieces hold characters XML can
// carry: the bytes are joined without parsing two megabytes again. Anything
// else goes through the checked replacement. Every piece but the rows begins
// and ends in ASCII, so checking them apart is checking them joined.
std::expected<std::vector<uint8_t>, std::string> spliced_bytes(const Properties& properties,
                                                               std::span<const std::string_view> inserted) {
    const std::string_view text = properties.text;
    const std::string_view before = text.substr(0, properties.insertion), after = text.substr(properties.insertion);
    if (!properties.source.utf16 && std::ranges::all_of(inserted, carried_as_is)) {
        const std::string_view bom = properties.source.bom_flag ? "\xEF\xBB\xBF" : "";
        size_t size = bom.size() + text.size();
        for (const std::string_view piece : inserted) size += piece.size();
        std::vector<uint8_t> out;
        out.reserve(size);
        const auto put = [&](std::string_view piece) { out.insert(out.end(), piece.begin(), piece.end()); };
        put(bom);
        put(before);
        for (const std::string_view piece : inserted) put(piece);
        put(after);
        return out;
    }
    std::string whole(before);
    for (const std::string_view piece : inserted) whole += piece;
    whole += after;
    return properties.encoded(whole);
}

// The chosen part: exactly one custom-properties part of the package, or a
// new empty one when there is none.
std::optional<Export::Chosen> choose(const PropertyParts& parts) {
    // Only package-level relationships count, those with an empty `rel_from`. A second match gives
    // no choice at all rather than the first one found.
    const std::pair<const std::string, RawPart>* found = nullptr;
    for (const auto& entry : parts) {
        if (!entry.second.rel_from.empty() || !entry.second.rel_kind.ends_with("custom-properties")) continue;
        if (found) return std::nullopt;
        found = &entry;
    }
    auto properties = found ? Properties::parse(found->second.data) : Properties::parse(bytes_of(EMPTY_PART));
    if (!properties) return std::nullopt;

    const bool named = std::ranges::any_of(properties->children, [](const Properties::Child& c) {
        return c.name == MARKER_PROPERTY || c.name == CATALOGUE_PROPERTY;
    });
    if (named) {
        // Our own carrier from an earlier save is replaced; the names in any
        // other use keep the part as it is.
        if (properties->value(MARKER_PROPERTY) != NAMESPACE) return std::nullopt;
        const auto stripped = properties->stripped(false);
        if (!stripped) return std::nullopt;
        // Parsed again because removing the properties moves the insertion point, and so that
        // their old pids no longer count when `splice` looks for the largest.
        properties = Properties::parse(*stripped);
        if (!properties) return std::nullopt;
    }
    return Export::Chosen{found ? found->first : std::string(NEW_PROPERTIES_PART), std::move(*properties),
                          found != nullptr};
}

void physical_rows(std::string& out, const Document& doc) {
    physical_row(out, "defaults", "", "", doc.styles.para_defaults.align);
    for (const auto& [key, style] : doc.styles.styles) physical_row(out, "style", key, "", style.para_props.align);
    for (const auto& [id, abstract] : doc.numbering.abstracts)
        for (const auto& [index, level] : abstract.levels)
            physical_row(out, "abstract", std::to_string(id), std::to_string(index), level.para_props.align);
    for (const auto& [id, num] : doc.numbering.nums)
        for (const auto& [index, level] : num.level_overrides)
            physical_row(out, "num", std::to_string(id), std::to_string(index), level.para_props.align);
}

// Unlike the physical rows, these are written for every style, level and list, whatever the
// alignment. Defaults and levels have no cascade here, so their own alignment stands for the
// effective one too.
void inheritance_rows(std::string& out, const Document& doc) {
    const auto& sheet = doc.styles;
    out += inheritance::row("inheritDefaults", "", "", sheet.para_defaults.align, sheet.para_defaults.align, "");
    for (const auto& [key, style] : sheet.styles) {
        auto effective = sheet.cascade_para_in_with_spacing(std::nullopt, key, nullptr, {}).props.align;
        // Only the effective value is folded; the style's own alignment is still recorded as
        // Distribute.
        if (style.kind == StyleKind::Table && effective == styles::Alignment::Distribute)
            effective = styles::Alignment::Justify;
        std::string extra =
            " parent=\"" + tavrinel_xml::escape::escaped(style.based_on.value_or(""), xml::DOCX_FORM) + "\" kind=\"";
        extra += kind_name(style.kind);
        extra += style.is_default ? "\" default=\"1\"" : "\" default=\"0\"";
        out += inheritance::row("inheritStyle", key, "", style.para_props.align, effective, extra);
    }
    for (const auto& [id, abstract] : doc.numbering.abstracts)
        for (const auto& [index, level] : abstract.levels)
            out += inheritance::row("inheritAbstract", std::to_string(id), std::to_string(index),
                                    level.para_props.align, level.para_props.align, level_extra(level));
    for (const auto& [id, num] : doc.numbering.nums) {
        // Written even for a list without overrides, as it is the row that ties the list to its
        // abstract.
        out +=
            "<zq:inheritList id=\"" + std::to_string(id) + "\" abstract=\"" + std::to_string(num.abstract_id) + "\"/>";
        for (const auto& [index, level] : num.level_overrides)
            out += inheritance::row("inheritNum", std::to_string(id), std::to_string(index), level.para_props.align,
                                    level.para_props.align, level_extra(level));
    }
}

}  // namespace

Export Export::prepare(const Document& working, const PropertyParts& parts, bool census) {
    Export ex;
    // Kept as a pointer: the document has to outlive every use of it through the result.
    ex.working = &working;
    auto chosen = choose(parts);
    if (!chosen) return ex;

    if (census) {
        BookmarkCensus taken;
        visit(working, [&](const Paragraph& p) { taken(p); });
        ex.bookmark_ids = std::move(taken.ids);
        ex.bookmark_names = std::move(taken.names);
    }

    std::string rows;
    physical_rows(rows, working);
    // Asked before the inheritance rows go in: those are added whatever the alignments are, so a
    // later test could not tell whether any item is left or right, and `splice` writes nothing
    // without one.
    ex.holding_rows = !rows.empty();
    inheritance_rows(rows, working);

    ex.catalogue = "<zq:alignmentCatalog xmlns:zq=\"" + std::string(NAMESPACE) + "\" carried=\"";
    ex.catalogue += chosen->carried ? "1" : "0";
    ex.catalogue += "\" graph=\"2\"";
    if (chosen->properties.expanded) ex.catalogue += " self-closing=\"1\"";
    ex.catalogue += ">";
    ex.catalogue += rows;
    ex.catalogue += CATALOGUE_END;

    const uint64_t fixed = chosen->properties.text.size() + esc(ex.catalogue).size();
    if (fixed > PRECHECK_BYTES) return ex;
    // With `fixed` at 100,000 this leaves 2,097,152 - 100,000 - 2,048 = 1,995,104 bytes. The
    // subtraction is unsigned, so PRECHECK_BYTES must not exceed 2,095,104 or the budget would
    // wrap to a huge number. `fixed` leaves out the markup of the two properties, which has to fit
    // in the bytes held back.
    ex.row_budget = MAX_PROPERTIES_BYTES - fixed - 2'048;
    // Set last, since a filled `chosen` is what tells `splice` that the budget was worked out.
    ex.chosen = std::move(chosen);
    return ex;
}

std::expected<void, std::string> Export::splice(PropertyParts& parts,
                                                const std::map<std::string, Media, std::less<>>& media) const {
    if (!chosen || !holding_rows) return {};
    const Properties& properties = chosen->properties;

    // Starting at 1 makes 2 the lowest pid handed out: a part without properties gets 2 for the
    // marker and 3 for the catalogue. A pid that does not read as a 32-bit number is passed over.
    uint64_t largest = 1;
    for (const auto& c : properties.children)
        if (const auto pid = inheritance::number(c.pid, std::numeric_limits<uint32_t>::max()))
            largest = std::max(largest, *pid);
    // The highest pid let through is 4,294,967,292, which gives the new properties 4,294,967,293
    // and 4,294,967,294.
    if (largest >= LAST_FREE_PID) return {};
    const uint64_t pid = largest + 1;

    // The catalogue ends with its end tag, which no row can hold: the rows
    // go right before it.
    const std::string_view head = std::string_view(catalogue).substr(0, catalogue.size() - CATALOGUE_END.size());
    std::string opening;
    open_property(opening, pid, MARKER_PROPERTY);
    opening += esc(NAMESPACE);
    opening += PROPERTY_CLOSE;
    open_property(opening, pid + 1, CATALOGUE_PROPERTY);
    opening += esc(head);
    const std::string closing = esc(CATALOGUE_END) + std::string(PROPERTY_CLOSE);
    // The catalogue is the text of a property, so its own markup is escaped. `rows` goes in as it
    // stands and must therefore hold escaped text already; raw tags would become elements inside
    // the value.
    const std::string_view inserted[] = {opening, rows, closing};
    auto encoded = spliced_bytes(properties, inserted);
    // Measured again on the final bytes: the budget counted UTF-8 text, while a UTF-16 part takes
    // two bytes for each ASCII character. Too large a part, or one that fails to encode, is left
    // out without an error.
    if (!encoded || encoded->size() > MAX_PROPERTIES_BYTES) return {};

    // Compared without regard to ASCII case, as part names are in a package. This is the one
    // outcome reported as an error, and it comes before `parts` is changed.
    for (const auto& [name, _] : media)
        if (tavrinel_base::ascii::equal_fold(name, chosen->name)) return std::unexpected(std::string(MEDIA_CLASH));
    parts.insert_or_assign(chosen->name, RawPart{std::string(PROPERTIES_CONTENT_TYPE), std::move(*encoded), "",
                                                 std::string(PROPERTIES_RELATIONSHIP)});
    return {};
}

}  // namespace codec_ooxml::alignment_intent
