/*
 * Checks the lower layer of the dictionary store: the form of journal ids, the checksum, folder
 * identity, reads that refuse anything but a plain file, the guard that deletes an unfinished
 * file, and flushing. The fixture makes a dictionaries folder under a root given as the test
 * parameter. Its tests take a stamp of that folder, change the folder or a file behind the code's
 * back, and then look at which error kind comes back. Ids and checksums are plain tests that need
 * no folder.
 */
#include "tavrinel-core/dictionary/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;
namespace fs = std::filesystem;
using store::ErrorKind;
using test_support::write_file;

// An id is three runs of decimal digits joined by single hyphens, at most 96 characters in all:
// "1-2-" with 92 more digits is 96 and passes, with 93 it is 97 and fails. Signs, letters and
// empty runs are refused.
TEST(DictionaryIds, ThreeDigitRuns) {
    struct Case {
        std::string id;
        bool ok;
    } cases[] = {
        {"1-2-3", true},
        {"4294967295-1798655010123456789-0", true},
        {"1-2", false},
        {"1-2-3-4", false},
        {"1--3", false},
        {"-1-2", false},
        {"1-2-", false},
        {"a-2-3", false},
        {"1-+2-3", false},
        {"", false},
        {"1-2-" + std::string(92, '3'), true},
        {"1-2-" + std::string(93, '3'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(journal::valid_id(c.id), c.ok);
        // Both path builders must refuse exactly the ids that valid_id refuses, so a bad id cannot
        // become part of a file name.
        EXPECT_EQ(journal::path("/d", c.id).has_value(), c.ok);
        EXPECT_EQ(journal::attempt_path("/d", c.id).has_value(), c.ok);
    }
    EXPECT_EQ(*journal::attempt_path("/d", "1-2-3"), fs::path("/d/.custom.dic.intent-1-2-3.zqsi.attempt"));
}

TEST(DictionaryChecksum, IsoHdlc) {
    // The published check value of this CRC-32 variant, the one zlib's crc32 also computes; the
    // Python encoders of the journal tests rely on that match.
    EXPECT_EQ(journal::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(journal::crc32(""), 0u);
    // The byte is built as a std::string because the literal "\0" would arrive as an empty text,
    // whose checksum is 0.
    EXPECT_EQ(journal::crc32(std::string(1, '\0')), 0xD202EF8Du);
}

class DictionaryFolder : public ::testing::TestWithParam<const char*> {
  protected:
    // The disk and memory: birth times and inode numbers come from different places.
    test_support::TempDir dir{GetParam()};
    // Initialised from the member above it, so the two must stay in this order.
    std::string folder = dir / "dictionaries";
    void SetUp() override { fs::create_directory(folder); }
    // Reads the status anew at each call, so it describes whatever folder stands at the path now.
    // A test that needs the old identity has to save it before the change, and the folder must
    // exist.
    store::FolderStamp stamp() const {
        return store::folder_stamp(*tavrinel_file_platform::default_platform().status_at(folder));
    }
};

TEST_P(DictionaryFolder, RecreatedFolderIsAConflict) {
    write_file(folder + "/.custom.dic.intent-1-2-3.zqsi", "x");
    const auto before = stamp();
    ASSERT_TRUE(journal::validate_directory(folder, before).has_value());
    ASSERT_TRUE(journal::read_file(folder, before, folder + "/.custom.dic.intent-1-2-3.zqsi", 10).has_value());
    fs::remove_all(folder);
    fs::create_directory(folder);
    write_file(folder + "/.custom.dic.intent-1-2-3.zqsi", "x");
    // Path, file name and bytes are the same as before; just the folder's identity differs, and
    // that alone must give a conflict.
    const auto again = journal::validate_directory(folder, before);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, ErrorKind::Conflict);
    const auto read = journal::read_record(folder, before, "1-2-3");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, ErrorKind::Conflict);
    fs::remove_all(folder);
    // A folder that is gone is a conflict too, not a plain I/O error.
    EXPECT_EQ(journal::validate_directory(folder, before).error().kind, ErrorKind::Conflict);
}

TEST_P(DictionaryFolder, CarefulReadRefusesWhatIsNoPlainFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::optional<ErrorKind> error;
        // True where the error must also be recognised as a missing file, which the kind Io alone
        // does not say.
        bool not_found = false;
    } cases[] = {
        {"a plain file", [](const std::string& p) { write_file(p, "abc"); }, {}},
        {"at the limit", [](const std::string& p) { write_file(p, std::string(10, 'a')); }, {}},
        {"past the limit", [](const std::string& p) { write_file(p, std::string(11, 'a')); }, ErrorKind::InvalidData},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, ErrorKind::InvalidData},
        {"a link", [](const std::string& p) { ::symlink("/etc/hostname", p.c_str()); }, ErrorKind::InvalidData},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, ErrorKind::InvalidData},
        {"nothing", [](const std::string&) {}, ErrorKind::Io, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = folder + "/.custom.dic.intent-1-2-3.zqsi";
        // Clears what the last case left, be it a file, folder, link or FIFO; a link is removed
        // itself and its target stays.
        fs::remove_all(p);
        c.make(p);
        // The limit is 10 bytes and inclusive: 10 are read, 11 are refused. The FIFO has no
        // writer, so an ordinary blocking open would hang here.
        const auto got = journal::read_file(folder, stamp(), p, 10);
        ASSERT_EQ(got.has_value(), !c.error);
        if (got) {
            EXPECT_EQ(got->stamp.size, got->bytes.size());
        } else {
            EXPECT_EQ(got.error().kind, *c.error);
            EXPECT_EQ(store::is_not_found(got.error()), c.not_found);
        }
    }
}

TEST_P(DictionaryFolder, GrowingFileIsAConflictNeverAShortRead) {
    const std::string p = folder + "/.custom.dic.intent-1-2-3.zqsi";
    write_file(p, "");
    std::atomic<bool> stop{false};
    std::thread grower([&] {
        std::ofstream out(p, std::ios::binary | std::ios::app);
        while (!stop) {
            // Flushing after one character makes the file grow byte by byte, which gives a read
            // many chances to meet a change.
            out << 'g' << std::flush;
            std::this_thread::yield();
        }
    });
    int conflicts = 0;
    // A read is quick beside the grower's writes: reads go on until one has
    // met the file growing, while the file stays far below the read's limit.
    for (int i = 0; i < 300 || (conflicts == 0 && i < 20'000); ++i) {
        const auto got = journal::read_file(folder, stamp(), p, 1 << 20);
        if (!got) {
            // A fatal assertion in this loop would return while the thread is still joinable, and
            // its destructor would end the process.
            EXPECT_EQ(got.error().kind, ErrorKind::Conflict);
            ++conflicts;
            continue;
        }
        // A read that succeeds must hold as many bytes as its stamp says; fewer would mean a short
        // read passed as whole.
        EXPECT_EQ(got->bytes.size(), got->stamp.size);
        EXPECT_EQ(got->bytes, std::string(got->bytes.size(), 'g'));
    }
    // Must come before the join, as the thread runs until it sees the flag.
    stop = true;
    grower.join();
    EXPECT_GT(conflicts, 0);
}

TEST_P(DictionaryFolder, AttemptAndRecordReads) {
    // A missing attempt is a successful read of nothing, while a missing intent, below, is an
    // error.
    EXPECT_EQ(*journal::read_attempt(folder, stamp(), "1-2-3"), std::nullopt);
    const auto none = journal::read_record(folder, stamp(), "1-2-3");
    ASSERT_FALSE(none.has_value());
    EXPECT_TRUE(store::is_not_found(none.error()));
    write_file(folder + "/.custom.dic.intent-1-2-3.zqsi", "intent");
    write_file(folder + "/.custom.dic.intent-1-2-3.zqsi.attempt", "attempt");
    const auto record = journal::read_record(folder, stamp(), "1-2-3");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->intent.bytes, "intent");
    ASSERT_TRUE(record->attempt.has_value());
    EXPECT_EQ(record->attempt->bytes, "attempt");
    EXPECT_TRUE(journal::validate_record(folder, *record).has_value());
    // Same length as "intent", so a comparison of sizes could not notice the change.
    write_file(folder + "/.custom.dic.intent-1-2-3.zqsi", "intenT");
    EXPECT_EQ(journal::validate_record(folder, *record).error().kind, ErrorKind::Conflict);
}

TEST_P(DictionaryFolder, DroppedGuardDeletesOnlyItsOwnFile) {
    const auto& platform = tavrinel_file_platform::default_platform();
    const std::string p = folder + "/payload";
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool deleted;
    } cases[] = {
        {"untouched", [] {}, true},
        {"replaced by another file",
         [&] {
             fs::remove(p);
             write_file(p, "someone else's");
         },
         false},
        {"replaced by a folder",
         [&] {
             fs::remove(p);
             fs::create_directory(p);
         },
         false},
        {"folder replaced",
         [&] {
             // The guarded file moves away with its folder and a stranger takes its path, so the
             // guard must also notice that the folder is another one.
             fs::rename(folder, dir / "old");
             fs::create_directory(folder);
             write_file(p, "someone else's");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove_all(dir / "old");
        fs::create_directory(folder);
        auto file = platform.open_or_create(p, true);
        ASSERT_TRUE(file.has_value());
        {
            auto guard = store::Pending::create(p, *file, platform);
            ASSERT_TRUE(guard.has_value());
            // Runs while the guard is alive; the guard's destructor at the end of this block then
            // decides whether to delete.
            c.meanwhile();
        }
        // Looks at the path itself without following a link, so even a dangling link would count
        // as something left there.
        EXPECT_EQ(!fs::exists(fs::symlink_status(p)), c.deleted);
    }
    // A disarmed guard keeps the file.
    fs::remove_all(p);
    auto file = platform.open_or_create(p, true);
    {
        auto guard = store::Pending::create(p, *file, platform);
        guard->disarm();
    }
    EXPECT_TRUE(fs::exists(p));
}

TEST_P(DictionaryFolder, SyncReportsWithoutFailing) {
    // The second argument says whether the file has to exist: a missing one is a failure with true
    // and accepted with false.
    EXPECT_FALSE(store::sync(folder + "/missing", true));
    EXPECT_TRUE(store::sync(folder + "/missing", false));
    write_file(folder + "/custom.dic", "a\n");
    EXPECT_TRUE(store::sync(folder + "/custom.dic", true));
    ::mkfifo((folder + "/fifo").c_str(), 0600);
    EXPECT_FALSE(store::sync(folder + "/fifo", true));
    EXPECT_TRUE(store::sync_folder(folder));
}

// Runs each parameterised test twice, once under either root.
INSTANTIATE_TEST_SUITE_P(DiskAndMemory, DictionaryFolder, ::testing::Values("/tmp", "/dev/shm"));

}  // namespace TAVRINEL_FILE_LOCAL
