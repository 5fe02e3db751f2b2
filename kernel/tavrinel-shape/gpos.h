#pragma once
// The positioning subtables (single, pair, cursive and the three mark
// attachments) and the final folding of attachment offsets along chains.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tavrinel-shape/apply.h"

namespace tavrinel_shape::gpos {

bool single(apply::Ctx& c, read::Data sub);
bool pair(apply::Ctx& c, read::Data sub);
bool cursive(apply::Ctx& c, read::Data sub);
bool mark_base(apply::Ctx& c, read::Data sub);
bool mark_lig(apply::Ctx& c, read::Data sub);
bool mark_mark(apply::Ctx& c, read::Data sub);

struct Anchor {
    std::int32_t x = 0, y = 0;
};
std::optional<Anchor> anchor(read::Data view, std::size_t offset);

struct MarkRecord {
    std::uint16_t mark_class = 0;
    Anchor anchor;
};
std::optional<MarkRecord> mark_record(read::Data mark_array, std::size_t mark_index);

void apply_value(buffer::Position& pos, read::Data sub, std::size_t record, std::uint16_t format);

// Folds the offsets of the glyph that glyph i hangs on into glyph i.
void propagate(buffer::Buffer& b, std::size_t i, bool forward, int depth);

// Saturating at the signed 32-bit limits.
inline std::int32_t add(std::int64_t a, std::int64_t b) {
    std::int64_t s = a + b;
    return static_cast<std::int32_t>(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
}

}  // namespace tavrinel_shape::gpos
