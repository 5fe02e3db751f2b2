// Merging and unmerging cells, comments and hyperlinks over the C interface.
#include "tavrinel-ffi/sheet/merges.h"

#include <algorithm>
#include <iterator>

#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/sheets.h"
#include "tavrinel-unicode/props.h"

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;
using tavrinel_calc_xlsx::sheet_layout::Merge;

namespace {

// Bounds are inclusive, so one shared cell is enough: rows 1-3 and 3-5 in a common column meet,
// rows 1-3 and 4-5 do not.
bool meets(const Merge& a, const Merge& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

// Makes an owned copy of the argument, with NULL read as the empty text. No result means text_arg
// has already recorded the message, so callers just return BAD_ARGUMENT.
std::optional<std::string> decoded(const char* text, std::string_view name) {
    auto t = text_arg(text, name);
    if (!t) return std::nullopt;
    return std::string(*t);
}

// A text of white space alone comes out empty, so callers treat it like one not given.
std::optional<std::string> stripped(const char* text) {
    auto t = text_arg(text, "строка / string");
    if (!t) return std::nullopt;
    return std::string(tavrinel_unicode::props::trim_white_space(*t));
}

// Goes through the list in order and gives the first link whose area covers the cell, so any cell
// of a multi-cell link finds it. The pointer is good only until the list changes.
const tavrinel_calc_xlsx::validation::Hyperlink* link_at(const SheetLayout* layout, std::uint32_t row,
                                                         std::uint32_t col) {
    if (layout == nullptr) return nullptr;
    for (const auto& h : layout->hyperlinks)
        if (h.area.contains(row, col)) return &h;
    return nullptr;
}

}  // namespace

extern "C" int tavrinel_book_merge(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                   uint32_t col2) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        // The corners may come in any order: (5, 3) and (2, 7) become rows 2-5 and columns 3-7.
        const Merge m{std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
        // Checking the far corner is enough, as the other corner is no larger in either direction.
        if (!cell_ok(m.last_row, m.last_col)) return render::BAD_ARGUMENT;
        if (row1 == row2 && col1 == col2) {
            render::fail(merges::SINGLE_CELL_TEXT);
            return render::BAD_ARGUMENT;
        }
        // Called for what it does, not for its pointer: it reports a missing sheet and lengthens
        // the side-model list, so that `s.layouts[sheet]` below is within bounds.
        if (b.layout_of(sheet) == nullptr) return render::BAD_ARGUMENT;
        return transact(
            b,
            [&](const TavrinelBook& from) {
                // The edit is made on copies of the stores; this step leaves the book's own side
                // models alone.
                Stores s{from.cell_formats, from.cell_styles, from.layouts};
                auto& list = s.layouts[sheet].merges;
                // An old merge that shares even one cell with the new one is dropped whole, not
                // trimmed, so the new merge overlaps no other in the list. Merging A1:B2 and then
                // B2:C3 leaves only B2:C3.
                std::erase_if(list, [&](const Merge& old) { return meets(old, m); });
                list.push_back(m);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                // Positions are gathered first and cleared afterwards, because set_value changes
                // the very cells the walk is going through.
                std::vector<std::pair<std::uint32_t, std::uint32_t>> covered;
                wb.sheets[sheet].cells.for_each_in(m.first_row, m.first_col, m.last_row, m.last_col,
                                                   [&](std::uint32_t r, std::uint32_t c, const auto&) {
                                                       // The top-left cell keeps its value; the others
                                                       // found in the area are emptied.
                                                       if (r != m.first_row || c != m.first_col)
                                                           covered.emplace_back(r, c);
                                                   });
                for (auto [r, c] : covered) wb.set_value(sheet, r, c, {});
                return std::nullopt;
            },
            true);
    });
}

extern "C" int tavrinel_book_merge_count(const TavrinelBook* book, uint32_t sheet) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<int>(book, 0, [&](const TavrinelBook& b) {
        // A dead or busy handle, a missing sheet and a sheet without a side model all answer 0
        // with no message. The size is capped at INT32_MAX before the cast so that it fits the
        // int.
        const SheetLayout* layout = b.layout_at(sheet);
        return layout ? int(std::min<std::size_t>(layout->merges.size(), INT32_MAX)) : 0;
    });
}

extern "C" int tavrinel_book_merge_at(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t* row1,
                                      uint32_t* col1, uint32_t* row2, uint32_t* col2) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The output pointers are checked before the handle is entered, so a null one is reported even
    // when the handle is not live either.
    if (row1 == nullptr || col1 == nullptr || row2 == nullptr || col2 == nullptr) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        // A sheet that exists but has no side model yet gets the same answer as an index past the
        // end. Valid indexes run from 0 to the count less one, and merging or unmerging can shift
        // them, since merges are erased from the middle and added at the end.
        if (layout == nullptr || index >= layout->merges.size()) {
            render::fail("нет объединения " + std::to_string(index) + " / no merge " + std::to_string(index));
            return render::BAD_ARGUMENT;
        }
        const Merge& m = layout->merges[index];
        *row1 = m.first_row, *col1 = m.first_col, *row2 = m.last_row, *col2 = m.last_col;
        return render::OK;
    });
}

extern "C" int tavrinel_book_unmerge(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        // Protection is asked before anything else, so a refused call leaves the side model and
        // the caches untouched.
        if (int rc = sheet_protect::guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        b.changed();
        // Any cell of a merge names it, not just the top-left one. A cell in no merge removes
        // nothing and still gives OK. The values cleared when the cells were merged do not come
        // back.
        std::erase_if(layout->merges, [&](const Merge& m) { return m.contains(row, col); });
        return render::OK;
    });
}

extern "C" int tavrinel_book_comment_count(const TavrinelBook* book, uint32_t sheet) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // Follows the same rules as tavrinel_book_merge_count: 0 without a message when there is
    // nothing to count, and a size capped to fit the int.
    return book_value<int>(book, 0, [&](const TavrinelBook& b) {
        const SheetLayout* layout = b.layout_at(sheet);
        return layout ? int(std::min<std::size_t>(layout->comments.size(), INT32_MAX)) : 0;
    });
}

extern "C" int tavrinel_book_comment_at(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t* row,
                                        uint32_t* col) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (row == nullptr || col == nullptr) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        if (layout == nullptr || index >= layout->comments.size()) {
            render::fail("нет примечания " + std::to_string(index) + " / no comment " + std::to_string(index));
            return render::BAD_ARGUMENT;
        }
        // The index is a position in the map's own iteration order, so it may name another comment
        // once one is added or removed. The map's key is the (row, column) pair.
        auto it = std::next(layout->comments.begin(), index);
        *row = it->first.first, *col = it->first.second;
        return render::OK;
    });
}

extern "C" int tavrinel_book_comment(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                     int32_t which, char* dst, uint64_t capacity, uint64_t* length) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        const tavrinel_calc_xlsx::comments::Comment* comment = nullptr;
        // The lookup is by exact cell: a comment on the top-left cell of a merge is not found from
        // the merge's other cells.
        if (layout != nullptr)
            if (auto it = layout->comments.find({row, col}); it != layout->comments.end()) comment = &it->second;
        // Checked whether or not the cell has a comment, so a wrong selector does not pass for an
        // empty text.
        if (which != 0 && which != 1) {
            render::fail(merges::COMMENT_WHICH_TEXT);
            return render::BAD_ARGUMENT;
        }
        std::string_view text;
        // 0 selects the text and 1 the author. A cell without a comment gives the empty text and
        // no error. The view points into the side model, so it has to be written out while the
        // handle is still entered.
        if (comment != nullptr) text = which == 0 ? comment->text : comment->author;
        return write_text(text, dst, capacity, length);
    });
}

extern "C" int tavrinel_book_set_comment(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                         const char* text, const char* author) noexcept {
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::allowed(merges::OBJECTS)); rc != render::OK) return rc;
        if (!cell_ok(row, col)) return render::BAD_ARGUMENT;
        // Both texts are decoded before the side model is touched, so a bad author leaves the
        // existing comment in place.
        auto body = decoded(text, "текст / text");
        if (!body) return render::BAD_ARGUMENT;
        auto who = decoded(author, "автор / author");
        if (!who) return render::BAD_ARGUMENT;
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        b.changed();
        // An empty or NULL text deletes the comment whatever the author is, and deleting one that
        // isn't there is still OK. The text is not trimmed, so a single space is stored as a
        // comment.
        if (body->empty())
            layout->comments.erase({row, col});
        else
            layout->comments.insert_or_assign({row, col}, tavrinel_calc_xlsx::comments::Comment{*who, *body});
        return render::OK;
    });
}

extern "C" int tavrinel_book_hyperlink(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                       uint32_t which, char* dst, uint64_t capacity, uint64_t* length) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto* link = link_at(b.layout_at(sheet), row, col);
        // The selector is unsigned, so this one comparison bounds the index into `fields` below.
        if (which > 3) {
            render::fail(merges::LINK_WHICH_TEXT);
            return render::BAD_ARGUMENT;
        }
        std::string_view text;
        if (link != nullptr) {
            // The order of this array is what `which` means to callers: 0 target, 1 location, 2
            // tooltip, 3 display. Reordering it would change the interface.
            const std::optional<std::string>* fields[] = {&link->target, &link->location, &link->tooltip,
                                                          &link->display};
            // A field that isn't set reads as the empty text, just as a cell without a link does.
            if (*fields[which]) text = **fields[which];
        }
        return write_text(text, dst, capacity, length);
    });
}

extern "C" int tavrinel_book_set_hyperlink(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                           const char* target, const char* location, const char* tooltip) noexcept {
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::allowed(merges::INSERT_HYPERLINKS)); rc != render::OK)
            return rc;
        if (!cell_ok(row, col)) return render::BAD_ARGUMENT;
        // All three texts are read before the old link is erased, so one that is not UTF-8 leaves
        // the link as it was.
        auto to = stripped(target);
        if (!to) return render::BAD_ARGUMENT;
        auto at = stripped(location);
        if (!at) return render::BAD_ARGUMENT;
        auto tip = stripped(tooltip);
        if (!tip) return render::BAD_ARGUMENT;
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        b.changed();
        const Merge cell{row, col, row, col};
        // Only a link on exactly this one cell is replaced; one whose area spans several cells
        // stays.
        std::erase_if(layout->hyperlinks, [&](const auto& h) { return h.area == cell; });
        // Without a target and a location the call is a removal, which is complete at this point.
        // A tooltip alone makes no link.
        if (to->empty() && at->empty()) return render::OK;
        tavrinel_calc_xlsx::validation::Hyperlink link;
        link.area = cell;
        // Empty texts leave their fields unset instead of storing empty strings. `display` is not
        // an argument here, so replacing a link drops the display text it had.
        if (!to->empty()) link.target = *to;
        if (!at->empty()) link.location = *at;
        if (!tip->empty()) link.tooltip = *tip;
        layout->hyperlinks.push_back(std::move(link));
        return render::OK;
    });
}
