/*
 * Converts character and paragraph formatting to attributes, extension entries and child elements,
 * and reads them back. put_char and put_para write only the properties that are set, and get_char
 * and get_para leave a property empty when its entry is absent, so "not stated" and "stated as
 * off" stay apart. What the plain attributes cannot express goes into extension entries through
 * the x calls, and the readers use these to refine or complete the plain value. Names, words and
 * field order are spelled out separately in each direction, so a change to a writer needs the same
 * change in its reader.
 */
#include "codec-kzx/parts/properties.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace codec_kzx::props {

namespace {

using namespace tavrinel_text_model::styles;
using tavrinel_text_model::Wrap;
using xml::color_out;
using xml::len_out;
using xml::parse_bool;
using xml::parse_color;
using xml::parse_len;

// Kerning values from here on do not survive the trip (the stored form of
// other writers caps it the same way).
constexpr std::uint16_t KERNING_LIMIT = 3277;
// Outline levels 0 to 8 are written as one digit 1 to 9.
constexpr std::uint8_t DIGIT_LEVELS = 9;
// Eleven fields that end in a comma plus the drop cap digit, as frame_value writes them. get_frame
// rejects any other number, so adding a field there means raising this count.
constexpr std::size_t FRAME_FIELDS = 12;

// An empty optional leaves no attribute at all, while a set false is written out. That is what
// lets get_bool return empty for the first and false for the second.
void put_bool(Attrs& a, std::string_view name, const std::optional<bool>& v) {
    if (v) a.set(name, xml::bool_out(*v));
}

void put_len(Attrs& a, std::string_view name, const std::optional<Length>& v) {
    if (v) a.set(name, len_out(*v));
}

// Pairs with x_get_bool as put_bool pairs with get_bool. Moving a property from plain attribute to
// extension entry has to happen on both sides.
void x_bool(Attrs& a, std::string_view name, const std::optional<bool>& v) {
    if (v) a.x(name, xml::bool_out(*v));
}

// Empty both when the attribute is absent and when parse_bool rejects its text, so a malformed
// flag reads as unset and not as false.
std::optional<bool> get_bool(const Reader& r, std::string_view name) {
    auto v = r.attr(name);
    return v ? parse_bool(*v) : std::nullopt;
}

std::optional<bool> x_get_bool(const Reader& r, std::string_view name) {
    auto v = r.x(name);
    return v ? parse_bool(*v) : std::nullopt;
}

// A length that does not parse reads as unset, not as zero.
std::optional<Length> get_len(const Reader& r, std::string_view name) {
    auto v = r.attr(name);
    return v ? parse_len(*v) : std::nullopt;
}

// Present unless exactly "none": the model keeps only single lines.
std::optional<bool> get_line(const Reader& r, std::string_view name) {
    // Both "single" and "double" give true here. The same test serves caps, where put_char writes
    // "all" for true.
    auto v = r.attr(name);
    if (!v) return std::nullopt;
    return *v != "none";
}

// A tag that fails the language check is kept under the same name as an extension entry, so its
// text is not lost; get_lang looks in both places.
void put_lang(Attrs& a, std::string_view name, const std::optional<std::string>& v) {
    if (!v) return;
    if (xml::is_language(*v))
        a.set(name, *v);
    else
        a.x(name, *v);
}

// The plain attribute wins, and the extension entry is consulted only when it is absent.
std::optional<std::string> get_lang(const Reader& r, std::string_view name) {
    if (auto v = r.text(name)) return v;
    if (auto v = r.x(name)) return std::string(*v);
    return std::nullopt;
}

// The ascii font and the theme share the one "font" attribute. With ascii "Serif" and theme
// "minor" the result is font "Serif" plus the entry font-theme "minor"; with the theme alone it is
// font "theme:minor".
void put_fonts(const FontSet& f, Attrs& a) {
    if (f.ascii) {
        a.text("font", *f.ascii);
        if (f.theme) a.x("font-theme", *f.theme);
    } else if (f.theme) {
        a.text("font", "theme:" + *f.theme);
    }
    if (f.east_asian) a.text("font-ea", *f.east_asian);
    if (f.complex) a.text("font-cs", *f.complex);
    if (f.high_ansi) a.x("font-hansi", *f.high_ansi);
    if (f.theme_high_ansi) a.x("font-hansi-theme", *f.theme_high_ansi);
    if (f.theme_east_asian) a.x("font-ea-theme", *f.theme_east_asian);
    if (f.theme_complex) a.x("font-cs-theme", *f.theme_complex);
    // A default FontSet would otherwise leave no trace and read back as no fonts at all. This
    // marker makes get_fonts return a set but empty FontSet.
    if (f == FontSet{}) a.x("fonts", "1");
}

// The flag records that some font entry was seen, whatever its content, because an empty FontSet
// and a missing one are different results.
std::optional<FontSet> get_fonts(const Reader& r) {
    FontSet f;
    bool present = false;
    if (auto v = r.text("font")) {
        present = true;
        // The prefix is six characters long, so "theme:minor" gives the theme "minor" and leaves
        // ascii empty.
        if (v->starts_with("theme:"))
            f.theme = v->substr(6);
        else
            f.ascii = std::move(*v);
    }
    // Runs after the "font" attribute, so this entry replaces a theme taken from the prefix. The
    // comma operator keeps both assignments under the condition; the lines below use the same
    // form.
    if (auto v = r.x("font-theme")) present = true, f.theme = std::string(*v);
    if (auto v = r.text("font-ea")) present = true, f.east_asian = std::move(*v);
    if (auto v = r.text("font-cs")) present = true, f.complex = std::move(*v);
    if (auto v = r.x("font-hansi")) present = true, f.high_ansi = std::string(*v);
    if (auto v = r.x("font-hansi-theme")) present = true, f.theme_high_ansi = std::string(*v);
    if (auto v = r.x("font-ea-theme")) present = true, f.theme_east_asian = std::string(*v);
    if (auto v = r.x("font-cs-theme")) present = true, f.theme_complex = std::string(*v);
    if (r.x("fonts")) present = true;
    if (!present) return std::nullopt;
    return f;
}

// The multiple is stored in 240ths of a line: 276 becomes "1.150000" and then "x1.15", and 240
// becomes "x1". Six decimals are off by at most 0.0000005, which is 0.00012 after multiplying by
// 240, so the rounding in get_line_rule restores the exact integer.
std::string line_multiple(std::uint32_t n) {
    char buffer[32];
    // The largest input gives "17895697.062500", 15 characters, which fits the buffer with its
    // terminator.
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(n) / 240.0);
    std::string s = buffer;
    while (s.ends_with('0')) s.pop_back();
    // The decimal point ends the loop above, so zeros of the whole part survive: "10.000000"
    // shrinks to "10." and then to "10".
    if (s.ends_with('.')) s.pop_back();
    return "x" + s;
}

// A leading "x" selects a multiple; anything else has to be a length, whose kind comes from
// "line-rule". Only "at-least" gives a minimum; a missing or different rule word means exact. Text
// that fits neither form leaves the line rule unset.
std::optional<LineRule> get_line_rule(const Reader& r) {
    auto v = r.attr("line");
    if (!v) return std::nullopt;
    if (v->starts_with('x')) {
        std::string_view number = v->substr(1);
        while (number.ends_with('%')) number.remove_suffix(1);
        double d = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
        // from_chars stops at the first character it cannot use, so "1.5a" yields 1.5 with end
        // short of the text. Comparing end with the end of the text rejects such partial numbers.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
        double scaled = std::round(d * 240.0);
        std::uint32_t n = 0;
        // The range is checked before the cast because converting a double outside the target's
        // range is undefined. Large values are held at the maximum, and negative ones leave n at
        // 0.
        if (scaled >= 4294967295.0)
            n = 4294967295u;
        else if (scaled > 0)
            n = static_cast<std::uint32_t>(scaled);
        return LineRule::automatic(n);
    }
    auto len = parse_len(*v);
    if (!len) return std::nullopt;
    auto rule = r.attr("line-rule");
    return rule && *rule == "at-least" ? LineRule::at_least(*len) : LineRule::exact(*len);
}

// These are the words get_frame compares with. It also accepts "through", which becomes Tight and
// is therefore written back as "tight".
std::string_view wrap_word(Wrap w) {
    switch (w) {
        case Wrap::TopBottom:
            return "top-bottom";
        case Wrap::Square:
            return "square";
        case Wrap::Tight:
            return "tight";
        case Wrap::None:
            break;
    }
    return "none";
}

// Packs the frame into one comma-separated string whose fields are known only by position. An
// unset field still writes its comma, so a frame without width and height starts with ",,".
// Leaving one out would shift the later fields and break the count that get_frame checks.
std::string frame_value(const Frame& f) {
    std::string out;
    auto field = [&](std::string_view s) {
        out += s;
        out += ',';
    };
    field(f.width ? len_out(*f.width) : "");
    // The letter before the colon records whether the height is exact or a minimum, which the
    // length alone cannot show.
    if (f.height)
        field((f.height->kind == FrameHeight::Kind::Exact ? "e:" : "a:") + len_out(f.height->value));
    else
        field("");
    field(rel_word(f.rel_x));
    field(rel_word(f.rel_y));
    field(len_out(f.x));
    field(len_out(f.y));
    field(f.align_x ? align_word(*f.align_x) : "");
    field(f.align_y ? align_word(*f.align_y) : "");
    field(wrap_word(f.wrap));
    field(len_out(f.h_space));
    field(len_out(f.v_space));
    // The last field gets no comma, since a trailing one would split into a thirteenth, empty
    // field.
    out += f.drop_cap ? "1" : "0";
    return out;
}

// A wrong field count rejects the whole frame. With the right count, each bad field falls back by
// itself: width, height and the alignments to empty, the relations to Margin, and the offsets and
// spacings to a default Length.
std::optional<Frame> get_frame(std::string_view value) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Empty pieces are kept, so "a,,b" gives three fields and even an empty string gives one.
    // Skipping them would destroy the positions.
    while (true) {
        std::size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() != FRAME_FIELDS) return std::nullopt;
    Frame f;
    f.width = parse_len(fields[0]);
    // Only the first letter and the colon matter, so "at-least:" followed by a length reads the
    // same as "a:". Without a colon or a readable length the height stays unset.
    if (std::size_t colon = fields[1].find(':');
        colon != std::string_view::npos && (fields[1].starts_with('a') || fields[1].starts_with('e')))
        if (auto len = parse_len(fields[1].substr(colon + 1)))
            f.height = FrameHeight{fields[1][0] == 'a' ? FrameHeight::Kind::AtLeast : FrameHeight::Kind::Exact, *len};
    f.rel_x = parse_rel(fields[2]).value_or(AnchorRel::Margin);
    f.rel_y = parse_rel(fields[3]).value_or(AnchorRel::Margin);
    f.x = parse_len(fields[4]).value_or(Length{});
    f.y = parse_len(fields[5]).value_or(Length{});
    f.align_x = parse_align(fields[6]);
    f.align_y = parse_align(fields[7]);
    std::string_view wrap = fields[8];
    f.wrap = wrap == "top-bottom"                     ? Wrap::TopBottom
             : wrap == "square"                       ? Wrap::Square
             : (wrap == "tight" || wrap == "through") ? Wrap::Tight
                                                      : Wrap::None;
    f.h_space = parse_len(fields[9]).value_or(Length{});
    f.v_space = parse_len(fields[10]).value_or(Length{});
    f.drop_cap = fields[11] == "1";
    return f;
}

// Left alignment and a missing leader are not written, because get_tab assumes them when the
// attributes are absent. Stops keep the order of the vector.
Element tabs_el(const std::vector<TabStop>& tabs) {
    Element e{"t:tabs"};
    for (const TabStop& t : tabs) {
        Attrs a;
        a.set("pos", len_out(t.pos));
        switch (t.align) {
            case TabAlign::Center:
                a.set("align", "center");
                break;
            case TabAlign::Right:
                a.set("align", "right");
                break;
            case TabAlign::Decimal:
                a.set("align", "decimal");
                break;
            case TabAlign::Bar:
                a.set("align", "bar");
                break;
            // A cleared stop is marked by its own attribute instead of an align word; get_tab
            // tests it before looking at "align".
            case TabAlign::Clear:
                a.set("clear", "1");
                break;
            case TabAlign::Left:
                break;
        }
        switch (t.leader) {
            case TabLeader::Dot:
                a.set("leader", "dot");
                break;
            case TabLeader::Hyphen:
                a.set("leader", "dash");
                break;
            case TabLeader::Underscore:
                a.set("leader", "underscore");
                break;
            case TabLeader::MiddleDot:
                a.set("leader", "middle-dot");
                break;
            case TabLeader::None:
                break;
        }
        e.children.emplace_back(std::move(a).into_el("t:tab"));
    }
    return e;
}

TabStop get_tab(const Element& e) {
    TabStop t;
    auto clear = e.attr("clear");
    auto align = e.attr("align").value_or("");
    // Comparing the optional with true means that both "false" and unreadable text fall through to
    // the align word. An unknown or missing word ends as Left.
    if (clear && parse_bool(*clear) == true)
        t.align = TabAlign::Clear;
    else
        t.align = align == "center"    ? TabAlign::Center
                  : align == "right"   ? TabAlign::Right
                  : align == "decimal" ? TabAlign::Decimal
                  : align == "bar"     ? TabAlign::Bar
                                       : TabAlign::Left;
    if (auto pos = e.attr("pos")) t.pos = parse_len(*pos).value_or(Length{});
    auto leader = e.attr("leader").value_or("");
    t.leader = leader == "dot"          ? TabLeader::Dot
               : leader == "dash"       ? TabLeader::Hyphen
               : leader == "underscore" ? TabLeader::Underscore
               : leader == "middle-dot" ? TabLeader::MiddleDot
                                        : TabLeader::None;
    return t;
}

// Children are applied in document order and later ones overwrite earlier ones. "all" followed by
// "top" with style "none" leaves three sides set and the top empty; in the opposite order "all"
// would replace the top again. Children without a side or with an unknown one are ignored.
ParaBorders get_para_borders(const Element& e) {
    ParaBorders b;
    for (const Element& child : e.children_named("t:border")) {
        auto side = child.attr("side");
        if (!side) continue;
        auto border = get_border(child);
        if (*side == "top")
            b.top = border;
        else if (*side == "bottom")
            b.bottom = border;
        else if (*side == "left")
            b.left = border;
        else if (*side == "right")
            b.right = border;
        else if (*side == "all")
            b.top = b.bottom = b.left = b.right = border;
    }
    return b;
}

// Level 0 is written as "1" and level 8 as "9". A level of 9 or more has no digit and goes
// unshifted into the extension entry.
void put_outline(Attrs& a, std::uint8_t level) {
    if (level < DIGIT_LEVELS)
        a.set("outline-level", std::to_string(level + 1));
    else
        a.x("outline-body", std::to_string(level));
}

// A number outside 1 to 9 is not clamped: it is passed over and the extension entry gets its turn.
// Subtracting 1 undoes the shift made by put_outline, while "outline-body" is taken as it stands.
std::optional<std::uint8_t> get_outline(const Reader& r) {
    if (auto v = r.attr("outline-level"))
        if (auto n = xml::parse_int<std::uint8_t>(*v); n && *n >= 1 && *n <= DIGIT_LEVELS)
            return static_cast<std::uint8_t>(*n - 1);
    if (auto v = r.x("outline-body")) return xml::parse_int<std::uint8_t>(*v);
    return std::nullopt;
}

}  // namespace

// Left and Start share a word, as do Right and End, so the word alone cannot bring Start or End
// back. put_para adds an "alignment-intent" entry for those two.
std::string_view align_word(Alignment a) {
    switch (a) {
        case Alignment::Center:
            return "center";
        case Alignment::Right:
        case Alignment::End:
            return "right";
        case Alignment::Justify:
            return "justify";
        case Alignment::Distribute:
            return "distribute";
        case Alignment::Left:
        case Alignment::Start:
            break;
    }
    return "left";
}

std::string_view rel_word(AnchorRel r) {
    switch (r) {
        case AnchorRel::Margin:
            return "margin";
        case AnchorRel::Column:
            return "column";
        case AnchorRel::Paragraph:
            return "paragraph";
        case AnchorRel::Character:
            return "character";
        case AnchorRel::Line:
            return "line";
        case AnchorRel::Page:
            break;
    }
    return "page";
}

// Accepts more words than align_word writes, including the vertical "top" and "bottom", so that
// one function serves both axes of a frame. These fold into Left and Right and are written back as
// "left" and "right". Start and End never come from here.
std::optional<Alignment> parse_align(std::string_view w) {
    if (w == "left" || w == "top" || w == "inside") return Alignment::Left;
    if (w == "center") return Alignment::Center;
    if (w == "right" || w == "bottom" || w == "outside") return Alignment::Right;
    if (w == "justify" || w == "both") return Alignment::Justify;
    if (w == "distribute") return Alignment::Distribute;
    return std::nullopt;
}

// Folds the margin variants into Margin, so "left-margin" is written back as "margin". Unknown or
// empty text gives no value, and the fallback is left to the caller.
std::optional<AnchorRel> parse_rel(std::string_view w) {
    if (w == "page") return AnchorRel::Page;
    if (w == "margin" || w == "inside" || w == "outside" || w == "top-margin" || w == "bottom-margin" ||
        w == "left-margin" || w == "right-margin")
        return AnchorRel::Margin;
    if (w == "column") return AnchorRel::Column;
    if (w == "paragraph") return AnchorRel::Paragraph;
    if (w == "character") return AnchorRel::Character;
    if (w == "line") return AnchorRel::Line;
    return std::nullopt;
}

void put_char(const CharProps& p, Attrs& a) {
    if (p.style) a.set("style", xml::style_id_out(*p.style));
    if (p.fonts) put_fonts(*p.fonts, a);
    put_len(a, "size", p.size);
    put_len(a, "size-cs", p.size_cs);
    if (p.kern) a.x("kerning-half-points", std::to_string(*p.kern));
    put_bool(a, "bold", p.bold);
    put_bool(a, "italic", p.italic);
    if (p.underline) a.set("underline", *p.underline ? "single" : "none");
    if (p.strike) a.set("strike", *p.strike ? "single" : "none");
    if (p.color) a.set("color", color_out(*p.color));
    // There are two layers of optional: an empty outer one writes nothing, while a set outer one
    // with an empty inner one states that there is no highlight and writes "none".
    if (p.highlight) a.set("highlight", *p.highlight ? color_out(**p.highlight) : "none");
    if (p.caps) a.set("caps", *p.caps ? "all" : "none");
    if (p.vert_align)
        a.set("vert", *p.vert_align == VertAlign::Superscript ? "super"
                      : *p.vert_align == VertAlign::Subscript ? "sub"
                                                              : "baseline");
    put_len(a, "position", p.position);
    put_lang(a, "lang", p.lang);
    put_lang(a, "lang-ea", p.lang_east_asia);
    put_lang(a, "lang-cs", p.lang_bidi);
    put_bool(a, "hidden", p.hidden);
    put_bool(a, "rtl", p.rtl);
    x_bool(a, "bold-cs", p.bold_cs);
    x_bool(a, "italic-cs", p.italic_cs);
}

CharProps get_char(const Reader& r) {
    CharProps p;
    if (auto v = r.attr("style")) p.style = xml::style_id_in(*v);
    p.fonts = get_fonts(r);
    p.size = get_len(r, "size");
    p.size_cs = get_len(r, "size-cs");
    // 3276 is the highest value accepted. From 3277 on, or when the text is no number, kern stays
    // unset.
    if (auto v = r.x("kerning-half-points"))
        if (auto k = xml::parse_int<std::uint16_t>(*v); k && *k < KERNING_LIMIT) p.kern = *k;
    p.bold = get_bool(r, "bold");
    p.italic = get_bool(r, "italic");
    p.underline = get_line(r, "underline");
    p.strike = get_line(r, "strike");
    if (auto v = r.attr("color")) p.color = parse_color(*v);
    // emplace sets the outer layer whenever the attribute is present. Both "none" and a colour
    // that parse_color rejects therefore read as an explicit absence of highlight.
    if (auto v = r.attr("highlight")) p.highlight.emplace(*v == "none" ? std::nullopt : parse_color(*v));
    p.caps = get_line(r, "caps");
    // Any word other than "sub" and "super" becomes an explicit Baseline; only a missing attribute
    // leaves the property unset.
    if (auto v = r.attr("vert"))
        p.vert_align = *v == "sub"     ? VertAlign::Subscript
                       : *v == "super" ? VertAlign::Superscript
                                       : VertAlign::Baseline;
    p.position = get_len(r, "position");
    p.lang = get_lang(r, "lang");
    p.lang_east_asia = get_lang(r, "lang-ea");
    p.lang_bidi = get_lang(r, "lang-cs");
    p.hidden = get_bool(r, "hidden");
    p.rtl = get_bool(r, "rtl");
    p.bold_cs = x_get_bool(r, "bold-cs");
    p.italic_cs = x_get_bool(r, "italic-cs");
    return p;
}

// Attributes and child elements go to separate outputs because the caller builds the element
// afterwards. Children are appended in the order borders, shading, tabs.
void put_para(const ParaProps& p, Attrs& a, std::vector<Node>& children) {
    if (p.align) {
        a.set("align", std::string(align_word(*p.align)));
        if (*p.align == Alignment::Start) a.x("alignment-intent", "start");
        if (*p.align == Alignment::End) a.x("alignment-intent", "end");
    }
    if (p.bidi) a.set("dir", *p.bidi ? "rtl" : "ltr");
    put_len(a, "indent-left", p.indent_left);
    put_len(a, "indent-right", p.indent_right);
    put_len(a, "indent-first", p.indent_first);
    put_len(a, "space-before", p.space_before);
    put_len(a, "space-after", p.space_after);
    x_bool(a, "space-before-auto", p.space_before_auto);
    x_bool(a, "space-after-auto", p.space_after_auto);
    // A multiple carries its kind in the "x" prefix and needs no "line-rule". The two length forms
    // look alike, so they have to state theirs.
    if (p.line) {
        if (p.line->kind == LineRule::Kind::Auto) {
            a.set("line", line_multiple(p.line->multiple));
        } else {
            a.set("line", len_out(p.line->height));
            a.set("line-rule", p.line->kind == LineRule::Kind::Exact ? "exact" : "at-least");
        }
    }
    put_bool(a, "keep-next", p.keep_next);
    put_bool(a, "keep-lines", p.keep_lines);
    put_bool(a, "page-break-before", p.page_break_before);
    put_bool(a, "widow-control", p.widow_control);
    if (p.outline_level) put_outline(a, *p.outline_level);
    // Number 7 at level 2 gives list "L7" and level "2"; number 0 is written as "none". The
    // unnumbered entry appears only when true, as get_para takes its absence for false.
    if (p.numbering) {
        a.set("list", p.numbering->num_id == 0 ? "none" : "L" + std::to_string(p.numbering->num_id));
        a.set("level", std::to_string(p.numbering->level));
        if (p.numbering->unnumbered) x_bool(a, "list-unnumbered", true);
    }
    x_bool(a, "contextual-spacing", p.contextual_spacing);
    if (p.frame) a.x("frame", frame_value(*p.frame));
    // An empty list of stops is a statement of its own and differs from an unset one. The child
    // element is written only for a list with stops, so this entry has to carry the empty case.
    if (p.tabs && p.tabs->empty()) a.x("tabs", "none");

    if (p.borders) {
        Element b{"t:borders"};
        // All four sides are written, unset ones with style "none", so a borders value without a
        // single side still reads back as present.
        b.children.emplace_back(border_el("t:border", "top", p.borders->top));
        b.children.emplace_back(border_el("t:border", "bottom", p.borders->bottom));
        b.children.emplace_back(border_el("t:border", "left", p.borders->left));
        b.children.emplace_back(border_el("t:border", "right", p.borders->right));
        children.emplace_back(std::move(b));
    }
    if (p.shading) {
        Attrs s;
        s.set("fill", color_out(*p.shading));
        children.emplace_back(std::move(s).into_el("t:shading"));
    }
    if (p.tabs && !p.tabs->empty()) children.emplace_back(tabs_el(*p.tabs));
}

ParaProps get_para(const Reader& r) {
    ParaProps p;
    if (auto v = r.attr("align")) p.align = parse_align(*v);
    // Has to follow the "align" attribute: the entry replaces the Left or Right read from the
    // plain word with Start or End.
    if (auto v = r.x("alignment-intent")) {
        if (*v == "start") p.align = Alignment::Start;
        if (*v == "end") p.align = Alignment::End;
    }
    // Any value other than "rtl" reads as an explicit left-to-right; only a missing attribute
    // leaves the direction unset.
    if (auto v = r.attr("dir")) p.bidi = *v == "rtl";
    p.indent_left = get_len(r, "indent-left");
    p.indent_right = get_len(r, "indent-right");
    p.indent_first = get_len(r, "indent-first");
    p.space_before = get_len(r, "space-before");
    p.space_after = get_len(r, "space-after");
    p.space_before_auto = x_get_bool(r, "space-before-auto");
    p.space_after_auto = x_get_bool(r, "space-after-auto");
    p.line = get_line_rule(r);
    p.keep_next = get_bool(r, "keep-next");
    p.keep_lines = get_bool(r, "keep-lines");
    p.page_break_before = get_bool(r, "page-break-before");
    p.widow_control = get_bool(r, "widow-control");
    p.outline_level = get_outline(r);
    // Level and the unnumbered entry count only when "list" is present. A word without the leading
    // "L", such as "none", leaves num_id at its initial value, and an "L" without a readable
    // number gives 0.
    if (auto v = r.attr("list")) {
        NumRef ref;
        if (v->starts_with('L')) ref.num_id = xml::parse_int<std::uint32_t>(v->substr(1)).value_or(0);
        ref.level = r.u8("level").value_or(0);
        ref.unnumbered = x_get_bool(r, "list-unnumbered").value_or(false);
        p.numbering = ref;
    }
    p.contextual_spacing = x_get_bool(r, "contextual-spacing");
    if (auto v = r.x("frame")) p.frame = get_frame(*v);

    const Element& e = r.element();
    if (const Element* b = e.child("t:borders")) p.borders = get_para_borders(*b);
    if (const Element* s = e.child("t:shading"))
        if (auto fill = s->attr("fill")) p.shading = parse_color(*fill);
    // The "none" entry takes precedence over a child element. A child without any stops also
    // yields a set but empty list.
    if (auto v = r.x("tabs"); v && *v == "none") {
        p.tabs.emplace();
    } else if (const Element* t = e.child("t:tabs")) {
        p.tabs.emplace();
        for (const Element& tab : t->children_named("t:tab")) p.tabs->push_back(get_tab(tab));
    }
    return p;
}

// The element name comes from the caller, while the attributes stay the same. An unset border
// still produces an element, with style "none" and no width, colour or space, which get_border
// turns back into an empty value.
Element border_el(std::string_view name, std::string_view side, const std::optional<Border>& border) {
    Attrs a;
    a.set("side", std::string(side));
    if (border) {
        a.set("style", "single");
        a.set("width", len_out(border->width));
        a.set("color", color_out(border->color));
        a.set("space", len_out(border->space));
    } else {
        a.set("style", "none");
    }
    return std::move(a).into_el(name);
}

// The style decides whether there is a border: without it, width or colour alone create none. Any
// word other than "none" counts, and which word it was is not kept.
std::optional<Border> get_border(const Element& e) {
    auto style = e.attr("style");
    if (!style || *style == "none") return std::nullopt;
    Border b;
    b.width = Length{6350};  // half a point
    // Unreadable text falls back per attribute: width keeps the default set above, colour becomes
    // 0 and space a default Length. A missing colour or space leaves what Border starts with.
    if (auto v = e.attr("width")) b.width = parse_len(*v).value_or(b.width);
    if (auto v = e.attr("color")) b.color = parse_color(*v).value_or(0);
    if (auto v = e.attr("space")) b.space = parse_len(*v).value_or(Length{});
    return b;
}

}  // namespace codec_kzx::props
