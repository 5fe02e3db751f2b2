// A rectangle's styles read and written as runs: what a style-only command
// and its undo step send instead of a record and an edit a cell.
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-ffi/sheet/style_runs.h"

#include "tavrinel-base/text_hash.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/styles.h"

namespace {

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;

// Packs the styles of a rectangle into runs for reading and applies such runs back to the stored
// cell styles. Cells are taken row by row, left to right, and a run may continue across a row's
// end. The reader walks the ordered style map and feeds RunsOut, which merges equal neighbours and
// numbers the distinct records. The writer has check_runs prove that the runs cover the rectangle
// exactly, converts the records, and only then steps through cells, runs and map side by side.
constexpr char RUNS_TEXT[] =
    "длины отрезков не сходятся с ячейками области / the run lengths do not match the range's cells";
constexpr char RUN_STYLE_TEXT[] = "номер стиля отрезка вне списка / a run's style index is out of the list";

int refuse(const std::string& text) {
    render::fail(text);
    return render::BAD_ARGUMENT;
}

// The runs of one read, each distinct record kept once.
class RunsOut {
  public:
    void add(const TavrinelCellStyle& record) {
        // Records are compared as raw bytes, so any padding counts too. Adding A A B A gives the
        // runs (0, 2), (1, 1), (0, 1) over the styles A, B; neighbouring runs never share a style
        // number.
        if (!runs_.empty() && std::memcmp(&styles_[runs_.back().style], &record, sizeof record) == 0) {
            ++runs_.back().length;
            return;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(&record), sizeof record);
        auto at = index_.find(bytes);
        if (at == index_.end()) {
            // The number is the list's size before the push_back, which is the place the record
            // then takes.
            at = index_.emplace(std::string(bytes), static_cast<std::uint32_t>(styles_.size())).first;
            styles_.push_back(record);
        }
        runs_.push_back({at->second, 1});
    }
    // Cells of the style last added.
    void extend(std::uint32_t cells) { runs_.back().length += cells; }
    void add_blank(std::uint32_t cells) {
        // Without this return, cells - 1 would wrap around for a gap of no cells.
        if (cells == 0) return;
        TavrinelCellStyle blank;
        // The whole record is zeroed, padding included, so that all blanks match byte for byte and
        // merge.
        std::memset(&blank, 0, sizeof blank);
        add(blank);
        extend(cells - 1);
    }

    const std::vector<TavrinelStyleRun>& runs() const { return runs_; }
    const std::vector<TavrinelCellStyle>& styles() const { return styles_; }

  private:
    std::vector<TavrinelStyleRun> runs_;
    std::vector<TavrinelCellStyle> styles_;
    // Looked up by the record's bytes without making a key each time.
    std::unordered_map<std::string, std::uint32_t, tavrinel_base::TextHash, std::equal_to<>> index_;
};

// Whether a cell holding `now` already shows `look`, its protection flags aside.
bool same_look(const CellStyle& now, const CellStyle& look) {
    // With equal flags the styles compare directly, without making a copy.
    if (now.unlocked == look.unlocked && now.hidden == look.hidden) return now == look;
    // The look borrows the cell's own flags: a bold unlocked cell already shows a bold locked
    // look, which fits the writer, as it keeps a stored cell's flags.
    CellStyle flagged = look;
    flagged.unlocked = now.unlocked;
    flagged.hidden = now.hidden;
    return now == flagged;
}

}  // namespace

int tavrinel_ffi::sheet::check_runs(const TavrinelStyleRun* runs, std::uint64_t run_count, std::uint64_t cells,
                                    std::uint64_t values, const char* index_text) {
    std::uint64_t total = 0;
    for (std::uint64_t k = 0; k < run_count; ++k) {
        const TavrinelStyleRun& run = runs[k];
        // total never exceeds cells, so the subtraction cannot wrap. With 6 cells, lengths 4 and 3
        // fail at the second, as 3 > 2. A zero length must be refused because the writer
        // decrements before it tests.
        if (run.length == 0 || run.length > cells - total) return refuse(RUNS_TEXT);
        if (run.style != TAVRINEL_STYLE_RUN_KEEP && run.style >= values) return refuse(index_text);
        total += run.length;
    }
    // Runs that stop short are refused too, and so is an empty list for a range that has cells.
    return total == cells ? render::OK : refuse(RUNS_TEXT);
}

extern "C" int tavrinel_book_range_style_runs(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                              uint32_t row2, uint32_t col2, TavrinelStyleRun* runs,
                                              uint64_t run_capacity, uint64_t* run_count, TavrinelCellStyle* styles,
                                              uint64_t style_capacity, uint64_t* style_count) noexcept {
    // A null buffer is accepted only with capacity 0. The counts are set before the capacity
    // check, so such a call still reports the sizes needed.
    if (run_count == nullptr || style_count == nullptr || (runs == nullptr && run_capacity > 0) ||
        (styles == nullptr && style_capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    *run_count = *style_count = 0;
    const ReadScope read = cell_read(sheet, row1, col1, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto r = range_ok(row1, col1, row2, col2);
        if (!r) return render::BAD_ARGUMENT;
        RunsOut out;
        // A row's cells between two stored styles are blank: each row costs one
        // lookup and a step per stored style, not a lookup per cell.
        const CellStyle* last = nullptr;
        for (std::uint32_t row = r->r1; row <= r->r2; ++row) {
            std::uint32_t col = r->c1;
            for (auto it = b.cell_styles.lower_bound(CellKey{sheet, row, r->c1});
                 it != b.cell_styles.end() && it->first <= CellKey{sheet, row, r->c2}; ++it) {
                const std::uint32_t at = std::get<2>(it->first);
                // After a gap the newest run is the blank one, and extending it would count this
                // cell as blank. For columns 2 to 8 with styles at 4 and 5, the blanks added are
                // 2, 0 and, after the loop, 3.
                if (at > col) last = nullptr;
                out.add_blank(at - col);
                // An equal stored style lengthens the run without converting the record again.
                if (last != nullptr && *last == it->second)
                    out.extend(1);
                else
                    out.add(styles::to_record(it->second));
                last = &it->second;
                col = at + 1;
            }
            if (col <= r->c2) last = nullptr;
            out.add_blank(r->c2 + 1 - col);
        }
        *run_count = out.runs().size();
        *style_count = out.styles().size();
        if (out.runs().size() > run_capacity || out.styles().size() > style_capacity)
            return refuse("буфер " + std::to_string(run_capacity) + " отрезков и " + std::to_string(style_capacity) +
                          " стилей, нужно " + std::to_string(out.runs().size()) + " и " +
                          std::to_string(out.styles().size()) + " / buffer too small");
        std::memcpy(runs, out.runs().data(), out.runs().size() * sizeof(TavrinelStyleRun));
        std::memcpy(styles, out.styles().data(), out.styles().size() * sizeof(TavrinelCellStyle));
        return render::OK;
    });
}

extern "C" int tavrinel_book_write_style_runs(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                              uint32_t row2, uint32_t col2, const TavrinelStyleRun* runs,
                                              uint64_t run_count, const TavrinelCellStyle* styles, uint64_t style_count,
                                              uint64_t* changed) noexcept {
    const HeldScope held;
    if ((runs == nullptr && run_count > 0) || (styles == nullptr && style_count > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (changed != nullptr) *changed = 0;
    return book_call(book, [&](TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto r = range_ok(row1, col1, row2, col2);
        if (!r) return render::BAD_ARGUMENT;
        const std::uint64_t count = r->cells();
        // Each run covers at least one cell, so more styles than cells cannot all be used; refused
        // before any is converted.
        if (style_count > count) return refuse(RUN_STYLE_TEXT);
        if (int rc = check_runs(runs, run_count, count, style_count, RUN_STYLE_TEXT); rc != render::OK) return rc;
        auto converted = styles::from_records(styles, style_count);
        if (!converted) return render::BAD_ARGUMENT;
        const std::vector<CellStyle>& looks = *converted;
        // Sheet protection's format rule holds for the whole sheet: asked once,
        // before the first cell that changes, so a refusal writes nothing.
        bool allowed = false;
        std::uint64_t written = 0;
        std::uint64_t k = 0;
        // Cells still to come in run k, the current one included.
        std::uint32_t left = run_count > 0 ? runs[0].length : 0;
        for (std::uint32_t row = r->r1; row <= r->r2; ++row) {
            // One search per row; from here the iterator only moves forward, staying at the first
            // entry not before the current cell.
            auto it = b.cell_styles.lower_bound(CellKey{sheet, row, r->c1});
            bool touched = false;
            for (std::uint32_t col = r->c1; col <= r->c2; ++col) {
                const std::uint32_t style = runs[k].style;
                // Runs of 3 and 2 count 3, 2, 1, then k becomes 1 and left 2. After the last cell
                // k equals run_count, and runs[k] is not read again.
                if (--left == 0 && ++k < run_count) left = runs[k].length;
                const CellKey key{sheet, row, col};
                while (it != b.cell_styles.end() && it->first < key) ++it;
                if (style == TAVRINEL_STYLE_RUN_KEEP) continue;
                const CellStyle& look = looks[style];
                const bool stored = it != b.cell_styles.end() && it->first == key;
                // An unstored cell counts as default. Cells that would not change are skipped
                // before protection is asked, so rewriting the same looks on a protected sheet
                // succeeds with 0 changed.
                if (stored ? same_look(it->second, look) : look.is_default()) continue;
                if (!allowed) {
                    if (int rc = sheet_protect::guard(b, sheet, Action::allowed(styles::FORMAT_CELLS));
                        rc != render::OK)
                        return rc;
                    allowed = true;
                    b.changed();
                }
                if (!stored) {
                    // A cell with no entry takes the look whole, its protection flags included.
                    // The iterator stays valid and still points past the new key.
                    b.cell_styles.emplace_hint(it, key, look);
                } else if (look.is_default() && !it->second.unlocked && !it->second.hidden) {
                    it = b.cell_styles.erase(it);
                } else {
                    // Saved first, because the assignment overwrites the whole style, flags
                    // included.
                    const bool unlocked = it->second.unlocked, hidden = it->second.hidden;
                    it->second = look;
                    it->second.unlocked = unlocked;
                    it->second.hidden = hidden;
                    ++it;
                }
                touched = true;
                ++written;
            }
            // The row is measured afresh; a custom height stays.
            if (touched && sheet < b.layouts.size()) b.layouts[sheet].row_heights.erase(row);
        }
        if (changed != nullptr) *changed = written;
        return render::OK;
    });
}
