/*
 * Checks the list of recent files at three levels: State and sort in this process, the request and
 * reply frames against bytes built by Python, and the real worker on temporary folders. A list
 * line is a path, a mark and a time, split by tabs, where mark 1 is pinned, 0 is unpinned and - is
 * removed. run_job sends a job to the worker and returns its checked reply; the tests then compare
 * both that reply and the file left on disk. Refreshes must leave the disk as it was, while
 * changes go through a lock file and a replacement of the list.
 */
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "python.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recents_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::recents::Recent;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--recents-worker"}, hub_test::TEST_DEADLINE};
}

// One exchange with the real worker, its reply checked as the window checks it.
Reply run_job(Job job, const WorkerCommand& command = real_worker()) {
    // Tests mostly leave the id out, which makes it 0, and decode_request refuses a sequence
    // number of 0. The job is a copy, so the caller's stays as it was.
    if (job.id == 0) job.id = 41;
    auto frame = encode_request(job);
    EXPECT_TRUE(frame.has_value());
    auto got = tavrinel_hub::worker_process::exchange(command, frame.value_or(Bytes{}),
                                                      tavrinel_hub::CATALOG_FRAME_LIMIT, {}, {});
    // A failed exchange gives its error number and a reply that does not match the job gives 7, so
    // a test reads one status whichever step failed.
    if (!got) return Reply{{}, job.id, static_cast<std::uint8_t>(got.error())};
    auto reply = Kind::check(job, *got);
    if (!reply) return Reply{{}, job.id, 7};
    return *reply;
}

// The stream is a temporary and closes at the end of the statement, so the text is in the file
// before a worker starts. It does not create folders, so the parent must exist already.
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Sets access and modification time alike, in whole seconds. The one byte written is what the size
// check in the listing test counts.
void touch(const fs::path& p, std::int64_t mtime) {
    write(p, "x");
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

std::vector<std::string> paths(const std::vector<Recent>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.path.native());
    return out;
}

Action add(const std::string& p, std::uint64_t t) {
    return Action{ADD, t, p};
}
Action pin(const std::string& p, std::uint64_t t, bool on = true) {
    return Action{on ? PIN : UNPIN, t, p};
}
// The time stays 0 because decode_request refuses a remove record that carries one.
Action drop(const std::string& p) {
    return Action{REMOVE, 0, p};
}

TEST(RecentsList, ChangesActOnTheStateAsTheFileRules) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<Action> changes;
        std::uint8_t status;
        std::vector<Item> entries;
        std::vector<std::string> removed;
    };
    std::vector<Item> two_hundred;
    std::string full, all_pinned;
    // Times run from 1000 to 1199, so entry 0 is the oldest and the one to go when a place is
    // needed.
    for (int i = 0; i < 200; ++i) {
        std::string p = "/d/" + std::to_string(i) + ".docx";
        full += p + "\t0\t" + std::to_string(1000 + i) + "\n";
        all_pinned += p + "\t1\t" + std::to_string(1000 + i) + "\n";
    }
    // The new entry has time 5, older than the other 200, and still stays: room is made among the
    // entries already there, so /d/0.docx at 1000 goes and the added path lands at the end.
    std::vector<Item> after_201;
    for (int i = 1; i < 200; ++i) after_201.push_back({"/d/" + std::to_string(i) + ".docx", false, 1000u + i});
    after_201.push_back({"/d/new.docx", false, 5});
    std::string removed_full;
    for (int i = 0; i < 4096; ++i) removed_full += "/r/" + std::to_string(i) + ".docx\t-\t0\n";
    // Times merge differently by action. Adding at 20 to an entry at 9 moves it to 20, pinning at
    // 50 leaves it at 9, and two lines for one path keep the newer time and the pin. The path with
    // a NUL is given its length, 15, because a string built from the bare literal would end at the
    // NUL.
    const Case cases[] = {
        {"a line of path and 1 alone is pinned at time 0", "/d/a.docx\t1\n", {}, 0, {{"/d/a.docx", true, 0}}, {}},
        {"CR before LF, empty lines and a plus sign", "\n/d/a.docx\t0\t+7\r\n\n", {}, 0, {{"/d/a.docx", false, 7}}, {}},
        // A line that does not read is skipped; the others stand.
        {"a broker line is skipped",
         "/d/a.docx\twrite\tA\t100\t1\t0\n/d/b.docx\t0\t4\n",
         {},
         0,
         {{"/d/b.docx", false, 4}},
         {}},
        {"a fourth field is skipped", "/d/a.docx\t0\t1\t2\n/d/b.docx\t0\t4\n", {}, 0, {{"/d/b.docx", false, 4}}, {}},
        {"a removed line needs a number", "/d/a.docx\t-\tx\n", {}, 0, {}, {}},
        {"an empty path is skipped", "\t0\t1\n/d/b.docx\t1\t4\n", {}, 0, {{"/d/b.docx", true, 4}}, {}},
        {"a path not UTF-8 is skipped",
         "/d/\xff.docx\t0\t1\n/d/b.docx\t0\t4\n",
         {add("/d/c.docx", 9)},
         0,
         {{"/d/b.docx", false, 4}, {"/d/c.docx", false, 9}},
         {}},
        {"a path with a NUL is skipped", std::string("/d/a\0.docx\t0\t1\n", 15), {}, 0, {}, {}},
        {"0 at 100 then 1 at 50 is one pinned entry at 100",
         "/d/a.docx\t0\t100\n/d/a.docx\t1\t50\n",
         {},
         0,
         {{"/d/a.docx", true, 100}},
         {}},
        {"the 201st entry drops the oldest unpinned", full, {add("/d/new.docx", 5)}, 0, after_201, {}},
        {"200 pinned refuse a new one", all_pinned, {add("/d/new.docx", 5)}, 3, {}, {}},
        {"removing twice changes nothing", "", {drop("/d/a.docx"), drop("/d/a.docx")}, 0, {}, {"/d/a.docx"}},
        {"removing a pinned entry drops it and remembers it",
         "/d/a.docx\t1\t9\n",
         {drop("/d/a.docx")},
         0,
         {},
         {"/d/a.docx"}},
        {"adding a removed path brings it back",
         "/d/a.docx\t-\t0\n",
         {add("/d/a.docx", 3)},
         0,
         {{"/d/a.docx", false, 3}},
         {}},
        {"pin keeps the time", "/d/a.docx\t0\t9\n", {pin("/d/a.docx", 50)}, 0, {{"/d/a.docx", true, 9}}, {}},
        {"paths equal by components",
         "/d/a.docx\t0\t9\n",
         {add("//d/./a.docx", 20)},
         0,
         {{"/d/a.docx", false, 20}},
         {}},
        {"a backslash is a name character",
         "/d/a.docx\t0\t9\n",
         {add("/d\\a.docx", 20)},
         0,
         {{"/d/a.docx", false, 9}, {"/d\\a.docx", false, 20}},
         {}},
        {"letter case counts",
         "/d/a.docx\t0\t9\n",
         {add("/d/A.docx", 20)},
         0,
         {{"/d/a.docx", false, 9}, {"/d/A.docx", false, 20}},
         {}},
        {"a path with a TAB fails", "", {add("/d/a\tb.docx", 1)}, 1, {}, {}},
        {"4,096 removed refuse one more", removed_full, {drop("/r/new.docx")}, 3, {}, {}},
    };
    for (const auto& c : cases) {
        State s;
        std::uint8_t status = s.load(c.file);
        // The first refusal ends the sequence, so the status compared below is the one that
        // stopped it.
        for (const auto& ch : c.changes)
            if (status == STATUS_DONE) status = s.apply(ch);
        EXPECT_EQ(status, c.status) << c.name;
        // After a refusal the state is not compared, which is why those cases leave their expected
        // lists empty.
        if (status != STATUS_DONE) continue;
        EXPECT_EQ(s.entries, c.entries) << c.name;
        std::vector<std::string> removed;
        for (const auto& p : s.removed) removed.push_back(p.native());
        EXPECT_EQ(removed, c.removed) << c.name;
    }
}

TEST(RecentsList, RendersWhatItReadsBack) {
    State s;
    ASSERT_EQ(s.load("/d/b.xlsx\t1\t5\n/d/a.docx\t0\t7\n/d/c.docx\t-\t0\n"), STATUS_DONE);
    // The file keeps its own order, b.xlsx before a.docx; sorting belongs to the list that is
    // shown.
    EXPECT_EQ(s.render(), "/d/b.xlsx\t1\t5\n/d/a.docx\t0\t7\n/d/c.docx\t-\t0\n");
}

TEST(RecentsList, SortsPinnedFirstThenNewestThenByPath) {
    auto r = [](const char* p, std::uint64_t t, bool pinned) { return Recent{p, 0, t, 0, pinned, false}; };
    std::vector<Recent> list = {r("/d/old-pin.docx", 1, true), r("/d/new.docx", 9, false), r("/d/b.docx", 5, false),
                                r("/d/new-pin.docx", 3, true), r("/d/a.docx", 5, false),   r("/d/a/z.docx", 5, false)};
    sort(list);
    // Compared as plain strings, "/d/a.docx" would come before "/d/a/z.docx", because '.' is 0x2E
    // and '/' is 0x2F.
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/d/new-pin.docx", "/d/old-pin.docx", "/d/new.docx", "/d/a/z.docx",
                                                     "/d/a.docx", "/d/b.docx"}))
        << "components compare whole: the folder a before the name a.docx";
    std::vector<Recent> many;
    // Times 0 to 249 are sorted newest first and cut to 200 entries, so 249 down to 50 remain and
    // the last one is 50.
    for (int i = 0; i < 250; ++i) many.push_back(r("/d/x.docx", static_cast<std::uint64_t>(i), false));
    sort(many);
    EXPECT_EQ(many.size(), 200u);
    EXPECT_EQ(many.back().opened, 50u);
}

TEST(RecentsFrames, AsAnOutsideWriterLaysThemOut) {
    // Python lays the bytes out on its own, so a mistake shared by the encoder and the decoder
    // still shows. The '<' formats are little-endian without padding, and a path is its length in
    // bytes followed by UTF-16, which makes the Cyrillic name a real test of the conversion.
    auto theirs = hub_test::python_bytes(
        "def p(s): b = s.encode('utf-16-le'); return struct.pack('<I', len(b)) + b\n"
        "sys.stdout.buffer.write(b'ZQHR' + struct.pack('<IQB', 1, 5, 1) + p('/p/hub-folders.tsv')"
        " + struct.pack('<I', 1) + p('/h/Documents')"
        " + struct.pack('<I', 2) + struct.pack('<BQ', 2, 77) + p('/h/a.docx') + struct.pack('<BQ', 3, 0) + "
        "p('/h/б.xlsx')"
        " + struct.pack('<I', 0))\n");
    Job job{fs::path("/p/hub-folders.tsv"), {"/h/Documents"}, {pin("/h/a.docx", 77), drop("/h/б.xlsx")}, {}, 5};
    // An encoder that fails yields an empty frame here, which shows as a mismatch instead of
    // reading a missing value.
    EXPECT_EQ(encode_request(job).value_or(Bytes{}), theirs);
    auto back = decode_request(theirs);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->changes.size(), 2u);
    EXPECT_EQ(back->changes[1].path, fs::path("/h/б.xlsx"));
    EXPECT_EQ(back->file, job.file);

    auto reply = hub_test::python_bytes(
        "b = '/h/a.docx'.encode('utf-16-le')\n"
        "sys.stdout.buffer.write(b'ZQHR' + struct.pack('<IQBI', 1, 5, 0, 1) + struct.pack('<I', len(b)) + b"
        " + struct.pack('<QQB', 77, 1, 3))\n");
    // The final byte 3 holds both flags of the entry, pinned and existing, as two bits. The two
    // numbers before it are the opened time 77 and the size 1.
    EXPECT_EQ(encode_reply(5, 0, {Recent{"/h/a.docx", 0, 77, 1, true, true}}).value_or(Bytes{}), reply);
}

TEST(RecentsFrames, JobsTheWorkerRefuses) {
    Job good{fs::path("/p/l.tsv"), {}, {add("/h/a.docx", 1)}, {}, 5};
    auto frame = encode_request(good).value();
    // Changes one byte in a copy, so each case differs from the good frame in one place. The last
    // expectation of the test decodes that good frame, which shows the refusals come from the
    // changes.
    auto with = [&](std::size_t at, std::uint8_t b) {
        auto f = frame;
        f[at] = b;
        return f;
    };
    // The change record's kind sits after the head, the flag, the file field and the two counts.
    std::size_t kind_at = 17 + 4 + fs::path("/p/l.tsv").native().size() * 2 + 4 + 4;
    // The good frame adds a path at time 1; turning the kind into REMOVE leaves that time in
    // place, which a removal may not have.
    auto remove_with_time = with(kind_at, REMOVE);
    // A job names a list file or brings its history along, not both. This frame has no roots and
    // no changes, so the single history entry is what clashes with the file.
    auto with_history = hub_test::python_bytes(
        "def p(s): b = s.encode('utf-16-le'); return struct.pack('<I', len(b)) + b\n"
        "sys.stdout.buffer.write(b'ZQHR' + struct.pack('<IQB', 1, 5, 1) + p('/p/l.tsv') + struct.pack('<II', 0, 0)"
        " + struct.pack('<I', 1) + struct.pack('<BQ', 0, 1) + p('/h/a.docx'))\n");
    auto longer = frame;
    longer.push_back(0);
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"remove with a time", remove_with_time},
        {"a file and a history", with_history},
        {"kind 4", with(kind_at, 4)},
        {"file flag 2", with(16, 2)},
        {"seq 0",
         [&] {
             auto f = frame;
             // Bytes 8 to 15 hold the sequence number, after four fixed bytes and a 32-bit number.
             std::fill(f.begin() + 8, f.begin() + 16, 0);
             return f;
         }()},
        {"a byte left over", longer},
        {"cut short", Bytes(frame.begin(), frame.end() - 1)},
        {"16 bytes", Bytes(frame.begin(), frame.begin() + 16)},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode_request(c.frame).has_value()) << c.name;
    EXPECT_TRUE(decode_request(frame).has_value());
}

TEST(RecentsWorker, ListsTheFileAndTheRootsAsThePersonSeesThem) {
    tavrinel_testing::TempDir dir("hub-recents");
    fs::path docs = dir / "Documents", list = dir / "profile" / "hub-folders.tsv";
    fs::create_directories(docs);
    fs::create_directories(list.parent_path());
    // Of the entries in this folder found.docx alone may be listed. The others fall out as a "~$"
    // name, a removed path, an unknown extension, a directory and a symbolic link.
    touch(docs / "found.docx", 1'000);
    touch(docs / "~$found.docx", 2'000);
    touch(docs / "gone.xlsx", 3'000);
    touch(docs / "notes.txt.unknown", 3'000);
    fs::create_directory(docs / "folder.docx");
    fs::create_symlink(docs / "found.docx", docs / "link.docx");
    touch(dir / "edited.docx", 900'000);
    touch(dir / "pinned.docx", 10);
    // The removed mark for gone.xlsx has to win over the file that the scan finds. For the other
    // entries the later of the opened and modified times counts: edited.docx gets 900,000 over
    // 500, pinned.docx 20 over 10.
    write(list, (dir / "edited.docx").native() + "\t0\t500\n" + (docs / "gone.xlsx").native() + "\t-\t0\n" +
                    (dir / "pinned.docx").native() + "\t1\t20\n" + (dir / "missing.docx").native() + "\t0\t800\n");
    auto before = hub_test::read_file(list);
    // A root that does not exist is passed over and does not fail the job.
    auto reply = run_job(Job{list, {docs, dir / "no-such-root"}, {}, {}});
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(paths(reply.entries),
              (std::vector<std::string>{(dir / "pinned.docx").native(), (dir / "edited.docx").native(),
                                        (docs / "found.docx").native(), (dir / "missing.docx").native()}));
    EXPECT_EQ(reply.entries[0].opened, 20u);
    EXPECT_EQ(reply.entries[1].opened, 900'000u) << "a newer modification time wins";
    EXPECT_TRUE(reply.entries[2].exists);
    EXPECT_EQ(reply.entries[2].size, 1u);
    // A listed file that is gone from disk keeps its place by its recorded time, 800, just after
    // found.docx at 1,000.
    EXPECT_FALSE(reply.entries[3].exists);
    EXPECT_EQ(reply.entries[3].size, 0u);
    EXPECT_EQ(hub_test::read_file(list), before) << "a refresh never writes";
    EXPECT_FALSE(fs::exists(dir / "profile" / "hub-folders.tsv.lock")) << "a refresh never locks";

    // With no list file there is no removed mark either, so gone.xlsx comes back, ahead of
    // found.docx because 3,000 is newer than 1,000.
    auto without_file = run_job(Job{dir / "profile" / "none.tsv", {docs}, {}, {}});
    ASSERT_EQ(without_file.status, 0);
    EXPECT_EQ(paths(without_file.entries),
              (std::vector<std::string>{(docs / "gone.xlsx").native(), (docs / "found.docx").native()}));
}

TEST(RecentsWorker, WritesChangesThroughTheLockedReplace) {
    tavrinel_testing::TempDir dir("hub-recents");
    // Neither folder exists yet, so the worker has to create both before it can lock and write.
    fs::path list = dir / "deep" / "profile" / "hub-recent.tsv";
    auto reply = run_job(Job{list, {}, {add("/h/a.docx", 5), pin("/h/b.xlsx", 6), drop("/h/c.docx")}, {}});
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(hub_test::read_file(list), "/h/a.docx\t0\t5\n/h/b.xlsx\t1\t6\n/h/c.docx\t-\t0\n");
    EXPECT_TRUE(fs::exists(dir / "deep" / "profile" / "hub-recent.tsv.lock"));
    // The lock file stays behind, but the temporary one must be gone once the list is in place.
    EXPECT_FALSE(fs::exists(dir / "deep" / "profile" / "hub-recent.tsv.tmp"));
    // The file lists a.docx first, in the order of the changes, while the reply puts the pinned
    // entry on top.
    EXPECT_EQ(paths(reply.entries), (std::vector<std::string>{"/h/b.xlsx", "/h/a.docx"}));
    // The same changes again give the same file.
    ASSERT_EQ(run_job(Job{list, {}, {add("/h/a.docx", 5), pin("/h/b.xlsx", 6), drop("/h/c.docx")}, {}}).status, 0);
    EXPECT_EQ(hub_test::read_file(list), "/h/a.docx\t0\t5\n/h/b.xlsx\t1\t6\n/h/c.docx\t-\t0\n");
    // Without a file the history carries what was confirmed.
    auto memory = run_job(Job{std::nullopt, {}, {add("/h/n.docx", 9)}, {add("/h/m.docx", 8)}});
    ASSERT_EQ(memory.status, 0);
    EXPECT_EQ(paths(memory.entries), (std::vector<std::string>{"/h/n.docx", "/h/m.docx"}));
}

TEST(RecentsWorker, HostileListFilesEndAsTheirStatus) {
    tavrinel_testing::TempDir dir("hub-recents");
    fs::path list = dir / "hub-recent.tsv";
    write(dir / "elsewhere.tsv", "/h/a.docx\t0\t5\n");
    struct Case {
        const char* name;
        std::function<void()> make;
        std::uint8_t status;
    };
    // The first file is exactly MAX_FILE_BYTES long, (MAX_FILE_BYTES - 1) + 1, and still reads as
    // an empty list; one byte more ends as 3. The plain link leads to a good list and is refused
    // all the same, for being a link.
    const Case cases[] = {
        {"2,097,152 bytes", [&] { write(list, std::string(MAX_FILE_BYTES - 1, '\n') + "\n"); }, 0},
        {"2,097,153 bytes", [&] { write(list, std::string(MAX_FILE_BYTES + 1, '\n')); }, 3},
        {"a link", [&] { fs::create_symlink(dir / "elsewhere.tsv", list); }, 1},
        {"a FIFO", [&] { ::mkfifo(list.c_str(), 0600); }, 1},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", list); }, 1},
        {"a folder", [&] { fs::create_directory(list); }, 1},
    };
    for (const auto& c : cases) {
        // Removes a link itself and not its target, so elsewhere.tsv survives for the check at the
        // end.
        fs::remove_all(list);
        c.make();
        // The refresh goes first because a change that succeeds rewrites the list, and the second
        // pass would then no longer start from the same file.
        for (bool changes : {false, true}) {
            auto started = std::chrono::steady_clock::now();
            Job job{list, {}, {}, {}};
            if (changes) job.changes.push_back(add("/h/z.docx", 1));
            auto reply = run_job(job, {TAVRINEL_HUB_PROGRAM, {"--recents-worker"}, std::chrono::seconds(3)});
            EXPECT_EQ(reply.status, c.status) << c.name << (changes ? " with a change" : "");
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
        }
    }
    EXPECT_EQ(hub_test::read_file(dir / "elsewhere.tsv"), "/h/a.docx\t0\t5\n") << "the link's target stays";
}

// A list file damaged in one line: the rest is listed, and the first change
// keeps the good lines with it while the damaged file is kept once beside.
TEST(RecentsWorker, ADamagedLineCostsOnlyItself) {
    tavrinel_testing::TempDir dir("hub-recents");
    const fs::path list = dir / "hub-recent.tsv";
    struct Case {
        const char* name;
        std::string bad_line;
    };
    const Case cases[] = {
        {"NUL bytes", std::string("/h/a\0.docx\t0\t1\n", 15)},
        {"not UTF-8", "/h/\xff.docx\t0\t1\n"},
        {"no kind field", "/h/b.docx\n"},
        {"binary noise", "\x01\x02\xfe\t\x80\n"},
    };
    for (const auto& c : cases) {
        // The copy left by the previous case would otherwise fail the check that a refresh writes
        // none.
        fs::remove_all(dir / "hub-recent.tsv.damaged");
        // The bad line sits between two good ones, so reading has to pick up again after it and
        // not merely stop there.
        const std::string damaged = "/h/one.docx\t0\t7\n" + c.bad_line + "/h/two.xlsx\t1\t3\n";
        write(list, damaged);
        auto shown = run_job(Job{list, {}, {}, {}});
        ASSERT_EQ(shown.status, 0) << c.name;
        EXPECT_EQ(paths(shown.entries), (std::vector<std::string>{"/h/two.xlsx", "/h/one.docx"})) << c.name;
        EXPECT_FALSE(fs::exists(damaged_copy(list))) << c.name << ": a refresh writes nothing";
        auto changed = run_job(Job{list, {}, {add("/h/new.docx", 9)}, {}});
        ASSERT_EQ(changed.status, 0) << c.name;
        EXPECT_EQ(paths(changed.entries), (std::vector<std::string>{"/h/two.xlsx", "/h/new.docx", "/h/one.docx"}))
            << c.name;
        // The bad line is gone, the good ones keep their order and the new entry follows them.
        EXPECT_EQ(hub_test::read_file(list), "/h/one.docx\t0\t7\n/h/two.xlsx\t1\t3\n/h/new.docx\t0\t9\n") << c.name;
        EXPECT_EQ(damaged_copy(list), dir / "hub-recent.tsv.damaged");
        EXPECT_EQ(hub_test::read_file(damaged_copy(list)), damaged) << c.name;
        // Once: the list is whole again, so a later change keeps nothing more.
        write(damaged_copy(list), "looked at");
        ASSERT_EQ(run_job(Job{list, {}, {add("/h/later.docx", 10)}, {}}).status, 0) << c.name;
        EXPECT_EQ(hub_test::read_file(damaged_copy(list)), "looked at") << c.name;
    }
}

TEST(RecentsWorker, TheOfflineListShowsTheBrokersFileWithoutWritingIt) {
    tavrinel_testing::TempDir dir("hub-recents");
    const std::string broker =
        "path\tapp\ttitle\tlast_opened\tcount\tpinned\n"
        "/h/shared.docx\twrite\tShared\t300\t2\t0\n"
        "/h/both.docx\twrite\tBoth\t900\t1\t0\n"
        "/h/removed.docx\twrite\tRemoved\t50\t1\t1\n"
        "/h/pinned.xlsx\tvizaza\tPinned\t10\t1\t1\n";
    // This file lies beside hub-recent.tsv in its own layout of six columns, starting with a line
    // of column names that must not turn into an entry.
    write(dir / "recent.tsv", broker);
    write(dir / "hub-recent.tsv", "/h/both.docx\t0\t100\n/h/mine.docx\t0\t200\n/h/removed.docx\t-\t0\n");
    // The reply merges both files. removed.docx stays out although the broker has it pinned, since
    // the mark in the hub's own list wins; after the pinned entry come times 1000, 900, 300 and
    // 200.
    auto reply = run_job(Job{dir / "hub-recent.tsv", {}, {add("/h/new.docx", 1000)}, {}});
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(paths(reply.entries), (std::vector<std::string>{"/h/pinned.xlsx", "/h/new.docx", "/h/both.docx",
                                                              "/h/shared.docx", "/h/mine.docx"}));
    EXPECT_EQ(reply.entries[2].opened, 900u) << "the newer of the two times";
    EXPECT_EQ(hub_test::read_file(dir / "recent.tsv"), broker);
    EXPECT_FALSE(fs::exists(dir / "recent.tsv.lock"));
    // What was merged for showing is not stored: both.docx keeps its own time of 100, and the
    // paths known from the broker alone do not appear. The removed line moves behind the entries,
    // so the new one is written before it.
    EXPECT_EQ(hub_test::read_file(dir / "hub-recent.tsv"),
              "/h/both.docx\t0\t100\n/h/mine.docx\t0\t200\n/h/new.docx\t0\t1000\n/h/removed.docx\t-\t0\n");

    // Any other list name leaves the broker's file alone.
    write(dir / "hub-folders.tsv", "");
    auto other = run_job(Job{dir / "hub-folders.tsv", {}, {}, {}});
    EXPECT_TRUE(other.entries.empty());
}

TEST(RecentsWorker, TwoWorkersAndAnOutsideLockHolderKeepEveryChange) {
    tavrinel_testing::TempDir dir("hub-recents");
    fs::path list = dir / "hub-folders.tsv";
    // Holds the lock for a while, then adds its own line under it as the worker would.
    std::string holder =
        "import fcntl, os, sys, time\n"
        "p = sys.argv[1]\n"
        "with open(p + '.lock', 'a+b') as lock:\n"
        "    fcntl.flock(lock, fcntl.LOCK_EX)\n"
        "    open(p + '.held', 'w').close()\n"
        "    time.sleep(0.6)\n"
        "    old = open(p, 'rb').read() if os.path.exists(p) else b''\n"
        "    with open(p + '.tmp', 'wb') as t:\n"
        "        t.write(old + b'/h/python.docx\\t0\\t7\\n'); t.flush(); os.fsync(t.fileno())\n"
        "    os.rename(p + '.tmp', p)\n";
    // The script reads the list after its sleep and still under the lock, then replaces it by a
    // rename. A worker that read the list before getting the lock would write back an old state
    // and lose the line added here.
    std::thread python([&] { hub_test::run("/usr/bin/python3", {"-c", holder, list.native()}); });
    // Waits up to 500 * 10 ms = 5 seconds for the sign that the lock is held. Starting the workers
    // earlier could let them finish first, and nothing would compete for the lock.
    for (int i = 0; i < 500 && !fs::exists(list.native() + ".held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(list.native() + ".held"));
    // Each thread fills its own reply, and both are read after the joins.
    Reply first, second;
    std::thread a([&] { first = run_job(Job{list, {}, {add("/h/one.docx", 1), pin("/h/p.xlsx", 2)}, {}}); });
    std::thread b([&] { second = run_job(Job{list, {}, {add("/h/two.docx", 3), drop("/h/gone.docx")}, {}}); });
    a.join();
    b.join();
    python.join();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    State s;
    ASSERT_EQ(s.load(hub_test::read_file(list)), STATUS_DONE);
    std::vector<std::string> kept;
    for (const auto& i : s.entries) kept.push_back(i.path.native());
    // Either worker may get the lock first, so the order in the file is not fixed and the names
    // are compared sorted.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"/h/one.docx", "/h/p.xlsx", "/h/python.docx", "/h/two.docx"}));
    ASSERT_EQ(s.removed.size(), 1u);
}

TEST(RecentsWorker, AWaitForTheLockEndsAtTheDeadline) {
    tavrinel_testing::TempDir dir("hub-recents");
    fs::path list = dir / "hub-folders.tsv";
    // flock belongs to this opening of the file, so the worker's own opening conflicts with it
    // although the same user holds both. O_CLOEXEC keeps the descriptor from passing into the
    // worker program.
    int fd = ::open((list.native() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto started = std::chrono::steady_clock::now();
    auto reply = run_job(Job{list, {}, {add("/h/a.docx", 1)}, {}},
                         {TAVRINEL_HUB_PROGRAM, {"--recents-worker"}, std::chrono::milliseconds(600)});
    EXPECT_EQ(reply.status, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    // No list may appear, since the worker must not write before it has the lock.
    EXPECT_FALSE(fs::exists(list));
    ::close(fd);
}

TEST(RecentsWorker, ScansAtMostTenThousandEntries) {
    tavrinel_testing::TempDir dir("hub-recents");
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    // Together the roots hold 6,000 + 4,000 = 10,000 entries. The .txt files are not listed but
    // still count toward the scan limit, which spans both folders.
    for (int i = 0; i < 6'000; ++i) write(dir / "a" / (std::to_string(i) + ".txt"), "");
    for (int i = 0; i < 4'000; ++i) write(dir / "b" / (std::to_string(i) + ".docx"), "");
    auto at_limit = run_job(Job{std::nullopt, {dir / "a", dir / "b"}, {}, {}});
    ASSERT_EQ(at_limit.status, 0);
    // Cutting the 4,000 documents to 200 is no error; the status becomes 3 when the scan itself
    // meets entry 10,001.
    EXPECT_EQ(at_limit.entries.size(), 200u);
    write(dir / "b" / "one-more.docx", "");
    EXPECT_EQ(run_job(Job{std::nullopt, {dir / "a", dir / "b"}, {}, {}}).status, 3);
}

}  // namespace TAVRINEL_FILE_LOCAL
