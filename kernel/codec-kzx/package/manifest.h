#pragma once
// "manifest.xml", listing every part with its type, size and SHA-256, and
// "foreign/ooxml/index.xml", listing the preserved DOCX parts.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codec-kzx/package/part.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

namespace codec_kzx {

tavrinel_xml::Element manifest_element(const std::vector<Part>& parts, const WriteOptions& options);

// What a reader takes from a manifest: per part path, the media type and
// the lower-cased digest, each when given.
struct Manifest {
    std::map<std::string, std::string, std::less<>> types;
    std::map<std::string, std::string, std::less<>> digests;
};
Manifest read_manifest(const tavrinel_xml::Element& root);

tavrinel_xml::Element foreign_index_element(
    const std::map<std::string, tavrinel_text_model::RawPart, std::less<>>& raw_parts);

}  // namespace codec_kzx
