// Moving a block through the workbook as one whole-workbook step, copying
// it cell by cell with its references shifted, and cut as a move deferred
// to the next paste.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

// Both ends of a range are inclusive, so rows 0 to 9 by columns 0 to 2 count as 30 cells. Each
// side is widened to 64 bits before the sums, since the cell count of a very large range does not
// fit in 32.
std::uint64_t cells_of(const grid::Range& r) {
    return (std::uint64_t(r.last_row) - r.first_row + 1) * (std::uint64_t(r.last_col) - r.first_col + 1);
}

// Puts the pending step name back however the caller leaves.
class NameScope {
  public:
    // The fallback applies only when no name is pending, so a name set by an outer caller wins.
    // The old value, even an absent one, is kept for the destructor.
    NameScope(std::optional<std::string>& name, std::string_view fallback) : name_(name), kept_(name) {
        if (!name_) name_ = std::string(fallback);
    }
    ~NameScope() { name_ = std::move(kept_); }
    NameScope(const NameScope&) = delete;
    NameScope& operator=(const NameScope&) = delete;

  private:
    std::optional<std::string>& name_;
    std::optional<std::string> kept_;
};

}  // namespace

// Returns nothing on success, else the text to show. The size limit is checked first and holds for
// both moving and copying.
std::optional<std::string> App::move_range(const grid::Range& source, const grid::Range& destination, bool copy) {
    NameScope name(pending_step_name, copy ? COPYING_NAME : MOVING_NAME);
    if (cells_of(source) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    if (!copy) return move_block(active_sheet, source, active_sheet, destination);
    // Signed, because a copy may go up or left: from row 5 to row 2 gives dr = -3.
    const std::int64_t dr = std::int64_t(destination.first_row) - source.first_row;
    const std::int64_t dc = std::int64_t(destination.first_col) - source.first_col;
    std::vector<Edit> edits;
    edits.reserve(static_cast<std::size_t>(cells_of(source)));
    for (std::uint32_t row = source.first_row; row <= source.last_row; ++row)
        for (std::uint32_t col = source.first_col; col <= source.last_col; ++col) {
            const std::int64_t to_row = row + dr, to_col = col + dc;
            // A cell whose target falls outside the sheet is left out, while the rest of the block
            // is still copied.
            if (to_row < 0 || to_col < 0 || to_row > LAST_ROW || to_col > LAST_COL) continue;
            // Every source cell is read before the edits are applied below, so a destination
            // overlapping the source still receives the old contents.
            const Snap s = snapshot(active_sheet, row, col);
            edits.push_back(Edit{.input = refs::shift_formula(s.input, dr, dc),
                                 .format = s.format,
                                 .style = s.style_or_default(),
                                 .sheet = active_sheet,
                                 .row = static_cast<std::uint32_t>(to_row),
                                 .col = static_cast<std::uint32_t>(to_col)});
        }
    // The selection goes to the destination only once the edits are in; on an error it stays where
    // it was.
    if (auto error = apply(std::move(edits))) return error;
    anchor = {destination.first_row, destination.first_col};
    cursor = {destination.last_row, destination.last_col};
    extra_areas.clear();
    return std::nullopt;
}

std::optional<std::string> App::move_block(std::uint32_t source_sheet, const grid::Range& source,
                                           std::uint32_t destination_sheet, const grid::Range& destination) {
    // Dropping a block where it already stands succeeds without recording a step.
    if (source_sheet == destination_sheet && source.first_row == destination.first_row &&
        source.first_col == destination.first_col)
        return std::nullopt;
    // Taken before anything changes, because the undo step needs the earlier book. If it cannot be
    // made, the move is not started.
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    if (auto moved = book::move_range(book, source_sheet, source, destination_sheet, destination.first_row,
                                      destination.first_col);
        !moved)
        return moved.error();
    // The move happened inside the book, so the layout and filter held for each sheet concerned
    // are read again from it.
    load_layout(source_sheet);
    reload_filter(source_sheet);
    if (destination_sheet != source_sheet) {
        load_layout(destination_sheet);
        reload_filter(destination_sheet);
    }
    // Without a copy after it the move stays, unrecorded, and says so.
    auto after = book::keep(book);
    if (!after) return std::string(NO_COPY_TEXT);
    {
        // The scope is here for its restoring: the next line overwrites even a name the caller had
        // pending, and the caller's own comes back after the push.
        NameScope name(pending_step_name, MOVING_NAME);
        pending_step_name = std::string(MOVING_NAME);
        push_step(step::WholeBook{std::move(*before), std::move(*after), source_sheet, destination_sheet});
    }
    active_sheet = destination_sheet;
    anchor = {destination.first_row, destination.first_col};
    cursor = {destination.last_row, destination.last_col};
    extra_areas.clear();
    return std::nullopt;
}

// Marks the block and returns its text; no cell is emptied here, as the move itself waits for
// paste_cut.
book::Result<std::string> App::cut_selection() {
    // An open edit is committed first, so that its text is part of the copy and its change of
    // revision comes before the mark is taken.
    commit_edit(0, 0);
    if (several_areas()) return std::unexpected(std::string(SEVERAL_AREAS_TEXT));
    // The current area is already grown by every merge it touches.
    const grid::Range block = sel_areas().back();
    std::string text = copy_selection();
    cut_pending = CutMark{.range = block,
                          .revision = edit_revision,
                          .sheet = active_sheet,
                          .book_id = book.id(),
                          .generation = book.generation()};
    return text;
}

// The mark holds only while the revision, the book and its generation are all those of the moment
// of the cut; without a mark the answer is false.
bool App::cut_valid() const {
    return cut_pending && cut_pending->revision == edit_revision && cut_pending->book_id == book.id() &&
           cut_pending->generation == book.generation();
}

// `sheet` is the sheet the block was cut from; the destination is the active sheet, from the
// active cell on. A block of rows 4 to 6 pasted at row 10 takes rows 10 to 12.
std::optional<std::string> App::paste_cut(const grid::Range& block, std::uint32_t sheet) {
    const Cell at = active_cell();
    const grid::Range destination{at.row, at.col, at.row + (block.last_row - block.first_row),
                                  at.col + (block.last_col - block.first_col)};
    if (destination.last_row > LAST_ROW || destination.last_col > LAST_COL) return std::string(NO_ROOM_TEXT);
    // A failed move returns before the resets, so the cut stays pending. The mark is dropped only
    // after the last use of `block`, which could refer into it.
    if (auto error = move_block(sheet, block, active_sheet, destination)) return error;
    cut_pending.reset();
    clip.reset();
    notice.reset();
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app
