// Flash fill: the examples typed in a column beside a block, the program
// learned from them, and the rest of the column written as one step.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/data_tools/reshape.h"
#include "tavrinel-vizaza/model/flash_fill.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

// Cells read from the kernel at once: one call a chunk of rows keeps the
// read quick without holding a whole large block's cells.
constexpr std::uint32_t READ_CELLS = 65'536;

// Empty text counts as blank too, since all_of holds over no characters; the range from tab to
// carriage return also takes in line feeds, vertical tabs and form feeds.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Typed as it is, the text would not stay the text the program built.
bool needs_apostrophe(std::string_view text, bool numeric) {
    // Reads the first character unchecked, so the caller must pass text that is not empty.
    const char c = text.front();
    if (c == '=' || c == '-' || c == '+' || c == '\'') return true;
    if (numeric) return false;
    return fill::parse_number(text).has_value() || fill::auto_format(text).has_value();
}

}  // namespace

// Rows of the block whose target cell is filled become examples, and rows where it is empty become
// the work list. The learned program then runs over that list, and the count returned is of cells
// written, not of rows tried.
std::expected<std::uint32_t, std::string> App::flash_fill() {
    // Whatever is still being typed has to be in the book first, or the newest example would be
    // read as an empty cell.
    commit_edit(0, 0);
    const Cell target = active_cell();
    const std::uint32_t sheet = active_sheet;
    auto block = current_region(target.row, target.col);
    if (!block && target.col > 0) block = current_region(target.row, target.col - 1);
    if (!block) return std::unexpected(std::string(FLASH_FILL_NO_DATA_NEAR_CELL));
    // The region may end just short of the target column, so the span is widened to take it in. A
    // span of one column is the target alone and leaves nothing to learn from.
    const std::uint32_t first = std::min(block->first_col, target.col);
    const std::uint32_t last = std::max(block->last_col, target.col);
    if (first == last) return std::unexpected(std::string(FLASH_FILL_NO_DATA_NEAR_COLUMN));

    struct Filled {
        std::uint32_t row;
        bool numeric;
    };
    std::vector<flash_fill::Example> examples;
    std::vector<Filled> example_rows;
    std::vector<std::pair<std::uint32_t, flash_fill::Row>> to_fill;
    const std::uint32_t width = last - first + 1;
    // With 5 columns this gives 65536 / 5 = 13107 rows a read; the floor of 1 keeps the loop
    // moving for any width.
    const std::uint32_t chunk = std::max<std::uint32_t>(1, READ_CELLS / width);
    for (std::uint32_t from = block->first_row; from <= block->last_row;) {
        const std::uint32_t to = std::min(block->last_row, from + (chunk - 1));
        const auto cells = book.range_cells(sheet, from, first, to, last);
        for (std::uint32_t r = from; r <= to; ++r) {
            // Cells come row by row, so row r starts at (r - from) * width.
            const std::size_t base = static_cast<std::size_t>(r - from) * width;
            std::vector<std::string> texts;
            bool any = false;
            for (std::uint32_t c = first; c <= last; ++c) {
                if (c == target.col) continue;
                const std::string& t = cells[base + (c - first)].text;
                any = any || !blank(t);
                texts.push_back(t);
            }
            // A row with nothing beside the target is neither an example nor a row to fill.
            if (!any) continue;
            const book::CellRead& own = cells[base + (target.col - first)];
            // The test is on the input, while the example keeps the shown text; a formula
            // therefore counts as an example through its result.
            if (!own.input.empty()) {
                examples.push_back({flash_fill::Row::from(std::move(texts)), own.text});
                example_rows.push_back({r, std::holds_alternative<double>(own.value)});
            } else {
                to_fill.emplace_back(r, flash_fill::Row::from(std::move(texts)));
            }
        }
        // Leaving here keeps from from stepping past the last row, where it could wrap.
        if (to == block->last_row) break;
        from = to + 1;
    }
    if (examples.empty()) return std::unexpected(std::string(FLASH_FILL_TYPE_EXAMPLE));
    if (to_fill.empty()) return std::unexpected(std::string(FLASH_FILL_COLUMN_FULL));

    auto program = flash_fill::learn(examples);
    // A filled cell in the block's first row may be a heading that no pattern explains, so
    // learning is tried again without it, provided another example remains.
    if (!program && examples.size() >= 2 && example_rows[0].row == block->first_row)
        program = flash_fill::learn(std::vector<flash_fill::Example>(examples.begin() + 1, examples.end()));
    if (!program) return std::unexpected(std::string(FLASH_FILL_NOT_RECOGNISED));
    // One numeric example is enough to let results such as 15 be entered as numbers; with none, 15
    // is written as '15 and stays text.
    const bool numeric =
        std::any_of(example_rows.begin(), example_rows.end(), [](const Filled& f) { return f.numeric; });

    std::vector<Edit> edits;
    for (const auto& [row, source] : to_fill) {
        auto text = flash_fill::run(source, *program);
        // A row the program does not fit stays empty instead of failing the whole fill, and this
        // check also meets what needs_apostrophe requires.
        if (!text || text->empty()) continue;
        Edit e;
        e.input = needs_apostrophe(*text, numeric) ? "'" + *text : std::move(*text);
        e.sheet = sheet;
        e.row = row;
        e.col = target.col;
        edits.push_back(std::move(e));
    }
    if (edits.empty()) return std::unexpected(std::string(FLASH_FILL_DOES_NOT_FIT));
    // Counted before the edits are moved into apply.
    const auto count = static_cast<std::uint32_t>(edits.size());
    if (auto failed = apply(std::move(edits))) return std::unexpected(std::move(*failed));
    return count;
}

}  // namespace tavrinel_vizaza::app
