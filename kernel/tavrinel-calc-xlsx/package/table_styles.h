// The custom table styles of the styles part ("tableStyles"): each style's
// elements with their differential formats, kept as the file wrote them for
// the save and resolved into the colours, font and rules tables are drawn
// with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/table_look.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::table_styles {

// A file names at most this many styles, elements of a style, and the
// elements are the 28 kinds a table or a pivot table has: more is no style
// anyone made, and each is looked up for every table cell drawn.
inline constexpr std::size_t MAX_STYLES = 1'000;
inline constexpr std::size_t MAX_ELEMENTS = 28;

// One element ("wholeTable", "headerRow", "firstRowStripe", ...).
struct Element {
    std::string type;
    std::optional<std::uint32_t> size;  // a stripe's rows or columns, as written
    std::optional<std::string> dxf;     // its dxf element, self-contained
    // What the window draws of it: font colour, fill, bold, italic and the
    // four rules (left, right, top, bottom).
    cond::DiffStyle look;
    std::array<style::Line, 4> rules{};

    friend bool operator==(const Element&, const Element&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Element> take(tavrinel_wire::Reader& r);
};

struct TableStyle {
    std::string name;
    std::optional<std::string> pivot, table;  // the two flags, as written
    std::vector<Element> elements;

    // The element of this type, if the style has one.
    const Element* element(std::string_view type) const;

    friend bool operator==(const TableStyle&, const TableStyle&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<TableStyle> take(tavrinel_wire::Reader& r);
};

struct TableStyles {
    std::vector<TableStyle> styles;
    std::optional<std::string> default_table, default_pivot;

    bool empty() const { return styles.empty() && !default_table && !default_pivot; }
    // The style of this name, as table parts name it (exactly).
    const TableStyle* find(std::string_view name) const;

    friend bool operator==(const TableStyles&, const TableStyles&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<TableStyles> take(tavrinel_wire::Reader& r);
};

// The parts of a custom style the grid and printed pages paint; none when
// the style has no element of those kinds.
std::optional<table_look::CustomStyle> custom_look(const TableStyle& style);

// From the styles part's root; `dxfs` and `dxf_texts` are its dxf elements
// read and kept (cond::read_dxfs and the self-contained texts), indexed as
// "dxfId" counts.
TableStyles read(const tavrinel_xml::Element& styles_root, std::span<const cond::DiffStyle> dxfs,
                 std::span<const std::string> dxf_texts, const style::ThemeColors& theme);

// The tableStyles element, each element's dxf registered through `dxf`;
// nothing when there is nothing to write.
std::string xml(const TableStyles& styles, const cond::DxfRegistrar& dxf);

}  // namespace tavrinel_calc_xlsx::table_styles
