// Running this benchmark again in a process started with the parse worker's
// environment, where documents are decoded, to time a read as it runs there.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tavrinel-sandbox/child.h"

namespace bench {

inline constexpr const char* AS_WORKER = "--as-worker";

inline bool running_as_worker(int argc, char** argv) {
    return argc > 1 && std::string(argv[1]) == AS_WORKER;
}

// Whether the second run started and ended well; it writes its own lines.
inline bool run_as_worker() {
    std::fflush(stdout);
    std::string self = "/proc/self/exe", role = AS_WORKER, tuning = tavrinel_sandbox::child::WORKER_HEAP_TUNING;
    char* argv[] = {self.data(), role.data(), nullptr};
    char* envp[] = {tuning.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    return posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp) == 0 && waitpid(pid, &status, 0) == pid &&
           status == 0;
}

}  // namespace bench
