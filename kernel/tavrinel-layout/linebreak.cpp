/*
 * Picks line ends from breakpoints in ascending order, asking a `Measure` how wide a candidate
 * line is and how much room it has. `greedy` goes through once and commits a line when a
 * breakpoint overflows or is mandatory. `optimal` keeps the starts still in reach, prices lines
 * with `line_cost`, and records the cheapest arrivals as nodes linked backwards; the answer is
 * read from the last node to the first. Either way a line starts where the one before it ended.
 */
#include "tavrinel-layout/linebreak.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tavrinel_layout::linebreak {

using breaks::BreakKind;
using breaks::Breakpoint;

std::vector<LineRange> greedy(std::span<const Breakpoint> list, const Measure& measure) {
    std::vector<LineRange> out;
    std::size_t s = 0;
    std::optional<Breakpoint> pending;
    for (std::size_t i = 0; i < list.size();) {
        const Breakpoint& b = list[i];
        if (b.pos <= s) {
            ++i;
            continue;
        }
        const std::int64_t a = measure.available(static_cast<std::uint32_t>(out.size())).emu;
        const std::int64_t w = measure.fit(s, b.pos, b).width.emu;
        if (w <= a) {
            if (b.kind == BreakKind::Mandatory) {
                out.push_back({s, b.pos, b});
                s = b.pos;
                pending.reset();
            } else {
                pending = b;
            }
            ++i;
        } else if (pending) {
            out.push_back({s, pending->pos, *pending});
            s = pending->pos;
            pending.reset();  // b is tried again on the new line
        } else {
            // No earlier break fits, so the overfull piece gets a line of its own; this keeps the
            // loop moving.
            out.push_back({s, b.pos, b});
            s = b.pos;
            ++i;
        }
    }
    return out;
}

namespace {

using u128 = unsigned __int128;

// A feasible line costs at most about 125 million, so one overfull line outweighs thousands of
// ugly ones.
constexpr std::uint64_t OVERFULL = 1'000'000'000'000;
constexpr std::uint8_t TIGHT = 0, DECENT = 1;

// `prev` is an index, since the vector of nodes moves as it grows. Node 0 is the paragraph's start
// and ends the walk back.
struct Node {
    u128 demerits = 0;
    std::size_t pos = 0;
    std::size_t prev = 0;
    std::uint32_t line_count = 0;
    std::uint8_t fitness = DECENT;
    Breakpoint brk{0, BreakKind::Mandatory, 5, 5};
    bool hyphenated = false;
};

}  // namespace

// `r` is the share of the stretch or shrink used, in thousandths. Room 1000, width 900 and stretch
// 200 give r = 500 and beta = 12, so an ordinary break costs 22 * 22 = 484.
LineCost line_cost(const LineFit& f, Length available, const Breakpoint& b, const PrevLine& prev, bool last_line,
                   bool justify) {
    const std::int64_t room = available.emu;
    const __int128 d = __int128{room} - f.width.emu;
    __int128 r = 0;
    if (d > 0) {
        r = f.stretch.emu > 0 ? std::min<__int128>(d * 1000 / f.stretch.emu, std::numeric_limits<std::int64_t>::max())
                              : 4642;  // must stretch but cannot
    } else if (d < 0) {
        if (f.shrink.emu <= 0) return {0, TIGHT, false};
        r = std::max<__int128>(-((-d) * 1000 / f.shrink.emu), std::numeric_limits<std::int64_t>::min());
    }
    if (r < (justify ? -1000 : 0)) return {0, TIGHT, false};

    // The cap keeps the cube within 64 bits and changes no result: beta has reached its own limit
    // by 4642.
    const std::int64_t mag = static_cast<std::int64_t>(std::min<__int128>(r < 0 ? -r : r, 18568));
    const std::int64_t c = 100 * mag * mag * mag;
    const std::int64_t beta = std::min<std::int64_t>(c / 1'000'000'000, 10000);
    std::uint8_t fitness = DECENT;
    // In thousandths, stretch turns loose at 507 and very loose at 1000; shrink turns tight at
    // 507.
    if (r >= 0)
        fitness = c >= 100'000'000'000 ? 3 : c >= 13'000'000'000 ? 2 : DECENT;
    else
        fitness = c >= 13'000'000'000 ? TIGHT : DECENT;

    // The last line, or one before a forced break, may be short for free.
    u128 delta =
        b.kind == BreakKind::Mandatory && !(r < 0 && justify) ? 100 : static_cast<u128>((10 + beta) * (10 + beta));
    if (b.kind == BreakKind::Emergency) delta += 25'000'000;
    if (b.kind == BreakKind::Hyphen) {
        // A `left` or `right` below 3 costs extra: 3 and 3 add 10,000, while 2 and 3 give p = 120
        // and add 14,400.
        const std::int64_t p = 100 + 20 * (std::max(0, 3 - int{b.left}) + std::max(0, 3 - int{b.right}));
        delta += static_cast<u128>(p * p);
    }
    if (prev.hyphenated && f.hyphenated) delta += 3000;
    if (std::abs(int{prev.fitness} - int{fitness}) >= 2) delta += 2000;
    if (last_line && f.spaces == 0 && 6 * __int128{f.width.emu} < room && prev.pos != 0) delta += 5000;
    return {delta, fitness, true};
}

std::vector<LineRange> optimal(std::span<const Breakpoint> list, const Measure& measure, bool justify) {
    if (list.empty()) return {};
    const std::size_t last = list.back().pos;
    std::vector<Node> nodes{Node{}};
    std::vector<std::size_t> active{0};

    for (const Breakpoint& b : list) {
        if (b.pos == 0) continue;
        std::vector<std::size_t> next;
        // One winner per fitness class, not one overall: the next line is charged for a jump in
        // fitness, so a slightly dearer arrival may win later.
        std::optional<Node> slots[4];
        std::optional<Node> fallback;
        for (const std::size_t ai : active) {
            const Node& a = nodes[ai];
            if (a.pos >= b.pos) {
                next.push_back(ai);
                continue;
            }
            const LineFit f = measure.fit(a.pos, b.pos, b);
            const LineCost cost = line_cost(f, measure.available(a.line_count), b, {a.pos, a.fitness, a.hyphenated},
                                            b.pos == last, justify);
            const Node candidate_base{0, b.pos, ai, a.line_count + 1, TIGHT, b, f.hyphenated};
            if (!cost.feasible) {
                const u128 total = a.demerits + OVERFULL;
                if (!fallback || total < fallback->demerits) {
                    fallback = candidate_base;
                    fallback->demerits = total;
                }
                continue;  // a longer line cannot fit either
            }
            const std::uint8_t fitness = cost.fitness;
            const u128 total = a.demerits + cost.demerits;
            std::optional<Node>& slot = slots[fitness];
            if (!slot || total < slot->demerits) {
                slot = candidate_base;
                slot->demerits = total;
                slot->fitness = fitness;
            }
            next.push_back(ai);
        }

        std::vector<Node> candidates;
        for (const auto& slot : slots)
            if (slot) candidates.push_back(*slot);
        // An overfull line is taken only when no start reaches this break and none is left for
        // later ones.
        if (candidates.empty() && next.empty() && fallback) candidates.push_back(*fallback);
        // No line may run past a forced break, so the open starts are dropped and the cheapest
        // arrival alone goes on.
        if (b.kind == BreakKind::Mandatory) {
            next.clear();
            if (!candidates.empty()) {
                const auto best =
                    std::min_element(candidates.begin(), candidates.end(),
                                     [](const Node& x, const Node& y) { return x.demerits < y.demerits; });
                candidates = {*best};
            }
        }
        for (const Node& n : candidates) {
            nodes.push_back(n);
            next.push_back(nodes.size() - 1);
        }
        // `active` must not go empty, as the next breakpoint is reached from it.
        if (next.empty()) {
            const Node& first = nodes[active.front()];
            nodes.push_back({first.demerits + OVERFULL, b.pos, active.front(), first.line_count + 1, DECENT, b, false});
            next.push_back(nodes.size() - 1);
        }
        active = std::move(next);
    }

    std::optional<std::size_t> end;
    for (const std::size_t ai : active)
        if (ai != 0 && nodes[ai].pos == last && (!end || nodes[ai].demerits < nodes[*end].demerits)) end = ai;
    if (!end) return {};
    std::vector<LineRange> out;
    for (std::size_t i = *end; i != 0; i = nodes[i].prev)
        out.push_back({nodes[nodes[i].prev].pos, nodes[i].pos, nodes[i].brk});
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace tavrinel_layout::linebreak
