// A plain package around what the body writers write, so that our reader and
// other programs can read it back: automatic styles and body in the content
// part; common styles, list styles, one page layout and master page per
// section with its headers and footers in the styles part.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "codec-odf/write/changes.h"
#include "codec-odf/write/lists.h"
#include "codec-odf/write/properties.h"
#include "codec-odf/write/writer.h"
#include "read_support.h"
#include "tavrinel-archive/zip.h"

namespace write_package {

using namespace tavrinel_text_model;
using namespace codec_odf::write;

// The reader tests' namespaces and those of annotations, meta and marker styles.
inline const std::string NAMESPACES =
    std::string(read_support::NS) +
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")"
    R"( xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0" office:version="1.3")";

struct Parts {
    std::string content;
    std::string styles;
    std::vector<std::uint8_t> package;
};

inline std::string common_styles(const Document& doc, const Names& names) {
    std::string out = R"(<style:style style:name="Frame" style:family="graphic"/>)";
    for (const auto& [id, s] : doc.styles.styles) {
        if (s.kind != styles::StyleKind::Paragraph && s.kind != styles::StyleKind::Character) continue;
        bool para = s.kind == styles::StyleKind::Paragraph;
        out += "<style:style style:name=\"" + names.style(id) + "\" style:display-name=\"" + esc(s.name) +
               "\" style:family=\"" + (para ? "paragraph" : "text") + "\"";
        if (s.based_on) out += " style:parent-style-name=\"" + names.style(*s.based_on) + "\"";
        if (para && s.para_props.outline_level && *s.para_props.outline_level < 9) {
            out += " style:default-outline-level=\"" + std::to_string(*s.para_props.outline_level + 1) + "\"";
        }
        out += ">";
        if (para) {
            ParaAttrs a = para_attrs(whole_spacing(doc.styles, id, s.para_props));
            if (!a.attrs.empty() || !a.tab_stops.empty()) {
                out += "<style:paragraph-properties" + a.attrs + ">" + a.tab_stops + "</style:paragraph-properties>";
            }
        }
        std::string t = text_attrs(s.char_props, doc.styles.theme_fonts);
        if (!t.empty()) out += "<style:text-properties" + t + "/>";
        out += "</style:style>";
    }
    auto outline = outline_id(doc);
    for (const auto& [id, num] : doc.numbering.nums) {
        auto abs = doc.numbering.abstracts.find(num.abstract_id);
        if (abs == doc.numbering.abstracts.end()) continue;
        out += "<text:list-style style:name=\"L" + std::to_string(id) + "\">";
        for (const auto& [n, l] : abs->second.levels) {
            if (n > 9) continue;
            if (auto level = doc.numbering.level(id, n)) out += list_level(*level, n, doc.styles.theme_fonts);
        }
        out += "</text:list-style>";
    }
    if (outline) {
        out += R"(<text:outline-style style:name="TavrinelOutline">)";
        const auto& abs = doc.numbering.abstracts.at(doc.numbering.nums.at(*outline).abstract_id);
        for (const auto& [n, l] : abs.levels) {
            if (n > 8) continue;
            auto level = doc.numbering.level(*outline, n);
            if (!level) continue;
            std::string text = list_level(*level, n, doc.styles.theme_fonts);
            for (std::size_t at; (at = text.find("text:list-level-style-number")) != std::string::npos;) {
                text.replace(at, 28, "text:outline-level-style");
            }
            out += text;
        }
        out += "</text:outline-style>";
    }
    return out;
}

// The content and styles parts alone.
inline Parts xml(const Document& doc, const MediaPaths& media = {}) {
    Names names(doc);
    Writer content(doc, "", media, names);
    std::string body;
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        content.blocks(body, doc.sections[i].blocks, "M" + std::to_string(i), doc.sections[i].props.page_number_start);
    }
    if (doc.sections.empty()) body = "<text:p/>";
    Writer styles(doc, "M", media, names);
    std::string layouts, masters;
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        std::string n = std::to_string(i);
        layouts += "<style:page-layout style:name=\"pm" + n + "\"><style:page-layout-properties fo:page-width=\"" +
                   pt(s.props.page_width) + "\" fo:page-height=\"" + pt(s.props.page_height) + "\" fo:margin-top=\"" +
                   pt(s.props.margin_top) + "\" fo:margin-bottom=\"" + pt(s.props.margin_bottom) +
                   "\" fo:margin-left=\"" + pt(s.props.margin_left) + "\" fo:margin-right=\"" +
                   pt(s.props.margin_right) + "\"/></style:page-layout>";
        masters += "<style:master-page style:name=\"M" + n + "\" style:page-layout-name=\"pm" + n + "\">";
        if (s.headers.default_page) styles.header_footer(masters, "header", "", *s.headers.default_page);
        if (s.footers.default_page) styles.header_footer(masters, "footer", "", *s.footers.default_page);
        masters += "</style:master-page>";
    }
    Parts parts;
    std::vector<std::string> regions = content.revisions;
    parts.content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" + std::string(NAMESPACES) +
                    "><office:automatic-styles>" + content.autos.xml +
                    "</office:automatic-styles><office:body><office:text>" + tracked_changes(regions) + body +
                    "</office:text></office:body></office:document-content>";
    parts.styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" + std::string(NAMESPACES) +
                   "><office:styles>" + common_styles(doc, names) + content.common_styles + styles.common_styles +
                   "</office:styles><office:automatic-styles>" + layouts + styles.autos.xml +
                   "</office:automatic-styles><office:master-styles>" + masters +
                   "</office:master-styles></office:document-styles>";
    return parts;
}

// The parts zipped with the mimetype, the pictures and a manifest.
inline Parts write(const Document& doc, const MediaPaths& media = {}) {
    Parts parts = xml(doc, media);
    auto bytes = [](std::string_view s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    std::string manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)";
    for (const auto& [key, path] : media) {
        manifest += "<manifest:file-entry manifest:full-path=\"" + esc(path) + "\" manifest:media-type=\"" +
                    esc(doc.media.at(key).content_type) + "\"/>";
    }
    manifest += "</manifest:manifest>";
    tavrinel_archive::zip::ZipWriter zip;
    (void)zip.add("mimetype", bytes("application/vnd.oasis.opendocument.text"), false);
    (void)zip.add("content.xml", bytes(parts.content), true);
    (void)zip.add("styles.xml", bytes(parts.styles), true);
    for (const auto& [key, path] : media) (void)zip.add(path, doc.media.at(key).data, false);
    (void)zip.add("META-INF/manifest.xml", bytes(manifest), true);
    parts.package = std::move(zip).finish();
    return parts;
}

}  // namespace write_package
