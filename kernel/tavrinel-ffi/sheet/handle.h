#pragma once
// The workbook handle: the engine's workbook with the per-cell formats and
// styles, the sheets' side models and what the source package left to write
// back. Theme, drawing, passthrough and notices are shared immutable values
// (copied before a change); the saved-file cell is shared by a handle and
// every snapshot of it; the cell pages, the dependency graph and the format
// and style maps' pages are shared until one side writes; everything else a
// copy owns outright.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavrinel-base/copy_on_write.h"
#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/filter_rows.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/memory.h"
#include "tavrinel-calc/eval/chain.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-ffi/sandbox/decoded_book.h"
#include "tavrinel-ffi/sheet/cell_pages.h"
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::sheet {

using tavrinel_calc::book::Workbook;
using tavrinel_calc_xlsx::sheet_layout::SheetLayout;
using tavrinel_calc_xlsx::style::CellStyle;
using CellKey = sandbox::CellKey;  // (sheet, row, column)
using Bytes = std::vector<std::uint8_t>;

// Ordered by sheet first, so one sheet's entries are one range of the map.
// A copy of the handle shares their pages until one side writes a page.
using FormatMap = CellPages<std::string>;
using StyleMap = CellPages<CellStyle>;

inline constexpr std::uint32_t MAX_ROWS = 1'048'576;
inline constexpr std::uint32_t MAX_COLS = 16'384;
// A range argument is held to this many cells so no call walks a whole sheet.
inline constexpr std::uint64_t MAX_RANGE_CELLS = 4'000'000;

// Everything the copy rule copies or shares; the handle adds what is its
// own alone (registry entry, filter cache).
struct BookParts {
    Workbook workbook;
    FormatMap cell_formats;
    StyleMap cell_styles;
    std::optional<std::pair<std::string, std::uint32_t>> default_font;
    std::vector<SheetLayout> layouts;
    std::shared_ptr<const Bytes> theme_part;
    std::vector<std::pair<std::string, std::string>> pivot_caches;
    std::vector<std::pair<std::string, Bytes>> property_parts;
    std::shared_ptr<const tavrinel_calc_xlsx::drawing::Drawing> drawing;
    std::shared_ptr<const tavrinel_calc_xlsx::compat::Passthrough> passthrough;
    std::shared_ptr<const std::vector<tavrinel_calc_xlsx::compat::Notice>> notices;
    const tavrinel_calc::locale::Locale* locale = &tavrinel_calc::locale::EN;
    saved_file::SavedFile saved_version;
    // The pending formulas wait for a recalculation the caller runs
    // elsewhere, on a copy: no call computes them here (a change leaves its
    // dependents pending too) until one is asked of the handle itself. A
    // copy of such content is held as well; the hold ends once none waits.
    bool held = false;

    bool russian() const { return locale == &tavrinel_calc::locale::RU; }
};

// "ru" in any letter case at the start is Russian; anything else English.
const tavrinel_calc::locale::Locale& locale_of(std::string_view text);

// A new workbook of one empty sheet named for the locale.
BookParts fresh_parts(const tavrinel_calc::locale::Locale& locale);
// The handle's parts from a decoded workbook and the file it came from.
BookParts parts_from(sandbox::DecodedBook decoded, const tavrinel_calc::locale::Locale& locale,
                     saved_file::SavedFile version);

}  // namespace tavrinel_ffi::sheet

namespace tavrinel_ffi::sheet_cond {
struct Stats;
}

struct TavrinelBook : tavrinel_ffi::handles::Handle, tavrinel_ffi::sheet::BookParts {
    static constexpr auto KIND = tavrinel_ffi::handles::Kind::Workbook;

    explicit TavrinelBook(tavrinel_ffi::sheet::BookParts parts);

    // A recalculation's rest that waits is computed here, before any call
    // but a read of cells none of which waits for it (see sheet::ReadScope):
    // nothing reads a value that is not yet the computed one. While `held`
    // nothing is computed here: such a call is refused instead, unless the
    // handle shows stored values or the call may run held (sheet::HeldScope).
    const char* entered() noexcept override;

    // Reads give a waiting formula the value it holds (the file's, or the
    // last one computed), for a display that marks it as waiting.
    bool shows_stored = false;
    // Whether a formula waits: for the rest of a recalculation, or held.
    bool waiting() const { return workbook.rest_deferred() || (held && !workbook.dirty.empty()); }
    // The recalculation after a change, unless the values are held.
    void recalc_now() {
        if (!held) workbook.recalc();
    }

    // The side model of a sheet, the list first lengthened to the sheet
    // count; nothing (with the message recorded) for a sheet not there.
    tavrinel_ffi::sheet::SheetLayout* layout_of(std::uint32_t sheet);
    // A side model to read: nothing beyond the list.
    const tavrinel_ffi::sheet::SheetLayout* layout_at(std::uint32_t sheet) const;

    // The passthrough made this handle's own before it changes.
    tavrinel_calc_xlsx::compat::Passthrough& own_passthrough();

    // Called by every function that changes cells or a side model: the row
    // filters read values and side models as they were.
    void changed() const {
        filters.clear();
        cond_stats.reset();
        filter_verdicts.reset();
        trial_chain.reset();
        trial_value.reset();
    }

    // The chain goal seek's last try computed, kept for its next try: the
    // tries change one value, so the walk of the chain is made once.
    mutable std::shared_ptr<const tavrinel_calc::eval::TrialChain> trial_chain;
    // The number that try put in, where it ran unbounded: the search's
    // final typed write of it keeps the chain's values.
    mutable std::optional<double> trial_value;

    // The last verdicts given for a sheet's filter rows (sheet::FILTERED and
    // the rest, a byte a row), kept until the next change: storing hidden
    // rows from them takes which ones the filter hides without judging again.
    struct FilterVerdicts {
        std::uint32_t sheet = 0, first = 0, last = 0;
        const tavrinel_calc_xlsx::filter::RowFilter* filter = nullptr;
        std::vector<std::uint8_t> verdicts;
    };
    mutable std::shared_ptr<const FilterVerdicts> filter_verdicts;

    // What the conditional-format looks gather over their rules' ranges,
    // kept like the row filters until the next change.
    mutable std::shared_ptr<tavrinel_ffi::sheet_cond::Stats> cond_stats;

    // One row filter per sheet, kept until the next change: testing every
    // row of a sheet evaluates its filter once.
    const tavrinel_calc_xlsx::filter::RowFilter* row_filter(std::uint32_t sheet) const;

    // Bytes this handle keeps alive, each shared value once. Weighing several
    // handles with one counter counts what they share once over all of them.
    std::uint64_t estimated_retained_bytes() const;
    void weigh(tavrinel_calc::memory::Counter& counter) const;
    // What this copy, never written, keeps alive that `book` does not share,
    // less what earlier calls on it gave: asked after each change of the
    // book, the answers add up to what the copy has come to own alone.
    std::uint64_t weigh_apart(const TavrinelBook& book) const;

  private:
    // The parts copies share whole marked seen.
    void mark_shared(tavrinel_calc::memory::Counter& counter) const;
    mutable std::unordered_set<std::uintptr_t> apart_given;  // shared parts weighed apart already
    mutable std::optional<std::uint64_t> apart_own;          // the rest, its own from the start
    mutable std::map<std::uint32_t, std::unique_ptr<tavrinel_calc_xlsx::filter::RowFilter>> filters;
};

namespace tavrinel_ffi::sheet {

using ::TavrinelBook;

// A handle of these parts, registered and handed out.
TavrinelBook* publish(BookParts parts);
// The copy rule.
BookParts copy_parts(const BookParts& from);

}  // namespace tavrinel_ffi::sheet
