// The reader context of one story part (the body, a notes, comments, header
// or footer part) and the reading state every story of one read shares.
#pragma once

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/run_props.h"
#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/content.h"
#include "tavrinel-xml/element.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace codec_ooxml::docx {

// dk1, lt1, dk2, lt2, accent1 to accent6, hlink, folHlink as 0xRRGGBB.
using ThemeColors = std::array<uint32_t, 12>;
inline constexpr ThemeColors DEFAULT_THEME_COLORS = {0x000000, 0xFFFFFF, 0x1F497D, 0xEEECE1, 0x4F81BD, 0xC0504D,
                                                     0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};

struct SectRefs {
    std::vector<std::pair<std::string, std::string>> headers;  // (type, relationship id)
    std::vector<std::pair<std::string, std::string>> footers;
    bool title_page = false;
    bool operator==(const SectRefs&) const = default;
};

// The references and title-page switch of a "w:sectPr"'s children.
SectRefs sect_refs(Nodes children);

// One complex field being read.
struct FieldState {
    tavrinel_text_model::CharProps props;
    std::string instruction;
    uint8_t phase = 0;  // 0 instruction, 1 result
    bool locked = false;
    bool dirty = false;
    bool hidden = false;
    bool emitted = false;
    uint8_t kind = 2;  // 0 page number, 1 page count, 2 other
};

struct SharedState {
    alignment_intent::Observations observations;
    bool logical_alignment = false;
    bool even_and_odd_headers = false;
    // Character styles that only mark link runs for other programs (see
    // link_look): read as no style on the runs inside a link.
    std::set<std::string, std::less<>> link_looks;
    // Pictures of VML groups that could not be placed (kept in the group only).
    size_t unplaced_group_pictures = 0;
};

struct Ctx {
    std::vector<std::string> media_targets;
    std::vector<SectRefs> sect_refs;
    std::vector<FieldState> fields;
    std::vector<tavrinel_text_model::Inline> pending;
    uint64_t pending_takes = 0;  // how often a paragraph took the pending markers
    // The paragraph whose inlines are being read, and whether a bookmark
    // start stood directly in it: only then can it carry a token.
    const tavrinel_xml::Element* paragraph = nullptr;
    bool paragraph_starts = false;
    std::optional<tavrinel_xml::Element> final_sect_pr;
    std::shared_ptr<SharedState> shared;
    const std::vector<opc::Relationship>* rels = nullptr;
    std::unordered_map<std::string, std::vector<tavrinel_text_model::Block>> chunks;
    ThemeColors theme_colors = DEFAULT_THEME_COLORS;
    bool in_hyperlink = false;
    // The part's VML shape types by id: Word defines each once, in the first
    // drawing that uses it, and a drawing read into the model drops it.
    std::map<std::string, tavrinel_xml::Element, std::less<>> shape_types;

    static Ctx make(const std::vector<opc::Relationship>& rels, const ThemeColors& colors,
                    std::shared_ptr<SharedState> shared);
};

}  // namespace codec_ooxml::docx
