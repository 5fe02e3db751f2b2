// The helper's apply killed after each step of the swap: the next start
// centre's source, opening the engine, leaves a whole version on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "armed_package.h"
#include "recovery_store.h"
#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-hub/bridge/updates/net_source.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
using namespace std::chrono_literals;

// Reports no open editors and claims the helper started without starting one. The source may ask
// for a helper when it finds a pending install, and a real one would change the trees being
// compared.
class NoHost : public u::Host {
  public:
    std::expected<std::vector<std::string>, std::string> editors() const override { return std::vector<std::string>{}; }
    std::expected<void, std::string> spawn_helper(bool, bool) const override { return {}; }
};

bool same_tree(const fs::path& a, const fs::path& b) {
    // diff leaves with 0 only for equal trees; a difference gives 1 and a missing folder 2, so
    // both of these come out as false.
    return std::system(("diff -r '" + a.string() + "' '" + b.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

// An installation of 0.9.4 with release 2.0 armed to install on exit.
struct Armed {
    tavrinel_testing::TempDir dir{"hub-interrupted-apply"};
    updater::UpdaterConfig config;
    // Set in the constructor and asserted by the test, since gtest's ASSERT macros return from a
    // void function and cannot be used in a constructor.
    bool ready = false;

    explicit Armed(const fs::path& packages) {
        fs::create_directories(dir.path() / "install" / "app");
        hub_test::write_file(dir.path() / "install" / "app" / "old", "0.9.4");
        hub_test::write_file(dir.path() / "install" / "lib", "old lib");
        hub_test::write_file(dir.path() / "install" / "tavrinel-hub", "program 0.9.4");
        config.current = *manifest::Version::parse("0.9.4");
        config.updates_dir = dir.path() / "updates";
        config.install_root = dir.path() / "install";
        ready = hub_test::arm_release(config, packages / "good.zip");
    }
    fs::path root() const { return dir.path() / "install"; }
};

// A global because the hook is a plain function without state. It is set in the forked child, so
// the parent's copy stays 0.
int steps_to_stop = 0;
void stop_at_step(std::string_view) {
    // With 3 the first two steps bring it to 1 and the third to 0, which kills the process right
    // after that step is done. SIGKILL cannot be caught, so no destructor or handler tidies up.
    if (--steps_to_stop == 0) ::raise(SIGKILL);
}

// The helper's job in a child killed after `step` steps; true when it was.
bool killed_at(int step, const updater::UpdaterConfig& config) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        steps_to_stop = step;
        updater::step_done_hook = stop_at_step;
        // Applying works from the package on disk, so the engine gets no transport.
        auto engine = updater::Updater::with_transport(config, nullptr);
        ::_exit(engine && u::run_job(*engine, false) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit means the job ended before reaching this step, whether it went well or not;
    // the caller tells which by comparing the trees.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The next start: the source opens the engine; answered once it has.
void next_start(const updater::UpdaterConfig& config) {
    auto source = u::NetSource::start(
        config, std::nullopt, [] { return tavrinel_net::transport::default_transport(); }, std::make_unique<NoHost>());
    // No such version is kept, so the command is refused with a text naming it. The worker opens
    // the engine before it answers, so that refusal shows that any recovery is over.
    source->rollback("marker", 0);
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& e : source->poll(0))
            if (auto* r = std::get_if<tavrinel_hub::updates::event::Refused>(&e);
                r && r->text.find("marker") != std::string::npos)
                return;
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the source did not open";
}

TEST(InterruptedApply, KilledAfterEachStepTheNextStartLeavesAWholeVersion) {
    tavrinel_testing::TempDir packages;
    ASSERT_TRUE(hub_test::make_packages(packages.path()));
    // The trees before and after a whole install.
    Armed before(packages.path()), after(packages.path());
    ASSERT_TRUE(before.ready && after.ready);
    {
        auto engine = updater::Updater::with_transport(after.config, nullptr);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(u::run_job(*engine, false));
    }
    // Guards the test itself: if the two trees were equal, every later comparison would pass
    // whatever the recovery did.
    ASSERT_FALSE(same_tree(before.root(), after.root()));
    int steps = 0;
    for (int step = 1; step < 100; ++step) {
        SCOPED_TRACE(step);
        // A new installation for each step, so that no run starts from what an earlier kill and
        // recovery left.
        Armed armed(packages.path());
        ASSERT_TRUE(armed.ready);
        // The first step number past the job's last one lets the child finish, which ends the
        // loop; the 100 is only a bound.
        if (!killed_at(step, armed.config)) {
            EXPECT_TRUE(same_tree(armed.root(), after.root())) << "the job ran whole";
            break;
        }
        ++steps;
        next_start(armed.config);
        // Finishing the install and undoing it are both right, depending on how far the swap had
        // come. A mixture of the two versions is not.
        const bool whole = same_tree(armed.root(), before.root()) || same_tree(armed.root(), after.root());
        EXPECT_TRUE(whole);
        // With the journal gone the following start finds nothing left to recover.
        EXPECT_FALSE(fs::exists(armed.config.updates_dir / "journal.json"));
    }
    // If the hook were no longer called, the loop would end at step 1 with nothing tested; this
    // catches that.
    EXPECT_GE(steps, 3) << "the swap has steps to stop at";
}

}  // namespace TAVRINEL_FILE_LOCAL
