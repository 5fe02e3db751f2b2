/*
 * Handles the user-dictionary changes that pass through the store's journal, from preparing and
 * committing a word to listing, finishing or cancelling entries left behind. The engine's cache
 * holds entries for one folder and source at a time, and requests bring it to the ones they name
 * before using it. An entry is acted on only if it matches the caller's snapshot; when the cached
 * one does not, the journal is read again before the request is refused. Commits and listings also
 * renew the engine's user words.
 */
#include "tavrinel-vizaza/bridge/spelling_worker/journal.h"

#include <algorithm>

#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

namespace tavrinel_vizaza::spelling_worker::journal {

namespace fs = std::filesystem;
namespace store = dictionary_io::journal;

namespace {

std::unexpected<Failure> fail(Failure f) {
    return std::unexpected(f);
}

bool same_path(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The pointer leads into the vector, so it is good only until entries are added, erased or read
// again.
Entry* first_with(std::vector<Entry>& entries, std::string_view id) {
    for (auto& e : entries)
        if (e.record().id == id) return &e;
    return nullptr;
}

}  // namespace

// The intent must be equal in every case. An entry with an attempt also matches a request without
// one, but only for a commit, so a commit sent with the snapshot from its prepare still finds the
// entry after an attempt was recorded. A request that names an attempt needs the same one in the
// entry.
bool matches(const Snapshot& entry, const Snapshot& request, bool commit) {
    if (entry.intent != request.intent) return false;
    if (!request.attempt) return !entry.attempt || commit;
    return entry.attempt && *entry.attempt == *request.attempt;
}

Snapshot snapshot_of(const Entry& entry) {
    return store::snapshot::of(entry.record());
}

// Reads the word list before and after the journal and wants the expected folder both times, so
// the entries belong to that source. The cache is emptied first and marked with its folder last;
// after a failure it belongs to no folder, and the next select reads again.
std::expected<dictionary_io::Custom, Failure> Cache::refresh(const fs::path& at, const Source& expected) {
    folder.reset();
    entries.clear();
    auto first = dictionary_io::read_custom(at);
    if (!first) return fail(io_failure(first.error()));
    if (first->source.folder != expected) return fail(Failure::Changed);
    auto loaded = when_free([&] { return store::load(at); });
    if (!loaded) return fail(io_failure(loaded.error()));
    auto second = dictionary_io::read_custom(at);
    if (!second) return fail(io_failure(second.error()));
    if (second->source.folder != expected) return fail(Failure::Changed);
    entries = std::move(*loaded);
    folder = at;
    source = expected;
    return std::move(*second);
}

std::expected<void, Failure> Cache::select(const fs::path& at, const Source& expected) {
    if (folder && same_path(*folder, at) && source == expected) return {};
    auto r = refresh(at, expected);
    if (!r) return fail(r.error());
    return {};
}

// Gives the entry, or null when a fresh read shows no such id. Null is not a failure here: commit
// turns it into Changed, while finish and cancel go on to confirm the absence.
std::expected<Entry*, Failure> Cache::target(const fs::path& at, const Source& expected, std::string_view id,
                                             const Snapshot& snapshot, bool commit) {
    if (auto ok = select(at, expected); !ok) return fail(ok.error());
    // A mismatch in the cache may only mean that the cache is old, so it leads to a new read; a
    // mismatch after that is a real change.
    if (Entry* e = first_with(entries, id); e && matches(snapshot_of(*e), snapshot, commit)) return e;
    if (auto r = refresh(at, expected); !r) return fail(r.error());
    Entry* e = first_with(entries, id);
    if (!e) return nullptr;
    if (!matches(snapshot_of(*e), snapshot, commit)) return fail(Failure::Changed);
    return e;
}

}  // namespace tavrinel_vizaza::spelling_worker::journal

namespace tavrinel_vizaza::spelling_worker {

namespace store = dictionary_io::journal;
using journal::RecoveryItem;

Outcome Engine::run_journal(const Request& request) {
    auto fail = [](Failure f) { return std::unexpected(f); };
    if (const auto* r = std::get_if<request::Prepare>(&request)) {
        if (auto ok = cache_.select(r->folder, r->expected); !ok) return fail(ok.error());
        auto intent = when_free([&] { return store::prepare_add_id(r->folder, r->expected, r->id, r->word); });
        if (!intent) return fail(io_failure(intent.error()));
        Snapshot snapshot = intent->snapshot();
        // first_with returns the first entry with an id, so an older one left here would hide the
        // new one.
        std::erase_if(cache_.entries, [&](const journal::Entry& e) { return e.record().id == r->id; });
        // Emptying the cache loses no journal entry, since target reads the journal again when an
        // id is not found.
        if (cache_.entries.size() >= journal::MAX_CACHED) cache_.entries.clear();
        cache_.entries.push_back(journal::Entry{std::move(*intent)});
        return reply::Prepared{r->id, std::move(snapshot)};
    }
    if (const auto* r = std::get_if<request::Commit>(&request)) {
        auto target = cache_.target(r->folder, r->expected, r->id, r->snapshot, true);
        if (!target) return fail(target.error());
        if (!*target) return fail(Failure::Changed);
        auto* intent = std::get_if<store::Intent>(&(*target)->entry);
        if (!intent) return fail(Failure::InvalidData);
        // The entry must be an addition of exactly the word the caller names; an id alone is not
        // enough to apply it.
        if (intent->operation.kind != store::Operation::Kind::Add || intent->operation.words.size() != 1 ||
            intent->operation.words[0] != r->word)
            return fail(Failure::Changed);
        auto done = when_free([&] { return intent->apply_inner(r->folder, r->snapshot); });
        if (!done) return fail(io_failure(done.error()));
        // Taken after the step has run, so the caller receives the entry's present state to send
        // with later requests.
        Snapshot snapshot = intent->snapshot();
        if (done->custom.source.folder != r->expected) return fail(Failure::Changed);
        refresh_custom(r->folder, done->custom.words);
        return reply::Committed{r->id, std::move(snapshot), r->expected, done->durable, done->custom.words};
    }
    if (const auto* r = std::get_if<request::ListRecoveries>(&request)) {
        // Goes straight to refresh rather than select, so a listing shows the journal as it is now
        // and not as cached.
        auto custom = cache_.refresh(r->folder, r->expected);
        if (!custom) return fail(custom.error());
        refresh_custom(r->folder, custom->words);
        reply::Recoveries out{r->expected, {}};
        for (const auto& e : cache_.entries) {
            // An entry that holds no intent keeps the Undecoded mark and is still listed. A
            // removal of three words is listed with removed = 3 and no word.
            RecoveryItem item{e.record().id, journal::snapshot_of(e), RecoveryItem::Operation::Undecoded, {}, 0};
            if (const auto* intent = std::get_if<store::Intent>(&e.entry)) {
                if (intent->operation.kind == store::Operation::Kind::Remove) {
                    item.operation = RecoveryItem::Operation::Remove;
                    item.removed = static_cast<std::uint32_t>(intent->operation.words.size());
                } else {
                    item.operation = RecoveryItem::Operation::Add;
                    if (!intent->operation.words.empty()) item.word = intent->operation.words[0];
                }
            }
            out.items.push_back(std::move(item));
        }
        return out;
    }
    // Finish and Cancel.
    const bool finish = std::holds_alternative<request::Finish>(request);
    // The names are references into the request, so nothing is copied, and both branches must
    // yield the same tuple type.
    const auto& [folder, expected, id, snapshot] = [&] {
        if (finish) {
            const auto& f = std::get<request::Finish>(request);
            return std::tie(f.folder, f.expected, f.id, f.snapshot);
        }
        const auto& c = std::get<request::Cancel>(request);
        return std::tie(c.folder, c.expected, c.id, c.snapshot);
    }();
    auto target = cache_.target(folder, expected, id, snapshot, false);
    if (!target) return fail(target.error());
    std::expected<bool, Error> settled = false;
    if (journal::Entry* e = *target) {
        // A damaged entry cannot be finished, but a cancel goes on to dismiss it.
        if (finish && std::holds_alternative<store::Damaged>(e->entry)) return fail(Failure::Changed);
        settled = when_free([&] { return e->dismiss_matching(folder, snapshot); });
    } else {
        settled = when_free([&] { return store::confirm_absent(folder, expected, id); });
    }
    if (!settled) return fail(io_failure(settled.error()));
    // The entry leaves the cache only when the store reports it settled; otherwise it stays and
    // the reply carries false. `id` belongs to the request, so erasing the entry does not disturb
    // it.
    if (*settled) std::erase_if(cache_.entries, [&](const journal::Entry& e) { return e.record().id == id; });
    return reply::Settled{id, snapshot, *settled};
}

}  // namespace tavrinel_vizaza::spelling_worker
