#pragma once
// Where a paragraph may be broken into lines, and what kind of break each
// is: line-breaking opportunities kept by the characters around them,
// dictionary word starts, hyphenation points and soft hyphens.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-hyph/langs.h"

namespace tavrinel_layout::paragraph {
class Measurer;
}

namespace tavrinel_layout::breaks {

enum class BreakKind : std::uint8_t { Normal = 0, Mandatory = 1, Hyphen = 2, Emergency = 3 };

struct Breakpoint {
    std::size_t pos = 0;  // where the next line would start
    BreakKind kind = BreakKind::Normal;
    // Characters of the word before and after a hyphenation point; 5 elsewhere.
    std::uint8_t left = 5, right = 5;
    bool operator==(const Breakpoint&) const = default;
};

// The hyphenation language at a byte offset, if any.
using LangLookup = std::function<std::optional<tavrinel_hyph::langs::Lang>(std::size_t)>;

// Strictly increasing, ending with a mandatory break at the text's end.
std::vector<Breakpoint> breakpoints(std::string_view text, const LangLookup& lang);

void hyphenate_segment(std::string_view text, const LangLookup& lang, std::size_t start, std::size_t end,
                       std::vector<Breakpoint>& out);

// Hyphen breaks that would split a glyph cluster are dropped.
void keep_cluster_starts(std::vector<Breakpoint>& list, const paragraph::Measurer& m);

// Stretches wider than the narrowest line may break between any clusters.
void add_emergency_points(std::vector<Breakpoint>& list, const paragraph::Measurer& m);

}  // namespace tavrinel_layout::breaks
