/*
 * Walks the children of a "w:pPr" once and fills a ParaPropsRead, passing the larger elements to
 * small readers. Lengths are read mostly as twips and kept as EMU, with multiplication that
 * saturates rather than wraps. Where a reader can answer nullopt, that answer goes straight into
 * the field, so unreadable input leaves the property unset instead of zero. No state outlives a
 * call. Alignment is the one property that also looks at sibling elements.
 */
#include "codec-ooxml/docx/para_props.h"

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/xml/numbers.h"

#include <algorithm>
#include <cstdlib>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model::styles;
using tavrinel_text_model::Wrap;

namespace {

// An inch is 914400 EMU and 1440 twips, so 720 twips become 457200 EMU.
constexpr int64_t EMU_PER_TWIP = 635;
// An inch has 72 points, and 914400 / 72 is 12700.
constexpr int64_t EMU_PER_POINT = 12700;
// Border widths are eighths of a point, 1/4 pt to 12 pt.
constexpr int64_t MIN_BORDER_EIGHTHS = 2;
constexpr int64_t MAX_BORDER_EIGHTHS = 96;
// Stands in when "w:sz" is missing or does not read as an integer: half a point, 6350 EMU.
constexpr int64_t DEFAULT_BORDER_EIGHTHS = 4;
constexpr int64_t MAX_BORDER_SPACE_POINTS = 31;

// Strict twips for frames: a signed integer only.
std::optional<Length> strict_twips(Attributes attrs, std::string_view name) {
    const auto v = attr_of(attrs, name);
    if (!v) return std::nullopt;
    // Text such as "720.5" gives nullopt here, while attr_twips goes on to try it as a decimal.
    const auto n = numbers::signed_decimal(numbers::trim(*v));
    if (!n) return std::nullopt;
    return Length{numbers::saturating_mul(*n, EMU_PER_TWIP)};
}

// Only "left" and "right" depend on `logical`; "start" and "end" follow the text direction in
// either mode. An unknown word gives nullopt, so the paragraph's alignment stays unset.
std::optional<Alignment> plain_alignment(std::optional<std::string_view> v, bool logical) {
    if (!v) return std::nullopt;
    if (*v == "left") return logical ? Alignment::Start : Alignment::Left;
    if (*v == "right") return logical ? Alignment::End : Alignment::Right;
    if (*v == "center") return Alignment::Center;
    // The kashida and Thai variants fold into Justify, so which of them was written is not kept.
    if (*v == "both" || *v == "lowKashida" || *v == "mediumKashida" || *v == "highKashida" || *v == "thaiDistribute")
        return Alignment::Justify;
    if (*v == "distribute") return Alignment::Distribute;
    if (*v == "start") return Alignment::Start;
    if (*v == "end") return Alignment::End;
    return std::nullopt;
}

// The carrier our writer puts beside a "w:jc" is trusted only while that
// "w:jc" still shows the side recorded with it.
std::optional<Alignment> alignment(const tavrinel_xml::Element& jc, Nodes siblings, bool logical) {
    const auto j = attr_of(jc.attrs, "w:val");
    const auto plain = plain_alignment(j, logical);
    // The search covers the whole sibling list, so the carrier may stand before or after the
    // "w:jc".
    const tavrinel_xml::Element* carrier = first_child(siblings, "zq:alignment");
    if (!carrier) return plain;
    const auto value = carrier->attr("value");
    const auto token = carrier->attr("token");
    const auto code = alignment_intent::carrier_token(j);
    // This value needs both the recorded token and the present "w:jc" to be B. If either differs,
    // the "w:jc" decides alone.
    if (value == "distributed-table") return token == "B" && code == 'B' ? std::optional(Alignment::Distribute) : plain;
    // A carrier without a token has nothing to compare, so its value decides by itself.
    // "inherited" then leaves the alignment unset even though a "w:jc" is present.
    if (!token) {
        if (value == "inherited") return std::nullopt;
        if (value == "physical-left") return Alignment::Left;
        if (value == "physical-right") return Alignment::Right;
        return plain;
    }
    // The token must be exactly one character and equal the code of the present "w:jc". A "w:jc"
    // that yields no code never matches.
    const bool token_matches = code && token->size() == 1 && (*token)[0] == *code;
    if (value == "inherited") return token_matches ? std::nullopt : plain;
    // Only the codes S and E can turn into a physical side. With token "S", code S and
    // "physical-left" the result is Left; if the "w:jc" has since changed to code E, the token
    // fails and the plain reading stands.
    if (value && token_matches && (code == 'S' || code == 'E')) {
        if (*value == "physical-left") return Alignment::Left;
        if (*value == "physical-right") return Alignment::Right;
    }
    return plain;
}

// Unlike on_off, a missing or unknown value is not taken as true: it gives nullopt, so the flag
// stays unset.
std::optional<bool> strict_flag(std::optional<std::string_view> v) {
    if (v == "1" || v == "on" || v == "true") return true;
    if (v == "0" || v == "off" || v == "false") return false;
    return std::nullopt;
}

// The space before and after is stored ahead of the line height, because a missing or unreadable
// "w:line" returns early and must not lose it.
void read_spacing(Attributes a, ParaProps& p) {
    p.space_before = attr_twips(a, "w:before");
    p.space_after = attr_twips(a, "w:after");
    p.space_before_auto = strict_flag(attr_of(a, "w:beforeAutospacing"));
    p.space_after_auto = strict_flag(attr_of(a, "w:afterAutospacing"));
    const auto line_text = attr_of(a, "w:line");
    const auto line = line_text ? numbers::signed_decimal(numbers::trim(*line_text)) : std::nullopt;
    if (!line) return;
    const auto rule = attr_of(a, "w:lineRule");
    // The sign is dropped for "exact" and "atLeast" only: "-240" with "exact" gives 240 twips,
    // 152400 EMU. The automatic rule tests the signed number, so "-240" there clears the line
    // height. It also passes the number on without turning it into EMU, and the upper bound keeps
    // it within uint32_t.
    const int64_t magnitude = *line < 0 ? -*line : *line;
    if (rule == "exact")
        p.line = LineRule::exact(Length{numbers::saturating_mul(magnitude, EMU_PER_TWIP)});
    else if (rule == "atLeast")
        p.line = LineRule::at_least(Length{numbers::saturating_mul(magnitude, EMU_PER_TWIP)});
    else if (*line >= 1 && *line <= 0xFFFFFFFFll)
        p.line = LineRule::automatic(static_cast<uint32_t>(*line));
    else
        p.line.reset();
}

void read_indents(Attributes a, ParaProps& p) {
    p.indent_left = attr_twips(a, "w:left");
    // "w:start" counts only when "w:left" is absent or unreadable; "w:end" below stands behind
    // "w:right" in the same way.
    if (!p.indent_left) p.indent_left = attr_twips(a, "w:start");
    p.indent_right = attr_twips(a, "w:right");
    if (!p.indent_right) p.indent_right = attr_twips(a, "w:end");
    p.indent_first = attr_twips(a, "w:firstLine");
    // A hanging indent is stored as a negative first-line indent and wins over "w:firstLine":
    // "360" becomes -228600 EMU. INT64_MIN has no positive counterpart, so it goes to INT64_MAX
    // instead of being negated.
    if (const auto hanging = attr_twips(a, "w:hanging"))
        p.indent_first = Length{hanging->emu == INT64_MIN ? INT64_MAX : -hanging->emu};
}

void read_numbering(const tavrinel_xml::Element& num_pr, ParaProps& p) {
    const auto* id = num_pr.child("w:numId");
    const auto id_val = id ? id->attr("w:val") : std::nullopt;
    const auto num_id = id_val ? numbers::unsigned_decimal<uint32_t>(*id_val) : std::nullopt;
    // A level without a readable list id means nothing, so the numbering is left as it was.
    if (!num_id) return;
    const auto* ilvl = num_pr.child("w:ilvl");
    const auto lvl_val = ilvl ? ilvl->attr("w:val") : std::nullopt;
    const auto lvl = lvl_val ? numbers::unsigned_decimal<uint8_t>(*lvl_val) : std::nullopt;
    // Levels run from 0 to 8. A higher one such as "12" is lowered to 8, and a missing or
    // unreadable one counts as 0.
    p.numbering = NumRef{*num_id, static_cast<uint8_t>(lvl ? std::min<uint8_t>(*lvl, 8) : 0)};
}

ParaBorders read_borders(const tavrinel_xml::Element& bdr) {
    auto side = [&](std::string_view a, std::string_view b) -> std::optional<Border> {
        const auto* e = bdr.child(a);
        // The second name is tried only when the first element is absent. A "w:left" of "none"
        // therefore means no left border, even beside a "w:start" that has one.
        if (!e && !b.empty()) e = bdr.child(b);
        return e ? border(e->attrs) : std::nullopt;
    };
    return ParaBorders{side("w:top", ""), side("w:bottom", ""), side("w:left", "w:start"), side("w:right", "w:end")};
}

// Both axes share one enum: "top" is stored as Left and "bottom" as Right. Whether the value is
// horizontal or vertical shows only in the field that holds it, align_x or align_y.
std::optional<Alignment> frame_alignment(std::optional<std::string_view> v) {
    if (v == "left" || v == "top" || v == "inside") return Alignment::Left;
    if (v == "center") return Alignment::Center;
    if (v == "right" || v == "bottom" || v == "outside") return Alignment::Right;
    return std::nullopt;
}

}  // namespace

std::optional<Length> attr_twips(Attributes attrs, std::string_view name) {
    const auto v = attr_of(attrs, name);
    if (!v) return std::nullopt;
    const std::string_view s = numbers::trim(*v);
    // The integer reading comes first so that whole twips are multiplied exactly. A decimal such
    // as "12.4" goes through floating point and rounds to 7874 EMU, and text with a unit is tried
    // last.
    if (const auto n = numbers::signed_decimal(s)) return Length{numbers::saturating_mul(*n, EMU_PER_TWIP)};
    if (const auto d = numbers::decimal_float(s)) return Length{numbers::round_saturating(*d * EMU_PER_TWIP)};
    if (auto l = Length::parse(s)) return *l;
    return std::nullopt;
}

std::optional<Border> border(Attributes attrs) {
    const auto val = attr_of(attrs, "w:val");
    // A missing "w:val" counts as no border, the same as "none" and "nil".
    if (!val || *val == "none" || *val == "nil") return std::nullopt;
    const auto sz_text = attr_of(attrs, "w:sz");
    const auto sz = sz_text ? numbers::signed_decimal(*sz_text) : std::nullopt;
    int64_t eighths = sz ? *sz : DEFAULT_BORDER_EIGHTHS;
    // Zero, one and negative sizes all rise to a quarter point, so a border that is present never
    // ends up with no width.
    if (eighths <= 1) eighths = MIN_BORDER_EIGHTHS;
    if (eighths > MAX_BORDER_EIGHTHS) eighths = MAX_BORDER_EIGHTHS;
    const auto color_text = attr_of(attrs, "w:color");
    const auto color = color_text && *color_text != "auto" ? numbers::hex32(*color_text) : std::nullopt;
    const auto space_text = attr_of(attrs, "w:space");
    const auto space = space_text ? numbers::signed_decimal(*space_text) : std::nullopt;
    // Adding 4 before dividing by 8 rounds to the nearest EMU: 3 eighths are 4762.5 and become
    // 4763. An "auto", unreadable or too large colour turns into black. The space is held to 0 to
    // 31 points, so "40" gives 393700 EMU.
    return Border{Length{(eighths * EMU_PER_POINT + 4) / 8}, color && *color <= 0xFFFFFF ? *color : 0u,
                  Length{(space ? std::clamp<int64_t>(*space, 0, MAX_BORDER_SPACE_POINTS) : 0) * EMU_PER_POINT}};
}

std::optional<uint32_t> shading(Attributes attrs) {
    // "nil" removes the shading even when a fill is given. No other pattern word is looked at; the
    // fill alone decides.
    if (attr_of(attrs, "w:val") == "nil") return std::nullopt;
    const auto fill = attr_of(attrs, "w:fill");
    const auto v = fill && *fill != "auto" ? numbers::hex32(*fill) : std::nullopt;
    // White is a colour too: it must override a shaded style.
    if (!v || *v > 0xFFFFFF) return std::nullopt;
    return v;
}

Frame frame_props(Attributes a) {
    Frame f;
    // A zero or negative width is ignored and leaves the frame's default; the height below is
    // treated alike.
    if (const auto w = strict_twips(a, "w:w"); w && w->emu > 0) f.width = w;
    if (const auto h = strict_twips(a, "w:h"); h && h->emu > 0)
        f.height =
            FrameHeight{attr_of(a, "w:hRule") == "exact" ? FrameHeight::Kind::Exact : FrameHeight::Kind::AtLeast, *h};
    const auto h_anchor = attr_of(a, "w:hAnchor");
    // Any other word, or none, anchors to the column here and to the paragraph for the vertical
    // anchor.
    f.rel_x = h_anchor == "page" ? AnchorRel::Page : h_anchor == "margin" ? AnchorRel::Margin : AnchorRel::Column;
    const auto v_anchor = attr_of(a, "w:vAnchor");
    f.rel_y = v_anchor == "page" ? AnchorRel::Page : v_anchor == "margin" ? AnchorRel::Margin : AnchorRel::Paragraph;
    // Offsets that are missing or unreadable become zero, and negative ones are kept, unlike width
    // and height.
    f.x = strict_twips(a, "w:x").value_or(Length{});
    f.y = strict_twips(a, "w:y").value_or(Length{});
    f.h_space = strict_twips(a, "w:hSpace").value_or(Length{});
    f.v_space = strict_twips(a, "w:vSpace").value_or(Length{});
    f.align_x = frame_alignment(attr_of(a, "w:xAlign"));
    f.align_y = frame_alignment(attr_of(a, "w:yAlign"));
    const auto wrap = attr_of(a, "w:wrap");
    f.wrap = wrap == "none"                           ? Wrap::None
             : wrap == "notBeside"                    ? Wrap::TopBottom
             : (wrap == "tight" || wrap == "through") ? Wrap::Tight
                                                      : Wrap::Square;
    const auto drop = attr_of(a, "w:dropCap");
    // "drop" and "margin" set the same flag, so the difference between them is not kept.
    f.drop_cap = drop == "drop" || drop == "margin";
    return f;
}

// Stops come out in document order, with no sorting and no merging of equal positions.
std::vector<TabStop> tab_stops(const tavrinel_xml::Element& tabs) {
    std::vector<TabStop> out;
    for (const auto& tab : tabs.children_named("w:tab")) {
        // Decimal twips keep their stop: our own writer emits them.
        const auto pos = attr_twips(tab.attrs, "w:pos");
        // A stop has no meaning without a position, so this tab alone is dropped and the rest are
        // still read.
        if (!pos) continue;
        const auto val = tab.attr("w:val");
        // "clear" stays in the list as an entry of its own, since it is there to remove an
        // inherited stop at that position. Unknown words read as Left.
        const TabAlign align = val == "center"                    ? TabAlign::Center
                               : (val == "right" || val == "end") ? TabAlign::Right
                               : val == "decimal"                 ? TabAlign::Decimal
                               : val == "bar"                     ? TabAlign::Bar
                               : val == "clear"                   ? TabAlign::Clear
                                                                  : TabAlign::Left;
        const auto leader = tab.attr("w:leader");
        const TabLeader lead = leader == "dot"                                 ? TabLeader::Dot
                               : leader == "hyphen"                            ? TabLeader::Hyphen
                               : (leader == "underscore" || leader == "heavy") ? TabLeader::Underscore
                               : leader == "middleDot"                         ? TabLeader::MiddleDot
                                                                               : TabLeader::None;
        out.push_back(TabStop{*pos, align, lead});
    }
    return out;
}

// If an element is repeated, the later one replaces the earlier, except that a "w:spacing" without
// a readable line or a "w:numPr" without a readable id leaves the earlier line or numbering in
// place. The element tree must outlive the result, because `sect_pr` points into it.
ParaPropsRead para_props(Nodes children, bool logical) {
    ParaPropsRead r;
    ParaProps& p = r.props;
    for (const auto& node : children) {
        const tavrinel_xml::Element* e = node.element();
        if (!e) continue;
        const Attributes a = e->attrs;
        const std::string_view name = e->name;
        if (name == "w:pStyle") {
            const auto v = attr_of(a, "w:val");
            r.style = v ? std::optional<std::string>(*v) : std::nullopt;
        } else if (name == "w:keepNext")
            p.keep_next = on_off(a);
        else if (name == "w:keepLines")
            p.keep_lines = on_off(a);
        else if (name == "w:pageBreakBefore")
            p.page_break_before = on_off(a);
        else if (name == "w:widowControl")
            p.widow_control = on_off(a);
        else if (name == "w:contextualSpacing")
            p.contextual_spacing = on_off(a);
        else if (name == "w:bidi")
            p.bidi = on_off(a);
        else if (name == "w:jc")
            p.align = alignment(*e, children, logical);
        else if (name == "w:ind")
            read_indents(a, p);
        else if (name == "w:spacing")
            read_spacing(a, p);
        else if (name == "w:numPr")
            read_numbering(*e, p);
        else if (name == "w:outlineLvl") {
            const auto v = attr_of(a, "w:val");
            const auto n = v ? numbers::unsigned_decimal<uint8_t>(*v) : std::nullopt;
            // Level 9 stands for body text, so anything higher, such as "12", is read as 9.
            p.outline_level = n ? std::optional<uint8_t>(std::min<uint8_t>(*n, 9)) : std::nullopt;
        } else if (name == "w:tabs")
            p.tabs = tab_stops(*e);
        else if (name == "w:pBdr")
            p.borders = read_borders(*e);
        else if (name == "w:shd")
            p.shading = shading(a);
        else if (name == "w:framePr")
            p.frame = frame_props(a);
        else if (name == "w:rPr")
            r.mark = char_props(e->children);
        else if (name == "w:sectPr")
            r.sect_pr = e;
    }
    return r;
}

}  // namespace codec_ooxml::docx
