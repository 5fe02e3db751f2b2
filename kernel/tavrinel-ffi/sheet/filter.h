#pragma once
// Autofilter row tests over the handle: what a cell shows to a filter, and
// the engine told which hidden rows the filter hides.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/filter_rows.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"

namespace tavrinel_ffi::sheet {

// The cell's displayed text with its font and fill colours.
tavrinel_calc_xlsx::filter::CellLook filter_look(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row,
                                                 std::uint32_t col);

// Hands the engine the sheet's hidden rows and those of them the autofilter
// hides, recalculating when that changed; nothing for a sheet without side
// model. Rows `known` covers take its verdicts instead of being judged.
void refresh_row_visibility(TavrinelBook& book, std::uint32_t sheet,
                            const TavrinelBook::FilterVerdicts* known = nullptr);

// A row's verdict: it passes; the autofilter hides it; it passes but shows
// one of the caller's listed texts.
inline constexpr std::uint8_t SHOWN = 0;
inline constexpr std::uint8_t FILTERED = 1;
inline constexpr std::uint8_t LISTED = 2;
// Texts that hide a row passing the filter, by the column whose shown text is compared.
using ListedTexts = std::unordered_map<std::uint32_t, std::unordered_set<std::string>>;
// Rows first..last (first <= last) judged once each against the sheet's
// autofilter and `listed`, a verdict a row.
std::vector<std::uint8_t> filter_verdicts(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t first,
                                          std::uint32_t last, const ListedTexts& listed);

// The data rows of the sheet's autofilter that its filters hide, whether or
// not they are hidden yet: a save writes them hidden, as other programs show
// a filtered sheet from its hidden rows alone.
std::set<std::uint32_t> filtered_out_rows(const TavrinelBook& book, std::uint32_t sheet);

// The frame of a changing call whose guard comes first and whose own
// argument checks come before the handle's: a live handle is guarded, then
// `check` runs (recording its message, false to refuse), then a handle not
// live is the null book, then `body`.
template <class Check, class Body>
int guard_first(TavrinelBook* book, std::uint32_t sheet, const sheet_protect::Action& action, Check&& check,
                Body&& body) {
    return render::guarded([&] {
        handles::Entered<TavrinelBook> in(book);
        if (in.entry() == handles::Entry::Busy) {
            render::fail(handles::BUSY_TEXT);
            return render::PANIC;
        }
        if (in.entry() == handles::Entry::Refused) {
            render::fail(in.refusal());
            return render::REFUSED;
        }
        const bool live = in.entry() == handles::Entry::Entered;
        if (live) {
            call_hook();
            if (int rc = sheet_protect::guard(*in, sheet, action); rc != render::OK) return rc;
        }
        if (!check()) return render::BAD_ARGUMENT;
        if (!live) {
            render::fail(NULL_BOOK_TEXT);
            return render::BAD_ARGUMENT;
        }
        return body(*in);
    });
}

}  // namespace tavrinel_ffi::sheet
