/*
 * Turns the kept parts of a sheet drawing into a scene and works out where its anchors sit. read
 * parses the main part, loads its relationships once, then hands each anchor element to object,
 * which gathers the geometry, the print flags and the picture data. Errors travel as message
 * strings: a fault in the main part or its relationships ends the read, while a fault inside one
 * anchor becomes a diagnostic. Placement is a separate step, in which Anchor::resolve combines the
 * stored markers with column and row edges supplied by the caller.
 */
#include "tavrinel-calc-xlsx/package/drawing_scene.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_calc_xlsx::drawing_scene {

namespace {

using tavrinel_xml::Element;
using tavrinel_xml::Node;
template <class T>
using Result = std::expected<T, std::string>;

constexpr std::uint32_t GRID_COLS = 16'384;
constexpr std::uint32_t GRID_ROWS = 1'048'576;

// The same relationship type in the transitional and the strict OOXML namespaces; a file may use
// either.
constexpr std::string_view IMAGE_TYPES[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/image",
};

// Kept for relationships of other types too, with image telling them apart. The target is a
// resolved part name when internal and the text as written when external.
struct ImageRelation {
    std::string target;
    bool external = false;
    bool image = false;
};
using Relations = std::map<std::string, ImageRelation, std::less<>>;

std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

// Searches direct children only and gives null when none matches. A second match is an error, so a
// caller never silently picks one of two conflicting elements.
Result<const Element*> optional(const Element& e, std::string_view name) {
    const Element* found = nullptr;
    for (const Node& n : e.children) {
        const Element* c = n.element();
        if (!c || c->name.str() != name) continue;
        if (found) return fail("duplicate " + std::string(name));
        found = c;
    }
    return found;
}

Result<const Element*> one(const Element& e, std::string_view name) {
    TAVRINEL_LET(found, optional(e, name));
    if (!found) return fail("missing " + std::string(name));
    return found;
}

Result<std::int64_t> integer(std::string_view text) {
    text = xml_text::trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Reached by a lone sign as well as by blank text.
    if (text.empty()) return fail("invalid drawing coordinate");
    // Accumulated negatively so that the minimum value reads too.
    std::int64_t v = 0;
    for (char c : text) {
        if (!tavrinel_base::ascii::is_digit(c)) return fail("invalid drawing coordinate");
        const int d = c - '0';
        // The division rounds toward zero, which gives the lowest v for which v * 10 - d still
        // fits. For d = 8 the bound is -922337203685477580, for d = 9 it is -922337203685477579.
        if (v < (std::numeric_limits<std::int64_t>::min() + d) / 10) return fail("invalid drawing coordinate");
        v = v * 10 - d;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus sign
        // is refused before the negation could overflow.
        if (v == std::numeric_limits<std::int64_t>::min()) return fail("invalid drawing coordinate");
        v = -v;
    }
    return v;
}

Result<std::int64_t> attr(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    if (!v) return fail("missing " + std::string(name));
    return integer(*v);
}

// The fallback stands in only for an absent attribute. One that is present must read as 1, true, 0
// or false, so "TRUE" or an empty value is an error.
Result<bool> boolean(const Element& e, std::string_view name, bool fallback) {
    auto v = e.attr(name);
    if (!v) return fallback;
    const std::string_view t = xml_text::trim(*v);
    if (t == "1" || t == "true") return true;
    if (t == "0" || t == "false") return false;
    return fail("invalid drawing boolean");
}

// Names match without regard to ASCII case, so two parts that differ only in case are ambiguous
// and refused. The result points into d.parts and is valid only while that vector is unchanged.
Result<const drawing::Part*> part(const drawing::Drawing& d, std::string_view name) {
    const drawing::Part* found = nullptr;
    for (const drawing::Part& p : d.parts) {
        if (!tavrinel_base::ascii::equal_fold(p.name, name)) continue;
        if (found) return fail("ambiguous drawing part: " + std::string(name));
        found = &p;
    }
    if (!found) return fail("missing drawing part: " + std::string(name));
    return found;
}

Result<Element> parse(const drawing::Part& p) {
    const std::string_view text(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    // The lookups in this code compare names with fixed prefixes, such as "rel:Relationships", so
    // each part must go through the same mapper.
    auto root = tavrinel_xml::parse_complete(text, codec_ooxml::xml::canonical_mapper());
    if (!root) return fail(root.error().display());
    return std::move(*root);
}

std::string rels_name(std::string_view name) {
    const auto slash = name.rfind('/');
    // "xl/drawings/drawing1.xml" gives "xl/drawings/_rels/drawing1.xml.rels". A slash at position
    // 0 is left to the lines below, so "/drawing1.xml" gives "_rels/drawing1.xml.rels" without a
    // leading slash.
    if (slash != std::string_view::npos && slash > 0)
        return std::string(name.substr(0, slash)) + "/_rels/" + std::string(name.substr(slash + 1)) + ".rels";
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return "_rels/" + std::string(file) + ".rels";
}

// Resolves a target against the folder of the drawing. From "xl/drawings/drawing1.xml", the target
// "../media/image1.png" drops "drawings" and becomes "xl/media/image1.png".
Result<std::string> internal_target(std::string_view drawing_name, std::string_view target) {
    for (unsigned char c : target)
        if (c == '#' || c == ':' || c == '?' || c == '\\' || c < 0x20 || c == 0x7F)
            return fail("invalid internal image target");
    // U+0080 to U+009F are C2 80 .. C2 9F in UTF-8.
    for (std::size_t i = 0; i + 1 < target.size(); ++i)
        if (static_cast<unsigned char>(target[i]) == 0xC2 && static_cast<unsigned char>(target[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(target[i + 1]) <= 0x9F)
            return fail("invalid internal image target");
    std::vector<std::string_view> segments;
    auto split = [](std::string_view text, auto&& each) -> Result<void> {
        while (true) {
            const auto slash = text.find('/');
            // When no slash is left, substr takes the whole rest, so the last piece is delivered
            // before the loop ends.
            TAVRINEL_TRY(each(text.substr(0, slash)));
            if (slash == std::string_view::npos) return {};
            text.remove_prefix(slash + 1);
        }
    };
    // A target with a leading slash is counted from the package root and starts with no base
    // segments.
    if (!target.starts_with('/')) {
        const auto slash = drawing_name.rfind('/');
        if (slash != std::string_view::npos)
            (void)split(drawing_name.substr(0, slash), [&](std::string_view s) -> Result<void> {
                if (!s.empty()) segments.push_back(s);
                return {};
            });
    }
    TAVRINEL_TRY(split(target, [&](std::string_view s) -> Result<void> {
        if (s.empty() || s == ".") return {};
        if (s == "..") {
            // The base folder limits how far a target can climb: from "xl/drawings" two ".." steps
            // are accepted and a third fails.
            if (segments.empty()) return fail("image target escapes package");
            segments.pop_back();
            return {};
        }
        segments.push_back(s);
        return {};
    }));
    // A target such as "/" leaves no segment, hence no part to name.
    if (segments.empty()) return fail("empty image target");
    std::string out;
    for (std::string_view s : segments) out += (out.empty() ? "" : "/") + std::string(s);
    return out;
}

Result<Relations> relations(const drawing::Drawing& d, std::string_view drawing_name) {
    Relations out;
    const std::string name = rels_name(drawing_name);
    // A drawing without a relationships part is valid and gives an empty map. This has to be
    // tested first, because part reports a missing name as an error.
    if (std::ranges::none_of(d.parts,
                             [&](const drawing::Part& p) { return tavrinel_base::ascii::equal_fold(p.name, name); }))
        return out;
    TAVRINEL_LET(rels_part, part(d, name));
    TAVRINEL_LET(root, parse(*rels_part));
    if (root.name.str() != "rel:Relationships") return fail("invalid drawing relationships root");
    for (const Node& n : root.children) {
        const Element* r = n.element();
        if (!r || r->name.str() != "rel:Relationship") continue;
        auto id = r->attr("Id");
        if (!id || id->empty()) return fail("missing drawing relationship ID");
        auto target = r->attr("Target");
        if (!target) return fail("missing drawing relationship target");
        ImageRelation rel;
        auto mode = r->attr("TargetMode");
        if (!mode || *mode == "Internal")
            rel.external = false;
        else if (*mode == "External")
            rel.external = true;
        else
            return fail("invalid drawing TargetMode");
        auto type = r->attr("Type");
        // Another type is no error here; picture refuses it only if a picture embeds it.
        rel.image = type && std::ranges::find(IMAGE_TYPES, *type) != std::end(IMAGE_TYPES);
        if (rel.external) {
            rel.target = std::string(*target);
        } else {
            TAVRINEL_TRY_SET(rel.target, internal_target(drawing_name, *target));
        }
        // emplace leaves an existing entry in place and reports false, which is how a repeated ID
        // is noticed. IDs are compared with their letter case.
        if (!out.emplace(std::string(*id), std::move(rel)).second) return fail("duplicate drawing relationship ID");
    }
    return out;
}

Result<std::int64_t> text_integer(const Element& parent, std::string_view name) {
    TAVRINEL_LET(e, one(parent, name));
    return integer(e->text());
}

Result<Marker> marker(const Element& e) {
    TAVRINEL_LET(col, text_integer(e, "xdr:col"));
    TAVRINEL_LET(row, text_integer(e, "xdr:row"));
    // Positions count from 0, so the last valid column is 16,383 and the last valid row 1,048,575.
    // The check must come before the casts to 32 bits below. The offsets are not limited here;
    // point checks them when it adds them to an edge.
    if (col < 0 || col >= GRID_COLS || row < 0 || row >= GRID_ROWS) return fail("drawing marker outside worksheet");
    TAVRINEL_LET(col_off, text_integer(e, "xdr:colOff"));
    TAVRINEL_LET(row_off, text_integer(e, "xdr:rowOff"));
    return Marker{static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row), col_off, row_off};
}

Result<Anchor> geometry(const Element& a) {
    const std::string_view name = a.name.str();
    if (name == "xdr:twoCellAnchor") {
        TwoCell t;
        if (auto edit = a.attr("editAs")) {
            if (*edit == "twoCell")
                t.edit_as = EditAs::TwoCell;
            else if (*edit == "oneCell")
                t.edit_as = EditAs::OneCell;
            else if (*edit == "absolute")
                t.edit_as = EditAs::Absolute;
            else
                return fail("invalid drawing editAs");
        }
        TAVRINEL_LET(from, one(a, "xdr:from"));
        TAVRINEL_TRY_SET(t.from, marker(*from));
        TAVRINEL_LET(to, one(a, "xdr:to"));
        TAVRINEL_TRY_SET(t.to, marker(*to));
        return Anchor{t};
    }
    // Two-cell anchors have already returned, and both remaining kinds need an extent. An element
    // of any other name also passes through these checks before the last line can call it
    // unsupported.
    TAVRINEL_LET(ext, one(a, "xdr:ext"));
    TAVRINEL_LET(cx, attr(*ext, "cx"));
    TAVRINEL_LET(cy, attr(*ext, "cy"));
    if (cx < 0 || cy < 0) return fail("negative drawing extent");
    if (name == "xdr:absoluteAnchor") {
        TAVRINEL_LET(pos, one(a, "xdr:pos"));
        TAVRINEL_LET(x, attr(*pos, "x"));
        TAVRINEL_LET(y, attr(*pos, "y"));
        return Anchor{Absolute{x, y, {cx, cy}}};
    }
    if (name == "xdr:oneCellAnchor") {
        TAVRINEL_LET(from, one(a, "xdr:from"));
        TAVRINEL_LET(m, marker(*from));
        return Anchor{OneCell{m, {cx, cy}}};
    }
    return fail("unsupported drawing anchor: " + std::string(name));
}

// Each object element with the child that wraps its xdr:cNvPr. An empty second name makes object
// skip the search for the hidden flag.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> OBJECTS = {{
    {"xdr:sp", "xdr:nvSpPr"},
    {"xdr:pic", "xdr:nvPicPr"},
    {"xdr:grpSp", "xdr:nvGrpSpPr"},
    {"xdr:cxnSp", "xdr:nvCxnSpPr"},
    {"xdr:contentPart", ""},
    {"xdr:graphicFrame", "xdr:nvGraphicFramePr"},
}};

// An absent attribute counts as 0. The value is read in 64 bits first, so that one too large for
// 32 bits gets the caller's message instead of being cut off.
Result<std::int32_t> int32(const Element& e, std::string_view name, std::string_view overflow) {
    if (!e.attr(name)) return 0;
    TAVRINEL_LET(v, attr(e, name));
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return fail(overflow);
    return static_cast<std::int32_t>(v);
}

Result<Picture> picture(const Element& pic, const drawing::Drawing& d, const Relations& rels) {
    Picture out;
    TAVRINEL_LET(fill, one(pic, "xdr:blipFill"));
    TAVRINEL_LET(blip, one(*fill, "a:blip"));
    auto embed = blip->attr("r:embed");
    if (!embed) return fail("linked picture has no embedded image");
    auto rel = rels.find(*embed);
    if (rel == rels.end()) return fail("missing image relationship");
    // Being listed is not enough: an external target names no part of the drawing, and another
    // type may point at something that is no image.
    if (rel->second.external || !rel->second.image)
        return fail("embedded image relationship must be internal and have image type");
    TAVRINEL_LET(image, part(d, rel->second.target));
    if (image->data.empty() || !image->content_type.starts_with("image/"))
        return fail("empty image or non-image content type");
    // Takes the part's own spelling, which may differ in letter case from the relationship target.
    out.image = image->name;
    TAVRINEL_LET(crop, optional(*fill, "a:srcRect"));
    if (crop) {
        // The order must match Picture::crop: left, top, right, bottom.
        constexpr std::string_view SIDES[] = {"l", "t", "r", "b"};
        for (int i = 0; i < 4; ++i) TAVRINEL_TRY_SET(out.crop[i], int32(*crop, SIDES[i], "image crop overflow"));
    }
    TAVRINEL_LET(sp_pr, one(pic, "xdr:spPr"));
    TAVRINEL_LET(xfrm, optional(*sp_pr, "a:xfrm"));
    if (xfrm) {
        TAVRINEL_TRY_SET(out.rotation, int32(*xfrm, "rot", "image rotation overflow"));
        TAVRINEL_TRY_SET(out.flip_h, boolean(*xfrm, "flipH", false));
        TAVRINEL_TRY_SET(out.flip_v, boolean(*xfrm, "flipV", false));
    }
    return out;
}

bool has_element_child(const Element& e) {
    return std::ranges::any_of(e.children, &Node::is_element);
}

bool has_child(const Element& e, std::string_view name) {
    return e.child(name) != nullptr;
}

// What the renderer would draw differently from the plain picture.
bool unrepresented(const Element& pic) {
    // Dereferenced without a check, as is xdr:spPr below: object calls this only after picture has
    // succeeded, and picture requires both elements.
    const Element& fill = *pic.child("xdr:blipFill");
    if (!fill.attrs.empty() || has_child(fill, "a:tile")) return true;
    for (const Element& c : fill.elements())
        if (c.name.str() != "a:srcRect" && c.name.str() != "a:stretch" && c.name.str() != "a:blip") return true;
    // Attributes here inset the image within its frame, and Picture has no field for that.
    if (const Element* fr = fill.find("a:fillRect"); fr && !fr->attrs.empty()) return true;
    const Element& sp_pr = *pic.child("xdr:spPr");
    if (!sp_pr.attrs.empty()) return true;
    for (const Element& c : sp_pr.elements())
        if (c.name.str() != "a:xfrm" && c.name.str() != "a:prstGeom") return true;
    // A missing geometry counts as plain. One that is given must be "rect" with no adjustment
    // values.
    if (const Element* geom = sp_pr.child("a:prstGeom")) {
        auto prst = geom->attr("prst");
        if (geom->attrs.empty() || !prst || *prst != "rect") return true;
        if (const Element* av = geom->find("a:avLst"); av && has_element_child(*av)) return true;
    }
    if (has_child(pic, "xdr:style") || has_child(pic, "xdr:extLst")) return true;
    if (const Element* blip = fill.find("a:blip"); blip && (blip->attr("r:link") || has_element_child(*blip)))
        return true;
    return false;
}

// Builds the object of one anchor. An error returned from here makes read drop the anchor, whereas
// a diagnostic pushed to the scene here accompanies an object that is kept.
Result<Object> object(const Element& a, std::uint32_t index, const drawing::Drawing& d, const Relations& rels,
                      Scene& scene) {
    Object out;
    out.index = index;
    TAVRINEL_TRY_SET(out.anchor, geometry(a));
    TAVRINEL_LET(client, one(a, "xdr:clientData"));
    // The xdr:clientData element is required, but its attribute may be absent and then means that
    // the object prints.
    TAVRINEL_TRY_SET(out.prints, boolean(*client, "fPrintsWithSheet", true));
    const Element* obj = nullptr;
    std::string_view props;
    for (const Element& c : a.elements()) {
        auto kind = std::ranges::find(OBJECTS, c.name.str(), &std::pair<std::string_view, std::string_view>::first);
        // Markers, extents and client data are children of the anchor too and are passed over
        // here.
        if (kind == OBJECTS.end()) continue;
        if (obj) return fail("multiple objects in one anchor");
        obj = &c;
        props = kind->second;
    }
    if (!obj) return fail("missing drawing object");
    // A missing wrapper or xdr:cNvPr is no error and leaves the object visible.
    if (const Element* nv = props.empty() ? nullptr : obj->child(props))
        if (const Element* c_nv = nv->child("xdr:cNvPr")) TAVRINEL_TRY_SET(out.hidden, boolean(*c_nv, "hidden", false));
    const std::string name = obj->name.str();
    if (name == "xdr:pic") {
        TAVRINEL_LET(p, picture(*obj, d, rels));
        out.kind = std::move(p);
    } else {
        out.kind = name;
    }
    // The whole element is copied, so the properties that Picture does not hold stay available to
    // the caller.
    out.element = *obj;
    // Diagnostics are added only after the last step that can fail, so a dropped anchor leaves a
    // single entry, the one read adds.
    if (name != "xdr:pic")
        scene.diagnostics.push_back({"drawing renderer not implemented: " + name, index});
    else if (unrepresented(*obj))
        scene.diagnostics.push_back({"picture properties require renderer support; raw properties retained", index});
    return out;
}

// a + b, or nothing when it leaves 64 bits.
std::optional<std::int64_t> add(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
    return out;
}

// Adds a marker's offsets to the edges of its cell: a column edge at 1,000,000 with an offset of
// 9,525 gives x = 1,009,525. An edge the caller does not have and a sum beyond 64 bits give the
// same error.
Result<std::pair<std::int64_t, std::int64_t>> point(const Marker& m, const EdgeOf& col, const EdgeOf& row) {
    auto x0 = col(m.col);
    auto x = x0 ? add(*x0, m.col_off) : std::nullopt;
    if (!x) return fail("drawing column overflow or unavailable");
    auto y0 = row(m.row);
    auto y = y0 ? add(*y0, m.row_off) : std::nullopt;
    if (!y) return fail("drawing row overflow or unavailable");
    return std::pair{*x, *y};
}

}  // namespace

bool operator==(const Picture& a, const Picture& b) {
    // crop is a plain array, on which == would compare addresses, so its elements are compared
    // instead.
    return a.image == b.image && std::ranges::equal(a.crop, b.crop) && a.rotation == b.rotation &&
           a.flip_h == b.flip_h && a.flip_v == b.flip_v;
}

std::expected<Rect, std::string> Anchor::resolve(const EdgeOf& col, const EdgeOf& row) const {
    Rect r;
    if (const auto* t = std::get_if<TwoCell>(&v)) {
        TAVRINEL_LET(from, point(t->from, col, row));
        TAVRINEL_LET(to, point(t->to, col, row));
        r.x = from.first;
        r.y = from.second;
        // The builtin stores the difference in r and reports whether it wrapped. Markers at x =
        // 100 and x = 400 give a width of 300; in reverse order they give -300, which the check at
        // the end refuses.
        if (__builtin_sub_overflow(to.first, from.first, &r.width)) return fail("drawing width overflow");
        if (__builtin_sub_overflow(to.second, from.second, &r.height)) return fail("drawing height overflow");
    } else if (const auto* o = std::get_if<OneCell>(&v)) {
        TAVRINEL_LET(from, point(o->from, col, row));
        r = {from.first, from.second, o->extent.cx, o->extent.cy};
    } else {
        const auto& a = std::get<Absolute>(v);
        r = {a.x, a.y, a.extent.cx, a.extent.cy};
    }
    // Applies to all three anchor kinds. It also makes sure that the right and bottom edges fit in
    // 64 bits, so a caller can add x and width without overflow. A width or height of 0 is
    // accepted.
    if (r.width < 0 || r.height < 0 || !add(r.x, r.width) || !add(r.y, r.height))
        return fail("invalid drawing rectangle");
    return r;
}

std::expected<Scene, std::string> read(const drawing::Drawing& d) {
    TAVRINEL_LET(main, part(d, d.name));
    TAVRINEL_LET(root, parse(*main));
    if (root.name.str() != "xdr:wsDr") return fail("invalid sheet drawing root");
    TAVRINEL_LET(rels, relations(d, main->name));
    Scene scene;
    std::uint32_t index = 0;
    for (const Node& n : root.children) {
        const Element* a = n.element();
        if (!a) continue;
        // Tested before the anchor is processed: exactly 10,000 are accepted, and one more fails
        // the whole read instead of returning a shortened scene. Dropped anchors count as well.
        if (index >= MAX_ANCHORS) return fail("sheet drawing object limit exceeded");
        auto obj = object(*a, index, d, rels, scene);
        if (obj)
            scene.objects.push_back(std::move(*obj));
        else
            scene.diagnostics.push_back({std::move(obj).error(), index});
        // Advances for dropped anchors too, so an index always names the place in the file. If the
        // second of three anchors fails, the objects carry 0 and 2 and the diagnostic carries 1.
        ++index;
    }
    return scene;
}

}  // namespace tavrinel_calc_xlsx::drawing_scene
