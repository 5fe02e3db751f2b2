#include "tavrinel-hub/bridge/workers/documents/folder_worker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "python.h"
#include "tavrinel-hub/bridge/workers/documents/folder_io.h"
#include "tavrinel-hub/bridge/workers/documents/folder_view.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::folder_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::folder::Entry;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Reply run_job(const fs::path& folder, std::chrono::nanoseconds deadline = hub_test::TEST_DEADLINE) {
    Job job{folder, {}, 17};
    WorkerCommand command{TAVRINEL_HUB_PROGRAM, {"--folder-worker"}, deadline};
    auto got = tavrinel_hub::worker_process::exchange(command, encode_job(job).value(),
                                                      tavrinel_hub::CATALOG_FRAME_LIMIT, {}, {});
    if (!got) return Reply{{}, job.id, static_cast<std::uint8_t>(got.error())};
    auto reply = Kind::check(job, *got);
    if (!reply) return Reply{{}, job.id, 7};
    return *reply;
}

void write(const fs::path& p, const std::string& text = "x") {
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> names(const std::vector<Entry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.path.filename().native());
    return out;
}

TEST(FolderListing, WhatThePageShowsAndInWhichOrder) {
    tavrinel_testing::TempDir dir("hub-folder");
    fs::create_directory(dir / ".git");
    fs::create_directory(dir / "B");
    fs::create_directory(dir / "a-folder");
    write(dir / "~$report.docx");
    write(dir / "a.docx", "hello");
    write(dir / "A.docx");
    write(dir / "c.xlsx");
    write(dir / "notes.qqq");
    write(dir / ".hidden.docx");
    write(dir / "~");
    ::mkfifo((dir / "pipe.docx").c_str(), 0600);
    write(dir / "old.docx");
    timespec old[2] = {{-86'400, 0}, {-86'400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "old.docx").c_str(), old, 0), 0);
    auto reply = run_job(dir.path());
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(names(reply.entries),
              (std::vector<std::string>{"a-folder", "B", "A.docx", "a.docx", "c.xlsx", "old.docx"}))
        << "folders first; a tie of lower-cased names goes by the path's bytes";
    EXPECT_EQ(reply.entries[0].app, Entry::FOLDER);
    EXPECT_EQ(reply.entries[0].size, 0u);
    EXPECT_EQ(reply.entries[3].size, 5u);
    EXPECT_EQ(reply.entries[5].modified, 0u) << "a time before 1970";
}

// Links are followed for what an item is: a linked folder lists as a folder
// and a linked document as a document with its target's size and time; a
// link that leads nowhere, or to a FIFO, lists nothing and stops nothing.
TEST(FolderListing, ItemsAreReadThroughTheirLinks) {
    tavrinel_testing::TempDir dir("hub-folder");
    fs::create_directory(dir / "shown");
    fs::create_directory(dir / "elsewhere");
    fs::create_directory(dir / "elsewhere" / "Projects");
    write(dir / "elsewhere" / "report.docx", "a report");
    timespec then[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "elsewhere" / "report.docx").c_str(), then, 0), 0);
    ::mkfifo((dir / "elsewhere" / "pipe.xlsx").c_str(), 0600);
    write(dir / "shown" / "own.xlsx");
    fs::create_symlink(dir / "elsewhere" / "report.docx", dir / "shown" / "linked.docx");
    fs::create_directory_symlink(dir / "elsewhere" / "Projects", dir / "shown" / "Projects");
    fs::create_symlink(dir / "nowhere.docx", dir / "shown" / "dangling.docx");
    fs::create_symlink("loop.docx", dir / "shown" / "loop.docx");
    fs::create_symlink(dir / "elsewhere" / "pipe.xlsx", dir / "shown" / "pipe.xlsx");
    fs::create_symlink(dir / "elsewhere" / "report.docx", dir / "shown" / "renamed.qqq");
    auto reply = run_job(dir / "shown");
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(names(reply.entries), (std::vector<std::string>{"Projects", "linked.docx", "own.xlsx"}));
    ASSERT_EQ(reply.entries.size(), 3u);
    EXPECT_EQ(reply.entries[0].app, Entry::FOLDER);
    EXPECT_EQ(reply.entries[1].path, dir / "shown" / "linked.docx") << "listed under the link's own name";
    EXPECT_EQ(reply.entries[1].size, 8u);
    EXPECT_EQ(reply.entries[1].modified, 1'700'000'000u);
}

// The folder chosen may itself be a link (a person's Documents on another
// disk): it is listed through it. A missing folder or a file still fails.
TEST(FolderListing, AFolderThatIsALinkIsListedThroughIt) {
    tavrinel_testing::TempDir dir("hub-folder");
    fs::create_directory(dir / "disk");
    write(dir / "disk" / "a.docx");
    fs::create_directory_symlink(dir / "disk", dir / "Documents");
    fs::create_directory_symlink("Documents", dir / "Again");
    for (const char* name : {"Documents", "Again"}) {
        auto reply = run_job(dir / name);
        ASSERT_EQ(reply.status, 0) << name;
        EXPECT_EQ(names(reply.entries), std::vector<std::string>{"a.docx"}) << name;
        EXPECT_EQ(reply.entries[0].path, dir / name / "a.docx") << name;
    }
    fs::create_symlink(dir / "gone", dir / "Dangling");
    EXPECT_EQ(run_job(dir / "Dangling").status, 1);
    EXPECT_EQ(status_message(1), std::string("Не удалось прочитать папку; повторите загрузку"));
    EXPECT_EQ(run_job(dir / "missing").status, 1);
    write(dir / "file.docx");
    EXPECT_EQ(run_job(dir / "file.docx").status, 1);
}

TEST(FolderListing, TheOrderOfAnOutsideSortOfTheSameFolder) {
    tavrinel_testing::TempDir dir("hub-folder");
    const char* files[] = {"Été.docx",   "été.docx",    "Zeta.xlsx",    "zeta.docx",   "Ärger.odt",
                           "ärger2.odt", "Straße.docx", "STRASSE.docx", "Яблоко.docx", "яблоко.xlsx",
                           "10.docx",    "9.docx",      "_x.docx",      "b b.docx"};
    for (const char* f : files) write(dir / f);
    for (const char* d : {"Папка", "папка2", "Zz", "aa"}) fs::create_directory(dir / d);
    auto reply = run_job(dir.path());
    ASSERT_EQ(reply.status, 0);
    auto theirs = hub_test::run(
        "/usr/bin/python3",
        {"-c",
         "import os, sys\n"
         "exts = {'.docx', '.xlsx', '.odt'}\n"
         "items = [e for e in os.scandir(sys.argv[1]) if not e.name.startswith(('.', '~$'))]\n"
         "items = [e for e in items if e.is_dir(follow_symlinks=False) or os.path.splitext(e.name)[1] in exts]\n"
         "key = lambda e: (not e.is_dir(follow_symlinks=False), e.name.lower().encode(), e.path.encode('utf-16-le'))\n"
         "print('\\n'.join(e.name for e in sorted(items, key=key)))\n",
         dir.path().native()});
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    std::string ours;
    for (const auto& n : names(reply.entries)) ours += n + "\n";
    EXPECT_EQ(ours, theirs.out);
}

TEST(FolderListing, LimitsEndAsStatusThree) {
    tavrinel_testing::TempDir dir("hub-folder");
    fs::create_directory(dir / "docs");
    for (int i = 0; i < 4'096; ++i) write(dir / "docs" / (std::to_string(i) + ".docx"), "");
    auto full = run_job(dir / "docs");
    ASSERT_EQ(full.status, 0);
    EXPECT_EQ(full.entries.size(), 4'096u);
    write(dir / "docs" / "one-more.docx", "");
    auto over = run_job(dir / "docs");
    EXPECT_EQ(over.status, 3);
    EXPECT_EQ(status_message(over.status), std::string("Папка превышает лимит обзора; откройте вложенную папку"));

    // A hundred thousand items, none of them shown, end at the limit too (not
    // at the deadline, which a loaded machine is given room under).
    fs::create_directory(dir / "many");
    for (int i = 0; i < 100'000; ++i) {
        int fd = ::open((dir / "many" / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ::close(fd);
    }
    EXPECT_EQ(run_job(dir / "many", std::chrono::seconds(30)).status, 3);
}

TEST(FolderFrames, JobsTheWorkerRefuses) {
    auto frame = encode_job(Job{"/h/docs", {}, 9}).value();
    auto theirs = hub_test::python_bytes(
        "b = '/h/docs'.encode('utf-16-le')\n"
        "sys.stdout.buffer.write(b'ZQHF' + struct.pack('<IQI', 1, 9, len(b)) + b)\n");
    EXPECT_EQ(frame, theirs);
    ASSERT_TRUE(decode_job(frame).has_value());
    auto longer = frame;
    longer.push_back(0);
    auto zero = frame;
    std::fill(zero.begin() + 8, zero.begin() + 16, 0);
    auto odd = frame;
    odd[16] = 13;
    odd.pop_back();
    const Bytes cases[] = {longer, zero, odd, Bytes(frame.begin(), frame.end() - 1),
                           Bytes(frame.begin(), frame.begin() + 16)};
    for (const auto& c : cases) {
        EXPECT_FALSE(decode_job(c).has_value());
        WorkerCommand command{TAVRINEL_HUB_PROGRAM, {"--folder-worker"}, hub_test::TEST_DEADLINE};
        auto got = tavrinel_hub::worker_process::exchange(command, c, tavrinel_hub::CATALOG_FRAME_LIMIT, {}, {});
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), tavrinel_hub::content_worker::Outcome::Incomplete);
    }
}

TEST(FolderFrames, RepliesAsAnOutsideReaderTakesThem) {
    Reply reply{{Entry{"/h/docs/B", 5, 0, Entry::FOLDER}, Entry{"/h/docs/a.docx", 7, 3, 0}}, 9, 0};
    auto ours = encode_reply(reply).value();
    auto theirs = hub_test::python_bytes(
        "def p(s): b = s.encode('utf-16-le'); return struct.pack('<I', len(b)) + b\n"
        "sys.stdout.buffer.write(b'ZQHF' + struct.pack('<IQBI', 1, 9, 0, 2) + p('/h/docs/B') + struct.pack('<BQQ', 0, "
        "5, 0)"
        " + p('/h/docs/a.docx') + struct.pack('<BQQ', 1, 7, 3))\n");
    EXPECT_EQ(ours, theirs);
    EXPECT_FALSE(encode_reply(Reply{{Entry{"/h/a.docx", 0, 0, 0}}, 9, 1}).has_value());
    EXPECT_FALSE(encode_reply(Reply{{}, 0, 0}).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
