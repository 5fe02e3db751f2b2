// The rows or columns of an ODF table, gathered through the elements that
// group them.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "codec-odf/error.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::read::tables {

// Grouping may nest this many levels below the table; a deeper one is damage
// or an attack on the stack, not a table anyone made.
inline constexpr std::size_t MAX_GROUPING_DEPTH = 64;

// An element of the wanted name, and whether it sits in the header rows.
using Item = std::pair<const tavrinel_xml::Element*, bool>;

// Appends to `out` every child named `wanted` of `table`, in document order,
// entering the grouping elements; callers start at depth 0, header false.
std::expected<void, OdtError> children(const tavrinel_xml::Element& table, std::string_view wanted, std::size_t depth,
                                       bool header, std::vector<Item>& out);

}  // namespace codec_odf::read::tables
