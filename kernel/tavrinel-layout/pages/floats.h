#pragma once
// Anchored objects and framed paragraph groups: where they sit on the page,
// the rectangles that push later lines below them or narrow them beside
// them, and how their items join the page in front of or behind the text.
#include <cstddef>
#include <optional>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/pages/flow.h"
#include "tavrinel-layout/para_box.h"
#include "tavrinel-text-model/sections.h"

namespace tavrinel_layout::document {

// Text wraps beside an object only where at least this much is free (1 in).
inline constexpr std::int64_t MIN_WRAP_ROOM = 914400;
// Kept free on both sides of a wrapped anchored object (9 pt).
inline constexpr std::int64_t WRAP_GAP = 114300;

struct Position {
    Length x, y;
    bool operator==(const Position&) const = default;
};

// Whether later lines skip below an object (a band) or narrow beside it.
struct ObjectExclusion {
    enum class Kind : std::uint8_t { None, Band, Wrap } kind = Kind::None;
    Exclusion rect;
};

Position float_position_in(const tavrinel_text_model::SectionProps& props, Length column_x, Length column_width,
                           const Float& f, Length para_y);
ObjectExclusion float_exclusion(const Float& f, Position at, Length column_x, Length column_width);
void add_exclusion(Flow& flow, const ObjectExclusion& e);

// Copies the float's items to `at` and records its exclusion. A float behind
// the text goes first in the page, and every recorded item range follows it.
void emit_float(Flow& flow, const Float& f, Position at, Length column_x, Length column_width);

// The float of a framed group whose content is `items`, `content_height` tall.
Float frame_float(const tavrinel_text_model::styles::Frame& frame, std::vector<PageItem> items, Length content_height,
                  Length column_width);
ObjectExclusion frame_exclusion(const tavrinel_text_model::styles::Frame& frame, const Float& f, Position at,
                                Length column_x, Length column_width);

// Lays out blocks[start] and the paragraphs after it with an equal frame as
// one frame at the flow's position, without moving the flow; returns the
// index of the first block after the group.
std::size_t place_frame_group(const Ctx& ctx, Flow& flow, const std::vector<tavrinel_text_model::Block>& blocks,
                              std::size_t start, const tavrinel_text_model::styles::Frame& frame);

}  // namespace tavrinel_layout::document
