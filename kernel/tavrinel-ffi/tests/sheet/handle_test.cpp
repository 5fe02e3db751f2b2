// The workbook handle: locales, copies, restore, the registry, the call
// frame's buffers and fixed fields, and its weight.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "book_support.h"
#include "support.h"
#include "tavrinel-calc/book/memory.h"
#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace sheet = tavrinel_ffi::sheet;

TEST(BookHandle, LocaleChoosesTheFirstSheetName) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // Only the first two letters decide, in either case, so "rus" and "rU-ru" count as Russian. A
    // null, empty or one-letter locale falls back to the English name.
    const Case cases[] = {{nullptr, "Sheet1"}, {"", "Sheet1"},  {"en", "Sheet1"},   {"r", "Sheet1"},
                          {"ru", "Лист1"},     {"RU", "Лист1"}, {"rU-ru", "Лист1"}, {"rus", "Лист1"}};
    for (const auto& c : cases) {
        Book b(c.locale);
        EXPECT_EQ(sheet_name(b, 0), c.name) << (c.locale ? c.locale : "NULL");
    }
}

TEST(BookHandle, NewRefusesNullOutAndBadLocale) {
    EXPECT_EQ(tavrinel_book_new(nullptr, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    // A made-up non-null pointer, never followed: it shows that a refused call sets the output to
    // null instead of leaving what the caller had there.
    TavrinelBook* out = reinterpret_cast<TavrinelBook*>(1);
    EXPECT_EQ(tavrinel_book_new("\xff", &out), -3);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(last(), "локаль / locale не UTF-8 / локаль / locale is not UTF-8");
}

// A snapshot has no status to return, only null. The refused text read before it leaves an error
// message, and that message must still be there afterwards.
TEST(BookHandle, SnapshotOfNullLeavesTheLastError) {
    tavrinel_book_sheet_count(nullptr);
    EXPECT_EQ(tavrinel_book_cell_text(nullptr, 0, 0, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(tavrinel_book_snapshot(nullptr), nullptr);
    EXPECT_EQ(last(), "книга NULL / null book");
}

TEST(BookHandle, FreedAndForgedHandlesReadAsNull) {
    TavrinelBook* freed = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &freed), 0);
    tavrinel_book_free(freed);
    int forged_storage = 0;
    auto* forged = reinterpret_cast<TavrinelBook*>(&forged_storage);
    // Null, a freed handle and the address of a plain int must all get the same answers. No book
    // is made until the loop is over, since a new one might be given the freed address and turn
    // the stale handle into a live one.
    for (TavrinelBook* h : {static_cast<TavrinelBook*>(nullptr), freed, forged}) {
        EXPECT_EQ(tavrinel_book_set_input(h, 0, 0, 0, "1"), -3);
        EXPECT_EQ(last(), "книга NULL / null book");
        // Calls that return a value instead of a status answer with a neutral one. For most of
        // them that is 0 or null, but a filter row counts as visible, so the answer there is 1.
        EXPECT_EQ(tavrinel_book_sheet_count(h), 0);
        EXPECT_EQ(tavrinel_book_snapshot(h), nullptr);
        EXPECT_EQ(tavrinel_book_filter_row_visible(h, 0, 5), 1);
        EXPECT_EQ(tavrinel_book_cell_edit_state(h, 0, 0, 0), 0);
        EXPECT_EQ(tavrinel_book_flavor(h), 0u);
        EXPECT_EQ(tavrinel_book_macro_count(h), 0u);
        EXPECT_EQ(tavrinel_book_notice_count(h), 0u);
        // Freeing is tried on all three as well: a second free of the same handle, or a free of
        // something that never was a book, has to do nothing.
        tavrinel_book_free(h);
    }
    Book live;
    // Restore gives one message for both arguments, so the text does not tell which of them was
    // null.
    EXPECT_EQ(tavrinel_book_restore(live, nullptr), -3);
    EXPECT_EQ(last(), "книга или снимок NULL / null book or snapshot");
    EXPECT_EQ(tavrinel_book_restore(nullptr, live), -3);
    EXPECT_EQ(last(), "книга или снимок NULL / null book or snapshot");
}

TEST(BookHandle, SnapshotOutlivesItsSourceAndRestoreCopies) {
    TavrinelBook* source = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &source), 0);
    ASSERT_EQ(tavrinel_book_set_input(source, 0, 0, 0, "41"), 0);
    Book snap(tavrinel_book_snapshot(source));
    ASSERT_NE(snap.b, nullptr);
    // The source is changed and then freed before the snapshot is read, so 41 can come only from
    // content the snapshot holds by itself.
    ASSERT_EQ(tavrinel_book_set_input(source, 0, 0, 0, "7"), 0);
    tavrinel_book_free(source);
    EXPECT_EQ(text(snap, 0, 0, 0), "41");

    Book target;
    ASSERT_EQ(tavrinel_book_restore(target, snap), 0);
    EXPECT_EQ(text(target, 0, 0, 0), "41");
    // Writing to the target after the restore must not reach the snapshot, which can then be
    // restored again.
    ASSERT_EQ(tavrinel_book_set_input(target, 0, 0, 0, "1"), 0);
    EXPECT_EQ(text(snap, 0, 0, 0), "41");
}

TEST(BookHandle, RestoreKeepsTheTargetsOwnFile) {
    ffi_test::TempDir dir;
    const std::string mine = (dir / "mine.xlsx").string(), theirs = (dir / "theirs.xlsx").string();
    Book a, b;
    ASSERT_EQ(tavrinel_book_save_xlsx(a, mine.c_str()), 0) << last();
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "theirs"), 0);
    ASSERT_EQ(tavrinel_book_save_xlsx(b, theirs.c_str()), 0) << last();
    // Restore brings over b's cells but not its tie to a file. Had the tie come along, a would now
    // belong to theirs.xlsx and be affected by the change made to that file below.
    ASSERT_EQ(tavrinel_book_restore(a, b), 0);
    // Changing b's file on disk does not concern a: a is still tied to mine.
    ffi_test::write_file(theirs, "changed elsewhere");
    EXPECT_EQ(tavrinel_book_save_xlsx(a, mine.c_str()), 0) << last();
    // The file no longer holds what b last saved there, so b is refused with -7 instead of writing
    // over the foreign change.
    EXPECT_EQ(tavrinel_book_save_xlsx(b, theirs.c_str()), -7);
}

TEST(BookHandle, LayoutOfLengthensTheSideModels) {
    Book b;
    TavrinelBook& h = *b.b;
    // The sheets are added to the workbook directly, past the handle's own calls, so the list of
    // layouts stays at one entry and falls behind.
    h.workbook.add_sheet("Two");
    h.workbook.add_sheet("Three");
    ASSERT_EQ(h.layouts.size(), 1u);
    // Asking for sheet 1 lengthens the list to all three sheets at once, not just to the one asked
    // for. An index past the workbook, such as 3, gives null and sets the last error.
    EXPECT_NE(h.layout_of(1), nullptr);
    EXPECT_EQ(h.layouts.size(), 3u);
    EXPECT_EQ(h.layout_of(3), nullptr);
    EXPECT_EQ(last(), "нет листа 3 из 3 / sheet out of range");
}

TEST(BookHandle, OutputBuffersFollowTheLengthRule) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "abc"), 0);
    uint64_t length = 99;
    // The needed length is written even though the call is refused. A caller can thus ask with an
    // empty buffer, allocate 3 bytes and call again.
    EXPECT_EQ(tavrinel_book_cell_text(b, 0, 0, 0, nullptr, 0, &length), -3);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(last(), "буфер 0 байт, нужно 3 / buffer too small");
    length = 99;
    // An empty cell needs 0 bytes, so the same empty buffer is enough here and the call succeeds.
    EXPECT_EQ(tavrinel_book_cell_text(b, 0, 1, 0, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    // A null buffer said to hold 4 bytes is a pointer error and not a buffer too small, since 4
    // would have been enough for "abc".
    EXPECT_EQ(tavrinel_book_cell_text(b, 0, 0, 0, nullptr, 4, &length), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(tavrinel_book_cell_text(b, 0, 0, 0, buffer, 4, &length), 0);
    EXPECT_EQ(std::string(buffer, 4), "abcx");  // no NUL written
    // The length output is not optional, even when the buffer is large enough: without it, and
    // with no NUL written, the caller could not tell where the text ends.
    EXPECT_EQ(tavrinel_book_cell_text(b, 0, 0, 0, buffer, 4, nullptr), -3);
}

TEST(BookHandle, FixedFieldsCutAtACharacterBoundary) {
    char field[sheet::FIELD_BYTES];
    // With the inserted letter the text has 301 bytes. The field takes 255 at most beside its NUL,
    // and a cut there would split the two-byte letter at 254, so the text ends before it, at 254
    // bytes.
    std::string long_text(299, 'a');
    long_text.insert(254, "ж");  // bytes 254 and 255
    sheet::put_cstr(field, long_text);
    EXPECT_EQ(std::strlen(field), 254u);
    sheet::put_cstr(field, "");
    EXPECT_EQ(field[0], '\0');
    char full[sheet::FIELD_BYTES];
    // A field filled to the last byte has no NUL, and reading must stop at the field's end: all
    // 256 bytes come back. The byte 0xff occurs in no valid UTF-8, so with it the read gives no
    // text at all.
    std::memset(full, 'b', sizeof full);
    EXPECT_EQ(sheet::get_cstr(full)->size(), 256u);
    full[3] = '\xff';
    EXPECT_FALSE(sheet::get_cstr(full));
}

TEST(BookHandle, SharedThemeIsWeighedOnce) {
    Book b;
    // At 5 MiB the theme outweighs everything else in an empty book, so counting it twice would be
    // plain in the total.
    b.b->theme_part = std::make_shared<const sheet::Bytes>(5u << 20, 'x');
    Book s1(tavrinel_book_snapshot(b)), s2(tavrinel_book_snapshot(b));
    const std::uint64_t one = s1.b->estimated_retained_bytes();
    EXPECT_GT(one, 5u << 20);
    // One counter goes through both snapshots and adds a shared block only the first time it meets
    // it. The total therefore stays under two themes, yet above one snapshot, as each handle also
    // has parts of its own.
    tavrinel_calc::memory::Counter both;
    s1.b->weigh(both);
    s2.b->weigh(both);
    EXPECT_LT(both.total, 2 * (5u << 20));
    EXPECT_GT(both.total, one);
}

TEST(BookHandle, RetainedBytesAreTheHandlesOwnEstimate) {
    Book b;
    std::uint64_t empty = 0;
    ASSERT_EQ(tavrinel_book_retained_bytes(b, &empty), 0);
    EXPECT_EQ(empty, b.b->estimated_retained_bytes());
    // Each text is 33 bytes long, so 30 bytes a cell, or 6000 for the 200 rows, is a floor for the
    // growth checked below.
    for (std::uint32_t r = 0; r < 200; ++r)
        ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, "a text long enough to own a block"), 0);
    Book copy(tavrinel_book_snapshot(b));
    std::uint64_t full = 0;
    ASSERT_EQ(tavrinel_book_retained_bytes(copy, &full), 0);
    EXPECT_EQ(full, copy.b->estimated_retained_bytes());
    EXPECT_GT(full, empty + 200 * 30);
    EXPECT_EQ(tavrinel_book_retained_bytes(b, nullptr), -3);
}

// What `copy` keeps alive that `book` does not, by the handles' own walk:
// the book weighed first, then the copy on the same counter.
std::uint64_t owned_apart(const Book& copy, const Book& book) {
    // The order matters: blocks the book has already put on the counter add nothing when the copy
    // is weighed. The other way round the difference would be what the book alone holds.
    tavrinel_calc::memory::Counter c;
    book.b->weigh(c);
    const std::uint64_t base = c.total;
    copy.b->weigh(c);
    return c.total - base;
}

// One call gives only what has come apart since the previous one, so the caller adds the answers
// up. The start value is the largest there is, so an answer left unwritten could not pass for
// zero.
std::uint64_t apart(const Book& copy, const Book& book) {
    std::uint64_t n = ~std::uint64_t{0};
    EXPECT_EQ(tavrinel_book_retained_apart(copy, book, &n), 0) << last();
    return n;
}

// Seeded writes of cells, styles and formats over several pages, rows
// inserted and the book put back from the copy: after each change the
// answers so far add up to at least what the copy owns apart, and asked
// again with nothing changed the answer is nothing.
TEST(BookHandle, ACopyWeighsWhatItCameToOwnApart) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The seed fixes the whole run of changes, so the seed and step in a failure message are
        // enough to repeat it.
        std::mt19937 rng(seed);
        Book b;
        for (std::uint32_t r = 0; r < 3'000; ++r)
            ASSERT_EQ(tavrinel_book_set_input(b, 0, r, r % 3, ("текст, что держит блок " + std::to_string(r)).c_str()),
                      0);
        Book copy(tavrinel_book_snapshot(b));
        std::uint64_t whole = 0;
        ASSERT_EQ(tavrinel_book_retained_bytes(copy, &whole), 0);
        std::uint64_t sum = apart(copy, b);
        EXPECT_LT(sum, whole / 4) << "seed " << seed << ": a fresh copy shares its pages";
        EXPECT_GE(sum, owned_apart(copy, b)) << "seed " << seed;
        for (int k = 0; k < 12; ++k) {
            const std::uint32_t row = rng() % 3'000;
            TavrinelCellStyle bold{};
            bold.flags = 1;
            // Four kinds of edit and a restore, drawn with equal chance. A restore lets the book
            // share the copy's blocks again, so what the copy owns apart can shrink while the sum
            // cannot; that is why the sum is compared with at least and not with equality.
            switch (rng() % 5) {
                case 0:
                    ASSERT_EQ(tavrinel_book_set_input(b, 0, row, rng() % 4, "правка"), 0) << last();
                    break;
                case 1:
                    // The range may run past the last filled row, up to 99 rows below the one
                    // drawn, so empty cells get styled too.
                    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, row, 0, row + rng() % 100, 2, &bold), 0) << last();
                    break;
                case 2:
                    ASSERT_EQ(tavrinel_book_set_format(b, 0, row, 1, "0.00"), 0) << last();
                    break;
                case 3:
                    ASSERT_EQ(tavrinel_book_insert_rows(b, 0, row, 1 + rng() % 3), 0) << last();
                    break;
                default:
                    ASSERT_EQ(tavrinel_book_restore(b, copy), 0) << last();
                    break;
            }
            sum += apart(copy, b);
            EXPECT_GE(sum, owned_apart(copy, b)) << "seed " << seed << " step " << k;
            // This second call follows with no change between, and also shows that the answer
            // above was not left to be counted again.
            EXPECT_EQ(apart(copy, b), 0u) << "seed " << seed << " step " << k;
        }
    }
    Book b;
    std::uint64_t n = 7;
    // A book shares everything with itself, so nothing is apart, and the 7 must be overwritten
    // with 0.
    EXPECT_EQ(tavrinel_book_retained_apart(b, b, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(tavrinel_book_retained_apart(b, b, nullptr), -3);
    EXPECT_EQ(tavrinel_book_retained_apart(nullptr, b, &n), -3);
}

TEST(BookHandle, ASecondThreadIsTurnedAway) {
    Book b;
    std::atomic<int> stage{0};
    // The hook runs inside a call and holds it there. Stage 1 says that the worker is in, stage 2
    // lets it go. A call that comes when the stage is no longer 0 passes straight through, so the
    // main thread cannot get stuck in the hook itself.
    sheet::testing::set_call_hook([&] {
        if (stage.load() != 0) return;
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
    });
    std::thread inside([&] { (void)tavrinel_book_recalculate(b); });
    while (stage.load() != 1) std::this_thread::yield();
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), -5);
    EXPECT_NE(last().find("another thread"), std::string::npos);
    // The worker has to be released before the join, which would otherwise wait forever.
    stage = 2;
    inside.join();
    // The hook refers to the local stage, so it is removed before that variable goes out of scope.
    sheet::testing::set_call_hook(nullptr);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
}

TEST(BookHandle, APanicIsCaughtAndTheHandleStaysUsable) {
    Book b;
    // The exception is thrown inside the kernel call and must not cross the C boundary. It comes
    // back as -5, the same status as a busy handle, so only the text tells the two apart.
    sheet::testing::set_call_hook([] { throw std::runtime_error("broken"); });
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), -5);
    EXPECT_EQ(last(), "внутренняя ошибка ядра / kernel panic");
    sheet::testing::set_call_hook(nullptr);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
}

TEST(BookHandle, SnapshotSavesOnAnotherThreadWhileTheHandleTakesInput) {
    ffi_test::TempDir dir;
    const std::string copy = (dir / "autosave.xlsx").string();
    Book live;
    ASSERT_EQ(tavrinel_book_set_input(live, 0, 0, 0, "before"), 0);
    Book snap(tavrinel_book_snapshot(live));
    int saved = -100;
    // The thread works on the snapshot alone and the loop on the live handle alone, so neither is
    // turned away as busy. The result is read only after the join.
    std::thread autosave([&] { saved = tavrinel_book_save_recovery_xlsx(snap, copy.c_str()); });
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(tavrinel_book_set_input(live, 0, i + 1, 0, "=A1&\"!\""), 0);
    autosave.join();
    EXPECT_EQ(saved, 0) << last();
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(copy.c_str(), "en", &opened), 0) << last();
    Book back(opened);
    // The file holds the book as it was when the snapshot was taken: A1 is there, while A2 is
    // empty although the live book got formulas down to row 1001 in the meantime.
    EXPECT_EQ(text(back, 0, 0, 0), "before");
    EXPECT_EQ(text(back, 0, 1, 0), "");
    EXPECT_EQ(text(live, 0, 1000, 0), "before!");
}

TEST(BookDetached, EditedElsewhereAndAppliedKeepsTheHandlesFile) {
    ffi_test::TempDir dir;
    const std::string path = (dir / "own.xlsx").string();
    book_test::Book live;
    ASSERT_EQ(tavrinel_book_save_xlsx(live, path.c_str()), 0);
    using tavrinel_ffi::cancellation::DetachedBook;
    EXPECT_FALSE(DetachedBook::copy_from(nullptr));
    auto copy = DetachedBook::copy_from(live);
    ASSERT_TRUE(copy);
    // The worker edits the detached content directly and touches no handle. The join comes before
    // the copy is applied, so the two threads never use it at the same time.
    std::thread worker([&] {
        auto& wb = copy->content().workbook;
        for (uint32_t r = 0; r < 100; ++r) (void)wb.set_input(0, r, 0, std::to_string(r));
        wb.recalc();
    });
    worker.join();
    TavrinelBook* before = live.b;
    // Applying uses the copy up, hence the move. The content is replaced inside the existing
    // handle, whose address stays the same, so pointers the caller keeps go on working.
    ASSERT_EQ(std::move(*copy).apply_to(live), 0);
    EXPECT_EQ(live.b, before);
    EXPECT_EQ(book_test::text(live, 0, 99, 0), "99");
    // Saved where the handle belongs, through its own version.
    EXPECT_EQ(tavrinel_book_save_xlsx(live, path.c_str()), 0) << book_test::last();
    TavrinelBook* opened = nullptr;
    ASSERT_EQ(tavrinel_book_open(path.c_str(), "en", &opened), 0);
    book_test::Book back(opened);
    EXPECT_EQ(book_test::text(back, 0, 42, 0), "42");
}

// The content a copy replaces is handed back whole when asked for, so the
// caller may free it on another thread; the handle holds the copy's.
TEST(DetachedBook, TheReplacedContentIsHandedBack) {
    using tavrinel_ffi::cancellation::DetachedBook;
    book_test::Book live;
    ASSERT_EQ(tavrinel_book_set_input(live, 0, 0, 0, "before"), 0);
    auto copy = DetachedBook::copy_from(live);
    ASSERT_TRUE(copy);
    (void)copy->content().workbook.set_input(0, 0, 0, "after");
    // Filled by apply_to with the content that was in the handle. Without this second argument the
    // caller gets nothing back, as in the test above.
    std::optional<DetachedBook> replaced;
    ASSERT_EQ(std::move(*copy).apply_to(live, &replaced), 0);
    EXPECT_EQ(book_test::text(live, 0, 0, 0), "after");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->content().workbook.value(0, 0, 0).text_view(), "before");
    // The old content moves into the thread and is freed there by the reset, which needs the
    // lambda to be mutable. The live book is read once more afterwards to show that it did not
    // depend on what was freed.
    std::thread([r = std::move(replaced)]() mutable { r.reset(); }).join();
    EXPECT_EQ(book_test::text(live, 0, 0, 0), "after");
}

}  // namespace TAVRINEL_FILE_LOCAL
