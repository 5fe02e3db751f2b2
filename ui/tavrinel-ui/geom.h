#pragma once
// Rectangles of the interface in logical pixels (96 per inch).
namespace tavrinel_ui::geom {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tavrinel_ui::geom
