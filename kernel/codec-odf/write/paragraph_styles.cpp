// The one automatic paragraph style that gives a paragraph the look of its
// layered formatting (table style, list level, direct formatting) on top of
// its common style, and the named heading styles of outline levels.
#include "codec-odf/default_list.h"
#include "codec-odf/write/properties.h"
#include "codec-odf/write/writer.h"

namespace codec_odf::write {

using tavrinel_text_model::CharProps;
using tavrinel_text_model::Inline;
using tavrinel_text_model::ParaProps;
using tavrinel_text_model::styles::StyleId;

namespace {

// Markers and empty runs take no room: a paragraph of only these shows its
// mark's formatting.
bool content_free(const tavrinel_text_model::Paragraph& p) {
    for (const Inline& in : p.inlines) {
        if (const auto* t = in.as<Inline::Text>()) {
            if (!t->text.empty()) return false;
            continue;
        }
        std::size_t tag = in.tag();
        bool marker =
            tag >= Inline::Value(Inline::FieldStart{}).index() && tag <= Inline::Value(Inline::RevisionEnd{}).index();
        if (!marker) return false;
    }
    return true;
}

// The properties of `b` that differ from `a`.
CharProps differing(const tavrinel_text_model::styles::ResolvedChar& a,
                    const tavrinel_text_model::styles::ResolvedChar& b) {
    CharProps out;
    if (a.font != b.font) out.fonts = tavrinel_text_model::styles::FontSet{.ascii = b.font, .high_ansi = b.font};
    if (a.size != b.size) out.size = b.size;
    if (a.size_cs != b.size_cs) out.size_cs = b.size_cs;
    if (a.kern != b.kern) out.kern = b.kern;
    if (a.bold != b.bold) out.bold = b.bold;
    if (a.bold_cs != b.bold_cs) out.bold_cs = b.bold_cs;
    if (a.italic != b.italic) out.italic = b.italic;
    if (a.italic_cs != b.italic_cs) out.italic_cs = b.italic_cs;
    if (a.underline != b.underline) out.underline = b.underline;
    if (a.strike != b.strike) out.strike = b.strike;
    if (a.caps != b.caps) out.caps = b.caps;
    if (a.hidden != b.hidden) out.hidden = b.hidden;
    if (a.color != b.color && b.color) out.color = b.color;
    if (a.highlight != b.highlight) out.highlight = b.highlight;
    if (a.lang != b.lang && b.lang) out.lang = b.lang;
    if (a.position != b.position) out.position = b.position;
    if (a.vert_align != b.vert_align) out.vert_align = b.vert_align;
    if (a.rtl != b.rtl) out.rtl = b.rtl;
    return out;
}

}  // namespace

std::string Writer::para_style(const Paragraph& p, std::string_view extra_attrs,
                               const std::optional<std::string>& master_page) {
    // The name depends only on what the memo keeps (the writer's own tables
    // only grow, and give a name asked again the same answer); the mark
    // counts only for a paragraph without content.
    StyleId context = table_context();
    const bool free = content_free(p);
    for (const auto& memo : para_style_memo_) {
        if (memo && same_key(memo->table, context) && memo->para == p.style && memo->direct == p.props &&
            memo->mark.has_value() == free && (!free || *memo->mark == p.mark) && memo->extra_attrs == extra_attrs &&
            memo->master_page == master_page)
            return memo->name;
    }
    std::string name = para_style_uncached(p, extra_attrs, master_page);
    para_style_memo_[para_style_memo_next_] =
        ParaStyleMemo{key_of(context),          p.style,     p.props, free ? std::optional(p.mark) : std::nullopt,
                      std::string(extra_attrs), master_page, name};
    para_style_memo_next_ = (para_style_memo_next_ + 1) % para_style_memo_.size();
    return name;
}

std::string Writer::para_style_uncached(const Paragraph& p, std::string_view extra_attrs,
                                        const std::optional<std::string>& master_page) {
    const auto& sheet = doc.styles;
    StyleId style = p.style ? StyleId(*p.style) : std::nullopt;
    std::optional<std::string> parent = p.style ? std::optional(names.style(*p.style)) : default_para_style;

    auto numbered = numbering_of(p);
    auto outline = numbered ? outline_of(p) : std::nullopt;
    // A style at the heading's outline level, or at none, leaves the
    // heading's own level to number it: only a style at another level needs
    // one of that level beneath the heading, else LibreOffice numbers it at
    // the style's level. Adding a style otherwise would put a name among the
    // user's styles that the file never had.
    const auto style_level =
        outline ? sheet.cascade_para_in(std::nullopt, style, nullptr, ParaProps{}).outline_level : std::nullopt;
    if (outline && style_level && *style_level != outline->second) {
        auto key = std::make_pair(parent, outline->second);
        auto found = outline_heading_styles.find(key);
        if (found == outline_heading_styles.end()) {
            auto used = [&](const std::string& name) {
                if (names.style_taken(name)) return true;
                for (const auto& [k, v] : outline_heading_styles) {
                    if (v == name) return true;
                }
                return false;
            };
            std::size_t k = outline_heading_styles.size() + 1;
            std::string candidate;
            while (used(candidate = autos.prefix + "TavrinelOutlineHeading" + std::to_string(k))) ++k;
            common_styles.append("<style:style style:name=\"").append(candidate);
            common_styles.append("\" style:family=\"paragraph\" style:default-outline-level=\"");
            common_styles.append(std::to_string(unsigned{outline->second} + 1)).append("\"");
            if (parent) common_styles.append(" style:parent-style-name=\"").append(*parent).append("\"");
            common_styles.append("/>");
            found = outline_heading_styles.emplace(key, candidate).first;
        }
        parent = found->second;
    }

    // What the paragraph writes: its direct formatting, plus what the list
    // level and the table style give that ODF styles cannot carry.
    ParaProps set = p.props;
    StyleId context = table_context();
    std::optional<tavrinel_text_model::numbering::Level> level;
    if (numbered) level = doc.numbering.level(numbered->first, numbered->second);
    if (context || level) {
        auto a = cascade(std::nullopt, style, nullptr, p.props);
        auto b = cascade(context, style, level ? &level->para_props : nullptr, p.props);
        if (b.props.align != a.props.align) set.align = b.props.align;
        if (b.props.bidi != a.props.bidi) set.bidi = b.props.bidi;
    }
    CharProps context_chars;
    if (context) {
        auto with = resolve(context, style, p.props);
        auto without = resolve(std::nullopt, style, p.props);
        if (with.indent_left != without.indent_left) set.indent_left = with.indent_left;
        if (with.indent_right != without.indent_right) set.indent_right = with.indent_right;
        if (with.indent_first != without.indent_first) set.indent_first = with.indent_first;
        if (with.space_before != without.space_before) set.space_before = with.space_before;
        if (with.space_after != without.space_after) set.space_after = with.space_after;
        if (with.line != without.line) set.line = with.line;
        if (with.keep_next != without.keep_next) set.keep_next = with.keep_next;
        if (with.keep_lines != without.keep_lines) set.keep_lines = with.keep_lines;
        if (with.contextual_spacing != without.contextual_spacing) set.contextual_spacing = with.contextual_spacing;
        context_chars = differing(resolve_char(std::nullopt, style, {}), resolve_char(context, style, {}));
    }
    set = whole_spacing(sheet, style, set);
    ParaAttrs converted = para_attrs(set);
    converted.attrs += extra_attrs;

    std::string style_attrs;
    if (parent) style_attrs.append(" style:parent-style-name=\"").append(*parent).append("\"");
    if (master_page) style_attrs.append(" style:master-page-name=\"").append(*master_page).append("\"");
    // A list of no style stays one: each program draws its own default.
    bool list_style = numbered && !outline && !is_default_list(doc.numbering, numbered->first);
    if (list_style)
        style_attrs.append(" style:list-style-name=\"L").append(std::to_string(numbered->first)).append("\"");

    CharProps chars = context_chars;
    if (content_free(p)) chars.overlay(p.mark);
    std::string text = text_attrs(chars, sheet.theme_fonts);

    if (converted.attrs.empty() && converted.tab_stops.empty() && text.empty() && !master_page && !list_style) {
        return parent.value_or(std::string());
    }
    std::string children =
        "<style:paragraph-properties" + converted.attrs + ">" + converted.tab_stops + "</style:paragraph-properties>";
    if (!text.empty()) children += "<style:text-properties" + text + "/>";
    return autos.get("paragraph", "P", style_attrs, children);
}

}  // namespace codec_odf::write
