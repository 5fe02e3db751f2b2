/*
 * Carries cells, styles, format codes, sheets, row states and merges between `Book` and the
 * kernel's C calls. Writes call `invalidate` first and turn a nonzero status into the kernel's
 * last error, while many reads fall back to blanks or an empty result. Block reads with text of
 * unknown size make one call into a guessed buffer and a second at the reported size, then cut the
 * shared bytes into pieces by their lengths. `carry_rows` and `write_block` also work with an open
 * batch: they tell the kernel not to recalculate and leave a mark that it is still due.
 */
#include <algorithm>
#include <cstring>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

namespace {

// The last two bits tell whether a colour is set at all, which keeps black, whose value is 0,
// apart from no colour.
constexpr std::uint32_t BOLD = 1, ITALIC = 2, UNDERLINE = 4, STRIKE = 8, WRAP = 16, COLOR = 32, FILL = 64;
// Drops the top byte, so colours that differ only there compare equal.
constexpr std::uint32_t RGB = 0xFFFFFF;

// Folds ASCII capitals by hand, 'G' (71) + 32 = 'g' (103), so the answer does not depend on the
// locale. The length test comes first and makes the indexing below stay in range.
bool equals_general(std::string_view code) {
    constexpr std::string_view general = "general";
    if (code.size() != general.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i] >= 'A' && code[i] <= 'Z' ? static_cast<char>(code[i] + 32) : code[i];
        if (c != general[i]) return false;
    }
    return true;
}

// One check of the whole buffer; a piece is then UTF-8 when it starts and
// ends on a character's first byte. Any other is checked on its own, so one
// bad text blanks only itself.
void blank_bad_pieces(const std::string& bytes, const std::vector<std::uint64_t>& starts,
                      std::vector<std::uint64_t>& lengths) {
    const bool whole = tavrinel_unicode::utf::valid_utf8(bytes);
    // True for a byte of the form 10xxxxxx, which cannot start a character. A position at the end
    // of the buffer counts as a boundary, so the last piece passes.
    const auto continues = [&](std::uint64_t i) {
        return i < bytes.size() && (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::uint64_t from = starts[i], length = lengths[i];
        // The whole buffer can be valid while a cut falls inside a character: with C3 A9 split
        // into two pieces of one byte, the first ends and the second starts on a continuation
        // byte. Both go to the single check, and both become blank.
        if (length == 0 || (whole && !continues(from) && !continues(from + length))) continue;
        const std::string_view piece =
            std::string_view(bytes).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length));
        // Zeroing the length alone blanks the piece; its start and those of its neighbours stay as
        // they were.
        if (!checked_utf8(std::string(piece))) lengths[i] = 0;
    }
}

// The kernel's bytes, `needed` of them, cut by its lengths: a piece running
// past them is blank and takes none, and so is one that is not UTF-8.
void lay_pieces(std::string& bytes, std::uint64_t needed, std::vector<std::uint64_t>& starts,
                std::vector<std::uint64_t>& lengths) {
    // Callers make sure that the buffer already holds `needed` bytes, so this trims the unused end
    // of the guess.
    bytes.resize(static_cast<std::size_t>(needed));
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        starts[i] = at;
        // Comparing with what is left, not adding to `at`, cannot overflow. For 10 bytes and
        // lengths 4, 9 and 3, the second is more than the 6 left and becomes 0, and the third
        // starts at 4.
        if (lengths[i] > needed - at)
            lengths[i] = 0;
        else
            at += lengths[i];
    }
    blank_bad_pieces(bytes, starts, lengths);
}

}  // namespace

// Turns a kernel record into the app's style. `to_ffi` is its counterpart, so a new attribute
// needs a line in both or it is lost on the way.
CellStyle CellStyle::from_ffi(const TavrinelCellStyle& r) {
    CellStyle s;
    s.bold = r.flags & BOLD;
    s.italic = r.flags & ITALIC;
    s.underline = r.flags & UNDERLINE;
    s.strike = r.flags & STRIKE;
    s.wrap = r.flags & WRAP;
    // The colour field counts only when its flag is set; otherwise the optional stays empty and
    // the number in the record is ignored.
    if (r.flags & COLOR) s.color = r.color & RGB;
    if (r.flags & FILL) s.fill = r.fill & RGB;
    s.size = r.size;
    s.h_align = r.h_align;
    s.v_align = r.v_align;
    s.indent = r.indent;
    for (std::size_t i = 0; i < 4; ++i) s.borders[i] = {r.border_color[i] & RGB, r.border_style[i]};
    s.font = field_text(r.font, sizeof r.font);
    return s;
}

// The record starts zeroed, so whatever is not set below, including the tail of the font field,
// reaches the kernel as zero.
TavrinelCellStyle CellStyle::to_ffi() const {
    TavrinelCellStyle r{};
    r.flags = (bold ? BOLD : 0) | (italic ? ITALIC : 0) | (underline ? UNDERLINE : 0) | (strike ? STRIKE : 0) |
              (wrap ? WRAP : 0) | (color ? COLOR : 0) | (fill ? FILL : 0);
    // An unset colour is sent as 0 with its flag clear, which `from_ffi` reads back as unset.
    r.color = color.value_or(0);
    r.fill = fill.value_or(0);
    r.size = size;
    r.h_align = h_align;
    r.v_align = v_align;
    r.indent = indent;
    for (std::size_t i = 0; i < 4; ++i) {
        r.border_style[i] = borders[i].style;
        r.border_color[i] = borders[i].color;
    }
    // The longest prefix of at most 63 bytes that ends on a character boundary.
    std::size_t n = std::min<std::size_t>(font.size(), sizeof r.font - 1);
    while (n > 0 && n < font.size() && (static_cast<unsigned char>(font[n]) & 0xC0) == 0x80) --n;
    // At most one byte less than the field is copied, so the zero after the name stays and ends
    // it.
    std::memcpy(r.font, font.data(), n);
    return r;
}

// A failed read gives empty text, which the caller cannot tell from an empty cell.
std::string Book::text(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
               return kernel().cell_text(handle_, sheet, row, col, b, c, l);
           })
        .value_or("");
}

std::string Book::input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
               return kernel().cell_input(handle_, sheet, row, col, b, c, l);
           })
        .value_or("");
}

namespace {

// The kind the kernel gives a block's formula that waits for a held recalculation.
constexpr std::int32_t WAITING_KIND = 5;

}  // namespace

// Maps the kernel's kind number to a value. Text and errors come back as bare markers without
// their content, which has to be read separately. Unlisted kinds, among them that of a waiting
// formula, become empty.
CellValue value_of(std::int32_t kind, double number) {
    switch (kind) {
        case 1:
            return CellValue(std::in_place_type<double>, number);
        case 2:
            return TextValue{};
        case 3:
            return CellValue(std::in_place_type<bool>, number != 0);
        case 4:
            return ErrorValue{};
        default:
            return EmptyValue{};
    }
}

// A refused read counts as an empty cell, so there is no error for callers to handle.
CellValue Book::value(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    std::int32_t kind = 0;
    double number = 0;
    if (kernel().cell_value(handle_, sheet, row, col, &kind, &number) != 0) return EmptyValue{};
    return value_of(kind, number);
}

// Gives an empty string for the general format in any letter case, so code that compares or
// restores formats deals with one spelling of it.
std::string Book::format(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    std::string code = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
                           return kernel().cell_format(handle_, sheet, row, col, b, c, l);
                       }).value_or("");
    // A missing format and the general one read alike.
    return equals_general(code) ? std::string() : code;
}

// The text is checked before the call because the kernel takes it as a C string; a text that
// cannot be one is refused and nothing is written.
Result<> Book::set_format(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view code) {
    invalidate();
    auto c = c_string(code);
    if (!c) return std::unexpected(c.error());
    if (kernel().set_format(handle_, sheet, row, col, c->c_str()) != 0) return std::unexpected(last_error());
    return {};
}

// Accepts the corners in either order. An empty list means too many cells, while a failed call
// gives a full list of default values, so callers can tell the two apart by size.
std::vector<CellValue> Book::range_values(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                          std::uint32_t row2, std::uint32_t col2) const {
    // Widened before the + 1, as the span of a full 32-bit range does not fit in 32 bits.
    const std::uint64_t rows = row2 >= row1 ? std::uint64_t{row2} - row1 + 1 : std::uint64_t{row1} - row2 + 1;
    const std::uint64_t cols = col2 >= col1 ? std::uint64_t{col2} - col1 + 1 : std::uint64_t{col1} - col2 + 1;
    const std::uint64_t count = rows * cols;
    if (count > MAX_STYLE_CELLS) return {};
    std::vector<CellValue> out(static_cast<std::size_t>(count));
    std::vector<std::int32_t> kinds(out.size());
    std::vector<double> numbers(out.size());
    if (kernel().range_values(handle_, sheet, row1, col1, row2, col2, kinds.data(), numbers.data(), count) != 0)
        return out;
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = value_of(kinds[k], numbers[k]);
    return out;
}

CellValue CellBlock::value(std::size_t k) const {
    return value_of(kinds_[k], numbers_[k]);
}

// A formula awaiting recalculation reads as empty through `value`, so this is the way to tell it
// from a cell that holds nothing.
bool CellBlock::waiting(std::size_t k) const {
    return kinds_[k] == WAITING_KIND;
}

std::string_view CellBlock::format(std::size_t k) const {
    // Every cell owns three pieces in a row and the format is the last of them: for cell 4 it is
    // piece 14.
    const std::string_view code = piece(3 * k + 2);
    return equals_general(code) ? std::string_view() : code;
}

// Reads values, texts, inputs and formats of a rectangle in one kernel call, or two if the guess
// was short. A range above the limit gives a block with nothing allocated; a failed call gives one
// whose cells are all blank.
CellBlock Book::range_block(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                            std::uint32_t col2) const {
    const std::uint64_t rows = row2 >= row1 ? std::uint64_t{row2} - row1 + 1 : std::uint64_t{row1} - row2 + 1;
    const std::uint64_t cols = col2 >= col1 ? std::uint64_t{col2} - col1 + 1 : std::uint64_t{col1} - col2 + 1;
    const std::uint64_t count = rows * cols;
    CellBlock out;
    if (count > MAX_STYLE_CELLS) return out;
    const auto cells = static_cast<std::size_t>(count);
    out.kinds_.assign(cells, 0);
    out.numbers_.assign(cells, 0);
    out.lengths_.assign(3 * cells, 0);
    out.starts_.assign(3 * cells, 0);
    // The arrays keep their sizes and lose their content. The starts are still zero here, since
    // `lay_pieces` has not run on any path that ends in this.
    const auto blank = [&] {
        std::ranges::fill(out.kinds_, 0);
        std::ranges::fill(out.numbers_, 0);
        std::ranges::fill(out.lengths_, 0);
        out.bytes_.clear();
        return std::move(out);
    };
    // Most cells are short: one call fills the guess, a second the exact size.
    std::string& bytes = out.bytes_;
    // The guess allows 24 bytes a cell for its three pieces together: 100 cells get 2400.
    bytes.assign(cells * 24, '\0');
    std::uint64_t needed = 0;
    // Takes the buffer's address and size afresh at each call, so the second one sees the enlarged
    // buffer.
    const auto call = [&] {
        return kernel().range_cells(handle_, sheet, row1, col1, row2, col2, out.kinds_.data(), out.numbers_.data(),
                                    out.lengths_.data(), count, bytes.data(), bytes.size(), &needed);
    };
    if (call() != 0) return blank();
    // A short buffer is not reported as a failure here: the status is zero and `needed` exceeds
    // the room given.
    if (needed > bytes.size()) {
        bytes.assign(static_cast<std::size_t>(needed), '\0');
        // If even the exact size is now too small, the lengths cannot be matched to the bytes, so
        // the block is blanked.
        if (call() != 0 || needed > bytes.size()) return blank();
    }
    lay_pieces(bytes, needed, out.starts_, out.lengths_);
    return out;
}

// Reads the shown texts of one column for a run of rows. Unlike `range_block`, it does not give up
// when the kernel refuses but goes on cell by cell.
ShownTexts Book::column_texts(std::uint32_t sheet, std::uint32_t col, std::uint32_t row1, std::uint32_t row2) const {
    ShownTexts out;
    const std::uint64_t rows = row2 >= row1 ? std::uint64_t{row2} - row1 + 1 : std::uint64_t{row1} - row2 + 1;
    if (rows > MAX_STYLE_CELLS) return out;
    out.lengths_.assign(static_cast<std::size_t>(rows), 0);
    out.starts_.assign(out.lengths_.size(), 0);
    std::string& bytes = out.bytes_;
    bytes.assign(out.lengths_.size() * 16, '\0');
    std::uint64_t needed = 0;
    const auto call = [&] {
        return kernel().column_texts(handle_, sheet, col, row1, row2, out.lengths_.data(), rows, bytes.data(),
                                     bytes.size(), &needed);
    };
    int rc = call();
    if (rc == 0 && needed > bytes.size()) {
        bytes.assign(static_cast<std::size_t>(needed), '\0');
        // A second shortfall is turned into a failure, which sends it down the path of single
        // reads.
        if (rc = call(); rc == 0 && needed > bytes.size()) rc = -5;
    }
    if (rc != 0) {
        // A held book refuses while a formula there waits; the single reads
        // give what they can.
        bytes.clear();
        // The single reads go down from the upper row whichever way the rows were given, so entry
        // 0 is that row.
        const std::uint32_t top = std::min(row1, row2);
        for (std::size_t k = 0; k < out.lengths_.size(); ++k) {
            const std::string t = text(sheet, top + static_cast<std::uint32_t>(k), col);
            // Starts and lengths are recorded as the text is appended, so they fit the bytes by
            // construction and `lay_pieces` is not needed.
            out.starts_[k] = bytes.size();
            out.lengths_[k] = t.size();
            bytes += t;
        }
        return out;
    }
    lay_pieces(bytes, needed, out.starts_, out.lengths_);
    return out;
}

// Built on `range_block`, so it inherits its limits: no cells for a range that is too large, blank
// ones after a failed call.
std::vector<CellRead> Book::range_cells(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                        std::uint32_t col2) const {
    const CellBlock block = range_block(sheet, row1, col1, row2, col2);
    std::vector<CellRead> out(block.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k].value = block.value(k);
        out[k].waiting = block.waiting(k);
        out[k].text = block.text(k);
        out[k].input = block.input(k);
        out[k].format = block.format(k);
    }
    return out;
}

// Has the kernel lay the source rows over the rectangle and returns cells it reports, as row and
// column pairs, no more than `most`.
Result<std::vector<std::pair<std::uint32_t, std::uint32_t>>> Book::carry_rows(std::uint32_t sheet, std::uint32_t row1,
                                                                              std::uint32_t col1, std::uint32_t row2,
                                                                              std::uint32_t col2,
                                                                              std::span<const std::uint32_t> sources,
                                                                              std::size_t most) {
    invalidate();
    // Two numbers per reported cell, a row and then a column.
    std::vector<std::uint32_t> cells(2 * most);
    std::uint64_t count = 0;
    if (kernel().carry_rows(handle_, sheet, row1, col1, row2, col2, sources.data(),
                            static_cast<std::uint32_t>(sources.size()), in_batch_ ? 0 : 1, cells.data(), most,
                            &count) != 0)
        return std::unexpected(last_error());
    // Inside a batch the kernel was told not to recalculate, so the batch has to know that this is
    // still due. Without the mark its end could leave old results standing.
    if (in_batch_) {
        pending_recalc_ = true;
        batch_inputs_.reset();
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // The count comes from the kernel and may exceed the room given, hence the second bound:
    // reading on would leave the array.
    for (std::uint64_t k = 0; k < count && k < most; ++k) out.emplace_back(cells[2 * k], cells[2 * k + 1]);
    return out;
}

// Writes many cells in one call and returns what undo needs: the earlier input, format and style
// of each changed cell. An error is returned alone when nothing was written; after a partial write
// the result carries both the images and the error, so that the written part can still be undone.
Result<BlockWritten> Book::write_block(const BlockWrite& block) {
    invalidate();
    const std::size_t count = block.cells.size();
    BlockWritten out;
    std::vector<std::uint64_t> lengths(2 * count);
    std::vector<TavrinelCellStyle> records(count);
    out.done.assign(count, 0);
    // Most cells are short: one call fills the guess; a refusal for room
    // writes nothing, so the second call at the exact size is the write.
    std::string bytes(count * 24, '\0');
    TavrinelBlockUndo undo{lengths.data(), records.data(), out.done.data(), bytes.data(), bytes.size(), 0, 0};
    const auto call = [&] {
        // Bit 1 asks for a recalculation at once and bit 2 leaves the inputs out. In a batch with
        // styles and formats only, the flags are 2; for a full write outside a batch they are 1.
        return kernel().write_block(handle_, block.sheet, block.row1, block.col1, block.row2, block.col2,
                                    (in_batch_ ? 0 : 1) | (block.without_inputs ? 2 : 0), block.cells.data(), count,
                                    block.bytes.data(), block.bytes.size(), block.styles.data(), block.styles.size(),
                                    &undo);
    };
    int status = call();
    // The call is repeated only if nothing was written and the reported size really exceeds the
    // buffer. Any other failure would not be helped by more room.
    if (status == -3 && undo.written == 0 && undo.byte_count > bytes.size()) {
        bytes.assign(static_cast<std::size_t>(undo.byte_count), '\0');
        // The undo record holds a raw pointer, and `assign` may have moved the buffer, so both
        // address and capacity are set again.
        undo.bytes = bytes.data();
        undo.capacity = bytes.size();
        status = call();
    }
    if (status != 0 && undo.written == 0) return std::unexpected(last_error());
    if (status != 0) out.error = last_error();
    out.written = undo.written;
    // Only a stored input asks the batch for its recalculation, as set_input does.
    for (std::uint64_t k = 0; k < out.written && k < count; ++k)
        if (out.done[k] & 4 && in_batch_) {
            pending_recalc_ = true;
            batch_inputs_.reset();
        }
    // Keeps the cutting within the buffer, even if the kernel reports more bytes than it had room
    // for.
    const std::size_t used = static_cast<std::size_t>(std::min<std::uint64_t>(undo.byte_count, bytes.size()));
    std::size_t at = 0;
    // Cuts the next text off the shared bytes. An invalid one comes back blank but is still
    // stepped over, so those after it stay in place.
    const auto piece = [&](std::uint64_t length) {
        if (length > used - at) return std::string();
        std::string text = checked_utf8(bytes.substr(at, static_cast<std::size_t>(length))).value_or("");
        at += static_cast<std::size_t>(length);
        return text;
    };
    out.inputs.reserve(count);
    out.formats.reserve(count);
    out.styles.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // A cell the block left as it was needs no undo image.
        if (out.done[k] == 0) {
            // The bytes of an untouched cell are stepped over as well, or the next cell would take
            // them for its own. Empty entries keep the three lists in line with `block.cells`.
            at += static_cast<std::size_t>(std::min<std::uint64_t>(lengths[2 * k] + lengths[2 * k + 1], used - at));
            out.inputs.emplace_back();
            out.formats.emplace_back();
            out.styles.emplace_back();
            continue;
        }
        out.inputs.push_back(piece(lengths[2 * k]));
        // Lengths come in pairs, input and then format: cell 3 has entries 6 and 7. The order of
        // the two `piece` calls has to follow that.
        std::string code = piece(lengths[2 * k + 1]);
        out.formats.push_back(equals_general(code) ? std::string() : std::move(code));
        out.styles.push_back(CellStyle::from_ffi(records[k]));
    }
    return out;
}

// Gives one style per cell, row by row. An empty list means the range is too large; if the kernel
// refuses, the list has full length and default styles.
std::vector<CellStyle> Book::range_styles(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                          std::uint32_t row2, std::uint32_t col2) const {
    // A reversed axis counts as one line: too few records, and the kernel refuses.
    const std::uint64_t rows = row2 >= row1 ? std::uint64_t{row2} - row1 + 1 : 1;
    const std::uint64_t cols = col2 >= col1 ? std::uint64_t{col2} - col1 + 1 : 1;
    const std::uint64_t count = rows * cols;
    // The kernel refuses more than this; a whole sheet's worth of default
    // styles would not fit in memory, so nothing is allocated for it.
    if (count > MAX_STYLE_CELLS) return {};
    std::vector<TavrinelCellStyle> records(static_cast<std::size_t>(count));
    if (kernel().range_styles(handle_, sheet, row1, col1, row2, col2, records.data(), count) != 0)
        return std::vector<CellStyle>(static_cast<std::size_t>(count));
    std::vector<CellStyle> out;
    out.reserve(records.size());
    for (const TavrinelCellStyle& r : records) out.push_back(CellStyle::from_ffi(r));
    return out;
}

// Applies one style to the whole rectangle in a single call.
Result<> Book::set_style(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                         std::uint32_t col2, const CellStyle& style) {
    invalidate();
    const TavrinelCellStyle record = style.to_ffi();
    // The default style removes the direct style instead of storing an empty one.
    const TavrinelCellStyle* passed = style == CellStyle{} ? nullptr : &record;
    if (kernel().set_cell_style(handle_, sheet, row1, col1, row2, col2, passed) != 0)
        return std::unexpected(last_error());
    return {};
}

// Gives the styles of a range as runs plus a table of kernel records, which stay unconverted and
// have the form that `write_style_runs` takes back.
Result<StyleRuns> Book::range_style_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                         std::uint32_t row2, std::uint32_t col2) const {
    // Most ranges hold few styles: one call fills the guess, a second the exact size.
    constexpr std::size_t GUESS_RUNS = 1024, GUESS_STYLES = 64;
    StyleRuns out;
    out.runs.resize(GUESS_RUNS);
    out.styles.resize(GUESS_STYLES);
    std::uint64_t runs = 0, styles = 0;
    const auto call = [&] {
        return kernel().range_style_runs(handle_, sheet, row1, col1, row2, col2, out.runs.data(), out.runs.size(),
                                         &runs, out.styles.data(), out.styles.size(), &styles);
    };
    int status = call();
    // A failure is retried only if a reported count exceeds its buffer; otherwise room was not the
    // cause and the error is returned.
    if (status != 0 && (runs > out.runs.size() || styles > out.styles.size())) {
        out.runs.resize(static_cast<std::size_t>(runs));
        out.styles.resize(static_cast<std::size_t>(styles));
        status = call();
    }
    if (status != 0) return std::unexpected(last_error());
    // Cuts off the unused part of the guess, so the sizes of both lists are the real counts.
    out.runs.resize(static_cast<std::size_t>(runs));
    out.styles.resize(static_cast<std::size_t>(styles));
    return out;
}

// The runs and their style table go to the kernel as they are; the result is the count of changes
// it reports.
Result<std::uint64_t> Book::write_style_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                             std::uint32_t row2, std::uint32_t col2,
                                             std::span<const TavrinelStyleRun> runs,
                                             std::span<const TavrinelCellStyle> styles) {
    invalidate();
    std::uint64_t changed = 0;
    if (kernel().write_style_runs(handle_, sheet, row1, col1, row2, col2, runs.data(), runs.size(), styles.data(),
                                  styles.size(), &changed) != 0)
        return std::unexpected(last_error());
    return changed;
}

// The counterpart of `range_style_runs` for format codes. It has three buffers to fit, as the
// codes come packed in one string with a list of lengths.
Result<CodeRuns> Book::range_code_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                       std::uint32_t col2) const {
    // Most ranges hold few codes: one call fills the guess, a second the exact size.
    constexpr std::size_t GUESS_RUNS = 1024, GUESS_CODES = 64, GUESS_BYTES = 1024;
    std::vector<TavrinelStyleRun> runs(GUESS_RUNS);
    std::vector<std::uint64_t> lengths(GUESS_CODES);
    std::string bytes(GUESS_BYTES, '\0');
    std::uint64_t run_count = 0, code_count = 0, byte_count = 0;
    const auto call = [&] {
        return kernel().range_code_runs(handle_, sheet, row1, col1, row2, col2, runs.data(), runs.size(), &run_count,
                                        lengths.data(), lengths.size(), &code_count, bytes.data(), bytes.size(),
                                        &byte_count);
    };
    int status = call();
    if (status != 0 && (run_count > runs.size() || code_count > lengths.size() || byte_count > bytes.size())) {
        // Taking the larger of the two sizes grows the buffer that was short without shrinking
        // those that were already big enough.
        runs.resize(static_cast<std::size_t>(std::max<std::uint64_t>(run_count, runs.size())));
        lengths.resize(static_cast<std::size_t>(std::max<std::uint64_t>(code_count, lengths.size())));
        bytes.resize(static_cast<std::size_t>(std::max<std::uint64_t>(byte_count, bytes.size())));
        status = call();
    }
    if (status != 0) return std::unexpected(last_error());
    CodeRuns out;
    runs.resize(static_cast<std::size_t>(run_count));
    out.runs = std::move(runs);
    out.codes.reserve(static_cast<std::size_t>(code_count));
    std::size_t at = 0;
    for (std::size_t i = 0; i < code_count; ++i) {
        // Limited to the bytes left, so a wrong length cannot push `at` past the end.
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(lengths[i], byte_count - at));
        // An invalid code becomes an empty entry and is not dropped, so the codes after it keep
        // their positions in the table.
        out.codes.push_back(checked_utf8(bytes.substr(at, length)).value_or(""));
        at += length;
    }
    return out;
}

Result<std::uint64_t> Book::write_code_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                            std::uint32_t row2, std::uint32_t col2,
                                            std::span<const TavrinelStyleRun> runs,
                                            std::span<const std::string> codes) {
    invalidate();
    std::string bytes;
    std::vector<std::uint64_t> lengths;
    lengths.reserve(codes.size());
    // The codes are joined without separators; the lengths alone tell the kernel where each ends.
    // "0%" and "0.00" become "0%0.00" with 2 and 4.
    for (const std::string& code : codes) {
        bytes += code;
        lengths.push_back(code.size());
    }
    std::uint64_t changed = 0;
    if (kernel().write_code_runs(handle_, sheet, row1, col1, row2, col2, runs.data(), runs.size(), bytes.data(),
                                 bytes.size(), lengths.data(), lengths.size(), &changed) != 0)
        return std::unexpected(last_error());
    return changed;
}

std::uint32_t Book::sheet_count() const {
    const std::int32_t n = kernel().sheet_count(handle_);
    // The kernel may answer with a negative number, which would turn into a huge count if it were
    // converted directly.
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::string Book::sheet_name(std::uint32_t sheet) const {
    return read_string(
               [&](char* b, std::uint64_t c, std::uint64_t* l) { return kernel().sheet_name(handle_, sheet, b, c, l); })
        .value_or("");
}

// Without a name the kernel gets a null pointer, which is not the same as an empty name. The index
// starts at -1, so a call that succeeds without setting it still counts as failed.
Result<std::uint32_t> Book::add_sheet(std::optional<std::string_view> name) {
    invalidate();
    auto n_checked = optional_c_string(name);
    if (!n_checked) return std::unexpected(n_checked.error());
    const std::optional<std::string>& n = *n_checked;
    std::int32_t index = -1;
    if (kernel().add_sheet(handle_, n ? n->c_str() : nullptr, &index) != 0 || index < 0)
        return std::unexpected(last_error());
    return static_cast<std::uint32_t>(index);
}

Result<> Book::move_sheet(std::uint32_t from, std::uint32_t to) {
    invalidate();
    if (kernel().move_sheet(handle_, from, to) != 0) return std::unexpected(last_error());
    return {};
}

// The cached state is dropped before the name is checked, so even a refused name costs a fresh
// read later.
Result<> Book::rename_sheet(std::uint32_t sheet, std::string_view name) {
    invalidate();
    auto n = c_string(name);
    if (!n) return std::unexpected(n.error());
    if (kernel().rename_sheet(handle_, sheet, n->c_str()) != 0) return std::unexpected(last_error());
    return {};
}

// One call serves both directions: `rows` tells whether the numbers are rows or columns.
Result<> Book::set_hidden(std::uint32_t sheet, bool rows, std::uint32_t first, std::uint32_t last, bool hidden) {
    invalidate();
    if (kernel().set_hidden(handle_, sheet, rows ? 1 : 0, first, last, hidden ? 1 : 0) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> Book::set_hidden_rows(std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
                               std::span<const std::uint32_t> hidden) {
    invalidate();
    if (kernel().set_hidden_rows(handle_, sheet, first, last, hidden.data(), hidden.size()) != 0)
        return std::unexpected(last_error());
    return {};
}

// Asks the kernel for one verdict byte per row and changes nothing; `set_filter_rows` takes bytes
// of the same type to apply them. The texts are passed as views with lengths, so they need no
// closing zero but must stay alive during the call.
Result<std::vector<std::uint8_t>> Book::filter_rows(
    std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
    std::span<const std::pair<std::uint32_t, std::string_view>> listed) const {
    std::vector<TavrinelFilterText> texts;
    texts.reserve(listed.size());
    for (const auto& [col, text] : listed) texts.push_back({col, text.data(), text.size()});
    // The bounds may come in either order and both count: rows 9 and 2 give 8 bytes.
    std::vector<std::uint8_t> out(std::size_t(std::max(first, last) - std::min(first, last)) + 1);
    if (kernel().filter_rows(handle_, sheet, first, last, texts.data(), texts.size(), out.data(), out.size()) != 0)
        return std::unexpected(last_error());
    return out;
}

Result<> Book::set_filter_rows(std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
                               std::span<const std::uint8_t> verdicts) {
    invalidate();
    if (kernel().set_filter_rows(handle_, sheet, first, last, verdicts.data(), verdicts.size()) != 0)
        return std::unexpected(last_error());
    return {};
}

// Searches from the given cell and returns the place found. A failed call and a search without a
// match both give an empty result.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Book::find(std::uint32_t sheet, std::string_view text,
                                                                  FindOptions options, std::uint32_t row,
                                                                  std::uint32_t col) const {
    // A NUL inside the text finds nothing, with no failure text.
    auto t = c_string(text);
    if (!t) return std::nullopt;
    std::uint8_t found = 0;
    // The place is believed only with the found flag set and both numbers non-negative, as they
    // are converted to unsigned below.
    std::int32_t r = -1, c = -1;
    if (kernel().find(handle_, sheet, t->c_str(), options.bits(), row, col, &found, &r, &c) != 0 || !found || r < 0 ||
        c < 0)
        return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
}

// A negative count from the kernel simply gives no ranges, and a range that cannot be read is left
// out, so the list may be shorter than the count.
std::vector<grid::Range> Book::merges(std::uint32_t sheet) const {
    std::vector<grid::Range> out;
    const int count = kernel().merge_count(handle_, sheet);
    for (int i = 0; i < count; ++i) {
        grid::Range r;
        if (kernel().merge_at(handle_, sheet, static_cast<std::uint32_t>(i), &r.first_row, &r.first_col, &r.last_row,
                              &r.last_col) == 0)
            out.push_back(r);
    }
    return out;
}

// Entry i belongs to row first + i and pairs the height with the kernel's flag for it. The list is
// empty for a reversed range and for a failed call.
std::vector<std::pair<double, bool>> Book::auto_row_heights(std::uint32_t sheet, std::uint32_t first,
                                                            std::uint32_t last) const {
    if (last < first) return {};
    // The 1 is added after widening, so the largest span does not wrap to zero where `size_t` has
    // 64 bits.
    const std::size_t n = static_cast<std::size_t>(last - first) + 1;
    std::vector<double> heights(n);
    std::vector<std::uint8_t> flags(n);
    if (kernel().auto_row_heights(handle_, sheet, first, last, heights.data(), flags.data()) != 0) return {};
    std::vector<std::pair<double, bool>> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = {heights[i], flags[i] != 0};
    return out;
}

}  // namespace tavrinel_vizaza::book
