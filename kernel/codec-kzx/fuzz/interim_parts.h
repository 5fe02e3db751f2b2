/*
 * Builds one process-wide XmlParts whose hooks map namespace URIs to short prefixes, accept what
 * they are given and leave the document unchanged. It is constructed on the first call to parts()
 * and handed out by const reference afterwards. Of the hooks, only read_meta can report an error,
 * as it parses its bytes.
 */
#pragma once
// The XML parts as the fuzz targets see them: every part is parsed with the
// canonical prefixes and otherwise left unread.
#include "codec-kzx/package/xml_parts.h"

namespace kzx_fuzz {

inline const codec_kzx::XmlParts& parts() {
    static const codec_kzx::XmlParts xml = [] {
        codec_kzx::XmlParts p;
        p.prefix_of = [](std::string_view uri) -> std::optional<std::string_view> {
            if (uri == "urn:quobrix:core:1") return "m";
            if (uri == "urn:quobrix:write:1") return "w";
            if (uri == "urn:quobrix:text:1") return "t";
            if (uri == "urn:quobrix:table:1") return "tb";
            if (uri == "urn:quobrix:graphic:1") return "g";
            if (uri == "http://purl.org/dc/elements/1.1/") return "dc";
            return std::nullopt;
        };
        p.check_odf_field = [](const tavrinel_xml::Element&) -> std::optional<std::string> { return std::nullopt; };
        p.crop_parses = [](std::string_view) { return true; };
        p.reset_style_ids = [] {};
        // Assignment runs right to left, so one empty lambda ends up in three hooks.
        p.read_styles = p.read_settings = p.read_content = [](const tavrinel_xml::Element&,
                                                                tavrinel_text_model::Document&) {};
        p.read_meta = [](std::span<const std::uint8_t> bytes,
                         tavrinel_text_model::Document&) -> std::expected<tavrinel_xml::Element, std::string> {
            // The parser takes characters, hence the cast. No prefix function is passed here, and
            // the parser's own error is replaced by one fixed text.
            auto root = tavrinel_xml::parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            if (!root) return std::unexpected("Invalid metadata XML");
            return std::move(*root);
        };
        p.read_comments = [](const tavrinel_xml::Element&, const tavrinel_xml::Element*,
                             tavrinel_text_model::Document&) {};
        return p;
    }();
    return xml;
}

}  // namespace kzx_fuzz
