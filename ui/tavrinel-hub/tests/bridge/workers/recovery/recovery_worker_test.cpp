/*
 * Checks the byte frames exchanged with the recovery worker and the state of the store after each
 * kind of job. Some tests call encode_job, answer, accept_reply and the record codec in this
 * process; others send the same frames to the real program through exchange. A reply is judged
 * against the job that asked for it, so a test keeps the Job it encoded and hands it to
 * accept_reply. Frames laid out by Python's struct module keep the encoder and decoder from merely
 * agreeing with each other.
 */
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"

#include <gtest/gtest.h>

#include "python.h"
#include "recovery_store.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recovery_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
namespace io = tavrinel_hub::recovery_io;

// One exchange with the real worker: its frame, or the outcome's byte.
std::expected<Bytes, std::uint8_t> exchange(Bytes frame) {
    WorkerCommand command{TAVRINEL_HUB_PROGRAM, {"--recovery-worker"}, hub_test::TEST_DEADLINE};
    auto got = tavrinel_hub::worker_process::exchange(command, std::move(frame), FRAME_LIMIT, {}, {});
    // The error is reduced to its number so that a test can compare it with a plain byte.
    if (!got) return std::unexpected(static_cast<std::uint8_t>(got.error()));
    return *got;
}

// The action keeps its default, which encodes as 0.
Job list_job(const fs::path& store, std::uint64_t id = 1) {
    Job job;
    job.folder = store;
    job.id = id;
    return job;
}

// The default id 2 is the one written into the Python-made replies; changing it here would make
// accept_reply refuse them.
Job remove_job(const fs::path& store, const Record& r, std::uint64_t id = 2) {
    Job job = list_job(store, id);
    job.action = Action::Remove;
    job.record = r;
    return job;
}

TEST(RecoveryFrames, AsAnOutsideWriterLaysThemOut) {
    // "<" packs without padding: magic 4, version 4, id 8, action 1 and path length 4 make 21
    // bytes. The length counts bytes, not characters: "/r/в" is 4 UTF-16 units, so 8, and the
    // frame has 29.
    auto theirs = hub_test::python_bytes(
        "p = '/r/в'.encode('utf-16-le')\n"
        "sys.stdout.buffer.write(b'ZQHV' + struct.pack('<IQBI', 1, 5, 0, len(p)) + p)\n");
    EXPECT_EQ(encode_job(list_job("/r/в", 5)).value_or(Bytes{}), theirs);
    // Magic, version 1, id 2, status 0, action 1, result 6: 19 bytes. The offsets patched in later
    // tests follow from this: id at 8, status at 16, action at 17, result at 18.
    auto reply = hub_test::python_bytes("sys.stdout.buffer.write(b'ZQHV' + struct.pack('<IQBBB', 1, 2, 0, 1, 6))\n");
    Job job = remove_job("/r", Record{});
    auto read = accept_reply(job, reply);
    ASSERT_TRUE(read.has_value()) << read.error().text;
    EXPECT_EQ(read->result, 6);
}

TEST(RecoveryWorker, RefusedJobsGetNoReply) {
    auto good = encode_job(list_job("/tmp")).value();
    auto with = [&](std::size_t at, std::uint8_t b) {
        auto f = good;
        f[at] = b;
        return f;
    };
    auto trailing = good;
    trailing.push_back(0);
    auto zero_id = good;
    // The id fills bytes 8 to 15, after the magic and the version.
    std::fill(zero_id.begin() + 8, zero_id.begin() + 16, 0);
    auto odd = good;
    odd[17] = 3;  // path field of 3 bytes
    // 21 bytes of header and the 3 announced: length and frame agree, so only the odd count is
    // wrong for UTF-16.
    odd.resize(24);
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"16 bytes", Bytes(good.begin(), good.begin() + 16)},
        {"another magic", with(3, 'S')},
        {"version 2", with(4, 2)},
        {"action 2", with(16, 2)},
        {"id 0", zero_id},
        {"a byte past the folder", trailing},
        {"an odd path field", odd},
    };
    for (const auto& c : cases) {
        // Each frame is refused twice over, by answer called here and by the program, which ends
        // without a reply.
        EXPECT_FALSE(answer(c.frame).has_value()) << c.name;
        EXPECT_EQ(exchange(c.frame), std::unexpected(std::uint8_t{7})) << c.name;
    }
}

TEST(RecoveryWorker, ListsAndDeletesAsTheRealProgram) {
    tavrinel_testing::TempDir dir;
    const fs::path store = dir.path() / "recovery";
    // The store folder does not exist yet; that is an empty listing, not a failure.
    auto empty = exchange(encode_job(list_job(store)).value());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->size(), 22u);
    EXPECT_EQ(accept_reply(list_job(store), *empty).value(), (Reply{1, STATUS_DONE, NO_RESULT, {}}));

    hub_test::write_file(dir.path() / "file", "");
    // A plain file in the folder's place still gets a well-formed reply, with the invalid status.
    auto as_file = exchange(encode_job(list_job(dir.path() / "file")).value());
    ASSERT_TRUE(as_file.has_value());
    EXPECT_EQ(accept_reply(list_job(dir.path() / "file"), *as_file).value().status, STATUS_INVALID);

    fs::create_directory(store);
    fs::path copy = hub_test::orphan(store, ".kzx", "Письмо\n/home/u/Письмо.kzx\n");
    auto listed = exchange(encode_job(list_job(store, 3)).value());
    ASSERT_TRUE(listed.has_value());
    auto reply = accept_reply(list_job(store, 3), *listed);
    ASSERT_TRUE(reply.has_value()) << reply.error().text;
    ASSERT_EQ(reply->records.size(), 1u);
    // The record that crossed the process boundary equals one scanned here, so nothing was lost in
    // encoding.
    EXPECT_EQ(reply->records[0], io::scan(store).value()[0]);
    EXPECT_FALSE(accept_reply(list_job(store, 4), *listed).has_value()) << "another id";
    EXPECT_FALSE(accept_reply(list_job(dir.path()), *listed).has_value()) << "another folder";

    auto job = remove_job(store, reply->records[0], 9);
    auto removed = exchange(encode_job(job).value());
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(accept_reply(job, *removed).value().result, 0);
    EXPECT_FALSE(fs::exists(copy));
    // The same job once more: the copy is already gone, which gives result 1 where the deletion
    // gave 0.
    auto again = exchange(encode_job(job).value());
    EXPECT_EQ(accept_reply(job, again.value()).value().result, 1);
}

TEST(RecoveryWorker, KilledDuringADeletion) {
    struct Case {
        const char* step;
        bool copy_left;
        bool sidecar_left;
        std::uint8_t retry;  // the real worker's result for the same record afterwards
    };
    // The copy goes before its sidecar. Killed between the two, the worker leaves a lone sidecar:
    // the scan lists nothing, and the retry returns 1 yet clears the sidecar away.
    const Case cases[] = {
        {"locked", true, true, 0},
        {"copy", false, true, 1},
        {"sidecar", false, false, 1},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        fs::path copy = hub_test::orphan(dir.path(), ".kzx", "T\n");
        // Scanned before the kill, so the retry works from the record of the untouched files.
        Record r = io::scan(dir.path()).value().at(0);
        Job job = remove_job(dir.path(), r);
        auto killed = tavrinel_hub::worker_process::exchange(hub_test::worker(std::string("recovery-kill-") + c.step),
                                                             encode_job(job).value(), FRAME_LIMIT, {}, {});
        EXPECT_FALSE(killed.has_value()) << c.step;
        EXPECT_EQ(fs::exists(copy), c.copy_left) << c.step;
        EXPECT_EQ(fs::exists(io::sidecar_of(copy)), c.sidecar_left) << c.step;
        // The store lock died with the worker; the next listing agrees with the files.
        EXPECT_EQ(io::scan(dir.path()).value().size(), c.copy_left ? 1u : 0u) << c.step;
        auto again = exchange(encode_job(job).value());
        ASSERT_TRUE(again.has_value()) << c.step;
        EXPECT_EQ(accept_reply(job, *again).value().result, c.retry) << c.step;
        EXPECT_FALSE(fs::exists(copy) || fs::exists(io::sidecar_of(copy))) << c.step;
    }
}

TEST(RecoveryWorker, RecordsAndRepliesTheWindowRefuses) {
    tavrinel_testing::TempDir dir;
    hub_test::orphan(dir.path(), ".kzx", "Заголовок\n");
    Record r = io::scan(dir.path()).value().at(0);
    // False if the record cannot be written, cannot be read back for this folder, or leaves bytes
    // unread.
    auto decodes = [&](const Record& x) {
        Bytes frame;
        if (!record(frame, x)) return false;
        Cursor c(frame, 0);
        return c.record(dir.path()).has_value() && c.done();
    };
    EXPECT_TRUE(decodes(r));
    struct Case {
        const char* name;
        void (*change)(Record&);
    };
    // Each change breaks one agreement within a valid record, such as title with first line or
    // path with folder. Nanoseconds must stay below 1,000,000,000.
    const Case cases[] = {
        {"a default label beside a first line", [](Record& x) { x.copy.title = "Документ"; }},
        {"a source the sidecar lacks", [](Record& x) { x.copy.source = "/elsewhere"; }},
        {"a sheets kind for a text name", [](Record& x) { x.copy.kind = io::CopyKind::Sheets; }},
        {"a name that is no copy", [](Record& x) { x.copy.path = x.copy.path.parent_path() / "note.kzx"; }},
        {"a copy of another folder", [](Record& x) { x.copy.path = "/other" / x.copy.path.filename(); }},
        {"a text length beside its version", [](Record& x) { x.description.version.len += 1; }},
        {"nanoseconds of a whole second", [](Record& x) { x.version.modified_nanos = 1'000'000'000; }},
        {"a created nanosecond field too big", [](Record& x) { x.version.created_nanos = 1'000'000'000; }},
    };
    for (const auto& c : cases) {
        // A fresh copy each time, so that changes do not add up.
        Record x = r;
        c.change(x);
        EXPECT_FALSE(decodes(x)) << c.name;
    }
    Job job = remove_job(dir.path(), r);
    auto ok = hub_test::python_bytes("sys.stdout.buffer.write(b'ZQHV' + struct.pack('<IQBBB', 1, 2, 0, 1, 0))\n");
    EXPECT_TRUE(accept_reply(job, ok).has_value());
    auto with = [&](std::size_t at, std::uint8_t b) {
        auto f = ok;
        f[at] = b;
        return f;
    };
    auto twenty = ok;
    twenty.push_back(0);
    const std::pair<const char*, Bytes> replies[] = {
        {"result 7", with(18, 7)},
        {"20 bytes", twenty},
        {"a failure with a result", with(16, 1)},
        {"status 2", with(16, 2)},
        {"a listing's action", with(17, 0)},
        {"another id", with(8, 3)},
    };
    for (const auto& [name, frame] : replies) EXPECT_FALSE(accept_reply(job, frame).has_value()) << name;
    // The accepted form of a failure: status 1 with NO_RESULT. The same status beside result 0 was
    // refused above.
    auto failed = with(16, 1);
    failed[18] = NO_RESULT;
    EXPECT_EQ(accept_reply(job, failed).value().status, STATUS_FAILED);
}

}  // namespace TAVRINEL_FILE_LOCAL
