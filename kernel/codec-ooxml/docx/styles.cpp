/*
 * Reads fonts and colours from a theme and fills the style sheet from the styles part. Whatever a
 * theme lacks is left open for fonts and falls back to the built-in table for colours. The style
 * reader takes the document defaults first, then goes through the styles in order, setting link
 * looks aside and passing property elements on to the paragraph, run and table readers. Links
 * between styles are stored as plain ids, without checking that the style they name exists.
 */
#include "codec-ooxml/docx/styles.h"

#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/docx/table.h"
#include "codec-ooxml/xml/numbers.h"

#include <algorithm>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model::styles;

namespace {

// A null scheme, a missing child and an empty typeface all give nothing, so callers can pass on an
// unfound scheme and never receive an empty font name.
std::optional<std::string> typeface(const tavrinel_xml::Element* scheme, std::string_view child) {
    const auto* e = scheme ? scheme->child(child) : nullptr;
    const auto face = e ? e->attr("typeface") : std::nullopt;
    if (!face || face->empty()) return std::nullopt;
    return std::string(*face);
}

// The position here is the index into `ThemeColors`, so the order must match that table, and the
// table may not have more entries than this list.
constexpr std::string_view SCHEME_NAMES[12] = {"a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",
                                               "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                               "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};

}  // namespace

ScriptFonts script_fonts(const tavrinel_xml::Element& scheme) {
    ScriptFonts out;
    for (const auto& font : scheme.children_named("a:font")) {
        const auto script = font.attr("script");
        const auto face = font.attr("typeface");
        // Pairs stay in document order and repeated scripts are kept; one without a script or with
        // an empty typeface is dropped.
        if (script && face && !face->empty()) out.emplace_back(std::string(*script), std::string(*face));
    }
    return out;
}

ThemeFonts theme_fonts(const tavrinel_xml::Element& root) {
    const auto* major = root.find("a:majorFont");
    const auto* minor = root.find("a:minorFont");
    ThemeFonts f;
    f.major_latin = typeface(major, "a:latin");
    f.minor_latin = typeface(minor, "a:latin");
    f.major_east_asia = typeface(major, "a:ea");
    f.minor_east_asia = typeface(minor, "a:ea");
    f.major_cs = typeface(major, "a:cs");
    f.minor_cs = typeface(minor, "a:cs");
    if (major) f.major_scripts = script_fonts(*major);
    if (minor) f.minor_scripts = script_fonts(*minor);
    return f;
}

void theme_colors(const tavrinel_xml::Element& root, ThemeColors& colors) {
    // Done before the scheme is looked up, so a theme without one still yields the built-in
    // colours and not whatever the table held before.
    colors = DEFAULT_THEME_COLORS;
    const auto* scheme = root.find("a:clrScheme");
    if (!scheme) return;
    for (size_t i = 0; i < colors.size(); ++i) {
        const auto* slot = scheme->child(SCHEME_NAMES[i]);
        if (!slot) continue;
        std::optional<std::string_view> text;
        // An explicit RGB value wins. The system colour's last known value is used only when there
        // is none.
        if (const auto* srgb = slot->child("a:srgbClr")) text = srgb->attr("val");
        if (!text)
            if (const auto* sys = slot->child("a:sysClr")) text = sys->attr("lastClr");
        if (!text) continue;
        // Keeps the low 24 bits, so 0xFF4472C4 becomes 0x4472C4. Text that is not a hex number
        // leaves the built-in colour in place.
        if (const auto v = numbers::hex32(*text)) colors[i] = *v & 0xFFFFFF;
    }
}

// Deliberately strict, because a match removes the style from the sheet. The name must equal the
// id, the mere presence of "w:default" rules the style out, and both visibility elements must be
// there. An unlisted child element, or a "w:rPr" with content, marks it as a real style.
bool link_look(const tavrinel_xml::Element& style) {
    if (style.attr("w:type") != "character" || style.attr("w:default")) return false;
    const auto id = style.attr("w:styleId");
    const auto* name = style.child("w:name");
    if (!id || !name || name->attr("w:val") != *id || !id->starts_with("Hyperlink")) return false;
    // The offset skips the nine letters of "Hyperlink", which the test above has assured.
    // "Hyperlink" and "Hyperlink12" pass, "HyperlinkBold" does not.
    if (!std::all_of(id->begin() + 9, id->end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    if (!style.child("w:semiHidden") || !style.child("w:unhideWhenUsed")) return false;
    for (const auto& node : style.children)
        if (const auto* e = node.element(); e && e->name != "w:name" && e->name != "w:semiHidden" &&
                                            e->name != "w:unhideWhenUsed" && e->name != "w:uiPriority" &&
                                            e->name != "w:rsid" && !(e->name == "w:rPr" && e->children.empty()))
            return false;
    return true;
}

bool read_styles(Nodes children, StyleSheet& sheet, bool logical, std::set<std::string, std::less<>>* link_looks) {
    bool left_out = false;
    if (const auto* defaults = first_child(children, "w:docDefaults")) {
        if (const auto* rpr_default = defaults->child("w:rPrDefault"))
            if (const auto* rpr = rpr_default->child("w:rPr")) sheet.char_defaults = char_props(rpr->children);
        if (const auto* ppr_default = defaults->child("w:pPrDefault"))
            if (const auto* ppr = ppr_default->child("w:pPr"))
                sheet.para_defaults = para_props(ppr->children, logical).props;
    }
    for (const auto& node : children) {
        const auto* e = node.element();
        if (!e || e->name != "w:style") continue;
        // Comes before the limit test, so link looks do not use up room in the sheet. The id can
        // be dereferenced because `link_look` returns true only when there is one.
        if (link_looks && link_look(*e)) {
            link_looks->emplace(*e->attr("w:styleId"));
            continue;
        }
        const auto* name_el = e->child("w:name");
        const auto name = name_el ? name_el->attr("w:val") : std::nullopt;
        auto id = e->attr("w:styleId");
        // A style without an id goes by its name; with neither it cannot be referred to and is
        // skipped.
        if (!id) id = name;
        if (!id) continue;
        // In a full sheet an id already present may still be redefined, since that does not make
        // the sheet grow.
        if (sheet.styles.size() >= MAX_STYLES && !sheet.styles.contains(*id)) {
            left_out = true;
            continue;
        }
        Style s;
        s.id = std::string(*id);
        s.name = name ? std::string(*name) : s.id;
        // A missing or unknown type counts as a paragraph style.
        const auto type = e->attr("w:type");
        s.kind = type == "character"   ? StyleKind::Character
                 : type == "table"     ? StyleKind::Table
                 : type == "numbering" ? StyleKind::Numbering
                                       : StyleKind::Paragraph;
        if (const auto* based = e->child("w:basedOn"))
            if (const auto v = based->attr("w:val")) s.based_on = std::string(*v);
        // A style that names itself as the next one is stored as having none.
        if (const auto* next = e->child("w:next"))
            if (const auto v = next->attr("w:val"); v && *v != s.id) s.next = std::string(*v);
        if (const auto* ppr = e->child("w:pPr")) s.para_props = para_props(ppr->children, logical).props;
        if (const auto* rpr = e->child("w:rPr")) s.char_props = char_props(rpr->children);
        const auto is_default = e->attr("w:default");
        s.is_default = is_default == "1" || is_default == "on" || is_default == "true";
        if (const auto* tbl_pr = e->child("w:tblPr")) {
            if (const auto* b = tbl_pr->child("w:tblBorders")) s.table_borders = table_borders(b->children);
            if (const auto* m = tbl_pr->child("w:tblCellMar")) s.cell_margins = cell_margins(m->children);
        }
        if (const auto* tr_pr = e->child("w:trPr"))
            if (const auto* cant = tr_pr->child("w:cantSplit")) s.cant_split = on_off(cant->attrs);
        // A repeated id replaces the earlier style as a whole; properties of the two are not
        // merged.
        sheet.styles.insert_or_assign(s.id, std::move(s));
    }
    return left_out;
}

}  // namespace codec_ooxml::docx
