/*
 * Checks two lookups behind starting a worker: an executable's path gives the program to run, and
 * a command-line switch gives the row with that worker's header, size limits and deadline. Both
 * are driven by tables of cases, with SCOPED_TRACE naming the row that failed. A lookup may come
 * back empty, so an ASSERT stands before each result that is dereferenced.
 */
#include "tavrinel-hub/bridge/workers/process/worker_command.h"

#include <gtest/gtest.h>

#include "tavrinel-hub/bridge/workers/process/worker_limits.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_hub::content_worker::WorkerCommand;

// A program in a folder named deps is taken one level up: /opt/q/deps/anything gives
// /opt/q/tavrinel-hub, whatever its own name. The match is case-sensitive, so Deps is an ordinary
// folder. Outside deps the file name itself must fit, which turns away the .bak names. The
// relative deps/anything has no named folder above deps and gets an error of its own.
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
        {"/opt/q/tavrinel-hub.exe.bak", std::nullopt, "Vav worker unavailable"},
        {"/opt/q/tavrinel-hub.bak", std::nullopt, "Vav worker unavailable"},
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
    // The length 8 is passed because the literal holds zero bytes: four letters, the byte 2 and
    // three zeros. Without it the string would end after the fifth byte.
    EXPECT_EQ(std::string(h.begin(), h.end()), std::string("ZQHC\x02\0\0\0", 8));
    EXPECT_EQ(support->deadline, std::chrono::seconds(30));
    // A trailing space makes it another switch: names must match exactly.
    EXPECT_FALSE(find("--recents-worker ").has_value());
}

// Each row as the workers' table gives it: switch, header, job and reply
// limits, deadline.
TEST(WorkerTable, RowByRow) {
    using tavrinel_hub::worker_limits::find;
    using tavrinel_hub::worker_limits::header;
    struct Row {
        const char* worker_switch;
        const char* head;  // empty: lines of text without header
        std::uint32_t job_limit;
        std::uint32_t reply_limit;
        int deadline_seconds;
    };
    const Row rows[] = {
        {"--recents-worker", "ZQHR\x01", 2'097'152, 2'097'152, 3},
        {"--broker-recents-worker", "ZQHB\x01", 2'097'152, 2'097'152, 3},
        {"--preview-worker", "ZQHP\x01", 65'593, 2'097'210, 3},
        {"--content-worker", "ZQHC\x02", 65'593, 2'097'210, 3},
        {"--folder-worker", "ZQHF\x01", 2'097'152, 2'097'152, 3},
        {"--template-catalog-worker", "ZQHT\x02", 2'097'152, 2'097'152, 3},
        {"--settings-worker", "ZQHS\x02", 524'288, 524'288, 3},
        {"--dictionary-worker", "ZQHD\x02", 1'048'576, 1'048'576, 3},
        {"--recovery-worker", "ZQHV\x01", 2'097'152, 2'097'152, 3},
        {"--diagnostics-worker", "ZQHD\x02", 131'072, 131'072, 30},
        {"--env-check-worker", "", 262'144, 262'144, 30},
    };
    // A row added to the table but not here, or the reverse, fails on this count, so both lists
    // change together.
    EXPECT_EQ(std::size(rows), tavrinel_hub::worker_limits::WORKERS.size());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.worker_switch);
        auto w = find(r.worker_switch);
        ASSERT_TRUE(w.has_value());
        // The row without a header is the one of kind 0, and header() is not called for it.
        if (std::string(r.head).empty()) {
            EXPECT_EQ(w->kind, 0);
        } else {
            auto h = header(*w);
            // r.head ends at its first zero byte, so the three closing zeros of the eight-byte
            // header are added here.
            EXPECT_EQ(std::string(h.begin(), h.end()), std::string(r.head) + std::string(3, '\0'));
        }
        EXPECT_EQ(w->job_limit, r.job_limit);
        EXPECT_EQ(w->reply_limit, r.reply_limit);
        EXPECT_EQ(w->deadline, std::chrono::seconds(r.deadline_seconds));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
