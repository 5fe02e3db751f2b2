/*
 * Lays out tables as rows of cell boxes, and cell contents as slices stacked from the top.
 * `table_rows` and `layout_cell_blocks` call each other for nested tables, with `depth` ending the
 * recursion. Cells keep positions relative to their row and slices relative to their cell's
 * content, so nothing here knows the page; `row_items` later turns a finished row into drawable
 * items. The table's style stays on the context's stack while its rows are laid out.
 */
#include "tavrinel-layout/tables/table_layout.h"

#include <algorithm>

#include "tavrinel-layout/boxes/para_boxes.h"

namespace tavrinel_layout::document {

namespace {

using tavrinel_text_model::Paragraph;
using tavrinel_text_model::TableCell;
using tavrinel_text_model::TableRow;
using tavrinel_text_model::VMerge;
using tavrinel_text_model::styles::CellMargins;
using tavrinel_text_model::styles::TableBorders;
using Side = std::optional<std::optional<Border>>;

struct TableLook {
    TableBorders borders;
    CellMargins margins;
};

// A side has three states: not given, given as no border, and given as a border. Only the first
// leaves the earlier value alone, so a later style can also take a border away.
void overlay_side(Side& into, const Side& from) {
    if (from) into = from;
}

void overlay_margin(std::optional<Length>& into, const std::optional<Length>& from) {
    if (from) into = from;
}

void overlay(TableLook& look, const std::optional<TableBorders>& b, const std::optional<CellMargins>& m) {
    if (b) {
        overlay_side(look.borders.top, b->top);
        overlay_side(look.borders.left, b->left);
        overlay_side(look.borders.bottom, b->bottom);
        overlay_side(look.borders.right, b->right);
        overlay_side(look.borders.inside_h, b->inside_h);
        overlay_side(look.borders.inside_v, b->inside_v);
    }
    if (m) {
        overlay_margin(look.margins.top, m->top);
        overlay_margin(look.margins.left, m->left);
        overlay_margin(look.margins.bottom, m->bottom);
        overlay_margin(look.margins.right, m->right);
    }
}

// The most derived style wins, the table's own values over all of them.
TableLook table_look(const Ctx& ctx, const Table& table, const std::optional<std::string>& style) {
    // Each overlay replaces just the values it gives, so the order decides: the style chain first,
    // the table's own settings last.
    TableLook look;
    if (style)
        for (const auto* s : ctx.doc.styles.chain(*style)) overlay(look, s->table_borders, s->cell_margins);
    overlay(look, *table.borders, table.cell_margins);
    return look;
}

// The grid's widths, or equal columns computed rather than stored: a hostile
// row of 16-bit spans may ask for millions of them.
struct Columns {
    std::vector<std::int64_t> widths;
    std::uint64_t count = 0;
    std::int64_t equal = 0;

    // The widths of columns [from, to), cut at the last column.
    std::int64_t sum(std::uint64_t from, std::uint64_t to) const {
        // Spans may run past the grid. With 3 equal columns of 300, `sum(1, 5)` covers columns 1
        // and 2 and gives 600, and a range starting at column 3 gives 0.
        to = std::min(to, count);
        if (from >= to) return 0;
        if (widths.empty()) return static_cast<std::int64_t>(to - from) * equal;
        std::int64_t s = 0;
        for (std::uint64_t c = from; c < to; ++c) s += widths[c];
        return s;
    }
};

Columns column_widths(const Table& table, std::int64_t available) {
    Columns cols;
    bool positive = false;
    for (Length w : table.grid) {
        cols.widths.push_back(std::max<std::int64_t>(w.emu, 0));
        positive |= w.emu > 0;
    }
    // One positive width is enough to use the grid as it stands; its zero or negative columns then
    // stay at 0.
    if (positive) {
        cols.count = cols.widths.size();
        return cols;
    }
    cols.widths.clear();
    // Starting at 1 keeps the division below valid for a table without rows or cells. A widest row
    // with spans 1 and 2 gives 3 columns, each 300 when 900 is available.
    std::uint64_t n = 1;
    for (const TableRow& row : table.rows) {
        std::uint64_t sum = 0;
        for (const TableCell& cell : row.cells) sum += cell.span == 0 ? 1 : cell.span;
        n = std::max(n, sum);
    }
    cols.count = n;
    cols.equal = div_round(available, static_cast<std::int64_t>(n));
    return cols;
}

std::optional<Border> side(const Side& own, const Side& fallback) {
    // A cell that states "no border" returns here with none and does not fall through to the
    // table's border.
    if (own) return *own;
    return fallback ? *fallback : std::nullopt;
}

Length margin(const std::optional<Length>& own, const std::optional<Length>& table, std::int64_t fallback) {
    const std::optional<Length>& v = own ? own : table;
    // A given margin of 0 counts as given, and a negative one becomes 0. The fallback serves only
    // when neither cell nor table sets one.
    return Length{v ? std::max<std::int64_t>(v->emu, 0) : fallback};
}

bool continues_at(const TableRow* row, std::uint64_t column) {
    if (!row) return false;
    const std::vector<std::uint64_t> starts = tavrinel_text_model::cell_columns(*row);
    // A merge carries on only through a cell that starts at exactly this column. With cells
    // starting at 0 and 2, asking for column 1 finds nothing, even though the first cell covers
    // it.
    for (std::size_t i = 0; i < starts.size(); ++i)
        if (starts[i] == column) return row->cells[i].vmerge == VMerge::Continue;
    return false;
}

// Pushes the table's style for as long as the object lives. The destructor pops it on every way
// out, so after a nested table the outer table's style is on top again.
struct TableScope {
    const Ctx& ctx;
    TableScope(const Ctx& c, std::optional<std::string> style) : ctx(c) {
        ctx.table_styles.borrow()->push_back(std::move(style));
    }
    ~TableScope() { ctx.table_styles.borrow()->pop_back(); }
};

void clip_above(std::vector<PageItem>& items, std::int64_t top) {
    std::erase_if(items, [&](PageItem& item) { return !clip_inline_image(item, Length{top}); });
}

}  // namespace

std::vector<RowBox> table_rows(const Ctx& ctx, const Table& table, Length width, std::size_t depth) {
    // An empty `only` means every row is laid out, and the empty function means no call before
    // each.
    return table_rows(ctx, table, width, depth, {}, {});
}

std::vector<RowBox> table_rows(const Ctx& ctx, const Table& table, Length width, std::size_t depth,
                               const std::vector<bool>& only, const std::function<void(std::size_t row)>& before_row) {
    const std::optional<std::string> style = ctx.table_style_id(table);
    TableScope scope(ctx, style);
    const TableLook look = table_look(ctx, table, style);
    const Columns cols = column_widths(table, width.emu);
    const std::int64_t table_width = cols.sum(0, cols.count);
    const bool rtl = table.bidi_visual.value_or(false);
    const std::uint64_t last_col = cols.count;

    std::vector<RowBox> rows;
    rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // A row left out still gets an empty box, so row numbers match those of `table.rows`.
        // `before_row` is not called for it.
        if (!only.empty() && (r >= only.size() || !only[r])) {
            rows.emplace_back();
            continue;
        }
        if (before_row) before_row(r);
        const TableRow& row = table.rows[r];
        const TableRow* next = r + 1 < table.rows.size() ? &table.rows[r + 1] : nullptr;
        RowBox box;
        std::uint64_t column = row.grid_before;
        // `x` and `column` follow the table's logical order, also right to left; mirroring is done
        // per cell further down.
        std::int64_t x = cols.sum(0, column);
        std::int64_t needed = 0;
        for (const TableCell& cell : row.cells) {
            const std::uint64_t span = cell.span == 0 ? 1 : cell.span;
            std::int64_t w = cols.sum(column, column + span);
            // A cell wholly past the grid has no column width. It takes its own stated width, or
            // else a quarter of the table's: 250 for a table of 1000.
            if (w <= 0) w = cell.width ? cell.width->emu : div_round(width.emu, 4);
            CellBox cb;
            cb.width = Length{w};
            cb.margin_top = margin(cell.margins.top, look.margins.top, 0);
            cb.margin_bottom = margin(cell.margins.bottom, look.margins.bottom, 0);
            cb.margin_left = margin(cell.margins.left, look.margins.left, DEFAULT_CELL_MARGIN);
            cb.margin_right = margin(cell.margins.right, look.margins.right, DEFAULT_CELL_MARGIN);
            const bool continued = cell.vmerge == VMerge::Continue;
            // A cell that continues a merge from above gets no content, so its height comes from
            // its margins alone. The cell that starts the merge counts its whole content towards
            // its own row.
            if (!continued) {
                // Margins wider than the cell would leave a negative width for the text, so the
                // content width has a floor.
                const std::int64_t content = std::max(w - cb.margin_left.emu - cb.margin_right.emu, MIN_CONTENT_WIDTH);
                CellBlocks laid = layout_cell_blocks(ctx, cell.blocks, Length{content}, depth);
                cb.slices = std::move(laid.slices);
                cb.content_height = laid.height;
            }
            // Between two merged cells the lower one drops its top border and the upper one its
            // bottom, which leaves no line across the merged area.
            const bool merges_below = continues_at(next, column);
            cb.top =
                continued ? std::nullopt : side(cell.borders.top, r == 0 ? look.borders.top : look.borders.inside_h);
            cb.bottom = merges_below ? std::nullopt
                                     : side(cell.borders.bottom, next ? look.borders.inside_h : look.borders.bottom);
            cb.left = side(cell.borders.left, column == 0 ? look.borders.left : look.borders.inside_v);
            cb.right = side(cell.borders.right, column + span < last_col ? look.borders.inside_v : look.borders.right);
            // Free space is worked out from one row's height, which is not the height of the
            // merged cell, so a cell merging downwards stays aligned to the top.
            cb.valign = merges_below ? 0 : static_cast<std::uint8_t>(cell.valign);
            cb.shading = cell.fill;
            cb.x = Length{x};
            // Sides were chosen by logical column, so they are swapped afterwards. In a table 900
            // wide the first cell, at 0 and 300 wide, moves to 900 - (0 + 300) = 600.
            if (rtl) {
                std::swap(cb.left, cb.right);
                std::swap(cb.margin_left, cb.margin_right);
                cb.x = Length{table_width - (x + w)};
            }
            needed = std::max(needed, cb.margin_top.emu + cb.content_height.emu + cb.margin_bottom.emu);
            x += w;
            column += span;
            box.cells.push_back(std::move(cb));
        }
        box.height = Length{needed};
        // With 500 needed and 400 asked for, an exact height gives 400 and lets the content run
        // over, while a minimum gives 500.
        if (row.height) {
            if (row.height->exact)
                box.height = row.height->value, box.exact = true;
            else
                box.height = Length{std::max(needed, row.height->value.emu)};
        }
        box.cant_split = ctx.doc.styles.row_cant_split(
            table.style ? tavrinel_text_model::styles::StyleId(*table.style) : std::nullopt, row.cant_split);
        rows.push_back(std::move(box));
    }
    return rows;
}

CellBlocks layout_cell_blocks(const Ctx& ctx, std::span<const Block> blocks, Length width, std::size_t depth) {
    CellBlocks out;
    std::int64_t y = 0;
    // The last paragraph box, for spacing; none at the start and after a table.
    struct Previous {
        std::optional<std::string> style;
        std::int64_t space_after = 0;
        bool contextual = false;
    };
    std::optional<Previous> prev;
    std::vector<ParaBox> boxes;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (const Paragraph* p = blocks[i].paragraph()) {
            const Paragraph* before = i > 0 ? blocks[i - 1].paragraph() : nullptr;
            const Paragraph* after = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
            // Neighbouring paragraphs with equal borders form one group: the top edge is drawn at
            // the first and the bottom edge at the last. A table in between ends the group, as
            // `before` or `after` is then null.
            const auto borders = ctx.resolve_para_with(p->style, nullptr, *p).borders;
            const bool border_top =
                !before || ctx.resolve_para_with(before->style, nullptr, *before).borders != borders;
            const bool border_bottom =
                !after || ctx.resolve_para_with(after->style, nullptr, *after).borders != borders;
            para_boxes(boxes, ctx, *p, width, border_top, border_bottom, before, after);
            for (ParaBox& box : boxes) {
                std::int64_t gap = box.space_before.emu;
                // Spacing between paragraphs is the larger of the two, not their sum: 10 after and
                // 6 before give 10. If both share a style and the first has contextual spacing,
                // its 10 counts as 0 and the gap is 6.
                if (prev) {
                    const bool same = prev->style == box.style;
                    const std::int64_t a = same && prev->contextual ? 0 : prev->space_after;
                    const std::int64_t b = same && box.contextual_spacing ? 0 : box.space_before.emu;
                    gap = std::max(a, b);
                }
                const std::int64_t content_top = y;
                y += gap;
                for (std::size_t l = 0; l < box.lines.size(); ++l) {
                    LineBox& line = box.lines[l];
                    // The limit is the top of this box's space, measured from the line. After a
                    // gap of 6 it is -6 for the first line and -26 for the second if the first is
                    // 20 high, so an image cannot reach into the content above.
                    clip_above(line.items, content_top - y);
                    CellSlice slice{std::move(line.items), std::move(line.notes), {}, Length{y}, line.height};
                    // Floats belong to the box as a whole and go with its first line, so they are
                    // handed over once.
                    if (l == 0) slice.floats = std::move(box.floats);
                    y += line.height.emu;
                    out.slices.push_back(std::move(slice));
                }
                prev = Previous{box.style, box.space_after.emu, box.contextual_spacing};
            }
        } else if (const Table* table = blocks[i].table()) {
            // A table nested too deeply yields no slices and takes no height; `prev` stays as it
            // was.
            if (depth >= MAX_TABLE_DEPTH) continue;
            // A table does not share spacing with its neighbours. The space after the paragraph is
            // used up here, and with `prev` reset the next paragraph's space before counts in
            // full.
            if (prev) y += prev->space_after;
            prev.reset();
            std::vector<RowBox> rows = table_rows(ctx, *table, width, depth + 1);
            std::size_t header_count = 0;
            // Header rows count only as an unbroken run from the top; one marked further down is
            // an ordinary row.
            while (header_count < table->rows.size() && header_count < rows.size() &&
                   table->rows[header_count].header.value_or(false))
                ++header_count;
            // The headers are copied before the loop moves the rows out, which would leave nothing
            // to copy. The body rows share this one copy, and the header rows themselves carry an
            // empty list.
            auto headers = std::make_shared<const std::vector<RowBox>>(rows.begin(), rows.begin() + header_count);
            auto none = std::make_shared<const std::vector<RowBox>>();
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const Length height = rows[r].height;
                out.slices.push_back(CellSlice{
                    NestedRow{std::move(rows[r]), r < header_count ? none : headers}, {}, {}, Length{y}, height});
                y += height.emu;
            }
        }
    }
    // The last paragraph's space after belongs to the height, so a cell grows by it.
    if (prev) y += prev->space_after;
    out.height = Length{y};
    return out;
}

std::vector<PageItem> row_items(const RowBox& row) {
    std::vector<PageItem> out;
    // All shading goes in before any content, so one cell's fill cannot cover what a neighbour's
    // content draws beyond its own edge.
    for (const CellBox& cell : row.cells)
        if (cell.shading) out.push_back(Rect{cell.x, {}, cell.width, row.height, *cell.shading});
    for (const CellBox& cell : row.cells) {
        // In a row of exact height the content may be taller than the room. Free space is then 0
        // and the content starts at the top margin, whatever the alignment.
        const std::int64_t free = std::max<std::int64_t>(
            row.height.emu - (cell.margin_top.emu + cell.margin_bottom.emu + cell.content_height.emu), 0);
        // With 5 free, 0 stays at the top, 1 moves down by (5 + 1) / 2 = 3, and any other value
        // moves down by all 5.
        const std::int64_t offset = cell.valign == 0 ? 0 : cell.valign == 1 ? (free + 1) / 2 : free;
        const std::int64_t ox = cell.x.emu + cell.margin_left.emu, oy = cell.margin_top.emu + offset;
        for (const CellSlice& slice : cell.slices) {
            const std::size_t first = out.size();
            if (const auto* items = std::get_if<std::vector<PageItem>>(&slice.content))
                out.insert(out.end(), items->begin(), items->end());
            else {
                std::vector<PageItem> nested = row_items(std::get<NestedRow>(slice.content).row);
                out.insert(out.end(), std::make_move_iterator(nested.begin()), std::make_move_iterator(nested.end()));
            }
            for (std::size_t i = first; i < out.size(); ++i) translate(out[i], Length{ox}, Length{oy + slice.y.emu});
        }
    }
    // Borders come last so that they are drawn over shading and content.
    push_borders(row.cells, row.height, out);
    return out;
}

void push_borders(const std::vector<CellBox>& cells, Length row_height, std::vector<PageItem>& out) {
    // Lines start at the cell's edge and grow right or down. A cell at 300 that is 300 wide has
    // its right line at 600, just where a neighbour starting at 600 puts its left one, so the two
    // overlap instead of lying side by side.
    for (const CellBox& c : cells) {
        if (c.top) out.push_back(Rect{c.x, {}, c.width, c.top->width, c.top->color});
        if (c.bottom) out.push_back(Rect{c.x, row_height, c.width, c.bottom->width, c.bottom->color});
        if (c.left) out.push_back(Rect{c.x, {}, c.left->width, row_height, c.left->color});
        if (c.right) out.push_back(Rect{Length{c.x.emu + c.width.emu}, {}, c.right->width, row_height, c.right->color});
    }
}

}  // namespace tavrinel_layout::document
