// The stories beside the body: headers and footers, footnotes and endnotes,
// comments. None reports a part it cannot use; it is read as absent.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace codec_ooxml::docx {

using BlockList = std::vector<tavrinel_text_model::Block>;

// Every section holds its own copy of the headers and footers it inherits,
// so a large header and many sections multiply. The total of the copied
// parts' sizes is held under this, some thousand times what real documents
// copy, so a hostile file fails cleanly instead of exhausting memory.
inline constexpr uint64_t MAX_HEADER_FOOTER_COPIES = uint64_t{256} << 20;

struct HeaderFooterOverflow {
    std::string part;  // the header or footer whose copy crossed the total
    bool operator==(const HeaderFooterOverflow&) const = default;
};

std::expected<void, HeaderFooterOverflow> load_headers_footers(
    const opc::Package& package, const std::vector<opc::Relationship>& main_rels,
    std::vector<tavrinel_text_model::Section>& sections, const std::vector<SectRefs>& refs,
    std::vector<std::string>& media_targets, const ThemeColors& colors, const std::shared_ptr<SharedState>& shared);

struct Notes {
    std::map<std::string, BlockList, std::less<>> notes;
    std::optional<BlockList> separator;
};
// `element` is "w:footnote" or "w:endnote".
Notes load_notes(const opc::Package& package, const std::string& part, std::string_view element,
                 std::vector<std::string>& media_targets, const ThemeColors& colors,
                 const std::shared_ptr<SharedState>& shared);

// Parents and done flags come from the comments-extended part the main
// part relates; a parent link that would close a loop is dropped.
std::map<std::string, tavrinel_text_model::Comment, std::less<>> load_comments(
    const opc::Package& package, const std::string& part, const std::vector<opc::Relationship>& main_rels,
    std::vector<std::string>& media_targets, const ThemeColors& colors, const std::shared_ptr<SharedState>& shared);

}  // namespace codec_ooxml::docx
