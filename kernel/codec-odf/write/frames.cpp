// Pictures, object previews, text boxes and drawing shapes as ODF drawing
// elements with automatic graphic styles.
#include <algorithm>

#include "codec-odf/write/writer.h"

namespace codec_odf::write {

using tavrinel_text_model::Anchor;
using tavrinel_text_model::ShapeKind;
using tavrinel_text_model::Wrap;
using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::AnchorRel;

namespace {

// The model's alignment codes: centre 1, the far side 2, anything else near.
int code(Alignment a) {
    // The result indexes the three-entry HORIZONTAL and VERTICAL arrays in `anchor_attrs`, so it
    // must stay within 0 to 2. "Right" also means "bottom" there: code 2 gives "right" on one axis
    // and "bottom" on the other.
    switch (a) {
        case Alignment::Center:
            return 1;
        case Alignment::Right:
            return 2;
        default:
            return 0;
    }
}

// Anything but page, margin and character, `Line` included, falls back to "paragraph".
// `vertical_rel` mirrors this: it knows `Line` and sends `Character` to the fallback.
std::string_view horizontal_rel(AnchorRel r) {
    switch (r) {
        case AnchorRel::Page:
            return "page";
        case AnchorRel::Margin:
            return "page-content";
        case AnchorRel::Character:
            return "char";
        default:
            return "paragraph";
    }
}

std::string_view vertical_rel(AnchorRel r) {
    switch (r) {
        case AnchorRel::Page:
            return "page";
        case AnchorRel::Margin:
            return "page-content";
        case AnchorRel::Line:
            return "line";
        default:
            return "paragraph";
    }
}

// A missing fill is written out as "none" instead of being left out, so the style states it and
// does not lean on a default or a parent.
void fill_attrs(std::string& out, std::optional<std::uint32_t> fill) {
    if (fill) {
        attr(out, "draw:fill", "solid");
        attr(out, "draw:fill-color", color(*fill));
    } else {
        attr(out, "draw:fill", "none");
    }
}

void stroke_attrs(std::string& out, const std::optional<tavrinel_text_model::styles::Border>& line) {
    if (line) {
        attr(out, "draw:stroke", "solid");
        attr(out, "svg:stroke-color", color(line->color));
        attr(out, "svg:stroke-width", pt(line->width));
    } else {
        attr(out, "draw:stroke", "none");
    }
}

// The insets come in the order left, top, right, bottom, which is not the top-first order of CSS
// shorthands.
void padding_attrs(std::string& out, const std::array<Length, 4>& insets) {
    attr(out, "fo:padding-left", pt(insets[0]));
    attr(out, "fo:padding-top", pt(insets[1]));
    attr(out, "fo:padding-right", pt(insets[2]));
    attr(out, "fo:padding-bottom", pt(insets[3]));
}

}  // namespace

// The result comes in two halves because ODF splits the placement: `style_attrs` go into the
// automatic graphic style, `element_attrs` onto the drawing element. A drawing with no anchor sits
// in the line like a character, its top measured from the baseline.
Writer::Placement Writer::anchor_attrs(const std::optional<Anchor>& anchor) const {
    Placement p;
    if (!anchor) {
        attr(p.style_attrs, "style:vertical-pos", "top");
        attr(p.style_attrs, "style:vertical-rel", "baseline");
        attr(p.element_attrs, "text:anchor-type", "as-char");
        return p;
    }
    const Anchor& a = *anchor;
    // A drawing behind the text has text running over it whatever its wrap says, so `behind` is
    // tested first and `a.wrap` is not looked at.
    if (a.behind) {
        attr(p.style_attrs, "style:wrap", "run-through");
        attr(p.style_attrs, "style:run-through", "background");
    } else {
        // The names cross over here: the model's `None` means text ignores the drawing, ODF's
        // "run-through", while ODF's "none" means no text beside it, the model's `TopBottom`.
        switch (a.wrap) {
            case Wrap::None:
                attr(p.style_attrs, "style:wrap", "run-through");
                attr(p.style_attrs, "style:run-through", "foreground");
                break;
            case Wrap::TopBottom:
                attr(p.style_attrs, "style:wrap", "none");
                break;
            case Wrap::Square:
                attr(p.style_attrs, "style:wrap", "parallel");
                break;
            case Wrap::Tight:
                attr(p.style_attrs, "style:wrap", "dynamic");
                break;
        }
    }
    static constexpr std::string_view HORIZONTAL[] = {"left", "center", "right"};
    static constexpr std::string_view VERTICAL[] = {"top", "center", "bottom"};
    // An aligned axis gets a named position. An unaligned one gets "from-left" or "from-top",
    // which needs the offset that `svg:x` or `svg:y` adds below. So a centred picture has "center"
    // and no `svg:x`, and one 36 pt in has "from-left" with `svg:x`.
    attr(p.style_attrs, "style:horizontal-pos", a.align_x ? HORIZONTAL[code(*a.align_x)] : "from-left");
    attr(p.style_attrs, "style:horizontal-rel", horizontal_rel(a.rel_x));
    attr(p.style_attrs, "style:vertical-pos", a.align_y ? VERTICAL[code(*a.align_y)] : "from-top");
    attr(p.style_attrs, "style:vertical-rel", vertical_rel(a.rel_y));
    attr(p.style_attrs, "fo:margin-top", pt(a.dist_top));
    attr(p.style_attrs, "fo:margin-bottom", pt(a.dist_bottom));

    // The horizontal reference alone decides the anchor type. A drawing placed vertically by line
    // but horizontally by anything other than a character stays anchored to the paragraph.
    attr(p.element_attrs, "text:anchor-type", a.rel_x == AnchorRel::Character ? "char" : "paragraph");
    if (!a.align_x) attr(p.element_attrs, "svg:x", pt(a.x));
    if (!a.align_y) attr(p.element_attrs, "svg:y", pt(a.y));
    return p;
}

void Writer::frame(std::string& out, Length width, Length height, const std::optional<Anchor>& anchor,
                   std::optional<std::uint32_t> fill, const std::optional<tavrinel_text_model::styles::Border>& outline,
                   const std::optional<std::array<Length, 4>>& insets, const std::optional<std::string>& clip,
                   std::string_view content) {
    Placement place = anchor_attrs(anchor);
    std::string style = place.style_attrs;
    if (clip) attr(style, "fo:clip", esc(*clip));
    // The fill goes out both as a drawing fill and as a background colour, and the outline below
    // both as a stroke and as a border. Change the two of a pair together, or they describe
    // different looks.
    if (fill) {
        attr(style, "draw:fill", "solid");
        attr(style, "draw:fill-color", color(*fill));
        attr(style, "fo:background-color", color(*fill));
    } else {
        attr(style, "draw:fill", "none");
        attr(style, "fo:background-color", "transparent");
    }
    stroke_attrs(style, outline);
    attr(style, "fo:border", outline ? border(outline) : "none");
    if (insets) {
        padding_attrs(style, *insets);
    } else {
        attr(style, "fo:padding", "0pt");
    }
    // A text box's frame is based on "Frame": LibreOffice opens a frame of a
    // graphic style with no parent as a drawing's text, which holds no table,
    // and shows nothing of a table inside it.
    const std::string_view parent = content.starts_with("<draw:text-box") ? R"( style:parent-style-name="Frame")" : "";
    // The parent depends on `content` starting with exactly "<draw:text-box", as `shape` passes
    // it. Pictures and object previews start with a "draw:image" and get no parent.
    std::string name = autos.get("graphic", "fr", parent, "<style:graphic-properties" + style + "/>");
    // The counter is shared with `shape` and gives both the number in the name and the z-index, so
    // of two drawings the one numbered later lies on top.
    std::string n = std::to_string(++frame_counter);
    out.append("<draw:frame draw:style-name=\"").append(name).append("\" draw:name=\"Рамка ").append(n).append("\"");
    out.append(place.element_attrs);
    attr(out, "svg:width", extent(width));
    attr(out, "svg:height", extent(height));
    attr(out, "draw:z-index", n);
    out.append(">").append(content).append("</draw:frame>");
}

void Writer::shape(std::string& out, const tavrinel_text_model::Shape& s) {
    // Only a plain rectangle with blocks becomes a text box in a frame. Ellipses, rounded
    // rectangles and rectangles without blocks are drawing shapes below, which hold their text
    // directly.
    if (s.kind == ShapeKind::Rect && !s.blocks.empty()) {
        std::string body;
        story_blocks(body, s.blocks);
        // Blocks can be present and still write nothing, so the box then gets an empty paragraph
        // as its content.
        if (body.empty()) body = "<text:p/>";
        frame(out, s.width, s.height, s.anchor, s.fill, s.line, s.insets, std::nullopt,
              "<draw:text-box>" + body + "</draw:text-box>");
        return;
    }
    Placement place = anchor_attrs(s.anchor);
    std::string style = place.style_attrs;
    fill_attrs(style, s.fill);
    stroke_attrs(style, s.line);
    padding_attrs(style, s.insets);
    std::string name = autos.get("graphic", "gr", "", "<style:graphic-properties" + style + "/>");
    std::string_view element = s.kind == ShapeKind::Ellipse ? "draw:ellipse" : "draw:rect";
    // Taken before the shape's text is written, so a drawing numbered while that text is written
    // gets a higher number than the shape around it.
    std::string n = std::to_string(++frame_counter);
    out.append("<").append(element).append(" draw:style-name=\"").append(name).append("\"");
    out.append(place.element_attrs);
    if (s.kind == ShapeKind::RoundRect) {
        // From the extents written, so that an empty shape gets no negative radius.
        std::int64_t smaller = std::max<std::int64_t>(std::min(s.width.emu, s.height.emu), 1);
        // A sixth of the shorter side: a shape of 72 by 36 pt gets a radius of 6 pt. With a side
        // of zero the lower bound of 1 EMU applies, and integer division makes the radius 0.
        attr(out, "draw:corner-radius", pt(smaller / 6));
    }
    attr(out, "svg:width", extent(s.width));
    attr(out, "svg:height", extent(s.height));
    attr(out, "draw:z-index", n);
    std::string text;
    story_blocks(text, s.blocks);
    if (text.empty()) {
        out += "/>";
    } else {
        out.append(">").append(text).append("</").append(element).append(">");
    }
}

}  // namespace codec_odf::write
