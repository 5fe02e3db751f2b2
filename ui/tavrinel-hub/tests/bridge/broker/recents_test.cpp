// The broker-backed recent list: the window side over a supervisor the test
// plays, and the worker's side against the real broker and a stub.
#include <gtest/gtest.h>

#include <atomic>

#include "broker_run.h"
#include "fixture_list.h"
#include "stub_broker.h"
#include "tavrinel-broker/recent.h"
#include "tavrinel-hub/bridge/broker/recents.h"

namespace TAVRINEL_FILE_LOCAL {

namespace bw = tavrinel_hub::broker_worker;
namespace tb = tavrinel_broker;
using hub_test::FixtureList;
using hub_test::paths;
using hub_test::row;
using tavrinel_hub::broker::BrokerRecents;
using tavrinel_hub::recents::Recent;
using namespace std::chrono_literals;

// A list whose supervisor is the test: it takes the jobs and writes the replies.
struct Harness {
    // Shared with the `FixtureList` that moves into `recents`, so a test can still set refusals
    // and read the changes the profile list received.
    std::shared_ptr<FixtureList::Shared> profile = std::make_shared<FixtureList::Shared>();
    // The worker's ends of the channels: jobs come out here and replies go in. They stay unused
    // when the harness is built without a supervisor.
    bw::Supervisor::Ends ends;
    std::unique_ptr<BrokerRecents> recents;

    explicit Harness(std::vector<Recent> profile_rows = {}, std::shared_ptr<tb::client::Client> client = nullptr,
                     bool with_supervisor = true) {
        profile->rows = std::move(profile_rows);
        std::optional<bw::Supervisor> supervisor;
        if (with_supervisor) {
            auto [s, e] = bw::Supervisor::without_thread();
            supervisor.emplace(std::move(s));
            ends = std::move(e);
        }
        // Construction already sends the first refresh, so a new harness has one job in flight
        // until the test answers it.
        recents = std::make_unique<BrokerRecents>(std::make_unique<FixtureList>(profile), std::move(client), "/profile",
                                                  std::move(supervisor));
    }
    std::optional<bw::Job> job() {
        // Does not wait: an empty result means that no job has been sent, which several tests
        // check.
        auto got = ends.jobs.try_receive();
        return got.value;
    }
    bool reply(bw::Reply r) {
        EXPECT_TRUE(ends.replies.try_send(std::move(r)));
        // The reply takes effect only in this poll; the result tells whether the window has
        // something new to show.
        return recents->poll();
    }
    // Answers the first refresh with these broker rows.
    void refreshed(std::vector<Recent> rows) {
        auto j = job();
        ASSERT_TRUE(j);
        // A plain refresh carries no changes, so this helper fits only before the first change has
        // been sent.
        ASSERT_TRUE(j->actions.empty());
        reply({std::move(rows), j->id, 0, bw::ReplyStatus::Ok});
    }
    bool refresh_armed() {
        // The supervisor's thread would share this field, so it is read under its lock even though
        // the harness runs none.
        std::lock_guard lock(ends.shared->refresh_mutex);
        return ends.shared->refresh.has_value();
    }
};

TEST(BrokerRecents, ChangesShowAtOnce) {
    struct Step {
        const char* what;
        std::function<void(BrokerRecents&)> change;
        std::vector<std::string> shown;
        std::size_t pending;
        bool any_order = false;  // rows made in the same second may tie
    };
    Harness h({row("/p/profile.docx", 50), row("/b/shared.xlsx", 10)});
    // "/b/shared.xlsx" is on both lists and shows once, with the broker's time 100 and not the
    // profile's 10. So it comes before the profile's own row at 50 and the broker's other row at
    // 20.
    h.refreshed({row("/b/shared.xlsx", 100), row("/b/old.docx", 20)});
    const Step steps[] = {
        {"the broker's rows, then the profile's own",
         [](BrokerRecents&) {},
         {"/b/shared.xlsx", "/p/profile.docx", "/b/old.docx"},
         0},
        {"a use moves the row up before the broker confirms",
         [](BrokerRecents& r) { r.add("/b/old.docx"); },
         {"/b/old.docx", "/b/shared.xlsx", "/p/profile.docx"},
         1},
        {"a new document of a known kind joins",
         [](BrokerRecents& r) { r.add("/a/new.xlsx"); },
         {"/a/new.xlsx", "/b/old.docx", "/b/shared.xlsx", "/p/profile.docx"},
         2},
        {"an unknown kind is ignored",
         [](BrokerRecents& r) { r.add("/n/notes.zzz"); },
         {"/a/new.xlsx", "/b/old.docx", "/b/shared.xlsx", "/p/profile.docx"},
         2},
        {"a pin puts the row first",
         [](BrokerRecents& r) { r.pin("/p/profile.docx", true); },
         {"/p/profile.docx", "/a/new.xlsx", "/b/old.docx", "/b/shared.xlsx"},
         3},
        {"a removal hides the profile row too",
         [](BrokerRecents& r) { r.remove("/p/profile.docx"); },
         {"/a/new.xlsx", "/b/old.docx", "/b/shared.xlsx"},
         4},
        // Only "/" separates: the backslash is part of the name.
        {"a name with a backslash is another document",
         [](BrokerRecents& r) { r.add("/b\\old.docx"); },
         {"/a/new.xlsx", "/b/old.docx", "/b/shared.xlsx", "/b\\old.docx"},
         5,
         true},
    };
    // The steps build on each other: each starts from the list the one before left, and `pending`
    // grows because no job is answered in between.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*h.recents);
        auto shown = paths(h.recents->list());
        if (s.any_order) std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, s.shown);
        EXPECT_EQ(h.recents->pending(), s.pending);
        EXPECT_EQ(h.recents->error(), std::nullopt);
    }
    // The profile list heard of the removal, and of nothing else.
    ASSERT_EQ(h.profile->changes.size(), 1u);
    EXPECT_EQ(h.profile->changes[0].kind, hub_test::rw::REMOVE);
    // One job in flight carries the first change; the rest wait behind it.
    auto j = h.job();
    ASSERT_TRUE(j);
    ASSERT_EQ(j->actions.size(), 1u);
    EXPECT_EQ(std::get<bw::action::Touch>(j->actions[0]).recent.path, "/b/old.docx");
    // The first change went out at once because nothing was in flight. `pending` still counts it,
    // and the other four wait for its reply.
    EXPECT_FALSE(h.job());
}

TEST(BrokerRecents, RemovalRefusedByTheProfileListGoesNowhere) {
    Harness h({row("/p/a.docx", 5)});
    h.refreshed({});
    // With the profile list refusing, the row would stay there, so the broker is not told either
    // and nothing becomes pending.
    h.profile->refuse = true;
    h.recents->remove("/p/a.docx");
    EXPECT_EQ(h.recents->pending(), 0u);
    EXPECT_FALSE(h.job());
    // A path of no known kind was never on the profile list: the broker alone hears.
    h.recents->remove("/p/a.zzz");
    EXPECT_EQ(h.recents->pending(), 1u);
}

TEST(BrokerRecents, RefusedChanges) {
    struct Case {
        std::string path;
        std::size_t before;  // changes already pending
        std::optional<std::string> error;
    };
    // The long path is 1 + 65,531 + 5 = 65,537 bytes and is refused, while the longest allowed one
    // passes. With 255 changes waiting one more fits and makes 256; with 256 it is refused.
    const std::vector<Case> cases = {
        {"/d/a\tb.docx", 0, tavrinel_hub::broker::TEXT_BAD_PATH},
        {"/d/a\nb.docx", 0, tavrinel_hub::broker::TEXT_BAD_PATH},
        {"/d/\xFF.docx", 0, tavrinel_hub::broker::TEXT_BAD_PATH},
        {"/" + std::string(65'531, 'a') + ".docx", 0, tavrinel_hub::broker::TEXT_BAD_PATH},
        {hub_test::longest_path(), 0, std::nullopt},
        {"/d/last.docx", 255, std::nullopt},
        {"/d/over.docx", 256, tavrinel_hub::broker::TEXT_TOO_MANY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 20) + " after " + std::to_string(c.before));
        Harness h;  // the first refresh stays in flight, so changes collect
        for (std::size_t i = 0; i < c.before; ++i) h.recents->add("/d/" + std::to_string(i) + ".docx");
        ASSERT_EQ(h.recents->pending(), c.before);
        h.recents->add(c.path);
        EXPECT_EQ(h.recents->error(), c.error);
        // A refused change leaves the count as it was, and those already waiting are kept.
        EXPECT_EQ(h.recents->pending(), c.before + (c.error ? 0 : 1));
    }
}

TEST(BrokerRecents, OneOfTwoChangesConfirmed) {
    Harness h;
    h.recents->add("/d/first.docx");
    h.recents->add("/d/second.docx");
    h.refreshed({});  // the refresh was in flight; the job after it carries both
    auto j = h.job();
    ASSERT_TRUE(j);
    ASSERT_EQ(j->actions.size(), 2u);
    // The count of applied changes, 1, tells how far the broker got: the first leaves the pending
    // list although the job as a whole failed, and the second stays.
    EXPECT_TRUE(h.reply({{}, j->id, 1, bw::ReplyStatus::Broker}));
    EXPECT_EQ(h.recents->pending(), 1u);
    EXPECT_TRUE(h.recents->stalled());
    EXPECT_EQ(h.recents->error(), tavrinel_hub::broker::TEXT_NOT_CONFIRMED);
    // After a failure nothing is repeated by itself, neither by a timed refresh nor by a new job;
    // only `retry` starts it again.
    EXPECT_FALSE(h.refresh_armed());
    // Both still shown: the first as confirmed, the second as pending.
    auto shown = paths(h.recents->list());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"/d/first.docx", "/d/second.docx"}));
    EXPECT_FALSE(h.job());
    EXPECT_FALSE(h.recents->is_busy());
    // Still accepted and shown while stalled, and the error stays.
    h.recents->add("/d/third.docx");
    EXPECT_EQ(h.recents->error(), tavrinel_hub::broker::TEXT_NOT_CONFIRMED);
    EXPECT_FALSE(h.job());
    h.recents->retry();
    EXPECT_EQ(h.profile->retries, 1);
    EXPECT_EQ(h.recents->error(), std::nullopt);
    auto again = h.job();
    ASSERT_TRUE(again);
    // The unconfirmed change goes first and the one added while stalled follows, so the broker
    // gets them in the order they were made.
    ASSERT_EQ(again->actions.size(), 2u);
    EXPECT_EQ(std::get<bw::action::Touch>(again->actions[0]).recent.path, "/d/second.docx");
    // The rows arrive oldest first; the list below shows that they are put in order again, newest
    // first.
    h.reply({{row("/d/first.docx", 1), row("/d/second.docx", 2), row("/d/third.docx", 3)},
             again->id,
             2,
             bw::ReplyStatus::Ok});
    EXPECT_EQ(h.recents->pending(), 0u);
    EXPECT_TRUE(h.refresh_armed());
    EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/d/third.docx", "/d/second.docx", "/d/first.docx"}));
}

TEST(BrokerRecents, FailedPlainRefresh) {
    struct Case {
        const char* what;
        bool signal_between;  // a refresh-due signal after sending: the list is due again
        std::optional<std::string> error;
        bool next_job;
    };
    const Case cases[] = {
        {"nothing since: stalls", false, tavrinel_hub::broker::TEXT_NOT_REFRESHED, false},
        {"due again since: repeated quietly", true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h({}, nullptr);
        auto j = h.job();
        ASSERT_TRUE(j);
        // Id 0 belongs to no job: this reply is a signal that the list is due again. With a job in
        // flight it is only remembered.
        if (c.signal_between) h.reply({{}, 0, 0, bw::ReplyStatus::RefreshDue});
        // The same timeout ends in two ways. With nothing due it stalls and shows the error; with
        // a refresh due anyway a new job goes out and no error is shown.
        EXPECT_TRUE(h.reply({{}, j->id, 0, bw::ReplyStatus::TimedOut}));
        EXPECT_EQ(h.recents->error(), c.error);
        EXPECT_EQ(h.recents->stalled(), !c.next_job);
        EXPECT_EQ(h.job().has_value(), c.next_job);
    }
}

TEST(BrokerRecents, RepliesOfOtherJobsAreDropped) {
    Harness h({}, nullptr);
    auto j = h.job();
    ASSERT_TRUE(j);
    // An id other than the one in flight, such as a late answer to an earlier job, changes neither
    // the rows nor the busy state.
    h.reply({{row("/x/stale.docx", 1)}, j->id + 1, 0, bw::ReplyStatus::Ok});
    EXPECT_TRUE(h.recents->list().empty());
    EXPECT_TRUE(h.recents->is_busy());
    h.reply({{row("/x/good.docx", 1)}, j->id, 0, bw::ReplyStatus::Ok});
    // The same reply again finds nothing in flight.
    h.reply({{row("/x/again.docx", 1)}, j->id, 0, bw::ReplyStatus::Ok});
    EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/x/good.docx"}));
    EXPECT_FALSE(h.recents->is_busy());
}

TEST(BrokerRecents, JobIdsNeverZero) {
    Harness h;
    auto first = h.job();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 1u);
    // Two ids from the end, to test the wrap. The job in flight keeps its own id, so the reply to
    // it below still matches.
    h.recents->set_job_counter(UINT64_MAX - 1);
    h.reply({{}, first->id, 0, bw::ReplyStatus::Ok});
    // After the largest value comes 1 and not 0, because id 0 marks a refresh signal and a job
    // using it could not be told apart.
    for (std::uint64_t want : {UINT64_MAX, std::uint64_t{1}, std::uint64_t{2}}) {
        h.recents->add("/d/a.docx");
        auto j = h.job();
        ASSERT_TRUE(j);
        EXPECT_EQ(j->id, want);
        // Confirms the change, so nothing is in flight and the next `add` sends a job of its own.
        h.reply({{}, j->id, 1, bw::ReplyStatus::Ok});
    }
}

TEST(BrokerRecents, NoWayToSendStalls) {
    {
        SCOPED_TRACE("no supervisor");
        Harness h({}, nullptr, false);
        // Stalled from construction on, since the first refresh already had nowhere to go.
        EXPECT_TRUE(h.recents->stalled());
        EXPECT_EQ(h.recents->error(), tavrinel_hub::broker::TEXT_NO_JOB);
        // A change is still shown.
        h.recents->add("/d/a.docx");
        EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/d/a.docx"}));
    }
    {
        SCOPED_TRACE("the job slot still full");
        Harness h;
        // The test leaves the first job in the slot and answers it anyway.
        h.reply({{}, 1, 0, bw::ReplyStatus::Ok});
        h.recents->add("/d/a.docx");
        EXPECT_TRUE(h.recents->stalled());
        EXPECT_EQ(h.recents->error(), tavrinel_hub::broker::TEXT_NO_JOB);
    }
}

TEST(BrokerRecents, SetWakerReachesEveryPart) {
    Harness h;
    // The connector's thread may call it after the test, as it ends.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Setting the waker calls it once straight away, so anything that came in before is not left
    // waiting for a later wake.
    h.recents->set_waker(tavrinel_hub::make_waker([calls] { ++*calls; }));
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(h.profile->wakers, 1);
    // The supervisor's thread would read the waker, so it is looked at under its own lock.
    std::lock_guard lock(h.ends.shared->waker.mutex);
    EXPECT_TRUE(h.ends.shared->waker.waker);
}

TEST(BrokerRecents, OverlayRules) {
    struct Case {
        const char* what;
        std::vector<Recent> rows;
        std::vector<bw::Action> changes;
        std::vector<Recent> want;
    };
    const Recent a = row("/d/a.docx", 10), b = row("/d/b.docx", 20);
    // Paths are compared by their parts, so "/d//a.docx" and "/d/./a.docx" both mean "/d/a.docx"
    // and one removal takes all equal rows. What remains is sorted, pinned rows first and then the
    // newest, even when no row changed.
    const std::vector<Case> cases = {
        {"a touch sets the time alone",
         {a, b},
         {bw::action::Touch{row("/d/a.docx", 30, true)}},
         {row("/d/a.docx", 30), b}},
        {"a pin sets the flag alone",
         {a, b},
         {bw::action::Pin{row("/d/a.docx", 99, true)}},
         {row("/d/a.docx", 10, true), b}},
        {"an unlisted touch appends its row", {a}, {bw::action::Touch{b}}, {b, a}},
        {"a removal takes every equal row", {a, row("/d//a.docx", 5), b}, {bw::action::Remove{"/d/./a.docx"}}, {b}},
        {"a backslash keeps its row", {a, b}, {bw::action::Remove{"/d\\a.docx"}}, {b, a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = c.rows;
        BrokerRecents::overlay(rows, c.changes);
        EXPECT_EQ(rows, c.want);
    }
    std::vector<Recent> many;
    // Oldest first on purpose. The list is cut to 200 after sorting; a cut before it would drop
    // the rows from 200 up, and the front would be 199 instead of 249.
    for (int i = 0; i < 250; ++i) many.push_back(row("/d/" + std::to_string(i) + ".docx", i));
    BrokerRecents::overlay(many, {});
    ASSERT_EQ(many.size(), 200u);
    EXPECT_EQ(many.front().opened, 249u);
}

// The broker's change notices come over the window's own connection.
struct WithBroker {
    // Declared before the client, so the connection is destroyed before the broker it leads to.
    broker_test::Broker b;
    std::shared_ptr<tb::client::Client> hub;
    WithBroker() {
        broker_test::use_broker(b);
        b.start({"--idle-secs", "30"});
        EXPECT_TRUE(b.ready());
        auto c = tb::client::Client::connect(b.profile(), "hub", true);
        EXPECT_TRUE(c) << (c ? "" : c.error().text);
        // Stays null when connecting failed, so tests check `hub` before they use it.
        if (c) hub = std::move(*c);
    }
    // Another program records a use: the broker tells every subscriber.
    void someone_touches(const std::string& path) {
        // A connection of its own, so the notice reaches the window's client as a change made by
        // someone else.
        auto other = tb::client::Client::connect(b.profile(), "write", false);
        ASSERT_TRUE(other);
        ASSERT_TRUE((*other)->touch(path, "write", "x"));
    }
};

bool poll_until(BrokerRecents& r, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Stops at the first poll that reports something new, so later notices may still be
        // waiting when it returns.
        if (r.poll()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(BrokerRecents, NoticeDuringAJobDropsItsRowsAndRefreshes) {
    WithBroker w;
    ASSERT_TRUE(w.hub);
    Harness h({}, w.hub);
    auto j = h.job();
    ASSERT_TRUE(j);
    // The first refresh is in flight, so this change waits and the refresh does not carry it.
    h.recents->add("/d/mine.docx");
    w.someone_touches("/d/theirs.docx");
    ASSERT_TRUE(poll_until(*h.recents));
    EXPECT_FALSE(h.job());  // still one in flight
    // The worker may have read these rows before the other program's change, so they are dropped
    // although the id matches. Only the window's own pending change is shown.
    h.reply({{row("/d/stale.docx", 1)}, j->id, 0, bw::ReplyStatus::Ok});
    EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/d/mine.docx"}));
    auto next = h.job();
    ASSERT_TRUE(next);
    // A reply to a job with changes brings fresh rows as well, so this one job sends the waiting
    // change and serves as the repeated refresh.
    EXPECT_EQ(next->actions.size(), 1u);
}

TEST(BrokerRecents, AFloodOfNoticesTakesAtMost256AFrame) {
    broker_test::Broker b;
    broker_test::Stub stub(b, "flood", "100000");
    auto c = tb::client::Client::connect(b.profile(), "hub", true);
    ASSERT_TRUE(c) << c.error().text;
    std::shared_ptr<tb::client::Client> hub(std::move(*c));
    Harness h({}, hub);
    auto first = h.job();
    ASSERT_TRUE(first);
    // Ends the first job; while it was in flight the notices could not lead to a refresh.
    h.reply({{}, first->id, 0, bw::ReplyStatus::Ok});
    // Each poll takes 256 at most, so 100,000 need at least 391 polls.
    int changed = 0;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto started = std::chrono::steady_clock::now();
        bool shown = h.recents->poll();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        if (shown) {
            ++changed;
        } else {
            // An empty poll ends the loop only once enough have been counted; before that the stub
            // may simply not have sent more yet.
            if (changed >= 391) break;
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_GE(changed, 391);
    // One refresh follows, not one per notice.
    EXPECT_TRUE(h.job());
    EXPECT_FALSE(h.job());
}

// The worker's side: each job reaches the broker of its profile.
TEST(BrokerRecentsWorker, ChangesReachTheRealBroker) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    std::filesystem::create_directories(b.profile());
    // Entries the broker lists at start: one of an application nobody knows.
    broker_test::write_text(b.profile() / std::string(tb::RECENT_FILE),
                            tb::render({tb::Recent{"/d/Listed.docx", "write", "Listed", 500, 1, false},
                                        tb::Recent{"/d/odd.zzz", "bogus", "odd", 400, 1, false},
                                        tb::Recent{"/d/sheet.xlsx", "bogus", "sheet", 300, 1, false}}));
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    const auto profile = b.profile();
    bw::Job job{profile,
                {bw::action::Pin{row("/d/LISTED.docx", 1, true)}, bw::action::Pin{row("/d/new.xlsx", 1, true)},
                 bw::action::Touch{row("/d/used.docx", 1)}, bw::action::Remove{"/d/sheet.xlsx"}},
                7};
    // Called directly, without supervisor or process, so this covers the work of one job alone.
    // All four changes count as applied.
    auto reply = BrokerRecents::answer(job);
    EXPECT_EQ(reply.status, bw::ReplyStatus::Ok);
    EXPECT_EQ(reply.id, 7u);
    EXPECT_EQ(reply.applied, 4u);
    // A second connection reads the broker's own list, which shows what was stored and not only
    // what the reply says.
    auto client = tb::client::Client::connect(profile, "test", false);
    ASSERT_TRUE(client);
    auto listed = (*client)->recent(200);
    ASSERT_TRUE(listed);
    std::vector<std::string> seen;
    for (const auto& e : *listed) seen.push_back(e.path + (e.pinned ? " pinned" : ""));
    // Sorted by bytes, with capitals before small letters, so "LISTED" comes before "Listed" and
    // both before "new".
    std::sort(seen.begin(), seen.end());
    // An unlisted document is touched, then pinned; a name in other letters is
    // another file here, so it too; the removal took its entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"/d/LISTED.docx pinned", "/d/Listed.docx", "/d/new.xlsx pinned",
                                              "/d/odd.zzz", "/d/used.docx"}));
    // The reply's rows: no unknown application, pinned first.
    std::vector<std::string> rows;
    for (const auto& r : reply.rows) rows.push_back(r.path.string());
    // The broker still lists five entries. The reply leaves out the one whose kind is unknown,
    // which makes four.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(reply.rows[0].pinned && reply.rows[1].pinned);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "/d/odd.zzz"), 0);
}

// A shared list damaged in one line, or holding a path too long to carry:
// the start centre shows the other entries and can still add one, which keeps
// them; the broker keeps the damaged file beside its list.
TEST(BrokerRecentsWorker, OneBadLineOfTheSharedListHidesNoOther) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    std::filesystem::create_directories(b.profile());
    const std::string good_one = "/d/one.docx\twrite\tOne\t500\t1\t0\n";
    const std::string good_two = "/d/two.xlsx\tvizaza\tTwo\t400\t1\t1\n";
    const std::string not_utf8 = "/d/\xff.docx\twrite\tBad\t450\t1\t0\n";
    const std::string too_long = "/" + std::string(40'000, 'a') + ".docx\twrite\tLong\t480\t1\t0\n";
    // The two faulty lines stand between the good ones, so a reader that stopped at the first of
    // them would lose the second good entry.
    const std::string damaged = std::string(tb::RECENT_HEADER) + "\n" + good_one + not_utf8 + too_long + good_two;
    broker_test::write_text(b.profile() / std::string(tb::RECENT_FILE), damaged);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    auto shown = BrokerRecents::answer(bw::Job{b.profile(), {}, 3});
    ASSERT_EQ(shown.status, bw::ReplyStatus::Ok);
    // The pinned entry comes first although its time, 400, is older than 500.
    EXPECT_EQ(paths(shown.rows), (std::vector<std::string>{"/d/two.xlsx", "/d/one.docx"}));
    auto added = BrokerRecents::answer(bw::Job{b.profile(), {bw::action::Touch{row("/d/new.docx", 900)}}, 4});
    ASSERT_EQ(added.status, bw::ReplyStatus::Ok);
    ASSERT_EQ(added.rows.size(), 3u);
    // The pinned row keeps the top and the entry from 500 is last, which leaves the new document
    // between them.
    EXPECT_EQ(added.rows[0].path, "/d/two.xlsx");
    EXPECT_EQ(added.rows[2].path, "/d/one.docx");
    std::filesystem::path kept = b.profile() / std::string(tb::RECENT_FILE);
    // `+=` adds the suffix to the file name itself, where `/=` would have made it a name inside a
    // directory.
    kept += tb::DAMAGED_SUFFIX;
    // Byte for byte what was written at the start, so the two faulty lines are not lost when the
    // list is saved without them.
    EXPECT_EQ(broker_test::read_text(kept), damaged);
}

// Forty entries of 30,000-byte paths, each within its caps, are more than a
// reply carries: the start centre gets the newest that fit, in order, and
// how many were left out, not an empty list.
TEST(BrokerRecentsWorker, ASharedListOfLongPathsShowsWhatFits) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    std::filesystem::create_directories(b.profile());
    std::string list = std::string(tb::RECENT_HEADER) + "\n";
    std::vector<std::string> newest_first;
    for (int i = 0; i < 40; ++i) {
        std::string path = "/d/" + std::to_string(i) + "-" + std::string(30'000, 'a') + ".docx";
        // The times fall from 1,000 to 961, so the order of writing is also newest first.
        list += path + "\twrite\tT\t" + std::to_string(1000 - i) + "\t1\t0\n";
        newest_first.push_back(path);
    }
    broker_test::write_text(b.profile() / std::string(tb::RECENT_FILE), list);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    auto reply = BrokerRecents::answer(bw::Job{b.profile(), {}, 3});
    ASSERT_EQ(reply.status, bw::ReplyStatus::Ok);
    ASSERT_FALSE(reply.rows.empty());
    auto shown = paths(reply.rows);
    // Comparing with the front of the list shows that the rows form an unbroken run from the
    // newest, with no long entry skipped to fit a later one.
    EXPECT_EQ(shown, std::vector<std::string>(newest_first.begin(), newest_first.begin() + shown.size()));
    EXPECT_EQ(reply.left_out, 40 - shown.size());
    EXPECT_GT(reply.left_out, 0u);
    // The shortened reply has to pass the encoder as well, or it could not get from the worker to
    // the window.
    EXPECT_TRUE(bw::encode_reply(reply).has_value());
}

TEST(BrokerRecentsWorker, ListsThatCannotBeCarried) {
    broker_test::Broker b;
    {
        SCOPED_TRACE("201 entries");
        // One entry more than the 200 a list may have. The whole answer is refused, with no rows,
        // and not cut to size. The stub lives only in this block, so the next one has no broker.
        broker_test::Stub stub(b, "recent-201");
        auto reply = BrokerRecents::answer(bw::Job{b.profile(), {}, 3});
        EXPECT_EQ(reply.status, bw::ReplyStatus::Limit);
        EXPECT_TRUE(reply.rows.empty());
    }
    {
        SCOPED_TRACE("no broker");
        auto reply = BrokerRecents::answer(bw::Job{b.profile(), {bw::action::Remove{"/d/a.docx"}}, 4});
        EXPECT_EQ(reply.status, bw::ReplyStatus::Broker);
        // With no broker reached none of the changes is confirmed, so the window keeps them all as
        // pending.
        EXPECT_EQ(reply.applied, 0u);
    }
    {
        SCOPED_TRACE("refused at the first change");
        broker_test::Stub stub(b, "error");
        auto reply = BrokerRecents::answer(
            bw::Job{b.profile(), {bw::action::Remove{"/d/a.docx"}, bw::action::Remove{"/d/b.docx"}}, 5});
        EXPECT_EQ(reply.status, bw::ReplyStatus::Broker);
        // The count covers changes confirmed before the refusal, here none. The window drops that
        // many from the front of its pending list, so a higher number would lose a change.
        EXPECT_EQ(reply.applied, 0u);
    }
}

// The program's own worker switch, run by the supervisor as the window runs it.
TEST(BrokerRecentsWorker, TheProgramServesAJobOverTheRealBroker) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    // Unlike the tests above, this one runs the real program as the worker, so job and reply also
    // pass through their encoding between two processes.
    auto s = bw::Supervisor::start({TAVRINEL_HUB_PROGRAM, {"--broker-recents-worker"}, 20s});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->jobs().send(bw::Job{b.profile(), {bw::action::Touch{row("/d/used.docx", 1)}}, 11}));
    std::optional<bw::Reply> reply;
    // Longer than the 20 seconds given to the supervisor, so a worker that runs out of time can
    // still be seen as a reply and not only as silence.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        reply = s->replies().try_receive().value;
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, bw::ReplyStatus::Ok);
    EXPECT_EQ(reply->applied, 1u);
    ASSERT_EQ(reply->rows.size(), 1u);
    EXPECT_EQ(reply->rows[0].path, "/d/used.docx");
    // No such file was made on disk. The row is still returned, marked as missing, and not
    // dropped.
    EXPECT_FALSE(reply->rows[0].exists);
}

}  // namespace TAVRINEL_FILE_LOCAL
