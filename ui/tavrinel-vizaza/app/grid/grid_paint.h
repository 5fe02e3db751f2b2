#pragma once
// The layers of one pane beneath the cell texts: canvas, grid lines, fills,
// merged ranges, the selection tint, the focus cross, borders, and the frozen
// dividers over the texts.
#include <cstdint>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "tavrinel-vizaza/bridge/cells.h"

namespace tavrinel_vizaza::app::grid_paint {

// The styles of the visible cells, read as one rectangle per run of
// visible lines (frozen and scrolled parts apart, long hidden runs cut out).
class Styles {
  public:
    static Styles read(const App& app, const sheet_view::Geometry& g);
    const book::CellStyle& at(std::uint32_t row, std::uint32_t col) const;
    // The rectangles read, for the tests: one call each.
    std::size_t blocks() const { return blocks_.size(); }
    // The conditional-format look of a visible cell, none without one.
    const cond::CondPaint* cond(std::uint32_t row, std::uint32_t col) const;

  private:
    struct Block {
        grid::Range range;
        std::vector<book::CellStyle> styles;
    };
    std::vector<Block> blocks_;
    std::vector<std::size_t> row_block_;  // per visible row: index of its row run
    std::vector<std::pair<std::uint32_t, std::uint32_t>> row_runs_, col_runs_;
    cond::Paints conds_;
};

struct MergeRect {
    grid::Range range;
    Box box;
};

// The merges of the active sheet that overlap the visible block.
std::vector<MergeRect> visible_merges(const App& app, const sheet_view::Geometry& g);

// Layers 1 to 9: everything under the texts. Leaves the clip to the cell
// area pushed when `keep_clip`.
void paint_cells(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g, const Styles& styles,
                 const std::vector<MergeRect>& merges);

// The dashed outline of a cut still waiting for its paste, over the texts.
void paint_cut_mark(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

// The frozen divider lines, over the texts.
void paint_dividers(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g);

}  // namespace tavrinel_vizaza::app::grid_paint
