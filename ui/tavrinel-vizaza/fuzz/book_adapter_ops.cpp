// Random sequences of workbook-adapter operations over a small workbook:
// after each one, the cached used range agrees with the kernel's and two
// reads of a cell's text and input agree with each other.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"

using namespace tavrinel_vizaza::book;

namespace {

// Turns the fuzzer's input into operands. Reads past the end give zeros and empty texts instead of
// failing, so an operation cut short by the end of the input still gets all its operands. The
// bytes are borrowed, and pos_ never passes size_.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A short text: its length byte, then that many bytes (any bytes, NULs too).
    std::string text() {
        const std::size_t wanted = byte() % 24;
        // The length is clipped to the bytes left: a length byte of 30 asks for 30 % 24 = 6 bytes,
        // but gets 4 if only 4 remain. The inner min keeps the subtraction from wrapping.
        const std::size_t n = std::min<std::size_t>(wanted, size_ - std::min(pos_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Sheet 2 is past the end until one is added; rows and columns reach past
// the sheet's bounds now and then.
std::uint32_t sheet_of(Bytes& in) {
    return in.byte() % 3;
}
std::uint32_t row_of(Bytes& in) {
    const std::uint8_t b = in.byte();
    // Only 0xFF gives the far row; other bytes fold onto 0 to 11, so 13 gives row 1. The small
    // block makes separate operations hit the same cells often.
    return b == 0xFF ? 1'048'576 : b % 12;
}
std::uint32_t col_of(Bytes& in) {
    const std::uint8_t b = in.byte();
    return b == 0xFF ? 16'384 : b % 6;
}

// Names the broken check on stderr before aborting, since the abort alone would not tell the
// checks apart.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "book-adapter-ops: %s\n", what);
    std::abort();
}

// Compares the adapter's answers with the kernel's, read directly through the handle. It visits
// sheets 0 to 2 whether or not the last one exists yet.
void check(const Book& b) {
    for (std::uint32_t s = 0; s < 3; ++s) {
        const auto cached = b.used_range(s);
        std::int32_t rows = 0, cols = 0;
        // Stays 0 by 0 when the kernel call fails or reports a negative size, so for a missing
        // sheet the adapter must answer 0 by 0 as well.
        std::pair<std::uint32_t, std::uint32_t> fresh{0, 0};
        if (tavrinel_book_used_range(b.handle(), s, &rows, &cols) == 0 && rows >= 0 && cols >= 0)
            fresh = {static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols)};
        if (cached != fresh) fail("used range differs from the kernel's");
        if (b.used_range(s) != cached) fail("used range differs on a second read");
        // Limited to the 12 by 6 block that ordinary operand bytes can reach, so a very large used
        // range does not make each step slow.
        for (std::uint32_t r = 0; r < std::min<std::uint32_t>(cached.first, 12); ++r)
            for (std::uint32_t c = 0; c < std::min<std::uint32_t>(cached.second, 6); ++c) {
                if (b.text(s, r, c) != b.text(s, r, c)) fail("text differs on a second read");
                if (b.input(s, r, c) != b.input(s, r, c)) fail("input differs on a second read");
            }
    }
}

}  // namespace

// Builds a small workbook holding a text, a decimal number and a formula that depends on it, then
// lets the input choose the operations. Their results are discarded because a refusal is a valid
// outcome; what counts is that check still holds afterwards.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto made = Book::make();
    // Must come before the dereference below; fail does not return.
    if (!made) fail("no workbook");
    Book b = std::move(*made);
    (void)b.add_sheet(std::nullopt);
    (void)b.set_input(0, 0, 0, "Заголовок");
    (void)b.set_input(0, 1, 0, "1,5");
    (void)b.set_input(0, 2, 0, "=A2*2");
    // Kept across steps, so a restore can go back over many later changes, and the same snapshot
    // can be restored more than once.
    std::vector<std::shared_ptr<const Snapshot>> snapshots;
    // Stays open from one step to a later one, so other operations and checks run both inside and
    // outside a batch. Being declared after b, it is destroyed before it.
    std::optional<InputBatch> batch;

    Bytes in(data, size);
    // The cap of 200 steps bounds the time one long input can take.
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        // Values 0 and 1 share a case, which makes cell input twice as likely as any other
        // operation.
        switch (in.byte() % 20) {
            case 0:
            case 1: {
                const auto s = sheet_of(in);
                // Declarators are evaluated left to right, so the row byte is always taken before
                // the column byte.
                const auto r = row_of(in), c = col_of(in);
                (void)b.set_input(s, r, c, in.text());
                break;
            }
            case 2: {
                const auto s = sheet_of(in);
                // The corners are not sorted, so the second may lie above or left of the first.
                const auto r1 = row_of(in), c1 = col_of(in), r2 = row_of(in), c2 = col_of(in);
                CellStyle style;
                // One byte drives several attributes: 5 sets bold and a fill, and puts the border
                // at index 5 % 4 = 1.
                const std::uint8_t bits = in.byte();
                style.bold = bits & 1;
                style.italic = bits & 2;
                // The fill byte is read only when its bit is set, so this bit also shifts how the
                // following bytes are understood.
                if (bits & 4) style.fill = 0x10203u * in.byte();
                style.borders[bits % 4] = {0xFF0000, static_cast<std::uint8_t>(in.byte() % 15)};
                style.font = in.text();
                (void)b.set_style(s, r1, c1, r2, c2, style);
                break;
            }
            case 3: {
                const auto s = sheet_of(in);
                const auto r = row_of(in), c = col_of(in);
                (void)b.set_format(s, r, c, in.text());
                break;
            }
            case 4:
                // Once three are held, later requests do nothing and the earliest ones stay
                // available.
                if (snapshots.size() < 3)
                    if (auto snap = b.snapshot()) snapshots.push_back(std::move(snap));
                break;
            case 5:
                // The empty check also prevents a remainder by zero.
                if (!snapshots.empty()) (void)b.restore(*snapshots[in.byte() % snapshots.size()]);
                break;
            case 6:
                // Acts as a toggle: the first such step opens a batch, the next one closes it.
                if (batch)
                    batch.reset();
                else
                    batch.emplace(b.batch());
                break;
            case 7: {
                const auto s = sheet_of(in);
                TavrinelCondRule rule{};
                rule.kind = in.byte() % 12;
                rule.param = in.byte() % 9;
                rule.range_count = 1;
                rule.ranges[0][0] = row_of(in);
                rule.ranges[0][1] = col_of(in);
                rule.ranges[0][2] = row_of(in);
                rule.ranges[0][3] = col_of(in);
                rule.flags = in.byte();
                const std::string formula = in.text();
                // Copies at most one byte less than the field holds; the rule was zeroed above, so
                // the text stays terminated.
                std::memcpy(rule.text1, formula.data(), std::min(formula.size(), sizeof rule.text1 - 1));
                // The new rule is added to those read back, so repeated steps grow the list and
                // pass the adapter's own output in again.
                std::vector<TavrinelCondRule> rules = b.cond_rules(s);
                rules.push_back(rule);
                (void)b.set_cond_rules(s, rules);
                break;
            }
            case 8: {
                const auto s = sheet_of(in);
                const auto r = row_of(in), c = col_of(in);
                // Kept in a local because it is tested and then viewed; an empty text is passed as
                // no comment text at all.
                const std::string text = in.text();
                (void)b.set_comment(s, r, c, text.empty() ? std::nullopt : std::optional<std::string_view>(text),
                                    in.text());
                (void)b.comment(s, r, c);
                break;
            }
            case 9: {
                const auto s = sheet_of(in);
                const auto r = row_of(in), c = col_of(in);
                (void)b.set_hyperlink(s, r, c, in.text(), in.text());
                (void)b.hyperlink(s, r, c);
                break;
            }
            case 10: {
                const auto s = sheet_of(in);
                const bool rows = in.byte() & 1;
                // Row operands serve for both axes, so a column run can also get the far row
                // number.
                const auto first = row_of(in), last = row_of(in);
                (void)b.set_hidden(s, rows, first, last, in.byte() & 1);
                break;
            }
            case 11:
                (void)b.add_sheet(std::nullopt);
                break;
            case 12: {
                const auto s = sheet_of(in);
                (void)b.set_filter_cond(s, col_of(in),
                                        filter::Custom{in.byte() % 13u, in.text(), 0, std::nullopt, false});
                (void)b.filter_cond(s, 0);
                break;
            }
            case 13: {
                const auto s = sheet_of(in);
                (void)b.range_styles(s, row_of(in), col_of(in), row_of(in), col_of(in));
                (void)b.merges(s);
                break;
            }
            case 14: {
                const auto s = sheet_of(in);
                TavrinelPageSetup setup{};
                // An odd byte gives scale 0, an even one 50. The same setup is then both stored
                // and used for a print job.
                setup.scale = in.byte() % 2 ? 0 : 50;
                setup.margin_left_mm = in.byte();
                (void)b.set_page_setup(s, setup);
                (void)b.print_job(s, setup, in.byte() & 1);
                break;
            }
            case 15:
                (void)b.set_header_footer(sheet_of(in), in.byte() % 3, in.text());
                break;
            case 16: {
                const auto s = sheet_of(in);
                const auto r1 = row_of(in), c1 = col_of(in), r2 = row_of(in), c2 = col_of(in);
                (void)b.add_table(s, tavrinel_vizaza::grid::Range::make(r1, c1, r2, c2), in.byte() & 1, std::nullopt);
                // Read after the add, so a table just created can be picked. The totals call takes
                // the table's own index, not its position in this list.
                const auto tables = b.tables();
                if (!tables.empty()) (void)b.set_table_totals(tables[in.byte() % tables.size()].index, in.byte() & 1);
                break;
            }
            case 17: {
                const auto s = sheet_of(in);
                const auto r1 = row_of(in), c1 = col_of(in), r2 = row_of(in), c2 = col_of(in);
                const std::uint8_t kind = in.byte() % 9, op = in.byte() % 9;
                (void)b.add_validation(s, tavrinel_vizaza::grid::Range::make(r1, c1, r2, c2), kind, op, in.text(),
                                       in.text(), in.text());
                (void)b.validation_at_cell(s, r1, c1);
                break;
            }
            case 18: {
                const auto s = sheet_of(in);
                const auto r = row_of(in), c = col_of(in);
                (void)b.validate_input(s, r, c, in.text());
                (void)b.validation_list_items(s, r, c);
                break;
            }
            case 19: {
                // The breaks may be unsorted or equal: bytes 5 and 17 both give 5.
                const std::vector<std::uint32_t> breaks{row_of(in), row_of(in)};
                (void)b.set_page_breaks(sheet_of(in), in.byte() & 1, breaks);
                (void)b.page_breaks(0, 1);
                break;
            }
        }
        // Runs while a batch may still be open, so the reads must agree in the middle of one too.
        check(b);
    }
    // Closes a batch the input left open, so that the state after closing is checked as well.
    batch.reset();
    check(b);
    return 0;
}
