// A sheet's kept drawing checked and made ready to place for printing:
// where each object sits, whether it prints, and for pictures which image
// part to draw and how. Lengths are EMU as the drawing part writes them.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::drawing_scene {

struct Marker {
    std::uint32_t col = 0;  // below 16,384
    std::uint32_t row = 0;  // below 1,048,576
    std::int64_t col_off = 0;
    std::int64_t row_off = 0;
    friend bool operator==(const Marker&, const Marker&) = default;
};

struct Extent {
    std::int64_t cx = 0;  // both at least 0
    std::int64_t cy = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

enum class EditAs : std::uint8_t { TwoCell, OneCell, Absolute };

struct Rect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The left edge of a column or the top edge of a row from the sheet's
// origin, or nothing when the caller has none.
using EdgeOf = std::function<std::optional<std::int64_t>(std::uint32_t)>;

struct TwoCell {
    Marker from;
    Marker to;
    EditAs edit_as = EditAs::TwoCell;  // carried for the caller; placement ignores it
    friend bool operator==(const TwoCell&, const TwoCell&) = default;
};
struct OneCell {
    Marker from;
    Extent extent;
    friend bool operator==(const OneCell&, const OneCell&) = default;
};
struct Absolute {
    std::int64_t x = 0;
    std::int64_t y = 0;
    Extent extent;
    friend bool operator==(const Absolute&, const Absolute&) = default;
};

struct Anchor {
    std::variant<TwoCell, OneCell, Absolute> v;

    // Checked throughout: no anchor wraps around.
    std::expected<Rect, std::string> resolve(const EdgeOf& col, const EdgeOf& row) const;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct Picture {
    std::string image;                    // the image part's name in the drawing
    std::int32_t crop[4] = {0, 0, 0, 0};  // left, top, right, bottom in 1/1000 %
    std::int32_t rotation = 0;            // 1/60,000 degree
    bool flip_h = false;
    bool flip_v = false;
    friend bool operator==(const Picture& a, const Picture& b);
};

// A picture, or the qualified name of an object drawn as a placeholder.
using ObjectKind = std::variant<Picture, std::string>;

struct Object {
    Anchor anchor;
    ObjectKind kind;
    tavrinel_xml::Element element;
    std::uint32_t index = 0;  // the anchor's place among the root's element children
    bool prints = true;
    bool hidden = false;
};

struct Diagnostic {
    std::string message;
    std::uint32_t index = 0;
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

struct Scene {
    std::vector<Object> objects;
    std::vector<Diagnostic> diagnostics;
};

// At most this many anchors: the XML limits bound the tree, this the work
// per anchor and the size of the scene.
inline constexpr std::size_t MAX_ANCHORS = 10'000;

// Strict: a fault of the part as a whole fails; a fault of one anchor drops
// it with a diagnostic.
std::expected<Scene, std::string> read(const drawing::Drawing& drawing);

}  // namespace tavrinel_calc_xlsx::drawing_scene
