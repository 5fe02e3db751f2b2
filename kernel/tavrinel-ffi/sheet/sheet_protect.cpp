// The protection guard and the protection functions of the workbook interface.
#include "tavrinel-ffi/sheet/sheet_protect.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "tavrinel-calc-xlsx/sheet/protect.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_ffi::sheet_protect {

namespace {

namespace protect = tavrinel_calc_xlsx::protect;
using sheet::CellKey;

// Decides whether an edit may touch a protected sheet or workbook, and implements the C functions
// that set, query and lift protection. `guard` tests an action against the workbook's structure
// lock, the sheet's allowed bits or the cells themselves, and `edit_state` answers for one cell.
// Throughout, a cell without a style entry counts as locked. Passwords are checked either on the
// spot by `check_password` or in three steps: a try copies the stored form, runs without the book,
// and is applied only if that form is unchanged. Refusals record a message and return a code.
bool unlocked_by_style(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    auto it = book.cell_styles.find(CellKey{sheet, row, col});
    return it != book.cell_styles.end() && it->second.unlocked;
}

// Where ranges overlap, the first in list order wins, and its password decides even if a later one
// has none. The pointer goes into the layout's own vector, so it holds only until that vector
// changes.
const protect::ProtectedRange* first_range(const sheet::SheetLayout& layout, std::uint32_t row, std::uint32_t col) {
    for (const auto& range : layout.protected_ranges)
        if (range.contains(row, col)) return &range;
    return nullptr;
}

// Records the message and hands the code back, so that a check can refuse in a single return.
int refuse(const char* text, int code) {
    render::fail(text);
    return code;
}

// Walks the style map rather than the rectangle: cells without an entry are locked and could not
// add to the count, so a huge range costs only as much as the entries stored in it.
std::uint64_t unlocked_entries(const TavrinelBook& book, std::uint32_t sheet, const Rect& r) {
    std::uint64_t n = 0;
    auto it = book.cell_styles.lower_bound(CellKey{sheet, r.r1, r.c1});
    // The end is the key just after the last cell, so the entry at r2, c2 is still visited.
    const auto end = book.cell_styles.lower_bound(CellKey{sheet, r.r2, r.c2 + 1});
    for (; it != end; ++it) {
        const auto& [key, style] = *it;
        // Keys run row by row, so the span between the corners also holds cells beside the
        // rectangle. For B2:C4 it includes D2 and A3, which `contains` drops.
        if (style.unlocked && r.contains(std::get<1>(key), std::get<2>(key))) ++n;
    }
    return n;
}

// The rectangle passes only as a whole: one cell that may not be edited refuses all of it.
int guard_cells(const TavrinelBook& book, std::uint32_t sheet, const sheet::SheetLayout& layout, const Rect& r) {
    const std::uint64_t count = r.cells();
    // Cells are visited one by one only when protected ranges could open a locked cell, and only
    // up to MAX_WALKED_CELLS. Otherwise the unlocked flags alone decide.
    if (!layout.protected_ranges.empty() && count <= MAX_WALKED_CELLS) {
        for (std::uint32_t row = r.r1; row <= r.r2; ++row)
            for (std::uint32_t col = r.c1; col <= r.c2; ++col) {
                // The cell's own flag comes first, so an unlocked cell inside a range with a
                // password never asks for it.
                if (unlocked_by_style(book, sheet, row, col)) continue;
                const protect::ProtectedRange* range = first_range(layout, row, col);
                if (range == nullptr) return refuse(LOCKED_CELL_TEXT, render::BAD_ARGUMENT);
                // A range opens its cells when it has no password or when its password has already
                // been given. PASSWORD instead of BAD_ARGUMENT tells the caller that a password
                // would help.
                if (!range->password.empty() && !range->unlocked) {
                    render::fail("Ячейка в диапазоне «" + range->name +
                                 "», защищённом паролем: введите пароль диапазона.");
                    return render::PASSWORD;
                }
            }
        return render::OK;
    }
    // Every cell needs its own unlocked entry: a 2 by 3 rectangle has 6 cells, so 5 unlocked
    // entries refuse it.
    if (unlocked_entries(book, sheet, r) == count) return render::OK;
    return refuse(LOCKED_CELL_TEXT, render::BAD_ARGUMENT);
}

// The record can exist with its switch off, so its presence alone does not mean the sheet is
// protected.
bool on(const std::optional<protect::SheetProtection>& p) {
    return p && p->sheet;
}

// Both the passthrough and its protection record may be absent, and either absence means the
// structure is open.
bool structure_locked(const TavrinelBook& book) {
    return book.passthrough && book.passthrough->protection && book.passthrough->protection->lock_structure;
}

}  // namespace

int guard(const TavrinelBook& book, std::uint32_t sheet, const Action& action) {
    // Kind 3 concerns the workbook's structure, so it is settled before the sheet is looked at and
    // holds even where the sheet itself is not protected.
    if (action.kind == 3) return structure_locked(book) ? refuse(STRUCTURE_TEXT, render::BAD_ARGUMENT) : render::OK;
    const sheet::SheetLayout* layout = book.layout_at(sheet);
    // A sheet without a layout has nowhere to hold protection, so it is open.
    if (layout == nullptr || !on(layout->sheet_protection)) return render::OK;
    if (action.kind == 1) {
        // Kind 1 passes when its bit is among those the protection allows. With `allowed` 6, bit 2
        // passes and bit 1 is refused. Bit 0 names no permission and is refused on a protected
        // sheet.
        if ((layout->sheet_protection->allowed & action.bit) != 0 && action.bit != 0) return render::OK;
        return refuse(SHEET_TEXT, render::BAD_ARGUMENT);
    }
    // Kinds other than 0, 1 and 3 are refused while the sheet is protected, so a new kind stays
    // blocked until it gets a branch here.
    if (action.kind != 0) return refuse(SHEET_TEXT, render::BAD_ARGUMENT);
    return guard_cells(book, sheet, *layout, action.cells);
}

// Returns 0 when the cell can be edited, 1 when it is locked, and 2 when a range password would
// open it. The tests follow the order of `guard_cells` and must stay in step with it, but no
// message is recorded here.
std::int32_t edit_state(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const sheet::SheetLayout* layout = book.layout_at(sheet);
    if (layout == nullptr || !on(layout->sheet_protection)) return 0;
    if (unlocked_by_style(book, sheet, row, col)) return 0;
    if (layout->protected_ranges.empty()) return 1;
    const protect::ProtectedRange* range = first_range(*layout, row, col);
    if (range == nullptr) return 1;
    return range->password.empty() || range->unlocked ? 0 : 2;
}

}  // namespace tavrinel_ffi::sheet_protect

namespace {

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using namespace tavrinel_ffi::sheet_protect;
namespace protect = tavrinel_calc_xlsx::protect;

// The result is a view into `s`, not a copy, so it must not outlive the text it was cut from. Text
// of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Why no typed password could ever match a stored hash, or nothing. Such a
// file is refused with its fault rather than with a wrong password, and a
// spin count past the bound is never run.
const char* damage(const protect::PasswordHash& h) {
    if (h.spin_count > protect::MAX_SPIN_COUNT) return SPIN_COUNT_TEXT;
    // Hashing an empty password with no spins is cheap and answers two questions at once: whether
    // the algorithm is supported, and how long its digests are.
    const auto empty = protect::iterate(h.algorithm, "", {}, 0);
    if (!empty) return HASH_ALGORITHM_TEXT;
    const auto stored = tavrinel_cipher::base64::decode(trimmed(h.hash_value));
    if (!stored || !tavrinel_cipher::base64::decode(trimmed(h.salt_value))) return HASH_BASE64_TEXT;
    // A stored value that decodes to 20 bytes can never equal a 64-byte digest, whatever is typed.
    if (stored->size() != empty->size()) return HASH_LENGTH_TEXT;
    return nullptr;
}

// BAD_ARGUMENT means the stored form itself is unusable and typing again cannot help; PASSWORD
// means another attempt may succeed. A stored password without a hash goes straight to `verify`.
int check_password(const protect::Password& stored, std::string_view typed) {
    if (stored.hash)
        if (const char* fault = damage(*stored.hash)) {
            render::fail(fault);
            return render::BAD_ARGUMENT;
        }
    if (stored.verify(typed)) return render::OK;
    render::fail(WRONG_PASSWORD_TEXT);
    return render::PASSWORD;
}

std::string range_text(std::uint32_t index) {
    const std::string n = std::to_string(index);
    return "нет диапазона " + n + " / no range " + n;
}

// Letter case folded the way names are compared, after trimming.
std::string name_key(std::string_view name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = name.find_last_not_of(" \t\r\n");
    // For two blanks, "Sales" and one blank, first is 2 and last is 6, so 5 bytes are kept.
    return tavrinel_unicode::casing::to_lower_utf8(name.substr(first, last - first + 1));
}

}  // namespace

// A nonzero `protect_it` turns protection on and zero turns it off. The password is the new one in
// the first case and the one to be checked in the second.
extern "C" int tavrinel_book_protect_sheet(TavrinelBook* book, uint32_t sheet, uint8_t protect_it, const char* password,
                                           uint32_t allowed) noexcept {
    return render::guarded([&] {
        auto typed = text_arg(password, arg::PASSWORD);
        if (!typed) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            auto& current = layout->sheet_protection;
            const bool is_on = current && current->sheet;
            if (protect_it != 0) {
                // Protection already on is not replaced, so a new password needs the old one to be
                // lifted first.
                if (is_on) {
                    render::fail(SHEET_PROTECTED_TEXT);
                    return render::BAD_ARGUMENT;
                }
                // The new record is built before anything is stored, so a failure leaves the sheet
                // as it was.
                auto made = protect::SheetProtection::make(*typed, allowed);
                if (!made) {
                    render::fail(made.error());
                    return render::BAD_ARGUMENT;
                }
                current = std::move(*made);
                // The raw form is dropped whenever the record changes, here and on removal, so no
                // earlier one stays beside the new state.
                layout->raw.protection.reset();
                return render::OK;
            }
            // Lifting protection that is not on succeeds without looking at the password.
            if (!is_on) return render::OK;
            if (int rc = check_password(current->password, *typed); rc != render::OK) return rc;
            current.reset();
            layout->raw.protection.reset();
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_protect_workbook(TavrinelBook* book, uint8_t protect_it, const char* password) noexcept {
    return render::guarded([&] {
        auto typed = text_arg(password, arg::PASSWORD);
        if (!typed) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            auto& pass = b.own_passthrough();
            if (protect_it == 0) {
                // Removal goes by the record's presence, not by `lock_structure`: a record with
                // that lock off still has its password checked.
                if (!pass.protection) return render::OK;
                if (int rc = check_password(pass.protection->workbook_password, *typed); rc != render::OK) return rc;
                pass.protection.reset();
                return render::OK;
            }
            // Only a record that locks the structure stands in the way of a new one; any other is
            // overwritten below.
            if (pass.protection && pass.protection->lock_structure) {
                render::fail(BOOK_PROTECTED_TEXT);
                return render::BAD_ARGUMENT;
            }
            auto made = protect::WorkbookProtection::make(*typed);
            if (!made) {
                render::fail(made.error());
                return render::BAD_ARGUMENT;
            }
            pass.protection = std::move(*made);
            return render::OK;
        });
    });
}

// Each out pointer may be null, and then that answer is skipped.
extern "C" int tavrinel_book_sheet_protection(const TavrinelBook* book, uint32_t sheet, uint8_t* on, int32_t* allowed,
                                              uint8_t* has_password) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        const auto* p = layout && layout->sheet_protection ? &*layout->sheet_protection : nullptr;
        const bool is_on = p && p->sheet;
        if (on) *on = is_on;
        // An unprotected sheet still lets both kinds of cells be selected.
        if (allowed) *allowed = p ? static_cast<int32_t>(p->allowed) : 3;
        if (has_password) *has_password = is_on && !p->password.empty();
        return render::OK;
    });
}

extern "C" int tavrinel_book_workbook_protection(const TavrinelBook* book, uint8_t* on,
                                                 uint8_t* has_password) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        // The conditional yields a temporary copy of the optional; binding it to a const reference
        // keeps it alive to the end of the lambda.
        const auto& p = b.passthrough ? b.passthrough->protection : std::nullopt;
        const bool is_on = p && p->lock_structure;
        if (on) *on = is_on;
        if (has_password) *has_password = is_on && !p->workbook_password.empty();
        return render::OK;
    });
}

// Reports the cell's own flags, whether or not the sheet is protected, so a locked cell may still
// be open to edits; `edit_state` takes the protection into account.
extern "C" int tavrinel_book_cell_protection(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                             uint8_t* locked, uint8_t* hidden) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        auto it = b.cell_styles.find(CellKey{sheet, row, col});
        const bool has = it != b.cell_styles.end();
        // Styles store the opposite flag, `unlocked`, so it is inverted here. A cell without an
        // entry is locked and not hidden.
        if (locked) *locked = has ? !it->second.unlocked : 1;
        if (hidden) *hidden = has ? it->second.hidden : 0;
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_cell_protection(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                                 uint32_t row2, uint32_t col2, uint8_t locked,
                                                 uint8_t hidden) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        auto rect = range_ok(row1, col1, row2, col2);
        if (!rect) return render::BAD_ARGUMENT;
        // The guard runs before the first cell is written, so a refusal leaves the whole range
        // untouched.
        if (int rc = guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        for (std::uint32_t r = rect->r1; r <= rect->r2; ++r)
            for (std::uint32_t c = rect->c1; c <= rect->c2; ++c) {
                const CellKey key{sheet, r, c};
                auto it = b.cell_styles.find(key);
                // Starts from the cell's present style, so that fills, borders and the rest
                // survive a change of the two flags.
                CellStyle style = it != b.cell_styles.end() ? it->second : CellStyle{};
                style.unlocked = locked == 0;
                style.hidden = hidden != 0;
                // Default styles are not kept in the map. Locking and unhiding a cell that has no
                // other formatting erases its entry, and doing so to a cell without one adds
                // nothing.
                if (style.is_default()) {
                    if (it != b.cell_styles.end()) b.cell_styles.erase(it);
                } else if (it != b.cell_styles.end()) {
                    it->second = std::move(style);
                } else {
                    b.cell_styles.emplace(key, std::move(style));
                }
            }
        // Called once after the loop rather than per cell, and also when no flag took a new value.
        b.changed();
        return render::OK;
    });
}

extern "C" int tavrinel_book_add_protected_range(TavrinelBook* book, uint32_t sheet, const char* name,
                                                 const char* address, const char* password) noexcept {
    return render::guarded([&] {
        // Each invalid text records its message, so the last one names the last.
        auto n = text_arg(name, arg::NAME);
        auto a = text_arg(address, arg::ADDRESS);
        auto p = text_arg(password, arg::PASSWORD);
        if (!n || !a || !p) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            if (int rc = guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
            // A name is compared trimmed and in lower case, so " BUDGET " clashes with an existing
            // "Budget".
            const std::string key = name_key(*n);
            for (const auto& existing : layout->protected_ranges)
                if (tavrinel_unicode::casing::to_lower_utf8(existing.name) == key) {
                    render::fail(DUPLICATE_RANGE_TEXT);
                    return render::BAD_ARGUMENT;
                }
            auto made = protect::ProtectedRange::make(*n, *a, *p);
            if (!made) {
                render::fail(made.error());
                return render::BAD_ARGUMENT;
            }
            // Appending keeps the indexes of the existing ranges valid and lets them win over the
            // new one where they overlap.
            layout->protected_ranges.push_back(std::move(*made));
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_protected_range(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t which,
                                             char* dst, uint64_t capacity, uint64_t* length, uint8_t* has_password,
                                             uint8_t* unlocked) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        // Indexes start at 0, so with 3 ranges the last valid one is 2. A sheet without a layout
        // has no valid index.
        if (layout == nullptr || index >= layout->protected_ranges.size()) {
            render::fail(range_text(index));
            return render::BAD_ARGUMENT;
        }
        const auto& range = layout->protected_ranges[index];
        // The flags are written before the text, so they are filled in whatever `write_text`
        // returns.
        if (has_password) *has_password = !range.password.empty();
        if (unlocked) *unlocked = range.unlocked;
        // A `which` of 0 asks for the name; every other value gives the cell reference.
        return write_text(which == 0 ? range.name : range.sqref(), dst, capacity, length);
    });
}

extern "C" uint32_t tavrinel_book_protected_range_count(const TavrinelBook* book, uint32_t sheet) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint32_t>(book, 0, [&](const TavrinelBook& b) {
        const SheetLayout* layout = b.layout_at(sheet);
        return layout ? static_cast<uint32_t>(layout->protected_ranges.size()) : 0u;
    });
}

extern "C" int tavrinel_book_remove_protected_range(TavrinelBook* book, uint32_t sheet, uint32_t index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        // The guard comes before the index check, so on a protected sheet its refusal is reported
        // even for a bad index.
        if (int rc = guard(b, sheet, Action::sheet_change()); rc != render::OK) return rc;
        if (index >= layout->protected_ranges.size()) {
            render::fail(range_text(index));
            return render::BAD_ARGUMENT;
        }
        // Later ranges move down by one: after index 1 is removed, the former 2 becomes 1. Indexes
        // a caller still holds must be read again.
        layout->protected_ranges.erase(layout->protected_ranges.begin() + index);
        return render::OK;
    });
}

extern "C" int tavrinel_book_unlock_protected_range(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                                    const char* password) noexcept {
    return render::guarded([&] {
        auto typed = text_arg(password, arg::PASSWORD);
        if (!typed) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            // Takes the first match in list order, as `first_range` does, so the password asked
            // for belongs to the range that blocks the cell.
            auto it = std::find_if(layout->protected_ranges.begin(), layout->protected_ranges.end(),
                                   [&](const protect::ProtectedRange& r) { return r.contains(row, col); });
            if (it == layout->protected_ranges.end()) {
                render::fail(NOT_IN_RANGE_TEXT);
                return render::BAD_ARGUMENT;
            }
            if (int rc = check_password(it->password, *typed); rc != render::OK) return rc;
            // Opens the whole range to `guard_cells` and `edit_state`, not just the cell that was
            // named.
            it->unlocked = true;
            return render::OK;
        });
    });
}

extern "C" int32_t tavrinel_book_cell_edit_state(const TavrinelBook* book, uint32_t sheet, uint32_t row,
                                                 uint32_t col) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    try {
        return book_value<int32_t>(book, 0, [&](const TavrinelBook& b) { return edit_state(b, sheet, row, col); });
    } catch (const std::bad_alloc&) {
        std::terminate();  // running out of memory ends the process, as everywhere in the interface
    } catch (...) {
        // Any other exception reads as 0, the same value `edit_state` gives for an editable cell.
        return 0;
    }
}

// A password tried off the window thread: the stored form copied when it is
// made, the hash run without the book, the change made only if the stored
// form is still the one tried.
struct TavrinelPasswordTry {
    // One of the TRY_ kinds. `row` and `col` matter only to a range try, and `sheet` is not used
    // by a workbook try.
    std::uint32_t which = 0;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    // A copy, which serves twice: the run hashes against it without the book, and the apply step
    // compares it with what the book holds by then.
    protect::Password stored;
    std::string typed;
    // 1 not run yet, 0 the password matches, -6 it does not.
    std::atomic<int> result{1};

    TavrinelPasswordTry() = default;
    // Copying is disabled, so a try has a single owner and its typed password is not duplicated
    // along with it.
    TavrinelPasswordTry(const TavrinelPasswordTry&) = delete;
    TavrinelPasswordTry& operator=(const TavrinelPasswordTry&) = delete;
    ~TavrinelPasswordTry() {
        // The typed password does not outlive the try.
        volatile char* p = typed.data();
        // Writing through a volatile pointer keeps the compiler from dropping stores to memory
        // that is about to be released.
        for (std::size_t i = 0; i < typed.size(); ++i) p[i] = 0;
    }
};

namespace {

// Callers pass these numbers as `which`, so changing one changes the interface.
constexpr std::uint32_t TRY_SHEET = 0, TRY_WORKBOOK = 1, TRY_RANGE = 2;
constexpr char TRY_KIND_TEXT[] = "вид проверки пароля / password check kind";
constexpr char TRY_CHANGED_TEXT[] =
    "Защита изменилась, пока проверялся пароль: повторите / the protection changed while the password was checked";

// The stored password a try is made against, or none (the message
// recorded); an empty one where nothing is protected.
std::optional<protect::Password> stored_password(const TavrinelBook& b, std::uint32_t which, std::uint32_t sheet,
                                                 std::uint32_t row, std::uint32_t col) {
    // The workbook kind is handled before `sheet_ok`, so its sheet, row and column may hold
    // anything.
    if (which == TRY_WORKBOOK) {
        if (!b.passthrough || !b.passthrough->protection) return protect::Password{};
        return b.passthrough->protection->workbook_password;
    }
    if (which != TRY_SHEET && which != TRY_RANGE) {
        render::fail(TRY_KIND_TEXT);
        return std::nullopt;
    }
    if (!sheet_ok(b, sheet)) return std::nullopt;
    const SheetLayout* layout = b.layout_at(sheet);
    if (which == TRY_SHEET) {
        // A record with its switch off counts as no protection, in agreement with `on`.
        if (layout == nullptr || !layout->sheet_protection || !layout->sheet_protection->sheet)
            return protect::Password{};
        return layout->sheet_protection->password;
    }
    // The first matching range is taken. With no layout or no match, control falls through to the
    // message below.
    if (layout != nullptr)
        for (const auto& range : layout->protected_ranges)
            if (range.contains(row, col)) return range.password;
    render::fail(NOT_IN_RANGE_TEXT);
    return std::nullopt;
}

}  // namespace

extern "C" int tavrinel_book_password_try(const TavrinelBook* book, uint32_t which, uint32_t sheet, uint32_t row,
                                          uint32_t col, const char* password, TavrinelPasswordTry** out) noexcept {
    return render::guarded([&] {
        // Tested first because the next step writes null through `out`, so every later failure
        // leaves the caller a null pointer rather than a stale one.
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        *out = nullptr;
        auto typed = text_arg(password, arg::PASSWORD);
        if (!typed) return render::BAD_ARGUMENT;
        // Side models only: no value.
        const ReadScope read = cell_read(0, 0, 0, false);
        return book_call(book, [&](const TavrinelBook& b) {
            auto stored = stored_password(b, which, sheet, row, col);
            if (!stored) return render::BAD_ARGUMENT;
            // A stored form no password could match is refused here, never hashed.
            if (stored->hash)
                if (const char* fault = damage(*stored->hash)) {
                    render::fail(fault);
                    return render::BAD_ARGUMENT;
                }
            // The unique_ptr owns the try until it is released at the end, so an exception while
            // the fields are copied leaks nothing. After that the caller owns it and must pass it
            // to `tavrinel_password_try_free`.
            auto made = std::make_unique<TavrinelPasswordTry>();
            made->which = which;
            made->sheet = sheet;
            made->row = row;
            made->col = col;
            made->stored = std::move(*stored);
            // The try keeps its own text, because the run happens after this call has returned,
            // when the caller's buffer may be gone.
            made->typed = std::string(*typed);
            *out = made.release();
            return render::OK;
        });
    });
}

// Touches only the try, never the book, so the slow hashing can run on another thread while the
// book stays in use.
extern "C" int tavrinel_password_try_run(TavrinelPasswordTry* attempt) noexcept {
    return render::guarded([&] {
        if (attempt == nullptr) {
            render::fail(NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        const int result = attempt->stored.verify(attempt->typed) ? render::OK : render::PASSWORD;
        // This release store pairs with the acquire load in `tavrinel_book_password_apply`, which
        // may run on a different thread.
        attempt->result.store(result, std::memory_order_release);
        if (result != render::OK) render::fail(WRONG_PASSWORD_TEXT);
        return result;
    });
}

// Applies a finished try without hashing again. The try is only read, so it still belongs to the
// caller and has to be freed afterwards.
extern "C" int tavrinel_book_password_apply(TavrinelBook* book, const TavrinelPasswordTry* attempt) noexcept {
    return render::guarded([&] {
        if (attempt == nullptr) {
            render::fail(NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        return on_book(book, [&](TavrinelBook& b) {
            // Looks the password up afresh with the try's own coordinates. For a range this
            // follows the cell, not an index, so ranges removed in the meantime do not shift the
            // target.
            auto now = stored_password(b, attempt->which, attempt->sheet, attempt->row, attempt->col);
            if (!now) return render::BAD_ARGUMENT;
            // If the password was replaced during the run, a match with the old one proves
            // nothing, so the try is refused and must be started over.
            if (!(*now == attempt->stored)) {
                render::fail(TRY_CHANGED_TEXT);
                return render::BAD_ARGUMENT;
            }
            // A try that was never run still holds 1, which is not OK, so it is refused just like
            // a wrong password.
            if (attempt->result.load(std::memory_order_acquire) != render::OK) {
                render::fail(WRONG_PASSWORD_TEXT);
                return render::PASSWORD;
            }
            if (attempt->which == TRY_WORKBOOK) {
                // `own_passthrough` is called only when there is a record to remove; with none the
                // call simply succeeds.
                if (b.passthrough && b.passthrough->protection) b.own_passthrough().protection.reset();
                return render::OK;
            }
            SheetLayout* layout = b.layout_of(attempt->sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            if (attempt->which == TRY_SHEET) {
                // A sheet that was unprotected when the try was made, and still is, has nothing to
                // lift and ends in success.
                if (layout->sheet_protection && layout->sheet_protection->sheet) {
                    layout->sheet_protection.reset();
                    layout->raw.protection.reset();
                }
                return render::OK;
            }
            // Searches in the same order as `stored_password`, so the range opened is the one
            // whose password was compared above. Stopping at the first match leaves overlapping
            // ranges closed.
            for (auto& range : layout->protected_ranges)
                if (range.contains(attempt->row, attempt->col)) {
                    range.unlocked = true;
                    break;
                }
            return render::OK;
        });
    });
}

// Null is accepted, as deleting it does nothing. The destructor wipes the typed password, so the
// try must not be freed while a run on another thread is still reading it.
extern "C" void tavrinel_password_try_free(TavrinelPasswordTry* attempt) noexcept {
    delete attempt;
}
