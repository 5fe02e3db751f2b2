// Pictures and text boxes of a VML group ("v:group"), placed through the
// group's own coordinate space ("coordsize", "coordorigin"). The model holds
// pictures and shapes but no group: the group stays kept whole, its pictures
// and text boxes read after it as anchored ones and an end mark of no size
// closes them; the writer puts back the group alone and leaves out what lies
// between the two.
#pragma once

#include "tavrinel-text-model/content.h"
#include "tavrinel-xml/element.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx::vml_group {

// Word nests groups a few levels deep; deeper ones stay kept, unread, and
// the depth bounds the walk whatever the file holds.
inline constexpr size_t MAX_DEPTH = 16;
// A group of more pictures than this is a made-up one: the rest stay in
// the kept group only.
inline constexpr size_t MAX_PICTURES = 4096;

struct Placed {
    std::string_view image;  // the picture's relationship id
    // A text box instead: the shape holding the "v:textbox".
    const tavrinel_xml::Element* box = nullptr;
    // From the group's own place, in EMU.
    int64_t x = 0, y = 0, width = 0, height = 0;
};

struct Pictures {
    std::vector<Placed> placed;
    // Pictures whose place cannot be had: a group or picture of no size, a
    // coordinate space of no extent, past MAX_DEPTH or MAX_PICTURES.
    size_t unplaced = 0;
};

// The group's pictures, for a group drawn `width` by `height` EMU.
Pictures pictures(const tavrinel_xml::Element& group, int64_t width, int64_t height);

tavrinel_text_model::Foreign end_mark();
bool is_end(const tavrinel_text_model::Foreign& kept);
// A kept "w:pict" holding a group, as the reader keeps it.
bool is_group(const tavrinel_text_model::Foreign& kept);

// Per inline: whether it is a picture or text box read from a kept group
// before it, which the group itself carries on save.
std::vector<bool> group_pictures(std::span<const tavrinel_text_model::Inline> inlines);

}  // namespace codec_ooxml::docx::vml_group
