/*
 * Encodes and decodes the settings frames and carries out the job on the worker's side. `serve`
 * takes one frame through decode_job, answer and encode_reply, while the window's side uses
 * encode_job and decode_reply. Both kinds of frame pass their entries through values_into and
 * read_values, which apply the store's own validation, so a map the store would refuse is stopped
 * at whichever end meets it first.
 */
#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::settings_worker {

namespace store = tavrinel_core::settings_store;

namespace {

// The seq fills bytes 8 to 15 in both frames; byte 16 then starts the path length in a job but is
// the status in a reply.
constexpr std::size_t SEQ_AT = 8;
constexpr std::size_t PATH_LEN_AT = 16;
constexpr std::size_t STATUS_AT = 16;

// Recasts the store's validation error as this program's own error and keeps its text.
std::expected<void, Error> checked(const Values& values) {
    if (auto ok = store::validate(values); !ok)
        return std::unexpected(error(ErrorKind::InvalidData, ok.error().display()));
    return {};
}

// Checks no limit itself; values_into does that before calling.
void put_text(std::vector<std::uint8_t>& out, const std::string& s) {
    frames::put_u32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

Error invalid() {
    return error(ErrorKind::InvalidData, TEXT_INVALID);
}

std::expected<void, Error> values_into(std::vector<std::uint8_t>& out, const Values& values) {
    TAVRINEL_TRY(checked(values));
    frames::put_u32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        // The 4 is the length prefix, counted before anything is appended: with 10 bytes left a
        // key of 6 still fits and one of 7 does not.
        if (key.size() > store::MAX_KEY_BYTES || out.size() + 4 + key.size() > FRAME_LIMIT)
            return std::unexpected(invalid());
        put_text(out, key);
        if (value.size() > store::MAX_VALUE_BYTES || out.size() + 4 + value.size() > FRAME_LIMIT)
            return std::unexpected(invalid());
        put_text(out, value);
    }
    return {};
}

std::expected<Values, Error> read_values(frames::Cursor& c) {
    TAVRINEL_LET(n, c.count(store::MAX_ENTRIES));
    Values values;
    for (std::uint32_t i = 0; i < n; ++i) {
        TAVRINEL_LET(key, c.text(store::MAX_KEY_BYTES, false));
        TAVRINEL_LET(value, c.text(store::MAX_VALUE_BYTES, false));
        // A key sent twice is refused, as emplace would otherwise silently keep the first value.
        if (!values.emplace(std::move(key), std::move(value)).second) return std::unexpected(c.invalid());
    }
    TAVRINEL_TRY(checked(values));
    return values;
}

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job) {
    if (job.seq == 0) return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    frames::put_header(out, LETTER, VERSION);
    frames::put_u64(out, job.seq);
    TAVRINEL_TRY(frames::put_path(out, job.path, FRAME_LIMIT, TEXT_INVALID));
    TAVRINEL_TRY(values_into(out, job.changes));
    return out;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply) {
    std::vector<std::uint8_t> out;
    frames::put_header(out, LETTER, VERSION);
    frames::put_u64(out, reply.seq);
    out.push_back(reply.status);
    TAVRINEL_TRY(values_into(out, reply.values));
    return out;
}

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame) {
    // This comes first because the loads below take a bare pointer and cannot tell where the frame
    // ends.
    if (frame.size() < JOB_PATH_AT || frame.size() > FRAME_LIMIT || !frames::has_header(frame, LETTER, VERSION))
        return std::unexpected(invalid());
    Job job;
    job.seq = tavrinel_base::load_le64(frame.data() + SEQ_AT);
    std::uint32_t p = tavrinel_base::load_le32(frame.data() + PATH_LEN_AT);
    // The path must end inside the frame, since subspan past the end is undefined behaviour. An
    // empty path is refused as well.
    if (job.seq == 0 || p == 0 || p > frames::MAX_PATH_BYTES || JOB_PATH_AT + p > frame.size())
        return std::unexpected(invalid());
    auto units = frame.subspan(JOB_PATH_AT, p);
    TAVRINEL_TRY_SET(job.path, content_worker::native_path(std::vector<std::uint8_t>(units.begin(), units.end())));
    frames::Cursor c(frame, JOB_PATH_AT + p, TEXT_INVALID);
    TAVRINEL_TRY_SET(job.changes, read_values(c));
    // Bytes left after the last entry make the job invalid.
    if (!c.done()) return std::unexpected(invalid());
    return job;
}

std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> frame) {
    if (frame.size() < REPLY_VALUES_AT || frame.size() > FRAME_LIMIT || !frames::has_header(frame, LETTER, VERSION))
        return std::unexpected(invalid());
    Reply reply;
    reply.status = frame[STATUS_AT];
    // Only the statuses that `answer` can give are accepted. A time-out, for one, is reported by
    // the window's side and may not come from a frame.
    if (reply.status != STATUS_DONE && reply.status != STATUS_FAILED && reply.status != STATUS_INVALID)
        return std::unexpected(invalid());
    frames::Cursor c(frame, REPLY_VALUES_AT, TEXT_INVALID);
    TAVRINEL_TRY_SET(reply.values, read_values(c));
    if (!c.done()) return std::unexpected(invalid());
    reply.seq = tavrinel_base::load_le64(frame.data() + SEQ_AT);
    // A reply other than done must have no values, so a failure cannot slip in a map for the
    // window to show.
    if (reply.seq == 0 || (reply.status != STATUS_DONE && !reply.values.empty())) return std::unexpected(invalid());
    return reply;
}

Reply answer(const Job& job, const tavrinel_file_platform::Platform& platform) {
    // No changes means a plain read of the file; otherwise the changes are saved. Either way the
    // resulting map goes back and replaces the one the window holds.
    auto done = job.changes.empty() ? store::read_values(job.path, platform)
                                    : store::persist(job.path, job.changes, std::nullopt, platform);
    if (done) return Reply{job.seq, std::move(*done), STATUS_DONE};
    // Invalid data keeps its own status so the window can name that cause; other errors share the
    // general one.
    bool invalid_data = done.error().kind == store::ErrorKind::InvalidData;
    return Reply{job.seq, {}, invalid_data ? STATUS_INVALID : STATUS_FAILED};
}

// Returns false without writing when the frame cannot be read or decoded. A job that merely fails
// still gets a reply with its status, and then this returns true if the write succeeds.
bool serve(const tavrinel_file_platform::Platform& platform) {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_job(*frame);
    if (!job) return false;
    auto reply = encode_reply(answer(*job, platform));
    return reply && worker_process::write_frame(*reply).has_value();
}

bool worker_main() {
    return serve(tavrinel_file_platform::default_platform());
}

}  // namespace tavrinel_hub::settings_worker
