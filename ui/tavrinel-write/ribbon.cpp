/*
 * Fits a tab's groups into a width in two passes over one priority order: the first collapses
 * groups until the total fits, and the second hands what is left over to groups still open.
 */
#include "tavrinel-write/ribbon.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavrinel_write::ribbon {

std::vector<GroupFit> relayout(float width, std::span<const GroupSize> groups) {
    std::vector<GroupFit> fits(groups.size());
    float total = 0;
    for (const GroupSize& group : groups) total += group.full_width;
    total += 2;
    // Lowest priority first; of equal ones the rightmost, so a tab shrinks from its end.
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (groups[a].priority != groups[b].priority) return groups[a].priority < groups[b].priority;
        return a > b;
    });
    for (std::size_t i : order) {
        if (width >= total) break;
        fits[i].collapsed = true;
        total -= groups[i].full_width - groups[i].collapsed_width;
    }
    // Three equal-priority groups of 100, each collapsing to 40, start at 302. At width 200 the
    // last two collapse, the total is 182 and 18 is spare.
    float spare = width - total;
    for (std::size_t i : order) {
        if (spare <= 0) break;
        if (fits[i].collapsed || groups[i].growth <= 0) continue;
        float growth = groups[i].growth;
        float extra = std::isnan(spare) || std::isnan(growth) ? spare : std::min(spare, growth);
        fits[i].extra = extra;
        spare -= extra;
    }
    return fits;
}

}  // namespace tavrinel_write::ribbon
