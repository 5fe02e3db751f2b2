// The adapter's conventions: NUL refusals, the used-range cache, the read
// buffer and its one retry, the spell checker's bounded read, saving in the
// flavours, batches, identities and notices.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "book_support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-ffi/sheet/detached.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Pins down how Book behaves around the kernel: when its caches drop, how often it calls, and what
// it returns when a call fails. Many tests replace an entry of the kernel() table, either with a
// wrapper that counts and forwards or with a stub that gives a short, growing or broken answer.
// The table and the counters are shared by all tests in the process, so KernelGuard restores the
// first and tests clear the second just before the calls they measure.
TEST(BookCore, NulTextsAreRefusedAfterTheCachesAreDropped) {
    Book b = fresh();
    const std::string nul("a\0b", 3);
    struct Case {
        const char* name;
        std::function<Result<>(Book&)> call;
    } cases[] = {
        {"set_input", [&](Book& x) { return x.set_input(0, 0, 0, nul); }},
        {"set_format", [&](Book& x) { return x.set_format(0, 0, 0, nul); }},
        {"rename_sheet", [&](Book& x) { return x.rename_sheet(0, nul); }},
        {"add_sheet",
         [&](Book& x) -> Result<> {
             if (auto r = x.add_sheet(nul); !r) return std::unexpected(r.error());
             return {};
         }},
    };
    for (const auto& c : cases) {
        // Reading the range first fills the cache. The generation is taken after it, so the rise
        // of exactly one belongs to the refused call alone.
        b.used_range(0);
        const std::uint64_t before = b.generation();
        const auto r = c.call(b);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), NUL_TEXT) << c.name;
        EXPECT_EQ(b.generation(), before + 1) << c.name;
    }
    EXPECT_EQ(b.save_as(nul, 0).error(), NUL_TEXT);
    EXPECT_EQ(Book::open(nul).error(), NUL_TEXT);
    EXPECT_EQ(Book::make(nul).error(), NUL_TEXT);
}

// Counts and then forwards, so the adapter still works with real answers.
int counted_used_range(const TavrinelBook* book, uint32_t sheet, int32_t* rows, int32_t* cols) noexcept {
    ++counts()["used_range"];
    return tavrinel_book_used_range(book, sheet, rows, cols);
}

TEST(BookCore, UsedRangeIsCachedUntilAChange) {
    KernelGuard guard;
    kernel().used_range = &counted_used_range;
    counts().clear();
    Book b = fresh();
    // Sheet 7 does not exist. Its failed read gives 0 by 0 and is cached like a good one, so four
    // reads cost two kernel calls.
    for (std::uint32_t sheet : {0u, 7u}) {
        EXPECT_EQ(b.used_range(sheet), (std::pair<std::uint32_t, std::uint32_t>{0, 0})) << sheet;
        EXPECT_EQ(b.used_range(sheet), (std::pair<std::uint32_t, std::uint32_t>{0, 0})) << sheet;
    }
    EXPECT_EQ(counts()["used_range"], 2) << "one call per sheet";
    ASSERT_TRUE(b.set_input(0, 4, 2, "x"));
    // The result is a size, not the last index: a cell at row 4, column 2 gives 5 rows and 3
    // columns.
    EXPECT_EQ(b.used_range(0), (std::pair<std::uint32_t, std::uint32_t>{5, 3}));
    EXPECT_EQ(counts()["used_range"], 3);
    // A failed change drops the cache too.
    EXPECT_FALSE(b.set_input(99, 0, 0, "x"));
    // The failed write was aimed at sheet 99, yet the range of sheet 0 is asked for again: the
    // cache is dropped as a whole.
    b.used_range(0);
    EXPECT_EQ(counts()["used_range"], 4);
}

int counted_cell_text(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                      uint64_t capacity, uint64_t* length) noexcept {
    ++counts()["cell_text"];
    return tavrinel_book_cell_text(book, sheet, row, col, dst, capacity, length);
}

TEST(BookCore, ShortTextsCostOneCall) {
    KernelGuard guard;
    kernel().cell_text = &counted_cell_text;
    Book b = fresh();
    struct Case {
        std::size_t bytes;
        int calls;
    } cases[] = {{0, 1}, {127, 1}, {128, 1}, {129, 2}, {5000, 2}};
    // A text of up to 128 bytes arrives with the first call. At 129 the first call only reports
    // the length, and a second one with enough room fetches the text, as it does for 5000.
    for (const auto& c : cases) {
        const std::string text(c.bytes, 'q');
        ASSERT_TRUE(b.set_input(0, 0, 0, text.empty() ? "" : text));
        // Cleared after the write, so only the calls made by text() are counted.
        counts().clear();
        EXPECT_EQ(b.text(0, 0, 0), text) << c.bytes;
        EXPECT_EQ(counts()["cell_text"], c.calls) << c.bytes;
    }
}

// A kernel whose text grows between the calls: the second mismatch ends the
// read instead of looping.
int growing(const TavrinelBook*, uint32_t, uint32_t, uint32_t, char*, uint64_t capacity, uint64_t* length) noexcept {
    // However large the buffer is, the reported length is ten bytes more, so a caller that
    // repeated until it fitted would never stop.
    ++counts()["cell_text"];
    *length = capacity + 10;
    return -3;
}

int bad_utf8(const TavrinelBook*, uint32_t, uint32_t, uint32_t, char* dst, uint64_t, uint64_t* length) noexcept {
    // The byte C3 opens a two-byte letter, but "(" cannot continue it, so only the first two bytes
    // are valid text.
    std::memcpy(dst, "ab\xC3(", 4);
    *length = 4;
    return 0;
}

TEST(BookCore, ReadRuleEndsAtTheSecondCall) {
    KernelGuard guard;
    Book b = fresh();
    kernel().cell_text = &growing;
    counts().clear();
    // After the second short answer the read gives up, and text() turns that failure into an empty
    // string.
    EXPECT_EQ(b.text(0, 0, 0), "");
    EXPECT_EQ(counts()["cell_text"], 2);

    // text() hides the reason for a failure, so read_string is called directly to see the message.
    // It has to mention 2, the length of the valid part "ab".
    const auto raw =
        read_string([](char* d, std::uint64_t c, std::uint64_t* l) { return bad_utf8(nullptr, 0, 0, 0, d, c, l); });
    ASSERT_FALSE(raw);
    EXPECT_NE(raw.error().find("2"), std::string::npos) << raw.error();
    kernel().cell_text = &bad_utf8;
    EXPECT_EQ(b.text(0, 0, 0), "");
}

TEST(BookCore, InputBoundedAtTheSpellLimit) {
    Book b = fresh();
    struct Case {
        std::size_t bytes;
        bool ok;
    } cases[] = {{10, true}, {SPELL_INPUT_LIMIT, true}, {SPELL_INPUT_LIMIT + 1, false}};
    // The limit itself is still accepted. One byte more gives an error and not a shortened text,
    // so the caller never checks the spelling of a cut word.
    for (const auto& c : cases) {
        ASSERT_TRUE(b.set_input(0, 1, 1, std::string(c.bytes, 'z')));
        const auto read = b.input_bounded(0, 1, 1);
        EXPECT_EQ(read.has_value(), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(read->size(), c.bytes) << c.bytes;
        } else {
            EXPECT_EQ(read.error(), "Текст ячейки превышает лимит орфографии");
        }
    }
}

TEST(BookCore, SavingFlavoursAndTheMacroProject) {
    TempDir dir;
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Book::open reads it.
    std::ofstream(dir / "macro.xlsm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto opened = Book::open((dir / "macro.xlsm").string());
    ASSERT_TRUE(opened) << opened.error();
    struct Case {
        std::uint32_t flags;
        const char* file;
        bool ok;
        bool macros;
        const char* error;
    } cases[] = {
        {0x100, "plain.xlsx", true, false, ""},
        {1, "kept.xlsm", true, true, ""},
        {4, "never.xlsx", false, false, "вид книги 4 / bad flavour"},
        {0x104, "never2.xlsx", false, false, "вид книги 260 / bad flavour"},
    };
    // All cases save the same open book. The first leaves the macros out and the second still
    // finds them, so saving without the project must not remove it from the book. The error shows
    // the whole flags value in decimal, which is why 0x104 reads as 260.
    for (const auto& c : cases) {
        const auto saved = opened->save_as((dir / c.file).string(), c.flags);
        ASSERT_EQ(saved.has_value(), c.ok) << c.flags;
        if (!c.ok) {
            EXPECT_EQ(saved.error(), c.error);
            // A refused flavour must be noticed before the target is created, or an empty or
            // partial file would be left behind.
            EXPECT_FALSE(fs::exists(dir / c.file));
            continue;
        }
        // Entry names in a zip archive are stored uncompressed, so searching the raw bytes for the
        // path is enough to tell whether the project is there.
        EXPECT_EQ(read_file(dir / c.file).find("xl/vbaProject.bin") != std::string::npos, c.macros) << c.flags;
    }
}

int counted_recalculate(TavrinelBook* book) noexcept {
    ++counts()["recalculate"];
    return tavrinel_book_recalculate(book);
}

TEST(BookCore, NestedBatchesRecalculateOnce) {
    KernelGuard guard;
    kernel().recalculate = &counted_recalculate;
    Book b = fresh();
    // Cleared once the book exists, so a recalculation during its making would not count.
    counts().clear();
    {
        auto outer = b.batch();
        {
            auto middle = b.batch();
            {
                auto inner = b.batch();
                ASSERT_TRUE(b.set_input(0, 0, 0, "2"));
                ASSERT_TRUE(b.set_input(0, 1, 0, "=A1*3"));
                // Ending an inner batch succeeds but recalculates nothing, because two outer ones
                // are still open.
                EXPECT_TRUE(inner.end());
            }
            EXPECT_TRUE(b.in_batch());
        }
        // The middle batch was closed by leaving its scope, without end(). The work still waits
        // for the outermost one.
        EXPECT_EQ(counts()["recalculate"], 0);
        EXPECT_TRUE(outer.end());
        // The outermost end() runs the one recalculation for both inputs. Its destructor then
        // finds the batch ended and adds no second run.
        EXPECT_EQ(counts()["recalculate"], 1);
    }
    EXPECT_EQ(counts()["recalculate"], 1) << "ending and then dropping recalculates once";
    EXPECT_FALSE(b.in_batch());
    EXPECT_EQ(b.text(0, 1, 0), "6");

    { auto empty = b.batch(); }
    EXPECT_EQ(counts()["recalculate"], 1) << "a batch without an input never recalculates";
}

TEST(BookCore, CancelledRecalculationReportsIt) {
    Book b = fresh();
    TavrinelCancelToken* token = tavrinel_cancel_new();
    // The request is made before the work starts, so the outcome does not depend on timing.
    tavrinel_cancel_request(token);
    auto batch = b.batch(token);
    ASSERT_TRUE(b.set_input(0, 0, 0, "=1+1"));
    const auto ended = batch.end();
    // The token is released only after end(), since the recalculation that looks at it runs there.
    tavrinel_cancel_free(token);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error(), "Операция отменена / operation cancelled");
}

TEST(BookCore, IdentitiesAndBackgroundCopies) {
    Book a = fresh();
    Book b = fresh();
    // Identities are handed out in sequence, so this holds only while no other book is made
    // between the two.
    EXPECT_EQ(b.id(), a.id() + 1);
    ASSERT_TRUE(a.set_input(0, 0, 0, "42"));
    auto copy = tavrinel_ffi::cancellation::DetachedBook::copy_from(a.handle());
    ASSERT_TRUE(copy);
    const std::uint64_t id = b.id(), generation = b.generation();
    // The copy is moved into b, which keeps its identity but rises by one generation: it is the
    // same book to its holders, while anything cached from it is out of date.
    ASSERT_TRUE(b.apply_background(std::move(*copy)));
    EXPECT_EQ(b.id(), id);
    EXPECT_EQ(b.generation(), generation + 1);
    EXPECT_EQ(b.text(0, 0, 0), "42");

    TavrinelBook* raw = nullptr;
    ASSERT_EQ(tavrinel_book_new("ru-RU", &raw), 0);
    // The book takes over the raw handle, so the test does not free it. It gets the next identity
    // and starts at generation 0.
    Book adopted = Book::from_background(raw);
    EXPECT_EQ(adopted.id(), b.id() + 1);
    EXPECT_EQ(adopted.generation(), 0u);
}

TEST(BookCore, SnapshotsRestoreAndOutliveTheirBook) {
    TempDir dir;
    // Declared outside the block so that the snapshot is still held after the book is destroyed.
    std::shared_ptr<const Snapshot> snap;
    {
        Book b = fresh();
        ASSERT_TRUE(b.set_input(0, 0, 0, "before"));
        snap = b.snapshot();
        ASSERT_TRUE(snap);
        ASSERT_TRUE(b.set_input(0, 0, 0, "after"));
        // Restoring reads the snapshot without using it up; the same one is saved to a file below.
        ASSERT_TRUE(b.restore(*snap));
        EXPECT_EQ(b.text(0, 0, 0), "before");
    }
    EXPECT_TRUE(snap->save_recovery_xlsx((dir / "copy.xlsx").string()));
    auto reopened = Book::open((dir / "copy.xlsx").string());
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(reopened->text(0, 0, 0), "before");
}

std::atomic<const TavrinelBook*> watched{nullptr};
std::atomic<bool> watched_freed{false};
// A plain variable, though it is written on one thread and read on another. That works because it
// is written before watched_freed is set and read only after the flag is seen, so the two accesses
// are ordered.
std::thread::id freed_on;

void watching_free(TavrinelBook* handle) noexcept {
    if (handle == watched.load()) {
        freed_on = std::this_thread::get_id();
        watched_freed.store(true);
    }
    // Forwarded for every handle, watched or not, as the real memory must still be released.
    tavrinel_book_free(handle);
}

// Freeing a snapshot the book has moved away from takes as long as freeing
// a workbook of that size: the thread dropping it must not be the one that
// pays, and the snapshot is freed all the same.
TEST(BookCore, ADroppedSnapshotIsFreedOnAnotherThread) {
    KernelGuard guard;
    kernel().free = &watching_free;
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1"));
    auto snap = b.snapshot();
    ASSERT_TRUE(snap);
    watched_freed.store(false);
    // The address is noted while the snapshot is alive, as it cannot be asked for after reset().
    // The flag is cleared first, so an earlier free cannot be taken for this one.
    watched.store(snap->handle());
    snap.reset();
    // Waits for at most 5000 sleeps of a millisecond, roughly five seconds, so a snapshot that is
    // never freed fails the test and does not hang it.
    for (int i = 0; i < 5000 && !watched_freed.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(watched_freed.load());
    EXPECT_NE(freed_on, std::this_thread::get_id());
    watched.store(nullptr);
}

// Reports three raw notices. The name fits what is left after the one without a tab is dropped.
uint32_t two_notices(const TavrinelBook*) noexcept {
    return 3;
}
int notice_texts(const TavrinelBook*, uint32_t index, int32_t* kind, char* dst, uint64_t capacity,
                 uint64_t* length) noexcept {
    const char* texts[] = {"key\tmessage one", "no tab here", "k2\tm2\twith a tab"};
    *kind = static_cast<int32_t>(index);
    // The index doubles as the kind, so the two notices that survive have kinds 0 and 2, and their
    // flags read as false and true.
    const std::size_t n = std::strlen(texts[index]);
    *length = n;
    if (capacity < n) return -3;
    std::memcpy(dst, texts[index], n);
    return 0;
}

TEST(BookCore, NoticesWithoutATabAreLeftOut) {
    KernelGuard guard;
    kernel().notice_count = &two_notices;
    kernel().notice = &notice_texts;
    Book b = fresh();
    const auto notices = b.notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].key, "key");
    EXPECT_EQ(notices[0].message, "message one");
    EXPECT_FALSE(notices[0].flag);
    EXPECT_EQ(notices[1].key, "k2");
    // Only the first tab separates key from message, so the second one stays in the text.
    EXPECT_EQ(notices[1].message, "m2\twith a tab");
    EXPECT_TRUE(notices[1].flag);
}

TEST(BookCore, OpenFailuresGiveTheKernelsText) {
    TempDir dir;
    std::ofstream(dir / "broken.xlsx") << "not a zip";
    const auto missing = Book::open((dir / "missing.xlsx").string());
    ASSERT_FALSE(missing);
    // Only the presence of a text is checked, as its wording belongs to the kernel.
    EXPECT_FALSE(missing.error().empty());
    const auto broken = Book::open((dir / "broken.xlsx").string());
    ASSERT_FALSE(broken);
    EXPECT_FALSE(broken.error().empty());
    EXPECT_EQ(kernel_version(), tavrinel_version());
}

int counted_range_cells(const TavrinelBook* book, uint32_t sheet, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2,
                        int32_t* kinds, double* numbers, uint64_t* lengths, uint64_t cells, char* bytes,
                        uint64_t capacity, uint64_t* needed) noexcept {
    ++counts()["range_cells"];
    return tavrinel_book_range_cells(book, sheet, r1, c1, r2, c2, kinds, numbers, lengths, cells, bytes, capacity,
                                     needed);
}

int refused_range_cells(const TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t*, double*,
                        uint64_t*, uint64_t, char*, uint64_t, uint64_t*) noexcept {
    // Fails without writing any output, the size included, so the caller has nothing to retry with
    // and must stop after one call.
    ++counts()["range_cells"];
    return -3;
}

// Asks for more bytes on every call: the second short answer ends the read.
int growing_range_cells(const TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t* kinds, double*,
                        uint64_t*, uint64_t, char*, uint64_t capacity, uint64_t* needed) noexcept {
    ++counts()["range_cells"];
    // Fills in one kind before falling short. That half-written answer must not reach the caller,
    // who should see an empty cell.
    kinds[0] = 1;
    *needed = capacity + 10;
    return 0;
}

TEST(BookCore, RangeCellsReadAsTheSingleReads) {
    KernelGuard guard;
    kernel().range_cells = &counted_range_cells;
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1.5"));
    ASSERT_TRUE(b.set_input(0, 0, 1, "=A1*2"));
    ASSERT_TRUE(b.set_input(0, 1, 0, std::string(200, 'w')));
    ASSERT_TRUE(b.set_input(0, 1, 1, "=1/0"));
    ASSERT_TRUE(b.set_format(0, 0, 1, "0.00"));
    struct Case {
        const char* name;
        std::uint32_t r1, c1, r2, c2;
        int calls;
    } cases[] = {
        {"short texts fit the first guess", 0, 0, 0, 2, 1},
        {"a long text takes a second call", 0, 0, 2, 2, 2},
    };
    // The second case spans 3 by 3 cells, one of them with 200 letters that are returned twice, as
    // shown text and as input. That outgrows the first buffer and costs the second call.
    for (const auto& c : cases) {
        counts().clear();
        const auto cells = b.range_cells(0, c.r1, c.c1, c.r2, c.c2);
        EXPECT_EQ(counts()["range_cells"], c.calls) << c.name;
        // Both ends of the range are included and the cells come row by row, which is the order k
        // follows below.
        ASSERT_EQ(cells.size(), std::size_t(c.r2 - c.r1 + 1) * (c.c2 - c.c1 + 1)) << c.name;
        std::size_t k = 0;
        for (std::uint32_t row = c.r1; row <= c.r2; ++row)
            for (std::uint32_t col = c.c1; col <= c.c2; ++col, ++k) {
                EXPECT_EQ(cells[k].value, b.value(0, row, col)) << c.name << " " << row << "," << col;
                EXPECT_EQ(cells[k].text, b.text(0, row, col)) << c.name << " " << row << "," << col;
                EXPECT_EQ(cells[k].input, b.input(0, row, col)) << c.name << " " << row << "," << col;
                EXPECT_EQ(cells[k].format, b.format(0, row, col)) << c.name << " " << row << "," << col;
            }
    }
    EXPECT_EQ(b.range_cells(0, 0, 0, 0, 2)[1].format, "0.00");
}

// The pieces the stub kernel gives, three a cell (shown text, input, code).
std::vector<std::string>& stub_pieces() {
    static std::vector<std::string> pieces;
    return pieces;
}

int piece_range_cells(const TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t* kinds,
                      double* numbers, uint64_t* lengths, uint64_t, char* bytes, uint64_t capacity,
                      uint64_t* needed) noexcept {
    std::string packed;
    for (std::size_t i = 0; i < stub_pieces().size(); ++i) {
        // A cell has three lengths but one kind and one number, so these are set at its first
        // piece only.
        if (i % 3 == 0) kinds[i / 3] = 2, numbers[i / 3] = 0;
        lengths[i] = stub_pieces()[i].size();
        packed += stub_pieces()[i];
    }
    *needed = packed.size();
    // Too small a buffer is left untouched while the call still returns 0. The caller has to
    // compare the needed size with its capacity.
    if (packed.size() <= capacity) std::memcpy(bytes, packed.data(), packed.size());
    return 0;
}

TEST(BookCore, RangeCellsBlankOnlyThePiecesThatAreNotUtf8) {
    KernelGuard guard;
    kernel().range_cells = &piece_range_cells;
    Book b = fresh();
    struct Case {
        const char* name;
        std::vector<std::string> pieces, want;  // two cells' pieces
    } cases[] = {
        {"texts of one to four bytes a character",
         {"ok", "ж", "0.00", "日本", "😀", ""},
         {"ok", "ж", "0.00", "日本", "😀", ""}},
        {"a two-byte letter split over two pieces",
         {"a\xD0",
          "\xB6"
          "b",
          "", "c", "d", ""},
         {"", "", "", "c", "d", ""}},
        {"a four-byte character split one and three",
         {"x", "\xF0", "\x9F\x98\x80", "y", "z", ""},
         {"x", "", "", "y", "z", ""}},
        {"a bad byte blanks its own piece", {"q\xFF", "r", "", "s", "\xC0\x80", ""}, {"", "r", "", "s", "", ""}},
        {"a replacement character is text",
         {"\xEF\xBF\xBD", "t", "", "u", "v", ""},
         {"\xEF\xBF\xBD", "t", "", "u", "v", ""}},
        {"a long valid text beside a split one",
         {std::string(100, 'w') + "ё", "\xE6\x97", "\xA5", "e", "f", ""},
         {std::string(100, 'w') + "ё", "", "", "e", "f", ""}},
    };
    // Checking the joined bytes would not be enough. "a\xD0" followed by "\xB6b" joins into the
    // valid text "aжb", yet neither piece is valid alone, so both must come back empty. Validity
    // is decided piece by piece, and a bad one leaves its neighbours as they are. A real U+FFFD in
    // the text is kept, so it cannot serve as the sign of an error.
    for (const auto& c : cases) {
        stub_pieces() = c.pieces;
        const auto cells = b.range_cells(0, 0, 0, 0, 1);
        ASSERT_EQ(cells.size(), 2u) << c.name;
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(cells[k].text, c.want[3 * k]) << c.name << " " << k;
            EXPECT_EQ(cells[k].input, c.want[3 * k + 1]) << c.name << " " << k;
            EXPECT_EQ(cells[k].format, c.want[3 * k + 2]) << c.name << " " << k;
        }
    }
}

TEST(BookCore, RangeCellsBlankWhenTheKernelFails) {
    KernelGuard guard;
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1"));
    struct Case {
        const char* name;
        // Taking the type from the table entry keeps the stubs in step with the kernel's
        // signature.
        decltype(kernel().range_cells) call;
        int calls;
    } cases[] = {
        {"refused", &refused_range_cells, 1},
        {"growing", &growing_range_cells, 2},
    };
    for (const auto& c : cases) {
        kernel().range_cells = c.call;
        counts().clear();
        const auto cells = b.range_cells(0, 0, 0, 1, 1);
        EXPECT_EQ(counts()["range_cells"], c.calls) << c.name;
        // The shape survives a failure: 2 by 2 cells still give four entries, all empty, even
        // though A1 holds a 1.
        ASSERT_EQ(cells.size(), 4u) << c.name;
        for (const auto& cell : cells) {
            EXPECT_EQ(cell.value, CellValue(EmptyValue{})) << c.name;
            EXPECT_EQ(cell.text, "") << c.name;
        }
    }
}

int counted_column_texts(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t r1, uint32_t r2,
                         uint64_t* lengths, uint64_t rows, char* bytes, uint64_t capacity, uint64_t* needed) noexcept {
    ++counts()["column_texts"];
    return tavrinel_book_column_texts(book, sheet, col, r1, r2, lengths, rows, bytes, capacity, needed);
}

int refused_column_texts(const TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t*, uint64_t, char*,
                         uint64_t, uint64_t*) noexcept {
    // Refuses without filling in lengths or size, which leaves reading cell by cell as the only
    // way to the texts.
    ++counts()["column_texts"];
    return -2;
}

// Always a byte more than the buffer holds.
int growing_column_texts(const TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint64_t*, uint64_t, char*,
                         uint64_t capacity, uint64_t* needed) noexcept {
    // Reports success and a size one byte too large on each call, so the shortage shows only in
    // the number.
    ++counts()["column_texts"];
    *needed = capacity + 1;
    return 0;
}

TEST(BookCore, ColumnTextsReadAsTheSingleReads) {
    KernelGuard guard;
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 0, 0, "1.5"));
    ASSERT_TRUE(b.set_input(0, 1, 0, "=A1*2"));
    ASSERT_TRUE(b.set_input(0, 2, 0, std::string(200, 'w')));
    ASSERT_TRUE(b.set_input(0, 3, 0, "=1/0"));
    ASSERT_TRUE(b.set_format(0, 1, 0, "0.00"));
    ASSERT_TRUE(b.set_input(0, 5, 0, "Ёж"));
    struct Case {
        const char* name;
        decltype(kernel().column_texts) call;
        std::uint32_t r1, r2;
        int calls;
    } cases[] = {
        {"short texts fit the first guess", &counted_column_texts, 0, 1, 1},
        {"a long text takes a second call", &counted_column_texts, 0, 6, 2},
        {"a refusal reads the cells one by one", &refused_column_texts, 0, 6, 1},
        {"a size that keeps growing reads them one by one", &growing_column_texts, 0, 6, 2},
    };
    // The expected texts are the same in all four cases; only the number of block calls differs.
    // Unlike range_cells, which gives blanks when the kernel fails, column_texts falls back to
    // reading single cells.
    for (const auto& c : cases) {
        kernel().column_texts = c.call;
        counts().clear();
        const ShownTexts texts = b.column_texts(0, 0, c.r1, c.r2);
        EXPECT_EQ(counts()["column_texts"], c.calls) << c.name;
        ASSERT_EQ(texts.size(), std::size_t(c.r2 - c.r1 + 1)) << c.name;
        // The texts are indexed from the first row asked for, hence the subtraction. Rows 4 and 6
        // were never written, so gaps in the column are compared too.
        for (std::uint32_t row = c.r1; row <= c.r2; ++row)
            EXPECT_EQ(texts[row - c.r1], b.text(0, row, 0)) << c.name << " row " << row;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
