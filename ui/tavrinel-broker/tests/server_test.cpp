// The broker program against its clients: command line, greeting, idleness
// and the requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "broker_run.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-broker/server.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace broker_test;
namespace tb = tavrinel_broker;
namespace req = tavrinel_broker::request;
namespace rep = tavrinel_broker::reply;

// A copy: the replies are temporaries.
template <class T>
std::optional<T> as(const std::optional<tb::Response>& r) {
    if (r)
        if (auto* p = std::get_if<T>(&*r)) return *p;
    return std::nullopt;
}

std::string error_text(const std::optional<tb::Response>& r) {
    auto e = as<rep::Error>(r);
    return e ? e->message : "<no error>";
}

// The time left until `until`, so that many waits share one deadline.
std::chrono::milliseconds left(std::chrono::steady_clock::time_point until) {
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
}

TEST(BrokerOptions, Table) {
    using std::chrono::seconds;
    struct Case {
        std::vector<std::string> args;
        std::optional<seconds> idle;
        std::optional<std::string> profile;
    };
    const Case cases[] = {
        {{}, seconds(60), std::nullopt},
        {{"--idle-secs", "0"}, std::nullopt, std::nullopt},
        {{"--idle-secs", "-5"}, std::nullopt, std::nullopt},
        {{"--idle-secs", "abc"}, std::nullopt, std::nullopt},
        {{"--idle-secs", ""}, std::nullopt, std::nullopt},
        {{"--idle-secs", "99999999999999999999"}, std::nullopt, std::nullopt},
        {{"--idle-secs"}, std::nullopt, std::nullopt},
        {{"--idle-secs", "+30"}, seconds(30), std::nullopt},
        {{"--idle-secs", "5", "--idle-secs", "7"}, seconds(7), std::nullopt},
        {{"--idle-secs", "0", "--idle-secs", "7"}, seconds(7), std::nullopt},
        {{"--profile", "/p"}, seconds(60), "/p"},
        {{"--profile"}, seconds(60), std::nullopt},
        {{"--profile", "/p", "--profile"}, seconds(60), "/p"},
    };
    for (const auto& c : cases) {
        auto o = tb::server::parse_options(c.args);
        ASSERT_TRUE(o.has_value()) << c.args.size();
        EXPECT_EQ(o->idle, c.idle) << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(o->profile ? std::optional(o->profile->string()) : std::nullopt, c.profile);
    }
    EXPECT_EQ(tb::server::parse_options(std::vector<std::string>{"--idle", "3"}).error(), "--idle");
    EXPECT_EQ(tb::server::parse_options(std::vector<std::string>{"--profile", "/p", "-x"}).error(), "-x");
}

TEST(BrokerProgram, UnknownOptionCreatesNothing) {
    Broker b;
    int pid = b.start({"--profile", b.profile().string(), "--bogus"}, false);
    EXPECT_EQ(b.wait(pid, 10s), 2);
    EXPECT_EQ(read_text(b.dir() / "stderr"), "tavrinel-broker: неизвестный параметр / unknown option: --bogus\n");
    EXPECT_FALSE(fs::exists(b.profile()));
    EXPECT_TRUE(fs::is_empty(b.runtime()));
}

TEST(BrokerProgram, SecondBrokerExitsQuietly) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::string nonce = b.nonce();
    int second = b.launch({"--profile", b.profile().string(), "--idle-secs", "0"});
    EXPECT_EQ(b.wait(second, 10s), 0);
    EXPECT_EQ(read_text(b.dir() / "stderr"), "");
    EXPECT_EQ(b.nonce(), nonce);
    Peer p(b.address());
    EXPECT_TRUE(p.hello(nonce));
}

TEST(BrokerGreeting, RefusalsAndDrops) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::string nonce = b.nonce();
    struct Case {
        const char* name;
        tb::Request first;
    };
    const Case refused[] = {
        {"ping first", req::Ping{}},
        {"wrong nonce", req::Hello{"write", 1, 2, nonce + "0", true}},
        {"version 1", req::Hello{"write", 1, 1, nonce, true}},
        {"version 3", req::Hello{"write", 1, 3, nonce, true}},
    };
    for (const auto& c : refused) {
        Peer p(b.address());
        ASSERT_TRUE(p.send(77, c.first)) << c.name;
        auto m = p.next();
        ASSERT_TRUE(m) << c.name;
        auto* r = std::get_if<tb::Message::Reply>(&m->value);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->id, 77u);
        EXPECT_EQ(error_text(r->response), "нет доступа / access denied") << c.name;
        EXPECT_TRUE(p.closed_silently()) << c.name;
    }
    const std::vector<std::vector<std::uint8_t>> dropped = {
        {1, 0, 0, 0, 0xee},                                                 // unknown kind
        tb::Message{tb::Message::Reply{1, rep::Ok{}}}.encode_frame(),       // a reply
        tb::Message{tb::Event{tb::event::RecentChanged{}}}.encode_frame(),  // an event
    };
    for (const auto& bytes : dropped) {
        Peer p(b.address());
        ASSERT_TRUE(p.send_bytes(bytes));
        EXPECT_TRUE(p.closed_silently());
    }
    // Still serving.
    Peer p(b.address());
    EXPECT_TRUE(p.hello(nonce));
}

TEST(BrokerGreeting, ClientIdsNeverReused) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::vector<std::string> sessions;
    for (int i = 0; i < 3; ++i) {
        Peer p(b.address());
        ASSERT_TRUE(p.hello(b.nonce(), "write", true, 100));
        ASSERT_TRUE(as<rep::Ok>(p.call(req::DocumentPaths{{"/d/a.txt"}})));
        auto docs = as<rep::Documents>(p.call(req::LiveDocuments{}));
        ASSERT_TRUE(docs && docs->documents.size() == 1);
        sessions.push_back(docs->documents[0].session_id);
    }
    EXPECT_EQ(sessions, (std::vector<std::string>{"100:1", "100:2", "100:3"}));
}

TEST(BrokerIdle, EndsAfterStartAndAfterLastClient) {
    {
        Broker b;
        auto t0 = std::chrono::steady_clock::now();
        b.start({"--idle-secs", "1"});
        EXPECT_EQ(b.wait(10s), 0);
        auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_GE(took, 1s);
        EXPECT_LT(took, 3s);
    }
    {
        Broker b;
        b.start({"--idle-secs", "1"});
        ASSERT_TRUE(b.ready());
        auto p = std::make_unique<Peer>(b.address());
        ASSERT_TRUE(p->hello(b.nonce()));
        // Registered: stays alive well beyond the period.
        EXPECT_FALSE(b.wait(2s).has_value());
        auto left = std::chrono::steady_clock::now();
        p.reset();
        EXPECT_EQ(b.wait(10s), 0);
        auto took = std::chrono::steady_clock::now() - left;
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, 3s);
    }
    {
        // A connection without a greeting does not keep it alive.
        Broker b;
        b.start({"--idle-secs", "1"});
        ASSERT_TRUE(b.ready());
        Peer idle(b.address());
        EXPECT_EQ(b.wait(5s), 0);
    }
}

TEST(BrokerStop, WhoMayStop) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer hub(b.address()), writer(b.address()), sheet(b.address()), updater(b.address()), menubar(b.address()),
        second_updater(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 10));
    ASSERT_TRUE(writer.hello(b.nonce(), "write", true, 4312));
    ASSERT_TRUE(sheet.hello(b.nonce(), "vizaza", false, 5120));
    ASSERT_TRUE(updater.hello(b.nonce(), "hub-updater", false, 20));
    ASSERT_TRUE(menubar.hello(b.nonce(), "menubar", false, 30));
    ASSERT_TRUE(second_updater.hello(b.nonce(), "hub-updater", false, 40));

    EXPECT_EQ(error_text(hub.call(req::Stop{})),
              "завершить брокер может только помощник обновления / only the update helper may stop the broker");
    EXPECT_EQ(error_text(writer.call(req::Stop{})),
              "завершить брокер может только помощник обновления / only the update helper may stop the broker");
    hub.close();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(error_text(updater.call(req::Stop{})),
              "брокер занят: подключены vizaza (5120), write (4312) / the broker is busy");
    writer.close();
    sheet.close();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(as<rep::Ok>(updater.call(req::Stop{})));
    EXPECT_EQ(b.wait(5s), 0);
}

TEST(BrokerStop, GreetingRefusedWhileStopping) {
    // The window between the accepted Stop and the exit is too short to hit
    // from outside; the refusal is checked on the state itself.
    tavrinel_testing::TempDir dir;
    auto state = std::make_shared<tb::server::State>(tb::RecentStore::open(dir / "recent.tsv"));
    state->stopping = true;
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto config = std::make_shared<const tb::server::Config>();
    std::thread t([&] { tb::server::run_connection(state, config, "n", tb::adopt_connection(fds[0])); });
    auto frame = tb::Message{tb::Message::Call{5, req::Hello{"write", 1, 2, "n", true}}}.encode_frame();
    ASSERT_EQ(::send(fds[1], frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    t.join();
    std::vector<std::uint8_t> got(4096);
    ssize_t n = ::recv(fds[1], got.data(), got.size(), 0);
    ASSERT_GT(n, 4);
    got.resize(static_cast<std::size_t>(n));
    auto m = tb::Message::decode(std::span(got).subspan(4));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (tb::Message{tb::Message::Reply{5, rep::Error{"нет доступа / access denied"}}}));
    EXPECT_TRUE(state->clients.empty());
    ::close(fds[1]);
}

TEST(BrokerRequests, PingDuplicateHelloAndRecent) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer p(b.address());
    ASSERT_TRUE(p.hello(b.nonce(), "write", true, 1));
    auto pong = as<rep::Pong>(p.call(req::Ping{}));
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->pid, static_cast<std::uint32_t>(b.pid()));
    EXPECT_EQ(error_text(p.call(req::Hello{"write", 1, 2, b.nonce(), true})), "повторный Hello / duplicate Hello");

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(as<rep::Ok>(p.call(req::Touch{"/d/" + std::to_string(i), "write", "t"})));
    EXPECT_EQ(p.drain().size(), 3u);
    struct Case {
        std::uint32_t limit;
        std::size_t expected;
    };
    for (auto c : {Case{5000, 3}, Case{0, 0}, Case{2, 2}}) {
        auto r = as<rep::Recent>(p.call(req::Recent{c.limit}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->entries.size(), c.expected) << c.limit;
    }
    auto r = as<rep::Recent>(p.call(req::Recent{5000}));
    EXPECT_EQ(r->entries.front().path, "/d/2");
    EXPECT_NE(r->entries.front().last_opened, 0u);
}

TEST(BrokerRequests, RecentOverThousand) {
    // The store keeps 200 unpinned; pinned ones are all kept, so 1,100
    // pinned entries make the reply cap show.
    tavrinel_testing::TempDir dir;
    std::string text = std::string(tb::RECENT_HEADER) + "\n";
    for (int i = 0; i < 1100; ++i) text += "/d/" + std::to_string(i) + "\twrite\tt\t1\t1\t1\n";
    write_text(dir / "recent.tsv", text);
    auto state = std::make_shared<tb::server::State>(tb::RecentStore::open(dir / "recent.tsv"));
    tb::server::Config config;
    auto done = tb::server::handle(state, config, 1, req::Recent{5000});
    auto* r = std::get_if<rep::Recent>(&done.response);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entries.size(), 1000u);
}

TEST(BrokerRequests, PinAndRemoveEvents) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer sender(b.address()), other(b.address()), quiet(b.address());
    ASSERT_TRUE(sender.hello(b.nonce(), "write", true, 1));
    ASSERT_TRUE(other.hello(b.nonce(), "hub", true, 2));
    ASSERT_TRUE(quiet.hello(b.nonce(), "vizaza", false, 3));
    ASSERT_TRUE(as<rep::Ok>(sender.call(req::Touch{"/d/a.docx", "write", "a"})));
    sender.drain();
    other.drain();

    struct Case {
        const char* name;
        tb::Request request;
        std::string error;  // empty: Ok
        bool event;
    };
    const Case cases[] = {
        {"pin listed", req::Pin{"/d/a.docx", true}, "", true},
        {"pin unknown", req::Pin{"/d/none", true}, "нет такого документа / unknown document", false},
        {"pin letter case", req::Pin{"/D/A.docx", true}, "нет такого документа / unknown document", false},
        {"remove unknown", req::Remove{"/d/none"}, "", false},
        {"remove listed", req::Remove{"/d/a.docx"}, "", true},
        {"remove again", req::Remove{"/d/a.docx"}, "", false},
    };
    for (const auto& c : cases) {
        auto r = sender.call(c.request);
        if (c.error.empty())
            EXPECT_TRUE(as<rep::Ok>(r)) << c.name << ": " << error_text(r);
        else
            EXPECT_EQ(error_text(r), c.error) << c.name;
        std::vector<tb::Event> want;
        if (c.event) want.push_back(tb::event::RecentChanged{});
        EXPECT_EQ(sender.drain(), want) << c.name;
        EXPECT_EQ(other.drain(), want) << c.name;
        EXPECT_TRUE(quiet.drain(50ms).empty()) << c.name;
    }
}

TEST(BrokerRequests, LiveDocumentsRegistry) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer snap(b.address()), paths(b.address()), watcher(b.address());
    ASSERT_TRUE(snap.hello(b.nonce(), "vizaza", true, 5120));
    ASSERT_TRUE(paths.hello(b.nonce(), "write", true, 4312));
    ASSERT_TRUE(watcher.hello(b.nonce(), "hub", true, 7));

    ASSERT_TRUE(as<rep::Ok>(snap.call(req::DocumentSnapshot{
        "w9", {{"d1", "Budget", "/d/budget.xlsx", true, false}, {"d2", "Notes", std::nullopt, false, true}}})));
    // Two changes from two connections may be told in either order: one at a time.
    EXPECT_EQ(watcher.drain(), (std::vector<tb::Event>{tb::event::DocumentsChanged{1}}));
    ASSERT_TRUE(as<rep::Ok>(paths.call(req::DocumentPaths{{"/d/report.tar.gz"}})));
    EXPECT_EQ(watcher.drain(), (std::vector<tb::Event>{tb::event::DocumentsChanged{2}}));

    auto docs = as<rep::Documents>(watcher.call(req::LiveDocuments{}));
    ASSERT_TRUE(docs);
    const std::vector<tb::LiveDocument> before = {
        {"5120:1", "w9", "d2", "vizaza", "Notes", std::nullopt, false, true, 0},
        {"5120:1", "w9", "d1", "vizaza", "Budget", "/d/budget.xlsx", true, false, 0},
        {"4312:2", "", "/d/report.tar.gz", "write", "report.tar", "/d/report.tar.gz", false, false, 0},
    };
    EXPECT_EQ(docs->documents, before);

    ASSERT_TRUE(as<rep::Ok>(paths.call(req::Activated{})));
    EXPECT_EQ(watcher.drain(), (std::vector<tb::Event>{tb::event::DocumentsChanged{3}}));
    docs = as<rep::Documents>(watcher.call(req::LiveDocuments{}));
    ASSERT_TRUE(docs && docs->documents.size() == 3);
    EXPECT_EQ(docs->documents[0].document_id, "/d/report.tar.gz");
    EXPECT_EQ(docs->documents[0].last_active, 1u);

    // A client with documents leaving is a change; one without is not.
    watcher.drain();
    snap.close();
    EXPECT_EQ(watcher.drain(), (std::vector<tb::Event>{tb::event::DocumentsChanged{4}}));
    {
        Peer empty(b.address());
        ASSERT_TRUE(empty.hello(b.nonce(), "hub", true, 8));
    }
    EXPECT_TRUE(watcher.drain().empty());
}

TEST(BrokerRequests, FileStemTitles) {
    tavrinel_testing::TempDir dir;
    auto state = std::make_shared<tb::server::State>(tb::RecentStore::open(dir / "recent.tsv"));
    state->clients[1] = tb::server::Client{"write", {}, {}, nullptr, 0, 1, true};
    tb::server::Config config;
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"/d/report.tar.gz", "report.tar"},
        {"/d/.profile", ".profile"},
        {"/d/..", "/"},
        {"/d/README", "README"},
        {"/", "/"},
        {"/d/a.", "a"},
        {"/d/x/", "x"},
    };
    for (const auto& c : cases) {
        tb::server::handle(state, config, 1, req::DocumentPaths{{c.path}});
        ASSERT_EQ(state->clients[1].documents.size(), 1u);
        EXPECT_EQ(state->clients[1].documents[0].title, c.title) << c.path;
    }
    // A relative path is made absolute against the broker's folder.
    tb::server::handle(state, config, 1, req::DocumentPaths{{"rel/n.odt"}});
    EXPECT_EQ(*state->clients[1].documents[0].path, (fs::current_path() / "rel/n.odt").string());
}

TEST(BrokerRequests, QuitReachesTheOtherWindowsOfTheCallersProgram) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer first(b.address()), second(b.address()), other(b.address()), quiet(b.address());
    ASSERT_TRUE(first.hello(b.nonce(), "write", true, 1));
    ASSERT_TRUE(second.hello(b.nonce(), "write", true, 2));
    ASSERT_TRUE(other.hello(b.nonce(), "vizaza", true, 3));
    ASSERT_TRUE(quiet.hello(b.nonce(), "write", false, 4));
    first.drain();
    second.drain();
    other.drain();

    EXPECT_TRUE(as<rep::Ok>(first.call(req::Quit{})));
    EXPECT_EQ(second.drain(), (std::vector<tb::Event>{tb::event::Quit{}}));
    EXPECT_TRUE(first.drain(50ms).empty()) << "the caller quits by itself";
    EXPECT_TRUE(other.drain(50ms).empty()) << "another program stays";
}

TEST(BrokerRequests, FocusDocument) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer owner(b.address()), quiet(b.address()), asker(b.address());
    ASSERT_TRUE(owner.hello(b.nonce(), "write", true, 1));
    ASSERT_TRUE(quiet.hello(b.nonce(), "vizaza", false, 2));
    ASSERT_TRUE(asker.hello(b.nonce(), "hub", true, 3));
    ASSERT_TRUE(as<rep::Ok>(owner.call(req::DocumentSnapshot{"w", {{"mine", "M", std::nullopt, false, false}}})));
    ASSERT_TRUE(as<rep::Ok>(quiet.call(req::DocumentSnapshot{"q", {{"theirs", "T", std::nullopt, false, false}}})));
    owner.drain();
    asker.drain();

    EXPECT_TRUE(as<rep::Ok>(asker.call(req::FocusDocument{"mine"})));
    EXPECT_EQ(owner.drain(), (std::vector<tb::Event>{tb::event::FocusDocument{"mine"}}));
    EXPECT_TRUE(asker.drain(50ms).empty());
    EXPECT_EQ(error_text(asker.call(req::FocusDocument{"theirs"})), "документ уже закрыт / document is no longer open");
    EXPECT_EQ(error_text(asker.call(req::FocusDocument{"none"})), "документ уже закрыт / document is no longer open");
    EXPECT_TRUE(quiet.drain(50ms).empty());
}

TEST(BrokerRequests, ClientsOrderedByAppAndPid) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer a(b.address()), c(b.address()), d(b.address()), e(b.address());
    ASSERT_TRUE(a.hello(b.nonce(), "write", true, 9));
    ASSERT_TRUE(c.hello(b.nonce(), "hub", false, 50));
    ASSERT_TRUE(d.hello(b.nonce(), "write", false, 3));
    ASSERT_TRUE(e.hello(b.nonce(), "hub", true, 4));
    auto r = as<rep::Clients>(a.call(req::Clients{}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->clients, (std::vector<tb::ClientInfo>{{"hub", 4}, {"hub", 50}, {"write", 3}, {"write", 9}}));
}

TEST(BrokerPeers, CutFramesAndAbandonedConnections) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    auto hello = tb::Message{tb::Message::Call{1, req::Hello{"write", 1, 2, b.nonce(), true}}}.encode_frame();
    auto touch = tb::Message{tb::Message::Call{2, req::Touch{"/d/x", "write", "x"}}}.encode_frame();
    std::vector<std::uint8_t> session = hello;
    session.insert(session.end(), touch.begin(), touch.end());
    std::srand(7);
    for (int i = 0; i < 1000; ++i) {
        Peer p(b.address());
        ASSERT_TRUE(p.connected()) << i;
        std::size_t cut = static_cast<std::size_t>(std::rand()) % session.size();
        p.send_bytes(std::vector<std::uint8_t>(session.begin(), session.begin() + cut));
    }
    // A client that stops reading and leaves while events are written to it.
    // The cut connections end on their own threads; until enough of them have,
    // the connection cap turns a newcomer away. Once they have, it is served.
    std::optional<Peer> p;
    for (int tries = 0; tries < 100; ++tries) {
        p.emplace(b.address());
        if (p->hello(b.nonce())) break;
        p.reset();
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(as<rep::Pong>(p->call(req::Ping{})));
    EXPECT_FALSE(b.wait(100ms).has_value());
}

// A client that never reads what it is sent.
TEST(BrokerLimits, AClientThatStopsReadingIsDroppedAndTheOthersGoOn) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    Peer deaf(b.address());
    ASSERT_TRUE(deaf.hello(b.nonce(), "write", true, 1));
    Peer busy(b.address());
    ASSERT_TRUE(busy.hello(b.nonce(), "vizaza", false, 2));
    // Every change is an event for the deaf client; far more of them than
    // its socket and its queue hold.
    const int changes = 3 * static_cast<int>(tb::server::MAX_QUEUED_FRAMES) + 20000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < changes; ++i) {
        auto r = busy.call(req::DocumentSnapshot{"w", {}});
        ASSERT_TRUE(as<rep::Ok>(r)) << "change " << i;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // The deaf client finds its connection closed after what was sent before.
    std::vector<std::uint8_t> sink(1 << 16);
    bool ended = false;
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!ended && std::chrono::steady_clock::now() < until) {
        ssize_t n = ::recv(deaf.fd(), sink.data(), sink.size(), MSG_DONTWAIT);
        if (n == 0) ended = true;
        if (n < 0 && errno != EAGAIN) ended = true;
        if (n < 0 && errno == EAGAIN) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(as<rep::Pong>(busy.call(req::Ping{})));
}

TEST(BrokerLimits, FramesBeforeTheGreetingAreNoLongerThanAGreeting) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    struct Case {
        const char* name;
        std::uint32_t length;
    };
    for (auto c : {Case{"one byte past", tb::server::MAX_GREETING_FRAME + 1}, Case{"16 MiB", tb::MAX_FRAME}}) {
        Peer p(b.address());
        std::vector<std::uint8_t> prefix(4);
        tavrinel_base::store_le32(prefix.data(), c.length);
        ASSERT_TRUE(p.send_bytes(prefix)) << c.name;
        EXPECT_TRUE(p.closed_silently(2s)) << c.name;
    }
    Peer fine(b.address());
    EXPECT_TRUE(fine.hello(b.nonce(), "write", false, 3));
}

// Connections that never say a word: when the slots are full the oldest
// makes room for a newcomer, and each is closed once the greeting is overdue.
TEST(BrokerLimits, ConnectionsThatNeverGreetGiveWayAndAreClosed) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::vector<std::unique_ptr<Peer>> silent;
    for (std::size_t i = 0; i < tb::server::MAX_CONNECTIONS; ++i) silent.push_back(std::make_unique<Peer>(b.address()));
    // Only once every one of them is being served is the newcomer over the cap.
    std::this_thread::sleep_for(500ms);
    Peer newcomer(b.address());
    EXPECT_TRUE(newcomer.hello(b.nonce(), "write", false, 4));
    std::size_t made_room = 0;
    for (auto& peer : silent) made_room += peer->closed_silently(1ms);
    EXPECT_EQ(made_room, 1u);
    const auto until = std::chrono::steady_clock::now() + tb::GREETING_WAIT + 2s;
    for (auto& peer : silent) EXPECT_TRUE(peer->closed_silently(left(until)));
    EXPECT_TRUE(as<rep::Pong>(newcomer.call(req::Ping{})));
}

// Greeted clients that each announce a frame and send none of it cannot lock
// the broker: once they have stalled past the grace of a frame still coming,
// the longest stalled makes room for a new client at once, and every one of
// them is closed once it has stalled for the allowed time.
TEST(BrokerLimits, ClientsStalledInAFrameGiveWayAndAreClosed) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    const std::vector<std::uint8_t> announced = {0x10, 0, 0, 0};
    std::vector<std::unique_ptr<Peer>> stalled;
    for (std::size_t i = 0; i < tb::server::MAX_CONNECTIONS; ++i) {
        auto peer = std::make_unique<Peer>(b.address());
        ASSERT_TRUE(peer->hello(b.nonce(), "write", false, 4)) << i;
        ASSERT_TRUE(peer->send_bytes(announced)) << i;
        stalled.push_back(std::move(peer));
    }
    std::this_thread::sleep_for(tb::EVICT_GRACE);
    const auto start = std::chrono::steady_clock::now();
    Peer fresh(b.address());
    ASSERT_TRUE(fresh.hello(b.nonce(), "write", false, 4));
    EXPECT_TRUE(as<rep::Pong>(fresh.call(req::Ping{})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 11s);
    const auto until = std::chrono::steady_clock::now() + tb::FRAME_STALL + 2s;
    for (auto& peer : stalled) EXPECT_TRUE(peer->closed_silently(left(until)));
    // The client that kept to the protocol is still served.
    EXPECT_TRUE(as<rep::Pong>(fresh.call(req::Ping{})));
}

// Clients that greet and then say nothing, more of them than the broker
// serves: a newcomer is served at once, the quietest clients without events
// having made room, and the windows (events subscribers) stay connected.
TEST(BrokerLimits, ANewClientIsServedBesideThreeHundredIdleGreetedOnes) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    constexpr std::size_t WINDOWS = 10;
    std::vector<std::unique_ptr<Peer>> windows, idle;
    for (std::size_t i = 0; i < WINDOWS; ++i) {
        windows.push_back(std::make_unique<Peer>(b.address()));
        ASSERT_TRUE(windows.back()->hello(b.nonce(), "write", true, 100 + static_cast<std::uint32_t>(i))) << i;
    }
    for (std::size_t i = WINDOWS; i < 300; ++i) {
        idle.push_back(std::make_unique<Peer>(b.address()));
        ASSERT_TRUE(idle.back()->hello(b.nonce(), "vizaza", false, 7)) << i;
    }
    const auto start = std::chrono::steady_clock::now();
    Peer fresh(b.address());
    ASSERT_TRUE(fresh.hello(b.nonce(), "hub", false, 8));
    EXPECT_TRUE(as<rep::Pong>(fresh.call(req::Ping{})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The oldest of the quiet ones went, one for each client over the limit.
    const std::size_t over = 300 + 1 - tb::server::MAX_CONNECTIONS;
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (std::size_t i = 0; i < over; ++i) EXPECT_TRUE(idle[i]->closed_silently(left(until))) << i;
    for (std::size_t i = 0; i < WINDOWS; ++i) EXPECT_TRUE(as<rep::Pong>(windows[i]->call(req::Ping{}))) << i;
}

// Every connection in the middle of a conversation, each asking again as soon
// as it is answered: none may be cut, so a newcomer is told that the broker
// is busy, in its own words; once they are quiet, a newcomer is served.
TEST(BrokerLimits, WhenEveryConnectionIsAtWorkANewcomerIsToldTheBrokerIsBusy) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::vector<std::unique_ptr<Peer>> working;
    for (std::size_t i = 0; i < tb::server::MAX_CONNECTIONS; ++i) {
        working.push_back(std::make_unique<Peer>(b.address()));
        ASSERT_TRUE(working.back()->hello(b.nonce(), "write", false, 4)) << i;
    }
    const auto ping = tb::Message{tb::Message::Call{7, req::Ping{}}}.encode_frame();
    std::atomic<bool> done = false;
    std::thread asking([&] {
        std::vector<std::uint8_t> sink(1 << 12);
        while (!done) {
            for (auto& peer : working) {
                peer->send_bytes(ping);
                while (::recv(peer->fd(), sink.data(), sink.size(), MSG_DONTWAIT) > 0) {}
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    // A few rounds, so that every one of them has been answered lately.
    std::this_thread::sleep_for(300ms);
    Peer newcomer(b.address());
    auto refused = newcomer.call(req::Hello{"hub", 9, 2, b.nonce(), false});
    EXPECT_EQ(error_text(refused), tb::server::TEXT_BROKER_FULL);
    EXPECT_TRUE(newcomer.closed_silently(2s));
    done = true;
    asking.join();
    std::this_thread::sleep_for(tb::EVICT_GRACE + 200ms);
    Peer later(b.address());
    EXPECT_TRUE(later.hello(b.nonce(), "hub", false, 9));
}

// Sends a byte to each of its peers every `every` until it ends: clients
// keeping a frame coming that they never finish.
class Drip {
  public:
    Drip(std::vector<Peer*> peers, std::chrono::milliseconds every) : peers_(std::move(peers)) {
        thread_ = std::thread([this, every] {
            while (!done_) {
                for (Peer* peer : peers_) peer->send_bytes({'x'});
                std::this_thread::sleep_for(every);
            }
        });
    }
    ~Drip() {
        done_ = true;
        thread_.join();
    }

  private:
    std::vector<Peer*> peers_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// A connection and when its bound runs out.
struct Slow {
    std::unique_ptr<Peer> peer;
    std::chrono::steady_clock::time_point due;
};

// Room for the watch's own period and a loaded machine.
constexpr auto CLOSE_MARGIN = tb::WATCH_CHECK + 1s;

// A connection not yet greeted, due a greeting's wait after it connected
// whatever it sends meanwhile.
Slow not_greeting(const Broker& b) {
    return {std::make_unique<Peer>(b.address()), std::chrono::steady_clock::now() + tb::GREETING_WAIT};
}

// Starts on each the longest greeting, never finished.
void begin_greetings(std::vector<Slow>& slow) {
    std::vector<std::uint8_t> prefix(4);
    tavrinel_base::store_le32(prefix.data(), tb::server::MAX_GREETING_FRAME);
    for (auto& s : slow) s.peer->send_bytes(prefix);
}

// A greeted client that starts a frame it never finishes: due the frame's
// allowance after its first byte.
Slow dripping_frame(const Broker& b, std::uint32_t pid) {
    Slow slow{std::make_unique<Peer>(b.address()), {}};
    EXPECT_TRUE(slow.peer->hello(b.nonce(), "write", false, pid));
    constexpr std::uint32_t length = 4000;
    std::vector<std::uint8_t> prefix(4);
    tavrinel_base::store_le32(prefix.data(), length);
    slow.due = std::chrono::steady_clock::now() + tb::frame_allowance(length);
    slow.peer->send_bytes(prefix);
    return slow;
}

std::vector<Peer*> peers_of(const std::vector<Slow>& slow) {
    std::vector<Peer*> out;
    for (const auto& s : slow) out.push_back(s.peer.get());
    return out;
}

// Once the eviction grace of the slow frames' first bytes has passed, a
// newcomer is served within a second.
void newcomer_is_served(const Broker& b, std::uint32_t pid) {
    std::this_thread::sleep_for(tb::EVICT_GRACE + 200ms);
    const auto start = std::chrono::steady_clock::now();
    Peer fresh(b.address());
    ASSERT_TRUE(fresh.hello(b.nonce(), "hub", false, pid));
    EXPECT_TRUE(as<rep::Pong>(fresh.call(req::Ping{})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

void closed_in_time(std::vector<Slow>& slow) {
    for (std::size_t i = 0; i < slow.size(); ++i)
        EXPECT_TRUE(slow[i].peer->closed_silently(left(slow[i].due + CLOSE_MARGIN))) << i;
}

// A byte every fifth of a second, each greeting well short of its end and
// begun late enough that its frame's own allowance would outlast the wait:
// the bytes neither renew the grace nor put off the greeting's deadline.
TEST(BrokerLimits, ConnectionsDrippingAGreetingGiveWayAndAreClosedInTime) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::vector<Slow> slow;
    for (std::size_t i = 0; i < tb::server::MAX_CONNECTIONS; ++i) slow.push_back(not_greeting(b));
    std::this_thread::sleep_for(tb::GREETING_WAIT - tb::FRAME_STALL + 2s);
    begin_greetings(slow);
    Drip drip(peers_of(slow), 200ms);
    newcomer_is_served(b, 8);
    closed_in_time(slow);
}

TEST(BrokerLimits, GreetedClientsDrippingAFrameGiveWayAndAreClosedInTime) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    std::vector<Slow> slow;
    for (std::size_t i = 0; i < tb::server::MAX_CONNECTIONS; ++i)
        slow.push_back(dripping_frame(b, static_cast<std::uint32_t>(i)));
    Drip drip(peers_of(slow), 200ms);
    newcomer_is_served(b, 8);
    closed_in_time(slow);
}

// Windows, idle and silent clients beside both kinds of slow ones: the
// newcomer is served, the slow and the silent are closed in time, and the
// windows are still served.
TEST(BrokerLimits, SlowSendersAmongWindowsAndIdleClients) {
    Broker b;
    b.start();
    ASSERT_TRUE(b.ready());
    constexpr std::size_t WINDOWS = 16, IDLE = 60;
    std::vector<std::unique_ptr<Peer>> windows, idle;
    std::vector<Slow> slow;
    for (std::size_t i = 0; i < WINDOWS; ++i) {
        windows.push_back(std::make_unique<Peer>(b.address()));
        ASSERT_TRUE(windows.back()->hello(b.nonce(), "write", true, 100 + static_cast<std::uint32_t>(i))) << i;
    }
    for (std::size_t i = 0; i < IDLE; ++i) {
        idle.push_back(std::make_unique<Peer>(b.address()));
        ASSERT_TRUE(idle.back()->hello(b.nonce(), "vizaza", false, 7)) << i;
    }
    std::vector<Slow> silent, greeting;
    const std::size_t each = (tb::server::MAX_CONNECTIONS - WINDOWS - IDLE) / 3;
    for (std::size_t i = 0; i < each; ++i) {
        silent.push_back(not_greeting(b));
        greeting.push_back(not_greeting(b));
        slow.push_back(dripping_frame(b, 300 + static_cast<std::uint32_t>(i)));
    }
    begin_greetings(greeting);
    for (auto& g : greeting) slow.push_back(std::move(g));
    Drip drip(peers_of(slow), 200ms);
    newcomer_is_served(b, 8);
    closed_in_time(slow);
    closed_in_time(silent);
    for (std::size_t i = 0; i < WINDOWS; ++i) EXPECT_TRUE(as<rep::Pong>(windows[i]->call(req::Ping{}))) << i;
}

TEST(BrokerLimits, TheProfileFolderIsCreatedPrivate) {
    Broker b;
    ASSERT_FALSE(fs::exists(b.profile()));
    b.start();
    ASSERT_TRUE(b.ready());
    struct stat st {};
    ASSERT_EQ(::stat(b.profile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace TAVRINEL_FILE_LOCAL
