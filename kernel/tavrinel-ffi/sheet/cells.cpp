// Typing into cells and reading them back: edit and displayed texts,
// values, dates, format codes, the used range, sheet names, recalculation.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <expected>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc/eval/chain.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/numfmt.h"
#include "tavrinel-ffi/runtime/cancel.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_print/text.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"

namespace tavrinel_ffi::sheet {

namespace {

using tavrinel_calc::value::Value;
namespace date = tavrinel_calc::date;

// Stands in for a cell with no format code of its own. It views a literal, so a view of it
// returned by format_of stays valid for the life of the program.
constexpr std::string_view GENERAL = "General";
// The kind of a formula a block read gives as waiting for a held recalculation.
constexpr std::int32_t WAITING_KIND = 5;
// Serials from here on lie past 9999-12-31.
constexpr double SERIAL_END = 2958466;
// Days between the 1900 and 1904 date systems' day zero.
constexpr std::int64_t OFFSET_1904 = 1462;

// Reduces a spilled or array result to the one value a single cell can show. An array with no
// elements gives a default Value, and anything that is not an array passes through unchanged.
Value first_of(Value v) {
    if (v.is_array()) {
        const auto& a = v.array();
        return a.values.empty() ? Value() : a.values.front();
    }
    return v;
}

// The kind and number the C interface gives for a value.
void value_kind(const Value& v, std::int32_t& kind, double& number) {
    // Both outputs are written on every path, so callers need not clear them first. Text gives
    // number 0, since its characters travel through the text calls. Whatever is not a number,
    // text, boolean or error ends as kind 0, which is why callers reduce arrays with first_of
    // before coming here.
    switch (v.kind()) {
        case Value::Kind::Number:
            kind = 1, number = v.number();
            break;
        case Value::Kind::Text:
            kind = 2, number = 0;
            break;
        case Value::Kind::Bool:
            kind = 3, number = v.boolean() ? 1 : 0;
            break;
        case Value::Kind::Error:
            // The number is the error enumerator's own numeric value, so renumbering that
            // enumeration changes what callers of the C interface receive.
            kind = 4, number = static_cast<double>(v.error());
            break;
        default:
            kind = 0, number = 0;
            break;
    }
}

// Below this a whole number shows and edits as its plain digits.
constexpr double PLAIN_WHOLE_END = 1e10;

// NaN and the infinities fail the first comparison, so a later cast to an integer sees a small
// finite value. 9999999999 passes; 10000000000 and 2.5 do not.
bool plain_whole(double x) {
    return std::fabs(x) < PLAIN_WHOLE_END && x == std::trunc(x);
}

// A typed whole number below 1e10 under no format code: General shows ten
// significant digits and the edit text fifteen, so both are its digits,
// written into `digits` without making a format ready. None otherwise.
std::optional<std::string_view> plain_digits(const tavrinel_calc::book::Cell* cell, const Value& first, bool has_code,
                                             char (&digits)[24]) {
    // A formula cell is left out because its edit text is the formula, not its result. A null
    // `cell` is left out too: its value may come from another cell's spill, and then there is
    // nothing of its own to edit.
    if (has_code || !cell || cell->formula || !first.is_number() || !plain_whole(first.number())) return std::nullopt;
    // The magnitude is below 1e10, so the cast is exact and the digits with a sign take at most 11
    // characters; the 24-byte buffer cannot run out, and the error code is not looked at. The
    // returned view points into `digits`, so the caller's array must outlive it. -42.0 gives
    // "-42", and negative zero gives "0".
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(first.number())).ptr;
    return std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// The checks every range read makes before its first cell: a known sheet, a
// rectangle inside the sheet and under the range cap, and room for it.
bool range_fits(const TavrinelBook& b, std::uint32_t sheet, const Rect& r, std::uint64_t capacity) {
    // Checking the bottom right corner is enough for the whole rectangle, because callers pass
    // corners already put in order by normalised. This also runs before callers index
    // `workbook.sheets` or size a vector by the range.
    if (!sheet_ok(b, sheet) || !cell_ok(r.r2, r.c2)) return false;
    const std::uint64_t count = r.cells();
    if (count > MAX_RANGE_CELLS) {
        render::fail(RANGE_TOO_LARGE_TEXT);
        return false;
    }
    // Capacity is counted in cells, not bytes. A larger buffer than needed is accepted; a smaller
    // one is refused outright rather than filled in part.
    if (capacity < count) {
        render::fail("буфер " + std::to_string(capacity) + " ячеек, нужно " + std::to_string(count) +
                     " / buffer too small");
        return false;
    }
    return true;
}

// What every typed input checks before it is stored, in this order: the
// sheet's protection, the sheet and cell (and a target the call reads, if
// any), and the input text. The text, or the code to give.
std::expected<std::string_view, int> typed_input(const TavrinelBook& b, std::uint32_t sheet, std::uint32_t row,
                                                 std::uint32_t col, const char* input,
                                                 std::optional<std::pair<std::uint32_t, std::uint32_t>> target = {}) {
    using sheet_protect::Action;
    // The cell is passed as a rectangle of one cell. The guard's own code is handed on unchanged,
    // so a caller can tell a protected sheet from a bad argument.
    if (int rc = sheet_protect::guard(b, sheet, Action::cells_of({row, col, row, col})); rc != render::OK)
        return std::unexpected(rc);
    // The target has no sheet of its own: it is taken to lie on the sheet typed into, so its row
    // and column are what is left to check.
    if (!sheet_ok(b, sheet) || !cell_ok(row, col) || (target && !cell_ok(target->first, target->second)))
        return std::unexpected(render::BAD_ARGUMENT);
    // The result is a view that owns nothing, so it has to be used up within the call that was
    // given the input.
    auto text = text_arg(input, arg::INPUT);
    if (!text) return std::unexpected(render::BAD_ARGUMENT);
    return *text;
}

}  // namespace

// The returned view may point into the book's own map entry, so it must not be kept across a
// change to the cell's format code. A cell without an entry reads as General here, while
// tavrinel_book_cell_format gives an empty text for it.
std::string_view format_of(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    auto it = book.cell_formats.find(CellKey{sheet, row, col});
    return it == book.cell_formats.end() ? GENERAL : std::string_view(it->second);
}

// Looks up the code and prepares the format for this one cell. A loop over many cells should
// prepare the format once and use displayed_as or a block read.
std::string displayed(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const Value v = first_of(book.workbook.value(sheet, row, col));
    return tavrinel_calc::display::display_in(v, format_of(book, sheet, row, col), *book.locale,
                                              book.workbook.date_system);
}

// The caller must have made `format` from this cell's code with the book's locale and date system;
// nothing here checks that they agree.
std::string displayed_as(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         const tavrinel_calc::display::CellFormat& format) {
    return format.display(first_of(book.workbook.value(sheet, row, col)));
}

namespace {

// The edit text of a cell stored as `cell` (null when the sheet holds none there).
std::string edit_text_of(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         const tavrinel_calc::book::Cell* cell, const Value& v,
                         const tavrinel_calc::display::CellFormat& format, TextEdits* memo) {
    const auto& wb = book.workbook;
    const auto formula = cell && cell->formula ? wb.formula(sheet, row, col) : std::nullopt;
    // A hidden formula of a protected sheet is not revealed.
    const SheetLayout* layout = book.layout_at(sheet);
    // Both conditions are needed: a hidden formula on an unprotected sheet is still given, and so
    // is a visible one on a protected sheet. The test stands before any text is made, so the block
    // reads, which also come through here, give an empty edit text for such a cell.
    if (formula && layout && layout->sheet_protection && layout->sheet_protection->sheet) {
        auto style = book.cell_styles.find(CellKey{sheet, row, col});
        if (style != book.cell_styles.end() && style->second.hidden) return {};
    }
    // A cell covered by another's spill has nothing of its own to edit.
    const bool own = cell != nullptr;
    // The memo serves plain text cells. Its key is the text alone, without the format code, so one
    // entry answers for equal texts under different codes; this holds only while the edit text of
    // a text value does not depend on the code.
    if (memo && !formula && own && v.is_text()) {
        const std::string_view text = v.text_view();
        if (auto it = memo->known.find(text); it != memo->known.end()) return it->second;
        std::string edit = format.edit_text(std::nullopt, v);
        // The budget counts the key and the edit text together. An entry that would go over it is
        // still computed and returned, just not remembered, so a later, shorter one may still fit.
        if (memo->bytes + text.size() + edit.size() <= TextEdits::MAX_BYTES) {
            memo->bytes += text.size() + edit.size();
            // The key is copied into a string because `text` views `v`, which may be gone by the
            // next cell. `edit` is copied too, as it is returned below.
            memo->known.emplace(std::string(text), edit);
        }
        return edit;
    }
    // For a covered cell `v` is the value spilled into it, so an empty Value is passed instead: a
    // cell showing 7 from a neighbour's spill does not offer 7 for editing.
    return format.edit_text(formula ? std::optional<std::string_view>(*formula) : std::nullopt, own ? v : Value());
}

}  // namespace

// The edit text of a cell whose value `v` is read and whose format is ready.
std::string edit_text_as(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         const Value& v, const tavrinel_calc::display::CellFormat& format, TextEdits* memo) {
    // Indexes the sheet list directly, so the sheet number must have been checked by the caller.
    // The lookup gives null for a cell that is not stored, which edit_text_of takes as having
    // nothing of its own.
    return edit_text_of(book, sheet, row, col, book.workbook.sheets[sheet].cells.find(row, col), v, format, memo);
}

std::string edit_text(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const tavrinel_calc::display::CellFormat format(format_of(book, sheet, row, col), *book.locale,
                                                    book.workbook.date_system);
    return edit_text_as(book, sheet, row, col, book.workbook.value(sheet, row, col), format);
}

std::optional<date::Ymd> date_of(const TavrinelBook& book, double x, std::string_view code) {
    // Written as a negated range so that NaN is turned away as well. It also bounds the value
    // before the cast to an integer below.
    if (!(x >= 0 && x < SERIAL_END)) return std::nullopt;
    // A number alone is not a date; the cell's code decides. The same 45000 gives a day under a
    // date code and nothing under General.
    if (!tavrinel_calc::numfmt::is_date_format(code)) return std::nullopt;
    // Drops the time of day: 45000.75 becomes 45000.
    std::int64_t serial = static_cast<std::int64_t>(std::floor(x));
    // from_serial is given serials counted in the 1900 system, so those of a 1904 book are shifted
    // first: serial 0 there becomes 1462.
    if (book.workbook.date_system == date::DateSystem::Date1904) serial += OFFSET_1904;
    return date::from_serial(serial);
}

// The shared body of the typing calls that do and do not recalculate. Checks come first, so a
// refused argument or a protected sheet leaves the book as it was.
int set_input_impl(TavrinelBook* book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col, const char* input,
                   bool recalculate) {
    return book_call(book, [&](TavrinelBook& b) {
        const auto text = typed_input(b, sheet, row, col, input);
        if (!text) return text.error();
        const int rc = store_input(b, sheet, row, col, *text);
        // Skipped when the input was refused, since nothing new was stored to compute from.
        if (rc == render::OK && recalculate) b.recalc_now();
        return rc;
    });
}

// Stores already checked text and leaves recalculation to the caller. There are two ways in: a
// number typed after a trial can reuse that trial's chain, and everything else goes through the
// workbook's ordinary input. `kept` is written on the first way only, so the caller must set it to
// false beforehand.
int store_input(TavrinelBook& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view text,
                bool* kept) {
    // Both are copied before b.changed(), so the steps below work with the trial as it stood on
    // entry, whatever that call does to the book's own copy.
    const auto trial = b.trial_chain;
    const std::optional<double> tried = b.trial_value;
    b.changed();
    // The search's last try typed again: its chain's values stay.
    std::optional<double> number;
    // A leading apostrophe or equals sign is left to the ordinary input, as is empty text. Text
    // that does not parse as a number, such as "abc", leaves `number` empty and takes that way
    // too.
    if (trial && tried && !text.empty() && text.front() != '\'' && text.front() != '=')
        number = tavrinel_calc::locale::parse_number_in(text, *b.locale, b.workbook.date_system);
    if (number) {
        // The typed number need not equal the tried one: both are passed, and the result says
        // whether the chain's values could stay.
        const bool same = tavrinel_calc::eval::store_tried(b.workbook, *trial, *tried, sheet, row, col, *number);
        if (kept) *kept = same;
    } else if (auto stored = b.workbook.set_input_in(sheet, row, col, text, *b.locale); !stored) {
        render::fail(stored.error().refusal(text));
        return render::REFUSED;
    }
    // The row's height is measured again from what it now holds.
    if (sheet < b.layouts.size()) b.layouts[sheet].row_heights.erase(row);
    return render::OK;
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using tavrinel_calc::value::Value;

extern "C" int tavrinel_book_set_input(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                       const char* input) noexcept {
    // Stores the input; its recalculation waits while held.
    const HeldScope held;
    return set_input_impl(book, sheet, row, col, input, true);
}

// Differs from tavrinel_book_set_input in the last argument alone: no recalculation is asked for,
// so a caller can store many inputs and then call tavrinel_book_recalculate once.
extern "C" int tavrinel_book_set_input_deferred(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                                const char* input) noexcept {
    const HeldScope held;
    return set_input_impl(book, sheet, row, col, input, false);
}

// Types an input and reports which rows' values moved. A `count` of UINT64_MAX means the rows are
// not known and must all be measured again. It is written before the work starts, so it also
// stands after a failure inside. Callers must look at `count` before reading `rows`, even when the
// call returns OK.
extern "C" int tavrinel_book_set_input_rows(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                            const char* input, uint32_t* rows, uint64_t capacity,
                                            uint64_t* count) noexcept {
    // Null `rows` is accepted with a capacity of 0; the count then comes back as 0 if no row moved
    // and as UINT64_MAX otherwise.
    if (count == nullptr || (rows == nullptr && capacity != 0)) {
        render::fail("count NULL или rows NULL при ёмкости / null count, or null rows with a capacity");
        return render::BAD_ARGUMENT;
    }
    *count = UINT64_MAX;
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        const auto text = typed_input(b, sheet, row, col, input);
        if (!text) return text.error();
        // Taken before store_input, which calls b.changed(). It is read below only when `kept` is
        // true, and store_input can set that only if there was a trial, so the dereference there
        // has something to point at.
        const auto trial = b.trial_chain;
        bool kept = false;
        if (int rc = store_input(b, sheet, row, col, *text, &kept); rc != render::OK) return rc;
        // Comes before the rows are compared, so they are judged by the values that follow from
        // the new input.
        b.recalc_now();
        // Otherwise any formula may have changed: the caller measures all.
        if (!kept) return render::OK;
        const std::vector<std::uint32_t> moved =
            print::rows_values_move(b, sheet, row, tavrinel_calc::eval::fed_cells(*trial));
        // Too small a buffer is not an error and is not filled in part: with 6 moved rows and a
        // capacity of 4, `rows` stays untouched and `count` stays at UINT64_MAX.
        if (moved.size() > capacity) return render::OK;
        std::copy(moved.begin(), moved.end(), rows);
        *count = moved.size();
        return render::OK;
    });
}

// Tries a number in one cell and gives what another cell of the same sheet becomes, without a full
// recalculation being asked for. The chain and the tried number are kept in the book, for the next
// trial and for store_input when the last try is typed for good.
extern "C" int tavrinel_book_chain_trial(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                         const char* input, uint32_t target_row, uint32_t target_col, int32_t* kind,
                                         double* number) noexcept {
    if (kind == nullptr || number == nullptr) {
        render::fail("kind/number NULL / null kind/number");
        return render::BAD_ARGUMENT;
    }
    // Returned when the trial does not apply. It is not a failure: the caller types the input the
    // ordinary way and reads the target. `kind` and `number` are left unwritten then.
    constexpr int TYPE_IT = 1;
    const HeldScope held;
    return book_call(book, [&](TavrinelBook& b) {
        const auto text = typed_input(b, sheet, row, col, input, std::pair{target_row, target_col});
        if (!text) return text.error();
        // Only what a typed input would store as a plain number.
        if (b.held || text->empty() || text->front() == '\'' || text->front() == '=') return TYPE_IT;
        // Parsed with the same call, locale and date system as in store_input, so the number tried
        // here is the one that typing the same text would store.
        const auto x = tavrinel_calc::locale::parse_number_in(*text, *b.locale, b.workbook.date_system);
        if (!x) return TYPE_IT;
        // The chain is moved out and the last number copied before b.changed(), so both can still
        // be handed to chain_trial, which may continue from the previous try.
        auto kept = std::move(b.trial_chain);
        const std::optional<double> last = b.trial_value;
        b.changed();
        const auto target =
            tavrinel_calc::eval::chain_trial(b.workbook, sheet, row, col, *x, target_row, target_col, kept, last);
        // Put back even when no target came out, while `trial_value` below is set only after a
        // successful trial. store_input needs both before it reuses a chain.
        b.trial_chain = std::move(kept);
        if (!target) return TYPE_IT;
        b.trial_value = *x;
        // The trial puts a new value into the cell's row, so its measured height is dropped just
        // as after a stored input.
        if (sheet < b.layouts.size()) b.layouts[sheet].row_heights.erase(row);
        // A text target comes out as kind 2 with number 0; its characters have to be read by a
        // separate call.
        value_kind(first_of(*target), *kind, *number);
        return render::OK;
    });
}

extern "C" int tavrinel_book_cell_input(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                                        uint64_t capacity, uint64_t* length) noexcept {
    // A formula's input is its text, whatever it gives; any other cell's value is its own.
    const ReadScope read = cell_read(sheet, row, col, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        return write_text(edit_text(b, sheet, row, col), dst, capacity, length);
    });
}

extern "C" int tavrinel_book_cell_text(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                                       uint64_t capacity, uint64_t* length) noexcept {
    // Asks for the value, unlike tavrinel_book_cell_input, because the displayed text is made from
    // the computed result. The scope is opened before book_call and lasts until the function
    // returns.
    const ReadScope read = cell_read(sheet, row, col, true);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        return write_text(displayed(b, sheet, row, col), dst, capacity, length);
    });
}

extern "C" int tavrinel_book_cell_value(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                        int32_t* kind, double* number) noexcept {
    if (kind == nullptr || number == nullptr) {
        render::fail("kind/number NULL / null kind/number");
        return render::BAD_ARGUMENT;
    }
    const ReadScope read = cell_read(sheet, row, col, true);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        // An array result is represented by its first element, the same one the displayed text is
        // made from, so the two reads agree.
        value_kind(first_of(b.workbook.value(sheet, row, col)), *kind, *number);
        return render::OK;
    });
}

// Gives 1, with the outputs untouched, when the cell holds no date: outside the grid, not a
// number, not under a date code, or a serial out of range. Other single-cell reads refuse a cell
// outside the grid as a bad argument; here only a wrong sheet is.
extern "C" int tavrinel_book_cell_date(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                       int32_t* year, int32_t* month, int32_t* day) noexcept {
    if (year == nullptr || month == nullptr || day == nullptr) {
        render::fail("y/m/d NULL / null output");
        return render::BAD_ARGUMENT;
    }
    const ReadScope read = cell_read(sheet, row, col, true);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // Past the grid there is no value, so no date either.
        if (row >= MAX_ROWS || col >= MAX_COLS) return 1;
        const Value v = first_of(b.workbook.value(sheet, row, col));
        if (!v.is_number()) return 1;
        auto ymd = date_of(b, v.number(), format_of(b, sheet, row, col));
        if (!ymd) return 1;
        *year = static_cast<int32_t>(ymd->year);
        *month = static_cast<int32_t>(ymd->month);
        *day = static_cast<int32_t>(ymd->day);
        return render::OK;
    });
}

extern "C" int tavrinel_book_cell_format(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                         char* dst, uint64_t capacity, uint64_t* length) noexcept {
    const ReadScope read = cell_read(sheet, row, col, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet) || !cell_ok(row, col)) return render::BAD_ARGUMENT;
        auto it = b.cell_formats.find(CellKey{sheet, row, col});
        // An empty text means that the cell has no code of its own, which lets a caller tell it
        // from a cell where General was set explicitly.
        return write_text(it == b.cell_formats.end() ? std::string_view() : std::string_view(it->second), dst, capacity,
                          length);
    });
}

namespace {

// Each distinct format code of one read made ready once.
class ReadyFormats {
  public:
    // Keeps a reference to the book and views of its codes, so it must live within a single read,
    // during which the book's formats do not change.
    explicit ReadyFormats(const TavrinelBook& b) : b_(b) {}
    const tavrinel_calc::display::CellFormat& operator()(std::string_view code) {
        // Neighbouring cells often share a code, and this answers a run of them without hashing.
        // The pointer is tested first because `last_code_` starts empty and would otherwise match
        // an empty code before anything was made ready.
        if (last_ && code == last_code_) return *last_;
        auto it = formats_.find(code);
        if (it == formats_.end())
            it = formats_.emplace(code, tavrinel_calc::display::CellFormat(code, *b_.locale, b_.workbook.date_system))
                     .first;
        last_code_ = code;
        // The map does not move its elements when it grows, so this pointer, and references given
        // out earlier, stay valid as more codes are added.
        last_ = &it->second;
        return it->second;
    }

  private:
    const TavrinelBook& b_;
    // The keys are views, not copies: they point at the book's stored codes or at GENERAL.
    std::unordered_map<std::string_view, tavrinel_calc::display::CellFormat> formats_;
    std::string_view last_code_;
    const tavrinel_calc::display::CellFormat* last_ = nullptr;
};

}  // namespace

// Cells come row by row. `kinds` and `numbers` take one entry per cell, `lengths` three: displayed
// text, edit text and format code. The texts lie in `bytes` in that same order with no separators,
// so a caller finds a text by adding up the lengths before it. `cell_capacity` counts cells, so
// `lengths` must have room for three times as many entries.
extern "C" int tavrinel_book_range_cells(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                         uint32_t row2, uint32_t col2, int32_t* kinds, double* numbers,
                                         uint64_t* lengths, uint64_t cell_capacity, char* bytes, uint64_t byte_capacity,
                                         uint64_t* out_bytes) noexcept {
    // Null `bytes` is allowed with a byte capacity of 0, which lets a caller ask for the size
    // first.
    if (out_bytes == nullptr || kinds == nullptr || numbers == nullptr || lengths == nullptr ||
        (bytes == nullptr && byte_capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    const Rect area = normalised(row1, col1, row2, col2);
    const ReadScope read({{sheet, area.r1, area.c1, area.r2, area.c2}, true});
    // Held, a waiting formula is given as waiting, its value not read.
    const HeldScope held;
    return book_call(book, [&](const TavrinelBook& b) {
        // Worked out once for the block. Unless the book is held, does not show stored values and
        // has something waiting, formula states need not be looked at cell by cell.
        const bool marks = b.held && !b.shows_stored && b.waiting();
        const Rect& r = area;
        if (!range_fits(b, sheet, r, cell_capacity)) return render::BAD_ARGUMENT;
        // One pass over the cells, as the four single-cell reads give them:
        // a row's stored cells and format codes found in one walk each, each
        // value read once, each distinct format code made ready once.
        ReadyFormats format_for(b);
        const tavrinel_calc::book::CellMap& stored = b.workbook.sheets[sheet].cells;
        // One slot per column, used again for each row. It is sized after range_fits, so the range
        // cap bounds it.
        std::vector<const tavrinel_calc::book::Cell*> row_cells(r.c2 - r.c1 + 1);
        std::string packed;
        TextEdits edits;
        std::uint64_t k = 0;
        for (std::uint32_t row = r.r1; row <= r.r2; ++row) {
            // The walk below visits stored cells only, so without this a gap would keep the
            // pointer from the row above.
            std::ranges::fill(row_cells, nullptr);
            stored.for_each_in(row, r.c1, row, r.c2, [&](std::uint32_t, std::uint32_t col, const auto& cell) {
                row_cells[col - r.c1] = &cell;
            });
            // Searched anew for each row, because codes to the right of the block lie between the
            // end of one row and the start of the next.
            auto coded = b.cell_formats.lower_bound(CellKey{sheet, row, r.c1});
            for (std::uint32_t col = r.c1; col <= r.c2; ++col, ++k) {
                const tavrinel_calc::book::Cell* cell = row_cells[col - r.c1];
                std::string_view code;
                bool has_code = false;
                // Moves on only after a match. Columns rise in step with the map's order, so an
                // entry ahead of the current column simply waits until the loop reaches it.
                if (coded != b.cell_formats.end() && coded->first == CellKey{sheet, row, col}) {
                    code = coded->second;
                    has_code = true;
                    ++coded;
                }
                if (marks) {
                    const tavrinel_calc::book::Formula* f = cell ? cell->formula.get() : nullptr;
                    // The cell is still given its formula text and its format code, so it can be
                    // edited while it waits; just the displayed text is empty. An empty Value is
                    // passed on, so the stored result, which may be out of date, does not leak
                    // into the output.
                    if (f && f->state != tavrinel_calc::book::FormulaState::Done) {
                        kinds[k] = WAITING_KIND;
                        numbers[k] = 0;
                        lengths[3 * k] = 0;
                        const std::size_t start = packed.size();
                        packed += edit_text_of(b, sheet, row, col, cell, Value(), format_for(GENERAL), nullptr);
                        lengths[3 * k + 1] = packed.size() - start;
                        packed += code;
                        lengths[3 * k + 2] = code.size();
                        continue;
                    }
                }
                // A cell that is not stored can still have a value, spilled from another cell, so
                // the workbook is asked for it. For a stored one the pointer at hand saves a
                // second lookup.
                const Value v = cell ? cell->value : b.workbook.value(sheet, row, col);
                const Value first = first_of(v);
                value_kind(first, kinds[k], numbers[k]);
                char digits[24];
                // The digits go in twice, once as displayed and once as edit text: a plain 42 adds
                // "4242" with lengths 2, 2 and 0.
                if (const auto plain = plain_digits(cell, first, has_code, digits)) {
                    packed += *plain;
                    packed += *plain;
                    lengths[3 * k] = lengths[3 * k + 1] = plain->size();
                    lengths[3 * k + 2] = 0;
                    continue;
                }
                const auto& format = format_for(has_code ? code : GENERAL);
                std::size_t start = packed.size();
                packed += format.display(first);
                lengths[3 * k] = packed.size() - start;
                start = packed.size();
                // Gets the whole value `v`, not its first element, and shares one memo over the
                // block, so a text repeated in many cells has its edit text made once while the
                // memo has room.
                packed += edit_text_of(b, sheet, row, col, cell, v, format, &edits);
                lengths[3 * k + 1] = packed.size() - start;
                // For a cell without its own code this adds nothing and the length is 0, although
                // General was used to display it.
                packed += code;
                lengths[3 * k + 2] = code.size();
            }
        }
        *out_bytes = packed.size();
        // Too small a buffer still returns OK: `bytes` is left untouched, `out_bytes` tells the
        // size needed, and kinds, numbers and lengths are already filled. The test for empty keeps
        // a null `bytes` away from memcpy.
        if (packed.size() <= byte_capacity && !packed.empty()) std::memcpy(bytes, packed.data(), packed.size());
        return render::OK;
    });
}

// The light form of tavrinel_book_range_cells: the same kinds and numbers, waiting mark included,
// with no texts made.
extern "C" int tavrinel_book_range_values(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                          uint32_t row2, uint32_t col2, int32_t* kinds, double* numbers,
                                          uint64_t capacity) noexcept {
    if (kinds == nullptr || numbers == nullptr) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    const Rect area = normalised(row1, col1, row2, col2);
    const ReadScope read({{sheet, area.r1, area.c1, area.r2, area.c2}, true});
    const HeldScope held;
    return book_call(book, [&](const TavrinelBook& b) {
        const bool marks = b.held && !b.shows_stored && b.waiting();
        if (!range_fits(b, sheet, area, capacity)) return render::BAD_ARGUMENT;
        // Runs row by row over the block: in a range of 2 rows and 3 columns the first cell of the
        // second row is entry 3.
        std::uint64_t k = 0;
        for (std::uint32_t row = area.r1; row <= area.r2; ++row)
            for (std::uint32_t col = area.c1; col <= area.c2; ++col, ++k) {
                if (marks) {
                    const tavrinel_calc::book::Formula* f = b.workbook.formula_at(sheet, row, col);
                    if (f && f->state != tavrinel_calc::book::FormulaState::Done) {
                        kinds[k] = WAITING_KIND;
                        numbers[k] = 0;
                        continue;
                    }
                }
                value_kind(first_of(b.workbook.value(sheet, row, col)), kinds[k], numbers[k]);
            }
        return render::OK;
    });
}

// Gives displayed texts only, one length per row, packed from the top row down. There is no
// waiting mark here, and so no held scope as in the two range reads.
extern "C" int tavrinel_book_column_texts(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t row1,
                                          uint32_t row2, uint64_t* lengths, uint64_t capacity, char* bytes,
                                          uint64_t byte_capacity, uint64_t* out_bytes) noexcept {
    if (out_bytes == nullptr || lengths == nullptr || (bytes == nullptr && byte_capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    const Rect area = normalised(row1, col, row2, col);
    // A waiting formula in the column is computed first, or refused on a held book.
    const ReadScope read({{sheet, area.r1, area.c1, area.r2, area.c2}, true});
    return book_call(book, [&](const TavrinelBook& b) {
        if (!range_fits(b, sheet, area, capacity)) return render::BAD_ARGUMENT;
        ReadyFormats format_for(b);
        const tavrinel_calc::book::CellMap& stored = b.workbook.sheets[sheet].cells;
        // Starts out as nulls, and the walk below fills the rows that have a stored cell, so the
        // loop needs no lookup per row for them.
        std::vector<const tavrinel_calc::book::Cell*> cells(area.r2 - area.r1 + 1);
        stored.for_each_in(area.r1, col, area.r2, col,
                           [&](std::uint32_t row, std::uint32_t, const auto& cell) { cells[row - area.r1] = &cell; });
        std::string packed;
        auto coded = b.cell_formats.lower_bound(CellKey{sheet, area.r1, col});
        for (std::uint32_t row = area.r1; row <= area.r2; ++row) {
            const tavrinel_calc::book::Cell* cell = cells[row - area.r1];
            // Other columns' codes lie between this column's: a search, not a walk.
            const CellKey key{sheet, row, col};
            // Searches only when the iterator has fallen behind the current row. If this column's
            // codes at rows 3 and 900 are the only ones, row 4 searches once and lands on 900, and
            // rows 5 to 899 cost just a comparison.
            if (coded != b.cell_formats.end() && coded->first < key) coded = b.cell_formats.lower_bound(key);
            const bool has_code = coded != b.cell_formats.end() && coded->first == key;
            const Value first = first_of(cell ? cell->value : b.workbook.value(sheet, row, col));
            const std::size_t start = packed.size();
            char digits[24];
            if (const auto plain = plain_digits(cell, first, has_code, digits))
                packed += *plain;
            else
                packed += format_for(has_code ? std::string_view(coded->second) : GENERAL).display(first);
            lengths[row - area.r1] = packed.size() - start;
        }
        *out_bytes = packed.size();
        // As in the block read of cells, a short buffer gets no bytes and the caller learns the
        // needed size from `out_bytes`; the lengths are filled either way.
        if (packed.size() <= byte_capacity && !packed.empty()) std::memcpy(bytes, packed.data(), packed.size());
        return render::OK;
    });
}

// Gives counts, not last indexes, and an untouched sheet gives 0 and 0. Formats and styles count
// as used, so a coloured cell with no value widens the range.
extern "C" int tavrinel_book_used_range(const TavrinelBook* book, uint32_t sheet, int32_t* rows,
                                        int32_t* cols) noexcept {
    if (rows == nullptr || cols == nullptr) {
        render::fail("rows/cols NULL / null rows/cols");
        return render::BAD_ARGUMENT;
    }
    // Extents of values and spills: no pending formula holds an array while a rest waits.
    const ReadScope read = cell_read(sheet, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        std::uint64_t r = 0, c = 0;
        // Takes zero-based indexes and widens rows and columns separately: a value at row 4,
        // column 1 and a format at row 0, column 9 give 5 rows and 10 columns.
        auto reach = [&](std::uint64_t row, std::uint64_t col) {
            r = std::max(r, row + 1);
            c = std::max(c, col + 1);
        };
        const auto& cells = b.workbook.sheets[sheet].cells;
        // An empty map has no last cell, so its extent is not asked for.
        if (!cells.empty()) {
            auto [row, col] = cells.extent();
            reach(row, col);
        }
        // The bottom right corner of a spill is enough, since the result is measured from the
        // sheet's top left.
        for (const auto& [anchor, area] : b.workbook.spills)
            if (anchor.sheet == sheet) reach(area.row2, area.col2);
        // The key packs the row into the high 32 bits and the column into the low 32: 8589934595
        // is row 2, column 3.
        for (const auto& [covered, anchor] : b.workbook.sheets[sheet].spill_anchors)
            reach(covered >> 32, covered & 0xFFFFFFFFu);
        // Unlike the extent of the cells, these are counts, with 0 for none. One is taken off
        // because `reach` adds it back, and the test for 0 stops the unsigned subtraction from
        // wrapping round.
        for (const auto [rows_reached, cols_reached] : {b.cell_formats.extent(sheet), b.cell_styles.extent(sheet)})
            if (rows_reached > 0) reach(rows_reached - 1, cols_reached - 1);
        *rows = static_cast<int32_t>(r);
        *cols = static_cast<int32_t>(c);
        return render::OK;
    });
}

extern "C" int32_t tavrinel_book_sheet_count(const TavrinelBook* book) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<int32_t>(book, 0,
                               [](const TavrinelBook& b) { return static_cast<int32_t>(b.workbook.sheets.size()); });
}

extern "C" int tavrinel_book_sheet_name(const TavrinelBook* book, uint32_t sheet, char* dst, uint64_t capacity,
                                        uint64_t* length) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        return write_text(b.workbook.sheets[sheet].name, dst, capacity, length);
    });
}

// Calls workbook.recalc() directly, not b.recalc_now() as the typing calls do, because that one
// waits on a held book.
extern "C" int tavrinel_book_recalculate(TavrinelBook* book) noexcept {
    // Asked of the handle itself: computes what waits, held or not.
    const HeldScope held;
    return book_call(book, [](TavrinelBook& b) {
        b.changed();
        b.workbook.recalc();
        return render::OK;
    });
}

// Recalculates with the given areas put first, for instance the part on screen. Null `areas` is
// accepted with a count of 0, which passes an empty list on.
extern "C" int tavrinel_book_recalculate_first(TavrinelBook* book, const TavrinelCellArea* areas,
                                               uint32_t count) noexcept {
    const HeldScope held;
    if (areas == nullptr && count > 0) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](TavrinelBook& b) {
        std::vector<tavrinel_calc::graph::Area> first;
        first.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const Rect r = normalised(areas[i].row1, areas[i].col1, areas[i].row2, areas[i].col2);
            // The whole list is checked before b.changed() is reached, so one bad area refuses the
            // call with nothing recalculated.
            if (!sheet_ok(b, areas[i].sheet) || !cell_ok(r.r2, r.c2)) return render::BAD_ARGUMENT;
            first.push_back({areas[i].sheet, r.r1, r.c1, r.r2, r.c2});
        }
        b.changed();
        b.workbook.recalc_first(first);
        return render::OK;
    });
}

extern "C" int32_t tavrinel_book_recalculation_waits(const TavrinelBook* book) noexcept {
    const ReadScope read = cell_read(0, 0, 0, false);
    // The -1 handed to book_value differs from both answers, 1 for waiting and 0 for done.
    return book_value<int32_t>(book, -1, [](const TavrinelBook& b) { return b.waiting() ? 1 : 0; });
}

extern "C" int tavrinel_book_recalculate_cancellable(TavrinelBook* book, const TavrinelCancelToken* token) noexcept {
    const HeldScope held;
    // Tested here and not left to book_call, since the token is dereferenced before that call.
    if (book == nullptr || token == nullptr) {
        render::fail(cancel::NULL_TOKEN_TEXT);
        return render::BAD_ARGUMENT;
    }
    // The flag and the counts are ours from here on: the token may be freed meanwhile.
    auto flag = token->share().flag();
    auto progress = token->progress;
    return book_call(book, [&](TavrinelBook& b) {
        b.changed();
        // A false result is taken as a cancelled run and reported with its own code, so the caller
        // can tell it from a failure. `progress` is a local copy, so moving it leaves the token's
        // own untouched.
        if (b.workbook.recalc_cancellable(flag, std::move(progress))) return render::OK;
        render::fail(cancel::CANCELLED_TEXT);
        return render::CANCELLED;
    });
}
