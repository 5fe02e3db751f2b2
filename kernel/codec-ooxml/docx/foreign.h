// What the reader keeps without modelling it: elements as XML with their
// relationships, and parts no reader understood.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

// The whole element as XML; its relationship references renamed "rIdF1",
// "rIdF2", ... in the order first met, so it can be written into any part.
std::optional<tavrinel_text_model::Foreign> foreign_of(const tavrinel_xml::Element& e,
                                                       tavrinel_text_model::ForeignKind kind, const Ctx& ctx,
                                                       tavrinel_text_model::Length width,
                                                       tavrinel_text_model::Length height,
                                                       std::optional<tavrinel_text_model::Anchor> anchor,
                                                       const tavrinel_text_model::CharProps& props);

// Kept parts stop at this many entries or bytes (relationships parts not
// counted in the bytes).
inline constexpr size_t MAX_KEPT_PARTS = 4096;
inline constexpr uint64_t MAX_KEPT_BYTES = uint64_t{64} << 20;

struct KeptParts {
    std::map<std::string, tavrinel_text_model::RawPart, std::less<>> parts;
    // The first part a limit kept out; what was gathered before it stays.
    std::optional<std::string> left_out;
};

// A part an earlier step read through `checked_part`, with its bytes.
struct HeldPart {
    std::string_view name;
    std::span<const uint8_t> bytes;
};

// The package's property and thumbnail parts, the main part's custom XML,
// font table, web settings and glossary, the given names, and everything
// their relationships reach. `held` parts are not unpacked again.
KeptParts foreign_parts(const opc::Package& package, std::string_view main_part,
                        const std::vector<std::string>& targets, std::span<const HeldPart> held = {});

namespace foreign_targets {
// Appends the internal targets of the kept inlines of the blocks, text boxes
// and table cells included, duplicates and all.
void walk(const std::vector<tavrinel_text_model::Block>& blocks, std::vector<std::string>& out);
// Every story's kept targets, sorted by bytes, each once.
std::vector<std::string> of(const tavrinel_text_model::Document& document);
}  // namespace foreign_targets

// By the name's extension; "application/octet-stream" for any other.
std::string content_type_of(std::string_view name);

// A relationship type without the common Transitional prefix.
std::string short_rel_type(std::string_view type);

}  // namespace codec_ooxml::docx
