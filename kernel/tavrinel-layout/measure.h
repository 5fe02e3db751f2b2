#pragma once
// Widths of candidate lines in constant time from prefix sums over the
// shaped advances, and the resolution of a line's tabs against its stops.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavrinel-layout/linebreak.h"
#include "tavrinel-layout/paragraph.h"

namespace tavrinel_layout::paragraph {

using linebreak::LineFit;

struct TabLayout {
    struct Tab {
        std::size_t pos = 0;
        Length advance;
        std::int32_t leader = -1;
        bool operator==(const Tab&) const = default;
    };
    std::vector<Tab> tabs;
    Length width;
    Length overshoot;  // how far the farthest stop lies past the line's end, at least 0
};

// The largest e in [start, end] with only trimmable white space in [e, end);
// the no-break spaces are not trimmable.
std::size_t trimmed_end(std::string_view text, std::size_t start, std::size_t end);

class Measurer final : public linebreak::Measure {
  public:
    Measurer(std::string_view text, std::span<const Segment> segments, std::span<const InlineObject> objects,
             const ParagraphStyle& style);

    LineFit fit(std::size_t start, std::size_t end, const breaks::Breakpoint& brk) const override;
    Length available(std::uint32_t line) const override;
    TabLayout tab_layout(std::size_t start, std::size_t end) const;
    std::size_t trimmed_end(std::size_t start, std::size_t end) const {
        return paragraph::trimmed_end(text_, start, end);
    }

    // Read by the emergency points and the cluster filter.
    std::span<const Length> positions() const { return positions_; }
    std::span<const std::uint8_t> boundaries() const { return boundaries_; }
    std::span<const Length> hyphen_widths() const { return hyphen_widths_; }
    bool has_tabs() const { return !tabs_.empty(); }
    std::string_view text() const { return text_; }
    // The least room any line of the paragraph has, at least 1.
    Length narrowest_line() const;

  private:
    std::int64_t reduced(std::int64_t width, std::size_t line) const;

    std::vector<Length> positions_, stretch_, shrink_;
    std::vector<std::uint32_t> spaces_;
    std::vector<std::uint8_t> boundaries_;
    std::vector<Length> hyphen_widths_;
    std::vector<std::size_t> tabs_;
    std::vector<TabStop> tab_stops_;
    std::vector<std::int64_t> reductions_;
    std::string_view text_;
    std::int64_t first_width_ = 0, rest_width_ = 0, left_indent_ = 0, first_indent_ = 0, default_tab_ = 1;
};

}  // namespace tavrinel_layout::paragraph
