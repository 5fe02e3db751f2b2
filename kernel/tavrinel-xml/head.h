// The first children of a document's root, for a reader that takes no more
// than a fixed number of records from a part: the rest of the text is never
// built into a tree, so its size costs no memory.
#pragma once

#include <cstddef>

#include "tavrinel-xml/parser.h"

namespace tavrinel_xml {

struct Head {
    ParseResult tree;
    bool cut = false;  // the root had more children than were read
};

// Plain mode up to the start tag of the root's child after the first
// `max_root_children`, as if the text ended there.
Head parse_head(std::string_view bytes, std::size_t max_root_children, const PrefixMapper& mapper = {});

}  // namespace tavrinel_xml
