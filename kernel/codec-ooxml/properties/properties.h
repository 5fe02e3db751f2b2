// The import of document properties with the verbatim source our own writer
// carries. Not read yet: the import gathers nothing and attaches nothing.
#pragma once

#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"

#include <expected>
#include <string>

namespace codec_ooxml::properties {

struct Import {
    static std::expected<Import, std::string> read(const opc::Package& package);
    void install(tavrinel_text_model::Document& document) const;
    std::expected<void, std::string> attach(tavrinel_text_model::Document& document) const;
};

}  // namespace codec_ooxml::properties
