// Lists: which list kind a paragraph is in, the head each list command gives
// a paragraph, and the definitions a new list starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::lists {

namespace tm = tavrinel_text_model;
using tm::styles::NumRef;

enum class ListKind : std::uint8_t { None = 0, Bullet = 1, Numbered = 2 };

// Levels run 0 to 8; each indents half an inch more, with a hanging first line.
inline constexpr std::uint8_t MAX_LEVEL = 8;
inline constexpr std::int64_t INDENT_STEP = 457200;     // EMU, half an inch
inline constexpr std::int64_t HANGING_FIRST = -228600;  // EMU, a quarter inch

// The list reference the paragraph's style chain and own properties give,
// when it names an existing instance (not 0).
std::optional<NumRef> list_ref(const tm::Document& doc, const path::ParaPath& para);
ListKind kind_of(const tm::Document& doc, std::uint32_t num, std::uint8_t level);

// The nine levels of a new bulleted or numbered definition.
tm::numbering::AbstractNum new_definition(ListKind kind);

// The smallest id from 1 up that the map does not use; none when all are.
template <class Map>
std::optional<std::uint32_t> free_id(const Map& map) {
    std::uint32_t id = 1;
    for (const auto& [used, _] : map) {
        if (used < id) continue;
        if (used != id) break;
        if (id == UINT32_MAX) return std::nullopt;
        id += 1;
    }
    return id;
}

// The first instance equal to the candidate in every field, in id order.
std::optional<std::uint32_t> equal_instance(const tm::numbering::NumberingDefs& defs, const tm::numbering::Num& num);

using HeadChange = std::pair<path::ParaPath, op::ParaHead>;

// The new heads of the paragraphs that change, in the order given; paths
// that name no paragraph are passed over.
// Putting into a list (`target` to continue one, else `new_num`) or, with
// `on` false, taking out of one.
std::vector<HeadChange> set_list_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras, bool on,
                                       std::optional<NumRef> target, std::uint32_t new_num);
std::vector<HeadChange> level_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras,
                                    std::int8_t delta);
std::vector<HeadChange> restart_heads(const tm::Document& doc, const std::vector<path::ParaPath>& paras,
                                      std::uint32_t list, std::uint32_t new_num);

}  // namespace tavrinel_edit::editor::lists
