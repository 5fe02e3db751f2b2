// A temporary folder tree for the file dialog tests, removed afterwards,
// with files whose sizes and times the test sets.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace ui_test {

class FolderFixture {
  public:
    FolderFixture() {
        std::string pattern = testing::TempDir() + "filedialog-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        root = pattern;
    }
    ~FolderFixture() {
        std::error_code ec;
        // Folders a test made unreadable must open again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
        std::filesystem::remove_all(root, ec);
    }
    FolderFixture(const FolderFixture&) = delete;
    FolderFixture& operator=(const FolderFixture&) = delete;

    std::filesystem::path folder(const std::string& rel, std::optional<std::int64_t> mtime = {}) const {
        const auto p = root / rel;
        std::filesystem::create_directories(p);
        if (mtime) touch(p, *mtime);
        return p;
    }
    std::filesystem::path file(const std::string& rel, std::size_t size = 0,
                               std::optional<std::int64_t> mtime = {}) const {
        const auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        if (mtime) touch(p, *mtime);
        return p;
    }
    static void touch(const std::filesystem::path& p, std::int64_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    std::filesystem::path root;
};

// Sets an environment variable for one scope, restoring the old value.
class EnvOverride {
  public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Tests run as root, which reads every folder: what `run` returns when an
// ordinary user (nobody) runs it, in a child process. Empty when the child
// fails, which the caller's comparison then reports.
inline std::string as_ordinary_user(const std::function<std::string()>& run) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::close(fds[0]);
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::string got = run();
        if (::write(fds[1], got.data(), got.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : std::string();
}

}  // namespace ui_test
