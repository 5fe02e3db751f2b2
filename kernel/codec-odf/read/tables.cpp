/*
 * Turns a table element into the model's grid, rows and cells, expanding repeated columns, rows
 * and cells on the way. `Reader::table` first collects the columns, then walks the rows while
 * carrying vertical merges from each row to the next, and last fills in column widths that are
 * still zero. Cell content and looks come from `table_cell`, which, like the table, column and row
 * code, gets its style properties through the cache in `merged`. Merges have to fit together
 * exactly: an overlap, a gap or a merge running past the last row fails the table. Limits on
 * columns and nesting, and the calls to `spend`, stop the expansion early.
 */
#include "codec-odf/read/tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>

#include "codec-odf/read/reader.h"

#include "tavrinel-base/try.h"

namespace codec_odf::read::tables {

namespace {

constexpr std::string_view GROUPING[] = {
    "table:table-rows",        "table:table-columns",      "table:table-row-group",
    "table:table-header-rows", "table:table-column-group", "table:table-header-columns",
};

}  // namespace

// Appends matches in document order, looking through grouping elements as if they were not there.
// A match is not entered, and neither is an unknown element, so rows of a table nested in a cell
// are not picked up. `header` stays true for everything below a header-rows group, however deep.
std::expected<void, OdtError> children(const tavrinel_xml::Element& table, std::string_view wanted, std::size_t depth,
                                       bool header, std::vector<Item>& out) {
    if (depth > MAX_GROUPING_DEPTH) return std::unexpected(OdtError::structure("слишком глубокая таблица"));
    for (const tavrinel_xml::Element& child : table.elements()) {
        if (child.name == wanted) {
            out.emplace_back(&child, header);
        } else if (std::ranges::find(GROUPING, std::string_view(child.name)) != std::end(GROUPING)) {
            TAVRINEL_TRY(children(child, wanted, depth + 1, header || child.name == "table:table-header-rows", out));
        }
    }
    return {};
}

}  // namespace codec_odf::read::tables

namespace codec_odf::read {

using tavrinel_text_model::CellVAlign;
using tavrinel_text_model::Table;
using tavrinel_text_model::TableCell;
using tavrinel_text_model::TableRow;
using tavrinel_text_model::VMerge;
using tavrinel_xml::Element;

namespace {

constexpr std::uint64_t MAX_COLUMNS = 4096;
constexpr std::uint64_t MAX_ROWS = 200000;
constexpr std::int64_t DEFAULT_TABLE_WIDTH = 5943600;  // 6.5 in

// A merge carried down: its column span and the rows it still covers.
struct Merge {
    std::uint16_t span;
    // At least 1 while stored: a merge on its last row is not carried further.
    std::uint32_t rows;
};

// The attributes of a cell the reader looks at, found in one pass over them
// (the first of a name counts): a table has many cells and few attributes
// on each.
struct CellAttributes {
    // These views point into the cell's own attributes, so this object must not outlive the
    // element or a change to it.
    std::optional<std::string_view> repeated;
    std::optional<std::string_view> spanned;
    std::optional<std::string_view> rows_spanned;
    std::optional<std::string_view> style;
    // Only the presence of the attribute counts; its text is not kept.
    bool formula = false;

    explicit CellAttributes(const Element& cell) {
        using namespace std::string_view_literals;
        for (const auto& [attr, value] : cell.attrs) {
            std::string_view n = attr;
            std::optional<std::string_view>* slot = nullptr;
            if (n == "table:number-columns-repeated"sv) {
                slot = &repeated;
            } else if (n == "table:number-columns-spanned"sv) {
                slot = &spanned;
            } else if (n == "table:number-rows-spanned"sv) {
                slot = &rows_spanned;
            } else if (n == "table:style-name"sv) {
                slot = &style;
            } else if (n == "table:formula"sv) {
                formula = true;
            }
            if (slot && !*slot) *slot = value;
        }
    }
};

}  // namespace

// The cache key leaves out `property`, so a family must always be asked for with the same property
// element, as the callers here do: "table-cell" with "style:table-cell-properties" and so on. The
// result for a style that does not exist is cached as well, so its warning appears once, not for
// every cell that uses it.
std::expected<const Element*, OdtError> Reader::merged(styles::Origin origin, std::string_view family,
                                                       std::optional<std::string_view> name,
                                                       std::string_view property) {
    static const Element none;
    if (!name) return &none;
    auto key = std::tuple(origin, std::string(family), std::string(*name));
    auto at = merged_cache_.find(key);
    if (at != merged_cache_.end()) return &at->second;
    Element result{tavrinel_xml::Name(property)};
    // Asked first because `props` fails on an unknown style, while a table should still load with
    // default looks.
    if (styles.find(origin, family, *name)) {
        TAVRINEL_TRY_SET(result, styles.props(origin, family, *name, property));
    } else {
        warn("Стиль " + std::string(family) + "/" + std::string(*name) +
             " не найден; использовано оформление по умолчанию.");
    }
    return &merged_cache_.emplace(std::move(key), std::move(result)).first->second;
}

std::expected<void, OdtError> Reader::table_cell(const Element& element, std::optional<std::string_view> name,
                                                 styles::Origin origin, std::size_t depth, TableCell& cell) {
    TAVRINEL_TRY(add_child_blocks(element, origin, depth, std::nullopt, cell.blocks));
    // Remembers the style of the last cell looked up, so a run of cells with one style needs
    // neither a map lookup nor a key string built for it.
    SeenCell& seen = last_cell_style_;
    const TableCell* found = nullptr;
    if (name && seen.looks && seen.origin == origin && seen.name == *name) {
        found = seen.looks;
    } else if (name) {
        auto cached = cell_cache_.find(std::pair(origin, std::string(*name)));
        if (cached != cell_cache_.end()) {
            found = &cached->second;
            seen.origin = origin;
            seen.name = *name;
            seen.looks = found;
        }
    }
    if (found) {
        // Copies the four looks one by one, because assigning the whole cell would wipe out the
        // blocks just read into it.
        const TableCell& looks = *found;
        cell.borders = looks.borders;
        cell.fill = looks.fill;
        cell.margins = looks.margins;
        cell.valign = looks.valign;
    } else {
        // For a cell without a style name this is the empty element, so the loop below sets
        // nothing.
        TAVRINEL_LET(props, merged(origin, "table-cell", name, "style:table-cell-properties"));
        // Order matters: a general attribute sets all four sides and a later one can change a
        // single side. As `props` puts the nearer style's attributes last, a child's "fo:border"
        // covers a parent's "fo:border-top", while a child's "fo:border-top" changes just that
        // side of a parent's "fo:border".
        for (const auto& [attr, value] : props->attrs) {
            std::string_view n = attr;
            auto& b = cell.borders;
            auto& m = cell.margins;
            if (n == "fo:border") {
                TAVRINEL_LET(border, styles::border(value));
                b.top = b.left = b.bottom = b.right = border;
            } else if (n == "fo:border-top" || n == "fo:border-left" || n == "fo:border-bottom" ||
                       n == "fo:border-right") {
                TAVRINEL_LET(border, styles::border(value));
                (n == "fo:border-top"      ? b.top
                 : n == "fo:border-left"   ? b.left
                 : n == "fo:border-bottom" ? b.bottom
                                           : b.right) = border;
            } else if (n == "fo:padding") {
                TAVRINEL_LET(padding, styles::length(value));
                m.top = m.left = m.bottom = m.right = padding;
            } else if (n == "fo:padding-top" || n == "fo:padding-left" || n == "fo:padding-bottom" ||
                       n == "fo:padding-right") {
                TAVRINEL_LET(padding, styles::length(value));
                (n == "fo:padding-top"      ? m.top
                 : n == "fo:padding-left"   ? m.left
                 : n == "fo:padding-bottom" ? m.bottom
                                            : m.right) = padding;
            } else if (n == "fo:background-color") {
                TAVRINEL_TRY_SET(cell.fill, styles::color(value));
            } else if (n == "style:vertical-align") {
                cell.valign = value == "middle"   ? CellVAlign::Center
                              : value == "bottom" ? CellVAlign::Bottom
                                                  : CellVAlign::Top;
            } else {
                // Reached only while a style is first worked out, so a named style warns once and
                // not in every cell.
                warn("Свойство ячейки не перенесено: " + std::string(n));
            }
        }
        if (name) {
            // A fresh cell holding nothing but the looks, so the cache does not keep the content
            // of the first cell that had this style. Left and right are stored as written, since
            // `table` mirrors them later and only in its own copy.
            TableCell looks;
            looks.borders = cell.borders;
            looks.fill = cell.fill;
            looks.margins = cell.margins;
            looks.valign = cell.valign;
            seen.origin = origin;
            seen.name = *name;
            seen.looks = &cell_cache_.emplace(std::pair(origin, std::string(*name)), std::move(looks)).first->second;
        }
    }
    return {};
}

std::expected<Table, OdtError> Reader::table(const Element& element, styles::Origin origin, std::size_t depth) {
    Table out;
    bool right_to_left = false;
    // Used only to share out width among columns that have none. The table's own "style:width"
    // takes precedence over the enclosing box, and the constant is the last resort.
    std::int64_t width = box_width.value_or(DEFAULT_TABLE_WIDTH);
    {
        TAVRINEL_LET(props, merged(origin, "table", element.attr("table:style-name"), "style:table-properties"));
        if (auto mode = props->attr("style:writing-mode")) {
            if (*mode == "lr" || *mode == "lr-tb") {
                out.bidi_visual = false;
            } else if (*mode == "rl" || *mode == "rl-tb") {
                out.bidi_visual = true;
                right_to_left = true;
            } else {
                warn("Унаследованное или вертикальное направление колонок таблицы не перенесено.");
            }
        }
        auto align = props->attr("table:align");
        // A missing or unknown alignment counts as left.
        out.align = align == "center"  ? tavrinel_text_model::TableAlign::Center
                    : align == "right" ? tavrinel_text_model::TableAlign::Right
                                       : tavrinel_text_model::TableAlign::Left;
        if (auto indent = props->attr("fo:margin-left")) TAVRINEL_TRY_SET(out.indent, styles::length(*indent));
        if (auto given = props->attr("style:width")) {
            TAVRINEL_LET(w, styles::length(*given));
            width = w.emu;
        }
    }

    std::vector<tables::Item> columns;
    TAVRINEL_TRY(tables::children(element, "table:table-column", 0, false, columns));
    for (const auto& [column, header] : columns) {
        TAVRINEL_LET(repeat, count(column->attrs, "table:number-columns-repeated", MAX_COLUMNS));
        // Called before the grid grows, so an error from it stops a large repeat before memory is
        // taken.
        TAVRINEL_TRY(spend(repeat));
        TAVRINEL_LET(props,
                     merged(origin, "table-column", column->attr("table:style-name"), "style:table-column-properties"));
        // Zero stands for "no width" until the end of the method, so a column explicitly given
        // zero is treated the same way.
        Length w{0};
        if (auto given = props->attr("style:column-width")) TAVRINEL_TRY_SET(w, styles::length(*given));
        if (w.emu < 0) return fail("отрицательная ширина колонки");
        if (column->attr("table:default-cell-style-name")) warn("Стиль ячеек по умолчанию для колонки не перенесён.");
        // Bounds the total over all column elements, not just one repeat: 4000 columns followed by
        // a repeat of 100 fail, a repeat of 96 still fits.
        if (out.grid.size() + repeat > MAX_COLUMNS) return fail("слишком много колонок таблицы");
        out.grid.insert(out.grid.end(), repeat, w);
    }
    // Tells a table without column elements, whose grid comes from its rows without a warning,
    // from one whose rows are longer than its declared columns.
    bool declared = !out.grid.empty();

    std::vector<tables::Item> rows;
    TAVRINEL_TRY(tables::children(element, "table:table-row", 0, false, rows));
    // Merges that reach into the current row from above, keyed by start column. Each row reads
    // this map and builds `next` for the row below; the two are kept apart so that a merge
    // starting in this row is not taken for one from above.
    std::map<std::uint64_t, Merge> active;
    std::uint64_t grid_width = 0;
    for (const auto& [row_element, header] : rows) {
        TAVRINEL_LET(repeat, count(row_element->attrs, "table:number-rows-repeated", MAX_ROWS));
        TAVRINEL_LET(props,
                     merged(origin, "table-row", row_element->attr("table:style-name"), "style:table-row-properties"));
        // Holds what all copies of a repeated row share; the cells are added to each copy.
        TableRow shape;
        if (header) shape.header = true;
        if (auto keep = props->attr("fo:keep-together")) {
            if (*keep == "always")
                shape.cant_split = true;
            else if (*keep == "auto")
                shape.cant_split = false;
            else
                return fail("неверный fo:keep-together строки");
        }
        // An exact height wins over a minimum one when both are given; the flag records which it
        // was.
        if (auto exact = props->attr("style:row-height")) {
            TAVRINEL_LET(h, styles::length(*exact));
            shape.height = tavrinel_text_model::RowHeight{h, true};
        } else if (auto least = props->attr("style:min-row-height")) {
            TAVRINEL_LET(h, styles::length(*least));
            shape.height = tavrinel_text_model::RowHeight{h, false};
        }
        // Each copy is read from the element again rather than duplicated, because the merge state
        // differs between copies. Two repeated rows under a cell spanning three rows use up its
        // second and third row in turn.
        for (std::uint64_t copy = 0; copy < repeat; ++copy) {
            TAVRINEL_TRY(spend());
            TableRow row = shape;
            row.cells.reserve(row_element->children.size());
            // `position` is the next free grid column, and `remainder` the number of covered cells
            // still owed to the horizontal span just placed. A cell spanning 3 columns moves
            // `position` by 3 at once and leaves 2 covered cells to be consumed without output.
            std::uint64_t position = 0;
            std::uint64_t remainder = 0;
            std::map<std::uint64_t, Merge> next;
            std::set<std::uint64_t> continued;
            for (const Element& child : row_element->elements()) {
                std::string_view kind = child.name;
                bool covered = kind == std::string_view("table:covered-table-cell");
                if (!covered && kind != std::string_view("table:table-cell")) {
                    warn("Элемент таблицы не перенесён: " + std::string(kind));
                    continue;
                }
                const CellAttributes attrs(child);
                TAVRINEL_LET(times, count_value(attrs.repeated, "table:number-columns-repeated", MAX_COLUMNS));
                for (std::uint64_t place = 0; place < times; ++place) {
                    TAVRINEL_TRY(spend());
                    if (covered) {
                        // Belongs to a span already counted in this row, so it adds neither a cell
                        // nor a column.
                        if (remainder > 0) {
                            --remainder;
                            continue;
                        }
                        if (position >= MAX_COLUMNS) return fail("слишком много колонок таблицы");
                        // A covered cell that no horizontal span accounts for must be the first
                        // column of a merge from above. Starting anywhere else inside that merge
                        // finds no entry and fails.
                        auto merge = active.find(position);
                        if (merge == active.end()) return fail("покрытая ячейка без начала объединения");
                        continued.insert(position);
                        TableCell cell;
                        cell.span = merge->second.span;
                        cell.vmerge = VMerge::Continue;
                        row.cells.push_back(std::move(cell));
                        // A cell spanning 3 rows is stored with 2 left; the second row stores 1,
                        // and the third stores nothing, which ends the merge.
                        if (merge->second.rows > 1) next[position] = {merge->second.span, merge->second.rows - 1};
                        position += merge->second.span;
                        // The first covered cell has become the continuation, so a merge 3 columns
                        // wide expects 2 more.
                        remainder = merge->second.span - 1;
                        continue;
                    }
                    if (remainder > 0) return fail("объединение таблицы перекрывает заполненную ячейку");
                    if (position >= MAX_COLUMNS) return fail("слишком много колонок таблицы");
                    TAVRINEL_LET(span, count_value(attrs.spanned, "table:number-columns-spanned", MAX_COLUMNS));
                    TAVRINEL_LET(down, count_value(attrs.rows_spanned, "table:number-rows-spanned", MAX_ROWS));
                    if (position + span > MAX_COLUMNS) return fail("перекрывающиеся объединения таблицы");
                    // Merges are keyed by start column and never overlap one
                    // another, so only the one starting last before the end
                    // can reach into these columns.
                    auto above = active.lower_bound(position + span);
                    // For example, at position 2 with span 3 the end is 5. A merge from above that
                    // starts at 1 and is 2 wide reaches column 3, which is beyond 2, so the two
                    // overlap; one that is 1 wide ends at 2 and is fine.
                    if (above != active.begin() && std::prev(above)->first + std::prev(above)->second.span > position) {
                        return fail("перекрывающиеся объединения таблицы");
                    }
                    TableCell& cell = row.cells.emplace_back();
                    TAVRINEL_TRY(table_cell(child, attrs.style, origin, depth + 1, cell));
                    if (attrs.formula) warn("Формулы таблиц Duver загружены как отображаемый текст без пересчёта.");
                    // Done after `table_cell` has filled its cache, so the same style used in a
                    // left-to-right table still gets its sides as written.
                    if (right_to_left) {
                        std::swap(cell.margins.left, cell.margins.right);
                        std::swap(cell.borders.left, cell.borders.right);
                    }
                    // The check against MAX_COLUMNS above keeps the span at 4096 or less, so it
                    // fits 16 bits.
                    cell.span = static_cast<std::uint16_t>(span);
                    if (down > 1) {
                        cell.vmerge = VMerge::Restart;
                        next[position] = {static_cast<std::uint16_t>(span), static_cast<std::uint32_t>(down - 1)};
                    }
                    position += span;
                    remainder = span - 1;
                }
            }
            // The row ended before all covered cells of its last span were seen.
            if (remainder > 0) return fail("неполное объединение таблицы");
            // Every merge from above must have been continued in this row; one that was skipped
            // would otherwise vanish without its remaining rows.
            for (const auto& [start, merge] : active) {
                if (!continued.contains(start)) return fail("неполное объединение таблицы");
            }
            grid_width = std::max(grid_width, position);
            active = std::move(next);
            out.rows.push_back(std::move(row));
        }
        // Frees the row's parsed content once its last copy is built; any earlier and later copies
        // would come out empty. Swapping with an empty vector gives back the storage too, which
        // clearing need not do. The row element itself stays, so the pointers in `rows` remain
        // valid.
        if (free_body_rows && origin == styles::CONTENT_PART)
            std::vector<tavrinel_xml::Node>().swap(const_cast<Element*>(row_element)->children);
    }
    // A cell spanning 3 rows that starts in the last but one row still has 1 row left here and
    // fails.
    if (!active.empty()) return fail("объединение выходит за последнюю строку");
    // LibreOffice writes rows longer than their columns and grows the grid.
    if (declared && out.grid.size() < grid_width)
        warn("Строка таблицы длиннее сетки колонок; сетка дополнена колонками без ширины.");
    // Added columns get zero, so the loop below gives them a width as well.
    if (out.grid.size() < grid_width) out.grid.resize(grid_width, Length{0});

    bool approximated = false;
    for (Length& w : out.grid) {
        if (w.emu != 0) continue;
        // Each column without a width gets an equal share of the full table width, whatever the
        // other columns take: 5943600 over 4 columns gives 1485900. An empty grid never reaches
        // the division.
        double points = static_cast<double>(width) / Length::emu_per_point / static_cast<double>(out.grid.size());
        double emu = std::round(points * Length::emu_per_point);
        // Clamped first, because converting a double outside the 64-bit range to an integer is
        // undefined.
        w.emu = emu >= 9.2e18 ? INT64_MAX : emu <= -9.2e18 ? INT64_MIN : static_cast<std::int64_t>(emu);
        approximated = true;
    }
    if (approximated) warn("Ширина колонок без абсолютного размера рассчитана приблизительно.");
    return out;
}

}  // namespace codec_odf::read
