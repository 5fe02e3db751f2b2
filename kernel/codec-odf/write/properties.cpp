/*
 * Turns paragraph and character properties into the attribute text of ODF formatting elements.
 * para_attrs and text_attrs walk the optional fields one by one and append to a string, so a field
 * that is not set leaves no trace and one that is set to off is written out as such. Tab stops are
 * child elements, not attributes, and travel separately in ParaAttrs. Font names are looked up in
 * the theme first and in the explicit names second. whole_spacing writes nothing: it returns a
 * ParaProps with the space above and below filled in from the style sheet, in a form para_attrs
 * can take. No state is kept between calls.
 */
#include "codec-odf/write/properties.h"

#include <cmath>
#include <limits>

#include "codec-odf/write/text.h"

namespace codec_odf::write {

namespace {

using namespace tavrinel_text_model::styles;

// A rounded ratio as an integer: 0 for not-a-number, saturated at the ends.
std::int64_t rounded(double v) {
    // Converting a NaN or an out-of-range double to an integer is undefined behaviour, so these
    // cases must be answered before the cast. The bound 9.2e18 lies just inside the 64-bit limit
    // of about 9.223e18.
    if (std::isnan(v)) return 0;
    double r = std::round(v);
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Distribute shares "justify" with Justify here; para_attrs tells them apart by adding
// fo:text-align-last. The return after the switch covers a value outside the enumerators.
std::string_view align_value(Alignment a) {
    switch (a) {
        case Alignment::Left:
            return "left";
        case Alignment::Center:
            return "center";
        case Alignment::Right:
            return "right";
        case Alignment::Justify:
        case Alignment::Distribute:
            return "justify";
        case Alignment::Start:
            return "start";
        case Alignment::End:
            return "end";
    }
    return "left";
}

// Builds the whole style:tab-stops element, one child per stop in the order given. A left stop
// writes no type, and a leader other than the three handled writes no leader attributes.
std::string tab_stops(const std::vector<TabStop>& tabs) {
    std::string stops;
    for (const TabStop& t : tabs) {
        std::string_view type;
        switch (t.align) {
            case TabAlign::Left:
                break;
            case TabAlign::Center:
                type = " style:type=\"center\"";
                break;
            case TabAlign::Right:
                type = " style:type=\"right\"";
                break;
            case TabAlign::Decimal:
                type = " style:type=\"char\" style:char=\",\"";
                break;
            default:
                // This continues the for loop, not the switch, so the stop is dropped before
                // anything is appended for it.
                continue;  // bar and clear stops have no ODF form
        }
        std::string_view leader;
        switch (t.leader) {
            case TabLeader::Dot:
                leader = " style:leader-style=\"dotted\" style:leader-text=\".\"";
                break;
            case TabLeader::Hyphen:
                leader = " style:leader-style=\"dash\" style:leader-text=\"-\"";
                break;
            case TabLeader::Underscore:
                leader = " style:leader-style=\"solid\" style:leader-text=\"_\"";
                break;
            default:
                break;
        }
        stops += "<style:tab-stop style:position=\"" + pt(t.pos) + "\"";
        stops += type;
        stops += leader;
        stops += "/>";
    }
    // A list that is empty or holds only skipped stops gives an empty string rather than an empty
    // wrapper element.
    if (stops.empty()) return {};
    return "<style:tab-stops>" + stops + "</style:tab-stops>";
}

}  // namespace

ParaAttrs para_attrs(const ParaProps& p) {
    ParaAttrs r;
    // An alias into the result: what is appended to out is already in r when it is returned.
    std::string& out = r.attrs;
    if (p.align) {
        attr(out, "fo:text-align", align_value(*p.align));
        if (*p.align == Alignment::Distribute) attr(out, "fo:text-align-last", "justify");
    }
    if (p.indent_left) attr(out, "fo:margin-left", pt(*p.indent_left));
    if (p.indent_right) attr(out, "fo:margin-right", pt(*p.indent_right));
    if (p.indent_first) attr(out, "fo:text-indent", pt(*p.indent_first));
    if (p.space_before) attr(out, "fo:margin-top", pt(*p.space_before));
    if (p.space_after) attr(out, "fo:margin-bottom", pt(*p.space_after));
    if (p.line) {
        switch (p.line->kind) {
            case LineRule::Kind::Auto:
                // The multiple counts in 240ths of a line: 360 gives 360 * 100 / 240 = 150,
                // written as "150%", and 276 gives "115%".
                attr(out, "fo:line-height", std::to_string(rounded(p.line->multiple * 100.0 / 240.0)) + "%");
                break;
            case LineRule::Kind::Exact:
                attr(out, "fo:line-height", pt(p.line->height));
                break;
            // A minimum height goes into its own attribute, since fo:line-height with a length
            // would fix the height instead of letting it grow.
            case LineRule::Kind::AtLeast:
                attr(out, "style:line-height-at-least", pt(p.line->height));
                break;
        }
    }
    if (p.keep_next) attr(out, "fo:keep-with-next", *p.keep_next ? "always" : "auto");
    if (p.keep_lines) attr(out, "fo:keep-together", *p.keep_lines ? "always" : "auto");
    if (p.widow_control) {
        // One switch drives both attributes: on keeps at least two lines together at either side
        // of a page break, off writes 0 to cancel an inherited value.
        std::string_view n = *p.widow_control ? "2" : "0";
        attr(out, "fo:widows", n);
        attr(out, "fo:orphans", n);
    }
    if (p.page_break_before) attr(out, "fo:break-before", *p.page_break_before ? "page" : "auto");
    if (p.bidi) attr(out, "style:writing-mode", *p.bidi ? "rl-tb" : "lr-tb");
    if (p.contextual_spacing) attr(out, "style:contextual-spacing", *p.contextual_spacing ? "true" : "false");
    if (p.borders) {
        const std::pair<std::string_view, const std::optional<Border>*> sides[] = {
            {"top", &p.borders->top},
            {"bottom", &p.borders->bottom},
            {"left", &p.borders->left},
            {"right", &p.borders->right},
        };
        // Each of the four sides gets a border attribute once p.borders is set, even a side
        // without a border of its own. Padding is written only for a side that has one, because
        // the distance is read from the border itself.
        for (const auto& [side, b] : sides) {
            attr(out, "fo:border-" + std::string(side), border(*b));
            if (*b) attr(out, "fo:padding-" + std::string(side), pt((*b)->space));
        }
    }
    if (p.shading) attr(out, "fo:background-color", color(*p.shading));
    if (p.tabs) r.tab_stops = tab_stops(*p.tabs);
    return r;
}

namespace {

// The theme's face for a reference, as the cascade finds it (without the
// script lists, which need the run's languages).
std::optional<std::string_view> themed(const ThemeFonts& theme, const std::optional<std::string>& ref) {
    // The reference is read by its ends: the prefix "major" picks the major faces and anything
    // else the minor ones, while the suffix picks the script, with Latin as the fallback. So
    // "majorEastAsia" finds major_east_asia and "minorHAnsi" finds minor_latin.
    if (!ref) return std::nullopt;
    const bool major = ref->starts_with("major");
    const auto& font = ref->ends_with("Bidi")       ? (major ? theme.major_cs : theme.minor_cs)
                       : ref->ends_with("EastAsia") ? (major ? theme.major_east_asia : theme.minor_east_asia)
                                                    : (major ? theme.major_latin : theme.minor_latin);
    if (font) return *font;
    return std::nullopt;
}

// A theme reference wins over an explicit name, but the name still serves when the theme has no
// such face. The view of a name points into the caller's string and must not outlive it.
std::optional<std::string_view> slot(const ThemeFonts& theme, const std::optional<std::string>& name,
                                     const std::optional<std::string>& ref) {
    if (auto font = themed(theme, ref)) return font;
    if (name) return *name;
    return std::nullopt;
}

// The high_ansi pair is tried only when neither the theme reference nor the name for ascii yields
// a face.
std::optional<std::string_view> family_name(const FontSet& f, const ThemeFonts& theme) {
    if (auto latin = slot(theme, f.ascii, f.theme)) return latin;
    return slot(theme, f.high_ansi, f.theme_high_ansi);
}

// Splits one language tag over two attributes whose names the caller passes, so the same code
// serves the Western, Asian and complex scripts. The country attribute is left out when the tag
// has none.
void languages(std::string& out, const std::optional<std::string>& tag, std::string_view language,
               std::string_view country) {
    if (!tag) return;
    Language l = lang(*tag);
    attr(out, language, esc(l.language));
    // Two bytes of the tag as they came: escaped, so that no tag breaks the
    // start tag it is written into.
    if (l.country) attr(out, country, esc(*l.country));
}

// Computes the value of style:text-position, a vertical shift followed by a font scale. An empty
// result means that the attribute is not to be written.
std::string text_position(const CharProps& c) {
    if (!c.position) {
        if (!c.vert_align) return {};
        switch (*c.vert_align) {
            case VertAlign::Superscript:
                return "super 58%";
            case VertAlign::Subscript:
                return "sub 58%";
            case VertAlign::Baseline:
                return "0% 100%";
        }
        return {};
    }
    // The shift is a percentage of the font size, both taken from EMU at 12700 to the point.
    // Without a size 11 points are assumed, and the floor of 1 point keeps a zero size from
    // dividing by zero. A position of 3 points at size 12 gives 25, hence "25% 100%"; a negative
    // position gives a negative percentage.
    double base = c.size ? std::max(static_cast<double>(c.size->emu) / 12700.0, 1.0) : 11.0;
    std::int64_t pct = rounded(static_cast<double>(c.position->emu) / 12700.0 / base * 100.0);
    // Superscript and subscript take precedence over the computed shift, which is then discarded.
    if (c.vert_align == VertAlign::Superscript) return "super 58%";
    if (c.vert_align == VertAlign::Subscript) return "sub 58%";
    // Only Baseline or no alignment can reach this point. With a shift that rounds to 0, Baseline
    // is still written out so that it can override an inherited raise; with no alignment there is
    // nothing to say.
    if (pct == 0) return c.vert_align ? "0% 100%" : "";
    return std::to_string(pct) + "% 100%";
}

}  // namespace

std::string text_attrs(const CharProps& c, const ThemeFonts& theme) {
    std::string out;
    if (c.fonts) {
        if (auto family = family_name(*c.fonts, theme)) attr(out, "fo:font-family", esc(*family));
        if (auto asian = slot(theme, c.fonts->east_asian, c.fonts->theme_east_asian))
            attr(out, "style:font-family-asian", esc(*asian));
        if (auto complex = slot(theme, c.fonts->complex, c.fonts->theme_complex))
            attr(out, "style:font-family-complex", esc(*complex));
    }
    // One size, weight or slant serves both the Western and the Asian attributes, while complex
    // script has its own fields (size_cs, bold_cs, italic_cs) and is not derived from them.
    if (c.size) {
        attr(out, "fo:font-size", pt(*c.size));
        attr(out, "style:font-size-asian", pt(*c.size));
    }
    if (c.size_cs) attr(out, "style:font-size-complex", pt(*c.size_cs));
    if (c.bold) {
        attr(out, "fo:font-weight", *c.bold ? "bold" : "normal");
        attr(out, "style:font-weight-asian", *c.bold ? "bold" : "normal");
    }
    if (c.bold_cs) attr(out, "style:font-weight-complex", *c.bold_cs ? "bold" : "normal");
    if (c.italic) {
        attr(out, "fo:font-style", *c.italic ? "italic" : "normal");
        attr(out, "style:font-style-asian", *c.italic ? "italic" : "normal");
    }
    if (c.italic_cs) attr(out, "style:font-style-complex", *c.italic_cs ? "italic" : "normal");
    if (c.underline) {
        // Three states: unset writes nothing and leaves the inherited line in place, true draws
        // one, and false writes "none" to remove an inherited one. Strike follows the same
        // pattern.
        if (*c.underline) {
            out += R"( style:text-underline-style="solid" style:text-underline-width="auto")"
                   R"( style:text-underline-color="font-color")";
        } else {
            attr(out, "style:text-underline-style", "none");
        }
    }
    if (c.strike) {
        if (*c.strike) {
            out += R"( style:text-line-through-style="solid" style:text-line-through-type="single")";
        } else {
            attr(out, "style:text-line-through-style", "none");
        }
    }
    if (c.caps) attr(out, "fo:text-transform", *c.caps ? "uppercase" : "none");
    if (c.hidden) attr(out, "text:display", *c.hidden ? "none" : "true");
    if (c.color) attr(out, "fo:color", color(*c.color));
    // The optional is nested: the outer one tells whether highlight is specified at all, the inner
    // one whether it has a colour. Specified without a colour becomes "transparent", which clears
    // an inherited background.
    if (c.highlight) attr(out, "fo:background-color", *c.highlight ? color(**c.highlight) : "transparent");
    languages(out, c.lang, "fo:language", "fo:country");
    languages(out, c.lang_east_asia, "style:language-asian", "style:country-asian");
    languages(out, c.lang_bidi, "style:language-complex", "style:country-complex");
    if (std::string position = text_position(c); !position.empty()) attr(out, "style:text-position", position);
    return out;
}

ParaProps whole_spacing(const StyleSheet& sheet, StyleId style, const ParaProps& p) {
    // Completes the pair of spacings when only one is given, or when neither is but
    // contextual_spacing is specified, even as false. With just space_before set, for example,
    // both values are taken from the resolved paragraph, so that space_after is filled too.
    bool both = p.space_before && p.space_after;
    bool neither = !p.space_before && !p.space_after;
    // Nothing to complete here, so p comes back unchanged and the style is not resolved.
    if (both || (neither && !p.contextual_spacing)) return p;
    ResolvedPara resolved = sheet.resolve_para_in(std::nullopt, style, nullptr, p);
    // Only the two spacings are copied from the resolved paragraph; the other fields stay as in p,
    // so inherited properties do not turn into direct ones.
    ParaProps out = p;
    out.space_before = resolved.space_before;
    out.space_after = resolved.space_after;
    return out;
}

}  // namespace codec_odf::write
