/*
 * Tests journaled changes to the custom word list. A change is prepared, which records an intent
 * file, then applied, which rewrites custom.dic, and at last finished through a Recovery, which
 * clears the journal files. The tests compare the binary forms with independent Python encoders,
 * then disturb that sequence by killing the process, swapping the folder for a link, filling the
 * disk or cutting files short. Substitute platforms passed to the journal calls inject these
 * faults or count the calls. After a disturbance the list must be the old or the new one, and what
 * load offers must be possible to settle.
 */
#include "tavrinel-core/dictionary/journal.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include "fault_platform.h"
#include "journal_support.h"
#include "tavrinel-core/settings_store.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::dictionary_store;
namespace journal = store::journal;
namespace fs = std::filesystem;
using dictionary_support::hex;
using dictionary_support::python;
using dictionary_support::stamp_args;
using dictionary_support::stamp_of;
using journal::Operation;
using store::ErrorKind;
using test_support::read_file;
using test_support::write_file;

// Names of all files that belong to an intent: the intent itself, its attempt, receipt and
// temporary files share this prefix. The list and its lock file do not, so an empty result means
// the journal is settled. Sorted because a directory iterator promises no order.
std::vector<std::string> journal_files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".custom.dic.intent-")) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The members are public because crash_matrix and the case functions reach them through a Journal
// reference from outside the class.
class Journal : public ::testing::Test {
  public:
    test_support::TempDir dir;
    std::string folder = dir / "dictionaries";
    void SetUp() override {
        fs::create_directory(folder);
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
    }
    // Reads the list anew at each call, so the result describes the file as it stands at that
    // moment.
    store::Source source() const { return store::read_custom(folder)->source; }
    // Prepares an addition on the real platform with the folder's present stamp. It is for steps
    // that have to succeed; cases that expect a refusal call prepare_add_id directly to see the
    // error.
    journal::Intent add(const std::string& id, const std::string& word) {
        auto got = journal::prepare_add_id(folder, stamp_of(folder), id, word);
        EXPECT_TRUE(got.has_value()) << got.error().text;
        return *got;
    }
};

// Writes an intent independently of the C++ code: tag, version, two folder values, a presence flag
// with the seven stamp values of the list file, the list's bytes, the operation with its words,
// and a CRC-32 of everything before it. The "<" in the formats means little-endian without
// padding. Byte strings carry a four-byte length in front. An empty list is passed as "-", since
// an empty argument would vanish from the command line and shift the ones after it.
const char* INTENT_ENCODER = R"(
import struct, sys, zlib
version, a = int(sys.argv[1]), sys.argv[2:]
out = b"ZQJI" + struct.pack("<I2Q", version, int(a[0]), int(a[1]))
if a[2] == "1":
    out += b"\x01" + struct.pack("<7Q", *[int(x) for x in a[3:10]])
else:
    out += b"\x00"
source = bytes.fromhex(a[10]) if a[10] != "-" else b""
out += struct.pack("<I", len(source)) + source
words = [bytes.fromhex(w) for w in a[12:]]
if a[11] == "add":
    out += b"\x01" + struct.pack("<I", len(words[0])) + words[0]
else:
    out += b"\x02" + struct.pack("<I", len(words))
    for w in words:
        out += struct.pack("<I", len(w)) + w
out += struct.pack("<I", zlib.crc32(out))
print(out.hex())
)";

// The intent's bytes in hex; version 1 is what earlier builds wrote.
std::string from_hex(std::string_view hex) {
    // Two digits make one byte, so "5a51" gives "ZQ"; a lone last digit is left out by the loop's
    // condition.
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The intent's bytes in hex; version 1 is what earlier builds wrote.
std::string python_intent(const store::Source& s, const Operation& op, int version = 2) {
    // Arguments go by position, so a missing list file still passes seven zeros after its "0"
    // flag. The encoder skips them, but the list bytes and the operation stay where it looks for
    // them. The spaces before the stamp values come from stamp_args itself.
    std::string args = std::to_string(version) + " " + std::to_string(s.folder->created) + " 0 " +
                       (s.file ? "1" : "0") + stamp_args(s.file.value_or(store::FileStamp{})) + " " +
                       (s.bytes.empty() ? "-" : hex(s.bytes)) + (op.kind == Operation::Kind::Add ? " add" : " remove");
    // Words travel as hex so that the shell sees neither spaces nor non-ASCII bytes.
    for (const auto& w : op.words) args += " " + hex(w);
    return python(INTENT_ENCODER, args);
}

TEST_F(Journal, RecordsEqualAPythonEncoder) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        Operation operation;
    } cases[] = {
        {"an addition", [](const std::string&) {}, Operation::add("слово")},
        {"a removal", [](const std::string&) {}, Operation::remove({"beta", "alpha"})},
        {"an addition to no file", [](const std::string& f) { fs::remove(f + "/custom.dic"); }, Operation::add("w")},
    };
    // The intents are prepared but not applied or finished, so they pile up in one folder and each
    // case needs an id of its own: 1-2-0, 1-2-1, 1-2-2.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(folder);
        const std::string id = "1-2-" + std::to_string(n++);
        // Read after the case has changed the folder, so that the third case records a missing
        // list file.
        const auto s = source();
        // This form of prepare works under a lock the caller already holds, unlike prepare_add_id,
        // which is called without one. The lock lasts until the end of the round and is taken
        // again in the next.
        auto held = store::lock(folder);
        const auto intent = journal::prepare(folder, *held, s, c.operation, id);
        ASSERT_TRUE(intent.has_value()) << intent.error().text;
        // The bytes kept in memory must equal the encoder's, and the next check holds the file on
        // disk to the same bytes.
        EXPECT_EQ(hex(intent->record.intent.bytes), python_intent(s, c.operation));
        EXPECT_EQ(read_file(folder + "/.custom.dic.intent-" + id + ".zqsi"), intent->record.intent.bytes);
        const auto& r = intent->record;
        // An attempt has a fixed size: 4 bytes of tag, 4 of version, nine 8-byte values and a
        // 4-byte checksum make 84. The checksum covers the intent's bytes, which ties the attempt
        // to that one intent.
        EXPECT_EQ(hex(journal::attempt_bytes(r)), python(R"(
import struct, sys, zlib
a = sys.argv[1:]
print((b"ZQJA" + struct.pack("<I9QI", 1, *[int(x) for x in a[0:9]], zlib.crc32(bytes.fromhex(a[9])))).hex())
)",
                                                         std::to_string(r.folder.created) + " 0" +
                                                             stamp_args(r.intent.stamp) + " " + hex(r.intent.bytes)));
    }
}

TEST_F(Journal, SnapshotWireEqualsAPythonEncoder) {
    // With an attempt beside it, as an earlier build's intent has.
    auto intent = add("1-2-3", "gamma");
    auto attempt = journal::write_attempt(folder, intent.record);
    ASSERT_TRUE(attempt.has_value()) << attempt.error().text;
    // The snapshot is taken from the record in memory, so the attempt just written has to be put
    // there first.
    intent.record.attempt = *attempt;
    const auto snap = intent.snapshot();
    ASSERT_TRUE(snap.attempt.has_value());
    const auto& r = intent.record;
    // A fingerprint is seven 8-byte stamp values and a SHA-256 digest, 56 + 32 = 88 bytes. The
    // intent's comes first, then a flag byte, then the attempt's if there is one: 177 bytes in the
    // long form and 89 in the short.
    const std::string expected = python(R"(
import hashlib, struct, sys
a = sys.argv[1:]
out = struct.pack("<7Q", *[int(x) for x in a[0:7]]) + hashlib.sha256(bytes.fromhex(a[7])).digest()
out += b"\x01" + struct.pack("<7Q", *[int(x) for x in a[8:15]]) + hashlib.sha256(bytes.fromhex(a[15])).digest()
print(out.hex())
)",
                                        stamp_args(r.intent.stamp).substr(1) + " " + hex(r.intent.bytes) +
                                            stamp_args(r.attempt->stamp) + " " + hex(r.attempt->bytes));
    EXPECT_EQ(hex(snap.to_wire()), expected);
    EXPECT_EQ(journal::snapshot::Snapshot::from_wire(snap.to_wire()), snap);
    journal::snapshot::Snapshot short_form{snap.intent, std::nullopt};
    // Leaving out the attempt changes nothing in the first 88 bytes; the flag becomes 0 and ends
    // the form.
    EXPECT_EQ(short_form.to_wire(), snap.to_wire().substr(0, 88) + std::string(1, '\0'));
}

TEST(JournalSnapshot, WireFormIsExact) {
    journal::snapshot::Snapshot s;
    s.intent.stamp.size = 100;
    s.attempt = journal::snapshot::Fingerprint{};
    s.attempt->stamp.size = 84;
    const std::string long_form = s.to_wire();
    const std::string short_form = journal::snapshot::Snapshot{s.intent, std::nullopt}.to_wire();
    // Overwrites the size in a fingerprint that starts at the given offset, 0 for the intent and
    // 89 for the attempt. The size is the third 8-byte value, hence 16 bytes in, lowest byte
    // first: 540800 is 0x084080 and becomes 80 40 08 followed by zeros.
    const auto with_size = [](std::string wire, std::size_t at, std::uint64_t size) {
        for (int i = 0; i < 8; ++i) wire[at + 16 + i] = static_cast<char>(size >> (8 * i));
        return wire;
    };
    // The flag and the length must agree, and the sizes named inside have limits of their own:
    // 540,800 bytes for an intent and 128 for an attempt, both inclusive.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"89 bytes, flag 0", short_form, true},
        {"177 bytes, flag 1", long_form, true},
        {"90 bytes", short_form + "x", false},
        {"88 bytes", short_form.substr(0, 88), false},
        {"89 bytes with flag 1", short_form.substr(0, 88) + "\x01", false},
        {"177 bytes with flag 0", short_form + long_form.substr(89), false},
        {"flag 2", long_form.substr(0, 88) + "\x02" + long_form.substr(89), false},
        {"intent of 540,800 bytes", with_size(short_form, 0, 540800), true},
        {"intent of 540,801 bytes", with_size(short_form, 0, 540801), false},
        {"attempt of 128 bytes", with_size(long_form, 89, 128), true},
        {"attempt of 129 bytes", with_size(long_form, 89, 129), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = journal::snapshot::Snapshot::from_wire(c.bytes);
        ASSERT_EQ(got.has_value(), c.ok);
        // Writing an accepted form out again must give the same bytes, so no two wire forms stand
        // for one snapshot.
        if (got) EXPECT_EQ(got->to_wire(), c.bytes);
        if (!got) EXPECT_EQ(got.error().kind, ErrorKind::InvalidData);
    }
}

TEST_F(Journal, PrepareApplyFinish) {
    auto intent = add("1-2-3", "gamma");
    // False because this call made the intent; it is true when prepare finds the same intent
    // already recorded.
    EXPECT_FALSE(intent.resumed);
    EXPECT_EQ(journal_files(folder), (std::vector<std::string>{".custom.dic.intent-1-2-3.zqsi"}));
    // With no snapshot given, there is no earlier view of the journal that the files must match.
    const auto done = intent.apply_inner(folder, std::nullopt);
    ASSERT_TRUE(done.has_value()) << done.error().text;
    EXPECT_TRUE(done->durable);
    // Applying notes its success in the intent object itself, so the same object should go on to
    // the finishing step.
    EXPECT_TRUE(intent.confirmed);
    EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\nbeta\ngamma\n");
    // The intent marks its change begun itself: no attempt file beside it.
    EXPECT_EQ(journal_files(folder), (std::vector<std::string>{".custom.dic.intent-1-2-3.zqsi"}));
    EXPECT_FALSE(intent.snapshot().attempt);
    // Finishing deletes the journal files, and does so just for the intent the snapshot describes.
    // The snapshot is taken after the change was applied.
    const auto settled = journal::Recovery{intent}.dismiss_matching(folder, intent.snapshot());
    ASSERT_TRUE(settled.has_value()) << settled.error().text;
    EXPECT_TRUE(journal_files(folder).empty());
    EXPECT_TRUE(*journal::confirm_absent(folder, stamp_of(folder), "1-2-3"));
}

TEST_F(Journal, RemovalAppliesToTheShownList) {
    // A removal is prepared from the list as it was read, while an addition needs only the
    // folder's stamp.
    auto got = journal::prepare_remove_id(folder, source(), "1-2-3", {"alpha"});
    ASSERT_TRUE(got.has_value()) << got.error().text;
    ASSERT_TRUE(got->apply_inner(folder, std::nullopt).has_value());
    EXPECT_EQ(read_file(folder + "/custom.dic"), "beta\n");
}

// Each case runs in a folder made anew with two words in the list. Its function returns the error
// of the step under test, and an empty expected error means the step has to succeed.
TEST_F(Journal, EdgeCases) {
    struct Case {
        const char* name;
        std::function<std::expected<void, store::Error>(Journal&)> run;
        std::optional<ErrorKind> error;
    } cases[] = {
        {"load of a missing folder is empty",
         [](Journal& t) -> std::expected<void, store::Error> {
             // Loading treats a missing folder as one with nothing pending; preparing in a missing
             // folder, the next case, is a conflict.
             fs::remove_all(t.folder);
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             EXPECT_TRUE(got->empty());
             return {};
         },
         {}},
        {"prepare on a missing folder",
         [](Journal& t) -> std::expected<void, store::Error> {
             // The stamp has to be taken while the folder exists, since stamp_of reads its status
             // without a check.
             const auto stamp = stamp_of(t.folder);
             fs::remove_all(t.folder);
             auto got = journal::prepare_add_id(t.folder, stamp, "1-2-3", "w");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"apply in a folder made anew",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             // Moving the folder aside instead of deleting it keeps its inode in use, so the new
             // folder cannot be given the same number.
             fs::rename(t.folder, t.dir / "old");
             fs::create_directory(t.folder);
             auto got = intent.apply_inner(t.folder, std::nullopt);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"finish in a folder made anew",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             // The intent was prepared but not applied. Even so, its files went away with the old
             // folder, and finishing must not report success on a new one that merely lacks them.
             fs::rename(t.folder, t.dir / "old");
             fs::create_directory(t.folder);
             auto got = journal::Recovery{intent}.dismiss_matching(t.folder, intent.snapshot());
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"confirm_absent on a missing folder",
         [](Journal& t) -> std::expected<void, store::Error> {
             const auto stamp = stamp_of(t.folder);
             fs::remove_all(t.folder);
             // Without the folder nothing can be said about the id, so the answer is a conflict
             // and not "absent".
             auto got = journal::confirm_absent(t.folder, stamp, "1-2-3");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"the same id twice gives the recorded intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto first = t.add("1-2-3", "w");
             // Repeating a request is harmless: the recorded intent comes back with equal stamps
             // and bytes, marked as resumed.
             auto again = journal::prepare_add_id(t.folder, stamp_of(t.folder), "1-2-3", "w");
             if (!again) return std::unexpected(again.error());
             EXPECT_TRUE(again->resumed);
             EXPECT_EQ(again->record, first.record);
             return {};
         },
         {}},
        {"the same id with another word",
         [](Journal& t) -> std::expected<void, store::Error> {
             t.add("1-2-3", "w");
             // An id stands for one operation. Reusing it for another word must not replace or
             // return the recorded one.
             auto again = journal::prepare_add_id(t.folder, stamp_of(t.folder), "1-2-3", "v");
             if (!again) return std::unexpected(again.error());
             return {};
         },
         ErrorKind::Conflict},
        {"a 33rd pending intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             // Ids 1-2-0 to 1-2-31 fill the limit of 32 pending intents. One more is refused as
             // WouldBlock, an error kind of its own, apart from conflicts and invalid data.
             for (int i = 0; i < 32; ++i) t.add("1-2-" + std::to_string(i), "w" + std::to_string(i));
             auto got = journal::prepare_add_id(t.folder, stamp_of(t.folder), "1-2-99", "w");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::WouldBlock},
        {"a folder of 33 intent files cannot be loaded",
         [](Journal& t) -> std::expected<void, store::Error> {
             // Written directly, because prepare would stop at 32. For load, more files than the
             // limit is invalid data.
             for (int i = 0; i < 33; ++i)
                 write_file(t.folder + "/.custom.dic.intent-1-2-" + std::to_string(i) + ".zqsi", "");
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"an empty id",
         [](Journal& t) -> std::expected<void, store::Error> {
             // The prefix and suffix fit but no id stands between them. Such a name fails the
             // whole load and is not passed over.
             write_file(t.folder + "/.custom.dic.intent-.zqsi", "");
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"a folder named like an intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             fs::create_directory(t.folder + "/.custom.dic.intent-1-2-3.zqsi");
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"a link named like an intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             t.add("1-2-3", "w");
             // The link leads to a complete intent, so the refusal has to come from the link
             // itself and not from the bytes behind it.
             fs::rename(t.folder + "/.custom.dic.intent-1-2-3.zqsi", t.dir / "real");
             ::symlink((t.dir / "real").c_str(), (t.folder + "/.custom.dic.intent-1-2-3.zqsi").c_str());
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"FIFOs and sockets named like every journal file",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             // The intent stays a plain file; the names of its attempt and its receipt are taken
             // by FIFOs, on which a blocking open could wait forever.
             for (const char* suffix : {".attempt", ".tmp-receipt"})
                 ::mkfifo((t.folder + "/.custom.dic.intent-1-2-3.zqsi" + suffix).c_str(), 0600);
             auto got = intent.apply_inner(t.folder, std::nullopt);
             // Checked before the error is returned: a refused apply must leave the list as it
             // was.
             EXPECT_EQ(read_file(t.folder + "/custom.dic"), "alpha\nbeta\n");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"a socket named like an intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un at{};
             at.sun_family = AF_UNIX;
             const std::string name = t.folder + "/.custom.dic.intent-1-2-3.zqsi";
             std::snprintf(at.sun_path, sizeof at.sun_path, "%s", name.c_str());
             // Binding creates the socket file, and closing the descriptor leaves it in place, so
             // load meets a socket under an intent's name.
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
             ::close(fd);
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"an intent of 540,801 bytes",
         [](Journal& t) -> std::expected<void, store::Error> {
             // One byte past the largest intent, the same limit the snapshot's wire form keeps.
             write_file(t.folder + "/.custom.dic.intent-1-2-3.zqsi", std::string(540801, 'Z'));
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"a folder of 8,193 entries cannot be loaded",
         [](Journal& t) -> std::expected<void, store::Error> {
             // With "custom.dic" and the lock file that load makes: 8,193.
             for (int i = 0; i < 8191; ++i) write_file(t.folder + "/e" + std::to_string(i), "");
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
        {"other journal names are ignored",
         [](Journal& t) -> std::expected<void, store::Error> {
             // An attempt, a temporary file or a receipt without its intent offers nothing to
             // resume, so load succeeds with an empty result.
             for (const char* n : {".custom.dic.intent-1-2-3.zqsi.attempt", ".custom.dic.intent-1-2-3.zqsi.tmp-1-2",
                                   ".custom.dic.intent-1-2-3.zqsi.tmp-receipt", "de.aff", ".custom.dic.lock"})
                 write_file(t.folder + "/" + n, "");
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             EXPECT_TRUE(got->empty());
             return {};
         },
         {}},
        {"a changed byte makes the entry damaged",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             std::string bytes = intent.record.intent.bytes;
             // The tag, version and folder values fill bytes 0 to 23 and the flag is byte 24, so
             // byte 30 lies in the list file's stamp. The length stays the same and the checksum
             // no longer fits. Load still succeeds and reports the one entry as damaged.
             bytes[30] ^= 1;
             write_file(t.folder + "/.custom.dic.intent-1-2-3.zqsi", bytes);
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             EXPECT_EQ(got->size(), 1u);
             EXPECT_TRUE(std::holds_alternative<journal::Damaged>(got->front().entry));
             return {};
         },
         {}},
        {"an attempt other than expected makes the entry damaged",
         [](Journal& t) -> std::expected<void, store::Error> {
             t.add("1-2-3", "w");
             // As long as a real attempt, 84 bytes, so that the content and not the length gives
             // it away.
             write_file(t.folder + "/.custom.dic.intent-1-2-3.zqsi.attempt", std::string(84, 'A'));
             auto got = journal::load(t.folder);
             if (!got) return std::unexpected(got.error());
             EXPECT_TRUE(std::holds_alternative<journal::Damaged>(got->front().entry));
             // A damaged entry can be dismissed.
             auto settled = got->front().dismiss_matching(t.folder, journal::snapshot::of(got->front().record()));
             if (!settled) return std::unexpected(settled.error());
             EXPECT_TRUE(journal_files(t.folder).empty());
             return {};
         },
         {}},
        {"apply accepts an attempt when the snapshot has none",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             // Taken before the attempt is written, so it holds none. An attempt that appears
             // later for the same intent must not count as a mismatch.
             const auto before = intent.snapshot();
             if (auto a = journal::write_attempt(t.folder, intent.record); !a) return std::unexpected(a.error());
             auto got = intent.apply_inner(t.folder, before);
             if (!got) return std::unexpected(got.error());
             EXPECT_EQ(read_file(t.folder + "/custom.dic"), "alpha\nbeta\nw\n");
             return {};
         },
         {}},
        {"apply with a snapshot of another intent",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             auto other = t.add("1-2-4", "v");
             // Both intents are valid and pending in this folder; the snapshot still has to belong
             // to the one being applied.
             auto got = intent.apply_inner(t.folder, other.snapshot());
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"finish when the intent file is already gone",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             if (auto a = intent.apply_inner(t.folder, std::nullopt); !a) return std::unexpected(a.error());
             // Stands for a finish that got as far as deleting the intent. Finishing again must
             // succeed, so that a repeated call does no harm.
             fs::remove(t.folder + "/.custom.dic.intent-1-2-3.zqsi");
             auto got = journal::Recovery{intent}.dismiss_matching(t.folder, intent.snapshot());
             if (!got) return std::unexpected(got.error());
             EXPECT_TRUE(journal_files(t.folder).empty());
             return {};
         },
         {}},
        {"finish with a snapshot that does not match",
         [](Journal& t) -> std::expected<void, store::Error> {
             auto intent = t.add("1-2-3", "w");
             auto other = t.add("1-2-4", "v");
             if (auto a = intent.apply_inner(t.folder, std::nullopt); !a) return std::unexpected(a.error());
             // The change itself has been applied, yet the journal files may not be cleared on the
             // strength of another intent's snapshot.
             auto got = journal::Recovery{intent}.dismiss_matching(t.folder, other.snapshot());
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"confirm_absent with a journal file left",
         [](Journal& t) -> std::expected<void, store::Error> {
             t.add("1-2-3", "w");
             // The intent is pending and its change has not been made; its file alone is enough to
             // refuse the confirmation.
             auto got = journal::confirm_absent(t.folder, stamp_of(t.folder), "1-2-3");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::Conflict},
        {"an invalid id",
         [](Journal& t) -> std::expected<void, store::Error> {
             // Two runs of digits are no id, and the kind is InvalidData, not the conflict given
             // for an id in use.
             auto got = journal::prepare_add_id(t.folder, stamp_of(t.folder), "1-2", "w");
             if (!got) return std::unexpected(got.error());
             return {};
         },
         ErrorKind::InvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases delete, rename or refill the folder and leave "old" or "real" beside it, so all
        // three go before the next case.
        fs::remove_all(folder);
        fs::remove_all(dir / "old");
        fs::remove_all(dir / "real");
        fs::create_directory(folder);
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
        const auto got = c.run(*this);
        // Stops at a case with the wrong outcome; the kind of error is compared only after that,
        // when an error was indeed expected.
        ASSERT_EQ(got.has_value(), !c.error) << (got ? "" : got.error().text);
        if (!got) EXPECT_EQ(got.error().kind, *c.error) << got.error().text;
    }
}

TEST(JournalIds, NewIdsAreValidAndDistinct) {
    // Both ids come from one process and share its number as the first run, so the difference has
    // to lie in the other two.
    const auto a = journal::new_id(), b = journal::new_id();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(journal::valid_id(*a));
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->starts_with(std::to_string(::getpid()) + "-"));
}

// Ends the process at every platform call of a whole change, then settles
// what is left the way the next program would: applying the offered entry
// and finishing it, or dismissing it.
void crash_matrix(Journal& t, const std::function<journal::Intent(const tavrinel_file_platform::Platform&)>& prepare,
                  const std::function<void(const std::string& custom, bool applied)>& check) {
    int killed = 0;
    // Has no upper bound of its own: the kill point moves one platform call further each round
    // until a round completes without being killed.
    for (int kill_at = 1;; ++kill_at) {
        fs::remove_all(t.folder);
        fs::create_directory(t.folder);
        write_file(t.folder + "/custom.dic", "alpha\nbeta\ngamma\n");
        // The change runs in a child process because it is to be killed. SIGKILL shows up as 128 +
        // 9 = 137, while 2 and 3 mark an apply or a finish that failed by itself; the assertion
        // below refuses those, so they cannot pass for a kill.
        const int code = test_support::in_child([&] {
            test_support::FaultPlatform faults;
            faults.kill_at = kill_at;
            auto intent = prepare(faults);
            if (!intent.apply_inner(t.folder, std::nullopt, faults)) return 2;
            if (!journal::Recovery{intent}.dismiss_matching(t.folder, intent.snapshot(), faults)) return 3;
            return 0;
        });
        ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << kill_at << ": " << code;
        // Plays the next program, on the real platform and with nothing but the files the child
        // left. Loading must succeed wherever the child stopped.
        auto left = journal::load(t.folder);
        ASSERT_TRUE(left.has_value()) << kill_at << ": " << left.error().text;
        ASSERT_LE(left->size(), 1u) << kill_at;
        // The result may be empty, when the child died before its intent was recorded or after it
        // was removed.
        for (auto& entry : *left) {
            // Taken from the entry as loaded, before anything is applied, as a caller would hand
            // back what it was shown.
            const auto offered = journal::snapshot::of(entry.record());
            auto* intent = std::get_if<journal::Intent>(&entry.entry);
            // Alternates between the two ways to settle: kill point 4 applies and finishes, 5
            // dismisses. A damaged entry is dismissed at either, as there is no intent to apply.
            if (intent && kill_at % 2 == 0) {
                const auto applied = intent->apply_inner(t.folder, offered);
                ASSERT_TRUE(applied.has_value()) << kill_at << ": " << applied.error().text;
                const auto settled = journal::Recovery{*intent}.dismiss_matching(t.folder, intent->snapshot());
                ASSERT_TRUE(settled.has_value()) << kill_at << ": " << settled.error().text;
            } else {
                const auto settled = entry.dismiss_matching(t.folder, offered);
                ASSERT_TRUE(settled.has_value()) << kill_at << ": " << settled.error().text;
            }
        }
        // Also covers rounds in which load offered nothing: no attempt, receipt or temporary file
        // may be left over.
        EXPECT_TRUE(journal_files(t.folder).empty())
            << kill_at << ": " << testing::PrintToString(journal_files(t.folder));
        // The flag is true just for the round that ran to its end. For a killed round the callback
        // has to accept both the old and the new list.
        check(read_file(t.folder + "/custom.dic"), code == 0);
        if (code == 0) break;
        ++killed;
    }
    // Shows that the kills took place. If the fault platform were bypassed, the first round would
    // complete and the loop would end having tested nothing.
    EXPECT_GT(killed, 20);
}

TEST_F(Journal, AdditionKilledAtAnyStepSettles) {
    crash_matrix(
        *this,
        [&](const auto& platform) {
            auto got = journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "delta", platform);
            // Runs in the child, so it leaves by _exit, which skips destructors and exit handlers
            // that belong to the parent's test. Code 1 then fails the assertion on the exit code.
            if (!got) _exit(1);
            return *got;
        },
        [](const std::string& custom, bool applied) {
            EXPECT_TRUE(custom == "alpha\nbeta\ngamma\n" || custom == "alpha\nbeta\ngamma\ndelta\n") << custom;
            if (applied) EXPECT_EQ(custom, "alpha\nbeta\ngamma\ndelta\n");
        });
}

// Which files and folders a change flushes: a flush is the dearest call a
// change makes, so each file written goes down once, through the descriptor
// that wrote it, and the folder once, with the new list. Also what it reads
// and lists: each hold of the lock reads the intent once and trusts what it
// read, and lists the folder at most once.
class FlushLog : public tavrinel_file_platform::Platform {
  public:
    // Counted by inode number, so a file that is renamed after its flush remains one entry. The
    // counters are mutable because the overridden calls are const.
    mutable std::map<std::uint64_t, int> files;
    mutable int folders = 0;
    mutable std::map<std::uint64_t, int> reads;
    mutable int listings = 0;
    std::expected<std::string, tavrinel_file_platform::IoError> read_head(const tavrinel_file_platform::File& f,
                                                                          std::size_t max_bytes) const override {
        // Counts the read before passing it on; a file whose status cannot be read is not counted,
        // but the read still goes ahead.
        if (auto st = status(f)) ++reads[st->inode];
        return Platform::read_head(f, max_bytes);
    }
    std::expected<std::vector<std::string>, tavrinel_file_platform::IoError> list_directory(
        const std::string& p) const override {
        ++listings;
        return Platform::list_directory(p);
    }
    std::expected<void, tavrinel_file_platform::IoError> flush(const tavrinel_file_platform::File& f) const override {
        // A folder can be flushed through an open descriptor or by its path, and both ways add to
        // the same counter.
        if (auto st = status(f); st && st->type == tavrinel_file_platform::Status::Type::Directory)
            ++folders;
        else if (st)
            ++files[st->inode];
        return Platform::flush(f);
    }
    std::expected<void, tavrinel_file_platform::IoError> flush_folder(const std::string& p) const override {
        ++folders;
        return Platform::flush_folder(p);
    }
};

// An intent an earlier build left behind (version 1), found by `load`.
journal::Intent left_by_an_earlier_build(const std::string& folder, const tavrinel_file_platform::Platform& platform) {
    // Read first, so that the intent written next describes the list as it is now.
    const auto source = store::read_custom(folder)->source;
    // Written by the test helper and not through the given platform, so counters and kill points
    // start with the load below.
    write_file(journal::path(folder, "1-2-3")->string(), from_hex(python_intent(source, Operation::add("delta"), 1)));
    auto left = journal::load(folder, platform);
    // Accepts one entry alone, and it must be an intact intent; a damaged one would mean that
    // version 1 is no longer read.
    if (!left || left->size() != 1 || !std::holds_alternative<journal::Intent>(left->front().entry)) _exit(1);
    return std::get<journal::Intent>(left->front().entry);
}

TEST_F(Journal, AChangeFlushesEachFileOnceAndReadsItsIntentOnceALock) {
    struct Case {
        const char* name;
        std::function<journal::Intent(const FlushLog&)> prepare;
        // Files flushed: the new list, and the intent, or for an earlier
        // build's intent found, its attempt. Not the payload's receipt: one
        // that lost its bytes is taken as absent.
        std::size_t files;
        // The folder once, for the list with the intent and everything else.
        int folders;
        // Once in each hold of the lock: written and read back, or found by
        // `load`; applied; finished.
        int intent_reads = 3;
        // Pending intents counted, or found by `load`; the id's leftovers
        // swept before the change and at its finish.
        int listings = 3;
    };
    const Case cases[] = {
        {"a new intent, its own attempt",
         [&](const FlushLog& log) { return *journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "delta", log); },
         2, 1},
        {"an earlier build's intent, applied after its attempt",
         [&](const FlushLog& log) { return left_by_an_earlier_build(folder, log); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before added "delta", so the list is put back to its start.
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
        FlushLog log;
        auto intent = c.prepare(log);
        // Saved now because finishing deletes the file, and the read counts are kept by inode.
        const std::uint64_t intent_inode = intent.record.intent.stamp.inode;
        const auto done = intent.apply_inner(folder, std::nullopt, log);
        ASSERT_TRUE(done.has_value()) << done.error().text;
        EXPECT_TRUE(done->durable);
        // Finishing returns a bool inside its result; an error and a plain false both fail here.
        ASSERT_TRUE(journal::Recovery{intent}.dismiss_matching(folder, intent.snapshot(), log).value_or(false));
        EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\nbeta\ndelta\n");
        EXPECT_TRUE(journal_files(folder).empty());
        // First the number of different files flushed, then that none of them was flushed twice; a
        // total alone would let a doubled flush hide a missing one.
        ASSERT_EQ(log.files.size(), c.files);
        for (const auto& [inode, times] : log.files) EXPECT_EQ(times, 1) << inode;
        EXPECT_EQ(log.folders, c.folders);
        EXPECT_EQ(log.reads[intent_inode], c.intent_reads);
        EXPECT_EQ(log.listings, c.listings);
    }
}

// An earlier build's intent killed at any step of its resumption settles to
// the old list or the new one, as a new intent does.
TEST_F(Journal, AnEarlierBuildsIntentKilledAtAnyStepSettles) {
    // The intent is put in place before the first counted call, so the kills fall on loading,
    // applying and finishing it.
    crash_matrix(
        *this, [&](const auto& platform) { return left_by_an_earlier_build(folder, platform); },
        [](const std::string& custom, bool applied) {
            EXPECT_TRUE(custom == "alpha\nbeta\ngamma\n" || custom == "alpha\nbeta\ngamma\ndelta\n") << custom;
            if (applied) EXPECT_EQ(custom, "alpha\nbeta\ngamma\ndelta\n");
        });
}

TEST_F(Journal, RemovalKilledAtAnyStepSettles) {
    crash_matrix(
        *this,
        [&](const auto& platform) {
            const auto shown = store::read_custom(folder);
            // The words are given in another order than the list has them. Both must go in one
            // step: a list that has lost just one of them matches neither accepted result.
            auto got = journal::prepare_remove_id(folder, shown->source, "1-2-3", {"gamma", "alpha"}, platform);
            if (!got) _exit(1);
            return *got;
        },
        [](const std::string& custom, bool applied) {
            EXPECT_TRUE(custom == "alpha\nbeta\ngamma\n" || custom == "beta\n") << custom;
            if (applied) EXPECT_EQ(custom, "beta\n");
        });
}

// Maps each name in the folder to its bytes, so that two calls can be compared whole. Entries that
// are no regular files get a marker, which makes a changed kind show up too.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = e.is_regular_file() ? read_file(e.path()) : "<not a file>";
    return out;
}

// The dictionaries folder swapped for a link to another folder just before
// each step of a journaled addition: whatever step it hits, the other folder
// stays as it was and the real list is the old one or the new one.
TEST_F(Journal, FolderSwappedForALinkTouchesNothingElsewhere) {
    const std::string elsewhere = dir / "elsewhere", real = dir / "real";
    // Moves the swap one platform call later each round and ends with the first round that
    // finishes before the swap is due.
    for (int swap_at = 1;; ++swap_at) {
        // In later rounds this path is the link; remove_all takes away the link and not the folder
        // it points to.
        fs::remove_all(folder);
        fs::remove_all(real);
        fs::remove_all(elsewhere);
        fs::create_directory(folder);
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
        fs::create_directory(elsewhere);
        write_file(elsewhere + "/custom.dic", "elsewhere\n");
        // Has the very name the journal is about to use, so a write or a delete that followed the
        // link would change or remove this file.
        write_file(elsewhere + "/.custom.dic.intent-1-2-3.zqsi", "someone else's");
        const auto before = contents(elsewhere);
        test_support::FaultPlatform swap;
        swap.act_at = swap_at;
        swap.act = [&] {
            fs::rename(folder, real);
            fs::create_directory_symlink(elsewhere, folder);
        };
        // Taken before the swap, so it identifies the real folder during the whole run.
        const auto stamp = stamp_of(folder);
        auto run = [&]() -> std::expected<void, store::Error> {
            auto intent = journal::prepare_add_id(folder, stamp, "1-2-3", "gamma", swap);
            if (!intent) return std::unexpected(intent.error());
            if (auto done = intent->apply_inner(folder, std::nullopt, swap); !done)
                return std::unexpected(done.error());
            if (auto settled = journal::Recovery{*intent}.dismiss_matching(folder, intent->snapshot(), swap); !settled)
                return std::unexpected(settled.error());
            return {};
        };
        const auto got = run();
        // If the change makes 30 calls, rounds 1 to 30 are swapped and round 31 is not; that last
        // round must succeed undisturbed.
        const bool swapped = swap.calls >= swap_at;
        // Holds whether the run failed or not, and compares names as well as bytes, so an extra
        // file would be noticed.
        EXPECT_EQ(contents(elsewhere), before) << swap_at;
        if (!swapped) {
            ASSERT_TRUE(got.has_value()) << got.error().text;
            break;
        }
        // A swapped run may also succeed, so success is not treated as an error here; a failure
        // has to be one of these two kinds.
        if (!got) {
            EXPECT_TRUE(got.error().kind == ErrorKind::Conflict || got.error().kind == ErrorKind::InvalidData)
                << swap_at << ": " << got.error().text;
        }
        // Read under the new name, because the old path now leads elsewhere.
        const std::string list = read_file(real + "/custom.dic");
        EXPECT_TRUE(list == "alpha\nbeta\n" || list == "alpha\nbeta\ngamma\n") << swap_at << ": " << list;
    }
}

// The dictionaries folder and the settings file on a 1 MiB file system that
// is full: every write fails with the system's error and the old files stay.
TEST(JournalFullDisk, OldFilesStay) {
    test_support::TempDir dir;
    const std::string mount_point = dir / "small";
    fs::create_directory(mount_point);
    // The child gets a mount namespace of its own, so the small file system disappears with it and
    // the test process keeps its mounts.
    const int code = test_support::in_child([&] {
        // Making the mounts private first keeps the new one from spreading back to the parent's
        // namespace. These calls need privileges, and without them the child returns 77 and the
        // test is skipped.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
            return 77;
        const std::string folder = mount_point + "/dictionaries", settings = mount_point + "/settings.tsv";
        fs::create_directory(folder);
        // Both old files are written while there is still room.
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
        write_file(settings, "theme\tdark\n");
        {
            std::ofstream filler(mount_point + "/filler", std::ios::binary);
            const std::string block(4096, 'f');
            // Writes blocks of 4096 bytes until one fails, which is how the loop learns that the
            // disk is full.
            while (filler.write(block.data(), block.size())) {}
        }
        // One bit for each check, so the exit code tells which failed: 24 is 8 + 16, a wrong
        // settings result and a changed list. The sum cannot be 77, which is 64 + 8 + 4 + 1,
        // because bits 1 and 4 are set in branches that exclude each other.
        int failures = 0;
        auto added = journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "gamma");
        // The full disk may show at either step, while recording the intent or while writing the
        // list; in both cases the system's own error must come through.
        if (added) {
            auto applied = added->apply_inner(folder, std::nullopt);
            if (applied)
                failures |= 1;
            else if (applied.error().os_code != ENOSPC)
                failures |= 2;
        } else if (added.error().os_code != ENOSPC) {
            failures |= 4;
        }
        auto persisted = tavrinel_core::settings_store::persist(settings, {{"theme", "light"}});
        if (persisted || persisted.error().os_code != ENOSPC) failures |= 8;
        if (read_file(folder + "/custom.dic") != "alpha\nbeta\n") failures |= 16;
        if (read_file(settings) != "theme\tdark\n") failures |= 32;
        // A failed save must also clear away its temporary file.
        if (fs::exists(mount_point + "/settings.tsv.tmp")) failures |= 64;
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(code, 0);
}

// A file of the journal cut short while it was written (a process killed
// between making it and filling it) marks nothing begun: the change is
// applied or prepared again, and a file that is not a cut of the expected
// bytes is still refused.
TEST_F(Journal, FilesCutWhileWrittenAreWrittenAgain) {
    struct Case {
        const char* name;
        // The attempt file's bytes, from the whole ones.
        std::string (*attempt)(const std::string& whole);
        // True where load must take the attempt as cut short and offer the intent, false where it
        // must report the entry as damaged.
        bool offered_as_intent;
    } cases[] = {
        {"an empty attempt", [](const std::string&) { return std::string(); }, true},
        {"half an attempt", [](const std::string& w) { return w.substr(0, w.size() / 2); }, true},
        {"an attempt of other bytes", [](const std::string& w) { return std::string(w.size() / 2, 'x'); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directory(folder);
        write_file(folder + "/custom.dic", "alpha\n");
        auto intent = add("1-2-3", "delta");
        // Built from the whole attempt of this very intent, so a cut of it is a true beginning of
        // the expected bytes.
        write_file(journal::attempt_path(folder, "1-2-3")->string(), c.attempt(journal::attempt_bytes(intent.record)));
        auto left = journal::load(folder);
        ASSERT_TRUE(left.has_value());
        ASSERT_EQ(left->size(), 1u);
        auto* found = std::get_if<journal::Intent>(&(*left)[0].entry);
        ASSERT_EQ(found != nullptr, c.offered_as_intent);
        const auto offered = journal::snapshot::of((*left)[0].record());
        if (found) {
            // The cut attempt is left out of the record, so the snapshot shows none, and the apply
            // below accepts it though a file lies there.
            EXPECT_FALSE(offered.attempt);
            ASSERT_TRUE(found->apply_inner(folder, offered).has_value());
            EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\ndelta\n");
            ASSERT_TRUE(journal::Recovery{*found}.dismiss_matching(folder, found->snapshot()).value_or(false));
        } else {
            ASSERT_TRUE((*left)[0].dismiss_matching(folder, offered).value_or(false));
            // Dismissing clears the journal and does not make the change.
            EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\n");
        }
        EXPECT_TRUE(journal_files(folder).empty()) << testing::PrintToString(journal_files(folder));
    }
}

TEST_F(Journal, AnIntentCutWhileWrittenIsPreparedAgain) {
    // A file just created and still empty, and one that ends at byte 20, inside the folder values
    // and before the operation.
    for (std::size_t cut_at : {std::size_t{0}, std::size_t{20}}) {
        SCOPED_TRACE(cut_at);
        // Encoded from the list as it stands, which must not change before the intent is prepared
        // below, since its bytes are compared with these.
        const std::string whole = *journal::encode(source(), Operation::add("delta"));
        const std::string cut = whole.substr(0, cut_at);
        write_file(journal::path(folder, "1-2-3")->string(), cut);
        auto again = journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "delta");
        ASSERT_TRUE(again.has_value()) << again.error().text;
        // The cut file must have been replaced by the whole intent, not returned as it was found.
        EXPECT_EQ(again->record.intent.bytes, whole);
        ASSERT_TRUE(again->apply_inner(folder, again->snapshot()).has_value());
        ASSERT_TRUE(journal::Recovery{*again}.dismiss_matching(folder, again->snapshot()).value_or(false));
        EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\nbeta\ndelta\n");
        // Takes the added word out again so that the next round starts from the same list.
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
    }
    // Other bytes under the id are not a cut of this intent.
    write_file(journal::path(folder, "1-2-3")->string(), "ZQJX");
    EXPECT_FALSE(journal::prepare_add_id(folder, stamp_of(folder), "1-2-3", "delta").has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
