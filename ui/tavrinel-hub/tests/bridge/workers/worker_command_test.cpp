#include "tavrinel-hub/bridge/workers/worker_command.h"

#include <gtest/gtest.h>

#include "tavrinel-hub/bridge/workers/worker_limits.h"

namespace {

using tavrinel_hub::content_worker::WorkerCommand;

TEST(WorkerCommand, TheProgramThatStartsWorkers) {
    struct Case {
        const char* exe;
        std::optional<const char*> program;  // none: the error
        const char* error;
    };
    const Case cases[] = {
        {"/opt/q/tavrinel-hub", "/opt/q/tavrinel-hub", nullptr},
        {"/opt/q/deps/anything", "/opt/q/tavrinel-hub", nullptr},
        {"/deps/tavrinel-hub", "/tavrinel-hub", nullptr},
        {"/opt/q/tavrinel-write", std::nullopt, "Vav worker unavailable"},
        {"/opt/q/Deps/tavrinel-hub", "/opt/q/Deps/tavrinel-hub", nullptr},
        {"deps/anything", std::nullopt, "worker directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        auto got = WorkerCommand::for_executable(c.exe, "--recents-worker");
        if (c.program) {
            ASSERT_TRUE(got.has_value()) << got.error().text;
            EXPECT_EQ(got->program, *c.program);
            EXPECT_EQ(got->args, std::vector<std::string>{"--recents-worker"});
            EXPECT_EQ(got->deadline, std::chrono::seconds(3));
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error().text, c.error);
        }
    }
    // The test program is not the start centre.
    EXPECT_FALSE(WorkerCommand::installed_for("--recents-worker").has_value());
}

TEST(WorkerTable, HeadersOfTheKinds) {
    using tavrinel_hub::worker_limits::find;
    using tavrinel_hub::worker_limits::header;
    auto dictionary = find("--dictionary-worker");
    auto support = find("--diagnostics-worker");
    ASSERT_TRUE(dictionary && support);
    // Told apart only by the switch.
    EXPECT_EQ(header(*dictionary), header(*support));
    auto content = find("--content-worker");
    ASSERT_TRUE(content);
    auto h = header(*content);
    EXPECT_EQ(std::string(h.begin(), h.end()), std::string("ZQHC\x02\0\0\0", 8));
    EXPECT_EQ(support->deadline, std::chrono::seconds(30));
    EXPECT_FALSE(find("--recents-worker ").has_value());
}

}  // namespace
