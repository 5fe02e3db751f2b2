/*
 * These tests drive the list of recent documents through a real file in a temporary folder. Most
 * of them write text or start with no file, open it as a RecentStore, change it with touch, pin or
 * remove, and compare the result in memory through list and on disk by reopening the file or
 * reading its bytes. The store holds its own copy of the entries after opening, which lets a test
 * replace or block the file behind it and see what a change does then. The last group covers
 * writes that fail and the exact text written.
 */
#include "tavrinel-broker/recent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "helpers.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;
namespace fs = std::filesystem;

// Ends with its own line feed, so rows can be appended directly. The loader drops the first line
// whatever it holds, so a row placed without this in front would be lost.
const std::string HEADER = "path\tapp\ttitle\tlast_opened\tcount\tpinned\n";

// Each Store has a folder of its own, so cases in a loop cannot see each other's files. The member
// dir must stay declared before file, which is built from it. No file exists until open or a
// change writes one.
struct Store {
    broker_test::TempDir dir;
    fs::path file = dir / "recent.tsv";
    // Replaces whatever the file held before, so calling it again on the same Store simulates new
    // content under the same path. To open the file as it stands, tests call RecentStore::open
    // directly.
    RecentStore open(const std::string& text) {
        broker_test::write_text(file, text);
        return RecentStore::open(file);
    }
};

// Keeps the list's order, so comparing the result checks the sorting as well as which entries are
// present.
std::vector<std::string> paths_of(const std::vector<Recent>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.path);
    return out;
}

TEST(RecentLoad, ReadsFieldsAsTheFileFormatSays) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Recent> expected;
    };
    // A time that cannot be read becomes 0 and a count that cannot be read becomes 1. The overflow
    // rows are one past the largest value: 4294967296 does not fit 32 bits, so the count is 1, and
    // 18446744073709551616 does not fit 64 bits, so the time is 0. In the sorting row /pin comes
    // first although its time is the lowest.
    const Case cases[] = {
        {"only the header", HEADER, {}},
        {"the first line is always the header", "/d/a.txt\twrite\tA\t1\t1\t1\n", {}},
        {"an empty file", "", {}},
        {"count 0 reads as 0", HEADER + "/d/a\twrite\tA\t5\t0\t0\n", {{"/d/a", "write", "A", 5, 0, false}}},
        {"empty count reads as 1", HEADER + "/d/a\twrite\tA\t5\t\t0\n", {{"/d/a", "write", "A", 5, 1, false}}},
        {"pinned true reads as false", HEADER + "/d/a\twrite\tA\t5\t2\ttrue\n", {{"/d/a", "write", "A", 5, 2, false}}},
        {"a plus sign is allowed", HEADER + "/d/a\twrite\tA\t+5\t+2\t1\n", {{"/d/a", "write", "A", 5, 2, true}}},
        {"unreadable numbers", HEADER + "/d/a\twrite\tA\t-5\tx\t1\n", {{"/d/a", "write", "A", 0, 1, true}}},
        {"sign alone and overflow",
         HEADER + "/d/a\twrite\tA\t+\t4294967296\t1\n",
         {{"/d/a", "write", "A", 0, 1, true}}},
        {"u64 overflow",
         HEADER + "/d/a\twrite\tA\t18446744073709551616\t1\t0\n",
         {{"/d/a", "write", "A", 0, 1, false}}},
        {"fewer than six fields skipped",
         HEADER + "/d/a\twrite\tA\t5\t2\n/d/b\tw\tB\t1\t1\t0\n",
         {{"/d/b", "w", "B", 1, 1, false}}},
        {"fields after the sixth ignored",
         HEADER + "/d/a\twrite\tA\t5\t2\t1\tmore\tand more\n",
         {{"/d/a", "write", "A", 5, 2, true}}},
        {"a CR before LF removed", HEADER + "/d/a\twrite\tA\t5\t2\t1\r\n", {{"/d/a", "write", "A", 5, 2, true}}},
        {"no final line end", HEADER + "/d/a\twrite\tA\t5\t2\t1", {{"/d/a", "write", "A", 5, 2, true}}},
        {"sorted pinned first, newest first",
         HEADER + "/old\tw\t\t1\t1\t0\n/new\tw\t\t9\t1\t0\n/pin\tw\t\t0\t1\t1\n",
         {{"/pin", "w", "", 0, 1, true}, {"/new", "w", "", 9, 1, false}, {"/old", "w", "", 1, 1, false}}},
    };
    for (const auto& c : cases) {
        Store s;
        // The limit is far above the size of any case, so a surplus entry would show up instead of
        // being cut off.
        EXPECT_EQ(s.open(c.text).list(1000), c.expected) << c.what;
    }
}

TEST(RecentLoad, AMissingOrInvalidFileGivesAnEmptyStore) {
    Store s;
    // Nothing has been written yet, so this opens a path that does not exist.
    EXPECT_TRUE(RecentStore::open(s.file).list(10).empty());
    // The byte 0xff never occurs in UTF-8, so the only row is skipped and nothing is left to list.
    EXPECT_TRUE(s.open(HEADER + "/d/\xff\tw\tt\t1\t1\t0\n").list(10).empty());
    // The damaged file stays as it was until the next change.
    EXPECT_EQ(broker_test::read_text(s.file), HEADER + "/d/\xff\tw\tt\t1\t1\t0\n");
}

// Lines of a damaged file that cannot be read are skipped, whatever they
// hold; the others are listed, and the first change keeps them with the new
// entry while the damaged file is kept once beside the list.
TEST(RecentLoad, ADamagedLineIsSkippedAndTheFileKeptBesideAtTheNextChange) {
    struct Case {
        const char* what;
        std::string bad_line;
    };
    // The zero bytes are built with a length, because a plain literal would end at the first of
    // them.
    const Case cases[] = {
        {"a byte that is not UTF-8 in a path", "/d/\xff.docx\twrite\tB\t7\t1\t0\n"},
        {"a sequence cut short in a title", "/d/b.docx\twrite\t\xd0\t7\t1\t0\n"},
        {"too few fields", "/d/b.docx\twrite\t7\n"},
        {"a line of zero bytes", std::string(40, '\0') + "\n"},
    };
    for (const Case& c : cases) {
        Store s;
        // The bad line stands between two good ones, so the reader has to pick up again after it.
        const std::string damaged =
            HEADER + "/d/a.docx\twrite\tA\t5\t1\t0\n" + c.bad_line + "/d/c.xlsx\tvizaza\tC\t3\t2\t1\n";
        auto store = s.open(damaged);
        // c.xlsx is pinned and so comes before a.docx, although its time 3 is older than 5.
        EXPECT_EQ(paths_of(store.list(10)), (std::vector<std::string>{"/d/c.xlsx", "/d/a.docx"})) << c.what;
        EXPECT_FALSE(fs::exists(store.damaged_copy())) << c.what << ": nothing is lost before a change";
        ASSERT_TRUE(store.touch("/d/new.docx", "write", "N", 10)) << c.what;
        // The new entry's time 10 puts it ahead of a.docx with 5, but still behind the pinned
        // c.xlsx.
        EXPECT_EQ(paths_of(store.list(10)), (std::vector<std::string>{"/d/c.xlsx", "/d/new.docx", "/d/a.docx"}))
            << c.what;
        EXPECT_EQ(paths_of(RecentStore::open(s.file).list(10)),
                  (std::vector<std::string>{"/d/c.xlsx", "/d/new.docx", "/d/a.docx"}))
            << c.what;
        EXPECT_EQ(store.damaged_copy(), s.dir / "recent.tsv.damaged");
        EXPECT_EQ(broker_test::read_text(store.damaged_copy()), damaged) << c.what;
        // Once: a later change leaves the kept file alone.
        broker_test::write_text(store.damaged_copy(), "looked at");
        ASSERT_TRUE(store.touch("/d/other.docx", "write", "O", 11)) << c.what;
        EXPECT_EQ(broker_test::read_text(store.damaged_copy()), "looked at") << c.what;
    }
}

// Each later damage beside the first, never over it, up to the last kept
// copy; past it the list still changes.
TEST(RecentLoad, TheFirstDamagedFileIsNeverReplaced) {
    Store s;
    // The number makes each damaged text different, so the copies can be told apart later. It is
    // joined at run time because hex digits written straight after \xff in the literal would be
    // read as part of the escape.
    auto damaged = [](int n) { return HEADER + "/d/\xff" + std::to_string(n) + ".docx\twrite\tB\t7\t1\t0\n"; };
    // Runs one round more than there are copy names. In the last round no name is free, and touch
    // must succeed all the same.
    for (unsigned n = 1; n <= MAX_DAMAGED_COPIES + 1; ++n) {
        auto store = s.open(damaged(static_cast<int>(n)));
        ASSERT_TRUE(store.touch("/d/new" + std::to_string(n) + ".docx", "write", "N", 10 + n)) << n;
        // The damaged row is skipped on every load, so the document just touched is the first
        // entry.
        EXPECT_EQ(paths_of(RecentStore::open(s.file).list(10)).front(), "/d/new" + std::to_string(n) + ".docx");
    }
    Store fresh;
    // The first copy carries no number; from the second on, the number is appended.
    EXPECT_EQ(fresh.open("").damaged_copy(2), fresh.dir / "recent.tsv.damaged.2");
    auto store = RecentStore::open(s.file);
    // Copy n must still hold the text of round n. A round that wrote over an earlier copy would
    // show here as a wrong number.
    for (unsigned n = 1; n <= MAX_DAMAGED_COPIES; ++n)
        EXPECT_EQ(broker_test::read_text(store.damaged_copy(n)), damaged(static_cast<int>(n))) << n;
    EXPECT_FALSE(fs::exists(store.damaged_copy(MAX_DAMAGED_COPIES + 1)));
}

TEST(RecentStore, PathsDifferingInCaseAreTwoDocuments) {
    Store s;
    auto store = RecentStore::open(s.file);
    ASSERT_TRUE(store.touch("/docs/A.txt", "write", "", 10));
    ASSERT_TRUE(store.touch("/docs/a.txt", "write", "", 11));
    // Had the two paths been taken for one document, the second touch would have updated the first
    // entry and left a single one.
    EXPECT_EQ(paths_of(store.list(10)), (std::vector<std::string>{"/docs/a.txt", "/docs/A.txt"}));
    EXPECT_TRUE(same_path("/docs/A.txt", "/docs/A.txt"));
    EXPECT_FALSE(same_path("/docs/A.txt", "/docs/a.txt"));
    // A trailing slash is enough to make two paths different.
    EXPECT_FALSE(same_path("/docs/A.txt", "/docs/A.txt/"));
}

TEST(RecentStore, TouchingAKnownPathMovesItFirstAndKeepsItsTitle) {
    Store s;
    auto store = s.open(HEADER + "/d/a.txt\tvizaza\tOld title\t5\t3\t0\n/d/b.txt\tw\tB\t20\t1\t0\n");
    ASSERT_TRUE(store.touch("/d/a.txt", "write", "", 20));  // the same second as b
    auto list = store.list(10);
    ASSERT_EQ(list.size(), 2u);
    // The times tie at 20, and the touched entry wins over b. Its count goes from 3 to 4, the
    // application is replaced, and the empty title leaves the old one in place.
    EXPECT_EQ(list[0], (Recent{"/d/a.txt", "write", "Old title", 20, 4, false}));
    ASSERT_TRUE(store.touch("/d/a.txt", "", "New", 21));
    // An empty application does replace the stored one, unlike an empty title.
    EXPECT_EQ(store.list(1)[0], (Recent{"/d/a.txt", "", "New", 21, 5, false}));
    // Reopened from the file, the same.
    EXPECT_EQ(RecentStore::open(s.file).list(10), store.list(10));
}

TEST(RecentStore, APinnedEntryTouchedGoesFirstAmongThePinned) {
    Store s;
    auto store = s.open(HEADER + "/p1\tw\t\t30\t1\t1\n/p2\tw\t\t10\t1\t1\n/u\tw\t\t40\t1\t0\n");
    // This brings /p2 level with /p1 at 30, and the tie goes to the entry just touched. /u stays
    // last even with the newer time 40, because it is not pinned.
    ASSERT_TRUE(store.touch("/p2", "w", "", 30));
    EXPECT_EQ(paths_of(store.list(10)), (std::vector<std::string>{"/p2", "/p1", "/u"}));
}

TEST(RecentStore, TheCountStopsAtItsLargestValue) {
    Store s;
    auto store = s.open(HEADER + "/a\tw\t\t1\t4294967295\t0\n");
    ASSERT_TRUE(store.touch("/a", "w", "", 2));
    // 4294967295 is the largest 32-bit value; one more would wrap round to 0.
    EXPECT_EQ(store.list(1)[0].count, 4294967295u);
}

TEST(RecentStore, ANewPathWithoutTitleIsNamedByItsLastComponent) {
    struct Case {
        const char* path;
        const char* title;
    };
    // A trailing slash is ignored, so "/docs/" gives "docs". A path ending in ".." has no usable
    // last name and is shown whole, and a backslash is an ordinary character in a name.
    const Case cases[] = {
        {"/docs/Report.docx", "Report.docx"}, {"/docs/", "docs"}, {"/docs/..", "/docs/.."}, {"a\\b.txt", "a\\b.txt"}};
    for (const auto& c : cases) {
        // A fresh store for each path keeps every path new; a known one would keep its earlier
        // title.
        Store s;
        auto store = RecentStore::open(s.file);
        ASSERT_TRUE(store.touch(c.path, "write", "", 1));
        EXPECT_EQ(store.list(1)[0].title, c.title) << c.path;
    }
}

TEST(RecentStore, KeepsTwoHundredUnpinnedAndEveryPinned) {
    Store s;
    std::string text = HEADER;
    // The times run from 1000 for /u0 to 1199 for /u199, which fills the list exactly to its limit
    // of unpinned entries.
    for (int i = 0; i < 200; ++i) text += "/u" + std::to_string(i) + "\tw\t\t" + std::to_string(1000 + i) + "\t1\t0\n";
    auto store = s.open(text);
    ASSERT_EQ(store.list(1000).size(), 200u);
    ASSERT_TRUE(store.touch("/new", "w", "", 5000));
    auto list = store.list(1000);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front().path, "/new");
    EXPECT_EQ(list.back().path, "/u1");  // /u0 was the oldest

    std::string pinned = HEADER;
    for (int i = 0; i < 250; ++i) pinned += "/p" + std::to_string(i) + "\tw\t\t" + std::to_string(i) + "\t1\t1\n";
    // Overwrites the same file with pinned entries only; the earlier store is not used after this.
    auto many = s.open(pinned);
    EXPECT_EQ(many.list(1000).size(), 250u);
    ASSERT_TRUE(many.pin("/p3", true));
    // All 250 must also survive on disk, since a trim applied while writing would not show in
    // memory.
    EXPECT_EQ(RecentStore::open(s.file).list(1000).size(), 250u);
    // A limit of 0 means no entries, not an unlimited list.
    EXPECT_EQ(many.list(0).size(), 0u);
}

TEST(RecentStore, PinAndRemoveOfAnUnknownPathWriteNothing) {
    Store s;
    auto store = s.open(HEADER + "/a\tw\tA\t1\t1\t0\n");
    broker_test::write_text(s.file, "sentinel");  // any write would replace it
    auto pinned = store.pin("/b", true);
    // The result has two levels: the outer one says that the call did not fail, the inner one
    // whether the path was in the list.
    ASSERT_TRUE(pinned);
    EXPECT_FALSE(*pinned);
    auto removed = store.remove("/b");
    ASSERT_TRUE(removed);
    EXPECT_FALSE(*removed);
    EXPECT_EQ(broker_test::read_text(s.file), "sentinel");

    // A real change writes the entries held in memory, so the sentinel text in the file has no
    // influence on it.
    ASSERT_TRUE(store.pin("/a", true));
    EXPECT_TRUE(store.list(1)[0].pinned);
    // Pinning does not count as opening, so the time stays at 1.
    EXPECT_EQ(store.list(1)[0].last_opened, 1u);
    ASSERT_TRUE(store.remove("/a"));
    EXPECT_TRUE(store.list(10).empty());
    // Removing the last entry leaves a file with just the header.
    EXPECT_EQ(broker_test::read_text(s.file), HEADER);
}

TEST(RecentStore, ATabInATitleBecomesASpaceOnDiskOnly) {
    Store s;
    auto store = RecentStore::open(s.file);
    ASSERT_TRUE(store.touch("/d/a\tb", "wr\nite", "x\ty\rz", 1));
    EXPECT_EQ(store.list(1)[0].title, "x\ty\rz");
    // The three text fields are all changed on the way to disk, the path included, so after
    // reopening the entry goes by "/d/a b".
    EXPECT_EQ(RecentStore::open(s.file).list(1)[0], (Recent{"/d/a b", "wr ite", "x y z", 1, 1, false}));
}

TEST(RecentStore, PythonCsvReadsTheFileFieldForField) {
    TAVRINEL_REQUIRE_REFERENCE(broker_test::have("/usr/bin/python3"), "python3");
    Store s;
    auto store = RecentStore::open(s.file);
    ASSERT_TRUE(store.touch("/d/Отчёт \"итог\".docx", "write", "Отчёт, 2026", 1700000000));
    ASSERT_TRUE(store.touch("/d/b.xlsx", "vizaza", "", 1700000001));
    ASSERT_TRUE(store.pin("/d/Отчёт \"итог\".docx", true));
    // An empty newline setting stops Python from translating line ends, and QUOTE_NONE makes it
    // treat the quotation marks in the path as plain text.
    std::string command =
        "/usr/bin/python3 -c \"import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),delimiter='\\t',"
        "quoting=csv.QUOTE_NONE):\n  print('|'.join(row))\" " +
        s.file.string() + " > " + (s.dir / "rows").string();
    ASSERT_EQ(broker_test::run(command), 0);
    // The pinned document comes first although it is a second older, and b.xlsx has taken its
    // title from its path.
    EXPECT_EQ(broker_test::read_text(s.dir / "rows"),
              "path|app|title|last_opened|count|pinned\n"
              "/d/Отчёт \"итог\".docx|write|Отчёт, 2026|1700000000|1|1\n"
              "/d/b.xlsx|vizaza|b.xlsx|1700000001|1|0\n");
}

TEST(RecentCommit, ThirtyTwoTakenStagingNamesExhaustTheAttempts) {
    Store s;
    auto store = s.open(HEADER + "/a\tw\tA\t1\t1\t0\n");
    // Every counter value this process can have reached so far.
    std::string prefix = (s.dir / "recent.tsv.tmp.").string() + std::to_string(::getpid()) + ".";
    // The counter belongs to the process and earlier tests may have moved it on, so a whole range
    // of names is taken, not only the first ones.
    for (unsigned i = 0; i < 0x1000; ++i) {
        char name[16];
        // Names use lower-case hex without padding, so 31 is "1f".
        std::snprintf(name, sizeof name, "%x", i);
        broker_test::write_text(prefix + name, "");
    }
    auto touched = store.touch("/b", "w", "", 2);
    ASSERT_FALSE(touched);
    EXPECT_EQ(touched.error().kind, ErrorKind::AlreadyExists);
    EXPECT_EQ(touched.error().text, "recent staging names exhausted");
    // The failed touch must not leave /b in memory either.
    EXPECT_EQ(paths_of(store.list(10)), std::vector<std::string>{"/a"});
    EXPECT_EQ(broker_test::read_text(s.file), HEADER + "/a\tw\tA\t1\t1\t0\n");
}

TEST(RecentCommit, AFailingRenameDeletesTheStagingFileAndChangesNothing) {
    Store s;
    auto store = RecentStore::open(s.file);
    // A file cannot be renamed over a directory, so the write gets as far as its last step and
    // fails there.
    fs::create_directory(s.file);  // the rename over it fails
    auto touched = store.touch("/b", "w", "", 2);
    ASSERT_FALSE(touched);
    EXPECT_TRUE(store.list(10).empty());
    // The directory itself is the only thing allowed to remain; a staging file left behind would
    // be a second entry.
    for (const auto& entry : fs::directory_iterator(s.dir.path())) EXPECT_EQ(entry.path(), s.file);
}

TEST(RecentCommit, AFailedChangeOfAListedEntryLeavesEveryEntryAsItWas) {
    // The new order is only laid out until the file is replaced: a failure
    // must not leave an entry moved from, reordered or trimmed.
    struct Case {
        const char* name;
        std::function<bool(RecentStore&)> change;
    };
    // /a is newer than /b, so touching or pinning /b, adding /c or removing /a would each visibly
    // change the list if any of it stayed behind.
    const Case cases[] = {
        {"touch listed", [](RecentStore& s) { return s.touch("/b", "vizaza", "B2", 9).has_value(); }},
        {"touch new", [](RecentStore& s) { return s.touch("/c", "write", "", 9).has_value(); }},
        {"pin", [](RecentStore& s) { return s.pin("/b", true).has_value(); }},
        {"remove", [](RecentStore& s) { return s.remove("/a").has_value(); }},
    };
    for (const auto& c : cases) {
        Store s;
        auto store = s.open(HEADER + "/a\twrite\tA\t5\t2\t0\n/b\twrite\tB\t3\t1\t0\n");
        auto before = store.list(10);
        // The file has to go first, because a directory cannot be created where a regular file
        // stands.
        fs::remove(s.file);
        fs::create_directory(s.file);  // the rename over it fails
        EXPECT_FALSE(c.change(store)) << c.name;
        EXPECT_EQ(store.list(10), before) << c.name;
    }
}

TEST(RecentCommit, WritesTheHeaderAndOneLinePerEntry) {
    std::vector<Recent> entries{{"/a", "write", "A", 7, 2, true}, {"/b", "", "", 0, 0, false}};
    // A count of 0 must be written as a digit, since an empty field would be read back as 1. Empty
    // texts leave their tabs in place, so the line keeps six fields.
    EXPECT_EQ(render(entries), HEADER + "/a\twrite\tA\t7\t2\t1\n/b\t\t\t0\t0\t0\n");
    EXPECT_EQ(clean("a\tb\nc\rd"), "a b c d");
}

TEST(RecentCommit, OnlyTabLineFeedAndReturnBecomeSpacesWhereverTheyStand) {
    // At the start, the end and inside long fields; other control
    // characters and multi-byte letters stay as they are.
    struct Case {
        std::string field;
        std::string written;
    };
    // The character to replace stands as the 8th, 9th or 16th byte, or as the 18th and 19th. A CR
    // followed by LF gives two spaces, one for each byte, so the length never changes.
    const Case cases[] = {
        {"", ""},
        {"\t", " "},
        {"abcdefg\r", "abcdefg "},
        {"abcdefgh\n", "abcdefgh "},
        {"abcdefghijklmno\t", "abcdefghijklmno "},
        {"abcdefghijklmnopq\r\n", "abcdefghijklmnopq  "},
        {std::string("a\x01\x0b\x0c\x0e\x1f b", 8), std::string("a\x01\x0b\x0c\x0e\x1f b", 8)},
        {"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82\t1", "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 1"},
    };
    for (const auto& c : cases) {
        // The same text goes into the path, application and title, so each column is checked.
        std::vector<Recent> entries{{c.field, c.field, c.field, 1, 1, false}};
        EXPECT_EQ(render(entries), HEADER + c.written + "\t" + c.written + "\t" + c.written + "\t1\t1\t0\n")
            << testing::PrintToString(c.field);
        EXPECT_EQ(clean(c.field), c.written);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
