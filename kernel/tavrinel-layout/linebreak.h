#pragma once
// What the line breakers ask of a paragraph: the width of a candidate line
// and the room each line has.
#include <cstddef>
#include <cstdint>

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

}  // namespace tavrinel_layout::linebreak
