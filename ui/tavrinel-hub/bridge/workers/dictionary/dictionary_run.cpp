/*
 * Carries out one dictionary job per process: worker_main reads a frame, decodes it, lets answer
 * do the work and writes the encoded reply. act picks the handler by the job's action, and the
 * handlers fill in a shared Reply or return an error that answer records in it. Changes to the
 * user's words go through a journal of pending intents: run prepares or resumes one, resolve
 * applies or dismisses a recovered one, and commit_reply does the applying for both. An intent is
 * matched by folder stamp, id and snapshot, and a mismatch ends in intent_changed.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_run.h"

#include <sys/stat.h>

#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace tavrinel_hub::dictionary_worker {

namespace dj = ds::journal;
namespace fs = std::filesystem;

namespace {

constexpr mode_t PRIVATE_FOLDER_MODE = 0700;

// An addition is summed up by its word, a removal only by its count, so removing three words gives
// Remove, no word and 3. A recovery that is not an Intent keeps the default summary.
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

// The lexical comparison comes first because it also works for folders that do not exist;
// equivalent then catches links and other spellings. Its error is swallowed, so a missing folder
// counts as different instead of throwing.
bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return a.lexically_normal() == b.lexically_normal() || fs::equivalent(a, b, ec);
}

// What the reply can carry: a name the frame's checks would refuse is left out.
bool carried(std::string_view name) {
    // The cast matters: where char is signed, the bytes of a non-ASCII UTF-8 name are negative and
    // would be taken for control characters.
    return !name.empty() && name.size() <= ds::MAX_NAME_BYTES && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::expected<void, Error> scan(const fs::path& folder, Reply& reply, const ds::Platform& platform,
                                const std::vector<fs::path>& installed) {
    reply.system = system_names(folder, installed);
    TAVRINEL_LET(found, ds::scan(folder, platform));
    // The journal is consulted only when the scan found a folder stamp.
    if (found.custom.source.folder) {
        TAVRINEL_LET(pending, dj::load(folder, platform));
        // The list is read again after the journal to prove that the scan and the pending entries
        // belong to the same folder. If the stamp differs, the folder was replaced in between and
        // nothing recovered is reported.
        TAVRINEL_LET(again, ds::read_custom(folder, platform));
        if (again.source.folder != found.custom.source.folder) return std::unexpected(intent_changed());
        for (const auto& r : pending) reply.recovered.push_back(item_of(r));
    }
    reply.dictionaries = std::move(found);
    return {};
}

// The snapshot and the confirmed flag are read after apply_inner, so the reply shows the intent as
// the apply left it. The dictionaries hold just the custom list; the other part stays empty.
std::expected<void, Error> commit_reply(Reply& reply, dj::Intent& intent, const fs::path& folder,
                                        const snapshot::Snapshot& expected, const ds::Platform& platform) {
    TAVRINEL_LET(commit, intent.apply_inner(folder, expected, platform));
    reply.dictionaries = ds::Snapshot{std::move(commit.custom), {}};
    reply.snapshot = intent.snapshot();
    reply.confirmed = intent.confirmed ? 1 : 0;
    return {};
}

// Here a missing entry is an error, unlike in target, and so is an entry of another type: both
// mean the journal is no longer what the caller saw.
std::expected<dj::Intent, Error> pending_intent(const fs::path& folder, const ds::FolderStamp& stamp,
                                                std::string_view id, const snapshot::Snapshot& snapshot,
                                                const ds::Platform& platform) {
    TAVRINEL_LET(found, journal::target(folder, stamp, id, snapshot, true, platform));
    if (!found) return std::unexpected(intent_changed());
    auto* intent = std::get_if<dj::Intent>(&found->entry);
    if (!intent) return std::unexpected(intent_changed());
    return std::move(*intent);
}

std::expected<void, Error> run(const Change& change, Reply& reply, const ds::Platform& platform) {
    const auto& m = change.mutation;
    // Precondition: the folder stamp is present, and so is the snapshot when `applied` is set.
    const ds::FolderStamp stamp = *m.source.folder;
    // The change itself is already made, so only its journal entry is left to close.
    if (m.applied) {
        TAVRINEL_LET(gone, journal::finish(change.folder, stamp, m.id, *m.snapshot, platform));
        reply.confirmed = gone ? 1 : 0;
        reply.snapshot = m.snapshot;
        return {};
    }
    dj::Intent intent;
    // A snapshot means the intent was prepared earlier and is picked up from the journal. Without
    // one, a new intent is prepared under the id the caller chose.
    if (m.snapshot) {
        TAVRINEL_TRY_SET(intent, pending_intent(change.folder, stamp, m.id, *m.snapshot, platform));
    } else if (m.operation.kind == dj::Operation::Kind::Remove) {
        TAVRINEL_TRY_SET(intent, dj::prepare_remove_id(change.folder, m.source, m.id, m.operation.words, platform));
    } else {
        TAVRINEL_TRY_SET(intent, dj::prepare_add_id(change.folder, stamp, m.id, m.operation.words.at(0), platform));
    }
    // An id may lead to an intent for other words, so the operation is compared before anything is
    // applied.
    if (intent.operation != m.operation) return std::unexpected(intent_changed());
    snapshot::Snapshot expected = m.snapshot ? *m.snapshot : intent.snapshot();
    // For an uncertain request the intent is fetched from the journal again, checked against the
    // snapshot just taken, and that stored entry is the one applied.
    if (!m.snapshot && m.uncertain)
        TAVRINEL_TRY_SET(intent, pending_intent(change.folder, stamp, m.id, expected, platform));
    return commit_reply(reply, intent, change.folder, expected, platform);
}

std::expected<void, Error> resolve(const Resolve& r, Reply& reply, const ds::Platform& platform) {
    // Declining does not touch the words; it only dismisses the journal entry.
    if (!r.confirm) {
        TAVRINEL_LET(gone, journal::finish(r.folder, r.folder_stamp, r.item.id, r.item.snapshot, platform));
        reply.confirmed = gone ? 1 : 0;
        reply.snapshot = r.item.snapshot;
        return {};
    }
    TAVRINEL_LET(intent, pending_intent(r.folder, r.folder_stamp, r.item.id, r.item.snapshot, platform));
    const auto& op = intent.operation;
    // What gets applied must match the summary in the request: the same word for an addition, the
    // same number of words for a removal. A summary of any other kind matches nothing and is
    // refused.
    bool same = r.item.summary.kind == journal::Summary::Kind::Add
                    ? op.kind == dj::Operation::Kind::Add && op.words.at(0) == r.item.summary.word
                    : r.item.summary.kind == journal::Summary::Kind::Remove && op.kind == dj::Operation::Kind::Remove &&
                          op.words.size() == r.item.summary.count;
    if (!same) return std::unexpected(intent_changed());
    return commit_reply(reply, intent, r.folder, r.item.snapshot, platform);
}

// The folder holds the user's own words: one made here is theirs alone, as
// the profile's private folders are. The store then checks what is there.
std::expected<void, Error> ensure(const fs::path& folder, const ds::Platform& platform) {
    std::error_code ec;
    // mkdir makes only the last component, so the parents come first. They get the default mode;
    // just the folder itself is limited to its owner, and one that already exists keeps its mode.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // A failure here shows in the store's own making and check.
    static_cast<void>(::mkdir(folder.c_str(), PRIVATE_FOLDER_MODE));
    return ds::ensure(folder, platform);
}

std::expected<void, Error> act(const Job& job, Reply& reply, const ds::Platform& platform,
                               const std::vector<fs::path>& installed) {
    if (auto* s = std::get_if<Scan>(&job.action)) return scan(s->folder, reply, platform, installed);
    if (auto* e = std::get_if<EnsureFolder>(&job.action)) return ensure(e->folder, platform);
    if (auto* c = std::get_if<Change>(&job.action)) return run(*c, reply, platform);
    // Resolve is the fallback, and std::get throws for any other alternative, so a new action
    // needs its own branch above.
    return resolve(std::get<Resolve>(job.action), reply, platform);
}

}  // namespace

namespace journal {

// Three outcomes: an error when the folder or the entry has changed or cannot be read, an empty
// optional when no entry has this id, and otherwise the entry, moved out of the loaded list.
std::expected<std::optional<dj::Recovery>, Error> target(const fs::path& folder, const ds::FolderStamp& stamp,
                                                         std::string_view id, const snapshot::Snapshot& snapshot,
                                                         bool tolerant, const ds::Platform& platform) {
    // Only the folder's stamp is wanted here: reading the list without the
    // lock could meet another process replacing it and look like a change.
    if (auto same = dj::validate_directory(folder, stamp, platform); !same) {
        if (same.error().kind == ds::ErrorKind::Conflict) return std::unexpected(intent_changed());
        return std::unexpected(same.error());
    }
    TAVRINEL_LET(pending, dj::load(folder, platform));
    for (auto& r : pending) {
        if (r.record().id != id) continue;
        if (!accepted_token(snapshot, snapshot::of(r.record()), tolerant)) return std::unexpected(intent_changed());
        return std::optional<dj::Recovery>(std::move(r));
    }
    return std::optional<dj::Recovery>();
}

std::expected<bool, Error> finish(const fs::path& folder, const ds::FolderStamp& stamp, std::string_view id,
                                  const snapshot::Snapshot& snapshot, const ds::Platform& platform) {
    auto found = target(folder, stamp, id, snapshot, false, platform);
    if (!found && snapshot.attempt) {
        // A dismissal stopped between its two removals left the intent
        // without its attempt; finishing it is the same dismissal.
        snapshot::Snapshot half = snapshot;
        half.attempt.reset();
        // Only a successful second lookup replaces the first result; otherwise the first error is
        // the one returned.
        if (auto again = target(folder, stamp, id, half, false, platform)) found = std::move(again);
    }
    if (!found) return std::unexpected(found.error());
    if (!*found) return dj::confirm_absent(folder, stamp, id, platform);
    // The snapshot is taken from the entry just found, not from the caller, because the two differ
    // when the lookup without the attempt was the one that matched.
    return (*found)->dismiss_matching(folder, snapshot::of((*found)->record()), platform);
}

}  // namespace journal

std::vector<std::string> system_names(const fs::path& user_folder, const std::vector<fs::path>& installed) {
    std::vector<std::string> out;
    for (const auto& dir : installed) {
        if (same_folder(dir, user_folder)) continue;
        for (auto& name : tavrinel_spell::bundle::pairs(dir))
            if (carried(name)) out.push_back(std::move(name));
    }
    std::sort(out.begin(), out.end());
    // unique drops only neighbouring duplicates, hence the sort: en, de, en becomes de, en.
    // Cutting to MAX_NAMES comes last, so duplicates take up no places, and the names lost are the
    // last in sort order.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.size() > ds::MAX_NAMES) out.resize(ds::MAX_NAMES);
    return out;
}

Reply answer(const Job& job, const ds::Platform& platform, const std::vector<fs::path>& installed) {
    Reply reply;
    reply.id = job.number;
    // The kind is the alternative's position in the action variant, so reordering the alternatives
    // changes the number sent. Both fields are set before act, so a failed job's reply starts out
    // with them too.
    reply.kind = static_cast<std::uint8_t>(job.action.index());
    if (auto done = act(job, reply, platform, installed); !done) fail(reply, done.error());
    return reply;
}

// A frame that cannot be read or decoded gets no reply, only false. Work that fails still gets
// one, because answer turns the error into part of the reply.
bool worker_main() {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    auto job = decode_job(*frame);
    if (!job) return false;
    auto reply = encode_reply(answer(*job), job->action);
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::dictionary_worker
