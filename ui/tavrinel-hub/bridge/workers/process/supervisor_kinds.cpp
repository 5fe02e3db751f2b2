/*
 * Turns jobs into request frames and checks reply frames for five kinds of worker. The supervisor
 * calls a kind's encode before the exchange and its check after it, and any error from either
 * becomes a reply with only an id and a status. The preview and content kinds lean on the shared
 * job and reply codec, while the folder, template and recents kinds read lists through one Cursor
 * after list_head. A list reply is tested against the job that asked for it, and one bad item
 * refuses the whole frame.
 */
#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"

#include <set>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub {

namespace fs = std::filesystem;

namespace {

// The header fills bytes 0 to 7, the id bytes 8 to 15 and the status byte 16, so the item count
// starts at 17.
constexpr std::size_t ID_AT = 8;
constexpr std::size_t STATUS_AT = 16;

// The named components of a path; empty ones (a doubled or trailing slash) do not count.
std::vector<std::string> components(const fs::path& p) {
    // The path /a//b/ gives "/", "a" and "b": the root slash is a component of its own.
    std::vector<std::string> out;
    for (const auto& part : p)
        if (!part.empty()) out.push_back(part.native());
    return out;
}

// What follows `root` in `path`, or nothing when `path` is not at or below
// it; each of the rest must be a plain name.
std::optional<std::size_t> plain_depth_below(const fs::path& root, const fs::path& path) {
    auto r = components(root);
    auto p = components(path);
    // Whole components are compared, not characters, so /tx does not count as below /t.
    if (p.size() < r.size() || !std::equal(r.begin(), r.end(), p.begin())) return std::nullopt;
    // A dot-dot after the root could lead back out of it, as in /t/../x, so such a path gives
    // nothing even though its beginning matches.
    for (std::size_t i = r.size(); i < p.size(); ++i)
        if (p[i] == "." || p[i] == ".." || p[i] == "/") return std::nullopt;
    // For the root /t, the path /t itself gives 0 and /t/a/b gives 2. Callers that want something
    // strictly below the root must refuse 0 themselves.
    return p.size() - r.size();
}

bool in_set(const std::vector<std::uint8_t>& allowed, std::uint8_t s) {
    return std::find(allowed.begin(), allowed.end(), s) != allowed.end();
}

// The head every list reply shares: magic and version, a nonzero id equal
// to the job's, an accepted status; the cursor stands at the item count.
struct ListHead {
    std::uint64_t id;
    std::uint8_t status;
};
std::expected<ListHead, Error> list_head(frames::Cursor& c, std::span<const std::uint8_t> frame, char letter,
                                         std::uint32_t version, std::uint64_t job_id,
                                         const std::vector<std::uint8_t>& statuses) {
    // The length is tested before the id and status are loaded straight from their offsets, which
    // the cursor does not guard.
    if (frame.size() < LIST_HEAD_BYTES || frame.size() > CATALOG_FRAME_LIMIT ||
        !frames::has_header(frame, letter, version))
        return std::unexpected(c.invalid());
    ListHead h{tavrinel_base::load_le64(frame.data() + ID_AT), frame[STATUS_AT]};
    // Id 0 belongs to the supervisor's refresh tick, so a frame may not carry it. Comparing with
    // the job's id refuses an answer meant for another request.
    if (h.id == 0 || h.id != job_id || !in_set(statuses, h.status)) return std::unexpected(c.invalid());
    // The id and status were read in place, so the cursor still stands at 0. Skipping 17 bytes
    // brings it to the item count.
    TAVRINEL_TRY(c.take(STATUS_AT + 1));
    return h;
}

std::expected<void, Error> put_changes(std::vector<std::uint8_t>& out,
                                       const std::vector<recents_worker::Change>& list) {
    if (list.size() > recents_worker::MAX_CHANGES)
        return std::unexpected(error(ErrorKind::InvalidData, recents_worker::TEXT_INVALID));
    frames::put_u32(out, static_cast<std::uint32_t>(list.size()));
    for (const auto& ch : list) {
        // Kinds run from 0 to 3, and kind 3 must carry a time of 0. A failure here can leave
        // earlier changes in out, so the caller has to drop the buffer.
        if (ch.kind > 3 || (ch.kind == 3 && ch.time != 0))
            return std::unexpected(error(ErrorKind::InvalidData, recents_worker::TEXT_INVALID));
        out.push_back(ch.kind);
        frames::put_u64(out, ch.time);
        TAVRINEL_TRY(frames::put_path(out, ch.path, CATALOG_FRAME_LIMIT, recents_worker::TEXT_INVALID));
    }
    return {};
}

}  // namespace

namespace preview_worker {

std::expected<std::vector<std::uint8_t>, Error> Kind::encode(const Job& j) {
    return content_worker::encode_job(content_worker::PREVIEW_HEAD, j);
}

std::expected<Reply, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    TAVRINEL_LET(r, content_worker::accept_reply(content_worker::PREVIEW_HEAD, j, frame));
    // A sequence number of 0 is refused here, on top of what accept_reply checks; the payload
    // stays raw bytes.
    if (r.seq == 0) return std::unexpected(error(ErrorKind::InvalidData, content_worker::TEXT_REPLY_SEQ));
    return Reply{r.stamp, std::move(r.payload), r.seq, r.status, std::move(r.cause)};
}

}  // namespace preview_worker

namespace content_worker {

std::expected<std::vector<std::uint8_t>, Error> Kind::encode(const Job& j) {
    return encode_job(CONTENT_HEAD, j);
}

std::expected<Reply, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    TAVRINEL_LET(r, accept_reply(CONTENT_HEAD, j, frame));
    std::string text(r.payload.begin(), r.payload.end());
    // This kind hands its payload on as text, so bytes that are not UTF-8 fail the whole reply
    // instead of reaching the reader.
    if (!tavrinel_unicode::utf::valid_utf8(text))
        return std::unexpected(error(ErrorKind::InvalidData, TEXT_REPLY_PAYLOAD));
    return Reply{r.stamp, std::move(text), r.seq, r.status, std::move(r.cause)};
}

}  // namespace content_worker

namespace folder_worker {

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job) {
    // list_head refuses id 0 in a reply, so a job sent with it could not be answered.
    if (job.id == 0) return std::unexpected(error(ErrorKind::InvalidData, TEXT_INVALID));
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'F', 1);
    frames::put_u64(out, job.id);
    TAVRINEL_TRY(frames::put_path(out, job.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
    return out;
}

std::expected<Reply, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    frames::Cursor c(frame, 0, TEXT_INVALID);
    TAVRINEL_LET(head, list_head(c, frame, 'F', 1, j.id, {0, 1, 3}));
    TAVRINEL_LET(count, c.count(MAX_ENTRIES));
    // Entries may come only with status 0; the other accepted statuses must have an empty list.
    if (count != 0 && head.status != 0) return std::unexpected(c.invalid());
    Reply reply{{}, head.id, head.status};
    std::set<fs::path> seen;
    auto folder = components(j.path);
    for (std::uint32_t i = 0; i < count; ++i) {
        folder::Entry e;
        TAVRINEL_TRY_SET(e.path, c.path());
        // Only direct children of the job's folder pass: for /t, the path /t/a does and /t/a/b
        // does not. Comparing components lets the job name its folder with a trailing slash. The
        // insert refuses a path listed twice.
        if (components(e.path.parent_path()) != folder || !seen.insert(e.path).second)
            return std::unexpected(c.invalid());
        TAVRINEL_LET(kind, c.u8());
        TAVRINEL_TRY_SET(e.modified, c.number());
        TAVRINEL_TRY_SET(e.size, c.number());
        // Kind 0 must report size 0 and leaves app unset. Kind 1 must have a path that
        // kind_from_path recognises, and app is worked out from that path, not taken from the
        // frame.
        if (kind == 0) {
            if (e.size != 0) return std::unexpected(c.invalid());
        } else if (kind == 1) {
            auto app = tavrinel_broker::kind_from_path(e.path.native());
            if (!app) return std::unexpected(c.invalid());
            e.app = static_cast<std::uint8_t>(*app);
        } else {
            return std::unexpected(c.invalid());
        }
        reply.entries.push_back(std::move(e));
    }
    // Bytes left after the last entry mean that the count and the content disagree, so the reply
    // is refused.
    if (!c.done()) return std::unexpected(c.invalid());
    return reply;
}

}  // namespace folder_worker

namespace template_catalog_worker {

// Accepts at most MAX_ROOTS absolute roots without dot components, none of them equal to, above or
// below another. A path can then lie under one root at most. Root kinds are not looked at here;
// encode_job tests them.
bool valid_roots(const std::vector<template_catalog::Root>& roots) {
    if (roots.size() > MAX_ROOTS) return false;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const fs::path& p = roots[i].path;
        if (!tavrinel_broker::template_request::is_absolute(p.native())) return false;
        for (const auto& part : p)
            if (part == "." || part == "..") return false;
        auto mine = components(p);
        for (std::size_t k = 0; k < i; ++k) {
            auto other = components(roots[k].path);
            // Comparing over the shorter length catches nesting in either order: /a and /a/b agree
            // on two components and are refused, while /a and /ab differ in the second and pass.
            std::size_t n = std::min(mine.size(), other.size());
            if (std::equal(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(n), other.begin())) return false;
        }
    }
    return true;
}

std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job) {
    if (job.id == 0 || !valid_roots(job.roots)) return std::unexpected(error(ErrorKind::InvalidData, TEXT_INVALID));
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'T', 2);
    frames::put_u64(out, job.id);
    frames::put_u32(out, static_cast<std::uint32_t>(job.roots.size()));
    for (const auto& root : job.roots) {
        // The kind is tested while writing, and an early return drops the partly filled local
        // buffer.
        if (root.kind >= ROOT_KINDS) return std::unexpected(error(ErrorKind::InvalidData, TEXT_INVALID));
        out.push_back(root.kind);
        TAVRINEL_TRY(frames::put_path(out, root.path, CATALOG_FRAME_LIMIT, TEXT_INVALID));
    }
    return out;
}

std::expected<Reply, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    frames::Cursor c(frame, 0, TEXT_INVALID);
    TAVRINEL_LET(head, list_head(c, frame, 'T', 2, j.id, {0, 1, 3, 4}));
    Reply reply{{}, head.id, head.status};
    std::set<fs::path> seen;
    TAVRINEL_LET(entries, c.count(MAX_ITEMS));
    if (entries != 0 && head.status != 0) return std::unexpected(c.invalid());
    for (std::uint32_t i = 0; i < entries; ++i) {
        template_catalog::Entry e;
        TAVRINEL_LET(index, c.u8());
        // The index counts the job's roots in the order encode_job wrote them, so the entry's root
        // comes from the job and the frame cannot bring in a new one.
        if (index >= j.roots.size()) return std::unexpected(c.invalid());
        e.root = j.roots[index];
        TAVRINEL_TRY_SET(e.path, c.path());
        auto depth = plain_depth_below(e.root.path, e.path);
        // Depth 0 is refused because an entry must lie below its root and cannot be the root
        // itself.
        if (!depth || *depth == 0 || !seen.insert(e.path).second) return std::unexpected(c.invalid());
        TAVRINEL_TRY_SET(e.format, c.u8());
        if (e.format >= FORMATS) return std::unexpected(c.invalid());
        for (auto& t : e.texts) TAVRINEL_TRY_SET(t, c.text(MAX_TEXT_BYTES, true));
        TAVRINEL_TRY_SET(e.size, c.number());
        TAVRINEL_TRY_SET(e.modified, c.number());
        // take returns a view into the frame, so the digest is copied into the entry, which
        // outlives it.
        TAVRINEL_LET(digest, c.take(e.digest.size()));
        std::copy(digest.begin(), digest.end(), e.digest.begin());
        reply.snapshot.entries.push_back(std::move(e));
    }
    TAVRINEL_LET(issues, c.count(MAX_ITEMS));
    if (issues != 0 && head.status != 0) return std::unexpected(c.invalid());
    for (std::uint32_t i = 0; i < issues; ++i) {
        template_catalog::Issue issue;
        TAVRINEL_TRY_SET(issue.path, c.path());
        bool inside = false;
        // An issue carries no root index, so each root is tried. Depth 0 counts here, which lets
        // an issue name a root itself.
        for (const auto& root : j.roots) inside = inside || plain_depth_below(root.path, issue.path).has_value();
        // The set is shared with the entries above, so a path cannot be both an entry and an
        // issue, nor appear twice among the issues.
        if (!inside || !seen.insert(issue.path).second) return std::unexpected(c.invalid());
        TAVRINEL_TRY_SET(issue.kind, c.u8());
        if (issue.kind >= ISSUE_KINDS) return std::unexpected(c.invalid());
        reply.snapshot.issues.push_back(std::move(issue));
    }
    if (!c.done()) return std::unexpected(c.invalid());
    return reply;
}

}  // namespace template_catalog_worker

namespace recents_worker {

std::expected<std::vector<std::uint8_t>, Error> encode_request(const Job& job) {
    auto invalid = [] { return std::unexpected(error(ErrorKind::InvalidData, TEXT_INVALID)); };
    // A job that names a file may not carry history as well; its changes list is still allowed.
    if (job.id == 0 || job.roots.size() > MAX_ROOTS || (job.file && !job.history.empty())) return invalid();
    std::vector<std::uint8_t> out;
    frames::put_header(out, 'R', 1);
    frames::put_u64(out, job.id);
    // This byte tells the reader whether a path field follows. Without a file, the root count
    // comes next.
    out.push_back(job.file ? 1 : 0);
    if (job.file) TAVRINEL_TRY(frames::put_path(out, *job.file, CATALOG_FRAME_LIMIT, TEXT_INVALID));
    frames::put_u32(out, static_cast<std::uint32_t>(job.roots.size()));
    for (const auto& root : job.roots) TAVRINEL_TRY(frames::put_path(out, root, CATALOG_FRAME_LIMIT, TEXT_INVALID));
    TAVRINEL_TRY(put_changes(out, job.changes));
    TAVRINEL_TRY(put_changes(out, job.history));
    // put_path limits the frame only up to the end of its own field. An empty history list still
    // adds a 4-byte count after the last path, so the finished size is tested once more.
    if (out.size() > CATALOG_FRAME_LIMIT) return invalid();
    return out;
}

std::expected<Reply, Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    frames::Cursor c(frame, 0, TEXT_INVALID);
    TAVRINEL_LET(head, list_head(c, frame, 'R', 1, j.id, {0, 1, 3}));
    TAVRINEL_LET(count, c.count(MAX_ENTRIES));
    if (count != 0 && head.status != 0) return std::unexpected(c.invalid());
    Reply reply{{}, head.id, head.status};
    std::set<fs::path> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        recents::Recent r;
        TAVRINEL_TRY_SET(r.path, c.path());
        auto app = tavrinel_broker::kind_from_path(r.path.native());
        // Unlike the folder check, this does not tie a path to a place named in the job: it must
        // have a recognised kind and appear once.
        if (!app || !seen.insert(r.path).second) return std::unexpected(c.invalid());
        r.app = static_cast<std::uint8_t>(*app);
        TAVRINEL_TRY_SET(r.opened, c.number());
        TAVRINEL_TRY_SET(r.size, c.number());
        TAVRINEL_LET(flags, c.u8());
        // This comparison refuses unknown bits as long as the two flags fill the lowest bits; a
        // flag placed higher would need a mask test.
        if (flags > (FLAG_PINNED | FLAG_EXISTS)) return std::unexpected(c.invalid());
        r.pinned = (flags & FLAG_PINNED) != 0;
        r.exists = (flags & FLAG_EXISTS) != 0;
        reply.entries.push_back(std::move(r));
    }
    if (!c.done()) return std::unexpected(c.invalid());
    return reply;
}

}  // namespace recents_worker

}  // namespace tavrinel_hub
