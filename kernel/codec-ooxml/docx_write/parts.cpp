/*
 * Builds the section properties, the styles part and the settings part of a DOCX package as
 * finished strings, reading the document model without changing it. Elements are appended in the
 * order the WordprocessingML schema asks for, so the order of statements is part of the output
 * format. Optional values are mostly written when set, which keeps an explicit "off" apart from
 * "not stated". link_look_id finds a free style id, and styles_xml defines a style under such an
 * id when given one.
 */
#include "codec-ooxml/docx_write/parts.h"

#include "codec-ooxml/docx_write/part_writer.h"
#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"

#include <array>
#include <set>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

// The enum value is the index, so the names must stay in the enum's order, and a new format needs
// its name added here or the read goes past the array.
std::string_view num_format_name(numbering::NumFormat f) {
    static constexpr std::array<std::string_view, 10> NAMES = {
        "decimal",    "decimalZero",  "lowerLetter",  "upperLetter", "lowerRoman",
        "upperRoman", "russianLower", "russianUpper", "bullet",      "none"};
    return NAMES[static_cast<size_t>(f)];
}

// The references come first and w:titlePg last, as the schema orders them. The refs' kind, slot
// and id are joined in unescaped, so they must already be fit for markup; a kind of "header" gives
// w:headerReference.
std::string sect_pr(const Section& s, const std::vector<HeaderFooterRef>& refs) {
    static constexpr std::array<std::string_view, 5> START = {"nextPage", "continuous", "nextColumn", "evenPage",
                                                              "oddPage"};
    const SectionProps& p = s.props;
    std::string out = "<w:sectPr>";
    for (const HeaderFooterRef& r : refs)
        out += "<w:" + r.kind + "Reference w:type=\"" + r.slot + "\" r:id=\"" + r.id + "\"/>";
    out += "<w:type w:val=\"";
    // Indexed by the enum value, like the format names, so START must keep the enum's order.
    out += START[static_cast<size_t>(p.start)];
    out += "\"/><w:pgSz w:w=\"" + tw(p.page_width) + "\" w:h=\"" + tw(p.page_height) + "\"";
    out += p.landscape ? " w:orient=\"landscape\"/>" : "/>";
    out += "<w:pgMar w:top=\"" + tw(p.margin_top) + "\" w:right=\"" + tw(p.margin_right) + "\" w:bottom=\"" +
           tw(p.margin_bottom) + "\" w:left=\"" + tw(p.margin_left) + "\" w:header=\"" + tw(p.header_distance) +
           "\" w:footer=\"" + tw(p.footer_distance) + "\" w:gutter=\"" + tw(p.gutter) + "\"/>";
    // Either value alone is enough for the element, and each attribute appears only if its own
    // value is set, so a start of 0 is still written.
    if (p.page_number_format || p.page_number_start) {
        out += "<w:pgNumType";
        if (p.page_number_format) out += " w:fmt=\"" + std::string(num_format_name(*p.page_number_format)) + "\"";
        if (p.page_number_start) out += " w:start=\"" + std::to_string(*p.page_number_start) + "\"";
        out += "/>";
    }
    // A count of 0 is written as one column.
    out +=
        "<w:cols w:num=\"" + std::to_string(p.columns ? p.columns : 1) + "\" w:space=\"" + tw(p.column_spacing) + "\"";
    out += p.column_separator ? " w:sep=\"1\"/>" : "/>";
    // Word shows first-page headers and footers only when this element is present, even if the
    // references exist.
    if (s.title_page) out += "<w:titlePg/>";
    out += "</w:sectPr>";
    return out;
}

// Keys, ids and names are all taken because the new style uses its id as its name too. The
// based_on targets count as well: a style pointing at an absent "Hyperlink" would otherwise start
// inheriting from the new one. With "Hyperlink" and "Hyperlink2" taken, the result is
// "Hyperlink3". The set holds views into the sheet and ends with the call.
std::string link_look_id(const StyleSheet& sheet) {
    std::set<std::string_view> taken;
    for (const auto& [key, s] : sheet.styles) {
        taken.insert(key);
        taken.insert(s.id);
        taken.insert(s.name);
        if (s.based_on) taken.insert(*s.based_on);
    }
    std::string id = "Hyperlink";
    for (size_t n = 2; taken.contains(id); ++n) id = "Hyperlink" + std::to_string(n);
    return id;
}

std::string styles_xml(const Document& d, std::string_view link_look) {
    static constexpr std::array<std::string_view, 4> KIND = {"paragraph", "character", "table", "numbering"};
    const StyleSheet& sheet = d.styles;
    // Set for a stated compatibility mode of 12 or less; 13 and above, or no stated mode, gives 0.
    // It goes into the flags of the defaults and of every style alike.
    const uint32_t legacy = d.settings.compat_mode && *d.settings.compat_mode < 13 ? flags::LEGACY : 0;
    std::string out(DECLARATION);
    out += "<w:styles";
    out += NAMESPACES;
    out += "><w:docDefaults><w:rPrDefault>";
    const std::string rpr = char_props(sheet.char_defaults);
    out += rpr.empty() ? "<w:rPr/>" : rpr;
    out += "</w:rPrDefault><w:pPrDefault><w:pPr>";
    // para_props yields only the children here, so the w:pPr around them is written even when
    // there are none; in the styles below an empty result drops the element.
    out += para_props(sheet.para_defaults, std::nullopt, nullptr, "", legacy | flags::NO_INHERITED);
    out += "</w:pPr></w:pPrDefault></w:docDefaults>";
    for (const auto& [key, s] : sheet.styles) {
        out += "<w:style w:type=\"";
        // Another table indexed by enum value; its order must match StyleKind.
        out += KIND[static_cast<size_t>(s.kind)];
        out += s.is_default ? "\" w:default=\"1\" w:styleId=\"" : "\" w:styleId=\"";
        append_esc(out, s.id);
        out += "\"><w:name w:val=\"";
        append_esc(out, s.name);
        out += "\"/>";
        if (s.based_on) out += "<w:basedOn w:val=\"" + esc(*s.based_on) + "\"/>";
        if (s.next) out += "<w:next w:val=\"" + esc(*s.next) + "\"/>";
        // Starts out as having no inherited alignment. That is replaced, not added to, for a
        // paragraph style that sets no alignment itself but ends up right-to-left through its
        // cascade: para_props is then told the alignment the style inherits. The lookup goes by
        // the sheet's key, with no table style, list level or direct formatting.
        uint32_t flag_word = legacy | flags::NO_INHERITED;
        if (s.kind == StyleKind::Paragraph && !s.para_props.align) {
            const ParaProps cascaded = sheet.cascade_para_in(std::nullopt, key, nullptr, ParaProps{});
            if (cascaded.bidi.value_or(false)) flag_word = legacy | flags::inherited(cascaded.align);
        }
        if (s.kind == StyleKind::Table) flag_word |= flags::TABLE_STYLE;
        const std::string ppr = para_props(s.para_props, std::nullopt, nullptr, "", flag_word);
        if (!ppr.empty()) out += "<w:pPr>" + ppr + "</w:pPr>";
        append_char_props(out, s.char_props);
        // Unlike a table in the body, a style opens w:tblPr only when it has borders or margins to
        // put there.
        if (s.table_borders || s.cell_margins) {
            out += "<w:tblPr>";
            if (s.table_borders) out += table_borders(*s.table_borders);
            if (s.cell_margins) {
                out += "<w:tblCellMar>";
                const CellMargins& m = *s.cell_margins;
                const std::pair<std::string_view, const std::optional<Length>*> sides[] = {
                    {"top", &m.top}, {"left", &m.left}, {"bottom", &m.bottom}, {"right", &m.right}};
                for (const auto& [name, v] : sides)
                    if (*v) out += "<w:" + std::string(name) + " w:w=\"" + tw(**v) + "\" w:type=\"dxa\"/>";
                out += "</w:tblCellMar>";
            }
            out += "</w:tblPr>";
        }
        if (s.cant_split)
            out += *s.cant_split ? "<w:trPr><w:cantSplit w:val=\"1\"/></w:trPr>"
                                 : "<w:trPr><w:cantSplit w:val=\"0\"/></w:trPr>";
        out += "</w:style>";
    }
    // Other programs make a link of a w:hyperlink only when its runs carry a
    // character style; this one has no look, so the text looks as it does here.
    if (!link_look.empty()) {
        // link_look serves as id and name and is not escaped, so it must be plain text and must
        // not match a style written above. The hidden and unhide marks keep it out of Word's style
        // lists until it is used.
        out += "<w:style w:type=\"character\" w:styleId=\"";
        out += link_look;
        out += "\"><w:name w:val=\"";
        out += link_look;
        out += "\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";
    }
    out += "</w:styles>";
    return out;
}

namespace {

// Unset writes nothing, true a bare element, which means on, and false w:val="0". A reader can so
// tell a setting that is off from one left to its default.
void setting(std::string& out, std::string_view element, const std::optional<bool>& v) {
    if (!v) return;
    out += '<';
    out += element;
    out += *v ? "/>" : " w:val=\"0\"/>";
}

}  // namespace

// even_headers is the caller's decision for the whole document, because w:evenAndOddHeaders is a
// document setting and has no form per section.
std::string settings_xml(const Document& d, bool even_headers) {
    const DocSettings& s = d.settings;
    std::string out(DECLARATION);
    out += "<w:settings";
    out += NAMESPACES;
    out += ">";
    // Without it other programs draw the page white whatever its colour.
    if (s.page_color || s.page_picture) out += "<w:displayBackgroundShape/>";
    if (s.track_changes) out += "<w:trackRevisions/>";
    out += "<w:defaultTabStop w:val=\"" + tw(s.default_tab) + "\"/>";
    setting(out, "w:autoHyphenation", s.auto_hyphenation);
    if (even_headers) out += "<w:evenAndOddHeaders/>";
    if (s.endnote_format)
        out +=
            "<w:endnotePr><w:numFmt w:val=\"" + std::string(num_format_name(*s.endnote_format)) + "\"/></w:endnotePr>";
    // Asks whether the flags are set, not whether they are true: one that is explicitly false
    // needs the w:compat element around it as well.
    if (s.compat_mode || s.do_not_use_html_auto_spacing || s.suppress_spacing_before_after_page_break ||
        s.split_page_break_and_paragraph_mark) {
        // The schema's order: the three flags, then w:compatSetting last.
        out += "<w:compat>";
        setting(out, "w:suppressSpBfAfterPgBrk", s.suppress_spacing_before_after_page_break);
        setting(out, "w:doNotUseHTMLParagraphAutoSpacing", s.do_not_use_html_auto_spacing);
        setting(out, "w:splitPgBreakAndParaMark", s.split_page_break_and_paragraph_mark);
        if (s.compat_mode)
            out +=
                "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
                "w:val=\"" +
                std::to_string(*s.compat_mode) + "\"/>";
        out += "</w:compat>";
    }
    out += "</w:settings>";
    return out;
}

}  // namespace codec_ooxml::docx_write
