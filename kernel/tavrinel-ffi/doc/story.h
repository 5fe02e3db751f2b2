#pragma once
// Which story a page shows and which one the user is editing: the section and
// header or footer variant of a laid-out page, and the mapping between the
// interface's header and footer kinds and the editor's slots.

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-ffi/doc/handle.h"

namespace tavrinel_ffi::edit::story {

namespace path = tavrinel_edit::path;

// Header and footer kinds as the interface numbers them: 0 default,
// 1 first page, 2 even pages. One table serves both directions.
std::optional<path::HeaderFooterSlot> slot_of(std::uint32_t kind);
std::uint32_t kind_of(path::HeaderFooterSlot slot);

struct PageStory {
    std::uint64_t section = 0;
    path::HeaderFooterSlot slot = path::HeaderFooterSlot::Default;
    bool operator==(const PageStory&) const = default;
};

// The section and the header (or, with `footer`, footer) variant shown on a
// laid-out page; none when the page carries no text of a section body.
std::optional<PageStory> page_story(const TavrinelDoc& doc, std::size_t page, bool footer);

// The section the caret is in: that of a body, header or footer root, the
// first one for a note.
std::uint64_t caret_section(const TavrinelDoc& doc);

}  // namespace tavrinel_ffi::edit::story
