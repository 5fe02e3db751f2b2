// A script of structural edits, moves, finds, merges, comments, links, tables
// and validation rules on
// one workbook, with fuzzed indices, names, records and formula texts. After
// every call the handle's stores must agree; no call may end in a caught
// panic. With TAVRINEL_FUZZ_SAVE_DIR set the result is saved there, for a
// reader outside to load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book_checker.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

// Reads the fuzz input as a stream of operands for the loop below. `at` never passes `size`:
// byte() stops there and text() takes no more than is left. A script that runs out in the middle
// of a step therefore still finishes it, with zeros for numbers and empty texts.
struct Script {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool done() const { return at >= size; }
    // Zero past the end is a valid operand, so callers need no check of their own.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Indices near the edges of the grid are as likely as small ones.
    std::uint32_t index() {
        // Sixteen entries, so the low four bits of a byte pick one without a range check.
        static constexpr std::uint32_t EDGES[] = {0,         1,         2,      3,      1'048'574,  1'048'575,
                                                  1'048'576, 16'382,    16'383, 16'384, 0xFFFFFFFF, 0x7FFFFFFF,
                                                  100,       1'000'000, 4'000,  65'536};
        const std::uint8_t b = byte();
        // The first byte chooses the form: 0x25 gives 5, 0xC5 gives EDGES[5], which is 1'048'575,
        // and 0xF0 followed by 00 10 00 00 gives 1'048'576, high byte first.
        if (b < 0xC0) return b & 0x0F;
        if (b < 0xF0) return EDGES[b & 0x0F];
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }
    // One length byte, then that many bytes, so a text has at most 255. A length of 10 with four
    // bytes left gives a text of four.
    std::string text() {
        const std::size_t wanted = byte();
        const std::size_t n = std::min(wanted, size - std::min(at, size));
        std::string out(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        // A NUL would only cut the text short.
        for (char& c : out)
            if (c == '\0') c = ' ';
        return out;
    }
};

// Fuzzed operands are often out of range, so a refusal is an expected answer; only -5, the caught
// panic, ends the run.
void expect_status(int rc) {
    if (rc == -5) std::abort();
}

// Compares the handle's stores through the shared checker, whose text is empty when they agree.
// The step counts from 0 and the call number is the `case` label in the switch, so the message
// leads straight to the failing call.
void check(const TavrinelBook* book, int step, int op) {
    const std::string faults = book_test::faults_of(*book);
    if (faults.empty()) return;
    std::fprintf(stderr, "step %d, call %d:\n%s", step, op, faults.c_str());
    std::abort();
}

}  // namespace

// Runs up to 64 calls on one workbook. Each step takes a byte for the call, a byte for the sheet
// and then that call's operands, so inserting or dropping a byte in an input changes the meaning
// of all that follows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelBook* book = nullptr;
    if (tavrinel_book_new((size > 0 && (data[0] & 1)) ? "ru" : "en", &book) != 0) std::abort();
    // The first byte has already chosen the locale, so the script starts after it. With empty
    // input there is nothing to skip and the loop does not run.
    Script s{data, size, size > 0 ? 1u : 0u};
    for (int step = 0; step < 64 && !s.done(); ++step) {
        const std::uint8_t op = s.byte() % 28;
        // Drawn for every step, also for the calls that take no sheet, so each step opens with the
        // same two bytes.
        const std::uint32_t sheet = s.byte() % 4;
        int rc = 0;
        switch (op) {
            case 0: {
                // Declarators in one declaration are evaluated left to right, so the row takes the
                // earlier bytes and the column the later ones on every compiler.
                const std::uint32_t r = s.index(), c = s.index();
                rc = tavrinel_book_set_input(book, sheet, r, c, s.text().c_str());
                break;
            }
            case 1:
                rc = tavrinel_book_insert_rows(book, sheet, s.index(), s.index());
                break;
            case 2:
                rc = tavrinel_book_insert_cols(book, sheet, s.index(), s.index());
                break;
            case 3:
                rc = tavrinel_book_delete_rows(book, sheet, s.index(), s.index());
                break;
            case 4:
                rc = tavrinel_book_delete_cols(book, sheet, s.index(), s.index());
                break;
            case 5: {
                const std::uint32_t r1 = s.index(), c1 = s.index(), r2 = s.index(), c2 = s.index();
                // One byte holds both switches, bit 0 the first and bit 1 the second: 3 turns on
                // both.
                const std::uint8_t how = s.byte();
                rc = tavrinel_book_shift_cells(book, sheet, r1, c1, r2, c2, how & 1, how & 2);
                break;
            }
            case 6: {
                const std::uint32_t r1 = s.index(), c1 = s.index(), r2 = s.index(), c2 = s.index();
                // The target has its own sheet number, in the same range as `sheet`, so a range
                // may move within a sheet or across two.
                const std::uint32_t to = s.byte() % 4, tr = s.index(), tc = s.index();
                rc = tavrinel_book_move_range(book, sheet, r1, c1, r2, c2, to, tr, tc);
                break;
            }
            case 7: {
                const std::uint32_t r = s.index(), c = s.index(), tr = s.index(), tc = s.index();
                rc = tavrinel_book_copy_cell(book, sheet, r, c, tr, tc);
                break;
            }
            case 8: {
                const std::string what = s.text();
                const std::int32_t options = s.byte();
                const std::uint32_t r = s.index(), c = s.index();
                // What is found is not compared with anything; the status and the store check
                // after the switch are the test.
                uint8_t found = 0;
                int32_t fr = 0, fc = 0;
                rc = tavrinel_book_find(book, sheet, what.c_str(), options, r, c, &found, &fr, &fc);
                break;
            }
            case 9: {
                const std::uint32_t r1 = s.index(), c1 = s.index(), r2 = s.index(), c2 = s.index();
                rc = tavrinel_book_merge(book, sheet, r1, c1, r2, c2);
                break;
            }
            case 10: {
                const std::uint32_t r = s.index(), c = s.index();
                rc = tavrinel_book_unmerge(book, sheet, r, c);
                break;
            }
            case 11: {
                const std::uint32_t r = s.index(), c = s.index();
                const std::string body = s.text(), author = s.text();
                rc = tavrinel_book_set_comment(book, sheet, r, c, body.c_str(), author.c_str());
                break;
            }
            case 12: {
                const std::uint32_t r = s.index(), c = s.index();
                const std::string target = s.text(), location = s.text(), tip = s.text();
                rc = tavrinel_book_set_hyperlink(book, sheet, r, c, target.c_str(), location.c_str(), tip.c_str());
                break;
            }
            case 13:
                rc = tavrinel_book_add_sheet(book, s.text().c_str(), nullptr);
                break;
            case 14:
                rc = tavrinel_book_delete_sheet(book, sheet);
                break;
            case 15:
                rc = tavrinel_book_move_sheet(book, sheet, s.byte() % 4);
                break;
            case 16:
                rc = tavrinel_book_rename_sheet(book, sheet, s.text().c_str());
                break;
            case 17: {
                const std::uint32_t r1 = s.index(), c1 = s.index();
                TavrinelCellStyle style{};
                // Sets only every 13th byte (offsets 0, 13, 26 and so on) and leaves the rest
                // zero, so a style gets odd values in scattered places without using up the
                // script.
                for (std::size_t i = 0; i < sizeof style && !s.done(); i += 13)
                    reinterpret_cast<std::uint8_t*>(&style)[i] = s.byte();
                // Small blocks: a styled range walks its cells. Operands are read
                // before the call, as compilers differ in the order they evaluate
                // a call's arguments.
                const std::uint32_t r2 = r1 + (s.byte() & 7), c2 = c1 + (s.byte() & 7);
                rc = tavrinel_book_set_cell_style(book, sheet, r1, c1, r2, c2, &style);
                break;
            }
            case 18: {
                const std::uint32_t r = s.index(), c = s.index();
                rc = tavrinel_book_set_format(book, sheet, r, c, s.text().c_str());
                break;
            }
            case 19: {
                const std::uint32_t r1 = s.index(), c1 = s.index(), r2 = s.index(), c2 = s.index();
                // Read into a variable first, which leaves the name as the only operand drawn
                // inside the call.
                const std::uint8_t header = s.byte();
                int32_t index = -1;
                rc = tavrinel_book_add_table(book, sheet, r1, c1, r2, c2, header & 1, s.text().c_str(), &index);
                break;
            }
            case 20:
                rc = tavrinel_book_remove_table(book, s.byte() % 4);
                break;
            case 21: {
                const std::uint32_t t = s.byte() % 4;
                rc = tavrinel_book_set_table_totals(book, t, s.byte() & 1);
                break;
            }
            case 22: {
                const std::uint32_t t = s.byte() % 4, column = s.byte() % 4, code = s.byte() % 10;
                rc = tavrinel_book_set_table_total_fn(book, t, column, code);
                break;
            }
            case 23: {
                const std::uint32_t t = s.byte() % 4;
                const std::uint8_t flags = s.byte();
                rc = tavrinel_book_set_table_style(book, t, s.text().c_str(), flags & 1, flags & 2, flags & 4,
                                                   flags & 8);
                break;
            }
            case 24: {
                TavrinelValidation v{};
                v.row1 = s.index(), v.col1 = s.index(), v.row2 = s.index(), v.col2 = s.index();
                const std::uint8_t kind = s.byte(), flags = s.byte();
                // Both values stay within 0 to 8. A byte of 0xA5 (165) gives kind 3, from 165 % 9,
                // and op 1, from 10 % 9.
                v.kind = kind % 9, v.op = (kind >> 4) % 9;
                v.allow_blank = flags & 1, v.in_cell_list = flags & 2, v.show_input = flags & 4;
                // The high four bits go in unreduced, so the style runs from 0 to 15: flags of
                // 0x2D set allow_blank, show_input and show_error, with style 2.
                v.show_error = flags & 8, v.error_style = flags >> 4;
                const std::string f1 = s.text(), f2 = s.text(), message = s.text();
                rc = tavrinel_book_add_validation(book, sheet, &v, f1.c_str(), f2.c_str(), nullptr, nullptr, nullptr,
                                                  message.c_str(), nullptr);
                break;
            }
            case 25:
                rc = tavrinel_book_remove_validation(book, sheet, s.byte() % 4);
                break;
            case 26: {
                const std::uint32_t r = s.index(), c = s.index();
                const std::string entry = s.text();
                uint8_t ok = 0;
                char buffer[128];
                uint64_t length = 0;
                rc =
                    tavrinel_book_validate_input(book, sheet, r, c, entry.c_str(), &ok, buffer, sizeof buffer, &length);
                // Checked on the spot, because `rc` still holds the status of the validation call
                // and is looked at only after the switch.
                expect_status(tavrinel_book_validation_list_items(book, sheet, r, c, buffer, sizeof buffer, &length));
                break;
            }
            // Reached by 27 alone, as the labels above cover 0 to 26.
            default: {
                // Every reader over what the sheet holds.
                for (uint32_t i = 0; i < 4; ++i) {
                    // Never read afterwards, so it does not matter whether a refused call fills
                    // them.
                    uint32_t a, b, c, d;
                    expect_status(tavrinel_book_merge_at(book, sheet, i, &a, &b, &c, &d));
                    expect_status(tavrinel_book_comment_at(book, sheet, i, &a, &b));
                    char buffer[64];
                    uint64_t length = 0;
                    expect_status(
                        tavrinel_book_comment(book, sheet, i, i, int32_t(i & 1), buffer, sizeof buffer, &length));
                    // `i` serves as a position in a list for some readers and as both row and
                    // column for others, so the cells asked for lie on the diagonal from (0, 0) to
                    // (3, 3).
                    expect_status(tavrinel_book_hyperlink(book, sheet, i, i, i, buffer, sizeof buffer, &length));
                    TavrinelTableInfo table;
                    int32_t code = 0;
                    expect_status(tavrinel_book_table_at(book, i, &table));
                    expect_status(tavrinel_book_table_total_fn(book, i, i, &code));
                    TavrinelValidation rule;
                    expect_status(tavrinel_book_validation_at(book, sheet, i, &rule));
                    for (uint32_t which = 0; which < 7; ++which)
                        expect_status(
                            tavrinel_book_validation_text(book, sheet, i, which, buffer, sizeof buffer, &length));
                }
                break;
            }
        }
        // Refused calls go on to the store check as well: a call that gives up halfway must leave
        // the stores in agreement.
        expect_status(rc);
        check(book, step, op);
    }
    if (const char* dir = std::getenv("TAVRINEL_FUZZ_SAVE_DIR")) {
        // One file per script, named by its length and first bytes.
        std::string name = std::string(dir) + "/edits-" + std::to_string(size);
        // Up to eight digits follow the size with nothing between: a script of four bytes whose
        // last three are 12, 200 and 7 is saved as edits-4207.xlsx. The locale byte is not part of
        // the name.
        for (std::size_t i = 1; i < size && i < 9; ++i) name += std::to_string(data[i] % 10);
        expect_status(tavrinel_book_save_xlsx(book, (name + ".xlsx").c_str()));
    }
    tavrinel_book_free(book);
    return 0;
}
