// The test program's main: one of the test workers when started with a
// "--test-" switch alone, GoogleTest otherwise.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dictionary_hooks.h"
#include "settings_hooks.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"
#include "tavrinel-hub/bridge/workers/documents/content_extract.h"
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"
#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"
#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "testing/fuzz_replay.h"
#include "workers.h"

// Lets one executable play both sides of the worker tests: started with a lone "--test-<mode>"
// argument it behaves as a worker, well-behaved or broken in one chosen way, and otherwise it runs
// the tests. A worker takes its job as a frame, answers on descriptor 1 and ends with an exit
// status, and the mode decides which of these steps goes wrong. Real workers are also run here,
// slowed down or stopped at a step. What a test can't learn from the reply, such as a process
// number, goes through the note file.
extern char** environ;

namespace {

using tavrinel_hub::worker_process::read_frame;
using tavrinel_hub::worker_process::write_frame;

constexpr std::uint32_t JOB_LIMIT = 1 << 20;
constexpr std::uint32_t SMALL_JOB_LIMIT = 16;
constexpr std::size_t BIG_MEMORY = 600u << 20;

// Appends, so several notes of a run add up, and closes the file before returning, so the line is
// already there if the worker is killed next. Without the variable it does nothing.
void note(const std::string& text) {
    if (const char* path = std::getenv(hub_test::NOTE_VARIABLE)) {
        std::ofstream out(path, std::ios::app);
        out << text << "\n";
    }
}

[[noreturn]] void forever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Puts bytes on the output with no length in front, for replies that break the framing. A short
// write is continued; an error ends the loop silently, since the reader may be gone already.
void raw(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(1, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A sleeper of this worker's, its number noted.
void start_sleeper(bool keep_output) {
    pid_t pid = ::fork();
    // The child must not return from here, or it would run on through the mode's code as a second
    // worker. Whether it keeps descriptor 1 decides if a reader of the pipe sees its end once the
    // worker itself is gone.
    if (pid == 0) {
        if (!keep_output) ::close(1);
        forever();
    }
    note("sleeper " + std::to_string(pid));
}

int broker_ok(const std::vector<std::uint8_t>& job_bytes) {
    namespace bw = tavrinel_hub::broker_worker;
    auto job = bw::decode_request(job_bytes);
    if (!job) return 1;
    // The count covers all the job's actions, while rows are added for Touch actions alone: a job
    // of three actions with two touches gives a count of 3 and two rows.
    bw::Reply reply{{}, job->id, static_cast<std::uint32_t>(job->actions.size()), bw::ReplyStatus::Ok};
    for (const auto& a : job->actions)
        if (auto* t = std::get_if<bw::action::Touch>(&a)) reply.rows.push_back(t->recent);
    auto payload = bw::encode_reply(reply);
    if (!payload) return 1;
    return write_frame(*payload) ? 0 : 1;
}

// A folder worker's reply to the job: one document in the job's folder,
// spoilt as the variant asks.
int folder_reply(const std::vector<std::uint8_t>& job, const std::string& variant) {
    namespace frames = tavrinel_hub::frames;
    // Guards the fixed offsets below: the id takes bytes 8 to 15 and the cursor starts at 16, so a
    // shorter job ends with status 1 before anything is read.
    if (job.size() < 20) return 1;
    std::uint64_t id = tavrinel_base::load_le64(job.data() + 8);
    frames::Cursor c(job, 16, "job");
    auto folder = c.path();
    if (!folder) return 1;
    if (variant == "late") std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'F', 1);
    frames::put_u64(out, variant == "other-id" ? id + 1 : id);
    out.push_back(0);
    frames::put_u32(out, 1);
    (void)frames::put_path(out, *folder / "a.docx", 1 << 21, "reply");
    out.push_back(1);
    frames::put_u64(out, 1'700'000'000);
    frames::put_u64(out, 42);
    // The payload is changed before write_frame gets it, so the fault lies in the content, one
    // byte too many or too few, and not in the framing.
    if (variant == "plus1") out.push_back(0);
    if (variant == "minus1") out.pop_back();
    // Announces the whole payload but sends half, then dies without an exit status of its own: for
    // 60 bytes the head says 60 and 30 follow.
    if (variant == "die") {
        std::uint8_t head[4];
        tavrinel_base::store_le32(head, static_cast<std::uint32_t>(out.size()));
        raw(head, 4);
        raw(out.data(), out.size() / 2);
        ::kill(::getpid(), SIGKILL);
    }
    return write_frame(out) ? 0 : 1;
}

// A catalogue worker's reply: one template in the first root, its digest
// filled with the request number's low byte; "late" answers after 300 ms,
// "limit" with status 3.
int catalog_reply(const std::vector<std::uint8_t>& job, const std::string& variant) {
    namespace tc = tavrinel_hub::template_catalog_worker;
    auto decoded = tc::decode_job(job);
    if (!decoded) return 1;
    if (variant == "late") std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tc::Reply reply{{}, decoded->id, variant == "limit" ? tc::STATUS_LIMIT : tc::STATUS_DONE};
    // A job without roots still gets a finished reply, with no entries in it.
    if (variant != "limit" && !decoded->roots.empty()) {
        tavrinel_hub::template_catalog::Entry e;
        e.root = decoded->roots[0];
        e.path = e.root.path / "a.dotx";
        e.format = 1;
        e.texts = {"Шаблон " + std::to_string(decoded->id), "Переписка", "ru-RU", "", "", ""};
        // Ties the entry to its request, so a test can tell replies apart: request 300 fills the
        // digest with 44, as 300 - 256 = 44.
        e.digest.fill(static_cast<std::uint8_t>(decoded->id));
        reply.snapshot.entries.push_back(e);
    }
    auto out = tc::encode_reply(reply, decoded->roots);
    return out && write_frame(*out) ? 0 : 1;
}

// The result becomes the exit status. Modes tested above read_frame run without a job taken here;
// a new mode that needs the job belongs below it.
int serve(const std::string& mode) {
    if (mode == "noise") {
        // A megabyte of output before anything that looks like a frame.
        std::vector<std::uint8_t> junk(1 << 20, 0xFF);
        // Read as a little-endian length, the first four bytes would claim 4,294,967,295.
        raw(junk.data(), junk.size());
        return 0;
    }
    if (mode == "preview-no-parser" || mode == "content-no-parser") {
        // The real worker over a kernel whose parse worker cannot start.
        auto spec = tavrinel_ffi::sandbox::worker_spec("/nonexistent/tavrinel-parse-worker");
        // Has to come before worker_main, so that the spec with the missing program is in place
        // when the worker starts its work.
        tavrinel_ffi::sandbox::enable(std::move(spec));
        bool done = mode == "preview-no-parser" ? tavrinel_hub::preview::worker_main()
                                                : tavrinel_hub::content_worker::worker_main();
        return done ? 0 : 1;
    }
    if (mode == "settings-slow") {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return tavrinel_hub::settings_worker::worker_main() ? 0 : 1;
    }
    if (mode == "settings-stop") {
        // Noted before serving, because the platform may stop this process with SIGSTOP in the
        // middle of a write, and the test then needs the number to kill it.
        note("worker " + std::to_string(::getpid()));
        hub_test::StoppingPlatform platform;
        return tavrinel_hub::settings_worker::serve(platform) ? 0 : 1;
    }
    if (mode == "recents-stop") {
        note("worker " + std::to_string(::getpid()));
        hub_test::StoppingPlatform platform;
        return tavrinel_hub::recents_worker::serve(platform) ? 0 : 1;
    }
    if (mode == "recents-slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return tavrinel_hub::recents_worker::serve(tavrinel_file_platform::default_platform()) ? 0 : 1;
    }
    // These two take their file, name and duration from the environment and return their own
    // statuses, such as 2 for a missing variable.
    if (mode == "settings-writer") return hub_test::settings_writer();
    if (mode == "settings-editor") return hub_test::settings_editor();
    if (mode == "no-read") {
        // Answers before the job has been taken, then is gone.
        return write_frame(bytes("early")) ? 0 : 1;
    }
    if (mode == "claim-4g") {
        // A length of 4,294,967,295 with four bytes behind it, so a reader that trusts the head
        // would reserve or await far too much.
        std::uint8_t head[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        raw(head, 4);
        raw("tiny", 4);
        return 0;
    }
    // From here on the job is in hand. A frame that can't be read, for instance one over the small
    // limit, leaves its error text in the note and ends with status 1.
    auto job = read_frame(mode == "small" ? SMALL_JOB_LIMIT : JOB_LIMIT);
    if (!job) {
        note(job.error().text);
        return 1;
    }
    if (mode == "echo" || mode == "small") return write_frame(*job) ? 0 : 1;
    if (mode == "dictionary-garbage") {
        // A full-sized reply of noise.
        std::vector<std::uint8_t> noise(1 << 20);
        // A xorshift generator with a fixed start, so the noise is the same in each run. The start
        // must not be zero, which would yield zeros for ever.
        std::uint32_t x = 2463534242u;
        for (auto& b : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::uint8_t>(x);
        }
        return write_frame(noise) ? 0 : 1;
    }
    if (mode.starts_with("dictionary-kill:")) return hub_test::dictionary_killed(mode.substr(16), *job);
    if (mode.starts_with("recovery-kill-")) {
        // The recovery worker, killed right after the named step of a deletion.
        std::string step = mode.substr(14);
        // The callback gets the name of each step reported and kills the process on a match, so no
        // cleanup runs. If no step matches, the ordinary reply is sent.
        auto reply = tavrinel_hub::recovery_worker::answer(*job, [&](std::string_view at) {
            if (at == step) ::kill(::getpid(), SIGKILL);
        });
        return reply && write_frame(*reply) ? 0 : 1;
    }
    if (mode.starts_with("support-kill-")) {
        // The diagnostics worker, killed right after the named step of a save.
        std::string step = mode.substr(13);
        auto reply = tavrinel_hub::diagnostics_worker::answer(*job, hub_test::self_exe(), [&](std::string_view at) {
            if (at == step) ::kill(::getpid(), SIGKILL);
        });
        return reply && write_frame(*reply) ? 0 : 1;
    }
    if (mode == "support-sleep-save") {
        // The diagnostics worker over the built program, which never ends a save.
        if (job->size() > 16 && (*job)[16] == 1) forever();
        auto reply = tavrinel_hub::diagnostics_worker::answer(*job, TAVRINEL_HUB_PROGRAM);
        return reply && write_frame(*reply) ? 0 : 1;
    }
    if (mode == "silent") return 0;
    // A complete reply followed by a failing status, so the two disagree.
    if (mode == "exit1") {
        (void)write_frame(*job);
        return 1;
    }
    if (mode == "trailing") {
        (void)write_frame(*job);
        raw("+", 1);
        return 0;
    }
    if (mode == "sized") {
        // The job names the reply's length.
        std::uint32_t n = job->size() >= 4 ? tavrinel_base::load_le32(job->data()) : 0;
        return write_frame(std::vector<std::uint8_t>(n, 'r')) ? 0 : 1;
    }
    if (mode == "sleep") forever();
    // SIGTERM has no effect here, so ending this worker takes a signal that can't be ignored, such
    // as SIGKILL.
    if (mode == "ignore-term") {
        ::signal(SIGTERM, SIG_IGN);
        forever();
    }
    if (mode == "reply-then-sleep") {
        (void)write_frame(*job);
        ::close(1);
        forever();
    }
    if (mode == "close-and-run") {
        ::close(1);
        forever();
    }
    // Leaves two processes running: killing the worker's number alone would not end the sleeper.
    if (mode == "fork-sleeper") {
        start_sleeper(false);
        forever();
    }
    if (mode == "hold-pipe") {
        (void)write_frame(*job);
        // The sleeper inherits the output, so the pipe stays open after this worker has exited
        // with 0, and a reader waiting for its end would hang.
        start_sleeper(true);
        return 0;
    }
    if (mode == "past-length") {
        std::uint8_t head[4];
        // The head says 4, so "1234" is the payload and "5678" lies past it.
        tavrinel_base::store_le32(head, 4);
        raw(head, 4);
        raw("12345678", 8);
        return 0;
    }
    if (mode == "allocate") {
        std::vector<void*> blocks;
        for (std::size_t done = 0; done < BIG_MEMORY; done += 1 << 20) {
            void* b = std::malloc(1 << 20);
            if (!b) return 3;
            // Writing to each block makes the system back it with real memory; untouched blocks
            // might only be reserved. Where an allocation is refused, status 3 sets that apart
            // from a failed write.
            std::memset(b, 1, 1 << 20);
            blocks.push_back(b);
        }
        return write_frame(bytes("allocated")) ? 0 : 1;
    }
    if (mode == "limits") {
        // What the program found on its first look: its limits, then its
        // environment, then its folder.
        std::string seen = hub_test::read_file("/proc/self/limits") + "--\n";
        for (char** e = environ; *e; ++e) seen += std::string(*e) + "\n";
        seen += "--\n" + std::filesystem::current_path().string() + "\n";
        return write_frame(bytes(seen)) ? 0 : 1;
    }
    if (mode == "broker-ok") return broker_ok(*job);
    if (mode.starts_with("folder-")) return folder_reply(*job, mode.substr(7));
    if (mode.starts_with("catalog-")) return catalog_reply(*job, mode.substr(8));
    if (mode == "broker-sleep") {
        note("worker " + std::to_string(::getpid()));
        forever();
    }
    // A mode no branch knows, reached after its job was read.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // "--test-folder-late" becomes serve("folder-late"), which calls folder_reply with "late".
    // With a further argument the switch is not taken as a worker's.
    if (argc == 2 && std::strncmp(argv[1], "--test-", 7) == 0) return serve(argv[1] + 7);
    // Asked before InitGoogleTest, which removes the flags it recognises from argv, so the replay
    // check sees the arguments unchanged.
    if (int status = 0; tavrinel_testing::fuzz_replay_asked(argc, argv, status)) return status;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
