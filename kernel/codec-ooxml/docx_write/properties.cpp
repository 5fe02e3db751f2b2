/*
 * Turns the model's direct formatting into WordprocessingML text by appending to a string. An
 * unset on/off member writes nothing, while one set to false is written out as false, so that it
 * can override a style. append_char_props and append_para_props emit their children in the order
 * the schema fixes, so a new element has to go in at its schema position. append_para_props uses
 * append_char_props for the paragraph mark, and char_props, para_props and border only wrap their
 * appending forms. Alignment also depends on a flag word that packs mode bits and, in its top
 * byte, an inherited alignment.
 */
#include "codec-ooxml/docx_write/properties.h"

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/run_props.h"
#include "codec-ooxml/docx_write/numbering.h"
#include "codec-ooxml/docx_write/xml_text.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model::styles;

namespace {

// Three states: with w:keepNext, true gives <w:keepNext/>, false gives <w:keepNext w:val="0"/>,
// and unset leaves the decision to the style.
void on_off(std::string& out, std::string_view element, const std::optional<bool>& v) {
    if (!v) return;
    out += '<';
    out += element;
    out += *v ? "/>" : " w:val=\"0\"/>";
}

// Copies the value unescaped, so it fits fixed words such as those of jc_word. Text that comes
// from the document goes through val_esc.
void val(std::string& out, std::string_view element, std::string_view value) {
    out += '<';
    out += element;
    out += " w:val=\"";
    out += value;
    out += "\"/>";
}

void val_esc(std::string& out, std::string_view element, std::string_view value) {
    out += '<';
    out += element;
    out += " w:val=\"";
    append_esc(out, value);
    out += "\"/>";
}

// `open` is the element up to its value's opening quote; one append, as
// runs write several of these each.
template <size_t N>
void val_int(std::string& out, const char (&open)[N], int64_t value) {
    // N counts the literal's terminating null, so the digits start at N - 1 and overwrite it. That
    // leaves 22 characters for the number, and the longest int64_t takes 20 with its sign, so
    // to_chars can't run out of room before the three closing characters.
    char buf[N + 24];
    std::memcpy(buf, open, N - 1);
    char* end = std::to_chars(buf + N - 1, buf + sizeof buf - 3, value).ptr;
    std::memcpy(end, "\"/>", 3);
    out.append(buf, static_cast<size_t>(end + 3 - buf));
}

// Room for every element of a run without text of its own, each at its
// longest (the toggles, colour, kerning, three numbers of 20 characters,
// highlight, underline, vertical alignment, direction): 409 bytes.
constexpr size_t MIDDLE_ROOM = 512;

// Neither this nor toggle and put_int checks for the end of the buffer; each just moves the
// caller's write pointer on. An element added to the run buffer must therefore still fit in
// MIDDLE_ROOM.
void put(char*& w, std::string_view s) {
    std::memcpy(w, s.data(), s.size());
    w += s.size();
}

// Both forms are passed as literals so that their lengths are known at compile time; the - 1 drops
// the terminating null.
template <size_t On, size_t Off>
void toggle(char*& w, const std::optional<bool>& v, const char (&on)[On], const char (&off)[Off]) {
    if (!v) return;
    if (*v) {
        std::memcpy(w, on, On - 1);
        w += On - 1;
    } else {
        std::memcpy(w, off, Off - 1);
        w += Off - 1;
    }
}

template <size_t N>
void put_int(char*& w, const char (&open)[N], int64_t value) {
    std::memcpy(w, open, N - 1);
    // 20 characters hold any int64_t, sign included, so the result needs no error check.
    w = std::to_chars(w + N - 1, w + N - 1 + 20, value).ptr;
    std::memcpy(w, "\"/>", 3);
    w += 3;
}

void attr_tw(std::string& out, std::string_view name, Length value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_tw(out, value);
    out += '"';
}

// Writes the value as it is, for fixed words only; attr_esc is the variant for document text, and
// it skips an absent value.
void attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void attr_esc(std::string& out, std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    out += ' ';
    out += name;
    out += "=\"";
    append_esc(out, *value);
    out += '"';
}

// Any relation other than page or margin is written as "text".
std::string_view anchor_word(AnchorRel rel) {
    switch (rel) {
        case AnchorRel::Page:
            return "page";
        case AnchorRel::Margin:
            return "margin";
        default:
            return "text";
    }
}

void frame(std::string& out, const Frame& f) {
    out += "<w:framePr";
    if (f.width) attr_tw(out, "w:w", *f.width);
    if (f.height) {
        attr_tw(out, "w:h", f.height->value);
        attr(out, "w:hRule", f.height->kind == FrameHeight::Kind::Exact ? "exact" : "atLeast");
    }
    if (f.drop_cap) attr(out, "w:dropCap", "drop");
    attr_tw(out, "w:hSpace", f.h_space);
    attr_tw(out, "w:vSpace", f.v_space);
    // Indexed by the enumerator's value, so the words must stay in the order of the enum. The same
    // holds for ALIGN and LEADER in tabs and for VERT in append_char_props.
    static constexpr std::array<std::string_view, 4> WRAP = {"none", "notBeside", "around", "tight"};
    attr(out, "w:wrap", WRAP[static_cast<size_t>(f.wrap)]);
    attr(out, "w:hAnchor", anchor_word(f.rel_x));
    attr(out, "w:vAnchor", anchor_word(f.rel_y));
    attr_tw(out, "w:x", f.x);
    attr_tw(out, "w:y", f.y);
    // Maps one alignment type to both axes: End gives "right" across and "bottom" down. Anything
    // that is neither centred nor on the far side, Justify included, falls to "left" or "top".
    auto word = [](Alignment a, bool vertical) -> std::string_view {
        if (a == Alignment::Center) return "center";
        const bool far = a == Alignment::Right || a == Alignment::End;
        return vertical ? (far ? "bottom" : "top") : (far ? "right" : "left");
    };
    if (f.align_x) attr(out, "w:xAlign", word(*f.align_x, false));
    if (f.align_y) attr(out, "w:yAlign", word(*f.align_y, true));
    out += "/>";
}

void tabs(std::string& out, const std::vector<TabStop>& stops) {
    // The schema needs at least one w:tab in w:tabs: an empty list writes nothing.
    if (stops.empty()) return;
    static constexpr std::array<std::string_view, 6> ALIGN = {"left", "center", "right", "decimal", "bar", "clear"};
    static constexpr std::array<std::string_view, 5> LEADER = {"", "dot", "hyphen", "underscore", "middleDot"};
    out += "<w:tabs>";
    for (const TabStop& t : stops) {
        out += "<w:tab";
        attr(out, "w:val", ALIGN[static_cast<size_t>(t.align)]);
        // No leader means no attribute, so the empty word in LEADER is not written.
        if (t.leader != TabLeader::None) attr(out, "w:leader", LEADER[static_cast<size_t>(t.leader)]);
        attr_tw(out, "w:pos", t.pos);
        out += "/>";
    }
    out += "</w:tabs>";
}

void spacing(std::string& out, const ParaProps& p) {
    // Without this test a paragraph with no spacing of its own would get an empty w:spacing
    // element.
    if (!p.space_before && !p.space_after && !p.space_before_auto && !p.space_after_auto && !p.line) return;
    out += "<w:spacing";
    if (p.space_before) attr_tw(out, "w:before", *p.space_before);
    if (p.space_after) attr_tw(out, "w:after", *p.space_after);
    if (p.space_before_auto) attr(out, "w:beforeAutospacing", *p.space_before_auto ? "1" : "0");
    if (p.space_after_auto) attr(out, "w:afterAutospacing", *p.space_after_auto ? "1" : "0");
    if (p.line) {
        switch (p.line->kind) {
            // With the "auto" rule w:line counts 240ths of a line and is not a length, so the
            // multiple is written as a plain number: 360 stands for one and a half lines. The
            // other two rules write a height.
            case LineRule::Kind::Auto:
                out += " w:line=\"";
                append_uint(out, p.line->multiple);
                out += '"';
                attr(out, "w:lineRule", "auto");
                break;
            case LineRule::Kind::Exact:
                attr_tw(out, "w:line", p.line->height);
                attr(out, "w:lineRule", "exact");
                break;
            case LineRule::Kind::AtLeast:
                attr_tw(out, "w:line", p.line->height);
                attr(out, "w:lineRule", "atLeast");
                break;
        }
    }
    out += "/>";
}

void indent(std::string& out, const ParaProps& p) {
    if (!p.indent_left && !p.indent_right && !p.indent_first) return;
    out += "<w:ind";
    if (p.indent_left) attr_tw(out, "w:left", *p.indent_left);
    if (p.indent_right) attr_tw(out, "w:right", *p.indent_right);
    if (p.indent_first) {
        // The format has separate attributes for the two directions, and the hanging one takes a
        // positive size: a first-line indent of -228600 EMU is written as w:hanging with the
        // length of 228600 EMU. Zero goes out as w:firstLine, which can cancel an indent from a
        // style.
        if (p.indent_first->emu >= 0)
            attr_tw(out, "w:firstLine", *p.indent_first);
        else
            attr_tw(out, "w:hanging", Length{-p.indent_first->emu});
    }
    out += "/>";
}

// Writes w:jc and, where that word alone would not tell what the model held, a zq:alignment mark
// after it. An own Left in a legacy right-to-left paragraph gives w:jc "right" with the intent
// "physical-left".
void justification(std::string& out, const std::optional<Alignment>& own, uint32_t flag_word) {
    const uint32_t inherited = flag_word >> flags::INHERIT_SHIFT;
    std::optional<Alignment> a = own;
    // NO_INHERITED puts 255 in the top byte, which is above End and so selects nothing. A flag
    // word with a zero top byte does select the alignment whose value is 0, so a caller with
    // nothing to inherit must pass NO_INHERITED.
    if (!a && inherited <= static_cast<uint32_t>(Alignment::End)) a = static_cast<Alignment>(inherited);
    if (!a) return;
    const std::string_view word = jc_word(*a, flag_word);
    val(out, "w:jc", word);
    std::string_view intent;
    // An inherited alignment is written as if it were the paragraph's own, and the mark records
    // that it was not. Center, Justify, Start and End set on the paragraph itself get no mark.
    if (!own)
        intent = "inherited";
    else if (*own == Alignment::Left)
        intent = "physical-left";
    else if (*own == Alignment::Right)
        intent = "physical-right";
    else if (*own == Alignment::Distribute && (flag_word & flags::TABLE_STYLE))
        intent = "distributed-table";
    if (intent.empty()) return;
    // The mark also carries a token looked up from the w:jc word just written. If the word has no
    // token, w:jc stands alone.
    const auto token = alignment_intent::carrier_token(word);
    if (!token) return;
    out += "<zq:alignment value=\"";
    out += intent;
    out += "\" token=\"";
    out += *token;
    out += "\"/>";
}

}  // namespace

// In a legacy document "left" means the leading edge, so Start is always "left" there, while a
// physical Left in right-to-left text has to be written as "right". Outside legacy mode the RTL
// flag changes nothing.
std::string_view jc_word(Alignment a, uint32_t flag_word) {
    const bool legacy = flag_word & flags::LEGACY;
    const bool mirrored = legacy && (flag_word & flags::RTL);
    switch (a) {
        case Alignment::Left:
            return mirrored ? "right" : "left";
        case Alignment::Center:
            return "center";
        case Alignment::Right:
            return mirrored ? "left" : "right";
        case Alignment::Justify:
            return "both";
        case Alignment::Distribute:
            return (flag_word & flags::TABLE_STYLE) ? "both" : "distribute";
        case Alignment::Start:
            return legacy ? "left" : "start";
        case Alignment::End:
            return legacy ? "right" : "end";
    }
    // Reached only for a value outside the enumerators.
    return "left";
}

// Compares squared distances over the red, green and blue bytes of 0xRRGGBB; bits above the low 24
// are ignored. The channels are signed, so a difference may be negative before it is squared.
std::string_view highlight_name(uint32_t color) {
    const auto channel = [](uint32_t c, int shift) { return static_cast<int64_t>((c >> shift) & 0xFF); };
    // The reader's table, in the order that decides ties.
    const auto& palette = docx::HIGHLIGHT_PALETTE;
    size_t best = 0;
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        int64_t d = 0;
        for (int shift : {16, 8, 0}) {
            const int64_t diff = channel(color, shift) - channel(palette[i].rgb, shift);
            d += diff * diff;
        }
        // The strict comparison keeps the earlier palette entry on a tie, so reordering the
        // palette can change the result.
        if (d < best_distance) best = i, best_distance = d;
    }
    return palette[best].name;
}

void append_char_props(std::string& out, const CharProps& c) {
    // The elements without text of their own (all but the style, typefaces
    // and languages) go to a buffer first: one append for them, and none for
    // the empty set most runs have.
    char buf[MIDDLE_ROOM];
    char* w = buf;
    // The on/off members in the schema's order, both forms written out.
    toggle(w, c.bold, "<w:b/>", "<w:b w:val=\"0\"/>");
    toggle(w, c.bold_cs, "<w:bCs/>", "<w:bCs w:val=\"0\"/>");
    toggle(w, c.italic, "<w:i/>", "<w:i w:val=\"0\"/>");
    toggle(w, c.italic_cs, "<w:iCs/>", "<w:iCs w:val=\"0\"/>");
    toggle(w, c.caps, "<w:caps/>", "<w:caps w:val=\"0\"/>");
    toggle(w, c.strike, "<w:strike/>", "<w:strike w:val=\"0\"/>");
    toggle(w, c.hidden, "<w:vanish/>", "<w:vanish w:val=\"0\"/>");
    if (c.color) {
        // The six zeros are placeholders overwritten from the right. The pointer stands after the
        // closing quote, slash and bracket, so w[-4] is the last digit and w[-9] the first:
        // 0x1A2B3C puts C at w[-4] and 1 at w[-9].
        put(w, "<w:color w:val=\"000000\"/>");
        for (uint32_t i = 0, v = *c.color; i < 6; ++i, v >>= 4)
            w[-4 - static_cast<int>(i)] = "0123456789ABCDEF"[v & 15];
    }
    // The schema puts w:kern before the position and the sizes.
    if (c.kern) put_int(w, "<w:kern w:val=\"", *c.kern);
    if (c.position) put_int(w, "<w:position w:val=\"", half_points(*c.position));
    if (c.size) put_int(w, "<w:sz w:val=\"", half_points(*c.size));
    if (c.size_cs) put_int(w, "<w:szCs w:val=\"", half_points(*c.size_cs));
    if (c.highlight) {
        put(w, "<w:highlight w:val=\"");
        // The outer optional says whether highlighting is set at all, the inner one whether it has
        // a colour. Set without a colour writes "none", which switches off a style's highlight.
        put(w, *c.highlight ? highlight_name(**c.highlight) : "none");
        put(w, "\"/>");
    }
    if (c.underline) put(w, *c.underline ? "<w:u w:val=\"single\"/>" : "<w:u w:val=\"none\"/>");
    if (c.vert_align) {
        static constexpr std::array<std::string_view, 3> VERT = {"<w:vertAlign w:val=\"baseline\"/>",
                                                                 "<w:vertAlign w:val=\"superscript\"/>",
                                                                 "<w:vertAlign w:val=\"subscript\"/>"};
        put(w, VERT[static_cast<size_t>(*c.vert_align)]);
    }
    if (c.rtl) put(w, *c.rtl ? "<w:rtl/>" : "<w:rtl w:val=\"0\"/>");
    const bool lang = c.lang || c.lang_east_asia || c.lang_bidi;
    // Without style, typefaces or languages the buffer is the whole content. If it is empty too,
    // nothing is written, not even an empty w:rPr.
    if (!c.style && !c.fonts && !lang) {
        if (w == buf) return;
        // 15 is the length of the opening and closing w:rPr tags together, 7 and 8.
        out.reserve(out.size() + static_cast<size_t>(w - buf) + 15);
        out += "<w:rPr>";
        out.append(buf, static_cast<size_t>(w - buf));
        out += "</w:rPr>";
        return;
    }
    out += "<w:rPr>";
    if (c.style) val_esc(out, "w:rStyle", *c.style);
    if (c.fonts) {
        out += "<w:rFonts";
        attr_esc(out, "w:ascii", c.fonts->ascii);
        attr_esc(out, "w:hAnsi", c.fonts->high_ansi);
        attr_esc(out, "w:eastAsia", c.fonts->east_asian);
        attr_esc(out, "w:cs", c.fonts->complex);
        attr_esc(out, "w:asciiTheme", c.fonts->theme);
        attr_esc(out, "w:hAnsiTheme", c.fonts->theme_high_ansi);
        attr_esc(out, "w:eastAsiaTheme", c.fonts->theme_east_asian);
        attr_esc(out, "w:cstheme", c.fonts->theme_complex);
        out += "/>";
    }
    // The buffer goes between typefaces and languages because the schema wants w:rStyle and
    // w:rFonts first and w:lang after the toggles and sizes.
    out.append(buf, static_cast<size_t>(w - buf));
    if (lang) {
        out += "<w:lang";
        attr_esc(out, "w:val", c.lang);
        attr_esc(out, "w:eastAsia", c.lang_east_asia);
        attr_esc(out, "w:bidi", c.lang_bidi);
        out += "/>";
    }
    out += "</w:rPr>";
}

std::string char_props(const CharProps& props) {
    std::string out;
    append_char_props(out, props);
    return out;
}

void append_para_props(std::string& out, const ParaProps& p, std::optional<std::string_view> style,
                       const CharProps* mark, std::string_view extra, uint32_t flag_word) {
    if (style) val_esc(out, "w:pStyle", *style);
    on_off(out, "w:keepNext", p.keep_next);
    on_off(out, "w:keepLines", p.keep_lines);
    on_off(out, "w:pageBreakBefore", p.page_break_before);
    if (p.frame) frame(out, *p.frame);
    on_off(out, "w:widowControl", p.widow_control);
    if (p.numbering) {
        // WordprocessingML has no unnumbered member of a list: instance 0.
        out += "<w:numPr>";
        // A level deeper than MAX_LIST_LEVEL is lowered to it.
        val_int(out, "<w:ilvl w:val=\"", std::min(p.numbering->level, MAX_LIST_LEVEL));
        val_int(out, "<w:numId w:val=\"", p.numbering->unnumbered ? 0 : p.numbering->num_id);
        out += "</w:numPr>";
    }
    // A side without a border is left out here, so the "nil" form of append_border is not used for
    // paragraphs.
    if (p.borders) {
        out += "<w:pBdr>";
        if (p.borders->top) append_border(out, "top", p.borders->top);
        if (p.borders->left) append_border(out, "left", p.borders->left);
        if (p.borders->bottom) append_border(out, "bottom", p.borders->bottom);
        if (p.borders->right) append_border(out, "right", p.borders->right);
        out += "</w:pBdr>";
    }
    if (p.shading) {
        out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"";
        append_rgb(out, *p.shading);
        out += "\"/>";
    }
    if (p.tabs) tabs(out, *p.tabs);
    on_off(out, "w:bidi", p.bidi);
    spacing(out, p);
    indent(out, p);
    on_off(out, "w:contextualSpacing", p.contextual_spacing);
    justification(out, p.align, flag_word);
    if (p.outline_level) val_int(out, "<w:outlineLvl w:val=\"", *p.outline_level);
    // An empty mark adds nothing, as append_char_props writes no element for it. The schema wants
    // the mark's w:rPr after the other settings, with only a section's properties to follow in
    // `extra`.
    if (mark) append_char_props(out, *mark);
    out += extra;
}

std::string para_props(const ParaProps& p, std::optional<std::string_view> style, const CharProps* mark,
                       std::string_view extra, uint32_t flag_word) {
    std::string out;
    append_para_props(out, p, style, mark, extra, flag_word);
    return out;
}

void append_border(std::string& out, std::string_view side, const std::optional<Border>& b) {
    out += "<w:";
    out += side;
    if (!b) {
        out += " w:val=\"nil\"/>";
        return;
    }
    out += " w:val=\"single\" w:sz=\"";
    append_int(out, eighth_points(b->width));
    out += "\" w:space=\"";
    // w:space takes whole points, so the division drops the fraction: 19050 EMU, one and a half
    // points, is written as 1. The width above is given in eighths of a point.
    append_int(out, b->space.emu / Length::emu_per_point);
    out += "\" w:color=\"";
    append_rgb(out, b->color);
    out += "\"/>";
}

std::string border(std::string_view side, const std::optional<Border>& b) {
    std::string out;
    append_border(out, side, b);
    return out;
}

// A side that is explicitly set to no border counts too, since it has to be written as "nil".
bool any_side(const TableBorders& b) {
    return b.top || b.left || b.bottom || b.right || b.inside_h || b.inside_v;
}

std::string table_borders(const TableBorders& b) {
    std::string out = "<w:tblBorders>";
    // Each side is a double optional: an unset outer one skips the element, and a set outer one
    // with an empty inner one writes "nil". The pointers avoid copying the borders.
    const std::pair<std::string_view, const std::optional<std::optional<Border>>*> sides[] = {
        {"top", &b.top},     {"left", &b.left},        {"bottom", &b.bottom},
        {"right", &b.right}, {"insideH", &b.inside_h}, {"insideV", &b.inside_v}};
    for (const auto& [name, side] : sides)
        if (*side) append_border(out, name, **side);
    out += "</w:tblBorders>";
    return out;
}

}  // namespace codec_ooxml::docx_write
