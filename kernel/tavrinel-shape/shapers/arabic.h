#pragma once
// Cursive joining: each character's positional form from its joining type,
// the positional features in the order the script needs, modifier marks
// moved in front of their run, and the glyphs 'stch' multiplied stretched
// over the room their neighbours leave.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shapers/arabic_fallback.h"

namespace tavrinel_shape::shapers::arabic {

// Joining actions, kept in each glyph's shaper_position.
enum Action : std::uint8_t {
    ISOL,
    FINA,
    FIN2,
    FIN3,
    MEDI,
    MED2,
    INIT,
    NONE,
    STRETCH_FIXED,
    STRETCH_REPEATING,
};

using ActionMasks = std::array<std::uint32_t, 8>;

struct Data : plan::ShaperData {
    ActionMasks action_masks{};
    bool do_fallback = false;
    bool has_stch = false;
    // Built on first use by the plan's first fallback pass.
    mutable std::once_flag fallback_once;
    mutable std::optional<Fallback> fallback;
};

// Set when 'stch' multiplied a glyph, so the stretching pass runs.
inline constexpr std::uint32_t HAS_STCH = 0x01000000;

void collect_features(plan::Planner& p);
std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_masks_inner(const ActionMasks& masks, std::optional<Tag> script, buffer::Buffer& b);
void record_stch(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void reorder_marks(const plan::Plan& plan, buffer::Buffer& b, std::size_t start, std::size_t end);
void postprocess_glyphs(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void fallback_shape(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::arabic
