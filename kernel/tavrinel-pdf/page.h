#pragma once
// The content stream of one page: rectangles, ellipses, shapes and images
// through an affine transform under a clip, plain images, and shaped glyph
// runs as text that stays searchable (a ToUnicode entry per glyph, ActualText
// where the glyphs cannot give the text back). Coordinates are points from
// the top-left corner, y downwards; the page flips them by its height.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-font/face.h"
#include "tavrinel-pdf/pdf.h"

namespace tavrinel_pdf {

using Color = std::uint32_t;  // 0xRRGGBB

struct TextGlyph {
    // Byte offsets into the run's text; consecutive glyphs with equal ranges form one cluster.
    std::size_t start = 0, end = 0;
    float x = 0, y = 0;  // before the run's baseline offset
    std::uint16_t glyph = 0;
};

// The unit square's (u, v) goes to (a·u + c·v + e, b·u + d·v + f).
struct Affine {
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

struct ClipRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Stroke {
    float width = 0;
    Color color = 0;
};

// Left, top, right, bottom trimmed off, in 1/100000 of the image.
struct Crop {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The three components over 255, as fill or stroke operands.
std::string rgb(Color color);

class Page {
  public:
    Page(Pdf& document, float width, float height) : doc_(document), width_(width), height_(height) {}

    void rect(float x, float y, float width, float height, Color fill);
    void ellipse(float x, float y, float width, float height, std::optional<Color> fill, std::optional<Stroke> stroke);
    // False, and nothing written, for a non-finite value, an empty clip or a
    // zero determinant; the caller closes a true one with "Q".
    bool drawing_clip(const Affine& t, const ClipRect& clip);
    bool shape_affine(const Affine& t, bool ellipse, std::optional<Color> fill, std::optional<Stroke> stroke,
                      const ClipRect& clip);
    bool image_affine(ImageRef image, const Affine& t, const Crop& crop, const ClipRect& clip);
    void image(ImageRef image, float x, float y, float width, float height);
    void text(FontRef font, float size, Color color, float baseline, std::span<const TextGlyph> glyphs,
              std::string_view run_text);

    FontRef add_font(tavrinel_font::Face face) { return doc_.add_font(std::move(face)); }
    std::optional<ImageRef> add_image(std::span<const std::uint8_t> file) { return doc_.add_image(file); }

    // Adds the content stream and the page dictionary to the document.
    void finish() &&;

    const std::string& content() const { return content_; }

  private:
    std::string point(const Affine& t, float u, float v) const;

    Pdf& doc_;
    float width_, height_;
    std::string content_;
    std::set<FontRef> fonts_;
    std::set<ImageRef> images_;
};

}  // namespace tavrinel_pdf
