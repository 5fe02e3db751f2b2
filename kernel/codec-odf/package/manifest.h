// The prolog of a manifest: older producers start it with a DOCTYPE naming
// an external DTD, which our parser refuses. The scan finds that one
// declaration, so the reader can blank it out and parse the rest, and
// refuses any DOCTYPE that would change what the document means.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "codec-odf/error.h"

namespace codec_odf::read::manifest {

// A purely external DOCTYPE: bytes [begin, end) from its "<" to just past
// its ">", and the root name it declares.
struct Declaration {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string root;
    bool operator==(const Declaration&) const = default;
};

// Nothing when the prolog holds no DOCTYPE.
std::expected<std::optional<Declaration>, OdtError> external_declaration(std::string_view text);

// One quoted identifier at `pos`; `pos` ends past its closing quote.
std::expected<std::string_view, OdtError> literal(std::string_view text, std::size_t& pos);

// At least one white-space character at `pos`; `pos` ends past all of them.
std::expected<void, OdtError> separator(std::string_view text, std::size_t& pos);

}  // namespace codec_odf::read::manifest
