// A rectangle of cell writes in one call: what a paste of many cells sends
// instead of three calls a cell, with what the cells held before for undo.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc/format/display.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/styles.h"
#include "tavrinel-unicode/utf.h"

namespace {

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using sheet_protect::Action;
using tavrinel_calc::value::Value;

constexpr std::uint32_t STYLE = 1, FORMAT = 2, INPUT = 4, TYPED = 8;
constexpr std::uint32_t RECALCULATE = 1, NO_INPUTS = 2;
// One call's before images (a style record, two lengths and a mark a cell)
// stay under 32 MiB; a paste sends blocks far smaller than this.
constexpr std::uint64_t MAX_BLOCK_CELLS = 262'144;
// The texts of one call, as the paste's own text limit is far below.
constexpr std::uint64_t MAX_BLOCK_BYTES = 256ull << 20;

constexpr char TOO_MANY_CELLS_TEXT[] = "блок больше 262 144 ячеек / block above 262,144 cells";
constexpr char TOO_MANY_BYTES_TEXT[] = "тексты блока больше 256 МиБ / block texts above 256 MiB";
constexpr char FLAGS_TEXT[] = "неизвестные флаги записи блока / unknown block write flags";
constexpr char LENGTHS_TEXT[] =
    "длины текстов не сходятся с байтами блока / text lengths do not match the block's bytes";
constexpr char PARTS_TEXT[] = "неверные части ячейки блока / bad cell parts in the block";
constexpr char STYLE_INDEX_TEXT[] = "номер стиля вне списка / style index out of the list";
constexpr char NO_INPUTS_TEXT[] =
    "блок без входных данных в отмене не пишет входные данные / a block without inputs in its undo data writes none";
constexpr char TEXT_TEXT[] = "текст блока не UTF-8 или содержит NUL / block text is not UTF-8 or holds a NUL";

bool clean_text(std::string_view text) {
    return text.find('\0') == std::string_view::npos && tavrinel_unicode::utf::valid_utf8(text);
}

int refuse(const std::string& text) {
    render::fail(text);
    return render::BAD_ARGUMENT;
}

// A cell's texts in the block's bytes.
struct Texts {
    std::string_view input, code, typed;
};

// The stored code as the single reads compare it: none and "General" alike.
std::string_view plain_code(std::string_view code) {
    return styles::general(code) ? std::string_view() : code;
}

bool holds_number(const TavrinelBook& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    Value v = b.workbook.value(sheet, row, col);
    if (v.is_array()) {
        const auto& a = v.array();
        v = a.values.empty() ? Value() : a.values.front();
    }
    return v.is_number();
}

const CellStyle& default_style() {
    static const CellStyle none;
    return none;
}

// The checks before anything is written: each cell's parts, texts and style.
int check_cells(const TavrinelBlockCell* cells, std::uint64_t count, const char* bytes, std::uint64_t byte_count,
                std::uint64_t style_count, bool inputs, std::vector<Texts>& texts) {
    texts.resize(count);
    std::uint64_t at = 0;
    const auto take = [&](std::uint64_t length, std::string_view& out) {
        if (length > byte_count - at) return false;
        out = std::string_view(bytes + at, length);
        at += length;
        return true;
    };
    for (std::uint64_t k = 0; k < count; ++k) {
        const TavrinelBlockCell& c = cells[k];
        // The typed form stands in for an input and only where no code is given.
        if ((c.parts & ~(STYLE | FORMAT | INPUT | TYPED)) != 0 ||
            ((c.parts & TYPED) && (!(c.parts & INPUT) || (c.parts & FORMAT))))
            return refuse(PARTS_TEXT);
        if ((c.parts & STYLE) && c.style >= style_count) return refuse(STYLE_INDEX_TEXT);
        if ((c.parts & INPUT) && !inputs) return refuse(NO_INPUTS_TEXT);
        Texts& t = texts[k];
        if (!take(c.input_length, t.input) || !take(c.code_length, t.code) || !take(c.typed_length, t.typed))
            return refuse(LENGTHS_TEXT);
        if (!clean_text(t.input) || !clean_text(t.code) || !clean_text(t.typed)) return refuse(TEXT_TEXT);
    }
    if (at != byte_count) return refuse(LENGTHS_TEXT);
    return render::OK;
}

// What each cell holds now: its edit text and format code, packed, and its
// style record when the caller keeps undo data.
struct Before {
    std::string packed;
    std::vector<std::uint64_t> lengths;  // two a cell
};

// One walk of the rectangle: each row's styles and codes are read by moving
// along the maps from the row's first column, not looked up cell by cell.
// Without inputs (a block writing only styles and codes) no edit text is made.
Before before_images(const TavrinelBook& b, std::uint32_t sheet, const Rect& r, bool inputs,
                     TavrinelCellStyle* records) {
    Before out;
    out.lengths.reserve(2 * r.cells());
    std::unordered_map<std::string_view, tavrinel_calc::display::CellFormat> formats;
    TextEdits edits;
    std::uint64_t k = 0;
    for (std::uint32_t row = r.r1; row <= r.r2; ++row) {
        auto fit = b.cell_formats.lower_bound(CellKey{sheet, row, r.c1});
        auto sit = b.cell_styles.lower_bound(CellKey{sheet, row, r.c1});
        for (std::uint32_t col = r.c1; col <= r.c2; ++col, ++k) {
            const CellKey key{sheet, row, col};
            std::string_view code;
            if (fit != b.cell_formats.end() && fit->first == key) code = (fit++)->second;
            const std::size_t start = out.packed.size();
            if (inputs) {
                const std::string_view shown = code.empty() ? std::string_view("General") : code;
                auto f = formats.find(shown);
                if (f == formats.end())
                    f = formats
                            .emplace(shown,
                                     tavrinel_calc::display::CellFormat(shown, *b.locale, b.workbook.date_system))
                            .first;
                out.packed += edit_text_as(b, sheet, row, col, b.workbook.value(sheet, row, col), f->second, &edits);
            }
            out.lengths.push_back(out.packed.size() - start);
            out.packed += code;
            out.lengths.push_back(code.size());
            const bool styled = sit != b.cell_styles.end() && sit->first == key;
            if (records != nullptr) {
                if (styled)
                    records[k] = styles::to_record(sit->second);
                else
                    std::memset(&records[k], 0, sizeof(TavrinelCellStyle));
            }
            if (styled) ++sit;
        }
    }
    return out;
}

// The writes of one row in one walk along the style and format maps, in the
// order the single calls take a cell's parts; each cell's written parts go
// into `done`, and the row's automatic height is dropped once at the end.
class RowWriter {
  public:
    RowWriter(TavrinelBook& b, std::uint32_t sheet, const std::vector<CellStyle>& looks)
        : b_(b), sheet_(sheet), looks_(looks) {}

    int row(std::uint32_t row, std::uint32_t c1, std::uint32_t c2, const TavrinelBlockCell* cells, const Texts* texts,
            const std::string& packed, const std::uint64_t* lengths, std::uint64_t& at, std::uint8_t* done,
            std::uint64_t& written, bool& stored) {
        sit_ = style_map().lower_bound(CellKey{sheet_, row, c1});
        fit_ = format_map().lower_bound(CellKey{sheet_, row, c1});
        bool touched = false;
        int rc = render::OK;
        for (std::uint32_t col = c1; col <= c2; ++col) {
            const std::uint64_t k = col - c1;
            const std::string_view before_input(packed.data() + at, lengths[2 * k]);
            at += lengths[2 * k] + lengths[2 * k + 1];
            std::uint8_t parts = 0;
            rc = cell(row, col, cells[k], texts[k], before_input, parts);
            touched = touched || (parts & (STYLE | INPUT)) != 0;
            stored = stored || (parts & INPUT) != 0;
            if (done != nullptr) done[k] = parts;
            ++written;
            if (rc != render::OK) break;
        }
        if (touched && sheet_ < b_.layouts.size()) b_.layouts[sheet_].row_heights.erase(row);
        return rc;
    }

  private:
    // Sheet protection's format rule holds for the whole sheet: asked once.
    int formats_allowed() {
        if (formats_checked_) return render::OK;
        const int rc = sheet_protect::guard(b_, sheet_, Action::allowed(styles::FORMAT_CELLS));
        formats_checked_ = rc == render::OK;
        return rc;
    }

    // Both maps are read through their shared pages; a page is made this
    // book's own at its first write only, so a block of inputs alone leaves
    // the pages a snapshot holds shared.
    const StyleMap& style_map() const { return b_.cell_styles; }
    const FormatMap& format_map() const { return b_.cell_formats; }

    // Moves the map's iterator onto `key` or the first key past it.
    template <class Map>
    static void seek(const Map& map, typename Map::const_iterator& it, const CellKey& key) {
        while (it != map.end() && it->first < key) ++it;
    }

    void put_style(const CellKey& key, const CellStyle& look) {
        CellStyle next = look;
        const bool held = sit_ != style_map().end() && sit_->first == key;
        if (held) {
            next.unlocked = sit_->second.unlocked;
            next.hidden = sit_->second.hidden;
        }
        if (next.is_default() && !held) return;
        auto& map = b_.cell_styles;
        if (next.is_default()) {
            sit_ = map.erase(sit_);
        } else if (held) {
            const auto it = map.writable(sit_);
            it->second = std::move(next);
            sit_ = it;
        } else {
            sit_ = map.emplace_hint(sit_, key, std::move(next));
        }
    }

    void put_format(const CellKey& key, std::string_view code) {
        const bool held = fit_ != format_map().end() && fit_->first == key;
        const bool plain = code.empty() || styles::general(code);
        if (plain && !held) return;
        auto& map = b_.cell_formats;
        if (plain) {
            fit_ = map.erase(fit_);
        } else if (held) {
            const auto it = map.writable(fit_);
            it->second.assign(code);
            fit_ = it;
        } else {
            fit_ = map.emplace_hint(fit_, key, std::string(code));
        }
    }

    std::string_view code_now(const CellKey& key) const {
        return fit_ != format_map().end() && fit_->first == key ? plain_code(fit_->second) : std::string_view();
    }

    int cell(std::uint32_t row, std::uint32_t col, const TavrinelBlockCell& c, const Texts& t,
             std::string_view before_input, std::uint8_t& done) {
        const CellKey key{sheet_, row, col};
        seek(style_map(), sit_, key);
        seek(format_map(), fit_, key);
        if (c.parts & STYLE) {
            const bool held = sit_ != style_map().end() && sit_->first == key;
            CellStyle next = looks_[c.style];
            const CellStyle& now = held ? sit_->second : default_style();
            next.unlocked = now.unlocked;
            next.hidden = now.hidden;
            if (!(next == now)) {
                if (int rc = formats_allowed(); rc != render::OK) return rc;
                put_style(key, looks_[c.style]);
                done |= STYLE;
            }
        }
        if ((c.parts & FORMAT) && plain_code(t.code) != code_now(key)) {
            if (int rc = formats_allowed(); rc != render::OK) return rc;
            put_format(key, t.code);
            done |= FORMAT;
        }
        if ((c.parts & INPUT) && t.input != before_input) {
            if (int rc = sheet_protect::guard(b_, sheet_, Action::cells_of({row, col, row, col})); rc != render::OK)
                return rc;
            const bool typed = (c.parts & TYPED) && code_now(key).empty();
            auto put = b_.workbook.set_input_in(sheet_, row, col, typed ? t.typed : t.input, *b_.locale);
            if (!put) {
                render::fail(put.error().refusal(typed ? t.typed : t.input));
                return render::REFUSED;
            }
            done |= INPUT | (typed ? TYPED : 0);
            if (typed && holds_number(b_, sheet_, row, col)) {
                if (int rc = formats_allowed(); rc != render::OK) return rc;
                put_format(key, t.code);
            }
        }
        return render::OK;
    }

    TavrinelBook& b_;
    std::uint32_t sheet_;
    const std::vector<CellStyle>& looks_;
    StyleMap::const_iterator sit_;
    FormatMap::const_iterator fit_;
    bool formats_checked_ = false;
};

}  // namespace

extern "C" int tavrinel_book_write_block(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                         uint32_t row2, uint32_t col2, uint32_t flags, const TavrinelBlockCell* cells,
                                         uint64_t cell_count, const char* bytes, uint64_t byte_count,
                                         const TavrinelCellStyle* styles, uint64_t style_count,
                                         TavrinelBlockUndo* undo) noexcept {
    // Stores what the block holds; its recalculation waits while held.
    const HeldScope held;
    if ((cells == nullptr && cell_count > 0) || (bytes == nullptr && byte_count > 0) ||
        (styles == nullptr && style_count > 0) ||
        (undo != nullptr && (undo->lengths == nullptr || undo->styles == nullptr || undo->done == nullptr ||
                             (undo->bytes == nullptr && undo->capacity > 0)))) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (undo != nullptr) undo->written = undo->byte_count = 0;
    return book_call(book, [&](TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const Rect r = normalised(row1, col1, row2, col2);
        if (!cell_ok(r.r2, r.c2)) return render::BAD_ARGUMENT;
        const std::uint64_t count = r.cells();
        if (count > MAX_BLOCK_CELLS) return refuse(TOO_MANY_CELLS_TEXT);
        if (cell_count != count)
            return refuse("ячеек " + std::to_string(cell_count) + ", в области " + std::to_string(count) +
                          " / the cell count does not match the range");
        if (byte_count > MAX_BLOCK_BYTES) return refuse(TOO_MANY_BYTES_TEXT);
        if (style_count > count) return refuse(STYLE_INDEX_TEXT);
        if ((flags & ~(RECALCULATE | NO_INPUTS)) != 0) return refuse(FLAGS_TEXT);
        const bool inputs = (flags & NO_INPUTS) == 0;
        std::vector<Texts> texts;
        if (int rc = check_cells(cells, count, bytes, byte_count, style_count, inputs, texts); rc != render::OK)
            return rc;
        auto converted = styles::from_records(styles, style_count);
        if (!converted) return render::BAD_ARGUMENT;
        const std::vector<CellStyle>& looks = *converted;
        // The style records go straight into the caller's array: a refusal
        // for room below leaves the book as it was, whatever that array holds.
        const Before before = before_images(b, sheet, r, inputs, undo != nullptr ? undo->styles : nullptr);
        if (undo != nullptr) {
            undo->byte_count = before.packed.size();
            if (before.packed.size() > undo->capacity)
                return refuse("буфер " + std::to_string(undo->capacity) + ", нужно " +
                              std::to_string(before.packed.size()) + " / buffer too small");
            if (!before.packed.empty()) std::memcpy(undo->bytes, before.packed.data(), before.packed.size());
            std::memcpy(undo->lengths, before.lengths.data(), before.lengths.size() * sizeof(std::uint64_t));
            std::memset(undo->done, 0, count);
        }
        b.changed();
        bool stored = false;
        int rc = render::OK;
        const std::uint64_t width = std::uint64_t(r.c2) - r.c1 + 1;
        std::uint64_t k = 0, at = 0, written = 0;
        RowWriter writer(b, sheet, looks);
        for (std::uint32_t row = r.r1; row <= r.r2 && rc == render::OK; ++row, k += width)
            rc = writer.row(row, r.c1, r.c2, cells + k, texts.data() + k, before.packed, before.lengths.data() + 2 * k,
                            at, undo != nullptr ? undo->done + k : nullptr, written, stored);
        if (undo != nullptr) undo->written = written;
        if (stored && (flags & RECALCULATE)) b.recalc_now();
        return rc;
    });
}
