#include "tavrinel-hub/bridge/workers/settings/settings_view.h"

#include <signal.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "settings_hooks.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::settings_worker;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::settings::SettingsSnapshot;
namespace fs = std::filesystem;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--settings-worker"}, hub_test::TEST_DEADLINE};
}

// Takes snapshots the way the window does until `done` holds of one.
std::optional<SettingsSnapshot> poll_until(Store& store, std::uint64_t& seen,
                                           const std::function<bool(const SettingsSnapshot&)>& done,
                                           std::chrono::seconds limit = 30s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (auto snap = store.snapshot(seen)) {
            seen = snap->revision;
            if (done(*snap)) return snap;
        }
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "no such snapshot came";
    return std::nullopt;
}

bool loaded(const SettingsSnapshot& s) {
    return s.loaded;
}

TEST(SettingsStore, FirstSnapshotThenTheFile) {
    tavrinel_testing::TempDir dir("hub-store");
    std::ofstream(dir / "settings.tsv") << "theme\tdark\n";
    Store store(dir / "settings.tsv", real_worker());
    EXPECT_TRUE(store.is_busy());
    auto first = store.snapshot(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->revision, 1u);
    EXPECT_TRUE(first->values.empty());
    EXPECT_FALSE(first->loaded);
    EXPECT_FALSE(first->error.has_value());
    std::uint64_t seen = 1;
    auto read = poll_until(store, seen, loaded);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->values, (Values{{"theme", "dark"}}));
    EXPECT_FALSE(store.is_busy());
    // Nothing new: nothing returned.
    EXPECT_FALSE(store.snapshot(seen).has_value());
    EXPECT_EQ(store.debug(), "BackgroundSettings { .. }");
}

// A slow worker keeps the first write in flight while the key changes again
// and another key changes: after the reply both stay pending and shown, and
// the next job carries the latest values.
TEST(SettingsStore, ChangesWhileAJobIsInFlight) {
    tavrinel_testing::TempDir dir("hub-store");
    fs::path file = dir / "settings.tsv";
    Store store(file, hub_test::worker("settings-slow"));
    std::uint64_t seen = 0;
    ASSERT_TRUE(poll_until(store, seen, loaded));
    ASSERT_TRUE(store.set("a", "1"));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(store.set("a", "2"));
    ASSERT_TRUE(store.set("b", "1"));
    // The first write's reply: "a" was replaced since, "b" came after.
    auto after_first =
        poll_until(store, seen, [&](const SettingsSnapshot&) { return hub_test::read_file(file) == "a\t1\n"; });
    ASSERT_TRUE(after_first);
    EXPECT_EQ(after_first->values, (Values{{"a", "2"}, {"b", "1"}}));
    EXPECT_TRUE(store.has_pending());
    auto done = poll_until(store, seen, [&](const SettingsSnapshot&) { return !store.has_pending(); });
    ASSERT_TRUE(done);
    EXPECT_EQ(hub_test::read_file(file), "a\t2\nb\t1\n");
    EXPECT_EQ(done->values, (Values{{"a", "2"}, {"b", "1"}}));
}

TEST(SettingsStore, RefusedChange) {
    tavrinel_testing::TempDir dir("hub-store");
    Store store(dir / "settings.tsv", real_worker());
    std::uint64_t seen = 0;
    ASSERT_TRUE(poll_until(store, seen, loaded));
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"a value past 65,536 bytes", "k", std::string(65'537, 'v')},
        {"a malformed favourite", "template.favorite.abc", "1"},
        {"a tab in the key", "a\tb", "1"},
        {"an empty key", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = store.snapshot(0);
        EXPECT_FALSE(store.set(c.key, c.value));
        auto after = store.snapshot(seen);
        ASSERT_TRUE(after.has_value());
        seen = after->revision;
        EXPECT_EQ(after->error, std::optional<std::string>(TEXT_TOO_LARGE));
        EXPECT_EQ(after->values, before->values);
        EXPECT_FALSE(store.has_pending());
    }
    EXPECT_TRUE(store.set("theme", "dark"));
    auto cleared = store.snapshot(seen);
    ASSERT_TRUE(cleared.has_value());
    EXPECT_FALSE(cleared->error.has_value());
}

// A failed write halts the store with its text and keeps the change; retry
// sends it again, and the refused change's notice joins the error.
TEST(SettingsStore, FailureHaltsUntilRetry) {
    tavrinel_testing::TempDir dir("hub-store");
    fs::path blocker = dir / "profile";
    std::ofstream(blocker) << "a file where the folder goes";
    Store store(blocker / "settings.tsv", real_worker());
    std::uint64_t seen = 0;
    // The read may find nothing there; the write cannot make the folder.
    ASSERT_TRUE(poll_until(store, seen, [](const SettingsSnapshot& s) { return s.loaded || s.error; }));
    EXPECT_TRUE(store.set("theme", "dark"));
    auto halted = poll_until(store, seen, [](const SettingsSnapshot& s) { return s.error.has_value(); });
    ASSERT_TRUE(halted);
    EXPECT_EQ(*halted->error, TEXT_FAILED);
    EXPECT_TRUE(store.has_pending());
    EXPECT_FALSE(store.is_busy());
    EXPECT_FALSE(store.set("k", std::string(65'537, 'v')));
    auto joined = store.snapshot(seen);
    ASSERT_TRUE(joined.has_value());
    seen = joined->revision;
    EXPECT_EQ(*joined->error, std::string(TEXT_FAILED) + " · " + TEXT_TOO_LARGE);
    EXPECT_EQ(joined->values, (Values{{"theme", "dark"}}));

    fs::remove(blocker);
    fs::create_directory(blocker);
    store.retry();
    EXPECT_TRUE(store.is_busy());
    auto written = poll_until(store, seen, [&](const SettingsSnapshot& s) { return !store.has_pending() && s.loaded; });
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->error.has_value());
    EXPECT_EQ(hub_test::read_file(blocker / "settings.tsv"), "theme\tdark\n");
}

TEST(SettingsStore, WithoutAWorker) {
    tavrinel_testing::TempDir dir("hub-store");
    Store store(dir / "settings.tsv", std::nullopt);
    auto first = store.snapshot(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->error, std::optional<std::string>(TEXT_QUEUE_UNAVAILABLE));
    EXPECT_FALSE(store.is_busy());
    EXPECT_TRUE(store.set("theme", "dark"));
    auto shown = store.snapshot(first->revision);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->values, (Values{{"theme", "dark"}}));
    store.retry();
    EXPECT_FALSE(store.snapshot(shown->revision).has_value());
    EXPECT_TRUE(store.has_pending());
    EXPECT_FALSE(fs::exists(dir / "settings.tsv"));
}

// A snapshot shares the store's values until the next change, which leaves
// the snapshots already taken as they were: each step, the values every
// snapshot taken so far must still show.
TEST(SettingsStore, SnapshotsShareTheValuesAndKeepThemThroughLaterChanges) {
    tavrinel_testing::TempDir dir("hub-store");
    Store store(dir / "settings.tsv", std::nullopt);
    struct Step {
        const char* key;
        const char* value;
        Values shown;
    };
    const Step steps[] = {
        {"theme", "dark", {{"theme", "dark"}}},
        {"autosave_minutes", "5", {{"autosave_minutes", "5"}, {"theme", "dark"}}},
        {"theme", "light", {{"autosave_minutes", "5"}, {"theme", "light"}}},
        {"theme", "", {{"autosave_minutes", "5"}, {"theme", ""}}},
    };
    std::vector<std::pair<SettingsSnapshot, Values>> taken;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + "=" + step.value);
        ASSERT_TRUE(store.set(step.key, step.value));
        auto snap = store.snapshot(0);
        ASSERT_TRUE(snap.has_value());
        EXPECT_EQ(snap->values, step.shown);
        auto again = store.snapshot(0);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->values.shares_with(snap->values));
        taken.emplace_back(std::move(*snap), step.shown);
        for (const auto& [earlier, shown] : taken) EXPECT_EQ(earlier.values, shown);
    }
}

TEST(SettingsStore, StoppedThreadReportedOnce) {
    tavrinel_testing::TempDir dir("hub-store");
    Store store(dir / "settings.tsv", real_worker());
    auto wakes = std::make_shared<std::atomic<int>>(0);
    store.set_waker(tavrinel_hub::make_waker([wakes] { ++*wakes; }));
    std::uint64_t seen = 0;
    ASSERT_TRUE(poll_until(store, seen, loaded));
    auto shared = store.supervisor_shared();
    ASSERT_TRUE(shared);
    int before = wakes->load();
    shared->stop.cancel();
    auto stopped = poll_until(store, seen, [](const SettingsSnapshot& s) { return s.error.has_value(); });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(*stopped->error, TEXT_QUEUE_STOPPED);
    EXPECT_EQ(wakes->load(), before + 1);
    EXPECT_FALSE(store.snapshot(seen).has_value());
    store.retry();
    EXPECT_FALSE(store.snapshot(seen).has_value());
    EXPECT_TRUE(store.set("theme", "dark"));
    auto kept = store.snapshot(seen);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept->error, TEXT_QUEUE_STOPPED);
    EXPECT_FALSE(store.is_busy());
}

// The window's calls never wait for the worker, which sleeps 2 s a job.
TEST(SettingsStore, TheWindowNeverWaits) {
    tavrinel_testing::TempDir dir("hub-store");
    Store store(dir / "settings.tsv", hub_test::worker("settings-slow"));
    std::uint64_t seen = 0;
    std::chrono::nanoseconds longest{0};
    auto timed = [&](auto&& call) {
        auto t = std::chrono::steady_clock::now();
        call();
        longest = std::max(longest, std::chrono::steady_clock::now() - t);
    };
    auto until = std::chrono::steady_clock::now() + 5s;
    for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
        timed([&] { (void)store.set("k" + std::to_string(n % 8), std::to_string(n)); });
        timed([&] {
            if (auto s = store.snapshot(seen)) seen = s->revision;
        });
        timed([&] { (void)store.is_busy(); });
        timed([&] { (void)store.has_pending(); });
        std::this_thread::sleep_for(1ms);
    }
    // Far below one worker's 2 s; the bench measures the microseconds.
    EXPECT_LT(longest, 100ms);
}

bool thread_named(const std::string& name) {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

// A reply replaces the shown map while changes keep coming: each replaced
// map leaves with the next job, so the window neither frees it nor wakes a
// thread of its own to free it.
TEST(SettingsStore, AReplacedMapLeavesWithTheNextJob) {
    tavrinel_testing::TempDir dir("hub-store");
    std::ofstream(dir / "settings.tsv") << "theme\tdark\n";
    Store store(dir / "settings.tsv", real_worker());
    std::uint64_t seen = 0;
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(store.set("k", std::to_string(n)));
        const std::string value = std::to_string(n);
        ASSERT_TRUE(poll_until(store, seen, [&](const SettingsSnapshot& s) {
            return s.loaded && !store.has_pending() && s.values.contains("k") && s.values.at("k") == value;
        }));
    }
    EXPECT_FALSE(thread_named("job-thread"));
}

// How a change was judged before the running sums: the whole map copied
// with the change and checked, and the job of every pending change encoded.
bool fits_whole(const Values& values, const Values& pending, const fs::path& path, const std::string& key,
                const std::string& value) {
    namespace store = tavrinel_core::settings_store;
    Values candidate = values;
    store::apply_change(candidate, key, value);
    Values trial = pending;
    trial.insert_or_assign(key, value);
    return store::validate(candidate).has_value() && encode_job(Job{path, 1, std::move(trial), {}}).has_value();
}

// Keys and values near every limit: favourites past their 512, other keys
// past their 256, values to fill 262,144 bytes, and the forms refused.
std::pair<std::string, std::string> random_change(std::mt19937& rng, int big_in) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string key;
    switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            char hex[65];
            std::snprintf(hex, sizeof hex, "%064x", pick(600));
            key = std::string(tavrinel_core::settings_store::FAVOURITE_PREFIX) + hex;
            break;
        }
        case 3:
            key = std::string(tavrinel_core::settings_store::FAVOURITE_PREFIX) + "zz";
            break;
        case 4:
            key = pick(2) ? std::string() : std::string(257, 'k');
            break;
        case 5:
            key = "bad\tkey";
            break;
        default:
            key = "key." + std::to_string(pick(300));
            break;
    }
    std::string value;
    switch (pick(8)) {
        case 0:
            value = "0";
            break;
        case 1:
            value = "1";
            break;
        case 2:
            value = "2";
            break;
        case 3:
            value = "line\nbreak";
            break;
        default:
            value = pick(big_in) == 0 ? std::string(30000 + pick(35537), 'v') : "value " + std::to_string(pick(99));
            break;
    }
    return {key, value};
}

// Seeded changes to a store whose worker never answers, so every change
// stays pending: each is accepted or refused as the whole-map check does,
// and the values shown are the map it keeps.
TEST(SettingsStore, EachChangeIsJudgedAsTheWholeMapWouldBe) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        tavrinel_testing::TempDir dir("hub-store");
        const fs::path path = dir / "settings.tsv";
        Store store(path, std::nullopt);
        std::mt19937 rng(seed);
        Values values, pending;
        int accepted = 0, refused = 0;
        std::uint64_t seen = 0;
        for (int i = 0; i < 2500; ++i) {
            auto [key, value] = random_change(rng, 40);
            const bool whole = fits_whole(values, pending, path, key, value);
            ASSERT_EQ(store.set(key, value), whole) << i << ": " << key.substr(0, 40) << " = " << value.size();
            if (whole) {
                tavrinel_core::settings_store::apply_change(values, key, value);
                pending.insert_or_assign(key, value);
                ++accepted;
            } else {
                ++refused;
            }
            if (i % 97 == 0) {
                auto shown = store.snapshot(seen);
                ASSERT_TRUE(shown.has_value());
                seen = shown->revision;
                ASSERT_EQ(shown->values, values) << i;
            }
        }
        EXPECT_GT(accepted, 500);
        EXPECT_GT(refused, 500);
    }
}

// The same after each reply replaced the map with the file's: the sums
// follow the map the worker sent back.
TEST(SettingsStore, ChangesAfterARepliedMapAreJudgedAsTheWholeMapWouldBe) {
    tavrinel_testing::TempDir dir("hub-store");
    const fs::path path = dir / "settings.tsv";
    Store store(path, real_worker());
    std::mt19937 rng(7);
    std::uint64_t seen = 0;
    int accepted = 0;
    for (int i = 0; i < 60; ++i) {
        auto idle = poll_until(store, seen, [&](const SettingsSnapshot& s) { return s.loaded && !store.is_busy(); });
        ASSERT_TRUE(idle);
        ASSERT_TRUE(!idle->error || *idle->error == TEXT_TOO_LARGE) << *idle->error;
        auto [key, value] = random_change(rng, 3);
        const bool whole = fits_whole(idle->values, {}, path, key, value);
        ASSERT_EQ(store.set(key, value), whole) << i << ": " << key.substr(0, 40) << " = " << value.size();
        accepted += whole;
    }
    EXPECT_GT(accepted, 10);
}

// The model over a store: a change shows at once, the file follows.
TEST(SettingsStore, UnderTheModel) {
    tavrinel_testing::TempDir dir("hub-store");
    auto model = load_with(dir / "settings.tsv", real_worker());
    EXPECT_FALSE(model.loaded());
    model.set("theme", "dark");
    EXPECT_EQ(model.theme(), tavrinel_hub::settings::ThemeChoice::Dark);
    auto until = std::chrono::steady_clock::now() + 30s;
    while ((model.has_pending() || !model.loaded()) && std::chrono::steady_clock::now() < until) {
        model.poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(model.has_pending());
    EXPECT_EQ(model.theme(), tavrinel_hub::settings::ThemeChoice::Dark);
    EXPECT_EQ(hub_test::read_file(dir / "settings.tsv"), "theme\tdark\n");
    EXPECT_FALSE(model.poll());
}

int process_state(pid_t pid) {
    std::string stat = hub_test::read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    auto close = stat.rfind(')');
    return close == std::string::npos || stat.size() < close + 3 ? 0 : stat[close + 2];
}

pid_t last_worker(const fs::path& note) {
    std::istringstream in(hub_test::read_file(note));
    std::string word;
    pid_t pid = 0, last = 0;
    while (in >> word >> pid) last = pid;
    return last;
}

// The worker killed at each step of its write: the file is the old or the
// new one whole, the lock is free, the store says the work broke off, and
// retry writes every pending key.
TEST(SettingsStore, WorkerKilledDuringItsWrite) {
    const char* steps[] = {"lock", "read", "temporary", "write", "flush", "rename", "folder"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        tavrinel_testing::TempDir dir("hub-store");
        fs::path file = dir / "settings.tsv";
        std::ofstream(file) << "old\t1\n";
        ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
        ::setenv(hub_test::STOP_STEP_VARIABLE, step, 1);
        ::setenv(hub_test::STOP_ARM_VARIABLE, (dir / "arm").c_str(), 1);
        Store store(file, hub_test::worker("settings-stop"));
        std::uint64_t seen = 0;
        ASSERT_TRUE(poll_until(store, seen, loaded));
        std::ofstream(dir / "arm") << "";
        ASSERT_TRUE(store.set("new", "1"));
        ASSERT_TRUE(store.set("other", "2"));
        pid_t worker = 0;
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            worker = last_worker(dir / "note");
            if (worker > 0 && !fs::exists(dir / "arm") && process_state(worker) == 'T') break;
            (void)store.snapshot(seen);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_EQ(process_state(worker), 'T');
        ::kill(worker, SIGKILL);
        auto broken = poll_until(store, seen, [](const SettingsSnapshot& s) { return s.error.has_value(); });
        ASSERT_TRUE(broken);
        EXPECT_EQ(*broken->error, TEXT_INTERRUPTED);
        std::string now = hub_test::read_file(file);
        // The job went out with the first change alone; the second waited.
        EXPECT_TRUE(now == "old\t1\n" || now == "new\t1\nold\t1\n") << now;
        int lock = ::open((dir / "settings.tsv.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        ::close(lock);
        store.retry();
        ASSERT_TRUE(poll_until(store, seen, [&](const SettingsSnapshot&) { return !store.has_pending(); }));
        EXPECT_EQ(hub_test::read_file(file), "new\t1\nold\t1\nother\t2\n");
    }
    ::unsetenv(hub_test::NOTE_VARIABLE);
    ::unsetenv(hub_test::STOP_STEP_VARIABLE);
    ::unsetenv(hub_test::STOP_ARM_VARIABLE);
}

// A worker stopped while it holds the lock is killed at its deadline with
// its whole group: the lock is free again and nothing of it is left.
TEST(SettingsStore, DeadlineFreesTheLock) {
    tavrinel_testing::TempDir dir("hub-store");
    fs::path file = dir / "settings.tsv";
    ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
    ::setenv(hub_test::STOP_STEP_VARIABLE, "lock", 1);
    ::setenv(hub_test::STOP_ARM_VARIABLE, (dir / "arm").c_str(), 1);
    Store store(file, hub_test::worker("settings-stop", 2s));
    std::uint64_t seen = 0;
    ASSERT_TRUE(poll_until(store, seen, loaded));
    std::ofstream(dir / "arm") << "";
    ASSERT_TRUE(store.set("theme", "dark"));
    auto late = poll_until(store, seen, [](const SettingsSnapshot& s) { return s.error.has_value(); });
    ASSERT_TRUE(late);
    EXPECT_EQ(*late->error, TEXT_TIMED_OUT);
    pid_t worker = last_worker(dir / "note");
    EXPECT_FALSE(hub_test::alive(worker));
    EXPECT_EQ(hub_test::children().zombies, 0u);
    int lock = ::open((dir / "settings.tsv.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
    EXPECT_FALSE(fs::exists(file));
    ::unsetenv(hub_test::NOTE_VARIABLE);
    ::unsetenv(hub_test::STOP_STEP_VARIABLE);
    ::unsetenv(hub_test::STOP_ARM_VARIABLE);
}

}  // namespace TAVRINEL_FILE_LOCAL
