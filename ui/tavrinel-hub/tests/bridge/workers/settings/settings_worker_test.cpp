/*
 * Checks the settings worker's wire frames against bytes built by Python, then starts the hub
 * program with --settings-worker and sends it one frame per job. job_frame builds a job, run_job
 * exchanges it and decodes the reply, and the tests compare that reply with what is on disk. A job
 * without changes reads the file; one with changes merges them into it. Tests that touch the disk
 * work in a temporary folder of their own, so they do not depend on each other's order.
 */
#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "python.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::settings_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--settings-worker"}, hub_test::TEST_DEADLINE};
}

// One exchange with the real settings worker: its reply, or the outcome's byte.
std::expected<Reply, std::uint8_t> run_job(Bytes frame, const WorkerCommand& command = real_worker()) {
    auto got = tavrinel_hub::worker_process::exchange(command, std::move(frame), FRAME_LIMIT, {}, {});
    if (!got) return std::unexpected(static_cast<std::uint8_t>(got.error()));
    auto reply = decode_reply(*got);
    // An exchange that fails comes back as its own outcome number, a reply that arrives but does
    // not decode as 7.
    if (!reply) return std::unexpected(std::uint8_t{7});
    return *reply;
}

// The reply is expected to carry seq back, 1 unless a test sets it. When encoding fails, the test
// is marked as failed and goes on with an empty frame.
Bytes job_frame(const fs::path& path, const Values& changes, std::uint64_t seq = 1) {
    auto f = encode_job(Job{path, seq, changes, {}});
    EXPECT_TRUE(f.has_value());
    return f.value_or(Bytes{});
}

TEST(SettingsFrames, AsAnOutsideWriterLaysThemOut) {
    // Built without the C++ encoder, so a layout mistake there cannot hide itself. The job is
    // little-endian: magic, version 2, seq, path length in bytes, UTF-16 path, entry count, then
    // UTF-8 keys and values, each after its length. The 15 characters of the path give a length of
    // 30; тёмная has 6 letters and 12 bytes.
    auto theirs = hub_test::python_bytes(
        "p = '/p/settings.tsv'.encode('utf-16-le')\n"
        "def t(s): b = s.encode(); return struct.pack('<I', len(b)) + b\n"
        "sys.stdout.buffer.write(b'ZQHS' + struct.pack('<IQI', 2, 77, len(p)) + p"
        " + struct.pack('<I', 2) + t('a') + t('1') + t('theme') + t('тёмная'))\n");
    // The changes are given with theme first while the expected bytes begin with a: entries go out
    // in key order.
    EXPECT_EQ(job_frame("/p/settings.tsv", {{"theme", "тёмная"}, {"a", "1"}}, 77), theirs);
    // In a reply the status byte follows seq. The empty value of k has to survive as an entry of
    // length 0.
    auto reply = hub_test::python_bytes(
        "sys.stdout.buffer.write(b'ZQHS' + struct.pack('<IQB', 2, 9, 0) + struct.pack('<II', 1, 1) + b'k'"
        " + struct.pack('<I', 0))\n");
    auto read = decode_reply(reply);
    ASSERT_TRUE(read.has_value()) << read.error().text;
    EXPECT_EQ(*read, (Reply{9, {{"k", ""}}, 0}));
    EXPECT_EQ(encode_reply(*read).value_or(Bytes{}), reply);
}

TEST(SettingsFrames, RepliesTheWindowRefuses) {
    auto good = encode_reply(Reply{9, {{"k", "v"}}, 0}).value();
    // Offset 3 is the last letter of the magic, 4 the low byte of the version, 8 to 15 the seq and
    // 16 the status.
    auto with = [&](std::size_t at, std::uint8_t b) {
        auto f = good;
        f[at] = b;
        return f;
    };
    // Ends right before the status byte.
    Bytes sixteen(good.begin(), good.begin() + 16);
    auto longer = good;
    longer.push_back(0);
    // The good frame carries k and v, so changing its status from 0 to 1 gives a failure that
    // still has values.
    Bytes failed_with_values = with(16, 1);
    Bytes zero_seq = good;
    std::fill(zero_seq.begin() + 8, zero_seq.begin() + 16, 0);
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"16 bytes", sixteen},
        {"a byte past the list", longer},
        {"status 2", with(16, 2)},
        {"seq 0", zero_seq},
        {"a failure with values", failed_with_values},
        {"version 1", with(4, 1)},
        {"another letter", with(3, 'D')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_reply(c.frame).has_value());
    }
    // With an empty list a failure status decodes, so a failure is a valid reply in itself.
    EXPECT_TRUE(decode_reply(encode_reply(Reply{9, {}, 3}).value()).has_value());
}

// The value list as it can be spoilt; each is refused by the real worker.
TEST(SettingsWorker, MalformedJobsGetNoReply) {
    tavrinel_testing::TempDir dir("hub-settings");
    fs::path file = dir / "settings.tsv";
    auto good = job_frame(file, {{"a", "1"}});
    auto short_list = good;
    short_list.pop_back();
    auto long_list = good;
    long_list.push_back('x');
    // A job without changes ends in a 4-byte count of 0. Cutting that off lets the test write its
    // own count and key without passing them through encode_job. One entry with an empty value
    // follows, whatever n says.
    auto raw_job = [&](std::uint32_t n, const std::string& key) {
        Bytes f = job_frame(file, {});
        f.resize(f.size() - 4);
        tavrinel_hub::frames::put_u32(f, n);
        tavrinel_hub::frames::put_u32(f, static_cast<std::uint32_t>(key.size()));
        f.insert(f.end(), key.begin(), key.end());
        tavrinel_hub::frames::put_u32(f, 0);
        return f;
    };
    auto oversized = good;
    oversized.resize(FRAME_LIMIT + 1, 0);
    auto zero_seq = good;
    std::fill(zero_seq.begin() + 8, zero_seq.begin() + 16, 0);
    auto empty_path = good;
    // In a job the path length stands at offset 16, right after the seq.
    tavrinel_base::store_le32(empty_path.data() + 16, 0);
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"the list one byte short", short_list},
        {"a byte past the list", long_list},
        {"a key of 257 bytes", raw_job(1, std::string(257, 'k'))},
        {"769 entries", raw_job(769, "k")},
        {"524,289 bytes", oversized},
        {"seq 0", zero_seq},
        {"no path", empty_path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_job(c.frame);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), 7);
    }
    EXPECT_FALSE(fs::exists(file));
    // 256 bytes pass where 257 did not, which also shows that raw_job's frames are otherwise well
    // formed.
    auto fits = run_job(raw_job(1, std::string(256, 'k')));
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->status, STATUS_DONE);
}

TEST(SettingsWorker, ReadsAndMerges) {
    tavrinel_testing::TempDir dir("hub-settings");
    fs::path file = dir / "profile" / "deeper" / "settings.tsv";
    // A missing file reads as an empty list with STATUS_DONE, and the read creates no folders. The
    // write below has to create both levels.
    auto read = run_job(job_frame(file, {}, 3));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (Reply{3, {}, STATUS_DONE}));
    EXPECT_FALSE(fs::exists(file.parent_path()));

    auto written = run_job(job_frame(file, {{"theme", "dark"}, {"welcome", "done"}}, 4));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, (Reply{4, {{"theme", "dark"}, {"welcome", "done"}}, STATUS_DONE}));
    EXPECT_EQ(hub_test::read_file(file), "theme\tdark\nwelcome\tdone\n");

    // Another program's key stays.
    {
        std::ofstream out(file, std::ios::app);
        out << "vizaza.zoom\t120\n";
    }
    auto merged = run_job(job_frame(file, {{"theme", "light"}}, 5));
    ASSERT_TRUE(merged.has_value());
    // The reply to a write holds the whole merged file, not just the changed key.
    EXPECT_EQ(merged->values, (Values{{"theme", "light"}, {"vizaza.zoom", "120"}, {"welcome", "done"}}));
}

TEST(SettingsWorker, FilesItCannotUse) {
    tavrinel_testing::TempDir dir("hub-settings");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"a line without a tab", [](const fs::path& f) { std::ofstream(f) << "broken\n"; }, STATUS_INVALID},
        {"100,000 lines",
         [](const fs::path& f) {
             // Each line is well formed, so it is the amount, 888,890 bytes in 100,000 lines, that
             // makes the file invalid.
             std::ofstream out(f);
             for (int i = 0; i < 100'000; ++i) out << "k" << i << "\tv\n";
         },
         STATUS_INVALID},
        {"a FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, STATUS_FAILED},
        {"a link", [](const fs::path& f) { fs::create_symlink("/etc/hostname", f); }, STATUS_FAILED},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, STATUS_FAILED},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir / std::to_string(++n);
        fs::create_directory(folder);
        fs::path file = folder / "settings.tsv";
        c.make(file);
        // A read and a write must fail alike, with no values in the reply.
        for (const Values& changes : {Values{}, Values{{"theme", "dark"}}}) {
            auto r = run_job(job_frame(file, changes));
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->status, c.status);
            EXPECT_TRUE(r->values.empty());
        }
    }
    // A FIFO or a link in place of the lock.
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO lock" : "a linked lock");
        fs::path folder = dir / (fifo ? "fifo-lock" : "link-lock");
        fs::create_directory(folder);
        fs::path lock = folder / "settings.tsv.lock";
        // The link dangles: creating a lock through it would make "elsewhere", which the last
        // check looks for.
        if (fifo)
            ::mkfifo(lock.c_str(), 0600);
        else
            fs::create_symlink(folder / "elsewhere", lock);
        auto r = run_job(job_frame(folder / "settings.tsv", {{"theme", "dark"}}));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, STATUS_FAILED);
        EXPECT_FALSE(fs::exists(folder / "settings.tsv"));
        EXPECT_FALSE(fs::exists(folder / "elsewhere"));
    }
}

// Run as an ordinary user, the worker may not open a file of mode 000.
TEST(SettingsWorker, UnreadableFile) {
    tavrinel_testing::TempDir dir("hub-settings");
    // User 65534 reaches the file through the bits for others; without them the folder would
    // already stop the read.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::path file = dir / "settings.tsv";
    std::ofstream(file) << "theme\tdark\n";
    fs::permissions(file, fs::perms::none);
    // Root may read a file whatever its mode, so setpriv first changes user and group and drops
    // the extra groups, then runs the worker.
    WorkerCommand as_user{
        "/usr/bin/setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", TAVRINEL_HUB_PROGRAM, "--settings-worker"},
        hub_test::TEST_DEADLINE};
    for (const Values& changes : {Values{}, Values{{"theme", "light"}}}) {
        auto r = run_job(job_frame(file, changes), as_user);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, (Reply{1, {}, STATUS_FAILED}));
    }
    EXPECT_EQ(hub_test::read_file(file), "theme\tdark\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
