// A save with history keeps the previous version by linking the old file
// into the history folder; where the folder refuses links it copies and says
// why. Either way the file is read once, and a file changed on disk after it
// was opened is still refused.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "support.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/files/stale_temps.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace fh = tavrinel_ffi::file_history;
namespace sf = tavrinel_ffi::saved_file;
using sf::SavedFile;

// Puts the process-wide test hooks back when a test's scope ends, including the early return of a
// failed ASSERT. Without it a refused link or a hook holding references to dead locals would carry
// over into the next case or test.
struct Reset {
    ~Reset() {
        sf::testing::set_commit_hook(nullptr);
        sf::testing::refuse_links(0);
    }
};

// A failed stat is recorded with EXPECT, since ASSERT can't be used in a function that returns a
// value; the caller therefore runs on with whatever st holds.
struct stat stat_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// A failed listing already fails the test here; the empty vector only lets the caller go on to its
// own size check. The error text is read only when there is no value.
std::vector<fh::Entry> listed(const fs::path& doc) {
    auto r = fh::list(doc);
    EXPECT_TRUE(r) << (r ? "" : r.error().text);
    return r ? *r : std::vector<fh::Entry>{};
}

std::string entry_text(const fs::path& doc, const fh::Entry& entry) {
    auto r = fh::read_entry(fh::directory(doc), entry);
    EXPECT_TRUE(r) << (r ? "" : r.error().text);
    return r ? std::string(r->begin(), r->end()) : "";
}

// Anything in the history folder that is not an entry: a save's leftovers.
std::vector<std::string> leftovers(const fs::path& doc) {
    std::vector<std::string> out;
    // No history folder counts as no leftovers, so the helper also serves saves that were refused
    // before any folder was made.
    if (!fs::exists(fh::directory(doc))) return out;
    for (const std::string& name : names_in(fh::directory(doc))) {
        if (!fh::parse(name, 0)) out.push_back(name);
    }
    return out;
}

// The file's times well in the past, so that only they need telling apart.
void settle(const fs::path& path) {
    struct timespec then[2]{};
    ::clock_gettime(CLOCK_REALTIME, &then[0]);
    // Both times go back one hour, which leaves the change time as the only recent one, as
    // utimensat can't set it.
    then[0].tv_sec -= 3600;
    then[1] = then[0];
    // A failure here returns from settle alone, not from the calling test, which goes on but is
    // still marked failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), then, 0), 0);
    // The change time moves with the call: let it age past the coarse clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

TEST(LinkedHistory, TheEntryIsTheOldFileItselfWithItsBytesAndTheDocumentKeepsItsMode) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "the old version");
    ASSERT_EQ(::chmod(doc.c_str(), 0640), 0);
    // Taken before the save, because afterwards the path names a new inode and the old one can be
    // reached only through the history entry.
    struct stat old = stat_of(doc);
    SavedFile file = SavedFile::read(doc).value().file;
    sf::SaveReport report;
    auto saved = file.write_inner(doc, bytes("the new version, longer"), true, &report);
    ASSERT_TRUE(saved) << saved.error().text;
    EXPECT_EQ(report.history_copied, std::nullopt);
    EXPECT_EQ(read_file(doc), "the new version, longer");
    EXPECT_EQ(mode_of(doc), 0640u);

    auto entries = listed(doc);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entry_text(doc, entries[0]), "the old version");
    struct stat entry = stat_of(fh::directory(doc) / entries[0].name);
    EXPECT_EQ(entry.st_ino, old.st_ino);
    // The old inode has two names while the entry is linked and the document not yet replaced; the
    // rename over the document takes one away. A count of 2 here would mean that the document
    // still shares its file with the history.
    EXPECT_EQ(entry.st_nlink, 1u);
    // The mode belongs to the inode, so the old file goes from 0640 to 0600 as an entry while the
    // new document, a different inode, carries 0640.
    EXPECT_EQ(entry.st_mode & 07777, 0600u);
    EXPECT_EQ(leftovers(doc), std::vector<std::string>{});

    // The next save links the version just written, newest first.
    ASSERT_TRUE(file.write_inner(doc, bytes("third"), true));
    // Both saves went through one SavedFile with no reopening between them, so its version has to
    // follow its own write; otherwise the second save would be refused as a change on disk.
    entries = listed(doc);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entry_text(doc, entries[0]), "the new version, longer");
    EXPECT_EQ(entry_text(doc, entries[1]), "the old version");
}

TEST(LinkedHistory, ADocumentWithAnotherNameIsStillRefusedAndGetsNoEntry) {
    TempDir dir;
    fs::path doc = dir / "report.kzx", other = dir / "elsewhere.kzx";
    write_file(doc, "shared version");
    ASSERT_EQ(::link(doc.c_str(), other.c_str()), 0);
    SavedFile file = SavedFile::read(doc).value().file;
    auto saved = file.write_inner(doc, bytes("new"), true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(read_file(doc), "shared version");
    // Exactly the two names made above: 3 would mean a link left in the history, 1 that the
    // document had been replaced and the names split apart.
    EXPECT_EQ(stat_of(doc).st_nlink, 2u);
    EXPECT_EQ(listed(doc).size(), 0u);
    EXPECT_EQ(leftovers(doc), std::vector<std::string>{});
}

// The state a save leaves when it stops after linking and before its rename: the document has a
// link count of 2, as in the test above, but the second name lies in its own history folder, so
// the save must go through instead of being refused.
TEST(LinkedHistory, AnEntryOrLinkLeftSharingTheDocumentIsUndoneByTheNextSave) {
    for (bool as_entry : {true, false}) {
        SCOPED_TRACE(as_entry ? "entry" : "temporary link");
        TempDir dir;
        fs::path doc = dir / "report.kzx";
        write_file(doc, "current");
        fs::create_directories(fh::directory(doc));
        std::string name = as_entry ? fh::entry_name(1000, std::string(32, 'a'), fh::digest(bytes("current")))
                                    : ".quobrix-save-1-0190a4b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b.tmp";
        ASSERT_EQ(::link(doc.c_str(), (fh::directory(doc) / name).c_str()), 0);
        SavedFile file = SavedFile::read(doc).value().file;
        auto saved = file.write_inner(doc, bytes("next"), true);
        ASSERT_TRUE(saved) << saved.error().text;
        auto entries = listed(doc);
        // One entry, not two: the leftover link and the version this save keeps have the same
        // bytes, and only one of them may remain listed.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entry_text(doc, entries[0]), "current");
        EXPECT_EQ(leftovers(doc), std::vector<std::string>{});
    }
}

TEST(LinkedHistory, ARefusedLinkCopiesTheOldBytesAndTheReportSaysWhy) {
    struct Case {
        int err;
    };
    // The errors taken to mean that a link can't be made here, though a copy still can. The next
    // test uses EIO, which gets no such fallback.
    for (Case c : {Case{EXDEV}, Case{EPERM}, Case{EMLINK}, Case{EOPNOTSUPP}}) {
        SCOPED_TRACE(std::strerror(c.err));
        Reset reset;
        TempDir dir;
        fs::path doc = dir / "report.kzx";
        write_file(doc, "old bytes");
        struct stat old = stat_of(doc);
        SavedFile file = SavedFile::read(doc).value().file;
        sf::testing::refuse_links(c.err);
        sf::SaveReport report;
        auto saved = file.write_inner(doc, bytes("new bytes"), true, &report);
        ASSERT_TRUE(saved) << saved.error().text;
        EXPECT_EQ(read_file(doc), "new bytes");
        ASSERT_TRUE(report.history_copied);
        EXPECT_TRUE(report.history_copied->starts_with(sf::HISTORY_COPIED_TEXT)) << *report.history_copied;
        // Longer than the fixed text, so a reason follows it.
        EXPECT_GT(report.history_copied->size(), std::strlen(sf::HISTORY_COPIED_TEXT));
        auto entries = listed(doc);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entry_text(doc, entries[0]), "old bytes");
        // A different inode proves that the bytes were copied; the entry's text alone would look
        // the same after a link.
        EXPECT_NE(stat_of(fh::directory(doc) / entries[0].name).st_ino, old.st_ino);
        EXPECT_EQ(mode_of(fh::directory(doc) / entries[0].name), 0600u);
        EXPECT_EQ(leftovers(doc), std::vector<std::string>{});

        // A save that links again reports nothing.
        sf::testing::refuse_links(0);
        ASSERT_TRUE(file.write_inner(doc, bytes("newer bytes"), true, &report));
        // The report still held the first save's text when it was passed in again, so an empty
        // value shows that each save resets it.
        EXPECT_EQ(report.history_copied, std::nullopt);
    }
}

TEST(LinkedHistory, ALinkFailingForAnotherReasonFailsTheSaveAndChangesNothing) {
    Reset reset;
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "old bytes");
    SavedFile file = SavedFile::read(doc).value().file;
    auto before = file.version();
    sf::testing::refuse_links(EIO);
    auto saved = file.write_inner(doc, bytes("new bytes"), true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, sf::Error::Kind::Io);
    EXPECT_EQ(read_file(doc), "old bytes");
    // A failed save must leave the version as it was, so that a later attempt is still checked
    // against the file as opened.
    EXPECT_EQ(file.version(), before);
    EXPECT_EQ(listed(doc).size(), 0u);
    EXPECT_EQ(leftovers(doc), std::vector<std::string>{});
}

// Another program changes the file after it was opened: before the save
// (check 0), or between the save's one read and its rename (checks 1, 2).
struct Change {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool refused;
};

const std::vector<Change>& changes() {
    // What decides is the content at the path, not the metadata: the two accepted changes leave
    // the opened bytes there, while the other three alter or remove them.
    static const std::vector<Change> list{
        {"same size rewritten in place", [](const fs::path& p) { write_file(p, "OPENED BYTES"); }, true},
        {"same size, times put back",
         [](const fs::path& p) {
             struct stat st {};
             ::stat(p.c_str(), &st);
             // Both texts are 12 bytes long and the access and modification times are restored
             // below, so size and times show nothing; the change time and the bytes still differ.
             write_file(p, "OPENED bytes");
             struct timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         },
         true},
        {"another file renamed over it",
         [](const fs::path& p) {
             fs::path other = p.parent_path() / "other";
             write_file(other, "opened bytes");  // even with the same bytes: the old inode is not this one
             fs::rename(other, p);
         },
         false},
        {"deleted", [](const fs::path& p) { fs::remove(p); }, true},
        {"times touched only", [](const fs::path& p) { ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), nullptr, 0), 0); },
         false},
    };
    return list;
}

// Runs 2 x 2 x 3 x 5 = 60 combinations, each in a fresh folder, since a change or a save alters
// the document for good.
TEST(LinkedHistory, AFileChangedOnDiskAfterItWasOpenedIsStillRefused) {
    for (bool history : {true, false}) {
        for (bool settled : {true, false}) {
            for (int at_call : {0, 1, 2}) {
                for (const Change& c : changes()) {
                    SCOPED_TRACE(std::string(c.name) + (history ? ", history" : ", no history") +
                                 (settled ? ", settled" : ", fresh") + ", check " + std::to_string(at_call));
                    Reset reset;
                    TempDir dir;
                    fs::path doc = dir / "report.kzx";
                    write_file(doc, "opened bytes");
                    if (settled) settle(doc);
                    SavedFile file = SavedFile::read(doc).value().file;
                    auto before = file.version();
                    if (at_call == 0) c.make(doc);
                    int calls = 0;
                    sf::testing::set_commit_hook([&] {
                        // Fires once, at the hook call numbered at_call. With at_call 0 it never
                        // fires, because calls is already 1 at the first comparison; that change
                        // was made above, before the save.
                        if (++calls == at_call) c.make(doc);
                    });
                    auto saved = file.write_inner(doc, bytes("mine"), history);
                    sf::testing::set_commit_hook(nullptr);
                    if (c.refused) {
                        ASSERT_FALSE(saved);
                        EXPECT_EQ(saved.error().text, sf::FILE_CHANGED_TEXT);
                        EXPECT_EQ(file.version(), before);
                        // A deleted document must stay deleted or at least not hold the refused
                        // bytes; the exists check keeps read_file away from a missing path.
                        EXPECT_NE(fs::exists(doc) ? read_file(doc) : "", "mine");
                    } else {
                        ASSERT_TRUE(saved) << saved.error().text;
                        EXPECT_EQ(read_file(doc), "mine");
                    }
                    // Whatever the history holds reads back as what it names:
                    // no entry shares the inode another program wrote into.
                    for (const fh::Entry& entry : listed(doc)) EXPECT_EQ(entry_text(doc, entry), "opened bytes");
                    EXPECT_EQ(leftovers(doc), std::vector<std::string>{});
                }
            }
        }
    }
}

// Saving identical bytes succeeds without recording a version, and the history folder isn't
// created just because history was asked for.
TEST(LinkedHistory, AnUnchangedSaveAddsNoEntryAndNoFolder) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "same");
    SavedFile file = SavedFile::read(doc).value().file;
    ASSERT_TRUE(file.write_inner(doc, bytes("same"), true));
    EXPECT_FALSE(fs::exists(fh::directory(doc)));
}

}  // namespace TAVRINEL_FILE_LOCAL
