// Drawing parts into the printed drawings builder: the input is the drawing
// part, then after a NUL the chart part, under the relationships a sheet
// with a picture and a chart has. Every outcome is a value or a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-ffi/sheet/sheet_drawing.h"

namespace {

using tavrinel_calc_xlsx::drawing::Part;

// Targets are relative to xl/drawings, so rId1 leads to xl/media/image1.png and rId2 to
// xl/charts/chart1.xml. The part names given to the drawing below must stay in step with them, and
// the input has to use these two ids to reach the picture or the chart.
constexpr std::string_view RELS =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"../media/image1.png\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
    "Target=\"../charts/chart1.xml\"/></Relationships>";

// The picture is the same for every input; only the drawing and chart texts vary.
constexpr std::uint8_t PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The text is copied into bytes the part owns, while the name and type are taken by value and
// moved on. Passing d.name therefore leaves the drawing's own name intact.
Part part(std::string name, std::string_view text, std::string type) {
    return Part{std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()), std::move(type)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    // Only the first NUL splits, so later ones stay in the chart text. Without one the whole input
    // is the drawing part, and the chart part is still added, with no bytes.
    const std::string_view main = all.substr(0, nul);
    const std::string_view chart = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
    tavrinel_calc_xlsx::drawing::Drawing d;
    d.name = "xl/drawings/drawing1.xml";
    d.parts.push_back(part(d.name, main, "application/vnd.openxmlformats-officedocument.drawing+xml"));
    d.parts.push_back(
        part("xl/drawings/_rels/drawing1.xml.rels", RELS, "application/vnd.openxmlformats-package.relationships+xml"));
    d.parts.push_back(
        Part{"xl/media/image1.png", std::vector<std::uint8_t>(std::begin(PNG), std::end(PNG)), "image/png"});
    d.parts.push_back(
        part("xl/charts/chart1.xml", chart, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"));
    // A hidden column and a row with its own height make the grid uneven, so anchors can be placed
    // over cells of different sizes.
    tavrinel_calc_xlsx::sheet_layout::SheetLayout layout;
    layout.hidden_cols.insert(1);
    layout.custom_row_heights.insert_or_assign(2, 40);
    // The drawing goes in by address; d and layout are declared before g and so outlive it.
    auto g = tavrinel_ffi::sheet_drawing::Graphics::make(0, layout, {}, &d);
    if (g) {
        // Equal edges pass, so an item may have no width or height; only reversed edges abort.
        // Placeholders must also have a label.
        for (const auto& item : g->items)
            if (item.bounds.left > item.bounds.right || item.bounds.top > item.bounds.bottom) std::abort();
        for (const auto& p : g->placeholders)
            if (p.label.empty() || p.left > p.right || p.top > p.bottom) std::abort();
    } else if (g.error().empty()) {
        std::abort();
    }
    return 0;
}
