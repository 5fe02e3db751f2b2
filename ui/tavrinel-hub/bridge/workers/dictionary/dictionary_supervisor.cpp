/*
 * Fits dictionary jobs and replies to the generic supervisor: a job is encoded into a frame, a
 * returned frame is decoded against the job it answers, and codec errors become InvalidData hub
 * errors with their text kept.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_supervisor.h"

namespace tavrinel_hub::dictionary_worker {

namespace {

tavrinel_hub::Error hub_error(const Error& e) {
    return tavrinel_hub::error(tavrinel_hub::ErrorKind::InvalidData, e.text);
}

}  // namespace

std::expected<Bytes, tavrinel_hub::Error> Kind::encode(const Job& j) {
    auto frame = encode_job(j);
    if (!frame) return std::unexpected(hub_error(frame.error()));
    return std::move(*frame);
}

std::expected<Reply, tavrinel_hub::Error> Kind::check(const Job& j, std::span<const std::uint8_t> frame) {
    auto reply = decode_reply(frame, j);
    if (!reply) return std::unexpected(hub_error(reply.error()));
    return std::move(*reply);
}

// With confirmed at zero and no list, DictionaryView::take() treats this as a failure whatever the
// status.
Reply Kind::made(std::uint64_t id, std::uint8_t status) {
    Reply r;
    r.id = id;
    r.status = status;
    r.confirmed = 0;
    return r;
}

std::optional<Supervisor> start_supervisor(content_worker::WorkerCommand command) {
    auto s = Supervisor::start(std::move(command));
    if (!s) return std::nullopt;
    return std::move(*s);
}

}  // namespace tavrinel_hub::dictionary_worker
