// The cells a formatting command reaches, a per-cell style change as one
// step, and the format painter.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

std::uint64_t cells_of(const grid::Range& r) {
    return std::uint64_t(r.last_row - r.first_row + 1) * (r.last_col - r.first_col + 1);
}

}  // namespace

std::expected<std::vector<grid::Range>, std::string> App::style_targets() const {
    std::vector<grid::Range> kept;
    std::uint64_t total = 0;
    for (grid::Range area : sel_areas()) {
        if (cells_of(area) > MAX_CELLS) {
            const auto [rows, cols] = book.used_range(active_sheet);
            if (area.first_row >= rows || area.first_col >= cols) continue;
            area.last_row = std::min(area.last_row, rows - 1);
            area.last_col = std::min(area.last_col, cols - 1);
            if (cells_of(area) > MAX_CELLS) return std::unexpected(std::string(TOO_LARGE_TEXT));
        }
        // Many areas together are held to the same count as one.
        total += cells_of(area);
        if (total > MAX_CELLS) return std::unexpected(std::string(TOO_LARGE_TEXT));
        kept.push_back(area);
    }
    if (kept.empty()) return std::unexpected(std::string(format::SELECT_DATA_TEXT));
    return kept;
}

std::expected<grid::Range, std::string> App::style_target() const {
    const grid::Range grown = sel_areas().back();
    if (cells_of(grown) <= MAX_CELLS) return grown;
    grid::Range r = selection();
    const auto [rows, cols] = book.used_range(active_sheet);
    if (r.first_row >= rows || r.first_col >= cols) return std::unexpected(std::string(format::SELECT_DATA_TEXT));
    r.last_row = std::min(r.last_row, rows - 1);
    r.last_col = std::min(r.last_col, cols - 1);
    if (cells_of(r) > MAX_CELLS) return std::unexpected(std::string(TOO_LARGE_TEXT));
    return r;
}

std::optional<std::string> App::restyle(const std::function<void(CellStyle&)>& change) {
    auto targets = style_targets();
    if (!targets) return targets.error();
    // Every area is read before any is written, so a cell two areas share
    // takes the change once, from the style it had.
    step::Styles step;
    for (const grid::Range& r : *targets) {
        auto read = book.range_style_runs(active_sheet, r.first_row, r.first_col, r.last_row, r.last_col);
        if (!read) return read.error();
        step::Restyled area;
        area.sheet = active_sheet;
        area.range = r;
        // Each distinct style is changed once; the runs of one the change
        // leaves as it is are kept, never written.
        std::vector<std::uint32_t> index(read->styles.size(), TAVRINEL_STYLE_RUN_KEEP);
        for (std::size_t i = 0; i < read->styles.size(); ++i) {
            const CellStyle was = CellStyle::from_ffi(read->styles[i]);
            CellStyle now = was;
            change(now);
            if (now == was) continue;
            index[i] = static_cast<std::uint32_t>(area.before.size());
            area.before.push_back(read->styles[i]);
            area.after.push_back(now.to_ffi());
        }
        if (area.before.empty()) continue;
        for (const TavrinelStyleRun& run : read->runs)
            add_run(area.runs, area.cells, run.style < index.size() ? index[run.style] : TAVRINEL_STYLE_RUN_KEEP,
                    run.length);
        step.areas.push_back(std::move(area));
    }
    if (step.areas.empty()) return {};
    auto failed = write_styles(book, step);
    // Recorded even after a failure, so the areas written can be undone.
    if (!step.areas.empty()) push_step(std::move(step));
    return failed;
}

void App::start_brush() {
    grid::Range r = selection();
    r.last_col = std::min(r.last_col, r.first_col + format::BRUSH_COLS - 1);
    r.last_row = std::min(r.last_row, r.first_row + format::BRUSH_ROWS - 1);
    const std::uint32_t width = r.last_col - r.first_col + 1;
    const auto styles = book.range_styles(active_sheet, r.first_row, r.first_col, r.last_row, r.last_col);
    format::Brush b;
    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
        const std::size_t at = std::size_t(row - r.first_row) * width;
        std::vector<CellStyle> line;
        line.reserve(width);
        std::vector<std::string> codes;
        codes.reserve(width);
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
            // An unreadable cell reads as the default style.
            const std::size_t k = at + (col - r.first_col);
            line.push_back(k < styles.size() ? styles[k] : CellStyle{});
            codes.push_back(book.format(active_sheet, row, col));
        }
        b.styles.push_back(std::move(line));
        b.formats.push_back(std::move(codes));
    }
    brush = std::move(b);
}

void App::apply_brush() {
    if (!brush) return;
    // An unpinned brush is used up by this painting, refused or not.
    std::optional<format::Brush> used;
    if (!brush_keep) used.swap(brush);
    const format::Brush& b = used ? *used : *brush;
    auto target = style_target();
    if (!target) {
        say(std::move(target.error()), true);
        return;
    }
    const std::size_t rows = b.styles.size();
    const std::size_t cols = rows ? b.styles[0].size() : 0;
    if (rows == 0 || cols == 0) return;
    const grid::Range& t = *target;
    std::vector<Edit> edits;
    edits.reserve(cells_of(t));
    for (std::uint32_t r = t.first_row; r <= t.last_row; ++r)
        for (std::uint32_t c = t.first_col; c <= t.last_col; ++c) {
            const std::size_t sr = (r - t.first_row) % rows;
            const std::size_t sc = (c - t.first_col) % cols;
            edits.push_back(Edit{
                .format = b.formats[sr][sc], .style = b.styles[sr][sc], .sheet = active_sheet, .row = r, .col = c});
        }
    if (auto failed = apply(std::move(edits))) say(std::move(*failed), true);
}

void App::after_selection_drag() {
    if (brush) {
        apply_brush();
        return;
    }
    if (border_draw_mode > 2) return;
    constexpr std::uint8_t PRESET_OF_MODE[] = {1, 0, 8};  // outline, all borders, none
    if (auto failed = borders(PRESET_OF_MODE[border_draw_mode])) say(std::move(*failed), true);
}

}  // namespace tavrinel_vizaza::app
