// Worksheet XML kept verbatim: a span scanner over the source text, namespace
// declarations for kept fragments, the record of kept pieces and the manual
// page breaks.
//
// The scanner builds no tree and tracks only depth (end-tag names are not
// compared), so it hands out the exact source bytes of what it finds; it must
// still never be fooled by comments, CDATA sections, processing instructions
// or a ">" inside a quoted attribute value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_calc_xlsx::raw {

// One direct child found by `children`: its name as written (prefix
// included) and the byte range of the whole element.
struct Span {
    std::string_view name;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The direct children of the first element in `text`. Malformed text gives
// the spans found before the damage.
std::vector<Span> children(std::string_view text);
// The same for text the XML parser has accepted, in an encoding that keeps
// ASCII bytes: a child whose content holds no comment, CDATA section,
// processing instruction or element of its own name ends at the first end
// tag of its name, so its content is passed over without reading its tags.
std::vector<Span> children_parsed(std::string_view text);

// The first element named `name`, from its "<" to the end of its end tag or
// self-closing tag. Nested elements of the same name are not counted.
std::optional<std::string_view> element(std::string_view text, std::string_view name);

// The value of an attribute of the start tag that `text` begins with, as
// stored between its delimiters (entity references not decoded).
std::optional<std::string_view> attr(std::string_view text, std::string_view name);

// The text with the attribute replaced or added in its start tag, the value
// in double quotes as given (the caller escapes it); nothing else changes.
std::string set_attr(std::string_view text, std::string_view name, std::string_view value);
std::string remove_attr(std::string_view text, std::string_view name);

using Namespaces = std::vector<std::pair<std::string, std::string>>;  // (prefix, URI)

// The prefixed namespace declarations of the root start tag, in order.
Namespaces root_namespaces(std::string_view text);

// The fragment with the declarations it uses and lacks added to its first
// start tag; "r" is never added, since every worksheet root we write declares it.
std::string with_namespaces(std::string_view fragment, const Namespaces& namespaces);

inline constexpr std::uint32_t AFTER_MODELLED = 0xFFFFFFFF;

// One cfRule the side model cannot represent, kept as text.
struct RawRule {
    std::string xml;                 // without priority; a numeric dxfId reads "0"
    std::optional<std::string> dxf;  // the styles part's dxf it referred to
    // How many modelled rules precede this one in the source's priority
    // order, so that a save ranks it where the file did; by default it
    // follows them all.
    std::uint32_t before = AFTER_MODELLED;

    friend bool operator==(const RawRule&, const RawRule&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<RawRule> take(tavrinel_wire::Reader& r);
};

// One conditionalFormatting element held for its kept rules.
struct RawCond {
    std::vector<sheet_layout::Merge> sqref;
    std::vector<RawRule> rules;

    friend bool operator==(const RawCond&, const RawCond&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<RawCond> take(tavrinel_wire::Reader& r);
};

// The pieces of one worksheet kept byte for byte.
struct RawSheet {
    std::optional<std::string> protection;  // the first sheetProtection element
    std::optional<std::string> ext_list;    // the last extLst, made self-contained
    std::vector<RawCond> conds;
    // The codeName of sheetPr, decoded, so the head writer's escaping writes
    // the same text back at every save.
    std::optional<std::string> code_name;
    std::optional<std::string> tab_color;   // the tabColor element of sheetPr
    std::optional<std::string> view_attrs;  // " name=\"value\"" pieces of sheetView
    drawing::SharedDrawing printer_settings;

    // Leaves out of the kept extension list every ext entry whose first
    // child element has this local name (any prefix); the list goes when no
    // ext entry is left.
    void drop_ext(std::string_view local_name);

    friend bool operator==(const RawSheet& a, const RawSheet& b);
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<RawSheet> take(tavrinel_wire::Reader& r);
};

// The sheetView attributes taken over, in the order they are written; the
// grid lines' switch is the side model's own.
inline constexpr std::string_view VIEW_ATTRIBUTES[] = {
    "showFormulas",
    "showRowColHeaders",
    "showZeros",
    "rightToLeft",
    "showOutlineSymbols",
    "defaultGridColor",
    "view",
    "colorId",
    "zoomScale",
    "zoomScaleNormal",
    "zoomScalePageLayoutView",
    "zoomScaleSheetLayoutView",
};

// The kept pieces of a worksheet text; `conds` stays empty (the
// conditional-format reader fills it) and so do the printer settings.
RawSheet read(std::string_view text);
// The same, given `children(text)`: a worksheet reader scans it once for
// every reader of the text.
RawSheet read(std::string_view text, std::span<const Span> kids);

// The raw value after " name=\"" in one element's text, up to the next
// double quote or the end; not unescaped.
std::optional<std::string_view> brk_attr(std::string_view element, std::string_view name);

// The first span named exactly "dxfs" among the styles part's spans.
std::optional<Span> dxfs_span(std::span<const Span> spans);

// The manual breaks of "rowBreaks" or "colBreaks", ascending.
std::set<std::uint32_t> breaks(std::string_view text, std::string_view name);
std::string breaks_xml(const std::set<std::uint32_t>& rows, const std::set<std::uint32_t>& cols);

// Decodes the five predefined entities and character references; anything
// else is kept as written.
std::string decode_references(std::string_view value);

}  // namespace tavrinel_calc_xlsx::raw
