#pragma once
// Folders, files and child processes for the file tests.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace test_support {

inline constexpr uid_t NOBODY_UID = 65534;
inline constexpr gid_t NOGROUP_GID = 65534;

// A fresh folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir() : TempDir(nullptr) {}
    // Under `base` when given, else under $TMPDIR or /tmp.
    explicit TempDir(const char* base) {
        if (!base) base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrinel-core-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline bool user_xattrs_supported(const std::string& dir) {
    std::string probe = dir + "/.xattr-probe";
    write_file(probe, "");
    bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return ok;
}

inline bool drop_to_nobody() {
    return setgroups(0, nullptr) == 0 && setresgid(NOGROUP_GID, NOGROUP_GID, NOGROUP_GID) == 0 &&
           setresuid(NOBODY_UID, NOBODY_UID, NOBODY_UID) == 0;
}

// Runs `body` in a forked child (optionally as nobody); the child's exit code,
// or 128 + the signal that ended it.
inline int in_child(const std::function<int()>& body, bool as_nobody = false) {
    pid_t pid = fork();
    if (pid == 0) {
        if (as_nobody && !drop_to_nobody()) _exit(125);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace test_support
