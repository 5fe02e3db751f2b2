// The journaled addition of a word through the worker's engine: its four
// stages, the entries a stopped worker leaves and how a new one settles
// them, and a dictionary changed by someone else meanwhile.
#include "tavrinel-vizaza/bridge/spelling_worker/journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sw = tavrinel_vizaza::spelling_worker;
namespace store = tavrinel_core::dictionary_store;
using sw::Failure;

// The source is read once, when the folder has just been made, and every request of a Worker sends
// this stored value. If a test later remakes the folder under the same path, the value goes stale,
// which is what the test of a changed dictionary uses.
struct Folder {
    fs::path path =
        fs::temp_directory_path() / ("spell-journal-" + std::to_string(::getpid()) + "-" + std::to_string(next()++));
    sw::Source source;
    Folder() {
        fs::create_directories(path);
        source = *store::read_custom(path)->source.folder;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A missing custom.dic also gives "", so comparing with "" shows that no word was stored but
    // not whether the file exists.
    std::string custom() const {
        std::ifstream in(path / "custom.dic");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static int& next() {
        static int n = 0;
        return n;
    }
};

// One worker's engine, as a new process would start it.
struct Worker {
    // The engine gets no installed folders, and none of the tests here sends a Load: the journal
    // requests work without dictionaries. The Folder is held by reference and must outlive the
    // Worker.
    sw::Engine engine{std::vector<fs::path>{}};
    const Folder& f;
    explicit Worker(const Folder& folder) : f(folder) {}
    sw::Outcome prepare(const std::string& id, const std::string& word) {
        return engine.run(sw::request::Prepare{f.path, f.source, id, word});
    }
    sw::Outcome commit(const std::string& id, const std::string& word, const sw::Snapshot& s) {
        return engine.run(sw::request::Commit{f.path, f.source, id, word, s});
    }
    sw::Outcome finish(const std::string& id, const sw::Snapshot& s) {
        return engine.run(sw::request::Finish{f.path, f.source, id, s});
    }
    sw::Outcome cancel(const std::string& id, const sw::Snapshot& s) {
        return engine.run(sw::request::Cancel{f.path, f.source, id, s});
    }
    // A failed listing is recorded by EXPECT and then looks like an empty list. Tests that expect
    // the listing to fail therefore call the engine directly.
    std::vector<sw::journal::RecoveryItem> recoveries() {
        auto r = engine.run(sw::request::ListRecoveries{f.path, f.source});
        EXPECT_TRUE(r);
        return r ? std::get<sw::reply::Recoveries>(*r).items : std::vector<sw::journal::RecoveryItem>{};
    }
};

template <class T>
const T& as(const sw::Outcome& o) {
    // The outcome must hold a reply, so callers check it first where failure is possible; std::get
    // throws if the reply is of another type. The result refers into the outcome, so a reference
    // to it may be kept only while the outcome lives.
    return std::get<T>(*o);
}

TEST(SpellingJournal, AWordGoesThroughFourConfirmedStages) {
    Folder f;
    Worker w(f);
    auto prepared = w.prepare("1-1-1", "кот");
    ASSERT_TRUE(prepared);
    const sw::Snapshot first = as<sw::reply::Prepared>(prepared).snapshot;
    EXPECT_FALSE(first.attempt);
    EXPECT_EQ(f.custom(), "") << "nothing written before the commit";
    auto committed = w.commit("1-1-1", "кот", first);
    ASSERT_TRUE(committed);
    // This is a reference into committed, which stays unchanged until the end of the test and is
    // encoded there once more.
    const auto& c = as<sw::reply::Committed>(committed);
    EXPECT_FALSE(c.snapshot.attempt) << "the intent marks its change begun itself";
    EXPECT_EQ(c.snapshot.intent, first.intent);
    EXPECT_EQ(c.words, std::vector<std::string>{"кот"});
    // The entry outlives the commit on purpose: if the worker stops now, the next one can still
    // find and settle it. Only finish, called with the snapshot the commit returned, removes it.
    EXPECT_EQ(w.recoveries().size(), 1u) << "committed, not yet finished";
    auto settled = w.finish("1-1-1", c.snapshot);
    ASSERT_TRUE(settled);
    EXPECT_TRUE(as<sw::reply::Settled>(settled).settled);
    EXPECT_TRUE(w.recoveries().empty());
    EXPECT_EQ(f.custom(), "кот\n");
    // Every reply encodes and is accepted against its request.
    EXPECT_TRUE(sw::accept_reply(*sw::encode_reply(2, committed), 2,
                                 sw::request::Commit{f.path, f.source, "1-1-1", "кот", first}));
}

TEST(SpellingJournal, ACommitFindsItsEntry) {
    Folder f;
    Worker w(f);
    const sw::Snapshot first = as<sw::reply::Prepared>(w.prepare("1-1-1", "кот")).snapshot;
    ASSERT_TRUE(w.commit("1-1-1", "кот", first)) << "the first commit";
    // Applied twice: the intent is found again, the word is stored once.
    auto again = w.commit("1-1-1", "кот", first);
    ASSERT_TRUE(again) << "the prepared snapshot still matches once applied";
    EXPECT_EQ(f.custom(), "кот\n");
    // Flipping one bit of the intent's digest gives a snapshot that differs from the prepared one
    // in nothing else, so the first row tests the fingerprint alone.
    sw::Snapshot other = first;
    other.intent.digest[0] ^= 1;
    // The id, the word and the first fingerprint all have to agree with the entry. Each row
    // changes one of them and keeps the other two, and every mismatch is answered with Changed.
    struct Row {
        const char* what;
        std::string id, word;
        sw::Snapshot snapshot;
        Failure failure;
    } rows[] = {
        {"another first fingerprint", "1-1-1", "кот", other, Failure::Changed},
        {"another word", "1-1-1", "пёс", first, Failure::Changed},
        {"an id the journal does not hold", "1-1-9", "кот", first, Failure::Changed},
    };
    for (const Row& row : rows) {
        auto got = w.commit(row.id, row.word, row.snapshot);
        ASSERT_FALSE(got) << row.what;
        EXPECT_EQ(got.error(), row.failure) << row.what;
    }
}

TEST(SpellingJournal, FinishAndCancelSettleWhatIsGone) {
    Folder f;
    Worker w(f);
    const sw::Snapshot first = as<sw::reply::Prepared>(w.prepare("1-1-1", "кот")).snapshot;
    // This id was never prepared, and the snapshot belongs to another entry. Finish still reports
    // it as settled, so repeating a finish whose entry is already gone does no harm.
    auto vanished = w.finish("1-1-7", first);
    ASSERT_TRUE(vanished);
    EXPECT_TRUE(as<sw::reply::Settled>(vanished).settled) << "an id the journal no longer holds";
    auto cancelled = w.cancel("1-1-1", first);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(as<sw::reply::Settled>(cancelled).settled);
    EXPECT_TRUE(w.recoveries().empty());
    EXPECT_EQ(f.custom(), "") << "a cancelled addition writes nothing";
}

TEST(SpellingJournal, ADamagedEntryCanOnlyBeCancelled) {
    Folder f;
    // The file is put straight into the folder, and its name carries the id 1-1-5. The listing can
    // therefore name the entry although its content does not decode.
    std::ofstream(f.path / ".custom.dic.intent-1-1-5.zqsi", std::ios::binary) << "ZQJI garbage that never decodes";
    Worker w(f);
    auto items = w.recoveries();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].operation, sw::journal::RecoveryItem::Operation::Undecoded);
    // The listing supplies a snapshot even for an undecoded entry, and cancel needs it. With that
    // same snapshot finish answers Changed and commit InvalidData, so neither can act on content
    // nobody could read.
    EXPECT_EQ(w.finish("1-1-5", items[0].snapshot).error(), Failure::Changed);
    EXPECT_EQ(w.commit("1-1-5", "кот", items[0].snapshot).error(), Failure::InvalidData);
    auto cancelled = w.cancel("1-1-5", items[0].snapshot);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(as<sw::reply::Settled>(cancelled).settled);
    EXPECT_FALSE(fs::exists(f.path / ".custom.dic.intent-1-1-5.zqsi"));
}

TEST(SpellingJournal, AStoppedWorkerLeavesAnEntryANewOneSettles) {
    // A worker gone after each stage: a new engine lists what is left and
    // settles it; the word ends up once or not at all.
    struct Row {
        const char* what;
        int stages;  // 1 prepared, 2 committed
        bool finish;
        const char* custom;
    } rows[] = {
        {"after prepare, finished", 1, true, ""},
        {"after prepare, cancelled", 1, false, ""},
        {"after commit, finished", 2, true, "кот\n"},
        {"after commit, cancelled", 2, false, "кот\n"},
    };
    for (const Row& row : rows) {
        Folder f;
        {
            // This worker is destroyed at the end of the scope, and its snapshot goes with it. The
            // next one can rely only on what lies on disk.
            Worker gone(f);
            const sw::Snapshot first = as<sw::reply::Prepared>(gone.prepare("1-1-1", "кот")).snapshot;
            if (row.stages == 2) {
                ASSERT_TRUE(gone.commit("1-1-1", "кот", first)) << row.what;
            }
        }
        Worker next(f);
        auto items = next.recoveries();
        ASSERT_EQ(items.size(), 1u) << row.what;
        EXPECT_EQ(items[0].word, "кот") << row.what;
        EXPECT_EQ(items[0].operation, sw::journal::RecoveryItem::Operation::Add) << row.what;
        // The snapshot comes from the listing, as a new process has no other. Neither call alters
        // the word list: finishing an entry that was only prepared does not write the word, and
        // cancelling a committed one does not take it back.
        auto settled = row.finish ? next.finish("1-1-1", items[0].snapshot) : next.cancel("1-1-1", items[0].snapshot);
        ASSERT_TRUE(settled) << row.what;
        EXPECT_TRUE(as<sw::reply::Settled>(settled).settled) << row.what;
        EXPECT_TRUE(next.recoveries().empty()) << row.what;
        EXPECT_EQ(f.custom(), row.custom) << row.what;
    }
}

TEST(SpellingJournal, ADictionaryChangedByAnotherProgram) {
    Folder f;
    Worker w(f);
    const sw::Snapshot first = as<sw::reply::Prepared>(w.prepare("1-1-1", "кот")).snapshot;
    {
        // The lock is released when held leaves this scope, before the commit below runs, so the
        // commit does not find the folder busy.
        auto held = store::lock(f.path);
        ASSERT_TRUE(held);
        ASSERT_TRUE(store::add_locked(f.path, *held, f.source, "пёс"));
    }
    // The store adds to the list as it is now: neither word is lost.
    auto got = w.commit("1-1-1", "кот", first);
    ASSERT_TRUE(got);
    // The word from the other program comes first because it was stored before the commit. Had the
    // commit written back the list as it stood at prepare time, "пёс" would be gone.
    EXPECT_EQ(f.custom(), "пёс\nкот\n");
    // A folder made anew under the same path is another source.
    fs::remove_all(f.path);
    fs::create_directories(f.path.parent_path() / "spacer");
    fs::create_directories(f.path);
    // The Folder still sends the source it read at the start, while the path now leads to a new
    // directory. The commit fails with Changed.
    EXPECT_EQ(w.commit("1-1-1", "кот", first).error(), Failure::Changed);
    // Another folder's source is refused before anything is read.
    Worker stranger(f);
    EXPECT_EQ(stranger.engine.run(sw::request::ListRecoveries{f.path, {f.source.created + 1, 0}}).error(),
              Failure::Changed);
}

TEST(SpellingJournal, ThePendingQueueIsBounded) {
    Folder f;
    Worker w(f);
    // None of these entries is finished or cancelled, so ids 1-1-0 to 1-1-31 all stay pending and
    // reach the limit of 32. The refused one after them leaves no entry behind, so the count is
    // unchanged.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(w.prepare("1-1-" + std::to_string(i), "w" + std::to_string(i))) << i;
    auto full = w.prepare("1-1-99", "кот");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), Failure::Busy) << "the store's queue of pending changes is full";
    EXPECT_EQ(w.recoveries().size(), 32u);
    // A 33rd entry left on disk: the store refuses the journal.
    std::ofstream(f.path / ".custom.dic.intent-1-1-77.zqsi", std::ios::binary) << "x";
    // The surplus file went past prepare and its limit. The listing then fails as a whole and does
    // not return the 32 good entries. The engine is called directly because recoveries() would
    // count this expected failure as an error.
    EXPECT_EQ(w.engine.run(sw::request::ListRecoveries{f.path, f.source}).error(), Failure::InvalidData);
}

TEST(SpellingJournal, SnapshotsMatchAsTheCommitRuleSays) {
    // All the snapshots share one intent and differ only in the attempt: none, one beginning with
    // 2 and one beginning with 3. The rows therefore test the handling of the attempt alone.
    sw::Snapshot prepared;
    prepared.intent.digest[0] = 1;
    sw::Snapshot applied = prepared;
    applied.attempt.emplace();
    applied.attempt->digest[0] = 2;
    sw::Snapshot other_attempt = applied;
    other_attempt.attempt->digest[0] = 3;
    struct Row {
        const char* what;
        // These are references to the locals above, so the snapshots must stay in scope and
        // unchanged while the table is used.
        const sw::Snapshot& entry;
        const sw::Snapshot& request;
        bool commit, matches;
    } rows[] = {
        {"both without an attempt", prepared, prepared, false, true},
        {"the entry gained an attempt, finish", applied, prepared, false, false},
        {"the entry gained an attempt, commit", applied, prepared, true, true},
        {"the same attempt", applied, applied, false, true},
        {"another attempt", applied, other_attempt, true, false},
        {"the request has an attempt the entry lacks", prepared, applied, true, false},
    };
    // With equal intents, equal attempts match. The one exception is a commit whose request has no
    // attempt while the entry has gained one, as happens when a commit is repeated. Two different
    // attempts do not match even for a commit, nor does a request with an attempt that the entry
    // lacks.
    for (const Row& row : rows)
        EXPECT_EQ(sw::journal::matches(row.entry, row.request, row.commit), row.matches) << row.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
