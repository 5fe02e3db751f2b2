/*
 * Writes the style sheet as one element and reads it back: defaults, theme fonts, styles and list
 * styles, in that order. Paragraph and character formatting is delegated to the props functions,
 * table formatting to the content functions, and list styles to the numbering code. Style ids may
 * be written in a changed form, so reading first installs a table of written and full ids, and
 * only then reads the styles that refer to each other. Extension entries hold the distinctions
 * that the plain attributes lose.
 */
#include "codec-kzx/parts/styles.h"

#include "codec-kzx/parts/numbering.h"
#include "codec-kzx/parts/properties.h"
#include "codec-kzx/parts/tables.h"

#include <algorithm>

namespace codec_kzx::styles {

namespace {

using tavrinel_text_model::styles::Style;
using tavrinel_text_model::styles::StyleKind;
using tavrinel_text_model::styles::TableBorders;
using tavrinel_text_model::styles::ThemeFonts;

bool theme_empty(const ThemeFonts& t) {
    return !t.major_latin && !t.minor_latin && !t.major_east_asia && !t.minor_east_asia && !t.major_cs && !t.minor_cs &&
           t.major_scripts.empty() && t.minor_scripts.empty();
}

// Each script font gets its own element with either "major" or "minor", so a script present in
// both lists appears twice. read_theme also accepts both attributes on one element.
Element theme_el(const ThemeFonts& t) {
    xml::Attrs a;
    auto put = [&](std::string_view name, const std::optional<std::string>& v) {
        if (v) a.text(name, *v);
    };
    put("major", t.major_latin);
    put("minor", t.minor_latin);
    put("major-ea", t.major_east_asia);
    put("minor-ea", t.minor_east_asia);
    put("major-cs", t.major_cs);
    put("minor-cs", t.minor_cs);
    Element fonts = std::move(a).into_el("m:fonts");
    for (const auto& [script, font] : t.major_scripts) {
        xml::Attrs s;
        s.text("script", script);
        s.text("major", font);
        fonts.children.emplace_back(std::move(s).into_el("m:font-script"));
    }
    for (const auto& [script, font] : t.minor_scripts) {
        xml::Attrs s;
        s.text("script", script);
        s.text("minor", font);
        fonts.children.emplace_back(std::move(s).into_el("m:font-script"));
    }
    Element theme{"m:theme"};
    theme.children.emplace_back(std::move(fonts));
    return theme;
}

void read_theme(const Element& theme, ThemeFonts& t) {
    const Element* fonts = theme.child("m:fonts");
    if (!fonts) return;
    xml::Reader r(*fonts);
    t.major_latin = r.text("major");
    t.minor_latin = r.text("minor");
    t.major_east_asia = r.text("major-ea");
    t.minor_east_asia = r.text("minor-ea");
    t.major_cs = r.text("major-cs");
    t.minor_cs = r.text("minor-cs");
    for (const Element& fs : fonts->children_named("m:font-script")) {
        xml::Reader f(fs);
        std::string script = f.text("script").value_or("");
        if (auto major = f.text("major")) t.major_scripts.emplace_back(script, std::move(*major));
        if (auto minor = f.text("minor")) t.minor_scripts.emplace_back(script, std::move(*minor));
    }
}

// Numbering has no word of its own and is written as "paragraph"; style_el adds an extension entry
// that read_style checks first.
std::string_view kind_word(StyleKind k) {
    switch (k) {
        case StyleKind::Character:
            return "character";
        case StyleKind::Table:
            return "table";
        case StyleKind::Paragraph:
        case StyleKind::Numbering:
            break;
    }
    return "paragraph";
}

// Returns nothing when no table property is set, so that style_el adds no empty element.
std::optional<Element> tpr_el(const Style& s) {
    if (!s.cant_split && !s.cell_margins && !s.table_borders) return std::nullopt;
    xml::Attrs a;
    if (s.cant_split) a.set("cant-split", xml::bool_out(*s.cant_split));
    if (s.cell_margins) {
        content::put_margins(*s.cell_margins, a, "cell-margin-");
        // read_tpr looks at the margins only when it finds this marker, so it has to accompany
        // them even if their attributes are present.
        a.x("margins", "1");
    }
    // Borders that are set but equal to the default get a marker in place of a child element.
    // Without it they would read back as unset.
    bool borders_child = s.table_borders && *s.table_borders != TableBorders{};
    if (s.table_borders && !borders_child) a.x("borders", "1");
    Element e = std::move(a).into_el("tb:tpr");
    if (borders_child) e.children.emplace_back(content::table_borders_el(*s.table_borders));
    return e;
}

Element style_el(const Style& s) {
    xml::Attrs a;
    std::string id = xml::style_id_out(s.id);
    // An "h-" at the start signals that the written id may not be the full one, so the full id is
    // stored beside it for install_hashed_ids. The test has to come before the id is moved into
    // the attributes.
    if (id.starts_with("h-")) a.x("id-raw", s.id);
    a.set("id", std::move(id));
    a.set("kind", std::string(kind_word(s.kind)));
    if (s.kind == StyleKind::Numbering) a.x("kind", "numbering");
    if (!s.name.empty()) a.text("name", s.name);
    if (s.based_on) a.set("parent", xml::style_id_out(*s.based_on));
    if (s.next) a.set("next", xml::style_id_out(*s.next));
    if (s.is_default) a.set("default", "1");
    Element e = std::move(a).into_el("m:style");
    if (s.para_props != ParaProps{}) e.children.emplace_back(ppr_el(s.para_props));
    if (s.char_props != CharProps{}) e.children.emplace_back(rpr_el(s.char_props));
    if (auto tpr = tpr_el(s)) e.children.emplace_back(std::move(*tpr));
    return e;
}

// Collects the full id for each style that carries one and makes the table current through
// set_style_ids. The table is replaced on every call, even when no style has such an entry.
void install_hashed_ids(const Element& root) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Element& e : root.children_named("m:style")) {
        auto id = e.attr("id");
        if (!id) continue;
        xml::Reader r(e);
        if (auto raw = r.x("id-raw")) pairs.emplace_back(std::string(*id), std::string(*raw));
    }
    // The stable sort keeps styles with the same written id in document order, so the last of them
    // wins in the insertion below.
    std::ranges::stable_sort(pairs, {}, &std::pair<std::string, std::string>::first);
    xml::StyleIds ids;
    for (auto& [written, full] : pairs) ids.insert_or_assign(std::move(written), std::move(full));
    xml::set_style_ids(std::move(ids));
}

void read_tpr(const Element& tpr, Style& s) {
    xml::Reader r(tpr);
    if (auto v = tpr.attr("cant-split")) s.cant_split = xml::parse_bool(*v);
    if (r.x("margins")) s.cell_margins = content::get_margins(r, "cell-margin-");
    // A child element takes precedence; the marker matters only without one and yields default
    // borders that count as set.
    if (const Element* b = tpr.child("tb:borders"))
        s.table_borders = content::get_table_borders(*b);
    else if (r.x("borders"))
        s.table_borders = TableBorders{};
}

// A style without an id is dropped, since nothing could refer to it. Missing names become empty,
// and an unknown kind reads as a paragraph style.
std::optional<Style> read_style(const Element& e) {
    auto id = e.attr("id");
    if (!id) return std::nullopt;
    xml::Reader r(e);
    Style s;
    s.id = xml::style_id_in(*id);
    s.name = r.text("name").value_or("");
    auto kind = e.attr("kind").value_or("");
    if (auto x = r.x("kind"); x && *x == "numbering")
        s.kind = StyleKind::Numbering;
    else
        s.kind = kind == "table" ? StyleKind::Table : kind == "character" ? StyleKind::Character : StyleKind::Paragraph;
    if (auto v = e.attr("parent")) s.based_on = xml::style_id_in(*v);
    if (auto v = e.attr("next")) s.next = xml::style_id_in(*v);
    if (auto v = e.attr("default")) s.is_default = xml::parse_bool(*v).value_or(false);
    if (const Element* ppr = e.child("t:ppr")) s.para_props = props::get_para(xml::Reader(*ppr));
    if (const Element* rpr = e.child("t:rpr")) s.char_props = props::get_char(xml::Reader(*rpr));
    if (const Element* tpr = e.child("tb:tpr")) read_tpr(*tpr, s);
    return s;
}

}  // namespace

// put_para fills attributes and children separately because into_el consumes the attributes to
// make the element; the children are attached afterwards.
Element ppr_el(const ParaProps& props) {
    xml::Attrs a;
    std::vector<xml::Node> children;
    props::put_para(props, a, children);
    Element e = std::move(a).into_el("t:ppr");
    e.children = std::move(children);
    return e;
}

Element rpr_el(const CharProps& props) {
    xml::Attrs a;
    props::put_char(props, a);
    return std::move(a).into_el("t:rpr");
}

Element styles_el(const StyleSheet& sheet, const std::map<std::uint32_t, AbstractNum>& abstracts) {
    Element root{"m:styles"};
    // If either default differs from an empty one, both elements are written, the unchanged one
    // without content.
    if (sheet.para_defaults != ParaProps{} || sheet.char_defaults != CharProps{}) {
        Element defaults{"m:defaults"};
        defaults.children.emplace_back(ppr_el(sheet.para_defaults));
        defaults.children.emplace_back(rpr_el(sheet.char_defaults));
        root.children.emplace_back(std::move(defaults));
    }
    if (!theme_empty(sheet.theme_fonts)) root.children.emplace_back(theme_el(sheet.theme_fonts));
    for (const auto& [id, style] : sheet.styles) root.children.emplace_back(style_el(style));
    for (const auto& [number, abstract] : abstracts) root.children.emplace_back(list_style_el(number, abstract));
    return root;
}

void read_styles(const Element& root, StyleSheet& sheet, NumberingDefs& numbering) {
    if (const Element* defaults = root.child("m:defaults")) {
        if (const Element* ppr = defaults->child("t:ppr")) sheet.para_defaults = props::get_para(xml::Reader(*ppr));
        if (const Element* rpr = defaults->child("t:rpr")) sheet.char_defaults = props::get_char(xml::Reader(*rpr));
    }
    if (const Element* theme = root.child("m:theme")) read_theme(*theme, sheet.theme_fonts);
    // Has to run before the loop over the styles: read_style resolves "parent" and "next" through
    // the table, and these may name a style that comes later in the document.
    install_hashed_ids(root);
    for (const Element& e : root.children_named("m:style"))
        if (auto style = read_style(e)) sheet.styles.insert_or_assign(style->id, std::move(*style));
    // List styles go into the numbering definitions, not into the sheet, mirroring how styles_el
    // takes them from a separate map.
    for (const Element& e : root.children_named("t:list-style")) read_list_style(e, numbering);
}

}  // namespace codec_kzx::styles
