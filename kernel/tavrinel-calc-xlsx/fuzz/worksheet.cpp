// The worksheet readers on any text: the side model, the shared-formula
// expansion and the cells; the same root goes through the comments, table
// and styles readers too, which never fail. Each must return, never crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/package/tables.h"
#include "tavrinel-calc-xlsx/sheet/comments.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(data, size));
    if (!root) return 0;
    namespace xlsx = tavrinel_calc_xlsx;
    auto layout = xlsx::sheet_layout::SheetLayout::read(root->children);
    tavrinel_wire::Bytes snapshot;
    layout.put(snapshot);
    const std::vector<tavrinel_calc::value::Text> strings = {tavrinel_calc::value::Text("a"),
                                                             tavrinel_calc::value::Text("b")};
    if (auto formulas = xlsx::shared::expand(root->children)) {
        xlsx::SheetCells cells;
        (void)xlsx::read_cells(*root, "Sheet1", strings, *formulas, cells);
    }
    (void)xlsx::comments::read(*root);
    (void)xlsx::tables::read(*root, 0);
    auto theme = xlsx::style::Theme::read(*root);
    (void)xlsx::style::read_cell_styles(*root, theme.colors);
    (void)xlsx::style::default_font(*root);
    return 0;
}
