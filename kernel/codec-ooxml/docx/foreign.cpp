#include "codec-ooxml/docx/foreign.h"

#include "tavrinel-base/ascii.h"

namespace codec_ooxml::docx {

std::optional<tavrinel_text_model::Foreign> foreign_of(const tavrinel_xml::Element&, tavrinel_text_model::ForeignKind,
                                                       const Ctx&, tavrinel_text_model::Length,
                                                       tavrinel_text_model::Length,
                                                       std::optional<tavrinel_text_model::Anchor>,
                                                       const tavrinel_text_model::CharProps&) {
    return std::nullopt;
}

std::map<std::string, tavrinel_text_model::RawPart, std::less<>> foreign_parts(const opc::Package&, std::string_view,
                                                                               const std::vector<std::string>&) {
    return {};
}

std::vector<std::string> foreign_targets(const tavrinel_text_model::Document&) {
    return {};
}

std::string content_type_of(std::string_view name) {
    const auto dot = name.rfind('.');
    const std::string ext = tavrinel_base::ascii::to_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"},   {"tif", "image/tiff"},    {"tiff", "image/tiff"}, {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"}, {"svg", "image/svg+xml"},
    };
    for (const auto& [e, type] : TYPES)
        if (ext == e) return std::string(type);
    return "application/octet-stream";
}

}  // namespace codec_ooxml::docx
