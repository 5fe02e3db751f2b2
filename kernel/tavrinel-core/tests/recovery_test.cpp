/*
 * Exercises the store of autosaved copies: how names are read, how a lease file marks a running
 * owner, and how copies are written within a quota, moved and adopted. Ownership rests on file
 * locks, so several tests fork a child that takes a lock or lease and is then killed, which frees
 * the lock. Platform subclasses replace single operations to fake sizes, lose races or fail
 * writes. The last two tests repeat a write and a release with a fault at each platform call in
 * turn and check what is left on disk. Each fixture test works in its own temporary folder.
 */
#include "tavrinel-core/recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "fault_platform.h"
#include "support.h"
#include "tavrinel-core/atomic_file.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fp = tavrinel_file_platform;
using namespace tavrinel_core::recovery;
using fp::IoKind;
using test_support::TempDir;

// A well-formed id for which no test here creates a lease file, so copies named after it have no
// living owner.
constexpr char SOME_ID[] = "0190c3a2-5b7e-7f01-8a2c-3d4e5f607182";

// A child process that runs `body` and then waits to be killed; the parent
// continues once the child reports it is ready.
class Holder {
  public:
    // The body runs in the child, so locks it takes belong to that process. One byte comes back
    // through the pipe: 1 for success, 0 for failure. If the child dies before writing, the read
    // returns nothing and ready() stays false.
    explicit Holder(const std::function<bool()>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            char ok = body() ? '1' : '0';
            if (write(fds[1], &ok, 1) != 1) _exit(2);
            // The child must not return from here, or it would run the rest of the test a second
            // time.
            for (;;) pause();
        }
        // The parent gives up its own write end first; while that is open, the read below would
        // wait forever for a child that died without writing.
        close(fds[1]);
        char ok = 0;
        ready_ = read(fds[0], &ok, 1) == 1 && ok == '1';
        close(fds[0]);
    }
    ~Holder() { kill(); }
    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    // Waits for the child to be gone, so its locks are released when this returns. A second call,
    // such as the destructor's after an explicit one, does nothing.
    void kill() {
        // Also covers a failed fork, which leaves -1 here: kill with -1 would signal every process
        // this user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

class RecoveryStore : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with an
    // empty folder path.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    std::string file(const std::string& name, const std::string& content = "x") {
        std::string path = dir / name;
        test_support::write_file(path, content);
        return path;
    }
    TempDir dir;
};

// Two name forms are accepted. The newer is v2-, a 36-character id, a hyphen and at least one more
// byte; the older starts with a process number, with claimed- allowed before it. The number must
// fit 32 bits: 4294967295 passes, 4294967296 doesn't. An .xlsx name counts only with -vizaza
// before the extension, and a leading folder is ignored.
TEST(RecoveryNames, Kinds) {
    std::string v2 = std::string("v2-") + SOME_ID;
    struct Case {
        std::string name;
        std::optional<CopyKind> kind;
    } cases[] = {
        {v2 + "-3.kzx", CopyKind::Text},
        {v2 + "-3-vizaza.xlsx", CopyKind::Vizaza},
        {v2 + "-" + SOME_ID + ".kzx", CopyKind::Text},
        {"/store/" + v2 + "-3.kzx", CopyKind::Text},
        {v2 + ".kzx", std::nullopt},
        {v2 + "-.kzx", std::nullopt},  // the stem needs one byte after the hyphen
        {v2 + "x3.kzx", std::nullopt},
        {"v2-0190c3a2-5b7e-7f01-8a2c-3d4e5f60718g-3.kzx", std::nullopt},
        {"4312-1.kzx", CopyKind::Text},
        {"claimed-4312-1.kzx", CopyKind::Text},
        {"4312.kzx", CopyKind::Text},
        {"+4312-1-vizaza.xlsx", CopyKind::Vizaza},
        {"a-1.kzx", std::nullopt},
        {"4294967296-1.kzx", std::nullopt},
        {"4294967295-1.kzx", CopyKind::Text},
        {"-vizaza.xlsx", std::nullopt},
        {"claimed-.kzx", std::nullopt},
        {"4312-1.xlsx", std::nullopt},
        {"4312-1.txt", std::nullopt},
        {"43\xff-1.kzx", std::nullopt},  // not UTF-8
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kind(c.name), c.kind) << c.name;
}

// Only the last extension is replaced, and -vizaza stays, so a text copy and a vizaza copy with
// the same number get different sidecars. A dot at the start of a name begins no extension, which
// is why .hidden has .txt added.
TEST(RecoveryNames, Sidecars) {
    struct Case {
        std::string path, sidecar;
    } cases[] = {
        {"/s/v2-x-3.kzx", "/s/v2-x-3.txt"},
        {"/s/v2-x-3-vizaza.xlsx", "/s/v2-x-3-vizaza.txt"},
        {"/s/plain", "/s/plain.txt"},
        {"/s/.hidden", "/s/.hidden.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(sidecar_path(c.path), c.sidecar);
}

TEST(RecoveryNames, UserNotices) {
    struct Case {
        fp::IoError error;
        std::optional<std::string> notice;
    } cases[] = {
        {{IoKind::WouldBlock, BUSY_TEXT}, BUSY_NOTICE},
        {{IoKind::QuotaExceeded, "any text"}, QUOTA_NOTICE},
        // The text decides nothing: an error that only mentions the quota is no quota error.
        {{IoKind::Other, "… / recovery quota exceeded"}, std::nullopt},
        {{IoKind::PermissionDenied, "Permission denied (os error 13)", 13}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(user_notice(c.error), c.notice) << c.error.text;
}

TEST_F(RecoveryStore, LeaseRegistersAndNamesItsCopies) {
    auto lease = Lease::create(dir.path());
    ASSERT_TRUE(lease.has_value()) << lease.error().text;
    // The file holds exactly the id that its name carries; pruning later compares the two.
    EXPECT_EQ(test_support::read_file(dir / (".lease-" + lease->id())), lease->id());
    EXPECT_TRUE(lease->registered());
    EXPECT_EQ(lease->copy_path(CopyKind::Text, 7), dir / ("v2-" + lease->id() + "-7.kzx"));
    EXPECT_EQ(lease->copy_path(CopyKind::Vizaza, 0), dir / ("v2-" + lease->id() + "-0-vizaza.xlsx"));
    std::string claim = lease->claim_path(CopyKind::Text);
    EXPECT_EQ(kind(claim), CopyKind::Text);
    // Where copy_path puts a number, a claim has 36 more characters, the length of an id; the last
    // 4 are .kzx. That is the third form in the table of kinds.
    EXPECT_EQ(claim.size(), (dir / ("v2-" + lease->id() + "-")).size() + 36 + 4);

    // The lease file itself is no payload, so a new lease starts without any.
    EXPECT_FALSE(*lease->has_payloads());
    file("v2-" + lease->id() + "-1.kzx");
    EXPECT_TRUE(*lease->has_payloads());
}

TEST_F(RecoveryStore, RegisteredFollowsTheLeaseFile) {
    auto lease = Lease::create(dir.path());
    ASSERT_TRUE(lease.has_value());
    std::string path = dir / (".lease-" + lease->id());
    Lease copy = *lease;  // a second holder of the same lease
    std::filesystem::remove(path);
    EXPECT_FALSE(copy.registered());
    // Name and content match again, so this shows that registered() compares the file's identity
    // with that of the file the lease created.
    test_support::write_file(path, lease->id());  // same name and content, another file
    EXPECT_FALSE(lease->registered());
}

// Kept for the life of a holder child.
template <class T>
bool keep(std::expected<T, fp::IoError> value) {
    // Static, so the value outlives the body that made it; otherwise the lock would be released as
    // soon as the lambda returned, with the child still waiting. The shared pointers let the
    // vector grow without moving the values.
    static std::vector<std::shared_ptr<T>> kept;
    if (!value) return false;
    kept.push_back(std::make_shared<T>(std::move(*value)));
    return true;
}

TEST_F(RecoveryStore, SecondProcessGetsTheBusyErrorAtOnce) {
    Holder holder([&] { return keep(store_lock(dir.path())); });
    ASSERT_TRUE(holder.ready());
    // Timed because a refused lock must come back at once; a call that waited for the holder would
    // hang here, as the holder never lets go by itself.
    auto start = std::chrono::steady_clock::now();
    auto lease = Lease::create(dir.path());
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(lease.has_value());
    EXPECT_EQ(lease.error().kind, IoKind::WouldBlock);
    EXPECT_EQ(lease.error().text, BUSY_TEXT);
    EXPECT_LT(waited, std::chrono::seconds(1));
    EXPECT_EQ(user_notice(lease.error()), std::optional<std::string>(BUSY_NOTICE));

    // One byte in an empty store is far within the limits, so only the lock can be the reason for
    // the refusal.
    auto quota =
        with_quota(dir / "4312.kzx", 1, QUOTA_BYTES, QUOTA_FILES, [] { return std::expected<void, fp::IoError>{}; });
    ASSERT_FALSE(quota.has_value());
    EXPECT_EQ(quota.error().text, BUSY_TEXT);
    auto pruned = prune_unused_leases(dir.path());
    ASSERT_FALSE(pruned.has_value());
    EXPECT_EQ(pruned.error().text, BUSY_TEXT);

    holder.kill();  // the system releases the lock of a killed process
    EXPECT_TRUE(Lease::create(dir.path()).has_value());
}

// Traditional POSIX record locks belong to the process: a second attempt from the same process
// would succeed, and closing its handle would drop the first lock. Both halves of this test would
// fail with them.
TEST_F(RecoveryStore, StoreLockIsAlsoHeldAgainstThisProcessesOtherHandles) {
    auto first = store_lock(dir.path());
    ASSERT_TRUE(first.has_value());
    auto second = store_lock(dir.path());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().text, BUSY_TEXT);
    // The refused attempt closed its handle; the first lock must still hold.
    int code = test_support::in_child([&] { return store_lock(dir.path()).has_value() ? 1 : 0; });
    // The child exits with 0 when it was refused the lock.
    EXPECT_EQ(code, 0);
}

// Follows a copy through its owner's death: a child writes it under its own lease, the parent sees
// it as taken, kills the child, claims the copy under a lease of its own and finally prunes the
// dead lease.
TEST_F(RecoveryStore, KilledLeaseHoldersCopiesAreAdoptedWithRelease) {
    std::string copy;
    // The lease id is made in the child, so the parent can learn the copy's path only through this
    // second pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Holder holder([&] {
        auto lease = Lease::create(dir.path());
        if (!lease) return false;
        std::string path = lease->copy_path(CopyKind::Text, 1);
        // The 8 is the length of the text autosave. Copy and sidecar are both written inside the
        // callback, while with_quota holds the store lock.
        auto written = with_quota(path, 8, QUOTA_BYTES, QUOTA_FILES, [&] {
            auto r = tavrinel_core::atomic_file::write_atomic(path, std::string_view("autosave"));
            if (r)
                r = tavrinel_core::atomic_file::write_atomic(sidecar_path(path),
                                                             std::string_view("Report\n/home/report.kzx"));
            return r;
        });
        // Nobody reads yet, because the parent is still waiting for the ready byte; the short path
        // fits in the pipe's buffer, so the write doesn't block.
        if (write(fds[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) return false;
        // The lease moves into the child's static storage, which keeps its lock until the kill.
        return written.has_value() && keep(std::expected<Lease, fp::IoError>(std::move(*lease)));
    });
    close(fds[1]);
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    ASSERT_TRUE(holder.ready());
    copy.assign(buffer, static_cast<std::size_t>(n));

    EXPECT_FALSE(available(copy));
    // Python probes the lease as another process would.
    std::string lease_path = dir / (".lease-" + copy.substr(dir.path().size() + 4, 36));
    // Packs a struct flock as 64-bit Linux lays it out: a write lock from offset 0 with length 0,
    // meaning the whole file, and process number 0, which the OFD commands require. The lease path
    // was built from the copy's: after the folder, one slash and v2- take 4 characters, and the
    // next 36 are the id.
    std::string probe =
        "import fcntl, os, struct, sys\n"
        "fd = os.open(sys.argv[1], os.O_RDWR)\n"
        "try:\n"
        "    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack('hhqqi4x', fcntl.F_WRLCK, 0, 0, 0, 0))\n"
        "    print('free')\n"
        "except BlockingIOError:\n"
        "    print('held')\n";
    EXPECT_EQ(test_support::run("/usr/bin/python3 -c \"" + probe + "\" '" + lease_path + "'"), "held\n");

    auto mine = Lease::create(dir.path());  // prunes, but the dead lease still has a copy
    ASSERT_TRUE(mine.has_value());
    holder.kill();
    EXPECT_EQ(test_support::run("/usr/bin/python3 -c \"" + probe + "\" '" + lease_path + "'"), "free\n");
    EXPECT_TRUE(available(copy));
    EXPECT_FALSE(available(mine->copy_path(CopyKind::Text, 1)));  // no such file

    // The new name carries this process's own lease id, so the copy stays protected after the
    // move.
    std::string claimed = mine->claim_path(CopyKind::Text);
    ASSERT_TRUE(release(copy, claimed, "Report\n/home/report.kzx").has_value());
    EXPECT_EQ(test_support::read_file(claimed), "autosave");
    EXPECT_EQ(test_support::read_file(sidecar_path(claimed)), "Report\n/home/report.kzx");
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(sidecar_path(copy)));
    EXPECT_FALSE(available(claimed));  // now ours, and we are alive
    EXPECT_TRUE(*mine->has_payloads());

    // Nothing names the dead lease any more.
    EXPECT_EQ(prune_unused_leases(dir.path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(lease_path));
    EXPECT_TRUE(mine->registered());
}

TEST_F(RecoveryStore, AvailabilityOfCopies) {
    auto live = Lease::create(dir.path());
    ASSERT_TRUE(live.has_value());
    // A child that has exited gives a process number that was real and is no longer running.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Needed before the number is used: until it is waited for, an exited child still exists as a
    // zombie and would look alive.
    waitpid(dead, nullptr, 0);
    std::string me = std::to_string(getpid());
    std::filesystem::create_directory(dir / "4312-9.kzx");
    // The link's target is written by the row before its own, so by then it points to a regular
    // file and is refused for being a link.
    std::filesystem::create_symlink(dir / "0-1.kzx", dir / "0-2.kzx");
    struct Case {
        std::string name;
        bool available;
    } cases[] = {
        {std::string("v2-") + SOME_ID + "-1.kzx", true},  // no lease file at all
        {"v2-" + live->id() + "-1.kzx", false},           // locked by this very process
        {"0-1.kzx", true},                                // process number 0: never asked
        {"0-2.kzx", false},                               // a link
        {me + "-1.kzx", false},
        {"claimed-" + me + "-1-vizaza.xlsx", false},
        {me + ".kzx", false},
        {std::to_string(dead) + "-1.kzx", true},
        {"4312-9.kzx", false},  // a folder
        {"notes.kzx", false},   // not a copy name
    };
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        // symlink_status looks at the entry itself, so the folder and the link made above are left
        // as they are and the remaining names become small files.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path))) test_support::write_file(path, "x");
        EXPECT_EQ(available(path), c.available) << c.name;
    }
    // Upper-case ids name the same lease, as they would on a case-insensitive system.
    std::string upper = live->id();
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The lease file's name has the id in lower case. If the id from the copy's name were used
    // unchanged, a case-sensitive file system would find no lease and the copy would look free.
    EXPECT_FALSE(available(file("v2-" + upper + "-1.kzx")));
}

// One state of the store for pruning. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores; make builds the state for an id chosen by the test.
struct PruneCase {
    const char* name;
    std::function<void(const TempDir&, const std::string& id)> make;
    bool pruned;
};

// The framework finds this by its name and uses it to show a parameter; without it the struct
// would be printed as raw bytes.
void PrintTo(const PruneCase& c, std::ostream* os) {
    *os << c.name;
}

class Pruning : public RecoveryStore, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(Pruning, RemovesOnlyUnusedLeases) {
    // A fresh id that no process has a lease for, so whatever keeps the file must come from the
    // case's files and not from a lock.
    std::string id = tavrinel_core::id::Uuid::v7().to_string();
    GetParam().make(dir, id);
    auto lease_path = dir / (".lease-" + id);
    auto count = prune_unused_leases(dir.path());
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, GetParam().pruned ? 1u : 0u);
    // Looks at the entry and not through it, so a link counts by its own presence.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(lease_path)), !GetParam().pruned);
}

// An unlocked lease file goes only if it is a regular file, holds its own id or nothing, and no
// copy carries its id. Empty is allowed because a crash between creating and writing the file
// leaves it so; any other content, even the id with a newline added, keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pruning,
    ::testing::Values(
        PruneCase{"dead_and_unused",
                  [](const TempDir& d, const std::string& id) { test_support::write_file(d / (".lease-" + id), id); },
                  true},
        PruneCase{"content_differs",
                  [](const TempDir& d, const std::string& id) {
                      test_support::write_file(d / (".lease-" + id), "someone else's");
                  },
                  false},
        PruneCase{
            "content_longer",
            [](const TempDir& d, const std::string& id) { test_support::write_file(d / (".lease-" + id), id + "\n"); },
            false},
        PruneCase{"empty_after_a_crash",
                  [](const TempDir& d, const std::string& id) { test_support::write_file(d / (".lease-" + id), ""); },
                  true},
        PruneCase{"named_by_a_copy",
                  [](const TempDir& d, const std::string& id) {
                      test_support::write_file(d / (".lease-" + id), id);
                      // A copy of either kind protects the lease; this case uses the vizaza form.
                      test_support::write_file(d / ("v2-" + id + "-1-vizaza.xlsx"), "x");
                  },
                  false},
        PruneCase{"named_by_a_sidecar_only",
                  [](const TempDir& d, const std::string& id) {
                      test_support::write_file(d / (".lease-" + id), id);
                      // The sidecar's .txt name is no copy name, so a sidecar without its copy
                      // doesn't keep the lease.
                      test_support::write_file(d / ("v2-" + id + "-1.txt"), "x");
                  },
                  true},
        PruneCase{
            "a_folder",
            [](const TempDir& d, const std::string& id) { std::filesystem::create_directory(d / (".lease-" + id)); },
            false},
        PruneCase{"a_link",
                  [](const TempDir& d, const std::string& id) {
                      // The target holds the right id, so the link alone is what keeps this entry
                      // from being pruned.
                      test_support::write_file(d / "target", id);
                      std::filesystem::create_symlink(d / "target", d / (".lease-" + id));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryStore, LiveLeaseIsNeverPruned) {
    Holder holder([&] { return keep(Lease::create(dir.path())); });
    ASSERT_TRUE(holder.ready());
    // An expected equals a plain number only when it holds a value, so an error from pruning fails
    // this check too.
    EXPECT_EQ(prune_unused_leases(dir.path()), 0u);
    holder.kill();
    EXPECT_EQ(prune_unused_leases(dir.path()), 1u);  // the next registration's pruning would do the same
}

// Directory listings with sizes of our choosing.
class FakeSizes : public fp::Platform {
  public:
    // Names and sizes of files that don't exist on disk, which allows totals near the 64-bit
    // limit.
    std::map<std::string, std::uint64_t> sizes;
    std::expected<std::vector<std::string>, fp::IoError> list_directory(const std::string& path) const override {
        auto names = Platform::list_directory(path);
        // The invented names are added to the folder's real entries, so files such as the lock
        // still appear.
        for (auto& [name, size] : sizes) names->push_back(name);
        return names;
    }
    std::expected<fp::EntryInfo, fp::IoError> entry_info(const std::string& path) const override {
        for (auto& [name, size] : sizes) {
            // The slash keeps 1.kzx from also matching a path that ends in 11.kzx.
            if (path.ends_with("/" + name)) return fp::EntryInfo{false, false, true, size};
        }
        return Platform::entry_info(path);
    }
};

// The new total is the old one minus the copy being replaced plus the new size. 90 + 20 = 110
// breaks the limit of 100, while 90 + 10 just meets it. Above the limit a shrinking copy still
// passes: 550 becomes 540 when 50 is replaced by 40, but growing it to 60 is refused. Replacing
// adds no file, so it works at the file limit. A sum past 64 bits is an error of its own, not a
// wrapped small number.
TEST_F(RecoveryStore, QuotaCases) {
    struct Case {
        const char* what;
        std::map<std::string, std::uint64_t> store;
        std::string copy;
        std::uint64_t size, bytes, files;
        std::string error;  // empty: allowed
    } cases[] = {
        {"fits", {{"1.kzx", 10}}, "2.kzx", 5, 100, 256, ""},
        {"bytes exceeded", {{"1.kzx", 90}}, "2.kzx", 20, 100, 256, "quota"},
        {"exactly at the byte limit", {{"1.kzx", 90}}, "2.kzx", 10, 100, 256, ""},
        {"shrinking above the limit", {{"1.kzx", 500}, {"2.kzx", 50}}, "2.kzx", 40, 100, 256, ""},
        {"growing above the limit", {{"1.kzx", 500}, {"2.kzx", 50}}, "2.kzx", 60, 100, 256, "quota"},
        {"files exceeded", {{"1.kzx", 1}, {"2-vizaza.xlsx", 1}}, "3.kzx", 1, 100, 2, "quota"},
        {"replacing at the file limit", {{"1.kzx", 1}, {"2-vizaza.xlsx", 1}}, "1.kzx", 1, 100, 2, ""},
        {"other files not counted", {{"1.kzx", 1}, {"1.txt", 1000}, {".kzx", 1000}}, "3.kzx", 1, 100, 2, ""},
        {"total overflows", {{"1.kzx", ~0ULL}, {"2.kzx", 1}}, "3.kzx", 1, 100, 256, SIZE_OVERFLOW_TEXT},
        {"new total overflows", {{"1.kzx", ~0ULL - 1}}, "3.kzx", 5, 100, 256, SIZE_OVERFLOW_TEXT},
    };
    for (const Case& c : cases) {
        FakeSizes fake;
        fake.sizes = c.store;
        bool ran = false;
        auto r = with_quota(
            dir / c.copy, c.size, c.bytes, c.files,
            [&] {
                ran = true;
                return std::expected<void, fp::IoError>{};
            },
            fake);
        // The callback must run exactly when the write is allowed; a refusal has to come before
        // anything is written.
        EXPECT_EQ(ran, c.error.empty()) << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << c.what;
        } else {
            ASSERT_FALSE(r.has_value()) << c.what;
            EXPECT_EQ(r.error().kind, c.error == "quota" ? IoKind::QuotaExceeded : IoKind::Other) << c.what;
            // The message repeats the limits passed to the call, so it is built from the row's
            // numbers.
            std::string expected = c.error == "quota"
                                       ? "Лимит автокопий: " + std::to_string(c.bytes) + " байт / " +
                                             std::to_string(c.files) +
                                             " файлов. Сохраните документ вручную или освободите место в "
                                             "Vav; существующие копии сохранены / recovery quota exceeded"
                                       : c.error;
            EXPECT_EQ(r.error().text, expected) << c.what;
        }
    }
}

TEST_F(RecoveryStore, QuotaAtTheServicesLimitsWithRealFiles) {
    // Fills the store to its limit of 256 files. They are empty, so the byte limit plays no part:
    // replacing 7.kzx leaves 256, while new.kzx would be the 257th.
    for (int i = 0; i < 256; ++i) file(std::to_string(i) + ".kzx", "");
    auto ok = [] { return std::expected<void, fp::IoError>{}; };
    EXPECT_TRUE(with_quota(dir / "7.kzx", 10, QUOTA_BYTES, QUOTA_FILES, ok).has_value());
    auto r = with_quota(dir / "new.kzx", 10, QUOTA_BYTES, QUOTA_FILES, ok);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text,
              "Лимит автокопий: 1073741824 байт / 256 файлов. Сохраните документ вручную или освободите место в Vav; "
              "существующие копии сохранены / recovery quota exceeded");
    EXPECT_EQ(user_notice(r.error()), std::optional<std::string>(QUOTA_NOTICE));
}

TEST_F(RecoveryStore, NonRegularPayloads) {
    auto ok = [] { return std::expected<void, fp::IoError>{}; };
    std::filesystem::create_directory(dir / "stray.kzx");
    std::filesystem::create_symlink("/etc/passwd", dir / "link.xlsx");
    // A stray entry elsewhere in the store is not counted and does not block autosave.
    EXPECT_TRUE(with_quota(dir / "1.kzx", 10, QUOTA_BYTES, QUOTA_FILES, ok).has_value());
    // The same entries do block a write when they are its own destination, and the link is refused
    // although its target is a regular file.
    for (const char* name : {"stray.kzx", "link.xlsx"}) {
        auto r = with_quota(dir / name, 10, QUOTA_BYTES, QUOTA_FILES, ok);
        ASSERT_FALSE(r.has_value()) << name;
        EXPECT_EQ(r.error().text, NON_REGULAR_PAYLOAD_TEXT);
    }
}

TEST_F(RecoveryStore, MoveRefusesToOverwrite) {
    std::string old_copy = file("4312-1.kzx", "old copy");
    // Either name being taken stops the move, the copy's or its sidecar's. The file is removed at
    // the end of each round, so the second round tests the sidecar's name alone.
    for (const char* taken : {"4312-2.kzx", "4312-2.txt"}) {
        std::string existing = file(taken, "keep me");
        auto r = move_copy(old_copy, dir / "4312-2.kzx", "side");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, IoKind::AlreadyExists);
        EXPECT_EQ(r.error().text, DESTINATION_EXISTS_TEXT);
        EXPECT_EQ(test_support::read_file(existing), "keep me");
        std::filesystem::remove(existing);
    }
    // A copy appearing after the check is not replaced by the rename either.
    struct Late : fp::Platform {
        std::string appear;
        std::expected<void, fp::IoError> rename_no_replace(const std::string& from,
                                                           const std::string& to) const override {
            // Creates the destination just before the real rename, after the check for existing
            // names has passed, so the rename itself has to refuse.
            test_support::write_file(appear, "arrived meanwhile");
            return Platform::rename_no_replace(from, to);
        }
    } late;
    late.appear = dir / "4312-2.kzx";
    auto r = move_copy(old_copy, late.appear, "side", late);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::AlreadyExists);
    EXPECT_EQ(test_support::read_file(late.appear), "arrived meanwhile");
    EXPECT_EQ(test_support::read_file(old_copy), "old copy");
    // The sidecar is written before the copy is renamed, so a move that fails at the rename must
    // take it back. Left behind, it would block a later move to this name.
    EXPECT_FALSE(std::filesystem::exists(dir / "4312-2.txt"));
}

TEST_F(RecoveryStore, ReleaseStaysInItsFolder) {
    std::filesystem::create_directory(dir / "other");
    struct Spy : fp::Platform {
        mutable int opens = 0;
        std::expected<fp::File, fp::IoError> open_or_create(const std::string& p, bool n) const override {
            ++opens;
            return Platform::open_or_create(p, n);
        }
    } spy;
    // The source / has no file name and so no folder to work in, and an empty destination lies in
    // no folder that matches the source's.
    struct Case {
        std::string from, to, error;
    } cases[] = {
        {dir / "1.kzx", dir / "other/1.kzx", OTHER_DIRECTORY_TEXT},
        {"/", dir / "1.kzx", MISSING_DIRECTORY_TEXT},
        {dir / "1.kzx", "", OTHER_DIRECTORY_TEXT},
    };
    for (const Case& c : cases) {
        auto r = release(c.from, c.to, "", spy);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().text, c.error);
    }
    EXPECT_EQ(spy.opens, 0);  // refused before the store lock
    file("1.kzx", "copy");
    // Folders are compared by where they lead and not by spelling, so the extra dot in the path is
    // still the same folder.
    EXPECT_TRUE(release(dir / "1.kzx", dir.path() + "/./2.kzx", "side").has_value());
    EXPECT_EQ(test_support::read_file(dir / "2.kzx"), "copy");
}

TEST_F(RecoveryStore, StoreLockNameMustBeARegularFile) {
    std::filesystem::create_directory(dir / STORE_LOCK_NAME);
    auto r = store_lock(dir.path());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::Other);
    EXPECT_EQ(r.error().text, NOT_REGULAR_LOCK_TEXT);
    std::filesystem::remove(dir / STORE_LOCK_NAME);
    std::filesystem::create_symlink(dir / "elsewhere", dir / STORE_LOCK_NAME);
    EXPECT_EQ(store_lock(dir.path()).error().text, NOT_REGULAR_LOCK_TEXT);
    // The link pointed to nothing; an open that followed it with permission to create would have
    // made this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

TEST_F(RecoveryStore, FailedRegistrationLeavesNoLeaseFile) {
    // Creating the lease file still works and only the write fails, so registration has a file to
    // take away again.
    struct WriteFails : fp::Platform {
        std::expected<void, fp::IoError> write_all(const fp::File&, std::string_view) const override {
            return std::unexpected(fp::os_error(ENOSPC));
        }
    } full;
    auto r = Lease::create(dir.path(), full);
    ASSERT_FALSE(r.has_value());
    // The system's error number must come through unchanged by the cleanup.
    EXPECT_EQ(r.error().os_code, ENOSPC);
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(e.path().filename().string().starts_with(LEASE_PREFIX)) << e.path();
    }
}

// The store's writes, moves and releases under a failure or a kill at each
// platform call in turn. Whatever step it stops at, the copy is whole at
// exactly one of its two names, a copy at its new name has its whole new
// sidecar, a failure leaves no temporary file, and the store lock is free
// again for the next process.
class RecoverySteps : public RecoveryStore {
  protected:
    std::string copy() const { return dir / ("v2-" + std::string(SOME_ID) + "-1.kzx"); }
    std::string claimed() const { return dir / ("v2-" + std::string(SOME_ID) + "-2.kzx"); }

    // Empties the folder, including the lock file and the remains of the last round, so that each
    // step number meets the same sequence of calls.
    void reset(bool with_copy) {
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
        if (!with_copy) return;
        test_support::write_file(copy(), "autosave");
        test_support::write_file(sidecar_path(copy()), "Report\n/old/report.kzx");
    }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with(tavrinel_core::atomic_file::TEMP_PREFIX))
                out.push_back(e.path());
        return out;
    }
    // The write of a new copy and its sidecar within the quota.
    std::expected<void, fp::IoError> write_copy(const fp::Platform& p) const {
        std::string path = copy();
        return with_quota(
            path, 8, QUOTA_BYTES, QUOTA_FILES,
            [&] {
                auto r = tavrinel_core::atomic_file::write_atomic(path, std::string_view("autosave"), p);
                // The sidecar follows only after the copy is in place, so a stop in between leaves
                // a copy without a sidecar.
                if (r) r = tavrinel_core::atomic_file::write_atomic(sidecar_path(path), std::string_view("Report"), p);
                return r;
            },
            p);
    }
    std::expected<void, fp::IoError> release_copy(const fp::Platform& p) const {
        return release(copy(), claimed(), "Report\n/new/report.kzx", p);
    }
    // After a stopped write, neither file has to exist yet, but one that does must be complete.
    // After a stopped release, the copy must stand under exactly one name, and its sidecar is
    // checked only under the new one, where it must be the new text. The lock is tried with the
    // real platform, so no fault can spoil the check itself.
    void expect_whole(bool wrote, const std::string& what) const {
        namespace fs = std::filesystem;
        if (wrote) {
            if (fs::exists(copy())) EXPECT_EQ(test_support::read_file(copy()), "autosave") << what;
            if (fs::exists(sidecar_path(copy())))
                EXPECT_EQ(test_support::read_file(sidecar_path(copy())), "Report") << what;
        } else {
            EXPECT_NE(fs::exists(copy()), fs::exists(claimed())) << what;
            std::string at = fs::exists(copy()) ? copy() : claimed();
            EXPECT_EQ(test_support::read_file(at), "autosave") << what;
            if (at == claimed())
                EXPECT_EQ(test_support::read_file(sidecar_path(claimed())), "Report\n/new/report.kzx") << what;
        }
        EXPECT_TRUE(store_lock(dir.path()).has_value()) << what;
    }
};

TEST_F(RecoverySteps, FailureAtAnyStepOfAWriteOrARelease) {
    for (bool wrote : {true, false}) {
        int failed = 0;
        // The loop has no fixed end, since the number of calls is not known here. If an operation
        // makes 20 calls, round 21 succeeds with the counter at 20, below 21, and leaves the loop.
        for (int fail_at = 1;; ++fail_at) {
            reset(!wrote);
            test_support::FaultPlatform faults;
            faults.fail_at = fail_at;
            auto r = wrote ? write_copy(faults) : release_copy(faults);
            std::string what = std::string(wrote ? "write" : "release") + ", step " + std::to_string(fail_at);
            expect_whole(wrote, what);
            EXPECT_TRUE(temporaries().empty()) << what;
            if (r.has_value()) {
                if (faults.calls < fail_at) break;  // every step has failed once
                continue;  // a failure the operation may shrug off (an old sidecar left behind)
            }
            ++failed;
            // The caller must receive the first error, not one from the cleanup that follows it.
            EXPECT_NE(r.error().text.find("injected"), std::string::npos) << what << ": " << r.error().text;
        }
        // Guards against a loop that ends early because the operation hardly used the platform,
        // which would let the test pass with little checked.
        EXPECT_GT(failed, 4) << wrote;
        // The last round ran without a fault, so the folder now shows the finished result.
        if (wrote)
            EXPECT_EQ(test_support::read_file(copy()), "autosave");
        else
            EXPECT_FALSE(std::filesystem::exists(copy()));
    }
}

TEST_F(RecoverySteps, KillAtAnyStepOfAWriteOrARelease) {
    for (bool wrote : {true, false}) {
        int killed = 0;
        for (int kill_at = 1;; ++kill_at) {
            reset(!wrote);
            // The platform is made inside the child, so its counter starts anew and the kill ends
            // only that process.
            int code = test_support::in_child([&] {
                test_support::FaultPlatform faults;
                faults.kill_at = kill_at;
                return (wrote ? write_copy(faults) : release_copy(faults)).has_value() ? 0 : 1;
            });
            std::string what = std::string(wrote ? "write" : "release") + ", step " + std::to_string(kill_at);
            expect_whole(wrote, what);
            // A killed process can't clean up after itself, so unlike after a failure, leftover
            // temporary files are accepted here and simply removed.
            for (const std::string& t : temporaries()) std::filesystem::remove(t);
            // in_child reports death by a signal as 128 plus its number, here 128 + 9 = 137. Any
            // other code means the operation ran to its end without reaching the chosen call, and
            // then it must have succeeded.
            if (code != 128 + SIGKILL) {
                EXPECT_EQ(code, 0) << what;
                break;
            }
            ++killed;
        }
        EXPECT_GT(killed, 4) << wrote;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
