#pragma once
// The per-sheet print setup the print view and the ribbon edit, what is to
// be printed, and the rectangles the page-break preview shades: plain data
// and the rules that read a kernel setup into it, with no workbook behind.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::print {

struct PaperInfo {
    std::string_view label;
    double width_mm;
    double height_mm;
    std::uint32_t kernel_code;  // the XLSX paper code
};

// Indexed by `SheetSetup::paper`; an index past the end reads as the last.
inline constexpr std::array<PaperInfo, 3> PAPERS = {{
    {"A4", 210.0, 297.0, 9},
    {"Letter", 215.9, 279.4, 1},
    {"A3", 297.0, 420.0, 8},
}};
inline constexpr std::uint64_t PAPER_A4 = 0;

// Top, bottom, left, right in millimetres: the XLSX defaults of 0.75 and
// 0.7 inch.
inline constexpr std::array<float, 4> DEFAULT_MARGINS = {19.1f, 19.1f, 17.8f, 17.8f};
// The kernel's own bounds for a margin; a value outside came from a damaged file.
inline constexpr double MAX_MARGIN_MM = 500.0;
// The percentages the kernel accepts.
inline constexpr std::uint32_t MIN_SCALE = 10;
inline constexpr std::uint32_t MAX_SCALE = 400;
inline constexpr std::uint16_t DEFAULT_SCALE = 100;
// Two digits in the print view's fit fields.
inline constexpr std::uint32_t MAX_FIT_PAGES = 99;

struct SheetSetup {
    std::uint64_t paper = PAPER_A4;
    std::array<float, 4> margins = DEFAULT_MARGINS;  // top, bottom, left, right
    std::optional<grid::Range> print_area;           // normalised
    bool fit = false;
    std::uint16_t fit_width = 0;  // 0: automatic
    std::uint16_t fit_height = 0;
    std::uint16_t scale = DEFAULT_SCALE;
    bool landscape = false;
    bool gridlines = false;
    bool headings = false;
    bool center_horizontally = false;
    bool center_vertically = false;

    bool operator==(const SheetSetup&) const = default;
};

// What is printed: the active sheet as its setup says, or a rectangle the
// user captured when choosing to print the selection.
struct PrintScope {
    std::optional<grid::Range> selection;
    bool operator==(const PrintScope&) const = default;
};

inline constexpr std::string_view NO_SHEETS_TEXT =
    "Выберите хотя бы один лист для печати / Choose at least one sheet to print";

const PaperInfo& paper_info(std::uint64_t paper);
// Letter and A3 by their codes, every other code as A4.
std::uint64_t paper_from_code(std::uint32_t code);
std::uint32_t paper_code(std::uint64_t paper);
// 0 means "not set" and reads as 100; the rest is clamped to what the kernel accepts.
std::uint16_t scale_from_kernel(std::uint32_t scale);
std::uint16_t fit_from_kernel(std::uint32_t pages);
// Top, bottom, left, right as a file gave them: a value that is not a
// margin (not finite, negative, past 500 mm) takes its default; when none
// is positive, all four take theirs.
std::array<float, 4> margins_from_kernel(double top, double bottom, double left, double right);

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool operator==(const Rect&) const = default;
};

// The parts of `r` outside `cut`: the band above, the band below, the piece
// left and the piece right, each only when it has an area; `r` itself when
// the two do not overlap.
std::vector<Rect> outside(const Rect& r, const Rect& cut);
// The same for each rectangle of a list, flattened in order.
std::vector<Rect> outside(const std::vector<Rect>& rects, const Rect& cut);

}  // namespace tavrinel_vizaza::print
