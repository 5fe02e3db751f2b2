#pragma once
// A sheet's drawing as printed pages show it: raster pictures and simple
// preset shapes placed by their transforms, everything else as labelled
// placeholder boxes. Built once per paginated sheet.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_ffi::sheet_drawing {

using tavrinel_calc_xlsx::sheet_layout::SheetLayout;
using tavrinel_xml::Element;
using tavrinel_xml::Node;
using Reason = std::string;
template <class T>
using Result = std::expected<T, Reason>;
using RowHeights = std::unordered_map<std::uint32_t, double>;

// Positions along columns or rows in EMU: every index the default size but
// the listed ones, whose running difference from the default is kept.
struct DrawingAxis {
    std::int64_t default_size = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> steps;  // (index, cumulative difference)

    std::optional<std::int64_t> position(std::uint32_t index) const;
};

// x = a·u + c·v + e, y = b·u + d·v + f over the unit square, EMU.
struct Transform {
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    friend bool operator==(const Transform&, const Transform&) = default;
};

struct Bounds {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Outline {
    std::int64_t width = 0;
    std::uint32_t color = 0;
    friend bool operator==(const Outline&, const Outline&) = default;
};

struct PictureKind {
    std::string media_key;
    std::array<std::int32_t, 4> crop{};  // left, top, right, bottom in 1/100,000
};

struct ShapeKind {
    std::optional<Outline> outline;
    std::optional<std::uint32_t> fill;
    bool ellipse = false;
};

struct Graphic {
    std::variant<PictureKind, ShapeKind> kind;
    Transform transform;
    Bounds bounds;
};

struct Placeholder {
    std::string label;
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// A placeholder on a page, in points, with the cell area that clips it.
struct PlacedPlaceholder {
    std::string label;
    double x = 0, y = 0, width = 0, height = 0;
    double clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
};

// What `shape` reads of a simple shape.
struct ShapeLook {
    std::optional<Outline> outline;
    std::optional<std::uint32_t> fill;
    bool ellipse = false;
    std::int32_t rotation = 0;
    bool flip_h = false, flip_v = false;
};

struct Rect {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
};

struct Graphics {
    DrawingAxis columns;
    DrawingAxis rows;
    std::vector<Graphic> items;
    std::vector<Placeholder> placeholders;
    std::map<std::string, tavrinel_text_model::Media, std::less<>> media;

    // The sheet's printable drawing, or the reason its printing fails.
    static Result<Graphics> make(std::uint32_t sheet, const SheetLayout& layout, const RowHeights& measured,
                                 const tavrinel_calc_xlsx::drawing::Drawing* drawing);
};

Result<std::pair<DrawingAxis, DrawingAxis>> axes(const SheetLayout& layout, const RowHeights& measured);
Result<ShapeLook> shape(const Element& element);
Result<std::uint32_t> color(std::span<const Node> children);
Result<Transform> matrix(const Rect& rect, std::int32_t rotation, bool flip_h, bool flip_v,
                         const std::array<std::int32_t, 4>& crop);
Bounds bounds_of(const Transform& t, const std::array<std::int32_t, 4>& crop, std::int64_t outline);
Result<bool> boolean(const Element* element, std::string_view name);
Result<std::int64_t> integer(const Element* element, std::string_view name, std::int64_t fallback);
Result<const Element*> optional(std::span<const Node> nodes, std::string_view name);
std::vector<const Element*> descendants(std::span<const Node> nodes);
// The placeholder label of an object's element.
std::string label_of(const Element& element, const tavrinel_calc_xlsx::drawing::Drawing* drawing);

}  // namespace tavrinel_ffi::sheet_drawing
