#pragma once
// Where a paragraph may be broken into lines, and what kind of break each is.
#include <cstddef>
#include <cstdint>

namespace tavrinel_layout::breaks {

enum class BreakKind : std::uint8_t { Normal = 0, Mandatory = 1, Hyphen = 2, Emergency = 3 };

struct Breakpoint {
    std::size_t pos = 0;  // where the next line would start
    BreakKind kind = BreakKind::Normal;
    // Characters of the word before and after a hyphenation point; 5 elsewhere.
    std::uint8_t left = 5, right = 5;
    bool operator==(const Breakpoint&) const = default;
};

}  // namespace tavrinel_layout::breaks
