/*
 * Declares the hooks and the per-plan state of the Indic shaper. Data derives from ShaperData,
 * which create_data returns by pointer to const, so the state built for a plan is not changed by
 * the hooks that are later given that plan.
 */
#pragma once
// Indic scripts: syllables by the Indic grammar, reordered from logical to
// visual order in two passes around the basic-form features, with those
// features restricted per glyph by masks.
#include <cstdint>
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shapers/indic_categories.h"

namespace tavrinel_shape::shapers::indic {

enum class RephMode : std::uint8_t { Implicit, Explicit, LogicalRepha };
enum class BelowForms : std::uint8_t { PreAndPost, PostOnly };

struct Config {
    Tag script;
    std::uint32_t virama;
    Position reph_position;
    RephMode reph_mode;
    bool has_old_spec;
    BelowForms below_forms;
};

// Unscoped, so an enumerator indexes Data::masks directly. MASK_COUNT sizes that array and has to
// stay last.
enum MaskIndex : std::uint8_t { RPHF, PREF, BLWF, ABVF, HALF, PSTF, INIT, MASK_COUNT };

// Starts out all zero: config{} value-initialises, so script and virama are 0 and the enums hold
// their first values (Start, Implicit, PreAndPost) until filled in.
struct Data : plan::ShaperData {
    std::uint32_t masks[MASK_COUNT] = {};
    Config config{};
    bool is_old_spec = false;
    bool zero_context = false;
};

void collect_features(plan::Planner& p);
void override_features(plan::Planner& p);
std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan);
void preprocess_text(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
std::optional<plan::Decomposition> decompose(const plan::Plan& plan, std::uint32_t u);
std::optional<std::uint32_t> compose(const plan::Plan& plan, std::uint32_t a, std::uint32_t b);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_syllables(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void initial_reordering(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void final_reordering(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::indic
