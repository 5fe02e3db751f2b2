#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"

#include <algorithm>
#include <set>
#include <string>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::broker_worker {

namespace fs = std::filesystem;
using recents::Recent;

namespace {

// Offsets of the reply's fixed fields.
constexpr std::size_t ID_AT = 8;
constexpr std::size_t STATUS_AT = 16;
constexpr std::size_t APPLIED_AT = 17;
constexpr std::size_t COUNT_AT = 21;
constexpr std::size_t LEFT_OUT_AT = 25;
constexpr std::size_t ENTRIES_AT = 29;
// An entry's fields besides its path's bytes.
constexpr std::size_t ENTRY_FIXED = 4 + 1 + 8 + 8 + 1;

std::array<std::uint8_t, worker_limits::HEADER_SIZE> magic() {
    return worker_limits::header(worker_limits::Worker{"", KIND, VERSION});
}

void put_header(std::vector<std::uint8_t>& out) {
    auto m = magic();
    out.insert(out.end(), m.begin(), m.end());
}

bool payload_status(std::uint8_t s) {
    return s == 0 || s == 1 || s == 3;
}

// The rule every path a job names must keep: text the broker's tab-separated
// list can hold.
bool listable(const fs::path& path) {
    const std::string& s = path.native();
    if (s.empty() || s.size() > MAX_PATH_BYTES || !tavrinel_unicode::utf::valid_utf8(s)) return false;
    return s.find_first_of("\t\n\r") == std::string::npos;
}

std::uint32_t u32_at(std::span<const std::uint8_t> p, std::size_t at) {
    return tavrinel_base::load_le32(p.data() + at);
}

}  // namespace

Error invalid() {
    return error(ErrorKind::Other, TEXT_INVALID);
}

std::expected<void, Error> path_into(std::vector<std::uint8_t>& out, const fs::path& path) {
    auto bytes = content_worker::native_bytes(path);
    if (bytes.empty() || bytes.size() > MAX_PATH_BYTES || out.size() + 4 + bytes.size() > MAX_PAYLOAD)
        return std::unexpected(invalid());
    tavrinel_base::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return {};
}

std::expected<void, Error> entry_into(std::vector<std::uint8_t>& out, const Recent& recent) {
    TAVRINEL_TRY(path_into(out, recent.path));
    out.push_back(recent.app);
    tavrinel_base::append_le<std::uint64_t>(out, recent.opened);
    tavrinel_base::append_le<std::uint64_t>(out, recent.size);
    out.push_back(static_cast<std::uint8_t>((recent.pinned ? 1 : 0) | (recent.exists ? 2 : 0)));
    return {};
}

std::expected<Recent, Error> entry_from(Cursor& cursor) {
    Recent r;
    TAVRINEL_TRY_SET(r.path, cursor.path());
    TAVRINEL_TRY_SET(r.app, cursor.u8());
    if (r.app > MAX_APP) return std::unexpected(invalid());
    TAVRINEL_TRY_SET(r.opened, cursor.u64());
    TAVRINEL_TRY_SET(r.size, cursor.u64());
    TAVRINEL_LET(flags, cursor.u8());
    if (flags > MAX_FLAGS) return std::unexpected(invalid());
    r.pinned = (flags & 1) != 0;
    r.exists = (flags & 2) != 0;
    return r;
}

std::expected<std::vector<std::uint8_t>, Error> encode_request(const Job& job) {
    if (job.id == 0 || job.actions.size() > MAX_ACTIONS) return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    put_header(out);
    tavrinel_base::append_le<std::uint64_t>(out, job.id);
    TAVRINEL_TRY(path_into(out, job.profile));
    tavrinel_base::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(job.actions.size()));
    for (const auto& a : job.actions) {
        if (!listable(path_of(a))) return std::unexpected(invalid());
        out.push_back(static_cast<std::uint8_t>(a.index()));
        if (auto* t = std::get_if<action::Touch>(&a)) {
            TAVRINEL_TRY(entry_into(out, t->recent));
        } else if (auto* p = std::get_if<action::Pin>(&a)) {
            TAVRINEL_TRY(entry_into(out, p->recent));
        } else {
            TAVRINEL_TRY(path_into(out, std::get<action::Remove>(a).path));
        }
    }
    if (out.size() > MAX_PAYLOAD) return std::unexpected(invalid());
    return out;
}

std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply) {
    if (reply.id == 0 || reply.applied > MAX_ACTIONS || reply.rows.size() > MAX_ENTRIES ||
        reply.left_out > MAX_ENTRIES - reply.rows.size() ||
        ((!reply.rows.empty() || reply.left_out != 0) && reply.status != ReplyStatus::Ok))
        return std::unexpected(invalid());
    std::vector<std::uint8_t> out;
    put_header(out);
    tavrinel_base::append_le<std::uint64_t>(out, reply.id);
    out.push_back(static_cast<std::uint8_t>(reply.status));
    tavrinel_base::append_le<std::uint32_t>(out, reply.applied);
    tavrinel_base::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(reply.rows.size()));
    tavrinel_base::append_le<std::uint32_t>(out, reply.left_out);
    for (const auto& row : reply.rows) TAVRINEL_TRY(entry_into(out, row));
    if (out.size() > MAX_PAYLOAD) return std::unexpected(invalid());
    return out;
}

void keep_what_fits(Reply& reply) {
    std::size_t size = ENTRIES_AT, kept = 0;
    for (; kept < reply.rows.size(); ++kept) {
        size += ENTRY_FIXED + content_worker::native_bytes(reply.rows[kept].path).size();
        if (size > MAX_PAYLOAD) break;
    }
    reply.left_out += static_cast<std::uint32_t>(reply.rows.size() - kept);
    reply.rows.resize(kept);
}

std::expected<Job, Error> decode_request(std::span<const std::uint8_t> payload) {
    auto m = magic();
    if (payload.size() > MAX_PAYLOAD || payload.size() < m.size() || !std::equal(m.begin(), m.end(), payload.begin()))
        return std::unexpected(invalid());
    Cursor cursor(payload.subspan(m.size()));
    Job job;
    TAVRINEL_TRY_SET(job.id, cursor.u64());
    if (job.id == 0) return std::unexpected(invalid());
    TAVRINEL_TRY_SET(job.profile, cursor.path());
    TAVRINEL_LET(count, cursor.u32());
    if (count > MAX_ACTIONS) return std::unexpected(invalid());
    for (std::uint32_t i = 0; i < count; ++i) {
        TAVRINEL_LET(tag, cursor.u8());
        if (tag == 0) {
            TAVRINEL_LET(recent, entry_from(cursor));
            job.actions.push_back(action::Touch{std::move(recent)});
        } else if (tag == 1) {
            TAVRINEL_LET(recent, entry_from(cursor));
            job.actions.push_back(action::Pin{std::move(recent)});
        } else if (tag == 2) {
            TAVRINEL_LET(path, cursor.path());
            job.actions.push_back(action::Remove{std::move(path)});
        } else {
            return std::unexpected(invalid());
        }
    }
    if (!cursor.at_end()) return std::unexpected(invalid());
    return job;
}

std::expected<Reply, Error> decode_reply(std::span<const std::uint8_t> payload) {
    auto m = magic();
    if (payload.size() > MAX_PAYLOAD || payload.size() < m.size() || !std::equal(m.begin(), m.end(), payload.begin()))
        return std::unexpected(invalid());
    if (payload.size() < STATUS_AT + 1 || !payload_status(payload[STATUS_AT])) return std::unexpected(invalid());
    if (payload.size() < APPLIED_AT + 4 || u32_at(payload, APPLIED_AT) > MAX_ACTIONS) return std::unexpected(invalid());
    if (payload.size() < ENTRIES_AT || u32_at(payload, COUNT_AT) > MAX_ENTRIES ||
        u32_at(payload, LEFT_OUT_AT) > MAX_ENTRIES - u32_at(payload, COUNT_AT))
        return std::unexpected(invalid());
    Reply reply;
    reply.id = tavrinel_base::load_le64(payload.data() + ID_AT);
    reply.status = static_cast<ReplyStatus>(payload[STATUS_AT]);
    reply.applied = u32_at(payload, APPLIED_AT);
    std::uint32_t count = u32_at(payload, COUNT_AT);
    reply.left_out = u32_at(payload, LEFT_OUT_AT);
    if (reply.id == 0) return std::unexpected(invalid());
    if ((count != 0 || reply.left_out != 0) && reply.status != ReplyStatus::Ok) return std::unexpected(invalid());
    Cursor cursor(payload.subspan(ENTRIES_AT));
    std::set<fs::path> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        TAVRINEL_LET(row, entry_from(cursor));
        if (!seen.insert(row.path).second) return std::unexpected(invalid());
        reply.rows.push_back(std::move(row));
    }
    if (!cursor.at_end()) return std::unexpected(invalid());
    return reply;
}

Reply accept_reply(const Job& job, std::span<const std::uint8_t> payload) {
    Reply refused{{}, job.id, 0, ReplyStatus::Incomplete};
    auto reply = decode_reply(payload);
    if (!reply || reply->id != job.id || reply->applied > job.actions.size()) return refused;
    if (reply->status == ReplyStatus::Ok && reply->applied != job.actions.size()) return refused;
    return std::move(*reply);
}

std::string title_of(const fs::path& path) {
    if (!path.has_filename()) return {};
    return path.stem().string();
}

std::expected<void, Error> touch(tavrinel_broker::client::Client& client, const Recent& recent) {
    if (!tavrinel_unicode::utf::valid_utf8(recent.path.native()) || recent.app > MAX_APP)
        return std::unexpected(invalid());
    auto app = tavrinel_broker::app_of(static_cast<tavrinel_broker::AppKind>(recent.app)).id;
    auto done = client.touch(recent.path.string(), std::string(app), title_of(recent.path));
    if (!done) return std::unexpected(Error{ErrorKind::Io, done.error().text, done.error().os_code});
    return {};
}

}  // namespace tavrinel_hub::broker_worker
