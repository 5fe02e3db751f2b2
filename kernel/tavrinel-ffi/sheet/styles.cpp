// The look of cells and the geometry of a sheet over the C interface.
#include "tavrinel-ffi/sheet/styles.h"

#include <cmath>
#include <cstring>

#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::sheet::styles {

namespace {

namespace xs = tavrinel_calc_xlsx::style;

// These bits are the meaning of the record's flags word. to_record and from_record must use the
// same positions, or a record read from one cell and written to another would change its look.
// HAS_COLOR and HAS_FILL tell black (0) apart from no colour at all, since both leave 0 in the
// colour field.
constexpr std::uint32_t BOLD = 1u << 0, ITALIC = 1u << 1, UNDERLINE = 1u << 2, STRIKE = 1u << 3, WRAP = 1u << 4,
                        HAS_COLOR = 1u << 5, HAS_FILL = 1u << 6;
// from_record masks incoming colours with this, so the top byte of a caller's 32-bit value is
// dropped: 0xFF102030 is kept as 0x102030.
constexpr std::uint32_t RGB = 0xFFFFFF;
// The length of the record's font field, its closing zero included. A name therefore has at most
// 63 bytes on the way out, while from_record also takes a field filled to all 64 with no zero.
constexpr std::size_t FONT_BYTES = 64;

}  // namespace

TavrinelCellStyle to_record(const CellStyle& s) {
    TavrinelCellStyle r;
    // Clearing the whole record zeroes the padding and the unused tail of the font field too, and
    // it supplies the zero that ends a copied name.
    std::memset(&r, 0, sizeof r);
    // Every kind of underline is reduced to one bit here, and from_record turns that bit into a
    // single underline. Reading a style and writing it back keeps the fact of an underline, not
    // its kind.
    r.flags = (s.bold ? BOLD : 0) | (s.italic ? ITALIC : 0) | (s.underline != xs::Underline::None ? UNDERLINE : 0) |
              (s.strike ? STRIKE : 0) | (s.wrap ? WRAP : 0) | (s.font_color ? HAS_COLOR : 0) | (s.fill ? HAS_FILL : 0);
    r.color = s.font_color.value_or(0);
    r.fill = s.fill.value_or(0);
    // A size of 0 stands for "no size of its own"; from_record reads it back the same way and
    // leaves font_size unset.
    r.size = s.font_size.value_or(0);
    r.h_align = static_cast<std::uint8_t>(s.halign);
    r.v_align = static_cast<std::uint8_t>(s.valign);
    r.indent = s.indent;
    for (std::size_t i = 0; i < 4; ++i) {
        r.border_style[i] = static_cast<std::uint8_t>(s.borders[i].style);
        r.border_color[i] = s.borders[i].color;
    }
    if (s.font_name) {
        const std::string& name = *s.font_name;
        // One byte is held back for the closing zero. The step back below runs only when the name
        // was really cut: 32 two-byte Cyrillic letters make 64 bytes, the cut lands at 63 inside
        // the last letter, and n drops to 62, which leaves 31 whole letters.
        std::size_t n = std::min(name.size(), FONT_BYTES - 1);
        // Never half a character.
        while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
        std::memcpy(r.font, name.data(), n);
    }
    return r;
}

// Input is either refused or brought into range. A bad typeface or an alignment outside its enum
// refuses the whole record, while an oversized font or indent is clamped and an unknown line style
// becomes no line. The protection flags are not part of the record, so the result has their
// defaults until store_style restores them.
std::optional<CellStyle> from_record(const TavrinelCellStyle& r) {
    CellStyle s;
    const void* nul = std::memchr(r.font, 0, FONT_BYTES);
    // The search is bounded by the field, so a name that fills it without a zero is taken at its
    // full 64 bytes and never read past the end.
    const std::size_t n = nul ? static_cast<const char*>(nul) - r.font : FONT_BYTES;
    const std::string_view font(r.font, n);
    if (!tavrinel_unicode::utf::valid_utf8(font)) {
        render::fail("гарнитура не UTF-8 / typeface is not UTF-8");
        return std::nullopt;
    }
    if (!font.empty()) s.font_name = std::string(font);
    if (r.size != 0) s.font_size = std::min(r.size, MAX_FONT_SIZE);
    // The range is tested before the cast below, because the byte comes from the caller and could
    // otherwise yield an enum value that has no name.
    if (r.h_align > 7) {
        render::fail("h_align вне 0–7 / out of range");
        return std::nullopt;
    }
    if (r.v_align > 4) {
        render::fail("v_align вне 0–4 / out of range");
        return std::nullopt;
    }
    s.halign = static_cast<xs::HAlign>(r.h_align);
    s.valign = static_cast<xs::VAlign>(r.v_align);
    s.indent = std::min(r.indent, MAX_INDENT);
    for (std::size_t i = 0; i < 4; ++i) {
        // An out-of-range line style does not refuse the record: 14 and above read as no line, and
        // the colour beside it is still stored.
        s.borders[i].style =
            r.border_style[i] > 13 ? xs::LineStyle::None : static_cast<xs::LineStyle>(r.border_style[i]);
        s.borders[i].color = r.border_color[i] & RGB;
    }
    s.bold = (r.flags & BOLD) != 0;
    s.italic = (r.flags & ITALIC) != 0;
    s.underline = (r.flags & UNDERLINE) != 0 ? xs::Underline::Single : xs::Underline::None;
    s.strike = (r.flags & STRIKE) != 0;
    s.wrap = (r.flags & WRAP) != 0;
    // The colour field counts only when its flag is set. A record with a non-zero color but no
    // HAS_COLOR bit gives a style without a font colour.
    if (r.flags & HAS_COLOR) s.font_color = r.color & RGB;
    if (r.flags & HAS_FILL) s.fill = r.fill & RGB;
    return s;
}

// All or nothing: the first record refused ends the conversion and the styles built so far are
// dropped, so a caller never applies half a list. A count of 0 gives an empty list, which differs
// from the empty optional of a refusal.
std::optional<std::vector<CellStyle>> from_records(const TavrinelCellStyle* records, std::uint64_t count) {
    std::vector<CellStyle> looks;
    looks.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto look = from_record(records[i]);
        if (!look) return std::nullopt;
        looks.push_back(std::move(*look));
    }
    return looks;
}

bool general(std::string_view code) {
    constexpr std::string_view G = "general";
    if (code.size() != G.size()) return false;
    for (std::size_t i = 0; i < G.size(); ++i) {
        char c = code[i];
        // Only ASCII letters are folded, by hand, so the result does not depend on the process
        // locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != G[i]) return false;
    }
    return true;
}

void store_style(TavrinelBook& b, const CellKey& key, const CellStyle& look) {
    // One search serves all three outcomes: the iterator is the entry to change or erase, or else
    // the place in front of which a new key belongs, passed on as the insertion hint.
    auto it = b.cell_styles.lower_bound(key);
    const bool held = it != b.cell_styles.end() && it->first == key;
    CellStyle next = look;
    // The cell's own flags must be copied before the default test below. With a default look on an
    // unlocked cell, next is then not default and the entry stays; tested the other way round,
    // clearing the formatting would silently lock the cell again.
    if (held) {
        next.unlocked = it->second.unlocked;
        next.hidden = it->second.hidden;
    }
    // Default styles are not stored, so a missing entry and a default look mean the same to
    // readers, and clearing a range shrinks the map.
    if (next.is_default()) {
        if (held) b.cell_styles.erase(it);
    } else if (held) {
        it->second = std::move(next);
    } else {
        b.cell_styles.emplace_hint(it, key, std::move(next));
    }
}

void store_format(TavrinelBook& b, const CellKey& key, std::string_view code) {
    if (code.empty() || general(code))
        b.cell_formats.erase(key);
    else
        b.cell_formats.insert_or_assign(key, std::string(code));
}

// Looks for the column's own width first, then for what the sheet gives its other columns. A sheet
// without a layout shows the built-in default.
double col_width(const SheetLayout* layout, std::uint32_t col) {
    if (layout == nullptr) return DEFAULT_WIDTH;
    if (auto it = layout->col_widths.find(col); it != layout->col_widths.end()) return it->second;
    return other_col_width(layout);
}

double other_col_width(const SheetLayout* layout) {
    if (layout == nullptr) return DEFAULT_WIDTH;
    // An explicit default width wins over the base digit count; the count is turned into a width
    // only when no default is given.
    if (layout->default_col_width) return *layout->default_col_width;
    if (layout->base_col_width) {
        // b digits of 7 pixels and 5 of padding, up to a multiple of 8 pixels.
        const double b = *layout->base_col_width;
        // For b = 8 the text needs 7*8+5 = 61 pixels, rounded up to 64. The line below takes off
        // the padding and divides by 7, (64-5)/7 = 8.4286, kept to two decimals as 8.43, the same
        // value as DEFAULT_WIDTH.
        const double px = std::ceil((7 * b + 5) / 8) * 8;
        return std::round((px - 5) / 7 * 100) / 100;
    }
    return DEFAULT_WIDTH;
}

double row_height(const SheetLayout* layout, std::uint32_t row) {
    if (layout == nullptr) return DEFAULT_HEIGHT;
    // Only heights set by hand are consulted. The measured heights in row_heights play no part, so
    // a row without a custom height reports the sheet's default.
    if (auto it = layout->custom_row_heights.find(row); it != layout->custom_row_heights.end()) return it->second;
    return layout->default_row_height.value_or(DEFAULT_HEIGHT);
}

}  // namespace tavrinel_ffi::sheet::styles

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;

namespace {

// The record of a cell with no stored style: all zeros, so no flags, no size and an empty font
// name. It is built once and shared by the single-cell and the range readers, so both describe an
// unstyled cell alike.
const TavrinelCellStyle& blank_record() {
    static const TavrinelCellStyle blank = [] {
        TavrinelCellStyle r;
        std::memset(&r, 0, sizeof r);
        return r;
    }();
    return blank;
}

TavrinelCellStyle record_of(const TavrinelBook& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    auto it = b.cell_styles.find(CellKey{sheet, row, col});
    return it == b.cell_styles.end() ? blank_record() : styles::to_record(it->second);
}

// Drops the band [lo, hi] of an index map in one pass.
template <class Map>
void drop_band(Map& map, std::uint32_t lo, std::uint32_t hi) {
    // Both ends belong to the band. Returning nothing drops an entry and returning the same index
    // keeps it in place, so a band of 2 to 4 takes out 2, 3 and 4 and leaves 1 and 5 where they
    // were.
    map.rekey([&](std::uint32_t k) -> std::optional<std::uint32_t> {
        if (k >= lo && k <= hi) return std::nullopt;
        return k;
    });
}

}  // namespace

extern "C" int tavrinel_book_cell_style(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                        TavrinelCellStyle* out) noexcept {
    if (out == nullptr) {
        render::fail(NULL_OUT_TEXT);
        return render::BAD_ARGUMENT;
    }
    const ReadScope read = cell_read(sheet, row, col, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        *out = record_of(b, sheet, row, col);
        return render::OK;
    });
}

extern "C" int tavrinel_book_range_styles(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                          uint32_t row2, uint32_t col2, TavrinelCellStyle* out,
                                          uint64_t capacity) noexcept {
    const ReadScope read = cell_read(sheet, row1, col1, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // The corners may come in any order. After this r2 and c2 are the larger ones, so the
        // single cell_ok test below covers the whole rectangle.
        const Rect r = normalised(row1, col1, row2, col2);
        if (!cell_ok(r.r2, r.c2)) return render::BAD_ARGUMENT;
        const std::uint64_t count = r.cells();
        // Nothing is written unless the whole rectangle fits; a short buffer is refused with the
        // needed count in the message instead of being partly filled.
        if (out == nullptr || capacity < count) {
            render::fail("буфер " + std::to_string(capacity) + ", нужно " + std::to_string(count) +
                         " / buffer too small");
            return render::BAD_ARGUMENT;
        }
        // Blank first, then each row's entries: a sparse sheet costs a lookup per row.
        const std::uint64_t width = r.c2 - r.c1 + 1;
        // The output is row by row, without gaps. For rows 1–3 and columns 1–2 the width is 2, and
        // the cell at row 2, column 2 lands at (2-1)*2 + (2-1) = 3.
        for (std::uint64_t k = 0; k < count; ++k) out[k] = blank_record();
        for (std::uint32_t row = r.r1; row <= r.r2; ++row) {
            // Keys sort by sheet, row and column, so one row's entries between c1 and c2 lie
            // together. The search starts anew for each row to jump over entries that lie outside
            // the rectangle's columns.
            auto it = b.cell_styles.lower_bound(CellKey{sheet, row, r.c1});
            for (; it != b.cell_styles.end() && it->first <= CellKey{sheet, row, r.c2}; ++it)
                out[(row - r.r1) * width + (std::get<2>(it->first) - r.c1)] = styles::to_record(it->second);
        }
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_cell_style(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                            uint32_t row2, uint32_t col2, const TavrinelCellStyle* style) noexcept {
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        // Every refusal, from protection to a bad record, comes before changed() and before the
        // first store, so a refused call leaves the cells as they were.
        if (int rc = sheet_protect::guard(b, sheet, Action::allowed(styles::FORMAT_CELLS)); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const Rect r = normalised(row1, col1, row2, col2);
        if (!cell_ok(r.r2, r.c2)) return render::BAD_ARGUMENT;
        if (r.cells() > MAX_RANGE_CELLS) {
            render::fail(RANGE_TOO_LARGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        // A null style leaves this at the default look, which makes the call clear the formatting
        // of the range. Cells with protection flags of their own keep an entry for them.
        CellStyle look;
        if (style != nullptr) {
            auto converted = styles::from_record(*style);
            if (!converted) return render::BAD_ARGUMENT;
            look = std::move(*converted);
        }
        b.changed();
        // The rows are measured afresh; custom heights stay.
        if (sheet < b.layouts.size()) drop_band(b.layouts[sheet].row_heights, r.r1, r.r2);
        for (std::uint32_t row = r.r1; row <= r.r2; ++row)
            for (std::uint32_t col = r.c1; col <= r.c2; ++col) styles::store_style(b, CellKey{sheet, row, col}, look);
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_format(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                        const char* code) noexcept {
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::allowed(styles::FORMAT_CELLS)); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        const CellKey key{sheet, row, col};
        // Null, an empty code and "General" all end with no entry for the cell. Null is handled
        // apart because there is no text to check.
        if (code == nullptr) {
            b.changed();
            b.cell_formats.erase(key);
            return render::OK;
        }
        auto text = text_arg(code, "формат / format");
        if (!text) return render::BAD_ARGUMENT;
        b.changed();
        styles::store_format(b, key, *text);
        return render::OK;
    });
}

extern "C" int tavrinel_book_col_width(const TavrinelBook* book, uint32_t sheet, uint32_t col, double* width) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (width == nullptr) {
        render::fail("width NULL / null width");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        // Row 0 only fills the other argument of cell_ok, so that the test is about the column
        // alone.
        if (!sheet_ok(b, sheet) || !cell_ok(0, col)) return render::BAD_ARGUMENT;
        *width = styles::col_width(b.layout_at(sheet), col);
        return render::OK;
    });
}

extern "C" int tavrinel_book_col_widths(const TavrinelBook* book, uint32_t sheet, double* other_width, uint32_t* cols,
                                        double* widths, uint64_t capacity, uint64_t* out_count) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The arrays may be null only when capacity is 0, which lets a caller ask for the count first,
    // allocate, and call again.
    if (other_width == nullptr || out_count == nullptr || (capacity > 0 && (cols == nullptr || widths == nullptr))) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        *other_width = styles::other_col_width(layout);
        *out_count = 0;
        // Both outputs are already set here: a sheet without a layout reports the default width
        // and a count of 0.
        if (layout == nullptr) return render::OK;
        std::uint64_t k = 0;
        for (const auto& [col, width] : layout->col_widths) {
            // Only a damaged side model holds a key past the sheet.
            if (col >= MAX_COLS) continue;
            // Counting goes on after the arrays are full. With five widths and a capacity of 3,
            // three are written and out_count says 5, so the caller can tell that the list was
            // cut.
            if (k < capacity) {
                cols[k] = col;
                widths[k] = width;
            }
            ++k;
        }
        *out_count = k;
        return render::OK;
    });
}

extern "C" int tavrinel_book_row_height(const TavrinelBook* book, uint32_t sheet, uint32_t row,
                                        double* height) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (height == nullptr) {
        render::fail("height NULL / null height");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, 0)) return render::BAD_ARGUMENT;
        *height = styles::row_height(b.layout_at(sheet), row);
        return render::OK;
    });
}

namespace {

// Both size setters: guard, the larger index, the value, the side model.
template <class Store>
int set_sizes(TavrinelBook* book, std::uint32_t sheet, std::uint32_t a, std::uint32_t z, double value, bool rows,
              Store store) {
    return book_call(book, [&](TavrinelBook& b) {
        // The flag rows picks everything that differs between the two setters: the permission bit,
        // the axis checked against the sheet, the limit and the message. What is stored is left to
        // the callback.
        const std::uint32_t bit = rows ? styles::FORMAT_ROWS : styles::FORMAT_COLUMNS;
        if (int rc = sheet_protect::guard(b, sheet, Action::allowed(bit)); rc != render::OK) return rc;
        const std::uint32_t lo = std::min(a, z), hi = std::max(a, z);
        // Checking hi is enough because lo is never larger: 5 and 2 become lo = 2, hi = 5.
        if (!(rows ? cell_ok(hi, 0) : cell_ok(0, hi))) return render::BAD_ARGUMENT;
        const double limit = rows ? styles::MAX_HEIGHT : styles::MAX_WIDTH;
        // A NaN compares false with any limit, so it needs the isfinite test. Finite negative
        // values pass on purpose: the callbacks take them as a request to remove the sizes.
        if (!std::isfinite(value) || value > limit) {
            render::fail(rows ? "высота 0–409 / height 0–409" : "ширина 0–255 / width 0–255");
            return render::BAD_ARGUMENT;
        }
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        b.changed();
        store(*layout, lo, hi, value);
        return render::OK;
    });
}

}  // namespace

extern "C" int tavrinel_book_set_col_width(TavrinelBook* book, uint32_t sheet, uint32_t col1, uint32_t col2,
                                           double width) noexcept {
    const HeldScope held;
    return set_sizes(book, sheet, col1, col2, width, false,
                     [](SheetLayout& l, std::uint32_t lo, std::uint32_t hi, double w) {
                         // A negative width removes the columns' own entries, after which
                         // col_width falls back to other_col_width. Zero is different: it is
                         // stored as the column's width.
                         if (w < 0) return drop_band(l.col_widths, lo, hi);
                         for (std::uint32_t c = lo; c <= hi; ++c) l.col_widths.insert_or_assign(c, w);
                     });
}

extern "C" int tavrinel_book_set_row_height(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t row2,
                                            double height) noexcept {
    const HeldScope held;
    return set_sizes(book, sheet, row1, row2, height, true,
                     [](SheetLayout& l, std::uint32_t lo, std::uint32_t hi, double h) {
                         // Only the custom heights are dropped here; the rows then report the
                         // sheet's default height again.
                         if (h < 0) return drop_band(l.custom_row_heights, lo, hi);
                         for (std::uint32_t r = lo; r <= hi; ++r) l.custom_row_heights.insert_or_assign(r, h);
                     });
}

extern "C" int tavrinel_book_freeze(const TavrinelBook* book, uint32_t sheet, uint32_t* rows, uint32_t* cols) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (rows == nullptr || cols == nullptr) {
        render::fail("rows/cols NULL / null rows/cols");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // The pair holds rows first and columns second, the order tavrinel_book_set_freeze writes.
        // Without a layout both outputs are 0, meaning nothing is frozen.
        const SheetLayout* layout = b.layout_at(sheet);
        *rows = layout ? layout->frozen.first : 0;
        *cols = layout ? layout->frozen.second : 0;
        return render::OK;
    });
}

extern "C" int tavrinel_book_gridlines(const TavrinelBook* book, uint32_t sheet, uint8_t* shown) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (shown == nullptr) {
        render::fail("shown NULL / null shown");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // A sheet without a layout counts as showing its gridlines, so the answer is 0 only where
        // a layout turns them off.
        const SheetLayout* layout = b.layout_at(sheet);
        *shown = layout == nullptr || layout->show_gridlines ? 1 : 0;
        return render::OK;
    });
}

// A view setting, as freezing is: no edit of the sheet, allowed under protection.
extern "C" int tavrinel_book_set_gridlines(TavrinelBook* book, uint32_t sheet, uint8_t shown) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        // The book is marked as changed only when the flag really flips, so setting the current
        // state again leaves no trace.
        if (layout->show_gridlines != (shown != 0)) b.changed();
        layout->show_gridlines = shown != 0;
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_freeze(TavrinelBook* book, uint32_t sheet, uint32_t rows, uint32_t cols) noexcept {
    const HeldScope held;
    // The bound is strict, so the last row and the last column can never be part of the frozen
    // area. Passing 0 and 0 unfreezes the sheet.
    if (rows >= MAX_ROWS || cols >= MAX_COLS) {
        render::fail("закрепление вне листа / freeze out of the sheet");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        b.changed();
        layout->frozen = {rows, cols};
        return render::OK;
    });
}
