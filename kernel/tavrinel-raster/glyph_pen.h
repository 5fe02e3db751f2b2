#pragma once
// A font's outline sink that keeps the outline as path verbs, coordinates
// unchanged (font units, y up): the glyph caches of the interface and of
// page rendering both build their paths through it.
#include "tavrinel-font/glyf.h"
#include "tavrinel-raster/path.h"

namespace tavrinel_raster::path {

class GlyphPen final : public tavrinel_font::glyf::Pen {
  public:
    void move_to(float x, float y) override { builder.move_to(x, y); }
    void line_to(float x, float y) override { builder.line_to(x, y); }
    void quad_to(float x1, float y1, float x, float y) override { builder.quad_to(x1, y1, x, y); }
    void cubic_to(float x1, float y1, float x2, float y2, float x, float y) override {
        builder.cubic_to(x1, y1, x2, y2, x, y);
    }
    void close() override { builder.close(); }

    PathBuilder builder;
};

}  // namespace tavrinel_raster::path
