#include "tavrinel-base/drop_elsewhere.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_base::drop_elsewhere;

// Says which thread freed it.
struct Marked {
    explicit Marked(std::promise<std::thread::id>* f) : freed(f) {}
    Marked(const Marked&) = delete;
    std::promise<std::thread::id>* freed;
    ~Marked() { freed->set_value(std::this_thread::get_id()); }
};

// The last holder's value is freed on another thread; while another holder
// is left, dropping is only a count and the value goes with that holder.
TEST(DropElsewhere, OnlyTheLastHoldersValueIsFreedOnAnotherThread) {
    struct Case {
        const char* what;
        bool other_holder;
        bool freed_here;
    };
    const Case cases[] = {
        {"the last holder", false, false},
        {"another holder left", true, true},
    };
    for (const Case& c : cases) {
        std::promise<std::thread::id> freed;
        auto future = freed.get_future();
        auto held = std::make_shared<const Marked>(&freed);
        std::shared_ptr<const Marked> other = c.other_holder ? held : nullptr;
        drop_elsewhere(std::move(held));
        EXPECT_FALSE(held) << c.what;
        if (other) {
            EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
                << c.what << ": freed while held";
            other.reset();
        }
        EXPECT_EQ(future.get() == std::this_thread::get_id(), c.freed_here) << c.what;
    }
}

TEST(DropElsewhere, NothingHeldIsNothingToDo) {
    drop_elsewhere(nullptr);
    drop_elsewhere(std::shared_ptr<const int>());
}

}  // namespace TAVRINEL_FILE_LOCAL
