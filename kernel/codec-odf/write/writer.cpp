#include "codec-odf/write/writer.h"

namespace codec_odf::write {

std::string Autos::get(std::string_view family, std::string_view style_prefix, std::string_view attrs,
                       std::string_view children) {
    std::string key;
    key.reserve(family.size() + attrs.size() + children.size() + 2);
    key.append(family).append("|").append(attrs).append("|").append(children);
    if (auto found = by_key.find(key); found != by_key.end()) return found->second;
    auto counter = counters.find(style_prefix);
    if (counter == counters.end()) counter = counters.emplace(std::string(style_prefix), 0).first;
    ++counter->second;
    std::string name = prefix + std::string(style_prefix) + std::to_string(counter->second);
    xml.append("<style:style style:name=\"").append(name).append("\" style:family=\"").append(family).append("\"");
    xml.append(attrs).append(">").append(children).append("</style:style>");
    by_key.emplace(std::move(key), name);
    return name;
}

Writer::Writer(const tavrinel_text_model::Document& d, std::string prefix, const MediaPaths& media, Names n)
    : doc(d), media_paths(media), names(std::move(n)) {
    autos.prefix = std::move(prefix);
    for (const auto& [id, style] : doc.styles.styles) {
        if (style.kind == tavrinel_text_model::styles::StyleKind::Paragraph && style.is_default) {
            default_para_style = names.style(id);
            break;
        }
    }
}

Writer::Writer(const tavrinel_text_model::Document& d, std::string prefix, const MediaPaths& media)
    : Writer(d, std::move(prefix), media, Names(d)) {}

}  // namespace codec_odf::write
