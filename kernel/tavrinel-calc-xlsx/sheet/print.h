// How a sheet is printed: margins, paper, orientation, scale or fit to pages,
// print options, the print area and the header and footer texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_xml {
class Node;
}

namespace tavrinel_calc_xlsx::print {

// Left, right, top, bottom, header, footer, in inches.
using Margins = std::array<double, 6>;
inline constexpr Margins DEFAULT_MARGINS = {0.7, 0.7, 0.75, 0.75, 0.3, 0.3};

// Texts as the file holds them after unescaping, ampersand codes unexpanded;
// an empty text means none.
struct HeaderFooter {
    std::string odd_header;
    std::string odd_footer;
    std::string even_header;
    std::string even_footer;
    std::string first_header;
    std::string first_footer;
    bool different_first = false;
    bool different_odd_even = false;

    friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<HeaderFooter> take(tavrinel_wire::Reader& r);
};

struct PageSetup {
    bool landscape = false;
    std::uint32_t paper_size = 0;                                // 0: not given
    std::uint32_t scale = 0;                                     // percent; 0: not given
    std::optional<std::pair<std::uint32_t, std::uint32_t>> fit;  // pages across, pages down
    bool grid_lines = false;
    bool headings = false;
    bool horizontal_centered = false;
    bool vertical_centered = false;
    std::optional<Margins> margins;  // absent: the defaults
    std::optional<sheet_layout::Merge> print_area;
    HeaderFooter header_footer;

    // From the children of a worksheet root element; never fails and leaves
    // the print area absent.
    static PageSetup read(std::span<const tavrinel_xml::Node> children);
    // printOptions, pageMargins, pageSetup and headerFooter, each when due;
    // "<pageSetup" and "<headerFooter" stand in it at most once.
    std::string tail_xml() const;
    // The text of the sheet-local name "_xlnm.Print_Area".
    std::optional<std::string> print_area_text(std::string_view sheet) const;
    static std::optional<sheet_layout::Merge> parse_print_area(std::string_view text);

    friend bool operator==(const PageSetup&, const PageSetup&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<PageSetup> take(tavrinel_wire::Reader& r);
};

// A header or footer text split into its left, centre and right parts with
// the page fields filled in and the font codes dropped.
std::array<std::string, 3> header_parts(std::string_view text, std::uint64_t page, std::uint64_t pages,
                                        std::string_view sheet, std::string_view file, std::string_view date,
                                        std::string_view time);

}  // namespace tavrinel_calc_xlsx::print
