/*
 * Packs recovery jobs and replies into size-limited binary frames and unpacks them again, serving
 * both the window's side and the worker process. The window's side builds a frame with encode_job
 * and later hands the reply, with the same job, to accept_reply; the worker's side runs
 * worker_main once, which passes the frame it read to answer and writes what comes back. Records
 * travel both ways, so the free functions `record` and `version` must write their fields in the
 * order the Cursor methods read them. No state is kept between calls.
 */
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"

#include <set>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recovery_worker {

namespace {

// Byte offsets into a frame. The id fills bytes 8 to 15 in both directions; a job then has its
// action at 16 and its folder from 17, while a reply has its status at 16, its action at 17 and
// its body from 18.
constexpr std::size_t ID_AT = 8;
constexpr std::size_t JOB_ACTION_AT = 16;
constexpr std::size_t JOB_FOLDER_AT = 17;
constexpr std::size_t STATUS_AT = 16;
constexpr std::size_t REPLY_ACTION_AT = 17;
constexpr std::size_t REPLY_BODY_AT = 18;
// The 18 bytes before the body plus one result byte.
constexpr std::size_t DELETE_REPLY_SIZE = 19;
constexpr std::uint32_t NANOS = 1'000'000'000;

using Tag = recovery_io::Description::Tag;

// Measured after the append, so `out` may already be over the limit when this fails; the callers
// pass the error on and the frame is dropped.
std::expected<void, Error> fits(const std::vector<std::uint8_t>& out) {
    if (out.size() > FRAME_LIMIT) return std::unexpected(invalid());
    return {};
}

std::vector<std::uint8_t> head(std::uint64_t id) {
    std::vector<std::uint8_t> out;
    frames::put_header(out, LETTER, VERSION);
    frames::put_u64(out, id);
    return out;
}

}  // namespace

Error invalid() {
    return error(ErrorKind::Other, TEXT_INVALID);
}

std::expected<void, Error> path(std::vector<std::uint8_t>& out, const std::filesystem::path& p) {
    if (!frames::put_path(out, p, FRAME_LIMIT, TEXT_INVALID)) return std::unexpected(invalid());
    return {};
}

// The size is bounded before it is narrowed to the u32 length prefix.
std::expected<void, Error> bytes(std::vector<std::uint8_t>& out, std::string_view b) {
    if (b.size() > recovery_io::MAX_SIDECAR_BYTES) return std::unexpected(invalid());
    frames::put_u32(out, static_cast<std::uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
    return fits(out);
}

// Adds 52 bytes: two u64, one u32 for modified_nanos, then four more u64 (16 + 4 + 32). There is
// no limit check here; the one that closes `record` covers these bytes.
void version(std::vector<std::uint8_t>& out, const recovery_io::Version& v) {
    frames::put_u64(out, v.len);
    frames::put_u64(out, v.modified_secs);
    frames::put_u32(out, v.modified_nanos);
    frames::put_u64(out, v.reserved_a);
    frames::put_u64(out, v.reserved_b);
    frames::put_u64(out, v.created);
    frames::put_u64(out, v.created_nanos);
}

// On an error the bytes appended so far stay in `out`, so a caller must give up the whole frame,
// not just this record.
std::expected<void, Error> record(std::vector<std::uint8_t>& out, const Record& r) {
    TAVRINEL_TRY(path(out, r.copy.path));
    auto k = static_cast<std::uint8_t>(r.copy.kind);
    if (k > 1 || r.copy.title.empty() || r.copy.title.size() > recovery_io::MAX_TITLE_BYTES)
        return std::unexpected(invalid());
    out.push_back(k);
    TAVRINEL_TRY(bytes(out, r.copy.title));
    // A flag byte tells the reader whether a source path follows.
    out.push_back(r.copy.source ? 1 : 0);
    if (r.copy.source) TAVRINEL_TRY(path(out, *r.copy.source));
    version(out, r.version);
    frames::put_u64(out, r.store.reserved_a);
    frames::put_u64(out, r.store.reserved_b);
    frames::put_u64(out, r.store.store_created);
    out.push_back(static_cast<std::uint8_t>(r.description.tag));
    // Only a Present description carries a version and text; with another tag the record ends at
    // the tag byte.
    if (r.description.tag == Tag::Present) {
        version(out, r.description.version);
        TAVRINEL_TRY(bytes(out, r.description.text));
    }
    return fits(out);
}

std::expected<recovery_io::Version, Error> Cursor::version() {
    recovery_io::Version v;
    TAVRINEL_TRY_SET(v.len, number());
    TAVRINEL_TRY_SET(v.modified_secs, number());
    TAVRINEL_TRY_SET(v.modified_nanos, u32());
    TAVRINEL_TRY_SET(v.reserved_a, number());
    TAVRINEL_TRY_SET(v.reserved_b, number());
    TAVRINEL_TRY_SET(v.created, number());
    TAVRINEL_TRY_SET(v.created_nanos, number());
    // A nanosecond part must stay below a whole second: 999999999 passes, 1000000000 is refused.
    if (v.modified_nanos >= NANOS || v.created_nanos >= NANOS) return std::unexpected(invalid());
    return v;
}

std::expected<Record, Error> Cursor::record(const std::filesystem::path& folder) {
    Record r;
    TAVRINEL_TRY_SET(r.copy.path, path());
    // The kind is worked out from the path, and the byte sent for it below has to agree. The
    // folder test compares paths as written, without touching the disk: with folder `/a`, a copy
    // at `/a/b/x` has the parent `/a/b` and is refused.
    auto named = recovery_io::kind_of(r.copy.path);
    if (!named || r.copy.path.parent_path() != folder) return std::unexpected(invalid());
    TAVRINEL_LET(k, u8());
    if (k > 1 || static_cast<recovery_io::CopyKind>(k) != *named) return std::unexpected(invalid());
    r.copy.kind = *named;
    TAVRINEL_TRY_SET(r.copy.title, text(recovery_io::MAX_TITLE_BYTES, false));
    if (r.copy.title.empty()) return std::unexpected(invalid());
    TAVRINEL_LET(flag, u8());
    if (flag > 1) return std::unexpected(invalid());
    if (flag == 1) TAVRINEL_TRY_SET(r.copy.source, path());
    TAVRINEL_TRY_SET(r.version, version());
    TAVRINEL_TRY_SET(r.store.reserved_a, number());
    TAVRINEL_TRY_SET(r.store.reserved_b, number());
    TAVRINEL_TRY_SET(r.store.store_created, number());
    TAVRINEL_LET(tag, u8());
    // The range is checked before the cast, so the enum holds just 0, 1 or 2.
    if (tag > 2) return std::unexpected(invalid());
    r.description.tag = static_cast<Tag>(tag);
    if (r.description.tag == Tag::Present) {
        TAVRINEL_TRY_SET(r.description.version, version());
        TAVRINEL_TRY_SET(r.description.text, text(recovery_io::MAX_SIDECAR_BYTES, false));
        // The text must be as long as its version says, which refuses a description paired with
        // the version of a different length.
        if (r.description.text.size() != r.description.version.len) return std::unexpected(invalid());
    }
    // Title and source are derived again from the kind and description and must equal those sent,
    // so a frame cannot show a name its description does not give.
    auto shown = recovery_io::display(r.copy.kind, r.description);
    if (!shown || shown->title != r.copy.title || shown->source != r.copy.source) return std::unexpected(invalid());
    // `modified` is not sent on its own; it is filled from the version.
    r.copy.modified = r.version.modified_secs;
    return r;
}

// SidecarKept is taken as the highest Removal value, so adding one above it means moving this
// bound.
std::expected<Removal, Error> decode_delete(std::uint8_t result) {
    if (result > static_cast<std::uint8_t>(Removal::SidecarKept)) return std::unexpected(invalid());
    return static_cast<Removal>(result);
}

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job) {
    // A record must be present exactly when the action is Remove. A List job with a record gives
    // false != true and is refused, as is a Remove without one. Id 0 is refused here because both
    // readers refuse it too.
    if (job.id == 0 || (job.action == Action::Remove) != job.record.has_value()) return std::unexpected(invalid());
    auto out = head(job.id);
    out.push_back(static_cast<std::uint8_t>(job.action));
    TAVRINEL_TRY(path(out, job.folder));
    if (job.record) TAVRINEL_TRY(record(out, *job.record));
    return out;
}

// The job is needed to judge the reply: the action must be echoed, listed copies must lie in the
// job's folder, and the id must match. A well-formed reply to another job fails like a malformed
// one.
std::expected<Reply, Error> accept_reply(const Job& job, std::span<const std::uint8_t> frame) {
    if (frame.size() < REPLY_BODY_AT || frame.size() > FRAME_LIMIT || !frames::has_header(frame, LETTER, VERSION))
        return std::unexpected(invalid());
    Reply reply;
    reply.id = tavrinel_base::load_le64(frame.data() + ID_AT);
    reply.status = frame[STATUS_AT];
    if (reply.status != STATUS_DONE && reply.status != STATUS_FAILED && reply.status != STATUS_INVALID)
        return std::unexpected(invalid());
    if (reply.id == 0 || frame[REPLY_ACTION_AT] != static_cast<std::uint8_t>(job.action))
        return std::unexpected(invalid());
    if (job.action == Action::Remove) {
        if (frame.size() != DELETE_REPLY_SIZE) return std::unexpected(invalid());
        std::uint8_t result = frame[REPLY_BODY_AT];
        // A finished deletion must carry a known Removal value; with another status the byte must
        // be NO_RESULT, so a failure cannot also claim a result.
        if (reply.status == STATUS_DONE)
            TAVRINEL_TRY(decode_delete(result));
        else if (result != NO_RESULT)
            return std::unexpected(invalid());
        reply.result = result;
    } else {
        Cursor c(frame, REPLY_BODY_AT);
        TAVRINEL_LET(n, c.count(recovery_io::MAX_RECORDS));
        // A listing that did not succeed may only carry a count of 0.
        if (reply.status != STATUS_DONE && n != 0) return std::unexpected(invalid());
        std::set<std::filesystem::path> seen;
        for (std::uint32_t i = 0; i < n; ++i) {
            TAVRINEL_LET(r, c.record(job.folder));
            // The same path listed twice spoils the whole reply.
            if (!seen.insert(r.copy.path).second) return std::unexpected(invalid());
            reply.records.push_back(std::move(r));
        }
        if (!c.done()) return std::unexpected(invalid());
    }
    if (reply.id != job.id) return std::unexpected(invalid());
    return reply;
}

std::expected<std::vector<std::uint8_t>, Error> answer(std::span<const std::uint8_t> frame,
                                                       const recovery_io::StepHook& after) {
    // The size check comes first because the id and action are read at fixed offsets with no check
    // of their own.
    if (frame.size() < JOB_FOLDER_AT || frame.size() > FRAME_LIMIT || !frames::has_header(frame, LETTER, VERSION))
        return std::unexpected(invalid());
    std::uint64_t id = tavrinel_base::load_le64(frame.data() + ID_AT);
    std::uint8_t action = frame[JOB_ACTION_AT];
    Cursor c(frame, JOB_FOLDER_AT);
    TAVRINEL_LET(folder, c.path());
    std::optional<Record> target;
    if (action == static_cast<std::uint8_t>(Action::Remove))
        TAVRINEL_TRY_SET(target, c.record(folder));
    else if (action != static_cast<std::uint8_t>(Action::List))
        return std::unexpected(invalid());
    // The frame must be used up to its last byte and have an id before the disk is touched, so a
    // damaged job never removes a copy.
    if (!c.done() || id == 0) return std::unexpected(invalid());
    auto out = head(id);
    // The status of a deletion is done whatever came of it; the outcome itself is in the result
    // byte.
    if (target) {
        out.push_back(STATUS_DONE);
        out.push_back(action);
        out.push_back(static_cast<std::uint8_t>(recovery_io::remove(folder, *target, after)));
        return out;
    }
    auto listed = recovery_io::scan(folder);
    out.push_back(!listed ? (listed.error().kind == ErrorKind::InvalidData ? STATUS_INVALID : STATUS_FAILED)
                          : STATUS_DONE);
    out.push_back(action);
    // Stands in for the list after a failed scan, so the reply ends with the count of 0 that
    // accept_reply demands then.
    std::vector<Record> none;
    const auto& records = listed ? *listed : none;
    // Too many records give no reply at all, not a shortened list.
    if (records.size() > recovery_io::MAX_RECORDS) return std::unexpected(invalid());
    frames::put_u32(out, static_cast<std::uint32_t>(records.size()));
    for (const auto& r : records) TAVRINEL_TRY(record(out, r));
    return out;
}

// A job that cannot be read or answered returns false before a reply is written.
bool worker_main() {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    auto reply = answer(*frame);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::recovery_worker
