// A recovery view whose supervisor the test plays: its jobs are read and its
// replies written by hand, so a window can hold listed copies and queued or
// failed deletions.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "tavrinel-hub/app/app.h"

namespace hub_test {

namespace rw = tavrinel_hub::recovery_worker;

struct HandRecovery {
    tavrinel_base::Receiver<rw::Job> jobs;
    tavrinel_base::Sender<rw::Reply> replies;
    std::shared_ptr<tavrinel_hub::supervisor::Shared> shared = std::make_shared<tavrinel_hub::supervisor::Shared>();

    std::unique_ptr<rw::RecoveryView> view() {
        auto [jt, jr] = tavrinel_base::bounded_queue<rw::Job>(1);
        auto [rt, rr] = tavrinel_base::bounded_queue<rw::Reply>(1);
        jobs = std::move(jr);
        replies = std::move(rt);
        return std::make_unique<rw::RecoveryView>(rw::Channels{std::move(jt), std::move(rr), shared});
    }

    std::optional<rw::Job> sent() { return jobs.try_receive().value; }

    // Answers the job in flight; the view takes it at its next poll.
    void answer(rw::Reply r) {
        auto job = sent();
        ASSERT_TRUE(job);
        r.id = job->id;
        ASSERT_TRUE(replies.try_send(std::move(r)));
    }

    // A copy in "/r" as the listing gives it.
    static rw::Record record(std::string name, std::string title, std::uint64_t modified,
                             tavrinel_hub::recovery::CopyKind kind = tavrinel_hub::recovery::CopyKind::Text,
                             std::optional<std::filesystem::path> source = std::nullopt, bool readable = true) {
        rw::Record r;
        r.copy = {std::filesystem::path("/r") / name, std::move(title), std::move(source), modified, kind};
        r.description.tag = readable ? tavrinel_hub::recovery_io::Description::Tag::Present
                                     : tavrinel_hub::recovery_io::Description::Tag::Unreadable;
        r.version.len = modified;
        return r;
    }

    // The window's view over "/r" with its first listing answered.
    void install(tavrinel_hub::app::App& a, std::vector<rw::Record> records) {
        a.recovery_dir = "/r";
        a.recovery_view = view();
        a.recovery_view->activate(a.recovery_dir, a.page == tavrinel_hub::app::Page::Recovery);
        rw::Reply r;
        r.records = std::move(records);
        answer(std::move(r));
        a.recovery_view->poll();
    }
};

// A window's view holding one queued deletion, failed or still in flight.
// The test's ends stay for the program's life, so the view never sees its
// thread gone.
inline HandRecovery& hold_recovery(tavrinel_hub::app::App& a, bool failed = false) {
    static std::deque<HandRecovery> kept;
    HandRecovery& hand = kept.emplace_back();
    hand.install(a, {HandRecovery::record("a.kzx", "Акт", 100)});
    EXPECT_TRUE(a.recovery_view->remove(a.recovery_view->copies().at(0)));
    if (failed) {
        rw::Reply r;
        r.result = static_cast<std::uint8_t>(rw::Removal::Busy);
        hand.answer(std::move(r));
        a.recovery_view->poll();
        EXPECT_TRUE(a.recovery_view->delete_failed());
    }
    EXPECT_EQ(a.recovery_view->queued(), 1u);
    return hand;
}

}  // namespace hub_test
