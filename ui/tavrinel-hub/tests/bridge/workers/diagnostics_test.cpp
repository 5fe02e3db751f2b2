/*
 * Records events into a journal and checks that it holds 128 codes at most and counts those it let
 * go, then maps single bytes to events and their names, where 5 and 255 give no event.
 */
#include "tavrinel-hub/bridge/workers/diagnostics.h"

#include <gtest/gtest.h>

namespace {

using namespace tavrinel_hub::diagnostics;

TEST(SupportJournal, KeepsTheNewestEvents) {
    struct Case {
        int recorded;  // after the session's start
        std::size_t held;
        std::uint64_t dropped;
        // Position of the oldest held event, with the session's start as 0. For 129 recorded, 130
        // events leave 128 held, so it is 2 and its code is 1 + (2 - 1) % 4 = 2.
        std::uint8_t first;
    };
    const Case cases[] = {
        {0, 1, 0, 0},
        {127, 128, 0, 0},
        {128, 128, 1, 1},
        {129, 128, 2, 2},
    };
    for (const auto& c : cases) {
        Journal j;
        // Codes 1 to 4 in turn, so the oldest held code tells what went.
        for (int i = 0; i < c.recorded; ++i) j.record(static_cast<Event>(1 + i % 4));
        auto codes = j.codes();
        EXPECT_EQ(codes.size(), c.held) << c.recorded;
        EXPECT_EQ(j.dropped_before_snapshot(), c.dropped) << c.recorded;
        EXPECT_EQ(codes.front(), c.first == 0 ? 0 : 1 + (c.first - 1) % 4) << c.recorded;
        if (c.recorded > 0) EXPECT_EQ(codes.back(), 1 + (c.recorded - 1) % 4) << c.recorded;
    }
}

TEST(SupportJournal, CodesAndNames) {
    const std::pair<std::uint8_t, const char*> known[] = {
        {0, "HUB_SESSION_STARTED"}, {1, "HUB_LAUNCH_ACCEPTED"}, {2, "HUB_LAUNCH_FAILED"},
        {3, "HUB_FOCUS_ACCEPTED"},  {4, "HUB_FOCUS_FAILED"},
    };
    for (const auto& [code, text] : known) EXPECT_EQ(name(event_of(code).value()), text);
    EXPECT_FALSE(event_of(5));
    EXPECT_FALSE(event_of(255));
}

}  // namespace
