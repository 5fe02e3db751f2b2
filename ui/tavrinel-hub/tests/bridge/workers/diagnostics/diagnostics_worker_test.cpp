/*
 * Checks the job and reply frames, then runs the hub program as a worker on them. job_of and
 * prepare_job build a job, encode_job turns it into bytes, exchange hands these to a worker
 * process, and accept_reply judges the answer against the job that asked. code_of and prepared
 * wrap that round trip for tests that need a code or a snapshot. The frame tests work on bytes
 * without the worker, while the worker tests depend on files and environment variables put in
 * place before it starts.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "python.h"
#include "recovery_store.h"
#include "support_fixtures.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::diagnostics_worker;
using tavrinel_hub::content_worker::Outcome;
using tavrinel_hub::content_worker::WorkerCommand;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
namespace d = tavrinel_hub::diagnostics;

// A failed run comes back as an Outcome, not as a test failure, because some tests expect it.
// Passing another command runs a helper worker in place of the hub program.
std::expected<Bytes, Outcome> exchange(Bytes frame,
                                       const WorkerCommand& command = {
                                           TAVRINEL_HUB_PROGRAM, {"--diagnostics-worker"}, hub_test::TEST_DEADLINE}) {
    return tavrinel_hub::worker_process::exchange(command, std::move(frame), FRAME_LIMIT, {}, {});
}

std::string digest(const Bytes& b) {
    return d::hex(tavrinel_cipher::sha256::sha256(b));
}

// The expected digest is taken from the archive with the same events flag, so the job agrees with
// itself. A test that wants a stale job changes include_events afterwards. archive(...).value()
// throws for a snapshot that does not validate, so an invalid one has to be put into a finished
// job.
Job job_of(JobKind kind, const fs::path& path, const d::Snapshot& s, bool events, std::uint64_t id = 5) {
    Job job;
    job.id = id;
    job.kind = kind;
    job.path = path;
    job.include_events = events;
    job.snapshot = s;
    job.expected_sha256 = digest(s.archive(events).value());
    return job;
}

// The 64 digits merely satisfy the digest's format: the worker answers with the digest of its own
// program. The id is 3, unlike job_of's default of 5.
Job prepare_job(std::vector<std::uint8_t> events, std::uint64_t dropped = 0) {
    d::Snapshot s;
    s.hub_collector_binary_sha256 = std::string(64, '0');
    s.events = std::move(events);
    s.dropped_before_snapshot = dropped;
    return job_of(JobKind::Prepare, {}, s, false, 3);
}

// The code of the real worker's reply to `job`.
int code_of(const Job& job) {
    // A failed exchange returns the negated Outcome, and a reply that accept_reply refuses returns
    // -1 besides failing the test.
    auto frame = encode_job(job);
    EXPECT_TRUE(frame.has_value());
    auto got = exchange(*frame);
    if (!got) return -static_cast<int>(got.error());
    auto reply = accept_reply(job, *got);
    EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error().text);
    return reply ? reply->code : -1;
}

// On failure this returns a default Snapshot and records the failure, so the caller runs on and
// its own comparisons fail too. The 99 stands in for the code when there is no reply to read it
// from.
d::Snapshot prepared(const Job& job) {
    auto got = exchange(encode_job(job).value());
    EXPECT_TRUE(got.has_value());
    auto reply = accept_reply(job, got.value_or(Bytes{}));
    EXPECT_TRUE(reply.has_value());
    EXPECT_EQ(reply ? reply->code : 99, CODE_PREPARED);
    return reply && reply->snapshot ? *reply->snapshot : d::Snapshot{};
}

// Python lays out the same job by hand, so a change of field order, width or byte order in
// encode_job shows even if the decoder changed with it. Texts carry a four-byte little-endian
// length. The path is UTF-16LE and its length counts bytes: "/t/п.zip" has 8 characters and so a
// length of 16. The Cyrillic letter makes a path written as UTF-8 differ.
TEST(DiagnosticsFrames, AsAnOutsideWriterLaysThemOut) {
    Job job = job_of(JobKind::Save, "/t/п.zip", hub_test::support_snapshot(), true);
    auto ours = encode_job(job).value();
    auto r = hub_test::run(
        "/usr/bin/python3",
        {"-c",
         "import struct, sys\n"
         "def text(b): return struct.pack('<I', len(b)) + b\n"
         "snap = (text(b'c' * 64) + bytes([3]) + text(b'0.9.4') + text(b'1' * 40) + text(b'2' * 64)\n"
         "        + text(b'x86_64-unknown-linux-gnu') + struct.pack('<QI', 7, 5) + bytes([0, 1, 2, 3, 4])\n"
         "        + bytes([4, 1, 1]) + struct.pack('<III', 12, 2, 0) + bytes([1, 1])\n"
         "        + struct.pack('<III', 6, 1, 0))\n"
         "p = '/t/п.zip'.encode('utf-16-le')\n"
         "sys.stdout.buffer.write(b'ZQHD' + struct.pack('<IQBI', 2, 5, 1, len(p)) + p + bytes([1])\n"
         "                        + snap + text(sys.argv[1].encode()))\n",
         job.expected_sha256});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ours, hub_test::bytes_of(r.out));
    auto reply = hub_test::python_bytes("sys.stdout.buffer.write(b'ZQHD' + struct.pack('<IQB', 2, 5, 4))\n");
    // Code 4 answers a verify job, so the kind is switched before the reply is judged; the id
    // stays 5, as in the frame.
    Job verify = job;
    verify.kind = JobKind::Verify;
    EXPECT_EQ(accept_reply(verify, reply).value().code, CODE_DIFFERENT);
}

// A reply is taken if its code belongs to the kind of job, its id is the job's and its length is
// exact. Code 3 is thus right for a verify and refused for a save.
TEST(DiagnosticsFrames, RepliesTheWindowRefuses) {
    auto s = hub_test::support_snapshot();
    Job prepare = prepare_job({0});
    // The replies below carry id 5, and prepare_job gives 3; without this the prepare cases would
    // be refused for their id.
    prepare.id = 5;
    Job save = job_of(JobKind::Save, "/t/p.zip", s, true);
    Job verify = job_of(JobKind::Verify, "/t/p.zip", s, true);
    auto reply = [](std::uint64_t id, std::uint8_t code, bool with_snapshot = false) {
        // Where encode_reply itself refuses the values, the case goes on with an empty frame
        // instead of throwing.
        auto out = encode_reply(id, code, with_snapshot ? std::optional(hub_test::support_snapshot()) : std::nullopt);
        return out.value_or(Bytes{});
    };
    auto plus = [](Bytes b) {
        b.push_back(0);
        return b;
    };
    auto version = [](Bytes b) {
        // Byte 4 is the low byte of the version, right after the four letters of the magic, so
        // version 2 becomes 1.
        b[4] = 1;
        return b;
    };
    struct Case {
        const char* name;
        const Job* job;
        Bytes frame;
        bool accepted;
    };
    const Case cases[] = {
        {"prepared", &prepare, reply(5, 0, true), true},
        {"prepare failed", &prepare, reply(5, 5), true},
        {"saved", &save, reply(5, 2), true},
        {"exists", &save, reply(5, 6), true},
        {"changed on save", &save, reply(5, 10), true},
        {"equal", &verify, reply(5, 3), true},
        {"not found", &verify, reply(5, 9), true},
        {"code 3 to a save", &save, reply(5, 3), false},
        {"code 0 to a verify", &verify, reply(5, 0, true), false},
        {"code 5 to a save", &save, reply(5, 5), false},
        {"18 bytes with code 4", &verify, plus(reply(5, 4)), false},
        {"a snapshot and a byte", &prepare, plus(reply(5, 0, true)), false},
        {"another id", &verify, reply(6, 4), false},
        {"id 0", &verify, reply(0, 4), false},
        {"code 11", &verify,
         [] {
             Bytes b = encode_reply(5, 4, std::nullopt).value();
             // The code sits at byte 16, after 4 bytes of magic, 4 of version and 8 of id. It is
             // patched into a valid frame so that nothing but the code is wrong.
             b[16] = 11;
             return b;
         }(),
         false},
        {"version 1", &verify, version(reply(5, 4)), false},
        {"16 bytes", &verify,
         [&] {
             auto b = reply(5, 4);
             // A reply without a snapshot is 17 bytes, so this cuts off the code and leaves the
             // bare header.
             b.pop_back();
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(accept_reply(*c.job, c.frame).has_value(), c.accepted) << c.name;
    // The encoder ties the snapshot to the code: code 0 must carry one and code 2 must not.
    EXPECT_FALSE(encode_reply(5, 0, std::nullopt).has_value());
    EXPECT_FALSE(encode_reply(5, 2, hub_test::support_snapshot()).has_value());
}

// The worker answers a frame it can't accept with silence, which the caller sees as
// Outcome::Incomplete. Each case spoils one thing in a valid frame, so the refusal can be put down
// to that rule.
TEST(DiagnosticsWorker, RefusedJobsGetNoReply) {
    auto s = hub_test::support_snapshot();
    Job save = job_of(JobKind::Save, "/tmp/never-written.zip", s, true);
    const Bytes good = encode_job(save).value();
    auto at = [&](std::size_t i, std::uint8_t b) {
        auto f = good;
        f[i] = b;
        return f;
    };
    auto trailing = good;
    trailing.push_back(0);
    auto upper = good;
    // The digest is the last field, so the frame's last byte is its last hex digit.
    upper.back() = 'A';
    Job prepare = prepare_job({0});
    auto prepare_with_path = encode_job(prepare).value();
    // The path field of a prepare job made two bytes long.
    prepare_with_path[17] = 2;
    // The path starts at byte 21, after the four-byte length at 17. The two bytes are one UTF-16
    // unit for "/", so the field itself is well formed and the job fails for having a path at all.
    prepare_with_path.insert(prepare_with_path.begin() + 21, {'/', 0});
    auto relative = good;
    // Byte 21 is the low byte of the path's first unit; replacing the slash makes the path
    // relative and keeps its length.
    relative[21] = 't';  // "t/never…"
    auto odd = encode_job(prepare).value();
    // One byte can't hold a UTF-16 unit, though the length and the data agree.
    odd[17] = 1;
    odd.insert(odd.begin() + 21, '/');
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"kind 3", at(16, 3)},
        {"id 0",
         [&] {
             auto f = good;
             std::fill(f.begin() + 8, f.begin() + 16, 0);
             return f;
         }()},
        {"a prepare job with a path", prepare_with_path},
        {"a save job with a relative path", relative},
        {"a byte after the digest", trailing},
        {"an upper-case digest", upper},
        {"an odd path length", odd},
        {"include_events 2",
         [&] {
             auto f = good;
             // include_events follows the path, so its place depends on the path's length. Here
             // the path has 22 characters, n is 44 and the flag is byte 65. The two low length
             // bytes are enough for so short a path.
             std::size_t n = f[17] | (f[18] << 8);
             f[21 + n] = 2;
             return f;
         }()},
        {"another version", at(4, 1)},
        {"16 bytes", Bytes(good.begin(), good.begin() + 16)},
    };
    for (const auto& c : cases) {
        auto got = exchange(c.frame);
        // ASSERT, since error() may not be read from a result that holds a value.
        ASSERT_FALSE(got.has_value()) << c.name;
        EXPECT_EQ(got.error(), Outcome::Incomplete) << c.name;
    }
    // Several of the frames are save jobs for this path, so it must not exist before the test
    // either.
    EXPECT_FALSE(fs::exists("/tmp/never-written.zip"));
    // The window's encoder refuses the same jobs.
    Job bad = save;
    bad.id = 0;
    EXPECT_FALSE(encode_job(bad).has_value());
    bad = save;
    bad.path = "relative.zip";
    EXPECT_FALSE(encode_job(bad).has_value());
    bad = prepare;
    bad.path = "/x";
    EXPECT_FALSE(encode_job(bad).has_value());
    bad = save;
    bad.expected_sha256[0] = 'A';
    EXPECT_FALSE(encode_job(bad).has_value());
}

TEST(DiagnosticsWorker, PrepareTakesTheEventsAndGivesItsOwnIdentity) {
    // 128 events is the most a snapshot may hold, and i % 5 runs through the valid codes 0 to 4.
    std::vector<std::uint8_t> events(128);
    for (std::size_t i = 0; i < events.size(); ++i) events[i] = static_cast<std::uint8_t>(i % 5);
    auto s = prepared(prepare_job(events, 9));
    EXPECT_EQ(s.events, events);
    EXPECT_EQ(s.dropped_before_snapshot, 9u);
    // sha256sum prints the digest first, so the 64 leading characters are an independent reading
    // of the program's bytes.
    auto sum = hub_test::run("/usr/bin/sha256sum", {TAVRINEL_HUB_PROGRAM});
    EXPECT_EQ(s.hub_collector_binary_sha256, sum.out.substr(0, 64));
    EXPECT_EQ(s.packaging_claim, d::PackagingClaim::MatchingUnsigned);
    EXPECT_EQ(s.runtime, tavrinel_platform::support_info::collect_runtime());
    // Two runs of the program give the same package.
    auto again = prepared(prepare_job(events, 9));
    EXPECT_EQ(s.archive(true).value(), again.archive(true).value());
    // 129 events are no job.
    auto over = prepare_job({0});
    // The events are set after the job is built, because prepare_job would throw while archiving
    // 129 of them.
    over.snapshot.events.assign(129, 0);
    EXPECT_FALSE(encode_job(over).has_value());
}

// The steps share one path and depend on their order: the first save makes the file that the
// second must not replace and that the verify jobs read.
TEST(DiagnosticsWorker, SaveAndVerifyCodes) {
    tavrinel_testing::TempDir dir;
    auto s = hub_test::support_snapshot();
    auto file = dir.path() / "p.zip";
    EXPECT_EQ(code_of(job_of(JobKind::Save, file, s, true)), CODE_SAVED_DURABLE);
    EXPECT_EQ(hub_test::read_file(file), hub_test::text_of(s.archive(true).value()));
    EXPECT_EQ(code_of(job_of(JobKind::Save, file, s, true)), CODE_EXISTS);
    // The digest of the package with events, the snapshot asked without them.
    Job flipped = job_of(JobKind::Save, dir.path() / "q.zip", s, true);
    // The worker builds the package without events, and its digest no longer matches the expected
    // one. It must stop before any file is made.
    flipped.include_events = false;
    EXPECT_EQ(code_of(flipped), CODE_CHANGED);
    EXPECT_FALSE(fs::exists(dir.path() / "q.zip"));
    EXPECT_EQ(code_of(job_of(JobKind::Save, dir.path() / "none" / "p.zip", s, true)), CODE_WRITE_FAILED);

    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, true)), CODE_EQUAL);
    // This job is consistent, with a digest of the package without events; it is the file on disk
    // that differs.
    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, false)), CODE_DIFFERENT);
    hub_test::write_file(file, std::string(70'000, 'x'));
    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, true)), CODE_DIFFERENT);
    fs::remove(file);
    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, true)), CODE_NOT_FOUND);
    ::mkfifo(file.c_str(), 0600);
    // Opening a FIFO to read normally waits for a writer, so the worker must refuse it rather than
    // hang until the deadline.
    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, true)), CODE_READ_FAILED);
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(code_of(job_of(JobKind::Verify, file, s, true)), CODE_READ_FAILED);
    // The path is still a folder, which alone would give CODE_READ_FAILED. CODE_CHANGED shows that
    // the digest is checked before the file is read.
    Job stale = job_of(JobKind::Verify, file, s, true);
    stale.include_events = false;
    EXPECT_EQ(code_of(stale), CODE_CHANGED);
}

// The helper worker dies after the named step, so no reply arrives. Whatever is then under the
// chosen name must be the complete package, and once the "linked" step is done the file must be
// there.
TEST(DiagnosticsWorker, KilledDuringASave) {
    auto s = hub_test::support_snapshot();
    for (const char* step : {"folder", "created", "written", "flushed", "linked", "synced"}) {
        tavrinel_testing::TempDir dir;
        auto file = dir.path() / "p.zip";
        auto got = exchange(encode_job(job_of(JobKind::Save, file, s, true)).value(),
                            hub_test::worker(std::string("support-kill-") + step));
        EXPECT_FALSE(got.has_value()) << step;
        if (fs::exists(file))
            EXPECT_EQ(hub_test::read_file(file), hub_test::text_of(s.archive(true).value())) << step;
        else
            EXPECT_TRUE(std::string_view(step) != "linked" && std::string_view(step) != "synced") << step;
    }
}

// The marker is put into the home path, user names, profile files, a document and a token
// variable. If the worker copied any of these into the package, the marker would turn up in it.
TEST(DiagnosticsWorker, APackageHoldsNoSecrets) {
    const std::string marker = "Zq7MarkerSecret";
    tavrinel_testing::TempDir dir;
    auto home = dir.path() / ("home-" + marker);
    auto profile = home / ("profile-" + marker);
    fs::create_directories(profile);
    hub_test::write_file(profile / "settings.tsv", "hub.theme\t" + marker + "\n");
    hub_test::write_file(profile / "recent.tsv", "/d/" + marker + ".docx\n");
    hub_test::write_file(home / (marker + ".docx"), marker);
    // had tells a variable that was unset from one set to an empty text, so that the first is
    // removed again and the second restored.
    struct Saved {
        const char* name;
        std::string value;
        bool had;
        std::string old;
    };
    std::vector<Saved> vars = {{"HOME", home.string(), false, {}},
                               {"USER", marker, false, {}},
                               {"LOGNAME", marker, false, {}},
                               {"QUOBRIX_PROFILE", profile.string(), false, {}},
                               {"HUB_SECRET_TOKEN", "token-" + marker, false, {}}};
    for (auto& v : vars) {
        // The old value is copied into a string, since setenv below may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(v.name)) v.had = true, v.old = old;
        ::setenv(v.name, v.value.c_str(), 1);
    }
    auto s = prepared(prepare_job({0, 1, 2, 3, 4}));
    auto file = home / "out.zip";
    int code = code_of(job_of(JobKind::Save, file, s, true));
    // The environment is restored before the ASSERTs, which leave the function on failure and
    // would pass the marker on to later tests.
    for (auto& v : vars) {
        if (v.had)
            ::setenv(v.name, v.old.c_str(), 1);
        else
            ::unsetenv(v.name);
    }
    ASSERT_EQ(code, CODE_SAVED_DURABLE);
    auto bytes = hub_test::read_file(file);
    EXPECT_EQ(bytes.find(marker), std::string::npos);
    // A compressed entry would hide the marker from the search of the raw file, so the entries'
    // names and unpacked contents are searched as well.
    auto inflated = hub_test::python_on(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(' '.join(z.namelist()))\n"
        "sys.stdout.buffer.write(b''.join(z.read(n) for n in z.namelist()))\n",
        file);
    ASSERT_EQ(inflated.status, 0) << inflated.err;
    EXPECT_TRUE(inflated.out.starts_with("manifest.tsv README.txt hub-events.tsv\n")) << inflated.out;
    EXPECT_EQ(inflated.out.find(marker), std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
