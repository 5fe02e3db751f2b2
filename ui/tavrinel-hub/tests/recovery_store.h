// Recovery store folders for the listing and deletion tests: copies named
// after processes that ended, after this one, or after the leases of child
// processes that keep running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tavrinel-core/recovery.h"

namespace hub_test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A process number no process has any more.
inline pid_t ended_pid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

inline void set_mtime(const fs::path& path, long long secs) {
    struct ::timespec times[2] = {{secs, 0}, {secs, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A copy of an ended process, with its sidecar unless `sidecar` is null.
inline fs::path orphan(const fs::path& store, const std::string& tail, const char* sidecar,
                       const std::string& body = "copy") {
    fs::path copy = store / (std::to_string(ended_pid()) + tail);
    write_file(copy, body);
    if (sidecar) write_file(tavrinel_core::recovery::sidecar_path(copy.native()), sidecar);
    return copy;
}

// A child that registers a lease in the store, writes one copy with its
// sidecar, and runs until killed.
struct LeaseOwner {
    pid_t pid = -1;
    fs::path copy;

    LeaseOwner(const fs::path& store, const std::string& sidecar) {
        int p[2];
        EXPECT_EQ(::pipe(p), 0);
        pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            auto lease = tavrinel_core::recovery::Lease::create(store.native());
            if (!lease) ::_exit(3);
            std::string path = lease->copy_path(tavrinel_core::recovery::CopyKind::Text, 1);
            write_file(path, "copy");
            write_file(tavrinel_core::recovery::sidecar_path(path), sidecar);
            path += '\n';
            if (::write(p[1], path.data(), path.size()) < 0) ::_exit(4);
            for (;;) ::pause();
        }
        ::close(p[1]);
        std::string got;
        char c;
        while (::read(p[0], &c, 1) == 1 && c != '\n') got += c;
        ::close(p[0]);
        copy = got;
    }
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~LeaseOwner() { kill(); }
};

// python3 holding a lock on a file until the object goes: a record lock,
// which the store's own locks (open file description locks) meet.
struct PythonLock {
    FILE* pipe = nullptr;
    explicit PythonLock(const fs::path& file) {
        std::string cmd =
            "exec python3 -c \"import fcntl,sys; f=open(sys.argv[1],'a'); fcntl.lockf(f, fcntl.LOCK_EX);"
            " sys.stdin.read()\" '" +
            file.string() + "'";
        pipe = ::popen(cmd.c_str(), "w");
        // Wait until the lock is held: a lock attempt of ours fails then.
        for (int i = 0; i < 500; ++i) {
            int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            struct ::flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            bool busy = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) != 0;
            if (fd >= 0) ::close(fd);
            if (busy) return;
            ::usleep(10'000);
        }
        ADD_FAILURE() << "python3 did not take the lock on " << file;
    }
    ~PythonLock() {
        if (pipe) ::pclose(pipe);
    }
};

}  // namespace hub_test
