// Cell formats of the styles part flattened into one self-contained value
// per format, with the theme's twelve colours they may refer to and the
// workbook's default font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::style {

// The underline kinds of a font, as "u" names them ("single" when it names none).
enum class Underline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

enum class HAlign : std::uint8_t { General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed };
enum class VAlign : std::uint8_t { Bottom, Top, Center, Justify, Distributed };
// In the order of the schema's border style values.
enum class LineStyle : std::uint8_t {
    None,
    Thin,
    Medium,
    Thick,
    Dashed,
    Dotted,
    Double,
    Hair,
    MediumDashed,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    SlantDashDot,
};

// One border side; a missing colour and explicit black are the same value.
struct Line {
    LineStyle style = LineStyle::None;
    std::uint32_t color = 0;
    friend bool operator==(const Line&, const Line&) = default;
};

// Colours are 0xRRGGBB. Name and size are absent when they equal the first
// font's, so the common case carries no text.
struct CellStyle {
    std::optional<std::string> font_name;
    std::optional<std::uint32_t> font_size;  // hundredths of a point
    bool bold = false;
    bool italic = false;
    Underline underline = Underline::None;
    bool strike = false;
    std::optional<std::uint32_t> font_color;
    std::optional<std::uint32_t> fill;  // solid fills only
    HAlign halign = HAlign::General;
    VAlign valign = VAlign::Bottom;
    bool wrap = false;
    std::uint8_t indent = 0;
    std::array<Line, 4> borders{};  // left, right, top, bottom
    bool unlocked = false;
    bool hidden = false;

    bool is_default() const { return *this == CellStyle{}; }
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

using ThemeColors = std::array<std::uint32_t, 12>;

// Theme colour index order: light 1, dark 1, light 2, dark 2, six accents,
// hyperlink, followed hyperlink (light and dark swapped against the file).
struct Theme {
    static constexpr ThemeColors DEFAULT = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                                            0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
    ThemeColors colors = DEFAULT;

    // From the theme part's root; the default for what it does not give.
    static Theme read(const tavrinel_xml::Element& root);
};

using Attributes = std::span<const tavrinel_xml::Element::Attribute>;

// A colour element's attributes resolved: "auto", then "rgb", "indexed" or
// "theme", then "tint" as a linear blend towards black or white.
std::optional<std::uint32_t> color_of(Attributes attrs, const ThemeColors& theme);

// A "border" element's four sides: left, right, top, bottom.
std::array<Line, 4> read_border(const tavrinel_xml::Element& border, const ThemeColors& theme);

// One style per "xf" of "cellXfs", in order, so a cell's "s" indexes it.
std::vector<CellStyle> read_cell_styles(const tavrinel_xml::Element& styles, const ThemeColors& theme);

// The value of "u"'s "val" for a kind, and the kind of a value ("none" and
// unknown values read as none).
std::string_view underline_name(Underline u);
Underline underline_of(std::string_view name);

// The first font's name and size in hundredths (1100 when not given).
std::optional<std::pair<std::string, std::uint32_t>> default_font(const tavrinel_xml::Element& styles);

// "FF00FF00", "+ff00" and the like, masked to 24 bits.
std::optional<std::uint32_t> parse_hex_color(std::string_view text);

}  // namespace tavrinel_calc_xlsx::style

template <>
struct std::hash<tavrinel_calc_xlsx::style::CellStyle> {
    std::size_t operator()(const tavrinel_calc_xlsx::style::CellStyle& s) const noexcept;
};
