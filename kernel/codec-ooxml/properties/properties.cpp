#include "codec-ooxml/properties/properties.h"

namespace codec_ooxml::properties {

std::expected<Import, std::string> Import::read(const opc::Package&) {
    return Import{};
}

void Import::install(tavrinel_text_model::Document&) const {}

std::expected<void, std::string> Import::attach(tavrinel_text_model::Document&) const {
    return {};
}

}  // namespace codec_ooxml::properties
