// Pictures, simple shapes and placeholders of a sheet's drawing for printing.
#include "tavrinel-ffi/sheet/sheet_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/package/drawing_scene.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"
#include "tavrinel-ffi/sheet/styles.h"
#include "tavrinel-render/media.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_ffi::sheet_drawing {

namespace {

namespace scene = tavrinel_calc_xlsx::drawing_scene;
namespace print = tavrinel_ffi::sheet::print;
using tavrinel_calc_xlsx::drawing::Drawing;
using tavrinel_calc_xlsx::drawing::Part;

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
// The first double above the int64 range. I64_MAX itself rounds up to this value as a double, so
// range checks compare against 2^63 before any cast; casting a double outside the range is
// undefined.
constexpr double TWO_63 = 9'223'372'036'854'775'808.0;
// Outline width in EMU that `shape` assumes when an a:ln carries no w attribute.
constexpr std::int64_t DEFAULT_OUTLINE = 12'700;

std::unexpected<Reason> fail(std::string_view why) {
    return std::unexpected(Reason(why));
}

std::string_view name_of(const Element& e) {
    return e.name.str();
}

// Skips text and other non-element nodes. The pointers lead into `nodes`, so that tree must
// outlive the result.
std::vector<const Element*> elements(std::span<const Node> nodes) {
    std::vector<const Element*> out;
    for (const Node& n : nodes)
        if (const Element* e = n.element()) out.push_back(e);
    return out;
}

// True when no attribute falls outside `allowed`; an element without attributes passes, and a
// listed attribute need not be present. The shape and picture checks use this to turn away markup
// they would otherwise silently ignore.
bool only_attrs(const Element& e, std::initializer_list<std::string_view> allowed) {
    return std::all_of(e.attrs.begin(), e.attrs.end(), [&](const auto& a) {
        return std::find(allowed.begin(), allowed.end(), std::string_view(a.first.str())) != allowed.end();
    });
}

// Looks at direct child elements only. Text between them is not examined, and repeats pass here;
// `optional` is what catches duplicates.
bool only_children(const Element& e, std::initializer_list<std::string_view> allowed) {
    for (const Element* c : elements(e.children))
        if (std::find(allowed.begin(), allowed.end(), name_of(*c)) == allowed.end()) return false;
    return true;
}

// A sum overflows only when both operands have the same sign, so the sign of `b` alone tells which
// limit to stop at.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? I64_MAX : I64_MIN;
    return out;
}

// Part names match without regard to ASCII case, and the first match wins. The pointer leads into
// `d.parts`, so the drawing must stay alive and unchanged while it is used.
const Part* part_named(const Drawing& d, std::string_view name) {
    for (const Part& p : d.parts)
        if (tavrinel_base::ascii::equal_fold(p.name, name)) return &p;
    return nullptr;
}

// Malformed XML becomes nullopt, with the parser's error dropped; `chart_title` then simply goes
// without a title. The canonical mapper is what lets callers compare against fixed prefixes such
// as "c:" and "a:".
std::optional<Element> parse_part(const Part& p) {
    const std::string_view text(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    auto root = tavrinel_xml::parse_complete(text, codec_ooxml::xml::canonical_mapper());
    if (!root) return std::nullopt;
    return std::move(*root);
}

// Takes the text before the first '|', or the whole name when there is none, since substr accepts
// npos as a length. The result is a view into the drawing's name.
std::string_view main_part_name(const Drawing& d) {
    const std::string_view all = d.name;
    return all.substr(0, all.find('|'));
}

std::string folder_of(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

// Relationships sit in a _rels folder beside their part: "xl/drawings/drawing1.xml" gives
// "xl/drawings/_rels/drawing1.xml.rels".
std::string rels_name(std::string_view name) {
    const auto slash = name.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(name) + ".rels";
    return std::string(name.substr(0, slash)) + "/_rels/" + std::string(name.substr(slash + 1)) + ".rels";
}

// `target` against `folder`: empty and "." segments dropped, ".." dropping the one before.
std::string resolve_target(std::string_view folder, std::string_view target) {
    // With folder "xl/drawings" and target "../charts/chart1.xml", the folder pushes xl and
    // drawings, ".." removes drawings, and the join gives "xl/charts/chart1.xml".
    std::vector<std::string> segments;
    auto walk = [&](std::string_view path) {
        std::size_t start = 0;
        // The `<=` lets the last segment, which has no slash after it, go through the same code.
        // On an empty path it yields one empty segment, which is dropped.
        while (start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view s = path.substr(start, slash - start);
            if (s == "..") {
                // A ".." at the root is ignored, so surplus ones cannot take the path above the
                // package.
                if (!segments.empty()) segments.pop_back();
            } else if (!s.empty() && s != ".") {
                segments.emplace_back(s);
            }
            start = slash + 1;
        }
    };
    // A target with a leading slash is absolute within the package, so the folder is left out.
    if (!target.starts_with('/')) walk(folder);
    walk(target);
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

// Follows the frame's c:chart through its r:id to the drawing's relationships part, then to the
// chart part and its first c:title. A broken link anywhere on the way gives nullopt, so a missing
// title never stops printing. A title without text comes back as an empty string, which `label_of`
// has to test for separately.
std::optional<std::string> chart_title(const Element& frame, const Drawing* drawing) {
    if (drawing == nullptr) return std::nullopt;
    const Element* chart = nullptr;
    for (const Element* e : descendants(frame.children))
        if (name_of(*e) == "c:chart") {
            chart = e;
            break;
        }
    if (chart == nullptr) return std::nullopt;
    const auto id = chart->attr("r:id");
    if (!id) return std::nullopt;
    const std::string_view main = main_part_name(*drawing);
    const Part* rels = part_named(*drawing, rels_name(main));
    if (rels == nullptr) return std::nullopt;
    const auto root = parse_part(*rels);
    if (!root) return std::nullopt;
    std::optional<std::string_view> target;
    // `id` is known to hold a value here, so a relationship without an Id attribute cannot compare
    // equal to it.
    for (const Element* r : elements(root->children))
        if (r->attr("Id") == id) {
            target = r->attr("Target");
            break;
        }
    if (!target) return std::nullopt;
    const Part* chart_part = part_named(*drawing, resolve_target(folder_of(main), *target));
    if (chart_part == nullptr) return std::nullopt;
    const auto chart_root = parse_part(*chart_part);
    if (!chart_root) return std::nullopt;
    // `descendants` takes a node list, so the root is copied into a list of one. `title` points
    // into this copy, which must live until the text is gathered.
    std::vector<Node> wrapped{Node(*chart_root)};
    const Element* title = nullptr;
    for (const Element* e : descendants(wrapped))
        if (name_of(*e) == "c:title") {
            title = e;
            break;
        }
    if (title == nullptr) return std::nullopt;
    std::string text;
    // A title may be split into several runs; their a:t texts are joined in document order with
    // nothing added between them.
    for (const Element* e : descendants(title->children))
        if (name_of(*e) == "a:t") text += e->text();
    return std::string(tavrinel_unicode::props::trim_white_space(text));
}

std::string quoted(std::string_view word, std::string_view name) {
    return std::string(word) + " «" + std::string(name) + "»";
}

// The picture checks: nothing when the picture may print.
bool picture_refused(const Element& pic) {
    // Each lookup has two levels: an error means a duplicated element, a null pointer an absent
    // one. Duplicates always refuse the picture. Absence refuses it only for xdr:spPr and
    // xdr:blipFill; the transform, geometry, source rectangle and stretch may be missing.
    auto props = optional(pic.children, "xdr:spPr");
    if (!props || *props == nullptr) return true;
    auto xfrm = optional((*props)->children, "a:xfrm");
    if (!xfrm) return true;
    // Attributes or children outside these lists could change how the picture looks without being
    // drawn, so the picture becomes a placeholder instead of printing wrongly.
    if (*xfrm && (!only_attrs(**xfrm, {"rot", "flipH", "flipV"}) || !only_children(**xfrm, {"a:off", "a:ext"})))
        return true;
    auto geom = optional((*props)->children, "a:prstGeom");
    if (!geom) return true;
    if (*geom && (!only_attrs(**geom, {"prst"}) || !only_children(**geom, {"a:avLst"}))) return true;
    auto fill = optional(pic.children, "xdr:blipFill");
    if (!fill || *fill == nullptr) return true;
    auto src = optional((*fill)->children, "a:srcRect");
    if (!src) return true;
    if (*src && (!only_attrs(**src, {"l", "t", "r", "b"}) || !elements((*src)->children).empty())) return true;
    auto stretch = optional((*fill)->children, "a:stretch");
    if (!stretch) return true;
    if (*stretch && (!(*stretch)->attrs.empty() || !only_children(**stretch, {"a:fillRect"}))) return true;
    return false;
}

}  // namespace

// Gives the leading edge of `index`: the size of all entries before it, not including its own.
// With default 10, entry 2 sized 30 and entry 5 sized 0, the steps are (2, +20) and (5, +10).
// Position 2 is then 20, position 3 is 30 + 20 = 50, and position 6 is 60 + 10 = 70. Overflow
// gives nullopt.
std::optional<std::int64_t> DrawingAxis::position(std::uint32_t index) const {
    std::int64_t base;
    if (__builtin_mul_overflow(std::int64_t{index}, default_size, &base)) return std::nullopt;
    // Finds the first step at or after `index`, so the one before it holds the total difference of
    // the listed entries strictly before `index`. This needs `steps` sorted by index, as `axes`
    // builds them.
    auto it = std::lower_bound(steps.begin(), steps.end(), index,
                               [](const auto& step, std::uint32_t i) { return step.first < i; });
    if (it == steps.begin()) return base;
    std::int64_t out;
    if (__builtin_add_overflow(base, std::prev(it)->second, &out)) return std::nullopt;
    return out;
}

// Builds both axes from the default size plus the indices that may differ from it, so the cost
// follows the number of listed rows and columns and not the sheet's size. A NaN, infinite or
// negative size fails the whole call.
Result<std::pair<DrawingAxis, DrawingAxis>> axes(const SheetLayout& layout, const RowHeights& measured) {
    auto build = [](double default_pt, const std::set<std::uint32_t>& listed, auto size_of) -> Result<DrawingAxis> {
        if (!std::isfinite(default_pt) || default_pt < 0) return fail("invalid default sheet axis size");
        DrawingAxis axis;
        axis.default_size = print::emu(default_pt);
        std::int64_t running = 0;
        // The set yields indices in ascending order without repeats. That gives `position` its
        // sorted steps and counts an index once even if it is both hidden and has a custom size.
        for (std::uint32_t i : listed) {
            const double pt = size_of(i);
            if (!std::isfinite(pt) || pt < 0) return fail("invalid sheet axis size");
            const std::int64_t size = print::emu(pt);
            if (size < 0) return fail("negative sheet axis size");
            std::int64_t diff;
            if (__builtin_sub_overflow(size, axis.default_size, &diff) ||
                __builtin_add_overflow(running, diff, &running))
                return fail("sheet axis overflow");
            axis.steps.emplace_back(i, running);
        }
        return axis;
    };
    // A bare layout with just the two default width settings, so asking for column 0 gives the
    // default width even when column 0 of the real sheet is hidden or resized.
    SheetLayout defaults;
    defaults.default_col_width = layout.default_col_width;
    defaults.base_col_width = layout.base_col_width;
    std::set<std::uint32_t> cols(layout.hidden_cols);
    for (const auto& [c, w] : layout.col_widths) cols.insert(c);
    auto columns = build(print::col_pt(defaults, 0), cols, [&](std::uint32_t c) { return print::col_pt(layout, c); });
    if (!columns) return std::unexpected(columns.error());
    std::set<std::uint32_t> rows(layout.hidden_rows);
    for (const auto& [r, h] : layout.custom_row_heights) rows.insert(r);
    for (const auto& [r, h] : layout.row_heights) rows.insert(r);
    for (const auto& [r, h] : measured) rows.insert(r);
    // Row height by precedence: hidden rows take no space even if they were measured, then the
    // measured height applies, then whatever the layout gives. A sheet without a default height
    // uses 15 points.
    auto row_axis = build(layout.default_row_height.value_or(15), rows, [&](std::uint32_t r) {
        if (layout.hidden_rows.contains(r)) return 0.0;
        auto it = measured.find(r);
        return it != measured.end() ? it->second : print::row_pt(layout, r);
    });
    if (!row_axis) return std::unexpected(row_axis.error());
    return std::pair{std::move(*columns), std::move(*row_axis)};
}

// A null element or a missing attribute counts as false. Spellings are matched exactly, so "TRUE"
// is an error and not a true value.
Result<bool> boolean(const Element* element, std::string_view name) {
    const auto v = element ? element->attr(name) : std::nullopt;
    if (!v || *v == "false" || *v == "0") return false;
    if (*v == "true" || *v == "1") return true;
    return fail("invalid drawing " + std::string(name));
}

// Parses the whole attribute as decimal with an optional sign. `fallback` covers just a null
// element or a missing attribute; an empty value, a lone sign, a space or an overflow is an error.
Result<std::int64_t> integer(const Element* element, std::string_view name, std::int64_t fallback) {
    const auto v = element ? element->attr(name) : std::nullopt;
    if (!v) return fallback;
    std::string_view s = *v;
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty()) return fail("invalid drawing " + std::string(name));
    std::int64_t out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return fail("invalid drawing " + std::string(name));
        // Built negative, so the most negative value is reachable.
        if (__builtin_mul_overflow(out, 10, &out) || __builtin_sub_overflow(out, c - '0', &out))
            return fail("invalid drawing " + std::string(name));
    }
    // The digits "12" have been gathered as -1, then -12, and are negated here. The lowest int64
    // has no positive counterpart, so it is accepted only with a minus sign.
    if (!negative) {
        if (out == I64_MIN) return fail("invalid drawing " + std::string(name));
        out = -out;
    }
    return out;
}

// Success with a null pointer means the element is absent; an error means it occurs twice. Callers
// must test the Result first and the pointer second.
Result<const Element*> optional(std::span<const Node> nodes, std::string_view name) {
    const Element* found = nullptr;
    for (const Element* e : elements(nodes)) {
        if (name_of(*e) != name) continue;
        if (found) return fail("duplicate shape property " + std::string(name));
        found = e;
    }
    return found;
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. Elements of
// `nodes` themselves are included, and the pointers last as long as the tree.
std::vector<const Element*> descendants(std::span<const Node> nodes) {
    std::vector<const Element*> out;
    // Document order: each element before its children.
    std::vector<std::pair<std::span<const Node>, std::size_t>> stack{{nodes, 0}};
    while (!stack.empty()) {
        auto& [list, at] = stack.back();
        if (at == list.size()) {
            stack.pop_back();
            continue;
        }
        // `at` has to advance before the push below: emplace_back may reallocate the stack and
        // leave `list` and `at` dangling. `n` and `e` stay valid because they refer to the tree,
        // not to the stack.
        const Node& n = list[at++];
        if (const Element* e = n.element()) {
            out.push_back(e);
            stack.emplace_back(std::span<const Node>(e->children), 0);
        }
    }
    return out;
}

// Accepts a single a:srgbClr and packs its six hex digits as 0xRRGGBB, so "FF8000" becomes
// 16744448. Theme colors and the like are errors, which `shape` passes on.
Result<std::uint32_t> color(std::span<const Node> children) {
    const auto kids = elements(children);
    const Element* rgb = nullptr;
    for (const Element* e : kids)
        if (name_of(*e) == "a:srgbClr") {
            rgb = e;
            break;
        }
    if (rgb == nullptr) return fail("drawing color needs RGB/theme support");
    // Child elements would modify the color and a sibling would make it ambiguous, so either one
    // is refused.
    if (!elements(rgb->children).empty() || kids.size() != 1) return fail("drawing color transforms are not supported");
    const auto val = rgb->attr("val");
    if (!val) return fail("missing drawing color");
    if (val->size() != 6) return fail("invalid drawing color");
    std::uint32_t out = 0;
    for (char c : *val) {
        const int d = tavrinel_base::ascii::hex_digit(c);
        if (d < 0) return fail("invalid drawing RGB color");
        out = out * 16 + static_cast<std::uint32_t>(d);
    }
    return out;
}

// Reads a shape only if all of its markup is understood; anything beyond the listed attributes and
// elements, such as a text body, is an error. `Graphics::make` answers such an error with a
// placeholder, so this strictness costs the drawn shape but not the printing of the sheet.
Result<ShapeLook> shape(const Element& e) {
    if (name_of(e) != "xdr:sp" || !e.attrs.empty() || !only_children(e, {"xdr:nvSpPr", "xdr:spPr"}))
        return fail("shape/chart/group/text renderer is not yet supported");
    auto props_or = optional(e.children, "xdr:spPr");
    if (!props_or) return std::unexpected(props_or.error());
    const Element* props = *props_or;
    if (props == nullptr) return fail("missing drawing shape properties");
    if (!props->attrs.empty() || !only_children(*props, {"a:ln", "a:xfrm", "a:noFill", "a:prstGeom", "a:solidFill"}))
        return fail("complex shape properties are not yet supported");
    ShapeLook out;
    auto geom_or = optional(props->children, "a:prstGeom");
    if (!geom_or) return std::unexpected(geom_or.error());
    const Element* geom = *geom_or;
    if (geom == nullptr) return fail("custom shape geometry is not yet supported");
    if (!only_attrs(*geom, {"prst"}) || !only_children(*geom, {"a:avLst"}))
        return fail("adjusted shape geometry is not yet supported");
    auto av = optional(geom->children, "a:avLst");
    if (!av) return std::unexpected(av.error());
    if (*av && (!(*av)->attrs.empty() || !elements((*av)->children).empty()))
        return fail("adjusted shape geometry is not yet supported");
    const auto prst = geom->attr("prst");
    // A missing prst is an empty optional, unequal to both names, so it is refused here too.
    if (prst != "rect" && prst != "ellipse") return fail("shape preset is not yet supported");
    out.ellipse = prst == "ellipse";
    auto solid = optional(props->children, "a:solidFill");
    if (!solid) return std::unexpected(solid.error());
    auto none = optional(props->children, "a:noFill");
    if (!none) return std::unexpected(none.error());
    // With neither fill element present, `fill` stays empty, the same result as an explicit
    // a:noFill.
    if (*solid && *none) return fail("conflicting shape fills");
    if (*solid) {
        auto c = color((*solid)->children);
        if (!c) return std::unexpected(c.error());
        out.fill = *c;
    }
    auto ln_or = optional(props->children, "a:ln");
    if (!ln_or) return std::unexpected(ln_or.error());
    if (const Element* ln = *ln_or) {
        if (!only_attrs(*ln, {"w"}) || !only_children(*ln, {"a:noFill", "a:prstDash", "a:solidFill"}))
            return fail("complex shape outline is not yet supported");
        auto dash = optional(ln->children, "a:prstDash");
        if (!dash) return std::unexpected(dash.error());
        if (*dash &&
            ((*dash)->attrs.size() != 1 || (*dash)->attr("val") != "solid" || !elements((*dash)->children).empty()))
            return fail("complex shape outline is not yet supported");
        auto ln_none = optional(ln->children, "a:noFill");
        if (!ln_none) return std::unexpected(ln_none.error());
        auto ln_solid = optional(ln->children, "a:solidFill");
        if (!ln_solid) return std::unexpected(ln_solid.error());
        if (*ln_none && *ln_solid) return fail("conflicting shape outline fills");
        // An outline marked a:noFill leaves `out.outline` empty and its width unread, so an
        // invalid w does not matter there. A visible outline needs a width of at least 1 and an
        // explicit color.
        if (!*ln_none) {
            auto w = integer(ln, "w", DEFAULT_OUTLINE);
            if (!w) return std::unexpected(w.error());
            if (*w < 1) return fail("non-positive shape outline width is not supported");
            if (!*ln_solid) return fail("outline color is not explicit");
            auto c = color((*ln_solid)->children);
            if (!c) return std::unexpected(c.error());
            out.outline = Outline{*w, *c};
        }
    }
    auto xfrm_or = optional(props->children, "a:xfrm");
    if (!xfrm_or) return std::unexpected(xfrm_or.error());
    if (const Element* xfrm = *xfrm_or) {
        if (!only_attrs(*xfrm, {"rot", "flipH", "flipV"}) || !only_children(*xfrm, {"a:off", "a:ext"}))
            return fail("complex shape transform is not yet supported");
        auto rot = integer(xfrm, "rot", 0);
        if (!rot) return std::unexpected(rot.error());
        // The attribute is parsed as 64 bits but stored as 32; without this check the cast would
        // turn an oversized angle into a different one.
        if (*rot < std::numeric_limits<std::int32_t>::min() || *rot > std::numeric_limits<std::int32_t>::max())
            return fail("drawing rotation overflow");
        out.rotation = static_cast<std::int32_t>(*rot);
        auto h = boolean(xfrm, "flipH");
        if (!h) return std::unexpected(h.error());
        auto v = boolean(xfrm, "flipV");
        if (!v) return std::unexpected(v.error());
        out.flip_h = *h, out.flip_v = *v;
    }
    return out;
}

// Maps the unit square of the whole source image so that its uncropped part fills `r`, flipped and
// then turned about the centre of `r`. Rotation is in 1/60,000 degree, so 5,400,000 is 90 degrees;
// crop is in 1/100,000 of the image.
Result<Transform> matrix(const Rect& r, std::int32_t rotation, bool flip_h, bool flip_v,
                         const std::array<std::int32_t, 4>& crop) {
    const double L = crop[0] / 100'000.0, T = crop[1] / 100'000.0, R = crop[2] / 100'000.0, B = crop[3] / 100'000.0;
    const double fx = 1 - L - R, fy = 1 - T - B;
    // `fx` and `fy` are the visible fractions of the source and divide the coefficients below, so
    // they must be positive. Negative crops pass and make the fraction larger than 1.
    if (fx <= 0 || fy <= 0) return fail("empty picture source crop");
    const double theta = rotation / 60'000.0 * std::numbers::pi / 180;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double w = static_cast<double>(r.width), h = static_cast<double>(r.height);
    // A flip is a negative extent. Unrotated with x = 100 and width 50, a flipped shape gets a =
    // -50 and e = 150, so u = 0 falls on the right edge and u = 1 on the left.
    const double W = flip_h ? -w : w, H = flip_v ? -h : h;
    const double a = cs * W / fx, b = sn * W / fx, c = -sn * H / fy, d = cs * H / fy;
    // Starts at the rectangle's centre, goes back by half the rotated extent, then by the cropped
    // margin. With x = 0, width 1000 and 25% cropped left and right, a = 2000 and e = 500 - 500 -
    // 500 = -500, so u = 0.25 lands on 0 and u = 0.75 on 1000.
    const double e = static_cast<double>(r.x) + w / 2 - (W * cs - H * sn) / 2 - (L * a + T * c);
    const double f = static_cast<double>(r.y) + h / 2 - (W * sn + H * cs) / 2 - (L * b + T * d);
    Transform t;
    std::int64_t* out[6] = {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f};
    const double in[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) {
        // A magnitude of exactly 2^63 gets through: the positive one is stored as I64_MAX below,
        // and the negative one is I64_MIN.
        if (!std::isfinite(in[i]) || std::fabs(in[i]) > TWO_63) return fail("drawing matrix overflow");
        const double rounded = std::round(in[i]);
        *out[i] = rounded >= TWO_63 ? I64_MAX : static_cast<std::int64_t>(rounded);
    }
    return t;
}

// Maps the four corners of the uncropped part through `t` and takes their extremes, which is
// enough because an affine map keeps straight edges straight. `crop` must be the one given to
// `matrix`, or the box will not match what is visible.
Bounds bounds_of(const Transform& t, const std::array<std::int32_t, 4>& crop, std::int64_t outline) {
    const double us[2] = {crop[0] / 100'000.0, 1 - crop[2] / 100'000.0};
    const double vs[2] = {crop[1] / 100'000.0, 1 - crop[3] / 100'000.0};
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (double u : us)
        for (double v : vs) {
            const double x = double(t.a) * u + double(t.c) * v + double(t.e);
            const double y = double(t.b) * u + double(t.d) * v + double(t.f);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    auto clamp = [](double v) {
        if (v >= TWO_63) return I64_MAX;
        if (v <= -TWO_63) return I64_MIN;
        return static_cast<std::int64_t>(v);
    };
    // Rounds outward, so the integer box never cuts into the exact one.
    Bounds out{clamp(std::floor(x0)), clamp(std::floor(y0)), clamp(std::ceil(x1)), clamp(std::ceil(y1))};
    // The full outline width is added on each side: 12,700 makes the box 25,400 wider and taller.
    // Near the int64 limits the edges stop instead of wrapping.
    if (outline > 0) {
        out.left = saturating_add(out.left, -outline);
        out.top = saturating_add(out.top, -outline);
        out.right = saturating_add(out.right, outline);
        out.bottom = saturating_add(out.bottom, outline);
    }
    return out;
}

// Builds the text from a word for the object's kind and, if there is one, its description or name.
// A chart's own title takes precedence over both.
std::string label_of(const Element& e, const Drawing* drawing) {
    std::optional<std::string> name;
    for (const Element* c : elements(e.children)) {
        if (!name_of(*c).starts_with("xdr:nv")) continue;
        if (const Element* props = c->child("xdr:cNvPr")) {
            // A description that is empty or just white space falls back to the object's name.
            const auto descr = props->attr("descr");
            if (descr && !tavrinel_unicode::props::trim_white_space(*descr).empty())
                name = std::string(*descr);
            else if (const auto n = props->attr("name"))
                name = std::string(*n);
        }
        // Stops at the first non-visual properties element. Only direct children are examined, so
        // a group is not labelled with the name of a shape inside it.
        break;
    }
    const std::string_view tag = name_of(e);
    if (tag == "xdr:graphicFrame") {
        if (auto title = chart_title(e, drawing); title && !title->empty()) return quoted("Диаграмма", *title);
        // Without a usable title, a frame still counts as a chart if its graphicData uri ends in
        // "/chart". Other frames fall through to the general word for an object.
        for (const Element* d : descendants(e.children))
            if (name_of(*d) == "a:graphicData" && d->attr("uri").value_or("").ends_with("/chart"))
                return name ? quoted("Диаграмма", *name) : std::string("Диаграмма");
    }
    std::string_view word = "Объект";
    if (tag == "xdr:sp") {
        word = "Фигура";
        // A text box is an ordinary shape element with a txBox flag on its xdr:cNvSpPr, so it
        // needs this search to get its own word.
        for (const Element* d : descendants(e.children))
            if (name_of(*d) == "xdr:cNvSpPr" && (d->attr("txBox") == "true" || d->attr("txBox") == "1")) {
                word = "Надпись";
                break;
            }
    } else if (tag == "xdr:pic") {
        word = "Рисунок";
    } else if (tag == "xdr:cxnSp") {
        word = "Линия";
    } else if (tag == "xdr:grpSp") {
        word = "Группа";
    } else if (tag == "xdr:contentPart") {
        word = "Рукописный объект";
    }
    return name ? quoted(word, *name) : std::string(word);
}

// Sorts the drawing's objects into `items`, drawn exactly, and `placeholders`, labelled boxes,
// both in the order the scene lists them. Unsupported content becomes a placeholder. An unreadable
// scene, an anchor that cannot be resolved, an invalid rectangle, missing image bytes or a failing
// matrix ends the call with an error. Without a drawing, just the two axes are filled.
Result<Graphics> Graphics::make(std::uint32_t sheet, const SheetLayout& layout, const RowHeights& measured,
                                const Drawing* drawing) {
    auto built = axes(layout, measured);
    if (!built) return std::unexpected(built.error());
    Graphics g;
    g.columns = std::move(built->first);
    g.rows = std::move(built->second);
    if (drawing == nullptr) return g;
    auto read = scene::read(*drawing);
    if (!read) return std::unexpected(read.error());
    std::set<std::uint32_t> damaged;
    for (const scene::Diagnostic& d : read->diagnostics) {
        // A diagnostic that belongs to a listed object can be shown as that object's placeholder.
        // One without an object has no place on the sheet to mark, so the printing fails with a
        // message.
        const bool found = std::any_of(read->objects.begin(), read->objects.end(),
                                       [&](const scene::Object& o) { return o.index == d.index; });
        if (!found)
            return fail("Объект " + std::to_string(std::uint64_t{d.index} + 1) + ": " + d.message +
                        " — рисунок листа повреждён / damaged sheet drawing");
        damaged.insert(d.index);
    }
    // These capture `g` by reference, so both axes must already be in place when the anchors are
    // resolved.
    const scene::EdgeOf col_edge = [&](std::uint32_t c) { return g.columns.position(c); };
    const scene::EdgeOf row_edge = [&](std::uint32_t r) { return g.rows.position(r); };
    for (const scene::Object& o : read->objects) {
        if (!o.prints || o.hidden) continue;
        auto rect_or = o.anchor.resolve(col_edge, row_edge);
        if (!rect_or) return std::unexpected(rect_or.error());
        const Rect rect{rect_or->x, rect_or->y, rect_or->width, rect_or->height};
        // Proves that right and bottom edges fit in int64, so `placeholder` can add them without
        // checks.
        std::int64_t end;
        if (rect.width < 0 || rect.height < 0 || __builtin_add_overflow(rect.x, rect.width, &end) ||
            __builtin_add_overflow(rect.y, rect.height, &end))
            return fail("invalid drawing rectangle");
        // An object without area gives neither an item nor a placeholder.
        if (rect.width == 0 || rect.height == 0) continue;
        auto placeholder = [&] {
            g.placeholders.push_back(
                {label_of(o.element, drawing), rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
        };
        const auto* pic = std::get_if<scene::Picture>(&o.kind);
        if (pic == nullptr) {
            // The reason `shape` gives is dropped here; the reader sees just the labelled box.
            auto look = shape(o.element);
            if (!look) {
                placeholder();
                continue;
            }
            auto t = matrix(rect, look->rotation, look->flip_h, look->flip_v, {0, 0, 0, 0});
            if (!t) return std::unexpected(t.error());
            const std::int64_t outline = look->outline ? look->outline->width : 0;
            g.items.push_back({ShapeKind{look->outline, look->fill, look->ellipse}, *t, bounds_of(*t, {}, outline)});
            continue;
        }
        if (damaged.contains(o.index) || picture_refused(o.element)) {
            placeholder();
            continue;
        }
        const Part* bytes = part_named(*drawing, pic->image);
        if (bytes == nullptr) return fail("missing drawing bytes");
        // Uses the part's own name and not the reference from the picture, so references that
        // differ in ASCII case share one entry. The sheet number keeps keys apart when a print job
        // merges the media of several sheets.
        const std::string key = "sheet/" + std::to_string(sheet) + "/" + bytes->name;
        if (!g.media.contains(key)) {
            tavrinel_text_model::Media media{bytes->content_type, bytes->data};
            // Decoding is tried before the bytes are stored, so each key in `media` belongs to an
            // image that has decoded once.
            if (!tavrinel_render::media::decode(media)) {
                placeholder();
                continue;
            }
            g.media.emplace(key, std::move(media));
        }
        const std::array<std::int32_t, 4> crop{pic->crop[0], pic->crop[1], pic->crop[2], pic->crop[3]};
        auto t = matrix(rect, pic->rotation, pic->flip_h, pic->flip_v, crop);
        if (!t) return std::unexpected(t.error());
        // The same `crop` goes to the item, the matrix and the bounds, since the matrix maps the
        // whole image and relies on the crop to tell which part shows.
        g.items.push_back({PictureKind{key, crop}, *t, bounds_of(*t, crop, 0)});
    }
    return g;
}

}  // namespace tavrinel_ffi::sheet_drawing
