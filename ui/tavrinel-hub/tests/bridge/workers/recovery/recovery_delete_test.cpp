/*
 * Checks that a recovery copy is deleted only if the store still looks as it did when the copy was
 * listed. The tests take a Record from scan, change the folder or hold a lock, then pass the now
 * possibly stale Record to remove. They compare the Removal it returns and look at which files are
 * left. A refused removal must leave the copy and its sidecar as they were, and a later call with
 * the same Record may still succeed.
 */
#include <gtest/gtest.h>

#include "recovery_store.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_io.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recovery_io;
using hub_test::orphan;
using hub_test::write_file;
namespace fs = std::filesystem;

// Gives the store's single record. With a failed scan or another count it notes a test failure and
// returns an empty Record, so the caller runs on without indexing into an empty list.
Record only(const fs::path& store) {
    auto got = scan(store);
    EXPECT_TRUE(got && got->size() == 1);
    return got && got->size() == 1 ? (*got)[0] : Record{};
}

struct Case {
    const char* name;
    const char* sidecar;  // the sidecar at listing time, or null
    // Changes between listing and deletion.
    void (*between)(const fs::path& store, const fs::path& copy);
    Removal result;
    // Whether something still stands under the copy's name; a link counts, even though it is no
    // longer the copy.
    bool copy_after;
    bool sidecar_after;
};

void nothing(const fs::path&, const fs::path&) {}

// A copy that has gone gives AlreadyGone, and a sidecar left unchanged beside it is cleared away
// too. A sidecar that was rewritten gives Changed and stays, even when its copy has gone, since
// its content was not part of the listing.
TEST(RecoveryDeletion, Results) {
    const Case cases[] = {
        {"no sidecar ever", nullptr, nothing, Removal::Removed, false, false},
        {"with its sidecar", "T\n", nothing, Removal::Removed, false, false},
        {"both already removed", "T\n",
         [](const fs::path&, const fs::path& c) {
             fs::remove(c);
             fs::remove(sidecar_of(c));
         },
         Removal::AlreadyGone, false, false},
        {"the copy gone, its sidecar left", "T\n", [](const fs::path&, const fs::path& c) { fs::remove(c); },
         Removal::AlreadyGone, false, false},
        {"taken over under a new name", "T\n",
         [](const fs::path&, const fs::path& c) {
             fs::rename(c, c.parent_path() / "claimed.kzx");
             fs::rename(sidecar_of(c), c.parent_path() / "claimed.txt");
         },
         Removal::AlreadyGone, false, false},
        {"sidecar rewritten", "T\n",
         [](const fs::path&, const fs::path& c) {
             ::usleep(20'000);
             // "U\n" is as long as "T\n", so the size cannot show the rewrite. The pause before it
             // lets the file times move on.
             write_file(sidecar_of(c), "U\n");
         },
         Removal::Changed, true, true},
        {"sidecar written since", nullptr, [](const fs::path&, const fs::path& c) { write_file(sidecar_of(c), "U\n"); },
         Removal::Changed, true, true},
        {"copy rewritten", "T\n",
         [](const fs::path&, const fs::path& c) {
             ::usleep(20'000);
             write_file(c, "other");
         },
         Removal::Changed, true, true},
        {"copy swapped for a link", "T\n",
         [](const fs::path& s, const fs::path& c) {
             // The four bytes of "keep" are measured after the removal, to show that nothing was
             // done to the file behind the link.
             write_file(s / "elsewhere", "keep");
             fs::remove(c);
             fs::create_symlink(s / "elsewhere", c);
         },
         Removal::Busy, true, true},
        {"copy gone, sidecar rewritten", "T\n",
         [](const fs::path&, const fs::path& c) {
             fs::remove(c);
             ::usleep(20'000);
             write_file(sidecar_of(c), "U\n");
         },
         Removal::Changed, false, true},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        fs::path copy = orphan(dir.path(), ".kzx", c.sidecar);
        // A second copy with its own sidecar, which must outlive each case.
        fs::path bystander = orphan(dir.path(), "-9.kzx", "B\n");
        Record r;
        auto all = scan(dir.path()).value();
        // The bystander is listed as well, so the record is picked by its path.
        for (const auto& got : all)
            if (got.copy.path == copy) r = got;
        c.between(dir.path(), copy);
        EXPECT_EQ(remove(dir.path(), r), c.result) << c.name;
        // symlink_status does not follow links, so this looks at the name itself and not at what a
        // link points to.
        EXPECT_EQ(fs::exists(fs::symlink_status(copy)), c.copy_after) << c.name;
        EXPECT_EQ(fs::exists(fs::symlink_status(sidecar_of(copy))), c.sidecar_after) << c.name;
        EXPECT_TRUE(fs::exists(bystander) && fs::exists(sidecar_of(bystander))) << c.name;
        if (fs::exists(dir.path() / "elsewhere")) EXPECT_EQ(fs::file_size(dir.path() / "elsewhere"), 4u) << c.name;
    }
}

TEST(RecoveryDeletion, UnreadableSidecars) {
    tavrinel_testing::TempDir dir;
    // The byte FF never occurs in UTF-8, so the listing cannot read this sidecar as text.
    fs::path copy = orphan(dir.path(), ".kzx", "T\xff\n");
    Record r = only(dir.path());
    ASSERT_EQ(r.description.tag, Description::Tag::Unreadable);
    EXPECT_EQ(remove(dir.path(), r), Removal::Unchecked);
    EXPECT_TRUE(fs::exists(copy));
    // The sidecar is readable now, but r still describes the unreadable one, so the answer moves
    // from Unchecked to Changed and the files stay.
    write_file(sidecar_of(copy), "T\n");
    EXPECT_EQ(remove(dir.path(), r), Removal::Changed);
    EXPECT_TRUE(fs::exists(copy) && fs::exists(sidecar_of(copy)));
}

TEST(RecoveryDeletion, TheStoreLockIsNeverWaitedFor) {
    tavrinel_testing::TempDir dir;
    fs::path copy = orphan(dir.path(), ".kzx", "T\n");
    Record r = only(dir.path());
    {
        // The lock lasts until the end of this block; the same record is then removed without a
        // new listing.
        hub_test::PythonLock held(dir.path() / tavrinel_core::recovery::STORE_LOCK_NAME);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(remove(dir.path(), r), Removal::Busy);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(fs::exists(copy) && fs::exists(sidecar_of(copy)));
    }
    EXPECT_EQ(remove(dir.path(), r), Removal::Removed);
}

TEST(RecoveryDeletion, AnOwnerBackOnItsLease) {
    tavrinel_testing::TempDir dir;
    hub_test::LeaseOwner owner(dir.path(), "T\n");
    // The owner must be dead before the scan, because a live owner's copy is not listed and only()
    // needs one record.
    owner.kill();
    Record r = only(dir.path());
    // The name starts with the three characters "v2-", and the lease after it has 36, the length
    // of a UUID in text form; hence substr(3, 36).
    std::string name = r.copy.path.filename().string();
    // "v2-<lease>-1.kzx": the lease's file is ".lease-<lease>".
    fs::path lease = dir.path() / (".lease-" + name.substr(3, 36));
    ASSERT_TRUE(fs::exists(lease));
    {
        // The record was listed while nobody held the lease. Ownership is looked at again on
        // removal, so a lease taken since then protects the copy.
        hub_test::PythonLock held(lease);
        EXPECT_EQ(remove(dir.path(), r), Removal::Owned);
        EXPECT_TRUE(fs::exists(r.copy.path));
    }
    EXPECT_EQ(remove(dir.path(), r), Removal::Removed);
}

TEST(RecoveryDeletion, RecordsOfAnotherStore) {
    tavrinel_testing::TempDir dir;
    fs::create_directory(dir.path() / "a");
    orphan(dir.path() / "a", ".kzx", "T\n");
    Record r = only(dir.path() / "a");
    fs::create_directory(dir.path() / "b");
    EXPECT_EQ(remove(dir.path() / "b", r), Removal::Unchecked);
    // The store folder replaced by another of the same name.
    fs::rename(dir.path() / "a", dir.path() / "old");
    fs::create_directory(dir.path() / "a");
    // Copies the files directly inside the folder, so names and contents match the listed store.
    // The removal is still refused, so equal names and contents are not enough.
    fs::copy(dir.path() / "old", dir.path() / "a");
    EXPECT_EQ(remove(dir.path() / "a", r), Removal::Changed);
    EXPECT_EQ(fs::directory_iterator(dir.path() / "a") != fs::directory_iterator(), true);
}

TEST(RecoveryDeletion, AStrayFolderWithAPayloadsName) {
    tavrinel_testing::TempDir dir;
    fs::path copy = orphan(dir.path(), ".kzx", "T\n");
    Record r = only(dir.path());
    // This folder is unrelated to the record, yet its payload-like name alone stops the removal
    // with Busy.
    fs::create_directory(dir.path() / "x.xlsx");
    EXPECT_EQ(remove(dir.path(), r), Removal::Busy);
    EXPECT_TRUE(fs::exists(copy) && fs::exists(sidecar_of(copy)));
}

}  // namespace TAVRINEL_FILE_LOCAL
