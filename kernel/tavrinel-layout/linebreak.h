#pragma once
// What the line breakers ask of a paragraph: the width of a candidate line
// and the room each line has.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tavrinel-core/units.h"
#include "tavrinel-layout/breaks.h"

namespace tavrinel_layout::linebreak {

using tavrinel_core::units::Length;

struct LineFit {
    Length width, stretch, shrink;
    std::uint32_t spaces = 0;
    bool hyphenated = false;
    bool operator==(const LineFit&) const = default;
};

class Measure {
  public:
    virtual ~Measure() = default;
    // start < end, both on character boundaries.
    virtual LineFit fit(std::size_t start, std::size_t end, const breaks::Breakpoint& brk) const = 0;
    virtual Length available(std::uint32_t line) const = 0;
};

struct LineRange {
    std::size_t start = 0, end = 0;
    breaks::Breakpoint brk;
    bool operator==(const LineRange&) const = default;
};

// First fit: each line ends at the last opportunity that still fits.
std::vector<LineRange> greedy(std::span<const breaks::Breakpoint> list, const Measure& measure);

// What the optimum fit charges for one line after `prev`. Not feasible: the
// line is overfull, or shrinks past its spaces.
struct LineCost {
    unsigned __int128 demerits = 0;
    std::uint8_t fitness = 1;  // 0 tight, 1 decent, 2 loose, 3 very loose
    bool feasible = true;
};
struct PrevLine {
    std::size_t pos = 0;
    std::uint8_t fitness = 1;
    bool hyphenated = false;
};
LineCost line_cost(const LineFit& f, Length available, const breaks::Breakpoint& b, const PrevLine& prev,
                   bool last_line, bool justify);

// Total fit: the least demerits over the whole paragraph; `justify` lets lines shrink.
std::vector<LineRange> optimal(std::span<const breaks::Breakpoint> list, const Measure& measure, bool justify);

}  // namespace tavrinel_layout::linebreak
