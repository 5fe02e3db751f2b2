// A recalculation held for the caller to run on a copy off its thread: the
// book opened with the values its file stores computes nothing, shows those
// values only to a reader that asks for them, refuses every other reader of
// a waiting value, and takes the copy's computed values back whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using tavrinel_ffi::cancellation::DetachedBook;

// A1 2, B1 =A1*3 and C1 =B1+1 saved by the kernel, then the values the file
// stores for B1 and C1 changed to 99 and 100: what a stored open shows is then
// told apart from what computing gives.
std::string stored_book(const ffi_test::TempDir& dir) {
    const std::string path = (dir / "stored.xlsx").string();
    Book b;
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "2"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "=A1*3"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=B1+1"), 0);
    // E1 takes whole numbers from B1 to 1000: its check reads a formula.
    TavrinelValidation rule{};
    // The rule covers the single cell E1, which stays empty. Its lower bound is a reference to B1,
    // so checking an entry there needs a value that waits after a stored open.
    rule.row1 = rule.row2 = 0;
    rule.col1 = rule.col2 = 4;
    rule.kind = 1;
    rule.show_error = 1;
    EXPECT_EQ(tavrinel_book_add_validation(b, 0, &rule, "B1", "1000", nullptr, nullptr, nullptr, nullptr, nullptr), 0)
        << last();
    EXPECT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
    // The script changes only the stored results, 6 and 7, and leaves the formulas alone. It reads
    // every part before opening the same path for writing, which empties the file. The form
    // \g<1>99 keeps the group number apart from the digits after it. The printed count must be 2,
    // one replacement for each cell.
    const std::string said = ffi_test::python(
        "import sys, zipfile, re\n"
        "src = sys.argv[1]\n"
        "parts = {}\n"
        "with zipfile.ZipFile(src) as z:\n"
        "    for n in z.namelist(): parts[n] = z.read(n)\n"
        "name = [n for n in parts if n.startswith('xl/worksheets/sheet')][0]\n"
        "xml = parts[name].decode()\n"
        "xml, one = re.subn(r'(<c r=\"B1\"[^>]*>\\s*<f>[^<]*</f>\\s*<v>)6(</v>)', r'\\g<1>99\\2', xml)\n"
        "xml, two = re.subn(r'(<c r=\"C1\"[^>]*>\\s*<f>[^<]*</f>\\s*<v>)7(</v>)', r'\\g<1>100\\2', xml)\n"
        "parts[name] = xml.encode()\n"
        "with zipfile.ZipFile(src, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for n, data in parts.items(): z.writestr(n, data)\n"
        "print(one + two, end='')\n",
        {path}, dir);
    EXPECT_EQ(said, "2") << "the stored values were not found in the sheet";
    return path;
}

// Hands a raw handle to the caller, who wraps it in a Book; it stays null if the open failed.
TavrinelBook* open_stored(const std::string& path) {
    TavrinelBook* b = nullptr;
    EXPECT_EQ(tavrinel_book_open_stored(path.c_str(), "en", &b), 0) << last();
    return b;
}

// The status of a text read, and its text or the error.
std::pair<int, std::string> read(const TavrinelBook* b, std::uint32_t row, std::uint32_t col) {
    char buffer[64] = {};
    uint64_t length = 0;
    const int rc = tavrinel_book_cell_text(b, 0, row, col, buffer, sizeof buffer, &length);
    // The error text is taken at once, before another call can replace it, and returned in place
    // of the cell's text. A test can so compare status and message in one step.
    return {rc, rc == 0 ? std::string(buffer, length) : last()};
}

// One digit for each of A1, B1 and C1, with 1 for a cell whose value waits. After a stored open
// this gives "011", as A1 is a plain number.
std::string waiting(const TavrinelBook* b) {
    uint8_t marks[3] = {};
    uint64_t length = 0;
    EXPECT_EQ(tavrinel_book_cells_waiting(b, 0, 0, 0, 0, 2, marks, 3, &length), 0) << last();
    EXPECT_EQ(length, 3u);
    return std::to_string(marks[0]) + std::to_string(marks[1]) + std::to_string(marks[2]);
}

// The copy's recalculation on another thread, as the window's job runs it,
// and the copy put back; the token's last counts.
std::pair<uint64_t, uint64_t> recalculate_on_a_copy(TavrinelBook* b, bool cancel_first = false) {
    auto copy = DetachedBook::copy_from(b);
    EXPECT_TRUE(copy.has_value());
    if (!copy) return {};
    TavrinelCancelToken* token = tavrinel_cancel_new();
    // The stop is requested before the worker starts, so the outcome does not depend on how fast
    // the recalculation runs.
    if (cancel_first) tavrinel_cancel_request(token);
    int status = 1;
    std::optional<DetachedBook> back;
    std::thread worker([&] {
        // The worker puts the copy into a handle of its own, so b is not in use while it computes.
        // Only a run that ended with 0 is taken back out; after a stop, back stays empty and b is
        // left untouched.
        Book work;
        EXPECT_EQ(std::move(*copy).apply_to(work), 0);
        status = tavrinel_book_recalculate_cancellable(work, token);
        if (status == 0) back = DetachedBook::take_from(work);
    });
    worker.join();
    // The counts are read after the join, when they no longer change, and before the token is
    // freed.
    uint64_t done = 0, total = 0;
    tavrinel_cancel_progress(token, &done, &total);
    tavrinel_cancel_free(token);
    EXPECT_EQ(status, cancel_first ? -8 : 0);
    // The computed content goes back on the calling thread, not on the worker.
    if (back) EXPECT_EQ(std::move(*back).apply_to(b), 0) << last();
    return {done, total};
}

TEST(HeldRecalc, AStoredOpenShowsWhatTheFileStoresToAReaderThatAsks) {
    ffi_test::TempDir dir;
    if (!ffi_test::have_python()) GTEST_SKIP() << "python3 needed";
    const std::string path = stored_book(dir);
    Book computed;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &computed.b), 0) << last();
    // An ordinary open computes, so it gives 6 and 7 and the file's 99 and 100 do not appear.
    EXPECT_EQ(text(computed, 0, 0, 1) + " " + text(computed, 0, 0, 2), "6 7");
    EXPECT_EQ(tavrinel_book_recalculation_waits(computed), 0);

    Book b(open_stored(path));
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 1);
    EXPECT_EQ(waiting(b), "011");
    // Unless stored values are asked for, a waiting cell is refused with -2 and a fixed text. The
    // number is not passed off as a current result.
    EXPECT_EQ(read(b, 0, 1), (std::pair<int, std::string>{-2, tavrinel_ffi::sheet::HELD_TEXT}));
    // The wish to see stored values is a switch on the handle that lasts until it is turned off.
    // It only changes what readers are shown: the cells still wait afterwards.
    ASSERT_EQ(tavrinel_book_show_stored(b, 1), 0);
    EXPECT_EQ(read(b, 0, 1).second + " " + read(b, 0, 2).second, "99 100");
    ASSERT_EQ(tavrinel_book_show_stored(b, 0), 0);
    EXPECT_EQ(read(b, 0, 2).first, -2);
    // Reading what waits computed nothing.
    EXPECT_EQ(waiting(b), "011");
}

// One way of reading a book with waiting values. The function packs all it saw into one string,
// statuses included, so a single comparison covers the reader.
struct Reader {
    const char* name;
    std::function<std::string(TavrinelBook*, const ffi_test::TempDir&)> read;
    // What the reader gives while the values are held: refused ("-2"), or what is there.
    std::string expected;
};

std::string status(int rc) {
    return rc == 0 ? "ok" : std::to_string(rc);
}

std::vector<Reader> readers() {
    return {
        {"the value of a waiting formula",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             int32_t kind = 0;
             double number = 0;
             return status(tavrinel_book_cell_value(b, 0, 0, 2, &kind, &number));
         },
         "-2"},
        {"a block holding waiting formulas: their kind says so, their inputs as ever",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // Room for three cells with three lengths each. In the expected string the kinds are
             // 1 for the number and 5 for the two waiting cells. The bytes hold A1's text and
             // input, "2" and "2", and then just the inputs of B1 and C1, whose texts are
             // withheld.
             int32_t kinds[3];
             double numbers[3];
             uint64_t lengths[9];
             char bytes[256];
             uint64_t used = 0;
             const int rc =
                 tavrinel_book_range_cells(b, 0, 0, 0, 0, 2, kinds, numbers, lengths, 3, bytes, sizeof bytes, &used);
             return status(rc) + " " + std::to_string(kinds[0]) + std::to_string(kinds[1]) + std::to_string(kinds[2]) +
                    " " + std::string(bytes, used);
         },
         "ok 155 22=A1*3=B1+1"},
        {"find, which reads the shown texts",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             uint8_t found = 0;
             int32_t row = 0, col = 0;
             // The search starts at the last cell of the sheet, so it wraps to A1 first. B1 does
             // store 99, yet the answer is a refusal and not a match, since the shown text is not
             // known while B1 waits.
             return status(tavrinel_book_find(b, 0, "99", 0, 0xFFFFF, 0x3FFF, &found, &row, &col));
         },
         "-2"},
        {"a copy of the book, and its waiting formula",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // The snapshot takes the hold along: the copy waits too and refuses the same cell.
             Book copy(tavrinel_book_snapshot(b));
             if (copy.b == nullptr) return std::string("no copy");
             return std::to_string(tavrinel_book_recalculation_waits(copy)) + " " + status(read(copy, 0, 1).first);
         },
         "1 -2"},
        {"a cell no formula of which waits, the formula's input, the used range",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             int32_t rows = 0, cols = 0;
             // Three columns and not five: the rule on E1 does not widen the used range.
             EXPECT_EQ(tavrinel_book_used_range(b, 0, &rows, &cols), 0);
             return read(b, 0, 0).second + " " + input(b, 0, 0, 1) + " " + std::to_string(rows) + "x" +
                    std::to_string(cols);
         },
         "2 =A1*3 1x3"},
        {"an input, which stores and leaves its dependents waiting",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             // The input succeeds and A1 shows 5 at once, but B1 is not computed from it, as it
             // would be without the hold.
             const int rc = tavrinel_book_set_input(b, 0, 0, 0, "5");
             return status(rc) + " " + read(b, 0, 0).second + " " + status(read(b, 0, 1).first);
         },
         "ok 5 -2"},
        {"a check of an entry against a rule, which reads a waiting formula, and of one no rule covers",
         [](TavrinelBook* b, const ffi_test::TempDir&) {
             uint8_t ok = 0;
             uint64_t length = 0;
             // Only the entry in E1 needs the waiting B1 and is refused. F1 has no rule, so 50 is
             // accepted there, and the flag reported is the one the second call wrote.
             const int ruled = tavrinel_book_validate_input(b, 0, 0, 4, "50", &ok, nullptr, 0, &length);
             const int free = tavrinel_book_validate_input(b, 0, 0, 5, "50", &ok, nullptr, 0, &length);
             return status(ruled) + " " + status(free) + " " + std::to_string(ok);
         },
         "-2 ok 1"},
        {"a save, which writes the book as it stands",
         [](TavrinelBook* b, const ffi_test::TempDir& dir) {
             const std::string path = (dir / "saved.xlsx").string();
             // Saving is not refused and computes nothing, so B1 goes out with its stored 99. With
             // data_only the script reads stored results instead of formulas.
             const int rc = tavrinel_book_save_xlsx(b, path.c_str());
             return status(rc) + " " +
                    ffi_test::python(
                        "import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                        "print(ws['A1'].value, ws['B1'].value, end='')\n",
                        {path}, dir);
         },
         "ok 2 99"},
    };
}

TEST(HeldRecalc, EveryReaderOfAWaitingValueIsRefusedAndNothingIsComputed) {
    ffi_test::TempDir dir;
    if (!ffi_test::have_python()) GTEST_SKIP() << "python3 needed";
    const std::string path = stored_book(dir);
    for (const Reader& r : readers()) {
        // Each reader gets a freshly opened book, because one of them changes A1 and would alter
        // what the next one sees.
        Book b(open_stored(path));
        EXPECT_EQ(r.read(b, dir), r.expected) << r.name;
        EXPECT_EQ(tavrinel_book_recalculation_waits(b), 1) << r.name;
        ASSERT_EQ(tavrinel_book_show_stored(b, 1), 0);
        // C1 still shows the file's 100. Had a reader set off a computation it would be 7, or 16
        // after the reader that enters 5 in A1.
        EXPECT_EQ(read(b, 0, 2).second, "100") << r.name;
    }
}

TEST(HeldRecalc, ACopyRecalculatedOnAnotherThreadComesBackComputed) {
    ffi_test::TempDir dir;
    if (!ffi_test::have_python()) GTEST_SKIP() << "python3 needed";
    Book b(open_stored(stored_book(dir)));
    const auto [done, total] = recalculate_on_a_copy(b);
    // Two formulas waited, B1 and C1, and both were computed; A1 is a plain number and does not
    // count.
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 0);
    EXPECT_EQ(read(b, 0, 1).second + " " + read(b, 0, 2).second, "6 7");
    // Nothing waits, so the hold is over: an input is computed at once again.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "10"), 0);
    // 10 * 3 + 1, through B1, with no recalculation asked for.
    EXPECT_EQ(read(b, 0, 2).second, "31");
}

TEST(HeldRecalc, AStoppedRecalculationOfTheCopyLeavesTheBookAsItWas) {
    ffi_test::TempDir dir;
    if (!ffi_test::have_python()) GTEST_SKIP() << "python3 needed";
    Book b(open_stored(stored_book(dir)));
    // The helper itself checks that the run ended with -8, and its counts are of no interest here.
    recalculate_on_a_copy(b, true);
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 1);
    ASSERT_EQ(tavrinel_book_show_stored(b, 1), 0);
    EXPECT_EQ(read(b, 0, 1).second, "99");
}

TEST(HeldRecalc, EndingTheHoldComputesWhatWaitsHere) {
    ffi_test::TempDir dir;
    if (!ffi_test::have_python()) GTEST_SKIP() << "python3 needed";
    Book b(open_stored(stored_book(dir)));
    // Turning the hold off is not just a change of mode: the waiting formulas are computed within
    // this call, on the calling thread, from A1 = 2.
    ASSERT_EQ(tavrinel_book_hold_recalculation(b, 0), 0) << last();
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 0);
    EXPECT_EQ(read(b, 0, 1).second, "6");
}

// A1 and B1:B600 = A1 * row, H401 the last of them plus one; rows 1 to 20 viewed.
TEST(HeldRecalc, TheRestOfARecalculationHeldGoesToTheCopy) {
    Book b, in_turn;
    // Both books start out the same and fully computed. Inputs are deferred so that the 602 cells
    // cost one recalculation at the end; in_turn later gets the same change in the ordinary way
    // and serves as the reference.
    for (TavrinelBook* book : {b.b, in_turn.b}) {
        ASSERT_EQ(tavrinel_book_set_input_deferred(book, 0, 0, 0, "1"), 0);
        for (std::uint32_t r = 0; r < 600; ++r)
            ASSERT_EQ(tavrinel_book_set_input_deferred(book, 0, r, 1, ("=A1*" + std::to_string(r + 1)).c_str()), 0);
        ASSERT_EQ(tavrinel_book_set_input_deferred(book, 0, 400, 7, "=B600+1"), 0);
        ASSERT_EQ(tavrinel_book_recalculate(book), 0);
    }
    // The first area is rows 1 to 20 of columns A to E, the second is A1 alone. H401 lies outside
    // both and depends on B600, which does too, so it stays uncomputed.
    const TavrinelCellArea first[] = {{0, 0, 0, 19, 4}, {0, 0, 0, 0, 0}};
    ASSERT_EQ(tavrinel_book_set_input_deferred(b, 0, 0, 0, "7"), 0);
    ASSERT_EQ(tavrinel_book_recalculate_first(b, first, 2), 0);
    ASSERT_EQ(tavrinel_book_set_input(in_turn, 0, 0, 0, "7"), 0);
    // The hold must be set before the reads below, since without it a read outside the view would
    // compute the rest on this thread.
    ASSERT_EQ(tavrinel_book_hold_recalculation(b, 1), 0);
    // Inside the view, so already computed from the new A1: 7 * 20.
    EXPECT_EQ(read(b, 19, 1).second, "140");
    // Held, a reader off the view is refused instead of computing the rest here.
    EXPECT_EQ(read(b, 400, 7).first, -2);
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 1);
    recalculate_on_a_copy(b);
    EXPECT_EQ(tavrinel_book_recalculation_waits(b), 0);
    // The rows on either side of the view's edge, 19 and 20, and both ends of the column. Status
    // and text must equal those of the book computed in the ordinary way.
    for (std::uint32_t r : {0u, 19u, 20u, 599u}) EXPECT_EQ(read(b, r, 1), read(in_turn, r, 1)) << r;
    // 7 * 600 + 1, so the copy computed B600 before the cell that reads it.
    EXPECT_EQ(read(b, 400, 7).second, "4201");
}

}  // namespace TAVRINEL_FILE_LOCAL
