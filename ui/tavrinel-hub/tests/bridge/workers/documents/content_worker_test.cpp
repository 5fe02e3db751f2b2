#include "tavrinel-hub/bridge/workers/documents/content_extract.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "documents.h"
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using content_worker::FileVersion;
using content_worker::Job;
using content_worker::WorkerCommand;
namespace fs = std::filesystem;

content_worker::Reply run_content(const fs::path& path, std::uint8_t kind,
                                  std::optional<FileVersion> stamp = std::nullopt,
                                  std::chrono::nanoseconds deadline = hub_test::TEST_DEADLINE) {
    Job job{stamp, path, 5, {}, kind};
    WorkerCommand command{TAVRINEL_HUB_PROGRAM, {"--content-worker"}, deadline};
    auto got = worker_process::exchange(command, content_worker::Kind::encode(job).value(),
                                        content_worker::Kind::REPLY_LIMIT, {}, {});
    if (!got) return {std::nullopt, {}, 5, static_cast<std::uint8_t>(got.error())};
    auto reply = content_worker::Kind::check(job, *got);
    if (!reply) return {std::nullopt, {}, 5, 7};
    return *reply;
}

TEST(ContentWorker, TextsOfEveryKind) {
    const auto& docs = hub_test::documents();
    struct Case {
        const char* file;
        std::uint8_t kind;
        std::uint8_t status;
        std::string text;
    };
    const Case cases[] = {
        {"acd.xlsx", 1, 0, "a\t\nc\td\t\n\n"},
        {"all-hidden.xlsx", 1, 0, ""},
        {"raw.CSV", 1, 0, "a;b\nв;г\n"},
        {"exact.csv", 1, 0, std::string(2'097'152, 'x')},
        {"over.csv", 1, 3, ""},
        {"cells-1001.xlsx", 1, 3, ""},
        {"broken.docx", 0, 1, ""},
    };
    for (const auto& c : cases) {
        auto r = run_content(docs.folder / c.file, c.kind);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_TRUE(r.stamp.has_value()) << c.file;
        EXPECT_TRUE(r.text == c.text) << c.file << ": " << r.text.substr(0, 80);
    }
    auto whole = run_content(docs.folder / "cells-1000.xlsx", 1);
    ASSERT_EQ(whole.status, 0) << "50,000 cells are read whole";
    EXPECT_EQ(std::count(whole.text.begin(), whole.text.end(), '\n'), 1'000);
    EXPECT_NE(run_content(docs.folder / "raw.CSV", 0).text, "a;b\nв;г\n") << "a text document is never read raw";
}

TEST(ContentWorker, DocumentTextsAsTheirOwnReadersFindThem) {
    const auto& docs = hub_test::documents();
    for (const char* file : {"text.docx", "text.odt"}) {
        auto r = run_content(docs.folder / file, 0);
        ASSERT_EQ(r.status, 0) << file;
        auto theirs = hub_test::seen_lines("'\\n'.join(seen['" + std::string(file) + "'])");
        EXPECT_EQ(r.text, theirs) << file;
    }
}

TEST(ContentWorker, StampsConfirmOnlyTheSameVersion) {
    tavrinel_testing::TempDir dir("hub-content");
    fs::copy_file(hub_test::documents().folder / "raw.CSV", dir / "t.csv");
    auto first = run_content(dir / "t.csv", 1);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(run_content(dir / "t.csv", 1, first.stamp).status, 9);
    auto reserved = *first.stamp;
    reserved.reserved2 = 7;
    EXPECT_EQ(run_content(dir / "t.csv", 1, reserved).status, 0);
    fs::remove(dir / "t.csv");
    fs::create_directory(dir / "t.csv");
    auto folder = run_content(dir / "t.csv", 1, first.stamp);
    EXPECT_EQ(folder.status, 2);
    EXPECT_FALSE(folder.stamp.has_value());
}

// The folder page lists a linked document; the worker still opens no link
// or FIFO itself, while a document in a folder reached through a link reads.
TEST(ContentWorker, OpensNoLinkOrFifoItself) {
    tavrinel_testing::TempDir dir("hub-content");
    fs::create_directory(dir / "disk");
    fs::copy_file(hub_test::documents().folder / "raw.CSV", dir / "disk" / "t.csv");
    fs::create_directory_symlink(dir / "disk", dir / "Documents");
    fs::create_symlink(dir / "disk" / "t.csv", dir / "linked.csv");
    ::mkfifo((dir / "pipe.csv").c_str(), 0600);
    struct Case {
        const char* what;
        fs::path path;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"in a linked folder", dir / "Documents" / "t.csv", 0},
        {"a link to it", dir / "linked.csv", 2},
        {"a FIFO", dir / "pipe.csv", 2},
    };
    for (const auto& c : cases) {
        auto r = run_content(c.path, 1);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.stamp.has_value(), c.status == 0) << c.what;
    }
}

// The index's refresh asks every listed document again: an unchanged one
// must cost the worker one look at the file, not a read.
TEST(ContentWorker, AConfirmationLooksAtTheFileOnce) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists("/usr/bin/strace"), "strace");
    tavrinel_testing::TempDir dir("hub-content");
    const fs::path file = fs::canonical(dir.path()) / "t.csv";
    fs::copy_file(hub_test::documents().folder / "raw.CSV", file);
    auto first = run_content(file, 1);
    ASSERT_EQ(first.status, 0);

    const fs::path log = dir / "trace.txt";
    Job job{first.stamp, file, 5, {}, 1};
    WorkerCommand traced{"/usr/bin/strace",
                         {"-f", "-qq", "-e", "trace=%%stat", "-P", file.native(), "-o", log.native(),
                          TAVRINEL_HUB_PROGRAM, "--content-worker"},
                         std::chrono::seconds(60)};
    auto got = worker_process::exchange(traced, content_worker::Kind::encode(job).value(),
                                        content_worker::Kind::REPLY_LIMIT, {}, {});
    ASSERT_TRUE(got);
    auto reply = content_worker::Kind::check(job, *got);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 9);
    // Only the stat calls count: strace also reports signals, a process the
    // exchange ends after its reply ("+++ killed by SIGKILL +++") and a call
    // that kill cut short ("???() = ?").
    const std::string calls = hub_test::read_file(log);
    std::size_t looks = 0;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find('(');
        if (open != std::string::npos && line.substr(0, open).find("stat") != std::string::npos) ++looks;
    }
    EXPECT_EQ(looks, 1u) << calls;
}

}  // namespace TAVRINEL_FILE_LOCAL
