#pragma once
// The call frame every workbook function shares: entering a live handle,
// the sheet, cell and range checks in their fixed order, argument texts,
// output buffers and the fixed text fields of C records.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "tavrinel-calc/graph/graph.h"
#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace tavrinel_ffi::sheet {

inline constexpr char NULL_BOOK_TEXT[] = "книга NULL / null book";
inline constexpr char NULL_OUT_TEXT[] = "out NULL / null out";
using render::NULL_POINTER_TEXT;
inline constexpr char NULL_PATH_TEXT[] = "путь NULL / null path";
inline constexpr char PATH_NOT_UTF8_TEXT[] = "путь не UTF-8 / path is not UTF-8";
inline constexpr char FIELD_NOT_UTF8_TEXT[] = "текст не UTF-8 / text is not UTF-8";
inline constexpr char RANGE_OUTSIDE_TEXT[] = "область вне листа / range out of sheet";
inline constexpr char RANGE_TOO_LARGE_TEXT[] = "область больше 4 млн ячеек / range too large";
inline constexpr char NULL_BOOK_OR_SNAPSHOT_TEXT[] = "книга или снимок NULL / null book or snapshot";

// Two-language argument names for the not-UTF-8 message.
namespace arg {
inline constexpr std::string_view LOCALE = "локаль / locale";
inline constexpr std::string_view INPUT = "ввод / input";
inline constexpr std::string_view PASSWORD = "пароль / password";
inline constexpr std::string_view NAME = "имя / name";
inline constexpr std::string_view ADDRESS = "адрес / address";
}  // namespace arg

// Test hook: runs inside every entered workbook call, so a test can throw
// there (a caught panic) or hold a call open (another thread turned away).
namespace testing {
void set_call_hook(std::function<void()> hook);
}
void call_hook();

// What a call is about to read: the cells of one area, their values or
// only what does not follow from them (formats, styles, extents).
struct CellsRead {
    tavrinel_calc::graph::Area area;
    bool values = true;
};

// Names the cells the calls of this thread read while it lives, so that
// they need not wait for a recalculation's rest that does not reach them.
class ReadScope {
  public:
    explicit ReadScope(CellsRead read);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    const CellsRead* outer_;
    CellsRead read_;
};

// The innermost ReadScope of this thread, if any.
const CellsRead* reading();

inline constexpr char HELD_TEXT[] =
    "значения книги ещё пересчитываются / the workbook's values are still being recalculated";

// Names the calls of this thread, while it lives, as ones that may run on a
// handle whose values are held (TavrinelBook::held): they store or copy
// what is there and read no value that waits.
class HeldScope {
  public:
    HeldScope();
    ~HeldScope();
    HeldScope(const HeldScope&) = delete;
    HeldScope& operator=(const HeldScope&) = delete;

  private:
    bool outer_;
};
bool held_call();
// One cell's ReadScope.
ReadScope cell_read(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, bool values);

// OK for a handle entered; otherwise records why not and gives its code: a
// handle not live (NULL, freed, made up) is `not_live`, one another thread
// is inside gets -5, one refusing entry its own message.
inline int entry_failure(const handles::Entered<TavrinelBook>& in, std::string_view not_live = NULL_BOOK_TEXT) {
    switch (in.entry()) {
        case handles::Entry::Entered:
            return render::OK;
        case handles::Entry::Unknown:
            render::fail(not_live);
            return render::BAD_ARGUMENT;
        case handles::Entry::Busy:
            render::fail(handles::BUSY_TEXT);
            return render::PANIC;
        case handles::Entry::Refused:
            render::fail(in.refusal());
            return render::REFUSED;
    }
    return render::BAD_ARGUMENT;
}

// The body of a status function on a live handle (see entry_failure).
template <class Book, class Body>
int on_book(Book* book, Body&& body) {
    handles::Entered<TavrinelBook> in(book);
    if (const int rc = entry_failure(in); rc != render::OK) return rc;
    call_hook();
    return body(*in);
}

// The whole of a status function that reads or changes a workbook.
template <class Book, class Body>
int book_call(Book* book, Body&& body) {
    return render::guarded([&] { return on_book(book, body); });
}

// A function answering a value: `none` for a handle not live or busy, silently, uncaught.
template <class T, class Body>
T book_value(const TavrinelBook* book, T none, Body&& body) {
    handles::Entered<TavrinelBook> in(book);
    if (in.entry() != handles::Entry::Entered) return none;
    return body(*in);
}

// -3 with "нет листа {sheet} из {count} / sheet out of range" unless the sheet exists.
bool sheet_ok(const TavrinelBook& book, std::uint32_t sheet);
bool cell_ok(std::uint32_t row, std::uint32_t col);

struct Rect {
    std::uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    std::uint64_t cells() const { return std::uint64_t(r2 - r1 + 1) * std::uint64_t(c2 - c1 + 1); }
    bool contains(std::uint32_t r, std::uint32_t c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
};
Rect normalised(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2);
// The range rule: inside the sheet and at most MAX_RANGE_CELLS.
std::optional<Rect> range_ok(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2);

// A NUL-terminated argument: NULL is the empty text; not UTF-8 records
// "{name} не UTF-8 / {name} is not UTF-8".
std::optional<std::string_view> text_arg(const char* text, std::string_view name);
std::string not_utf8(std::string_view name);
// A path argument, with the path's own two messages.
std::optional<std::string_view> path_arg(const char* path);

// The output-text rule: the 64-bit lengths of the records are the interface's size type here.
static_assert(std::is_same_v<std::uint64_t, std::size_t>);
using render::write_text;

// Fixed 256-byte text fields of C records.
inline constexpr std::size_t FIELD_BYTES = 256;
void put_cstr(char (&field)[FIELD_BYTES], std::string_view text);
// The field's text, or nothing (FIELD_NOT_UTF8_TEXT for the caller to record).
std::optional<std::string> get_cstr(const char (&field)[FIELD_BYTES]);

// The cell-key range of one sheet in either per-cell map.
inline CellKey first_key(std::uint64_t sheet) {
    return {sheet, 0, 0};
}
inline CellKey end_key(std::uint64_t sheet) {
    return {sheet + 1, 0, 0};
}

}  // namespace tavrinel_ffi::sheet
