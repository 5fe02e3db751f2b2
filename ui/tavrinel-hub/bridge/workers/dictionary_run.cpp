/*
 * Runs one dictionary job per process: reads a frame, acts on it and writes one reply. A change is
 * two passes over one journaled intent: the first prepares or reloads it and applies it, returning
 * the journal snapshot, and the second hands that snapshot back to finish it. Settling a
 * left-behind intent goes through the same lookup, apply and finish steps. Folder stamp, intent id
 * and snapshot tie the passes together, and a mismatch ends as intent_changed instead of touching
 * a different record.
 */
#include "tavrinel-hub/bridge/workers/dictionary_run.h"

#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/worker_process.h"

namespace tavrinel_hub::dictionary_worker {

namespace dj = ds::journal;
namespace fs = std::filesystem;

namespace {

// A journal entry that holds no readable Intent keeps the default Damaged summary, but still
// carries its id and snapshot so that it can be dismissed. An Add shows its first word, a Remove
// only how many words it takes out.
journal::RecoveryItem item_of(const dj::Recovery& r) {
    journal::RecoveryItem item;
    item.id = r.record().id;
    item.snapshot = snapshot::of(r.record());
    if (const auto* intent = std::get_if<dj::Intent>(&r.entry)) {
        if (intent->operation.kind == dj::Operation::Kind::Add) {
            item.summary = {journal::Summary::Kind::Add, intent->operation.words.at(0), 0};
        } else {
            item.summary = {
                journal::Summary::Kind::Remove, {}, static_cast<std::uint32_t>(intent->operation.words.size())};
        }
    }
    return item;
}

// A custom list without a folder stamp has no folder, so the journal is not loaded and nothing is
// reported as recovered.
std::expected<void, Error> scan(const fs::path& folder, Reply& reply) {
    TAVRINEL_LET(found, ds::scan(folder));
    if (found.custom.source.folder) {
        TAVRINEL_LET(pending, dj::load(folder));
        TAVRINEL_LET(again, ds::read_custom(folder));
        // The list and the journal are read in separate steps. Comparing the stamps after both
        // keeps intents of one folder from being shown beside the list of another that took its
        // place in between.
        if (again.source.folder != found.custom.source.folder) return std::unexpected(intent_changed());
        for (const auto& r : pending) reply.recovered.push_back(item_of(r));
    }
    reply.dictionaries = std::move(found);
    return {};
}

// The snapshot is taken after apply_inner because applying may add an attempt file to the record.
// The later finish compares strictly, so it needs this newer snapshot and not the `expected` one.
std::expected<void, Error> commit_reply(Reply& reply, dj::Intent& intent, const fs::path& folder,
                                        const snapshot::Snapshot& expected) {
    TAVRINEL_LET(commit, intent.apply_inner(folder, expected));
    reply.dictionaries = ds::Snapshot{std::move(commit.custom), {}};
    reply.snapshot = intent.snapshot();
    reply.confirmed = intent.confirmed ? 1 : 0;
    return {};
}

// Tolerant lookup, so an intent that gained an attempt file after the caller's snapshot is still
// found. A missing record and a damaged one both end as intent_changed, since neither can be
// applied.
std::expected<dj::Intent, Error> pending_intent(const fs::path& folder, const ds::FolderStamp& stamp,
                                                std::string_view id, const snapshot::Snapshot& snapshot) {
    TAVRINEL_LET(found, journal::target(folder, stamp, id, snapshot, true));
    if (!found) return std::unexpected(intent_changed());
    auto* intent = std::get_if<dj::Intent>(&found->entry);
    if (!intent) return std::unexpected(intent_changed());
    return std::move(*intent);
}

// The mutation must carry a folder stamp, and a snapshot too once `applied` is set. An unapplied
// mutation with a snapshot picks up the intent already in the journal; without one a new intent is
// prepared under the id the window chose.
std::expected<void, Error> run(const Change& change, Reply& reply) {
    const auto& m = change.mutation;
    const ds::FolderStamp stamp = *m.source.folder;
    if (m.applied) {
        TAVRINEL_LET(gone, journal::finish(change.folder, stamp, m.id, *m.snapshot));
        reply.confirmed = gone ? 1 : 0;
        reply.snapshot = m.snapshot;
        return {};
    }
    dj::Intent intent;
    if (m.snapshot) {
        TAVRINEL_TRY_SET(intent, pending_intent(change.folder, stamp, m.id, *m.snapshot));
    } else if (m.operation.kind == dj::Operation::Kind::Remove) {
        TAVRINEL_TRY_SET(intent, dj::prepare_remove_id(change.folder, m.source, m.id, m.operation.words));
    } else {
        TAVRINEL_TRY_SET(intent, dj::prepare_add_id(change.folder, stamp, m.id, m.operation.words.at(0)));
    }
    // The id alone does not prove that the journaled intent is the change asked for, so the whole
    // operation must match before anything is applied.
    if (intent.operation != m.operation) return std::unexpected(intent_changed());
    snapshot::Snapshot expected = m.snapshot ? *m.snapshot : intent.snapshot();
    // After an uncertain earlier pass the journal's own record is used, as it may already hold an
    // attempt. `expected` keeps the snapshot taken before this reload.
    if (!m.snapshot && m.uncertain) TAVRINEL_TRY_SET(intent, pending_intent(change.folder, stamp, m.id, expected));
    return commit_reply(reply, intent, change.folder, expected);
}

// Dismissing goes straight to finish and works for damaged items too. Confirming needs a readable
// intent that still matches what the user was shown.
std::expected<void, Error> resolve(const Resolve& r, Reply& reply) {
    if (!r.confirm) {
        TAVRINEL_LET(gone, journal::finish(r.folder, r.folder_stamp, r.item.id, r.item.snapshot));
        reply.confirmed = gone ? 1 : 0;
        reply.snapshot = r.item.snapshot;
        return {};
    }
    TAVRINEL_LET(intent, pending_intent(r.folder, r.folder_stamp, r.item.id, r.item.snapshot));
    const auto& op = intent.operation;
    // An item shown as removing 3 words matches only a Remove of exactly 3. A Damaged summary
    // matches neither branch, so confirming it is refused.
    bool same = r.item.summary.kind == journal::Summary::Kind::Add
                    ? op.kind == dj::Operation::Kind::Add && op.words.at(0) == r.item.summary.word
                    : r.item.summary.kind == journal::Summary::Kind::Remove && op.kind == dj::Operation::Kind::Remove &&
                          op.words.size() == r.item.summary.count;
    if (!same) return std::unexpected(intent_changed());
    return commit_reply(reply, intent, r.folder, r.item.snapshot);
}

std::expected<void, Error> act(const Job& job, Reply& reply) {
    if (auto* s = std::get_if<Scan>(&job.action)) return scan(s->folder, reply);
    if (auto* e = std::get_if<EnsureFolder>(&job.action)) return ds::ensure(e->folder);
    if (auto* c = std::get_if<Change>(&job.action)) return run(*c, reply);
    return resolve(std::get<Resolve>(job.action), reply);
}

}  // namespace

namespace journal {

// An empty optional means that no pending record has this id, which is not an error. A changed
// folder or a record with another snapshot is one.
std::expected<std::optional<dj::Recovery>, Error> target(const fs::path& folder, const ds::FolderStamp& stamp,
                                                         std::string_view id, const snapshot::Snapshot& snapshot,
                                                         bool tolerant) {
    TAVRINEL_LET(custom, ds::read_custom(folder));
    if (custom.source.folder != stamp) return std::unexpected(intent_changed());
    TAVRINEL_LET(pending, dj::load(folder));
    for (auto& r : pending) {
        if (r.record().id != id) continue;
        if (!accepted_token(snapshot, snapshot::of(r.record()), tolerant)) return std::unexpected(intent_changed());
        return std::optional<dj::Recovery>(std::move(r));
    }
    return std::optional<dj::Recovery>();
}

std::expected<bool, Error> finish(const fs::path& folder, const ds::FolderStamp& stamp, std::string_view id,
                                  const snapshot::Snapshot& snapshot) {
    TAVRINEL_LET(found, target(folder, stamp, id, snapshot, false));
    // The record may already be gone, for instance when finish is repeated. Its absence is then
    // confirmed against the same folder stamp, and the bool result reaches the window as
    // `confirmed`.
    if (!found) return dj::confirm_absent(folder, stamp, id);
    return found->dismiss_matching(folder, snapshot);
}

}  // namespace journal

Reply answer(const Job& job) {
    Reply reply;
    reply.id = job.number;
    reply.kind = static_cast<std::uint8_t>(job.action.index());
    if (auto done = act(job, reply); !done) fail(reply, done.error());
    return reply;
}

// A job that fails still gets a reply and counts as success here. False means that no reply went
// out: the frame was unreadable, or the reply could not be encoded or written.
bool worker_main() {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_job(*frame);
    if (!job) return false;
    auto reply = encode_reply(answer(*job), job->action);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::dictionary_worker
