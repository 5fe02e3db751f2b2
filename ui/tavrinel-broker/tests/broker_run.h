// Runs the real broker program in a private folder beside stub application
// programs, and talks to it as a client would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers.h"
#include "tavrinel-broker/paths.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/wire.h"

namespace broker_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Appends what it was started with to "record" beside it, then stays alive.
inline constexpr const char* STUB = R"stub(#!/bin/sh
here=$(dirname "$0")
fds=$(for f in /proc/$$/fd/*; do echo "fd ${f##*/} $(readlink "$f")"; done)
{
  echo "start $(basename "$0") $$"
  for a in "$@"; do echo "arg $a"; done
  echo "profile $QUOBRIX_PROFILE"
  echo "$fds"
  echo "end"
} >> "$here/record"
exec sleep 30
)stub";

// Two temporary folders keep a run apart from the user's own broker: one holds the program, stubs,
// profile and output, the other serves as XDG_RUNTIME_DIR. Both are removed as members, after the
// destructor body has killed the processes that use them.
class Broker {
  public:
    // The program copied in, stubs beside it; not started yet.
    Broker() {
        fs::create_directories(dir() / "bin");
        fs::copy_file(TAVRINEL_BROKER_PROGRAM, exe());
        // A stub finds its folder from its own path, so the three of them append to the one
        // bin/record that record() names.
        for (const char* name : {"tavrinel-write", "tavrinel-vizaza", "tavrinel-hub"}) {
            write_text(dir() / "bin" / name, STUB);
            fs::permissions(dir() / "bin" / name, fs::perms::owner_all);
        }
        ::chmod(runtime_.path().c_str(), 0700);
    }
    // Stubs go first, because their pids are read from the record file, which still exists while
    // this body runs.
    ~Broker() {
        kill_stubs();
        stop();
    }

    fs::path dir() const { return root_.path(); }
    fs::path exe() const { return dir() / "bin" / "tavrinel-broker"; }
    fs::path profile() const { return dir() / "profile"; }
    fs::path runtime() const { return runtime_.path(); }
    fs::path record() const { return dir() / "bin" / "record"; }
    int pid() const { return pid_; }

    // Captures the folder as a copy, so the returned function may outlive this object. Names other
    // than XDG_RUNTIME_DIR fall through to the test's real environment, and an unset one gives
    // nullopt.
    tavrinel_broker::Env env() const {
        std::string runtime = runtime_.path().string();
        return [runtime](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_RUNTIME_DIR") return runtime;
            const char* v = std::getenv(name);
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
    }
    // Worked out anew on each call with the same XDG_RUNTIME_DIR that launch() gives the child, so
    // both sides arrive at one socket. The result depends on the runtime folder's mode at that
    // moment.
    fs::path address() const { return tavrinel_broker::broker_addr(profile(), env(), ::geteuid()); }

    // Starts the program with these arguments (a "--profile" of ours first
    // unless `own_profile` is false); stderr goes to "stderr" beside it.
    int start(std::vector<std::string> args = {"--idle-secs", "0"}, bool own_profile = true) {
        if (own_profile) args.insert(args.begin(), {"--profile", profile().string()});
        int pid = launch(args);
        // Only the first process is tracked. A second one started while it runs must be waited for
        // by the returned pid, since stop() does not know it.
        if (pid_ == 0) pid_ = pid;
        return pid;
    }

    int launch(const std::vector<std::string>& args) {
        std::vector<std::string> all{exe().string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers refer into `all`, which must be complete before this loop: a later
        // insertion could move the strings.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string runtime = "XDG_RUNTIME_DIR=" + runtime_.path().string();
        std::string err = (dir() / "stderr").string();
        std::string out = (dir() / "stdout").string();
        // The child leaves through execv or _exit, so it never returns into the test. A failed
        // exec shows up in wait() as status 127.
        int pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
            ::unsetenv("QUOBRIX_PROFILE");
            // Append mode lets several brokers started in one folder share the file without
            // cutting off each other's output.
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(e, 2);
            ::dup2(o, 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits for the socket and the nonce.
    bool ready(std::chrono::milliseconds limit = 10s) const {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            // Both are needed: a client connects to the socket and must present the nonce in its
            // greeting.
            if (fs::exists(address()) && fs::exists(profile() / "broker.nonce")) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::string nonce() const { return read_text(profile() / "broker.nonce"); }

    // The exit status once the program ended within `limit`, else nullopt.
    std::optional<int> wait(int pid, std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            // Polls without blocking and looks at the deadline afterwards, so even a zero limit
            // checks the child once.
            int got = ::waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                // Once reaped, the number may be given to an unrelated process, so it is forgotten
                // before stop() could signal it.
                if (pid == pid_) pid_ = 0;
                // A death by signal is reported the way shells do it: SIGKILL, which is 9, gives
                // 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }
    std::optional<int> wait(std::chrono::milliseconds limit) { return wait(pid_, limit); }

    void stop() {
        // Waiting after the kill reaps the child and sets pid_ back to 0, which makes a second
        // stop() do nothing.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait(5s);
        }
    }

    // The pids the stubs recorded.
    std::vector<int> stub_pids() const {
        // Scans the record word by word: "start tavrinel-write 4321" yields 4321. That stays the
        // pid of the running stub, because its final exec replaces the shell without changing the
        // process number.
        std::vector<int> out;
        std::istringstream in(read_text(record()));
        std::string word, name;
        while (in >> word)
            if (word == "start" && in >> name) {
                int pid = 0;
                in >> pid;
                out.push_back(pid);
            }
        return out;
    }
    void kill_stubs() const {
        // The check for a positive pid matters: kill() with 0 would signal the test's own process
        // group.
        for (int pid : stub_pids())
            if (pid > 0) ::kill(pid, SIGKILL);
    }

  private:
    TempDir root_{"broker-run"};
    TempDir runtime_{"broker-xdg"};
    // 0 means that no child is tracked.
    int pid_ = 0;
};

// A client over a raw socket, frames read with a deadline.
class Peer {
  public:
    explicit Peer(const fs::path& address) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", address.c_str());
        // A failed connect is no test failure here; it leaves fd_ at -1 for connected() to report.
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The destructor closes the descriptor, so a copy would close it twice.
    Peer(const Peer&) = delete;
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool send_bytes(const std::vector<std::uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a
        // SIGPIPE that would end the test program. A partial send counts as failure too.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool send(std::uint32_t id, tavrinel_broker::Request request) {
        return send_bytes(
            tavrinel_broker::Message{tavrinel_broker::Message::Call{id, std::move(request)}}.encode_frame());
    }

    // The next message; nullopt at the end of the stream or after `limit`.
    std::optional<tavrinel_broker::Message> next(std::chrono::milliseconds limit = 5s) {
        // A frame is a four-byte length, lowest byte first, and then the body: 10 01 00 00 in hex
        // means 272 bytes. Head and body get the full limit separately. A body that does not
        // decode also gives nullopt.
        std::uint8_t head[4];
        if (!read_exact(head, 4, limit)) return std::nullopt;
        std::uint32_t size = head[0] | head[1] << 8 | head[2] << 16 | std::uint32_t(head[3]) << 24;
        std::vector<std::uint8_t> body(size);
        if (!read_exact(body.data(), size, limit)) return std::nullopt;
        auto m = tavrinel_broker::Message::decode(body);
        if (!m) return std::nullopt;
        return *m;
    }
    // True when the broker closed the connection within `limit`, no bytes sent.
    bool closed_silently(std::chrono::milliseconds limit = 5s) {
        pollfd p{fd_, POLLIN, 0};
        // A timeout means the connection is still open, hence false. A byte that arrives makes
        // recv return 1, which is false as well.
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
        char c;
        // Closed with our bytes unread, the end may come as a reset.
        ssize_t n = ::recv(fd_, &c, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    // Sends a request and returns its reply, keeping events that come first.
    std::optional<tavrinel_broker::Response> call(tavrinel_broker::Request request) {
        // Numbers run upwards from 1, and a reply with another number is dropped. The time limit
        // of next() starts again for each message, so it bounds the silence between messages, not
        // the whole call.
        std::uint32_t id = next_id_++;
        if (!send(id, std::move(request))) return std::nullopt;
        for (;;) {
            auto m = next();
            if (!m) return std::nullopt;
            if (auto* r = std::get_if<tavrinel_broker::Message::Reply>(&m->value)) {
                if (r->id == id) return r->response;
                continue;
            }
            if (auto* e = std::get_if<tavrinel_broker::Event>(&m->value)) events.push_back(*e);
        }
    }

    bool hello(const std::string& nonce, const std::string& app = "write", bool events_wanted = true,
               std::uint32_t pid = 4312) {
        auto r = call(tavrinel_broker::request::Hello{app, pid, 2, nonce, events_wanted});
        // A refusal, a reply of another kind and no reply at all are the same false here.
        return r && std::holds_alternative<tavrinel_broker::reply::Ok>(*r);
    }

    // Events that arrive within `limit`.
    std::vector<tavrinel_broker::Event> drain(std::chrono::milliseconds limit = 300ms) {
        // The limit restarts with each message, so this ends at the first pause of that length.
        // Replies are discarded. Events that call() had set aside are returned too, and the member
        // is left empty.
        while (auto m = next(limit))
            if (auto* e = std::get_if<tavrinel_broker::Event>(&m->value)) events.push_back(*e);
        return std::exchange(events, {});
    }

    std::vector<tavrinel_broker::Event> events;

  private:
    bool read_exact(std::uint8_t* out, std::size_t size, std::chrono::milliseconds limit) {
        std::size_t got = 0;
        // One deadline covers the whole read, however many pieces it comes in: with 60 of 100
        // bytes received, poll gets just the time left for the other 40. A size of 0 succeeds at
        // once.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (got < size) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            ssize_t n = ::recv(fd_, out + got, size - got, 0);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    int fd_ = -1;
    std::uint32_t next_id_ = 1;
};

}  // namespace broker_test
