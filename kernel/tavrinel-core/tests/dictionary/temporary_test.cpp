/*
 * Checks how a receipt ties a payload file to a journal's intent, and how cleanup uses it to
 * decide what may be deleted. The fixture makes a folder with an intent for the id 1-2-3; a test
 * then writes a payload, binds it, disturbs the folder, calls cleanup and looks at what is left.
 * Cleanup goes ahead when the payload matches its receipt or the receipt is missing or lost, and
 * refuses with an error when the two disagree or the receipt is malformed. The later tests cover
 * the move that does not overwrite its target, and bind when a name it needs is already taken.
 */
#include "tavrinel-core/dictionary/temporary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "journal_support.h"
#include "tavrinel-core/dictionary/publish.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;
namespace temporary = journal::temporary;
namespace fs = std::filesystem;
using dictionary_support::record_with;
using dictionary_support::stamp_of;
using store::ErrorKind;
using test_support::read_file;
using test_support::write_file;

const auto& platform = tavrinel_file_platform::default_platform();

// Lists one level, including dot files and subdirectories. Returning a sorted set lets tests
// compare whole folders without depending on the order the file system reports.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// Member order matters: folder is built from dir, so dir has to be declared first. Tests may
// replace record, because cleanup takes the intent as an argument and compares it with the
// receipt.
class Receipts : public ::testing::Test {
  public:
    test_support::TempDir dir;
    std::string folder = dir / "dictionaries";
    journal::Record record;
    // The folder has to exist before record_with runs, since the intent file is stored in it. That
    // file, .custom.dic.intent-1-2-3.zqsi, is the one entry left after a full cleanup.
    void SetUp() override {
        fs::create_directory(folder);
        record = record_with(folder, "1-2-3", "ZQJI intent bytes");
    }
    // A payload written and bound as a change of the custom list does it.
    std::string bound_payload(const std::string& content) {
        // The content is written before bind, because the receipt records the stamp and checksum
        // of the payload as it stands then. A write after bind makes cleanup report a conflict.
        const auto path = temporary::Owner::payload_path(folder, record);
        auto file = platform.open_or_create(path->string(), true);
        EXPECT_TRUE(platform.write_all(*file, content).has_value());
        const auto bound = temporary::Owner::bind(record, folder, *path, *file);
        EXPECT_TRUE(bound.has_value()) << bound.error().text;
        return path->string();
    }
    // The name depends on the folder and the id alone, so it stays the same when record is
    // replaced or when a second payload is bound for the same id.
    std::string receipt() const { return temporary::receipt_path(folder, "1-2-3")->string(); }
};

// After the prefix a leaf needs exactly two runs of digits joined by one hyphen, and at most 256
// bytes in total. The prefix has 34 bytes, so the longest accepted case is 34 + 220 ones + 2 =
// 256, and one more digit makes it 257. A run of 220 digits passes, so the numbers are not held to
// the range of an integer type.
TEST_F(Receipts, LeafRules) {
    const std::string prefix = ".custom.dic.intent-1-2-3.zqsi.tmp-";
    struct Case {
        std::string leaf;
        bool ok;
    } cases[] = {
        {prefix + "1798655010123456789-0", true},
        {prefix + "1-2", true},
        {prefix + "1-2-3", false},
        {prefix + "1--2", false},
        {prefix + "-1-2", false},
        {prefix + "1-", false},
        {prefix + "1", false},
        {prefix + "1a-2", false},
        {prefix + "+1-2", false},
        {".custom.dic.intent-1-2-4.zqsi.tmp-1-2", false},
        {"custom.dic", false},
        {"../x", false},
        {prefix + std::string(256 - prefix.size() - 2, '1') + "-2", true},
        {prefix + std::string(256 - prefix.size() - 1, '1') + "-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        EXPECT_EQ(temporary::validate_leaf("1-2-3", c.leaf).has_value(), c.ok);
    }
    // The leaf fits this id, so the refusal comes from the id itself: 1-2 has two numbers where
    // the accepted id has three.
    EXPECT_FALSE(temporary::validate_leaf("1-2", ".custom.dic.intent-1-2.zqsi.tmp-1-2").has_value());
}

TEST_F(Receipts, PayloadNamesDifferByTheCounter) {
    const auto a = temporary::Owner::payload_path(folder, record);
    const auto b = temporary::Owner::payload_path(folder, record);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Takes the number after the last hyphen: a leaf ending in tmp-1798655010123456789-0 gives 0.
    // The number before it is left out of the comparison, as it may or may not change between two
    // calls.
    const auto counter = [](const fs::path& p) {
        const std::string leaf = p.filename().string();
        return std::stoull(leaf.substr(leaf.rfind('-') + 1));
    };
    EXPECT_EQ(counter(*b), counter(*a) + 1);
    EXPECT_EQ(a->parent_path(), fs::path(folder));
}

// Builds the same receipt with Python's struct and zlib, so that a change to the layout or byte
// order in encode is caught even if the reader is changed to match. The text has Cyrillic letters
// so that multi-byte content goes through the checksum as well.
TEST_F(Receipts, BytesEqualAPythonEncoder) {
    const std::string payload = bound_payload("слово\nword\n");
    // The payload is read back from disk because encode needs the stamp the file has now, which is
    // the one bind put in the receipt.
    const auto snap = temporary::read_payload(folder, record.folder, payload);
    ASSERT_TRUE(snap.has_value());
    const std::string leaf = fs::path(payload).filename().string();
    // The script reads 19 arguments by position: 2 for the folder, 7 for the intent stamp, 1 for
    // the intent bytes, 7 for the payload stamp, then the payload bytes and the leaf. The second
    // folder number is passed as 0. Byte strings travel as hex, so newlines and non-ASCII bytes
    // cannot upset the splitting.
    const std::string expected = dictionary_support::python(
        R"(
import struct, sys, zlib
a = sys.argv[1:]
folder = [int(x) for x in a[0:2]]
intent_stamp = [int(x) for x in a[2:9]]
intent = bytes.fromhex(a[9])
payload_stamp = [int(x) for x in a[10:17]]
payload = bytes.fromhex(a[17])
leaf = bytes.fromhex(a[18])
out = b"ZQTB" + struct.pack("<I", 1) + struct.pack("<2Q", *folder) + struct.pack("<7Q", *intent_stamp)
out += struct.pack("<I", zlib.crc32(intent)) + struct.pack("<7Q", *payload_stamp)
out += struct.pack("<II", zlib.crc32(payload), len(leaf)) + leaf
out += struct.pack("<I", zlib.crc32(out))
print(out.hex())
)",
        std::to_string(record.folder.created) + " 0" + dictionary_support::stamp_args(record.intent.stamp) + " " +
            dictionary_support::hex(record.intent.bytes) + dictionary_support::stamp_args(snap->stamp) + " " +
            dictionary_support::hex(snap->bytes) + " " + dictionary_support::hex(leaf));
    EXPECT_EQ(dictionary_support::hex(temporary::encode(record, leaf, *snap)), expected);
    EXPECT_EQ(dictionary_support::hex(read_file(receipt())), expected);
    // The fixed part is 4 magic + 4 version + 16 folder + 56 stamp + 4 checksum + 56 stamp + 4
    // checksum + 4 leaf length + 4 final checksum = 152 bytes.
    EXPECT_EQ(temporary::encode(record, leaf, *snap).size(), 152 + leaf.size());
}

TEST_F(Receipts, BindThenCleanupLeavesNothing) {
    const std::string payload = bound_payload("a\n");
    EXPECT_TRUE(fs::exists(receipt()));
    // The receipt is first written under this staging name and then moved to its final one, so a
    // finished bind leaves no staging file.
    EXPECT_FALSE(fs::exists(payload + ".receipt-stage"));
    const auto cleaned = temporary::cleanup(folder, record);
    ASSERT_TRUE(cleaned.has_value()) << cleaned.error().text;
    EXPECT_TRUE(*cleaned);
    EXPECT_EQ(names(folder), (std::set<std::string>{".custom.dic.intent-1-2-3.zqsi"}));
}

// Each case binds a payload, changes one thing and runs cleanup. An emptied or zeroed receipt
// counts as lost and the payload goes; a receipt with other unreadable content is an error and
// both files stay. The longest possible receipt is 152 + 256 = 408 bytes, so 409 is one byte too
// many.
TEST_F(Receipts, CleanupEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(Receipts&, const std::string& payload)> meanwhile;
        // No value means cleanup has to succeed.
        std::optional<ErrorKind> error;
        bool payload_stays, receipt_stays;
    } cases[] = {
        // Only the id's own journal makes files of this name, and it holds the
        // lock: a payload without receipt is one a stopped process left.
        {"no receipt", [](Receipts& t, const std::string& p) { fs::remove(t.receipt()); }, {}, false, false},
        {"payload already moved away",
         [](Receipts&, const std::string& p) { fs::rename(p, fs::path(p).parent_path() / "custom.dic"); },
         {},
         false,
         false},
        // A receipt's bytes are not flushed: a power cut can keep its name
        // and lose them, as empty or as zeros.
        {"receipt emptied", [](Receipts& t, const std::string&) { write_file(t.receipt(), ""); }, {}, false, false},
        {"receipt of zeros",
         [](Receipts& t, const std::string&) { write_file(t.receipt(), std::string(160, '\0')); },
         {},
         false,
         false},
        {"payload content changed", [](Receipts&, const std::string& p) { write_file(p, "b\n"); }, ErrorKind::Conflict,
         true, true},
        {"payload touched",
         [](Receipts&, const std::string& p) {
             // Leaves the access time alone and sets the modification time to one second after the
             // epoch. The content stays the same, so the conflict comes from the stamp and not
             // from the checksum.
             struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         ErrorKind::Conflict, true, true},
        {"payload replaced by a link",
         [](Receipts&, const std::string& p) {
             // The link takes the payload's own name. Cleanup has to refuse it without following
             // it, and the link itself stays in the folder.
             fs::remove(p);
             ::symlink("/etc/hostname", p.c_str());
         },
         ErrorKind::InvalidData, true, true},
        {"receipt of another intent",
         [](Receipts& t, const std::string&) {
             // This receipt is well formed but describes another id, so the result is Conflict and
             // not InvalidData. The other intent's own snapshot fills the payload fields, as
             // encode merely needs some snapshot there.
             const auto other = record_with(t.folder, "1-2-4", "another intent");
             const std::string leaf = ".custom.dic.intent-1-2-4.zqsi.tmp-1-1";
             write_file(t.receipt(), temporary::encode(other, leaf, other.intent));
         },
         ErrorKind::Conflict, true, true},
        {"intent rewritten since",
         [](Receipts& t, const std::string&) { t.record = record_with(t.folder, "1-2-3", "ZQJI intent byteZ"); },
         ErrorKind::Conflict, true, true},
        {"receipt of 409 bytes",
         [](Receipts& t, const std::string&) { write_file(t.receipt(), std::string(409, 'Z')); },
         ErrorKind::InvalidData, true, true},
        {"receipt is a FIFO",
         [](Receipts& t, const std::string&) {
             // Opening a FIFO for reading normally blocks until a writer appears, so a cleanup
             // that opened it that way would hang here instead of returning an error.
             fs::remove(t.receipt());
             ::mkfifo(t.receipt().c_str(), 0600);
         },
         ErrorKind::InvalidData, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused cases leave their receipt behind under the same name, and bind does not replace
        // an existing receipt, so every case needs a new folder and a new intent.
        fs::remove_all(folder);
        fs::create_directory(folder);
        record = record_with(folder, "1-2-3", "ZQJI intent bytes");
        const std::string payload = bound_payload("a\n");
        c.meanwhile(*this, payload);
        // Reads record after the change on purpose, since one case swaps it for an intent with
        // different bytes.
        const auto got = temporary::cleanup(folder, record);
        ASSERT_EQ(got.has_value(), !c.error) << (got ? "" : got.error().text);
        if (got) EXPECT_TRUE(*got);
        if (!got) EXPECT_EQ(got.error().kind, *c.error) << got.error().text;
        // symlink_status looks at the entry itself. A plain exists would follow the link and give
        // false on a machine where its target is missing.
        EXPECT_EQ(fs::exists(fs::symlink_status(payload)), c.payload_stays);
        EXPECT_EQ(fs::exists(fs::symlink_status(receipt())), c.receipt_stays);
    }
}

// With no receipt present, cleanup sweeps the folder by name. It removes regular files whose leaf
// is valid for this id, with or without the staging suffix, and leaves other ids and unrelated
// files alone.
TEST_F(Receipts, LeftoversOfTheIdGoAndNothingElse) {
    const std::string id_leaf = ".custom.dic.intent-1-2-3.zqsi.tmp-";
    write_file(folder + "/" + id_leaf + "5-6", "orphan payload");
    write_file(folder + "/" + id_leaf + "5-7.receipt-stage", "orphan staging file");
    // Two entries begin with this id's prefix and still stay: 5-8 is a directory, and 5-9x breaks
    // the rule that the leaf ends in digits.
    const std::set<std::string> kept = {
        ".custom.dic.intent-1-2-3.zqsi",
        ".custom.dic.intent-1-2-4.zqsi.tmp-5-6",
        ".custom.dic.intent-77-3.tmp",
        "custom.dic",
        id_leaf + "5-8",
        id_leaf + "5-9x",
    };
    write_file(folder + "/.custom.dic.intent-1-2-4.zqsi.tmp-5-6", "another id's");
    write_file(folder + "/.custom.dic.intent-77-3.tmp", "a change without journal");
    write_file(folder + "/custom.dic", "a\n");
    fs::create_directory(folder + "/" + id_leaf + "5-8");
    write_file(folder + "/" + id_leaf + "5-9x", "not a payload name");
    const auto got = temporary::cleanup(folder, record);
    ASSERT_TRUE(got.has_value()) << got.error().text;
    EXPECT_EQ(names(folder), kept);
}

// A receipt with a valid checksum over the given payload fields.
std::string forged(const journal::Record& record, std::uint32_t leaf_length, const std::string& leaf,
                   std::size_t extra = 0) {
    // The length field is written from leaf_length and not from the leaf, so the two can be made
    // to disagree. Extra adds bytes between the leaf and the checksum.
    std::string out(temporary::RECEIPT_MAGIC);
    journal::put_u32(out, 1);
    journal::put_u64(out, record.folder.created);
    journal::put_u64(out, 0);
    journal::put_stamp(out, record.intent.stamp);
    journal::put_u32(out, journal::crc32(record.intent.bytes));
    journal::put_stamp(out, {});
    journal::put_u32(out, 0);
    journal::put_u32(out, leaf_length);
    out += leaf;
    out += std::string(extra, 'x');
    // The checksum is computed before put_u32 appends it, so it covers every byte ahead of it.
    // Without a valid one, a receipt could be refused for its checksum and the leaf checks would
    // go untested.
    journal::put_u32(out, journal::crc32(out));
    return out;
}

// In the first case the leaf starts at byte 148 and has 255 bytes, so the checksum starts at 403;
// a stated length of 256 would take in the checksum's first byte. In the second, three bytes lie
// between the leaf and the checksum.
TEST_F(Receipts, HostileReceiptsDeleteNothing) {
    write_file(folder + "/custom.dic", "keep\n");
    // From inside the folder, ../x leads to this file, so a cleanup that trusted that leaf would
    // delete it.
    write_file(dir / "x", "outside");
    const std::string leaf = ".custom.dic.intent-1-2-3.zqsi.tmp-1-1";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"407 bytes whose leaf runs into the checksum", forged(record, 256, std::string(255, '1'))},
        {"a leaf shorter than the record", forged(record, static_cast<std::uint32_t>(leaf.size()), leaf, 3)},
        {"a leaf naming the custom list", forged(record, 10, "custom.dic")},
        {"a leaf leaving the folder", forged(record, 4, "../x")},
        {"a leaf longer than 256 bytes", forged(record, 257, std::string(257, '1'))},
        {"a leaf that is no UTF-8", forged(record, 2, "\xFF\xFE")},
        {"a broken checksum", forged(record, 4, "../x").substr(0, 155) + "\x00"},
        {"fewer than eight bytes", "ZQTB"},
        {"another version", std::string("ZQTB\x02\x00\x00\x00", 8) + forged(record, 4, "../x").substr(8)},
    };
    // Holds the first case at 152 + 255 bytes. At another size it would no longer test a leaf that
    // overlaps the checksum by one byte.
    EXPECT_EQ(cases[0].bytes.size(), 407u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(receipt(), c.bytes);
        const auto got = temporary::cleanup(folder, record);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().kind, ErrorKind::InvalidData) << got.error().text;
        EXPECT_EQ(read_file(folder + "/custom.dic"), "keep\n");
        EXPECT_EQ(read_file(dir / "x"), "outside");
        EXPECT_TRUE(fs::exists(receipt()));
    }
}

// The move takes the folder's stamp from the caller and refuses when it does not match, as the
// default stamp shows. It also refuses a target in another folder, and a taken target leaves both
// files with their content.
TEST_F(Receipts, NoReplaceKeepsBothFiles) {
    write_file(folder + "/a", "A");
    write_file(folder + "/b", "B");
    const auto stamp = stamp_of(folder);
    const auto onto = journal::publish::no_replace(folder + "/a", folder + "/b", stamp);
    ASSERT_FALSE(onto.has_value());
    EXPECT_EQ(onto.error().os_code, EEXIST);
    EXPECT_EQ(onto.error().io, tavrinel_file_platform::IoKind::AlreadyExists);
    EXPECT_EQ(read_file(folder + "/a"), "A");
    EXPECT_EQ(read_file(folder + "/b"), "B");
    const auto across = journal::publish::no_replace(folder + "/a", dir / "c", stamp);
    ASSERT_FALSE(across.has_value());
    EXPECT_EQ(across.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(across.error().text, "receipt parents differ");
    EXPECT_TRUE(fs::exists(folder + "/a"));
    EXPECT_EQ(journal::publish::no_replace(folder + "/a", folder + "/c", {}).error().kind, ErrorKind::Conflict);
    EXPECT_TRUE(journal::publish::no_replace(folder + "/a", folder + "/c", stamp).has_value());
    EXPECT_EQ(read_file(folder + "/c"), "A");
    EXPECT_FALSE(fs::exists(folder + "/a"));
}

// The link leads to a folder that has its own file named a, so a move that trusted the path would
// succeed there and create b. The stamp is taken before the swap and belongs to the folder that
// was moved away.
TEST_F(Receipts, PublishedThroughTheFolderNotALinkSwappedIn) {
    write_file(folder + "/a", "A");
    const auto stamp = stamp_of(folder);
    fs::create_directory(dir / "elsewhere");
    write_file(dir / "elsewhere/a", "E");
    fs::rename(folder, dir / "moved");
    fs::create_directory_symlink(dir / "elsewhere", folder);
    const auto got = journal::publish::no_replace(folder + "/a", folder + "/b", stamp);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, ErrorKind::InvalidData);
    EXPECT_TRUE(fs::exists(dir / "elsewhere/a"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere/b"));
}

// Bind does not overwrite a file already at the staging name, nor delete it on failure, since it
// did not create it. It stops before a receipt appears.
TEST_F(Receipts, TakenStagingNameIsLeftAlone) {
    const auto path = temporary::Owner::payload_path(folder, record);
    auto file = platform.open_or_create(path->string(), true);
    ASSERT_TRUE(platform.write_all(*file, "a\n").has_value());
    write_file(path->string() + ".receipt-stage", "not ours");
    const auto bound = temporary::Owner::bind(record, folder, *path, *file);
    ASSERT_FALSE(bound.has_value());
    EXPECT_EQ(bound.error().io, tavrinel_file_platform::IoKind::AlreadyExists);
    EXPECT_EQ(read_file(path->string() + ".receipt-stage"), "not ours");
    EXPECT_FALSE(fs::exists(receipt()));
}

// Here the staging name is free, so bind fails later, at the step that gives the receipt its final
// name.
TEST_F(Receipts, TakenReceiptNameIsNotReplaced) {
    write_file(receipt(), "an earlier receipt");
    const auto path = temporary::Owner::payload_path(folder, record);
    auto file = platform.open_or_create(path->string(), true);
    ASSERT_TRUE(platform.write_all(*file, "a\n").has_value());
    const auto bound = temporary::Owner::bind(record, folder, *path, *file);
    ASSERT_FALSE(bound.has_value());
    EXPECT_EQ(bound.error().io, tavrinel_file_platform::IoKind::AlreadyExists);
    EXPECT_EQ(read_file(receipt()), "an earlier receipt");
    // The staging guard took its own file away again.
    EXPECT_FALSE(fs::exists(path->string() + ".receipt-stage"));
}

}  // namespace TAVRINEL_FILE_LOCAL
