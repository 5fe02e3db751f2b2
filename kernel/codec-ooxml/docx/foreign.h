// What the reader keeps without modelling it: elements as XML with their
// relationships, and parts no reader understood. Keeping comes with the
// preservation work; until then nothing is kept, but media get their types.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

std::optional<tavrinel_text_model::Foreign> foreign_of(const tavrinel_xml::Element& e,
                                                       tavrinel_text_model::ForeignKind kind, const Ctx& ctx,
                                                       tavrinel_text_model::Length width,
                                                       tavrinel_text_model::Length height,
                                                       std::optional<tavrinel_text_model::Anchor> anchor,
                                                       const tavrinel_text_model::CharProps& props);
std::map<std::string, tavrinel_text_model::RawPart, std::less<>> foreign_parts(const opc::Package& package,
                                                                               std::string_view main_part,
                                                                               const std::vector<std::string>& targets);
std::vector<std::string> foreign_targets(const tavrinel_text_model::Document& document);
// By the name's extension; "application/octet-stream" for any other.
std::string content_type_of(std::string_view name);

}  // namespace codec_ooxml::docx
