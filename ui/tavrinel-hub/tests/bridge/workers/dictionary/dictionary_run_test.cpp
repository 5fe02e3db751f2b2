/*
 * Sends jobs to the real hub program acting as the dictionary worker, and checks both the decoded
 * replies and what is left on the disk. A change takes two jobs: the first applies the words and
 * returns a snapshot, the second carries that snapshot back with applied set and clears the intent
 * file away. both_passes runs the pair, while tests that stop, repeat or recover a change spell
 * the steps out. Two tests call answer in this process instead, to choose the system folders
 * searched. What one job leaves for the next is in the folder or in the values the test hands
 * over.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>

#include <fstream>
#include <set>
#include <sstream>

#include "dictionary_folders.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::dictionary_worker;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
namespace dj = ds::journal;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE};
}

// One pass through the real worker: its checked reply, or the outcome's byte
// (7 for a refused reply).
std::expected<Reply, std::uint8_t> pass(const Job& job) {
    auto frame = encode_job(job);
    // A job that cannot be encoded is reported as 3, and nothing is sent.
    if (!frame) return std::unexpected(std::uint8_t{3});
    auto got = tavrinel_hub::worker_process::exchange(real_worker(), std::move(*frame), FRAME_LIMIT, {}, {});
    if (!got) return std::unexpected(static_cast<std::uint8_t>(got.error()));
    // The reply is decoded against the job that asked for it, so bytes that do not fit this job
    // end as 7.
    auto reply = decode_reply(*got, job);
    if (!reply) return std::unexpected(std::uint8_t{7});
    return *reply;
}

void write(const fs::path& p, const std::string& bytes) {
    hub_test::write_bytes(p, bytes);
}

// A dictionaries folder with Debian's Russian and US English pairs copied in.
struct Folder {
    // Must stay above path, which is built from it when the members are initialized in order.
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    fs::path path = dir.path() / "dictionaries";
    // Starts with four files, the two pairs, and no custom.dic. The row with 8,193 entries in
    // HostileFolders counts on those four.
    Folder() {
        fs::create_directory(path);
        hub_test::copy_pairs(path);
    }
    // Reads through the worker as a window would, so the source in the result can be used to
    // create a change. A reply without dictionaries gives an empty snapshot.
    ds::Snapshot scan() {
        auto r = pass(Job{Scan{path}, 1});
        EXPECT_TRUE(r.has_value());
        EXPECT_EQ(r->status, STATUS_DONE);
        return r->dictionaries.value_or(ds::Snapshot{});
    }
    std::string custom() { return hub_test::read_file(path / "custom.dic"); }
    // Matches intent files by prefix, whatever their id. Finding none is how the tests tell that a
    // second pass tidied up.
    bool journal_left() {
        for (const auto& e : fs::directory_iterator(path))
            if (e.path().filename().string().starts_with(".custom.dic.intent-")) return true;
        return false;
    }
};

// Both passes of a change as the window runs them; the first pass's reply.
Reply both_passes(Folder& f, journal::Operation op) {
    // The scan is taken at this moment, so the change starts from the list as it is now and not
    // from one the caller read earlier.
    auto m = journal::Mutation::create(f.scan().custom.source, std::move(op)).value();
    auto first = pass(Job{Change{m, f.path}, 2});
    EXPECT_TRUE(first.has_value());
    // Without a finished first pass there is no snapshot to go on with, so the second is not sent;
    // the caller gets an empty Reply if none came.
    if (!first || first->status != STATUS_DONE) return first.value_or(Reply{});
    EXPECT_EQ(first->confirmed, 1);
    // The second pass has to name the state the first one left, so the snapshot from the reply
    // goes into the change before it is sent again.
    m.snapshot = first->snapshot;
    m.applied = true;
    auto second = pass(Job{Change{m, f.path}, 3});
    EXPECT_TRUE(second.has_value());
    EXPECT_EQ(second->status, STATUS_DONE);
    EXPECT_EQ(second->confirmed, 1);
    return *first;
}

TEST(DictionaryWorker, ListsInstalledPairsAndTheCustomList) {
    Folder f;
    write(f.path / "custom.dic", "ёж\nword\n");
    write(f.path / "de_DE.aff", "");  // no .dic beside it
    fs::create_directory(f.path / "xx.aff");
    auto d = f.scan();
    EXPECT_EQ(d.names, (std::vector<std::string>{"en_US", "ru_RU"}));
    // By bytes "ёж" sorts after "word", so this order is the file's own and not a sorted one.
    EXPECT_EQ(d.custom.words, (std::vector<std::string>{"ёж", "word"}));
    EXPECT_TRUE(d.custom.source.folder.has_value());
}

// The names are the stems of the plain ".aff" files with a plain ".dic"
// beside them, as find lists them.
TEST(DictionaryWorker, InstalledNamesAreThePairsFindLists) {
    Folder f;
    // Six stems are made here, but only it_IT and "with space" have two plain files. A folder, a
    // missing half or a link on either side rules out the rest, so with the copied pairs the names
    // are en_US, it_IT, ru_RU and "with space".
    write(f.path / "de_DE.aff", "");
    fs::create_directory(f.path / "de_DE.dic");
    write(f.path / "fr_FR.dic", "");
    write(f.path / "it_IT.aff", "");
    write(f.path / "it_IT.dic", "1\nciao\n");
    fs::create_symlink(f.path / "en_US.aff", f.path / "yy_YY.aff");
    write(f.path / "yy_YY.dic", "");
    fs::create_symlink(f.path / "en_US.dic", f.path / "zz_ZZ.dic");
    write(f.path / "zz_ZZ.aff", "");
    write(f.path / "with space.aff", "");
    write(f.path / "with space.dic", "");
    // find does not follow links with -type f, so it keeps the rule that the scan has for the
    // user's folder, by independent means.
    auto listed = [&](const char* pattern) {
        auto found = hub_test::run(
            "/usr/bin/find", {f.path.string(), "-maxdepth", "1", "-type", "f", "-name", pattern, "-printf", "%f\n"});
        EXPECT_EQ(found.status, 0);
        std::set<std::string> stems;
        std::istringstream lines(found.out);
        // Both endings are four bytes long, so "it_IT.aff" and "it_IT.dic" give the same stem.
        for (std::string line; std::getline(lines, line);) stems.insert(line.substr(0, line.size() - 4));
        return stems;
    };
    std::vector<std::string> expected;
    auto dics = listed("*.dic");
    // A set is walked in sorted order, so expected is sorted too and the comparison also checks
    // the order of the scan's names.
    for (const auto& stem : listed("*.aff"))
        if (dics.contains(stem)) expected.push_back(stem);
    EXPECT_EQ(f.scan().names, expected);
}

TEST(DictionaryWorker, AMissingFolderListsNothingUntilCreated) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    auto path = dir.path() / "a" / "dictionaries";
    auto r = pass(Job{Scan{path}, 1});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, STATUS_DONE);
    // A missing folder is a finished scan and not a failure; the absent folder stamp is what tells
    // it from an empty folder.
    EXPECT_FALSE(r->dictionaries->custom.source.folder.has_value());
    EXPECT_TRUE(r->recovered.empty());
    // A change is bound to the folder it was read from, so without a stamp none can be created.
    // EnsureFolder has to come first.
    auto m = journal::Mutation::create(r->dictionaries->custom.source, journal::Operation::add("w"));
    EXPECT_FALSE(m.has_value());
    auto made = pass(Job{EnsureFolder{path}, 2});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->status, STATUS_DONE);
    EXPECT_TRUE(fs::is_directory(path));
}

// The system's dictionaries: every folder of the search path but the user's,
// links inside them followed as distributions install them, each name once.
TEST(DictionaryWorker, SystemNamesFromTheSearchPath) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    const fs::path user = dir.path() / "user", hunspell = dir.path() / "hunspell", myspell = dir.path() / "myspell";
    for (const auto& p : {user, hunspell, myspell}) fs::create_directory(p);
    write(user / "xx_XX.aff", "");
    write(user / "xx_XX.dic", "");
    write(hunspell / "ru_RU.aff", "");
    write(hunspell / "ru_RU.dic", "");
    write(hunspell / "de_DE.aff", "");
    write(hunspell / "de_DE.dic", "");
    // de_AT has no plain file at all, yet the rows with hunspell expect it.
    fs::create_symlink(hunspell / "de_DE.aff", hunspell / "de_AT.aff");
    fs::create_symlink(hunspell / "de_DE.dic", hunspell / "de_AT.dic");
    write(hunspell / "fr_FR.aff", "");  // no .dic beside it
    fs::create_symlink(hunspell / "ru_RU.aff", myspell / "ru_RU.aff");
    fs::create_symlink(hunspell / "ru_RU.dic", myspell / "ru_RU.dic");
    // gone.aff and gone.dic do not exist, so en_GB is a pair of dangling links and is expected in
    // no row.
    fs::create_symlink(hunspell / "gone.aff", myspell / "en_GB.aff");
    fs::create_symlink(hunspell / "gone.dic", myspell / "en_GB.dic");
    struct Row {
        const char* name;
        std::vector<fs::path> installed;
        std::vector<std::string> expected;
    };
    // The last row reaches the user's folder as hunspell/../user. It must still be left out, so
    // comparing the paths as text would not do.
    const Row rows[] = {
        {"none installed", {}, {}},
        {"a missing folder", {dir.path() / "none"}, {}},
        {"links followed, a pair without .dic left out", {hunspell}, {"de_AT", "de_DE", "ru_RU"}},
        {"a name in two folders once, a dangling link left out", {hunspell, myspell}, {"de_AT", "de_DE", "ru_RU"}},
        {"the user's folder is not the system's", {user, myspell}, {"ru_RU"}},
        {"the user's folder by another spelling", {dir.path() / "hunspell" / ".." / "user"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(system_names(user, r.installed), r.expected);
        // Running answer in this process lets the row choose the installed folders. The same names
        // must come out as from system_names alone.
        auto reply = answer(Job{Scan{user}, 1}, ds::fp::default_platform(), r.installed);
        EXPECT_EQ(reply.status, STATUS_DONE);
        EXPECT_EQ(reply.system, r.expected);
        ASSERT_TRUE(reply.dictionaries);
        // The user's xx_XX is listed under names and stays out of system, whatever the row
        // installs.
        EXPECT_EQ(reply.dictionaries->names, (std::vector<std::string>{"xx_XX"}));
    }
}

// The user's own folder keeps refusing links, which the system's follow.
TEST(DictionaryWorker, TheUsersFolderStillRefusesLinks) {
    Folder f;
    fs::create_symlink(f.path / "ru_RU.aff", f.path / "ru_LN.aff");
    fs::create_symlink(f.path / "ru_RU.dic", f.path / "ru_LN.dic");
    // One folder is given in both roles. As the user's it refuses the ru_LN links, and as an
    // installed one it is skipped, so system stays empty.
    auto reply = answer(Job{Scan{f.path}, 1}, ds::fp::default_platform(), {f.path});
    EXPECT_EQ(reply.status, STATUS_DONE);
    ASSERT_TRUE(reply.dictionaries);
    EXPECT_EQ(reply.dictionaries->names, (std::vector<std::string>{"en_US", "ru_RU"}));
    EXPECT_TRUE(reply.system.empty());
}

// A folder the worker makes is the user's alone; its missing parents too exist after.
TEST(DictionaryWorker, AMadeFolderIsPrivate) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    auto path = dir.path() / "profile" / "dictionaries";
    auto made = pass(Job{EnsureFolder{path}, 2});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->status, STATUS_DONE);
    struct stat st {};
    // lstat does not follow links, so a link to a folder would fail the next check.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DictionaryWorker, AddAndRemoveInTwoPasses) {
    Folder f;
    write(f.path / "custom.dic", "a\nb\nc\n");
    both_passes(f, journal::Operation::add("слово"));
    EXPECT_EQ(f.custom(), "a\nb\nc\nслово\n");
    // The words are named in another order than the list's. What stays keeps its place: a, b, c,
    // слово becomes b, слово.
    both_passes(f, journal::Operation::remove({"c", "a"}));
    EXPECT_EQ(f.custom(), "b\nслово\n");
    EXPECT_FALSE(f.journal_left());
}

TEST(DictionaryWorker, FinishingAChangeAnotherProcessFinished) {
    Folder f;
    auto m = journal::Mutation::create(f.scan().custom.source, journal::Operation::add("w")).value();
    // There is no custom.dic yet, so this addition also creates the list.
    auto first = pass(Job{Change{m, f.path}, 2}).value();
    ASSERT_EQ(first.status, STATUS_DONE);
    m.snapshot = first.snapshot;
    m.applied = true;
    ASSERT_EQ(pass(Job{Change{m, f.path}, 3})->confirmed, 1);
    // Sent again, as after a reply lost to a dead window thread.
    auto again = pass(Job{Change{m, f.path}, 4});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->status, STATUS_DONE);
    // Finishing can be repeated: the worker confirms work already done, and the list holds "w"
    // once.
    EXPECT_EQ(again->confirmed, 1);
    EXPECT_EQ(f.custom(), "w\n");
}

TEST(DictionaryWorker, ARetriedFirstPassReusesItsIntent) {
    Folder f;
    auto m = journal::Mutation::create(f.scan().custom.source, journal::Operation::add("w")).value();
    // The first try recorded its intent and died before applying it.
    ASSERT_TRUE(dj::prepare_add_id(f.path, *m.source.folder, m.id, "w").has_value());
    // Set where the outcome of an earlier try is unknown, and before the job is encoded, as the
    // worker sees only what the frame holds.
    m.uncertain = true;
    auto retry = pass(Job{Change{m, f.path}, 2});
    ASSERT_TRUE(retry.has_value());
    ASSERT_EQ(retry->status, STATUS_DONE);
    m.snapshot = retry->snapshot;
    m.applied = true;
    EXPECT_EQ(pass(Job{Change{m, f.path}, 3})->confirmed, 1);
    EXPECT_EQ(f.custom(), "w\n");
    EXPECT_FALSE(f.journal_left());
}

TEST(DictionaryWorker, FailuresAndTheirCodes) {
    Folder f;
    write(f.path / "custom.dic", "a\n");
    auto source = f.scan().custom.source;
    auto stamp = *source.folder;

    // The 33rd pending intent: busy.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(dj::prepare_add_id(f.path, stamp, "1-1-" + std::to_string(i + 1), "w" + std::to_string(i)));
    auto full = pass(Job{Change{journal::Mutation::create(source, journal::Operation::add("x")).value(), f.path}, 2});
    // A refusal is still a proper reply: pass succeeds, and the status and conflict inside tell
    // why nothing was done.
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->status, STATUS_FAILED);
    EXPECT_EQ(full->conflict, CONFLICT_BUSY);
    auto listed = pass(Job{Scan{f.path}, 3});
    ASSERT_TRUE(listed.has_value());
    // The refused addition left no intent of its own, so the scan lists 32 and not 33.
    ASSERT_EQ(listed->recovered.size(), 32u);

    // A resolve naming an intent that has changed since it was listed.
    auto item = listed->recovered[0];
    // One flipped bit in this copy is enough for the item to no longer match the file. The listed
    // original stays good for the dismissal below.
    item.snapshot.intent.digest[0] ^= 1;
    auto changed = pass(Job{Resolve{item, f.path, stamp, true}, 4});
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->status, STATUS_FAILED);
    EXPECT_EQ(changed->conflict, CONFLICT_CHANGED);

    // Clears the folder by dismissing every intent. With 32 left in place the next change would be
    // refused as busy, and its stale source would go unchecked.
    for (auto& i : listed->recovered) ASSERT_EQ(pass(Job{Resolve{i, f.path, stamp, false}, 5})->confirmed, 1);

    // A source read from a folder since replaced by another.
    auto moved = source;
    // The path is the same and only the creation stamp is off by one, so the worker has to compare
    // the stamp to notice.
    moved.folder->created += 1;
    auto stale = pass(Job{Change{journal::Mutation::create(moved, journal::Operation::add("x")).value(), f.path}, 6});
    ASSERT_TRUE(stale.has_value());
    EXPECT_EQ(stale->status, STATUS_FAILED);
    EXPECT_EQ(stale->conflict, CONFLICT_CHANGED);
    // None of the 32 dismissed additions and neither refused one reached the list.
    EXPECT_EQ(f.custom(), "a\n");

    // Another process holds the lock.
    {
        // Has to come before the lock, because the scan inside it would be answered with busy as
        // well.
        auto m = journal::Mutation::create(f.scan().custom.source, journal::Operation::add("x")).value();
        auto held = ds::lock(f.path);
        ASSERT_TRUE(held.has_value());
        for (const Job& job : {Job{Change{m, f.path}, 7}, Job{Scan{f.path}, 8}}) {
            auto busy = pass(job);
            ASSERT_TRUE(busy.has_value());
            EXPECT_EQ(busy->status, STATUS_FAILED);
            EXPECT_EQ(busy->conflict, CONFLICT_BUSY);
        }
    }
}

TEST(DictionaryWorker, RecoveredIntentAppliedThenDismissed) {
    Folder f;
    write(f.path / "custom.dic", "a\n");
    auto stamp = *f.scan().custom.source.folder;
    ASSERT_TRUE(dj::prepare_add_id(f.path, stamp, "1-1-1", "новое"));
    auto listed = pass(Job{Scan{f.path}, 1}).value();
    ASSERT_EQ(listed.recovered.size(), 1u);
    auto item = listed.recovered[0];
    EXPECT_EQ(item.summary, (journal::Summary{journal::Summary::Kind::Add, "новое", 0}));
    // The last field picks the pass: true applies the intent, false dismisses it.
    auto applied = pass(Job{Resolve{item, f.path, stamp, true}, 2});
    ASSERT_TRUE(applied.has_value());
    ASSERT_EQ(applied->status, STATUS_DONE);
    EXPECT_EQ(f.custom(), "a\nновое\n");
    // Applying moves the intent on, so the dismissal carries the snapshot from the reply and not
    // the one from the listing.
    item.snapshot = *applied->snapshot;
    auto dismissed = pass(Job{Resolve{item, f.path, stamp, false}, 3});
    ASSERT_TRUE(dismissed.has_value());
    EXPECT_EQ(dismissed->confirmed, 1);
    EXPECT_FALSE(f.journal_left());
}

TEST(DictionaryWorker, AJobWithAByteTooManyGetsNoReply) {
    Folder f;
    auto frame = encode_job(Job{Scan{f.path}, 1}).value();
    // The frame is sound but for one trailing zero. The worker gives no status for it, so the
    // failure shows in the exchange and not in a reply.
    frame.push_back(0);
    auto got = tavrinel_hub::worker_process::exchange(real_worker(), std::move(frame), FRAME_LIMIT, {}, {});
    EXPECT_FALSE(got.has_value());
}

// Where a first pass stopped: the disk as a killed worker leaves it.
enum class Stop { Recorded, Attempted, Applied };

// The list's bytes before the change and once it is settled, however the first pass was stopped.
struct CrashCase {
    const char* name;
    std::string before;
    journal::Operation op;
    std::string after;
};

std::vector<CrashCase> crash_cases() {
    std::string many;
    std::vector<std::string> all;
    // The same words go into the file and the removal, so the clear leaves an empty list.
    for (int i = 0; i < 4096; ++i) {
        all.push_back("w" + std::to_string(i));
        many += all.back() + "\n";
    }
    return {
        {"an addition", "a\nb\n", journal::Operation::add("ёжикоффф"), "a\nb\nёжикоффф\n"},
        {"a removal of three words", "a\nb\nc\nd\n", journal::Operation::remove({"d", "a", "b"}), "c\n"},
        {"a clear of 4,096 words", many, journal::Operation::remove(all), ""},
    };
}

// Leaves the first pass of `m` stopped after `stop`.
void stop_after(const fs::path& folder, const journal::Mutation& m, Stop stop) {
    // An addition is prepared from the folder's stamp and its single word, a removal from the
    // whole source it was read from. That is why a recorded addition can still apply after the
    // list has changed.
    auto intent = m.operation.kind == journal::Operation::Kind::Add
                      ? dj::prepare_add_id(folder, *m.source.folder, m.id, m.operation.words[0])
                      : dj::prepare_remove_id(folder, m.source, m.id, m.operation.words);
    ASSERT_TRUE(intent.has_value()) << intent.error().text;
    // Recorded runs neither of these two lines. Applied skips this one and leaves everything after
    // the preparing to apply_inner.
    if (stop == Stop::Attempted) ASSERT_TRUE(dj::write_attempt(folder, intent->record).has_value());
    if (stop == Stop::Applied) ASSERT_TRUE(intent->apply_inner(folder, intent->snapshot()).has_value());
}

// Three changes, three stops and two ways to go on make 18 runs, and each must end with the same
// bytes as an undisturbed change.
TEST(DictionaryWorker, AStoppedFirstPassIsRetriedOrRecovered) {
    for (const auto& c : crash_cases()) {
        for (Stop stop : {Stop::Recorded, Stop::Attempted, Stop::Applied}) {
            for (bool recover : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " stop " + std::to_string(int(stop)) +
                             (recover ? " recovered" : ""));
                Folder f;
                write(f.path / "custom.dic", c.before);
                write(f.path / "other.txt", "untouched");
                auto m = journal::Mutation::create(f.scan().custom.source, c.op).value();
                stop_after(f.path, m, stop);
                if (recover) {
                    // The next window finds it by a scan and applies it.
                    auto listed = pass(Job{Scan{f.path}, 1}).value();
                    // One intent is listed for each stop, even for Applied, where the words have
                    // already reached the list.
                    ASSERT_EQ(listed.recovered.size(), 1u);
                    auto item = listed.recovered[0];
                    auto stamp = *listed.dictionaries->custom.source.folder;
                    auto applied = pass(Job{Resolve{item, f.path, stamp, true}, 2});
                    ASSERT_TRUE(applied.has_value());
                    ASSERT_EQ(applied->status, STATUS_DONE);
                    item.snapshot = *applied->snapshot;
                    ASSERT_EQ(pass(Job{Resolve{item, f.path, stamp, false}, 3})->confirmed, 1);
                } else {
                    // The same window retries the change it holds.
                    m.uncertain = true;
                    // The same change with the same id goes out again, so the worker carries on
                    // from the recorded intent. After Applied the word must not land a second
                    // time.
                    auto first = pass(Job{Change{m, f.path}, 2});
                    ASSERT_TRUE(first.has_value());
                    ASSERT_EQ(first->status, STATUS_DONE);
                    m.snapshot = first->snapshot;
                    m.applied = true;
                    ASSERT_EQ(pass(Job{Change{m, f.path}, 3})->confirmed, 1);
                }
                EXPECT_EQ(f.custom(), c.after);
                EXPECT_FALSE(f.journal_left());
                EXPECT_EQ(hub_test::read_file(f.path / "other.txt"), "untouched");
                // The speller takes the list as its personal dictionary.
                EXPECT_EQ(hub_test::speller_knows(f.path, f.dir.path(), "ёжикоффф"),
                          c.after.find("ёжикоффф") != std::string::npos);
            }
        }
    }
}

TEST(DictionaryWorker, HostileFolders) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& folder, const fs::path& outside);
        std::uint8_t status;
    } cases[] = {
        {"the folder is a link",
         [](const fs::path& folder, const fs::path& outside) {
             fs::rename(folder, outside / "real");
             fs::create_directory_symlink(outside / "real", folder);
         },
         STATUS_INVALID},
        {"8,193 entries",
         [](const fs::path& folder, const fs::path&) {
             // The four copied files and 8,189 more make 8,193 entries.
             for (int i = 0; i < 8193 - 4; ++i) write(folder / ("f" + std::to_string(i)), "");
         },
         STATUS_INVALID},
        {"a custom list of 262,145 bytes",
         [](const fs::path& folder, const fs::path&) { write(folder / "custom.dic", std::string(262'145, 'a')); },
         STATUS_INVALID},
        {"a custom list that is a FIFO",
         [](const fs::path& folder, const fs::path&) { ::mkfifo((folder / "custom.dic").c_str(), 0600); },
         STATUS_INVALID},
        {"an affix file of random bytes",
         [](const fs::path& folder, const fs::path&) {
             // The scan is done in spite of the noise: listing a pair does not depend on its
             // contents being a dictionary.
             write(folder / "xx_XX.aff", hub_test::noise(4096));
             write(folder / "xx_XX.dic", hub_test::noise(4096));
         },
         STATUS_DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        write(f.dir.path() / "outside.txt", "kept");
        c.make(f.path, f.dir.path());
        auto r = pass(Job{Scan{f.path}, 1});
        // Even a refused folder must get a reply with a status, so a worker that hangs on the FIFO
        // or dies fails here.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(hub_test::read_file(f.dir.path() / "outside.txt"), "kept");
    }
}

TEST(DictionaryWorker, AChangeIntoALinkedFolderTouchesNothing) {
    Folder f;
    write(f.path / "custom.dic", "a\n");
    auto m = journal::Mutation::create(f.scan().custom.source, journal::Operation::add("w")).value();
    // Renaming keeps the folder itself and its list, so what differs for the worker is that the
    // path is now a link.
    fs::rename(f.path, f.dir.path() / "real");
    fs::create_directory_symlink(f.dir.path() / "real", f.path);
    auto r = pass(Job{Change{m, f.path}, 2});
    ASSERT_TRUE(r.has_value());
    // Which refusal comes back is left open; what counts is that the list behind the link keeps
    // its bytes.
    EXPECT_NE(r->status, STATUS_DONE);
    EXPECT_EQ(hub_test::read_file(f.dir.path() / "real" / "custom.dic"), "a\n");
}

// A first pass stopped after its intent was recorded, retried after another
// change reached the list: the recorded addition applies to the list as it
// is now, and both words stay.
TEST(DictionaryWorker, ARetriedAdditionAfterAnotherChange) {
    Folder f;
    write(f.path / "custom.dic", "a\n");
    auto m = journal::Mutation::create(f.scan().custom.source, journal::Operation::add("x")).value();
    stop_after(f.path, m, Stop::Recorded);
    // both_passes scans again, so "y" starts from its own source and is finished while the intent
    // for "x" still waits.
    both_passes(f, journal::Operation::add("y"));
    m.uncertain = true;
    // m still carries the source read when the list was only "a", and yet an addition must meet no
    // conflict.
    auto first = pass(Job{Change{m, f.path}, 2});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->status, STATUS_DONE);
    EXPECT_EQ(first->conflict, CONFLICT_NONE);
    // The lines below need the first pass's snapshot, so a failure already reported ends the test
    // here.
    if (first->status != STATUS_DONE) return;
    m.snapshot = first->snapshot;
    m.applied = true;
    EXPECT_EQ(pass(Job{Change{m, f.path}, 3})->confirmed, 1);
    // The order is that of applying, not of asking: "x" was recorded first but comes after "y".
    EXPECT_EQ(f.custom(), "a\ny\nx\n");
    EXPECT_FALSE(f.journal_left());
}

}  // namespace TAVRINEL_FILE_LOCAL
