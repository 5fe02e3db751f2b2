// The start centre's requests against the real broker, and against python3
// stub brokers that refuse, stay silent or break the protocol.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "broker_run.h"
#include "stub_broker.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/client.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace broker_test;
namespace tb = tavrinel_broker;
using tb::client::Client;

// Gives nullptr after recording the failure, since ASSERT macros cannot be used in a function that
// returns a value. Callers therefore assert the pointer before using it.
std::unique_ptr<Client> connect(const Broker& b, std::string_view app = "hub", bool events = false) {
    auto c = Client::connect(b.profile(), app, events);
    EXPECT_TRUE(c) << (c ? "" : c.error().text);
    return c ? std::move(*c) : nullptr;
}

TEST(ClientOperations, EachRequestAgainstTheRealBroker) {
    Broker b;
    use_broker(b);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    auto hub = connect(b);
    ASSERT_TRUE(hub);

    auto pid = hub->ping();
    ASSERT_TRUE(pid) << pid.error().text;
    // The exec in launch() keeps the process number, so the pid from fork() is the one the broker
    // must report.
    EXPECT_EQ(*pid, static_cast<std::uint32_t>(b.pid()));

    // The Cyrillic name checks that a path survives the trip to the broker and back byte for byte.
    fs::path doc = b.dir() / "отчёт.docx";
    write_text(doc, "not really a document");
    ASSERT_TRUE(hub->touch(doc.string(), "write", "отчёт"));
    auto recent = hub->recent(10);
    ASSERT_TRUE(recent) << recent.error().text;
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ((*recent)[0].path, doc.string());
    EXPECT_EQ((*recent)[0].app, "write");
    EXPECT_FALSE((*recent)[0].pinned);

    ASSERT_TRUE(hub->pin(doc.string(), true));
    EXPECT_TRUE(hub->recent(10).value().at(0).pinned);
    ASSERT_TRUE(hub->remove(doc.string()));
    EXPECT_TRUE(hub->recent(10).value().empty());

    // No application is named, so the broker has to choose one from the path; .docx leads to
    // "write".
    auto opened = hub->open({doc.string()}, std::nullopt);
    ASSERT_TRUE(opened) << opened.error().text;
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ((*opened)[0].app, std::optional<std::string>("write"));
    auto created = hub->new_doc("vizaza", std::nullopt);
    ASSERT_TRUE(created) << created.error().text;
    EXPECT_EQ(created->app, std::optional<std::string>("vizaza"));

    // An editor with one open document, which the start centre lists and brings forward.
    auto editor = connect(b, "write", true);
    ASSERT_TRUE(editor);
    // The document is announced on the editor's connection and asked for on the hub's, so the
    // checks below show state passing between two clients.
    ASSERT_TRUE(editor->document_snapshot("w1", {tb::DocumentState{"doc-1", "Письмо", doc.string(), true, true}}));
    auto live = hub->live_documents();
    ASSERT_TRUE(live) << live.error().text;
    ASSERT_EQ(live->size(), 1u);
    EXPECT_EQ((*live)[0].document_id, "doc-1");
    EXPECT_EQ((*live)[0].title, "Письмо");
    EXPECT_TRUE((*live)[0].dirty);
    ASSERT_TRUE(hub->focus_document("doc-1"));
    // An unknown id must fail with some text, but the wording is left open.
    auto no_such = hub->focus_document("doc-2");
    ASSERT_FALSE(no_such);
    EXPECT_FALSE(no_such.error().text.empty());

    auto clients = hub->clients();
    ASSERT_TRUE(clients) << clients.error().text;
    std::vector<std::string> apps;
    for (const auto& c : *clients) {
        apps.push_back(c.app);
        // Both clients live in this test process, so they report the same pid and differ by
        // application name.
        EXPECT_EQ(c.pid, static_cast<std::uint32_t>(::getpid()));
    }
    // Order is compared as well: the hub connected first, and its name also sorts first.
    EXPECT_EQ(apps, (std::vector<std::string>{"hub", "write"}));
    b.kill_stubs();
}

// Compared whole with the client's error text, so it must match what the stub sends byte for byte.
const std::string STUB_TEXT = "отказано заглушкой / refused by the stub";

TEST(ClientOperations, RefusalsOfAStubBroker) {
    // Never started: it lends its folders and address to the stubs. Each block ends its stub
    // before the next one takes over the same address, and the client, declared later, goes before
    // its stub.
    Broker b;
    {
        Stub stub(b, "error");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        EXPECT_EQ(hub->ping().error().text, STUB_TEXT);
        EXPECT_EQ(hub->open({"/a.docx"}, "write").error().text, STUB_TEXT);
        EXPECT_EQ(hub->new_doc("write", std::nullopt).error().text, STUB_TEXT);
        EXPECT_EQ(hub->recent(5).error().text, STUB_TEXT);
        EXPECT_EQ(hub->pin("/a", true).error().text, STUB_TEXT);
        EXPECT_EQ(hub->remove("/a").error().text, STUB_TEXT);
        EXPECT_EQ(hub->live_documents().error().text, STUB_TEXT);
        EXPECT_EQ(hub->focus_document("d").error().text, STUB_TEXT);
        EXPECT_EQ(hub->clients().error().text, STUB_TEXT);
    }
    {
        Stub stub(b, "ok");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        // The greeting is content with Ok, but ping needs a pid. A reply of the wrong kind becomes
        // an error whose text is that reply written out, while pin expects nothing more than Ok
        // and succeeds.
        auto ping = hub->ping();
        ASSERT_FALSE(ping);
        EXPECT_EQ(ping.error().text, "Ok");
        EXPECT_EQ(hub->recent(5).error().text, "Ok");
        EXPECT_TRUE(hub->pin("/a", false));
    }
    {
        Stub stub(b, "empty-opened");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        // A new document needs one entry to return, so an empty list is an error here.
        auto created = hub->new_doc("write", std::nullopt);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().text, "Opened([])");
        // For open an empty list is a list.
        auto opened = hub->open({"/a.docx"}, std::nullopt);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->empty());
    }
}

TEST(ClientOperations, SilenceMalformedFramesAndAKilledBroker) {
    Broker b;
    {
        Stub stub(b, "silent");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        // Taken after the greeting has succeeded, so the time measured below is that of the
        // unanswered ping alone.
        auto begin = std::chrono::steady_clock::now();
        auto ping = hub->ping();
        ASSERT_FALSE(ping);
        EXPECT_EQ(ping.error().text, "брокер не ответил / no broker response");
        EXPECT_GE(std::chrono::steady_clock::now() - begin, tb::client::CALL_TIMEOUT);
    }
    {
        Stub stub(b, "malformed");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        // A broken frame is reported to the caller with the same text as silence.
        auto ping = hub->ping();
        ASSERT_FALSE(ping);
        EXPECT_EQ(ping.error().text, "брокер не ответил / no broker response");
    }
    {
        Stub stub(b, "silent");
        auto hub = connect(b);
        ASSERT_TRUE(hub);
        // The delay lets live_documents() begin waiting before its broker dies.
        std::thread killer([&] {
            std::this_thread::sleep_for(300ms);
            stub.kill();
        });
        auto begin = std::chrono::steady_clock::now();
        auto listed = hub->live_documents();
        // Joined ahead of the assertion, which may leave the function: destroying a thread that is
        // still joinable ends the program.
        killer.join();
        ASSERT_FALSE(listed);
        EXPECT_EQ(listed.error().text, "брокер не ответил / no broker response");
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s) << "the end of the connection ends the wait";
    }
}

TEST(KindFromPath, TheNameAloneDecides) {
    using tb::AppKind;
    struct Case {
        const char* path;
        std::optional<AppKind> kind;
    };
    // The paths need not exist. The last extension counts, so archive.tar.xlsx is a .xlsx and the
    // dot in the folder /d.x is ignored. A leading dot alone, as in .csv, starts no extension, and
    // bytes that are not valid UTF-8 match nothing.
    const Case cases[] = {
        {"report.docx", AppKind::Write},
        {"REPORT.DOCX", AppKind::Write},
        {"/d.x/report.Docx", AppKind::Write},
        {"archive.tar.xlsx", AppKind::Vizaza},
        {".csv", std::nullopt},
        {"name.", std::nullopt},
        {"/a/..", std::nullopt},
        {"photo.JPEG", AppKind::Paint},
        {"book.kvx", std::nullopt},
        {"/d/", std::nullopt},
        {"", std::nullopt},
        {"noext", std::nullopt},
        {"a.pdf", AppKind::Pdf},
        {"a.sqlite", AppKind::Base},
        {"a.kyx", AppKind::Forms},
        // Only ASCII letters fold: the Kelvin sign is not a "k".
        {"a.\xE2\x84\xAAzx", std::nullopt},
        {"a.kzx", AppKind::Write},
        {"a.\xFF", std::nullopt},
        {"a.docx\xFF", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tb::kind_from_path(c.path), c.kind) << c.path;
}

}  // namespace TAVRINEL_FILE_LOCAL
