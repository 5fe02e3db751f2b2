#include "codec-ooxml/docx/stories.h"

namespace codec_ooxml::docx {

void load_headers_footers(const opc::Package&, const std::vector<opc::Relationship>&,
                          std::vector<tavrinel_text_model::Section>&, const std::vector<SectRefs>&,
                          std::vector<std::string>&, const ThemeColors&, const std::shared_ptr<SharedState>&) {}

Notes load_notes(const opc::Package&, const std::string&, std::string_view, std::vector<std::string>&,
                 const ThemeColors&, const std::shared_ptr<SharedState>&) {
    return {};
}

std::map<std::string, tavrinel_text_model::Comment, std::less<>> load_comments(const opc::Package&, const std::string&,
                                                                               const std::vector<opc::Relationship>&,
                                                                               std::vector<std::string>&,
                                                                               const ThemeColors&,
                                                                               const std::shared_ptr<SharedState>&) {
    return {};
}

}  // namespace codec_ooxml::docx
