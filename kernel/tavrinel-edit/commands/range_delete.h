// Removing content across paragraphs, table cells and body sections, and
// opening a new paragraph, inside a running transaction. Deleting a unit
// range never deletes a marker: markers stay in order and the ones left
// without a partner are repaired afterwards. Each routine returns where the
// caret belongs; the command decides what to do with it.
#pragma once

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/tx.h"

namespace tavrinel_edit::editor {

// One end of a block range: a whole block, or a unit offset in a paragraph.
struct Edge {
    enum class Kind : std::uint8_t { Whole, At };
    Kind kind = Kind::At;
    std::uint64_t block = 0;
    std::uint64_t offset = 0;

    static Edge whole(std::uint64_t block) { return {Kind::Whole, block, 0}; }
    static Edge at(std::uint64_t block, std::uint64_t offset) { return {Kind::At, block, offset}; }
};

// Everything from `start` to `end` (document order), within one story or
// across body sections; marks the field edited at `start` dirty and repairs
// the markers afterwards.
Result<path::Pos> delete_range(Tx& tx, const path::Pos& start, const path::Pos& end);

// The content of container `c` from `start` (its beginning when none) to
// `end` (its end when none); either may lie in tables deeper down.
Result<path::Pos> delete_span(Tx& tx, const path::ContainerPath& c, const std::optional<path::Pos>& start,
                              const std::optional<path::Pos>& end);

// A block range of one container between two edges.
Result<path::Pos> delete_in(Tx& tx, const path::ContainerPath& c, Edge from, Edge to);

// Empties the cells of table `table` of `c` from `start`'s cell to `end`'s,
// each left with one paragraph; rows and cells stay. Gives the caret found
// in the start cell.
Result<std::optional<path::Pos>> clear_cells(Tx& tx, const path::ContainerPath& c, std::uint64_t table,
                                             const std::optional<path::Pos>& start,
                                             const std::optional<path::Pos>& end);

// Units [a, b) of a paragraph removed but for their markers; no repair.
Result<void> cut_units(Tx& tx, const path::ParaPath& para, std::uint64_t a, std::uint64_t b);

// Splits the paragraph at `pos`; the new one takes `head`, else the split
// one's. A hyperlink or tracked change open at the split is closed before it
// and opened again in the new paragraph; a list whose instance restarts goes
// on in an instance that continues it. Gives offset 0 of the new paragraph.
Result<path::Pos> split_at(Tx& tx, const path::Pos& pos, std::optional<op::ParaHead> head);

}  // namespace tavrinel_edit::editor
