// Documents routed by the running broker to stub application programs,
// read back from what the stubs recorded.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>

#include "broker_run.h"
#include "tavrinel-broker/process.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace broker_test;
namespace tb = tavrinel_broker;
namespace req = tavrinel_broker::request;
namespace rep = tavrinel_broker::reply;

// One start as a stub recorded it.
struct Start {
    std::string program;
    int pid = 0;
    // One element for each "arg" line, in the order recorded.
    std::vector<std::string> args;
    std::string profile;
    // Maps each descriptor number the stub had open to what it pointed at.
    std::map<int, std::string> fds;
};

// Waits until the stubs have recorded at least the expected number of complete starts, or ten
// seconds have passed. On a timeout it returns what there is, perhaps with an unfinished last
// entry, so callers must check the size. It also returns more than expected if more were recorded,
// which is how an unwanted extra start is noticed.
std::vector<Start> starts(const Broker& b, std::size_t expected) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<Start> out;
    for (;;) {
        // Each round reads the whole record again, so the results of the previous round must be
        // dropped or they would appear twice.
        out.clear();
        std::istringstream in(read_text(b.record()));
        std::string line;
        std::size_t ended = 0;
        while (std::getline(in, line)) {
            if (line.starts_with("start ")) {
                std::istringstream words(line.substr(6));
                out.emplace_back();
                words >> out.back().program >> out.back().pid;
            } else if (out.empty()) {
                // A detail line before the first start belongs to nothing and is skipped; back()
                // on an empty list would be undefined.
                continue;
            } else if (line.starts_with("arg ")) {
                // Takes the rest of the line as it is, so spaces inside an argument survive.
                out.back().args.push_back(line.substr(4));
            } else if (line.starts_with("profile ")) {
                out.back().profile = line.substr(8);
            } else if (line.starts_with("fd ")) {
                // For "fd 2 /dev/null" the search from index 3 finds the space at 4, which gives
                // the number 2 and the target "/dev/null".
                auto space = line.find(' ', 3);
                out.back().fds[std::stoi(line.substr(3, space - 3))] = line.substr(space + 1);
            } else if (line == "end") {
                // Counted apart from out.size(), because a start can be seen before its arguments
                // and descriptors have been written.
                ++ended;
            }
        }
        if (ended >= expected || std::chrono::steady_clock::now() > deadline) return out;
        std::this_thread::sleep_for(20ms);
    }
}

// Unpacks the outcomes of an Opened reply. A missing reply or one of another kind becomes a single
// marked entry, so the comparison in the test fails with a readable text and taking element 0
// stays valid.
std::vector<tb::Opened> opened(const std::optional<tb::Response>& r) {
    if (r)
        if (auto* o = std::get_if<rep::Opened>(&*r)) return o->outcomes;
    return {{"<no Opened reply>", std::nullopt, tb::How::Unknown}};
}

std::vector<std::string> logs_in(const fs::path& folder) {
    std::vector<std::string> out;
    // With an error code a missing folder gives an empty list instead of an exception; tests rely
    // on this when no log was ever made.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted for comparison.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> logs(const Broker& b) {
    return logs_in(b.profile() / "process-logs");
}

// Processes whose parent is the broker.
std::vector<int> children_of(int pid) {
    std::vector<int> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        // Only entries made up of digits are processes; /proc holds many others.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = read_text(e.path() / "stat");
        // The program name stands in brackets and may contain a bracket itself, so the last one
        // counts. In "12 (a) b) S 7" the text after it is "S 7", giving state S and parent 7.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state;
        int ppid = 0;
        rest >> state >> ppid;
        // A child that has ended but was not waited for still has its /proc entry, so it is found
        // here too.
        if (ppid == pid) out.push_back(std::stoi(name));
    }
    return out;
}

// The broker is already running when the constructor returns. A test that must prepare the profile
// folder beforehand uses a plain Broker and starts it itself, as UnsafeLogFolderRefused does.
struct Running : Broker {
    Running() {
        start();
        ready();
    }
};

TEST(BrokerRouting, OneFileStartsTheWordProcessor) {
    Running b;
    Peer hub(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    EXPECT_EQ(opened(hub.call(req::Open{{"/d/a.docx"}, std::nullopt})),
              (std::vector<tb::Opened>{{"/d/a.docx", "write", tb::How::Spawned}}));
    auto s = starts(b, 1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].program, "tavrinel-write");
    EXPECT_EQ(s[0].args, (std::vector<std::string>{"/d/a.docx"}));
    EXPECT_EQ(s[0].profile, b.profile().string());
    // The name is made of the role, the broker's process id and a sequence number, which is 0 for
    // the first start.
    std::string log = "write.stderr." + std::to_string(b.pid()) + ".0.log";
    EXPECT_EQ(logs(b), (std::vector<std::string>{log}));
    EXPECT_EQ(s[0].fds[0], "/dev/null");
    EXPECT_EQ(s[0].fds[1], "/dev/null");
    EXPECT_EQ(s[0].fds[2], (b.profile() / "process-logs" / log).string());
    // Nothing of the broker's leaks into the child: no socket, lock, nonce.
    for (const auto& [fd, target] : s[0].fds) {
        // The three standard descriptors were checked above, and descriptor 2 points into the
        // profile on purpose.
        if (fd <= 2) continue;
        EXPECT_FALSE(target.starts_with("socket:")) << fd << " " << target;
        EXPECT_FALSE(target.starts_with(b.profile().string())) << fd << " " << target;
        EXPECT_FALSE(target.starts_with(b.runtime().string())) << fd << " " << target;
    }
    // The stub is still running, as the end of the test shows, yet the broker is not its parent
    // and so never has to wait for it.
    EXPECT_TRUE(children_of(b.pid()).empty());

    // The stub outlives the broker.
    hub.close();
    b.stop();
    // Signal 0 sends nothing and only tells whether the process exists.
    EXPECT_EQ(::kill(s[0].pid, 0), 0);
}

TEST(BrokerRouting, AFileOpenedAgainWhileItsEditorStartsStartsNoSecond) {
    Running b;
    Peer hub(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    struct Case {
        std::vector<std::string> paths;
        std::vector<tb::Opened> outcomes;
    };
    // The requests run in order against one broker. The second names a file whose editor is still
    // starting, so it gets the same answer without a new process. In the third, "/d/./a.docx" is
    // reduced to the same path and only c.docx is new. Together five paths lead to three starts.
    const Case cases[] = {
        {{"/d/a.docx"}, {{"/d/a.docx", "write", tb::How::Spawned}}},
        {{"/d/a.docx"}, {{"/d/a.docx", "write", tb::How::Spawned}}},
        {{"/d/./a.docx", "/d/c.docx"},
         {{"/d/a.docx", "write", tb::How::Spawned}, {"/d/c.docx", "write", tb::How::Spawned}}},
        {{"/d/A.docx"}, {{"/d/A.docx", "write", tb::How::Spawned}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opened(hub.call(req::Open{c.paths, std::nullopt})), c.outcomes) << c.paths.back();
    // One editor each for a.docx, c.docx and A.docx, another file here.
    std::this_thread::sleep_for(300ms);
    // The stubs record in the order they run.
    std::vector<std::vector<std::string>> args;
    // All recorded starts come back, not just three, so a surplus one that appeared during the
    // pause makes the comparison fail.
    for (const auto& start : starts(b, 3)) args.push_back(start.args);
    // Upper case sorts before lower case, which puts A.docx first.
    std::sort(args.begin(), args.end());
    EXPECT_EQ(args, (std::vector<std::vector<std::string>>{{"/d/A.docx"}, {"/d/a.docx"}, {"/d/c.docx"}}));
}

// A window closed at once, before or after its editor said it held the file:
// opening the file again starts an editor again.
TEST(BrokerRouting, AFileWhoseWindowClosedOpensAgainAtOnce) {
    Running b;
    Peer hub(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    struct Case {
        const char* name;
        bool says_it_holds;  // the editor reports the file before it goes
        bool disconnects;
    };
    const Case cases[] = {
        {"held, then closed", true, true},
        {"closed before it said", false, true},
        {"held and still open", true, false},
    };
    const std::string path = "/d/a.docx";
    // Counts the starts over all cases and rounds, because the record of this broker keeps
    // growing; three cases of three rounds end at nine.
    std::size_t n = 0;
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(opened(hub.call(req::Open{{path}, std::nullopt})),
                      (std::vector<tb::Opened>{{path, "write", tb::How::Spawned}}))
                << c.name << " " << round;
            // The answer alone proves little, since a file whose editor is still starting is
            // answered as Spawned too. Only one more recorded start shows that a new editor ran.
            auto s = starts(b, ++n);
            ASSERT_EQ(s.size(), n) << c.name << " " << round;
            auto editor = std::make_unique<Peer>(b.address());
            // The test speaks for the stub over its own connection and gives the process id the
            // stub recorded, as the started editor would.
            ASSERT_TRUE(editor->hello(b.nonce(), "write", true, static_cast<std::uint32_t>(s.back().pid)));
            if (c.says_it_holds) ASSERT_TRUE(editor->call(req::DocumentPaths{{path}}));
            if (!c.disconnects) {
                // The editor holding the file takes the next open.
                EXPECT_EQ(opened(hub.call(req::Open{{path}, std::nullopt})),
                          (std::vector<tb::Opened>{{path, "write", tb::How::Forwarded}}))
                    << c.name;
                const auto events = editor->drain();
                // Other events may have arrived as well, so exactly one matching event is counted
                // instead of comparing the whole list.
                EXPECT_EQ(std::count(events.begin(), events.end(), tb::Event{tb::event::OpenPaths{{path}}}), 1)
                    << c.name;
                // An empty list reports that the window no longer holds the file, so the next
                // round can expect a new start.
                ASSERT_TRUE(editor->call(req::DocumentPaths{{}}));
            }
            // Closing is what ends the round; the broker learns of it on its own time, which is
            // why the loop below polls.
            editor->close();
            editor.reset();
            // The broker has taken the goodbye once it lists no such window.
            auto until = std::chrono::steady_clock::now() + 5s;
            for (;;) {
                auto clients = hub.call(req::Clients{});
                auto* list = clients ? std::get_if<rep::Clients>(&*clients) : nullptr;
                // The hub's own connection is the one client that remains.
                if (list != nullptr && list->clients.size() == 1) break;
                ASSERT_LT(std::chrono::steady_clock::now(), until) << c.name;
                std::this_thread::sleep_for(10ms);
            }
        }
    }
}

TEST(BrokerRouting, ThreeFilesForwardedThenStarted) {
    Running b;
    Peer window(b.address()), hub(b.address());
    ASSERT_TRUE(window.hello(b.nonce(), "write", true, 2));
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    // The reply is grouped by application, not kept in request order: both files for write come
    // first, although the spreadsheet was named between them.
    EXPECT_EQ(opened(hub.call(req::Open{{"/d/a.docx", "/d/c.xlsx", "/d/b.odt"}, std::nullopt})),
              (std::vector<tb::Opened>{{"/d/a.docx", "write", tb::How::Forwarded},
                                       {"/d/b.odt", "write", tb::How::Forwarded},
                                       {"/d/c.xlsx", "vizaza", tb::How::Spawned}}));
    // Files for the same window arrive together in one event, in the order they were asked for.
    EXPECT_EQ(window.drain(), (std::vector<tb::Event>{tb::event::OpenPaths{{"/d/a.docx", "/d/b.odt"}}}));
    auto s = starts(b, 1);
    // The forwarded files must not have started a word processor as well.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].program, "tavrinel-vizaza");
    EXPECT_EQ(s[0].args, (std::vector<std::string>{"/d/c.xlsx"}));
}

TEST(BrokerRouting, WindowShowingTheFileWins) {
    Running b;
    Peer older(b.address()), newer(b.address()), quiet(b.address()), hub(b.address());
    ASSERT_TRUE(older.hello(b.nonce(), "write", true, 1));
    ASSERT_TRUE(newer.hello(b.nonce(), "write", true, 2));
    // The third argument is false here, so this client registers without asking for events.
    ASSERT_TRUE(quiet.hello(b.nonce(), "write", false, 3));
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 4));
    ASSERT_TRUE(older.call(req::DocumentPaths{{"/d/shown.docx"}}));
    ASSERT_TRUE(older.call(req::Activated{}));
    // Activated after older, which makes newer the window used most recently among those that take
    // events.
    ASSERT_TRUE(newer.call(req::Activated{}));
    ASSERT_TRUE(quiet.call(req::DocumentPaths{{"/d/quiet.docx"}}));
    // The last activation of all belongs to quiet, so a choice by activation alone would pick it.
    ASSERT_TRUE(quiet.call(req::Activated{}));
    // Events caused by the set-up are taken out first, or they would mix with those compared
    // below.
    older.drain();
    newer.drain();

    struct Case {
        const char* path;
        Peer* target;
    };
    // Showing the file counts for more than recent use, so shown.docx goes to older. The other
    // three go to newer, even the one quiet reported.
    const Case cases[] = {
        {"/d/shown.docx", &older},
        {"/d/other.docx", &newer},
        {"/d/SHOWN.docx", &newer},  // another file on this file system
        {"/d/quiet.docx", &newer},  // a client without events is never chosen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(opened(hub.call(req::Open{{c.path}, std::nullopt})),
                  (std::vector<tb::Opened>{{c.path, "write", tb::How::Forwarded}}))
            << c.path;
        EXPECT_EQ(c.target->drain(), (std::vector<tb::Event>{tb::event::OpenPaths{{c.path}}})) << c.path;
        // Absence can only be seen by waiting, so the short timeout gives a wrongly sent event the
        // chance to arrive.
        EXPECT_TRUE((c.target == &older ? newer : older).drain(50ms).empty()) << c.path;
        EXPECT_TRUE(quiet.drain(50ms).empty()) << c.path;
    }
}

TEST(BrokerRouting, UnknownFilesAndTheRequestApplication) {
    Running b;
    Peer hub(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    struct Case {
        const char* path;
        std::optional<std::string> app;
        tb::Opened expected;
    };
    std::string cwd = fs::current_path().string();
    // The application in the request decides only when the file type is unknown: x.zzz goes to
    // vizaza, while y.docx still goes to write. It must match exactly, so "Vizaza" is not
    // accepted. Paths come back reduced, "/d/../e/./r.xlsx" as "/e/r.xlsx", and an empty one stays
    // empty.
    const Case cases[] = {
        {"/d/x.zzz", std::nullopt, {"/d/x.zzz", std::nullopt, tb::How::Unknown}},
        {"/d/x.zzz", "nonsense", {"/d/x.zzz", std::nullopt, tb::How::Unknown}},
        {"/d/x.zzz", "Vizaza", {"/d/x.zzz", std::nullopt, tb::How::Unknown}},
        {"/d/x.zzz", "vizaza", {"/d/x.zzz", "vizaza", tb::How::Spawned}},
        {"/d/y.docx", "vizaza", {"/d/y.docx", "write", tb::How::Spawned}},
        {"/d/../e/./r.xlsx", std::nullopt, {"/e/r.xlsx", "vizaza", tb::How::Spawned}},
        {"", std::nullopt, {"", std::nullopt, tb::How::Unknown}},
    };
    std::size_t spawned = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(opened(hub.call(req::Open{{c.path}, c.app})), (std::vector<tb::Opened>{c.expected}))
            << c.path << " " << c.app.value_or("-");
        // Taken from the expected outcomes, so the number of processes below follows the table
        // when rows are added.
        if (c.expected.how == tb::How::Spawned) ++spawned;
    }
    EXPECT_EQ(starts(b, spawned).size(), spawned);

    // Unknown ones answer after the routed groups, in request order.
    EXPECT_EQ(opened(hub.call(req::Open{{"/d/1.zzz", "/d/2.xlsx", "/d/3.qqq"}, std::nullopt})),
              (std::vector<tb::Opened>{{"/d/2.xlsx", "vizaza", tb::How::Spawned},
                                       {"/d/1.zzz", std::nullopt, tb::How::Unknown},
                                       {"/d/3.qqq", std::nullopt, tb::How::Unknown}}));
    // A request without paths still gets an Opened reply, with no outcomes in it.
    EXPECT_EQ(opened(hub.call(req::Open{{}, std::nullopt})), std::vector<tb::Opened>{});
    // One more than before: of the last two requests only 2.xlsx starts a program.
    EXPECT_EQ(starts(b, spawned + 1).size(), spawned + 1);
}

TEST(BrokerRouting, NewDocument) {
    Running b;
    Peer hub(b.address());
    // The requester calls itself menubar, because a client registered as hub would be given the
    // new hub document instead of a program being started.
    ASSERT_TRUE(hub.hello(b.nonce(), "menubar", true, 1));
    struct Case {
        req::NewDocument request;
        tb::Opened expected;
        std::vector<std::string> args;  // of the started stub
        const char* program;
    };
    // The template comes back in the path of the outcome and reaches the program after
    // "--template" as one argument, spaces and semicolon included. Without a template the path is
    // empty and the program gets no arguments.
    const Case cases[] = {
        {{"write", "tpl:a b;c"},
         {"tpl:a b;c", "write", tb::How::Spawned},
         {"--template", "tpl:a b;c"},
         "tavrinel-write"},
        {{"vizaza", std::nullopt}, {"", "vizaza", tb::How::Spawned}, {}, "tavrinel-vizaza"},
        {{"hub", std::nullopt}, {"", "hub", tb::How::Spawned}, {}, "tavrinel-hub"},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(opened(hub.call(c.request)), (std::vector<tb::Opened>{c.expected})) << c.request.app;
        auto s = starts(b, ++n);
        ASSERT_EQ(s.size(), n);
        EXPECT_EQ(s.back().program, c.program);
        EXPECT_EQ(s.back().args, c.args);
    }
    // An unknown application starts nothing, but its template is still returned in the outcome.
    EXPECT_EQ(opened(hub.call(req::NewDocument{"sheets", "t"})),
              (std::vector<tb::Opened>{{"t", std::nullopt, tb::How::Unknown}}));

    Peer write(b.address()), start_centre(b.address());
    // From here on both applications have a window, so the same kind of request is forwarded
    // instead of starting a program.
    ASSERT_TRUE(write.hello(b.nonce(), "write", true, 2));
    ASSERT_TRUE(start_centre.hello(b.nonce(), "hub", true, 3));
    EXPECT_EQ(opened(hub.call(req::NewDocument{"write", " t\n"})),
              (std::vector<tb::Opened>{{" t\n", "write", tb::How::Forwarded}}));
    // The blank and the line feed must arrive untouched; the template is not trimmed on the way.
    EXPECT_EQ(write.drain(), (std::vector<tb::Event>{tb::event::NewDocument{" t\n"}}));
    EXPECT_EQ(opened(hub.call(req::NewDocument{"hub", std::nullopt})),
              (std::vector<tb::Opened>{{"", "hub", tb::How::Forwarded}}));
    // A template that was not given reaches the window as absent, not as an empty text.
    EXPECT_EQ(start_centre.drain(), (std::vector<tb::Event>{tb::event::NewDocument{std::nullopt}}));
    // Still the number from the loop above, so none of the later requests started a program.
    EXPECT_EQ(starts(b, n).size(), n);
}

TEST(BrokerRouting, MissingProgramFailsWithoutLog) {
    Running b;
    // Removed before the request, so the start itself fails. Both files belong to one group and
    // are each answered as Failed.
    fs::remove(b.dir() / "bin" / "tavrinel-vizaza");
    Peer hub(b.address());
    ASSERT_TRUE(hub.hello(b.nonce(), "hub", true, 1));
    EXPECT_EQ(
        opened(hub.call(req::Open{{"/d/a.xlsx", "/d/b.csv"}, std::nullopt})),
        (std::vector<tb::Opened>{{"/d/a.xlsx", "vizaza", tb::How::Failed}, {"/d/b.csv", "vizaza", tb::How::Failed}}));
    // The failed start must not leave its log file behind.
    EXPECT_TRUE(logs(b).empty());
    EXPECT_EQ(read_text(b.dir() / "stderr"), "");
    // The next start takes the next sequence number.
    EXPECT_EQ(opened(hub.call(req::Open{{"/d/a.docx"}, std::nullopt}))[0].how, tb::How::Spawned);
    // The failed start used up number 0, a single number for both files, so this log has number 1.
    EXPECT_EQ(logs(b), (std::vector<std::string>{"write.stderr." + std::to_string(b.pid()) + ".1.log"}));
    EXPECT_TRUE(children_of(b.pid()).empty());
}

TEST(BrokerRouting, UnsafeLogFolderRefused) {
    struct Case {
        const char* name;
        // Receives the path of the log folder and a second place outside the profile, and sets up
        // the unsuitable state before the broker runs.
        void (*make)(const fs::path& logs, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"file", [](const fs::path& l, const fs::path&) { write_text(l, "x"); }},
        {"link to a folder",
         [](const fs::path& l, const fs::path& e) {
             // The target is a real folder with mode 0700, so the link is the only thing left to
             // refuse.
             fs::create_directory(e);
             ::chmod(e.c_str(), 0700);
             fs::create_directory_symlink(e, l);
         }},
        {"group-writable",
         [](const fs::path& l, const fs::path&) {
             // The mode is set in a separate step because the one given at creation depends on the
             // umask. Here only the group's write bit differs from 0700.
             fs::create_directory(l);
             ::chmod(l.c_str(), 0720);
         }},
        {"other-writable",
         [](const fs::path& l, const fs::path&) {
             fs::create_directory(l);
             ::chmod(l.c_str(), 0702);
         }},
        {"another user's",
         [](const fs::path& l, const fs::path&) {
             fs::create_directory(l);
             ::chmod(l.c_str(), 0700);
             // Mode 0700 is correct in this case and only the owner is wrong. Giving a folder away
             // takes root rights.
             if (::geteuid() == 0) ::chown(l.c_str(), 65534, 65534);
         }},
    };
    for (const auto& c : cases) {
        // Without root the folder would stay the test's own, and the broker would rightly accept
        // it.
        if (std::string_view(c.name) == "another user's" && ::geteuid() != 0) continue;
        Broker b;
        fs::create_directories(b.profile());
        // The folder must be in its bad state before any document is routed, so this comes ahead
        // of b.start().
        c.make(b.profile() / "process-logs", b.dir() / "elsewhere");
        b.start();
        ASSERT_TRUE(b.ready());
        Peer hub(b.address());
        ASSERT_TRUE(hub.hello(b.nonce(), "menubar", true, 1));
        EXPECT_EQ(opened(hub.call(req::Open{{"/d/a.docx"}, std::nullopt})),
                  (std::vector<tb::Opened>{{"/d/a.docx", "write", tb::How::Failed}}))
            << c.name;
        // A new document starts its program under the same condition, so it has to be refused too.
        EXPECT_EQ(opened(hub.call(req::NewDocument{"hub", std::nullopt}))[0].how, tb::How::Failed) << c.name;
        // No record at all means that no stub ran, not even one without a log.
        EXPECT_FALSE(fs::exists(b.record())) << c.name;
        // Only the link case creates this folder; there it must stay empty, as a log written
        // through the link would land in it.
        EXPECT_TRUE(!fs::exists(b.dir() / "elsewhere") || fs::is_empty(b.dir() / "elsewhere")) << c.name;
    }
}

TEST(ProcessSpawn, RolesAndLogNames) {
    struct Case {
        std::string role;
        bool valid;
    };
    // A role has 1 to 64 characters; the accepted ones use lower-case letters, digits and hyphens.
    // Blank, underscore, dot, slash and letters outside ASCII are refused.
    const Case cases[] = {{"write", true}, {"hub-updater", true},
                          {"a1", true},    {std::string(64, 'r'), true},
                          {"", false},     {std::string(65, 'r'), false},
                          {"a b", false},  {"../x", false},
                          {"a_b", false},  {"ж", false}};
    for (const auto& c : cases) EXPECT_EQ(tb::process::valid_role(c.role), c.valid) << c.role;
    // The process id is written in decimal but the sequence number in hex, so 0x1f appears as
    // "1f".
    EXPECT_EQ(tb::process::log_name("write", 4312, 0x1f), "write.stderr.4312.1f.log");

    TempDir dir;
    // The role becomes part of a file name, so one with a slash could lead out of the log folder.
    auto bad = tb::process::spawn({"/bin/true", {}, {}}, dir.path(), "../x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text, "invalid process role");
    // The role is checked before anything is created, so not even the folder appears.
    EXPECT_FALSE(fs::exists(dir / "process-logs"));
}

TEST(ProcessSpawn, ArgumentsPassUnchangedAndLogsAreFresh) {
    TempDir dir;
    fs::path out = dir / "out";
    // Texts a shell would take apart.
    std::vector<std::string> args = {"sh", "-c", "printf '%s\\n' \"$@\" > \"$OUT\"", "x", "a b", "$(id)", "'\"", ";|&"};
    // The leading "sh" is left out because the program path is passed separately. The shell takes
    // "x" as its own name and prints the remaining four arguments one to a line, into the file
    // named by OUT.
    auto child = tb::process::spawn({"/bin/sh", {args.begin() + 1, args.end()}, {{"OUT", out.string()}}},
                                    dir / "profile", "test");
    ASSERT_TRUE(child) << child.error().text;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // spawn returns without waiting for the program, so the output is polled until its last
    // argument appears or the time runs out.
    while (read_text(out).find(";|&") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // "$(id)" comes out as typed, which shows that no shell between the caller and the program
    // evaluated it.
    EXPECT_EQ(read_text(out), "a b\n$(id)\n'\"\n;|&\n");
    struct stat st {};
    // lstat does not follow links, so the mode read is that of the folder spawn made.
    ASSERT_EQ(::lstat((dir / "profile" / "process-logs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ProcessSpawn, OccupiedLogNames) {
    // Names another process holds are never opened; 32 of them in a row end
    // the start.
    TempDir dir;
    // The folder is given mode 0700 so that it is accepted; otherwise the start would fail for the
    // reason shown in UnsafeLogFolderRefused and never reach the names.
    fs::create_directories(dir / "profile" / "process-logs");
    ::chmod((dir / "profile" / "process-logs").c_str(), 0700);
    // Earlier tests in this process may have moved the sequence on, so a wide range of numbers is
    // occupied to cover wherever it stands.
    for (int i = 0; i < 4096; ++i)
        write_text(dir / "profile" / "process-logs" / tb::process::log_name("occ", ::getpid(), i), "theirs");
    auto r = tb::process::spawn({"/bin/true", {}, {}}, dir / "profile", "occ");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "process log names occupied");
    // The text in the file must be unchanged, since opening the log for writing could have emptied
    // or extended it.
    EXPECT_EQ(read_text(dir / "profile" / "process-logs" / tb::process::log_name("occ", ::getpid(), 0)), "theirs");
}

}  // namespace TAVRINEL_FILE_LOCAL
