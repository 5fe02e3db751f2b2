#pragma once
// The universal shaper for the Brahmi-derived and other complex scripts
// without a shaper of their own: clusters by the universal grammar, reph
// and pre-base forms recorded as the font forms them, reph and pre-base
// vowels moved within their cluster, and joining-form masks.
#include <cstdint>
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shapers/arabic.h"

namespace tavrinel_shape::shapers::universal {

enum Category : std::uint8_t {
    O = 0,
    B = 1,
    N = 4,
    GB = 5,
    CGJ = 6,
    SUB = 11,
    H = 12,
    HN = 13,
    ZWNJ = 14,
    WJ = 16,
    R = 18,
    VPre = 22,
    VMPre = 23,
    FAbv = 24,
    FBlw = 25,
    FPst = 26,
    MAbv = 27,
    MBlw = 28,
    MPst = 29,
    MPre = 30,
    CMAbv = 31,
    CMBlw = 32,
    VAbv = 33,
    VBlw = 34,
    VPst = 35,
    VMAbv = 37,
    VMBlw = 38,
    VMPst = 39,
    SMAbv = 41,
    SMBlw = 42,
    CS = 43,
    IS = 44,
    FMAbv = 45,
    FMBlw = 46,
    FMPst = 47,
    Sk = 48,
    G = 49,
    J = 50,
    SB = 51,
    SE = 52,
    HVM = 53,
    HM = 54,
    HR = 55,
    RK = 56,
};

Category category(std::uint32_t u);

struct Data : plan::ShaperData {
    std::optional<arabic::ActionMasks> joining;
    std::uint32_t rphf_mask = 0;
};

void collect_features(plan::Planner& p);
std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_syllables(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void clear_substitution_flags(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void record_rphf(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void record_pref(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void reorder(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::universal
