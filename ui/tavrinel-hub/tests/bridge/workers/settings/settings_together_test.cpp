// Several programs changing their own keys of one settings file at once:
// two start centres through their stores and workers, an editor through
// the shared writer, and a python3 writer of its own. No key is lost.
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "settings_hooks.h"
#include "testing/temp_dir.h"
#include "workers.h"

extern char** environ;

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;

// Kept as text because it is passed on in environment variables and as an argument.
constexpr const char* SECONDS = "60";

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> argv, envp;
    // A copy, since argv needs writable strings. Pointers into it and into env are taken only once
    // both are complete, as growing a vector could move its strings.
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, a[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal gives 128 plus its number, 137 for SIGKILL, so a killed writer cannot pass for exit
    // code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SettingsTogether, NoWriterLosesAKey) {
    tavrinel_testing::TempDir dir("hub-together");
    fs::path file = dir / "settings.tsv";
    std::string exe = hub_test::self_exe().string();
    auto env = [&](const char* name) {
        return std::vector<std::string>{std::string(hub_test::WRITER_FILE_VARIABLE) + "=" + file.string(),
                                        std::string(hub_test::WRITER_NAME_VARIABLE) + "=" + name,
                                        std::string(hub_test::WRITER_SECONDS_VARIABLE) + "=" + SECONDS};
    };
    // All four are started before the first wait, so that their writes can overlap.
    std::vector<pid_t> writers = {
        spawn({exe, "--test-settings-writer"}, env("hub1")),
        spawn({exe, "--test-settings-writer"}, env("hub2")),
        spawn({exe, "--test-settings-editor"}, env("sheet")),
        spawn({"/usr/bin/python3",
               std::string(TAVRINEL_HUB_TESTS_DIR) + "/bridge/workers/settings/settings_python_writer.py",
               file.string(), "py", SECONDS},
              {}),
    };
    // Checked before any waiting: waitpid given -1 would wait for whichever child ended first.
    for (pid_t pid : writers) {
        ASSERT_GT(pid, 0);
    }
    for (pid_t pid : writers) EXPECT_EQ(wait_for(pid), 0);
    auto values = tavrinel_core::settings_store::read_values(file);
    ASSERT_TRUE(values.has_value());
    std::size_t keys = 0;
    for (const char* name : {"hub1", "hub2", "sheet", "py"}) {
        SCOPED_TRACE(name);
        // Each writer's own account of its keys, one "key, tab, value" line each, split at the
        // first tab.
        std::istringstream expected(hub_test::read_file(file.string() + "." + name + ".expected"));
        std::string line;
        std::size_t mine = 0;
        while (std::getline(expected, line)) {
            auto tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos);
            auto it = values->find(line.substr(0, tab));
            ASSERT_NE(it, values->end()) << line;
            EXPECT_EQ(it->second, line.substr(tab + 1));
            ++mine;
        }
        // Without this count, an empty account would pass, as the loop would check nothing.
        EXPECT_EQ(mine, static_cast<std::size_t>(hub_test::WRITER_KEYS));
        keys += mine;
    }
    // The other direction: the file holds no key beyond those the four accounts add up to.
    EXPECT_EQ(values->size(), keys);
}

}  // namespace TAVRINEL_FILE_LOCAL
