// The content part: sections with their page set-up, headers and footers,
// notes, numbering instances, the block level shared by every story, and
// the stored form of the element trees that preserved fields keep.
#pragma once

#include "codec-kzx/parts/vocabulary.h"
#include "tavrinel-text-model/document.h"

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_kzx::content {

using tavrinel_text_model::Block;
using tavrinel_text_model::Document;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::Section;
using xml::Element;

// Media key in the model to its name in the package.
using NameMap = std::map<std::string, std::string, std::less<>>;

Element document_el(const Document& doc, const NameMap& names);
void read_document(const Element& root, Document& doc);
Section read_section(const Element& element);

void put_blocks(Element& parent, const std::vector<Block>& blocks, const NameMap& names);
std::vector<Block> read_blocks(const Element& element);
Paragraph read_para(const Element& element);

// Field format trees: 32 levels below the first node, 256 attributes per
// node, and one node budget shared by a field's trees.
inline constexpr std::size_t FORMAT_MAX_DEPTH = 32;
inline constexpr std::size_t FORMAT_MAX_ATTRS = 256;
inline constexpr std::size_t FORMAT_NODE_BUDGET = 4096;

Element format_node_el(const Element& tree);
std::expected<Element, std::string> format_node(const Element& element, std::size_t depth, std::size_t& budget);
std::expected<std::pair<std::string, std::string>, std::string> metadata_attr(const Element& element);

}  // namespace codec_kzx::content
