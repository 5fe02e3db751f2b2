#pragma once
// What stands in for a picture that cannot be drawn: a pale box of its size
// and place with a grey frame and the picture's name inside, as page items,
// so the screen and the PDF show it alike.
#include <string_view>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"

namespace tavrinel_render::placeholder {

inline constexpr tavrinel_layout::document::Color FILL = 0xF3F3F3;
inline constexpr tavrinel_layout::document::Color FRAME = 0x8C8C8C;
inline constexpr tavrinel_layout::document::Color NAME = 0x505050;
// The name's size and the frame's width, in points.
inline constexpr double NAME_POINTS = 8;
inline constexpr double FRAME_POINTS = 0.75;
// A name longer than this many characters is cut before it is measured:
// names come from the file and may be of any length.
inline constexpr std::size_t NAME_CAP = 120;

// The name shown: the media's file name without its folders.
std::string_view shown_name(std::string_view media);

// The page box an anchored picture's drawing covers, its clip applied, as
// the image the placeholder stands for.
tavrinel_layout::document::Image bounds(const tavrinel_layout::document::Drawing& drawing);

// The box, its frame and the name, cut with "…" to the box's width; no name
// when the box is lower than a line or the store has no face for it.
std::vector<tavrinel_layout::document::PageItem> items(const tavrinel_layout::font::FontStore& store,
                                                       const tavrinel_layout::document::Image& image);

}  // namespace tavrinel_render::placeholder
