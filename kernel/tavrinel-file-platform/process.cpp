#include "tavrinel-file-platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace tavrinel_platform {

namespace {

// "pid (comm) S ...": the state follows the last ')' since the name may hold any byte.
char process_state(std::uint32_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[512];  // the state lies within the first 16 + 64 bytes
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n <= 0) return 0;
    std::string text(buffer, static_cast<std::size_t>(n));
    std::size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return 0;
    return text[paren + 2];
}

}  // namespace

bool process_alive(std::uint32_t pid) {
    // kill() reads 0 as this process group and negative values as other groups.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
    // EPERM: another user's process. Whatever we once started cannot have
    // become one, so the number has been reused and ours is gone.
    if (kill(static_cast<pid_t>(pid), 0) != 0) return false;
    char state = process_state(pid);
    return state != 'Z' && state != 'X';
}

}  // namespace tavrinel_platform
