// Pictures, shapes and preserved drawing objects: the "g:inline" and
// "g:anchor" wrappers with their placement, and the graphic inside.
#pragma once

#include "codec-kzx/parts/content.h"
#include "tavrinel-text-model/content.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_kzx::content {

using tavrinel_text_model::Anchor;
using tavrinel_text_model::ForeignRel;
using tavrinel_text_model::Inline;
using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::CharProps;

// A media key that has no entry in names is written as the source itself.
Element picture_el(const Inline::Picture& picture, const NameMap& names);
Element shape_el(const tavrinel_text_model::Shape& shape, const NameMap& names);
Element foreign_el(const tavrinel_text_model::Foreign& foreign);

// An empty anchor gives an inline wrapper. Set foreign for a graphic element that carries no size
// attributes, or an anchored one loses its size.
Element graphic_ex(const std::optional<Anchor>& anchor, xml::Length width, xml::Length height, const CharProps& props,
                   Element graphic, bool foreign);
void put_coord(xml::Attrs& attrs, std::string_view name, std::optional<Alignment> align, xml::Length offset,
               bool vertical);
std::pair<std::optional<Alignment>, xml::Length> get_coord(const xml::Reader& reader, std::string_view name);
// Empty when the wrapper holds no graphic known here; the caller then adds no item.
std::optional<Inline> read_graphic(const Element& wrapper);

// Empty unless the text holds exactly four integers.
std::optional<std::array<std::int32_t, 4>> image_crop(std::string_view text);
std::string rel_escape(std::string_view text);
// Expects one field already cut out of the list, since it brings the separators back.
std::string rel_unescape(std::string_view text);
std::vector<ForeignRel> read_foreign(std::string_view text);

}  // namespace codec_kzx::content
