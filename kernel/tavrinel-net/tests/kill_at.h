// A kill -9 at an exact point of the engine's work, whatever the code between
// its own steps: the work runs in a child traced through ptrace, which is
// killed as it enters its N-th call that changes the disk (a file opened for
// writing, a folder made, a rename, a removal, a flush), so that call never
// happens.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace net_test {

enum class Ended { Killed, Finished, Failed, Untraced };

inline bool changes_disk(const __ptrace_syscall_info& info) {
    static constexpr std::array<long, 13> CALLS = {SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat,
                                                   SYS_rmdir,  SYS_mkdir,    SYS_mkdirat,   SYS_fsync,  SYS_fdatasync,
                                                   SYS_link,   SYS_linkat,   SYS_truncate};
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) return false;
    const auto call = static_cast<long>(info.entry.nr);
    if (std::find(CALLS.begin(), CALLS.end(), call) != CALLS.end()) return true;
    auto writes = [](std::uint64_t flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0; };
    if (call == SYS_openat) return writes(info.entry.args[2]);
    if (call == SYS_open) return writes(info.entry.args[1]);
    return false;
}

// Runs `work` (a callable returning true on success) in a child killed at
// its `nth` call that changes the disk, counted from 1.
template <class Work>
Ended kill_at_call(int nth, Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
        ::raise(SIGSTOP);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return Ended::Untraced;
    if (!WIFSTOPPED(status)) return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? Ended::Untraced : Ended::Failed;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int seen = 0;
    int deliver = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
        deliver = 0;
        if (::waitpid(pid, &status, 0) != pid) return Ended::Untraced;
        if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? Ended::Finished : Ended::Failed;
        if (WIFSIGNALED(status)) return Ended::Failed;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;
        if (changes_disk(info) && ++seen == nth) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return Ended::Killed;
        }
    }
}

}  // namespace net_test
