#pragma once
// The page state of one pagination pass: the pages filed so far, the page
// being filled, the current section's geometry and columns, the vertical
// position, the notes waiting for the page foot and what column balancing
// needs to move content after the fact.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/sections.h"

namespace tavrinel_layout::document {

// Region code of body items: they are recorded in no region entry.
inline constexpr std::uint8_t BODY_REGION = 255;

struct Exclusion {
    Length left, right, top, bottom;
};

struct PendingNote {
    std::vector<PageItem> items;  // relative to the note's top-left corner
    Length height;
};

// One placed piece of the current page that balancing may move as a whole.
struct Unit {
    std::size_t first = 0, end = 0;  // item indices on the page
    Length y, height;
    std::uint16_t column = 0;
    bool column_break = false;  // an explicit column break precedes it
};

struct PageStart {
    std::size_t section = 0;
    bool first = false;  // the first page opened for that section
};

struct Band {
    Length header_bottom, footer_height;
};

// The paragraph before the next one, for contextual spacing.
struct PrevStyle {
    enum class Kind : std::uint8_t { None, Unnamed, Named } kind = Kind::None;
    std::string name;  // for Named
    bool operator==(const PrevStyle&) const = default;
};

struct Flow {
    std::vector<Page> pages;
    std::vector<PageStart> page_starts;
    std::vector<OutlineItem> outline;
    std::vector<Exclusion> band_exclusions, wrap_exclusions;
    std::vector<PendingNote> notes;
    Length notes_height;
    std::vector<PageItem> separator_items;  // relative to the separator band
    Length note_separator;
    std::vector<Unit> units;
    std::optional<Page> page;
    PrevStyle prev_style;
    bool prev_contextual = false;
    tavrinel_text_model::SectionProps props;
    std::optional<Color> page_color;  // the document's, on every page
    std::optional<tavrinel_text_model::PagePicture> page_picture;
    std::size_t section = 0;
    Length y, pending_space, column_top, max_bottom;
    Band bands[2]{};               // the section's first page, its other pages
    Length body_top, body_bottom;  // a bottom of 0 or less: page height less the bottom margin
    std::uint16_t column = 0;
    // The number the page being filled shows, as its header and footer will.
    std::uint32_t number = 0;
    tavrinel_text_model::numbering::NumFormat number_format = tavrinel_text_model::numbering::NumFormat::Decimal;
    bool section_started = false;
    bool at_column_top = false;
    bool region_closed = false;
    bool moved = false;
    bool column_break = false;
    std::uint8_t region = BODY_REGION;

    std::uint16_t cols() const;
    Length column_width() const;
    Length column_x(std::uint16_t c) const;
    // The foot of the body area: `body_bottom`, or the bottom margin's line when unset.
    Length foot() const;

    void new_page();
    // A page of the section's size with nothing on it but the paper.
    Page blank_page() const;
    // To the top of the next column, or a new page after the last one.
    void advance_column();
    void close_region();
    // Copies of `items` moved by (dx, dy); with `clip`, pictures are first cut
    // at `clip_top` (in the items' own frame) and those wholly above it dropped.
    void emit_clipped(const std::vector<PageItem>& items, Length dx, Length dy, bool clip, Length clip_top);
    // The same, taking the items' glyph and caret vectors instead of copying them.
    void emit_clipped(std::vector<PageItem>&& items, Length dx, Length dy, bool clip, Length clip_top);
    void flush_notes();
    void balance_columns();
};

}  // namespace tavrinel_layout::document
