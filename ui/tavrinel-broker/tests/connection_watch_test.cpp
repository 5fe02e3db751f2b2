// Which connections the broker closes for silence, and which one makes
// room for a newcomer, on a clock the test sets.
#include "tavrinel-broker/connection_watch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

namespace tb = tavrinel_broker;
using namespace std::chrono_literals;
using Clock = tb::ConnectionWatch::Clock;

// What a connection did before the moment looked at, each step `ago` before
// it. Began is a frame's first byte, with the length its prefix gave.
enum class Did { Connected, Greeted, Subscribed, Asked, Answered, Began, TurnedAway };

// A step carries its age, not its time, so a case reads as a history and Watched::add turns each
// age into a time point.
struct Step {
    Did did;
    Clock::duration ago;
    // Used for Began alone. Zero, the default, stands for a length prefix that has not arrived
    // yet, and add then leaves out frame_announced.
    std::uint32_t length = 0;
};

struct Connection {
    std::string name;
    // Replayed in list order and must not be empty: the first step also gives the time of
    // connecting and says whether the connection is being turned away.
    std::vector<Step> steps;
};

// Ties a ConnectionWatch to a record of whom it closed. The close callbacks hold a pointer to this
// object, so it must stay where it is once add has been called.
struct Watched {
    tb::ConnectionWatch watch;
    std::set<std::string> closed;
    // Read once, so the ages in a case count back from the same instant and a limit can be hit
    // exactly, however slowly the test runs.
    Clock::time_point now = Clock::now();

    void add(const Connection& c) {
        const auto first = c.steps.front();
        const bool away = first.did == Did::TurnedAway;
        // The callback copies the name because c may be a temporary, gone before the watch closes
        // anything.
        const std::uint64_t id = watch.add([this, name = c.name] { closed.insert(name); }, now - first.ago, away);
        for (const auto& [did, ago, length] : c.steps) {
            const auto at = now - ago;
            switch (did) {
                case Did::Connected:
                case Did::TurnedAway:
                    break;
                // A greeting is a frame as well: it begins and ends at one instant before greeted
                // is called, and only the flag tells a subscriber apart.
                case Did::Greeted:
                case Did::Subscribed:
                    watch.frame_began(id, at);
                    watch.frame_done(id);
                    watch.greeted(id, did == Did::Subscribed, at);
                    break;
                // A whole frame with no request_done after it leaves the request unanswered, which
                // is how a case shows one still being handled.
                case Did::Asked:
                    watch.frame_began(id, at);
                    watch.frame_done(id);
                    break;
                // May come without Asked, as in "answered lately"; what matters there is the time
                // handed to request_done.
                case Did::Answered:
                    watch.request_done(id, at);
                    break;
                case Did::Began:
                    watch.frame_began(id, at);
                    if (length > 0) watch.frame_announced(id, length);
                    break;
            }
        }
    }
};

TEST(ConnectionWatch, SilenceClosesWhatWaitsForNothing) {
    struct Case {
        Connection connection;
        bool closed;
    };
    // The limits come from the header, so the cases move with them. An age equal to a limit is
    // already overdue: a greeted client quiet for idle is closed, one quiet for idle - 1s is not.
    // An announced length buys time at MIN_FRAME_RATE bytes a second, so a frame of 2 *
    // MIN_FRAME_RATE bytes is still allowed at stall + 1s and overdue at stall + 2s.
    const auto stall = tb::FRAME_STALL, idle = tb::IDLE_LIMIT, greeting = tb::GREETING_WAIT;
    const Case cases[] = {
        {{"never greeted, just connected", {{Did::Connected, 1s}}}, false},
        {{"never greeted, past the wait", {{Did::Connected, greeting}}}, true},
        {{"part of the greeting, stalled", {{Did::Connected, stall + 1s}, {Did::Began, stall}}}, true},
        {{"a greeting still coming, past the wait", {{Did::Connected, greeting}, {Did::Began, 1s, 4096}}}, true},
        {{"a greeting still coming, within the wait", {{Did::Connected, greeting - 1s}, {Did::Began, 1s, 4096}}},
         false},
        {{"part of a frame, still coming", {{Did::Connected, idle + 5s}, {Did::Greeted, idle + 4s}, {Did::Began, 1s}}},
         false},
        {{"a frame begun past its stall, length not yet in",
          {{Did::Connected, idle}, {Did::Greeted, idle}, {Did::Began, stall}}},
         true},
        {{"a long frame within its time",
          {{Did::Connected, idle}, {Did::Greeted, idle}, {Did::Began, stall + 1s, 2 * tb::MIN_FRAME_RATE}}},
         false},
        {{"a long frame past its time",
          {{Did::Connected, idle}, {Did::Greeted, idle}, {Did::Began, stall + 2s, 2 * tb::MIN_FRAME_RATE}}},
         true},
        {{"a subscriber's frame past its time",
          {{Did::Connected, 5h}, {Did::Subscribed, 5h}, {Did::Began, stall + 1s, 100}}},
         true},
        {{"greeted, quiet within the bound", {{Did::Connected, idle}, {Did::Greeted, idle - 1s}}}, false},
        {{"greeted, quiet past the bound", {{Did::Connected, idle + 1s}, {Did::Greeted, idle}}}, true},
        {{"answered, quiet past the bound",
          {{Did::Connected, idle + 9s}, {Did::Greeted, idle + 8s}, {Did::Asked, idle + 2s}, {Did::Answered, idle}}},
         true},
        {{"answered lately", {{Did::Connected, idle + 9s}, {Did::Greeted, idle + 8s}, {Did::Answered, 5s}}}, false},
        {{"a subscriber quiet for hours", {{Did::Connected, 5h}, {Did::Subscribed, 5h}}}, false},
        {{"a request handled for long",
          {{Did::Connected, 2 * idle}, {Did::Greeted, 2 * idle}, {Did::Asked, idle + 1s}}},
         false},
        {{"turned away, its greeting not come", {{Did::TurnedAway, greeting}}}, true},
    };
    for (const Case& c : cases) {
        // A fresh watch for each case, so the count returned can only be 0 or 1 and speaks for
        // this connection.
        Watched w;
        w.add(c.connection);
        EXPECT_EQ(w.watch.close_overdue(w.now), c.closed ? 1u : 0u) << c.connection.name;
        EXPECT_EQ(w.closed.contains(c.connection.name), c.closed) << c.connection.name;
        // Closed once: the entry stays until its thread removes it.
        EXPECT_EQ(w.watch.close_overdue(w.now), 0u) << c.connection.name;
    }
}

// Among the connections present, the one that makes room; none when every
// one is at work.
TEST(ConnectionWatch, TheQuietestGivesWaySubscribersLast) {
    // Halving happens in the clock's own unit. In a coarser one grace / 2 could round down: one
    // whole second halved would be 0 s.
    const auto grace = std::chrono::duration_cast<Clock::duration>(tb::EVICT_GRACE);
    struct Case {
        const char* what;
        std::vector<Connection> present;
        std::string gives_way;  // empty: none
    };
    // Clients that do not subscribe go first, the longest quiet among them, and a subscriber goes
    // only when no other may. Work protects a connection for less than the grace after an answer
    // or a frame's first byte, so grace / 2 is spared and exactly grace is not. A request in hand
    // protects it with no such bound here: "handling" asked 5s ago and stays.
    const Case cases[] = {
        {"the longest quiet",
         {{"new", {{Did::Connected, 3s}, {Did::Greeted, 3s}}}, {"old", {{Did::Connected, 9s}, {Did::Greeted, 9s}}}},
         "old"},
        {"a subscriber only when no other may go",
         {{"window", {{Did::Connected, 9h}, {Did::Subscribed, 9h}}},
          {"asker", {{Did::Connected, 2s}, {Did::Greeted, 2s}}}},
         "asker"},
        {"the quietest subscriber, none else there",
         {{"window", {{Did::Connected, 9h}, {Did::Subscribed, 9h}}},
          {"sheet", {{Did::Connected, 1h}, {Did::Subscribed, 1h}}}},
         "window"},
        {"a greeting alone is no conversation: greeted this moment",
         {{"greeted", {{Did::Connected, 0s}, {Did::Greeted, 0s}}}},
         "greeted"},
        {"one that never spoke",
         {{"silent", {{Did::Connected, 0s}}},
          {"talking", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Answered, 0s}}}},
         "silent"},
        {"answered just now, sending a frame, handling: none",
         {{"answered", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Answered, grace / 2}}},
          {"sending", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Began, grace / 2}}},
          {"handling", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Asked, 5s}}}},
         ""},
        {"answered past the grace",
         {{"answered", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Answered, grace}}}},
         "answered"},
        {"a frame stopped past the grace",
         {{"stopped", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Began, grace}}}},
         "stopped"},
        {"the frame begun first, whatever came since",
         {{"late", {{Did::Connected, 9s}, {Did::Greeted, 9s}, {Did::Began, 2 * grace}}},
          {"early", {{Did::Connected, 2s}, {Did::Greeted, 2s}, {Did::Began, 3 * grace}}}},
         "early"},
        {"one being turned away never makes room", {{"away", {{Did::TurnedAway, 5s}}}}, ""},
    };
    for (const Case& c : cases) {
        Watched w;
        for (const auto& connection : c.present) w.add(connection);
        // The return value and the closing must agree: true exactly when a connection was closed
        // for the newcomer.
        EXPECT_EQ(w.watch.make_room(w.now), !c.gives_way.empty()) << c.what;
        // The empty case is built apart because a set holding an empty name is not an empty set.
        const std::set<std::string> expected =
            c.gives_way.empty() ? std::set<std::string>{} : std::set<std::string>{c.gives_way};
        EXPECT_EQ(w.closed, expected) << c.what;
    }
}

// Each newcomer takes a connection of its own: one already closed, whose
// thread has not ended yet, is not counted again.
TEST(ConnectionWatch, AClosedConnectionMakesRoomOnce) {
    Watched w;
    // Neither connection greets, so both may go at once, and the two calls below each have one to
    // take.
    w.add({"a", {{Did::Connected, 9s}}});
    w.add({"b", {{Did::Connected, 5s}}});
    EXPECT_TRUE(w.watch.make_room(w.now));
    EXPECT_TRUE(w.watch.make_room(w.now));
    // Both entries are still in the watch, for nothing here removes them, yet neither counts as
    // room a second time.
    EXPECT_FALSE(w.watch.make_room(w.now));
    EXPECT_EQ(w.closed, (std::set<std::string>{"a", "b"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
