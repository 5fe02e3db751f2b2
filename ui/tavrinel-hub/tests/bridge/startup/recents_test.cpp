// The start-up recent list over a connector whose attempts the test answers,
// fixture lists and a broker-recents supervisor the test plays.
#include <gtest/gtest.h>

#include <atomic>

#include <stdexcept>
#include <thread>

#include "fixture_list.h"
#include "tavrinel-hub/bridge/startup/recents.h"

namespace TAVRINEL_FILE_LOCAL {

namespace bw = tavrinel_hub::broker_worker;
namespace st = tavrinel_hub::startup;
using hub_test::FixtureList;
using hub_test::paths;
using hub_test::row;
using st::Route;
using namespace std::chrono_literals;

// Each attempt takes the next outcome the test sends; a missing one throws,
// which ends the connector thread.
struct Attempts {
    std::mutex mutex;
    std::condition_variable given;
    // An empty optional stands for a fault: `take` throws on it. A refused connection is instead a
    // present outcome that holds an error.
    std::deque<std::optional<st::Connection>> outcomes;
    // Raised as an attempt starts, so it also counts attempts that are still waiting or that end
    // by throwing.
    int made = 0;

    st::Connection take() {
        std::unique_lock lock(mutex);
        ++made;
        // The predicate covers an outcome given before the attempt began, and the limit keeps the
        // thread from waiting forever when the test sends none.
        given.wait_for(lock, 20s, [&] { return !outcomes.empty(); });
        if (outcomes.empty()) throw std::runtime_error("no outcome");
        auto o = std::move(outcomes.front());
        outcomes.pop_front();
        if (!o) throw std::runtime_error("connector fault");
        return std::move(*o);
    }
    void give(std::optional<st::Connection> o) {
        std::lock_guard lock(mutex);
        outcomes.push_back(std::move(o));
        given.notify_all();
    }
};

st::Connection connected() {
    // A null client is still a value in the result, so the attempt counts as a success.
    return std::unique_ptr<st::Client>();  // the list needs no events here
}
st::Connection refused() {
    return std::unexpected(tavrinel_broker::error(tavrinel_broker::ErrorKind::NotFound, "no broker"));
}

// Builds the list under test with an attempt already requested, and keeps a handle on everything
// around it. The parts are held by shared pointer because the connector's thread and the lists use
// them too, and the tests still read some of them after `recents` is gone.
struct Harness {
    std::shared_ptr<Attempts> attempts = std::make_shared<Attempts>();
    std::shared_ptr<st::Gate> gate = std::make_shared<st::Gate>();
    std::shared_ptr<tavrinel_hub::WakerSlot> slot = std::make_shared<tavrinel_hub::WakerSlot>();
    std::shared_ptr<FixtureList::Shared> profile = std::make_shared<FixtureList::Shared>();
    std::shared_ptr<FixtureList::Shared> shared = std::make_shared<FixtureList::Shared>();
    // Empty until the supervisor maker runs. `job` and `reply` dereference it unchecked, so call
    // them only once the source is Broker.
    std::shared_ptr<std::optional<bw::Supervisor::Ends>> ends = std::make_shared<std::optional<bw::Supervisor::Ends>>();
    std::unique_ptr<st::StartupRecents> recents;

    // `first_sent` is the id given to the connector, while the list waits for its own first id;
    // passing another number produces a reply that does not match.
    explicit Harness(std::vector<tavrinel_hub::recents::Recent> profile_rows = {},
                     std::vector<tavrinel_hub::recents::Recent> shared_rows = {},
                     std::uint64_t first_sent = st::FIRST_ATTEMPT) {
        profile->rows = std::move(profile_rows);
        shared->rows = std::move(shared_rows);
        auto a = attempts;
        // Captures its own pointer to the attempts, so a thread still inside `take` does not
        // depend on the harness being alive.
        auto connector = st::Connector::start(slot, nullptr, [a](auto) { return a->take(); });
        EXPECT_TRUE(connector);
        EXPECT_TRUE(connector->request(first_sent));
        st::Makers makers;
        makers.shared_list = [s = shared] { return std::make_unique<FixtureList>(s); };
        makers.supervisor = [e = ends]() -> std::optional<bw::Supervisor> {
            auto [s, far] = bw::Supervisor::without_thread();
            *e = std::move(far);
            // The explicit move is needed: a structured binding is not moved implicitly on return.
            return std::move(s);
        };
        recents = std::make_unique<st::StartupRecents>(std::move(*connector), gate, slot, "/profile",
                                                       std::make_unique<FixtureList>(profile), std::move(makers));
    }
    ~Harness() {
        // The list goes first, and its connector with it; the empty outcome then releases an
        // attempt that would otherwise sit in `take` until its 20 s limit.
        recents.reset();
        attempts->give(std::nullopt);  // a thread still in an attempt ends
    }
    // Polls until the source is of kind S.
    template <class S>
    bool until() {
        // The connector works on its own thread but the source changes in `poll`, so the loop must
        // keep polling and not merely sleep. It returns right after the poll that brings the
        // wanted source, which lets tests check exact counts at that moment.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            recents->poll();
            if (std::holds_alternative<S>(recents->source())) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Waits for the error text and not for the source, because Offline is also what a plainly
    // refused attempt leads to.
    bool until_connector_ends() {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            recents->poll();
            if (recents->error() && recents->error()->find(st::TEXT_STOPPED) != std::string::npos) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Does not block: the result is empty when no job is queued, which tests use to show that
    // nothing was sent.
    std::optional<bw::Job> job() { return (*ends)->jobs.try_receive().value; }
    void reply(bw::Reply r) { EXPECT_TRUE((*ends)->replies.try_send(std::move(r))); }
};

// The steps run in order on one harness, each starting from the state the previous one left, so
// they cannot be reordered or run alone.
TEST(StartupRecents, TheStateTable) {
    struct Step {
        const char* what;
        std::function<void(Harness&)> act;
        std::function<bool(Harness&)> reached;
        Route route;
        // Compared as a whole, so an empty optional means that no error may be shown.
        std::optional<std::string> error;
        bool reconnect_offered;
    };
    const std::vector<Step> steps = {
        {"connecting: the profile list, the route undecided", [](Harness&) {},
         [](Harness& h) { return std::holds_alternative<st::source::Connecting>(h.recents->source()); },
         Route::Undecided, std::nullopt, true},
        {"the attempt fails: offline, documents open by process", [](Harness& h) { h.attempts->give(refused()); },
         [](Harness& h) { return h.until<st::source::Offline>(); }, Route::Process, st::TEXT_OFFLINE, true},
        {"retry with the connector alive: connecting again",
         [](Harness& h) {
             // Retrying returns the route to Undecided, but the offline text stays until the new
             // attempt has an outcome.
             h.recents->retry();
             h.recents->poll();
         },
         [](Harness& h) { return std::holds_alternative<st::source::Connecting>(h.recents->source()); },
         Route::Undecided, st::TEXT_OFFLINE, true},
        {"the connector ends while the attempt is pending: offline, stopped",
         [](Harness& h) { h.attempts->give(std::nullopt); }, [](Harness& h) { return h.until_connector_ends(); },
         Route::Process, std::string(st::TEXT_STOPPED), true},
        {"retry with the connector ended: unchanged, stopped",
         [](Harness& h) {
             // The thread is gone, so no attempt can follow; the source, route and text must stay
             // as they were.
             h.recents->retry();
             h.recents->poll();
         },
         [](Harness& h) { return std::holds_alternative<st::source::Offline>(h.recents->source()); }, Route::Process,
         std::string(st::TEXT_STOPPED), true},
    };
    Harness h;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(h);
        // Stops the whole test on failure, since later steps would otherwise be judged from a
        // state that was never reached.
        ASSERT_TRUE(s.reached(h));
        EXPECT_EQ(h.gate->route(), s.route);
        EXPECT_EQ(h.recents->error(), s.error);
        EXPECT_EQ(h.recents->retry_label().has_value(), s.reconnect_offered);
    }
    // One attempt from the harness's request and one from the first retry; the retry after the
    // connector ended adds none.
    EXPECT_EQ(h.attempts->made, 2);
    h.recents.reset();
    // Destroying the list sets this last route. The harness shares the gate, so it can still be
    // read here.
    EXPECT_EQ(h.gate->route(), Route::Stopped);
}

TEST(StartupRecents, ConnectedThenRetryRestartsTheBrokerList) {
    Harness h;
    h.attempts->give(connected());
    ASSERT_TRUE(h.until<st::source::Broker>());
    EXPECT_EQ(h.gate->route(), Route::Broker);
    EXPECT_EQ(h.recents->error(), std::nullopt);
    EXPECT_EQ(h.recents->retry_label(), std::nullopt);
    auto first = h.job();
    ASSERT_TRUE(first);
    // Answers with no rows, nothing confirmed and a failed status, which leaves the source in
    // place but reports that the list was not refreshed.
    h.reply({{}, first->id, 0, bw::ReplyStatus::Broker});
    h.recents->poll();
    EXPECT_EQ(h.recents->error(), std::string(tavrinel_hub::broker::TEXT_NOT_REFRESHED));
    // A failed refresh is not repeated by polling alone; the next job comes from the retry.
    EXPECT_FALSE(h.job());
    h.recents->retry();
    EXPECT_EQ(h.recents->error(), std::nullopt);
    // The job is there without a poll in between, so `retry` itself sends it.
    EXPECT_TRUE(h.job());
    EXPECT_EQ(h.gate->route(), Route::Broker);
    EXPECT_EQ(h.profile->retries, 1);
    h.recents.reset();
    EXPECT_EQ(h.gate->route(), Route::Stopped);
}

TEST(StartupRecents, JournalLimits) {
    struct Case {
        const char* what;
        std::string path;
        std::size_t before;
        bool accepted;
    };
    // Each limit is tried on both sides. The path one byte too long is built from 1 byte for the
    // slash, 65,531 letters and 5 for the ending: 65,537.
    const std::vector<Case> cases = {
        {"the 256th", "/d/last.docx", 255, true},
        {"the 257th", "/d/over.docx", 256, false},
        {"65,536 bytes", hub_test::longest_path(), 0, true},
        {"65,537 bytes", "/" + std::string(65'531, 'a') + ".docx", 0, false},
        {"a tab", "/d/a\tb.docx", 0, false},
        {"a line feed", "/d/a\nb.docx", 0, false},
        {"a carriage return", "/d/a\rb.docx", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // No attempt is answered here, so the source stays Connecting and every accepted change
        // remains in the journal to be counted.
        for (std::size_t i = 0; i < c.before; ++i) h.recents->add("/d/" + std::to_string(i) + ".docx");
        ASSERT_EQ(h.recents->journal(), c.before);
        auto shown = h.recents->list();
        h.recents->add(c.path);
        EXPECT_EQ(h.recents->journal(), c.before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_EQ(h.recents->error(), std::nullopt);
        } else {
            EXPECT_EQ(h.recents->error(), std::string(st::TEXT_JOURNAL_FULL));
            EXPECT_EQ(h.recents->list(), shown);
            // The refused change must not reach the profile list either, or that list and the
            // journal would disagree.
            EXPECT_EQ(h.profile->changes.size(), c.before);
        }
    }
    // An empty path never reaches the journal: it has no row.
    Harness h;
    h.recents->remove("");
    EXPECT_EQ(h.recents->error(), std::string(st::TEXT_JOURNAL_FULL));
}

TEST(StartupRecents, TheProfileListRefusingKeepsTheJournal) {
    Harness h;
    h.recents->add("/d/a.docx");
    h.profile->refuse = true;
    h.recents->add("/d/b.docx");
    // The change the profile list refused is not journalled, so it will not be replayed to the
    // broker later.
    EXPECT_EQ(h.recents->journal(), 1u);
    EXPECT_EQ(h.recents->error(), std::string(st::TEXT_LOCAL_REFUSED));
    h.profile->refuse = false;
    h.recents->add("/d/c.docx");
    // Holds a and c; the accepted change also clears the earlier error.
    EXPECT_EQ(h.recents->journal(), 2u);
    EXPECT_EQ(h.recents->error(), std::nullopt);
}

TEST(StartupRecents, TwentyChangesReplaySixteenThenFour) {
    Harness h;
    for (int i = 0; i < 20; ++i) h.recents->add("/d/" + std::to_string(i) + ".docx");
    h.attempts->give(connected());
    ASSERT_TRUE(h.until<st::source::Broker>());
    // The poll that installs the broker source replays 16 of the 20 changes at once, leaving 4 for
    // the next poll.
    EXPECT_EQ(h.recents->journal(), 4u);
    EXPECT_TRUE(h.recents->is_busy());
    h.recents->poll();
    EXPECT_EQ(h.recents->journal(), 0u);
    const auto& b = *std::get<st::source::Broker>(h.recents->source()).recents;
    // Replayed is not confirmed: the test has answered no job, so all 20 are still pending.
    EXPECT_EQ(b.pending(), 20u);
    EXPECT_EQ(h.recents->list().size(), 20u);
}

TEST(StartupRecents, ARefusalAtTheThirdWaitsForRetry) {
    // The broker list holds 256 unconfirmed changes at most: 256 replayed,
    // 2 confirmed, then three more come.
    Harness h;
    for (int i = 0; i < 256; ++i) h.recents->add("/d/" + std::to_string(i) + ".docx");
    h.attempts->give(connected());
    ASSERT_TRUE(h.until<st::source::Broker>());
    // The installing poll has replayed 16: 256 - 16 = 240.
    ASSERT_EQ(h.recents->journal(), 240u);
    auto refresh = h.job();
    ASSERT_TRUE(refresh);
    h.reply({{}, refresh->id, 0, bw::ReplyStatus::Ok});
    h.recents->poll();  // sends the 16 replayed, replays 16 more
    // The journal still holds 224 older changes, so these three join it, making 227, and do not go
    // straight to the broker list.
    for (const char* p : {"/x/0.docx", "/x/1.docx", "/x/2.docx"}) h.recents->add(p);
    auto carrying = h.job();
    ASSERT_TRUE(carrying);
    ASSERT_EQ(carrying->actions.size(), 16u);
    // Confirms 2 of the 16 and fails the rest, so 14 stay pending and no further job goes out
    // before a retry.
    h.reply({{}, carrying->id, 2, bw::ReplyStatus::Broker});
    // Each poll moves 16, so 14 polls take the journal from 227 to 3. The bound of 100 ends the
    // loop if replay stalls.
    for (int i = 0; i < 100 && h.recents->journal() > 3; ++i) h.recents->poll();
    const auto& b = *std::get<st::source::Broker>(h.recents->source()).recents;
    // 16 + 16 replayed, less 2 confirmed, plus 14 times 16 gives 254, which leaves room for two
    // more.
    ASSERT_EQ(b.pending(), 254u);
    h.recents->poll();
    // Two of the last three fit and bring the pending count to 256; the third is refused and stays
    // in the journal, not lost.
    EXPECT_EQ(h.recents->journal(), 1u);
    EXPECT_EQ(b.pending(), 256u);
    EXPECT_TRUE(h.recents->error().has_value());
    h.recents->poll();
    EXPECT_EQ(h.recents->journal(), 1u);  // no replay until retry
    h.recents->retry();
    auto all = h.job();
    ASSERT_TRUE(all);
    // Confirms however many actions the job carries, which makes room for the change left in the
    // journal.
    h.reply({{}, all->id, static_cast<std::uint32_t>(all->actions.size()), bw::ReplyStatus::Ok});
    h.recents->poll();
    EXPECT_EQ(h.recents->journal(), 0u);
}

TEST(StartupRecents, ListsMergeOnceWithTheSharedData) {
    Harness h({row("/d/both.docx", 10), row("/d/mine.docx", 5)}, {row("/d/both.docx", 90, true)});
    // While connecting, the rows come from the profile list alone; the shared list is not yet
    // merged in.
    EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/d/both.docx", "/d/mine.docx"}));
    h.attempts->give(refused());
    ASSERT_TRUE(h.until<st::source::Offline>());
    auto shown = h.recents->list();
    ASSERT_EQ(shown.size(), 2u);
    // Both lists have this path, and the row with the later time, 90 over 10, is shown along with
    // its flag.
    EXPECT_EQ(shown[0], row("/d/both.docx", 90, true));
    // The journal shows over it; only "/" separates names.
    h.recents->remove("/d/./both.docx");
    // The backslash is an ordinary character in a name, so this adds a new row beside
    // `/d/mine.docx`. The removal above did match, because its `.` part is dropped from the path.
    h.recents->add("/d\\mine.docx");
    EXPECT_EQ(paths(h.recents->list()), (std::vector<std::string>{"/d\\mine.docx", "/d/mine.docx"}));
}

TEST(StartupRecents, AReplyForAnotherAttemptIsDropped) {
    // The thread answers attempt 7 while the list waits for attempt 1.
    Harness h({}, {}, 7);
    h.attempts->give(connected());
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (h.attempts->made == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    // At least 100 ms of polling, so that the reply for attempt 7 has time to arrive and be
    // ignored.
    for (int i = 0; i < 50; ++i) {
        h.recents->poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(std::holds_alternative<st::source::Connecting>(h.recents->source()));
    EXPECT_EQ(h.gate->route(), Route::Undecided);
    // Attempt 1 has had no answer, so the list still counts as busy.
    EXPECT_TRUE(h.recents->is_busy());
}

TEST(StartupRecents, SetWakerFillsTheSlotAndCallsOnce) {
    Harness h;
    // The connector's thread may call it after the test, as it ends.
    auto calls = std::make_shared<std::atomic<int>>(0);
    h.recents->set_waker(tavrinel_hub::make_waker([calls] { ++*calls; }));
    // Read straight after the call: `set_waker` wakes once itself, and the unanswered attempt
    // cannot have added another.
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(h.profile->wakers, 1);
    {
        // The connector's thread shares this slot, so it is read under its mutex. The block ends
        // the lock before the polling below.
        std::lock_guard lock(h.slot->mutex);
        EXPECT_TRUE(h.slot->waker);
    }
    // The new source gets the stored waker when it is installed.
    h.attempts->give(refused());
    ASSERT_TRUE(h.until<st::source::Offline>());
    // The shared list did not exist when `set_waker` ran, so its one waker can only have come
    // later, from the slot.
    EXPECT_EQ(h.shared->wakers, 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
