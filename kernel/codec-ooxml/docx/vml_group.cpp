/*
 * Walks a VML group element depth first and works out where its pictures and text boxes lie, in
 * EMU from the group's own place. The walk carries a linear map per axis, which a nested group
 * composes with its own coordinate space; a shape with no usable map or size is counted instead of
 * placed. The text box entries point into the parsed tree, so the tree has to outlive the result.
 * The remaining functions work on kept XML in a run of inlines: they recognise a kept group and
 * its end mark and flag what stands between them.
 */
#include "codec-ooxml/docx/vml_group.h"

#include "codec-ooxml/docx/drawing.h"
#include "codec-ooxml/xml/numbers.h"

#include <charconv>
#include <cmath>

namespace codec_ooxml::docx::vml_group {

using namespace tavrinel_text_model;

namespace {

constexpr std::string_view END_XML = "<v:group xmlns:v=\"urn:schemas-microsoft-com:vml\"/>";
// What VML takes when a group names no coordinate space.
constexpr double DEFAULT_COORD_SIZE = 1000;

// The whole trimmed text has to be a finite number: "12pt" gives nothing, where a prefix parse
// would give 12. from_chars takes no leading plus, so one is dropped first.
std::optional<double> number(std::string_view s) {
    s = numbers::trim(s);
    if (s.starts_with('+')) s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "x,y", either part left out taking `otherwise`; nothing when a part is
// written and is no number.
std::optional<std::pair<double, double>> pair_attr(const tavrinel_xml::Element& e, std::string_view name,
                                                   double otherwise) {
    const auto text = e.attr(name);
    if (!text) return std::pair{otherwise, otherwise};
    // With no comma the whole text is the first part and the second is empty: a "coordsize" of
    // "2000" gives 2000 and 1000, ",500" gives 1000 and 500.
    const size_t comma = text->find(',');
    const std::string_view first = text->substr(0, comma);
    const std::string_view second = comma == std::string_view::npos ? std::string_view{} : text->substr(comma + 1);
    const auto part = [&](std::string_view s) -> std::optional<double> {
        return numbers::trim(s).empty() ? std::optional<double>(otherwise) : number(s);
    };
    const auto a = part(first), b = part(second);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// `name` wins as soon as it is present, even when its value is no number: the answer is then
// nothing and `margin` is not tried.
std::optional<double> style_number(std::string_view style, std::string_view name, std::string_view margin) {
    if (const auto v = vml_style(style, name)) return number(*v);
    if (const auto v = vml_style(style, margin)) return number(*v);
    return std::nullopt;
}

// A child's units to EMU from the outer group's place: a + b * u per axis.
struct Space {
    // The defaults map every unit to 0, so a Space is of use only once its factors are set.
    double ax = 0, bx = 0, ay = 0, by = 0;
};

// The space of a group's children, the group spanning `width` by `height`
// of the outer units at (left, top); nothing when it has no extent.
std::optional<Space> inner(const Space& outer, const tavrinel_xml::Element& group, double left, double top,
                           double width, double height) {
    const auto size = pair_attr(group, "coordsize", DEFAULT_COORD_SIZE);
    const auto origin = pair_attr(group, "coordorigin", 0);
    // Zero and negative extents stop here, before the divisions below.
    if (!size || !origin || !(size->first > 0) || !(size->second > 0) || !(width > 0) || !(height > 0))
        return std::nullopt;
    const double sx = width / size->first, sy = height / size->second;
    Space s;
    s.bx = outer.bx * sx;
    // A child at u lies at left + (u - origin) * sx in outer units, and the outer map is applied
    // to that. At the top, a width of 5000 with a coordsize of 1000 and an origin of 100 gives sx
    // = 5, bx = 5 and ax = -500, so u = 300 lands at 1000.
    s.ax = outer.ax + outer.bx * (left - origin->first * sx);
    s.by = outer.by * sy;
    s.ay = outer.ay + outer.by * (top - origin->second * sy);
    return s;
}

// An extent must round to at least 1, so 0.5 passes and 0.4 does not, while a position may be zero
// or negative. The range is checked before the cast, since converting a double that int64_t cannot
// hold is undefined.
std::optional<int64_t> emu(double v, bool extent) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::round(v);
    if (extent ? !(r >= 1 && r <= double(MAX_EXTENT)) : !(std::abs(r) <= double(MAX_EXTENT))) return std::nullopt;
    return int64_t(r);
}

// The data comes back only when it has an "r:id"; `place` reads that attribute without testing it
// again.
const tavrinel_xml::Element* image_of(const tavrinel_xml::Element& shape) {
    const std::string_view name = shape.name;
    if (name != "v:shape" && name != "v:rect" && name != "v:image") return nullptr;
    const auto* data = shape.child("v:imagedata");
    return data && data->attr("r:id") ? data : nullptr;
}

// A shape of the group whose text box holds content.
bool text_box(const tavrinel_xml::Element& shape) {
    const std::string_view name = shape.name;
    if (name != "v:shape" && name != "v:rect" && name != "v:roundrect" && name != "v:oval") return false;
    const auto* box = shape.child("v:textbox");
    return box && box->child("w:txbxContent");
}

struct Walk {
    Pictures found;

    // A picture with its image data, a text box without.
    void place(const tavrinel_xml::Element& shape, const tavrinel_xml::Element* data, const Space* space) {
        if (!space || found.placed.size() >= MAX_PICTURES) return void(++found.unplaced);
        const std::string_view style = shape.attr("style").value_or("");
        // A missing position counts as 0, but a missing width or height leaves the shape unplaced.
        const double left = style_number(style, "left", "margin-left").value_or(0);
        const double top = style_number(style, "top", "margin-top").value_or(0);
        const auto w = style_number(style, "width", "width"), h = style_number(style, "height", "height");
        const auto x = emu(space->ax + space->bx * left, false), y = emu(space->ay + space->by * top, false);
        // Sizes take the factor alone; the offset of the space applies to positions only.
        const auto width = w ? emu(space->bx * *w, true) : std::nullopt;
        const auto height = h ? emu(space->by * *h, true) : std::nullopt;
        if (!x || !y || !width || !height) return void(++found.unplaced);
        if (data)
            found.placed.push_back({*data->attr("r:id"), nullptr, *x, *y, *width, *height});
        else
            found.placed.push_back({{}, &shape, *x, *y, *width, *height});
    }

    // `space` is nothing inside a group whose pictures cannot be placed:
    // they are counted, not read.
    void children(const tavrinel_xml::Element& group, const Space* space, size_t depth) {
        for (const auto& node : group.children) {
            const auto* e = node.element();
            if (!e) continue;
            // Image data is looked for first, so a shape with both a picture and a text box is
            // taken as a picture. A shape with neither is passed over and not counted.
            if (const auto* data = image_of(*e)) {
                place(*e, data, space);
            } else if (text_box(*e)) {
                place(*e, nullptr, space);
            } else if (e->name == std::string_view("v:group")) {
                std::optional<Space> nested;
                // The outermost group has depth 0, so groups at depths 0 to 15 can get a space. A
                // nested group also needs a readable width and height of its own.
                if (space && depth + 1 < MAX_DEPTH) {
                    const std::string_view style = e->attr("style").value_or("");
                    const auto w = style_number(style, "width", "width"), h = style_number(style, "height", "height");
                    if (w && h)
                        nested = inner(*space, *e, style_number(style, "left", "margin-left").value_or(0),
                                       style_number(style, "top", "margin-top").value_or(0), *w, *h);
                }
                children(*e, nested ? &*nested : nullptr, depth + 1);
            }
        }
    }
};

}  // namespace

Pictures pictures(const tavrinel_xml::Element& group, int64_t width, int64_t height) {
    Walk walk;
    // The identity map: the outer units are EMU already, and a left and top of 0 make all places
    // relative to the group.
    const Space unit{0, 1, 0, 1};
    const auto space = inner(unit, group, 0, 0, double(width), double(height));
    walk.children(group, space ? &*space : nullptr, 0);
    return std::move(walk.found);
}

Foreign end_mark() {
    Foreign f;
    f.xml = std::string(END_XML);
    return f;
}

// The text must match END_XML exactly, so another kept element of no size does not close a group.
bool is_end(const Foreign& kept) {
    return kept.kind == ForeignKind::Other && kept.width.emu == 0 && kept.height.emu == 0 && !kept.anchor &&
           kept.xml == END_XML;
}

bool is_group(const Foreign& kept) {
    // Kept XML is written with the canonical prefixes, so the names are as here.
    return kept.kind == ForeignKind::Other && kept.xml.starts_with("<w:pict") &&
           kept.xml.find("<v:group") != std::string::npos;
}

// For text, group, picture, shape, end mark, picture, the flags are set at 2 and 3 alone; the last
// picture stands outside the group.
std::vector<bool> group_pictures(std::span<const Inline> inlines) {
    std::vector<bool> carried(inlines.size(), false);
    for (size_t i = 0; i < inlines.size(); ++i) {
        const auto* start = inlines[i].as<Inline::Foreign>();
        if (!start || !is_group(*start->foreign)) continue;
        size_t end = i + 1;
        while (end < inlines.size() && (inlines[end].as<Inline::Picture>() || inlines[end].as<Inline::Shape>())) ++end;
        const auto* close = end < inlines.size() ? inlines[end].as<Inline::Foreign>() : nullptr;
        // A run that meets anything else before the mark is left unflagged, and the scan goes on
        // from the inline after the group.
        if (!close || !is_end(*close->foreign)) continue;
        for (size_t k = i + 1; k < end; ++k) carried[k] = true;
        i = end;
    }
    return carried;
}

}  // namespace codec_ooxml::docx::vml_group
