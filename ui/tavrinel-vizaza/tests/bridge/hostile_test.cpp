// Damaged and oversized workbooks, and a save that runs out of room.
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

#include "book_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace grid = tavrinel_vizaza::grid;

// A saved workbook with a bit of everything the side model keeps.
std::string fixture_bytes(const TempDir& dir) {
    // Forty rows by three columns, with column C doubling column B of the same row: row index 0
    // gets "=B1*2". The checks are EXPECT because ASSERT macros return without a value and do not
    // compile in a function returning a string.
    Book b = fresh();
    for (std::uint32_t r = 0; r < 40; ++r) {
        EXPECT_TRUE(b.set_input(0, r, 0, "строка " + std::to_string(r)));
        EXPECT_TRUE(b.set_input(0, r, 1, std::to_string(r * 3)));
        EXPECT_TRUE(b.set_input(0, r, 2, "=B" + std::to_string(r + 1) + "*2"));
    }
    EXPECT_TRUE(b.set_comment(0, 1, 1, "заметка", "я"));
    EXPECT_TRUE(b.set_hyperlink(0, 2, 0, "https://example.org", ""));
    // The table covers A11:C21 and the validation B31:B36. Both stay inside the filled cells, so
    // the used range remains 40 by 3, which the truncation test compares.
    EXPECT_TRUE(b.add_table(0, grid::Range::make(10, 0, 20, 2), true, std::nullopt));
    EXPECT_TRUE(b.add_validation(0, grid::Range::make(30, 1, 35, 1), 1, 0, "1", "9", ""));
    const auto path = dir / "fixture.xlsx";
    EXPECT_TRUE(b.save_xlsx(path.string()));
    return read_file(path);
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete when the caller opens it. An existing file is replaced.
void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(BookHostile, TruncatedWorkbooks) {
    TempDir dir;
    const std::string bytes = fixture_bytes(dir);
    // With more than 1000 bytes an eighth is at least 125, so the cuts below are all real
    // truncations and all different.
    ASSERT_GT(bytes.size(), 1000u);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{22}, bytes.size() / 8}) {
        write_file(dir / "cut.xlsx", std::string_view(bytes).substr(0, cut));
        const auto opened = Book::open((dir / "cut.xlsx").string());
        // The failure is asserted before error() is read, because a result that succeeded holds no
        // error text.
        ASSERT_FALSE(opened) << cut;
        EXPECT_FALSE(opened.error().empty()) << cut;
    }
    // A cut into the closing directory alone leaves every part whole: the
    // kernel rebuilds the directory, and nothing is lost.
    for (std::size_t cut : {bytes.size() - 22, bytes.size() - 1}) {
        write_file(dir / "cut.xlsx", std::string_view(bytes).substr(0, cut));
        auto opened = Book::open((dir / "cut.xlsx").string());
        ASSERT_TRUE(opened) << cut << ": " << opened.error();
        // Rows and columns are counts here, not last indexes: the last filled cell is row 39,
        // column 2.
        EXPECT_EQ(opened->used_range(0), (std::pair<std::uint32_t, std::uint32_t>{40, 3})) << cut;
        for (std::uint32_t r = 0; r < 40; ++r) EXPECT_EQ(opened->text(0, r, 0), "строка " + std::to_string(r)) << cut;
        EXPECT_EQ(opened->tables().size(), 1u) << cut;
        EXPECT_TRUE(opened->comment(0, 1, 1)) << cut;
    }
}

// Either outcome is accepted for a damaged file. A refusal must explain itself, and a book that
// opens must survive being read.
TEST(BookHostile, FlippedBitsOpenOrFailWithAText) {
    TempDir dir;
    const std::string bytes = fixture_bytes(dir);
    int failed = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        std::string copy = bytes;
        // The multiplier spreads the positions over the file, and the modulus keeps them inside
        // it. Nothing is random, so a failing offset can be reproduced. For i = 10 the byte is
        // 79190 modulo the size and the flipped bit is number 2.
        const std::size_t at = (i * 7919) % copy.size();
        copy[at] = static_cast<char>(copy[at] ^ (1 << (i % 8)));
        write_file(dir / "flipped.xlsx", copy);
        auto opened = Book::open((dir / "flipped.xlsx").string());
        if (!opened) {
            EXPECT_FALSE(opened.error().empty()) << at;
            ++failed;
            continue;
        }
        // What opens reads as any workbook does.
        const auto [rows, cols] = opened->used_range(0);
        // The bounds come from the opened book, since damage may have left it with fewer rows or
        // columns than the fixture. The values are discarded; the calls just have to return.
        for (std::uint32_t r = 0; r < std::min(rows, 5u); ++r)
            for (std::uint32_t c = 0; c < std::min(cols, 3u); ++c) (void)opened->text(0, r, c);
        (void)opened->tables();
        (void)opened->comments(0);
    }
    EXPECT_GT(failed, 0) << "most flips land in compressed data, which its checksum catches";
}

TEST(BookHostile, FuzzCorporaOpenOrFailWithAText) {
    for (const char* folder :
         {"kernel/tavrinel-ffi/fuzz/corpus/book-open", "kernel/tavrinel-calc-xlsx/fuzz/corpus/open-book"}) {
        const fs::path dir = fs::path(TAVRINEL_SOURCE_DIR) / folder;
        // Checked first because directory_iterator throws on a missing folder.
        ASSERT_TRUE(fs::exists(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            auto opened = Book::open(entry.path().string());
            if (!opened) {
                EXPECT_FALSE(opened.error().empty()) << entry.path();
                continue;
            }
            (void)opened->used_range(0);
            (void)opened->sheet_count();
        }
    }
}

// Checks the top and bottom of the scale together: a book of a million rows opens, and its very
// last cell can be read.
TEST(BookHostile, AMillionRowsOpen) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") == 0, "python3");
    TempDir dir;
    const auto path = dir / "tall.xlsx";
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/bridge/make_tall_book.py '" + path.string() + "' 1000000";
    // The generator must exit with zero; otherwise a missing or partial file would show up as an
    // open failure.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto opened = Book::open(path.string());
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->used_range(0), (std::pair<std::uint32_t, std::uint32_t>{1'000'000, 1}));
    // Row indexes start at zero, so 999,999 is the last row, and its text is its one-based number.
    EXPECT_EQ(opened->text(0, 999'999, 0), "1000000");
    EXPECT_EQ(opened->sheet_name(0), "Длинный");
}

// A file-size limit stands in for a full disk: the save fails, the old file
// stays as it was and nothing is left beside it.
TEST(BookHostile, ASaveWithoutRoomKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir / "kept.xlsx";
    {
        // The small book ends with this block, so the later save comes from a different Book
        // writing over the same path.
        Book small = fresh();
        ASSERT_TRUE(small.set_input(0, 0, 0, "старое"));
        ASSERT_TRUE(small.save_xlsx(path.string()));
    }
    const std::string before = read_file(path);
    Book big = fresh();
    // The numbers differ in all 3000 rows, because the multiplier and the modulus share no factor.
    // That keeps the texts from collapsing into one repeated string and the file from shrinking
    // below the limit set later.
    for (std::uint32_t r = 0; r < 3000; ++r)
        ASSERT_TRUE(big.set_input(0, r, 0, "текст, который не сожмётся " + std::to_string(r * 7919 % 100003)));

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default, writing past the file-size limit ends the process with SIGXFSZ. With the signal
    // ignored, the write fails with an error that the save can report.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Lowering just the soft limit keeps the hard one, so an unprivileged process can raise it
    // again.
    tight.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto saved = big.save_xlsx(path.string());
    // The limit is lifted before the result is asserted, since a failed ASSERT leaves the function
    // and the tests that follow would inherit the limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    ::signal(SIGXFSZ, previous);

    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
    // Compares the whole content, so even a partly overwritten file would be noticed.
    EXPECT_EQ(read_file(path), before);
    // The save lock stays beside its file by design; nothing else may.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (!entry.path().filename().string().starts_with(".quobrix-lock-")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"kept.xlsx"});
}

TEST(BookHostile, StyleRangesPastTheLimitAreRefused) {
    Book b = fresh();
    CellStyle bold;
    bold.bold = true;
    // 97,561 rows by 41 columns are 4,000,001 cells.
    const auto refused = b.set_style(0, 0, 0, 97'560, 40, bold);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    // One column fewer, on the same book, also shows that the refusal does not block later style
    // changes.
    EXPECT_TRUE(b.set_style(0, 0, 0, 97'560, 39, bold)) << "3,902,440 cells are within it";
}

}  // namespace TAVRINEL_FILE_LOCAL
