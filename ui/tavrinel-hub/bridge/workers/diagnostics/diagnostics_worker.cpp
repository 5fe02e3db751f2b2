/*
 * Holds both ends of the exchange between the view and its worker process, and the worker's own
 * jobs. encode_job writes a job frame; worker_main reads one, answer decodes and runs it, and
 * encode_reply writes the result, which accept_reply checks against the job that was sent. Both
 * kinds of frame open with the header, the id and one byte for the kind or code. Cursor must read
 * the fields in the order the put functions write them, so a change on one side needs the same
 * change on the other.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"

#include <unistd.h>

#include <cerrno>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::diagnostics_worker {

namespace {

namespace d = diagnostics;

// Eight header bytes, then an eight-byte id from 8 to 15, then the kind or code at 16; a job's
// path length starts at 17.
constexpr std::size_t ID_AT = 8;
constexpr std::size_t KIND_AT = 16;
constexpr std::size_t PATH_AT = 17;
// A four-byte length and 64 hexadecimal digits: 4 + 64 = 68.
constexpr std::size_t DIGEST_FIELD = 68;
// The snapshot's own field caps as the reader holds them.
constexpr std::uint32_t MAX_DIGEST_TEXT = 64;
constexpr std::uint32_t MAX_VERSION_TEXT = 32;
constexpr std::uint32_t MAX_COMMIT_TEXT = 40;
constexpr std::uint32_t MAX_TARGET_TEXT = 40;

Error bad() {
    return d::invalid_package();
}

// Run after bytes are appended: the buffer may pass the limit for a moment, but the error keeps
// such a frame from being returned.
std::expected<void, Error> fits(const std::vector<std::uint8_t>& out) {
    if (out.size() > FRAME_LIMIT) return std::unexpected(bad());
    return {};
}

// A four-byte length, then the bytes with no terminator; Cursor::text reads this form back.
std::expected<void, Error> put_text(std::vector<std::uint8_t>& out, std::string_view text) {
    if (text.size() > MAX_TEXT) return std::unexpected(bad());
    frames::put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return fits(out);
}

std::string digest_of(std::span<const std::uint8_t> bytes) {
    return d::hex(tavrinel_cipher::sha256::sha256(bytes));
}

std::vector<std::uint8_t> head(std::uint64_t id) {
    std::vector<std::uint8_t> out;
    frames::put_header(out, LETTER, VERSION);
    frames::put_u64(out, id);
    return out;
}

std::uint8_t save(const Job& job, const d::SaveHook& after) {
    auto package = job.snapshot.archive(job.include_events);
    // 255 stands for a package that cannot be built. It is never sent: answer turns it into an
    // error, so no reply frame is written.
    if (!package) return 255;
    // Compared before the disk is touched, so a package other than the one previewed is not
    // written.
    if (digest_of(*package) != job.expected_sha256) return CODE_CHANGED;
    auto saved = d::save_new(job.path, *package, job.id, after);
    // A taken path gets its own code because the user can solve it with a new name.
    if (!saved) return saved.error().os_code == EEXIST ? CODE_EXISTS : CODE_WRITE_FAILED;
    auto same = d::verify_saved(job.path, *package);
    // save_new has already succeeded here, so a failed or unequal read-back is an unknown result
    // and not a write failure; the view then asks for a verify.
    if (!same || !*same) return CODE_UNKNOWN;
    return *saved ? CODE_SAVED_DURABLE : CODE_SAVED;
}

std::uint8_t verify(const Job& job) {
    // The digest must be the one of the package on screen; a job that says otherwise is stale.
    auto package = job.snapshot.archive(job.include_events);
    if (!package) return 255;
    if (digest_of(*package) != job.expected_sha256) return CODE_CHANGED;
    // One byte above the largest package, so that an oversized file shows by its length and is
    // reported as different.
    auto read = d::read_capped(job.path, d::MAX_PACKAGE_BYTES + 1);
    if (!read) return read.error().os_code == ENOENT ? CODE_NOT_FOUND : CODE_READ_FAILED;
    if (read->size() > d::MAX_PACKAGE_BYTES) return CODE_DIFFERENT;
    return digest_of(*read) == job.expected_sha256 ? CODE_EQUAL : CODE_DIFFERENT;
}

}  // namespace

// Ties each code to the jobs that can produce it, so a reply meant for one kind of job is not
// taken for another.
bool accepted_for(JobKind kind, std::uint8_t code) {
    switch (kind) {
        case JobKind::Prepare:
            return code == CODE_PREPARED || code == CODE_READ_FAILED;
        case JobKind::Save:
            // The range goes by number and takes in each code from CODE_EXISTS to CODE_UNKNOWN, so
            // renumbering the codes changes what a save accepts.
            return code == CODE_SAVED_DURABLE || code == CODE_SAVED || (code >= CODE_EXISTS && code <= CODE_UNKNOWN) ||
                   code == CODE_CHANGED;
        case JobKind::Verify:
            return code == CODE_EQUAL || code == CODE_DIFFERENT || code == CODE_READ_FAILED || code == CODE_NOT_FOUND ||
                   code == CODE_CHANGED;
    }
    return false;
}

// The length is checked against the limit before any bytes are taken, and text that is not valid
// UTF-8 fails the whole frame.
std::expected<std::string, Error> Cursor::text(std::uint32_t limit) {
    TAVRINEL_LET(n, count(limit));
    TAVRINEL_LET(b, take(n));
    std::string out(b.begin(), b.end());
    if (!tavrinel_unicode::utf::valid_utf8(out)) return std::unexpected(invalid());
    return out;
}

std::expected<std::optional<Release>, Error> Cursor::version() {
    TAVRINEL_LET(tag, u8());
    if (tag == 0) return std::optional<Release>{};
    // Only tags 0 and 1 exist, so a version has one encoding and a misplaced read is likely to be
    // noticed here.
    if (tag != 1) return std::unexpected(invalid());
    Release r{};
    for (auto& n : r) TAVRINEL_TRY_SET(n, u32());
    return std::optional<Release>{r};
}

std::expected<d::RuntimeMetadata, Error> Cursor::runtime() {
    d::RuntimeMetadata m;
    TAVRINEL_TRY_SET(m.collector_target, u8());
    TAVRINEL_TRY_SET(m.compiler_channel, u8());
    TAVRINEL_TRY_SET(m.compiler_release, version());
    TAVRINEL_TRY_SET(m.os_version_kind, u8());
    TAVRINEL_TRY_SET(m.os_version, version());
    // The fields can each be readable and still contradict one another, so they are checked
    // together at the end.
    if (!m.consistent()) return std::unexpected(invalid());
    return m;
}

std::expected<Snapshot, Error> Cursor::snapshot() {
    Snapshot s;
    TAVRINEL_TRY_SET(s.hub_collector_binary_sha256, text(MAX_DIGEST_TEXT));
    TAVRINEL_LET(state, u8());
    // Checked before the cast, so that no value outside the enumerators gets into the snapshot.
    if (state > static_cast<std::uint8_t>(d::PackagingClaim::MatchingUnsigned)) return std::unexpected(invalid());
    s.packaging_claim = static_cast<d::PackagingClaim>(state);
    // No separate flag marks the claim: its four texts follow only this state. put_snapshot goes
    // by build_claim instead, so state and claim must be set together or every later field is read
    // from the wrong place.
    if (s.packaging_claim == d::PackagingClaim::MatchingUnsigned) {
        d::BuildClaim c;
        TAVRINEL_TRY_SET(c.version, text(MAX_VERSION_TEXT));
        TAVRINEL_TRY_SET(c.source_commit, text(MAX_COMMIT_TEXT));
        TAVRINEL_TRY_SET(c.source_tree_sha256, text(MAX_DIGEST_TEXT));
        TAVRINEL_TRY_SET(c.target, text(MAX_TARGET_TEXT));
        s.build_claim = std::move(c);
    }
    TAVRINEL_TRY_SET(s.dropped_before_snapshot, number());
    TAVRINEL_LET(n, count(d::MAX_EVENTS));
    TAVRINEL_LET(codes, take(n));
    // One unknown code rejects the snapshot; codes are not skipped, as that would alter the
    // history.
    for (std::uint8_t e : codes)
        if (!d::event_of(e)) return std::unexpected(invalid());
    s.events.assign(codes.begin(), codes.end());
    TAVRINEL_TRY_SET(s.runtime, runtime());
    // The same check runs in put_snapshot, so sender and receiver hold a snapshot to the same
    // rules.
    TAVRINEL_TRY(s.validate());
    return s;
}

// A tag byte of 1 and the numbers, or a lone 0 for none, as Cursor::version expects.
void put_version(std::vector<std::uint8_t>& out, const std::optional<Release>& version) {
    out.push_back(version ? 1 : 0);
    if (version)
        for (auto n : *version) frames::put_u32(out, n);
}

std::expected<void, Error> put_snapshot(std::vector<std::uint8_t>& out, const Snapshot& s) {
    TAVRINEL_TRY(s.validate());
    TAVRINEL_TRY(put_text(out, s.hub_collector_binary_sha256));
    out.push_back(static_cast<std::uint8_t>(s.packaging_claim));
    if (s.build_claim) {
        TAVRINEL_TRY(put_text(out, s.build_claim->version));
        TAVRINEL_TRY(put_text(out, s.build_claim->source_commit));
        TAVRINEL_TRY(put_text(out, s.build_claim->source_tree_sha256));
        TAVRINEL_TRY(put_text(out, s.build_claim->target));
    }
    frames::put_u64(out, s.dropped_before_snapshot);
    frames::put_u32(out, static_cast<std::uint32_t>(s.events.size()));
    out.insert(out.end(), s.events.begin(), s.events.end());
    out.push_back(s.runtime.collector_target);
    out.push_back(s.runtime.compiler_channel);
    put_version(out, s.runtime.compiler_release);
    out.push_back(s.runtime.os_version_kind);
    put_version(out, s.runtime.os_version);
    return fits(out);
}

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job) {
    // Id 0 is reserved as invalid. A prepare must have no path, while a save or verify needs an
    // absolute one, so the result does not depend on the worker's current directory.
    if (job.id == 0 || (job.kind != JobKind::Prepare && !job.path.is_absolute()) ||
        (job.kind == JobKind::Prepare && !job.path.empty()))
        return std::unexpected(bad());
    auto out = head(job.id);
    out.push_back(static_cast<std::uint8_t>(job.kind));
    auto path = content_worker::native_bytes(job.path);
    // The 4 is the path's own length field, counted before it is written.
    if (path.size() > frames::MAX_PATH_BYTES || out.size() + 4 + path.size() > FRAME_LIMIT)
        return std::unexpected(bad());
    frames::put_u32(out, static_cast<std::uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(job.include_events ? 1 : 0);
    TAVRINEL_TRY(put_snapshot(out, job.snapshot));
    // Leaves room for the last field: the frame may hold at most FRAME_LIMIT - 68 bytes here, so
    // adding the digest can fill it exactly but not overrun it.
    if (!d::is_hex(job.expected_sha256, 64) || out.size() > FRAME_LIMIT - DIGEST_FIELD) return std::unexpected(bad());
    TAVRINEL_TRY(put_text(out, job.expected_sha256));
    return out;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(std::uint64_t id, std::uint8_t code,
                                                             const std::optional<Snapshot>& snapshot) {
    // A snapshot goes with CODE_PREPARED and with no other code; either one without the other is
    // refused.
    if ((code == CODE_PREPARED) != snapshot.has_value() || code > CODE_CHANGED) return std::unexpected(bad());
    auto out = head(id);
    out.push_back(code);
    if (snapshot) TAVRINEL_TRY(put_snapshot(out, *snapshot));
    return out;
}

std::expected<Reply, Error> accept_reply(const Job& job, std::span<const std::uint8_t> frame) {
    // The length test must come first, because the id and code are then read at fixed offsets.
    if (frame.size() < REPLY_HEAD || !frames::has_header(frame, LETTER, VERSION)) return std::unexpected(bad());
    Reply reply;
    reply.id = tavrinel_base::load_le64(frame.data() + ID_AT);
    reply.code = frame[KIND_AT];
    if (reply.code > CODE_CHANGED || !accepted_for(job.kind, reply.code) || reply.id == 0)
        return std::unexpected(bad());
    if (reply.code == CODE_PREPARED) {
        Cursor c(frame, REPLY_HEAD);
        TAVRINEL_TRY_SET(reply.snapshot, c.snapshot());
        // The snapshot must use up the frame to its last byte; a reply with any other code must
        // end right after the code.
        if (!c.done()) return std::unexpected(bad());
    } else if (frame.size() != REPLY_HEAD) {
        return std::unexpected(bad());
    }
    // Ties the reply to this very job, so a well-formed answer to an earlier one is refused.
    if (reply.id != job.id) return std::unexpected(bad());
    return reply;
}

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame) {
    // At least 17 bytes are needed before the id and kind can be read at their offsets.
    if (frame.size() < PATH_AT || frame.size() > FRAME_LIMIT || !frames::has_header(frame, LETTER, VERSION))
        return std::unexpected(bad());
    Job job;
    job.id = tavrinel_base::load_le64(frame.data() + ID_AT);
    std::uint8_t kind = frame[KIND_AT];
    if (kind > static_cast<std::uint8_t>(JobKind::Verify)) return std::unexpected(bad());
    job.kind = static_cast<JobKind>(kind);
    Cursor c(frame, PATH_AT);
    TAVRINEL_LET(n, c.count(frames::MAX_PATH_BYTES));
    TAVRINEL_LET(units, c.take(n));
    auto path = content_worker::native_path({units.begin(), units.end()});
    if (!path) return std::unexpected(bad());
    job.path = std::move(*path);
    TAVRINEL_LET(events, c.u8());
    // Only 0 and 1 are taken, the two values encode_job writes.
    if (events > 1) return std::unexpected(bad());
    job.include_events = events == 1;
    TAVRINEL_TRY_SET(job.snapshot, c.snapshot());
    TAVRINEL_TRY_SET(job.expected_sha256, c.text(MAX_DIGEST_TEXT));
    if (!d::is_hex(job.expected_sha256, 64) || !c.done() || job.id == 0) return std::unexpected(bad());
    // The same path rule as in encode_job, applied again because the worker goes by the frame
    // alone.
    if (job.kind == JobKind::Prepare ? !job.path.empty() : !job.path.is_absolute()) return std::unexpected(bad());
    return job;
}

std::expected<std::vector<std::uint8_t>, Error> answer(std::span<const std::uint8_t> frame,
                                                       const std::filesystem::path& executable,
                                                       const d::SaveHook& after) {
    TAVRINEL_LET(job, decode_job(frame));
    // Stands for a prepare whose collection fails, which is then a normal reply with a code and no
    // snapshot; save and verify overwrite it.
    std::uint8_t code = CODE_READ_FAILED;
    std::optional<Snapshot> collected;
    switch (job.kind) {
        case JobKind::Prepare: {
            // Only the dropped count and the events are used from the sent snapshot; the collected
            // one takes its place in the reply.
            auto got = d::collect(executable, job.snapshot.dropped_before_snapshot, job.snapshot.events);
            if (got) {
                code = CODE_PREPARED;
                collected = std::move(*got);
            }
            break;
        }
        case JobKind::Save:
            code = save(job, after);
            if (code == 255) return std::unexpected(bad());
            break;
        case JobKind::Verify:
            code = verify(job);
            if (code == 255) return std::unexpected(bad());
            break;
    }
    return encode_reply(job.id, code, collected);
}

// Serves a single job: one frame in, at most one out. On any failure it returns false, and no
// error reply is sent in its place.
bool worker_main() {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    std::error_code ec;
    // The link names the file of the running program, which collect needs to describe this binary.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    auto reply = answer(*frame, executable);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::diagnostics_worker
