/*
 * Turns the styles and theme XML of a workbook into flat CellStyle values. Theme::read supplies
 * the twelve colours that color_of needs for fonts, fills and borders. read_cell_styles first
 * reads those three into pools, then joins them by index into one value per xf. Bad or missing
 * input raises no error here: it falls back to a default, an absent value or index 0. The hash at
 * the end takes in the same fields that CellStyle's equality compares, so equal styles hash alike.
 */
#include "tavrinel-calc-xlsx/styles/cell_style.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/styles/palette.h"
#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::style {

using tavrinel_xml::Element;

namespace {

constexpr std::string_view THEME_ELEMENTS[12] = {"a:lt1",     "a:dk1",     "a:lt2",     "a:dk2",
                                                 "a:accent1", "a:accent2", "a:accent3", "a:accent4",
                                                 "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
constexpr std::string_view HALIGN_NAMES[] = {"general", "left",    "center",           "right",
                                             "fill",    "justify", "centerContinuous", "distributed"};
constexpr std::string_view VALIGN_NAMES[] = {"bottom", "top", "center", "justify", "distributed"};
constexpr std::string_view LINE_NAMES[] = {
    "none", "thin",         "medium",  "thick",         "dashed",     "dotted",           "double",
    "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};

// Finds the value's position in the table and casts it to the enum, so a table must list its names
// in the order of the enumerators. A missing or unknown value gives enumerator 0. Case matters:
// "center" in VALIGN_NAMES gives 2, VAlign::Center, but "Center" gives VAlign::Bottom.
template <class E, std::size_t N>
E variant_of(std::optional<std::string_view> value, const std::string_view (&names)[N]) {
    if (value) {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == *value) return E(i);
        }
    }
    return E(0);
}

std::optional<std::string_view> attr_in(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// Blends each channel towards 0 for a negative t and towards 255 for a positive one. With 0x4472C4
// and t = -0.25 the channels 68, 114 and 196 become 51, 85.5 and 147, which round to 0x335693. The
// clamp keeps a t outside -1..1 from spilling into the neighbouring channel.
std::uint32_t tinted(std::uint32_t rgb, double t) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        double c = (rgb >> shift) & 0xFF;
        double v = t < 0 ? c * (1 + t) : c + (255 - c) * t;
        out |= std::uint32_t(std::clamp(std::round(v), 0.0, 255.0)) << shift;
    }
    return out;
}

// A size in points as hundredths, halves away from zero.
std::optional<std::uint32_t> hundredths(const Element* sz) {
    auto v = sz ? sz->attr("val") : std::nullopt;
    auto n = v ? numbers::decimal_float(*v) : std::nullopt;
    // NaN has to go before the cast, because clamp would let it through and converting it to an
    // integer is undefined. Negative sizes become 0, and 10.5 points become 1050.
    if (!n || std::isnan(*n)) return std::nullopt;
    return std::uint32_t(std::clamp(std::round(*n * 100), 0.0, 4294967295.0));
}

// Present and not switched off by "false" or "0".
bool toggle(const Element& font, std::string_view name) {
    const Element* e = font.child(name);
    if (!e) return false;
    auto v = e->attr("val");
    return !v || (*v != "false" && *v != "0");
}

bool is_true(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "true" || *v == "1");
}

struct Font {
    std::optional<std::string> name;
    std::optional<std::uint32_t> size;
    bool bold = false, italic = false, strike = false;
    Underline underline = Underline::None;
    std::optional<std::uint32_t> color;
};

Font read_font(const Element& f, const ThemeColors& theme) {
    Font out;
    if (const Element* name = f.child("x:name")) {
        if (auto v = name->attr("val")) out.name = std::string(*v);
    }
    out.size = hundredths(f.child("x:sz"));
    out.bold = toggle(f, "x:b");
    out.italic = toggle(f, "x:i");
    out.strike = toggle(f, "x:strike");
    if (const Element* u = f.child("x:u")) {
        auto v = u->attr("val");
        // A u element without val means a single underline, while a val that is not in the table
        // means none.
        out.underline = v ? underline_of(*v) : Underline::Single;
    }
    if (const Element* c = f.child("x:color")) out.color = color_of(c->attrs, theme);
    return out;
}

std::optional<std::uint32_t> read_fill(const Element& fill, const ThemeColors& theme) {
    const Element* pattern = fill.child("x:patternFill");
    if (!pattern || pattern->attr("patternType") != std::optional<std::string_view>("solid")) return std::nullopt;
    const Element* fg = pattern->child("x:fgColor");
    return fg ? color_of(fg->attrs, theme) : std::nullopt;
}

// A missing or unreadable index becomes 0, the pool's first entry. Callers still compare the
// result with the pool's size, since the pool can be empty.
std::size_t index_attr(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v ? numbers::unsigned_as<std::uint32_t>(*v).value_or(0) : 0;
}

// Adds an entry for a matching child even when nothing usable was read from it, because dropping
// one would shift the indexes that the xf elements use.
template <class T, class F>
std::vector<T> pool(const Element* section, std::string_view name, F&& read) {
    std::vector<T> out;
    if (!section) return out;
    for (const Element& e : section->children_named(name)) out.push_back(read(e));
    return out;
}

}  // namespace

std::array<Line, 4> read_border(const Element& border, const ThemeColors& theme) {
    std::array<Line, 4> out{};
    constexpr std::string_view SIDES[4] = {"x:left", "x:right", "x:top", "x:bottom"};
    for (std::size_t i = 0; i < 4; ++i) {
        const Element* side = border.child(SIDES[i]);
        if (!side) continue;
        out[i].style = variant_of<LineStyle>(side->attr("style"), LINE_NAMES);
        // An automatic or unreadable colour ends up as 0, the same as a side with no colour
        // element.
        if (const Element* c = side->child("x:color")) out[i].color = color_of(c->attrs, theme).value_or(0);
    }
    return out;
}

std::optional<std::uint32_t> parse_hex_color(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + unsigned(d);
        // Checked after each digit, so v cannot overflow its 64 bits however long the text is, and
        // leading zeros do no harm. FF00FF00 passes and the mask leaves 0x00FF00; 1FFFFFFFF is
        // refused.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return std::uint32_t(v) & 0xFFFFFF;
}

Theme Theme::read(const Element& root) {
    Theme out;
    const Element* scheme = root.find("a:clrScheme");
    if (!scheme) return out;
    for (std::size_t i = 0; i < 12; ++i) {
        const Element* entry = scheme->child(THEME_ELEMENTS[i]);
        if (!entry) continue;
        std::optional<std::string_view> value;
        // An srgbClr without val falls through to sysClr. If the chosen text does not parse, the
        // slot keeps its default colour.
        if (const Element* srgb = entry->child("a:srgbClr"); srgb && srgb->attr("val")) {
            value = srgb->attr("val");
        } else if (const Element* sys = entry->child("a:sysClr")) {
            value = sys->attr("lastClr");
        }
        if (auto c = value ? parse_hex_color(*value) : std::nullopt) out.colors[i] = *c;
    }
    return out;
}

// The first kind of reference found decides: a bad rgb gives no colour even when theme is present
// too. Only an indexed value that does not read as a number lets theme be tried. With the default
// theme, theme 4 and tint -0.25 start from 0x4472C4 and give 0x335693.
std::optional<std::uint32_t> color_of(Attributes attrs, const ThemeColors& theme) {
    if (auto a = attr_in(attrs, "auto"); a && (*a == "true" || *a == "1")) return std::nullopt;
    std::optional<std::uint32_t> base;
    if (auto rgb = attr_in(attrs, "rgb")) {
        base = parse_hex_color(xml_text::trim(*rgb));
        if (!base) return std::nullopt;
    } else if (auto i = attr_in(attrs, "indexed"); i && numbers::unsigned_as<std::uint64_t>(*i)) {
        auto n = *numbers::unsigned_as<std::uint64_t>(*i);
        if (n >= INDEXED_PALETTE.size()) return std::nullopt;
        base = INDEXED_PALETTE[n];
    } else if (auto t = attr_in(attrs, "theme")) {
        auto n = numbers::unsigned_as<std::uint64_t>(*t);
        if (!n || *n >= theme.size()) return std::nullopt;
        base = theme[*n];
    } else {
        return std::nullopt;
    }
    if (auto tint = attr_in(attrs, "tint")) {
        auto t = numbers::decimal_float(*tint);
        if (t && std::isfinite(*t) && *t != 0) return tinted(*base, *t);
    }
    return base;
}

std::vector<CellStyle> read_cell_styles(const Element& styles, const ThemeColors& theme) {
    const Element* fonts_el = styles.child("x:fonts");
    const Element* fills_el = styles.child("x:fills");
    const Element* borders_el = styles.child("x:borders");
    const Element* xfs = styles.child("x:cellXfs");
    auto fonts = pool<Font>(fonts_el, "x:font", [&](const Element& e) { return read_font(e, theme); });
    auto fills =
        pool<std::optional<std::uint32_t>>(fills_el, "x:fill", [&](const Element& e) { return read_fill(e, theme); });
    auto borders =
        pool<std::array<Line, 4>>(borders_el, "x:border", [&](const Element& e) { return read_border(e, theme); });
    // Names and sizes are stored relative to this first font. The pointer is null only when the
    // pool is empty, and then the f < fonts.size() test below keeps it from being dereferenced.
    const Font* base = fonts.empty() ? nullptr : &fonts.front();

    std::vector<CellStyle> out;
    if (!xfs) return out;
    for (const Element& xf : xfs->children_named("x:xf")) {
        CellStyle s;
        if (std::size_t f = index_attr(xf, "fontId"); f < fonts.size()) {
            const Font& font = fonts[f];
            s.bold = font.bold;
            s.italic = font.italic;
            s.underline = font.underline;
            s.strike = font.strike;
            s.font_color = font.color;
            // If the first font has size 1100 and this one has the same name with size 1400, only
            // font_size is set. When the first font has no name, this font's own name is kept.
            if (!(base->name && base->name == font.name)) s.font_name = font.name;
            if (!(base->size && base->size == font.size)) s.font_size = font.size;
        }
        if (std::size_t f = index_attr(xf, "fillId"); f < fills.size()) s.fill = fills[f];
        if (std::size_t b = index_attr(xf, "borderId"); b < borders.size()) s.borders = borders[b];
        if (const Element* a = xf.child("x:alignment")) {
            s.halign = variant_of<HAlign>(a->attr("horizontal"), HALIGN_NAMES);
            s.valign = variant_of<VAlign>(a->attr("vertical"), VALIGN_NAMES);
            s.wrap = is_true(*a, "wrapText");
            auto indent = a->attr("indent");
            // An indent that does not read as an eight-bit number becomes 0, not the largest
            // value.
            s.indent = indent ? numbers::unsigned_as<std::uint8_t>(*indent).value_or(0) : 0;
        }
        if (const Element* p = xf.child("x:protection")) {
            auto locked = p->attr("locked");
            // Records the exception: a missing locked attribute leaves the cell locked, which
            // keeps false as the default.
            s.unlocked = locked && (*locked == "false" || *locked == "0");
            s.hidden = is_true(*p, "hidden");
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<std::pair<std::string, std::uint32_t>> default_font(const Element& styles) {
    const Element* fonts = styles.child("x:fonts");
    const Element* font = fonts ? fonts->child("x:font") : nullptr;
    const Element* name = font ? font->child("x:name") : nullptr;
    auto val = name ? name->attr("val") : std::nullopt;
    if (!val) return std::nullopt;
    // font cannot be null here, because val was reached through it. An unreadable size gets the
    // same 1100 as a missing one.
    return std::pair{std::string(*val), hundredths(font->child("x:sz")).value_or(1100)};
}

namespace {
constexpr std::string_view UNDERLINE_NAMES[] = {"none", "single", "double", "singleAccounting", "doubleAccounting"};
}  // namespace

std::string_view underline_name(Underline u) {
    return UNDERLINE_NAMES[std::size_t(u) < std::size(UNDERLINE_NAMES) ? std::size_t(u) : 0];
}

Underline underline_of(std::string_view name) {
    for (std::size_t i = 0; i < std::size(UNDERLINE_NAMES); ++i)
        if (name == UNDERLINE_NAMES[i]) return Underline(i);
    return Underline::None;
}

}  // namespace tavrinel_calc_xlsx::style

std::size_t std::hash<tavrinel_calc_xlsx::style::CellStyle>::operator()(
    const tavrinel_calc_xlsx::style::CellStyle& s) const noexcept {
    std::size_t h = s.font_name ? std::hash<std::string>()(*s.font_name) : 0x9E3779B9;
    auto mix = [&h](std::uint64_t v) {
        h ^= std::hash<std::uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    // Bit 32 marks a present value, so an explicit 0, such as black, is mixed in as a different
    // number from an absent one.
    mix(s.font_size ? 0x100000000ull | *s.font_size : 0);
    mix(s.font_color ? 0x100000000ull | *s.font_color : 0);
    mix(s.fill ? 0x100000000ull | *s.fill : 0);
    // The fields take separate bits: halign, valign and indent have a byte each from bits 8, 16
    // and 24, and underline sits above them at 32, so no two can overlap.
    mix(std::uint64_t(s.bold) | std::uint64_t(s.italic) << 1 | std::uint64_t(s.underline) << 32 |
        std::uint64_t(s.strike) << 3 | std::uint64_t(s.wrap) << 4 | std::uint64_t(s.unlocked) << 5 |
        std::uint64_t(s.hidden) << 6 | std::uint64_t(s.halign) << 8 | std::uint64_t(s.valign) << 16 |
        std::uint64_t(s.indent) << 24);
    for (const auto& line : s.borders) mix(std::uint64_t(line.style) << 32 | line.color);
    return h;
}
