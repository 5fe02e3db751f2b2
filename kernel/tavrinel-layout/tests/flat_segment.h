#pragma once
// A segment over the whole text with one glyph of the same advance at every
// character start, so the widths in a test read off the character count.
#include <cstdint>
#include <string_view>

#include "tavrinel-layout/shape.h"

namespace layout_test {

inline tavrinel_layout::paragraph::Segment flat_segment(std::string_view text, std::int64_t advance,
                                                        std::int64_t hyphen = 0) {
    using tavrinel_core::units::Length;
    tavrinel_layout::paragraph::Segment seg;
    seg.end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            seg.glyphs.push_back({i, Length{advance}, {}, {}, 0, 1});
    if (hyphen) seg.hyphen = tavrinel_layout::shape::ShapedGlyph{0, Length{hyphen}, {}, {}, 0, 2};
    return seg;
}

}  // namespace layout_test
