/*
 * Reads run properties into CharProps and holds the attribute and child lookups that the paragraph
 * and section readers build on. char_props makes one pass and touches a field only when its
 * element is present; a value it cannot use mostly leaves the field unset, so a style can still
 * supply it. Sizes and shifts are counted in half-points and stored in EMU. map_symbols and the
 * highlight table are separate helpers that keep no state.
 */
#include "codec-ooxml/docx/run_props.h"

#include "codec-ooxml/xml/numbers.h"
#include "tavrinel-text-model/symbols.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>

namespace codec_ooxml::docx {

using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::FontSet;
using tavrinel_text_model::styles::Length;
using tavrinel_text_model::styles::VertAlign;

namespace {

// Font sizes and kerning thresholds stop at 1638 pt.
constexpr int64_t MAX_HALF_POINTS = 3276;
// Baseline shifts stop at 792 pt either way.
constexpr int64_t MAX_SHIFT_HALF_POINTS = 1584;
// A point is 12700 EMU, so "24" half-points are 12 points, or 152400 EMU.
constexpr int64_t EMU_PER_HALF_POINT = 6350;

// An empty value is kept as an empty string here, while non_empty treats it as absent.
std::optional<std::string> text_of(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    return std::string(*v);
}

// An empty font name names no font, so it must not count as set.
std::optional<std::string> non_empty(std::optional<std::string_view> v) {
    if (!v || v->empty()) return std::nullopt;
    return std::string(*v);
}

}  // namespace

const std::array<HighlightColor, 16> HIGHLIGHT_PALETTE = {{
    {"black", 0x000000},
    {"blue", 0x0000FF},
    {"cyan", 0x00FFFF},
    {"green", 0x00FF00},
    {"magenta", 0xFF00FF},
    {"red", 0xFF0000},
    {"yellow", 0xFFFF00},
    {"white", 0xFFFFFF},
    {"darkBlue", 0x000080},
    {"darkCyan", 0x008080},
    {"darkGreen", 0x008000},
    {"darkMagenta", 0x800080},
    {"darkRed", 0x800000},
    {"darkYellow", 0x808000},
    {"darkGray", 0x808080},
    {"lightGray", 0xC0C0C0},
}};

// The result is a view into the attribute's own string and lasts no longer than the element. An
// attribute that is present but empty gives an empty view, not nullopt.
std::optional<std::string_view> attr_of(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return std::string_view(v);
    return std::nullopt;
}

const tavrinel_xml::Element* first_child(Nodes children, std::string_view name) {
    for (const auto& n : children)
        if (const auto* e = n.element(); e && e->name == name) return e;
    return nullptr;
}

std::string map_symbols(std::string_view text, std::string_view font) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        // next_utf8 moves `pos` past the character it reads, which is what advances the loop.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        const char32_t m = tavrinel_text_model::symbols::symbol_to_unicode(font, c);
        // A result that is a surrogate or lies beyond 0x10FFFF cannot be written as UTF-8, so the
        // original character is kept instead.
        const bool scalar = m < 0x110000 && !(m >= 0xD800 && m <= 0xDFFF);
        tavrinel_unicode::utf::append_utf8(out, scalar ? m : c);
    }
    return out;
}

bool on_off(Attributes attrs) {
    const auto v = attr_of(attrs, "w:val");
    return !v || !(*v == "0" || *v == "off" || *v == "false");
}

std::optional<Length> half_points(Attributes attrs) {
    const auto v = attr_of(attrs, "w:val");
    if (!v) return std::nullopt;
    const std::string_view s = numbers::trim(*v);
    // An integer is taken as it stands; failing that, a decimal is rounded, so "23.8" becomes 24.
    std::optional<int64_t> n = numbers::signed_decimal(s);
    if (!n) {
        const auto d = numbers::decimal_float(s);
        if (!d) return std::nullopt;
        n = numbers::round_saturating(*d);
    }
    // A size out of range is refused, not clamped: "4000" leaves the size unset, whereas
    // "w:position" below pulls its value to the limit.
    if (*n < 0 || *n > MAX_HALF_POINTS) return std::nullopt;
    return Length{*n * EMU_PER_HALF_POINT};
}

CharProps char_props(Nodes children) {
    CharProps p;
    for (const auto& node : children) {
        const tavrinel_xml::Element* e = node.element();
        if (!e) continue;
        const Attributes a = e->attrs;
        const std::string_view name = e->name;
        if (name == "w:rStyle") {
            p.style = text_of(attr_of(a, "w:val"));
        } else if (name == "w:rFonts") {
            // The set starts empty and replaces the old one as a whole, so a second "w:rFonts"
            // does not add to the first.
            FontSet f;
            f.ascii = non_empty(attr_of(a, "w:ascii"));
            f.high_ansi = non_empty(attr_of(a, "w:hAnsi"));
            f.east_asian = non_empty(attr_of(a, "w:eastAsia"));
            f.complex = non_empty(attr_of(a, "w:cs"));
            f.theme = non_empty(attr_of(a, "w:asciiTheme"));
            // The high-ANSI theme fills in for a missing ASCII theme and is also stored in its own
            // field below.
            if (!f.theme) f.theme = non_empty(attr_of(a, "w:hAnsiTheme"));
            f.theme_high_ansi = non_empty(attr_of(a, "w:hAnsiTheme"));
            f.theme_east_asian = non_empty(attr_of(a, "w:eastAsiaTheme"));
            f.theme_complex = non_empty(attr_of(a, "w:cstheme"));
            p.fonts = std::move(f);
        } else if (name == "w:b")
            p.bold = on_off(a);
        else if (name == "w:i")
            p.italic = on_off(a);
        else if (name == "w:strike")
            p.strike = on_off(a);
        else if (name == "w:caps")
            p.caps = on_off(a);
        else if (name == "w:vanish")
            p.hidden = on_off(a);
        else if (name == "w:rtl")
            p.rtl = on_off(a);
        else if (name == "w:bCs")
            p.bold_cs = on_off(a);
        else if (name == "w:iCs")
            p.italic_cs = on_off(a);
        else if (name == "w:u") {
            const auto v = attr_of(a, "w:val");
            // Without a "w:val" this is false, the opposite of on_off. Every line style other than
            // "none" becomes the same plain true.
            p.underline = v && *v != "none";
        } else if (name == "w:sz")
            p.size = half_points(a);
        else if (name == "w:szCs")
            p.size_cs = half_points(a);
        else if (name == "w:kern") {
            const auto v = attr_of(a, "w:val");
            const auto n = v ? numbers::unsigned_decimal<uint16_t>(numbers::trim(*v)) : std::nullopt;
            // The threshold stays a count of half-points and is not turned into EMU; zero is a
            // valid value.
            p.kern = n && *n <= MAX_HALF_POINTS ? n : std::nullopt;
        } else if (name == "w:position") {
            const auto v = attr_of(a, "w:val");
            const auto n = v ? numbers::signed_decimal(*v) : std::nullopt;
            // Negative values lower the text: "-6" gives -38100 EMU. "2000" is held at 1584
            // half-points, which is 10058400 EMU.
            p.position = n ? std::optional(Length{std::clamp(*n, -MAX_SHIFT_HALF_POINTS, MAX_SHIFT_HALF_POINTS) *
                                                  EMU_PER_HALF_POINT})
                           : std::nullopt;
        } else if (name == "w:color") {
            const auto v = attr_of(a, "w:val");
            // "auto" names no fixed colour and leaves the field unset, as does a number above
            // 0xFFFFFF.
            const auto n = v && *v != "auto" ? numbers::hex32(*v) : std::nullopt;
            p.color = n && *n <= 0xFFFFFF ? n : std::nullopt;
        } else if (name == "w:highlight") {
            const auto v = attr_of(a, "w:val");
            // The field has two layers. Unset means nothing usable was said and the style decides;
            // set but empty means an explicit "none", which overrides a highlighted style. A name
            // missing from the palette stays unset.
            p.highlight.reset();
            if (v && *v == "none")
                p.highlight = std::optional<uint32_t>();
            else if (v)
                for (const auto& h : HIGHLIGHT_PALETTE)
                    if (h.name == *v) p.highlight = std::optional<uint32_t>(h.rgb);
        } else if (name == "w:vertAlign") {
            const auto v = attr_of(a, "w:val");
            // A missing or unknown word still sets Baseline, so it can undo a raised or lowered
            // style.
            p.vert_align = v == "superscript" ? VertAlign::Superscript
                           : v == "subscript" ? VertAlign::Subscript
                                              : VertAlign::Baseline;
        } else if (name == "w:lang") {
            p.lang = text_of(attr_of(a, "w:val"));
            p.lang_east_asia = text_of(attr_of(a, "w:eastAsia"));
            p.lang_bidi = text_of(attr_of(a, "w:bidi"));
        }
    }
    return p;
}

}  // namespace codec_ooxml::docx
