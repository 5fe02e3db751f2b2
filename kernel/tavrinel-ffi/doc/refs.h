#pragma once
// Bookmarks, hyperlinks, page fields and footnotes, and the textual form of
// a link target: "#" and a bookmark name for an internal target, any other
// text an external address, kept byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::edit {

// The target as the interface hands it out.
std::string target_text(const tavrinel_text_model::LinkTarget& target);
// A target from its textual form: trimmed of white space at both ends; one
// leading "#" names a bookmark, anything else is an external address.
tavrinel_text_model::LinkTarget parse_target(std::string_view text);

// The target of the hyperlink that encloses the unit at `offset`, if any.
std::optional<std::string> link_around(const std::vector<tavrinel_text_model::Inline>& inlines, std::uint64_t offset);

}  // namespace tavrinel_ffi::edit
