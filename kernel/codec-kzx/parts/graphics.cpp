/*
 * Converts pictures, shapes and preserved foreign drawings between the text model and XML, in both
 * directions. On writing, picture_el, shape_el and foreign_el build the inner graphic and hand it
 * to graphic_ex, which wraps it with placement, size and character properties. On reading,
 * read_graphic takes such a wrapper, reads anchor and properties first and then picks a branch by
 * the graphic inside. Values that the plain attributes do not express go into extension entries,
 * written and read through x(). Writers and readers form pairs, so a format change has to be made
 * on both sides.
 */
#include "codec-kzx/parts/graphics.h"

#include "codec-kzx/parts/properties.h"
#include "codec-kzx/parts/styles.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <charconv>
#include <tuple>

namespace codec_kzx::content {

namespace {

using tavrinel_text_model::ForeignKind;
using tavrinel_text_model::ShapeKind;
using tavrinel_text_model::Wrap;
using tavrinel_text_model::styles::AnchorRel;
using tavrinel_text_model::styles::Border;
using xml::len_out;
using xml::Length;

// Text insets of a shape when the file gives none: 0.1 in left and right,
// 0.05 in top and bottom.
constexpr std::array<std::int64_t, 4> DEFAULT_INSETS = {91440, 45720, 91440, 45720};

// Indexed by the numeric value of ForeignKind when writing and cast back from the index when
// reading, so the order has to follow the enumerators.
constexpr std::string_view FOREIGN_WORDS[] = {"chart", "diagram", "object", "math", "other"};

std::string_view shape_word(ShapeKind k) {
    switch (k) {
        case ShapeKind::RoundRect:
            return "round-rect";
        case ShapeKind::Ellipse:
            return "ellipse";
        case ShapeKind::Rect:
            break;
    }
    return "rect";
}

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

// Usual frames of an axis are plain attributes, the others extension entries.
void put_rel(xml::Attrs& a, std::string_view name, AnchorRel rel, bool vertical) {
    bool plain = rel == AnchorRel::Page || rel == AnchorRel::Margin ||
                 (vertical ? rel == AnchorRel::Paragraph || rel == AnchorRel::Line
                           : rel == AnchorRel::Column || rel == AnchorRel::Character);
    if (plain)
        a.set(name, std::string(props::rel_word(rel)));
    else
        a.x(name, std::string(props::rel_word(rel)));
}

// The extension entry wins over the plain attribute. A missing or unknown word gives Margin; an
// extension entry that does not parse also ends there, without a look at the plain attribute.
AnchorRel get_rel(const xml::Reader& r, std::string_view name) {
    auto v = r.x(name);
    if (!v) v = r.attr(name);
    return v ? props::parse_rel(*v).value_or(AnchorRel::Margin) : AnchorRel::Margin;
}

std::optional<Length> len_attr(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v ? xml::parse_len(*v) : std::nullopt;
}

Anchor read_anchor(const xml::Reader& r) {
    Anchor a;
    std::tie(a.align_x, a.x) = get_coord(r, "x");
    std::tie(a.align_y, a.y) = get_coord(r, "y");
    a.rel_x = get_rel(r, "rel-x");
    a.rel_y = get_rel(r, "rel-y");
    auto behind_attr = r.attr("behind");
    std::optional<bool> behind = behind_attr ? xml::parse_bool(*behind_attr) : std::nullopt;
    std::string_view wrap = r.attr("wrap").value_or("none");
    // Accepted on input though wrap_word does not produce it: no wrapping, with the graphic behind
    // the text unless an explicit behind attribute says otherwise. For the other words a missing
    // behind means false.
    if (wrap == "behind") {
        a.wrap = Wrap::None;
        a.behind = behind.value_or(true);
    } else {
        a.behind = behind.value_or(false);
        // Words outside this list, "none" among them, give no wrapping. "through" is folded into
        // Tight and so is written back as "tight".
        a.wrap = wrap == "square"                         ? Wrap::Square
                 : (wrap == "tight" || wrap == "through") ? Wrap::Tight
                 : wrap == "top-bottom"                   ? Wrap::TopBottom
                                                          : Wrap::None;
    }
    a.dist_top = len_attr(r.element(), "dist-top").value_or(Length{});
    a.dist_bottom = len_attr(r.element(), "dist-bottom").value_or(Length{});
    return a;
}

// Takes four lengths parted by commas, in the order of DEFAULT_INSETS. Pieces that do not parse
// are dropped, and the defaults are replaced only as a whole: a list with three usable lengths
// leaves all four defaults in place.
std::array<Length, 4> read_insets(std::optional<std::string_view> entry) {
    std::array<Length, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = Length{DEFAULT_INSETS[i]};
    if (!entry) return out;
    std::vector<Length> kept;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = entry->find(',', start);
        auto piece = entry->substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto l = xml::parse_len(piece)) kept.push_back(*l);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (kept.size() == 4) std::ranges::copy(kept, out.begin());
    return out;
}

tavrinel_text_model::Shape read_shape(const Element& g, const xml::Reader& wrapper) {
    xml::Reader r(g);
    tavrinel_text_model::Shape s;
    auto preset = g.attr("preset");
    // Both spellings of the rounded rectangle are read, but shape_word writes the hyphenated one.
    // A missing or unknown preset becomes a plain rectangle.
    s.kind = (preset == "round-rect" || preset == "roundRect") ? ShapeKind::RoundRect
             : preset == "ellipse"                             ? ShapeKind::Ellipse
                                                               : ShapeKind::Rect;
    if (auto v = g.attr("fill")) s.fill = xml::parse_color(*v);
    // The outline hangs on its colour: without a line colour that parses, width and space are not
    // read and the shape has no line.
    if (auto v = g.attr("line"))
        if (auto color = xml::parse_color(*v)) {
            Border b;
            b.color = *color;
            b.width = len_attr(g, "line-width").value_or(Length{});
            if (auto space = r.x("line-space")) b.space = xml::parse_len(*space).value_or(Length{});
            s.line = b;
        }
    s.insets = read_insets(r.x("insets"));
    const Element* text = g.child("g:text");
    s.blocks = read_blocks(text ? *text : g);
    return s;
}

// Needs a source of at least six characters, since substr throws beyond the end; read_graphic
// checks the prefix before the call. For "ooxml/diagram" the word is "diagram", index 1, and so
// the enumerator with value 1.
ForeignKind foreign_kind(std::string_view source) {
    std::string_view word = source.substr(6);
    for (std::size_t i = 0; i + 1 < std::size(FOREIGN_WORDS); ++i)
        if (word == FOREIGN_WORDS[i]) return static_cast<ForeignKind>(i);
    return ForeignKind::Other;
}

// The graphic's own size comes first, then that of the wrapper, then zero. An attribute that does
// not parse counts as missing.
Length size_of(const Element& g, const Element& wrapper, std::string_view name) {
    if (auto l = len_attr(g, name)) return *l;
    return len_attr(wrapper, name).value_or(Length{});
}

// A foreign element carries no size of its own. graphic_ex puts it on an inline wrapper as plain
// attributes and on an anchored one as extension entries, so both places are tried.
Length foreign_size(const xml::Reader& wrapper, std::string_view name) {
    if (auto l = len_attr(wrapper.element(), name)) return *l;
    if (auto v = wrapper.x(name))
        if (auto l = xml::parse_len(*v)) return *l;
    return Length{};
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    // Moving on by the length of the replacement keeps inserted text from being scanned again:
    // "%2525" with "%25" to "%" gives "%25", not "%". The search text must not be empty, as it
    // would match at each position.
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

}  // namespace

Element picture_el(const Inline::Picture& p, const NameMap& names) {
    xml::Attrs a;
    auto it = names.find(p.media);
    a.text("src", it != names.end() ? it->second : p.media);
    a.set("width", len_out(p.width));
    a.set("height", len_out(p.height));
    // A crop of four zeros is left out, and read_graphic gives the same zeros when the attribute
    // is absent.
    if (p.crop != std::array<std::int32_t, 4>{})
        a.set("crop", std::to_string(p.crop[0]) + " " + std::to_string(p.crop[1]) + " " + std::to_string(p.crop[2]) +
                          " " + std::to_string(p.crop[3]));
    if (!p.alt.empty()) a.text("alt", p.alt);
    return graphic_ex(p.anchor, p.width, p.height, p.props, std::move(a).into_el("g:image"), false);
}

Element shape_el(const tavrinel_text_model::Shape& s, const NameMap& names) {
    xml::Attrs a;
    a.set("preset", std::string(shape_word(s.kind)));
    a.set("width", len_out(s.width));
    a.set("height", len_out(s.height));
    if (s.fill) a.set("fill", xml::color_out(*s.fill));
    if (s.line) {
        a.set("line", xml::color_out(s.line->color));
        a.set("line-width", len_out(s.line->width));
        a.x("line-space", len_out(s.line->space));
    }
    // Written even when equal to the defaults, so reading does not depend on DEFAULT_INSETS
    // staying the same.
    a.x("insets",
        len_out(s.insets[0]) + "," + len_out(s.insets[1]) + "," + len_out(s.insets[2]) + "," + len_out(s.insets[3]));
    Element g = std::move(a).into_el("g:shape");
    if (!s.blocks.empty()) {
        Element text{"g:text"};
        put_blocks(text, s.blocks, names);
        g.children.emplace_back(std::move(text));
    }
    return graphic_ex(s.anchor, s.width, s.height, s.props, std::move(g), false);
}

Element foreign_el(const tavrinel_text_model::Foreign& f) {
    xml::Attrs a;
    a.set("source", "ooxml/" + std::string(FOREIGN_WORDS[static_cast<std::size_t>(f.kind)]));
    if (!f.rels.empty()) {
        // Builds a list such as "r1=type=a%3Bb;r2=type=ext:c", here for a first target "a;b" and
        // an external second target "c". Escaping each field keeps the separators unambiguous.
        std::string part;
        for (const ForeignRel& rel : f.rels) {
            if (!part.empty()) part += ';';
            part += rel_escape(rel.id);
            part += '=';
            part += rel_escape(rel.rel_type);
            part += '=';
            part += rel_escape(rel.external ? "ext:" + rel.target : rel.target);
        }
        a.text("part", part);
    }
    Element x = std::move(a).into_el("m:x");
    xml::push_text(x.children, f.xml);
    return graphic_ex(f.anchor, f.width, f.height, f.props, std::move(x), true);
}

Element graphic_ex(const std::optional<Anchor>& anchor, Length width, Length height, const CharProps& props,
                   Element graphic, bool foreign) {
    xml::Attrs a;
    std::string_view name = "g:inline";
    if (!anchor) {
        a.set("width", len_out(width));
        a.set("height", len_out(height));
    } else {
        name = "g:anchor";
        put_coord(a, "x", anchor->align_x, anchor->x, false);
        put_coord(a, "y", anchor->align_y, anchor->y, true);
        put_rel(a, "rel-x", anchor->rel_x, false);
        put_rel(a, "rel-y", anchor->rel_y, true);
        a.set("wrap", std::string(wrap_word(anchor->wrap)));
        a.set("behind", xml::bool_out(anchor->behind));
        a.set("dist-top", len_out(anchor->dist_top));
        a.set("dist-bottom", len_out(anchor->dist_bottom));
        // Pictures and shapes have their size on the graphic element, so an anchored wrapper
        // carries it just for foreign content.
        if (foreign) {
            a.x("width", len_out(width));
            a.x("height", len_out(height));
        }
    }
    Element e = std::move(a).into_el(name);
    // Default properties are left out; read_graphic starts from the same default when there is no
    // t:rpr child.
    if (props != CharProps{}) e.children.emplace_back(styles::rpr_el(props));
    e.children.emplace_back(std::move(graphic));
    return e;
}

// Left, Center and Right become an "align:" word, with top and bottom for Left and Right on the
// vertical axis; a non-zero offset then moves to an extension entry. Other alignments keep the
// offset as the plain value and go into an "-align" entry. Vertical Right without offset gives
// "align:bottom" alone.
void put_coord(xml::Attrs& a, std::string_view name, std::optional<Alignment> align, Length offset, bool vertical) {
    std::string_view word;
    if (align == Alignment::Left) word = vertical ? "align:top" : "align:left";
    if (align == Alignment::Center) word = "align:center";
    if (align == Alignment::Right) word = vertical ? "align:bottom" : "align:right";
    if (!word.empty()) {
        a.set(name, std::string(word));
        if (offset.emu != 0) a.x(std::string(name) + "-offset", len_out(offset));
        return;
    }
    a.set(name, len_out(offset));
    if (align) a.x(std::string(name) + "-align", std::string(props::align_word(*align)));
}

// Reverses put_coord. The "-offset" entry counts only beside an "align:" word; otherwise the plain
// value is the offset and the alignment comes from the "-align" entry. Without the plain attribute
// both entries are ignored.
std::pair<std::optional<Alignment>, Length> get_coord(const xml::Reader& r, std::string_view name) {
    Length offset{};
    if (auto v = r.x(std::string(name) + "-offset")) offset = xml::parse_len(*v).value_or(Length{});
    auto plain = r.attr(name);
    if (!plain) return {std::nullopt, Length{}};
    if (plain->starts_with("align:")) return {props::parse_align(plain->substr(6)), offset};
    std::optional<Alignment> align;
    if (auto v = r.x(std::string(name) + "-align")) align = props::parse_align(*v);
    return {align, xml::parse_len(*plain).value_or(Length{})};
}

// m:x is tried first, then g:image, g:shape and g:text-box, and the first match decides the kind.
// An m:x whose source lacks the "ooxml/" prefix is passed over, so a graphic beside it can still
// be read.
std::optional<Inline> read_graphic(const Element& wrapper) {
    xml::Reader r(wrapper);
    std::optional<Anchor> anchor;
    if (wrapper.name == "g:anchor") anchor = read_anchor(r);
    CharProps props;
    if (const Element* rpr = wrapper.child("t:rpr")) props = props::get_char(xml::Reader(*rpr));

    if (const Element* x = wrapper.child("m:x")) {
        auto source = x->attr("source");
        if (source && source->size() >= 6 && source->starts_with("ooxml/")) {
            tavrinel_text_model::Foreign f;
            f.kind = foreign_kind(*source);
            if (auto part = xml::Reader(*x).text("part")) f.rels = read_foreign(*part);
            f.xml = x->text();
            f.width = foreign_size(r, "width");
            f.height = foreign_size(r, "height");
            f.props = std::move(props);
            f.anchor = anchor;
            return Inline{Inline::Foreign{std::move(f)}};
        }
    }
    if (const Element* g = wrapper.child("g:image")) {
        xml::Reader gr(*g);
        Inline::Picture p;
        p.media = gr.text("src").value_or("");
        p.width = size_of(*g, wrapper, "width");
        p.height = size_of(*g, wrapper, "height");
        if (auto crop = g->attr("crop")) p.crop = image_crop(*crop).value_or(std::array<std::int32_t, 4>{});
        p.alt = gr.text("alt").value_or("");
        p.props = std::move(props);
        p.anchor = anchor;
        return Inline{std::move(p)};
    }
    const Element* g = wrapper.child("g:shape");
    if (!g) g = wrapper.child("g:text-box");
    if (!g) return std::nullopt;
    tavrinel_text_model::Shape s = read_shape(*g, r);
    s.width = size_of(*g, wrapper, "width");
    s.height = size_of(*g, wrapper, "height");
    s.props = std::move(props);
    s.anchor = anchor;
    return Inline{Inline::Shape{std::move(s)}};
}

// Accepts decimal integers parted by Unicode white space: "10 0 +5 -3" gives {10, 0, 5, -3}. A
// fifth piece, a missing one, a stray character or a value outside 32 bits rejects the whole text,
// and read_graphic then uses no crop.
std::optional<std::array<std::int32_t, 4>> image_crop(std::string_view text) {
    std::array<std::int32_t, 4> out{};
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t at = pos;
        if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) continue;
        std::size_t end = pos;
        while (end < text.size()) {
            std::size_t next = end;
            if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, next))) break;
            end = next;
        }
        std::string_view piece = text.substr(at, end - at);
        pos = end;
        if (count == 4) return std::nullopt;
        // from_chars does not take a leading plus, so it is stripped here. The digit check that
        // follows then refuses a second sign, as in "+-5" or "--5".
        bool plus = piece.starts_with('+');
        if (plus) piece.remove_prefix(1);
        std::string_view digits = !plus && piece.starts_with('-') ? piece.substr(1) : piece;
        if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
        auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out[count]);
        // The parse has to reach the end of the piece, otherwise "12px" would pass as 12.
        if (ec != std::errc() || p != piece.data() + piece.size()) return std::nullopt;
        ++count;
    }
    if (count != 4) return std::nullopt;
    return out;
}

// The percent sign is escaped too, so that a literal "%3B" becomes "%253B" and does not come back
// as a semicolon.
std::string rel_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == ';')
            out += "%3B";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

std::string rel_unescape(std::string_view text) {
    std::string out(text);
    replace_all(out, "%3D", "=");
    replace_all(out, "%3B", ";");
    // Has to come last: "%253B" turns into "%3B" here, and a later pass for the semicolon would
    // change that to ";".
    replace_all(out, "%25", "%");
    return out;
}

// Splits before unescaping, so escaped separators stay inside their field. Entries that are empty
// or have fewer than two equals signs are skipped. "a=b=ext:c;" gives one external relation with
// id "a", type "b" and target "c"; the empty piece after the semicolon adds nothing.
std::vector<ForeignRel> read_foreign(std::string_view text) {
    std::vector<ForeignRel> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        std::size_t first = piece.find('=');
        if (first == std::string_view::npos) continue;
        std::size_t second = piece.find('=', first + 1);
        if (second == std::string_view::npos) continue;
        ForeignRel rel;
        rel.id = rel_unescape(piece.substr(0, first));
        rel.rel_type = rel_unescape(piece.substr(first + 1, second - first - 1));
        std::string target = rel_unescape(piece.substr(second + 1));
        rel.external = target.starts_with("ext:");
        rel.target = rel.external ? target.substr(4) : std::move(target);
        out.push_back(std::move(rel));
    }
    return out;
}

}  // namespace codec_kzx::content
