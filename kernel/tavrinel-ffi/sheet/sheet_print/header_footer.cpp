// Headers and footers on printed pages.
#include "tavrinel-ffi/sheet/sheet_print/header_footer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace tavrinel_ffi::sheet::print {

namespace {

// Adds header and footer texts to pages that are already laid out. headers_footers finds the face,
// margins, date and sheet name once, then picks a pair of texts for each page, expands them
// through header_parts and appends the non-blank parts to the page's items with place_text. The
// printed numbers come from first_page and total_pages in the plan, so those must be set before
// this runs.
constexpr double STRIP = 1.3;
constexpr double POINTS_PER_INCH = 72;

// Empty text counts as blank too. Only ASCII white space is tested, so a UTF-8 non-breaking space
// counts as text.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

}  // namespace

std::string date_text(const PrintDate& date, bool russian) {
    char out[32];
    if (russian)
        std::snprintf(out, sizeof out, "%02u.%02u.%u", unsigned(date.day), unsigned(date.month), unsigned(date.year));
    else
        std::snprintf(out, sizeof out, "%u/%u/%u", unsigned(date.month), unsigned(date.day), unsigned(date.year));
    return out;
}

void headers_footers(const TavrinelBook& book, std::uint32_t sheet, const FontStore& fonts, const Prepared& prepared,
                     const std::string& font_name, double font_size,
                     std::vector<tavrinel_layout::document::Page>& pages, std::uint64_t first) {
    const auto& hf = prepared.setup.header_footer;
    // A set flag alone keeps the work going, but strip then skips the empty texts.
    const bool none = hf.odd_header.empty() && hf.odd_footer.empty() && hf.even_header.empty() &&
                      hf.even_footer.empty() && hf.first_header.empty() && hf.first_footer.empty() &&
                      !hf.different_first && !hf.different_odd_even;
    if (none || pages.empty()) return;
    const auto face = resolve_face(fonts, font_name, false, false);
    if (!face) return;
    const double l = STRIP * font_size;
    // Margins are in inches: entries 0 and 1 are left and right, 4 and 5 the header and footer
    // distances. 0.75 becomes 54 points.
    const auto margins = prepared.setup.margins.value_or(tavrinel_calc_xlsx::print::DEFAULT_MARGINS);
    const double left = margins[0] * POINTS_PER_INCH, right = margins[1] * POINTS_PER_INCH;
    const double header = margins[4] * POINTS_PER_INCH, footer = margins[5] * POINTS_PER_INCH;
    const std::string date = date_text(prepared.print_date, book.russian());
    const std::string name = sheet < book.workbook.sheets.size() ? book.workbook.sheets[sheet].name : std::string();
    std::uint64_t k = first;
    for (auto& page : pages) {
        const double w = static_cast<double>(page.width.emu) / EMU_PER_POINT;
        const double h = static_cast<double>(page.height.emu) / EMU_PER_POINT;
        const std::string* top = &hf.odd_header;
        const std::string* bottom = &hf.odd_footer;
        // k counts from 0 within the sheet, so odd values of k are the second, fourth and further
        // even pages. The first-page pair wins over the others.
        if (hf.different_first && k == 0) {
            top = &hf.first_header;
            bottom = &hf.first_footer;
        } else if (hf.different_odd_even && k % 2 == 1) {
            top = &hf.even_header;
            bottom = &hf.even_footer;
        }
        auto strip = [&](const std::string& text, double y) {
            if (text.empty()) return;
            // The printed number counts through the whole job: with 4 pages before this sheet, its
            // third page (k = 2) prints as 7.
            const auto parts = tavrinel_calc_xlsx::print::header_parts(
                text, prepared.first_page + k + 1, prepared.total_pages, name, "", date, prepared.print_time);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (blank(parts[i])) continue;
                TextBox box;
                box.x = left;
                box.y = y;
                box.width = w - left - right;
                box.height = l;
                box.clip_left = 0;
                box.clip_right = w;
                box.text = parts[i];
                box.size = font_size;
                box.font = *face;
                box.valign = 1;
                // The part's index doubles as its alignment code: 0 left, 1 centre, 2 right. All
                // parts share one box between the margins, so long ones can overlap.
                box.halign = static_cast<std::uint8_t>(i);
                place_text(fonts, page.items, box);
            }
        };
        strip(*top, header);
        // The footer distance is measured to the strip's bottom edge. On a page 842 high with a
        // distance of 36 and a strip of 14.3, the strip starts at 791.7.
        strip(*bottom, h - footer - l);
        ++k;
    }
}

}  // namespace tavrinel_ffi::sheet::print
