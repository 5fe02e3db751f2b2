#pragma once
// A copied block kept by value, and turning a pasted text (or the window's
// own copy of it) into cell edits. Nothing here holds the live workbook, so
// a paste can be prepared on a worker against a detached copy.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/steps.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

inline constexpr std::string_view PASTE_TOO_LARGE_TEXT =
    "Не более 200 000 ячеек за одну вставку / at most 200,000 cells in one paste";
inline constexpr std::string_view PASTE_NUL_TEXT =
    "Текст для вставки содержит символ NUL / the pasted text holds a NUL character";
inline constexpr std::string_view LEFT_OUT_TEXT = "Не вставлено ячеек за краем листа: ";
inline constexpr std::string_view LEFT_OUT_TEXT_EN = " / cells beyond the sheet's edge left out: ";
// What a copy reads at most: 1,001 columns and 100,000 cells.
inline constexpr std::uint32_t COPY_COLS = 1001;
inline constexpr std::uint64_t COPY_CELLS = 100'000;
inline constexpr std::uint64_t PASTE_CELLS = 200'000;
inline constexpr std::size_t PANEL_CLIPS = 24;

template <typename T>
using Grid = std::vector<std::vector<T>>;

// A block's cell texts row by row in one buffer: a copy of 100,000 cells
// holds a few allocations, not a string a cell. Rows may differ in length.
class CellTexts {
  public:
    class Row {
      public:
        std::size_t size() const { return last_ - first_; }
        bool empty() const { return first_ == last_; }
        std::string_view operator[](std::size_t col) const { return texts_->cell(first_ + col); }

      private:
        friend class CellTexts;
        Row(const CellTexts* texts, std::size_t first, std::size_t last) : texts_(texts), first_(first), last_(last) {}
        const CellTexts* texts_;
        std::size_t first_, last_;
    };

    CellTexts() = default;
    CellTexts(const grid::Block& rows);  // NOLINT(google-explicit-constructor): a parsed block is a clip's texts
    CellTexts(std::initializer_list<std::vector<std::string>> rows) : CellTexts(grid::Block(rows)) {}

    std::size_t size() const { return row_starts_.size(); }
    bool empty() const { return row_starts_.empty(); }
    Row operator[](std::size_t row) const {
        return Row(this, row_starts_[row], row + 1 < row_starts_.size() ? row_starts_[row + 1] : ends_.size());
    }
    // The longest row's cells.
    std::size_t width() const;
    // The cell's text, nothing when the block has no such cell.
    std::optional<std::string_view> at(std::size_t row, std::size_t col) const;

    void reserve(std::size_t rows, std::size_t cells, std::size_t bytes);
    // Gives back room reserved and not used: the panel keeps 24 clips.
    void trim();
    void add_row() { row_starts_.push_back(ends_.size()); }
    // Appends a cell to the last row.
    void add(std::string_view cell) {
        bytes_ += cell;
        ends_.push_back(bytes_.size());
    }
    // Appends a cell `write(bytes)` appends to the buffer.
    template <typename Write>
    void add_written(Write&& write) {
        write(bytes_);
        ends_.push_back(bytes_.size());
    }
    grid::Block block() const;
    // Tabs between cells and LF between rows, as grid::to_tsv writes a block.
    std::string tsv() const;

    friend bool operator==(const CellTexts& a, const CellTexts& b) {
        return a.bytes_ == b.bytes_ && a.ends_ == b.ends_ && a.row_starts_ == b.row_starts_;
    }

  private:
    std::string_view cell(std::size_t k) const {
        const std::size_t from = k ? ends_[k - 1] : 0;
        return std::string_view(bytes_).substr(from, ends_[k] - from);
    }
    std::string bytes_;
    std::vector<std::size_t> ends_;        // each cell's end in bytes_
    std::vector<std::size_t> row_starts_;  // each row's first cell
};

// One copied block, by value: a later edit of the sheet never reaches it.
struct Clip {
    std::vector<float> widths;  // logical pixels, 0 for a hidden column
    CellTexts inputs;
    CellTexts values;  // what a values-only paste writes
    CellTexts formats;
    Grid<CellStyle> styles;
    CellTexts texts;   // as the cells show them
    std::string text;  // the tab-separated texts, as put on the clipboard
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

using SharedClip = std::shared_ptr<const Clip>;
inline SharedClip shared_clip(Clip clip) {
    return std::make_shared<const Clip>(std::move(clip));
}

// The text of a cell for a values-only paste: a number's canonical input,
// ИСТИНА or ЛОЖЬ, a text or error as shown ("'" before a leading "="),
// empty for anything else.
std::string value_text(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col);

// Reads the block at (row, col) of rows × cols cells into a clip; the
// widths come from the caller, who knows the sheet's columns.
Clip read_clip(const book::Book& book, std::uint32_t sheet, const grid::Range& block);

// Where "paste all" puts the next entry after one pasted at `row`: the row
// below its block, at most the sheet's last.
std::uint32_t row_below_clip(const Clip& clip, std::uint32_t row);

// Tab-separated text as cells: quotes open only at a cell's start, "" is
// one quote inside them, a CR outside quotes is dropped. At most 200,000
// cells; the cancel flag is read every 1,024 characters.
book::Result<grid::Block> parse_tsv(std::string_view text, const Cancel* cancel);

// Line ends as the platform's clipboard may have changed them: CR LF and CR
// become LF, and the line ends at the end are dropped.
std::string normalised_line_ends(std::string_view text);

struct Pasted {
    std::vector<Edit> edits;
    grid::Range range;           // the pasted rectangle
    std::uint64_t left_out = 0;  // cells past the sheet's last row or column
};

// The edits of pasting `text` (or, given, the clip's inputs, formats and
// styles) at the target; the block repeats when the target is a whole
// multiple of it.
book::Result<Pasted> prepare_paste(std::string_view text, const Clip* clip, std::uint32_t sheet,
                                   const grid::Range& target, const Cancel* cancel);

// A paste done on a workbook, as a background job runs it: prepares and
// writes the edits in one batch.
struct PasteDone {
    Applied applied;
    grid::Range range;
    std::uint64_t left_out = 0;
};
book::Result<PasteDone> paste_on_book(book::Book& book, std::string_view text, const Clip* clip, std::uint32_t sheet,
                                      const grid::Range& target, std::vector<SheetCell>& cells_to_check,
                                      const Cancel* cancel, std::atomic<std::uint64_t>* progress);

}  // namespace tavrinel_vizaza::app
