/*
 * Parses one element, runs it through the DrawingML or VML reader and keeps the inlines that come
 * out, so a test can ask in one expression for the picture, shape or foreign content it became.
 * The relationships come first, since the reader context needs them to resolve the ids an element
 * mentions.
 */
#pragma once
// Drawing snippets: the DrawingML and VML namespaces on top of the usual
// ones, and a reader context with relationships to resolve pictures.

#include "codec-ooxml/docx/drawing.h"
#include "snippets.h"

#include <string>
#include <vector>

namespace drawing_snippets {

// Each piece begins with a space, because they are joined into one attribute list.
inline const std::string NAMESPACES =
    snippets::NAMESPACES +
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

inline tavrinel_xml::Element element(std::string_view text) {
    return snippets::element(text, NAMESPACES);
}

inline std::vector<codec_ooxml::opc::Relationship> picture_rels() {
    // rOut alone sets the last member, and its target is a web address instead of a part name.
    return {
        {"rImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "word/media/a.png"},
        {"rOut", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "http://x/y.png", true},
        {"rChart", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
         "word/charts/chart1.xml"}};
}

// What one drawing or VML element reads as.
struct Read {
    snippets::Reader reader{picture_rels()};
    // Kept as a member so that the parsed element lives as long as the inlines read from it; out
    // is declared later and so destroyed first.
    tavrinel_xml::Element kept;
    std::vector<tavrinel_text_model::Inline> out;

    Read(std::string_view text, bool vml = false) {
        kept = element(text);
        if (vml)
            codec_ooxml::docx::read_vml(kept, {}, reader.ctx, out);
        else
            codec_ooxml::docx::read_drawing(kept, {}, reader.ctx, out);
    }
    const tavrinel_text_model::Inline::Picture* picture() const {
        // Null unless exactly one inline came out and it is a picture, so no output, extra output
        // and another kind all fail alike.
        return out.size() == 1 ? out[0].as<tavrinel_text_model::Inline::Picture>() : nullptr;
    }
    const tavrinel_text_model::Shape* shape() const {
        const auto* s = out.size() == 1 ? out[0].as<tavrinel_text_model::Inline::Shape>() : nullptr;
        // The pointer stays owned by out and is valid only as long as this Read.
        return s ? s->shape.get() : nullptr;
    }
    const tavrinel_text_model::Foreign* foreign() const {
        const auto* f = out.size() == 1 ? out[0].as<tavrinel_text_model::Inline::Foreign>() : nullptr;
        return f ? f->foreign.get() : nullptr;
    }
};

}  // namespace drawing_snippets
