#pragma once
// Printed pages of a paginated sheet: fills and conditional looks, data bars,
// gridlines, borders, headings, cell texts, drawings and placeholders, then
// headers and footers, as laid-out pages for the PDF writer and the rasteriser.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"
#include "tavrinel-layout/document.h"

namespace tavrinel_ffi::sheet::print {

// The items of the page being painted; geometry comes in points.
class Canvas {
  public:
    // A line centred on the edge it stands for, drawn in segments along it.
    struct Line {
        Canvas& canvas;
        bool horizontal = true;
        double x0 = 0, y0 = 0, width = 0;
        std::uint32_t color = 0;

        void segment(double a, double b) const;
        void solid(double length) const { segment(0, length); }
        void dashed(double length, double dash, double period) const;
    };

    std::vector<PageItem> items;

    void rect(double x, double y, double width, double height, std::uint32_t color);
    Line line(bool horizontal, double x0, double y0, double width, std::uint32_t color) {
        return Line{*this, horizontal, x0, y0, width, color};
    }
};

// Draws one border side of a style code from its start; the codes past 13 draw nothing.
void border_side(Canvas& canvas, bool horizontal, double x0, double y0, double length, std::uint8_t code,
                 std::uint32_t color, double scale);

// Every page of the sheet, or with `one_page` only the page at `page_index` (none past the last).
std::vector<tavrinel_layout::document::Page> render_prepared(const TavrinelBook& book, std::uint32_t sheet,
                                                             const FontStore& fonts, const Prepared& prepared,
                                                             bool one_page, std::size_t page_index);

}  // namespace tavrinel_ffi::sheet::print
