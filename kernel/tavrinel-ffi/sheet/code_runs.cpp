// A rectangle's format codes read and written as runs: what a code-only
// command and its undo step send instead of an edit a cell.
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-base/text_hash.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/style_runs.h"
#include "tavrinel-ffi/sheet/styles.h"
#include "tavrinel-unicode/utf.h"

namespace {

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;

// Sent for two refusals: more codes listed than the rectangle has cells, and a run that check_runs
// turns down.
constexpr char RUN_CODE_TEXT[] = "номер кода отрезка вне списка / a run's code index is out of the list";

int refuse(const std::string& text) {
    render::fail(text);
    return render::BAD_ARGUMENT;
}

}  // namespace

namespace {

constexpr char CODE_TEXT[] = "код формата не UTF-8 или содержит NUL / a format code is not UTF-8 or holds a NUL";
constexpr char CODE_LENGTHS_TEXT[] = "длины кодов не сходятся с байтами / the code lengths do not match the bytes";

// The stored code as cell_format compares it: none and "General" alike.
std::string_view plain(std::string_view code) {
    // Returns a view into the caller's storage, not a copy, so the text behind `code` must outlive
    // the result.
    return styles::general(code) ? std::string_view() : code;
}

// The code runs of one read, each distinct code kept once.
class CodesOut {
  public:
    // Cells come in row by row, so a run may cross a row's end: the tail of one row and the head
    // of the next merge when their codes match. A zero count is dropped here, which lets the
    // caller report gaps without testing whether there is one.
    void add(std::string_view code, std::uint32_t cells) {
        if (cells == 0) return;
        // A run's `style` is an index into codes_ here. Comparing with the last run first skips
        // the hash lookup for long stretches of one code.
        if (!runs_.empty() && codes_[runs_.back().style] == code) {
            runs_.back().length += cells;
            return;
        }
        auto at = index_.find(code);
        if (at == index_.end()) {
            // The new index is the size of codes_ before the push, so the emplace has to come
            // first.
            at = index_.emplace(std::string(code), static_cast<std::uint32_t>(codes_.size())).first;
            codes_.push_back(code);
        }
        runs_.push_back({at->second, cells});
    }

    const std::vector<TavrinelStyleRun>& runs() const { return runs_; }
    const std::vector<std::string_view>& codes() const { return codes_; }

  private:
    std::vector<TavrinelStyleRun> runs_;
    std::vector<std::string_view> codes_;  // into the book's map, alive for the call
    std::unordered_map<std::string, std::uint32_t, tavrinel_base::TextHash, std::equal_to<>> index_;
};

}  // namespace

// Writes the rectangle as runs of (code index, cell count), with the distinct codes laid end to
// end in `bytes` without terminators and their sizes in `lengths`. Index order is order of first
// appearance, and the empty code stands for cells without a format.
extern "C" int tavrinel_book_range_code_runs(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                             uint32_t row2, uint32_t col2, TavrinelStyleRun* runs,
                                             uint64_t run_capacity, uint64_t* run_count, uint64_t* lengths,
                                             uint64_t code_capacity, uint64_t* code_count, char* bytes,
                                             uint64_t byte_capacity, uint64_t* byte_count) noexcept {
    if (run_count == nullptr || code_count == nullptr || byte_count == nullptr ||
        (runs == nullptr && run_capacity > 0) || (lengths == nullptr && code_capacity > 0) ||
        (bytes == nullptr && byte_capacity > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    *run_count = *code_count = *byte_count = 0;
    const ReadScope read = cell_read(sheet, row1, col1, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto r = range_ok(row1, col1, row2, col2);
        if (!r) return render::BAD_ARGUMENT;
        CodesOut out;
        for (std::uint32_t row = r->r1; row <= r->r2; ++row) {
            std::uint32_t col = r->c1;
            // The map is ordered by sheet, row and column, so one lookup a row reaches the stored
            // cells; the cells between them are counted, not visited. With columns 2 to 6 and
            // "0.00" stored at 4, the calls add 2 empty cells, 1 of "0.00", then 6 + 1 - 5 = 2
            // empty ones.
            for (auto it = b.cell_formats.lower_bound(CellKey{sheet, row, r->c1});
                 it != b.cell_formats.end() && it->first <= CellKey{sheet, row, r->c2}; ++it) {
                const std::uint32_t at = std::get<2>(it->first);
                out.add({}, at - col);
                out.add(plain(it->second), 1);
                col = at + 1;
            }
            out.add({}, r->c2 + 1 - col);
        }
        std::uint64_t total = 0;
        for (std::string_view code : out.codes()) total += code.size();
        *run_count = out.runs().size();
        *code_count = out.codes().size();
        *byte_count = total;
        // The three counts are already set here, so a refused caller can read the sizes it needs,
        // make room and call again.
        if (out.runs().size() > run_capacity || out.codes().size() > code_capacity || total > byte_capacity)
            return refuse("буфер " + std::to_string(run_capacity) + " отрезков, " + std::to_string(code_capacity) +
                          " кодов и " + std::to_string(byte_capacity) + " байт, нужно " +
                          std::to_string(out.runs().size()) + ", " + std::to_string(out.codes().size()) + " и " +
                          std::to_string(total) + " / buffer too small");
        std::memcpy(runs, out.runs().data(), out.runs().size() * sizeof(TavrinelStyleRun));
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < out.codes().size(); ++i) {
            const std::string_view code = out.codes()[i];
            lengths[i] = code.size();
            // The caller may pass NULL for `bytes` when its capacity is 0, which is enough if the
            // empty code is the sole one; memcpy must not be given that pointer.
            if (!code.empty()) std::memcpy(bytes + at, code.data(), code.size());
            at += code.size();
        }
        return render::OK;
    });
}

// Checks the codes and runs in full before touching a cell, then walks the rectangle row by row
// beside the ordered format map. `changed` gets the number of cells whose code really differed.
extern "C" int tavrinel_book_write_code_runs(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                             uint32_t row2, uint32_t col2, const TavrinelStyleRun* runs,
                                             uint64_t run_count, const char* bytes, uint64_t byte_count,
                                             const uint64_t* lengths, uint64_t code_count, uint64_t* changed) noexcept {
    const HeldScope held;
    if ((runs == nullptr && run_count > 0) || (bytes == nullptr && byte_count > 0) ||
        (lengths == nullptr && code_count > 0)) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (changed != nullptr) *changed = 0;
    return book_call(book, [&](TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const auto r = range_ok(row1, col1, row2, col2);
        if (!r) return render::BAD_ARGUMENT;
        const std::uint64_t count = r->cells();
        // A code needs at least one cell to be used, so a longer list is refused; this also bounds
        // the reserve below by the rectangle's size.
        if (code_count > count) return refuse(RUN_CODE_TEXT);
        std::vector<std::string_view> codes;
        codes.reserve(code_count);
        std::uint64_t at = 0;
        for (std::uint64_t i = 0; i < code_count; ++i) {
            // Written as a subtraction because `at` never passes byte_count, while a sum could
            // wrap: with 5 bytes and `at` at 3, 2 are left, and a huge length is refused rather
            // than wrapping to a small end.
            if (lengths[i] > byte_count - at) return refuse(CODE_LENGTHS_TEXT);
            const std::string_view code(bytes + at, lengths[i]);
            at += lengths[i];
            if (code.find('\0') != std::string_view::npos || !tavrinel_unicode::utf::valid_utf8(code))
                return refuse(CODE_TEXT);
            // The views point into the caller's bytes, which last for the call. "General" becomes
            // the empty code here, so writing it removes a stored format.
            codes.push_back(plain(code));
        }
        if (at != byte_count) return refuse(CODE_LENGTHS_TEXT);
        // The walk below leans on this check: it reads runs[0] without testing run_count, counts
        // lengths down to zero, and uses a style other than TAVRINEL_STYLE_RUN_KEEP as an index
        // into `codes` with no further test.
        if (int rc = check_runs(runs, run_count, count, code_count, RUN_CODE_TEXT); rc != render::OK) return rc;
        bool allowed = false;
        std::uint64_t written = 0;
        std::uint64_t k = 0;
        std::uint32_t left = runs[0].length;
        for (std::uint32_t row = r->r1; row <= r->r2; ++row) {
            auto it = b.cell_formats.lower_bound(CellKey{sheet, row, r->c1});
            for (std::uint32_t col = r->c1; col <= r->c2; ++col) {
                const std::uint32_t index = runs[k].style;
                // The index is taken before stepping on, so a run's last cell still gets its own
                // code. Runs of 2 and 1 cells: after the second cell `left` reaches 0, k becomes 1
                // and `left` 1; after the third, k equals run_count and the walk ends.
                if (--left == 0 && ++k < run_count) left = runs[k].length;
                const CellKey key{sheet, row, col};
                while (it != b.cell_formats.end() && it->first < key) ++it;
                if (index == TAVRINEL_STYLE_RUN_KEEP) continue;
                const std::string_view code = codes[index];
                const bool stored = it != b.cell_formats.end() && it->first == key;
                // A missing entry, an empty one and "General" count as equal, so such a cell is
                // neither rewritten nor counted.
                if ((stored ? plain(it->second) : std::string_view()) == code) continue;
                if (!allowed) {
                    // Protection is asked once, at the first cell that differs. A write that
                    // changes nothing therefore succeeds on a protected sheet and does not mark
                    // the book changed, and a refusal comes before any cell is written.
                    if (int rc = sheet_protect::guard(b, sheet, Action::allowed(styles::FORMAT_CELLS));
                        rc != render::OK)
                        return rc;
                    allowed = true;
                    b.changed();
                }
                // An empty code gets here only for a stored cell, since an absent one compared
                // equal above; `it` is then the entry to erase. In all three branches `it` ends on
                // the entry after this key, ready for the next column.
                if (code.empty())
                    it = b.cell_formats.erase(it);
                else if (stored)
                    (it++)->second.assign(code);
                else
                    b.cell_formats.emplace_hint(it, key, std::string(code));
                ++written;
            }
        }
        if (changed != nullptr) *changed = written;
        return render::OK;
    });
}
