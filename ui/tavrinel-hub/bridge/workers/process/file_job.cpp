/*
 * Writes and reads the frames of one file job: `encode_job` and `accept_reply` serve the asking
 * side, `decode_job` and `encode_reply` the worker. Both directions have a fixed head with
 * little-endian numbers, followed by a tail whose length the head states and the reader compares
 * with the frame's real size. The stamp takes its 36 bytes even when absent, which keeps the later
 * offsets constant. The sequence number and stamp of the job tie a reply to it.
 */
#include "tavrinel-hub/bridge/workers/process/file_job.h"

#include <algorithm>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::content_worker {

namespace {

constexpr std::size_t SEQ_AT = 8;
constexpr std::size_t FLAGS_AT = 16;
// In a job the stamp fills bytes 17 to 52 and the path length 53 to 56. A reply has a presence
// byte at 17, which moves its stamp and length one byte further.
constexpr std::size_t JOB_STAMP_AT = 17;
constexpr std::size_t PATH_LEN_AT = 53;
constexpr std::size_t PRESENCE_AT = 17;
constexpr std::size_t REPLY_STAMP_AT = 18;
constexpr std::size_t PAYLOAD_LEN_AT = 54;
// Bits 1 to 6, those between FLAG_WORKBOOK and FLAG_STAMP; a workbook job with a stamp has flags
// 0x81.
constexpr std::uint8_t FLAGS_RESERVED = 0x7E;

Error fail(const char* text) {
    return error(ErrorKind::InvalidData, text);
}

// Accepts 0 to 4, 8 and 9. RefreshDue (10) is refused although the enum has it, so a worker cannot
// send it.
bool worker_status(std::uint8_t s) {
    return s <= 4 || s == static_cast<std::uint8_t>(FileStatus::Unavailable) ||
           s == static_cast<std::uint8_t>(FileStatus::Unchanged);
}

// At most `limit` bytes of valid UTF-8, ending where a character ends.
std::string_view cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // `text[end]` is the first byte dropped. If it continues a character, the cut moves back to
    // that character's lead byte: with limit 4096 and a two-byte character at 4095, the result is
    // 4095 bytes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

FileVersion version_of(const struct stat& st) {
    return FileVersion{static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                       static_cast<std::uint32_t>(st.st_mtim.tv_nsec), 0, 0};
}

// An absent stamp is written as zeros. The bytes alone do not tell it from a real all-zero
// version, so the caller must record presence separately.
void encode_stamp(std::vector<std::uint8_t>& out, const std::optional<FileVersion>& stamp) {
    FileVersion v = stamp.value_or(FileVersion{});
    frames::put_u64(out, v.len);
    frames::put_u64(out, v.modified_secs);
    frames::put_u32(out, v.modified_nanos);
    frames::put_u64(out, v.reserved1);
    frames::put_u64(out, v.reserved2);
}

std::expected<std::optional<FileVersion>, Error> optional_stamp(std::uint8_t presence,
                                                                std::span<const std::uint8_t> field) {
    if (field.size() != STAMP_BYTES) return std::unexpected(fail(TEXT_SNAPSHOT_FLAG));
    // Stray bytes under an absent stamp are refused, so absence has just one valid encoding.
    if (presence == 0) {
        if (std::any_of(field.begin(), field.end(), [](std::uint8_t b) { return b != 0; }))
            return std::unexpected(fail(TEXT_SNAPSHOT_FLAG));
        return std::optional<FileVersion>{};
    }
    if (presence != 1) return std::unexpected(fail(TEXT_SNAPSHOT_FLAG));
    const std::uint8_t* p = field.data();
    FileVersion v{tavrinel_base::load_le64(p), tavrinel_base::load_le64(p + 8), tavrinel_base::load_le32(p + 16),
                  tavrinel_base::load_le64(p + 20), tavrinel_base::load_le64(p + 28)};
    // A length of exactly MAX_STAMPED_BYTES passes, while nanoseconds must stay below a full
    // second.
    if (v.len > MAX_STAMPED_BYTES || v.modified_nanos >= NANOS_PER_SECOND)
        return std::unexpected(fail(TEXT_SNAPSHOT_LIMIT));
    return v;
}

std::expected<std::vector<std::uint8_t>, Error> encode_job(Head head, const Job& job) {
    auto units = native_bytes(job.path);
    if (units.empty() || units.size() > frames::MAX_PATH_BYTES) return std::unexpected(fail(TEXT_PATH_LIMIT));
    // The kind goes straight into the flags byte, where a value of 2 would land in the reserved
    // bits.
    if (job.kind > 1) return std::unexpected(fail(TEXT_APP_KIND));
    std::vector<std::uint8_t> out;
    out.reserve(JOB_HEAD_BYTES + units.size());
    frames::put_header(out, head.letter, head.version);
    // Callers must number jobs from 1 up, since `decode_job` refuses 0, which is also the field's
    // default.
    frames::put_u64(out, job.seq);
    out.push_back(static_cast<std::uint8_t>(job.kind | (job.stamp ? FLAG_STAMP : 0)));
    encode_stamp(out, job.stamp);
    frames::put_u32(out, static_cast<std::uint32_t>(units.size()));
    out.insert(out.end(), units.begin(), units.end());
    return out;
}

std::expected<Job, Error> decode_job(Head head, std::span<const std::uint8_t> frame) {
    if (frame.size() < JOB_HEAD_BYTES || !frames::has_header(frame, head.letter, head.version))
        return std::unexpected(fail(TEXT_REQUEST_HEADER));
    Job job;
    job.seq = tavrinel_base::load_le64(frame.data() + SEQ_AT);
    std::uint8_t flags = frame[FLAGS_AT];
    if (job.seq == 0 || (flags & FLAGS_RESERVED) != 0) return std::unexpected(fail(TEXT_REQUEST_FLAGS));
    TAVRINEL_TRY_SET(job.stamp, optional_stamp((flags & FLAG_STAMP) ? 1 : 0, frame.subspan(JOB_STAMP_AT, STAMP_BYTES)));
    std::uint32_t n = tavrinel_base::load_le32(frame.data() + PATH_LEN_AT);
    // The size check at the top keeps this subtraction from wrapping. Equality refuses both a
    // truncated path and trailing bytes.
    if (n == 0 || n != frame.size() - JOB_HEAD_BYTES) return std::unexpected(fail(TEXT_REQUEST_PATH));
    auto tail = frame.subspan(JOB_HEAD_BYTES);
    TAVRINEL_TRY_SET(job.path, native_path(std::vector<std::uint8_t>(tail.begin(), tail.end())));
    job.kind = flags & FLAG_WORKBOOK;
    job.cancel = tavrinel_base::CancelToken::make();
    return job;
}

// An Unavailable reply carries `cause` as its tail and ignores `payload`. For other statuses the
// payload is written as given, but `accept_reply` takes a non-empty one only with status 0, so it
// must be left empty otherwise.
std::vector<std::uint8_t> encode_reply(Head head, const FileReply& reply) {
    const bool cause = reply.status == static_cast<std::uint8_t>(FileStatus::Unavailable);
    // A cause past its limit is cut where a character ends.
    std::string_view said = cause ? cut(reply.cause, MAX_CAUSE) : std::string_view();
    std::vector<std::uint8_t> out;
    out.reserve(REPLY_HEAD_BYTES + reply.payload.size() + said.size());
    frames::put_header(out, head.letter, head.version);
    frames::put_u64(out, reply.seq);
    out.push_back(reply.status);
    out.push_back(reply.stamp ? 1 : 0);
    encode_stamp(out, reply.stamp);
    if (cause) {
        frames::put_u32(out, static_cast<std::uint32_t>(said.size()));
        out.insert(out.end(), said.begin(), said.end());
        return out;
    }
    frames::put_u32(out, static_cast<std::uint32_t>(reply.payload.size()));
    out.insert(out.end(), reply.payload.begin(), reply.payload.end());
    return out;
}

std::expected<FileReply, Error> accept_reply(Head head, const Job& job, std::span<const std::uint8_t> frame) {
    if (frame.size() < REPLY_HEAD_BYTES || !frames::has_header(frame, head.letter, head.version))
        return std::unexpected(fail(TEXT_REPLY_HEADER));
    FileReply r;
    r.seq = tavrinel_base::load_le64(frame.data() + SEQ_AT);
    r.status = frame[FLAGS_AT];
    if (!worker_status(r.status)) return std::unexpected(fail(TEXT_REPLY_STATUS));
    TAVRINEL_TRY_SET(r.stamp, optional_stamp(frame[PRESENCE_AT], frame.subspan(REPLY_STAMP_AT, STAMP_BYTES)));
    // Ready and Unchanged both speak of a particular version of the file, so they must name it;
    // other statuses may omit the stamp.
    bool needs_stamp = r.status == 0 || r.status == static_cast<std::uint8_t>(FileStatus::Unchanged);
    if (needs_stamp && !r.stamp) return std::unexpected(fail(TEXT_MISSING_SNAPSHOT));
    std::uint32_t m = tavrinel_base::load_le32(frame.data() + PAYLOAD_LEN_AT);
    const bool cause = r.status == static_cast<std::uint8_t>(FileStatus::Unavailable);
    // Only Ready and Unavailable may have a tail, and a cause may not exceed MAX_CAUSE. A Ready
    // reply with an empty payload passes.
    if (m != frame.size() - REPLY_HEAD_BYTES || (m != 0 && r.status != 0 && !cause) || (cause && m > MAX_CAUSE))
        return std::unexpected(fail(TEXT_REPLY_PAYLOAD));
    if (r.seq != job.seq) return std::unexpected(fail(TEXT_REPLY_SEQ));
    // Unchanged must return the very stamp the job sent, reserved words included. As the reply's
    // stamp is present by now, a job sent without one can never be answered this way.
    if (r.status == static_cast<std::uint8_t>(FileStatus::Unchanged) && r.stamp != job.stamp)
        return std::unexpected(fail(TEXT_MISSING_SNAPSHOT));
    if (cause) {
        r.cause.assign(frame.begin() + REPLY_HEAD_BYTES, frame.end());
        if (!tavrinel_unicode::utf::valid_utf8(r.cause)) return std::unexpected(fail(TEXT_REPLY_PAYLOAD));
        return r;
    }
    r.payload.assign(frame.begin() + REPLY_HEAD_BYTES, frame.end());
    return r;
}

}  // namespace tavrinel_hub::content_worker
