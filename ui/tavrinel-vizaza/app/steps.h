#pragma once
// The records of the undo history: the images of cells, the cell writes the
// commands ask for and the eight kinds of step.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-vizaza/app/filters/filter.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/cond_rule.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

using book::CellStyle;

inline constexpr std::string_view CANCELLED_TEXT = "Операция отменена / operation cancelled";
// Formula cells waiting for the next look for circular references.
inline constexpr std::size_t CELLS_TO_CHECK_LIMIT = 10'000;

// One cell at one moment. A default style is kept as none.
struct Snap {
    std::string input;
    std::string format;
    std::optional<CellStyle> style;

    static Snap make(std::string input, std::string format, CellStyle style);
    CellStyle style_or_default() const { return style ? *style : CellStyle{}; }
    bool operator==(const Snap&) const = default;
};

struct Change {
    Snap before;
    Snap after;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    // Only the style changed: the images hold no input and undo writes the style alone.
    bool style_only = false;
};

// One requested write; an absent part leaves that part of the cell alone.
struct Edit {
    std::optional<std::string> input;
    std::optional<std::string> format;
    std::optional<CellStyle> style;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

using NoteText = book::Note;

class Cancel;

// A sheet's filter as it was: the window's form, the workbook's value lists
// (an empty list selects nothing) and date groups per column, and which of
// the recorded rows were hidden.
struct FilterState {
    std::optional<AutoFilter> filter;
    std::map<std::uint32_t, std::vector<std::string>> values;
    // Kept beside `values` so a column filtered by dates alone comes back
    // with its dates rather than showing nothing.
    std::map<std::uint32_t, std::vector<std::uint32_t>> dates;
    std::vector<std::uint32_t> hidden_rows;

    // Never fails: a refused query leaves out that column or row.
    static FilterState capture(const book::Book& book, std::uint32_t sheet, std::uint32_t first_row,
                               std::uint32_t last_row, std::optional<AutoFilter> filter);
    // Puts the workbook's filter and the rows' hidden state back; the
    // window's `filters` entry is the caller's. Also runs on the undo
    // worker, which passes its cancel flag.
    book::Result<> restore(book::Book& book, std::uint32_t sheet, std::uint32_t first_row, std::uint32_t last_row,
                           const Cancel* cancel = nullptr) const;
    bool operator==(const FilterState&) const = default;
};

using tavrinel_vizaza::cond::CondRule;

namespace step {

struct Cells {
    std::vector<Change> changes;
};
// One rectangle of a style-only command: runs over its cells in row-major
// order, each naming a style before and the one written over it (the same
// index in both lists), a run the command left alone kept as it is.
struct Restyled {
    std::uint32_t sheet = 0;
    grid::Range range;
    std::vector<TavrinelStyleRun> runs;
    std::vector<TavrinelCellStyle> before;
    std::vector<TavrinelCellStyle> after;
    std::uint64_t cells = 0;  // the cells the command changed
};
// The same for a code-only command: the format codes before and after.
struct Recoded {
    std::uint32_t sheet = 0;
    grid::Range range;
    std::vector<TavrinelStyleRun> runs;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::uint64_t cells = 0;
};
struct Styles {
    std::vector<Restyled> areas;
    std::vector<Recoded> codes;
};
struct Lines {
    std::optional<book::Kept> copy;  // the workbook before a deletion
    std::uint32_t sheet = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool rows = true;
    bool inserted = true;
};
struct Hidden {
    std::vector<std::uint32_t> was_hidden;
    std::uint32_t sheet = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool rows = true;
    bool hide = true;
    // The rows hidden after a step that set each row of first..last its own
    // way (the advanced filter in place); redone as listed, not all alike.
    std::optional<std::vector<std::uint32_t>> now_hidden;

    // Shows the lines again, then hides those hidden before; rows in one call,
    // as each call refreshes the sheet's row visibility.
    book::Result<> undo(book::Book& book) const;
    book::Result<> redo(book::Book& book) const;
};
struct FilterStates {
    std::vector<Change> changes;
    std::unique_ptr<FilterState> before;
    std::unique_ptr<FilterState> after;
    std::uint32_t first_row = 0;
    std::uint32_t last_row = 0;
    std::uint32_t sheet = 0;
};
struct MergedCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    Snap image;
};
struct Merging {
    std::vector<MergedCell> cells;
    std::vector<std::array<std::uint32_t, 4>> ranges;
    std::array<std::uint32_t, 4> range{};
    std::uint32_t sheet = 0;
    bool merge = true;
};
struct CondRules {
    std::vector<CondRule> before;
    std::vector<CondRule> after;
    std::uint32_t sheet = 0;
};
struct NoteEdit {
    std::optional<NoteText> before;
    std::optional<NoteText> after;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};
struct WholeBook {
    book::Kept before;
    book::Kept after;  // may hold the very copy `before` holds
    std::uint32_t sheet_before = 0;
    std::uint32_t sheet_after = 0;
};

}  // namespace step

using Step = std::variant<step::Cells, step::Lines, step::Hidden, step::FilterStates, step::Merging, step::CondRules,
                          step::NoteEdit, step::WholeBook, step::Styles>;

// A cancel flag a worker polls between cells, with the kernel token that
// stops a recalculation on the same request.
class Cancel {
  public:
    Cancel() : token_(tavrinel_cancel_new()) {}
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;
    ~Cancel() { tavrinel_cancel_free(token_); }

    void request() {
        set_.store(true);
        tavrinel_cancel_request(token_);
    }
    bool requested() const { return set_.load(); }
    const TavrinelCancelToken* token() const { return token_; }
    // The flag itself, for loops that take a pointer to poll.
    const std::atomic<bool>& flag() const { return set_; }

  private:
    std::atomic<bool> set_{false};
    TavrinelCancelToken* token_;
};

struct Applied {
    std::vector<Change> changes;
    std::optional<std::string> error;
    bool recalculated = true;
};

struct SheetCell {
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const SheetCell&) const = default;
};

// Adds `length` cells of `style` to an area's runs, joined to a last run of
// the same style; `changed` counts the cells of runs that are not kept.
void add_run(std::vector<TavrinelStyleRun>& runs, std::uint64_t& changed, std::uint32_t style, std::uint32_t length);
// A new style step's areas (styles, then codes) written in order, each in one
// kernel call. At the first refusal the areas not written leave the step,
// which still undoes those that were, and the refusal is returned.
std::optional<std::string> write_styles(book::Book& book, step::Styles& step);
// A style step's areas (styles, then codes) written back, last first
// (undo), or again in order (redo), each in one kernel call; stops at the
// first refusal.
book::Result<> replay_styles(book::Book& book, const step::Styles& step, bool redo);
// The cells a style step changed on its first area's sheet, as one rectangle.
struct ChangedBox {
    std::uint32_t sheet = 0;
    grid::Range box;
};
std::optional<ChangedBox> changed_box(const step::Styles& step);
std::uint64_t changed_cells(const step::Styles& step);

// The image of one cell now.
Snap cell_image(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);

// Writes the edits (consumed) inside one input batch and recalculates once;
// touches nothing but the book, the list and the two shared values, so it
// may run on a worker against a detached copy.
Applied apply_to_book(book::Book& book, std::vector<Edit> edits, std::vector<SheetCell>& cells_to_check,
                      const Cancel* cancel, std::atomic<std::uint64_t>* progress);

// The same writes with each rectangle of edits in row order (up to 4,096
// cells) written by one kernel call; what it writes and records is what
// `apply_to_book` does. A paste job's blocks go through it.
Applied apply_in_blocks(book::Book& book, std::vector<Edit> edits, std::vector<SheetCell>& cells_to_check,
                        const Cancel* cancel, std::atomic<std::uint64_t>* progress);

}  // namespace tavrinel_vizaza::app
