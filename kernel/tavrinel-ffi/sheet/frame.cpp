/*
 * Shared groundwork for calls on a sheet: argument checks, fixed-size text fields and per-thread
 * call state. A check that refuses records its message through render::fail and returns false or
 * an empty optional, so the caller has only to return its error code. The scope objects set a
 * thread-local marker and put the previous one back when destroyed, so they nest and must end in
 * reverse order of creation. The call hook is the one state shared between threads, and a mutex
 * guards it.
 */
#include "tavrinel-ffi/sheet/frame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::sheet {

namespace {

std::mutex hook_lock;
std::function<void()> hook;

}  // namespace

namespace {

// Points into the innermost live ReadScope of this thread, or is null outside one, so it must not
// be kept beyond that scope.
thread_local const CellsRead* current_read = nullptr;
thread_local bool in_held_call = false;

}  // namespace

ReadScope::ReadScope(CellsRead read) : outer_(current_read), read_(read) {
    current_read = &read_;
}

ReadScope::~ReadScope() {
    current_read = outer_;
}

const CellsRead* reading() {
    return current_read;
}

HeldScope::HeldScope() : outer_(in_held_call) {
    in_held_call = true;
}

HeldScope::~HeldScope() {
    in_held_call = outer_;
}

bool held_call() {
    return in_held_call;
}

ReadScope cell_read(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, bool values) {
    // Returned unnamed, so the scope is built directly in the caller's object and the stored
    // address of its read_ stays valid. The caller must keep the result in a variable, as a
    // discarded one ends at once.
    return ReadScope({{sheet, row, col, row, col}, values});
}

void testing::set_call_hook(std::function<void()> h) {
    std::lock_guard<std::mutex> lock(hook_lock);
    hook = std::move(h);
}

void call_hook() {
    std::function<void()> h;
    {
        std::lock_guard<std::mutex> lock(hook_lock);
        // Copied under the lock but run after its release, so a hook may call set_call_hook
        // without deadlocking.
        h = hook;
    }
    if (h) h();
}

bool sheet_ok(const TavrinelBook& book, std::uint32_t sheet) {
    const std::size_t count = book.workbook.sheets.size();
    if (sheet < count) return true;
    render::fail("нет листа " + std::to_string(sheet) + " из " + std::to_string(count) + " / sheet out of range");
    return false;
}

bool cell_ok(std::uint32_t row, std::uint32_t col) {
    if (row < MAX_ROWS && col < MAX_COLS) return true;
    render::fail("ячейка (" + std::to_string(row) + ", " + std::to_string(col) + ") вне листа / cell out of the sheet");
    return false;
}

Rect normalised(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

std::optional<Rect> range_ok(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    // Once the corners are ordered, (5, 3) and (2, 7) become rows 2 to 5 and columns 3 to 7, so
    // testing the larger corner bounds both.
    const Rect r = normalised(r1, c1, r2, c2);
    if (r.r2 >= MAX_ROWS || r.c2 >= MAX_COLS) {
        render::fail(RANGE_OUTSIDE_TEXT);
        return std::nullopt;
    }
    if (r.cells() > MAX_RANGE_CELLS) {
        render::fail(RANGE_TOO_LARGE_TEXT);
        return std::nullopt;
    }
    return r;
}

std::string not_utf8(std::string_view name) {
    std::string out(name);
    out += " не UTF-8 / ";
    out += name;
    out += " is not UTF-8";
    return out;
}

std::optional<std::string_view> text_arg(const char* text, std::string_view name) {
    // Null counts as empty text here, whereas path_arg refuses it.
    if (text == nullptr) return std::string_view();
    std::string_view view(text);
    if (!tavrinel_unicode::utf::valid_utf8(view)) {
        render::fail(not_utf8(name));
        return std::nullopt;
    }
    return view;
}

std::optional<std::string_view> path_arg(const char* path) {
    if (path == nullptr) {
        render::fail(NULL_PATH_TEXT);
        return std::nullopt;
    }
    std::string_view view(path);
    if (!tavrinel_unicode::utf::valid_utf8(view)) {
        render::fail(PATH_NOT_UTF8_TEXT);
        return std::nullopt;
    }
    return view;
}

void put_cstr(char (&field)[FIELD_BYTES], std::string_view text) {
    std::size_t n = std::min(text.size(), FIELD_BYTES - 1);
    // Back to the start of a character: never leave half of one.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    // Zeroing the whole field supplies the terminator and clears bytes left from a longer earlier
    // text.
    std::memset(field, 0, FIELD_BYTES);
    if (n > 0) std::memcpy(field, text.data(), n);
}

std::optional<std::string> get_cstr(const char (&field)[FIELD_BYTES]) {
    const void* nul = std::memchr(field, 0, FIELD_BYTES);
    // A field without a terminator is taken at full length, never read past its end.
    const std::size_t n = nul ? static_cast<const char*>(nul) - field : FIELD_BYTES;
    std::string_view view(field, n);
    if (!tavrinel_unicode::utf::valid_utf8(view)) return std::nullopt;
    return std::string(view);
}

}  // namespace tavrinel_ffi::sheet
