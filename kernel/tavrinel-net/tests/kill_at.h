// A kill -9 at an exact point of the engine's work, whatever the code between
// its own steps: the work runs in a child whose calls that change the disk
// (a file opened for writing, a folder made, a rename, a removal, a flush)
// stop it under ptrace, by a seccomp filter that lets every other call run
// untraced; the child is killed as it enters the N-th, so that call never
// happens.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace net_test {

enum class Ended { Killed, Finished, Failed, Untraced };

// What kind of call a trapped one was: a rename (or a link), the step by
// which a record or an item changes in one go; any other change of the disk.
enum class Call : std::uint16_t { Rename = 1, Other = 2 };

// Traps the calls that change the disk into the tracer; lets the rest run.
// With `no_exchange`, an exchange of two names fails as on a file system
// that has none.
inline bool trap_disk_calls(bool no_exchange) {
#if defined(__x86_64__)
    constexpr std::uint32_t TRACE = SECCOMP_RET_TRACE | static_cast<std::uint32_t>(Call::Other),
                            RENAME = SECCOMP_RET_TRACE | static_cast<std::uint32_t>(Call::Rename),
                            ALLOW = SECCOMP_RET_ALLOW;
    constexpr std::uint32_t NR = offsetof(seccomp_data, nr), ARCH = offsetof(seccomp_data, arch);
    auto arg = [](int i) { return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * i); };
    const std::uint32_t calls[] = {SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink,   SYS_unlinkat,
                                   SYS_rmdir,  SYS_mkdir,    SYS_mkdirat,   SYS_fsync,    SYS_fdatasync,
                                   SYS_link,   SYS_linkat,   SYS_truncate,  SYS_ftruncate};
    std::vector<sock_filter> f;
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ARCH));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, NR));
    if (no_exchange) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 4));
        f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(4)));
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL));
        f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, NR));
    }
    for (const std::uint32_t call : calls) {
        const bool rename = call == SYS_rename || call == SYS_renameat || call == SYS_renameat2 || call == SYS_link ||
                            call == SYS_linkat;
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, rename ? RENAME : TRACE));
    }
    // open and openat: only for writing or creating.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 2, 0));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 3, 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, ALLOW));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(2)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_ACCMODE | O_CREAT, 3, 4));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(1)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_ACCMODE | O_CREAT, 1, 2));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, ALLOW));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, TRACE));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, ALLOW));
    sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
#else
    return false;
#endif
}

// Runs `work` (a callable returning true on success; it may exec another
// program) in a child killed as it enters its `nth` call that changes the
// disk, counted from 1; with `nth` 0 the work runs to its end. `calls` gets
// the kind of each such call seen, in order.
template <class Work>
Ended kill_at_call(int nth, Work work, std::vector<Call>* calls = nullptr, bool no_exchange = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
        ::raise(SIGSTOP);
        if (!trap_disk_calls(no_exchange)) ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return Ended::Untraced;
    if (!WIFSTOPPED(status)) return Ended::Untraced;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    int seen = 0;
    int deliver = 0;
    for (;;) {
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
        deliver = 0;
        if (::waitpid(pid, &status, 0) != pid) return Ended::Untraced;
        if (WIFEXITED(status)) {
            if (WEXITSTATUS(status) == 3) return Ended::Untraced;
            return WEXITSTATUS(status) == 0 ? Ended::Finished : Ended::Failed;
        }
        if (WIFSIGNALED(status)) return Ended::Failed;
        const int event = status >> 16;
        if (event == PTRACE_EVENT_SECCOMP) {
            unsigned long data = 0;
            ::ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &data);
            if (calls) calls->push_back(static_cast<Call>(data));
            if (++seen == nth) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return Ended::Killed;
            }
            continue;
        }
        // The trap after an exec is the tracer's; any other signal is the child's.
        if (event == 0 && WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) deliver = WSTOPSIG(status);
    }
}

// The calls of a run worth a kill each when killing at every one costs too
// much: every rename, and the first, the middle and the last call of each
// stretch of other calls between them (a copy, a removal). From 1.
inline std::vector<int> kill_points(const std::vector<Call>& calls) {
    std::vector<int> out;
    for (std::size_t i = 0; i < calls.size();) {
        if (calls[i] == Call::Rename) {
            out.push_back(static_cast<int>(i + 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < calls.size() && calls[end] != Call::Rename) ++end;
        for (const std::size_t at : {i, i + (end - i) / 2, end - 1})
            if (out.empty() || out.back() != static_cast<int>(at + 1)) out.push_back(static_cast<int>(at + 1));
        i = end;
    }
    return out;
}

}  // namespace net_test
