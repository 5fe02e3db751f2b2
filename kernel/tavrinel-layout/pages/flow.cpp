/*
 * Steps a pagination pass from column to column and page to page, and moves placed content
 * afterwards to even out columns. The Flow itself is the shared state: content goes down at `y` in
 * `column`, and at the end of a column advance_column steps right or lets new_page file the page
 * and reset the vertical state. A page being filed first has its column region closed and its
 * pending notes stacked at the foot. balance_columns rearranges the page still being filled from
 * its recorded units, so it has to run before close_region draws the separators.
 */
#include "tavrinel-layout/pages/flow.h"

#include <algorithm>

#include "tavrinel-layout/context/cell.h"

namespace tavrinel_layout::document {

namespace {

Length L(std::int64_t v) {
    return Length{v};
}

struct Placed {
    std::uint16_t column = 0;
    Length y;
};

// Lays the units out in columns no taller than `height`; empty when they need
// more columns than the region has.
std::vector<Placed> fit(const std::vector<Unit>& units, const std::vector<std::int64_t>& space, std::int64_t top,
                        std::int64_t height, std::uint16_t cols) {
    std::vector<Placed> out;
    out.reserve(units.size());
    std::uint16_t column = 0;
    // The first unit keeps its distance from the top and is placed unchecked, so `units` and
    // `space` must not be empty.
    std::int64_t y = top + space[0];
    out.push_back({0, L(y)});
    y += units[0].height.emu;
    for (std::size_t k = 1; k < units.size(); ++k) {
        const std::int64_t h = units[k].height.emu;
        // With top 0, height 100, unit heights 60, 30, 50 and spaces 0, 10, 10, the second unit
        // ends at exactly 100 and stays; the third would end at 160 and opens column 1 at y 0. A
        // unit that opens a column loses the space before it.
        if (units[k].column_break || y + space[k] + h > top + height) {
            if (++column >= cols) return {};
            y = top;
        } else {
            y += space[k];
        }
        out.push_back({column, L(y)});
        y += h;
    }
    return out;
}

}  // namespace

std::uint16_t Flow::cols() const {
    return std::max<std::uint16_t>(props.columns, 1);
}

Length Flow::column_width() const {
    return props.column_width();
}

Length Flow::column_x(std::uint16_t c) const {
    return L(props.margin_left.emu + props.gutter.emu + props.column_left(c).emu);
}

Length Flow::foot() const {
    return body_bottom.emu > 0 ? body_bottom : L(props.page_height.emu - props.margin_bottom.emu);
}

// Beyond this many tiles a page's picture is drawn larger: a picture of a few
// pixels would otherwise put a million items on every page.
static constexpr std::int64_t MAX_TILES = 4096;

Page Flow::blank_page() const {
    Page out{{}, {}, props.page_width, props.page_height, page_color, {}};
    // A tile side of zero or less would divide by zero below and never advance the loops.
    if (!page_picture || page_picture->tile_width.emu <= 0 || page_picture->tile_height.emu <= 0) return out;
    std::int64_t w = page_picture->tile_width.emu, h = page_picture->tile_height.emu;
    const std::int64_t pw = std::max<std::int64_t>(props.page_width.emu, 1);
    const std::int64_t ph = std::max<std::int64_t>(props.page_height.emu, 1);
    // Tiles needed to cover the page, partial ones at the right and bottom edges included. A
    // 7772400 by 10058400 page with 9525 square tiles needs 816 * 1056 = 861696; four doublings to
    // 152400 bring that to 51 * 66 = 3366, under the limit.
    auto count = [&] { return ((pw + w - 1) / w) * ((ph + h - 1) / h); };
    while (count() > MAX_TILES) w *= 2, h *= 2;
    for (std::int64_t y = 0; y < ph; y += h)
        for (std::int64_t x = 0; x < pw; x += w)
            out.backdrop.push_back(Image{page_picture->media, L(x), L(y), L(w), L(h)});
    return out;
}

void Flow::new_page() {
    // Both steps draw on the page being left and read its column and foot, so they come before it
    // is filed and before body_bottom is set for the next one.
    close_region();
    flush_notes();
    if (page) pages.push_back(std::move(*page));
    page = blank_page();
    if (!page) internal_error("page exists");
    const bool first = !section_started;
    page_starts.push_back({section, first});
    section_started = true;
    // A restart applies only to the first page opened for the section; otherwise the count runs
    // on, from 0 before the first page, so an unnumbered document starts at 1.
    number = props.page_number_start && first ? *props.page_number_start : number + 1;
    number_format = props.page_number_format.value_or(tavrinel_text_model::numbering::NumFormat::Decimal);

    const Band& b = bands[first ? 0 : 1];
    // A tall header pushes the body down past the top margin, and below a tall footer raises its
    // bottom; neither ever widens the body beyond the margins.
    body_top = std::max(b.header_bottom, props.margin_top);
    body_bottom = L(props.page_height.emu - props.margin_bottom.emu);
    if (b.footer_height.emu > 0)
        body_bottom =
            std::min(body_bottom, L(props.page_height.emu - (b.footer_height.emu + props.footer_distance.emu)));

    y = column_top = max_bottom = body_top;
    pending_space = L(0);
    column = 0;
    at_column_top = true;
    moved = !pages.empty();
    prev_style = {};
    prev_contextual = false;
    region_closed = false;
    units.clear();
    band_exclusions.clear();
    wrap_exclusions.clear();
}

void Flow::advance_column() {
    // The depth reached is saved before `y` goes back up, since separators and a following
    // continuous section need the deepest column.
    max_bottom = std::max(max_bottom, y);
    if (column + 1 >= cols()) {
        new_page();
    } else {
        ++column;
        // Back to column_top rather than body_top: the columns of a continuous section may begin
        // partway down the page.
        y = column_top;
        at_column_top = true;
        pending_space = L(0);
        prev_style = {};
        prev_contextual = false;
    }
    moved = true;
}

void Flow::close_region() {
    // Makes a second call harmless: open_section closes the region under the old column settings,
    // and the new_page that follows must not draw it again under the new ones.
    if (region_closed || !page) return;
    region_closed = true;
    max_bottom = std::max(max_bottom, y);
    const std::uint16_t n = cols();
    if (n < 2 || !props.column_separator || column == 0) return;
    const std::int64_t step = column_width().emu + props.column_spacing.emu;
    // With columns 2743200 wide and 457200 apart, the step is 3200400 and half the gap 228600, so
    // the first line stands 2971800 from the text's left edge. Only gaps up to the last column
    // reached get a line.
    const std::int64_t half_gap = div_round(props.column_spacing.emu, 2);
    for (std::uint16_t i = 1; i <= column; ++i) {
        // Down the middle of the gap between columns i - 1 and i.
        const std::int64_t x = props.margin_left.emu + props.gutter.emu - half_gap + step * std::min(i, n);
        page->items.push_back(Rect{L(x), column_top, L(6350), L(max_bottom.emu - column_top.emu), 0});
    }
}

void Flow::emit_clipped(const std::vector<PageItem>& items, Length dx, Length dy, bool clip, Length clip_top) {
    emit_clipped(std::vector<PageItem>(items), dx, dy, clip, clip_top);
}

void Flow::emit_clipped(std::vector<PageItem>&& items, Length dx, Length dy, bool clip, Length clip_top) {
    if (!page) new_page();
    const std::size_t start = page->items.size();
    for (PageItem& item : items) {
        // Clipping comes before the move because clip_top is measured in the items' own frame, not
        // the page's.
        if (clip && !clip_inline_image(item, clip_top)) continue;
        translate(item, dx, dy);
        page->items.push_back(std::move(item));
    }
    if (region != BODY_REGION) page->note_region(start, page->items.size(), static_cast<RegionKind>(region));
}

void Flow::flush_notes() {
    if (notes.empty() || !page) return;
    const std::int64_t bottom = foot().emu;
    // The stack is built down from here so that it ends at the foot; that holds only while
    // notes_height is the sum of the pending notes' heights.
    const std::int64_t top = bottom - note_separator.emu - notes_height.emu;
    const Length x = column_x(0);
    std::vector<PageItem> added;
    for (PageItem item : separator_items) {
        translate(item, x, L(top));
        added.push_back(std::move(item));
    }
    std::int64_t at = top + note_separator.emu;
    for (PendingNote& note : notes) {
        for (PageItem& item : note.items) {
            translate(item, x, L(at));
            added.push_back(std::move(item));
        }
        at += note.height.emu;
    }
    // Clearing the list and its height together turns a later call into a no-op and gives the next
    // page its full room back.
    notes.clear();
    notes_height = L(0);
    if (!page) internal_error("page exists");
    page->append(std::move(added), RegionKind::Footnotes);
}

void Flow::balance_columns() {
    // A wrapping float pins text beside it, so moving lines would put them under it.
    if (!page || units.empty() || !band_exclusions.empty() || !wrap_exclusions.empty()) return;
    const std::uint16_t n = cols();
    const std::int64_t top = column_top.emu;

    // The gap above a unit counts only when its neighbour stood in the same column. A unit that
    // opened a column has no gap to carry along, even if it now lands below another unit.
    std::vector<std::int64_t> space(units.size(), 0);
    space[0] = std::max<std::int64_t>(units[0].y.emu - top, 0);
    for (std::size_t k = 1; k < units.size(); ++k) {
        const Unit& a = units[k - 1];
        if (units[k].column == a.column)
            space[k] = std::max<std::int64_t>(units[k].y.emu - (a.y.emu + a.height.emu), 0);
    }
    // `hi` is the depth the content uses now; `lo` is the tallest unit, since no column can be
    // shorter than that.
    std::int64_t hi = 0, lo = 0;
    for (const Unit& u : units) {
        hi = std::max(hi, u.y.emu + u.height.emu);
        lo = std::max(lo, u.height.emu);
    }
    hi -= top;
    std::vector<Placed> best = fit(units, space, top, hi, n);
    if (best.empty()) return;
    // Bisects the column height: `best` always holds the placement that fits `hi`, so the search
    // ends within one EMU of the least height it can find.
    while (hi - lo >= 2) {
        const std::int64_t mid = (lo + hi) / 2;
        std::vector<Placed> tried = fit(units, space, top, mid, n);
        if (tried.empty()) {
            lo = mid;
        } else {
            hi = mid;
            best = std::move(tried);
        }
    }

    std::vector<PageItem>& items = page->items;
    std::vector<bool> keep(items.size(), true);
    const std::int64_t step = column_width().emu + props.column_spacing.emu;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        const std::int64_t from = std::min<std::int64_t>(u.column, n - 1);
        const std::int64_t to = std::min<std::int64_t>(best[k].column, n - 1);
        const Length dx = L(step * (to - from)), dy = L(best[k].y.emu - u.y.emu);
        for (std::size_t i = u.first; i < u.end && i < items.size(); ++i) {
            translate(items[i], dx, dy);
            // Tested after the move, as column_top is a page position; pictures wholly above it
            // are dropped from the page.
            keep[i] = clip_inline_image(items[i], column_top);
        }
    }
    // new_index[i]: where item i (or the first kept item after it) lands.
    std::vector<std::size_t> new_index(items.size() + 1, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // For three items with the middle one dropped, new_index is 0, 1, 1, 2. A region [1, 3)
        // becomes [1, 2), while [1, 2) becomes the empty [1, 1) and is left out.
        new_index[i] = kept;
        if (!keep[i]) continue;
        // Never onto itself: a self-moved glyph run comes out without its glyphs.
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    new_index[items.size()] = kept;
    items.resize(kept);
    auto renumber = [&](std::size_t i) { return new_index[std::min(i, new_index.size() - 1)]; };
    std::vector<Region> regions;
    for (const Region& r : page->regions) {
        const Region moved_region{renumber(r.start), renumber(r.end), r.kind};
        if (moved_region.start < moved_region.end) regions.push_back(moved_region);
    }
    page->regions = std::move(regions);

    // Units take their new indices and places too, so they still describe the page if it is read
    // again.
    std::int64_t lowest = top;
    for (std::size_t k = 0; k < units.size(); ++k) {
        Unit& u = units[k];
        u.first = renumber(u.first);
        u.end = renumber(u.end);
        u.y = best[k].y;
        u.column = best[k].column;
        lowest = std::max(lowest, u.y.emu + u.height.emu);
    }
    // The last column in use decides how many separators close_region draws, and `y` at the lowest
    // bottom lets what follows start below the tallest column.
    column = units.back().column;
    y = max_bottom = L(lowest);
}

}  // namespace tavrinel_layout::document
