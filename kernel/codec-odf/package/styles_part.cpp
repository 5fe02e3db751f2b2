/*
 * Builds styles.xml as one string from the document's settings, style sheet, numbering and the
 * sections that start pages. Page layouts and master pages are made first, because header and
 * footer stories run through the `styles` writer, whose collected automatic and common styles are
 * appended later. The common styles come next, then the automatic ones, then the master pages.
 * Names tie the pieces together: "pm" and "M" plus the section index for pages, "L" plus the
 * instance id for lists. One optional outline id decides which numbering goes into the outline
 * style instead of a list style.
 */
#include "codec-odf/package/styles_part.h"

#include <algorithm>
#include <limits>
#include <map>

#include "codec-odf/package/odt_writer.h"
#include "codec-odf/write/lists.h"
#include "codec-odf/write/properties.h"

namespace codec_odf::write {

namespace {

namespace tm = tavrinel_text_model;
using tm::numbering::NumFormat;

// Page set-ups come from other programs' files: sums and differences of
// margins must not wrap.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum can only overflow in the direction of b's sign, so that sign picks the limit: the
    // largest value plus 1 stays the largest value.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t minus(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // Subtracting a negative b moves upwards, so the limits are the other way round than in plus.
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Page numbers without digits of their own count in decimal.
std::string_view page_num_format(const std::optional<NumFormat>& format) {
    // A missing format and one for which num_format has no text both end as "1".
    std::string_view text = format ? num_format(*format) : "";
    return text.empty() ? "1" : text;
}

// The element is written even when the story is absent, only without properties. `space` is in EMU
// and may be negative: with a 20pt margin and a 30pt header distance it is -10pt, and the minimum
// height becomes 0pt.
std::string header_footer_style(std::string_view kind, bool present, std::int64_t space) {
    std::string out = "<style:" + std::string(kind) + "-style>";
    if (present) {
        out += "<style:header-footer-properties fo:min-height=\"" + pt(std::max<std::int64_t>(space, 0)) +
               "\" fo:margin-bottom=\"0pt\" fo:margin-top=\"0pt\"/>";
    }
    return out + "</style:" + std::string(kind) + "-style>";
}

// Decides in layout whether a page margin is split between the margin proper and the header or
// footer area.
bool any(const tm::HeaderFooterSet& set) {
    return set.default_page || set.first_page || set.even_page;
}

// Header or footer stories of one master page: default, even, and with the
// title-page flag the first page, written even when the section has none.
void stories(std::string& out, Writer& styles, std::string_view kind, const tm::HeaderFooterSet& set, bool title_page) {
    if (set.default_page) styles.header_footer(out, kind, "", *set.default_page);
    if (set.even_page) styles.header_footer(out, kind, "-left", *set.even_page);
    if (!title_page) return;
    if (set.first_page) {
        styles.header_footer(out, kind, "-first", *set.first_page);
    } else {
        // The title-page flag asks for a first page of its own. Without this empty story, the
        // first page would show the default header or footer.
        out.append("<style:").append(kind).append("-first><text:p/></style:").append(kind).append("-first>");
    }
}

// `index` is the section's place in the whole section list, so names may skip numbers. The "pm"
// reference has to match the name layout gives for the same index. The display name counts from 1:
// index 0 is "M0", shown as page 1.
std::string master_page(const tm::Section& section, std::size_t index, Writer& styles) {
    const std::string n = std::to_string(index);
    std::string out = "<style:master-page style:name=\"M" + n + "\" style:display-name=\"Страница " +
                      std::to_string(index + 1) + "\" style:page-layout-name=\"pm" + n + "\">";
    stories(out, styles, "header", section.headers, section.title_page);
    stories(out, styles, "footer", section.footers, section.title_page);
    return out + "</style:master-page>";
}

std::string default_style(const tm::Document& doc) {
    const auto& sheet = doc.styles;
    ParaAttrs para = para_attrs(sheet.para_defaults);
    tm::styles::CharProps chars = sheet.char_defaults;
    constexpr tavrinel_core::units::Length TEN_POINTS{127000};
    // The sizes are filled in on a copy, so the document's own defaults stay unset. 127000 EMU at
    // 12700 per point is 10pt, and both the ordinary and the complex-script size get it when
    // missing.
    if (!chars.size) chars.size = TEN_POINTS;
    if (!chars.size_cs) chars.size_cs = TEN_POINTS;
    std::string text = text_attrs(chars, sheet.theme_fonts);
    // The attribute is left out when the setting is absent, which is different from writing
    // "false".
    if (doc.settings.auto_hyphenation) {
        text += std::string(" fo:hyphenate=\"") + (*doc.settings.auto_hyphenation ? "true" : "false") + "\"";
    }
    return "<style:default-style style:family=\"paragraph\"><style:paragraph-properties style:tab-stop-distance=\"" +
           pt(doc.settings.default_tab) + "\"" + para.attrs + ">" + para.tab_stops +
           "</style:paragraph-properties><style:text-properties" + text + "/></style:default-style>";
}

// Whether a numbering instance is numbered as part of the outline.
bool in_outline(const tm::Document& doc, std::uint32_t id, std::optional<std::uint32_t> outline) {
    auto base = doc.numbering.outline_base(id);
    // Base 0 never counts as the outline. Without an outline id the answer is false for every
    // instance, so all of them are treated as ordinary lists.
    return outline && base.valid && base.base != 0 && base.base == *outline;
}

// Writes paragraph and character styles and passes over other kinds. Parent and next references go
// through the same names.style call as the style's own name, which keeps them matching.
std::string common_styles(const tm::Document& doc, const Names& names, std::optional<std::uint32_t> outline) {
    std::string out;
    for (const auto& [id, style] : doc.styles.styles) {
        using tm::styles::StyleKind;
        if (style.kind != StyleKind::Paragraph && style.kind != StyleKind::Character) continue;
        const bool para = style.kind == StyleKind::Paragraph;
        out += "<style:style style:name=\"" + names.style(id) + "\" style:display-name=\"" + esc(style.name) +
               "\" style:family=\"" + (para ? "paragraph" : "text") + "\"";
        if (style.based_on) out += " style:parent-style-name=\"" + names.style(*style.based_on) + "\"";
        if (style.next && para) out += " style:next-style-name=\"" + names.style(*style.next) + "\"";
        // Levels count from 0 in the model and from 1 in ODF: 0 is written as 1 and 8 as 9. A
        // stored 9 or more gives no attribute.
        if (auto level = style.para_props.outline_level; level && *level < 9) {
            out += " style:default-outline-level=\"" + std::to_string(unsigned{*level} + 1) + "\"";
        }
        // The list name is written only for a nonzero id that exists and lies outside the outline.
        // list_styles writes no "L" style for outline instances, so a reference to one would point
        // at nothing.
        if (const auto& ref = style.para_props.numbering; ref && ref->num_id != 0 &&
                                                          doc.numbering.nums.contains(ref->num_id) &&
                                                          !in_outline(doc, ref->num_id, outline)) {
            out += " style:list-style-name=\"L" + std::to_string(ref->num_id) + "\"";
        }
        out += ">";
        if (para) {
            ParaAttrs attrs = para_attrs(whole_spacing(doc.styles, id, style.para_props));
            // An empty properties element is avoided, but tab stops alone are enough to need one,
            // since they are its children.
            if (!attrs.attrs.empty() || !attrs.tab_stops.empty()) {
                out += "<style:paragraph-properties" + attrs.attrs + ">" + attrs.tab_stops +
                       "</style:paragraph-properties>";
            }
        }
        std::string text = text_attrs(style.char_props, doc.styles.theme_fonts);
        if (!text.empty()) out += "<style:text-properties" + text + "/>";
        out += "</style:style>";
    }
    return out;
}

std::string list_styles(const tm::Document& doc, std::optional<std::uint32_t> outline) {
    std::string out;
    // Instances without overrides write their abstract's levels as they are:
    // a long document has many such lists over a few abstracts.
    std::map<std::uint32_t, std::string> plain_levels;
    for (const auto& [id, num] : doc.numbering.nums) {
        // Outline instances are skipped here because outline_style writes their levels. An
        // instance whose abstract is unknown has no levels to write and is skipped too.
        if (in_outline(doc, id, outline)) continue;
        auto abstract = doc.numbering.abstracts.find(num.abstract_id);
        if (abstract == doc.numbering.abstracts.end()) continue;
        out += "<text:list-style style:name=\"L" + std::to_string(id) + "\">";
        // Either kind of override makes the levels this instance's own. Such text must neither be
        // taken from the cache nor put into it, or other lists over the same abstract would get
        // the wrong levels.
        const bool plain = num.level_overrides.empty() && num.start_overrides.empty();
        if (plain) {
            if (auto kept = plain_levels.find(num.abstract_id); kept != plain_levels.end()) {
                out += kept->second;
                out += "</text:list-style>";
                continue;
            }
        }
        // Marks the place after the opening tag, so that the cached text holds the levels alone
        // and not this instance's name.
        const std::size_t levels_from = out.size();
        for (const auto& [n, base] : abstract->second.levels) {
            // Levels 0 to 9 are written. Stopping instead of skipping relies on the levels coming
            // in ascending order.
            if (n >= 10) break;
            auto override = num.level_overrides.find(n);
            tm::numbering::Level level = override != num.level_overrides.end() ? override->second : base;
            // Applied after the level override, so it wins: if the replacing level starts at 1 and
            // the start override is 5, the list starts at 5.
            if (auto start = num.start_overrides.find(n); start != num.start_overrides.end()) {
                level.start = start->second;
            }
            out += list_level(level, n, doc.styles.theme_fonts);
        }
        if (plain) plain_levels.emplace(num.abstract_id, out.substr(levels_from));
        out += "</text:list-style>";
    }
    return out;
}

// Takes the levels 0 to 8, one fewer than a list style. Gives an empty string when there is no
// outline or its abstract is unknown, so the caller can append the result unconditionally.
std::string outline_style(const tm::Document& doc, std::optional<std::uint32_t> outline) {
    if (!outline) return {};
    auto abstract = doc.numbering.abstracts.find(doc.numbering.nums.at(*outline).abstract_id);
    if (abstract == doc.numbering.abstracts.end()) return {};
    constexpr std::string_view NUMBER = "text:list-level-style-number";
    constexpr std::string_view OUTLINE = "text:outline-level-style";
    std::string out = R"(<text:outline-style style:name="TavrinelOutline">)";
    for (const auto& [n, base] : abstract->second.levels) {
        if (n > 8) break;
        // The level is asked for through the instance, not taken from `base`; the abstract's map
        // only tells which levels exist.
        auto level = doc.numbering.level(*outline, n);
        if (!level) continue;
        std::string text = list_level(*level, n, doc.styles.theme_fonts);
        // The list level markup is reused with its element renamed, in the opening and closing
        // tags alike. The search goes on behind each replacement, so inserted text isn't scanned
        // again.
        for (std::size_t at = 0; (at = text.find(NUMBER, at)) != std::string::npos; at += OUTLINE.size()) {
            text.replace(at, NUMBER.size(), OUTLINE);
        }
        out += text;
    }
    return out + "</text:outline-style>";
}

constexpr std::string_view PAGE_PICTURE = "Page_20_picture";

// The page's fill attributes and the child they need. Both forms, as
// LibreOffice writes them: older readers know only the formatting one.
struct PageFill {
    std::string attrs, child;
};

PageFill page_fill(const tm::DocSettings& s, const MediaPaths& paths) {
    PageFill out;
    // A picture whose media key has no path is treated as no picture, and the page falls back to
    // its colour, if it has one.
    const auto path = s.page_picture ? paths.find(s.page_picture->media) : paths.end();
    if (s.page_color) out.attrs = " fo:background-color=\"" + color(*s.page_color) + "\"";
    // With both a picture and a colour, the fill is "bitmap" and the colour is still written in
    // both forms. With a colour alone the fill is "solid"; with neither, attributes and child stay
    // empty.
    if (path != paths.end()) {
        out.attrs += " draw:fill=\"bitmap\" draw:fill-image-name=\"" + std::string(PAGE_PICTURE) +
                     "\" style:repeat=\"repeat\" draw:fill-image-width=\"" + pt(s.page_picture->tile_width) +
                     "\" draw:fill-image-height=\"" + pt(s.page_picture->tile_height) + "\"";
        out.child = "<style:background-image xlink:href=\"" + esc(path->second) +
                    "\" xlink:type=\"simple\" xlink:actuate=\"onLoad\" style:repeat=\"repeat\"/>";
    } else if (s.page_color) {
        out.attrs += " draw:fill=\"solid\"";
    }
    if (s.page_color) out.attrs += " draw:fill-color=\"" + color(*s.page_color) + "\"";
    return out;
}

std::string layout(const tm::Section& section, std::size_t index, const PageFill& fill) {
    const tm::SectionProps& p = section.props;
    const bool header = any(section.headers);
    const bool footer = any(section.footers);
    std::string columns;
    // A single column is the normal page and needs no element.
    if (p.columns >= 2) {
        columns = "<style:columns fo:column-count=\"" + std::to_string(p.columns) + "\" fo:column-gap=\"" +
                  pt(p.column_spacing) + "\">";
        if (p.column_separator) {
            columns += R"(<style:column-sep style:width="0.5pt" style:color="#000000" style:height="100%"/>)";
        }
        columns += "</style:columns>";
    }
    // With a header, the page margin is only the distance to the header, and the rest of the top
    // margin becomes the header's minimum height. A 72pt margin with a 36pt distance gives a 36pt
    // margin and a 36pt header, so the body still starts at 72pt. The footer works the same way,
    // and the gutter is added to the left margin.
    return "<style:page-layout style:name=\"pm" + std::to_string(index) +
           "\"><style:page-layout-properties fo:page-width=\"" + pt(p.page_width) + "\" fo:page-height=\"" +
           pt(p.page_height) + "\" style:print-orientation=\"" + (p.landscape ? "landscape" : "portrait") +
           "\" style:num-format=\"" + esc(page_num_format(p.page_number_format)) + "\" fo:margin-top=\"" +
           pt(header ? p.header_distance : p.margin_top) + "\" fo:margin-bottom=\"" +
           pt(footer ? p.footer_distance : p.margin_bottom) + "\" fo:margin-left=\"" +
           pt(plus(p.margin_left.emu, p.gutter.emu)) + "\" fo:margin-right=\"" + pt(p.margin_right) + "\"" +
           fill.attrs + ">" + fill.child + columns + "</style:page-layout-properties>" +
           header_footer_style("header", header, minus(p.margin_top.emu, p.header_distance.emu)) +
           header_footer_style("footer", footer, minus(p.margin_bottom.emu, p.footer_distance.emu)) +
           "</style:page-layout>";
}

}  // namespace

std::string styles_xml(const tm::Document& doc, std::span<const tm::Section* const> sections,
                       std::span<const std::size_t> page_sections, const Writer& content, Writer& styles) {
    std::string layouts, masters;
    const PageFill fill = page_fill(doc.settings, styles.media_paths);
    // Only sections that start a page get a layout and a master page. `i` indexes `sections`, so
    // every entry of `page_sections` must be below its size.
    for (std::size_t i : page_sections) {
        layouts += layout(*sections[i], i, fill);
        masters += master_page(*sections[i], i, styles);
    }
    const auto outline = outline_id(doc);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ";
    out += PACKAGE_NAMESPACES;
    out += "><office:styles>";
    out += default_style(doc);
    // Every frame's automatic style names this one as its parent.
    out += R"(<style:style style:name="Frame" style:family="graphic"/>)";
    // page_fill sets the child only when the page picture exists and its path was found, so both
    // dereferences below hold. The name has to equal the one in draw:fill-image-name.
    if (!fill.child.empty()) {
        const auto path = styles.media_paths.find(doc.settings.page_picture->media);
        out += "<draw:fill-image draw:name=\"" + std::string(PAGE_PICTURE) + "\" xlink:href=\"" + esc(path->second) +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
    }
    out += common_styles(doc, styles.names, outline);
    out += list_styles(doc, outline);
    out += outline_style(doc, outline);
    // The `content` writer is only read here, so the body must already have been written through
    // it for its common styles to be included.
    out += content.common_styles;
    out += styles.common_styles;
    out += "</office:styles><office:automatic-styles>";
    out += layouts;
    out += styles.autos.xml;
    out += "</office:automatic-styles><office:master-styles>";
    out += masters;
    out += "</office:master-styles></office:document-styles>";
    return out;
}

}  // namespace codec_odf::write
