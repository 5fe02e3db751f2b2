/*
 * Walks a decoded document or workbook and returns the first fault it meets, or nothing. For a
 * document, `Checker` descends through blocks, tables and shapes, looks up each picture, note and
 * comment reference in the document's own maps, and stops at the first fault. For a workbook,
 * `BookChecker` passes rows, columns and areas through a few shared bounds checks that report to
 * `say`, which keeps only the first message. Neither changes what it checks.
 */
#include "tavrinel-ffi/sandbox/check.h"

#include <vector>

#include "tavrinel-text-model/numbering.h"

namespace tavrinel_ffi::sandbox {

namespace {

namespace tm = tavrinel_text_model;

// Borrows the document, which must outlive the checker. One checker serves the whole walk, so a
// fault set in one section makes the later `blocks` calls return at their first block.
struct Checker {
    const tm::Document& doc;
    std::optional<std::string> fault;

    void blocks(const std::vector<tm::Block>& list) {
        for (const auto& block : list) {
            // This test also ends the recursion: after a fault in a nested cell, the remaining
            // cells and blocks are passed over and the message stays.
            if (fault) return;
            if (const auto* p = block.paragraph()) {
                paragraph(*p);
            } else if (const auto* t = block.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) blocks(cell.blocks);
            }
        }
    }

    void paragraph(const tm::Paragraph& p) {
        // Levels count from 0, so a level equal to LEVELS is already refused; a paragraph without
        // numbering passes.
        if (p.props.numbering && p.props.numbering->level >= tm::numbering::Numberer::LEVELS) {
            fault = "уровень списка вне диапазона / list level out of range";
            return;
        }
        for (const auto& item : p.inlines) {
            // Without this test a second bad item in the same paragraph would overwrite the first
            // message.
            if (fault) return;
            std::visit([&](const auto& v) { inline_item(v); }, item.value);
        }
    }

    // The branch is chosen at compile time because the fields read here exist only on certain
    // inline types; a type not named below passes unchecked. References are looked up but not
    // followed, so notes that refer to each other cannot make the walk loop.
    template <class T>
    void inline_item(const T& v) {
        using I = tm::Inline;
        if constexpr (std::is_same_v<T, I::Picture>) {
            if (!doc.media.contains(v.media)) fault = "рисунок без данных / picture without media: " + v.media;
        } else if constexpr (std::is_same_v<T, I::NoteRef>) {
            // The two kinds of note are looked up separately: an endnote reference whose id exists
            // only among the footnotes is a fault. A reference with no id is accepted.
            const auto& notes = v.endnote ? doc.endnotes : doc.footnotes;
            if (v.id && !notes.contains(*v.id)) fault = "сноска без текста / note not found: " + *v.id;
        } else if constexpr (std::is_same_v<T, I::CommentStart> || std::is_same_v<T, I::CommentEnd> ||
                             std::is_same_v<T, I::CommentRef>) {
            if (!doc.comments.contains(v.id)) fault = "примечание не найдено / comment not found: " + v.id;
        } else if constexpr (std::is_same_v<T, I::Shape>) {
            blocks(v.shape->blocks);
        }
    }

    void header_footer(const tm::HeaderFooterSet& set) {
        for (const auto* list : {&set.default_page, &set.first_page, &set.even_page})
            if (*list) blocks(**list);
    }
};

}  // namespace

std::optional<std::string> document_fault(const tm::Document& document) {
    if (document.sections.empty()) return "в документе нет разделов / no sections";
    Checker c{document, std::nullopt};
    for (const auto& section : document.sections) {
        c.blocks(section.blocks);
        c.header_footer(section.headers);
        c.header_footer(section.footers);
    }
    // Note and comment bodies hold blocks too, so they are walked whether or not anything in the
    // text refers to them.
    for (const auto* notes : {&document.footnotes, &document.endnotes})
        for (const auto& [id, list] : *notes) c.blocks(list);
    for (const auto& [id, comment] : document.comments) c.blocks(comment.blocks);
    return c.fault;
}

}  // namespace tavrinel_ffi::sandbox

namespace tavrinel_ffi::sandbox {

namespace {

namespace sl = tavrinel_calc_xlsx::sheet_layout;

// The grid of every sheet.
constexpr std::uint32_t GRID_ROWS = 1'048'576;
// Both limits are counts, while rows and columns are numbered from 0: column 16383 is the last one
// accepted and 16384 is a fault.
constexpr std::uint32_t GRID_COLS = 16'384;

struct BookChecker {
    std::optional<std::string> fault;

    // Later faults are dropped here, so the checks below can run on without testing `fault`
    // themselves.
    void say(std::string what) {
        if (!fault) fault = std::move(what);
    }
    void row(std::uint32_t r, const char* what) {
        if (r >= GRID_ROWS) say(std::string(what) + ": row " + std::to_string(r));
    }
    void col(std::uint32_t c, const char* what) {
        if (c >= GRID_COLS) say(std::string(what) + ": column " + std::to_string(c));
    }
    // Testing only the last corner against the grid is enough: once the corners are in order, the
    // first cannot lie further out. An area of a single cell, with equal corners, is in order.
    void area(const sl::Merge& m, const char* what) {
        if (m.first_row > m.last_row || m.first_col > m.last_col) say(std::string(what) + ": corners out of order");
        row(m.last_row, what);
        col(m.last_col, what);
    }
    template <class List>
    void areas(const List& list, const char* what) {
        for (const auto& m : list) area(m, what);
    }
    template <class Rows>
    void rows(const Rows& keys, const char* what) {
        for (const auto& k : keys) row(key_of(k), what);
    }
    template <class Cols>
    void cols(const Cols& keys, const char* what) {
        for (const auto& k : keys) col(key_of(k), what);
    }
    // The two overloads let `rows` and `cols` take lists of bare indexes as well as maps, where
    // the index is the first half of each pair.
    static std::uint32_t key_of(std::uint32_t k) { return k; }
    template <class P>
    static std::uint32_t key_of(const P& p) {
        return p.first;
    }

    // The label names the kind of setting, not the sheet, and the row and column lists of the
    // outline share one label.
    void layout(const sl::SheetLayout& s) {
        rows(s.row_heights, "row heights");
        rows(s.custom_row_heights, "row heights");
        cols(s.col_widths, "column widths");
        rows(s.hidden_rows, "hidden rows");
        cols(s.hidden_cols, "hidden columns");
        rows(s.row_levels, "outline");
        cols(s.col_levels, "outline");
        rows(s.collapsed_rows, "outline");
        cols(s.collapsed_cols, "outline");
        rows(s.row_breaks, "breaks");
        cols(s.col_breaks, "breaks");
        row(s.frozen.first, "panes");
        col(s.frozen.second, "panes");
        areas(s.merges, "merge");
        if (s.autofilter) area(s.autofilter->area, "autofilter");
        for (const auto& [name, look] : s.table_looks)
            if (look.filter) area(look.filter->area, "table filter");
        for (const auto& r : s.protected_ranges) areas(r.areas, "protected range");
        for (const auto& c : s.cond_formats) areas(c.areas, "conditional format");
        for (const auto& v : s.validations) areas(v.areas, "validation");
        for (const auto& h : s.hyperlinks) area(h.area, "hyperlink");
        for (const auto& [cell, comment] : s.comments) {
            row(cell.first, "comment");
            col(cell.second, "comment");
        }
        if (s.page_setup.print_area) area(*s.page_setup.print_area, "print area");
    }
};

}  // namespace

std::optional<std::string> book_fault(const DecodedBook& book) {
    BookChecker check;
    const std::size_t sheets = book.book.sheets.size();
    // A cell key is sheet, row, column. With 3 sheets the indexes 0 to 2 are valid, and a key on
    // sheet 3 is reported.
    auto key = [&](const CellKey& k, const char* what) {
        if (std::get<0>(k) >= sheets) check.say(std::string(what) + ": sheet " + std::to_string(std::get<0>(k)));
        check.row(std::get<1>(k), what);
        check.col(std::get<2>(k), what);
    };
    for (const auto& [k, code] : book.formats) key(k, "number format");
    for (const auto& [k, style] : book.styles) key(k, "cell style");
    // Fewer layouts than sheets is accepted; only a surplus is a fault.
    if (book.layouts.size() > sheets) check.say("side models: " + std::to_string(book.layouts.size()));
    for (const auto& layout : book.layouts) {
        // Checking within one layout runs to its end, so this is where a fault saves the work of
        // walking the remaining ones.
        if (check.fault) break;
        check.layout(layout);
    }
    return check.fault;
}

}  // namespace tavrinel_ffi::sandbox
