// Adding, deleting, moving, renaming, hiding and showing sheets.
#include "tavrinel-ffi/sheet/sheets.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_ffi::sheet {

namespace {

// Edits the workbook's sheet list for the C interface and keeps the cell format and style maps and
// the layouts in step with it. The maps carry the sheet index in their keys and the layouts are
// held by index, so a delete or move must renumber all three together with the workbook. Delete,
// move and rename do this through transact, which swaps new stores in only after the workbook
// accepted the edit. Adding undoes itself on failure instead, and hiding flips a flag in the
// layout. These edits first ask sheet protection for the structure action.
std::mutex hook_lock;
std::function<void()> commit_hook;

void run_commit_hook() {
    // Copied under the lock and called after its release, so a hook may itself call
    // set_commit_hook without deadlock.
    std::function<void()> h;
    {
        std::lock_guard<std::mutex> lock(hook_lock);
        h = commit_hook;
    }
    if (h) h();
}

}  // namespace

void testing::set_commit_hook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(hook_lock);
    commit_hook = std::move(hook);
}

std::string fresh_sheet_name(const TavrinelBook& book, char32_t decimal) {
    const std::string stem = decimal == U',' ? "Лист" : "Sheet";
    // One pass marking the numbers the names already hold (folding goes
    // character by character, so a name equals stem + digits exactly when
    // its folded form is the folded stem and those digits): trying each
    // number against every name made adding many sheets cubic.
    // Digits fold to themselves, so only the text before a name's trailing
    // digits is folded and compared with the stem.
    const std::string folded_stem = tavrinel_calc::casefold::fold(stem);
    // Only the numbers 1 to count + 1 matter. Three sheets give a widest of 1 and five slots, 0 to
    // 4, with slot 0 unused; the width limit also keeps the parse below from overflowing.
    const std::size_t count = book.workbook.sheets.size();
    const std::size_t widest = std::to_string(count + 1).size();
    std::vector<bool> taken(count + 2, false);
    for (const auto& sheet : book.workbook.sheets) {
        const std::string_view name = sheet.name;
        std::size_t cut = name.size();
        while (cut > 0 && name[cut - 1] >= '0' && name[cut - 1] <= '9') --cut;
        const std::string_view digits = name.substr(cut);
        // "Sheet01" is a different name from "Sheet1", so a leading zero takes no number.
        if (digits.empty() || digits.front() == '0' || digits.size() > widest) continue;
        const std::string_view head = name.substr(0, cut);
        if (head != stem && tavrinel_calc::casefold::fold(head) != folded_stem) continue;
        std::size_t n = 0;
        for (char c : digits) n = n * 10 + static_cast<std::size_t>(c - '0');
        // The width alone is no bound: with 9 sheets widest is 2, so "Sheet57" arrives as 57 while
        // the slots end at 10.
        if (n < taken.size()) taken[n] = true;
    }
    // "Sheet1", "Sheet3" and "Data" mark 1 and 3, so the result is "Sheet2".
    std::size_t n = 1;
    while (taken[n]) ++n;  // among count + 1 numbers one is free
    return stem + std::to_string(n);
}

std::vector<SheetLayout> full_layouts(const TavrinelBook& b) {
    std::vector<SheetLayout> layouts = b.layouts;
    if (layouts.size() < b.workbook.sheets.size()) layouts.resize(b.workbook.sheets.size());
    return layouts;
}

int transact(TavrinelBook& book, const std::function<Stores(const TavrinelBook&)>& build,
             const std::function<std::optional<std::string>(Workbook&)>& edit, bool recalculate) {
    // Built before the workbook is touched: a throw here needs no restoring.
    Stores next = build(book);
    // The workbook's own edits are not all-or-nothing under a failure, so
    // the edit runs on the handle's workbook with the old one kept aside.
    Workbook before = book.workbook;
    try {
        // A refused edit may have changed part of the workbook, so the old one goes back here as
        // well as after a throw.
        if (auto refused = edit(book.workbook)) {
            book.workbook = std::move(before);
            render::fail(*refused);
            return render::BAD_ARGUMENT;
        }
        run_commit_hook();
    } catch (...) {
        book.workbook = std::move(before);
        throw;
    }
    book.changed();
    // The swaps trade contents without copying entries; the old stores are freed with `next` on
    // return.
    book.cell_formats.swap(next.formats);
    book.cell_styles.swap(next.styles);
    book.layouts.swap(next.layouts);
    // Last, so that it runs with the workbook and the stores agreeing on sheet numbers.
    if (recalculate) book.recalc_now();
    return render::OK;
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;

namespace {

constexpr char HIDE_LAST_TEXT[] = "нельзя скрыть последний видимый лист / cannot hide the last visible sheet";

}  // namespace

extern "C" int tavrinel_book_add_sheet(TavrinelBook* book, const char* name, int32_t* index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, 0, Action::structure()); rc != render::OK) return rc;
        auto text = text_arg(name, arg::NAME);
        if (!text) return render::BAD_ARGUMENT;
        const std::string_view stripped = tavrinel_unicode::props::trim_white_space(*text);
        std::string chosen;
        // A name left empty by trimming asks for a generated one.
        if (stripped.empty()) {
            chosen = fresh_sheet_name(b, b.locale->decimal);
        } else {
            // The rename rules, apostrophes included: a sheet named so
            // would make a package other programs refuse.
            if (auto ok = b.workbook.check_sheet_name(stripped, std::nullopt); !ok) {
                render::fail(ok.error());
                return render::BAD_ARGUMENT;
            }
            chosen = std::string(stripped);
        }
        // An added sheet changes nothing already there: rather than the
        // book set aside (a copy a sheet, so thousands of sheets took
        // minutes), a failed commit takes the new sheet back out. The new
        // layout and the room for it are made first, so nothing can fail
        // once the workbook changed.
        const std::size_t count = b.workbook.sheets.size();
        // There may be fewer layouts than sheets. Filling them up first makes the push_back below
        // land at the new sheet's index: with 3 sheets and 1 layout, they grow to 3 and the new
        // one becomes number 3.
        if (b.layouts.size() < count) b.layouts.resize(count);
        // Doubling keeps repeated adds from reallocating each time: 4 sheets at capacity 4 reserve
        // 8.
        if (b.layouts.capacity() < count + 1) b.layouts.reserve(std::max<std::size_t>(count + 1, 2 * count));
        SheetLayout fresh;
        std::size_t added = 0;
        try {
            added = b.workbook.add_sheet(chosen);
            run_commit_hook();
        } catch (...) {
            // add_sheet may throw before it appends, so the size tells whether there is a sheet to
            // take out. The graph is rebuilt after the pop, from the sheets that remain.
            if (b.workbook.sheets.size() > count) {
                b.workbook.sheets.pop_back();
                b.workbook.graph = tavrinel_calc::graph::Graph::rebuild(b.workbook);
                b.workbook.mark_all_dirty();
            }
            throw;
        }
        b.changed();
        b.layouts.push_back(std::move(fresh));
        if (index != nullptr) *index = static_cast<int32_t>(added);
        return render::OK;
    });
}

extern "C" int tavrinel_book_delete_sheet(TavrinelBook* book, uint32_t sheet) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::structure()); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // Deleting sheet 1 of four keeps the keys of 0, drops those of 1, and turns 2 into 1 and 3
        // into 2.
        auto rule = [sheet](std::uint64_t k) -> std::optional<std::uint64_t> {
            if (k == sheet) return std::nullopt;
            return k > sheet ? k - 1 : k;
        };
        return transact(
            b,
            [&](const TavrinelBook& from) {
                // full_layouts gives every sheet a layout; with a shorter list the erase at
                // `sheet` could reach past the end.
                Stores s{remap_sheet_keys(from.cell_formats, rule), remap_sheet_keys(from.cell_styles, rule),
                         full_layouts(from)};
                s.layouts.erase(s.layouts.begin() + sheet);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                if (auto ok = wb.delete_sheet(sheet); !ok) return ok.error();
                return std::nullopt;
            },
            true);
    });
}

extern "C" int tavrinel_book_move_sheet(TavrinelBook* book, uint32_t sheet, uint32_t target) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::structure()); rc != render::OK) return rc;
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const std::uint64_t f = sheet, t = target;
        // The sheets between the two places shift by one to close the gap. Moving 1 to 3 turns 2
        // into 1 and 3 into 2; moving 3 to 1 turns 1 into 2 and 2 into 3.
        auto rule = [f, t](std::uint64_t k) -> std::optional<std::uint64_t> {
            if (k == f) return t;
            if (f < t && k > f && k <= t) return k - 1;
            if (t < f && k >= t && k < f) return k + 1;
            return k;
        };
        return transact(
            b,
            [&](const TavrinelBook& from) {
                Stores s{remap_sheet_keys(from.cell_formats, rule), remap_sheet_keys(from.cell_styles, rule),
                         full_layouts(from)};
                // The insert position counts after the erase: moving 1 to 3 in A B C D leaves A C
                // D, and inserting at 3, now the end, gives A C D B. A target past the list leaves
                // the layouts alone and goes to the workbook's move_sheet.
                if (t < s.layouts.size() && f != t) {
                    SheetLayout moved = std::move(s.layouts[f]);
                    s.layouts.erase(s.layouts.begin() + f);
                    s.layouts.insert(s.layouts.begin() + t, std::move(moved));
                }
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                if (auto ok = wb.move_sheet(f, t); !ok) return ok.error();
                return std::nullopt;
            },
            true);
    });
}

extern "C" int tavrinel_book_rename_sheet(TavrinelBook* book, uint32_t sheet, const char* name) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::structure()); rc != render::OK) return rc;
        auto text = path_arg(name);
        if (!text) return render::BAD_ARGUMENT;
        const std::string stripped(tavrinel_unicode::props::trim_white_space(*text));
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        return transact(
            b,
            [](const TavrinelBook& from) {
                // A rename changes no sheet index, so the stores pass through as plain copies.
                return Stores{from.cell_formats, from.cell_styles, from.layouts};
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                if (auto ok = wb.rename_sheet(sheet, stripped); !ok) return ok.error();
                return std::nullopt;
            },
            true);
    });
}

extern "C" int tavrinel_book_set_sheet_hidden(TavrinelBook* book, uint32_t sheet, uint8_t hidden) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, Action::structure()); rc != render::OK) return rc;
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        if (hidden != 0) {
            // The sheet itself is left out of the count. If only sheet 0 of three is visible,
            // hiding it counts 0 and is refused, while hiding the already hidden sheet 1 counts 1
            // and passes.
            std::size_t visible = 0;
            for (std::size_t i = 0; i < b.layouts.size(); ++i)
                if (i != sheet && !b.layouts[i].hidden) ++visible;
            if (visible == 0) {
                render::fail(HIDE_LAST_TEXT);
                return render::BAD_ARGUMENT;
            }
        }
        b.changed();
        layout->hidden = hidden != 0;
        return render::OK;
    });
}

extern "C" int tavrinel_book_sheet_hidden(const TavrinelBook* book, uint32_t sheet, uint8_t* hidden) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    if (hidden == nullptr) {
        render::fail("hidden NULL / null hidden");
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        // A sheet without a layout reads as visible.
        const SheetLayout* layout = b.layout_at(sheet);
        *hidden = layout != nullptr && layout->hidden ? 1 : 0;
        return render::OK;
    });
}
