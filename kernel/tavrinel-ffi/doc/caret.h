#pragma once
// Between the editor's positions and the laid-out lines: a position as a
// byte of a laid-out paragraph and back, where the caret is drawn, and which
// position a point on a page means. Every position given out is resolved
// against the current document first, so a layout left from before a failed
// relayout never hands out one that no longer exists.

#include <cstdint>
#include <functional>
#include <optional>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-layout/document.h"

namespace tavrinel_ffi::edit {

namespace ld = tavrinel_layout::document;

// A laid-out line: a text map item of a page.
using Line = ld::TextMap;

std::optional<std::size_t> pos_to_byte(const TavrinelDoc& doc, const Line& line, const path::Pos& pos);
// The same for a line whose paragraph's key is already at hand.
std::optional<std::size_t> pos_to_byte(const TavrinelDoc& doc, const Line& line, const path::ParaPath& key,
                                       const path::Pos& pos);
std::optional<path::Pos> byte_to_pos(const TavrinelDoc& doc, const Line& line, std::size_t byte);
std::optional<path::Pos> byte_to_pos(const TavrinelDoc& doc, const Line& line, const path::ParaPath& key,
                                     std::size_t byte);

// The horizontal position of a byte on its line: the boundary at it, else the
// last one before it, else the first one; the line's x when it has none.
std::int64_t x_of(const Line& line, std::size_t byte);

struct CaretBox {
    std::size_t page = 0;
    std::int64_t x = 0, y = 0, height = 0;
};
std::optional<CaretBox> caret_box(const TavrinelDoc& doc, const path::Pos& pos);

// The position a point on a page means, among the lines the editing mode can reach.
std::optional<path::Pos> hit(const TavrinelDoc& doc, std::size_t page, std::int64_t x, std::int64_t y);

// The first of the page's laid-out lines whose paragraph has a key that is `wanted`, in layout order.
const Line* find_line(const TavrinelDoc& doc, std::size_t page,
                      const std::function<bool(const Line&, const path::ParaPath&)>& wanted);
// The page's laid-out lines whose paragraph has a key, in layout order.
void for_each_line(const TavrinelDoc& doc, std::size_t page,
                   const std::function<void(const Line&, const path::ParaPath&)>& visit);

// How far `v` lies outside [lo, lo + size]; 0 inside.
std::int64_t distance(std::int64_t v, std::int64_t lo, std::int64_t size);

// Whether the line's text ends with a line separator.
bool ends_in_line_break(const Line& line);

}  // namespace tavrinel_ffi::edit
