// Page setup, headers and footers, manual breaks and print ranges.
#include "tavrinel-ffi/sheet/sheet_print/setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::sheet::print {

namespace xp = tavrinel_calc_xlsx::print;

namespace {

constexpr double MM_PER_INCH = 25.4;
// Inch margins this close to the defaults are the defaults.
constexpr double DEFAULT_TOLERANCE = 0.0005;

}  // namespace

// Scales by a power of ten, rounds and scales back: 17.8 mm is 0.700787 inch, which at four places
// becomes 7007.87, then 7008, then 0.7008.
double round_to(double value, double places) {
    const double f = std::pow(10.0, places);
    return std::round(value * f) / f;
}

// Checks run in the order scale, margins, area, and the first failure returns its message with no
// setup built. The stored setup holds inches while the record holds millimetres; to_record is the
// way back.
std::expected<PageSetup, std::string> to_setup(const TavrinelPageSetup& r) {
    // Zero is a value of its own beside the range, so 0, 10 and 400 pass while 9 and 401 are
    // refused.
    if (r.scale != 0 && (r.scale < 10 || r.scale > 400))
        return std::unexpected("scale 10–400 или 0 / scale 10–400 or 0");
    const double mm[6] = {r.margin_left_mm,   r.margin_right_mm,  r.margin_top_mm,
                          r.margin_bottom_mm, r.margin_header_mm, r.margin_footer_mm};
    // The finite test has to be there: NaN compares false with both limits and would otherwise
    // pass as a margin.
    for (double m : mm)
        if (!std::isfinite(m) || m < 0 || m > MAX_MARGIN_MM) return std::unexpected("поля 0–500 мм / margins 0–500 mm");
    PageSetup s;
    // The corners may come in either order. Only the far one is compared with the limits, which
    // relies on `normalised` having put the larger row and column in r2 and c2. Indexes count from
    // zero, so MAX_ROWS itself is already outside.
    if (r.has_print_area) {
        const auto area = normalised(r.area_first_row, r.area_first_col, r.area_last_row, r.area_last_col);
        if (area.r2 >= MAX_ROWS || area.c2 >= MAX_COLS)
            return std::unexpected("область печати вне листа / print area out of the sheet");
        s.print_area = tavrinel_calc_xlsx::sheet_layout::Merge{area.r1, area.c1, area.r2, area.c2};
    }
    xp::Margins inches{};
    bool defaults = true;
    for (std::size_t i = 0; i < 6; ++i) {
        // Minus zero is zero.
        inches[i] = round_to(mm[i] / MM_PER_INCH, 4) + 0.0;
        // A default read out through to_record is off by at most 0.005 mm, about 0.0002 inch, and
        // the rounding above adds at most 0.00005. Both together stay under the tolerance, so
        // reading a setup and writing it back does not turn default margins into stored ones.
        defaults = defaults && std::fabs(inches[i] - xp::DEFAULT_MARGINS[i]) < DEFAULT_TOLERANCE;
    }
    // Margins are stored as a set of six or not at all: one side away from its default stores the
    // other five too.
    if (!defaults) s.margins = inches;
    s.landscape = r.landscape != 0;
    s.grid_lines = r.grid_lines != 0;
    s.headings = r.headings != 0;
    s.horizontal_centered = r.center_horizontally != 0;
    s.vertical_centered = r.center_vertically != 0;
    s.paper_size = r.paper_size;
    s.scale = r.scale;
    // The side model keeps the counts only while fitting (their presence is the
    // flag); off, they are read back as 1 × 1 whatever was given.
    if (r.fit_to_page) s.fit = std::pair{r.fit_width, r.fit_height};
    return s;
}

TavrinelPageSetup to_record(const PageSetup& s) {
    TavrinelPageSetup r;
    // Clears what the lines below may leave unset, such as the four area corners when there is no
    // print area.
    std::memset(&r, 0, sizeof r);
    r.landscape = s.landscape;
    r.fit_to_page = s.fit.has_value();
    r.grid_lines = s.grid_lines;
    r.headings = s.headings;
    r.center_horizontally = s.horizontal_centered;
    r.center_vertically = s.vertical_centered;
    r.paper_size = s.paper_size;
    r.scale = s.scale;
    r.fit_width = s.fit ? s.fit->first : 1;
    r.fit_height = s.fit ? s.fit->second : 1;
    const xp::Margins& in = s.margins ? *s.margins : xp::DEFAULT_MARGINS;
    // The order left, right, top, bottom, header, footer has to match the array in to_setup, since
    // both are paired with the stored margins by index alone.
    double* mm[6] = {&r.margin_left_mm,   &r.margin_right_mm,  &r.margin_top_mm,
                     &r.margin_bottom_mm, &r.margin_header_mm, &r.margin_footer_mm};
    // 2540 is hundredths of a millimetre per inch, so the result has two decimals: 0.75 inch gives
    // 1905 and then 19.05 mm.
    for (std::size_t i = 0; i < 6; ++i) *mm[i] = std::round(in[i] * 2540) / 100;
    if (s.print_area) {
        r.has_print_area = 1;
        r.area_first_row = s.print_area->first_row;
        r.area_first_col = s.print_area->first_col;
        r.area_last_row = s.print_area->last_row;
        r.area_last_col = s.print_area->last_col;
    }
    return r;
}

}  // namespace tavrinel_ffi::sheet::print

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
namespace sp = tavrinel_ffi::sheet::print;

namespace {

constexpr char WHICH_TEXT[] = "which 0 или 1 / which 0 or 1";

// A sheet without a layout reads as a default-constructed setup, one constant shared by such
// sheets, so readers need no null check. The reference otherwise points into the book and must not
// outlive the call that took it.
const sp::PageSetup& setup_at(const TavrinelBook& b, std::uint32_t sheet) {
    static const sp::PageSetup none;
    const SheetLayout* layout = b.layout_at(sheet);
    return layout ? layout->page_setup : none;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which equals the number of
// code points only in valid UTF-8; the caller therefore validates first. The two bytes C3 A9 count
// as one.
std::size_t scalars(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The sheet's own name first, then the workbook's.
std::string range_name_text(const Workbook& wb, std::uint32_t sheet, std::string_view name) {
    // The text is printed from the parsed expression. A name that holds no expression reads as
    // empty, the same as a name that is not there.
    const auto* found = tavrinel_calc::eval::find_name(wb.names, std::size_t{sheet}, name);
    return found && found->expr ? tavrinel_calc::print::print(*found->expr) : std::string();
}

// Defines the sheet's name with `text`, or removes it for the empty text.
std::optional<std::string> put_range_name(Workbook& wb, std::uint32_t sheet, std::string_view name,
                                          std::string_view text) {
    // The return value carries the refusal: nullopt means done, a string is the message for the
    // caller to report.
    if (text.empty()) {
        wb.remove_name(name, std::size_t{sheet});
        return std::nullopt;
    }
    if (auto done = wb.define_name(std::string(name), std::size_t{sheet}, text); !done) return done.error().message;
    return std::nullopt;
}

}  // namespace

extern "C" int tavrinel_book_page_setup(const TavrinelBook* book, uint32_t sheet, TavrinelPageSetup* out) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The pointer is checked before the handle, and the record is written only after the sheet has
    // passed, so a refused call leaves the caller's record as it was.
    if (out == nullptr) {
        render::fail(NULL_OUT_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        *out = sp::to_record(setup_at(b, sheet));
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_page_setup(TavrinelBook* book, uint32_t sheet,
                                            const TavrinelPageSetup* setup) noexcept {
    if (setup == nullptr) {
        render::fail("setup NULL / null setup");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        auto next = sp::to_setup(*setup);
        if (!next) {
            render::fail(next.error());
            return render::BAD_ARGUMENT;
        }
        // to_setup knows nothing of headers and footers, so without this line each change of page
        // setup would wipe them. It moves them out of the stored setup, and so must come after the
        // last refusal: returning between here and the assignment would lose the texts.
        next->header_footer = std::move(layout->page_setup.header_footer);
        b.changed();
        layout->page_setup = std::move(*next);
        return render::OK;
    });
}

extern "C" int tavrinel_book_header_footer(const TavrinelBook* book, uint32_t sheet, uint32_t which, char* dst,
                                           uint64_t capacity, uint64_t* out_len) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (which > 1) {
            render::fail(WHICH_TEXT);
            return render::BAD_ARGUMENT;
        }
        // Zero picks the header and one the footer; they are the two texts this interface reads
        // and writes.
        const auto& hf = setup_at(b, sheet).header_footer;
        return write_text(which == 0 ? hf.odd_header : hf.odd_footer, dst, capacity, out_len);
    });
}

extern "C" int tavrinel_book_set_header_footer(TavrinelBook* book, uint32_t sheet, uint32_t which,
                                               const char* text) noexcept {
    // The text is judged before the handle.
    const std::string_view given = text ? std::string_view(text) : std::string_view();
    // Validation has to precede the length check, which counts code points by their lead bytes. A
    // null text has become an empty one by now and clears the header or footer.
    if (!tavrinel_unicode::utf::valid_utf8(given)) {
        render::fail(PATH_NOT_UTF8_TEXT);
        return render::BAD_ARGUMENT;
    }
    // The limit is in code points, not bytes: 255 Cyrillic letters take 510 bytes and still fit.
    if (scalars(given) > sp::MAX_HEADER_CHARS) {
        render::fail("до 255 знаков, как в Excel / up to 255 chars");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        if (which > 1) {
            render::fail(WHICH_TEXT);
            return render::BAD_ARGUMENT;
        }
        b.changed();
        // What is stored is a copy, because `given` only views the caller's buffer.
        auto& hf = layout->page_setup.header_footer;
        (which == 0 ? hf.odd_header : hf.odd_footer) = std::string(given);
        return render::OK;
    });
}

extern "C" int tavrinel_book_page_breaks(const TavrinelBook* book, uint32_t sheet, uint8_t rows, uint32_t* out,
                                         uint64_t capacity, uint64_t* out_count) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // A null `out` is accepted with zero capacity, so a caller can ask for the count first and
    // then come back with a large enough array.
    if (out_count == nullptr || (out == nullptr && capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        *out_count = 0;
        // No layout means no manual breaks, which is a success with a count of zero.
        if (layout == nullptr) return render::OK;
        const std::set<std::uint32_t>& breaks = rows ? layout->row_breaks : layout->col_breaks;
        *out_count = breaks.size();
        std::uint64_t k = 0;
        // The count above is the full number even if the array is smaller: with 5 breaks and a
        // capacity of 2, the two lowest are written in ascending order and the count says 5.
        for (auto it = breaks.begin(); it != breaks.end() && k < capacity; ++it) out[k++] = *it;
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_page_breaks(TavrinelBook* book, uint32_t sheet, uint8_t rows, const uint32_t* list,
                                             uint64_t count) noexcept {
    // The list is judged before the handle.
    if (list == nullptr && count > 0) {
        render::fail("breaks NULL / null breaks");
        return render::BAD_ARGUMENT;
    }
    // Accepted values run from 1 to limit - 1; zero and the limit itself are refused.
    const std::uint32_t limit = rows ? MAX_ROWS : MAX_COLS;
    for (std::uint64_t k = 0; k < count; ++k)
        if (list[k] < 1 || list[k] >= limit) {
            render::fail("разрыв " + std::to_string(list[k]) + " вне 1.." + std::to_string(limit) +
                         " / break out of range");
            return render::BAD_ARGUMENT;
        }
    // The set sorts the list and drops duplicates before the size is judged, so 2000 entries with
    // 1000 distinct values pass. A null list with a zero count gives an empty set, which clears
    // the breaks.
    std::set<std::uint32_t> breaks(list, list + count);
    if (breaks.size() > sp::MAX_BREAKS) {
        render::fail("не больше 1026 разрывов, как в Excel / at most 1026 breaks");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        // The new set replaces the old one for that direction and is not merged with it; the other
        // direction keeps its breaks.
        b.changed();
        (rows ? layout->row_breaks : layout->col_breaks) = std::move(breaks);
        return render::OK;
    });
}

extern "C" int tavrinel_book_print_ranges(const TavrinelBook* book, uint32_t sheet, uint32_t kind, char* dst,
                                          uint64_t capacity, uint64_t* out_len) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (kind > 1) {
            render::fail("invalid print range kind");
            return render::BAD_ARGUMENT;
        }
        // The text comes from the defined names in the workbook, not from the single area kept in
        // the page setup, so it can hold several areas.
        const std::string text =
            range_name_text(b.workbook, sheet, kind == 0 ? sp::PRINT_AREA_NAME : sp::PRINT_TITLES_NAME);
        return write_text(text, dst, capacity, out_len);
    });
}

extern "C" int tavrinel_book_set_print_ranges(TavrinelBook* book, uint32_t sheet, const char* area,
                                              const char* titles) noexcept {
    // The texts are judged before the handle.
    auto area_text = path_arg(area);
    if (!area_text) return render::BAD_ARGUMENT;
    auto titles_text = path_arg(titles);
    if (!titles_text) return render::BAD_ARGUMENT;
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        const std::string_view a = tavrinel_unicode::props::trim_white_space(*area_text);
        const std::string_view t = tavrinel_unicode::props::trim_white_space(*titles_text);
        // This reference points into the workbook that is replaced further down, so it may be used
        // only before that assignment.
        const std::string& name = b.workbook.sheets[sheet].name;
        // A text that is blank after trimming is handed over as absent, not as an empty range to
        // parse.
        auto parsed = tavrinel_calc_xlsx::print_ranges::PrintRanges::parse(
            a.empty() ? std::nullopt : std::optional(a), t.empty() ? std::nullopt : std::optional(t), name);
        if (!parsed) {
            render::fail(parsed.error());
            return render::BAD_ARGUMENT;
        }
        if (parsed->areas.size() > sp::MAX_PRINT_AREAS) {
            render::fail("too many print areas");
            return render::BAD_ARGUMENT;
        }
        const auto [area_name, titles_name] = parsed->names(name);
        // Both names are put into a copy, so that if the titles are refused after the area was
        // accepted, the book still has its old pair.
        Workbook copy = b.workbook;
        if (auto refused = put_range_name(copy, sheet, sp::PRINT_AREA_NAME, area_name)) {
            render::fail(*refused);
            return render::BAD_ARGUMENT;
        }
        if (auto refused = put_range_name(copy, sheet, sp::PRINT_TITLES_NAME, titles_name)) {
            render::fail(*refused);
            return render::BAD_ARGUMENT;
        }
        // The copy is recalculated before it takes the workbook's place, so the book does not hold
        // the new names beside values computed with the old ones.
        copy.recalc();
        b.changed();
        b.workbook = std::move(copy);
        // The page setup has room for one area and takes the first; the defined name carries the
        // full list. No areas clears it.
        layout->page_setup.print_area = parsed->areas.empty() ? std::nullopt : std::optional(parsed->areas.front());
        return render::OK;
    });
}

// A null `area` removes the print area; otherwise it points to four indexes: first row, first
// column, last row, last column. The print titles are left alone.
extern "C" int tavrinel_book_replace_print_area(TavrinelBook* book, uint32_t sheet, const uint32_t* area) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        // The detour through a record gives the new area the same corner ordering and bounds check
        // as a full setup. Only print_area is taken from the result, so the rounding of margins on
        // the way does not reach the stored setup.
        TavrinelPageSetup record = sp::to_record(layout->page_setup);
        // With a null `area` the old corners stay in the record, but to_setup reads them only when
        // this flag is set.
        record.has_print_area = area != nullptr;
        if (area) {
            record.area_first_row = area[0];
            record.area_first_col = area[1];
            record.area_last_row = area[2];
            record.area_last_col = area[3];
        }
        auto checked = sp::to_setup(record);
        if (!checked) {
            render::fail(checked.error());
            return render::BAD_ARGUMENT;
        }
        const std::string& name = b.workbook.sheets[sheet].name;
        // One name changes here, so no copy of the workbook is made. The stored area follows only
        // after the name was accepted, which keeps the two in step when it is refused.
        if (auto text = checked->print_area_text(name)) {
            if (auto refused = put_range_name(b.workbook, sheet, sp::PRINT_AREA_NAME, *text)) {
                render::fail(*refused);
                return render::BAD_ARGUMENT;
            }
        } else {
            b.workbook.remove_name(sp::PRINT_AREA_NAME, std::size_t{sheet});
        }
        b.changed();
        b.recalc_now();
        layout->page_setup.print_area = checked->print_area;
        return render::OK;
    });
}
