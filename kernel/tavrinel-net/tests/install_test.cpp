// An install and a rollback over a whole installation, as the helper runs
// them: staged from a package, applied, killed at any point of the work,
// with the installation and the updates folder on one file system or on two.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kill_at.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

void write(const fs::path& p, const std::string& text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(p, mode);
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every path under `root` with its kind, its executable bit and its content.
std::string listing(const fs::path& root) {
    std::vector<std::string> lines;
    auto line_of = [&](const fs::path& path, const fs::file_status& status) {
        std::string line = path == root ? path.filename().string() : fs::relative(path, root).string();
        if (fs::is_directory(status)) return line + "/";
        const bool exec = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        return line + (exec ? " x " : " - ") + read(path);
    };
    std::error_code e;
    const auto top = fs::symlink_status(root, e);
    if (e || !fs::exists(top)) return "(none)";
    if (!fs::is_directory(top)) return line_of(root, top) + "\n";
    for (const auto& entry : fs::recursive_directory_iterator(root))
        lines.push_back(line_of(entry.path(), entry.symlink_status()));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// A release: a program file, two folders of data; "2.0" adds a folder.
void make_release(const fs::path& root, const std::string& version, bool extra = false,
                  fs::perms program = fs::perms(0644)) {
    write(root / "tavrinel-hub", "hub " + version, program);
    for (int i = 0; i < 6; ++i)
        write(root / "app" / ("f" + std::to_string(i)), "app " + version + " " + std::to_string(i));
    for (int i = 0; i < 5; ++i) write(root / "lib" / "deep" / ("l" + std::to_string(i)), "lib " + version);
    if (extra) write(root / "extra" / "new", "extra " + version);
}

bool pack(const fs::path& folder, const std::string& version, const fs::path& zip,
          const std::vector<std::string>& extra_args = {}) {
    std::string command = std::string("/usr/bin/python3 '") + TAVRINEL_TEST_DATA + "/make_release.py' '" +
                          folder.string() + "' " + version + " '" + zip.string() + "'";
    for (const auto& a : extra_args) command += " " + a;
    return std::system(command.c_str()) == 0;
}

updater::StagedUpdate staged_of(const fs::path& zip, const std::string& version) {
    const std::string bytes = read(zip);
    return {*manifest::Version::parse(version), zip,
            tavrinel_cipher::sha256::sha256(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
            manifest::PackageKind::AppsZip};
}

// A folder on the memory file system, for an installation or an updates
// folder on another file system than the rest.
struct MemoryDir {
    fs::path path;
    MemoryDir() {
        std::string pattern = "/dev/shm/tavrinel-install-XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~MemoryDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

enum class Layout { OneFileSystem, InstallInMemory, UpdatesInMemory };

const char* name_of(Layout l) {
    return l == Layout::OneFileSystem     ? "one file system"
           : l == Layout::InstallInMemory ? "installation on a memory file system"
                                          : "updates folder on a memory file system";
}

// Releases 1.0, 2.0 (adding "extra") and 3.0, and the packages of the last
// two: made once for the test program.
struct Releases {
    fs::path folder = tavrinel_testing::scratch_folder("tavrinel-releases");
    bool ready = false;
    Releases() {
        make_release(folder / "1.0", "1.0");
        make_release(folder / "2.0", "2.0", true);
        make_release(folder / "3.0", "3.0", true);
        ready = pack(folder / "2.0", "2.0", folder / "2.0.zip") && pack(folder / "3.0", "3.0", folder / "3.0.zip");
    }
};

const Releases& built_releases() {
    static const Releases r;
    return r;
}

// Release 1.0 installed, the updates folder empty.
struct Suite {
    tavrinel_testing::TempDir disk{"tavrinel-install"};
    MemoryDir memory;
    fs::path root, updates, releases;
    bool ready = false;

    explicit Suite(Layout layout) {
        releases = disk / "releases";
        root = (layout == Layout::InstallInMemory ? memory.path : disk.path()) / "install";
        updates = (layout == Layout::UpdatesInMemory ? memory.path : disk.path()) / "updates";
        ready = !memory.path.empty() && built_releases().ready;
        if (!ready) return;
        fs::copy(built_releases().folder, releases, fs::copy_options::recursive);
        make_release(root, "1.0");
    }
    updater::UpdaterConfig config(const std::string& current) const {
        updater::UpdaterConfig c;
        c.current = *manifest::Version::parse(current);
        c.updates_dir = updates;
        c.install_root = root;
        return c;
    }
    std::expected<updater::Updater, updater::UpdateError> open(const std::string& current) const {
        return updater::Updater::with_transport(config(current), nullptr);
    }
    // Stages `version` as the install on exit of the running `current`.
    bool stage(const std::string& current, const std::string& version) const {
        auto u = open(current);
        return u && u->install_on_exit(staged_of(releases / (version + ".zip"), version));
    }
    bool install(const std::string& current, const std::string& version) const {
        if (!stage(current, version)) return false;
        auto u = open(current);
        return u && u->apply_pending();
    }
    std::string tree() const { return listing(root); }
    std::string release(const std::string& version) const { return listing(releases / version); }
};

const Layout LAYOUTS[] = {Layout::OneFileSystem, Layout::InstallInMemory, Layout::UpdatesInMemory};

// The programs of a release stay programs: the mode the package lists is the
// mode installed, across file systems too.
TEST(Install, ProgramsKeepTheirExecutableMode) {
    for (const Layout layout : LAYOUTS) {
        SCOPED_TRACE(name_of(layout));
        Suite s(layout);
        TAVRINEL_REQUIRE_REFERENCE(s.ready, "python3");
        fs::permissions(s.root / "tavrinel-hub", fs::perms(0755));
        fs::permissions(s.releases / "2.0" / "tavrinel-hub", fs::perms(0755));
        ASSERT_TRUE(pack(s.releases / "2.0", "2.0", s.releases / "2.0.zip"));
        ASSERT_TRUE(s.install("1.0", "2.0"));
        EXPECT_EQ(s.tree(), s.release("2.0"));
        EXPECT_EQ(::access((s.root / "tavrinel-hub").c_str(), X_OK), 0);
        // The kept copy is the old program, still a program.
        ASSERT_TRUE(s.open("2.0")->rollback());
        EXPECT_EQ(::access((s.root / "tavrinel-hub").c_str(), X_OK), 0);
    }
}

// A release that adds an item, one that takes it out again, and their
// rollbacks: each step leaves one release's tree exactly.
TEST(Install, AReleaseThatRemovesAnItemAndTheRollbacks) {
    for (const Layout layout : LAYOUTS) {
        SCOPED_TRACE(name_of(layout));
        Suite s(layout);
        TAVRINEL_REQUIRE_REFERENCE(s.ready, "python3");
        fs::remove_all(s.releases / "3.0" / "extra");
        ASSERT_TRUE(pack(s.releases / "3.0", "3.0", s.releases / "3.0.zip", {"--remove", "extra"}));
        ASSERT_TRUE(s.install("1.0", "2.0"));
        EXPECT_EQ(s.tree(), s.release("2.0"));
        ASSERT_TRUE(s.install("2.0", "3.0"));
        EXPECT_EQ(s.tree(), s.release("3.0"));
        ASSERT_TRUE(s.open("3.0")->rollback());
        EXPECT_EQ(s.tree(), s.release("2.0")) << "the item comes back";
        ASSERT_TRUE(s.open("2.0")->rollback());
        EXPECT_EQ(s.tree(), s.release("3.0")) << "and goes again";
    }
}

// A package whose program would not be executable is refused before
// anything is staged: a machine program without the mode, or a file that
// would replace an installed program without it.
TEST(Install, AProgramWithoutItsModeIsRefused) {
    struct Case {
        const char* name;
        std::string program;
        bool installed_executable;
        std::vector<std::string> pack_args;
        const char* refusal;
    };
    const std::string elf = std::string(
                                "\x7f"
                                "ELF",
                                4) +
                            "\x02\x01\x01";
    const Case cases[] = {
        {"a machine program listed without its mode",
         elf,
         false,
         {"--no-modes"},
         "Пакет обновления повреждён (program not executable: tavrinel-hub)"},
        {"a machine program listed as 0644",
         elf,
         false,
         {},
         "Пакет обновления повреждён (program not executable: tavrinel-hub)"},
        {"a script replacing an installed program",
         "#!/bin/sh\n",
         true,
         {},
         "Пакет обновления повреждён (program not executable: tavrinel-hub)"},
        {"a data file replacing a data file", "data", false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Suite s(Layout::OneFileSystem);
        TAVRINEL_REQUIRE_REFERENCE(s.ready, "python3");
        if (c.installed_executable) fs::permissions(s.root / "tavrinel-hub", fs::perms(0755));
        write(s.releases / "2.0" / "tavrinel-hub", c.program, fs::perms(0644));
        ASSERT_TRUE(pack(s.releases / "2.0", "2.0", s.releases / "2.0.zip", c.pack_args));
        const std::string before = s.tree();
        auto u = s.open("1.0");
        ASSERT_TRUE(u);
        const auto staged = u->install_on_exit(staged_of(s.releases / "2.0.zip", "2.0"));
        if (!c.refusal) {
            EXPECT_TRUE(staged) << staged.error().russian();
            continue;
        }
        ASSERT_FALSE(staged);
        EXPECT_EQ(staged.error().russian(), c.refusal);
        EXPECT_EQ(u->pending(), std::nullopt);
        EXPECT_EQ(s.tree(), before);
    }
}

// The helper's apply killed as it enters each call that changes the disk:
// the next start leaves release 1.0 or 2.0 whole, never a mixed tree; when
// it is 1.0 the pending install is still there and installs 2.0 whole; when
// it is 2.0 nothing is pending and 1.0 is kept whole for a rollback.
TEST(Install, KilledAtAnyCallTheNextStartHasOneReleaseWhole) {
    for (const Layout layout : LAYOUTS) {
        SCOPED_TRACE(name_of(layout));
        int calls = 0;
        for (int n = 1; n < 2000; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            Suite s(layout);
            TAVRINEL_REQUIRE_REFERENCE(s.ready, "python3");
            ASSERT_TRUE(s.stage("1.0", "2.0"));
            const auto ended = net_test::kill_at_call(n, [&] {
                auto u = s.open("1.0");
                return u && u->apply_pending().has_value();
            });
            ASSERT_NE(ended, net_test::Ended::Untraced) << "ptrace refused";
            ASSERT_NE(ended, net_test::Ended::Failed);
            // Whatever the stop, the start centre and what it needs are there
            // to be started, old or new, to finish the work.
            for (const char* item : {"tavrinel-hub", "app", "lib"})
                EXPECT_TRUE(fs::exists(s.root / item)) << item << " is missing after the stop";
            auto next = s.open(ended == net_test::Ended::Finished ? "2.0" : "1.0");
            ASSERT_TRUE(next) << next.error().russian();
            EXPECT_FALSE(fs::exists(s.updates / "journal.json"));
            const std::string tree = s.tree();
            if (tree == s.release("1.0")) {
                ASSERT_EQ(next->pending(), manifest::Version::parse("2.0"));
                const auto again = next->apply_pending();
                ASSERT_TRUE(again) << again.error().russian();
                EXPECT_EQ(s.tree(), s.release("2.0")) << "the retry";
            } else {
                ASSERT_EQ(tree, s.release("2.0"));
                EXPECT_EQ(next->pending(), std::nullopt);
            }
            EXPECT_EQ(next->rollback_version(), manifest::Version::parse("1.0"));
            for (const char* item : {"tavrinel-hub", "app", "lib"})
                EXPECT_EQ(listing(s.updates / "previous" / item), listing(s.releases / "1.0" / item)) << item;
            if (ended == net_test::Ended::Finished) break;
            ++calls;
        }
        EXPECT_GT(calls, 10) << "the install has calls to be killed at";
    }
}

// The calls of `work` over a fresh suite made by `set_up`, as kill points:
// every rename, and the first, middle and last of each stretch between.
template <class SetUp, class Work>
std::vector<int> points_of(Layout layout, SetUp set_up, Work work) {
    Suite s(layout);
    if (!s.ready || !set_up(s)) return {};
    std::vector<net_test::Call> calls;
    EXPECT_EQ(net_test::kill_at_call(
                  0, [&] { return work(s); }, &calls),
              net_test::Ended::Finished);
    return net_test::kill_points(calls);
}

// A rollback killed at each step: the next start has 2.0 or 1.0 whole, and
// the other one kept whole, offered by its own version.
TEST(Install, RollbackKilledAtEachStepKeepsTheOtherReleaseWhole) {
    for (const Layout layout : LAYOUTS) {
        SCOPED_TRACE(name_of(layout));
        const auto set_up = [](const Suite& s) { return s.install("1.0", "2.0"); };
        const auto work = [](const Suite& s) {
            auto u = s.open("2.0");
            return u && u->rollback().has_value();
        };
        const auto points = points_of(layout, set_up, work);
        TAVRINEL_REQUIRE_REFERENCE(!points.empty(), "python3");
        for (const int n : points) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            Suite s(layout);
            ASSERT_TRUE(set_up(s));
            const auto ended = net_test::kill_at_call(n, [&] { return work(s); });
            ASSERT_NE(ended, net_test::Ended::Untraced) << "ptrace refused";
            ASSERT_NE(ended, net_test::Ended::Failed);
            auto opened = s.open("2.0");
            ASSERT_TRUE(opened) << opened.error().russian();
            const std::string tree = s.tree();
            const bool back = tree == s.release("1.0");
            ASSERT_TRUE(back || tree == s.release("2.0"));
            auto next = s.open(back ? "1.0" : "2.0");
            ASSERT_TRUE(next) << next.error().russian();
            EXPECT_EQ(s.tree(), tree) << "a second opening changed the tree";
            EXPECT_FALSE(fs::exists(s.updates / "journal.json"));
            EXPECT_EQ(next->rollback_version(), manifest::Version::parse(back ? "2.0" : "1.0"));
            const auto again = next->rollback();
            ASSERT_TRUE(again) << again.error().russian();
            EXPECT_EQ(s.tree(), s.release(back ? "2.0" : "1.0")) << "the rollback after";
        }
    }
}

// Where two names cannot be exchanged in one step, the old item leaves
// before the new one arrives: a stop between leaves the item missing for a
// moment, and the next start still finishes or undoes the install whole.
TEST(Install, KilledAtEachStepWithoutExchangesTheNextStartHasOneReleaseWhole) {
    for (const Layout layout : {Layout::OneFileSystem, Layout::InstallInMemory}) {
        SCOPED_TRACE(name_of(layout));
        const auto set_up = [](const Suite& s) { return s.stage("1.0", "2.0"); };
        const auto work = [](const Suite& s) {
            auto u = s.open("1.0");
            return u && u->apply_pending().has_value();
        };
        std::vector<net_test::Call> calls;
        {
            Suite s(layout);
            TAVRINEL_REQUIRE_REFERENCE(s.ready && set_up(s), "python3");
            ASSERT_EQ(net_test::kill_at_call(
                          0, [&] { return work(s); }, &calls, true),
                      net_test::Ended::Finished);
            EXPECT_EQ(s.tree(), s.release("2.0"));
        }
        for (const int n : net_test::kill_points(calls)) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            Suite s(layout);
            ASSERT_TRUE(set_up(s));
            ASSERT_EQ(net_test::kill_at_call(
                          n, [&] { return work(s); }, nullptr, true),
                      net_test::Ended::Killed);
            auto next = s.open("1.0");
            ASSERT_TRUE(next) << next.error().russian();
            const bool done = s.tree() == s.release("2.0");
            ASSERT_TRUE(done || s.tree() == s.release("1.0"));
            EXPECT_EQ(next->pending(), done ? std::nullopt : manifest::Version::parse("2.0"));
        }
    }
}

// Release 2.0 installed over 1.0, then 3.0 killed at each step: the next
// start offers the release the tree does not hold, and a rollback gives it
// back whole (never 1.0 with an item of 3.0, never without the kept 2.0).
TEST(Install, ASecondInstallKilledAtEachStepRollsBackToTheReleaseBefore) {
    for (const Layout layout : LAYOUTS) {
        SCOPED_TRACE(name_of(layout));
        const auto set_up = [](const Suite& s) { return s.install("1.0", "2.0") && s.stage("2.0", "3.0"); };
        const auto work = [](const Suite& s) {
            auto u = s.open("2.0");
            return u && u->apply_pending().has_value();
        };
        const auto points = points_of(layout, set_up, work);
        TAVRINEL_REQUIRE_REFERENCE(!points.empty(), "python3");
        for (const int n : points) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            Suite s(layout);
            ASSERT_TRUE(set_up(s));
            const auto ended = net_test::kill_at_call(n, [&] { return work(s); });
            ASSERT_NE(ended, net_test::Ended::Untraced) << "ptrace refused";
            ASSERT_NE(ended, net_test::Ended::Failed);
            auto opened = s.open("2.0");
            ASSERT_TRUE(opened) << opened.error().russian();
            const bool three = s.tree() == s.release("3.0");
            ASSERT_TRUE(three || s.tree() == s.release("2.0"));
            auto next = s.open(three ? "3.0" : "2.0");
            ASSERT_TRUE(next);
            EXPECT_EQ(next->rollback_version(), manifest::Version::parse(three ? "2.0" : "1.0"));
            const auto back = next->rollback();
            ASSERT_TRUE(back) << back.error().russian();
            EXPECT_EQ(s.tree(), s.release(three ? "2.0" : "1.0"));
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
