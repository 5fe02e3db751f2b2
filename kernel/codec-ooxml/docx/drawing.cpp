/*
 * Turns DrawingML and VML drawing elements into inlines of the text model: a picture, a shape, or
 * a foreign inline that holds the drawing whole. read_drawing and read_vml are the two ways in;
 * both set groups aside first, then look for a picture, then for a shape the model can express,
 * and fall back to keep for what it cannot. Colours, lengths, alignments and anchors are parsed by
 * small helpers that return nothing on unreadable text, so the caller picks the default. Ctx
 * carries the shared state: image_target records media in it, and read_vml collects shape type
 * definitions in it, so drawings must be read in document order for a later one to find an earlier
 * definition. Text inside a shape goes back through read_blocks.
 */
#include "codec-ooxml/docx/drawing.h"

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/docx/foreign.h"
#include "codec-ooxml/docx/vml_group.h"
#include "codec-ooxml/xml/numbers.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-image/dispatch.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;
using styles::Alignment;
using styles::AnchorRel;

namespace {

// Three quarters of a point in EMU (12700 to the point), for a line that is drawn but gives no
// usable width.
constexpr int64_t DEFAULT_LINE = 9525;
// In the order left, top, right, bottom: a tenth of an inch at the sides and a twentieth above and
// below, at 914400 EMU to the inch.
constexpr std::array<int64_t, 4> DEFAULT_INSETS = {91440, 45720, 91440, 45720};

std::optional<int64_t> decimal(std::string_view s) {
    return numbers::signed_decimal(numbers::trim(s));
}

// "25%" is 25000; a bare number is already in thousandths of a percent.
std::optional<int32_t> crop_value(std::string_view raw) {
    const std::string_view s = numbers::trim(raw);
    if (s.ends_with('%')) {
        std::string_view n = s.substr(0, s.size() - 1);
        // A leading sign is stepped over here, so "%" and "+%" both end as unreadable rather than
        // as zero.
        size_t i = (!n.empty() && (n[0] == '+' || n[0] == '-')) ? 1 : 0;
        if (i == n.size()) return std::nullopt;
        // Only digits and points may follow the sign. That keeps exponent forms such as "1e3%" and
        // words such as "nan%" away from the float parser, and a lone "." fails for want of a
        // digit.
        bool digit = false;
        for (size_t j = i; j < n.size(); ++j) {
            if (n[j] >= '0' && n[j] <= '9')
                digit = true;
            else if (n[j] != '.')
                return std::nullopt;
        }
        if (!digit) return std::nullopt;
        const auto v = numbers::decimal_float(n);
        if (!v) return std::nullopt;
        // Thousandths of a percent: "12.5%" gives 12.5 * 1000 = 12500, the same scale as the bare
        // form below.
        const double scaled = std::round(*v * 1000.0);
        // Checked before the cast, because converting a double outside the int32 range is
        // undefined. Written as a negated range test so that a NaN is refused too.
        if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return std::nullopt;
        return static_cast<int32_t>(scaled);
    }
    const auto v = numbers::signed_decimal(s);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*v);
}

// One table serves both axes: top and inside share the code of left, bottom and outside that of
// right. Left is also what an unknown word returns, so the result means nothing unless `known` is
// true.
Alignment align_of(std::string_view s, bool& known) {
    known = true;
    if (s == "left" || s == "top" || s == "inside") return Alignment::Left;
    if (s == "center") return Alignment::Center;
    if (s == "right" || s == "bottom" || s == "outside") return Alignment::Right;
    known = false;
    return Alignment::Left;
}

std::optional<Anchor> drawing_anchor(const tavrinel_xml::Element& c) {
    Anchor a;
    // Both positions go through anchor_child because they may sit inside an "mc:AlternateContent"
    // rather than directly under the anchor.
    const Axis h = anchor_axis(anchor_child(c.children, "wp:positionH"));
    const Axis v = anchor_axis(anchor_child(c.children, "wp:positionV"));
    a.rel_x = h.rel, a.x = Length{h.offset}, a.align_x = h.align;
    a.rel_y = v.rel, a.y = Length{v.offset}, a.align_y = v.align;
    const auto behind = c.attr("behindDoc");
    a.behind = behind == "true" || behind == "1";
    // The first wrap element found decides and ends the loop. Without one, the wrap that Anchor
    // starts with stays.
    for (const auto& e : c.elements()) {
        const std::string_view n = e.name;
        if (n == "wp:wrapNone")
            a.wrap = Wrap::None;
        else if (n == "wp:wrapTopAndBottom")
            a.wrap = Wrap::TopBottom;
        else if (n == "wp:wrapSquare")
            a.wrap = Wrap::Square;
        else if (n == "wp:wrapTight" || n == "wp:wrapThrough")
            a.wrap = Wrap::Tight;
        else
            continue;
        break;
    }
    a.dist_top = Length{emu_attr(c.attrs, "distT")};
    a.dist_bottom = Length{emu_attr(c.attrs, "distB")};
    return a;
}

// The colour a shape's style gives for its fill or line. An idx of "0", or none, means the style
// supplies nothing. Otherwise just the colour written inside the reference is used; the idx is not
// looked up in the theme.
std::optional<uint32_t> style_ref(const tavrinel_xml::Element* style, std::string_view name, const Ctx& ctx) {
    if (!style) return std::nullopt;
    const auto* ref = style->child(name);
    if (!ref) return std::nullopt;
    const auto idx = ref->attr("idx");
    if (!idx || *idx == "0") return std::nullopt;
    return dml_color(ref->children, ctx);
}

// A shape inline, or nothing when the shape is to be kept whole.
std::optional<tavrinel_text_model::Shape> read_wsp(const tavrinel_xml::Element& wsp, Ctx& ctx) {
    tavrinel_text_model::Shape s;
    const auto* sp = wsp.child("wps:spPr");
    const auto* txbx = wsp.child("wps:txbx");
    const auto* style = wsp.child("wps:style");

    // Stays "rect" when no preset geometry is named.
    std::string_view preset = "rect";
    if (sp)
        if (const auto* geom = sp->child("a:prstGeom"))
            if (const auto p = geom->attr("prst")) preset = *p;
    // Three presets have a kind of their own. Another preset becomes a rectangle if it has a text
    // box, so that its text can be read into the model; without text its outline is all there is,
    // and returning nothing makes read_drawing keep the drawing whole.
    if (preset == "rect")
        s.kind = ShapeKind::Rect;
    else if (preset == "roundRect")
        s.kind = ShapeKind::RoundRect;
    else if (preset == "ellipse")
        s.kind = ShapeKind::Ellipse;
    else if (txbx)
        s.kind = ShapeKind::Rect;
    else
        return std::nullopt;

    // What the shape says itself goes before its style. The empty "a:noFill" branch matters: it
    // leaves the fill unset and stops the style's colour from being used. Other fill kinds, such
    // as a gradient, end in the last branch and take the style's colour.
    if (!sp) {
        s.fill = style_ref(style, "a:fillRef", ctx);
    } else if (sp->child("a:noFill")) {
    } else if (const auto* solid = sp->child("a:solidFill")) {
        s.fill = dml_color(solid->children, ctx);
    } else {
        s.fill = style_ref(style, "a:fillRef", ctx);
    }

    // The line follows the same order as the fill: an explicit "a:noFill" gives no line, a solid
    // fill gives its colour, and anything else asks the style.
    const auto* ln = sp ? sp->child("a:ln") : nullptr;
    std::optional<uint32_t> line;
    if (ln && ln->child("a:noFill")) {
    } else if (const auto* solid = ln ? ln->child("a:solidFill") : nullptr) {
        line = dml_color(solid->children, ctx);
    } else {
        line = style_ref(style, "a:lnRef", ctx);
    }
    if (line) {
        // The width is in EMU, so "12700" is one point. Text that is no number, a negative value
        // or one above 2000000 keeps the default, while zero is accepted.
        int64_t width = DEFAULT_LINE;
        if (ln)
            if (const auto w = ln->attr("w"))
                if (const auto v = decimal(*w); v && *v >= 0 && *v <= 2000000) width = *v;
        s.line = styles::Border{Length{width}, *line, Length{}};
    }

    std::array<int64_t, 4> insets = DEFAULT_INSETS;
    // Each side is read on its own: an absent or unreadable one keeps its default, and a number is
    // clamped, so "-100" becomes 0. NAMES must stay in the same order as DEFAULT_INSETS.
    if (const auto* body = wsp.child("wps:bodyPr")) {
        static constexpr std::string_view NAMES[] = {"lIns", "tIns", "rIns", "bIns"};
        for (size_t i = 0; i < 4; ++i)
            if (const auto v = body->attr(NAMES[i]))
                if (const auto n = decimal(*v)) insets[i] = std::clamp<int64_t>(*n, 0, 10000000);
    }
    for (size_t i = 0; i < 4; ++i) s.insets[i] = Length{insets[i]};

    if (txbx)
        if (const auto* content = txbx->child("w:txbxContent")) {
            // read_blocks needs somewhere to put sections. A shape has no place for them, so this
            // list is dropped when the block ends.
            std::vector<Section> scratch;
            read_blocks(*content, ctx, s.blocks, scratch, false);
        }
    return s;
}

// Appends nothing when foreign_of returns nothing, so a caller that depends on the kept drawing
// has to check whether `out` grew, as read_vml does for groups.
void keep(const tavrinel_xml::Element& e, ForeignKind kind, const Ctx& ctx, int64_t width, int64_t height,
          std::optional<Anchor> anchor, const CharProps& props, std::vector<Inline>& out) {
    if (auto f = foreign_of(e, kind, ctx, Length{width}, Length{height}, std::move(anchor), props))
        out.emplace_back(Inline::Foreign{std::move(*f)});
}

// An absent value is not false, and neither is an unknown word. Callers pass "t" for a missing
// attribute, which makes fill and stroke on by default.
bool vml_false(std::optional<std::string_view> v) {
    return v == "false" || v == "0" || v == "f";
}

std::optional<int64_t> vml_length(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto l = Length::parse(numbers::trim(*text));
    if (!l) return std::nullopt;
    return l->emu;
}

// An absent or unknown word gives `otherwise`, which lets each axis have its own default:
// vml_anchor passes the column across and the paragraph down.
AnchorRel vml_rel(std::optional<std::string_view> v, AnchorRel otherwise) {
    if (v == "page") return AnchorRel::Page;
    if (v == "margin") return AnchorRel::Margin;
    if (v == "char") return AnchorRel::Character;
    if (v == "line") return AnchorRel::Line;
    return otherwise;
}

Anchor vml_anchor(const tavrinel_xml::Element& shape, std::string_view style) {
    Anchor a;
    // A word that is no alignment, such as "absolute", gives nothing, and the axis is then placed
    // by its offset.
    const auto word = [&](std::string_view name) -> std::optional<Alignment> {
        const auto v = vml_style(style, name);
        return v ? vml_align(*v) : std::nullopt;
    };
    // The margin property wins over the plain one. The plain one is asked when the margin is
    // missing or does not parse, and zero is the last resort.
    const auto offset = [&](std::string_view margin, std::string_view plain) -> int64_t {
        if (const auto v = vml_length(vml_style(style, margin))) return *v;
        if (const auto v = vml_length(vml_style(style, plain))) return *v;
        return 0;
    };
    a.align_x = word("mso-position-horizontal");
    a.align_y = word("mso-position-vertical");
    a.rel_x = vml_rel(vml_style(style, "mso-position-horizontal-relative"), AnchorRel::Column);
    a.rel_y = vml_rel(vml_style(style, "mso-position-vertical-relative"), AnchorRel::Paragraph);
    // An aligned axis gets a zero offset even if the style also has a margin, the same rule
    // anchor_axis follows for DrawingML. These lines therefore have to come after align_x and
    // align_y are set.
    a.x = Length{a.align_x ? 0 : offset("margin-left", "left")};
    a.y = Length{a.align_y ? 0 : offset("margin-top", "top")};
    // A negative z-index puts the shape behind the text: "-5" sets behind, "3" clears it. Without
    // a readable number the anchor's own default stays.
    if (const auto z = vml_style(style, "z-index"))
        if (const auto v = decimal(*z)) a.behind = *v < 0;
    // A "w10:wrap" without a type, or with one not listed, means no wrapping. When the element
    // itself is absent, the anchor's default wrap is left alone.
    if (const auto* wrap = shape.child("w10:wrap")) {
        const auto type = wrap->attr("type");
        a.wrap = type == "topAndBottom"                   ? Wrap::TopBottom
                 : type == "square"                       ? Wrap::Square
                 : (type == "tight" || type == "through") ? Wrap::Tight
                                                          : Wrap::None;
    }
    a.dist_top = Length{vml_length(vml_style(style, "mso-wrap-distance-top")).value_or(0)};
    a.dist_bottom = Length{vml_length(vml_style(style, "mso-wrap-distance-bottom")).value_or(0)};
    return a;
}

bool absolute(std::string_view style) {
    return vml_style(style, "position") == "absolute";
}

// A VML shape's fill, line, insets and text box content.
void vml_look(const tavrinel_xml::Element& shape, Ctx& ctx, tavrinel_text_model::Shape& s) {
    const auto* textbox = shape.child("v:textbox");
    const auto* fill = shape.child("v:fill");
    // Either the shape's "filled" or the "on" of its "v:fill" can switch the fill off, and a
    // missing one counts as on. The shape's own colour goes before that of "v:fill", and white is
    // used when neither names one. A colour that is named but cannot be read leaves the shape
    // without a fill, not white.
    if (!vml_false(shape.attr("filled").value_or("t")) && !(fill && vml_false(fill->attr("on").value_or("t")))) {
        if (const auto c = shape.attr("fillcolor"))
            s.fill = vml_color(*c);
        else if (const auto fc = fill ? fill->attr("color") : std::nullopt)
            s.fill = vml_color(*fc);
        else
            s.fill = 0xFFFFFF;
    }

    const auto* stroke = shape.child("v:stroke");
    // Switched off the same way as the fill, but the fallback differs: a colour that is missing or
    // cannot be read becomes black, because a line that is on must have some colour.
    if (!vml_false(shape.attr("stroked").value_or("t")) && !(stroke && vml_false(stroke->attr("on").value_or("t")))) {
        // The weight on the shape hides the one on "v:stroke" even if it does not parse; in that
        // case the default width is used.
        int64_t weight = DEFAULT_LINE;
        if (const auto w = shape.attr("strokeweight"))
            weight = vml_length(*w).value_or(DEFAULT_LINE);
        else if (const auto sw = stroke ? stroke->attr("weight") : std::nullopt)
            weight = vml_length(*sw).value_or(DEFAULT_LINE);
        std::optional<uint32_t> color;
        if (const auto c = shape.attr("strokecolor"))
            color = vml_color(*c);
        else if (const auto sc = stroke ? stroke->attr("color") : std::nullopt)
            color = vml_color(*sc);
        s.line = styles::Border{Length{weight}, color.value_or(0x000000), Length{}};
    }

    std::array<int64_t, 4> insets = DEFAULT_INSETS;
    if (textbox)
        if (const auto inset = textbox->attr("inset")) {
            // A comma-separated list in the order left, top, right, bottom. A piece that does not
            // parse keeps its default, and a short list leaves the remaining sides alone: with two
            // pieces, right and bottom stay at 91440 and 45720. Pieces after the fourth are
            // ignored.
            std::string_view rest = *inset;
            for (size_t i = 0; i < 4; ++i) {
                const auto comma = rest.find(',');
                if (const auto v = vml_length(rest.substr(0, comma))) insets[i] = *v;
                if (comma == std::string_view::npos) break;
                rest = rest.substr(comma + 1);
            }
        }
    for (size_t i = 0; i < 4; ++i) s.insets[i] = Length{insets[i]};

    if (textbox)
        if (const auto* content = textbox->child("w:txbxContent")) {
            std::vector<Section> scratch;
            read_blocks(*content, ctx, s.blocks, scratch, false);
        }
}

void group_pictures(const tavrinel_xml::Element& group, const Anchor& anchor, int64_t width, int64_t height,
                    const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    // Expands a floating group into anchored inlines. The positions in `found` are added to the
    // group's own anchor offset, so the group's size is passed in to have its inner coordinates
    // scaled to EMU.
    vml_group::Pictures found = vml_group::pictures(group, width, height);
    if (ctx.shared) ctx.shared->unplaced_group_pictures += found.unplaced;
    const size_t first = out.size();
    for (const vml_group::Placed& p : found.placed) {
        // Starting from a copy of the group's anchor keeps its reference frames, alignment and
        // place behind or before the text. On an axis without alignment the inner offset is added:
        // a group at 914400 with a picture at 457200 inside puts that picture at 1371600.
        Anchor a = anchor;
        // An aligned group places its pictures by the alignment alone.
        if (!a.align_x) a.x = Length{std::clamp(a.x.emu + p.x, -MAX_EXTENT, MAX_EXTENT)};
        if (!a.align_y) a.y = Length{std::clamp(a.y.emu + p.y, -MAX_EXTENT, MAX_EXTENT)};
        // The kept group already takes the text's wrap around it.
        a.wrap = Wrap::None;
        // A box is a shape of the group, not a picture. Its look and text come from its own
        // element, but its size comes from the placement, since the size in its style is in the
        // group's coordinates.
        if (p.box) {
            tavrinel_text_model::Shape box;
            box.kind = p.box->name == std::string_view("v:roundrect") ? ShapeKind::RoundRect
                       : p.box->name == std::string_view("v:oval")    ? ShapeKind::Ellipse
                                                                      : ShapeKind::Rect;
            vml_look(*p.box, ctx, box);
            box.width = Length{p.width};
            box.height = Length{p.height};
            box.anchor = a;
            box.props = props;
            out.emplace_back(Inline::Shape{std::move(box)});
            continue;
        }
        const auto target = image_target(ctx, p.image);
        // A picture whose target is not found can be passed over here, because the group kept
        // before it still holds it.
        if (!target) continue;
        Inline::Picture pic;
        pic.media = *target;
        pic.width = Length{p.width};
        pic.height = Length{p.height};
        pic.props = props;
        pic.anchor = a;
        out.emplace_back(std::move(pic));
    }
    // Closes the run of inlines that came from the group. It is added only if at least one was
    // appended, so a mark never stands without a run before it.
    if (out.size() > first) out.emplace_back(Inline::Foreign{vml_group::end_mark()});
}

}  // namespace

// A missing position gives the defaults of Axis: offset zero, no alignment, measured from the
// margin. A "relativeFrom" that is absent or not listed is also taken as the margin.
Axis anchor_axis(const tavrinel_xml::Element* position) {
    Axis a;
    if (!position) return a;
    const auto rel = position->attr("relativeFrom");
    a.rel = rel == "page"        ? AnchorRel::Page
            : rel == "column"    ? AnchorRel::Column
            : rel == "paragraph" ? AnchorRel::Paragraph
            : rel == "character" ? AnchorRel::Character
            : rel == "line"      ? AnchorRel::Line
                                 : AnchorRel::Margin;
    // An offset beyond MAX_EXTENT in either direction is ignored rather than clamped, which leaves
    // zero.
    if (const auto* off = position->child("wp:posOffset"))
        if (const auto v = decimal(off->text()); v && *v >= -MAX_EXTENT && *v <= MAX_EXTENT) a.offset = *v;
    // A known alignment replaces the offset. An unknown word changes nothing, so an offset read
    // above survives it.
    if (const auto* al = position->child("wp:align")) {
        bool known = false;
        const Alignment code = align_of(numbers::trim(al->text()), known);
        if (known) a.align = code, a.offset = 0;
    }
    return a;
}

// The fallback is tried before the choices because a choice may express the position in newer
// markup, such as a percentage, while anchor_axis reads just "wp:posOffset" and "wp:align".
// Alternates are searched one level deep, in document order.
const tavrinel_xml::Element* anchor_child(Nodes children, std::string_view name) {
    if (const auto* e = first_child(children, name)) return e;
    for (const auto& n : children) {
        const auto* alt = n.element();
        if (!alt || alt->name != "mc:AlternateContent") continue;
        if (const auto* fallback = alt->child("mc:Fallback"))
            if (const auto* e = first_child(fallback->children, name)) return e;
        for (const auto& choice : alt->children_named("mc:Choice"))
            if (const auto* e = first_child(choice.children, name)) return e;
    }
    return nullptr;
}

int64_t emu_attr(const std::vector<tavrinel_xml::Element::Attribute>& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return decimal(v).value_or(0);
    return 0;
}

// Zero stands for a missing, unreadable, negative or too large size, so callers get a value from 0
// to MAX_EXTENT.
int64_t extent(const tavrinel_xml::Element* ext, std::string_view name) {
    if (!ext) return 0;
    const auto v = ext->attr(name);
    if (!v) return 0;
    const auto n = decimal(*v);
    return n && *n >= 0 && *n <= MAX_EXTENT ? *n : 0;
}

std::optional<std::string> tiled_fill(const tavrinel_xml::Element& background, Ctx& ctx) {
    const auto* shape = background.child("v:background");
    const auto* fill = shape ? shape->child("v:fill") : nullptr;
    // Returning before image_target is called matters: a fill that is not tiled must not have its
    // picture recorded among the media.
    if (!fill || fill->attr("type") != "tile") return std::nullopt;
    const auto id = fill->attr("r:id");
    return id ? image_target(ctx, *id) : std::nullopt;
}

void size_tile(tavrinel_text_model::PagePicture& picture, std::span<const std::uint8_t> data) {
    constexpr int64_t EMU_PER_PIXEL = 9525;
    constexpr int64_t INCH = 914400;
    const auto info = tavrinel_image::info(data);
    // A header that gives zero for either side counts as unreadable, since a tile without width or
    // height could not cover a page.
    const bool known = info && info->width > 0 && info->height > 0;
    // 914400 / 96 = 9525 EMU to the pixel, so a picture 200 pixels wide makes a tile of 1905000
    // EMU.
    picture.tile_width = Length{known ? info->width * EMU_PER_PIXEL : INCH};
    picture.tile_height = Length{known ? info->height * EMU_PER_PIXEL : INCH};
}

// A successful lookup has a side effect: the target is appended to the context's media list, once
// per call, so an image used twice is listed twice. External relationships are passed over, and a
// failed lookup leaves the list unchanged.
std::optional<std::string> image_target(Ctx& ctx, std::string_view id) {
    if (!ctx.rels) return std::nullopt;
    for (const auto& r : *ctx.rels)
        if (r.identifier == id && !r.external) {
            ctx.media_targets.push_back(r.target);
            return r.target;
        }
    return std::nullopt;
}

const tavrinel_xml::Element* find_outside_text(Nodes nodes, std::string_view name) {
    std::deque<const tavrinel_xml::Element*> queue;
    for (const auto& n : nodes)
        if (const auto* e = n.element()) queue.push_back(e);
    while (!queue.empty()) {
        const auto* e = queue.front();
        queue.pop_front();
        if (e->name == name) return e;
        // The box's content is not searched because a picture in a shape's text belongs to that
        // text. Found here, it would pass for the drawing's own picture and the shape around it
        // would be lost. The name is compared first, so the content element itself can still be
        // found.
        if (e->name == "w:txbxContent") continue;
        for (const auto& n : e->children)
            if (const auto* c = n.element()) queue.push_back(c);
    }
    return nullptr;
}

// The kinds are tried in this fixed order, and the first one present decides even if its value
// cannot be read. Children of the colour element, such as tints, are not applied.
std::optional<uint32_t> dml_color(Nodes children, const Ctx& ctx) {
    if (const auto* e = first_child(children, "a:srgbClr")) {
        const auto v = e->attr("val");
        return v ? numbers::hex32(*v) : std::nullopt;
    }
    if (const auto* e = first_child(children, "a:schemeClr")) {
        // Maps scheme names to slots of the context's theme colours. Text and background names
        // share slots with the dark and light ones, so "tx1" and "dk1" both read slot 0. Slots run
        // up to 11, so theme_colors must have at least twelve entries.
        static constexpr std::pair<std::string_view, size_t> SCHEME[] = {
            {"tx1", 0},     {"bg1", 1},     {"tx2", 2},     {"bg2", 3},       {"dk1", 0},     {"lt1", 1},
            {"dk2", 2},     {"lt2", 3},     {"accent1", 4}, {"accent2", 5},   {"accent3", 6}, {"accent4", 7},
            {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11},
        };
        const auto v = e->attr("val");
        for (const auto& [name, index] : SCHEME)
            if (v == name) return ctx.theme_colors[index];
        return std::nullopt;
    }
    if (const auto* e = first_child(children, "a:sysClr")) {
        // A system colour names a setting of the machine; "lastClr" holds the RGB value it had
        // when the file was written, which gives the same result everywhere.
        const auto v = e->attr("lastClr");
        return v ? numbers::hex32(*v) : std::nullopt;
    }
    if (const auto* e = first_child(children, "a:prstClr")) {
        const auto v = e->attr("val");
        return v ? vml_color(*v) : std::nullopt;
    }
    return std::nullopt;
}

void read_drawing(const tavrinel_xml::Element& drawing, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    // An unset anchor is what marks a drawing as inline later on. With neither "wp:inline" nor
    // "wp:anchor" there is nothing to place, and nothing is appended.
    const tavrinel_xml::Element* container = drawing.child("wp:inline");
    std::optional<Anchor> anchor;
    if (!container) {
        container = drawing.child("wp:anchor");
        if (!container) return;
        anchor = drawing_anchor(*container);
    }
    const auto* ext = container->child("wp:extent");
    const int64_t width = extent(ext, "cx"), height = extent(ext, "cy");
    std::string alt;
    if (const auto* pr = container->child("wp:docPr")) alt = std::string(pr->attr("descr").value_or(""));

    // A canvas or a group is kept whole: read as its first picture or shape,
    // the rest of it would be lost.
    const auto* graphic = container->child("a:graphic");
    if (const auto* data = graphic ? graphic->child("a:graphicData") : nullptr)
        if (data->child("wpc:wpc") || data->child("wpg:wgp")) {
            const ForeignKind kind = container->find("c:chart")      ? ForeignKind::Chart
                                     : container->find("dgm:relIds") ? ForeignKind::Diagram
                                                                     : ForeignKind::Other;
            return keep(drawing, kind, ctx, width, height, anchor, props, out);
        }

    if (const auto* blip = find_outside_text(container->children, "a:blip"))
        if (const auto embed = blip->attr("r:embed")) {
            const auto target = image_target(ctx, *embed);
            // Kept whole rather than lost: a later save writes it back.
            if (!target) return keep(drawing, ForeignKind::Other, ctx, width, height, anchor, props, out);
            // Left, top, right, bottom, in thousandths of a percent; zeros mean no crop.
            std::array<int32_t, 4> crop{};
            if (const auto* fill = find_outside_text(container->children, "pic:blipFill")) {
                const auto* own = fill->child("a:blip");
                const auto* rect = fill->child("a:srcRect");
                // The crop counts only if this fill holds the very image found above; otherwise
                // one picture would be cropped by the rectangle of another.
                if (own && own->attr("r:embed") == embed && rect) {
                    static constexpr std::string_view SIDES[] = {"l", "t", "r", "b"};
                    for (size_t i = 0; i < 4; ++i) {
                        // A missing side is zero, so l="10000" with b="25%" gives 10000, 0, 0,
                        // 25000. An unreadable side keeps the whole drawing, since a picture with
                        // a guessed crop would show the wrong part.
                        const auto v = crop_value(rect->attr(SIDES[i]).value_or("0"));
                        if (!v) return keep(drawing, ForeignKind::Other, ctx, width, height, anchor, props, out);
                        crop[i] = *v;
                    }
                }
            }
            Inline::Picture pic;
            pic.media = *target;
            pic.width = Length{width};
            pic.height = Length{height};
            pic.crop = crop;
            pic.alt = std::move(alt);
            pic.props = props;
            pic.anchor = std::move(anchor);
            out.emplace_back(std::move(pic));
            return;
        }

    if (container->find("c:chart")) return keep(drawing, ForeignKind::Chart, ctx, width, height, anchor, props, out);
    if (container->find("dgm:relIds"))
        return keep(drawing, ForeignKind::Diagram, ctx, width, height, anchor, props, out);
    // read_wsp gives up on a shape before it reads any text, so falling through to the last keep
    // leaves no half-read content behind in the context.
    if (const auto* wsp = container->find("wps:wsp"))
        if (auto shape = read_wsp(*wsp, ctx)) {
            shape->width = Length{width};
            shape->height = Length{height};
            shape->anchor = std::move(anchor);
            shape->props = props;
            out.emplace_back(Inline::Shape{std::move(*shape)});
            return;
        }
    keep(drawing, ForeignKind::Other, ctx, width, height, anchor, props, out);
}

// The first property of that name wins. Names are matched without regard to ASCII case, values
// keep theirs, and pieces without a colon are skipped: asking "width:10pt; Height : 5pt" for
// "height" gives "5pt". The result is a view into `style`, so that text must outlive it.
std::optional<std::string_view> vml_style(std::string_view style, std::string_view name) {
    while (!style.empty()) {
        const auto semi = style.find(';');
        const std::string_view piece = style.substr(0, semi);
        style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
        const auto colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        if (tavrinel_base::ascii::equal_fold(numbers::trim(piece.substr(0, colon)), name))
            return numbers::trim(piece.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<uint32_t> vml_color(std::string_view text) {
    text = numbers::trim(text);
    // Only the first word is the colour. Office may write a palette index in brackets after it, as
    // in "red [1]", and that part is dropped.
    const auto space = text.find_first_of(" \t\r\n");
    const std::string_view word = text.substr(0, space);
    const auto hex = [](std::string_view s) {
        return std::ranges::all_of(
            s, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
    };
    if (word.starts_with('#')) {
        const std::string_view digits = word.substr(1);
        // The digits are checked before their count, so "#12g" is refused here. A bare "#" passes
        // this test and is refused below, having neither six digits nor three.
        if (!hex(digits)) return std::nullopt;
        if (digits.size() == 6) return numbers::hex32(digits);
        if (digits.size() == 3) {
            // The short form doubles each digit: "#f80" becomes "ff8800".
            const std::string doubled{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
            return numbers::hex32(doubled);
        }
        return std::nullopt;
    }
    // The system names "window" and "windowtext" are fixed at white and black, so the result does
    // not depend on the machine. dml_color looks its preset names up here as well.
    static constexpr std::pair<std::string_view, uint32_t> NAMES[] = {
        {"red", 0xFF0000},        {"blue", 0x0000FF},   {"gray", 0x808080},    {"grey", 0x808080},
        {"navy", 0x000080},       {"teal", 0x008080},   {"aqua", 0x00FFFF},    {"cyan", 0x00FFFF},
        {"lime", 0x00FF00},       {"black", 0x000000},  {"white", 0xFFFFFF},   {"green", 0x008000},
        {"olive", 0x808000},      {"window", 0xFFFFFF}, {"yellow", 0xFFFF00},  {"silver", 0xC0C0C0},
        {"maroon", 0x800000},     {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF},
        {"windowtext", 0x000000},
    };
    for (const auto& [name, color] : NAMES)
        if (tavrinel_base::ascii::equal_fold(word, name)) return color;
    return std::nullopt;
}

std::optional<Alignment> vml_align(std::string_view word) {
    bool known = false;
    const Alignment a = align_of(word, known);
    return known ? std::optional<Alignment>(a) : std::nullopt;
}

namespace {

// Every element below `e`, depth first, without recursion.
template <class F>
void each_below(const tavrinel_xml::Element& e, F&& f) {
    // `e` itself is not passed to `f`. The children of one element are visited together before the
    // walk goes deeper, and the last child's subtree comes first, so this is not document order.
    // The stack holds pointers into the tree, so `f` must not change it.
    std::vector<const tavrinel_xml::Element*> stack = {&e};
    while (!stack.empty()) {
        const tavrinel_xml::Element* at = stack.back();
        stack.pop_back();
        for (const tavrinel_xml::Element& child : at->elements()) {
            f(child);
            stack.push_back(&child);
        }
    }
}

// The drawing as it is kept: with the definitions of the shape types it
// names but does not define, which an earlier drawing of the part held.
// Without them LibreOffice leaves those shapes out.
tavrinel_xml::Element with_shape_types(const tavrinel_xml::Element& pict, const Ctx& ctx) {
    // Two sets are gathered in one walk: the ids this drawing defines, and the ids its shapes
    // refer to with a leading "#". Being sets, they make sure a type used by several shapes is
    // added once.
    std::set<std::string, std::less<>> defined, named;
    each_below(pict, [&](const tavrinel_xml::Element& e) {
        if (e.name == "v:shapetype") {
            if (const auto id = e.attr("id")) defined.emplace(*id);
        } else if (const auto type = e.attr("type"); type && type->starts_with('#')) {
            named.emplace(type->substr(1));
        }
    });
    // The additions go into a copy, so the element being read stays as it was.
    tavrinel_xml::Element out = pict;
    size_t at = 0;
    // Definitions are put at the front, ahead of the shapes that use them, and `at` moves on so
    // that they stand in the sorted order of their ids. An id that the context does not know
    // either is left as it is.
    for (const std::string& id : named)
        if (!defined.contains(id))
            if (const auto found = ctx.shape_types.find(id); found != ctx.shape_types.end())
                out.children.insert(out.children.begin() + static_cast<std::ptrdiff_t>(at++), found->second);
    return out;
}

void keep_pict(const tavrinel_xml::Element& pict, const Ctx& ctx, int64_t width, int64_t height,
               std::optional<Anchor> anchor, const CharProps& props, std::vector<Inline>& out) {
    keep(with_shape_types(pict, ctx), ForeignKind::Other, ctx, width, height, std::move(anchor), props, out);
}

}  // namespace

void read_vml(const tavrinel_xml::Element& pict, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    // This runs before any of the returns below, so types are recorded even from a drawing that
    // ends up kept or skipped; later drawings may refer to them. The first definition recorded for
    // an id stays, and a later one with the same id is ignored.
    each_below(pict, [&](const tavrinel_xml::Element& e) {
        if (e.name != "v:shapetype") return;
        if (const auto id = e.attr("id"); id && !ctx.shape_types.contains(*id)) ctx.shape_types.emplace(*id, e);
    });
    // A group is kept whole, placed as the group is: its shapes are placed
    // in the group's own coordinates, which no model here holds. The
    // pictures of a floating group also read as anchored pictures after it.
    if (const auto* group = pict.find("v:group")) {
        const std::string_view style = group->attr("style").value_or("");
        const auto size = [&](std::string_view name) { return vml_length(vml_style(style, name)).value_or(0); };
        const std::optional<Anchor> anchor =
            absolute(style) ? std::optional<Anchor>(vml_anchor(*group, style)) : std::nullopt;
        // The pictures are added only if the group was really kept. They are placed with no wrap
        // of their own and leave it to the group, and pictures that could not be placed survive
        // only inside it.
        const size_t before = out.size();
        keep_pict(pict, ctx, size("width"), size("height"), anchor, props, out);
        if (anchor && out.size() > before)
            group_pictures(*group, *anchor, size("width"), size("height"), props, ctx, out);
        return;
    }
    const tavrinel_xml::Element* shape = nullptr;
    // The search goes by name before position: a "v:shape" is taken even if a "v:rect" stands
    // earlier in the drawing. A failed find resets `shape` to null, which the check after the loop
    // relies on.
    for (const std::string_view name : {"v:shape", "v:rect", "v:roundrect", "v:oval"})
        if ((shape = pict.find(name))) break;
    if (!shape) return;
    const std::string_view style = shape->attr("style").value_or("");
    const auto size = [&](std::string_view name) { return vml_length(vml_style(style, name)); };
    // Only a style with an absolute position yields an anchor; anything else flows inline with the
    // text.
    const auto placed = [&]() {
        return absolute(style) ? std::optional<Anchor>(vml_anchor(*shape, style)) : std::nullopt;
    };

    if (const auto* data = shape->find("v:imagedata"))
        if (const auto id = data->attr("r:id")) {
            const auto target = image_target(ctx, *id);
            if (!target) return;
            Inline::Picture pic;
            pic.media = *target;
            pic.width = Length{size("width").value_or(0)};
            pic.height = Length{size("height").value_or(0)};
            pic.props = props;
            // Absolutely placed, as older files float their pictures: anchored
            // the way a DrawingML anchor is.
            pic.anchor = placed();
            out.emplace_back(std::move(pic));
            return;
        }

    // A hidden shape is kept for saving but given no size, so it takes up no room on the page. Its
    // anchor is still recorded.
    if (vml_style(style, "visibility") == "hidden") return keep_pict(pict, ctx, 0, 0, placed(), props, out);
    const std::string_view name = shape->name;
    const auto* textbox = shape->child("v:textbox");
    tavrinel_text_model::Shape s;
    // A plain "v:shape" can have any outline, so it is read as a rectangle only when it has a text
    // box whose content is worth reading. Without one, the drawing is kept whole.
    if (name == "v:roundrect")
        s.kind = ShapeKind::RoundRect;
    else if (name == "v:oval")
        s.kind = ShapeKind::Ellipse;
    else if (name == "v:rect" || textbox)
        s.kind = ShapeKind::Rect;
    else
        return keep_pict(pict, ctx, size("width").value_or(0), size("height").value_or(0), placed(), props, out);

    const auto width = size("width"), height = size("height");
    if (!width || !height || *width < 1 || *height < 1) return;
    s.width = Length{*width};
    s.height = Length{*height};

    vml_look(*shape, ctx, s);
    s.anchor = placed();
    s.props = props;
    out.emplace_back(Inline::Shape{std::move(s)});
}

}  // namespace codec_ooxml::docx
