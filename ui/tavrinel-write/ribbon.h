#pragma once
// Which ribbon groups collapse to one button, and how much spare width the
// growing ones take, so that a tab fits the window. Run every frame.

#include <cstdint>
#include <span>
#include <vector>

namespace tavrinel_write::ribbon {

struct GroupSize {
    float full_width = 0;
    float collapsed_width = 0;
    std::int32_t priority = 0;  // lower collapses first
    float growth = 0;           // the most extra width it may take; 0 never grows
};

struct GroupFit {
    float extra = 0;
    bool collapsed = false;
    friend bool operator==(const GroupFit&, const GroupFit&) = default;
};

// One record per group, in the groups' order.
std::vector<GroupFit> relayout(float width, std::span<const GroupSize> groups);

}  // namespace tavrinel_write::ribbon
