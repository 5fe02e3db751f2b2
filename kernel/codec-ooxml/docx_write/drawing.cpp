/*
 * Builds the DrawingML text around a picture or shape. `frame_xml` wraps a finished graphic in an
 * inline frame or, when an anchor is given, in an anchored one with position and wrapping;
 * `shape_graphic` makes such a graphic for a shape. The graphic and the text box content go in as
 * XML unchanged, while the name and description are escaped. Child elements are appended in the
 * order the schema fixes, so the sequence of the appends matters.
 */
#include "codec-ooxml/docx_write/drawing.h"

#include "codec-ooxml/docx_write/xml_text.h"

#include <algorithm>
#include <array>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;
using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::AnchorRel;

namespace {

// Behind every object's own z-order: the drawing id is added to this.
constexpr uint64_t RELATIVE_HEIGHT_BASE = 251658240;

// A length below zero is written as 0, so -5 gives "0". The offsets in `position` do not pass
// through here and keep their sign.
std::string non_negative(Length l) {
    return std::to_string(std::max<int64_t>(l.emu, 0));
}

// The two axes allow different words: horizontally there is no "paragraph" or "line", vertically
// no "column" or "character". A relation that the axis lacks takes the nearest word it has.
std::string_view rel_from(AnchorRel rel, bool vertical) {
    switch (rel) {
        case AnchorRel::Page:
            return "page";
        case AnchorRel::Margin:
            return "margin";
        case AnchorRel::Column:
            return vertical ? "paragraph" : "column";
        case AnchorRel::Paragraph:
            return vertical ? "paragraph" : "column";
        case AnchorRel::Character:
            return vertical ? "paragraph" : "character";
        case AnchorRel::Line:
            return vertical ? "line" : "column";
    }
    // Reached only by a value that is none of the enumerators above.
    return "page";
}

void position(std::string& out, bool vertical, AnchorRel rel, const std::optional<Alignment>& align, Length offset) {
    out += vertical ? "<wp:positionV relativeFrom=\"" : "<wp:positionH relativeFrom=\"";
    out += rel_from(rel, vertical);
    out += "\">";
    // The position holds either an alignment or an offset, so a given alignment makes `offset` go
    // unused. Any alignment other than the four tested is written as "center", and Start and End
    // count as left and right whatever the text direction.
    if (align) {
        std::string_view word = "center";
        if (*align == Alignment::Left || *align == Alignment::Start)
            word = vertical ? "top" : "left";
        else if (*align == Alignment::Right || *align == Alignment::End)
            word = vertical ? "bottom" : "right";
        out += "<wp:align>";
        out += word;
        out += "</wp:align>";
    } else {
        out += "<wp:posOffset>" + std::to_string(offset.emu) + "</wp:posOffset>";
    }
    out += vertical ? "</wp:positionV>" : "</wp:positionH>";
}

void wrap(std::string& out, Wrap w) {
    switch (w) {
        case Wrap::None:
            out += "<wp:wrapNone/>";
            break;
        case Wrap::TopBottom:
            out += "<wp:wrapTopAndBottom/>";
            break;
        case Wrap::Square:
            out += "<wp:wrapSquare wrapText=\"bothSides\"/>";
            break;
        case Wrap::Tight:
            // The polygon is the same closed rectangle for every object, so the text follows the
            // frame's box and not the outline of the picture.
            out +=
                "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
                "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"
                "<wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>";
            break;
    }
}

}  // namespace

std::string frame_xml(uint32_t id, std::string_view name, std::string_view description, Length cx, Length cy,
                      const std::optional<Anchor>& anchor, std::string_view graphic) {
    const std::string extent = "<wp:extent cx=\"" + non_negative(cx) + "\" cy=\"" + non_negative(cy) +
                               "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";
    const std::string doc_pr = "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"" + esc(name) + "\" descr=\"" +
                               esc(description) + "\"/><wp:cNvGraphicFramePr/>";
    std::string out;
    if (!anchor) {
        out = "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
        out += extent;
        out += doc_pr;
        out += graphic;
        out += "</wp:inline>";
        return out;
    }
    const Anchor& a = *anchor;
    // The drawing id decides the stacking: id 5 gives a relativeHeight of 251658245, above id 4.
    // The wp:simplePos element is required by the schema even though simplePos="0" turns it off.
    out = "<wp:anchor distT=\"" + non_negative(a.dist_top) + "\" distB=\"" + non_negative(a.dist_bottom) +
          "\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"" +
          std::to_string(RELATIVE_HEIGHT_BASE + id) + "\" behindDoc=\"" + (a.behind ? "1" : "0") +
          "\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>";
    // The horizontal position has to come before the vertical one, and the wrapping between the
    // extent and wp:docPr.
    position(out, false, a.rel_x, a.align_x, a.x);
    position(out, true, a.rel_y, a.align_y, a.y);
    out += extent;
    wrap(out, a.wrap);
    out += doc_pr;
    out += graphic;
    out += "</wp:anchor>";
    return out;
}

std::string shape_graphic(const Shape& s, std::string_view text_box) {
    // Indexed by the numeric value of the shape's kind, so the order must follow that enum, and a
    // new kind needs an entry here.
    static constexpr std::array<std::string_view, 3> GEOMETRY = {"rect", "roundRect", "ellipse"};
    std::string out =
        "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
        non_negative(s.width) + "\" cy=\"" + non_negative(s.height) + "\"/></a:xfrm><a:prstGeom prst=\"";
    out += GEOMETRY[static_cast<size_t>(s.kind)];
    out += "\"><a:avLst/></a:prstGeom>";
    // A missing fill or line is written as an explicit a:noFill, not left out, so the shape states
    // that it has none.
    if (s.fill)
        out += "<a:solidFill><a:srgbClr val=\"" + rgb(*s.fill) + "\"/></a:solidFill>";
    else
        out += "<a:noFill/>";
    if (s.line)
        out += "<a:ln w=\"" + non_negative(s.line->width) + "\"><a:solidFill><a:srgbClr val=\"" + rgb(s.line->color) +
               "\"/></a:solidFill></a:ln>";
    else
        out += "<a:ln><a:noFill/></a:ln>";
    out += "</wps:spPr>";
    if (!text_box.empty()) {
        out += "<wps:txbx><w:txbxContent>";
        out += text_box;
        out += "</w:txbxContent></wps:txbx>";
    }
    // The insets are stored in the order left, top, right, bottom. The element is written with or
    // without a text box, and after it.
    out += "<wps:bodyPr lIns=\"" + non_negative(s.insets[0]) + "\" tIns=\"" + non_negative(s.insets[1]) + "\" rIns=\"" +
           non_negative(s.insets[2]) + "\" bIns=\"" + non_negative(s.insets[3]) + "\"/>";
    out += "</wps:wsp></a:graphicData></a:graphic>";
    return out;
}

}  // namespace codec_ooxml::docx_write
