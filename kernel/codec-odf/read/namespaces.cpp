/*
 * Looks a namespace URI up in the NAMESPACES table and hands that same lookup to the XML parser as
 * one shared mapper.
 */
#include "codec-odf/read/namespaces.h"

namespace codec_odf::read {

std::optional<std::string_view> prefix(std::string_view uri) {
    for (const auto& [ns, p] : NAMESPACES) {
        if (ns == uri) return p;
    }
    return std::nullopt;
}

const tavrinel_xml::PrefixMapper& prefix_mapper() {
    static const tavrinel_xml::PrefixMapper mapper = [](std::string_view uri) { return prefix(uri); };
    return mapper;
}

}  // namespace codec_odf::read
