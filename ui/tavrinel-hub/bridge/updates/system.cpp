#include "tavrinel-hub/bridge/updates/system.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tavrinel-core/profile.h"
#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-hub/bridge/updates/suite.h"

extern char** environ;

namespace tavrinel_hub::updates_net {

std::optional<std::filesystem::path> own_executable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe;
}

std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& args) {
    // Everything the children need is made before the fork: between fork and
    // exec only calls safe in a copy of a threaded process run.
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    pid_t child = ::fork();
    if (child < 0) {
        int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::unexpected(std::string("fork: ") + std::strerror(code));
    }
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execve(argv[0], argv.data(), environ);
        int code = errno;
        [[maybe_unused]] ssize_t ignored = ::write(report[1], &code, sizeof code);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // The report pipe closes on exec; a number in it is exec's error.
    int code = 0;
    ssize_t got = ::read(report[0], &code, sizeof code);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof code)) return std::unexpected(std::string("execve: ") + std::strerror(code));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(std::string("fork: failed"));
    return {};
}

std::expected<std::vector<std::string>, std::string> SystemHelper::clients() {
    auto list = suite_clients(profile_);
    if (!list) return std::unexpected(list.error());
    std::vector<std::string> apps;
    for (const auto& c : *list) apps.push_back(c.app);
    return apps;
}

void SystemHelper::sleep(std::chrono::milliseconds span) {
    std::this_thread::sleep_for(span);
}

std::expected<std::string, std::string> SystemHelper::run(bool rollback) {
    auto engine = tavrinel_net::updater::Updater::create(config_);
    if (!engine) return std::unexpected("Установка не выполнена: " + engine.error().display());
    auto result = run_job(*engine, rollback);
    // What opening finished or undid is news too, when the job itself had none.
    if (result && result->empty() && engine->interrupted()) return interrupted_text(*engine->interrupted());
    return result;
}

std::expected<void, std::string> SystemHelper::stop_broker() {
    return updates_net::stop_broker(profile_);
}

void SystemHelper::relaunch() {
    if (!exe_) return;
    (void)spawn_detached(*exe_, {});
}

std::expected<std::vector<std::string>, std::string> SystemHost::editors() const {
    return updates_net::editors(tavrinel_core::profile::profile_dir());
}

std::expected<void, std::string> SystemHost::spawn_helper(bool rollback, bool relaunch) const {
    auto exe = own_executable();
    if (!exe) return std::unexpected(std::string("/proc/self/exe: ") + std::strerror(errno));
    std::vector<std::string> args{"--update-helper", rollback ? "rollback" : "apply", std::to_string(::getpid())};
    if (relaunch) args.emplace_back("--relaunch");
    return spawn_detached(*exe, args);
}

int helper_main(const std::vector<std::string>& args) {
    auto parsed = parse_args(args);
    if (!parsed) return STATUS_ARGUMENTS;
    auto made = config();
    if (!made) return STATUS_FAILED;
    std::error_code ignored;
    std::filesystem::create_directories(made->updates_dir, ignored);
    // The lock, not the number in the file, says whether a helper is at work.
    auto [taken, lock] = HelperLock::take(made->updates_dir);
    if (taken != HelperLock::Taken::Held) return STATUS_DONE;
    SystemHelper env(*made, tavrinel_core::profile::profile_dir(), own_executable());
    bool ok = run_helper(env, parsed->rollback, parsed->pid, parsed->relaunch);
    return ok ? STATUS_DONE : STATUS_FAILED;
}

}  // namespace tavrinel_hub::updates_net
