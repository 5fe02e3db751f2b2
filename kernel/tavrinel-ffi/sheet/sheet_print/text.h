#pragma once
// Measuring for printed sheets: texts placed in boxes as glyph runs of a
// laid-out page, the printed sizes of columns and rows, and the heights of
// rows that store none.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"

namespace tavrinel_ffi::sheet::print {

using tavrinel_layout::document::PageItem;
using tavrinel_layout::font::FontId;
using tavrinel_layout::font::FontStore;

inline constexpr double EMU_PER_POINT = 12'700;
inline constexpr char DEFAULT_FONT_NAME[] = "Calibri";
inline constexpr std::uint32_t DEFAULT_FONT_SIZE = 1100;  // hundredths of a point
inline constexpr char LAST_FACE[] = "Liberation Sans";
inline constexpr std::uint64_t MAX_HEIGHT_ROWS = 1'000'000;

// Points to EMU: halves away from zero, NaN as 0, saturating at the 64-bit ends.
std::int64_t emu(double points);

struct TextBox {
    double x = 0, y = 0;
    double width = 0, height = 0;
    double clip_left = 0, clip_right = 0;
    std::string_view text;
    double size = 11;
    double indent = 0;
    FontId font = 0;
    std::uint32_t color = 0;
    std::uint8_t valign = 0;  // 0 bottom, 1 top, 2 center, 3 justify, 4 distributed
    std::uint8_t halign = 0;  // 0 left, 1 centre, 2 right, 3 justify
    bool underline = false;
    bool strike = false;
    bool wrap = false;
};

// Appends the box's glyph runs, then its underline and strike rectangles per line.
void place_text(const FontStore& fonts, std::vector<PageItem>& items, const TextBox& box);
// The width in points of the text's first line laid out unwrapped as `place_text` lays it out; 0 without one.
double natural_width(const FontStore& fonts, std::string_view text, double size, FontId font);

double col_pt(const SheetLayout& layout, std::uint32_t col);
double row_pt(const SheetLayout& layout, std::uint32_t row);

// The workbook's default font, or the built-in one.
std::pair<std::string, std::uint32_t> default_font_of(const TavrinelBook& book);
// The face for a family: itself, its generic family, then the last resort.
std::optional<FontId> resolve_face(const FontStore& fonts, std::string_view family, bool bold, bool italic);

struct Area {
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
};

// Heights in points of the rows of `area` that fix none and hold a value: the
// largest of their fonts' lines and the height the file gives them.
std::unordered_map<std::uint32_t, double> auto_heights(const TavrinelBook& book, std::uint32_t sheet,
                                                       const SheetLayout& layout, const FontStore& fonts,
                                                       const std::pair<std::string, std::uint32_t>& font,
                                                       const Area& area);

// The rows of `sheet` whose height above may move when `input` and these
// formula cells take other values, each formula holding one before and after:
// a wrapped cell's, whose lines follow its text, and the input's, which may
// have been empty. Sorted, each once.
std::vector<std::uint32_t> rows_values_move(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t input_row,
                                            std::span<const tavrinel_calc::graph::CellKey> formulas);

}  // namespace tavrinel_ffi::sheet::print
