// The stories beside the body: headers and footers, footnotes and endnotes,
// comments. Not read yet: sections keep no headers and the maps stay empty.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace codec_ooxml::docx {

using BlockList = std::vector<tavrinel_text_model::Block>;

void load_headers_footers(const opc::Package& package, const std::vector<opc::Relationship>& main_rels,
                          std::vector<tavrinel_text_model::Section>& sections, const std::vector<SectRefs>& refs,
                          std::vector<std::string>& media_targets, const ThemeColors& colors,
                          const std::shared_ptr<SharedState>& shared);

struct Notes {
    std::map<std::string, BlockList, std::less<>> notes;
    std::optional<BlockList> separator;
};
Notes load_notes(const opc::Package& package, const std::string& part, std::string_view element,
                 std::vector<std::string>& media_targets, const ThemeColors& colors,
                 const std::shared_ptr<SharedState>& shared);

std::map<std::string, tavrinel_text_model::Comment, std::less<>> load_comments(
    const opc::Package& package, const std::string& part, const std::vector<opc::Relationship>& main_rels,
    std::vector<std::string>& media_targets, const ThemeColors& colors, const std::shared_ptr<SharedState>& shared);

}  // namespace codec_ooxml::docx
