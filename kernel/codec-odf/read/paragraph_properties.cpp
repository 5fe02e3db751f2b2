// A style's paragraph-properties element as the model's paragraph properties.
#include <charconv>
#include <cmath>
#include <limits>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::LineRule;
using tavrinel_text_model::styles::ParaBorders;
using tavrinel_text_model::styles::TabAlign;
using tavrinel_text_model::styles::TabLeader;
using tavrinel_text_model::styles::TabStop;
using tavrinel_xml::Element;

namespace {

// Start and End stay relative to the writing direction. "left" and any value not listed here both
// come out as Left, so an unknown alignment is no error.
Alignment alignment(std::string_view v) {
    if (v == "start") return Alignment::Start;
    if (v == "end") return Alignment::End;
    if (v == "right") return Alignment::Right;
    if (v == "center") return Alignment::Center;
    if (v == "justify") return Alignment::Justify;
    return Alignment::Left;
}

// Percentages become an automatic rule in which 240 is 100%, the same value "normal" gives;
// anything else must parse as a length and becomes an exact height.
std::expected<LineRule, OdtError> line_height(std::string_view v) {
    if (v == "normal") return LineRule::automatic(240);
    if (v.ends_with('%')) {
        auto number = decimal(v.substr(0, v.size() - 1));
        if (!number) return std::unexpected(bad("неверный интервал"));
        // The isfinite test is needed for NaN, which passes both comparisons and would then reach
        // the integer cast below.
        if (!std::isfinite(*number) || *number < 0 || *number > 10000)
            return std::unexpected(bad("интервал вне диапазона"));
        // 150% gives 360. Rounding comes before the cast, which truncates: 112% is 268.8 and must
        // become 269, not 268.
        double scaled = std::round(*number * 2.4);
        return LineRule::automatic(static_cast<std::uint32_t>(std::clamp(scaled, 0.0, 4294967295.0)));
    }
    TAVRINEL_LET(height, styles::length(v));
    return LineRule::exact(height);
}

// Keeps the stops in document order. One position that does not parse fails the whole list, while
// an unknown type or leader falls back to a left tab or no leader.
std::expected<std::vector<TabStop>, OdtError> tab_stops(const Element& list) {
    std::vector<TabStop> out;
    for (const Element& stop : list.children_named("style:tab-stop")) {
        TabStop tab;
        // A stop without a position sits at zero.
        TAVRINEL_TRY_SET(tab.pos, styles::length(stop.attr("style:position").value_or("0pt")));
        auto type = stop.attr("style:type").value_or("");
        tab.align = type == "center"  ? TabAlign::Center
                    : type == "right" ? TabAlign::Right
                    : type == "char"  ? TabAlign::Decimal
                                      : TabAlign::Left;
        auto leader = stop.attr("style:leader-text").value_or("");
        tab.leader = leader == "."   ? TabLeader::Dot
                     : leader == "-" ? TabLeader::Hyphen
                     : leader == "_" ? TabLeader::Underscore
                                     : TabLeader::None;
        out.push_back(tab);
    }
    return out;
}

}  // namespace

// Works in two passes. The loop turns attributes into properties and only notes down the paddings
// and the justified last line; these depend on other attributes that may come later, so they are
// settled after the loop. A value that fails to parse ends the read, an unknown attribute only
// warns.
std::expected<ParaProps, OdtError> Reader::para_props(const Element& element) {
    ParaProps p;
    std::optional<ParaBorders> borders;
    // Parses the value once and gives the result to every side listed. The border set is created
    // by the first border attribute, so a style without one leaves p.borders empty.
    auto border = [&](std::string_view value,
                      std::initializer_list<std::optional<tavrinel_text_model::styles::Border> ParaBorders::*> sides)
        -> std::expected<void, OdtError> {
        TAVRINEL_LET(b, styles::border(value));
        if (!borders) borders.emplace();
        for (auto side : sides) (*borders).*side = b;
        return {};
    };
    // A border's space is the padding on its side; read after the loop, as
    // the padding may come before its border.
    std::optional<std::string_view> padding, sides[4];
    // The order must match the indexes of sides filled in the loop: 0 top, 1 bottom, 2 left, 3
    // right. The loop over paddings pairs the two by index.
    constexpr std::optional<tavrinel_text_model::styles::Border> ParaBorders::*SIDES[] = {
        &ParaBorders::top, &ParaBorders::bottom, &ParaBorders::left, &ParaBorders::right};
    bool last_justified = false;
    for (const auto& [qname, value] : element.attrs) {
        std::string_view n = qname;
        if (n == "fo:margin-left") {
            TAVRINEL_TRY_SET(p.indent_left, styles::length(value));
        } else if (n == "fo:margin-right") {
            TAVRINEL_TRY_SET(p.indent_right, styles::length(value));
        } else if (n == "fo:text-indent") {
            TAVRINEL_TRY_SET(p.indent_first, styles::length(value));
        } else if (n == "fo:margin-top") {
            TAVRINEL_TRY_SET(p.space_before, styles::length(value));
        } else if (n == "fo:margin-bottom") {
            TAVRINEL_TRY_SET(p.space_after, styles::length(value));
        } else if (n == "fo:text-align") {
            p.align = alignment(value);
        } else if (n == "fo:line-height") {
            TAVRINEL_TRY_SET(p.line, line_height(value));
        } else if (n == "style:line-height-at-least") {
            TAVRINEL_LET(height, styles::length(value));
            p.line = LineRule::at_least(height);
        } else if (n == "fo:keep-with-next") {
            // Any value other than "always" writes an explicit false rather than leaving the
            // property unset; the other switches below work alike.
            p.keep_next = value == "always";
        } else if (n == "fo:keep-together") {
            p.keep_lines = value == "always";
        } else if (n == "fo:break-before") {
            p.page_break_before = value == "page";
        } else if (n == "fo:widows" || n == "fo:orphans") {
            p.widow_control = value != "0";
        } else if (n == "style:writing-mode") {
            // "rl-tb" and "rl" set it; "lr-tb" and "tb-rl" do not, as only the start of the value
            // counts.
            p.bidi = value.starts_with("rl");
        } else if (n == "style:contextual-spacing") {
            p.contextual_spacing = value == "true";
        } else if (n == "fo:background-color") {
            TAVRINEL_TRY_SET(p.shading, styles::color(value));
        } else if (n == "fo:border") {
            TAVRINEL_TRY(
                border(value, {&ParaBorders::top, &ParaBorders::bottom, &ParaBorders::left, &ParaBorders::right}));
        } else if (n == "fo:border-top") {
            TAVRINEL_TRY(border(value, {&ParaBorders::top}));
        } else if (n == "fo:border-bottom") {
            TAVRINEL_TRY(border(value, {&ParaBorders::bottom}));
        } else if (n == "fo:border-left") {
            TAVRINEL_TRY(border(value, {&ParaBorders::left}));
        } else if (n == "fo:border-right") {
            TAVRINEL_TRY(border(value, {&ParaBorders::right}));
        } else if (n == "fo:padding") {
            padding = value;
        } else if (n == "fo:padding-top") {
            sides[0] = value;
        } else if (n == "fo:padding-bottom") {
            sides[1] = value;
        } else if (n == "fo:padding-left") {
            sides[2] = value;
        } else if (n == "fo:padding-right") {
            sides[3] = value;
        } else if (n == "fo:text-align-last" && (value == "justify" || value == "start")) {
            // Other values, such as "center", fail the condition on this branch and so reach the
            // warning at the end of the chain.
            last_justified = value == "justify";
        } else if (n == "style:tab-stop-distance") {
            // This goes to the document's settings and not into p, so a later paragraph-properties
            // element with its own distance replaces it.
            TAVRINEL_TRY_SET(doc.settings.default_tab, styles::length(value));
        } else {
            warn("Свойство абзаца не перенесено: " + std::string(n));
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // A side's own padding wins over the shorthand: with fo:padding "2pt" and fo:padding-left
        // "5pt", the left side gets 5pt and the other three 2pt. A side with neither is skipped.
        const auto given = sides[i] ? sides[i] : padding;
        if (!given) continue;
        TAVRINEL_LET(space, styles::length(*given));
        // Both the set and the side itself must be present: a paragraph with only a top border has
        // no place for its left padding.
        if (borders && (*borders).*SIDES[i]) {
            ((*borders).*SIDES[i])->space = space;
        } else if (space.emu != 0) {
            // Room inside a side with no border has no place in the model.
            warn("Свойство абзаца не перенесено: fo:padding");
        }
    }
    // Only a justified paragraph whose last line is justified too becomes Distribute. With any
    // other alignment, or none given, the last line's setting is dropped with a warning and
    // p.align stays as read.
    if (last_justified && p.align == Alignment::Justify) {
        p.align = Alignment::Distribute;
    } else if (last_justified) {
        warn("Свойство абзаца не перенесено: fo:text-align-last");
    }
    p.borders = borders;
    // Without a tab-stops child p.tabs is left untouched; an empty child assigns an empty list.
    if (const Element* list = element.child("style:tab-stops")) TAVRINEL_TRY_SET(p.tabs, tab_stops(*list));
    return p;
}

}  // namespace codec_odf::read
