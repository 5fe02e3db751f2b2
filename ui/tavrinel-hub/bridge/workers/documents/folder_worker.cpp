/*
 * Runs one folder listing as a process: a frame is read, decoded to a job, answered through
 * `folder_io::read`, encoded and written back. The job's id is copied into the reply so that the
 * two can be matched. A folder that cannot be listed still produces a reply with a status; a
 * malformed job produces none.
 */
#include "tavrinel-hub/bridge/workers/documents/folder_worker.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/documents/folder_io.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace tavrinel_hub::folder_worker {

namespace {

// The id takes bytes 8 to 15, little-endian, and the path runs from byte 16 to the end of the
// frame.
constexpr std::size_t TOKEN_AT = 8;
constexpr std::size_t PATH_AT = 16;

Error invalid() {
    return error(ErrorKind::InvalidData, TEXT_INVALID);
}

}  // namespace

std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame) {
    // The length is checked first because the id is loaded from a fixed offset without a check of
    // its own.
    if (frame.size() < PATH_AT || frame.size() > CATALOG_FRAME_LIMIT || !frames::has_header(frame, 'F', 1))
        return std::unexpected(invalid());
    Job job;
    job.id = tavrinel_base::load_le64(frame.data() + TOKEN_AT);
    frames::Cursor c(frame, PATH_AT, TEXT_INVALID);
    TAVRINEL_TRY_SET(job.path, c.path());
    // Bytes left after the path make the job invalid, and so does id 0, which `encode_reply` would
    // refuse as well.
    if (!c.done() || job.id == 0) return std::unexpected(invalid());
    return job;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply) {
    // Entries may go only with STATUS_DONE; a failed listing must carry an empty list.
    if (reply.id == 0 || reply.entries.size() > MAX_ENTRIES || (reply.status != STATUS_DONE && !reply.entries.empty()))
        return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'F', 1);
    frames::put_u64(out, reply.id);
    out.push_back(reply.status);
    frames::put_u32(out, static_cast<std::uint32_t>(reply.entries.size()));
    for (const auto& e : reply.entries) {
        TAVRINEL_TRY(frames::put_path(out, e.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
        // The reply tells folders (0) from documents (1) and does not carry which program opens a
        // document.
        out.push_back(e.app == folder::Entry::FOLDER ? 0 : 1);
        frames::put_u64(out, e.modified);
        frames::put_u64(out, e.size);
        // Checked after each entry, so the buffer passes the limit by one entry at most before the
        // reply is refused.
        if (out.size() > CATALOG_FRAME_LIMIT) return std::unexpected(invalid());
    }
    return out;
}

Reply answer(const Job& job) {
    auto listed = folder_io::read(job.path);
    if (!listed) return Reply{{}, job.id, listed.error().kind == ErrorKind::InvalidData ? STATUS_LIMIT : STATUS_FAILED};
    return Reply{std::move(*listed), job.id, STATUS_DONE};
}

bool worker_main() {
    auto frame = worker_process::read_frame(CATALOG_FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_job(*frame);
    if (!job) return false;
    auto reply = encode_reply(answer(*job));
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::folder_worker
