// The window programs' client against the real broker and against fake
// brokers that misbehave in the ways a client must survive.
#include <grp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "broker_run.h"
#include "tavrinel-broker/client.h"
#include "tavrinel-broker/server.h"
#include "tavrinel-broker/transport.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace broker_test;
namespace tb = tavrinel_broker;
namespace req = tavrinel_broker::request;
namespace rep = tavrinel_broker::reply;
using tb::client::Client;

// Points this process's profile and socket folder at the broker's.
void use(const Broker& b, const std::optional<fs::path>& exe) {
    ::setenv("QUOBRIX_PROFILE", b.profile().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", b.runtime().c_str(), 1);
    // The environment is shared by the tests of this process, so a program path left by an earlier
    // test must be removed, not just ignored.
    if (exe)
        ::setenv("QUOBRIX_BROKER_EXE", exe->c_str(), 1);
    else
        ::unsetenv("QUOBRIX_BROKER_EXE");
}

// A broker stand-in on the profile's address: `serve` gets each connection.
class Fake {
  public:
    // Nonce and listening socket are in place when the constructor returns, so a client may
    // connect straight away and wait in the queue until the thread accepts it. One connection is
    // accepted, and `serve` runs once. The nonce text is written as given, including white space.
    Fake(const Broker& b, std::string nonce_file, std::function<void(tb::Conn&)> serve) : address_(b.address()) {
        use(b, std::nullopt);
        fs::create_directories(b.profile());
        write_text(b.profile() / "broker.nonce", nonce_file);
        auto listener = tb::listen(b.address());
        EXPECT_TRUE(listener) << (listener ? "" : listener.error().text);
        // Without a listener no thread starts, which the destructor allows for by testing
        // joinable().
        if (!listener) return;
        thread_ = std::thread([this, l = std::move(*listener), serve]() mutable {
            auto conn = l.accept();
            // Set before `serve` runs, so the destructor does not open a needless second
            // connection while a client is being served.
            accepted_ = true;
            if (conn) serve(*conn);
        });
    }
    // Joining waits for `serve` to return, and serve functions usually end in a next_call() that
    // lasts until the client goes. Tests therefore declare the client after the fake, so that it
    // is destroyed first.
    ~Fake() {
        // A client that never came must not leave the thread in accept.
        if (!accepted_) Peer wake(address_);
        if (thread_.joinable()) thread_.join();
    }

  private:
    fs::path address_;
    // Written by the serving thread and read by the destructor on the test's thread.
    std::atomic<bool> accepted_{false};
    std::thread thread_;
};

// Blocks without a deadline. A read error, the end of the stream, a body that does not decode and
// a message that is not a call all give nullopt, so a loop on this function ends when the client
// leaves.
std::optional<tb::Message::Call> next_call(tb::Conn& conn) {
    auto body = tb::read_frame(conn.reader);
    if (!body || !*body) return std::nullopt;
    auto m = tb::Message::decode(**body);
    if (!m) return std::nullopt;
    auto* call = std::get_if<tb::Message::Call>(&m->value);
    return call ? std::optional(*call) : std::nullopt;
}

// A failed write is ignored: the client may already be gone, and the tests judge by what the
// client sees.
void answer(tb::Conn& conn, std::uint32_t id, tb::Response r) {
    (void)tb::write_frame(conn.writer, tb::Message{tb::Message::Reply{id, std::move(r)}}.encode_frame());
}

// Events carry no request number, so the client cannot match them to a call.
void push(tb::Conn& conn, tb::Event e) {
    (void)tb::write_frame(conn.writer, tb::Message{std::move(e)}.encode_frame());
}

bool broker_log(const Broker& b) {
    std::error_code ec;
    // The name holds the pid of the process that started the broker, not the broker's own. The
    // closing dot keeps pid 812 from matching a log of 8123. A missing folder sets `ec` and leaves
    // nothing to iterate, which gives false.
    for (const auto& e : fs::directory_iterator(b.profile() / "process-logs", ec))
        if (e.path().filename().string().starts_with("broker.stderr." + std::to_string(::getpid()) + ".")) return true;
    return false;
}

TEST(BrokerClient, StartsTheBrokerAndGreets) {
    Broker b;
    // Only the environment is prepared, and Broker::start() is not called, so connect_or_spawn()
    // has to start the program itself.
    use(b, b.exe());
    auto t0 = std::chrono::steady_clock::now();
    auto client = tb::client::connect_or_spawn("write", true);
    ASSERT_TRUE(client) << client.error().text;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    auto pong = (*client)->call(req::Ping{});
    ASSERT_TRUE(pong);
    // This broker is not a child that `b` tracks, so its destructor would not stop it. The pid
    // from Pong is kept for the kill at the end.
    int pid = static_cast<int>(std::get<rep::Pong>(*pong).pid);
    EXPECT_NE(pid, ::getpid());
    // Started through the same start as the applications, with its own log.
    EXPECT_TRUE(broker_log(b));
    ASSERT_TRUE((*client)->touch("/d/a.docx", "write", "a"));
    ASSERT_TRUE((*client)->document_snapshot("w1", {{"d", "a", "/d/a.docx", false, true}}));
    ASSERT_TRUE((*client)->activated());
    // Asked on the same connection after the snapshot and the activation, so the answer reflects
    // both.
    auto docs = (*client)->call(req::LiveDocuments{});
    ASSERT_TRUE(docs);
    EXPECT_EQ(std::get<rep::Documents>(*docs).documents.at(0).last_active, 1u);
    // A second program finds the running one.
    auto second = tb::client::connect_or_spawn("vizaza", true);
    ASSERT_TRUE(second);
    // The same pid in both answers shows that no second broker was started.
    EXPECT_EQ(std::get<rep::Pong>(*(*second)->call(req::Ping{})).pid, static_cast<std::uint32_t>(pid));
    // The touch came before the snapshot, so its event is the first in the queue.
    EXPECT_EQ((*client)->events().try_next(), (std::optional<tb::Event>{tb::event::RecentChanged{}}));
    ::kill(pid, SIGKILL);
}

TEST(BrokerClient, WithoutAGivenProgramStartsTheOneBesideItself) {
    Broker b;
    use(b, std::nullopt);
    // The build keeps its programs in one folder apart from the tests: the
    // broker is put beside this test program as an installed suite has it.
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "tavrinel-broker";
    std::error_code linked;
    // A link cannot replace an existing name, so a leftover from an earlier run is removed first.
    // The next call overwrites `linked`, so only the outcome of linking decides whether to copy,
    // as is needed across file systems. A symbolic link would not do: /proc/<pid>/exe would then
    // name its target and the comparison below would fail.
    fs::remove(beside, linked);
    fs::create_hard_link(TAVRINEL_BROKER_PROGRAM, beside, linked);
    if (linked) fs::copy_file(TAVRINEL_BROKER_PROGRAM, beside, fs::copy_options::overwrite_existing);
    auto client = tb::client::connect_or_spawn("write", false);
    ASSERT_TRUE(client) << client.error().text;
    auto pong = (*client)->call(req::Ping{});
    ASSERT_TRUE(pong);
    int pid = static_cast<int>(std::get<rep::Pong>(*pong).pid);
    std::error_code ec;
    // The kernel's link names the file that really runs. If it cannot be read, `started` is empty
    // and the message of `ec` explains the mismatch.
    const fs::path started = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    EXPECT_EQ(started, fs::read_symlink("/proc/self/exe").parent_path() / "tavrinel-broker") << ec.message();
    ::kill(pid, SIGKILL);
}

TEST(BrokerClient, MissingBrokerProgram) {
    Broker b;
    // The folder "nowhere" is never created, so starting the program is bound to fail.
    fs::path missing = b.dir() / "bin" / "nowhere" / "tavrinel-broker";
    use(b, missing);
    auto client = tb::client::connect_or_spawn("write", true);
    ASSERT_FALSE(client);
    // The path is fixed, but the reason after the colon comes from the failure and is not
    // compared.
    EXPECT_TRUE(client.error().text.starts_with(missing.string() + ": ")) << client.error().text;
}

TEST(BrokerClient, RefusedGreetingGivesTheBrokersText) {
    Broker b;
    std::string sent_nonce;
    // The file surrounds the nonce with a space, a tab, a no-break space and a line end. The
    // greeting must carry the bare abc123.
    Fake fake(b, " \t\u00a0abc123\r\n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        if (!hello) return;
        // Stored before the refusal is sent, so it is set by the time connect() has returned with
        // that refusal.
        sent_nonce = std::get<req::Hello>(hello->request).nonce;
        answer(c, hello->id, rep::Error{"нет доступа / access denied"});
    });
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().text, "нет доступа / access denied");
    EXPECT_EQ(sent_nonce, "abc123");
}

// A broker that has no room answers the greeting with its busy text: the
// program says so at once, and starts no second broker (none could serve).
TEST(BrokerClient, ABusyBrokerIsReportedAndNoOtherStarted) {
    Broker b;
    Fake fake(b, "n", [&](tb::Conn& c) {
        if (auto hello = next_call(c)) answer(c, hello->id, rep::Error{std::string(tb::server::TEXT_BROKER_FULL)});
    });
    // Must follow the Fake, whose constructor clears the program path. If the client tried to
    // start another broker, it would report this missing path, as in MissingBrokerProgram, instead
    // of the busy text.
    use(b, b.dir() / "bin" / "nowhere" / "tavrinel-broker");
    const auto t0 = std::chrono::steady_clock::now();
    auto client = tb::client::connect_or_spawn("write", true);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().text, tb::server::TEXT_BROKER_FULL);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, tb::client::START_TIMEOUT);
}

TEST(BrokerClient, OtherGreetingReply) {
    Broker b;
    Fake fake(b, "n", [&](tb::Conn& c) {
        // Pong is a valid reply but no answer to a greeting. The client names the request and
        // writes out what it got, hence the 7 in the text below.
        if (auto hello = next_call(c)) answer(c, hello->id, rep::Pong{7});
    });
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().text, "Hello: Pong { pid: 7 }");
}

TEST(BrokerClient, SilentBrokerAndLateReply) {
    Broker b;
    // Declared before the fake, whose thread reads it: the fake is destroyed first and joins that
    // thread while the flag still exists.
    std::atomic<bool> done{false};
    Fake fake(b, "n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        answer(c, hello->id, rep::Ok{});
        // Its number is kept so that the answer can be sent after the caller has given up.
        auto ignored = next_call(c);
        while (!done) std::this_thread::sleep_for(10ms);
        answer(c, ignored->id, rep::Pong{1});  // too late: nobody waits
        answer(c, 4242, rep::Pong{2});         // nobody ever asked
        // The second ping must get 3. A 1 or a 2 would mean that a stale reply had been handed to
        // the wrong caller.
        auto next = next_call(c);
        if (next) answer(c, next->id, rep::Pong{3});
        next_call(c);
    });
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_TRUE(client) << client.error().text;
    auto t0 = std::chrono::steady_clock::now();
    auto r = (*client)->call(req::Ping{});
    auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "брокер не ответил / no broker response");
    // The lower bound shows that the client waited its full time, the upper one that it did not
    // wait much longer.
    EXPECT_GE(took, 10s);
    EXPECT_LT(took, 12s);
    // Releases the late replies only now that the first call has timed out.
    done = true;
    auto again = (*client)->call(req::Ping{});
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_EQ(std::get<rep::Pong>(*again).pid, 3u);
    // Dropping the client lets the fake's last next_call() return, so its thread can be joined.
    client->reset();
}

TEST(BrokerClient, ClosedBrokerReleasesEveryWaiter) {
    Broker b;
    std::atomic<int> seen{0};
    Fake fake(b, "n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        answer(c, hello->id, rep::Ok{});
        while (seen < 2 && next_call(c)) ++seen;
        // Closes only after both requests have been read, so two callers are waiting when the
        // connection ends and both must be released.
        c.closer();
    });
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_TRUE(client);
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> callers;
    // Sized in advance, and each thread writes its own element, so no lock is needed.
    std::vector<std::string> texts(2);
    for (int i = 0; i < 2; ++i)
        callers.emplace_back([&, i] {
            auto r = (*client)->call(req::Ping{});
            texts[i] = r ? "answered" : r.error().text;
        });
    for (auto& t : callers) t.join();
    // Well under the ten seconds an unanswered call takes, so it was the close that woke the
    // callers.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    EXPECT_EQ(texts, (std::vector<std::string>(2, "брокер не ответил / no broker response")));
    // Nothing more will come.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // The client may notice the end a little after the callers return, so this polls for up to
    // five seconds.
    while (!(*client)->events().sender_gone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE((*client)->events().sender_gone());
    // A call made after the end must fail too.
    EXPECT_FALSE((*client)->call(req::Ping{}));
}

TEST(BrokerClient, EventsQueueWithOneWakeEach) {
    Broker b;
    Fake fake(b, "n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        answer(c, hello->id, rep::Ok{});
        // Pushed before the ping is even read, so the client has to take in events while a caller
        // waits for its reply.
        for (std::uint64_t g = 1; g <= 500; ++g) push(c, tb::event::DocumentsChanged{g});
        auto ping = next_call(c);
        if (ping) answer(c, ping->id, rep::Pong{9});
        next_call(c);
    });
    // Atomic because the wake function runs on the client's side of the connection while the
    // test's thread reads the count.
    std::atomic<int> wakes{0};
    auto client = Client::connect(b.profile(), "write", true, [&] { ++wakes; });
    ASSERT_TRUE(client);
    // The reply comes after every event on the stream.
    ASSERT_TRUE((*client)->call(req::Ping{}));
    EXPECT_EQ(wakes, 500);
    // Checks the order as well as the number: event g must be the g-th one taken.
    for (std::uint64_t g = 1; g <= 500; ++g)
        EXPECT_EQ((*client)->events().try_next(), (std::optional<tb::Event>{tb::event::DocumentsChanged{g}}));
    EXPECT_FALSE((*client)->events().try_next());
    // An empty queue is not an ended one: the fake still holds the connection open in its last
    // next_call().
    EXPECT_FALSE((*client)->events().sender_gone());
}

TEST(BrokerClient, WakeThatThrowsIsNotCalledAgain) {
    Broker b;
    Fake fake(b, "n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        answer(c, hello->id, rep::Ok{});
        for (std::uint64_t g = 1; g <= 3; ++g) push(c, tb::event::DocumentsChanged{g});
        auto ping = next_call(c);
        if (ping) answer(c, ping->id, rep::Pong{9});
        next_call(c);
    });
    int wakes = 0;
    // The fake already listens on the profile's address, so this connects to it and starts
    // nothing.
    auto client = tb::client::connect_or_spawn("write", true, [&] {
        ++wakes;
        throw std::runtime_error("wake");
    });
    ASSERT_TRUE(client) << client.error().text;
    // The reader goes on after the throw: the reply and every event arrive.
    auto pong = (*client)->call(req::Ping{});
    ASSERT_TRUE(pong);
    EXPECT_EQ(std::get<rep::Pong>(*pong).pid, 9u);
    // Three events arrived but the function ran once, so the throw on the first one switched it
    // off.
    EXPECT_EQ(wakes, 1);
    for (std::uint64_t g = 1; g <= 3; ++g)
        EXPECT_EQ((*client)->events().try_next(), (std::optional<tb::Event>{tb::event::DocumentsChanged{g}}));
}

TEST(BrokerClient, ManyThreadsGetTheirOwnReplies) {
    Broker b;
    // Answers with the request's own number, so a reply handed to the wrong
    // caller shows.
    Fake fake(b, "n", [&](tb::Conn& c) {
        auto hello = next_call(c);
        answer(c, hello->id, rep::Ok{});
        while (auto call = next_call(c)) answer(c, call->id, rep::Pong{std::get<req::Recent>(call->request).limit});
    });
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_TRUE(client);
    // Threads count their mismatches here, and the single check comes after they have been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (std::uint32_t i = 0; i < 1000; ++i) {
                // Unique across the threads: thread 3 in round 42 sends 3042, and the 16 threads
                // together cover 0 to 15999. The fake returns the number as the pid, so a mix-up
                // between callers cannot go unnoticed.
                std::uint32_t mine = t * 1000 + i;
                auto r = (*client)->call(req::Recent{mine});
                if (!r || std::get<rep::Pong>(*r).pid != mine) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    client->reset();
}

// Runs `body` as user and group 65534 in a child; its exit status.
int as_nobody(const std::function<int()>& body) {
    // The child leaves through _exit, so it does not run the test program's exit handlers.
    int pid = ::fork();
    if (pid == 0) {
        // The user id is changed last, because without root the groups could no longer be changed.
        // Status 90 marks a failure here, so `body` should return other numbers.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BrokerPeers, AnotherUsersClientGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    // The folder counts as the socket folder only while it is 0700.
    fs::path address = b.address();
    ::chmod(b.runtime().c_str(), 0755);
    ::chmod(address.c_str(), 0777);
    // Built before the fork with the right nonce, so the user is the only thing wrong with this
    // greeting. The opened modes let the other user reach the socket, which leaves the refusal to
    // the broker.
    auto frame = tb::Message{tb::Message::Call{1, req::Hello{"write", 1, 2, b.nonce(), true}}}.encode_frame();
    // Status 2 means the socket could not be reached and 3 that the broker answered or kept the
    // connection open. Only 0 is the silent close wanted here.
    int status = as_nobody([&] {
        Peer p(address);
        if (!p.connected()) return 2;
        p.send_bytes(frame);
        return p.closed_silently() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    ::chmod(b.runtime().c_str(), 0700);
    // The folder is 0700 again before address() is worked out anew. The broker must still greet
    // its own user after turning the other away.
    Peer own(b.address());
    EXPECT_TRUE(own.hello(b.nonce()));
}

TEST(BrokerPeers, ClientRefusesAnotherUsersBroker) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
    Broker b;
    fs::create_directories(b.profile());
    write_text(b.profile() / "broker.nonce", "n");
    // Taken while the folder is still 0700. The mode is then widened so that the other user can
    // create a socket there.
    fs::path address = b.address();
    ::chmod(b.runtime().c_str(), 0777);
    // The child writes one byte once it listens, and the read below waits for it, so the client
    // cannot come too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    int server = ::fork();
    if (server == 0) {
        // as_nobody() waits for its child to end, but this server has to run alongside the client,
        // so the ids are dropped here in the same order.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(90);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", address.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) ::_exit(91);
        [[maybe_unused]] auto w = ::write(ready[1], "r", 1);
        int conn = ::accept(fd, nullptr, nullptr);
        // Whatever the client sends would land here: nothing must.
        char c;
        // 0 means the client closed without sending a byte. Anything else becomes status 92, so a
        // greeting that leaked the nonce would fail the test.
        ssize_t n = ::recv(conn, &c, 1, 0);
        ::_exit(n == 0 ? 0 : 92);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::chmod(b.runtime().c_str(), 0700);
    use(b, std::nullopt);
    auto client = Client::connect(b.profile(), "write", true);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().text, "брокер принадлежит другому пользователю / broker belongs to another user");
    // The text alone would not show that nothing was sent; the server's exit status does.
    int status = 0;
    ::waitpid(server, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(BrokerNonce, ReadTrimmed) {
    TempDir dir;
    struct Case {
        const char* file;
        std::optional<std::string> nonce;
    };
    // Trimming covers Unicode white space such as U+3000 and U+2029 but keeps the space inside "a
    // b". A file of nothing but line ends gives an empty nonce, not a failure, while the invalid
    // UTF-8 byte FF makes the read fail.
    const Case cases[] = {
        {"abc\n", "abc"}, {"  abc  ", "abc"}, {"\u3000a b\u2029", "a b"}, {"\n\n", ""}, {"ab\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        write_text(dir / "broker.nonce", c.file);
        auto n = tb::read_nonce(dir.path());
        EXPECT_EQ(n ? std::optional(*n) : std::nullopt, c.nonce) << c.file;
    }
    // A missing file must fail, unlike the blank one above.
    fs::remove(dir / "broker.nonce");
    EXPECT_FALSE(tb::read_nonce(dir.path()));
}

}  // namespace TAVRINEL_FILE_LOCAL
