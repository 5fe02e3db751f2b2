/*
 * Reads raw paper codes, scales, page counts and margins into bounded setup values, and cuts one
 * rectangle out of others. The readers replace or clamp unusable input instead of reporting an
 * error. The list form of `outside` returns the same kind of list it takes, so several cuts can be
 * applied in turn.
 */
#include "tavrinel-vizaza/model/print_setup.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_vizaza::print {

const PaperInfo& paper_info(std::uint64_t paper) {
    return PAPERS[std::min<std::uint64_t>(paper, PAPERS.size() - 1)];
}

std::uint64_t paper_from_code(std::uint32_t code) {
    for (std::uint64_t i = 0; i < PAPERS.size(); ++i)
        if (PAPERS[i].kernel_code == code) return i;
    return PAPER_A4;
}

std::uint32_t paper_code(std::uint64_t paper) {
    return paper_info(paper).kernel_code;
}

std::uint16_t scale_from_kernel(std::uint32_t scale) {
    if (scale == 0) return DEFAULT_SCALE;
    return static_cast<std::uint16_t>(std::clamp(scale, MIN_SCALE, MAX_SCALE));
}

std::uint16_t fit_from_kernel(std::uint32_t pages) {
    // The limit is applied before narrowing; 65537 would otherwise wrap to 1 in 16 bits.
    return static_cast<std::uint16_t>(std::min(pages, MAX_FIT_PAGES));
}

std::array<float, 4> margins_from_kernel(double top, double bottom, double left, double right) {
    const std::array<double, 4> read = {top, bottom, left, right};
    // Starting from the defaults means a skipped value keeps its own side's default. Reading 25,
    // 0, -1, 600 gives 25, 0, 17.8, 17.8: the zero stands because 25 is positive.
    std::array<float, 4> out = DEFAULT_MARGINS;
    bool any_positive = false;
    for (std::size_t i = 0; i < read.size(); ++i) {
        // Checked before narrowing: a double past the float range does not convert.
        if (!std::isfinite(read[i]) || read[i] < 0 || read[i] > MAX_MARGIN_MM) continue;
        out[i] = static_cast<float>(read[i]);
        any_positive = any_positive || read[i] > 0;
    }
    return any_positive ? out : DEFAULT_MARGINS;
}

std::vector<Rect> outside(const Rect& r, const Rect& cut) {
    const auto pick = [](float v, float fallback) { return std::isnan(v) ? fallback : v; };
    const float right = r.x + r.w, bottom = r.y + r.h;
    const float il = pick(std::max(r.x, cut.x), r.x);
    const float it = pick(std::max(r.y, cut.y), r.y);
    const float ir = pick(std::min(right, cut.x + cut.w), right);
    const float ib = pick(std::min(bottom, cut.y + cut.h), bottom);
    // Rectangles that only touch count as separate. The negated form also sends NaN edges here,
    // since their comparisons are false.
    if (!(il < ir) || !(it < ib)) return {r};
    std::vector<Rect> out;
    const auto add = [&](Rect piece) {
        // Pieces without area are dropped, so a rectangle wholly covered by `cut` yields an empty
        // list.
        if (piece.w > 0 && piece.h > 0) out.push_back(piece);
    };
    // The bands above and below take the full width and the side pieces only the height between
    // them, so no pieces overlap. Cutting 4×4 at (3, 3) from 10×10 at the origin leaves 30 + 30 +
    // 12 + 12 = 84.
    add({r.x, r.y, r.w, it - r.y});
    add({r.x, ib, r.w, bottom - ib});
    add({r.x, it, il - r.x, ib - it});
    add({ir, it, right - ir, ib - it});
    return out;
}

std::vector<Rect> outside(const std::vector<Rect>& rects, const Rect& cut) {
    std::vector<Rect> out;
    for (const Rect& r : rects) {
        auto parts = outside(r, cut);
        out.insert(out.end(), parts.begin(), parts.end());
    }
    return out;
}

}  // namespace tavrinel_vizaza::print
