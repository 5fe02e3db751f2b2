#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tavrinel-net/updater/config.h"
#include "testing/temp_dir.h"

namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// An installation of 40 files: "tavrinel-hub", "app/" with 20, "lib/" with 19.
void make_tree(const fs::path& root, const std::string& version, bool with_extra = false) {
    write(root / "tavrinel-hub", "hub " + version);
    for (int i = 0; i < 20; ++i)
        write(root / "app" / ("f" + std::to_string(i)), "app " + version + " " + std::to_string(i));
    for (int i = 0; i < 19; ++i) write(root / "lib" / "deep" / ("l" + std::to_string(i)), "lib " + version);
    if (with_extra) write(root / "extra" / "new", "extra " + version);
}

bool same_tree(const fs::path& a, const fs::path& b) {
    return std::system(("diff -r '" + a.string() + "' '" + b.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

struct Install {
    tavrinel_testing::TempDir dir{"tavrinel-swap"};
    fs::path root = dir / "install", updates = dir / "updates", old_tree = dir / "old", new_tree = dir / "new";

    Install() {
        make_tree(root, "1.0");
        make_tree(old_tree, "1.0");
        make_tree(new_tree, "2.0", true);
        make_tree(updates / "staging", "2.0", true);
    }
    updater::UpdaterConfig config(const char* current = "1.0") const {
        updater::UpdaterConfig c;
        c.current = *manifest::Version::parse(current);
        c.updates_dir = updates;
        c.install_root = root;
        return c;
    }
    updater::Updater open(const char* current = "1.0") const {
        auto u = updater::Updater::with_transport(config(current), nullptr);
        EXPECT_TRUE(u) << (u ? "" : u.error().russian());
        return std::move(*u);
    }
};

const std::vector<std::string> ITEMS = {"tavrinel-hub", "app", "lib", "extra"};

// Release 2.0 staged by hand (no package list) and applied.
std::expected<void, updater::UpdateError> install(const updater::Updater& u, const Install& s,
                                                  const std::vector<std::string>& items = ITEMS) {
    std::string names;
    for (const auto& item : items) names += (names.empty() ? "\"" : ",\"") + item + "\"";
    write(s.updates / "pending.json", "{\"version\":\"2.0\",\"from\":\"1.0\",\"items\":[" + names + "]}\n");
    auto applied = u.apply_pending();
    if (!applied) return std::unexpected(applied.error());
    return {};
}

int steps_to_stop = 0;
void stop_at_step(std::string_view) {
    if (--steps_to_stop == 0) ::raise(SIGKILL);
}

// Runs `work` in a child process killed after `step` steps; true when it
// was killed before finishing.
template <class Work>
bool killed_at(int step, Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        steps_to_stop = step;
        updater::step_done_hook = stop_at_step;
        const bool ok = work();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// An install that adds an item ("extra") rolls back: the added item goes
// out with the rest, and a second rollback brings it back.
TEST(Swap, InstallThenRollbackThenRollbackAgain) {
    Install s;
    const auto u = s.open("1.0");
    ASSERT_TRUE(install(u, s));
    EXPECT_TRUE(same_tree(s.root, s.new_tree));
    EXPECT_FALSE(fs::exists(s.updates / "journal.json"));
    std::ifstream record(s.updates / "previous.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}),
              "{\"version\":\"1.0.0\",\"items\":[\"tavrinel-hub\",\"app\",\"lib\",\"extra\"],\"added\":[\"extra\"]}\n");
    const auto running2 = s.open("2.0");
    EXPECT_EQ(running2.rollback_version(), manifest::Version::parse("1.0"));
    const auto back = running2.rollback();
    ASSERT_TRUE(back) << back.error().russian();
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
    const auto again = s.open("1.0").rollback();
    ASSERT_TRUE(again) << again.error().russian();
    EXPECT_TRUE(same_tree(s.root, s.new_tree));
}

// An item missing from the kept folder that the install did not add stops
// the rollback before anything moves.
TEST(Swap, RollbackStopsOnAKeptItemThatIsGone) {
    Install s;
    ASSERT_TRUE(install(s.open("1.0"), s));
    fs::remove_all(s.updates / "previous" / "app");
    const auto refused = s.open("2.0").rollback();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().russian(),
              "Пакет обновления повреждён (app missing in " + (s.updates / "previous").string() + ")");
    EXPECT_TRUE(same_tree(s.root, s.new_tree));
}

TEST(Swap, TwoRollbacksReturnToTheFirstState) {
    Install s;
    fs::remove_all(s.updates / "staging" / "extra");
    fs::remove_all(s.new_tree / "extra");
    ASSERT_TRUE(install(s.open("1.0"), s, {"tavrinel-hub", "app", "lib"}));
    const auto running2 = s.open("2.0");
    const auto back = running2.rollback();
    ASSERT_TRUE(back) << back.error().russian();
    EXPECT_EQ(back->from.display(), "2.0.0");
    EXPECT_EQ(back->to.display(), "1.0.0");
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
    EXPECT_EQ(running2.rollback_version(), manifest::Version::parse("2.0"));
    const auto running1 = s.open("1.0");
    ASSERT_TRUE(running1.rollback());
    EXPECT_TRUE(same_tree(s.root, s.new_tree));
    EXPECT_EQ(running1.rollback_version(), manifest::Version::parse("1.0"));
}

TEST(Swap, EdgeCases) {
    Install s;
    const auto u = s.open();
    // No kept version.
    EXPECT_EQ(u.rollback_version(), std::nullopt);
    EXPECT_EQ(u.rollback().error().russian(), "Нечего устанавливать или откатывать");
    // A missing item stops the install before anything moves, and the
    // record that can never install goes.
    const auto missing = install(u, s, {"app", "nothing"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().russian(),
              "Пакет обновления повреждён (nothing missing in " + (s.updates / "staging").string() + ")");
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
    EXPECT_EQ(u.pending(), std::nullopt);
    // A dangling link installed is moved into the kept version as a link.
    make_tree(s.updates / "staging", "2.0", true);
    fs::create_symlink(s.dir / "nowhere", s.root / "dangling");
    write(s.updates / "staging" / "dangling", "file now");
    ASSERT_TRUE(install(u, s, {"dangling"}));
    EXPECT_TRUE(fs::is_symlink(s.updates / "previous" / "dangling"));
    EXPECT_TRUE(fs::is_regular_file(s.root / "dangling"));
}

// Across file systems an item is copied; a link inside a folder cannot be,
// and the install puts everything back.
TEST(Swap, AcrossFileSystems) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    Install s;
    const fs::path other = fs::path("/dev/shm") / ("tavrinel-swap-" + std::to_string(::getpid()));
    fs::create_directories(other);
    make_tree(other / "staging", "2.0");
    fs::create_symlink("f1", other / "staging" / "app" / "link");
    updater::UpdaterConfig c = s.config();
    c.updates_dir = other;
    const auto u = updater::Updater::with_transport(c, nullptr);
    ASSERT_TRUE(u);
    write(other / "pending.json", "{\"version\":\"2.0\",\"from\":\"1.0\",\"items\":[\"tavrinel-hub\",\"app\"]}\n");
    const auto r = u->apply_pending();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().russian(), "Ошибка файловой системы (symlink copy unsupported)");
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
    EXPECT_FALSE(fs::exists(other / "journal.json"));
    EXPECT_TRUE(fs::is_symlink(other / "staging" / "app" / "link")) << "the staged items stay for a retry";
    fs::remove_all(other);
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An install of 2.0 killed once it has written its first journal (nothing
// moved yet), or after `moves` of its items moved; the journal left as it was.
void install_killed(const Install& s, int steps) {
    ASSERT_TRUE(killed_at(steps, [&] { return install(s.open("1.0"), s).has_value(); }));
    ASSERT_TRUE(fs::exists(s.updates / "journal.json"));
    ASSERT_TRUE(fs::exists(s.updates / "releases.json"));
}

// A journal that cannot be trusted is never acted on and never blocks the
// engine: it is set aside as journal.json.damaged, and the installation is
// judged by its files against both recorded releases.
TEST(Swap, AJournalThatCannotBeTrustedIsSetAsideAndTheTreeJudged) {
    struct Case {
        const char* label;
        std::function<std::string(const std::string& journal, const Install& s)> damage;
    };
    const Case cases[] = {
        {"not JSON", [](const std::string& j, const Install&) { return j.substr(0, j.size() / 2); }},
        {"empty", [](const std::string&, const Install&) { return std::string(); }},
        {"no phase",
         [](const std::string& j, const Install&) {
             std::string out = j;
             out.replace(out.find("\"phase\""), 6, "\"pha_e");
             return out;
         }},
        {"naming /etc as its source",
         [](const std::string& j, const Install& s) {
             std::string out = j;
             const std::string staging = tavrinel_net::json::quote((s.updates / "staging").string());
             out.replace(out.find(staging), staging.size(), "\"/etc\"");
             return out;
         }},
        {"an item escaping the installation",
         [](const std::string& j, const Install&) {
             std::string out = j;
             out.replace(out.find("\"items\":[\"tavrinel-hub\""), 23, "\"items\":[\"../../etc\"");
             return out;
         }},
        {"the installation's own items, of another exchange",
         [](const std::string& j, const Install&) {
             std::string out = j;
             out.replace(out.find("\"exchange\":\"") + 12, 8, "00000000");
             return out;
         }},
        {"the installation's own items, with no mark of an exchange",
         [](const std::string& j, const Install&) {
             std::string out = j;
             const auto at = out.find("\"exchange\":");
             out.erase(at, out.find(',', at) + 1 - at);
             return out;
         }},
        {"the installation's own items, of other releases",
         [](const std::string& j, const Install&) {
             std::string out = j;
             out.replace(out.find("\"to\":\"2.0.0\""), 12, "\"to\":\"3.0.0\"");
             return out;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Install s;
        install_killed(s, 1);
        const std::string journal = read(s.updates / "journal.json");
        const std::string bad = c.damage(journal, s);
        ASSERT_NE(bad, journal);
        write(s.updates / "journal.json", bad);
        const auto u = updater::Updater::with_transport(s.config(), nullptr);
        ASSERT_TRUE(u) << u.error().russian();
        ASSERT_TRUE(u->interrupted());
        EXPECT_TRUE(u->interrupted()->journal_damaged);
        EXPECT_EQ(u->interrupted()->found, manifest::Version::parse("1.0"));
        EXPECT_FALSE(fs::exists(s.updates / "journal.json"));
        EXPECT_EQ(read(s.updates / "journal.json.damaged"), bad);
        EXPECT_TRUE(same_tree(s.root, s.old_tree));
        // The engine works again: the install goes through.
        ASSERT_TRUE(install(*u, s));
        EXPECT_TRUE(same_tree(s.root, s.new_tree));
    }
}

// The tree judged: the new release when the exchange had carried it through,
// neither (a reinstall) when it was stopped half way; a later damaged journal
// goes beside the first, never over it.
TEST(Swap, ADamagedJournalNamesTheReleaseFoundOrNone) {
    struct Case {
        const char* label;
        int steps;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"nothing moved", 1, "1.0.0"},
        {"half the items swapped", 8, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Install s;
        install_killed(s, c.steps);
        write(s.updates / "journal.json.damaged", "an earlier one");
        write(s.updates / "journal.json", "{");
        const auto u = updater::Updater::with_transport(s.config(), nullptr);
        ASSERT_TRUE(u) << u.error().russian();
        ASSERT_TRUE(u->interrupted());
        EXPECT_TRUE(u->interrupted()->journal_damaged);
        const auto found = u->interrupted()->found;
        EXPECT_EQ(found ? std::optional(found->display()) : std::nullopt, c.found);
        EXPECT_EQ(read(s.updates / "journal.json.damaged"), "an earlier one");
        EXPECT_EQ(read(s.updates / "journal.json.damaged.2"), "{");
    }
    // Carried through by hand to the new release, then the journal damaged.
    Install s;
    install_killed(s, 1);
    for (const auto& item : ITEMS) {
        fs::remove_all(s.root / item);
        fs::copy(s.new_tree / item, s.root / item, fs::copy_options::recursive);
    }
    write(s.updates / "journal.json", "garbled");
    const auto u = updater::Updater::with_transport(s.config(), nullptr);
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->interrupted());
    EXPECT_EQ(u->interrupted()->found, manifest::Version::parse("2.0"));
}

// A journal from a build that kept no releases record carries no mark: with
// no record beside it, it is trusted and undone or finished as before.
TEST(Swap, AJournalOfAnOlderBuildIsStillCarriedOut) {
    Install s;
    install_killed(s, 1);
    std::string journal = read(s.updates / "journal.json");
    const auto at = journal.find("\"exchange\":");
    journal.erase(at, journal.find(',', at) + 1 - at);
    write(s.updates / "journal.json", journal);
    fs::remove(s.updates / "releases.json");
    const auto u = updater::Updater::with_transport(s.config(), nullptr);
    ASSERT_TRUE(u) << u.error().russian();
    ASSERT_TRUE(u->interrupted());
    EXPECT_FALSE(u->interrupted()->journal_damaged);
    EXPECT_FALSE(u->interrupted()->finished);
    EXPECT_FALSE(fs::exists(s.updates / "journal.json"));
    EXPECT_FALSE(fs::exists(s.updates / "journal.json.damaged"));
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
}

// "Under way" only while another process holds the lock; a journal left
// with the lock free is an earlier exchange left unfinished.
TEST(Swap, BusyOnlyWhileTheLockIsHeld) {
    Install s;
    const auto u = s.open("1.0");
    write(s.updates / "journal.json", "{}");
    auto left = install(u, s);
    ASSERT_FALSE(left);
    EXPECT_EQ(left.error().english(),
              "file system error (an earlier install or rollback was left unfinished; reopen the start centre)");
    EXPECT_EQ(left.error().russian(),
              "Ошибка файловой системы (прошлая установка или откат не завершены; откройте стартовый центр снова)");
    fs::remove(s.updates / "journal.json");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int dir = ::open(s.updates.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(dir, LOCK_EX);
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    auto busy = install(u, s);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().english(), "file system error (another install or rollback is under way)");
    EXPECT_TRUE(same_tree(s.root, s.old_tree));
    EXPECT_TRUE(install(u, s));
}

// Killed after each step an install and then a rollback announce: the next
// open leaves the old tree or the new one.
TEST(Swap, KilledAtEveryStepLeavesOneVersion) {
    for (int step = 1;; ++step) {
        Install s;
        const bool killed = killed_at(step, [&] { return install(s.open("1.0"), s).has_value(); });
        const auto reopened = updater::Updater::with_transport(s.config(), nullptr);
        ASSERT_TRUE(reopened) << "install step " << step << ": " << reopened.error().russian();
        const bool old_one = same_tree(s.root, s.old_tree), new_one = same_tree(s.root, s.new_tree);
        EXPECT_TRUE(old_one || new_one) << "install step " << step;
        EXPECT_FALSE(fs::exists(s.updates / "journal.json")) << "install step " << step;
        // Once the install is done, the kept version holds the old items whole.
        if (new_one) {
            EXPECT_EQ(reopened->rollback_version(), manifest::Version::parse("1.0")) << "install step " << step;
            for (const char* item : {"tavrinel-hub", "app", "lib"})
                EXPECT_TRUE(same_tree(s.updates / "previous" / item, s.old_tree / item)) << "install step " << step;
        }
        if (!killed) {
            EXPECT_TRUE(new_one);
            break;
        }
    }
    for (int step = 1;; ++step) {
        Install s;
        ASSERT_TRUE(install(s.open("1.0"), s));
        const bool killed = killed_at(step, [&] { return s.open("2.0").rollback().has_value(); });
        const auto reopened = updater::Updater::with_transport(s.config("2.0"), nullptr);
        ASSERT_TRUE(reopened) << "rollback step " << step;
        const bool old_one = same_tree(s.root, s.old_tree), new_one = same_tree(s.root, s.new_tree);
        EXPECT_TRUE(old_one || new_one) << "rollback step " << step;
        if (!killed) {
            EXPECT_TRUE(old_one);
            break;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
