// Sheet pagination: areas, axes, fit-to-page scale, bands and pages.
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-ffi/sheet/sheet_print/used_area.h"

namespace tavrinel_ffi::sheet::print {

namespace {

namespace xp = tavrinel_calc_xlsx::print;
using tavrinel_calc_xlsx::sheet_layout::Merge;

// Turns one sheet and its page setup into a flat list of pages, each with cell ranges, an origin
// and a scale, and draws nothing. prepare settles the areas and row heights, then builds a column
// axis and a row axis per area; Axis::bands cuts each axis into page-sized runs, and the pages are
// the product of the two band lists. Fitting to a page count repeats that cut at trial scales
// before the final one. Sizes are points: band extents are unscaled, page origins are already on
// paper. The measured heights travel with the result, so painting has to use them to match the
// breaks.
constexpr double SLACK = 0.000001;
constexpr double A4_W = 595.2755905511812, A4_H = 841.8897637795276;

// The formula goes back to text because PrintRanges::parse takes text. A name that is missing or
// has no expression gives nullopt, which prepare treats as no name at all.
std::optional<std::string> name_text(const Workbook& wb, std::uint32_t sheet, std::string_view name) {
    const auto* found = tavrinel_calc::eval::find_name(wb.names, std::size_t{sheet}, name);
    if (!found || !found->expr) return std::nullopt;
    return tavrinel_calc::print::print(*found->expr);
}

// Titles outside the area widen the axis, so titles and body are measured from one array. With
// first 2 and sizes 10, 20, 30 the positions are 0, 10, 30, 60, and index i starts at positions[i
// - first].
Axis make_axis(std::uint32_t first, std::uint32_t last, std::optional<std::pair<std::uint32_t, std::uint32_t>> titles,
               auto size_of) {
    Axis a;
    std::uint32_t lo = first, hi = last;
    if (titles) {
        a.has_titles = true;
        a.title_first = titles->first;
        a.title_last = titles->second;
        lo = std::min(lo, titles->first);
        hi = std::max(hi, titles->second);
    }
    a.first = lo;
    // One entry beyond the indexes, so the end of the last index can be read as the start of the
    // next.
    a.positions.reserve(std::size_t{hi} - lo + 2);
    a.positions.push_back(0);
    // The counter is 64-bit so the loop still ends when hi is the largest 32-bit value. Negative
    // sizes count as 0, which keeps the positions from falling; the binary search in bands depends
    // on that.
    for (std::uint64_t i = lo; i <= hi; ++i)
        a.positions.push_back(a.positions.back() + std::max(size_of(static_cast<std::uint32_t>(i)), 0.0));
    return a;
}

// Rows are zero-based but labelled from one: last_row 99 is labelled 100 and gives 3 digits. The
// sum is 64-bit so the last possible row does not wrap to 0.
std::uint32_t heading_digits(std::uint32_t last_row) {
    return static_cast<std::uint32_t>(std::to_string(std::uint64_t{last_row} + 1).size());
}

// Works in whole pixels, then converts at 0.75 point per pixel. For last_row 99: 3.6 characters,
// round(25.2 + 5) = 30 pixels, 22.5 points.
double heading_width_of(std::uint32_t last_row) {
    const double w = heading_digits(last_row) + 0.6;
    double px = w < 1 ? std::round(w * 12) : std::round(w * 7 + 5);
    px = std::clamp(px, 0.0, 4'294'967'295.0);
    return std::trunc(px) * 0.75;
}

}  // namespace

// Greedy cut: each band takes as many indexes as fit, and the next starts right after it, so the
// bands cover from..to in order without gaps. Five rows of 10 with 25 available give 0-1, 2-3 and
// 4. A reversed range gives no bands, not an error.
std::expected<std::vector<Band>, std::string> Axis::bands(std::uint32_t from, std::uint32_t to, double available,
                                                          std::span<const std::uint32_t> breaks) const {
    std::vector<Band> out;
    if (to < from) return out;
    std::vector<std::uint32_t> sorted(breaks.begin(), breaks.end());
    std::sort(sorted.begin(), sorted.end());
    // The checked at() throws for an index outside the axis, so from and to must lie within the
    // range the axis was built for.
    auto pos = [&](std::uint64_t index) { return positions.at(index - first); };
    std::uint64_t a = from;
    while (a <= to) {
        Band band;
        double o = 0;
        // A band that starts at or before the first title holds the titles as body and repeats
        // nothing. One that starts inside them repeats just the part before it: titles 0-2 and a
        // band from 2 repeat 0-1.
        if (has_titles && a > title_first) {
            const std::uint64_t t_end = std::min<std::uint64_t>(a - 1, title_last);
            band.repeat_titles = true;
            band.title_first = title_first;
            band.title_last = static_cast<std::uint32_t>(t_end);
            o = t_end < title_first ? 0 : pos(t_end + 1) - pos(title_first);
        }
        // Titles as large as the page would leave no room for body, so the cut fails. Titles of
        // zero size, such as hidden rows, take nothing and pass.
        if (o > 0 && o >= available - SLACK) return std::unexpected(msg::TITLES_FILL_PAGE);
        // A break index begins a new band: from 0 with a break at 5, this band stops at 4. The
        // search is strictly past a, because a break at a itself has been honoured by starting
        // here. Breaks beyond to have no effect.
        auto brk = std::upper_bound(sorted.begin(), sorted.end(), static_cast<std::uint32_t>(a));
        const std::uint64_t stop = brk != sorted.end() && *brk <= to ? *brk : std::uint64_t{to} + 1;
        const double start = pos(a);
        // Positions never fall, so the fitting indexes are a prefix.
        std::uint64_t lo = a, hi = stop;
        // Ends with lo at the first index that does not fit, or at stop. SLACK absorbs rounding in
        // the sums, so rows that add up to exactly the page height stay on it.
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (pos(mid + 1) - start <= available - o + SLACK)
                lo = mid + 1;
            else
                hi = mid;
        }
        // An index larger than the page still gets a band of its own and runs over the edge.
        // Without this minimum the loop would not advance.
        const std::uint64_t count = std::max<std::uint64_t>(lo - a, 1);
        const std::uint64_t last = std::min(stop - 1, a + count - 1);
        band.first = static_cast<std::uint32_t>(a);
        band.last = static_cast<std::uint32_t>(last);
        band.extent = o + (pos(last + 1) - start);
        out.push_back(band);
        // Checked inside the loop so that a huge range stops early instead of filling memory
        // first.
        if (out.size() > MAX_BANDS) return std::unexpected(msg::TOO_MANY_PAGES);
        a = last + 1;
    }
    return out;
}

// Sizes are portrait, in points of 1/72 inch: 612 by 792 is 8.5 by 11 inches. prepare swaps the
// sides for landscape.
std::pair<double, double> paper_of(std::uint32_t code, bool russian) {
    switch (code) {
        case 3:
            return {792, 1224};
        case 5:
            return {612, 1008};
        case 7:
            return {522, 756};
        case 8:
            return {841.8897637795276, 1190.5511811023623};
        case 9:
        case 10:
            return {A4_W, A4_H};
        case 11:
            return {419.52755905511816, 595.2755905511812};
        case 12:
            return {708.6614173228347, 1003.4645669291339};
        case 13:
            return {515.9055118110236, 728.503937007874};
        // A code of 0 follows the book's language, while a code not listed gives 612 by 792 in
        // either language.
        case 0:
            return russian ? std::pair{A4_W, A4_H} : std::pair{612.0, 792.0};
        default:
            return {612, 792};
    }
}

std::pair<PrintDate, std::string> print_moment() {
    namespace clock = tavrinel_calc::functions::time;
    const double serial = clock::local_serial(clock::read_clock());
    PrintDate date;
    std::string time = "00:00";
    // Serial 25569 is 1970-01-01. An earlier or non-finite clock keeps the defaults, that date and
    // 00:00.
    if (std::isfinite(serial) && serial >= 25'569) {
        const double day = std::floor(serial);
        const auto ymd = tavrinel_calc::date::from_serial(static_cast<std::int64_t>(day));
        date = {static_cast<std::uint16_t>(ymd.year), static_cast<std::uint8_t>(ymd.month),
                static_cast<std::uint8_t>(ymd.day)};
        // The small addend lifts a fraction that rounding left just under a whole minute: 0.5 of a
        // day gives 720, so 12:00. The remainder keeps a value lifted to 1440 within the hh:mm
        // range.
        const auto minutes = static_cast<std::int64_t>(std::floor((serial - day) * 1440 + 1e-6)) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", int(minutes / 60), int(minutes % 60));
        time = text;
    }
    return {date, time};
}

PrintDate utc_today() {
    namespace clock = tavrinel_calc::functions::time;
    const std::int64_t seconds = clock::read_clock().seconds;
    if (seconds < 0) return {};
    // Whole days since 1970 plus the serial of 1970-01-01: 86,400 seconds give 25570, the second
    // of January.
    const auto ymd = tavrinel_calc::date::from_serial(seconds / 86'400 + 25'569);
    return {static_cast<std::uint16_t>(ymd.year), static_cast<std::uint8_t>(ymd.month),
            static_cast<std::uint8_t>(ymd.day)};
}

// Titles 0-1 with body 2-5 join into the single run 0-5, while body 6-9 gives two runs. Joining
// lets a merge across that boundary be painted in one piece. The comparison is 64-bit so that the
// largest index plus one does not wrap to 0.
std::vector<std::pair<std::uint32_t, std::uint32_t>> col_segments(const TavrinelPrintPage& p) {
    if (!p.repeat_cols) return {{p.col_first, p.col_last}};
    if (std::uint64_t{p.col_first} == std::uint64_t{p.title_col_last} + 1) return {{p.title_col_first, p.col_last}};
    return {{p.title_col_first, p.title_col_last}, {p.col_first, p.col_last}};
}

// Titles must come first: the painter stacks the runs down the page in this order and puts the
// column headings on the first.
std::vector<std::pair<std::uint32_t, std::uint32_t>> row_segments(const TavrinelPrintPage& p) {
    if (!p.repeat_rows) return {{p.row_first, p.row_last}};
    if (std::uint64_t{p.row_first} == std::uint64_t{p.title_row_last} + 1) return {{p.title_row_first, p.row_last}};
    return {{p.title_row_first, p.title_row_last}, {p.row_first, p.row_last}};
}

// A given setup replaces the stored one as a whole, not field by field. The sheet must exist,
// since sheets.at throws otherwise, but a sheet without a layout is printed with an empty one.
std::expected<Prepared, std::string> prepare(const TavrinelBook& book, std::uint32_t sheet, const FontStore& fonts,
                                             const std::optional<PageSetup>& given, bool ignore_print_names,
                                             std::span<const std::uint32_t> row_breaks,
                                             std::span<const std::uint32_t> col_breaks) {
    static const SheetLayout empty;
    const SheetLayout& layout = sheet < book.layouts.size() ? book.layouts[sheet] : empty;
    Prepared out;
    out.setup = given ? *given : layout.page_setup;
    const PageSetup& setup = out.setup;
    const PageSetup& stored = layout.page_setup;
    std::optional<std::string> area_text, titles_text;
    if (!ignore_print_names) {
        titles_text = name_text(book.workbook, sheet, PRINT_TITLES_NAME);
        const auto area_name = name_text(book.workbook, sheet, PRINT_AREA_NAME);
        // The print-area name counts when the setup leaves the stored area as it was, both equal
        // or both absent. A caller that changes or clears the area overrides the name.
        if (setup.print_area ? (stored.print_area && *stored.print_area == *setup.print_area) : !stored.print_area)
            area_text = area_name;
    }
    const std::string& sheet_name = book.workbook.sheets.at(sheet).name;
    auto parsed = tavrinel_calc_xlsx::print_ranges::PrintRanges::parse(
        area_text ? std::optional<std::string_view>(*area_text) : std::nullopt,
        titles_text ? std::optional<std::string_view>(*titles_text) : std::nullopt, sheet_name);
    if (!parsed) return std::unexpected(std::string(parsed.error()));
    std::vector<Merge> areas = std::move(parsed->areas);
    // With no named area the setup's own applies, then the used cells. An empty sheet falls back
    // to its first cell, so it still has an area to print.
    if (areas.empty()) {
        if (setup.print_area) {
            areas.push_back(*setup.print_area);
        } else if (auto used = used_area(book, sheet, layout)) {
            areas.push_back({used->first_row, used->first_col, used->last_row, used->last_col});
        } else {
            areas.push_back({0, 0, 0, 0});
        }
    }
    if (areas.size() > MAX_AREAS) return std::unexpected(msg::TOO_MANY_AREAS);
    const auto title_rows = parsed->title_rows;
    const auto title_cols = parsed->title_cols;
    // One rectangle around the areas and titles. Painting evaluates conditional formats over it,
    // so it has to include the repeated titles too.
    Merge bounds = areas.front();
    for (const Merge& m : areas) {
        bounds.first_row = std::min(bounds.first_row, m.first_row);
        bounds.first_col = std::min(bounds.first_col, m.first_col);
        bounds.last_row = std::max(bounds.last_row, m.last_row);
        bounds.last_col = std::max(bounds.last_col, m.last_col);
    }
    if (title_rows) {
        bounds.first_row = std::min(bounds.first_row, title_rows->first);
        bounds.last_row = std::max(bounds.last_row, title_rows->second);
    }
    if (title_cols) {
        bounds.first_col = std::min(bounds.first_col, title_cols->first);
        bounds.last_col = std::max(bounds.last_col, title_cols->second);
    }
    out.bounds_first_row = bounds.first_row;
    out.bounds_first_col = bounds.first_col;
    out.bounds_last_row = bounds.last_row;
    out.bounds_last_col = bounds.last_col;
    // Heights must be settled before any cut, as the row axis is built from them. They are
    // measured from the sheet's first cell, not from the area's, and the drawings use the same
    // map.
    out.row_heights =
        auto_heights(book, sheet, layout, fonts, default_font_of(book), Area{0, 0, bounds.last_row, bounds.last_col});
    auto [width, height] = paper_of(setup.paper_size, book.russian());
    if (setup.landscape) std::swap(width, height);
    const xp::Margins& m = setup.margins ? *setup.margins : xp::DEFAULT_MARGINS;
    // Margins are inches, in the order left, right, top, bottom. A 612-point page with one inch on
    // both sides leaves 612 - 72 - 72 = 468. The minimum keeps the space positive under oversized
    // margins.
    const double printable_w = std::max(width - 72 * m[0] - 72 * m[1], MIN_PRINTABLE);
    const double printable_h = std::max(height - 72 * m[2] - 72 * m[3], MIN_PRINTABLE);
    auto row_size = [&](std::uint32_t r) {
        auto it = out.row_heights.find(r);
        return it != out.row_heights.end() ? it->second : row_pt(layout, r);
    };
    for (std::size_t index = 0; index < areas.size(); ++index) {
        const Merge& area = areas[index];
        // Taken from the area's last row, so the heading column is equally wide on all pages of
        // the area.
        const double hw = setup.headings ? heading_width_of(area.last_row) : 0;
        const double hh = setup.headings ? HEADING_HEIGHT : 0;
        const Axis cols =
            make_axis(area.first_col, area.last_col, title_cols, [&](std::uint32_t c) { return col_pt(layout, c); });
        const Axis rows = make_axis(area.first_row, area.last_row, title_rows, row_size);
        // Bands are cut in unscaled sheet points, so the paper is divided by the scale instead:
        // 468 at scale 0.5 holds 936. Headings are subtracted afterwards because they shrink with
        // the cells.
        auto cut = [&](double s) {
            auto cb = cols.bands(area.first_col, area.last_col, printable_w / s - hw, col_breaks);
            auto rb = rows.bands(area.first_row, area.last_row, printable_h / s - hh, row_breaks);
            return std::pair{std::move(cb), std::move(rb)};
        };
        double scale = 1;
        if (setup.fit) {
            const auto [fw, fh] = *setup.fit;
            // A limit of 0 leaves that direction free. A cut that fails, for instance on oversized
            // titles, counts as not fitting, so the search moves to a smaller scale.
            auto fits = [&](double s) {
                auto [cb, rb] = cut(s);
                return cb && rb && (fw == 0 || cb->size() <= fw) && (fh == 0 || rb->size() <= fh);
            };
            if (!fits(1)) {
                // Fitting shrinks but does not enlarge. The halving keeps lo at the largest scale
                // found to fit; if none fits it stays at 0.1, which is used without having been
                // tried.
                double lo = 0.1, hi = 1;
                for (int step = 0; step < 32; ++step) {
                    const double mid = (lo + hi) * 0.5;
                    if (fits(mid))
                        lo = mid;
                    else
                        hi = mid;
                }
                scale = lo;
            }
        } else if (setup.scale != 0) {
            // The setup holds percent: 5 is raised to 10 and gives 0.1. A stored 0 skips this and
            // leaves the scale at 1.
            scale = std::clamp<std::uint32_t>(setup.scale, 10, 400) / 100.0;
        }
        auto [cb, rb] = cut(scale);
        if (!cb) return std::unexpected(cb.error());
        if (!rb) return std::unexpected(rb.error());
        std::uint64_t grid = 0;
        // The limit covers the pages of all areas so far and is tested before any page of this
        // grid is built.
        if (__builtin_mul_overflow(std::uint64_t{cb->size()}, std::uint64_t{rb->size()}, &grid) ||
            out.pages.size() + grid > MAX_PAGES)
            return std::unexpected(msg::TOO_MANY_PAGES);
        // Columns are the outer loop, so pages run down the first column band before moving to the
        // next.
        for (const Band& c : *cb)
            for (const Band& r : *rb) {
                // Repeated titles are painted on the page, so they count toward its cell limit as
                // well.
                const std::uint64_t nrows =
                    (r.repeat_titles && r.title_last >= r.title_first ? std::uint64_t{r.title_last} - r.title_first + 1
                                                                      : 0) +
                    (std::uint64_t{r.last} - r.first + 1);
                const std::uint64_t ncols =
                    (c.repeat_titles && c.title_last >= c.title_first ? std::uint64_t{c.title_last} - c.title_first + 1
                                                                      : 0) +
                    (std::uint64_t{c.last} - c.first + 1);
                if (nrows * ncols > MAX_PAGE_CELLS) return std::unexpected(msg::TOO_MANY_CELLS);
                // Half of the space left over: 468 printable with 200 of scaled content shifts by
                // 134. Content larger than the page starts at the margin instead of left of it.
                const double off_x =
                    setup.horizontal_centered ? std::max((printable_w - (c.extent + hw) * scale) * 0.5, 0.0) : 0;
                const double off_y =
                    setup.vertical_centered ? std::max((printable_h - (r.extent + hh) * scale) * 0.5, 0.0) : 0;
                TavrinelPrintPage p{};
                p.row_first = r.first, p.row_last = r.last, p.col_first = c.first, p.col_last = c.last;
                p.area_row_first = area.first_row, p.area_col_first = area.first_col;
                p.area_row_last = area.last_row, p.area_col_last = area.last_col;
                p.area_index = static_cast<std::uint32_t>(index);
                p.repeat_rows = r.repeat_titles;
                p.repeat_cols = c.repeat_titles;
                if (r.repeat_titles) p.title_row_first = r.title_first, p.title_row_last = r.title_last;
                if (c.repeat_titles) p.title_col_first = c.title_first, p.title_col_last = c.title_last;
                p.page_width = width, p.page_height = height;
                // The origin is the corner of the headings, not of the cells; the painter adds the
                // scaled heading size to reach the first cell.
                p.origin_x = 72 * m[0] + off_x;
                p.origin_y = 72 * m[2] + off_y;
                p.heading_width = hw, p.heading_height = hh;
                p.scale = scale;
                out.pages.push_back(p);
            }
    }
    auto graphics = sheet_drawing::Graphics::make(sheet, layout, out.row_heights, layout.drawing.get());
    if (!graphics) return std::unexpected(graphics.error());
    out.graphics = std::move(*graphics);
    std::tie(out.print_date, out.print_time) = print_moment();
    out.utc_date = utc_today();
    out.first_page = 0;
    // The numbering here covers this sheet alone, starting at 0.
    out.total_pages = out.pages.size();
    return out;
}

}  // namespace tavrinel_ffi::sheet::print
