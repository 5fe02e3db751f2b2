// A dictionary view whose supervisor the test plays: its jobs are read and
// its replies written by hand, so a window can hold queued or failed changes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "tavrinel-hub/app/app.h"

namespace hub_test {

namespace dw = tavrinel_hub::dictionary_worker;

struct HandDictionary {
    tavrinel_base::Receiver<dw::Job> jobs;
    tavrinel_base::Sender<dw::Reply> replies;
    std::shared_ptr<tavrinel_hub::supervisor::Shared> shared = std::make_shared<tavrinel_hub::supervisor::Shared>();

    std::unique_ptr<dw::DictionaryView> view() {
        auto [jt, jr] = tavrinel_base::bounded_queue<dw::Job>(1);
        auto [rt, rr] = tavrinel_base::bounded_queue<dw::Reply>(1);
        jobs = std::move(jr);
        replies = std::move(rt);
        return std::make_unique<dw::DictionaryView>(dw::Channels{std::move(jt), std::move(rr), shared});
    }

    std::optional<dw::Job> sent() { return jobs.try_receive().value; }

    // Answers the job in flight; the view takes it at its next poll.
    void answer(dw::Reply r) {
        auto job = sent();
        ASSERT_TRUE(job);
        r.id = job->number;
        r.kind = static_cast<std::uint8_t>(job->action.index());
        ASSERT_TRUE(replies.try_send(std::move(r)));
    }

    static dw::ds::Snapshot listing(std::vector<std::string> words, std::vector<std::string> names = {}) {
        std::string bytes;
        for (const auto& w : words) bytes += w + "\n";
        dw::ds::Source s;
        s.folder = dw::ds::FolderStamp{77, 0};
        if (!bytes.empty()) s.file = dw::ds::FileStamp{1, 2, bytes.size(), 3, 4, 5, 0};
        s.bytes = std::move(bytes);
        return dw::ds::Snapshot{dw::ds::Custom{std::move(s), std::move(words)}, std::move(names)};
    }

    // The view over "/d" with its scan answered by this listing.
    std::unique_ptr<dw::DictionaryView> loaded(dw::ds::Snapshot snapshot,
                                               std::vector<dw::journal::RecoveryItem> items = {},
                                               std::vector<std::string> system = {}) {
        auto v = view();
        v->activate(std::filesystem::path("/d"), true);
        dw::Reply r;
        r.dictionaries = std::move(snapshot);
        r.recovered = std::move(items);
        r.system = std::move(system);
        answer(std::move(r));
        v->poll();
        return v;
    }
};

// A window's view holding one queued addition, failed or still in flight.
// The test's ends stay for the program's life, so the view never sees its
// thread gone.
inline std::unique_ptr<dw::DictionaryView> queued_dictionary(bool failed) {
    static std::deque<HandDictionary> kept;
    HandDictionary& hand = kept.emplace_back();
    auto v = hand.loaded(HandDictionary::listing({"a"}));
    EXPECT_FALSE(v->add_word("w"));
    if (failed) {
        dw::Reply r;
        r.status = 1;
        r.confirmed = 0;
        hand.answer(std::move(r));
        v->poll();
        EXPECT_TRUE(v->held());
    }
    EXPECT_FALSE(v->queue().empty());
    return v;
}

}  // namespace hub_test
